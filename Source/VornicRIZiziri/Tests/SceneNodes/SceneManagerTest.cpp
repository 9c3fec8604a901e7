// The scene manager's scene-wide answers: the lights' power factor applied relative to the one
// before, where a node's top-most ancestor below the root is, scene-building hiding decided by the
// nearest hidden ancestor, a 360 start without cameras and the count of active panels.
#include "NodeTestWorld.h"

#include "Components/PointLightComponent.h"
#include "GUI/VornicGUIActor.h"
#include "Managers/VornicViewerSceneManager.h"
#include "SceneNodes/VornicLight.h"
#include "SceneNodes/VornicLightSourceNode.h"
#include "SceneNodes/VornicVRCamera.h"
#include "Tools/VornicSceneCapture2D.h"
#include "UObject/UnrealType.h"

using namespace VornicNodeTests;

namespace
{
	class SceneManager : public FNodeTest
	{
	protected:
		void SetUp() override
		{
			FNodeTest::SetUp();
			Manager = World->GameState->GetSceneManager();
			Manager->SetTheScene(Root);
		}
		UVornicViewerSceneManager* Manager = nullptr;
	};
}

TEST_F(SceneManager, TheLightsFactorScalesEveryLightRelativeToTheFactorBefore)
{
	TSharedPtr<FVornicLight> Record = MakeShared<FVornicLight>();
	UPointLightComponent* Bulb = NewObject<UPointLightComponent>(World->GameState);
	Bulb->Intensity = 8.0f;
	Record->SetLight(Bulb);
	AVornicTransformNode* Group = Spawn(TEXT("Group"), Root);
	AVornicLightSourceNode* Lamp = Spawn<AVornicLightSourceNode>(TEXT("Lamp"), Group);
	Lamp->SetLight(Record);
	const auto Intensity = [&] { return Record->GetLight(Lamp)->Intensity; };

	struct FStep
	{
		float Factor;
		bool bApply;
		float Kept;
		float Shown;
	};
	// Clamped to 2; the same factor twice changes nothing; an unapplied factor is kept, and the
	// next applied one is relative to the factor the lights show, so lights and factor agree.
	for (const FStep& Step : {FStep{5.0f, true, 2.0f, 16.0f}, FStep{2.0f, true, 2.0f, 16.0f}, FStep{1.0f, true, 1.0f, 8.0f},
			 FStep{0.5f, false, 0.5f, 8.0f}, FStep{1.0f, true, 1.0f, 8.0f}, FStep{0.0f, true, 0.001f, 0.008f}})
	{
		Manager->SetSceneLightsPowerFactor(Step.Factor, Step.bApply);
		EXPECT_FLOAT_EQ(Manager->SceneLightsPowerFactor, Step.Kept) << Step.Factor;
		EXPECT_NEAR(Intensity(), Step.Shown, 1e-4) << Step.Factor;
	}
	// The replicated factor is applied at once.
	Manager->SetReplicatedSceneLightsPowerFactor(1.0f);
	EXPECT_NEAR(Intensity(), 8.0f, 1e-3);
	// Without a scene nothing is lit by the factor; once the scene is back, the lights follow.
	Manager->SetTheScene(nullptr);
	Manager->SetSceneLightsPowerFactor(0.5f, true);
	Manager->SetTheScene(Root);
	Manager->SetSceneLightsPowerFactor(2.0f, true);
	EXPECT_NEAR(Intensity(), 16.0f, 1e-3);
}

TEST_F(SceneManager, NodeRootsAndSceneBuildingHidingFollowTheAncestors)
{
	AVornicTransformNode* Top = Spawn(TEXT("Top"), Root);
	AVornicTransformNode* Middle = Spawn(TEXT("Middle"), Top);
	AVornicTransformNode* Leaf = Spawn(TEXT("Leaf"), Middle);
	AVornicTransformNode* Loose = Spawn(TEXT("Loose"));
	EXPECT_EQ(Manager->GetNodeRoot(Leaf), Top);
	EXPECT_EQ(Manager->GetNodeRoot(Top), Top);
	EXPECT_EQ(Manager->GetNodeRoot(Loose), Loose);

	EXPECT_FALSE(Manager->IsSceneBuildingHidden(Leaf));
	Manager->SetSceneBuildingHidden(Top, true);
	Top->SetViewerVisibility(false, false, false);
	EXPECT_TRUE(Manager->IsSceneBuildingHidden(Leaf));
	Top->SetViewerVisibility(true, false, false);
	EXPECT_FALSE(Manager->IsSceneBuildingHidden(Leaf));
	// The nearest listed ancestor answers, not the farther one.
	Manager->SetSceneBuildingHidden(Middle, true);
	Middle->SetViewerVisibility(false, false, false);
	Top->SetViewerVisibility(true, false, false);
	EXPECT_TRUE(Manager->IsSceneBuildingHidden(Leaf));
	Manager->SetSceneBuildingHidden(Middle, false);
	EXPECT_FALSE(Manager->IsSceneBuildingHidden(Leaf));
}

