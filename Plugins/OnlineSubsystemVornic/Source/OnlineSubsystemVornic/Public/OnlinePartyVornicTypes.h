// The web service's collaboration lobbies as parties: the lobby, its members, its game sessions, its
// id and join information, filled from the service's lobby records; the readiness rules that decide
// when a lobby may travel and start; and the lobby history that brings a new member up to date.
#pragma once

#include "Containers/CaseSensitiveKeyFuncs.h"
#include "Containers/Map.h"
#include "CoreMinimal.h"
#include "Dom/JsonObject.h"
#include "Interfaces/OnlinePartyInterface.h"
#include "OnlineIdentityVornic.h"
#include "VornicXMPPManager.h"

using FUniqueNetIdVornicPtr = TSharedPtr<const FUniqueNetIdVornic>;
using FUniqueNetIdVornicRef = TSharedRef<const FUniqueNetIdVornic>;

// A lobby id: the lobby GUID exactly as the service writes it (compared exactly).
class ONLINESUBSYSTEMVORNIC_API FOnlinePartyIdVornic : public FOnlinePartyId
{
public:
	explicit FOnlinePartyIdVornic(const FString& InId = FString()) : Id(InId) {}
	FOnlinePartyIdVornic(const FOnlinePartyIdVornic& Other) : FOnlinePartyId(), Id(Other.Id) {}

	const uint8* GetBytes() const override { return reinterpret_cast<const uint8*>(*Id); }
	// Two bytes per character and the terminating zero; 0 for an empty id.
	int32 GetSize() const override { return Id.IsEmpty() ? 0 : (Id.Len() + 1) * int32(sizeof(TCHAR)); }
	bool IsValid() const override { return !Id.IsEmpty(); }
	FString ToString() const override { return Id; }
	FString ToDebugString() const override { return Id; }

	FString Id;
};

// A map keyed by lobby id texts: compared exactly, letter case included, as lobby ids compare, and
// hashed as they compare under the process's key (lobby ids come from outside).
template <typename ValueType>
using TLobbyIdMap = TMap<FString, ValueType, FDefaultSetAllocator, TCaseSensitiveMapKeyFuncs<ValueType>>;

class ONLINESUBSYSTEMVORNIC_API FOnlinePartyJoinInfoVornic : public IOnlinePartyJoinInfo
{
public:
	FOnlinePartyJoinInfoVornic(const TSharedRef<const FOnlinePartyIdVornic>& InPartyId, FOnlinePartyTypeId InPartyTypeId, const FString& InInviteGUID)
		: PartyId(InPartyId), PartyTypeId(InPartyTypeId), InviteGUID(InInviteGUID)
	{
	}

	bool IsValid() const override { return true; }
	TSharedRef<const FOnlinePartyId> GetPartyId() const override { return PartyId; }
	FOnlinePartyTypeId GetPartyTypeId() const override { return PartyTypeId; }
	FUniqueNetIdRef GetSourceUserId() const override { return FUniqueNetIdVornic::Create(TEXT("INVALID")); }
	const FString& GetSourceDisplayName() const override { return EmptyText; }
	const FString& GetSourcePlatform() const override { return EmptyText; }
	const FString& GetPlatformData() const override { return EmptyText; }
	bool HasKey() const override { return false; }
	bool HasPassword() const override { return false; }
	bool IsAcceptingMembers() const override { return true; }
	bool IsPartyOfOne() const override { return false; }
	int32 GetNotAcceptingReason() const override { return 0; }
	const FString& GetAppId() const override { return EmptyText; }
	const FString& GetBuildId() const override { return EmptyText; }
	bool CanJoin() const override { return true; }
	bool CanJoinWithPassword() const override { return true; }
	bool CanRequestAnInvite() const override { return true; }
	FString ToDebugString() const override { return TEXT("PartyJoinInfo to Party ID: ") + PartyId->ToString(); }

	TSharedRef<const FOnlinePartyIdVornic> PartyId;
	FOnlinePartyTypeId PartyTypeId;
	FString InviteGUID;
	FString EmptyText;
};

class ONLINESUBSYSTEMVORNIC_API FOnlinePartyMemberVornic : public FOnlinePartyMember
{
public:
	FOnlinePartyMemberVornic() : UserId(FUniqueNetIdVornic::Create(FString())) {}

	FUniqueNetIdRef GetUserId() const override { return UserId; }
	FString GetRealName() const override;
	// The name; else the e-mail address; else "Guest".
	FString GetDisplayName(const FString& Platform = FString()) const override;
	bool GetUserAttribute(const FString& AttrName, FString& OutAttrValue) const override;

	// Fills the attributes from a lobby user record; false (nothing changed) for null.
	bool FillFromJson(const TSharedPtr<FJsonObject>& Json);

