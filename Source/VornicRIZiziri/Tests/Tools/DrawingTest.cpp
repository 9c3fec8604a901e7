// Drawn strokes: the stroke record and the drawing manager, the drawing tool's sampling, notes and
// erasing in a standalone world, pointers on panels or the on-screen interface and joining users,
// and strokes drawn by one client reaching another.
#include "../Play/PlayTestWorld.h"
#include "../Play/ViewerRoomFixture.h"
#include "ToolWorld.h"

#include "Characters/VornicJoiningPawn.h"
#include "Characters/VornicController.h"
#include "Components/StaticMeshComponent.h"
#include "Framework/Application/SlateApplication.h"
#include "GameFramework/PlayerState.h"
#include "GUI/VornicGUIActor.h"
#include "Interaction/VornicInteractionHandler.h"
#include "Tools/VornicNote.h"
#include "EngineUtils.h"
#include "Tools/VornicDrawingActor.h"
#include "Tools/VornicDrawingManager.h"
#include "Tools/VornicNewStroke.h"
#include "Widgets/Layout/SBorder.h"

using namespace VornicPlayTests;
using namespace VornicToolTests;

TEST(DrawingManagerTest, StrokesConvertToPointsAndDeletionsAreTold)
{
	FPlayWorld World;
	AVornicDrawingManager* Manager = AVornicDrawingManager::Get(World.GetWorld());
	ASSERT_NE(Manager, nullptr);
	EXPECT_EQ(Manager->CreateNewStrokeFromPoints({FVector(1, 2, 3)}), nullptr);
	AVornicNewStroke* Saved = Manager->CreateNewStrokeFromPoints({FVector(0, 0, 0), FVector(5, 0, 0)});
	ASSERT_NE(Saved, nullptr);
	EXPECT_EQ(Saved->GetSegments().Num(), 1);
	EXPECT_EQ(Saved->UserID, -1);
	EXPECT_EQ(Saved->PlayerColor, FColor(0, 0, 255, 255));
	EXPECT_EQ(Manager->GetStrokeByGUID(Saved->StrokeGUID), Saved);

	const FGuid Key = FGuid::NewGuid();
	AVornicNewStroke* Stroke = Manager->CreateNewStroke(Key, 7, FColor::Red);
	EXPECT_TRUE(Stroke->ConvertToPointsArray().IsEmpty());
	Stroke->AddSegment(FVector(0, 0, 0), FVector(1, 0, 0));
	Stroke->AddSegment(FVector(1, 0, 0), FVector(1, 1, 0));
	EXPECT_EQ(Stroke->ConvertToPointsArray(), (TArray<FVector>{FVector(0, 0, 0), FVector(1, 0, 0), FVector(1, 1, 0)}));
	// The same key again keeps the live stroke.
	EXPECT_EQ(Manager->CreateNewStroke(Key, 8, FColor::Green), Stroke);
	EXPECT_EQ(Stroke->UserID, 7);

	TArray<FGuid> Removed;
	Manager->OnStrokeRemoved.AddLambda([&](const FGuid& Guid) { Removed.Add(Guid); });
	Manager->DeleteStroke(FGuid::NewGuid());
	EXPECT_TRUE(Removed.IsEmpty());
	Manager->DeleteStroke(Key);
	EXPECT_EQ(Removed, TArray<FGuid>{Key});
	EXPECT_EQ(Manager->GetStrokeByGUID(Key), nullptr);
	EXPECT_TRUE(Stroke->IsActorBeingDestroyed());
}

TEST(DrawingManagerTest, AStrokeThatArrivesBeforeTheManagerJoinsItShortlyAfter)
{
	FPlayWorld World;
	AVornicDrawingManager* Manager = AVornicDrawingManager::Get(World.GetWorld());
	ASSERT_NE(Manager, nullptr);
	TArray<FGuid> Added;
	Manager->OnStrokeAdded.AddLambda([&](const FGuid& Guid) { Added.Add(Guid); });

	// The game state's manager has not arrived yet when the stroke does.
	World.GameState->SceneDrawingManagerInstance = nullptr;
	AVornicNewStroke* Stroke = World.GetWorld()->SpawnActor<AVornicNewStroke>();
	Stroke->StrokeGUID = FGuid::NewGuid();
	Stroke->AddSelfToManager();
	World.TickFor(0.05f);
	World.GameState->SceneDrawingManagerInstance = Manager;
	EXPECT_TRUE(Added.IsEmpty());
	EXPECT_EQ(Manager->GetStrokeByGUID(Stroke->StrokeGUID), nullptr);
	// Within a tenth of a second of the manager's arrival the stroke is known and told once.
	World.TickFor(0.1f);
	EXPECT_EQ(Manager->GetStrokeByGUID(Stroke->StrokeGUID), Stroke);
	EXPECT_EQ(Added, TArray<FGuid>{Stroke->StrokeGUID});
	World.TickFor(0.5f);
	EXPECT_EQ(Added.Num(), 1);
}

namespace
{
	// A standalone world with a table, a user looking down at it and the user's drawing tool
	// (id 0 draws, -1 erases).
	class DrawingToolTest : public testing::Test
	{
	protected:
		void SetUp() override
		{
			World = std::make_unique<FPlayWorld>();
			SpawnTable(World->GetWorld());
			User = SpawnCharacter(World->GetWorld(), World->LocalController);
			Tool = World->GetWorld()->SpawnActor<AVornicDrawingActor>();
			Tool->SetOwner(World->LocalController);
			Tool->SetInteractionOwners(nullptr, User);
			Tool->SetDeleteInteractionID({-1});
			Tool->SetEnabled(true, {0, -1});
			Tool->VornicInitialize();
			Manager = AVornicDrawingManager::Get(World->GetWorld());
			ASSERT_NE(Manager, nullptr);
		}

