// Drawing and measuring in a relay room: strokes and measures made with the tools on one machine
// appear on the others, and only their owners may erase, cut or move them; strokes that came with the
// scene stay. Two machines meet on the local WebSocket relay; the owner rules are shown on an
// in-process relay that the test delivers by hand.
#include "../RoomClock/RoomMachines.h"
#include "ToolWorld.h"

#include "Actions/VornicActionMediaComponents.h"
#include "Characters/VornicController.h"
#include "Data/VornicPackage.h"
#include "Engine/GameInstance.h"
#include "EngineUtils.h"
#include "Collab/VornicCollab.h"
#include "Collab/VornicCollabManager.h"
#include "Managers/VornicCollabSceneSession.h"
#include "Materials/VornicVideoMaterial.h"
#include "SceneNodes/Vornic3DObjectNode.h"
#include "TestServers.h"
#include "Tests/GameThreadPump.h"
#include "Tools/VornicDrawingActor.h"
#include "Tools/VornicDrawingManager.h"
#include "Tools/VornicMeasurementActor.h"
#include "Tools/VornicMoveTransformActor.h"
#include "Tools/VornicNewStroke.h"
#include "Tools/VornicVRAnnotationConnector.h"
#include "Tools/VornicVRAnnotationIndicator.h"

#include <gtest/gtest.h>

using namespace VornicRoomTests;
using namespace VornicToolTests;
using VornicTests::PumpUntil;

namespace
{
	template <typename T>
	TArray<TWeakObjectPtr<T>> LiveOf(UWorld* World)
	{
		TArray<TWeakObjectPtr<T>> Out;
		for (TActorIterator<T> It(World); It; ++It)
		{
			if (!It->IsActorBeingDestroyed())
			{
				Out.Add(*It);
			}
		}
		return Out;
	}

	TSharedRef<FJsonObject> Message(const FString& Text)
	{
		const TSharedPtr<FJsonObject> Parsed = FromText(Text);
		EXPECT_TRUE(Parsed.IsValid()) << TCHAR_TO_UTF8(*Text);
		return Parsed.IsValid() ? Parsed.ToSharedRef() : MakeShared<FJsonObject>();
	}

	// The launch ticket of a machine joining room 9 with a voice identity.
	FVornicCollabSceneTicket Room9Ticket(bool bHost, const FString& Voice)
	{
		FVornicCollabSceneTicket Ticket = LaunchTicket(bHost, TEXT("room-9"));
		Ticket.ClientKey = Voice;
		return Ticket;
	}

	// One machine of a room: a world with a table, a user looking down at it, and the user's drawing
	// and measuring tools (id 0 draws or measures, -1 erases or cuts). It joins by its ticket or is
	// put in the room by the test.
	struct FToolMachine : FViewerMachine
	{
		// Joins by its ticket on a game instance of its own.
		FToolMachine(UGameEngine* Engine, int32 Seat, bool bHost, const FString& Voice) : FViewerMachine(Engine, Seat, Room9Ticket(bHost, Voice)) { SetUp(); }
		// Put in the room by the test, with no game instance.
		FToolMachine(int32 Seat, bool bHost, const FString& Voice) : FViewerMachine(nullptr, Seat, bHost)
		{
			Session->Ticket.ClientKey = Voice;
			SetUp();
		}

		void SetUp()
		{
			UWorld* World = Machine.World;
			// The game state makes its drawing manager; the tools tick from here on.
			World->InitializeActorsForPlay(FURL(nullptr));
			World->BeginPlay();
			if (!Machine.GameState->GetDrawingManager())
			{
				Machine.GameState->SceneDrawingManagerInstance = World->SpawnActor<AVornicDrawingManager>();
			}
			SpawnTable(World);
			User = SpawnCharacter(World, Local);
			Pen = World->SpawnActor<AVornicDrawingActor>();
			Pen->SetOwner(Local);
			Pen->SetInteractionOwners(nullptr, User);
			Pen->SetDeleteInteractionID({-1});
			Pen->SetEnabled(true, {0, -1});
			Pen->VornicInitialize();
			Ruler = World->SpawnActor<AVornicMeasurementActor>();
			Ruler->SetOwner(Local);
			Ruler->SetInteractionOwners(nullptr, User);
			Ruler->SetDeleteInteractionID({-1});
			Ruler->SetEnabled(true, {0, -1});
		}

