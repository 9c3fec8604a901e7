// The global relay's bodies on one machine: execution results reaching the waiting context and the
// room, who may report and switch, key events, numeric text and the search panel's calls.
#include "../Play/PlayTestWorld.h"

#include "../AI/AiTestSupport.h"
#include "AI/VornicAiAgent.h"
#include "AI/VornicApiKeyManager.h"
#include "Characters/VornicGlobalRpcCaller.h"
#include "Dom/JsonObject.h"
#include "Dom/JsonValue.h"
#include "EventsSystems/Dynamic/VornicDynamicData.h"
#include "EventsSystems/VornicEventManager.h"
#include "LuaHelpers/VornicLuaExecutionManager.h"
#include "LuaHelpers/VornicLuaHttpRequest.h"
#include "Managers/VornicFeatureManager.h"
#include "Managers/VornicViewerSceneManager.h"
#include "Misc/OutputDeviceMemory.h"
#include "Materials/VornicBasicMaterial.h"
#include "Materials/VornicMaterial.h"
#include "Managers/VornicCollabSceneSession.h"
#include "SceneNodes/VornicTransformNode.h"

#include <limits>

using namespace VornicPlayTests;

namespace
{
	// "exec,str:a,bool:1,pc:<name>,obj:<class>" for an output array.
	FString DescribeOutputs(const TArray<FVornicDynamicDataPtr>& Outputs)
	{
		// Entries are kept in array order, since a script reads outputs by position; the expected
		// strings in the tests therefore check order and count as well as values.
		TArray<FString> Parts;
		for (const FVornicDynamicDataPtr& Value : Outputs)
		{
			// A null entry is treated as eInvalid and ends in the default branch as "?", so a
			// missing value shows up as a text difference instead of a null dereference. The
			// static_casts below rely on GetType() naming the real payload type.
			switch (Value ? Value->GetType() : EDynamicPortDataType::eInvalid)
			{
			case EDynamicPortDataType::eExecution:
				Parts.Add(TEXT("exec"));
				break;
			case EDynamicPortDataType::eBoolean:
				Parts.Add(FString::Printf(TEXT("bool:%d"), static_cast<const FBooleanData&>(*Value).Value ? 1 : 0));
				break;
			case EDynamicPortDataType::eString:
				Parts.Add(TEXT("str:") + static_cast<const FStringData&>(*Value).Value);
				break;
			case EDynamicPortDataType::eUser:
			{
				const APlayerController* PC = static_cast<const FPlayerControllerData&>(*Value).Controller.Get();
				// An empty controller reference prints "pc:none", so a lost player fails the
				// comparison with readable text.
				Parts.Add(PC ? TEXT("pc:") + PC->GetName() : FString(TEXT("pc:none")));
				break;
			}
			case EDynamicPortDataType::eGenericUObjectPointer:
			{
				const UObject* Object = static_cast<const FGenericUObjectPointerData&>(*Value).Object.Get();
				// The class name is used because instance names are not predictable. Unreal leaves
				// the U prefix off class names, so a UVornicLuaHttpRequest prints as
				// "obj:VornicLuaHttpRequest".
				Parts.Add(Object ? TEXT("obj:") + Object->GetClass()->GetName() : FString(TEXT("obj:none")));
				break;
			}
			default:
				Parts.Add(TEXT("?"));
			}
		}
		return FString::Join(Parts, TEXT(","));
	}

	// "code=404;ok=false" with the keys sorted.
	FString DescribeJson(const FJsonObject& Object)
	{
		TArray<FString> Parts;
		for (const auto& Pair : Object.Values)
		{
			FString Text;
			switch (Pair.Value->Type)
			{
			case EJson::Boolean:
				Text = Pair.Value->AsBool() ? TEXT("true") : TEXT("false");
				break;
			case EJson::Number:
				// %g drops trailing zeros, so the double 404.0 prints as "404".
				Text = FString::Printf(TEXT("%g"), Pair.Value->AsNumber());
				break;
			default:
				Text = Pair.Value->AsString();
			}
			Parts.Add(Pair.Key + TEXT("=") + Text);
		}
		// Sorting makes the text independent of the order in which the sender added its fields:
		// code, ok and body come out as "body=...;code=...;ok=...".
		Parts.Sort();
		return FString::Join(Parts, TEXT(";"));
	}

