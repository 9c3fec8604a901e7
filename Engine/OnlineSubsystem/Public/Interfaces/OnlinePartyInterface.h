// IOnlinePartySystem: parties (groups of users that play together), their members and data, join
// information, and the events that tell of changes.
#pragma once

#include "Containers/Map.h"
#include "CoreMinimal.h"
#include "Misc/DateTime.h"
#include "OnlineDelegateMacros.h"
#include "OnlineKeyValuePair.h"
#include "OnlineSubsystemTypes.h"

// The id of one party; compared by its bytes.
class ONLINESUBSYSTEM_API FOnlinePartyId : public TSharedFromThis<FOnlinePartyId>
{
public:
	virtual ~FOnlinePartyId() = default;
	virtual const uint8* GetBytes() const = 0;
	virtual int32 GetSize() const = 0;
	virtual bool IsValid() const = 0;
	virtual FString ToString() const = 0;
	virtual FString ToDebugString() const = 0;

	bool operator==(const FOnlinePartyId& Other) const;
	bool operator!=(const FOnlinePartyId& Other) const { return !(*this == Other); }
};
ONLINESUBSYSTEM_API uint32 GetTypeHash(const FOnlinePartyId& Id);

class FOnlinePartyTypeId
{
public:
	using TInternalType = uint32;
	explicit FOnlinePartyTypeId(TInternalType InValue = 0) : Value(InValue) {}
	TInternalType GetValue() const { return Value; }
	bool operator==(const FOnlinePartyTypeId& Other) const { return Value == Other.Value; }
	bool operator!=(const FOnlinePartyTypeId& Other) const { return Value != Other.Value; }

private:
	TInternalType Value;
};

// The primary party type of a program: its default party.
class IOnlinePartySystemPrimary
{
public:
	static constexpr uint32 PrimaryPartyTypeIdValue = 0x11111111;
	static FOnlinePartyTypeId GetPrimaryPartyTypeId() { return FOnlinePartyTypeId(PrimaryPartyTypeIdValue); }
};

enum class EPartyState : uint8
{
	None,
	CreatePending,
	JoinPending,
	RejoinPending,
	LeavePending,
	Active,
	Disconnected,
	CleanUp
};
ONLINESUBSYSTEM_API const TCHAR* ToString(EPartyState State);

enum class EMemberExitedReason : uint8
{
	Unknown,
	Left,
	Removed,
	Kicked
};

// Completion results; the values are the engine's signed 8-bit numbers. A service may store raw
// values of its own in the same field.
enum class ECreatePartyCompletionResult : int8
{
	UnknownClientFailure = -100,
	AlreadyInPartyOfSpecifiedType = -99,
	AlreadyCreatingParty = -98,
	AlreadyInParty = -97,
	FailedToCreateMucRoom = -96,
	NoResponse = -95,
	LoggedOut = -94,
	NotPrimaryUser = -93,
	UnknownInternalFailure = 0,
	Succeeded = 1
};

enum class EJoinPartyCompletionResult : int8
{
	UnknownClientFailure = -100,
	BadBuild = -99,
	InvalidAccessKey = -98,
	AlreadyInLeaderJoiningList = -97,
	AlreadyInLeaderPartyRoster = -96,
	NoSpace = -95,
	NotApproved = -94,
	RequesteeNotMember = -93,
	RequesteeNotLeader = -92,
	NoResponse = -91,
	LoggedOut = -90,
	UnableToRejoin = -89,
	IncompatiblePlatform = -88,
	AlreadyJoiningParty = -87,
	AlreadyInParty = -86,
	JoinInfoInvalid = -85,
	AlreadyInPartyOfSpecifiedType = -84,
	MessagingFailure = -83,
	GameSpecificReason = -82,
	MismatchedApp = -81,
	UnknownInternalFailure = 0,
	Succeeded = 1
};

enum class ELeavePartyCompletionResult : int8
{
	UnknownClientFailure = -100,
	NoResponse = -99,
	LoggedOut = -98,
	UnknownParty = -97,
	LeavePending = -96,
	UnknownLocalUser = -95,
	NotMember = -94,
	MessagingFailure = -93,
	UnknownTransportFailure = -92,
	UnknownInternalFailure = 0,
	Succeeded = 1
};