		AVornicDrawingManager* Manager() const { return AVornicDrawingManager::Get(Machine.World); }
				void Point(int32 Id, const FVector& Target)
		{
			User->PointAt(Id, Target);
			Frame();
		}
		// A stroke along the points, pressed at the first and released at the last.
		void Draw(const TArray<FVector>& Points)
		{
			Point(0, Points[0]);
			Pen->BeginInteraction(0);
			for (int32 I = 1; I < Points.Num(); ++I)
			{
				Point(0, Points[I]);
			}
			Pen->EndInteraction(0);
		}
		void Erase(const FVector& At)
		{
			Point(-1, At);
			Pen->BeginInteraction(-1);
			Frame();
			Pen->EndInteraction(-1);
		}
		// A measure pressed at From, dragged to To and released there.
		void Measure(const FVector& From, const FVector& To)
		{
			Point(0, From);
			Ruler->BeginInteraction(0);
			Point(0, (From + To) / 2.0);
			Point(0, To);
			Ruler->EndInteraction(0);
			Frame();
		}
		void Cut(const FVector& At)
		{
			Point(-1, At);
			Ruler->BeginInteraction(-1);
			Frame();
			Ruler->EndInteraction(-1);
			Frame();
		}
		int32 NumStrokes() const { return Manager() ? Manager()->StrokesByGuid.Num() : 0; }
		int32 NumLines() const { return LiveOf<AVornicVRAnnotationConnector>(Machine.World).Num(); }

		AToolTestCharacter* User = nullptr;
		AVornicDrawingActor* Pen = nullptr;
		AVornicMeasurementActor* Ruler = nullptr;
	};
}

