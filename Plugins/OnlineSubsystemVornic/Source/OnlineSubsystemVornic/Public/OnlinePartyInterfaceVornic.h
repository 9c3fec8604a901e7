// The party interface of the "Vornic" subsystem: the web service's collaboration lobbies as
// parties. Operations that change a lobby queue one task on the serial queue and report through
// the caller's delegate; the lobby events routed by the XMPP manager update the lobbies it knows and
// fire the engine's party delegates on the game thread.
//
// Lobby events are taken only from the web service's chat account (its lobby service account),
// a lobby's history only from its host, a member's progress only from that member and server
// reports only from the session's dedicated server.
#pragma once

#include "Containers/Map.h"
#include "CoreMinimal.h"
#include "HAL/CriticalSection.h"
#include "Interfaces/OnlinePartyInterface.h"
#include "OnlinePartyVornicTypes.h"

class FOnlineSubsystemVornic;
class FOnlineIdentityVornic;

// A party configuration that also carries the scheduled session the lobby is made for.
struct ONLINESUBSYSTEMVORNIC_API FPartyConfigurationVornic : public FPartyConfiguration
{
	FString ScheduledSessionGuid;
};

class ONLINESUBSYSTEMVORNIC_API FOnlinePartySystemVornic : public IOnlinePartySystem, public TSharedFromThis<FOnlinePartySystemVornic, ESPMode::ThreadSafe>
{
public:
	explicit FOnlinePartySystemVornic(FOnlineSubsystemVornic* InSubsystem);
	~FOnlinePartySystemVornic() override;

	// Binds the lobby handlers to the XMPP manager and the logout handler to the identity (once
	// the interface is owned by its shared pointer).
	void BindEvents();