enum class EUpdateConfigCompletionResult : int8
{
	UnknownClientFailure = -100,
	UnknownParty = -99,
	LocalMemberNotMember = -98,
	LocalMemberNotLeader = -97,
	RemoteMemberNotMember = -96,
	MessagingFailure = -95,
	NoResponse = -94,
	UnknownInternalFailure = 0,
	Succeeded = 1
};

enum class ESendPartyInvitationCompletionResult : int8
{
	NotLoggedIn = -100,
	InvitePending = -99,
	AlreadyInParty = -98,
	PartyFull = -97,
	NoPermission = -96,
	RateLimited = -95,
	UnknownInternalFailure = 0,
	Succeeded = 1
};

enum class EKickMemberCompletionResult : int8
{
	UnknownClientFailure = -100,
	UnknownParty = -99,
	LocalMemberNotMember = -98,
	LocalMemberNotLeader = -97,
	RemoteMemberNotMember = -96,
	MessagingFailure = -95,
	NoResponse = -94,
	LoggedOut = -93,
	UnknownInternalFailure = 0,
	Succeeded = 1
};

enum class EPromoteMemberCompletionResult : int8
{
	UnknownClientFailure = -100,
	UnknownServiceFailure = -99,
	UnknownParty = -98,
	LocalMemberNotMember = -97,
	LocalMemberNotLeader = -96,
	PromotionAlreadyPending = -95,
	TargetIsSelf = -94,
	TargetNotMember = -93,
	MessagingFailure = -92,
	NoResponse = -91,
	LoggedOut = -90,
	UnknownInternalFailure = 0,
	Succeeded = 1
};

// How a party is set up when it is made or changed.
struct ONLINESUBSYSTEM_API FPartyConfiguration
{
	virtual ~FPartyConfiguration() = default;

	bool bIsAcceptingMembers = false;
	int32 NotAcceptingMembersReason = 0;
	int32 MaxMembers = 0;
	bool bChatEnabled = true;
	bool bShouldRemoveOnDisconnection = false;
	FString Nickname;
	FString Description;
	FString Password;
};

// Named values of a party or member, each a FVariantData.
class ONLINESUBSYSTEM_API FOnlinePartyData
{
public:
	void SetAttribute(const FString& AttrName, const FVariantData& AttrValue) { KeyValAttrs.Add(AttrName, AttrValue); }
	// False and OutAttrValue untouched when there is no such attribute.
	bool GetAttribute(const FString& AttrName, FVariantData& OutAttrValue) const;
	void RemoveAttribute(const FString& AttrName) { KeyValAttrs.Remove(AttrName); }
	void ClearAttributes() { KeyValAttrs.Reset(); }
	const TMap<FString, FVariantData>& GetKeyValAttrs() const { return KeyValAttrs; }

private:
	TMap<FString, FVariantData> KeyValAttrs;
};

// (member id, attribute, new value, old value)
DECLARE_MULTICAST_DELEGATE_FourParams(FOnPartyMemberAttributeChanged, const FUniqueNetId&, const FString&, const FString&, const FString&);

class ONLINESUBSYSTEM_API FOnlinePartyMember : public FOnlineUser
{
public:
	// Told when one of the member's attributes changed.
	FOnPartyMemberAttributeChanged OnMemberAttributeChanged;
};

// One party as the local user knows it.
class ONLINESUBSYSTEM_API FOnlineParty : public TSharedFromThis<FOnlineParty>
{
public:
	FOnlineParty(const TSharedRef<const FOnlinePartyId>& InPartyId, const FOnlinePartyTypeId InPartyTypeId)
		: PartyId(InPartyId), PartyTypeId(InPartyTypeId)
	{
	}
	virtual ~FOnlineParty() = default;

	virtual bool CanLocalUserInvite(const FUniqueNetId& LocalUserId) const = 0;
	virtual bool IsJoinable() const = 0;
	virtual void SetState(EPartyState InState)
	{
		PreviousState = State;
		State = InState;
	}
	virtual TSharedRef<const FPartyConfiguration> GetConfiguration() const = 0;

	TSharedRef<const FOnlinePartyId> PartyId;
	const FOnlinePartyTypeId PartyTypeId;
	FUniqueNetIdPtr LeaderId;
	EPartyState State = EPartyState::None;
	EPartyState PreviousState = EPartyState::None;
};

