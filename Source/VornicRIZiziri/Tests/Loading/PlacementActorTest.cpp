// The placeholder of an imported model: the distance it is held at in front of the player, the box
// sized by the package and the progress column, its corners' highlight, and whole placements of a
// real document (fitted into the box, handed to the player, grabbable) and of failed ones (gone,
// the player's target cleared).
#include "../Play/PlayTestWorld.h"
#include "../Readers/ReaderTestKit.h"

#include "Actions/VornicActionGrabComponent.h"
#include "Characters/VornicDesktopCharacter.h"
#include "Components/BoxComponent.h"
#include "Components/StaticMeshComponent.h"
#include "Managers/VornicViewerSceneManager.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "Package/VRPackageMetaData.h"
#include "Package/VRPackageTypes.h"
#include "Readers/VornicPlacementActor.h"
#include "Readers/VornicReadOperation.h"
#include "Tests/GameThreadPump.h"

using namespace VornicPlayTests;
namespace fs = std::filesystem;

namespace
{
	// One triangle a metre across, its group one metre along the document's X.
	const char* const Triangle = R"(Version: 160005
DocumentName: "Stool"
Sections {
  name: "graph"
  Scenegraph {
    vertices { GUID: "10000000-0000-0000-0000-00000000000a" Vectors: [0, 0, 0, 1, 0, 0, 1, 1, 0] }
    normals { GUID: "20000000-0000-0000-0000-00000000000a" Vectors: [0, 0, 1, 0, 0, 1, 0, 0, 1] }
    polygons { GUID: "40000000-0000-0000-0000-00000000000a" Polys: [0, 1, 2] }
    transforms { GUID: "50000000-0000-0000-0000-00000000000a" TransformMatrix { m00: 1 m11: 1 m22: 1 m33: 1 m03: 1 } }
    scenenodes { GUID: "c0000000-0000-0000-0000-00000000000a" Name: "Stool" TransformGUID: "50000000-0000-0000-0000-00000000000a" Visibile: true }
    scenenodes { GUID: "c0000000-0000-0000-0000-00000000000b" Name: "Seat" ParentGUID: "c0000000-0000-0000-0000-00000000000a" Visibile: true
      node3DObjectPacked { VerticesTable: "10000000-0000-0000-0000-00000000000a" NormalsTable: "20000000-0000-0000-0000-00000000000a" PolygonsTable: "40000000-0000-0000-0000-00000000000a" } }
  }
}
)";

	FString F(const fs::path& Path) { return FString(UTF8_TO_TCHAR(Path.string().c_str())); }

	class PlacementActor : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			Root = World.MakeMainDocument();
			World.GameState->GetSceneManager()->SetTheScene(Root);
			AVornicDesktopCharacter* Walker = World.GetWorld()->SpawnActor<AVornicDesktopCharacter>();
			Walker->GetRootComponent()->SetMobility(EComponentMobility::Movable);
			Walker->SetActorLocation(FVector(0.0, 0.0, 100.0));
			World.LocalController->Possess(Walker);
			Player = Walker;
		}

		AVornicPlacementActor* Place(const FString& Path, const FTransform& At = FTransform(FVector(400.0, 0.0, 100.0)))
		{
			AVornicPlacementActor* Actor = AVornicPlacementActor::Spawn(World.GameState, Path, At, false, true);
			if (Actor)
			{
				// The player's scene building takes the box as its target without carrying it.
				FVornicSetTargetInfo Info;
				Info.bEnableSceneBuild = true;
				Player->SetSceneBuildTarget(Actor, Info);
			}
			return Actor;
		}

		AVornicTransformNode* Target() const
		{
			const AVornicDesktopCharacter* Walker = Player.Get();
			return Walker ? Walker->GetSceneBuildTarget() : nullptr;
		}

		// Frames until the condition holds, giving the read thread time between them.
		bool Until(const TFunction<bool()>& Condition)
		{
			return VornicTests::RunFramesUntil([&] { return Condition(); }, [&] {
				FGameThreadQueue::WaitForWork(0.002);
				FGameThreadQueue::Drain();
				World.Tick();
			});
		}

		static FLinearColor CornerColour(const AVornicPlacementActor& Actor)
		{
			UMaterialInstanceDynamic* Material = Cast<UMaterialInstanceDynamic>(Actor.CornersMeshComponent[0]->GetMaterial(0));
			return Material ? Material->K2_GetVectorParameterValue(FName(TEXT("Color"))) : FLinearColor::Black;
		}

		FPlayWorld World;
		AVornicDocumentNode* Root = nullptr;
		TWeakObjectPtr<AVornicDesktopCharacter> Player;
		ReaderTest::FTempDir Folder;
	};
}