	// A standalone viewer with its local player, an active room session and the event manager's
	// execution manager, both recording what reaches them.
	class RelayResultsTest : public testing::Test
	{
	protected:
		void SetUp() override
		{
			// The world comes first because the player, relay, manager and session below are all
			// reached through it or created under its game state. A failed ASSERT in SetUp also
			// keeps the test body from running, so the tests use these pointers unchecked.
			World = std::make_unique<FPlayWorld>();
			Player = World->LocalController;
			ASSERT_NE(Player, nullptr);
			Relay = Player->GetGlobalRpcCaller();
			ASSERT_NE(Relay, nullptr);
			ASSERT_NE(World->GameState->EventManagerActor, nullptr);
			Manager = UVornicLuaExecutionManager::Get(World->GameState->EventManagerActor);
			// Asking twice must give the same object. Otherwise the lambda added below could
			// listen to one manager while the relay reports to another, and Finished would stay
			// empty.
			ASSERT_EQ(Manager, UVornicLuaExecutionManager::Get(World->GameState->EventManagerActor));
			Manager->OnExecutionFinished.AddLambda([this](const FVornicFinishedExecution& Record) { Finished.Add(Record); });
			// No further registration follows: creating the session under the game state and
			// setting bActive is enough for the relay to find it.
			// WithoutAnEventManagerReportsAreDropped clears the flag again to run without a room.
			Session = NewObject<UVornicCollabSceneSession>(World->GameState);
			Session->bActive = true;
			// Each settled debt becomes one string of context id and result, for example
			// "103:ok=false", so a test can compare ids, contents and order in one go.
			Session->OnOwedResultSettled.AddLambda(
				[this](int64 Key, const TSharedRef<FJsonObject>& Result) { Settled.Add(FString::Printf(TEXT("%lld:"), static_cast<long long>(Key)) + DescribeJson(*Result)); });
		}

		// The only owner among these members; the raw pointers below refer to objects living in
		// this world and must not be used once it is gone.
		std::unique_ptr<FPlayWorld> World;
		AVornicController* Player = nullptr;
		UVornicGlobalRpcCaller* Relay = nullptr;
		UVornicLuaExecutionManager* Manager = nullptr;
		UVornicCollabSceneSession* Session = nullptr;
		TArray<FVornicFinishedExecution> Finished;
		TArray<FString> Settled;
	};
}

