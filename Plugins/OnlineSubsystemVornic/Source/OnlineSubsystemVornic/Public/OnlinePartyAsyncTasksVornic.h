// The lobby tasks of the party interface: create, join by id or invitation, the lobby's chat room
// and voice room after a join, leaving (on the service and locally), kicking, inviting and changing
// the lobby's package.
#pragma once

#include "CoreMinimal.h"
#include "Interfaces/OnlinePartyInterface.h"
#include "OnlineAsyncTaskManagerVornic.h"
#include "OnlinePartyVornicTypes.h"

#include <mutex>

// Each lobby operation is one task object that copies its arguments and the caller's delegate,
// sends its request, and is done once an answer or failure has been recorded. As with the engine's
// other online tasks, Tick belongs to the online thread, and Finalize and then TriggerDelegates
// follow on the game thread, so shared party state belongs in Finalize and listeners in
// TriggerDelegates. Create and join keep the answer's JSON and a result code between those stages,
// while the simpler requests share a base that keeps only success or an error text.
class FOnlineSubsystemVornic;

// The service's refusal texts and the results they give.
struct ONLINESUBSYSTEMVORNIC_API FVornicLobbyResults
{
	// The viewer's network version, sent with every create and join.
	static constexpr int32 NetworkVersion = 170000;
	// Create: the first code found in the text (letter case ignored) decides; 0 when none is.
	static int8 CreateResultFromError(const FString& Error);
	// Join: the version and full-lobby texts give 50 and 70 (so do their codes), else -100.
	static int8 JoinResultFromError(const FString& Error);
};

class ONLINESUBSYSTEMVORNIC_API FOnlineAsyncTaskVornicCreateParty : public FOnlineAsyncTaskVornic
{
public:
	FOnlineAsyncTaskVornicCreateParty(FOnlineSubsystemVornic* InSubsystem, const FUniqueNetId& InUserId, FOnlinePartyTypeId InPartyTypeId,
		const FPartyConfiguration& InPartyConfig, const FString& InScheduledSessionGuid, const FOnCreatePartyComplete& InDelegate);
	FString ToString() const override;
	void Tick() override;
	void Finalize() override;
	void TriggerDelegates() override;

	FUniqueNetIdVornicRef UserId;
	FPartyConfiguration PartyConfig;
	FOnCreatePartyComplete Delegate;
	FString ScheduledSessionGuid;
	// Starts null, unlike the ids held by value in the leave and kick tasks: a lobby has no id
	// before the service has created it. Check it before dereferencing, since a failed creation
	// may leave it unset.
	TSharedPtr<const FOnlinePartyIdVornic> PartyId;
	// 0 is both the start value and what CreateResultFromError gives for a text with no known
	// code, so a 0 here does not by itself tell a success from an unrecognised refusal.
	int8 Result = 0;
	TSharedPtr<FJsonObject> LobbyJson;
	FDateTime AnswerTime;
};

// The join by id and by invitation share everything but their request.
class ONLINESUBSYSTEMVORNIC_API FOnlineAsyncTaskVornicJoinParty : public FOnlineAsyncTaskVornic
{
public:
	FOnlineAsyncTaskVornicJoinParty(FOnlineSubsystemVornic* InSubsystem, const FUniqueNetId& InUserId, const FOnlinePartyJoinInfoVornic& InJoinInfo,
		const FOnJoinPartyComplete& InDelegate);
	FString ToString() const override;
	void Tick() override;
	void Finalize() override;
	void TriggerDelegates() override;

	FUniqueNetIdVornicRef UserId;
	FOnlinePartyJoinInfoVornic JoinInfo;
	FOnJoinPartyComplete Delegate;
	TSharedPtr<FJsonObject> LobbyJson;
	FDateTime AnswerTime;
	// Starts as the general failure, the value JoinResultFromError gives for an unknown text, so a
	// join that ends before anything sets it does not read as a success. A full-lobby text turns
	// it into 70; the codes used all fit the int8 range of -128 to 127.
	int8 Result = -100;

protected:
	// The one step a kind of join replaces. It must not be called from the constructor, where the
	// call would still reach this class's version instead of the override.
	virtual void SendRequest();
	// Declared without a body, unlike the lobby requests' template of the same name: a SendRequest
	// that uses it has to be compiled where the definition is visible, or linking fails.
	template <typename CommandType>
	void BindCallbacks(CommandType& Command);
	// The invitation join takes the lobby's id from the answer.
	bool bTakeIdFromAnswer = false;
	// Not owned, so it must point at text that outlives the task, such as a literal. The pointer
	// itself is not const, which lets a derived constructor put its own name here.
	const TCHAR* ClassName = TEXT("FOnlineAsyncTaskVornicJoinParty");
};