// What a user needs to join a party.
class ONLINESUBSYSTEM_API IOnlinePartyJoinInfo
{
public:
	virtual ~IOnlinePartyJoinInfo() = default;
	virtual bool IsValid() const = 0;
	virtual TSharedRef<const FOnlinePartyId> GetPartyId() const = 0;
	virtual FOnlinePartyTypeId GetPartyTypeId() const = 0;
	virtual FUniqueNetIdRef GetSourceUserId() const = 0;
	virtual const FString& GetSourceDisplayName() const = 0;
	virtual const FString& GetSourcePlatform() const = 0;
	virtual const FString& GetPlatformData() const = 0;
	virtual bool HasKey() const = 0;
	virtual bool HasPassword() const = 0;
	virtual bool IsAcceptingMembers() const = 0;
	virtual bool IsPartyOfOne() const = 0;
	virtual int32 GetNotAcceptingReason() const = 0;
	virtual const FString& GetAppId() const = 0;
	virtual const FString& GetBuildId() const = 0;
	virtual bool CanJoin() const = 0;
	virtual bool CanJoinWithPassword() const = 0;
	virtual bool CanRequestAnInvite() const = 0;
	virtual FString ToDebugString() const = 0;
};

// A request of another user to join one of the local user's parties.
class ONLINESUBSYSTEM_API IOnlinePartyPendingJoinRequestInfo
{
public:
	virtual ~IOnlinePartyPendingJoinRequestInfo() = default;
	virtual const FUniqueNetIdRef& GetSenderId() const = 0;
	virtual const FString& GetSenderDisplayName() const = 0;
};

// A request of the local user to be invited into another user's party.
class ONLINESUBSYSTEM_API IOnlinePartyRequestToJoinInfo
{
public:
	virtual ~IOnlinePartyRequestToJoinInfo() = default;
	virtual const FUniqueNetIdPtr GetUserId() const = 0;
	virtual const FString& GetDisplayName() const = 0;
	virtual const FOnlinePartyTypeId GetPartyTypeId() const = 0;
};

// Why a request to join was withdrawn.
enum class EPartyRequestToJoinRemovedReason : uint8
{
	Unknown,
	Cancelled,
	Expired,
	Dismissed,
	Accepted,
};

// Who an invitation goes to.
struct FPartyInvitationRecipient
{
	explicit FPartyInvitationRecipient(const FUniqueNetIdRef& InId) : Id(InId) {}
	FUniqueNetIdRef Id;
	FString PlatformData;
};

// Completion delegates.
DECLARE_DELEGATE_ThreeParams(FOnCreatePartyComplete, const FUniqueNetId&, const TSharedPtr<const FOnlinePartyId>&, const ECreatePartyCompletionResult);
DECLARE_DELEGATE_FourParams(FOnJoinPartyComplete, const FUniqueNetId&, const FOnlinePartyId&, const EJoinPartyCompletionResult, const int32);
DECLARE_DELEGATE_ThreeParams(FOnLeavePartyComplete, const FUniqueNetId&, const FOnlinePartyId&, const ELeavePartyCompletionResult);
DECLARE_DELEGATE_ThreeParams(FOnUpdatePartyComplete, const FUniqueNetId&, const FOnlinePartyId&, const EUpdateConfigCompletionResult);
DECLARE_DELEGATE_FourParams(FOnSendPartyInvitationComplete, const FUniqueNetId&, const FOnlinePartyId&, const FUniqueNetId&, const ESendPartyInvitationCompletionResult);
DECLARE_DELEGATE_FourParams(FOnKickPartyMemberComplete, const FUniqueNetId&, const FOnlinePartyId&, const FUniqueNetId&, const EKickMemberCompletionResult);
DECLARE_DELEGATE_FourParams(FOnPromotePartyMemberComplete, const FUniqueNetId&, const FOnlinePartyId&, const FUniqueNetId&, const EPromoteMemberCompletionResult);
DECLARE_DELEGATE_TwoParams(FOnRestorePartiesComplete, const FUniqueNetId&, const FOnlineError&);
DECLARE_DELEGATE_TwoParams(FOnRestoreInvitesComplete, const FUniqueNetId&, const FOnlineError&);
DECLARE_DELEGATE_TwoParams(FOnCleanupPartiesComplete, const FUniqueNetId&, const FOnlineError&);
// (local user, party leader, expiry time, result)
DECLARE_DELEGATE_FourParams(FOnRequestToJoinPartyComplete, const FUniqueNetId&, const FUniqueNetId&, const FDateTime&, const int8);
// (local user, party, result, denial reason)
DECLARE_DELEGATE_FourParams(FOnQueryPartyJoinabilityCompleteEx, const FUniqueNetId&, const FOnlinePartyId&, const EJoinPartyCompletionResult, const int32);
// (sender, party, recipient, result)
DECLARE_DELEGATE_FourParams(FOnCancelPartyInvitationComplete, const FUniqueNetId&, const FOnlinePartyId&, const FUniqueNetId&, const FOnlineError&);

