// Shared types of the online services: user and party ids, errors, accounts, friends, presence
// and login credentials.
#pragma once

#include "CoreMinimal.h"
#include "Templates/SharedPointer.h"
#include "UObject/NameTypes.h"

#ifndef MAX_LOCAL_PLAYERS
#define MAX_LOCAL_PLAYERS 4
#endif

// A user (or lobby, invitation, session) id of one online service. Two ids are equal when their
// service types match and their bytes are the same.
class ONLINESUBSYSTEM_API FUniqueNetId : public TSharedFromThis<FUniqueNetId>
{
public:
	virtual ~FUniqueNetId() = default;

	virtual FName GetType() const = 0;
	virtual const uint8* GetBytes() const = 0;
	virtual int32 GetSize() const = 0;
	virtual bool IsValid() const = 0;
	virtual FString ToString() const = 0;
	virtual FString ToDebugString() const = 0;
	virtual uint32 GetTypeHash() const;

	bool operator==(const FUniqueNetId& Other) const { return GetType() == Other.GetType() && Compare(Other); }
	bool operator!=(const FUniqueNetId& Other) const { return !(*this == Other); }

protected:
	// Byte equality of ids of the same type.
	virtual bool Compare(const FUniqueNetId& Other) const;
};

using FUniqueNetIdPtr = TSharedPtr<const FUniqueNetId>;
using FUniqueNetIdRef = TSharedRef<const FUniqueNetId>;

inline uint32 GetTypeHash(const FUniqueNetId& Id) { return Id.GetTypeHash(); }

// An id whose value is a text; equality compares the text exactly (letter case included).
class ONLINESUBSYSTEM_API FUniqueNetIdString : public FUniqueNetId
{
public:
	FUniqueNetIdString() = default;
	FUniqueNetIdString(const FString& InUniqueNetId, FName InType) : UniqueNetIdStr(InUniqueNetId), Type(InType) {}
	FUniqueNetIdString(FString&& InUniqueNetId, FName InType) : UniqueNetIdStr(MoveTemp(InUniqueNetId)), Type(InType) {}

	FName GetType() const override { return Type; }
	// The UTF-16 units of the text.
	const uint8* GetBytes() const override { return reinterpret_cast<const uint8*>(*UniqueNetIdStr); }
	// Two bytes per unit, without a terminator.
	int32 GetSize() const override { return UniqueNetIdStr.Len() * int32(sizeof(TCHAR)); }
	bool IsValid() const override { return !UniqueNetIdStr.IsEmpty(); }
	FString ToString() const override { return UniqueNetIdStr; }
	FString ToDebugString() const override { return UniqueNetIdStr; }
	uint32 GetTypeHash() const override;

	FString UniqueNetIdStr;

protected:
	bool Compare(const FUniqueNetId& Other) const override;
	FName Type;
};

// A local user of the platform (controller or profile); -1 is no user.
struct FPlatformUserId
{
	int32 InternalId = -1;
	static FPlatformUserId CreateFromInternalId(int32 Id) { return FPlatformUserId{Id}; }
	int32 GetInternalId() const { return InternalId; }
	bool IsValid() const { return InternalId >= 0; }
	bool operator==(const FPlatformUserId& Other) const { return InternalId == Other.InternalId; }
	bool operator!=(const FPlatformUserId& Other) const { return InternalId != Other.InternalId; }
};
inline constexpr FPlatformUserId PLATFORMUSERID_NONE{-1};

namespace ELoginStatus
{
	enum Type : uint8
	{
		NotLoggedIn,
		UsingLocalProfile,
		LoggedIn
	};
	ONLINESUBSYSTEM_API const TCHAR* ToString(Type Status);
}

namespace EOnlineAsyncTaskState
{
	enum Type : uint8
	{
		NotStarted,
		InProgress,
		Done,
		Failed
	};
}

// Result classes of a failed online operation.
enum class EOnlineErrorResult : uint8
{
	Success,
	NoConnection,
	RequestFailure,
	InvalidCreds,
	InvalidUser,
	InvalidAuth,
	AccessDenied,
	TooManyRequests,
	AlreadyPending,
	InvalidParams,
	CantParse,
	InvalidResults,
	IncompatibleVersion,
	NotConfigured,
	NotImplemented,
	MissingInterface,
	Canceled,
	FailExtended,
	Unknown
};

