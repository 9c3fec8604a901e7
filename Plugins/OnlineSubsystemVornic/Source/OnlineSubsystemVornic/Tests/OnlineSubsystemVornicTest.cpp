// The subsystem "Vornic": made only when switched on, its online thread named per instance, its
// interfaces, tasks of one frame run in order with each step on its thread, work for the next tick
// never run inside the call, and a shutdown with a task waiting that reports nothing.
#include "HAL/GameThread.h"
#include "Interfaces/OnlineIdentityInterface.h"
#include "Interfaces/OnlinePartyInterface.h"
#include "Interfaces/VoiceInterface.h"
#include "Modules/ModuleManager.h"
#include "OnlineAsyncTaskManagerVornic.h"
#include "OnlineSubsystemModule.h"
#include "OnlineSubsystemVornic.h"
#include "OnlineSubsystemVornicModule.h"
#include "OnlinePartyVornicTypes.h"
#include "OnlineTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

using namespace VornicOnlineTests;

namespace
{
	// Shared by both threads: task steps add lines from the game thread and the online thread
	// while the test polls from its own. Get hands out a copy made under the lock, so a caller can
	// count or compare lines while a task goes on adding more.
	struct FStepLog
	{
		std::mutex Mutex;
		std::vector<std::string> Lines;
		void Add(const std::string& Line)
		{
			std::lock_guard<std::mutex> Guard(Mutex);
			Lines.push_back(Line);
		}
		std::vector<std::string> Get()
		{
			std::lock_guard<std::mutex> Guard(Mutex);
			return Lines;
		}
	};

	// Evaluated on the calling thread at the moment of logging. Any thread other than the game
	// thread is labelled "online", so the label separates two sides and does not identify one
	// particular thread.
	std::string Where() { return IsInGameThread() ? "game" : "online"; }

	// A task that writes each of its steps and the thread it ran on into the log. One that
	// finishes leaves four lines: Initialize, Tick, Finalize, TriggerDelegates. One built with
	// bInFinish false leaves the first two and stays unfinished.
	class FStepTask : public FOnlineAsyncTaskVornic
	{
	public:
		// The log is kept by reference and the counter by pointer, so both must outlive the task.
		// InDeleted may be left null when a test does not count deletions.
		FStepTask(FOnlineSubsystemVornic* InSubsystem, std::string InName, FStepLog& InLog, bool bInFinish, std::atomic<int>* InDeleted = nullptr)
			: FOnlineAsyncTaskVornic(InSubsystem), Name(std::move(InName)), Log(InLog), bFinish(bInFinish), Deleted(InDeleted)
		{
		}
		// Counts deletions, so a test can tell that a task was destroyed even when none of its
		// steps ran. The counter is atomic because the deleting thread need not be the one that
		// reads it.
		~FStepTask() override
		{
			if (Deleted)
			{
				++*Deleted;
			}
		}
		FString ToString() const override { return UTF8_TO_TCHAR(Name.c_str()); }
		void Initialize() override { Log.Add(Name + ".Initialize@" + Where()); }
		void Tick() override
		{
			// An unfinished task can be ticked many times. Logging only the first tick keeps the
			// line count fixed, which the tests rely on when they wait for an exact number of
			// lines.
			if (!bRequestSent)
			{
				bRequestSent = true;
				Log.Add(Name + ".Tick@" + Where());
			}
			// A finishing task completes in its very first tick. Otherwise Complete is never
			// called and the task holds its place until shutdown.
			if (bFinish)
			{
				Complete(true);
			}
		}
		void Finalize() override { Log.Add(Name + ".Finalize@" + Where()); }
		void TriggerDelegates() override { Log.Add(Name + ".TriggerDelegates@" + Where()); }

	private:
		std::string Name;
		FStepLog& Log;
		bool bFinish;
		std::atomic<int>* Deleted;
	};