		void Point(int32 Id, const FVector& Target)
		{
			User->PointAt(Id, Target);
			World->Tick();
		}
		AVornicNewStroke* OnlyStroke() const
		{
			return Manager->StrokesByGuid.Num() == 1 ? Manager->StrokesByGuid.begin()->Value : nullptr;
		}
		void Erase(const FVector& At)
		{
			Point(-1, At);
			Tool->BeginInteraction(-1);
			World->Tick();
			Tool->EndInteraction(-1);
		}

		std::unique_ptr<FPlayWorld> World;
		AToolTestCharacter* User = nullptr;
		AVornicDrawingActor* Tool = nullptr;
		AVornicDrawingManager* Manager = nullptr;
	};
}

TEST_F(DrawingToolTest, PointerPathBecomesSegmentsOfOneStroke)
{
	Point(0, FVector(0, 0, 0));
	Tool->BeginInteraction(0);
	EXPECT_TRUE(Tool->IsInteractingID(0));
	// A second press while the first is held is ignored.
	Tool->BeginInteraction(0);
	AVornicNewStroke* Stroke = OnlyStroke();
	ASSERT_NE(Stroke, nullptr);
	EXPECT_EQ(Stroke->UserID, 0);
	// Less than a unit on every axis adds nothing; a unit on one axis adds a segment.
	Point(0, FVector(0.5, 0.5, 0));
	EXPECT_EQ(Stroke->GetSegments().Num(), 0);
	Point(0, FVector(1, 0, 0));
	ASSERT_EQ(Stroke->GetSegments().Num(), 1);
	Point(0, FVector(20, 0, 0));
	Tool->EndInteraction(0);
	EXPECT_FALSE(Tool->IsInteractingID(0));
	Point(0, FVector(40, 0, 0));
	const TArray<FVector> Points = Stroke->ConvertToPointsArray();
	ASSERT_EQ(Points.Num(), 3);
	EXPECT_NEAR(Points[0].X, 0.0, 1e-6);
	EXPECT_NEAR(Points[2].X, 20.0, 1e-6);
	EXPECT_EQ(Tool->GetStrokeMeshes(Stroke->StrokeGUID).Num(), 2);
}

// Past what the user's strokes may hold, a segment is neither kept nor drawn, and the drawer is told
// once for the stroke; so is a stroke the user may not start.
TEST_F(DrawingToolTest, ASegmentOrStrokePastTheUsersCapIsNeitherKeptNorDrawnAndTheDrawerIsTold)
{
	Manager->MaxSegmentsPerUser = 1;
	Point(0, FVector(0, 0, 0));
	Tool->BeginInteraction(0);
	AVornicNewStroke* Stroke = OnlyStroke();
	ASSERT_NE(Stroke, nullptr);
	for (const double X : {1.0, 2.0, 3.0})
	{
		Point(0, FVector(X, 0, 0));
	}
	Tool->EndInteraction(0);
	EXPECT_EQ(Stroke->GetSegments().Num(), 1);
	EXPECT_EQ(Tool->GetStrokeMeshes(Stroke->StrokeGUID).Num(), 1);
	EXPECT_EQ(Tool->RefusedStrokes, 1);

	Manager->MaxStrokesPerUser = 1;
	Point(0, FVector(0, 10, 0));
	Tool->BeginInteraction(0);
	Tool->EndInteraction(0);
	EXPECT_EQ(Manager->StrokesByGuid.Num(), 1);
	EXPECT_EQ(Tool->RefusedStrokes, 2);
}

TEST_F(DrawingToolTest, APointerSweepingOntoAFarWallStaysOnTheStrokesPlane)
{
	// A block near the eye and a wall far behind it, both in the pointer's path.
	User->Eye = FVector(-1000, 0, 100);
	SpawnBox(World->GetWorld(), FVector(-700, 0, 100), FVector(10, 100, 400));
	SpawnBox(World->GetWorld(), FVector(0, 0, 100), FVector(10, 2000, 400));
	Point(0, FVector(-700, 0, 100));
	Tool->BeginInteraction(0);
	AVornicNewStroke* Stroke = OnlyStroke();
	ASSERT_NE(Stroke, nullptr);
	// Off the block's edge the ray reaches the wall 7 m further: the point lands on the block's plane.
	Point(0, FVector(-700, 80, 100));
	Tool->EndInteraction(0);
	ASSERT_EQ(Stroke->GetSegments().Num(), 1);
	// On the plane through the last point facing the pointer: as far from the eye as the block's face
	// along the pointer, nowhere near the wall.
	const FVector End = Stroke->GetSegments()[0].End;
	const FVector Along = (FVector(-700, 80, 100) - User->Eye).GetSafeNormal();
	EXPECT_NEAR(FVector::Dist(User->Eye, End), FVector::DotProduct(FVector(-705, 0, 100) - User->Eye, Along), 1e-6);
	EXPECT_LT(End.X, -700.0);
}

