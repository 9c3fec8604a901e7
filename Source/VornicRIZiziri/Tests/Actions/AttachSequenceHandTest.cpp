// The attach-sequence action driven by a finger of a tracked hand: on a scripted headset the right
// hand's index-finger capsule pulls a drawer's sequence to its end and back.
#include "../VR/VRSessionFixture.h"

#include "Actions/VornicActionAttachSequenceComponent.h"
#include "Characters/VornicFingerCollisionOpenXR.h"
#include "Characters/VornicOpenXRHandComponent.h"
#include "Components/SplineComponent.h"
#include "Data/VornicData.h"
#include "Data/VornicPackage.h"
#include "Data/VornicTransform.h"
#include "SceneNodes/VornicAnimationSequence.h"
#include "XRScript.h"

using namespace VornicVRTests;

namespace
{
	// The right hand tracked and open from the start, its wrist moving along X from 40 to 190 between
	// 1 s and 2.5 s and back to 40 by 4 s.
	FXRScript SlidingHandScript()
	{
		FXRScript Script;
		Script.Profiles[0] = Script.Profiles[1] = TEXT("/interaction_profiles/oculus/touch_controller");
		Script.AddHMDPose(0.0, FVector(0.0, 0.0, 170.0), FRotator::ZeroRotator);
		Script.AddControllerPose(0.0, EControllerHand::Left, ETrackingStatus::Tracked, FVector(30.0, -20.0, 120.0), FRotator::ZeroRotator);
		Script.AddControllerPose(0.0, EControllerHand::Right, ETrackingStatus::NotTracked, FVector(40.0, 20.0, 120.0), FRotator::ZeroRotator);
		const double Times[] = {0.0, 1.0, 1.5, 2.0, 2.5, 3.0, 3.5, 4.0};
		const double Xs[] = {40.0, 40.0, 90.0, 140.0, 190.0, 140.0, 90.0, 40.0};
		for (int32 Index = 0; Index < 8; ++Index)
		{
			Script.AddHandGesture(Times[Index], EControllerHand::Right, TEXT("open"), FTransform(FVector(Xs[Index], 20.0, 120.0)));
		}
		return Script;
	}

	struct FDrawer
	{
		AVornicTransformNode* Node = nullptr;
		AVornicAnimationSequence* Pull = nullptr;
	};

	// A drawer with its own document transform under a room node; the sequence slides it 100 along X
	// over 10 frames.
	FDrawer MakeDrawer(UWorld* World, AVornicViewerGameState* GameState)
	{
		UVornicData* Data = GameState->GetVornicData();
		UVornicPackage* Package = Data->GetPackage(UVornicData::MainPackageID);
		if (!Package)
		{
			Package = Data->AddPackage(UVornicData::MainPackageID);
		}
		EXPECT_NE(Package, nullptr);
		if (!Package)
		{
			return {};
		}
		AVornicTransformNode* Room = World->SpawnActor<AVornicTransformNode>();
		Room->SetNodeMobility(EComponentMobility::Movable);
		AVornicTransformNode* Drawer = World->SpawnActor<AVornicTransformNode>();
		Drawer->SetEntityGuid(FVornicGUID::Generate(UVornicData::MainPackageID));
		Drawer->SetNodeMobility(EComponentMobility::Movable);
		Drawer->SetParentNode(Room, TEXT("KeepRelative"));
		Package->AddEntity(FVornicEntityRef(Drawer));
		auto Record = MakeShared<FVornicTransform>();
		Record->SetEntityGuid(FVornicGUID::Generate(UVornicData::MainPackageID));
		Package->AddBasicEntity(Record);
		Drawer->SetVornicTransform(Record);
		Record->SetTransform(FTransform(FVector(60.0, 0.0, 100.0)), true, false, false);
		AVornicAnimationSequence* Pull = World->SpawnActor<AVornicAnimationSequence>();
		Pull->SetEntityGuid(FVornicGUID::Generate(UVornicData::MainPackageID));
		Pull->GameState = GameState;
		Pull->SetFullRange(0, 10);
		Pull->SetPlayRange(0.0f, 10.0f);
		for (const auto& [Frame, X] : {TPair<int32, double>(0, 60.0), TPair<int32, double>(10, 160.0)})
		{
			FVornicTransformKeyFrame Key;
			Key.Frame = Frame;
			Key.Matrix = FTransform(FVector(X, 0.0, 100.0)).ToMatrixWithScale();
			Pull->AddTransformKeyFrame(Record->GetEntityGuid(), Key);
		}
		Package->AddSequence(Pull);
		return {Drawer, Pull};
	}
}