	// The factory lives only for this call, and the subsystem goes on without it. When the factory
	// makes nothing, the cast passes the null pointer through, so callers test IsValid before use.
	FOnlineSubsystemVornicPtr MakeSubsystem(const TCHAR* Instance)
	{
		FOnlineFactoryVornic Factory;
		return StaticCastSharedPtr<FOnlineSubsystemVornic>(Factory.CreateSubsystem(Instance));
	}
}

TEST(OnlineSubsystemVornic, MadeOnlyWhenSwitchedOnWithItsThreadNamedPerInstance)
{
	SetSetting(TEXT("OnlineSubsystemVornic"), TEXT("bEnabled"), TEXT("false"));
	// The counter is static and other tests also start subsystems, so its value here depends on
	// what ran earlier. The expectations below are therefore relative to this reading.
	const int32 Before = FOnlineSubsystemVornic::TaskCounter.load();
	EXPECT_FALSE(MakeSubsystem(TEXT("DefaultInstance")).IsValid());
	// No thread was started for it.
	EXPECT_EQ(FOnlineSubsystemVornic::TaskCounter.load(), Before);

	SetSetting(TEXT("OnlineSubsystemVornic"), TEXT("bEnabled"), TEXT("true"));
	FOnlineSubsystemVornicPtr First = MakeSubsystem(TEXT("DefaultInstance"));
	FOnlineSubsystemVornicPtr Second = MakeSubsystem(TEXT("Second"));
	ASSERT_TRUE(First.IsValid());
	ASSERT_TRUE(Second.IsValid());
	// The number comes from the shared counter, not from a count per instance name. If Before is
	// 0, the names end in "DefaultInstance(1)" and "Second(2)", in order of creation.
	EXPECT_EQ(First->GetAsyncTaskThreadName(), FString::Printf(TEXT("OnlineAsyncTaskThreadVornic DefaultInstance(%d)"), Before + 1));
	EXPECT_EQ(Second->GetAsyncTaskThreadName(), FString::Printf(TEXT("OnlineAsyncTaskThreadVornic Second(%d)"), Before + 2));
	EXPECT_EQ(First->GetOnlineServiceName().ToString(), TEXT("Vornic"));
	EXPECT_TRUE(First->GetIdentityInterface().IsValid());
	EXPECT_TRUE(First->GetSessionInterface().IsValid());
	EXPECT_TRUE(First->GetFriendsInterface().IsValid());
	EXPECT_TRUE(First->GetPartyInterface().IsValid());
	EXPECT_FALSE(First->GetLeaderboardsInterface().IsValid());
	EXPECT_FALSE(First->GetChatInterface().IsValid());
	EXPECT_EQ(First->GetAppId(), TEXT(""));
	// Voice is off in this configuration: its start fails once, and is not tried again.
	EXPECT_FALSE(First->GetVoiceInterface().IsValid());
	EXPECT_FALSE(First->GetVoiceInterface().IsValid());

	First->Shutdown();
	Second->Shutdown();
	// The test's pointer keeps the object alive after Shutdown, so its getters can still be
	// called; they now answer with an invalid pointer or an empty name.
	EXPECT_FALSE(First->GetIdentityInterface().IsValid());
	EXPECT_EQ(First->GetAsyncTaskThreadName(), TEXT(""));
}

TEST(OnlineSubsystemVornic, TheFrameworkMakesItTheDefaultServiceFromTheIni)
{
	SetSetting(TEXT("OnlineSubsystemVornic"), TEXT("bEnabled"), TEXT("true"));
	SetSetting(TEXT("OnlineSubsystem"), TEXT("DefaultPlatformService"), TEXT("Vornic"));
	ASSERT_NE(FModuleManager::Get().LoadModule(TEXT("OnlineSubsystemVornic")), nullptr);
	// The settings have to be written and the module loaded before this call, because the default
	// service is chosen again here.
	FOnlineSubsystemModule::Get().ReloadDefaultSubsystem();
	IOnlineSubsystem* Default = IOnlineSubsystem::Get();
	ASSERT_NE(Default, nullptr);
	EXPECT_EQ(Default->GetSubsystemName(), FName(TEXT("Vornic")));
	// Compares addresses: looking the service up by name has to give the existing default, not a
	// second instance.
	EXPECT_EQ(IOnlineSubsystem::Get(TEXT("Vornic")), Default);
	FOnlineSubsystemModule::Get().ShutdownOnlineSubsystem();
	// Asks whether an instance exists instead of calling Get, since Get creates a missing
	// subsystem on demand and would undo the shutdown being checked.
	EXPECT_FALSE(IOnlineSubsystem::DoesInstanceExist(TEXT("Vornic")));
}