	FString GetAttribute(const TCHAR* Key) const;
	FString GetJoinSource() const { return GetAttribute(TEXT("join_source")); }
	FString GetPreferredColor() const { return GetAttribute(TEXT("preferred_color")); }
	FString GetPublicID() const { return GetAttribute(TEXT("user_id")); }
	FString GetAvatarURL() const { return GetAttribute(TEXT("head_url")); }
	FString GetLeftHandURL() const { return GetAttribute(TEXT("left_hand_url")); }
	FString GetRightHandURL() const { return GetAttribute(TEXT("right_hand_url")); }
	FString GetNetworkVersion() const { return GetAttribute(TEXT("network_version")); }
	bool IsJoined() const { return GetAttribute(TEXT("status")).Equals(TEXT("Joined"), ESearchCase::IgnoreCase); }

	FUniqueNetIdVornicRef UserId;
	TMap<FString, FString> Attributes;
	// Per package GUID, and per game-session GUID (keys ignore letter case).
	TMap<FString, int32> DownloadProgress;
	TMap<FString, int32> ReadProgress;
};

// One game session of a lobby.
class ONLINESUBSYSTEMVORNIC_API FOnlineGamesSessionVornic
{
public:
	FOnlineGamesSessionVornic() : SessionId(FUniqueNetIdVornic::Create(FString())) {}

	// False, nothing changed, for a record without "guid".
	bool FillFromJson(const TSharedPtr<FJsonObject>& Json);
	// Takes package, address, port and state from a newer record of the same session (ids equal
	// ignoring letter case); false otherwise.
	bool UpdateFromNew(const TSharedPtr<FOnlineGamesSessionVornic>& Newer);
	// "address:port", empty without an address.
	FString GetConnectionString() const;

	FUniqueNetIdVornicRef SessionId;
	FString VRPackageGUID;
	FString IP;
	int32 Port = 0;
	FString Status = TEXT("Pending");
	FString EndReason;
	int32 ServerDownloadProgress = 0;
	int32 ServerReadProgress = 0;
	int32 ServerMemoryPercentage = 0;
};

class ONLINESUBSYSTEMVORNIC_API FOnlinePartyVornic : public FOnlineParty
{
public:
	FOnlinePartyVornic(const TSharedRef<const FOnlinePartyIdVornic>& InPartyId, const FOnlinePartyTypeId InPartyTypeId);

	bool CanLocalUserInvite(const FUniqueNetId& LocalUserId) const override;
	bool IsJoinable() const override { return true; }
	TSharedRef<const FPartyConfiguration> GetConfiguration() const override { return Configuration; }

	// Fills the lobby from a lobby record; members and sessions it no longer lists stay. True.
	bool FillFromJson(const TSharedPtr<FJsonObject>& Json);
	TSharedRef<FOnlinePartyMemberVornic> GetOrCreateMember(const FUniqueNetIdVornicRef& MemberId);
	TSharedPtr<FOnlineGamesSessionVornic> GetGameCurrentSession() const;
	TSharedPtr<FOnlineGamesSessionVornic> GetPreviousGameSession() const;
	FString GetCurrentVRPackageGUID() const;

	// Readiness (they only read the lobby).
	bool IsServerReadyForTravel() const;
	bool AmIReadyToTravel() const;
	bool IsMemberReadyToTravel(const TSharedPtr<FOnlinePartyMemberVornic>& Member) const;
	bool IsMemberReadyToStart(const TSharedPtr<FOnlinePartyMemberVornic>& Member) const;
	bool CanForceStart() const;
	bool IsAllReadyToStart() const;

	// The lobby history: every progress value of the lobby, and its application (true).
	TSharedPtr<FJsonObject> GetPartyHistoryJson() const;
	bool UpdateFromHistoryJson(const TSharedPtr<FJsonObject>& Json);

	// Holds an event back until the lobby's history arrives; a lobby that is not loaded keeps at
	// most MaxPendingEvents, unless the engine ini's [OnlineSubsystemVornic] MaxHeldLobbyEvents says
	// otherwise (the oldest give way, one log line each).
	void HoldEvent(const TSharedPtr<FJsonObject>& Body, const FVornicXMPPSender& Sender);
	static constexpr int32 MaxPendingEvents = 256;

	TSharedRef<FPartyConfiguration> Configuration;
	FUniqueNetIdVornicPtr HostId;
	FUniqueNetIdVornicPtr CurrentGameSessionId;
	FUniqueNetIdVornicPtr PreviousGameSessionId;
	FUniqueNetIdVornicRef LocalUserId;
	FDateTime JoinedAt;
	FString NetworkVersion;
	TMap<FString, TSharedPtr<FOnlinePartyMemberVornic>> Members;
	TMap<FString, TSharedPtr<FOnlineGamesSessionVornic>> GameSessions;
	bool bLoaded = false;
	TArray<FVornicXMPPHeldEvent> PendingEvents;

private:
	TSharedPtr<FOnlineGamesSessionVornic> SessionUnder(const FUniqueNetIdVornicPtr& Id) const;
};