// Events.
DECLARE_MULTICAST_DELEGATE_TwoParams(FOnPartyInviteReceivedEx, const FUniqueNetId&, const IOnlinePartyJoinInfo&);
using FOnPartyInviteReceivedExDelegate = FOnPartyInviteReceivedEx::FDelegate;
DECLARE_MULTICAST_DELEGATE_OneParam(FOnPartyInvitesChanged, const FUniqueNetId&);
using FOnPartyInvitesChangedDelegate = FOnPartyInvitesChanged::FDelegate;
DECLARE_MULTICAST_DELEGATE_TwoParams(FOnPartyExited, const FUniqueNetId&, const FOnlinePartyId&);
using FOnPartyExitedDelegate = FOnPartyExited::FDelegate;
DECLARE_MULTICAST_DELEGATE_ThreeParams(FOnPartyMemberJoined, const FUniqueNetId&, const FOnlinePartyId&, const FUniqueNetId&);
using FOnPartyMemberJoinedDelegate = FOnPartyMemberJoined::FDelegate;
DECLARE_MULTICAST_DELEGATE_FourParams(FOnPartyMemberExited, const FUniqueNetId&, const FOnlinePartyId&, const FUniqueNetId&, const EMemberExitedReason);
using FOnPartyMemberExitedDelegate = FOnPartyMemberExited::FDelegate;
// (local user, party, namespace, data)
DECLARE_MULTICAST_DELEGATE_FourParams(FOnPartyDataReceived, const FUniqueNetId&, const FOnlinePartyId&, const FName&, const FOnlinePartyData&);
using FOnPartyDataReceivedDelegate = FOnPartyDataReceived::FDelegate;

using FOnlinePartyConstPtr = TSharedPtr<const FOnlineParty>;
using FOnlinePartyMemberConstPtr = TSharedPtr<const FOnlinePartyMember>;
using FOnlinePartyMemberConstRef = TSharedRef<const FOnlinePartyMember>;
using FOnlinePartyDataConstPtr = TSharedPtr<const FOnlinePartyData>;
using IOnlinePartyJoinInfoConstPtr = TSharedPtr<const IOnlinePartyJoinInfo>;
using IOnlinePartyPendingJoinRequestInfoConstRef = TSharedRef<const IOnlinePartyPendingJoinRequestInfo>;
using IOnlinePartyRequestToJoinInfoConstRef = TSharedRef<const IOnlinePartyRequestToJoinInfo>;

class ONLINESUBSYSTEM_API IOnlinePartySystem
{
public:
	virtual ~IOnlinePartySystem() = default;