// The outcome of an online operation: success, or a failure with its code and message.
class ONLINESUBSYSTEM_API FOnlineError
{
public:
	FOnlineError() = default;
	explicit FOnlineError(bool bSucceeded);
	// A failure (or success) of the given class, with that class's default code ("not_implemented"
	// for NotImplemented).
	explicit FOnlineError(EOnlineErrorResult InResult);
	explicit FOnlineError(const FString& InErrorCode);

	static FOnlineError Success() { return FOnlineError(EOnlineErrorResult::Success); }
	static const TCHAR* GetDefaultErrorCode(EOnlineErrorResult Result);

	bool WasSuccessful() const { return bSucceeded; }
	EOnlineErrorResult GetErrorResult() const { return Result; }
	const FString& GetErrorCode() const { return ErrorCode; }
	const FString& GetErrorRaw() const { return ErrorRaw; }
	const FText& GetErrorMessage() const { return ErrorMessage; }
	FString ToLogString() const;

	void SetFromErrorCode(const FString& InErrorCode);
	void SetFromErrorMessage(const FText& InErrorMessage) { ErrorMessage = InErrorMessage; }

	bool bSucceeded = false;
	EOnlineErrorResult Result = EOnlineErrorResult::Unknown;
	FString ErrorRaw;
	FString ErrorCode;
	FText ErrorMessage;
};

// What a local user may do on the service.
namespace EUserPrivileges
{
	enum Type : uint8
	{
		CanPlay,
		CanPlayOnline,
		CanCommunicateOnline,
		CanUseUserGeneratedContent,
		CanUserCrossPlay
	};
}

// A user of the service as one client knows them.
class ONLINESUBSYSTEM_API FOnlineUser
{
public:
	virtual ~FOnlineUser() = default;
	virtual FUniqueNetIdRef GetUserId() const = 0;
	virtual FString GetRealName() const = 0;
	virtual FString GetDisplayName(const FString& Platform = FString()) const = 0;
	// True and the value when the user has the attribute.
	virtual bool GetUserAttribute(const FString& AttrName, FString& OutAttrValue) const = 0;
	// Local attributes are refused by default.
	virtual bool SetUserLocalAttribute(const FString& AttrName, const FString& InAttrValue);
};

// The signed-in user's account on the service.
class ONLINESUBSYSTEM_API FUserOnlineAccount : public FOnlineUser
{
public:
	virtual FString GetAccessToken() const = 0;
	virtual bool HasAccessTokenExpired(const FDateTime& Time) const;
	virtual bool GetAuthAttribute(const FString& AttrName, FString& OutAttrValue) const = 0;
	virtual bool SetUserAttribute(const FString& AttrName, const FString& AttrValue) = 0;
};

namespace EOnlinePresenceState
{
	enum Type : uint8
	{
		Online,
		Offline,
		Away,
		ExtendedAway,
		DoNotDisturb,
		Chat
	};
}

// What the service tells about a user's being online.
class ONLINESUBSYSTEM_API FOnlineUserPresence
{
public:
	FOnlineUserPresence() { Reset(); }
	void Reset();

	FUniqueNetIdPtr SessionId;
	bool bIsOnline = false;
	bool bIsPlaying = false;
	bool bIsPlayingThisGame = false;
	bool bIsJoinable = false;
	bool bHasVoiceSupport = false;
	EOnlinePresenceState::Type State = EOnlinePresenceState::Offline;
	FString StatusString;
};

namespace EInviteStatus
{
	enum Type : uint8
	{
		Unknown,
		Accepted,
		PendingInbound,
		PendingOutbound,
		Blocked,
		Suggested
	};
}

// One entry of a user's friends list.
class ONLINESUBSYSTEM_API FOnlineFriend : public FOnlineUser
{
public:
	virtual EInviteStatus::Type GetInviteStatus() const = 0;
	virtual const FOnlineUserPresence& GetPresence() const = 0;
};

// What a login hands the identity: the kind of credentials, an id and a token.
struct FOnlineAccountCredentials
{
	FOnlineAccountCredentials() = default;
	FOnlineAccountCredentials(const FString& InType, const FString& InId, const FString& InToken) : Type(InType), Id(InId), Token(InToken) {}

	FString Type;
	FString Id;
	FString Token;
};