TEST(OnlineSubsystemVornic, TasksOfOneFrameRunInOrderEachStepOnItsThread)
{
	SetSetting(TEXT("OnlineSubsystemVornic"), TEXT("bEnabled"), TEXT("true"));
	FOnlineSubsystemVornicPtr Subsystem = MakeSubsystem(TEXT("Steps"));
	ASSERT_TRUE(Subsystem.IsValid());
	FStepLog Log;
	bool bNextTick = false;
	// The subsystem takes over the raw pointer and deletes the task itself, so the test keeps no
	// copy of it.
	Subsystem->QueueAsyncTask(new FStepTask(Subsystem.Get(), "A", Log, true));
	Subsystem->QueueAsyncTask(new FStepTask(Subsystem.Get(), "B", Log, true));
	Subsystem->ExecuteNextTick([&] { bNextTick = true; });
	// No frame has run since the work was handed over, so a true here could only mean that it ran
	// inside ExecuteNextTick.
	EXPECT_FALSE(bNextTick);
	// Eight lines are two tasks of four steps each. By then at least one frame has passed, so the
	// next-tick work must have run too.
	ASSERT_TRUE(FramesUntil([&] { return Log.Get().size() == 8; }));
	EXPECT_TRUE(bNextTick);
	// Both tasks were queued before the first frame, yet B is not initialized until A has called
	// its delegates. Overlapping tasks would put "B.Initialize@game" further up, and a step on the
	// wrong thread would change its suffix.
	const std::vector<std::string> Expected = {"A.Initialize@game", "A.Tick@online", "A.Finalize@game", "A.TriggerDelegates@game", "B.Initialize@game",
		"B.Tick@online", "B.Finalize@game", "B.TriggerDelegates@game"};
	EXPECT_EQ(Log.Get(), Expected);
	Subsystem->Shutdown();
}

TEST(OnlineSubsystemVornic, ShutdownWithATaskWaitingReportsNothing)
{
	SetSetting(TEXT("OnlineSubsystemVornic"), TEXT("bEnabled"), TEXT("true"));
	FOnlineSubsystemVornicPtr Subsystem = MakeSubsystem(TEXT("Waiting"));
	ASSERT_TRUE(Subsystem.IsValid());
	FStepLog Log;
	std::atomic<int> Deleted{0};
	// W never finishes and so blocks Q behind it. Q would complete on its first tick, so its
	// absence from the log shows that it was never started.
	Subsystem->QueueAsyncTask(new FStepTask(Subsystem.Get(), "W", Log, false, &Deleted));
	Subsystem->QueueAsyncTask(new FStepTask(Subsystem.Get(), "Q", Log, true, &Deleted));
	// Two lines mean that W has been initialized and ticked. Shutdown then meets both kinds of
	// task: one in progress and one still queued.
	ASSERT_TRUE(FramesUntil([&] { return Log.Get().size() == 2; }));
	Subsystem->Shutdown();
	// Read with no frame in between, so both tasks must be gone by the time Shutdown returns.
	EXPECT_EQ(Deleted.load(), 2);
	// W gets neither Finalize nor TriggerDelegates, and Q gets no step at all: callers waiting on
	// a delegate hear nothing after a shutdown.
	EXPECT_EQ(Log.Get(), std::vector<std::string>({"W.Initialize@game", "W.Tick@online"}));
	// A task queued after shutdown is dropped at once.
	Subsystem->QueueAsyncTask(new FStepTask(Subsystem.Get(), "L", Log, true, &Deleted));
	// The count goes from 2 to 3 within the queueing call, so the pointer must not be used once it
	// has been handed over.
	EXPECT_EQ(Deleted.load(), 3);
}