// Runs every kind of report through the same steps: owe the room a result, expect the player's
// report, send it, check the finished record and the room, then send it again. A new report type
// needs only another row.
TEST_F(RelayResultsTest, EachReportFinishesItsContextAndSettlesTheRoom)
{
	struct FCase
	{
		const char* Name;
		TFunction<void(UVornicGlobalRpcCaller&, AVornicController*, int64)> Send;
		bool bSuccess;
		// True only for the client's own finish call; for that row the recorded controller is
		// checked too.
		bool bByClient;
		FString Outputs;
		// Empty: the room is owed nothing by this call.
		FString Room;
	};
	FVornicLuaHttpRequestData Failed;
	Failed.ResponseCode = 404;
	Failed.ResponseContentAsString = TEXT("no such bucket");
	// Endpoint and headers are filled in although the expected room text holds only body, code and
	// ok. As the whole text is compared, passing either of them on to the room would fail the
	// upload row.
	Failed.Endpoint = TEXT("https://media.example/upload");
	Failed.HeadersMap.Add({TEXT("Content-Type"), TEXT("text/plain")});
	// The save row passes a null controller, yet expects this name in its outputs: the relay fills
	// in its own player.
	const FString Pc = TEXT("pc:") + Player->GetName();
	const FCase Cases[] = {
		{"screenshot keeps the full path", [](auto& R, auto* C, int64 Id) { R.Server_AfterScreenshot(C, TEXT("/shots/room 1/pic.png"), true, Id); },
			true, false, TEXT("exec,str:/shots/room 1/pic.png,bool:1"), TEXT("file=/shots/room 1/pic.png;ok=true")},
		{"stopped recording reports the file name only and succeeds",
			[](auto& R, auto* C, int64 Id) { R.Server_AfterStopRecrding(C, TEXT("/tmp/rec/voice.wav"), Id); }, true, false,
			TEXT("exec,str:voice.wav"), TEXT("file=voice.wav")},
		{"failed recording start", [](auto& R, auto*, int64 Id) { R.Server_AfterStartRecording(false, Id); }, false, false,
			TEXT("exec,bool:0"), TEXT("ok=false")},
		{"failed upload", [&Failed](auto& R, auto*, int64 Id) { R.Server_AfterUploadMediaExecution(Failed, false, Id); }, false, false,
			TEXT("exec,obj:VornicLuaHttpRequest,bool:0"), TEXT("body=no such bucket;code=404;ok=false")},
		{"share-back", [](auto& R, auto*, int64 Id) { R.Server_ShareBackExecution(true, Id); }, true, false, TEXT("exec,bool:1"), FString()},
		{"save acts for the relay's player", [](auto& R, auto*, int64 Id) { R.Server_AfterSaveExcution(nullptr, false, Id); }, false, false,
			TEXT("exec,") + Pc + TEXT(",bool:0"), FString()},
		{"client finish", [](auto& R, auto*, int64 Id) { R.Server_ClientFinishedExecutionContext(nullptr, true, Id); }, true, true, FString(),
			FString()},
	};
	// Raised before use, so the seven rows run as ids 101 to 107. Rows that settle nothing leave
	// their debt open, and a fresh id keeps that debt from touching a later row.
	int64 Id = 100;
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		++Id;
		Finished.Reset();
		Settled.Reset();
		// Both preparations must come before the send. Without the expectation the report would be
		// dropped, and without the debt the room would have nothing to settle.
		Session->OweResult(Id);
		Manager->ExpectClientResult(Id, Player);
		Case.Send(*Relay, Player, Id);
		// ASSERT rather than EXPECT, because the next line reads element 0.
		ASSERT_EQ(Finished.Num(), 1);
		// Refers into Finished, whose storage may move if another record is added, so Record must
		// not be read after the second send below.
		const FVornicFinishedExecution& Record = Finished[0];
		EXPECT_EQ(Record.ContextID, Id);
		EXPECT_EQ(Record.bSuccess, Case.bSuccess);
		EXPECT_EQ(Record.bByClient, Case.bByClient);
		EXPECT_EQ(DescribeOutputs(Record.Outputs), Case.Outputs);
		if (Case.bByClient)
		{
			EXPECT_EQ(Record.Controller.Get(), Player);
		}
		if (Case.Room.IsEmpty())
		{
			EXPECT_TRUE(Settled.IsEmpty());
			// The debt must still be open here: the context has finished, but this kind of report
			// says nothing to the room.
			EXPECT_TRUE(Session->IsResultOwed(Id));
		}
		else
		{
			EXPECT_EQ(Settled, (TArray<FString>{FString::Printf(TEXT("%lld:"), static_cast<long long>(Id)) + Case.Room}));
			EXPECT_FALSE(Session->IsResultOwed(Id));
		}
		// A second report of the same context is not taken.
		Case.Send(*Relay, Player, Id);
		// The first accepted report used up the expectation, so the repeat finds nobody waiting
		// and adds no record.
		EXPECT_EQ(Finished.Num(), 1);
	}
}

TEST_F(RelayResultsTest, UploadHandsTheScriptARequestHoldingTheResponse)
{
	FVornicLuaHttpRequestData Data;
	Data.ResponseCode = 404;
	Data.ResponseContentAsString = TEXT("missing");
	Data.Verb = TEXT("PUT");
	Data.HeadersMap.Add({TEXT("X-Id"), TEXT("7")});
	// No room debt is set up here; this test looks only at the object handed to the script.
	Manager->ExpectClientResult(5, Player);
	Relay->Server_AfterUploadMediaExecution(Data, false, 5);
	ASSERT_EQ(Finished.Num(), 1);
	ASSERT_EQ(Finished[0].Outputs.Num(), 3);
	// The outputs are execution, request, success flag, so index 1 holds the request. The
	// static_cast only opens the wrapper; Cast then checks the object's real class and gives null
	// on a mismatch.
	const UVornicLuaHttpRequest* Request =
		Cast<UVornicLuaHttpRequest>(static_cast<const FGenericUObjectPointerData&>(*Finished[0].Outputs[1]).Object.Get());
	ASSERT_NE(Request, nullptr);
	EXPECT_EQ(Request->GetOuter(), Relay);
	EXPECT_EQ(Request->RequestData.ResponseCode, 404);
	EXPECT_EQ(Request->RequestData.ResponseContentAsString, TEXT("missing"));
	EXPECT_EQ(Request->RequestData.Verb, TEXT("PUT"));
	ASSERT_EQ(Request->RequestData.HeadersMap.Num(), 1);
	EXPECT_EQ(Request->RequestData.HeadersMap[0].Value, TEXT("7"));
}