TEST(RoomToolsTest, StrokesAndMeasuresMadeOnOneMachineAppearOnTheOtherAndOnlyTheirOwnerRemovesThem)
{
	FTestWorld Engine;
	VornicTest::FWebSocketRelayServer Relay;
	FRelaySetting Setting(UTF8_TO_TCHAR(Relay.Url().c_str()));
	FToolMachine Host(Engine.GetEngine(), 0, true, TEXT(""));
	FToolMachine Guest(Engine.GetEngine(), 1, false, TEXT(""));
	// A stroke the scene came with, on both machines.
	for (FToolMachine* M : {&Host, &Guest})
	{
		ASSERT_NE(M->Manager(), nullptr);
		M->Manager()->CreateNewStrokeFromPoints({FVector(-300, -300, 0), FVector(-200, -300, 0)});
		M->Pen->VornicInitialize();
		M->Machine.GameState->SceneStartDelegate.Broadcast();
		ASSERT_TRUE(M->Session->bActive);
	}
	auto Run = [&](const std::function<bool()>& Done) {
		return PumpUntil([&] {
			Host.Frame();
			Guest.Frame();
			return Done();
		});
	};
	ASSERT_TRUE(Run([&] { return Host.Session->NumPeers() == 1 && Guest.Session->NumPeers() == 1 && Guest.Session->bCaughtUp; }));

	// The host draws: the guest sees the same stroke, segment by segment, in the host's room colour.
	Host.Draw({FVector(0, 0, 0), FVector(40, 0, 0), FVector(80, 0, 0)});
	ASSERT_EQ(Host.NumStrokes(), 2);
	const AVornicNewStroke* Drawn = nullptr;
	for (const TPair<FGuid, AVornicNewStroke*>& Entry : Host.Manager()->StrokesByGuid)
	{
		Drawn = Host.Session->SceneStrokes.Contains(Entry.Key) ? Drawn : Entry.Value;
	}
	ASSERT_NE(Drawn, nullptr);
	const FGuid Key = Drawn->StrokeGUID;
	EXPECT_EQ(Drawn->PlayerColor, VornicCollab::PeerColor(Host.Session->MyColor).ToFColorSRGB());
	ASSERT_TRUE(Run([&] {
		const AVornicNewStroke* Seen = Guest.Manager()->GetStrokeByGUID(Key);
		return Seen && Seen->GetSegments().Num() == 2;
	}));
	const AVornicNewStroke* Seen = Guest.Manager()->GetStrokeByGUID(Key);
	EXPECT_EQ(Seen->PlayerColor, Drawn->PlayerColor);
	EXPECT_TRUE(Seen->ConvertToPointsArray().Last().Equals(FVector(80, 0, 0), 0.01));
	EXPECT_EQ(Guest.Pen->GetStrokeMeshes(Key).Num(), 2) << "the guest's tool draws the arriving segments";

	// The guest may erase neither the host's stroke nor the scene's own; nothing goes anywhere.
	Guest.Erase(FVector(20, 0, 0));
	Guest.Erase(FVector(-250, -300, 0));
	EXPECT_EQ(Guest.NumStrokes(), 2);
	// The host may erase its own stroke: it goes on both machines.
	Host.Erase(FVector(60, 0, 0));
	EXPECT_EQ(Host.Manager()->GetStrokeByGUID(Key), nullptr);
	ASSERT_TRUE(Run([&] { return Guest.Manager()->GetStrokeByGUID(Key) == nullptr; }));
	EXPECT_TRUE(Guest.Pen->GetStrokeMeshes(Key).IsEmpty());
	// Not even the host erases the stroke the scene came with while the room runs.
	Host.Erase(FVector(-250, -300, 0));
	EXPECT_EQ(Host.NumStrokes(), 1);

	// The host measures: the guest sees the same measure (shown, as the guest measures too).
	Host.Measure(FVector(0, 100, 0), FVector(100, 100, 0));
	ASSERT_EQ(Host.NumLines(), 1);
	ASSERT_TRUE(Run([&] { return Guest.NumLines() == 1; }));
	const TWeakObjectPtr<AVornicVRAnnotationConnector> Theirs = LiveOf<AVornicVRAnnotationConnector>(Guest.Machine.World)[0];
	EXPECT_EQ(Theirs->GetLabel(), TEXT("1.00m"));
	EXPECT_FALSE(Theirs->IsHidden());
	// The guest may not cut it nor pick up its ends.
	EXPECT_FALSE(Guest.Session->CanCutRuler(Theirs.Get()));
	EXPECT_FALSE(Guest.Session->CanMoveRulerEnd(Theirs->FirstIndicator));
	Guest.Cut(FVector(50, 100, 0));
	EXPECT_EQ(Guest.NumLines(), 1);
	// The host cuts its own: it goes on both machines.
	Host.Cut(FVector(50, 100, 0));
	EXPECT_EQ(Host.NumLines(), 0);
	ASSERT_TRUE(Run([&] { return Guest.NumLines() == 0; }));
	EXPECT_TRUE(Guest.Session->Rulers.IsEmpty());
}

namespace
{
	// Two machines on the in-process relay: the host (peer 1) and a guest (peer 2), each told of the
	// other by a join that carries the other's voice identity.
	class RoomToolsRulesTest : public testing::Test
	{
	protected:
		void Open(const FString& HostVoice, const FString& GuestVoice)
		{
			Host = std::make_unique<FToolMachine>(1, true, HostVoice);
			Guest = std::make_unique<FToolMachine>(2, false, GuestVoice);
			Relay.Join(Host->Session, 1);
			Relay.Join(Guest->Session, 2);
			Welcome(Host->Session, 1, 1);
			Welcome(Guest->Session, 2, 2);
			Announce(Host->Session, 2, GuestVoice);
			Announce(Guest->Session, 1, HostVoice);
			Relay.Deliver();
		}
		static void Welcome(UVornicCollabSceneSession* Session, int32 Id, int32 Color)
		{
			Session->HandleMessage(Message(FString::Printf(TEXT("{\"t\":\"welcome\",\"id\":%d,\"color\":%d}"), Id, Color)));
		}
		static void Announce(UVornicCollabSceneSession* Session, int32 Id, const FString& Voice)
		{
			Session->HandleMessage(Message(FString::Printf(TEXT("{\"t\":\"join\",\"peer\":{\"id\":%d,\"voice\":\"%s\"}}"), Id, *Voice)));
		}
		// An event of a kind as the relay hands it over from a peer.
		static void From(UVornicCollabSceneSession* Session, int32 Peer, const FString& Kind, const FString& Fields)
		{
			Session->HandleMessage(Message(FString::Printf(TEXT("{\"t\":\"ev\",\"k\":\"%s\",\"from\":%d,%s}"), *Kind, Peer, *Fields)));
		}
		// The one stroke of a machine that the scene did not come with.
		static AVornicNewStroke* DrawnStroke(const FToolMachine& M)
		{
			for (const TPair<FGuid, AVornicNewStroke*>& Entry : M.Manager()->StrokesByGuid)
			{
				if (!M.Session->SceneStrokes.Contains(Entry.Key) && IsValid(Entry.Value))
				{
					return Entry.Value;
				}
			}
			return nullptr;
		}