TEST_F(PlacementActor, TheModelIsHeldFartherForBigModelsButNeverThroughAWall)
{
	AVornicPlacementActor* Actor = Place(TEXT("/nowhere/stool.vrsim"));
	ASSERT_NE(Actor, nullptr);
	struct FCase
	{
		FVector HalfExtent;
		float Requested;
		float Expected;
	};
	// Small models sit at the requested distance (250 without one); the upper bound is the larger
	// of 500 and the request.
	for (const FCase& Case : {FCase{FVector(10.0), 0.0f, 250.0f}, FCase{FVector(10.0), 600.0f, 600.0f}, FCase{FVector(100.0, 100.0, 0.0), 0.0f, 500.0f},
			 FCase{FVector(40.0, 30.0, 0.0), 0.0f, 250.0f}})
	{
		Actor->RequestedDistance = Case.Requested;
		float Distance = -1.0f;
		IVornicCharacterInterface* Character = nullptr;
		ASSERT_TRUE(Actor->GetSizedSpawnDistance(Case.HalfExtent, Distance, &Character));
		EXPECT_NEAR(Distance, Case.Expected, 1e-3) << TCHAR_TO_UTF8(*Case.HalfExtent.ToString());
		EXPECT_EQ(Character, Cast<IVornicCharacterInterface>(Player.Get()));
	}

	// A wall 300 units in front of the player: 300 - 50, within [250, 500].
	Actor->RequestedDistance = 0.0f;
	FCharacterMoveTransformInfo Move;
	ASSERT_TRUE(Player->GetMoveTransformInfo(Move, 0));
	AActor* Wall = World.GetWorld()->SpawnActor<AActor>();
	UBoxComponent* Slab = NewObject<UBoxComponent>(Wall, TEXT("Slab"));
	Wall->SetRootComponent(Slab);
	Slab->SetBoxExtent(FVector(0.5, 500.0, 500.0));
	Slab->SetCollisionEnabled(ECollisionEnabled::QueryOnly);
	Slab->SetCollisionObjectType(ECC_WorldStatic);
	Slab->SetCollisionResponseToAllChannels(ECR_Block);
	Slab->RegisterComponent();
	Wall->SetActorLocation(Move.MovePosition + Move.MoveDirection.GetSafeNormal() * 300.5);
	float Distance = -1.0f;
	ASSERT_TRUE(Actor->GetSizedSpawnDistance(FVector(100.0, 100.0, 0.0), Distance, nullptr));
	EXPECT_NEAR(Distance, 250.0f, 1e-3);

	// Not the player's target: nothing is asked and the distance stays.
	Player->SetSceneBuildTarget(Root, FVornicSetTargetInfo());
	Distance = 7.0f;
	EXPECT_FALSE(Actor->GetSizedSpawnDistance(FVector(10.0), Distance, nullptr));
	EXPECT_EQ(Distance, 7.0f);
	Actor->ReplaceTarget(nullptr, -1.0f);
	EXPECT_EQ(Target(), Root);
}