TEST_F(DrawingToolTest, NoteStrokesAreKeptAsPointsAndErasedWhole)
{
	UVornicNote* Note = NewObject<UVornicNote>();
	Tool->SetCurrentNote(Note);
	Point(0, FVector(0, 300, 0));
	Tool->BeginInteraction(0);
	Point(0, FVector(10, 300, 0));
	Point(0, FVector(20, 300, 0));
	Tool->EndInteraction(0);
	EXPECT_TRUE(Manager->StrokesByGuid.IsEmpty());
	ASSERT_EQ(Note->Strokes.Num(), 1);
	UStroke* Stroke = Note->Strokes[0];
	ASSERT_EQ(Stroke->Points.Num(), 3);
	EXPECT_NEAR(Stroke->Points[0].X, 0.0, 1e-6);
	TArray<TWeakObjectPtr<UStaticMeshComponent>> Meshes;
	for (UStaticMeshComponent* Mesh : Tool->GetNoteStrokeMeshes(Stroke))
	{
		Meshes.Add(Mesh);
	}
	ASSERT_EQ(Meshes.Num(), 2);

	// Erasing one segment takes the whole stroke and its meshes (unregistered, or already collected).
	Erase(FVector(15, 300, 0));
	EXPECT_TRUE(Note->Strokes.IsEmpty());
	EXPECT_TRUE(Tool->GetNoteStrokeMeshes(Stroke).IsEmpty());
	for (const TWeakObjectPtr<UStaticMeshComponent>& Mesh : Meshes)
	{
		EXPECT_TRUE(!Mesh.IsValid() || !Mesh->IsRegistered());
	}

	// Shown again later without drawing into it.
	UVornicNote* Other = NewObject<UVornicNote>();
	UStroke* Saved = NewObject<UStroke>();
	Saved->Points = {FVector(0, 0, 0), FVector(0, 10, 0), FVector(0, 20, 0)};
	Other->Strokes.Add(Saved);
	Tool->ShowNote(Other);
	EXPECT_EQ(Tool->GetNoteStrokeMeshes(Saved).Num(), 2);
	EXPECT_EQ(Tool->GetCurrentNote(), nullptr);
	Tool->Hide();
	EXPECT_TRUE(Tool->GetNoteStrokeMeshes(Saved).IsEmpty());
}

TEST(DrawingActorTest, OutsideTheViewersGameStateHideUnregistersEveryComponentOfTheTool)
{
	FTestWorld World;
	AVornicDrawingActor* Tool = World.GetWorld()->SpawnActor<AVornicDrawingActor>();
	ASSERT_NE(Tool, nullptr);
	UVornicNote* Note = NewObject<UVornicNote>();
	UStroke* Saved = NewObject<UStroke>();
	Saved->Points = {FVector(0, 0, 0), FVector(0, 10, 0), FVector(0, 20, 0)};
	Note->Strokes.Add(Saved);
	Tool->ShowNote(Note);
	ASSERT_EQ(Tool->GetNoteStrokeMeshes(Saved).Num(), 2);
	Tool->Hide();
	EXPECT_TRUE(Tool->GetNoteStrokeMeshes(Saved).IsEmpty());
	for (UActorComponent* Component : Tool->GetComponents())
	{
		EXPECT_FALSE(Component->IsRegistered()) << TCHAR_TO_UTF8(*Component->GetName());
	}
}

TEST_F(DrawingToolTest, StandaloneStrokesCanBeErasedByAnyone)
{
	AVornicNewStroke* Theirs = Manager->CreateNewStrokeFromPoints({FVector(0, 50, 0), FVector(40, 50, 0)});
	ASSERT_NE(Theirs, nullptr);
	Tool->VornicInitialize();
	// The stroke is destroyed by the erase: its key is kept here.
	const FGuid Guid = Theirs->StrokeGUID;
	ASSERT_EQ(Tool->GetStrokeMeshes(Guid).Num(), 1);
	Erase(FVector(20, 50, 0));
	EXPECT_EQ(Manager->GetStrokeByGUID(Guid), nullptr);
	EXPECT_TRUE(Tool->GetStrokeMeshes(Guid).IsEmpty());
}

namespace
{
	class DrawingRoomTest : public FViewerRoomTest
	{
	protected:
		static constexpr int32 Ada = 1;
		static constexpr int32 Bob = 2;
		static constexpr int32 Cy = 3;

		void SetUp() override { OpenRoom(4); }

		// The host's end of a member's link, as a transport that names the member's address group.
		class FLinkFromAddress final : public FNetLink
		{
		public:
			FLinkFromAddress(TUniquePtr<FNetLink> InInner, const FString& InGroup) : Inner(MoveTemp(InInner)), Group(InGroup) {}
			void Send(const TArray<uint8>& Message, bool bReliable) override { Inner->Send(Message, bReliable); }
			bool Receive(FNetInbox& Out) override { return Inner->Receive(Out); }
			void Close() override { Inner->Close(); }
			bool IsOpen() const override { return Inner->IsOpen(); }
			FString GetAddressGroup() const override { return Group; }

		private:
			TUniquePtr<FNetLink> Inner;
			FString Group;
		};

		// A joined member's connection, as the host sees it, comes from Group.
		void FromAddress(int32 Index, const FString& Group)
		{
			UGameNetConnection* Connection = Cast<UGameNetConnection>(ServerPlayer(Index)->GetNetConnection());
			ASSERT_NE(Connection, nullptr);
			Connection->Link = MakeUnique<FLinkFromAddress>(MoveTemp(Connection->Link), Group);
		}

		// Asks the host for a stroke of the member's through its tool: whether the host made it.
		bool Preload(AVornicDrawingActor* Tool)
		{
			const FGuid Guid = FGuid::NewGuid();
			Tool->Server_PreloadNewStroke(Guid, 0, FColor::Red);
			AVornicDrawingManager* HostManager = AVornicDrawingManager::Get(Host);
			Session->TickFrames(3);
			return HostManager->GetStrokeByGUID(Guid) != nullptr;
		}