TEST_F(RelayResultsTest, NegativeIdsStopSomeCallsAndPassThroughOthers)
{
	// Owed once for the whole table, so row order matters: the screenshot runs before the
	// recording start, which also has a result for the room, and is the one that settles the debt.
	Session->OweResult(-1);
	struct FCase
	{
		const char* Name;
		TFunction<void(UVornicGlobalRpcCaller&)> Send;
		bool bPassedOn;
	};
	// No row calls ExpectClientResult, yet three of them are passed on. A negative id is thus not
	// held to the rule that drops an unexpected positive id such as 9 in the next test.
	const FCase Cases[] = {
		{"share-back", [](auto& R) { R.Server_ShareBackExecution(true, -1); }, false},
		{"save", [](auto& R) { R.Server_AfterSaveExcution(nullptr, true, -1); }, false},
		{"upload", [](auto& R) { R.Server_AfterUploadMediaExecution(FVornicLuaHttpRequestData(), true, -1); }, false},
		{"screenshot", [](auto& R) { R.Server_AfterScreenshot(nullptr, TEXT("a.png"), true, -1); }, true},
		{"recording start", [](auto& R) { R.Server_AfterStartRecording(true, -1); }, true},
		{"client finish", [](auto& R) { R.Server_ClientFinishedExecutionContext(nullptr, false, -1); }, true},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		// Only Finished is cleared between rows. Settled keeps growing, so the check after the
		// loop covers all six calls together.
		Finished.Reset();
		Case.Send(*Relay);
		ASSERT_EQ(Finished.Num(), Case.bPassedOn ? 1 : 0);
		if (Case.bPassedOn)
		{
			EXPECT_EQ(Finished[0].ContextID, -1);
		}
	}
	// Only the screenshot owed the room something for -1; the stopped calls never reached it.
	EXPECT_EQ(Settled, (TArray<FString>{TEXT("-1:file=a.png;ok=true")}));
}

TEST_F(RelayResultsTest, ReportsOnlyFromThePlayerTheWorkWentTo)
{
	// Work handed to nobody, and work handed to another player.
	Relay->Server_AfterStartRecording(true, 9);
	// A second controller with a relay of its own, so the same context can be reported through the
	// wrong relay and then through the right one.
	AVornicController* Other = World->GetWorld()->SpawnActor<AVornicController>();
	ASSERT_NE(Other, nullptr);
	Session->OweResult(10);
	Manager->ExpectClientResult(10, Other);
	Relay->Server_AfterScreenshot(Player, TEXT("x.png"), true, 10);
	// Naming Other in the argument does not help: the sender is judged by the relay the call came
	// through, and this one belongs to Player.
	Relay->Server_ClientFinishedExecutionContext(Other, true, 10);
	EXPECT_TRUE(Finished.IsEmpty());
	EXPECT_TRUE(Settled.IsEmpty());
	// The right player's report is taken.
	Other->GetGlobalRpcCaller()->Server_ClientFinishedExecutionContext(Player, true, 10);
	ASSERT_EQ(Finished.Num(), 1);
	// That call named Player, but the record carries Other, the owner of the relay that was used.
	EXPECT_EQ(Finished[0].Controller.Get(), Other);
}

TEST_F(RelayResultsTest, WithoutAnEventManagerReportsAreDropped)
{
	// Kept so that it can be put back: the second half of the test needs the manager to be
	// reachable again.
	AVornicEventManager* Saved = World->GameState->EventManagerActor;
	World->GameState->EventManagerActor = nullptr;
	Session->OweResult(3);
	Relay->Server_AfterScreenshot(Player, TEXT("x.png"), true, 3);
	Relay->Server_ShareBackExecution(true, 3);
	World->GameState->EventManagerActor = Saved;
	EXPECT_TRUE(Finished.IsEmpty());
	// A dropped report must leave the debt open; settling it would tell the room of a result that
	// no context received.
	EXPECT_TRUE(Session->IsResultOwed(3));
	// Without a room session the context still finishes.
	Session->bActive = false;
	// Id 3 can be used again because the dropped reports finished nothing. This time the manager
	// is back and only the room is absent.
	Manager->ExpectClientResult(3, Player);
	Relay->Server_AfterScreenshot(Player, TEXT("x.png"), true, 3);
	EXPECT_EQ(Finished.Num(), 1);
	EXPECT_TRUE(Settled.IsEmpty());
}