TEST_F(PlacementActor, ThePackageSizesTheBoxAndTheColumnShowsDownloadThenRead)
{
	AVornicPlacementActor* Actor = Place(TEXT("/nowhere/stool.vrsim"));
	ASSERT_NE(Actor, nullptr);
	ASSERT_EQ(Actor->CornersMeshComponent.Num(), 8);
	EXPECT_NEAR(Actor->PlacementMeshComponent->GetRelativeScale3D().X, 0.15, 1e-6);

	TSharedPtr<FVRPackageCache> Cache = MakeShared<FVRPackageCache>();
	Cache->MetaData = MakeShared<FVRPackageMetaData>();
	Cache->MetaData->BoundingBox = FBox(FVector(0.0), FVector(2.0, 1.0, 0.5));
	Actor->OnReqeustUpdate(Cache, 0);
	EXPECT_TRUE(Actor->PlacementMeshComponent->GetRelativeScale3D().Equals(FVector(1.0, 0.5, 0.25), 1e-6));
	EXPECT_EQ(Actor->BoundsKnown, 1.0f);
	EXPECT_TRUE(Actor->ServerBounds.IsValid);
	// Corners grow with the box's smallest side.
	EXPECT_NEAR(Actor->CornersMeshComponent[3]->GetComponentScale().X, 80.0 * 0.25, 1e-4);
	EXPECT_EQ(Target(), Actor);

	struct FStep
	{
		bool bDownload;
		int32 Percent;
		int32 Shown;
	};
	for (const FStep& Step : {FStep{true, 40, 34}, FStep{false, 60, 94}})
	{
		if (Step.bDownload)
		{
			Actor->OnReqeustUpdate(Cache, Step.Percent);
		}
		else
		{
			FVornicReadOperation Operation;
			Operation.ProgressPercent = Step.Percent;
			Actor->OnReadProgress(&Operation);
		}
		const double Height = Step.Shown / 100.0 + 0.01;
		ASSERT_NE(Actor->ProgressMeshComponent, nullptr);
		EXPECT_NEAR(Actor->ProgressMeshComponent->GetRelativeScale3D().Z, 2.0 * Height, 1e-5) << Step.Percent;
		EXPECT_NEAR(Actor->ProgressMeshComponent->GetRelativeLocation().Z, -100.0 + 100.0 * Height, 1e-4) << Step.Percent;
	}
	// Without a download, reading fills the whole column.
	Actor->DownloadProgress = 0;
	FVornicReadOperation Operation;
	Operation.ProgressPercent = 60;
	Actor->OnReadProgress(&Operation);
	EXPECT_NEAR(Actor->ProgressMeshComponent->GetRelativeScale3D().Z, 2.0 * 0.61, 1e-5);

	// Highlighting turns the corners yellow, clearing it white; collision switches leave the box.
	Actor->SetNodeHighlight(2, false, false);
	EXPECT_EQ(CornerColour(*Actor), FLinearColor(1.0f, 1.0f, 0.0f, 1.0f));
	Actor->SetNodeHighlight(0, false, false);
	EXPECT_EQ(CornerColour(*Actor), FLinearColor(1.0f, 1.0f, 1.0f, 1.0f));
	Actor->SetNodeCollisionEnabled(false);
	EXPECT_EQ(Actor->PlacementMeshComponent->GetCollisionEnabled(), ECollisionEnabled::QueryOnly);
}