	// IOnlinePartySystem
	void RestoreParties(const FUniqueNetId& LocalUserId, const FOnRestorePartiesComplete& CompletionDelegate) override;
	void RestoreInvites(const FUniqueNetId& LocalUserId, const FOnRestoreInvitesComplete& CompletionDelegate) override;
	void CleanupParties(const FUniqueNetId& LocalUserId, const FOnCleanupPartiesComplete& CompletionDelegate) override;
	bool CreateParty(const FUniqueNetId& LocalUserId, const FOnlinePartyTypeId PartyTypeId, const FPartyConfiguration& PartyConfig,
		const FOnCreatePartyComplete& Delegate = FOnCreatePartyComplete()) override;
	bool UpdateParty(const FUniqueNetId& LocalUserId, const FOnlinePartyId& PartyId, const FPartyConfiguration& PartyConfig,
		bool bShouldRegenerateReservationKey = false, const FOnUpdatePartyComplete& Delegate = FOnUpdatePartyComplete()) override;
	bool JoinParty(const FUniqueNetId& LocalUserId, const IOnlinePartyJoinInfo& OnlinePartyJoinInfo, const FOnJoinPartyComplete& Delegate = FOnJoinPartyComplete()) override;
	// Requests to join and joinability are not offered by the lobbies: nothing is done and no
	// delegate is called.
	void RequestToJoinParty(const FUniqueNetId&, const FOnlinePartyTypeId, const FPartyInvitationRecipient&, const FOnRequestToJoinPartyComplete& = FOnRequestToJoinPartyComplete()) override {}
	void ClearRequestToJoinParty(const FUniqueNetId&, const FOnlinePartyId&, const FUniqueNetId&, EPartyRequestToJoinRemovedReason) override {}
	void QueryPartyJoinability(const FUniqueNetId&, const IOnlinePartyJoinInfo&, const FOnQueryPartyJoinabilityCompleteEx& = FOnQueryPartyJoinabilityCompleteEx()) override {}
	bool RejoinParty(const FUniqueNetId& LocalUserId, const FOnlinePartyId& PartyId, const FOnlinePartyTypeId& PartyTypeId,
		const TArray<FUniqueNetIdRef>& FormerMembers, const FOnJoinPartyComplete& Delegate = FOnJoinPartyComplete()) override;
	bool LeaveParty(const FUniqueNetId& LocalUserId, const FOnlinePartyId& PartyId, const FOnLeavePartyComplete& Delegate = FOnLeavePartyComplete()) override;
	bool LeaveParty(const FUniqueNetId& LocalUserId, const FOnlinePartyId& PartyId, bool bSynchronizeLeave,
		const FOnLeavePartyComplete& Delegate = FOnLeavePartyComplete()) override;
	bool ApproveJoinRequest(const FUniqueNetId&, const FOnlinePartyId&, const FUniqueNetId&, bool, int32 = 0) override { return false; }
	void RespondToQueryJoinability(const FUniqueNetId&, const FOnlinePartyId&, const FUniqueNetId&, bool, int32 = 0) override {}
	bool SendInvitation(const FUniqueNetId& LocalUserId, const FOnlinePartyId& PartyId, const FPartyInvitationRecipient& Recipient,
		const FOnSendPartyInvitationComplete& Delegate = FOnSendPartyInvitationComplete()) override;
	void CancelInvitation(const FUniqueNetId&, const FUniqueNetId&, const FOnlinePartyId&, const FOnCancelPartyInvitationComplete& = FOnCancelPartyInvitationComplete()) override {}
	bool RejectInvitation(const FUniqueNetId&, const FUniqueNetId&) override { return false; }
	void ClearInvitations(const FUniqueNetId&, const FUniqueNetId&, const FOnlinePartyId* = nullptr) override {}
	bool KickMember(const FUniqueNetId& LocalUserId, const FOnlinePartyId& PartyId, const FUniqueNetId& TargetMemberId,
		const FOnKickPartyMemberComplete& Delegate = FOnKickPartyMemberComplete()) override;
	bool PromoteMember(const FUniqueNetId& LocalUserId, const FOnlinePartyId& PartyId, const FUniqueNetId& TargetMemberId,
		const FOnPromotePartyMemberComplete& Delegate = FOnPromotePartyMemberComplete()) override;
	bool UpdatePartyData(const FUniqueNetId& LocalUserId, const FOnlinePartyId& PartyId, const FName& Namespace, const FOnlinePartyData& PartyData) override;
	bool UpdatePartyMemberData(const FUniqueNetId&, const FOnlinePartyId&, const FName&, const FOnlinePartyData&) override { return false; }
	bool IsMemberLeader(const FUniqueNetId&, const FOnlinePartyId&, const FUniqueNetId&) const override { return false; }
	uint32 GetPartyMemberCount(const FUniqueNetId&, const FOnlinePartyId&) const override { return 0; }
	FOnlinePartyConstPtr GetParty(const FUniqueNetId& LocalUserId, const FOnlinePartyId& PartyId) const override;
	FOnlinePartyConstPtr GetParty(const FUniqueNetId&, const FOnlinePartyTypeId&) const override { return nullptr; }
	FOnlinePartyMemberConstPtr GetPartyMember(const FUniqueNetId&, const FOnlinePartyId&, const FUniqueNetId&) const override { return nullptr; }
	FOnlinePartyDataConstPtr GetPartyData(const FUniqueNetId&, const FOnlinePartyId&, const FName&) const override { return nullptr; }
	FOnlinePartyDataConstPtr GetPartyMemberData(const FUniqueNetId&, const FOnlinePartyId&, const FUniqueNetId&, const FName&) const override { return nullptr; }
	IOnlinePartyJoinInfoConstPtr GetAdvertisedParty(const FUniqueNetId&, const FUniqueNetId&, const FOnlinePartyTypeId) const override { return nullptr; }
	bool GetJoinedParties(const FUniqueNetId&, TArray<TSharedRef<const FOnlinePartyId>>&) const override { return false; }
	bool GetPartyMembers(const FUniqueNetId& LocalUserId, const FOnlinePartyId& PartyId, TArray<FOnlinePartyMemberConstRef>& OutPartyMembersArray) const override;
	bool GetPendingInvites(const FUniqueNetId&, TArray<TSharedRef<const IOnlinePartyJoinInfo>>&) const override { return false; }
	bool GetPendingJoinRequests(const FUniqueNetId&, const FOnlinePartyId&, TArray<IOnlinePartyPendingJoinRequestInfoConstRef>&) const override { return false; }
	bool GetPendingInvitedUsers(const FUniqueNetId&, const FOnlinePartyId&, TArray<FUniqueNetIdRef>&) const override { return false; }
	// No request to join is ever pending: true with the list untouched.
	bool GetPendingRequestsToJoin(const FUniqueNetId&, TArray<IOnlinePartyRequestToJoinInfoConstRef>&) const override { return true; }
	FString MakeJoinInfoJson(const FUniqueNetId&, const FOnlinePartyId&) override { return FString(); }
	TSharedPtr<const IOnlinePartyJoinInfo> MakeJoinInfoFromJson(const FString& JoinInfoJson) override;
	FString MakeTokenFromJoinInfo(const IOnlinePartyJoinInfo&) const override { return FString(); }
	IOnlinePartyJoinInfoConstPtr MakeJoinInfo(const FUniqueNetId&, const FOnlinePartyId&) override { return nullptr; }
	TSharedRef<const IOnlinePartyJoinInfo> MakeJoinInfoFromToken(const FString& Token) const override;
	TSharedPtr<const IOnlinePartyJoinInfo> ConsumePendingCommandLineInvite() override { return nullptr; }
	void DumpPartyState() override {}
	// Join in progress is not offered: a running session is joined through the lobby.
	bool JIPFromWithinParty(const FUniqueNetId&, const FOnlinePartyId&, const FUniqueNetId&) override { return false; }
	bool ApproveJIPRequest(const FUniqueNetId&, const FOnlinePartyId&, const FUniqueNetId&, bool, int32 = 0) override { return false; }