		// A client's drawing tool, spawned on the host for that player, with a pointing user; the
		// host sees the client come from the address group Group when one is given. PublicId is
		// the web-service id the client's login options name.
		AVornicDrawingActor* JoinWithTool(int32 Index, AToolTestCharacter*& OutUser, AVornicDrawingActor*& OutOnHost, const TCHAR* Group = nullptr,
			const TCHAR* PublicId = nullptr)
		{
			// Ada is signed in to the web service; Bob is not.
			PublicId = PublicId != nullptr ? PublicId : Index == Ada ? TEXT("41") : nullptr;
			EXPECT_TRUE(Session->ConnectClient(Index, FString::Printf(TEXT("?Name=P%d?Color=%s%s"), Index, Index == Ada ? TEXT("FF0000") : TEXT("00FF00"),
				PublicId != nullptr ? *(FString(TEXT("?PublicId=")) + PublicId) : TEXT(""))));
			if (Group != nullptr)
			{
				FromAddress(Index, Group);
			}
			AVornicController* OnHost = ServerPlayer(Index);
			OutOnHost = Host->SpawnActor<AVornicDrawingActor>();
			OutOnHost->SetOwner(OnHost);
			OutOnHost->SetReplicates(true);
			AVornicDrawingActor* Tool = nullptr;
			UWorld* World = Session->GetClientWorld(Index);
			EXPECT_TRUE(Session->TickUntil([&]
				{
					return (Tool = CopyOn(Index, OutOnHost)) != nullptr && ClientPlayer(Index)->PlayerState &&
						AVornicDrawingManager::Get(World) != nullptr;
				}));
			SpawnTable(World);
			OutUser = SpawnCharacter(World, ClientPlayer(Index));
			Tool->SetInteractionOwners(nullptr, OutUser);
			Tool->SetDeleteInteractionID({-1});
			Tool->SetEnabled(true, {0, -1});
			Tool->VornicInitialize();
			return Tool;
		}
	};
}

TEST_F(DrawingRoomTest, AClientsStrokeReachesAnotherClientWhoCannotEraseIt)
{
	AToolTestCharacter* AdaUser = nullptr;
	AToolTestCharacter* BobUser = nullptr;
	AVornicDrawingActor* AdaOnHost = nullptr;
	AVornicDrawingActor* BobOnHost = nullptr;
	AVornicDrawingActor* AdaTool = JoinWithTool(Ada, AdaUser, AdaOnHost);
	AVornicDrawingActor* BobTool = JoinWithTool(Bob, BobUser, BobOnHost);
	ASSERT_NE(AdaTool, nullptr);
	ASSERT_NE(BobTool, nullptr);
	// Ada's first stroke is made on the host ahead of time and waits on her machine.
	ASSERT_TRUE(Session->TickUntil([&] { return AdaTool->PreLoadedNewStroke != nullptr; }));
	AVornicDrawingManager* HostManager = AVornicDrawingManager::Get(Host);
	AVornicNewStroke* OnHost = HostManager->GetStrokeByGUID(AdaTool->PreLoadedNewStroke->StrokeGUID);
	ASSERT_NE(OnHost, nullptr);
	// A signed-in user draws as that user; one who is not, as the player.
	EXPECT_EQ(OnHost->UserID, 41);
	EXPECT_EQ(AdaTool->GetLocalUserID(), 41);
	EXPECT_EQ(OnHost->PlayerColor, FColor(255, 0, 0, 255));
	ASSERT_TRUE(Session->TickUntil([&] { return BobTool->PreLoadedNewStroke != nullptr; }));
	EXPECT_EQ(BobTool->PreLoadedNewStroke->UserID, ServerPlayer(Bob)->GetPlayerID());
	EXPECT_EQ(BobTool->GetLocalUserID(), ClientPlayer(Bob)->GetPlayerID());

	AdaUser->PointAt(0, FVector(0, 300, 0));
	Session->TickFrames(1);
	AdaTool->BeginInteraction(0);
	for (double X : {10.0, 20.0, 30.0})
	{
		AdaUser->PointAt(0, FVector(X, 300, 0));
		Session->TickFrames(1);
	}
	AdaTool->EndInteraction(0);
	ASSERT_TRUE(Session->TickUntil([&] { return OnHost->GetSegments().Num() == 3; }));
	const FGuid Key = OnHost->StrokeGUID;

	// Bob sees every segment, drawn by his own tool in Ada's colour.
	AVornicDrawingManager* BobManager = AVornicDrawingManager::Get(Session->GetClientWorld(Bob));
	ASSERT_TRUE(Session->TickUntil([&] { return BobManager->GetStrokeByGUID(Key) && BobTool->GetStrokeMeshes(Key).Num() == 3; }));
	EXPECT_EQ(BobManager->GetStrokeByGUID(Key)->ConvertToPointsArray().Num(), 4);
	// Ada's own copy holds each segment once.
	AVornicDrawingManager* AdaManager = AVornicDrawingManager::Get(Session->GetClientWorld(Ada));
	EXPECT_TRUE(Session->TickUntil([&] { return AdaManager->GetStrokeByGUID(Key)->GetSegments().Num() == 3; }));
	EXPECT_EQ(AdaTool->GetStrokeMeshes(Key).Num(), 3);

	// Bob's eraser over Ada's stroke does nothing, nor does asking the host directly.
	BobUser->PointAt(-1, FVector(15, 300, 0));
	Session->TickFrames(1);
	BobTool->BeginInteraction(-1);
	Session->TickFrames(2);
	BobTool->EndInteraction(-1);
	BobTool->Server_DeleteNewStrokeSegment(Key);
	BobTool->Server_AddSegmentToStroke(Key, FVector(30, 300, 0), FVector(90, 300, 0));
	// Nor does starting a stroke of his own under her stroke's key.
	BobTool->Server_PreloadNewStroke(Key, 41, FColor(255, 0, 0, 255));
	Session->TickFrames(5);
	ASSERT_EQ(HostManager->GetStrokeByGUID(Key), OnHost);
	EXPECT_EQ(OnHost->UserID, 41);
	EXPECT_EQ(OnHost->GetSegments().Num(), 3);

	// Ada erases her own stroke: it goes on every machine.
	AdaUser->PointAt(-1, FVector(15, 300, 0));
	Session->TickFrames(1);
	AdaTool->BeginInteraction(-1);
	Session->TickFrames(2);
	AdaTool->EndInteraction(-1);
	EXPECT_TRUE(Session->TickUntil([&] { return HostManager->GetStrokeByGUID(Key) == nullptr && BobTool->GetStrokeMeshes(Key).IsEmpty(); }));
	EXPECT_EQ(BobManager->GetStrokeByGUID(Key), nullptr);
}