TEST_F(PlacementActor, AReadModelIsFittedIntoTheBoxAndHandedToThePlayer)
{
	const fs::path Scene = Folder.Path / "stool.vrsim";
	ASSERT_TRUE(ReaderTest::EncodeDocument(Triangle, Scene));
	const FTransform At(FRotator(0.0, 90.0, 0.0).Quaternion(), FVector(400.0, 50.0, 100.0));
	TWeakObjectPtr<AVornicPlacementActor> Actor = Place(F(Scene), At);
	ASSERT_TRUE(Actor.IsValid());
	const FVector BoxCentre = Actor->GetOverallBoundingBox().GetCenter();
	TWeakObjectPtr<AVornicDocumentNode> Model = Actor->TheDocument;
	Actor->Start();
	ASSERT_TRUE(Until([&] { return !Actor.IsValid() || Actor->IsActorBeingDestroyed(); }));
	ASSERT_TRUE(Model.IsValid());
	EXPECT_EQ(Model->GetServerDocState(), EVornicDocumentNodeState::eLoaded);

	// The model's contents are centred in the box, turned as the box, under the scene root.
	const FBox Contents = Model->GetOverallBoundingBox();
	ASSERT_TRUE(Contents.IsValid);
	EXPECT_TRUE(Contents.GetCenter().Equals(BoxCentre, 1e-3)) << TCHAR_TO_UTF8(*Contents.GetCenter().ToString());
	EXPECT_NEAR(Model->GetActorRotation().Yaw, 90.0, 1e-3);
	EXPECT_EQ(Model->GetParentNode(), Root);
	// It is grabbable and the player now moves it.
	EXPECT_EQ(Model->GetNodeAttributeFromCategory(TEXT(""), TEXT("Grabable")), TEXT("true"));
	EXPECT_TRUE(Cast<UVornicActionGrabComponent>(Model->GetInteractionComponent(TriggerChannel::Channel0)));
	EXPECT_EQ(Target(), Model.Get());
}

TEST_F(PlacementActor, AFailedPlacementGoesAndClearsThePlayersTarget)
{
	// Refused without an owner that has authority.
	EXPECT_EQ(AVornicPlacementActor::Spawn(nullptr, TEXT("/x.vrsim"), FTransform::Identity, false, true), nullptr);

	// A file that is no document fails its read; a request without a package fails at once.
	const fs::path Garbage = Folder.Path / "garbage.vrsim";
	ReaderTest::WriteBytes(Garbage, "not a document");
	TWeakObjectPtr<AVornicPlacementActor> Unreadable = Place(F(Garbage));
	ASSERT_TRUE(Unreadable.IsValid());
	Unreadable->Start();
	EXPECT_TRUE(Until([&] { return !Unreadable.IsValid() || Unreadable->IsActorBeingDestroyed(); }));
	EXPECT_EQ(Target(), nullptr);

	TWeakObjectPtr<AVornicPlacementActor> Unfetched = Place(TEXT("/nowhere/stool.vrsim"));
	ASSERT_TRUE(Unfetched.IsValid());
	Unfetched->OnReqeustUpdate(nullptr, -1);
	EXPECT_TRUE(!Unfetched.IsValid() || Unfetched->IsActorBeingDestroyed());
	EXPECT_EQ(Target(), nullptr);
}

// A placeholder whose model cannot come goes on a listen host and a dedicated server as it does
// alone.
TEST(PlacementActorNetModes, AFailedPlacementGoesInEveryNetMode)
{
	for (const ENetMode Mode : {NM_Standalone, NM_ListenServer, NM_DedicatedServer})
	{
		SCOPED_TRACE(int(Mode));
		FPlayWorld World(FPlayOptions{Mode});
		World.GameState->GetSceneManager()->SetTheScene(World.MakeMainDocument());
		TWeakObjectPtr<AVornicPlacementActor> Unfetched = AVornicPlacementActor::Spawn(World.GameState, TEXT("/nowhere/stool.vrsim"), FTransform::Identity, false, true);
		ASSERT_TRUE(Unfetched.IsValid());
		Unfetched->OnReqeustUpdate(nullptr, -1);
		EXPECT_TRUE(!Unfetched.IsValid() || Unfetched->IsActorBeingDestroyed());
	}
}

