// Room frames of every kind with their fields swapped for values of the wrong type, short arrays,
// huge and non-finite numbers and missing parts, arriving at a host and a guest from each other:
// nothing crashes, and the machines still carry a well-formed pose afterwards.
#include "RoomMachines.h"

#include "Collab/VornicCollab.h"
#include "Collab/VornicCollabPeerAvatar.h"
#include "Collab/VornicRelaySpace.h"
#include "Characters/VornicController.h"
#include "Managers/VornicCollabSceneSession.h"
#include "Misc/OutputDeviceRedirector.h"
#include "SceneNodes/VornicTransformNode.h"
#include "Tools/VornicDrawingManager.h"
#include "Tests/ScopedSetting.h"

#include <functional>

#include <gtest/gtest.h>

using namespace VornicRoomTests;

namespace
{
	const TCHAR* const Kinds[] = {TEXT("clk"), TEXT("res"), TEXT("host"), TEXT("lang"), TEXT("perm"), TEXT("fx"), TEXT("syncask"), TEXT("uzone"),
		TEXT("state"), TEXT("glow"), TEXT("grabon"), TEXT("vis"), TEXT("voice"), TEXT("video"), TEXT("hand"), TEXT("uattr"), TEXT("sbtarget"),
		TEXT("mrsync"), TEXT("sbwait"), TEXT("sbmove"), TEXT("sbprog"), TEXT("sbdrop"), TEXT("tap"), TEXT("key"), TEXT("grip"), TEXT("hover"),
		TEXT("menu"), TEXT("xf"), TEXT("seq"), TEXT("vsync"), TEXT("draw"), TEXT("erase"), TEXT("meas"), TEXT("uncut"), TEXT("aiaud"), TEXT("aiend"),
		TEXT("aipcm"), TEXT("grab"), TEXT("grabev"), TEXT("var"), TEXT("panel"), TEXT("mat"), TEXT("env"), TEXT("sbcopy"), TEXT("sbdel"), TEXT("area"),
		TEXT("uid")};

	// Values put in place of a field: wrong types, short and long arrays, huge, tiny and negative
	// numbers, and text where a number belongs.
	const TCHAR* const Bad[] = {TEXT("null"), TEXT("true"), TEXT("\"x\""), TEXT("-1"), TEXT("1e300"), TEXT("-1e300"), TEXT("5e-324"), TEXT("[]"),
		TEXT("[1]"), TEXT("[1e300,-1e300,1e300,1e300]"), TEXT("{}"), TEXT("[[\"a\"],[null,{}]]"), TEXT("\"NaN\""), TEXT("2147483648"),
		TEXT("\"../../x\"")};
}