// What the lobbies do not offer is answered at once: a fixed failure to the delegate, or nothing
// done and no delegate called, never a task.
TEST(OnlineSubsystemVornic, PartyOperationsTheLobbiesDoNotOfferAnswerAtOnce)
{
	SetSetting(TEXT("OnlineSubsystemVornic"), TEXT("bEnabled"), TEXT("true"));
	FOnlineSubsystemVornicPtr Subsystem = MakeSubsystem(TEXT("PartyAnswers"));
	ASSERT_TRUE(Subsystem.IsValid());
	IOnlinePartyPtr Parties = Subsystem->GetPartyInterface();
	ASSERT_TRUE(Parties.IsValid());
	const FUniqueNetIdRef Me = FUniqueNetIdVornic::Create(TEXT("me"));
	const FUniqueNetIdRef Other = FUniqueNetIdVornic::Create(TEXT("other"));
	const FOnlinePartyIdVornic Lobby(TEXT("lobby-1"));
	const FOnlinePartyTypeId Primary = IOnlinePartySystemPrimary::GetPrimaryPartyTypeId();

	std::vector<std::string> Calls;
	// Builds a delegate body that checks the error and records its name. Name is captured by
	// value, as the outer parameter is gone when the delegate runs; the text it points to is a
	// literal and stays valid.
	auto NotImplemented = [&Calls](const char* Name)
	{
		return [&Calls, Name](const FUniqueNetId&, const FOnlineError& Error)
		{
			EXPECT_EQ(Error.GetErrorResult(), EOnlineErrorResult::NotImplemented) << Name;
			EXPECT_EQ(Error.GetErrorCode(), TEXT("not_implemented")) << Name;
			Calls.push_back(Name);
		};
	};
	Parties->RestoreParties(*Me, FOnRestorePartiesComplete::CreateLambda(NotImplemented("restore")));
	Parties->RestoreInvites(*Me, FOnRestoreInvitesComplete::CreateLambda(NotImplemented("invites")));
	Parties->CleanupParties(*Me, FOnCleanupPartiesComplete::CreateLambda(NotImplemented("cleanup")));
	// The refusal arrives twice, as the false return value and through the delegate, so a caller
	// that handles both reacts twice. The delegate is given "InvalidPartyId" and not the lobby
	// passed in, so it cannot be matched to a request by party id.
	EXPECT_FALSE(Parties->UpdateParty(*Me, Lobby, FPartyConfiguration(), false,
		FOnUpdatePartyComplete::CreateLambda([&](const FUniqueNetId&, const FOnlinePartyId& Id, EUpdateConfigCompletionResult Result)
		{
			EXPECT_EQ(Id.ToString(), TEXT("InvalidPartyId"));
			EXPECT_EQ(static_cast<int>(Result), 0);
			Calls.push_back("update");
		})));
	EXPECT_FALSE(Parties->RejoinParty(*Me, Lobby, Primary, {},
		FOnJoinPartyComplete::CreateLambda([&](const FUniqueNetId&, const FOnlinePartyId& Id, EJoinPartyCompletionResult Result, int32 Reason)
		{
			EXPECT_EQ(Id.ToString(), TEXT("InvalidPartyId"));
			EXPECT_EQ(static_cast<int>(Result), 0);
			EXPECT_EQ(Reason, 0);
			Calls.push_back("rejoin");
		})));
	EXPECT_FALSE(Parties->PromoteMember(*Me, Lobby, *Other,
		FOnPromotePartyMemberComplete::CreateLambda([&](const FUniqueNetId&, const FOnlinePartyId& Id, const FUniqueNetId& Target, EPromoteMemberCompletionResult Result)
		{
			EXPECT_EQ(Id.ToString(), TEXT("InvalidPartyId"));
			// Unlike the party id, the target member is passed through unchanged.
			EXPECT_EQ(Target, *Other);
			EXPECT_EQ(static_cast<int>(Result), 0);
			Calls.push_back("promote");
		})));
	// No frame has run since the first request, so each delegate was called inside its own
	// operation, in the order of the calls.
	EXPECT_EQ(Calls, (std::vector<std::string> {"restore", "invites", "cleanup", "update", "rejoin", "promote"}));
	// Unbound delegates are skipped.
	Parties->RestoreParties(*Me, FOnRestorePartiesComplete());
	EXPECT_FALSE(Parties->UpdateParty(*Me, Lobby, FPartyConfiguration()));

	// Requests to join, joinability and invitation withdrawal: nothing happens, now or later.
	Calls.clear();
	// The delegates from here on are bound only to leave a trace if they are called. Calls is
	// checked after some frames have run, which also catches a late answer.
	Parties->RequestToJoinParty(*Me, Primary, FPartyInvitationRecipient(Other),
		FOnRequestToJoinPartyComplete::CreateLambda([&](const FUniqueNetId&, const FUniqueNetId&, const FDateTime&, int8) { Calls.push_back("request"); }));
	Parties->ClearRequestToJoinParty(*Me, Lobby, *Other, EPartyRequestToJoinRemovedReason::Cancelled);
	const TSharedRef<const IOnlinePartyJoinInfo> Info = Parties->MakeJoinInfoFromToken(TEXT("lobby-1"));
	Parties->QueryPartyJoinability(*Me, *Info,
		FOnQueryPartyJoinabilityCompleteEx::CreateLambda([&](const FUniqueNetId&, const FOnlinePartyId&, EJoinPartyCompletionResult, int32) { Calls.push_back("query"); }));
	Parties->RespondToQueryJoinability(*Me, Lobby, *Other, true);
	Parties->CancelInvitation(*Me, *Other, Lobby,
		FOnCancelPartyInvitationComplete::CreateLambda([&](const FUniqueNetId&, const FOnlinePartyId&, const FUniqueNetId&, const FOnlineError&) { Calls.push_back("cancel"); }));
	Parties->ClearInvitations(*Me, *Other, &Lobby);
	Parties->DumpPartyState();

	EXPECT_FALSE(Parties->ApproveJoinRequest(*Me, Lobby, *Other, true));
	EXPECT_FALSE(Parties->ApproveJIPRequest(*Me, Lobby, *Other, true));
	EXPECT_FALSE(Parties->JIPFromWithinParty(*Me, Lobby, *Other));
	EXPECT_FALSE(Parties->RejectInvitation(*Me, *Other));
	EXPECT_FALSE(Parties->UpdatePartyMemberData(*Me, Lobby, FName(TEXT("vrpackage_guid")), FOnlinePartyData()));
	// This test never joins a lobby, so Lobby is just an id. Questions about it are answered with
	// false, zero or null.
	EXPECT_FALSE(Parties->IsMemberLeader(*Me, Lobby, *Me));
	TArray<TSharedRef<const FOnlinePartyId>> Joined;
	EXPECT_FALSE(Parties->GetJoinedParties(*Me, Joined));
	TArray<TSharedRef<const IOnlinePartyJoinInfo>> Invites;
	EXPECT_FALSE(Parties->GetPendingInvites(*Me, Invites));
	TArray<IOnlinePartyPendingJoinRequestInfoConstRef> JoinRequests;
	EXPECT_FALSE(Parties->GetPendingJoinRequests(*Me, Lobby, JoinRequests));
	TArray<FUniqueNetIdRef> Invited;
	EXPECT_FALSE(Parties->GetPendingInvitedUsers(*Me, Lobby, Invited));
	TArray<IOnlinePartyRequestToJoinInfoConstRef> Requests;
	// Returns true with an empty array, where the neighbouring queries return false. Callers have
	// to look at the array, not only at the result.
	EXPECT_TRUE(Parties->GetPendingRequestsToJoin(*Me, Requests));
	EXPECT_TRUE(Requests.IsEmpty());
	EXPECT_EQ(Parties->GetPartyMemberCount(*Me, Lobby), 0u);
	EXPECT_EQ(Parties->GetParty(*Me, Primary), nullptr);
	EXPECT_EQ(Parties->GetPartyMember(*Me, Lobby, *Me), nullptr);
	EXPECT_EQ(Parties->GetPartyData(*Me, Lobby, FName(TEXT("vrpackage_guid"))), nullptr);
	EXPECT_EQ(Parties->GetPartyMemberData(*Me, Lobby, *Me, FName(TEXT("vrpackage_guid"))), nullptr);
	EXPECT_EQ(Parties->GetAdvertisedParty(*Me, *Other, Primary), nullptr);
	EXPECT_EQ(Parties->MakeJoinInfo(*Me, Lobby), nullptr);
	EXPECT_EQ(Parties->ConsumePendingCommandLineInvite(), nullptr);
	EXPECT_TRUE(Parties->MakeJoinInfoJson(*Me, Lobby).IsEmpty());
	// Info was made from the token "lobby-1", yet no token comes back: the conversion works in one
	// direction only.
	EXPECT_TRUE(Parties->MakeTokenFromJoinInfo(*Info).IsEmpty());

	// Gives an answer deferred to a later frame the chance to arrive before the list is checked.
	Frames(0.2);
	EXPECT_TRUE(Calls.empty());
	Subsystem->Shutdown();
}