TEST_F(DrawingRoomTest, AUsersStrokesAndTheirSegmentsAreBoundedUntilTheUserErasesSome)
{
	AToolTestCharacter* AdaUser = nullptr;
	AVornicDrawingActor* AdaOnHost = nullptr;
	AVornicDrawingActor* AdaTool = JoinWithTool(Ada, AdaUser, AdaOnHost);
	ASSERT_NE(AdaTool, nullptr);
	AVornicDrawingManager* HostManager = AVornicDrawingManager::Get(Host);
	EXPECT_EQ(HostManager->MaxSegmentsPerUser, 100000);
	HostManager->MaxSegmentsPerUser = 50;
	// Ada's viewer asks the host for two strokes and far more segments than a user may hold.
	const FGuid First = FGuid::NewGuid();
	const FGuid Second = FGuid::NewGuid();
	AdaTool->Server_PreloadNewStroke(First, 41, FColor::Red);
	AdaTool->Server_PreloadNewStroke(Second, 41, FColor::Red);
	ASSERT_TRUE(Session->TickUntil([&] { return HostManager->GetStrokeByGUID(First) && HostManager->GetStrokeByGUID(Second); }));
	for (int32 Index = 0; Index < 400; ++Index)
	{
		AdaTool->Server_AddSegmentToStroke(Index % 2 ? Second : First, FVector(Index, 0, 0), FVector(Index + 1, 0, 0));
	}
	Session->TickFrames(5);
	AVornicNewStroke* FirstOnHost = HostManager->GetStrokeByGUID(First);
	AVornicNewStroke* SecondOnHost = HostManager->GetStrokeByGUID(Second);
	EXPECT_EQ(FirstOnHost->GetSegments().Num() + SecondOnHost->GetSegments().Num(), 50);
	EXPECT_EQ(FirstOnHost->GetSegments().Num(), 25);
	// The host's own strokes are another user's: they are not held back by Ada's.
	AVornicNewStroke* HostStroke = HostManager->CreateNewStroke(FGuid::NewGuid(), 7, FColor::Blue);
	EXPECT_TRUE(HostStroke->AddSegment(FVector::ZeroVector, FVector(1, 0, 0)));

	// Erasing a stroke gives its segments back.
	AdaTool->Server_DeleteNewStrokeSegment(First);
	ASSERT_TRUE(Session->TickUntil([&] { return HostManager->GetStrokeByGUID(First) == nullptr; }));
	for (int32 Index = 0; Index < 40; ++Index)
	{
		AdaTool->Server_AddSegmentToStroke(Second, FVector(Index, 1, 0), FVector(Index + 1, 1, 0));
	}
	Session->TickFrames(5);
	EXPECT_EQ(SecondOnHost->GetSegments().Num(), 50);

	// Strokes themselves are bounded too: past the cap a request makes none, until one goes.
	int32 AdaStrokes = 0;
	for (const TPair<FGuid, AVornicNewStroke*>& Entry : HostManager->StrokesByGuid)
	{
		AdaStrokes += IsValid(Entry.Value) && Entry.Value->UserID == 41 ? 1 : 0;
	}
	HostManager->MaxStrokesPerUser = AdaStrokes + 1;
	const FGuid Third = FGuid::NewGuid();
	const FGuid Fourth = FGuid::NewGuid();
	AdaTool->Server_PreloadNewStroke(Third, 41, FColor::Red);
	AdaTool->Server_PreloadNewStroke(Fourth, 41, FColor::Red);
	Session->TickFrames(5);
	EXPECT_NE(HostManager->GetStrokeByGUID(Third), nullptr);
	EXPECT_EQ(HostManager->GetStrokeByGUID(Fourth), nullptr);
	AdaTool->Server_DeleteNewStrokeSegment(Third);
	AdaTool->Server_PreloadNewStroke(Fourth, 41, FColor::Red);
	EXPECT_TRUE(Session->TickUntil([&] { return HostManager->GetStrokeByGUID(Fourth) != nullptr; }));
}