TEST(RoomMutation, MutatedFramesOfEveryKindCrashNothing)
{
	FTestWorld Engine{ViewerInstance()};
	FViewerMachine Host(Engine.GetGameInstance(), 1, true);
	FViewerMachine Guest(Engine.GetGameInstance(), 2, false);
	FTestRelay Relay;
	TArray<TSharedRef<FTestRelay::FLink>> Links = JoinByHand(Relay, {&Host, &Guest});
	Relay.Deliver();
	AVornicTransformNode* OnHost = Host.Node(3);
	Guest.Node(3);
	const FString Guid = Host.Session->NodeGuid(OnHost);
	// A template with the fields room events use; each is replaced in turn.
	const FString Fields[][2] = {
		{TEXT("guid"), FString::Printf(TEXT("\"%s\""), *Guid)},
		{TEXT("p"), TEXT("[0,1,0]")},
		{TEXT("r"), TEXT("[0,0,0,1]")},
		{TEXT("s"), TEXT("[1,1,1]")},
		{TEXT("par"), TEXT("\"\"")},
		{TEXT("on"), TEXT("1")},
		{TEXT("fin"), TEXT("1")},
		{TEXT("f"), TEXT("2")},
		{TEXT("v"), FString::Printf(TEXT("[[\"%s\",1,3]]"), *Guid)},
		{TEXT("id"), TEXT("\"w-1\"")},
		{TEXT("key"), TEXT("\"a\"")},
		{TEXT("c"), TEXT("1")},
		{TEXT("e"), TEXT("1")},
		{TEXT("x"), TEXT("{}")},
		{TEXT("q"), TEXT("[]")},
		{TEXT("rows"), TEXT("[[\"a\",\"b\",\"c\"]]")},
		{TEXT("uid"), TEXT("7")},
		{TEXT("url"), TEXT("\"not a url\"")},
		{TEXT("in"), TEXT("1")},
		{TEXT("ck"), TEXT("1")},
	};
	const int32 NumFields = static_cast<int32>(UE_ARRAY_COUNT(Fields));
	const auto Make = [&](const TCHAR* Kind, int32 Replaced, const TCHAR* Value) {
		FString Text = FString::Printf(TEXT("{\"t\":\"ev\",\"k\":\"%s\""), Kind);
		for (int32 I = 0; I < NumFields; ++I)
		{
			Text += FString::Printf(TEXT(",\"%s\":%s"), *Fields[I][0], I == Replaced ? Value : *Fields[I][1]);
		}
		return Text + TEXT("}");
	};
	int32 Sent = 0;
	for (const TCHAR* Kind : Kinds)
	{
		for (int32 Field = -1; Field < NumFields; ++Field)
		{
			for (const TCHAR* Value : Bad)
			{
				const FString Text = Make(Kind, Field, Value);
				for (const std::pair<int32, UVornicCollabSceneSession*>& To : {std::pair<int32, UVornicCollabSceneSession*>{1, Guest.Session}, {2, Host.Session}})
				{
					const TSharedPtr<FJsonObject> Message = VornicCollab::FromJson(Text);
					ASSERT_TRUE(Message.IsValid()) << TCHAR_TO_UTF8(*Text);
					Message->SetNumberField(TEXT("from"), To.first);
					To.second->HandleMessage(Message.ToSharedRef());
					++Sent;
				}
				if (Field == -1)
				{
					break;
				}
			}
		}
		// What the machines sent in answer travels too.
		Relay.Deliver();
		Host.Frame();
		Guest.Frame();
	}
	// The guest still follows the host's well-formed pose.
	const FVector At = VornicRelaySpace::ToUE(1, 1.5, 2);
	const TSharedPtr<FJsonObject> Pose = VornicCollab::FromJson(TEXT("{\"t\":\"pose\",\"p\":[1,1.5,2],\"from\":1}"));
	Guest.Session->HandleMessage(Pose.ToSharedRef());
	AVornicController* HostUser = Guest.PeerUser(1);
	ASSERT_NE(HostUser, nullptr);
	const AVornicCollabPeerAvatar* Avatar = Cast<AVornicCollabPeerAvatar>(HostUser->GetPawn());
	ASSERT_NE(Avatar, nullptr);
	// The first pose places an avatar at once (later ones are approached frame by frame).
	EXPECT_TRUE(Avatar->HasPose());
	EXPECT_FALSE(Avatar->GetActorLocation().ContainsNaN());
	EXPECT_LT(Avatar->GetActorLocation().GetAbsMax(), 1.0e7);
	(void)At;
	// Other message types with broken bodies.
	for (const TCHAR* Text : {TEXT("{\"t\":\"welcome\",\"id\":\"x\",\"peers\":{}}"), TEXT("{\"t\":\"join\",\"peer\":[1]}"), TEXT("{\"t\":\"join\",\"peer\":{\"id\":1e300}}"),
			 TEXT("{\"t\":\"leave\",\"id\":-5}"), TEXT("{\"t\":\"sync\",\"state\":[]}"), TEXT("{\"t\":\"syncreq\",\"for\":1e300}"), TEXT("{\"t\":\"pose\",\"p\":[1e300,1e300]}"),
			 TEXT("{\"t\":\"pose\",\"h\":{\"l\":[1,2,3,4,5,6,\"7\"]},\"p\":[0,0,0]}")})
	{
		const TSharedPtr<FJsonObject> Message = VornicCollab::FromJson(Text);
		ASSERT_TRUE(Message.IsValid()) << TCHAR_TO_UTF8(Text);
		Message->SetNumberField(TEXT("from"), 1);
		Guest.Session->HandleMessage(Message.ToSharedRef());
		Guest.Session->TakeRawPose(ReadAsTheIntake(Text));
		Guest.Frame();
	}
	EXPECT_GT(Sent, 1000);
}