		FTestWorld Engine;
		FTestRelay Relay;
		std::unique_ptr<FToolMachine> Host;
		std::unique_ptr<FToolMachine> Guest;
	};
}

TEST_F(RoomToolsRulesTest, OwnerTagsFollowTheVoiceIdentityWithoutRegardToCase)
{
	Open(TEXT("Ann-01"), TEXT(""));
	EXPECT_EQ(Host->Session->OwnTag(), TEXT("v:Ann-01"));
	EXPECT_EQ(Guest->Session->OwnTag(), TEXT("p:2"));
	Host->Draw({FVector(0, 0, 0), FVector(50, 0, 0)});
	Relay.Deliver();
	AVornicNewStroke* Stroke = DrawnStroke(*Guest);
	ASSERT_NE(Stroke, nullptr);
	const FGuid Key = Stroke->StrokeGUID;
	// Colour number 1 is the room's blue, sent as "#3498db".
	const TArray<TSharedPtr<FJsonObject>> Draws = Relay.Of(TEXT("draw"));
	ASSERT_EQ(Draws.Num(), 1);
	EXPECT_EQ(Draws[0]->GetStringField(TEXT("c")), TEXT("#3498db"));
	EXPECT_EQ(Stroke->PlayerColor, FColor(52, 152, 219));
	EXPECT_EQ(Guest->Session->StrokeOwners.FindRef(Key), TEXT("v:Ann-01"));
	EXPECT_FALSE(Guest->Session->CanEraseStroke(Key));

	const FString Id = Draws[0]->GetStringField(TEXT("id"));
	// An erase from a peer with another voice identity is ignored; from ANN-01 it is applied.
	Announce(Guest->Session, 3, TEXT("Bob"));
	From(Guest->Session, 3, TEXT("erase"), FString::Printf(TEXT("\"id\":\"%s\""), *Id));
	EXPECT_NE(Guest->Manager()->GetStrokeByGUID(Key), nullptr);
	Announce(Guest->Session, 4, TEXT("ANN-01"));
	From(Guest->Session, 4, TEXT("erase"), FString::Printf(TEXT("\"id\":\"%s\""), *Id.ToUpper()));
	EXPECT_EQ(Guest->Manager()->GetStrokeByGUID(Key), nullptr);
	EXPECT_FALSE(Guest->Session->StrokeGuids.Contains(Id));
}