TEST_F(FVRSessionTest, AFingerPullsAnAttachedSequenceToItsEndAndBack)
{
	AVornicVRCharacter* Character = Start(SlidingHandScript());
	ASSERT_NE(Character, nullptr);
	RunTo(0.5);
	AVornicVRActor* Hand = Character->RightHandController;
	ASSERT_NE(Hand, nullptr);
	UVornicOpenXRHandComponent* Tracked = Hand->GetOpenXRHandComponent();
	ASSERT_NE(Tracked, nullptr);
	ASSERT_EQ(Tracked->GetHandCapsules().Num(), 16);

	const FDrawer Made = MakeDrawer(Play->GetWorld(), Play->GameState);
	ASSERT_NE(Made.Node, nullptr);
	AVornicTransformNode* Drawer = Made.Node;
	AVornicAnimationSequence* Pull = Made.Pull;

	// Bone 17 of a right hand is its capsule 1; a bone beyond the capsules picks nothing.
	Drawer->SetAttachSequenceToHand(17, Hand, Pull, Character);
	UVornicActionAttachSequenceComponent* Action = Drawer->GetAttachSequenceComponent();
	ASSERT_NE(Action, nullptr);
	const TWeakObjectPtr<UVornicActionAttachSequenceComponent> WeakAction = Action;
	EXPECT_TRUE(Action->RepProperties.isAttachedSeq);
	EXPECT_EQ(Action->GetFingerCollision(), Tracked->GetHandCapsules()[1]);
	const FVector Finger = Tracked->GetHandCapsules()[1]->GetComponentLocation();
	EXPECT_TRUE(Action->RepProperties.RelativeAttachLocation.Equals(Finger - FVector(60.0, 0.0, 100.0), 1e-3));

	// The finger goes 150 forward: the drawer follows to the sequence's end and stays there.
	RunTo(2.6);
	ASSERT_TRUE(WeakAction.IsValid());
	EXPECT_GT(Action->GetCurvePoints().Num(), 1);
	EXPECT_NEAR(Pull->GetCurrentFrame(), 10.0f, 0.05);
	EXPECT_NEAR(Drawer->GetActorLocation().X, 160.0, 0.5);
	// And back: to the start.
	RunTo(4.1);
	EXPECT_NEAR(Pull->GetCurrentFrame(), 0.0f, 0.05);
	EXPECT_NEAR(Drawer->GetActorLocation().X, 60.0, 0.5);
	// A finger at rest sends no more seeks.
	int32 Seeks = 0;
	const FDelegateHandle Counting = Pull->OnFrameChanged.AddLambda([&Seeks](double) { ++Seeks; });
	RunTo(4.6);
	Pull->OnFrameChanged.Remove(Counting);
	EXPECT_EQ(Seeks, 0);

	// Detached, the finger moves nothing; a bone no capsule has picks no finger.
	Drawer->DetachNodeSequence();
	EXPECT_FALSE(Action->RepProperties.isAttachedSeq);
	AVornicTransformNode* Lid = Play->GetWorld()->SpawnActor<AVornicTransformNode>();
	Lid->SetNodeMobility(EComponentMobility::Movable);
	Lid->SetAttachSequenceToHand(40, Hand, Pull, Character);
	ASSERT_NE(Lid->GetAttachSequenceComponent(), nullptr);
	EXPECT_EQ(Lid->GetAttachSequenceComponent()->GetFingerCollision(), nullptr);
}

namespace
{
	class FAttachSequenceHostRoom : public FHeadsetRoomTest
	{
	protected:
		// The room's machines share one engine clock but no game frame of their own, so the script's
		// time is moved on with each tick here.
		void RunTo(double Seconds)
		{
			constexpr float Step = 1.0f / 60.0f;
			while (System->GetTime() < Seconds - 1e-6)
			{
				System->AdvanceTime(Step);
				Session->Tick(Step);
			}
		}
	};
}

// The host of a room wears the headset: its own tracked finger drives the sequence on the host,
// which no client would do for it.
TEST_F(FAttachSequenceHostRoom, AListenHostsOwnFingerPullsTheSequence)
{
	OpenHeadsetRoom(SlidingHandScript(), 1);
	ASSERT_FALSE(HasFatalFailure());
	AVornicVROculusCharacter* Pawn = Host->SpawnActor<AVornicVROculusCharacter>(FVector(0.0, 0.0, 100.0), FRotator::ZeroRotator);
	ASSERT_NE(Pawn, nullptr);
	HostPlayer->Possess(Pawn);
	const TWeakObjectPtr<AVornicVROculusCharacter> Wearer = Pawn;
	UVornicOpenXRHandComponent* Tracked = nullptr;
	ASSERT_TRUE(Session->TickUntil([&] {
		AVornicVRActor* Hand = Wearer.IsValid() ? Wearer->RightHandController : nullptr;
		Tracked = Hand ? Hand->GetOpenXRHandComponent() : nullptr;
		return Tracked && Tracked->GetHandCapsules().Num() == 16;
	}, 240));
	AVornicVRActor* Hand = Wearer->RightHandController;
	ASSERT_TRUE(Hand->IsLocallyControlled());
	RunTo(0.5);

	const FDrawer Made = MakeDrawer(Host, GameState);
	ASSERT_NE(Made.Node, nullptr);
	Made.Node->SetAttachSequenceToHand(17, Hand, Made.Pull, Wearer.Get());
	UVornicActionAttachSequenceComponent* Action = Made.Node->GetAttachSequenceComponent();
	ASSERT_NE(Action, nullptr);
	EXPECT_EQ(Action->GetFingerCollision(), Tracked->GetHandCapsules()[1]);
	RunTo(2.6);
	EXPECT_NEAR(Made.Pull->GetCurrentFrame(), 10.0f, 0.05);
	EXPECT_NEAR(Made.Node->GetActorLocation().X, 160.0, 0.5);
}