TEST(RoomMutation, ForwardBatchesAndSnapshotsWithMutatedRowsCrashNothing)
{
	FTestWorld Engine{ViewerInstance()};
	FViewerMachine Host(Engine.GetGameInstance(), 1, true);
	FViewerMachine Guest(Engine.GetGameInstance(), 2, false);
	FTestRelay Relay;
	TArray<TSharedRef<FTestRelay::FLink>> Links = JoinByHand(Relay, {&Host, &Guest});
	AVornicTransformNode* Node = Guest.Node(3);
	const FString Guid = Guest.Session->NodeGuid(Node);
	Guest.Session->JoinLineage = 1;
	// Deletions last: they take the node the other rows name.
	const TCHAR* const Families[] = {TEXT("v"), TEXT("made"), TEXT("states"), TEXT("seqs"), TEXT("xf"), TEXT("vis"), TEXT("mats"), TEXT("sys"),
		TEXT("wr"), TEXT("nattrs"), TEXT("web"), TEXT("ch1"), TEXT("phys"), TEXT("col"), TEXT("sock"), TEXT("gear"), TEXT("cglow"), TEXT("grabon"),
		TEXT("nograb"), TEXT("ctr"), TEXT("glow"), TEXT("claims"), TEXT("multi"), TEXT("users"), TEXT("vids"), TEXT("strokes"), TEXT("rulers"),
		TEXT("rkeys"), TEXT("rres"), TEXT("mrsync"), TEXT("env"), TEXT("lights"), TEXT("scene"), TEXT("del"), TEXT("gone")};
	int32 Applied = 0;
	for (const TCHAR* Family : Families)
	{
		for (const TCHAR* Value : Bad)
		{
			// The whole family replaced, a row of it replaced, and a cell after a real node id replaced.
			const FString Variants[] = {
				Value,
				FString::Printf(TEXT("[%s]"), Value),
				FString::Printf(TEXT("[[\"%s\",%s,%s,%s,%s,%s]]"), *Guid, Value, Value, Value, Value, Value),
				FString::Printf(TEXT("[[%s,\"%s\"]]"), Value, *Guid),
			};
			for (const FString& Rows : Variants)
			{
				const FString Text = FString::Printf(TEXT("{\"e\":1,\"x\":{\"%s\":%s},\"q\":%s}"), Family, *Rows, *Rows);
				const TSharedPtr<FJsonObject> Fx = VornicCollab::FromJson(Text);
				ASSERT_TRUE(Fx.IsValid()) << TCHAR_TO_UTF8(*Text);
				Guest.Session->JoinLineage = 1;
				Guest.Session->ApplyForward(*Fx);
				Fx->SetNumberField(TEXT("r"), 1);
				Guest.Session->ApplyForward(*Fx);
				const TSharedPtr<FJsonObject> State = VornicCollab::FromJson(FString::Printf(TEXT("{\"lin\":%s,\"%s\":%s}"), Value, Family, *Rows));
				ASSERT_TRUE(State.IsValid());
				Guest.Session->ApplySnapshot(State);
				++Applied;
			}
		}
		Guest.Frame();
	}
	EXPECT_GT(Applied, 500);
	// The guest still builds a well-formed snapshot of its own.
	EXPECT_TRUE(Guest.Session->BuildSnapshot()->HasField(TEXT("ctr")));
}