TEST_F(RoomToolsRulesTest, PeerIdTagsChangeWithTheConnectionAndPeerStrokesKeepTheirGuid)
{
	Open(TEXT(""), TEXT(""));
	Guest->Draw({FVector(0, 0, 0), FVector(50, 0, 0)});
	Relay.Deliver();
	const AVornicNewStroke* Mine = DrawnStroke(*Guest);
	ASSERT_NE(Mine, nullptr);
	const FGuid MineKey = Mine->StrokeGUID;
	EXPECT_EQ(Guest->Session->StrokeOwners.FindRef(MineKey), TEXT("p:2"));
	EXPECT_TRUE(Guest->Session->CanEraseStroke(MineKey));
	// After a reconnection under peer id 7 the stroke is no longer this user's to erase.
	Welcome(Guest->Session, 7, 2);
	EXPECT_FALSE(Guest->Session->CanEraseStroke(MineKey));
	Guest->Erase(FVector(25, 0, 0));
	EXPECT_NE(Guest->Manager()->GetStrokeByGUID(MineKey), nullptr);

	// A peer's stroke named by GUID text is made under that GUID, in the default colour when "c" is
	// missing; a later segment with the id in other letter case joins it; broken segments do nothing.
	const FGuid Peer = FGuid::NewGuid();
	const FString Text = Peer.ToString(EGuidFormats::DigitsWithHyphensLower);
	From(Host->Session, 2, TEXT("draw"), FString::Printf(TEXT("\"id\":\"%s\",\"a\":[0,0,0],\"b\":[-1,0,0]"), *Text));
	From(Host->Session, 2, TEXT("draw"), FString::Printf(TEXT("\"id\":\"%s\",\"a\":[-1,0,0],\"b\":[-1,0,-2],\"c\":\"#ff0000\""), *Text.ToUpper()));
	From(Host->Session, 2, TEXT("draw"), FString::Printf(TEXT("\"id\":\"%s\",\"a\":[-1,0],\"b\":[0,0,0]"), *Text));
	From(Host->Session, 2, TEXT("draw"), TEXT("\"id\":\"\",\"a\":[0,0,0],\"b\":[1,0,0]"));
	const AVornicNewStroke* Theirs = Host->Manager()->GetStrokeByGUID(Peer);
	ASSERT_NE(Theirs, nullptr);
	EXPECT_EQ(Host->NumStrokes(), 2);
	EXPECT_EQ(Theirs->UserID, -1);
	EXPECT_EQ(Theirs->PlayerColor, FColor(52, 152, 219));
	ASSERT_EQ(Theirs->GetSegments().Num(), 2);
	EXPECT_TRUE(Theirs->GetSegments()[0].End.Equals(FVector(100, 0, 0)));
	EXPECT_TRUE(Theirs->GetSegments()[1].End.Equals(FVector(100, 200, 0)));
	EXPECT_EQ(Host->Session->StrokeOwners.FindRef(Peer), TEXT("p:2"));
	EXPECT_EQ(Host->Pen->GetStrokeMeshes(Peer).Num(), 2);
	// Applying a peer's stroke sends nothing back.
	EXPECT_TRUE(Relay.Queue.empty());
	// While only the host may interact, a peer's stroke is not drawn.
	Host->Session->bPermInteract = false;
	const FGuid Later = FGuid::NewGuid();
	From(Host->Session, 2, TEXT("draw"), FString::Printf(TEXT("\"id\":\"%s\",\"a\":[0,0,0],\"b\":[1,0,0]"), *Later.ToString(EGuidFormats::DigitsWithHyphensLower)));
	EXPECT_EQ(Host->Manager()->GetStrokeByGUID(Later), nullptr);
}

TEST_F(RoomToolsRulesTest, SceneStrokesKeepTheirNamesAndCannotBeErased)
{
	Host = std::make_unique<FToolMachine>(1, true, TEXT(""));
	// Strokes with fewer than two points get no name; the others are named in the manager's order.
	Host->Manager()->CreateNewStroke(FGuid::NewGuid(), -1, FColor::Blue);
	AVornicNewStroke* Scene = Host->Manager()->CreateNewStrokeFromPoints({FVector(0, 0, 0), FVector(50, 0, 0)});
	Host->Session->NameSceneStrokes();
	EXPECT_EQ(Host->Session->StrokeIds.FindRef(Scene->StrokeGUID), TEXT("d-0"));
	EXPECT_EQ(Host->Session->StrokeIds.Num(), 1);
	Relay.Join(Host->Session, 1);
	Welcome(Host->Session, 1, 1);
	Relay.Deliver();
	Host->Pen->VornicInitialize();
	EXPECT_FALSE(Host->Session->CanEraseStroke(Scene->StrokeGUID));
	Host->Erase(FVector(25, 0, 0));
	From(Host->Session, 2, TEXT("erase"), TEXT("\"id\":\"D-0\""));
	EXPECT_EQ(Host->Manager()->GetStrokeByGUID(Scene->StrokeGUID), Scene);
	Relay.Deliver();
	EXPECT_TRUE(Relay.Of(TEXT("erase")).IsEmpty());
	// Outside a room every stroke may be erased.
	Host->Session->bActive = false;
	EXPECT_TRUE(Host->Session->CanEraseStroke(Scene->StrokeGUID));
}