// Keys, text, search -------------------------------------------------------------------------------

TEST(RelayKeys, NamedKeysNeedALiveUser)
{
	FPlayWorld World;
	AVornicController* User = World.LocalController;
	ASSERT_NE(User, nullptr);
	TArray<FString> Heard;
	// A local event, so the first half checks the static helper alone, without the controllers'
	// shared key delegates.
	FVornicKeyEvent Event;
	Event.AddLambda([&Heard](const FString& Key, AVornicController* Who) { Heard.Add(Key + (Who ? TEXT("+user") : TEXT("+none"))); });
	// An empty key name may go out without a user, while a named key may not. The return value
	// tells whether the event was broadcast.
	EXPECT_TRUE(UVornicGlobalRpcCaller::BroadcastKeyEvent(Event, TEXT(""), nullptr));
	EXPECT_FALSE(UVornicGlobalRpcCaller::BroadcastKeyEvent(Event, TEXT("Space"), nullptr));
	EXPECT_TRUE(UVornicGlobalRpcCaller::BroadcastKeyEvent(Event, TEXT("Space"), User));
	// Two entries for three calls: the refused "Space" never reached the listener.
	EXPECT_EQ(Heard, (TArray<FString>{TEXT("+none"), TEXT("Space+user")}));

	// Through the relay a key event speaks for the relay's own player only: one naming another
	// player is dropped, and so is a named key naming no one; the relay's own player is heard.
	AVornicController* Other = World.GetWorld()->SpawnActor<AVornicController>();
	ASSERT_NE(Other, nullptr);
	TArray<FString> Relayed;
	const auto Record = [&Relayed, User](const FString& Key, AVornicController* Who) {
		Relayed.Add(Key + (Who == User ? TEXT("+own") : Who ? TEXT("+other") : TEXT("+none")));
	};
	// These delegates are static and shared by all controllers, and Record holds a reference to
	// the local Relayed. Both handles must be removed before this test returns, or a later key
	// event would write to a dead array.
	FDelegateHandle Pressed = AVornicController::OnKeyPressed.AddLambda(Record);
	FDelegateHandle Released = AVornicController::OnKeyReleased.AddLambda(Record);
	// Three claimed users with two calls each make six attempts; only the pair naming User is
	// heard, as one press and one release.
	for (AVornicController* Claimed : {static_cast<AVornicController*>(nullptr), Other, User})
	{
		User->GetGlobalRpcCaller()->Server_OnKeyPressed(TEXT("E"), Claimed);
		User->GetGlobalRpcCaller()->Server_OnAnyKeyReleased(TEXT("E"), Claimed);
	}
	// An empty key lifts the need for a user but not the ban on naming someone else: this call is
	// dropped, while the next one, naming nobody, is heard as "+none".
	User->GetGlobalRpcCaller()->Server_OnKeyPressed(TEXT(""), Other);
	User->GetGlobalRpcCaller()->Server_OnKeyPressed(TEXT(""), nullptr);
	AVornicController::OnKeyPressed.Remove(Pressed);
	AVornicController::OnKeyReleased.Remove(Released);
	EXPECT_EQ(Relayed, (TArray<FString>{TEXT("E+own"), TEXT("E+own"), TEXT("+none")}));
}

TEST(RelayText, NumericFieldsKeepALeadingMinusDigitsAndTheFirstPoint)
{
	// Unwanted characters are dropped one at a time and the rest is kept. In "-12.5.3x" the second
	// point and the x go, leaving "-12.53"; "+3e2" becomes "32", not 300. A minus after the first
	// character is dropped, and so is a digit outside ASCII.
	const struct
	{
		const TCHAR* In;
		const TCHAR* Out;
	} Cases[] = {
		{TEXT("-12.5.3x"), TEXT("-12.53")},
		{TEXT("4-2"), TEXT("42")},
		{TEXT("+3e2"), TEXT("32")},
		{TEXT(".5."), TEXT(".5")},
		{TEXT("abc"), TEXT("")},
		{TEXT("٣4"), TEXT("4")},
	};
	for (const auto& Case : Cases)
	{
		EXPECT_EQ(UVornicGlobalRpcCaller::FilterNumericText(Case.In), FString(Case.Out)) << TCHAR_TO_UTF8(Case.In);
	}
}