TEST_F(DrawingToolTest, APointerOnAPanelDrawsNothingAndAJoiningUsersToolStaysEmpty)
{
	UVornicInteractionHandler* Handler = NewObject<UVornicInteractionHandler>();
	Handler->SetInteractions({0, -1});
	Tool->SetInteractionOwners(Handler, User);
	AVornicGUIActor* Panel = World->GetWorld()->SpawnActor<AVornicGUIActor>();
	const auto OnPanel = [&](bool bOn) { Handler->FindInteractionData(0)->GUITarget = bOn ? Panel : nullptr; };
	// The pointer had the table under it, then moved onto a panel: a press there starts no stroke,
	// though the press is held until its release.
	Point(0, FVector(0, 0, 0));
	OnPanel(true);
	Tool->BeginInteraction(0);
	EXPECT_EQ(OnlyStroke(), nullptr);
	EXPECT_TRUE(Tool->IsInteractingID(0));
	Tool->EndInteraction(0);
	// Off the panel the press draws; the pointer passing over a panel adds nothing.
	OnPanel(false);
	Point(0, FVector(0, 0, 0));
	Tool->BeginInteraction(0);
	AVornicNewStroke* Stroke = OnlyStroke();
	ASSERT_NE(Stroke, nullptr);
	OnPanel(true);
	Point(0, FVector(30, 0, 0));
	EXPECT_EQ(Stroke->GetSegments().Num(), 0);
	OnPanel(false);
	Point(0, FVector(30, 0, 0));
	EXPECT_EQ(Stroke->GetSegments().Num(), 1);
	Tool->EndInteraction(0);

	// A click with the shown cursor over the on-screen interface is the interface's.
	const bool bOwnSlate = !FSlateApplication::IsInitialized();
	if (bOwnSlate)
	{
		FSlateApplication::Create();
	}
	AVornicController* Player = Cast<AVornicController>(World->LocalController);
	ASSERT_NE(Player, nullptr);
	User->SimController = Player;
	Player->bShowMouseCursor = true;
	const TSharedRef<SBorder> Overlay = SNew(SBorder);
	World->Viewport->AddViewportWidgetContent(Overlay);
	World->Viewport->SetMousePosition(FVector2D(640, 360));
	FSlateApplication::Get().Tick();
	FVector2D Mouse;
	ASSERT_TRUE(Player->GetMousePosition(Mouse));
	ASSERT_TRUE(Player->IsScreenPositionOverUI(Mouse));
	Point(0, FVector(0, 100, 0));
	Tool->BeginInteraction(0);
	EXPECT_EQ(Manager->StrokesByGuid.Num(), 1) << "no new stroke";
	Tool->EndInteraction(0);
	World->Viewport->RemoveViewportWidgetContent(Overlay);
	FSlateApplication::Get().Tick();
	Tool->BeginInteraction(0);
	EXPECT_EQ(Manager->StrokesByGuid.Num(), 2) << "off the interface the click draws";
	Tool->EndInteraction(0);
	if (bOwnSlate)
	{
		FSlateApplication::Shutdown();
	}

	// A user still joining gets a tool that neither shows the strokes there are nor starts any.
	AVornicJoiningPawn* Joining = World->GetWorld()->SpawnActor<AVornicJoiningPawn>();
	AVornicDrawingActor* Theirs = World->GetWorld()->SpawnActor<AVornicDrawingActor>();
	Theirs->SetInteractionOwners(nullptr, Joining);
	Theirs->VornicInitialize();
	EXPECT_TRUE(Theirs->GetStrokeMeshes(Stroke->StrokeGUID).IsEmpty());
	EXPECT_EQ(Tool->GetStrokeMeshes(Stroke->StrokeGUID).Num(), 1);
}

TEST_F(DrawingRoomTest, APlayersStrokesCountAgainstItsAccountElseItsAddressAndANewConnectionRenewsNeither)
{
	AToolTestCharacter* User = nullptr;
	AVornicDrawingActor* BobOnHost = nullptr;
	AVornicDrawingActor* CyOnHost = nullptr;
	AVornicDrawingActor* AdaOnHost = nullptr;
	AVornicDrawingActor* BobTool = JoinWithTool(Bob, User, BobOnHost, TEXT("203.0.113.7"));
	AVornicDrawingActor* CyTool = JoinWithTool(Cy, User, CyOnHost, TEXT("203.0.113.7"));
	AVornicDrawingActor* AdaTool = JoinWithTool(Ada, User, AdaOnHost, TEXT("198.51.100.2"));
	ASSERT_TRUE(BobTool && CyTool && AdaTool);
	EXPECT_EQ(AVornicDrawingManager::HolderOf(*ServerPlayer(Bob)), TEXT("address:203.0.113.7"));
	// Each tool asks for its first stroke on its own as it starts: Bob's and Cy's are one address's.
	AVornicDrawingManager* HostManager = AVornicDrawingManager::Get(Host);
	ASSERT_TRUE(Session->TickUntil([&] { return HostManager->GetRoomStrokes() == 3; }));
	HostManager->MaxStrokesPerUser = 4;

	// Bob and Cy come from one address: what one of them draws counts for both.
	EXPECT_TRUE(Preload(BobTool));
	EXPECT_TRUE(Preload(CyTool));
	EXPECT_FALSE(Preload(BobTool));
	EXPECT_FALSE(Preload(CyTool));
	// Another address has its own.
	EXPECT_TRUE(Preload(AdaTool));

	// A player of a confirmed account draws as the account, wherever it comes from: Cy's account
	// is not held back by the address, and its allowance follows it to another address.
	ServerPlayer(Cy)->PlayerState->SetUniqueId(FUniqueNetIdRepl(TEXT("account-cy")));
	EXPECT_EQ(AVornicDrawingManager::HolderOf(*ServerPlayer(Cy)), TEXT("account:account-cy"));
	for (int32 Index = 0; Index < HostManager->MaxStrokesPerUser; ++Index)
	{
		EXPECT_TRUE(Preload(CyTool));
	}
	FromAddress(Cy, TEXT("192.0.2.9"));
	EXPECT_FALSE(Preload(CyTool));
}