TEST_F(RoomToolsRulesTest, MovingAnEndResendsItsMeasureAndSharedEndsFollowTheirRulers)
{
	Open(TEXT(""), TEXT(""));
	Host->Measure(FVector(0, 0, 0), FVector(100, 0, 0));
	Relay.Deliver();
	const TArray<TSharedPtr<FJsonObject>> First = Relay.Of(TEXT("meas"));
	ASSERT_EQ(First.Num(), 1);
	const FString OldId = First[0]->GetStringField(TEXT("id"));
	EXPECT_TRUE(OldId.StartsWith(TEXT("m-")));
	ASSERT_EQ(Guest->NumLines(), 1);

	// The host moves its end: the room hears "uncut" of the old id, then "meas" under a new one.
	const TWeakObjectPtr<AVornicVRAnnotationConnector> Line = LiveOf<AVornicVRAnnotationConnector>(Host->Machine.World)[0];
	Host->Measure(Line->SecondIndicator->Location, FVector(250, 0, 0));
	Relay.Deliver();
	const TArray<TSharedPtr<FJsonObject>> Cuts = Relay.Of(TEXT("uncut"));
	const TArray<TSharedPtr<FJsonObject>> Measures = Relay.Of(TEXT("meas"));
	ASSERT_EQ(Cuts.Num(), 1);
	ASSERT_EQ(Measures.Num(), 2);
	EXPECT_EQ(Cuts[0]->GetStringField(TEXT("id")), OldId);
	EXPECT_NE(Measures[1]->GetStringField(TEXT("id")), OldId);
	ASSERT_EQ(Guest->NumLines(), 1);
	EXPECT_EQ(LiveOf<AVornicVRAnnotationConnector>(Guest->Machine.World)[0]->GetLabel(), TEXT("2.50m"));

	// A peer's ruler arrives, and the host joins a new measure onto one of its ends: that end is
	// shared with another user's ruler, so the host can no longer pick it up.
	From(Host->Session, 2, TEXT("meas"), TEXT("\"id\":\"m-guest\",\"a\":[0,0,-2],\"b\":[-1,0,-2]"));
	const TWeakObjectPtr<AVornicVRAnnotationConnector> GuestLine = Host->Session->Rulers.FindRef(TEXT("m-guest"));
	ASSERT_TRUE(GuestLine.IsValid());
	EXPECT_FALSE(Host->Session->CanCutRuler(GuestLine.Get()));
	const TWeakObjectPtr<AVornicVRAnnotationIndicator> End = GuestLine->SecondIndicator;
	ASSERT_TRUE(End->Location.Equals(FVector(100, 200, 0)));
	Host->Measure(FVector(0, 300, 0), End->Location);
	ASSERT_EQ(End->MyConnectors.Num(), 2);
	EXPECT_EQ(Host->NumLines(), 3);
	EXPECT_FALSE(Host->Session->CanMoveRulerEnd(End.Get()));
	Host->Measure(End->Location, FVector(300, 300, 0));
	EXPECT_TRUE(End->Location.Equals(FVector(100, 200, 0)));
	EXPECT_EQ(Host->NumLines(), 3);

	// Only the owner cuts; an echo of a known ruler lays nothing; the cut keeps the shared end for the
	// host's ruler and takes away the end that only the cut ruler used.
	const TWeakObjectPtr<AVornicVRAnnotationIndicator> Lone = GuestLine->FirstIndicator;
	From(Host->Session, 3, TEXT("uncut"), TEXT("\"id\":\"m-guest\""));
	EXPECT_TRUE(GuestLine.IsValid());
	From(Host->Session, 2, TEXT("meas"), TEXT("\"id\":\"M-GUEST\",\"a\":[5,0,0],\"b\":[6,0,0]"));
	EXPECT_EQ(Host->NumLines(), 3);
	From(Host->Session, 2, TEXT("uncut"), TEXT("\"id\":\"m-guest\""));
	Host->Frame();
	EXPECT_FALSE(GuestLine.IsValid());
	EXPECT_FALSE(Lone.IsValid());
	ASSERT_TRUE(End.IsValid());
	EXPECT_EQ(End->MyConnectors.Num(), 1);
	EXPECT_EQ(Host->NumLines(), 2);
}

