// The scene-wide side of a room of two machines joined by the test relay: a catalog placement tells
// the room itself that it waits, how far it got, which model it built and that it ended, so the other
// machine shows its waiting cube, follows its progress, reads the model or drops the cube; a scene
// state applied there lets its user go of the room models it takes and is noted by both machines.
#include "RoomMachines.h"

#include "Characters/VornicController.h"
#include "Characters/VornicDesktopCharacter.h"
#include "Data/VornicPackage.h"
#include "Data/VornicReaderTypes.h"
#include "Managers/VornicCollabWaitCube.h"
#include "Readers/VornicPlacementActor.h"
#include "SceneNodes/Components/VornicSceneState.h"
#include "SceneNodes/VornicDocumentNode.h"
#include "SceneNodes/VornicTransformNode.h"
#include "System/VornicGameInstance.h"

#include <gtest/gtest.h>

using namespace VornicRoomTests;

namespace
{
	// A placement of a catalog item of the given file on a machine, set up as the catalog sets it up.
	AVornicPlacementActor* Place(FViewerMachine& On, const FString& Path)
	{
		AVornicPlacementActor* Placement = On.Machine.World->SpawnActor<AVornicPlacementActor>();
		// The room's worlds do not play; the placement plays as in a running scene, so that it ends
		// play when it goes.
		Placement->InitializeForPlay();
		Placement->DispatchBeginPlay();
		Placement->SourcePath = Path;
		Placement->CatalogItemSetup(FVornicSetTargetInfo(), nullptr);
		return Placement;
	}

	class SceneWideRoom : public ::testing::Test
	{
	protected:
		SceneWideRoom() { JoinByHand(Relay, {&Host, &Guest}); }

		FString OnlyWaitId() const
		{
			const TArray<UVornicCollabSceneSession::FLocalWait>& Waits = Host.Session->GetLocalWaits();
			return Waits.Num() == 1 ? Waits[0].Id : FString();
		}

		FTestWorld Engine{ViewerInstance()};
		FViewerMachine Host{Engine.GetGameInstance(), 1, true};
		FViewerMachine Guest{Engine.GetGameInstance(), 2, false};
		FTestRelay Relay;
	};
}

TEST_F(SceneWideRoom, APlacementAnnouncesItsWaitProgressAndModelAndThePeerReadsTheModel)
{
	// Nothing listens at the model's address; it is on the origin of a catalog of the scene.
	const FString Origin = FString::Printf(TEXT("https://127.0.0.1:%d"), ClosedLoopbackPort());
	Guest.AddCatalog(Origin + TEXT("/catalogs/furniture.vrcatalog"));
	TWeakObjectPtr<AVornicPlacementActor> Placement = Place(Host, Origin + TEXT("/room-models/stool.vrsim"));
	const FString Id = OnlyWaitId();
	ASSERT_FALSE(Id.IsEmpty());
	Relay.Deliver();
	ASSERT_EQ(Relay.Of(TEXT("sbwait")).Num(), 1);
	EXPECT_EQ(Relay.Of(TEXT("sbwait"))[0]->GetStringField(TEXT("name")), TEXT("stool"));
	TWeakObjectPtr<AVornicCollabWaitCube> Cube = Guest.Session->FindWaitCube(Id);
	ASSERT_TRUE(Cube.IsValid());

	// The progress column's steps reach the peer's cube.
	Placement->ScaleMeshWithProgress(40);
	Relay.Deliver();
	EXPECT_FLOAT_EQ(Cube->Progress, 0.4f);

	// The model is built here: the placement hands it over and goes; the peer reads the same file.
	AVornicTransformNode* Model = Host.Machine.World->SpawnActor<AVornicTransformNode>();
	Model->GetRootComponent()->SetMobility(EComponentMobility::Movable);
	Placement->SetupImportedScene(Model);
	EXPECT_TRUE(!Placement.IsValid() || Placement->IsActorBeingDestroyed());
	Relay.Deliver();
	const TArray<TSharedPtr<FJsonObject>> News = Relay.Of(TEXT("sbnew"));
	ASSERT_EQ(News.Num(), 1);
	const FString Guid = News[0]->GetStringField(TEXT("guid"));
	EXPECT_EQ(Host.Session->RoomModelOf(Model), Model);
	EXPECT_TRUE(Guest.Session->IsImporting(Guid));
	// A built model's end drops nothing.
	EXPECT_TRUE(Relay.Of(TEXT("sbdrop")).IsEmpty());
	EXPECT_TRUE(Host.Session->GetLocalWaits().IsEmpty());
}