	// The lobby under the id (exact text), made when absent; never null.
	TSharedRef<FOnlinePartyVornic> GetOrCreateParty(const FOnlinePartyIdVornic& PartyId);
	TSharedPtr<FOnlinePartyVornic> FindParty(const FOnlinePartyIdVornic& PartyId) const;
	void RemoveParty(const FOnlinePartyIdVornic& PartyId);
	// Forgets every lobby.
	void Reset();
	void OnLogoutComplete(int32 LocalUserNum, bool bWasSuccessful);
	int32 NumParties() const;

	// Lobby events (body, sender).
	void OnInviteReceived(TSharedPtr<FJsonObject> Json, const FVornicXMPPSender& Sender);
	void OnInviteUpdateReceived(TSharedPtr<FJsonObject> Json, const FVornicXMPPSender& Sender);
	void OnLobbyEnded(TSharedPtr<FJsonObject> Json, const FVornicXMPPSender& Sender);
	void OnVRPackageDataUpdated(TSharedPtr<FJsonObject> Json, const FVornicXMPPSender& Sender);
	void OnServerAllocated(TSharedPtr<FJsonObject> Json, const FVornicXMPPSender& Sender);
	void OnPartyGameSessionStarted(TSharedPtr<FJsonObject> Json, const FVornicXMPPSender& Sender);
	void OnPartyGameSessionEnded(TSharedPtr<FJsonObject> Json, const FVornicXMPPSender& Sender);
	void OnPartyHistory(TSharedPtr<FJsonObject> Json, const FVornicXMPPSender& Sender);
	void OnPartyMemberJoined(TSharedPtr<FJsonObject> Json, const FVornicXMPPSender& Sender);
	void OnPartyMemberLeft(TSharedPtr<FJsonObject> Json, const FVornicXMPPSender& Sender);
	void OnPartyMemberDownloadProgress(TSharedPtr<FJsonObject> Json, const FVornicXMPPSender& Sender);
	void OnPartyMemberReadProgress(TSharedPtr<FJsonObject> Json, const FVornicXMPPSender& Sender);
	void OnPartyGameServerMemoryProgress(TSharedPtr<FJsonObject> Json, const FVornicXMPPSender& Sender);

	// Start-state party data of a lobby ("can_force_start", "all_ready_to_start", "game_session_guid").
	static FOnlinePartyData MakeStartStateData(const FOnlinePartyVornic& Party, const TSharedPtr<FOnlineGamesSessionVornic>& Session, bool bCanForceStart);
	static FOnlinePartyData MakeTravelData(const TSharedPtr<FOnlineGamesSessionVornic>& Session, const FString& VRPackageGuid);

private:
	TSharedPtr<FOnlineIdentityVornic, ESPMode::ThreadSafe> GetIdentity() const;
	// The signed-in user's id; null when nobody is.
	FUniqueNetIdPtr LocalUser() const;
	// Lobby events are taken only from the web service's account.
	static bool IsFromService(const FVornicXMPPSender& Sender);
	// One log line when that account is not set, so that a lobby that hears nothing says why.
	static void SayIfDeaf();
	// The loaded check: a lobby that is not loaded keeps the event for its history.
	static bool HoldUntilLoaded(FOnlinePartyVornic& Party, const TSharedPtr<FJsonObject>& Json, const FVornicXMPPSender& Sender);
	// The timestamp check against the lobby's join time.
	static bool IsStampAfterJoin(const FOnlinePartyVornic& Party, const TSharedPtr<FJsonObject>& Json);
	// Runs Step later on the game thread while this interface exists.
	void Post(TFunction<void(FOnlinePartySystemVornic&)> Step);
	void FireStartState(const FOnlinePartyIdVornic& PartyId);
	void TravelStep(const TSharedRef<FOnlinePartyVornic>& Party, const TSharedPtr<FOnlineGamesSessionVornic>& Session, const FString& VRPackageGuid);
	void UnbindEvents();

	FOnlineSubsystemVornic* Subsystem;
	mutable FCriticalSection PartiesLock;
	TLobbyIdMap<TSharedPtr<FOnlinePartyVornic>> Parties;
	TWeakPtr<FOnlineIdentityVornic, ESPMode::ThreadSafe> BoundIdentity;
	FDelegateHandle LogoutHandle;
	bool bEventsBound = false;
};