TEST(RelaySearch, VisibilityChangesReachTheRoomAndSkipMissingNodes)
{
	FPlayWorld World;
	UVornicGlobalRpcCaller* Relay = World.LocalController->GetGlobalRpcCaller();
	AVornicTransformNode* A = World.GetWorld()->SpawnActor<AVornicTransformNode>();
	AVornicTransformNode* B = World.GetWorld()->SpawnActor<AVornicTransformNode>();
	// No session: the nodes change, nothing is reported.
	Relay->Server_SearchVisiblity({A, nullptr}, false);
	EXPECT_FALSE(A->IsViewerVisible());

	// Created only now, so the call above could not have been recorded; the reports compared at
	// the end start with the next call.
	UVornicCollabSceneSession* Session = NewObject<UVornicCollabSceneSession>(World.GameState);
	Session->bActive = true;
	// The null between two real nodes must be skipped without ending the loop: B, which follows
	// it, still gets its report.
	Relay->Server_SearchVisiblity({A, nullptr, B}, true);
	Relay->Server_SearchIsloate({B}, false);
	EXPECT_TRUE(A->IsViewerVisible());
	EXPECT_FALSE(B->IsViewerVisible());
	// Isolating shows A for the viewer, but scene logic keeps it hidden: the room learns "hidden",
	// while the visibility switch reports the flag it was asked for.
	A->SetVisibility(false, false);
	// Asks for true but reports 0, since isolating reports what is really seen. The call after it
	// asks for the same and reports 1.
	Relay->Server_SearchIsloate({A}, true);
	Relay->Server_SearchVisiblity({A}, true);
	EXPECT_TRUE(A->IsViewerVisible());
	TArray<FString> Reports;
	for (const FVornicCollabNodeReport& Report : Session->GetNodeReports())
	{
		Reports.Add(FString::Printf(TEXT("%s:%s:%d"), *Report.Kind, Report.Node.Get() == A ? TEXT("A") : TEXT("B"), Report.bValue ? 1 : 0));
	}
	// Both calls report under the kind "vis". In order: A and B shown, B isolated away, A isolated
	// while scene logic hides it, A switched on. The null node adds no entry.
	EXPECT_EQ(Reports, (TArray<FString>{TEXT("vis:A:1"), TEXT("vis:B:1"), TEXT("vis:B:0"), TEXT("vis:A:0"), TEXT("vis:A:1")}));
}

TEST(RelaySwitches, OnlyTheHostSwitchesTheRoom)
{
	FPlayWorld World(ListenServerRoom());
	AVornicController* Host = World.AddLocalPlayer(TEXT(""));
	// The guest joins with bIsHost among its options; the refusals below show that this claim does
	// not make it the host.
	AVornicController* Guest = World.AddRemotePlayer(TEXT("?bIsHost"));
	ASSERT_TRUE(Host && Guest);
	AVornicViewerGameMode* GameMode = World.GameMode;
	// Both switches start on, so a guest's refused attempt to turn them off can be told from one
	// that worked.
	GameMode->bPlayersControlEnabled = true;
	GameMode->bPlayersMicEnabled = true;

	AVornicApiKeyManager* Keys = World.GameState->ApiKeyManagerActor;
	ASSERT_NE(Keys, nullptr);

	Guest->GetGlobalRpcCaller()->Server_ToggleClientsControl(false);
	Guest->GetGlobalRpcCaller()->Server_ToggleClientsMic(false);
	// Whoever sends a key, it reaches no log line.
	FScopedLogCapture Log;
	Guest->GetGlobalRpcCaller()->Server_SetHostOpenAIApiKey(TEXT("sk-guest"));
	EXPECT_TRUE(Keys->GetOpenAIKey().IsEmpty());
	EXPECT_TRUE(GameMode->bPlayersControlEnabled);
	EXPECT_TRUE(GameMode->bPlayersMicEnabled);
	EXPECT_TRUE(Guest->IsInteractionEnabled());

	Host->GetGlobalRpcCaller()->Server_ToggleClientsControl(false);
	Host->GetGlobalRpcCaller()->Server_ToggleClientsMic(false);
	// Surrounding spaces, tabs and line breaks are trimmed before the key is stored, so "sk-host"
	// is what the manager returns.
	Host->GetGlobalRpcCaller()->Server_SetHostOpenAIApiKey(TEXT(" \tsk-host \n"));
	EXPECT_EQ(Keys->GetOpenAIKey(), TEXT("sk-host"));
	// The prefix is common to both test keys, so one count covers the guest's refused call and the
	// host's accepted one.
	EXPECT_EQ(Log.CountMatching(TEXT("sk-")), 0) << TCHAR_TO_UTF8(*Log.GetText());
	EXPECT_FALSE(GameMode->bPlayersControlEnabled);
	EXPECT_FALSE(GameMode->bPlayersMicEnabled);
	// The host's switch must also reach a guest who has already joined, not just the game mode's
	// flags.
	EXPECT_FALSE(Guest->IsInteractionEnabled());
	EXPECT_FALSE(Guest->IsMicEnabled());
}

