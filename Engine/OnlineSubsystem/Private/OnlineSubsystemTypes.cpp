#include "OnlineSubsystemTypes.h"

#include "Misc/DateTime.h"
#include "Templates/TypeHash.h"

#include <cstring>

uint32 FUniqueNetId::GetTypeHash() const
{
	// Keyed: ids come from outside (services, peers), and tables of them must not be aimed at.
	return UE::Core::KeyedHashOfBytes(GetBytes(), GetSize());
}

bool FUniqueNetId::Compare(const FUniqueNetId& Other) const
{
	const int32 Size = GetSize();
	if (Size != Other.GetSize())
	{
		return false;
	}
	return Size == 0 || std::memcmp(GetBytes(), Other.GetBytes(), static_cast<size_t>(Size)) == 0;
}

uint32 FUniqueNetIdString::GetTypeHash() const
{
	return FUniqueNetId::GetTypeHash();
}

bool FUniqueNetIdString::Compare(const FUniqueNetId& Other) const
{
	// Exact text (the base's byte comparison), letter case included.
	return FUniqueNetId::Compare(Other);
}

const TCHAR* ELoginStatus::ToString(Type Status)
{
	switch (Status)
	{
	case NotLoggedIn:
		return TEXT("NotLoggedIn");
	case UsingLocalProfile:
		return TEXT("UsingLocalProfile");
	case LoggedIn:
		return TEXT("LoggedIn");
	}
	return TEXT("Unknown");
}

const TCHAR* FOnlineError::GetDefaultErrorCode(EOnlineErrorResult Result)
{
	switch (Result)
	{
	case EOnlineErrorResult::Success:
		return TEXT("");
	case EOnlineErrorResult::NoConnection:
		return TEXT("no_connection");
	case EOnlineErrorResult::RequestFailure:
		return TEXT("request_failure");
	case EOnlineErrorResult::InvalidCreds:
		return TEXT("invalid_creds");
	case EOnlineErrorResult::InvalidUser:
		return TEXT("invalid_user");
	case EOnlineErrorResult::InvalidAuth:
		return TEXT("invalid_auth");
	case EOnlineErrorResult::AccessDenied:
		return TEXT("access_denied");
	case EOnlineErrorResult::TooManyRequests:
		return TEXT("too_many_requests");
	case EOnlineErrorResult::AlreadyPending:
		return TEXT("already_pending");
	case EOnlineErrorResult::InvalidParams:
		return TEXT("invalid_params");
	case EOnlineErrorResult::CantParse:
		return TEXT("cant_parse");
	case EOnlineErrorResult::InvalidResults:
		return TEXT("invalid_results");
	case EOnlineErrorResult::IncompatibleVersion:
		return TEXT("incompatible_version");
	case EOnlineErrorResult::NotConfigured:
		return TEXT("not_configured");
	case EOnlineErrorResult::NotImplemented:
		return TEXT("not_implemented");
	case EOnlineErrorResult::MissingInterface:
		return TEXT("missing_interface");
	case EOnlineErrorResult::Canceled:
		return TEXT("canceled");
	case EOnlineErrorResult::FailExtended:
		return TEXT("fail_extended");
	case EOnlineErrorResult::Unknown:
		break;
	}
	return TEXT("unknown_error");
}

FOnlineError::FOnlineError(bool bInSucceeded)
	: bSucceeded(bInSucceeded), Result(bInSucceeded ? EOnlineErrorResult::Success : EOnlineErrorResult::Unknown)
{
	ErrorCode = GetDefaultErrorCode(Result);
}

FOnlineError::FOnlineError(EOnlineErrorResult InResult) : bSucceeded(InResult == EOnlineErrorResult::Success), Result(InResult)
{
	ErrorCode = GetDefaultErrorCode(Result);
}

FOnlineError::FOnlineError(const FString& InErrorCode) : bSucceeded(false), Result(EOnlineErrorResult::FailExtended)
{
	SetFromErrorCode(InErrorCode);
}

void FOnlineError::SetFromErrorCode(const FString& InErrorCode)
{
	ErrorCode = InErrorCode;
	ErrorRaw = InErrorCode;
}

FString FOnlineError::ToLogString() const
{
	return bSucceeded ? FString(TEXT("Succeeded")) : FString::Printf(TEXT("Failed: %s"), *ErrorCode);
}

bool FOnlineUser::SetUserLocalAttribute(const FString& /*AttrName*/, const FString& /*InAttrValue*/)
{
	return false;
}

bool FUserOnlineAccount::HasAccessTokenExpired(const FDateTime& /*Time*/) const
{
	return false;
}

void FOnlineUserPresence::Reset()
{
	SessionId.Reset();
	bIsOnline = false;
	bIsPlaying = false;
	bIsPlayingThisGame = false;
	bIsJoinable = false;
	bHasVoiceSupport = false;
	State = EOnlinePresenceState::Offline;
	StatusString.Empty();
}