// On a host the model is shown and handed to the player once every player has it, fitted into the
// box; a placeholder that goes because its model failed hands nothing over.
TEST(PlacementActorNetModes, AHostHandsTheModelOverOnceEveryPlayerHasItUnlessTheModelFailed)
{
	FPlayWorld World(FPlayOptions{NM_ListenServer});
	World.GameState->GetSceneManager()->SetTheScene(World.MakeMainDocument());
	AVornicDesktopCharacter* Walker = World.GetWorld()->SpawnActor<AVornicDesktopCharacter>();
	AVornicController* Host = World.AddLocalPlayer(TEXT(""));
	ASSERT_NE(Host, nullptr);
	Host->Possess(Walker);
	ReaderTest::FTempDir Folder;
	const fs::path Scene = Folder.Path / "stool.vrsim";
	ASSERT_TRUE(ReaderTest::EncodeDocument(Triangle, Scene));
	const auto Place = [&](const FString& Path) {
		AVornicPlacementActor* Actor = AVornicPlacementActor::Spawn(World.GameState, Path, FTransform(FVector(400.0, 0.0, 100.0)), false, true);
		if (Actor)
		{
			FVornicSetTargetInfo Info;
			Info.bEnableSceneBuild = true;
			Walker->SetSceneBuildTarget(Actor, Info);
			Actor->Start();
		}
		return TWeakObjectPtr<AVornicPlacementActor>(Actor);
	};
	const auto Gone = [&](const TWeakObjectPtr<AVornicPlacementActor>& Actor) {
		return VornicTests::RunFramesUntil([&] { return !Actor.IsValid() || Actor->IsActorBeingDestroyed(); }, [&] {
			FGameThreadQueue::WaitForWork(0.002);
			FGameThreadQueue::Drain();
			World.Tick();
		});
	};

	TWeakObjectPtr<AVornicPlacementActor> Placing = Place(F(Scene));
	ASSERT_TRUE(Placing.IsValid());
	TWeakObjectPtr<AVornicDocumentNode> Model = Placing->TheDocument;
	const FVector BoxCentre = Placing->GetOverallBoundingBox().GetCenter();
	ASSERT_TRUE(Gone(Placing));
	ASSERT_TRUE(Model.IsValid());
	EXPECT_EQ(Model->GetServerDocState(), EVornicDocumentNodeState::eLoaded);
	EXPECT_TRUE(Model->IsViewerVisible());
	EXPECT_TRUE(Model->GetOverallBoundingBox().GetCenter().Equals(BoxCentre, 1e-3));
	EXPECT_EQ(Walker->GetSceneBuildTarget(), Model.Get());

	// A placeholder removed while its model is still read leaves the model placed in its box.
	TWeakObjectPtr<AVornicPlacementActor> Removed = Place(F(Scene));
	ASSERT_TRUE(Removed.IsValid());
	TWeakObjectPtr<AVornicDocumentNode> Unfinished = Removed->TheDocument;
	const FVector RemovedBox = Removed->GetOverallBoundingBox().GetCenter();
	ASSERT_NE(Unfinished->GetServerDocState(), EVornicDocumentNodeState::eLoaded);
	Removed->Destroy();
	ASSERT_TRUE(Unfinished.IsValid());
	EXPECT_TRUE(Unfinished->GetActorLocation().Equals(RemovedBox, 1e-3)) << TCHAR_TO_UTF8(*Unfinished->GetActorLocation().ToString());

	TWeakObjectPtr<AVornicPlacementActor> Failing = Place(F(Folder.Path / "missing.vrsim"));
	ASSERT_TRUE(Failing.IsValid());
	TWeakObjectPtr<AVornicDocumentNode> Failed = Failing->TheDocument;
	EXPECT_TRUE(Gone(Failing));
	ASSERT_TRUE(Failed.IsValid());
	EXPECT_EQ(Failed->GetServerDocState(), EVornicDocumentNodeState::eInvalid);
	EXPECT_EQ(Walker->GetSceneBuildTarget(), nullptr);
}