// The render settings every player sees are the host's, or a player's the room lets use the
// environment tool: none while the host has turned the guests' control off or the scene offers no
// such tool; a guest's refusals say so in one line a burst.
// What every player sees of the environment (its render settings, its lights' strength) changes only
// for the host or a player the room lets use the environment tool.
TEST(RelaySwitches, TheEnvironmentEveryPlayerSeesChangesOnlyForTheHostOrAPlayerTheRoomLetsChangeIt)
{
	FPlayWorld World(ListenServerRoom());
	AVornicController* Host = World.AddLocalPlayer(TEXT(""));
	AVornicController* Guest = World.AddRemotePlayer(TEXT(""));
	ASSERT_TRUE(Host && Guest);
	UVornicFeatureManager* Features = World.GameState->VornicFeatureManagerInstance;
	UVornicViewerSceneManager* Scene = World.GameState->GetSceneManager();
	ASSERT_TRUE(Features && Scene);
	// Shared by both doors and raised by 0.01 on each attempt: about 0.02 for the first, 0.03 for
	// the next. No attempt repeats an earlier value, so a refused one cannot pass for accepted
	// because the scene already held that number.
	float Value = 0.01f;
	struct FDoor
	{
		// Used only to label failures; the log count at the end searches for wording that both
		// doors share.
		const TCHAR* Refused;
		// Sends a new value from Who; true when it became the scene's.
		TFunction<bool(AVornicController*)> Sets;
	};
	const FDoor Doors[] = {
		{TEXT("Render settings refused"), [&](AVornicController* Who) {
			// Starts from the scene's current settings, so solar elevation is the only field that
			// changes. The exact float comparison below works because the value sent is stored
			// unaltered.
			FVornicRenderInfo Info = World.GameState->SceneRenderInfo;
			Value += 0.01f;
			Info.SolarElevation = Value;
			Who->GetGlobalRpcCaller()->Server_SetRenderInfo(Info);
			return World.GameState->SceneRenderInfo.SolarElevation == Value;
		}},
		{TEXT("Scene lights refused"), [&](AVornicController* Who) {
			Value += 0.01f;
			Who->GetGlobalRpcCaller()->Server_SetSceneLightsPowerFactor(Value);
			return Scene->ReplicatedSceneLightsPowerFactor == Value;
		}},
	};
	FScopedLogCapture Log;
	for (const FDoor& Door : Doors)
	{
		// Tools is a local copy: a changed flag counts only once SetPermGUISettings has been
		// called with it.
		FVornicPermissionGUISettingData Tools = Features->GetPermGUISettings();
		Tools.bVREnvironmentEnabled = true;
		Features->SetPermGUISettings(Tools);
		// Needed for the second door, because the round for the first one ends with the guests'
		// control turned off.
		Host->GetGlobalRpcCaller()->Server_ToggleClientsControl(true);
		ASSERT_TRUE(Guest->IsInteractionEnabled());
		EXPECT_TRUE(Door.Sets(Guest)) << "a guest the room lets use the tool: " << TCHAR_TO_UTF8(Door.Refused);

		Tools.bVREnvironmentEnabled = false;
		Features->SetPermGUISettings(Tools);
		EXPECT_FALSE(Door.Sets(Guest)) << "the scene offers no environment tool: " << TCHAR_TO_UTF8(Door.Refused);
		// A second refusal straight after the first, to give the log something to merge; the
		// host's call after it shows that the missing tool does not bind the host.
		EXPECT_FALSE(Door.Sets(Guest));
		EXPECT_TRUE(Door.Sets(Host));
		// The tool is offered again before control goes off, so the next refusal can only come
		// from the control switch.
		Tools.bVREnvironmentEnabled = true;
		Features->SetPermGUISettings(Tools);

		Host->GetGlobalRpcCaller()->Server_ToggleClientsControl(false);
		ASSERT_FALSE(Guest->IsInteractionEnabled());
		EXPECT_FALSE(Door.Sets(Guest)) << "the host turned the guests' control off: " << TCHAR_TO_UTF8(Door.Refused);
		EXPECT_TRUE(Door.Sets(Host));
	}
	// The guest's refusals are said once a burst, whichever door they came to.
	const int32 Lines = Log.CountMatching(TEXT("refused: the caller is neither the host nor allowed to change the environment"));
	// Each door refuses the guest three times, six in all. One or two lines are accepted; a line
	// for every refusal would fail.
	EXPECT_GE(Lines, 1) << TCHAR_TO_UTF8(*Log.GetText());
	EXPECT_LE(Lines, 2) << TCHAR_TO_UTF8(*Log.GetText());
}