// While the room is full, the holder that holds the most gives way its oldest stroke (on every
// machine) to one that holds less; one that asks while nobody holds more than it is refused and
// told. A holder that left keeps its place for its grace; past it, its strokes give way first, for
// strokes and for segments alike.
TEST_F(DrawingRoomTest, TheRoomsStrokesGoToThosePresentTheFattestGivingWayAndALeaverKeepsItsPlaceForItsGrace)
{
	AToolTestCharacter* User = nullptr;
	AVornicDrawingActor* AdaOnHost = nullptr;
	AVornicDrawingActor* BobOnHost = nullptr;
	AVornicDrawingActor* AdaTool = JoinWithTool(Ada, User, AdaOnHost, TEXT("198.51.100.2"));
	AVornicDrawingActor* BobTool = JoinWithTool(Bob, User, BobOnHost, TEXT("203.0.113.7"));
	ASSERT_TRUE(AdaTool && BobTool);
	AVornicDrawingManager* HostManager = AVornicDrawingManager::Get(Host);
	ASSERT_TRUE(Session->TickUntil([&] { return HostManager->GetRoomStrokes() == 2; }));
	HostManager->MaxStrokesPerRoom = 6;
	// Bob's first stroke is the one his tool asked for as it started.
	ASSERT_TRUE(Session->TickUntil([&] { return BobTool->PreLoadedNewStroke != nullptr; }));
	TArray<FGuid> BobsStrokes = {BobTool->PreLoadedNewStroke->StrokeGUID};
	for (int32 Index = 0; Index < 3; ++Index)
	{
		BobsStrokes.Add(FGuid::NewGuid());
		BobTool->Server_PreloadNewStroke(BobsStrokes.Last(), 0, FColor::Green);
	}
	for (const FGuid& Guid : BobsStrokes)
	{
		BobTool->Server_AddSegmentToStroke(Guid, FVector(0, 1, 0), FVector(1, 1, 0));
	}
	Session->TickFrames(3);
	for (const FGuid& Guid : BobsStrokes)
	{
		ASSERT_NE(HostManager->GetStrokeByGUID(Guid), nullptr);
		ASSERT_EQ(HostManager->GetStrokeByGUID(Guid)->GetSegments().Num(), 1);
	}
	// Ada's next fills the room; then Bob, who holds more, gives way his oldest, on every machine.
	AVornicDrawingManager* AdaManager = AVornicDrawingManager::Get(Session->GetClientWorld(Ada));
	ASSERT_TRUE(Session->TickUntil([&] { return AdaManager->GetStrokeByGUID(BobsStrokes[0]) != nullptr; }));
	EXPECT_TRUE(Preload(AdaTool));
	EXPECT_TRUE(Preload(AdaTool));
	EXPECT_EQ(HostManager->GetStrokeByGUID(BobsStrokes[0]), nullptr);
	EXPECT_TRUE(Session->TickUntil([&] { return AdaManager->GetStrokeByGUID(BobsStrokes[0]) == nullptr; }));
	// Three each: whoever asks is refused, and told.
	EXPECT_FALSE(Preload(AdaTool));
	EXPECT_FALSE(Preload(BobTool));
	EXPECT_TRUE(Session->TickUntil([&] { return AdaTool->RefusedStrokes == 1 && BobTool->RefusedStrokes == 1; }));

	// Bob leaves: within his grace his strokes keep their place.
	const FString BobsHolder = AVornicDrawingManager::HolderOf(*ServerPlayer(Bob));
	const TWeakObjectPtr<AVornicController> BobOnTheHost = ServerPlayer(Bob);
	Cast<UGameNetConnection>(BobOnTheHost->GetNetConnection())->Link->Close();
	ASSERT_TRUE(Session->TickUntil([&] { return !BobOnTheHost.IsValid() || BobOnTheHost->IsActorBeingDestroyed(); }));
	EXPECT_FALSE(Preload(AdaTool));
	EXPECT_EQ(HostManager->PresenceOf(BobsHolder), FVornicStrokeShares::EPresence::InGrace);
	// Past it they give way first, though he holds no more than Ada.
	HostManager->LeftHolderGraceSeconds = 0.0f;
	EXPECT_TRUE(Preload(AdaTool));
	EXPECT_EQ(HostManager->PresenceOf(BobsHolder), FVornicStrokeShares::EPresence::Gone);
	EXPECT_EQ(HostManager->GetStrokeByGUID(BobsStrokes[1]), nullptr);
	EXPECT_NE(HostManager->GetStrokeByGUID(BobsStrokes[2]), nullptr);

	// Segments: past the room's total Ada's next segments take the places of Bob's strokes, and once
	// none of his is left hers are refused, which she is told once for the stroke.
	HostManager->MaxStrokesPerRoom = 0;
	const FGuid AdasStroke = FGuid::NewGuid();
	AdaTool->Server_PreloadNewStroke(AdasStroke, 0, FColor::Red);
	Session->TickFrames(3);
	ASSERT_NE(HostManager->GetStrokeByGUID(AdasStroke), nullptr);
	HostManager->MaxSegmentsPerRoom = HostManager->GetRoomSegments() + 2;
	for (int32 Index = 0; Index < 6; ++Index)
	{
		AdaTool->Server_AddSegmentToStroke(AdasStroke, FVector(Index, 0, 0), FVector(Index + 1, 0, 0));
	}
	Session->TickFrames(3);
	EXPECT_EQ(HostManager->GetStrokeByGUID(AdasStroke)->GetSegments().Num(), 4);
	for (const FGuid& Guid : BobsStrokes)
	{
		EXPECT_EQ(HostManager->GetStrokeByGUID(Guid), nullptr);
	}
	EXPECT_TRUE(Session->TickUntil([&] { return AdaTool->RefusedStrokes == 3; }));
	Session->TickFrames(3);
	EXPECT_EQ(AdaTool->RefusedStrokes, 3);
}

// A holder whose party comes back within its grace (another connection from its address) is present
// again: its strokes are still there, and its grace running out takes none of them.
TEST_F(DrawingRoomTest, AHolderWhosePartyComesBackWithinItsGraceIsPresentAgain)
{
	AToolTestCharacter* User = nullptr;
	AVornicDrawingActor* OnHost = nullptr;
	AVornicDrawingActor* AdaTool = JoinWithTool(Ada, User, OnHost, TEXT("198.51.100.2"));
	AVornicDrawingActor* BobTool = JoinWithTool(Bob, User, OnHost, TEXT("203.0.113.7"));
	ASSERT_TRUE(AdaTool && BobTool);
	AVornicDrawingManager* HostManager = AVornicDrawingManager::Get(Host);
	ASSERT_TRUE(Session->TickUntil([&] { return HostManager->GetRoomStrokes() == 2 && BobTool->PreLoadedNewStroke != nullptr; }));
	const FGuid BobsStroke = BobTool->PreLoadedNewStroke->StrokeGUID;
	const FString BobsHolder = AVornicDrawingManager::HolderOf(*ServerPlayer(Bob));
	HostManager->MaxStrokesPerRoom = 2;
	const TWeakObjectPtr<AVornicController> BobOnTheHost = ServerPlayer(Bob);
	Cast<UGameNetConnection>(BobOnTheHost->GetNetConnection())->Link->Close();
	ASSERT_TRUE(Session->TickUntil([&] { return !BobOnTheHost.IsValid() || BobOnTheHost->IsActorBeingDestroyed(); }));
	EXPECT_FALSE(Preload(AdaTool));
	EXPECT_EQ(HostManager->PresenceOf(BobsHolder), FVornicStrokeShares::EPresence::InGrace);

	AVornicDrawingActor* CyTool = JoinWithTool(Cy, User, OnHost, TEXT("203.0.113.7"));
	ASSERT_NE(CyTool, nullptr);
	HostManager->LeftHolderGraceSeconds = 0.0f;
	EXPECT_FALSE(Preload(AdaTool));
	EXPECT_EQ(HostManager->PresenceOf(BobsHolder), FVornicStrokeShares::EPresence::Present);
	EXPECT_NE(HostManager->GetStrokeByGUID(BobsStroke), nullptr);
}