TEST_F(RoomToolsRulesTest, PeerRulersShowOnlyWhileMeasuringAndLateJoinersGetStrokesAndRulers)
{
	Open(TEXT("Ann-01"), TEXT(""));
	Guest->Ruler->SetEnabled(false, {});
	Host->Measure(FVector(0, 0, 0), FVector(100, 0, 0));
	Host->Draw({FVector(0, 50, 0), FVector(50, 50, 0), FVector(100, 50, 0)});
	Relay.Deliver();
	ASSERT_EQ(Guest->NumLines(), 1);
	for (const TWeakObjectPtr<AActor>& Part : LiveOf<AActor>(Guest->Machine.World))
	{
		if (Part->IsA<AVornicVRAnnotationConnector>() || Part->IsA<AVornicVRAnnotationIndicator>())
		{
			EXPECT_TRUE(Part->IsHidden());
			EXPECT_FALSE(Part->GetActorEnableCollision());
		}
	}

	// A machine that comes later takes both from the host's snapshot, owners included.
	FToolMachine Late(3, false, TEXT(""));
	JoinLate(Relay, Late, 1);
	Relay.Deliver();
	ASSERT_TRUE(Late.Session->bCaughtUp);
	ASSERT_EQ(Late.NumLines(), 1);
	EXPECT_EQ(LiveOf<AVornicVRAnnotationConnector>(Late.Machine.World)[0]->GetLabel(), TEXT("1.00m"));
	const AVornicNewStroke* Stroke = DrawnStroke(Late);
	ASSERT_NE(Stroke, nullptr);
	EXPECT_EQ(Stroke->GetSegments().Num(), 2);
	EXPECT_EQ(Stroke->StrokeGUID, DrawnStroke(*Host)->StrokeGUID);
	EXPECT_EQ(Late.Session->StrokeOwners.FindRef(Stroke->StrokeGUID), TEXT("v:Ann-01"));
	ASSERT_EQ(Late.Session->RulerOwners.Num(), 1);
	EXPECT_EQ(Late.Session->RulerOwners.begin()->Value, TEXT("v:Ann-01"));
	EXPECT_FALSE(Late.Session->CanEraseStroke(Stroke->StrokeGUID));
}

namespace
{
	// A movable node of the main package under a key every machine shares, with a 40 cm blocking box
	// and a grab action (the move gizmo takes it).
	AVornicTransformNode* SharedCrate(const FToolMachine& M, uint32 Seed, const FVector& Centre)
	{
		AVornicTransformNode* Node = SpawnMovableNode(M.Machine.World, Centre);
		Node->SetEntityGuid(FVornicGUID(UVornicData::MainPackageID, FGuid(0xC7, 0, 0, Seed)));
		M.Package->AddEntity(FVornicEntityRef(Node));
		return Node;
	}

	// A video material of the main package under a key every machine shares, ready to play.
	AVornicVideoMaterial* SharedVideo(const FToolMachine& M, uint32 Seed)
	{
		AVornicVideoMaterial* Video = M.Machine.World->SpawnActor<AVornicVideoMaterial>();
		Video->SetEntityGuid(FVornicGUID(UVornicData::MainPackageID, FGuid(0x71, 0, 0, Seed)));
		M.Package->AddEntity(FVornicEntityRef(Video));
		Video->Initialize();
		return Video;
	}

	// The scene-building moves a machine reported for the node, "0" for a move under way, "1" for the end.
	FString MovesOf(const FToolMachine& M, const AVornicTransformNode* Node)
	{
		FString Out;
		for (const FVornicCollabNodeReport& Report : M.Session->GetNodeReports())
		{
			if (Report.Kind == TEXT("sbmove") && Report.Node.Get() == Node)
			{
				Out += Report.bValue ? TEXT("1") : TEXT("0");
			}
		}
		return Out;
	}
}