TEST_F(SceneManager, A360StartWithoutCamerasChangesNothing)
{
	Manager->Load360StartCamera();
	EXPECT_EQ(Manager->GetActiveVRCamera(), nullptr);
}

TEST_F(SceneManager, PanelsCountTheirActivationsOnceAndTakeThemBackWhenTheyEnd)
{
	AVornicGUIActor* Menu = World->GetWorld()->SpawnActor<AVornicGUIActor>();
	TWeakObjectPtr<AVornicGUIActor> Board = World->GetWorld()->SpawnActor<AVornicGUIActor>();
	ASSERT_TRUE(Menu && Board.IsValid());
	EXPECT_FALSE(Manager->HasActiveGUIActor());
	// Activating twice counts once; two active panels, one deactivated, still route input.
	Menu->ActivateGUI();
	Menu->ActivateGUI();
	Board->ActivateGUI();
	EXPECT_EQ(Manager->GetActiveGUIActorCount(), 2);
	Menu->DeactivateGUI();
	Menu->DeactivateGUI();
	EXPECT_TRUE(Manager->HasActiveGUIActor());
	// A panel that ends play while active takes its activation back.
	Board->Destroy();
	World->Tick();
	EXPECT_FALSE(Board.IsValid());
	EXPECT_EQ(Manager->GetActiveGUIActorCount(), 0);
	// The count never goes below zero, so the next activation makes it active again.
	Manager->OnDeactivateGUIActor(Menu);
	EXPECT_FALSE(Manager->HasActiveGUIActor());
	Menu->ActivateGUI();
	EXPECT_TRUE(Manager->HasActiveGUIActor());
}

// The capture actor is the scene capture class found by its path; without that class nothing is
// spawned, and the captures then do nothing.
TEST_F(SceneManager, TheCaptureIsTheClassFoundAtItsPathAndNothingWithoutIt)
{
	FProperty* ClassProperty = UVornicViewerSceneManager::StaticClass()->FindPropertyByName(TEXT("SceneCaptureClass"));
	ASSERT_NE(ClassProperty, nullptr);
	UClass*& Class = *ClassProperty->ContainerPtrToValuePtr<UClass*>(Manager);
	ASSERT_NE(Class, nullptr);
	EXPECT_TRUE(Class->IsChildOf(AVornicSceneCapture2D::StaticClass()));

	UVornicViewerSceneManager* Bare = NewObject<UVornicViewerSceneManager>(World->GameState);
	*ClassProperty->ContainerPtrToValuePtr<UClass*>(Bare) = nullptr;
	Bare->SetupSceneManager();
	EXPECT_EQ(Bare->GetSceneCapture(), nullptr);
	Manager->SetupSceneManager();
	ASSERT_NE(Manager->GetSceneCapture(), nullptr);
	EXPECT_EQ(Manager->GetSceneCapture()->GetClass(), Class);
}

TEST_F(SceneManager, TheRootsChildrenAreAppendedAndEveryViewpointMovesByTheSameWorldDelta)
{
	AVornicTransformNode* First = Spawn(TEXT("First"), Root);
	AVornicTransformNode* Second = Spawn(TEXT("Second"), Root);
	Spawn(TEXT("Grandchild"), First);
	// The list is appended to, not replaced, and holds only the root's direct children.
	TArray<TWeakObjectPtr<AVornicTransformNode>> Listed{TWeakObjectPtr<AVornicTransformNode>(Root)};
	Manager->ListSceneChildren(Listed);
	ASSERT_EQ(Listed.Num(), 3);
	EXPECT_EQ(Listed[0].Get(), Root);
	EXPECT_EQ(Listed[1].Get(), First);
	EXPECT_EQ(Listed[2].Get(), Second);

	// The rotation turns each camera in world space, the translation is added unrotated and the
	// scales multiply per axis.
	AVornicVRCamera* Lens = Spawn<AVornicVRCamera>(TEXT("Lens"));
	Lens->SetNodeMobility(EComponentMobility::Movable);
	Lens->SetActorTransform(FTransform(FRotator(0.0, 30.0, 0.0), FVector(100.0, 0.0, 0.0), FVector(2.0, 1.0, 1.0)));
	ASSERT_TRUE(Manager->GetVRCameras().Contains(Lens));
	Manager->TransformVRCameras(FTransform(FRotator(0.0, 90.0, 0.0), FVector(0.0, 10.0, 5.0), FVector(1.0, 3.0, 1.0)));
	const FTransform Moved = Lens->GetActorTransform();
	EXPECT_TRUE(Moved.GetLocation().Equals(FVector(100.0, 10.0, 5.0), 1e-3)) << TCHAR_TO_UTF8(*Moved.GetLocation().ToString());
	EXPECT_NEAR(Moved.Rotator().Yaw, 120.0, 1e-3);
	EXPECT_TRUE(Moved.GetScale3D().Equals(FVector(2.0, 3.0, 1.0), 1e-4)) << TCHAR_TO_UTF8(*Moved.GetScale3D().ToString());
}