TEST_F(DrawingRoomTest, AGuestNamingAnotherUsersIdCannotEraseOrChangeTheirStrokesWhichTheirOwnerAndAccountStillCan)
{
	// Cy comes from Ada's address and names her web-service id in his login options.
	AToolTestCharacter* User = nullptr;
	AVornicDrawingActor* OnHost = nullptr;
	AVornicDrawingActor* AdaTool = JoinWithTool(Ada, User, OnHost, TEXT("198.51.100.2"));
	AVornicDrawingActor* CyTool = JoinWithTool(Cy, User, OnHost, TEXT("198.51.100.2"), TEXT("41"));
	ASSERT_TRUE(AdaTool && CyTool);
	ASSERT_TRUE(Session->TickUntil([&] { return AdaTool->PreLoadedNewStroke != nullptr && CyTool->PreLoadedNewStroke != nullptr; }));
	EXPECT_EQ(CyTool->GetLocalUserID(), 41);
	AVornicDrawingManager* HostManager = AVornicDrawingManager::Get(Host);
	const auto Draw = [&](AVornicDrawingActor* Tool, const FGuid& Key, int32 Segments)
	{
		for (int32 Index = 0; Index < Segments; ++Index)
		{
			Tool->Server_AddSegmentToStroke(Key, FVector(Index, 0, 0), FVector(Index + 1, 0, 0));
		}
		Session->TickFrames(3);
		const AVornicNewStroke* Stroke = HostManager->GetStrokeByGUID(Key);
		return Stroke != nullptr ? Stroke->GetSegments().Num() : -1;
	};
	const auto Erase = [&](AVornicDrawingActor* Tool, const FGuid& Key)
	{
		Tool->Server_DeleteNewStrokeSegment(Key);
		Session->TickFrames(3);
		return HostManager->GetStrokeByGUID(Key) == nullptr;
	};

	// Ada's stroke carries her id, and so does Cy's: his calls on hers change nothing.
	const FGuid Hers = AdaTool->PreLoadedNewStroke->StrokeGUID;
	ASSERT_EQ(Draw(AdaTool, Hers, 2), 2);
	EXPECT_EQ(HostManager->GetStrokeByGUID(CyTool->PreLoadedNewStroke->StrokeGUID)->UserID, 41);
	EXPECT_EQ(Draw(CyTool, Hers, 3), 2);
	EXPECT_FALSE(Erase(CyTool, Hers));
	// Nor does the host's tool: the host is one user among them.
	AVornicDrawingActor* HostTool = Host->SpawnActor<AVornicDrawingActor>();
	HostTool->SetOwner(HostPlayer);
	EXPECT_EQ(Draw(HostTool, Hers, 1), 2);
	EXPECT_FALSE(Erase(HostTool, Hers));
	const FGuid HostsOwn = FGuid::NewGuid();
	HostTool->Server_PreloadNewStroke(HostsOwn, 0, FColor::Blue);
	EXPECT_EQ(Draw(HostTool, HostsOwn, 1), 1);
	EXPECT_TRUE(Erase(HostTool, HostsOwn));
	// Ada may, and so may Cy with strokes of his own.
	// A copy of the key: the stroke that holds it is gone once it is erased.
	const FGuid CysOwn = CyTool->PreLoadedNewStroke->StrokeGUID;
	EXPECT_EQ(Draw(CyTool, CysOwn, 1), 1);
	EXPECT_TRUE(Erase(CyTool, CysOwn));
	EXPECT_EQ(Draw(AdaTool, Hers, 1), 3);
	EXPECT_TRUE(Erase(AdaTool, Hers));

	// A stroke of Ada's confirmed account is the account's: another connection of that account
	// may erase it, Cy with her id still may not.
	ServerPlayer(Ada)->PlayerState->SetUniqueId(FUniqueNetIdRepl(TEXT("account-ada")));
	const FGuid Accounts = FGuid::NewGuid();
	AdaTool->Server_PreloadNewStroke(Accounts, 41, FColor::Red);
	ASSERT_EQ(Draw(AdaTool, Accounts, 1), 1);
	AVornicDrawingActor* BobTool = JoinWithTool(Bob, User, OnHost, TEXT("203.0.113.7"));
	ASSERT_NE(BobTool, nullptr);
	EXPECT_EQ(Draw(BobTool, Accounts, 1), 1);
	EXPECT_FALSE(Erase(BobTool, Accounts));
	ServerPlayer(Bob)->PlayerState->SetUniqueId(FUniqueNetIdRepl(TEXT("account-ada")));
	EXPECT_FALSE(Erase(CyTool, Accounts));
	EXPECT_EQ(Draw(BobTool, Accounts, 1), 2);
	EXPECT_TRUE(Erase(BobTool, Accounts));
}