// Inherits Tick, Finalize and TriggerDelegates, so a change to how the join by id handles its
// answer changes this join too.
class ONLINESUBSYSTEMVORNIC_API FOnlineAsyncTaskVornicJoinPartyFromInviteGUID : public FOnlineAsyncTaskVornicJoinParty
{
public:
	FOnlineAsyncTaskVornicJoinPartyFromInviteGUID(FOnlineSubsystemVornic* InSubsystem, const FUniqueNetId& InUserId, const FOnlinePartyJoinInfoVornic& InJoinInfo,
		const FOnJoinPartyComplete& InDelegate);

protected:
	void SendRequest() override;
};

class ONLINESUBSYSTEMVORNIC_API FOnlineAsyncTaskVornicJoinPartyMUC : public FOnlineAsyncTaskVornic
{
public:
	// A room join may wait for the chat server this long, unless the engine ini's
	// [OnlineSubsystemVornic] RoomJoinTimeoutSeconds says otherwise.
	static constexpr double JoinTimeoutSeconds = 30.0;

	FOnlineAsyncTaskVornicJoinPartyMUC(FOnlineSubsystemVornic* InSubsystem, const FUniqueNetIdVornicRef& InUserId, const FOnlinePartyJoinInfoVornic& InJoinInfo,
		const FOnJoinPartyComplete& InDelegate);
	~FOnlineAsyncTaskVornicJoinPartyMUC() override;
	FString ToString() const override;
	void Tick() override;
	void Finalize() override;
	void TriggerDelegates() override;

	FUniqueNetIdVornicRef UserId;
	FOnlinePartyJoinInfoVornic JoinInfo;
	FOnJoinPartyComplete Delegate;
	// Invalid until a subscription is stored in it, so its validity tells whether there is one to
	// remove. A subscription that outlived the task could call into a destroyed object.
	FDelegateHandle RoomJoinedHandle;

private:
	void Unsubscribe();
	// Not recursive: code holding it must not call anything that locks it again on the same
	// thread. It also makes the task impossible to copy or move.
	std::mutex HandleMutex;
};

class ONLINESUBSYSTEMVORNIC_API FOnlineAsyncTaskVornicJoinPartyVoice : public FOnlineAsyncTaskVornic
{
public:
	FOnlineAsyncTaskVornicJoinPartyVoice(FOnlineSubsystemVornic* InSubsystem, const FUniqueNetIdVornicRef& InUserId, const FOnlinePartyJoinInfoVornic& InJoinInfo,
		const FOnJoinPartyComplete& InDelegate);
	FString ToString() const override;
	void Tick() override;
	void Finalize() override;
	void TriggerDelegates() override;

	FUniqueNetIdVornicRef UserId;
	FOnlinePartyJoinInfoVornic JoinInfo;
	FOnJoinPartyComplete Delegate;
};

// The four tasks that send one lobby request and only record the answer.
class ONLINESUBSYSTEMVORNIC_API FOnlineAsyncTaskVornicLobbyRequest : public FOnlineAsyncTaskVornic
{
public:
	FString ToString() const override;
	void Tick() override;

	// A copy of the caller's id, so the request can go out long after the call that queued it has
	// returned.
	FOnlinePartyIdVornic PartyId;

protected:
	FOnlineAsyncTaskVornicLobbyRequest(FOnlineSubsystemVornic* InSubsystem, const FOnlinePartyIdVornic& InPartyId, const TCHAR* InClassName)
		: FOnlineAsyncTaskVornic(InSubsystem), PartyId(InPartyId), ClassName(InClassName)
	{
	}
	virtual void SendRequest() = 0;
	// Each SendRequest passes its command through here before sending it. The callbacks go through
	// Life.Guard, so an answer that arrives after the task is gone is dropped instead of reaching
	// a dangling pointer. The text of a successful answer is ignored; a task that needs it has to
	// bind its own callback.
	template <typename CommandType>
	void BindCallbacks(CommandType& Command)
	{
		Command.OnSuccess.BindLambda(Life.Guard(this, [](FOnlineAsyncTaskVornicLobbyRequest* Task, const FString&) { Task->Complete(true); }));
		Command.OnFailure.BindLambda(Life.Guard(this, [](FOnlineAsyncTaskVornicLobbyRequest* Task, const FString& Error)
		{
			// Stored before Complete, because a completed task may be picked up by another thread
			// at once and its error read there.
			Task->ErrorMessage = Error;
			Task->Complete(false);
		}));
	}
	const TCHAR* ClassName;
};