TEST(RelayScene, LightsFactorAndAgentMessagesReachTheGameState)
{
	FPlayWorld World;
	UVornicGlobalRpcCaller* Relay = World.LocalController->GetGlobalRpcCaller();
	UVornicViewerSceneManager* Scene = World.GameState->GetSceneManager();
	ASSERT_NE(Scene, nullptr);
	Relay->Server_SetSceneLightsPowerFactor(0.25f);
	// The call must set both the replicated factor and the one in use on this machine; checking
	// one alone would miss a half-done update.
	EXPECT_FLOAT_EQ(Scene->ReplicatedSceneLightsPowerFactor, 0.25f);
	EXPECT_FLOAT_EQ(Scene->SceneLightsPowerFactor, 0.25f);

	// The environment panel's render values become the scene's.
	FVornicRenderInfo Evening = World.GameState->SceneRenderInfo;
	Evening.SolarElevation = 7.5f;
	Evening.bFogEnabled = true;
	Relay->Server_SetRenderInfo(Evening);
	EXPECT_FLOAT_EQ(World.GameState->SceneRenderInfo.SolarElevation, 7.5f);
	EXPECT_TRUE(World.GameState->SceneRenderInfo.bFogEnabled);

	const VornicAiTests::FAiServiceAddress Service;
	AVornicAiAgent* Guide = World.GetWorld()->SpawnActor<AVornicAiAgent>();
	World.GameState->AddAiAgent(TEXT("Guide"), Guide);
	// No agent is registered under this name, so the message is dropped and must not end up with
	// Guide.
	Relay->Server_AIAgentSendMessage(TEXT("Nobody"), TEXT("lost"));
	Relay->Server_AIAgentSendMessage(TEXT("Guide"), TEXT("hello"));
	// The turn went to the agent's conversation.
	ASSERT_EQ(Guide->ChatHistory.Num(), 2);
	EXPECT_EQ(Guide->ChatHistory[1].Content, TEXT("hello"));

	// A note view turns the relay's own player, whoever the call names.
	const FRotator View(0.0, 90.0, 0.0);
	// The null player is replaced by the relay's own, whose control rotation then takes the yaw of
	// 90.
	Relay->Server_ViewNote(nullptr, FVector(1.0, 2.0, 3.0), View);
	EXPECT_EQ(World.LocalController->GetControlRotation(), View);
	// A place or view that is no number moves nothing.
	const FVector Stands = World.LocalController->GetPawn()->GetActorLocation();
	// Each of these two calls is bad in one half only: here the view is usable, in the next the
	// place is. Both must be refused whole, so position and rotation are compared after the pair.
	Relay->Server_ViewNote(nullptr, FVector(std::numeric_limits<double>::quiet_NaN(), 0.0, 0.0), FRotator::ZeroRotator);
	Relay->Server_ViewNote(nullptr, FVector::ZeroVector, FRotator(std::numeric_limits<double>::quiet_NaN(), 0.0, 0.0));
	EXPECT_EQ(World.LocalController->GetPawn()->GetActorLocation(), Stands);
	EXPECT_EQ(World.LocalController->GetControlRotation(), View);

	AVornicMaterial* Paint = World.GetWorld()->SpawnActor<AVornicMaterial>();
	Paint->SetBasicMaterial(UVornicBasicMaterial::Create(EVornicMaterialType::eVornicDefault,
		World.GameState->GetVornicData()->GetUnrealMaterial(TEXT("Default")), Paint), false);
	// A null material must be ignored; the call after it shows that the relay still works.
	Relay->Server_ChangeMaterialAlpha(nullptr, 0.5f);
	Relay->Server_ChangeMaterialAlpha(Paint, 0.3f);
	EXPECT_FLOAT_EQ(Paint->GetMaterialAlpha(), 0.3f);
}