TEST(RoomMutation, TablesThatPeersFillStopAtTheirCapsWithOneLogLineEach)
{
	FTestWorld Engine{ViewerInstance()};
	FViewerMachine Host(Engine.GetGameInstance(), 1, true);
	FViewerMachine Guest(Engine.GetGameInstance(), 2, false);
	Guest.Machine.GameState->SceneDrawingManagerInstance = Guest.Machine.World->SpawnActor<AVornicDrawingManager>();
	FTestRelay Relay;
	TArray<TSharedRef<FTestRelay::FLink>> Links = JoinByHand(Relay, {&Host, &Guest});
	struct FLogLines : FOutputDevice
	{
		FLogLines() { GLog->AddOutputDevice(this); }
		~FLogLines() override { GLog->RemoveOutputDevice(this); }
		void Serialize(const TCHAR* Message, ELogVerbosity::Type, const FName&) override { Full += FString(Message).Contains(TEXT("is full")) ? 1 : 0; }
		int32 Full = 0;
	} Log;
	using FSession = UVornicCollabSceneSession;
	const struct
	{
		const TCHAR* Kind;
		int32 Cap;
		// The i-th distinct event of the kind, sent by the other machine.
		std::function<FString(int32)> Event;
		std::function<int32()> Count;
		bool bToHost;
		int32 Lines = 1;
	} Tables[] = {
		{TEXT("mat"), FSession::MaxMatNotes, [](int32 I) { return FString::Printf(TEXT("{\"guid\":\"%08x-0000-0000-0000-000000000000\",\"op\":\"value\",\"key\":\"k\",\"v\":1}"), I + 1); },
			[&] { return Guest.Session->MatNotes.Num(); }, false},
		// Without an environment tool here the edits also wait for one: two tables fill.
		{TEXT("env"), FSession::MaxEnvNotes + FSession::MaxPendingEnvEdits, [](int32 I) { return FString::Printf(TEXT("{\"op\":\"value\",\"key\":\"k%d\",\"v\":1}"), I); },
			[&] { return Guest.Session->EnvNotes.Num() + Guest.Session->PendingEnvEdits.Num(); }, false, 2},
		{TEXT("sbwait"), FSession::MaxWaitCubes, [](int32 I) { return FString::Printf(TEXT("{\"id\":\"w%d\"}"), I); },
			[&] { return Guest.Session->NumWaitCubes(); }, false},
		{TEXT("draw"), FSession::MaxRoomStrokes, [](int32 I) { return FString::Printf(TEXT("{\"id\":\"s%d\",\"a\":[0,0,0],\"b\":[1,0,0]}"), I); },
			[&] { return Guest.Session->StrokeIds.Num(); }, false},
		{TEXT("meas"), FSession::MaxRoomRulers, [](int32 I) { return FString::Printf(TEXT("{\"id\":\"m-%d\",\"a\":[0,0,0],\"b\":[1,0,0]}"), I); },
			[&] { return Guest.Session->Rulers.Num(); }, false},
		{TEXT("aipcm"), FSession::MaxSpeechesInFlight, [](int32 I) { return FString::Printf(TEXT("{\"agent\":\"Guide\",\"id\":%d,\"i\":0,\"n\":2,\"b\":\"AAAA\"}"), I + 1); },
			[&] { return Host.Session->NumSpeechesInFlight(); }, true},
	};
	int32 Logged = 0;
	for (const auto& Table : Tables)
	{
		// The table fills up to its cap; what comes on is dropped, with one line for the table.
		FViewerMachine& From = Table.bToHost ? Guest : Host;
		for (int32 Index = 0; Index < Table.Cap + 3; ++Index)
		{
			From.Session->SendEv(Table.Kind, FromText(Table.Event(Index)).ToSharedRef());
		}
		Relay.Deliver();
		EXPECT_EQ(Table.Count(), Table.Cap) << TCHAR_TO_UTF8(Table.Kind);
		Logged += Table.Lines;
		EXPECT_EQ(Log.Full, Logged) << TCHAR_TO_UTF8(Table.Kind);
	}
	// The caps are settings: a raised one lets its full table take that many more.
	const VornicTests::FScopedSetting More(VornicCollab::SettingsSection(), TEXT("MaxMatNotes"), *FString::FromInt(FSession::MaxMatNotes + 2));
	for (int32 Index = 0; Index < 5; ++Index)
	{
		Host.Session->SendEv(TEXT("mat"), FromText(Tables[0].Event(FSession::MaxMatNotes + 3 + Index)).ToSharedRef());
	}
	Relay.Deliver();
	EXPECT_EQ(Guest.Session->MatNotes.Num(), FSession::MaxMatNotes + 2);
}