// Join information from text: an invitation wins over a lobby id; text that is no JSON object is none.
TEST(OnlineSubsystemVornic, JoinInformationPrefersTheInvitationAndTokensKeepTheirLetters)
{
	SetSetting(TEXT("OnlineSubsystemVornic"), TEXT("bEnabled"), TEXT("true"));
	FOnlineSubsystemVornicPtr Subsystem = MakeSubsystem(TEXT("JoinInfo"));
	ASSERT_TRUE(Subsystem.IsValid());
	IOnlinePartyPtr Parties = Subsystem->GetPartyInterface();
	struct FCase
	{
		const TCHAR* Json;
		const TCHAR* PartyId;
		const TCHAR* Invite;
	};
	// With both keys present, the invitation "inv-1" is kept and "lob-1" is dropped, leaving the
	// party id empty. An empty invitation or an unknown key still gives valid information with
	// both fields empty, so validity alone does not mean there is something to join.
	for (const FCase& Case : {FCase{TEXT(R"({"invite_guid":"inv-1","lobby_guid":"lob-1"})"), TEXT(""), TEXT("inv-1")},
			 FCase{TEXT(R"({"invite_guid":""})"), TEXT(""), TEXT("")}, FCase{TEXT(R"({"lobby_guid":"Lob-2"})"), TEXT("Lob-2"), TEXT("")},
			 FCase{TEXT(R"({"other":1})"), TEXT(""), TEXT("")}})
	{
		const TSharedPtr<const IOnlinePartyJoinInfo> Info = Parties->MakeJoinInfoFromJson(Case.Json);
		ASSERT_TRUE(Info.IsValid()) << TCHAR_TO_UTF8(Case.Json);
		EXPECT_EQ(Info->GetPartyId()->ToString(), Case.PartyId) << TCHAR_TO_UTF8(Case.Json);
		// InviteGUID is not reached through the general interface. The static cast is unchecked
		// and holds only for join information made by this subsystem.
		EXPECT_EQ(static_cast<const FOnlinePartyJoinInfoVornic&>(*Info).InviteGUID, Case.Invite) << TCHAR_TO_UTF8(Case.Json);
	}
	// Here the pointer itself is invalid, unlike the object without known keys above, so callers
	// must test it before reading any field.
	EXPECT_FALSE(Parties->MakeJoinInfoFromJson(TEXT("not json")).IsValid());
	// A token is not parsed as JSON: its whole text becomes the party id.
	EXPECT_EQ(Parties->MakeJoinInfoFromToken(TEXT("Lobby-A"))->GetPartyId()->ToString(), TEXT("Lobby-A"));
	Subsystem->Shutdown();
}