	DEFINE_ONLINE_DELEGATE(OnPartyInviteReceivedEx);
	DEFINE_ONLINE_DELEGATE(OnPartyInvitesChanged);
	DEFINE_ONLINE_DELEGATE(OnPartyExited);
	DEFINE_ONLINE_DELEGATE(OnPartyMemberJoined);
	DEFINE_ONLINE_DELEGATE(OnPartyMemberExited);
	DEFINE_ONLINE_DELEGATE(OnPartyDataReceived);

public:
	virtual void RestoreParties(const FUniqueNetId& LocalUserId, const FOnRestorePartiesComplete& CompletionDelegate) = 0;
	virtual void RestoreInvites(const FUniqueNetId& LocalUserId, const FOnRestoreInvitesComplete& CompletionDelegate) = 0;
	virtual void CleanupParties(const FUniqueNetId& LocalUserId, const FOnCleanupPartiesComplete& CompletionDelegate) = 0;
	virtual bool CreateParty(const FUniqueNetId& LocalUserId, const FOnlinePartyTypeId PartyTypeId, const FPartyConfiguration& PartyConfig,
		const FOnCreatePartyComplete& Delegate = FOnCreatePartyComplete()) = 0;
	virtual bool UpdateParty(const FUniqueNetId& LocalUserId, const FOnlinePartyId& PartyId, const FPartyConfiguration& PartyConfig,
		bool bShouldRegenerateReservationKey = false, const FOnUpdatePartyComplete& Delegate = FOnUpdatePartyComplete()) = 0;
	virtual bool JoinParty(const FUniqueNetId& LocalUserId, const IOnlinePartyJoinInfo& OnlinePartyJoinInfo,
		const FOnJoinPartyComplete& Delegate = FOnJoinPartyComplete()) = 0;
	virtual void RequestToJoinParty(const FUniqueNetId& LocalUserId, const FOnlinePartyTypeId PartyTypeId, const FPartyInvitationRecipient& PartyLeader,
		const FOnRequestToJoinPartyComplete& Delegate = FOnRequestToJoinPartyComplete()) = 0;
	virtual void ClearRequestToJoinParty(const FUniqueNetId& LocalUserId, const FOnlinePartyId& PartyId, const FUniqueNetId& Sender,
		EPartyRequestToJoinRemovedReason Reason) = 0;
	virtual void QueryPartyJoinability(const FUniqueNetId& LocalUserId, const IOnlinePartyJoinInfo& OnlinePartyJoinInfo,
		const FOnQueryPartyJoinabilityCompleteEx& Delegate = FOnQueryPartyJoinabilityCompleteEx()) = 0;
	virtual bool RejoinParty(const FUniqueNetId& LocalUserId, const FOnlinePartyId& PartyId, const FOnlinePartyTypeId& PartyTypeId,
		const TArray<FUniqueNetIdRef>& FormerMembers, const FOnJoinPartyComplete& Delegate = FOnJoinPartyComplete()) = 0;
	virtual bool LeaveParty(const FUniqueNetId& LocalUserId, const FOnlinePartyId& PartyId, const FOnLeavePartyComplete& Delegate = FOnLeavePartyComplete()) = 0;
	virtual bool LeaveParty(const FUniqueNetId& LocalUserId, const FOnlinePartyId& PartyId, bool bSynchronizeLeave,
		const FOnLeavePartyComplete& Delegate = FOnLeavePartyComplete()) = 0;
	virtual bool ApproveJoinRequest(const FUniqueNetId& LocalUserId, const FOnlinePartyId& PartyId, const FUniqueNetId& RecipientId, bool bIsApproved,
		int32 DeniedResultCode = 0) = 0;
	virtual void RespondToQueryJoinability(const FUniqueNetId& LocalUserId, const FOnlinePartyId& PartyId, const FUniqueNetId& RecipientId, bool bCanJoin,
		int32 DeniedResultCode = 0) = 0;
	virtual bool SendInvitation(const FUniqueNetId& LocalUserId, const FOnlinePartyId& PartyId, const FPartyInvitationRecipient& Recipient,
		const FOnSendPartyInvitationComplete& Delegate = FOnSendPartyInvitationComplete()) = 0;
	virtual void CancelInvitation(const FUniqueNetId& LocalUserId, const FUniqueNetId& TargetUserId, const FOnlinePartyId& PartyId,
		const FOnCancelPartyInvitationComplete& Delegate = FOnCancelPartyInvitationComplete()) = 0;
	virtual bool RejectInvitation(const FUniqueNetId& LocalUserId, const FUniqueNetId& SenderId) = 0;
	virtual void ClearInvitations(const FUniqueNetId& LocalUserId, const FUniqueNetId& SenderId, const FOnlinePartyId* PartyId = nullptr) = 0;
	virtual bool KickMember(const FUniqueNetId& LocalUserId, const FOnlinePartyId& PartyId, const FUniqueNetId& TargetMemberId,
		const FOnKickPartyMemberComplete& Delegate = FOnKickPartyMemberComplete()) = 0;
	virtual bool PromoteMember(const FUniqueNetId& LocalUserId, const FOnlinePartyId& PartyId, const FUniqueNetId& TargetMemberId,
		const FOnPromotePartyMemberComplete& Delegate = FOnPromotePartyMemberComplete()) = 0;
	virtual bool UpdatePartyData(const FUniqueNetId& LocalUserId, const FOnlinePartyId& PartyId, const FName& Namespace, const FOnlinePartyData& PartyData) = 0;
	virtual bool UpdatePartyMemberData(const FUniqueNetId& LocalUserId, const FOnlinePartyId& PartyId, const FName& Namespace, const FOnlinePartyData& PartyMemberData) = 0;
	virtual bool IsMemberLeader(const FUniqueNetId& LocalUserId, const FOnlinePartyId& PartyId, const FUniqueNetId& MemberId) const = 0;
	virtual uint32 GetPartyMemberCount(const FUniqueNetId& LocalUserId, const FOnlinePartyId& PartyId) const = 0;
	virtual FOnlinePartyConstPtr GetParty(const FUniqueNetId& LocalUserId, const FOnlinePartyId& PartyId) const = 0;
	virtual FOnlinePartyConstPtr GetParty(const FUniqueNetId& LocalUserId, const FOnlinePartyTypeId& PartyTypeId) const = 0;
	virtual FOnlinePartyMemberConstPtr GetPartyMember(const FUniqueNetId& LocalUserId, const FOnlinePartyId& PartyId, const FUniqueNetId& MemberId) const = 0;
	virtual FOnlinePartyDataConstPtr GetPartyData(const FUniqueNetId& LocalUserId, const FOnlinePartyId& PartyId, const FName& Namespace) const = 0;
	virtual FOnlinePartyDataConstPtr GetPartyMemberData(const FUniqueNetId& LocalUserId, const FOnlinePartyId& PartyId, const FUniqueNetId& MemberId,
		const FName& Namespace) const = 0;
	virtual IOnlinePartyJoinInfoConstPtr GetAdvertisedParty(const FUniqueNetId& LocalUserId, const FUniqueNetId& UserId,
		const FOnlinePartyTypeId PartyTypeId) const = 0;
	virtual bool GetJoinedParties(const FUniqueNetId& LocalUserId, TArray<TSharedRef<const FOnlinePartyId>>& OutPartyIdArray) const = 0;
	virtual bool GetPartyMembers(const FUniqueNetId& LocalUserId, const FOnlinePartyId& PartyId, TArray<FOnlinePartyMemberConstRef>& OutPartyMembersArray) const = 0;
	virtual bool GetPendingInvites(const FUniqueNetId& LocalUserId, TArray<TSharedRef<const IOnlinePartyJoinInfo>>& OutPendingInvitesArray) const = 0;
	virtual bool GetPendingJoinRequests(const FUniqueNetId& LocalUserId, const FOnlinePartyId& PartyId,
		TArray<IOnlinePartyPendingJoinRequestInfoConstRef>& OutPendingJoinRequestArray) const = 0;
	virtual bool GetPendingInvitedUsers(const FUniqueNetId& LocalUserId, const FOnlinePartyId& PartyId, TArray<FUniqueNetIdRef>& OutPendingInvitedUserArray) const = 0;
	virtual bool GetPendingRequestsToJoin(const FUniqueNetId& LocalUserId, TArray<IOnlinePartyRequestToJoinInfoConstRef>& OutRequestsToJoin) const = 0;
	virtual FString MakeJoinInfoJson(const FUniqueNetId& LocalUserId, const FOnlinePartyId& PartyId) = 0;
	virtual TSharedPtr<const IOnlinePartyJoinInfo> MakeJoinInfoFromJson(const FString& JoinInfoJson) = 0;
	virtual FString MakeTokenFromJoinInfo(const IOnlinePartyJoinInfo& JoinInfo) const = 0;
	virtual IOnlinePartyJoinInfoConstPtr MakeJoinInfo(const FUniqueNetId& LocalUserId, const FOnlinePartyId& PartyId) = 0;
	virtual TSharedRef<const IOnlinePartyJoinInfo> MakeJoinInfoFromToken(const FString& Token) const = 0;
	virtual TSharedPtr<const IOnlinePartyJoinInfo> ConsumePendingCommandLineInvite() = 0;
	virtual void DumpPartyState() = 0;
	// Join in progress: a member asks to bring a user into the party's running session.
	virtual bool JIPFromWithinParty(const FUniqueNetId& LocalUserId, const FOnlinePartyId& PartyId, const FUniqueNetId& UserId) = 0;
	virtual bool ApproveJIPRequest(const FUniqueNetId& LocalUserId, const FOnlinePartyId& PartyId, const FUniqueNetId& RecipientId, bool bIsApproved,
		int32 DeniedResultCode = 0) = 0;
};