// Takes no delegate, so the caller of a leave hears of its end through the local leave task's
// delegate, not from this one.
class ONLINESUBSYSTEMVORNIC_API FOnlineAsyncTaskVornicLeavePartyServer : public FOnlineAsyncTaskVornicLobbyRequest
{
public:
	FOnlineAsyncTaskVornicLeavePartyServer(FOnlineSubsystemVornic* InSubsystem, const FOnlinePartyIdVornic& InPartyId)
		: FOnlineAsyncTaskVornicLobbyRequest(InSubsystem, InPartyId, TEXT("FOnlineAsyncTaskVornicLeavePartyServer"))
	{
	}

protected:
	void SendRequest() override;
};

class ONLINESUBSYSTEMVORNIC_API FOnlineAsyncTaskVornicKickPartyMember : public FOnlineAsyncTaskVornicLobbyRequest
{
public:
	FOnlineAsyncTaskVornicKickPartyMember(FOnlineSubsystemVornic* InSubsystem, const FUniqueNetId& InUserId, const FOnlinePartyIdVornic& InPartyId,
		const FUniqueNetId& InMemberId, const FOnKickPartyMemberComplete& InDelegate);
	void TriggerDelegates() override;

	FUniqueNetIdVornicRef UserId;
	// The member to remove, while UserId is the user who asks for it; swapping the two would still
	// compile, as both have the same type.
	FUniqueNetIdVornicRef MemberId;
	FOnKickPartyMemberComplete Delegate;

protected:
	void SendRequest() override;
};

class ONLINESUBSYSTEMVORNIC_API FOnlineAsyncTaskVornicSendInvitation : public FOnlineAsyncTaskVornicLobbyRequest
{
public:
	FOnlineAsyncTaskVornicSendInvitation(FOnlineSubsystemVornic* InSubsystem, const FOnlinePartyIdVornic& InPartyId, const FPartyInvitationRecipient& InRecipient,
		const FOnSendPartyInvitationComplete& InDelegate);
	void TriggerDelegates() override;

	FUniqueNetIdVornicRef UserId;
	FPartyInvitationRecipient Recipient;
	FOnSendPartyInvitationComplete Delegate;

protected:
	void SendRequest() override;
};

class ONLINESUBSYSTEMVORNIC_API FOnlineAsyncTaskVornicUpdateVRPackageParty : public FOnlineAsyncTaskVornicLobbyRequest
{
public:
	FOnlineAsyncTaskVornicUpdateVRPackageParty(FOnlineSubsystemVornic* InSubsystem, const FUniqueNetId& InUserId, const FOnlinePartyIdVornic& InPartyId,
		const FOnlinePartyData& InPartyData);
	// The only one of the four lobby requests with a Finalize of its own. It takes no completion
	// delegate, so work that follows the answer belongs here.
	void Finalize() override;

	FUniqueNetIdVornicRef UserId;
	FOnlinePartyData PartyData;

protected:
	void SendRequest() override;
};

// Derives from the plain task, not from the lobby request base, so it has no SendRequest to fill
// in and keeps its own copy of the lobby's id.
class ONLINESUBSYSTEMVORNIC_API FOnlineAsyncTaskVornicLeavePartyLocal : public FOnlineAsyncTaskVornic
{
public:
	FOnlineAsyncTaskVornicLeavePartyLocal(FOnlineSubsystemVornic* InSubsystem, const FUniqueNetId& InUserId, const FOnlinePartyIdVornic& InPartyId,
		const FOnLeavePartyComplete& InDelegate);
	FString ToString() const override;
	void Tick() override;
	void Finalize() override;
	void TriggerDelegates() override;

	FUniqueNetIdVornicRef UserId;
	FOnlinePartyIdVornic PartyId;
	FOnLeavePartyComplete Delegate;
};