TEST_F(SceneWideRoom, APlacementThatEndsUnbuiltDropsThePeersCube)
{
	AVornicPlacementActor* Placement = Place(Host, TEXT("https://models.example/chairs/armchair.vrpackage"));
	const FString Id = OnlyWaitId();
	Relay.Deliver();
	ASSERT_NE(Guest.Session->FindWaitCube(Id), nullptr);
	Placement->Destroy();
	Relay.Deliver();
	EXPECT_EQ(Relay.Of(TEXT("sbdrop")).Num(), 1);
	EXPECT_EQ(Guest.Session->FindWaitCube(Id), nullptr);
	EXPECT_TRUE(Host.Session->GetLocalWaits().IsEmpty());
}

TEST_F(SceneWideRoom, AStatePickedOnOneMachineLetsTheOtherUserGoOfTheRoomModelItTakesAndIsNotedThere)
{
	AVornicSceneState* HostEvening = Host.SceneState(2, Host.SceneState(1, nullptr));
	AVornicSceneState* GuestEvening = Guest.SceneState(2, Guest.SceneState(1, nullptr));
	// The evening moves everybody to its viewpoint, so it takes every room model.
	HostEvening->bApplyCamera = GuestEvening->bApplyCamera = true;

	// The guest's user holds a model made in the room with the move gizmo, and a node of the scene.
	AVornicDesktopCharacter* Walker = Guest.SpawnWalker();
	ASSERT_NE(Walker, nullptr);
	const auto Holds = [Walker](AVornicTransformNode* Node) {
		FVornicSetTargetInfo Info;
		Info.bEnableSceneBuild = true;
		Info.InteractionID = 0;
		Walker->SetSceneBuildTarget(Node, Info);
	};
	AVornicTransformNode* Stool = Guest.Machine.World->SpawnActor<AVornicTransformNode>();
	Guest.Session->RegisterCatalogModel(Stool, TEXT("0000000a-0000-0000-0000-00000000000b"));
	Guest.Session->MadeNodes.Add({TEXT("0000000a-0000-0000-0000-00000000000b"), true});
	AVornicTransformNode* Table = Guest.Machine.World->SpawnActor<AVornicTransformNode>();
	Table->SetEntityGuid(FVornicGUID(UVornicData::MainPackageID, FGuid(0xC0, 0, 0, 7)));

	// The host picks the evening: it applies there, and on the guest's machine when the pick arrives.
	Holds(Table);
	HostEvening->Apply();
	Host.Session->NotifySceneState(HostEvening->GetEntityGuid());
	Relay.Deliver();
	EXPECT_EQ(GuestEvening->NumApplied, 1);
	EXPECT_EQ(Walker->GetSceneBuildTarget(), Table) << "a node of the scene document is no room model";
	Holds(Stool);
	HostEvening->Apply();
	Host.Session->NotifySceneState(HostEvening->GetEntityGuid());
	Relay.Deliver();
	EXPECT_EQ(Walker->GetSceneBuildTarget(), nullptr);
	// Both machines keep the applied state for late joiners.
	ASSERT_EQ(Guest.Session->AppliedStates.Num(), 1);
	EXPECT_EQ(Guest.Session->AppliedStates, Host.Session->AppliedStates);
	EXPECT_EQ(Guest.Session->AppliedStates[0], UVornicRoomClock::Key(HostEvening->GetEntityGuid()));
}