TEST_F(RoomToolsRulesTest, TheMoveGizmoTellsTheRoomItsTargetAndReportsEveryMoveAndItsEnd)
{
	Open(TEXT(""), TEXT(""));
	const FVector Site(0.0, 600.0, 20.0);
	const TWeakObjectPtr<AVornicTransformNode> Crate = SharedCrate(*Host, 1, Site);
	const TWeakObjectPtr<AVornicTransformNode> CrateThere = SharedCrate(*Guest, 1, Site);
	AVornicMoveTransformActor* Gizmo = Host->Machine.World->SpawnActor<AVornicMoveTransformActor>();
	Gizmo->SetInteractionOwners(nullptr, Host->User);
	Gizmo->SetEnabled(true, {0});

	// The host takes the crate: the guest counts it as held by the host, once.
	ASSERT_TRUE(Gizmo->ApplyHoverTargetNode(0, true, FHitResult(Crate.Get(), nullptr, Site, FVector::UpVector)));
	Host->User->Eye = Site - FVector(300, 0, 0);
	Host->User->PointAt(0, Site);
	Gizmo->BeginInteraction(0);
	ASSERT_TRUE(Gizmo->IsMoving());
	Relay.Deliver();
	EXPECT_TRUE(Guest->Session->IsNodeHeldByPeer(CrateThere.Get()));
	EXPECT_EQ(Guest->Session->GetPeerSceneBuildTarget(1), CrateThere.Get());
	EXPECT_EQ(Relay.Of(TEXT("sbtarget")).Num(), 1);
	EXPECT_EQ(MovesOf(*Host, Crate.Get()), TEXT(""));

	// Every tick of the move is reported while it runs, the release as its end.
	Host->User->PointAt(0, Site + FVector(0, 100, 0));
	for (int32 Frame = 0; Frame < 3; ++Frame)
	{
		Host->Frame();
	}
	EXPECT_EQ(MovesOf(*Host, Crate.Get()), TEXT("000"));
	Gizmo->EndInteraction(0);
	Host->Frame();
	EXPECT_EQ(MovesOf(*Host, Crate.Get()), TEXT("0001"));

	// Taking the same node again says nothing new; letting go frees it on the guest.
	Gizmo->SetTargetNode(Crate.Get());
	Relay.Deliver();
	EXPECT_EQ(Relay.Of(TEXT("sbtarget")).Num(), 1);
	Gizmo->SetTargetNode(nullptr);
	Relay.Deliver();
	EXPECT_FALSE(Guest->Session->IsNodeHeldByPeer(CrateThere.Get()));
	EXPECT_EQ(Relay.Of(TEXT("sbtarget")).Num(), 2);
}

TEST_F(RoomToolsRulesTest, AClickOnANodesOwnVideoSwitchesTheSameVideoOnThePeerTheSameWay)
{
	Open(TEXT(""), TEXT(""));
	AVornicVideoMaterial* Video = SharedVideo(*Host, 1);
	AVornicVideoMaterial* VideoThere = SharedVideo(*Guest, 1);
	AVornic3DObjectNode* Screen = Host->Machine.World->SpawnActor<AVornic3DObjectNode>();
	UVornicActionVideoComponent* Action = NewObject<UVornicActionVideoComponent>(Screen);
	Action->SetChannel(TriggerChannel::Channel1);
	Screen->SetInteractionComponent(Action, TriggerChannel::Channel1);
	Action->SetVideoMaterial(Video);
	auto Click = [&] {
		Screen->PropagateBeginInteraction({}, TriggerChannel::Channel1);
		Screen->PropagateEndInteraction({}, TriggerChannel::Channel1);
		Relay.Deliver();
	};

	// Each click sends the state the host's video ended in; the guest follows and sends nothing back.
	// A guest whose video already plays stays playing: the notice carries the state, not a toggle.
	VideoThere->Play();
	ASSERT_TRUE(VideoThere->bWantsToPlay);
	Click();
	EXPECT_TRUE(Video->bWantsToPlay);
	EXPECT_TRUE(VideoThere->bWantsToPlay);
	Click();
	EXPECT_FALSE(Video->bWantsToPlay);
	EXPECT_FALSE(VideoThere->bWantsToPlay);
	const TArray<TSharedPtr<FJsonObject>> Sent = Relay.Of(TEXT("video"));
	ASSERT_EQ(Sent.Num(), 2);
	EXPECT_EQ(Sent[0]->GetNumberField(TEXT("on")), 1.0);
	EXPECT_EQ(Sent[1]->GetNumberField(TEXT("on")), 0.0);
	EXPECT_EQ(Sent[0]->GetStringField(TEXT("mat")), UVornicRoomClock::Key(Video->GetEntityGuid()));
}
