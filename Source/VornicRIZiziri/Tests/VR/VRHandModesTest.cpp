// A headset user laying a controller aside and picking it up again: the hand switches to the tracked
// hand and back (shown meshes, the controller's flag, the pointer origin, a grab let go on each
// switch), and the tracked fingers' capsules touch a scene node, which reaches the scene logic's hand
// events; a node attached to a hand by a socket name takes the hand that name belongs to.
#include "VRSessionFixture.h"

#include "Characters/VornicFingerCollisionOpenXR.h"
#include "Characters/VornicOpenXRHandComponent.h"
#include "Interaction/VornicInteractionHandler.h"
#include "XRScript.h"

using namespace VornicVRTests;

namespace
{
	const FTransform RightWrist(FRotator::ZeroRotator, FVector(40.0, 20.0, 120.0));

	// The headset, the right controller held until 0.5 s, then the bare right hand open until
	// 3.0 s, then the controller again.
	FXRScript ControllerHandControllerScript()
	{
		FXRScript Script;
		Script.Profiles[0] = Script.Profiles[1] = TEXT("/interaction_profiles/oculus/touch_controller");
		Script.AddHMDPose(0.0, FVector(0.0, 0.0, 170.0), FRotator::ZeroRotator);
		Script.AddControllerPose(0.0, EControllerHand::Right, ETrackingStatus::Tracked, RightWrist.GetLocation(), FRotator::ZeroRotator);
		Script.AddControllerPose(0.5, EControllerHand::Right, ETrackingStatus::NotTracked, RightWrist.GetLocation(), FRotator::ZeroRotator);
		Script.AddHandGesture(0.5, EControllerHand::Right, TEXT("open"), RightWrist);
		Script.AddHandLost(3.0, EControllerHand::Right);
		Script.AddControllerPose(3.0, EControllerHand::Right, ETrackingStatus::Tracked, RightWrist.GetLocation(), FRotator::ZeroRotator);
		return Script;
	}
}

TEST_F(FVRSessionTest, AHandSwitchesToTheTrackedHandAndBackToTheController)
{
	AVornicVRCharacter* Character = Start(ControllerHandControllerScript());
	ASSERT_NE(Character, nullptr);
	const TWeakObjectPtr<AVornicVRActor> Hand = Character->RightHandController;
	ASSERT_TRUE(Hand.IsValid());
	UVornicOpenXRHandComponent* Tracked = Hand->GetOpenXRHandComponent();
	ASSERT_NE(Tracked, nullptr);
	ASSERT_NE(Tracked->GetSkeletalMeshAsset(), nullptr);

	RunTo(0.4);
	EXPECT_FALSE(Hand->bHandTrackingEnabled);
	EXPECT_TRUE(Hand->IsControllerMeshShown());
	EXPECT_FALSE(Tracked->IsVisible());

	// The once-a-second check finds the bare hand and switches.
	RunTo(2.1);
	EXPECT_TRUE(Hand->bHandTrackingEnabled);
	EXPECT_FALSE(Hand->IsControllerMeshShown());
	EXPECT_TRUE(Tracked->IsVisible());
	EXPECT_TRUE(Player->GetHandTrackingEnabled());
	EXPECT_FALSE(Hand->bTeleporterActive);
	EXPECT_EQ(Hand->ArcDirection->GetAttachParent(), Tracked);
	// The controller mesh rides on the tracked wrist with its offset.
	const FTransform Wrist = Tracked->GetSocketTransform(TEXT("b_r_wrist"));
	const FVector Expected = (FTransform(FRotator(0.0, -90.0, 90.0), FVector(-6.0, 7.0, 0.0)) * Wrist).GetLocation();
	EXPECT_LT(FVector::Dist(Hand->ControllerMesh->GetComponentLocation(), Expected), 0.01);
	// Alone in the scene: no replica hand is made.
	EXPECT_EQ(Hand->HandComponentReplica, nullptr);

	// The controller is back: controller mode, mesh on the hand's origin again.
	RunTo(4.1);
	EXPECT_FALSE(Hand->bHandTrackingEnabled);
	EXPECT_TRUE(Hand->IsControllerMeshShown());
	EXPECT_FALSE(Tracked->IsVisible());
	EXPECT_FALSE(Player->GetHandTrackingEnabled());
	EXPECT_EQ(Hand->ControllerMesh->GetAttachParent(), Hand->VRActorOrigin);
	EXPECT_EQ(Hand->ArcDirection->GetAttachParent(), Hand->ControllerMesh);
}

TEST_F(FVRSessionTest, TrackedFingerCapsulesTouchANodeOnlyWhileTheHandIsTracked)
{
	AVornicVRCharacter* Character = Start(ControllerHandControllerScript());
	ASSERT_NE(Character, nullptr);
	// A node well away from the hand for now.
	AVornicTransformNode* Node = Play->GetWorld()->SpawnActor<AVornicTransformNode>();
	Node->SetNodeMobility(EComponentMobility::Movable);
	AddBox(Node, FVector::ZeroVector, FVector(1.0));
	Node->SetActorLocation(FVector(1000.0, 1000.0, 1000.0));
	const TWeakObjectPtr<AVornicTransformNode> WeakNode = Node;
	UVornicOpenXRHandComponent* Right = Character->RightHandController->GetOpenXRHandComponent();
	UVornicOpenXRHandComponent* Left = Character->LeftHandController->GetOpenXRHandComponent();
	ASSERT_NE(Right, nullptr);
	ASSERT_NE(Left, nullptr);

	// Sixteen capsules a hand, one finger bit each, sized by their socket.
	const TArray<UVornicFingerCollisionOpenXR*> Capsules = Right->GetHandCapsules();
	ASSERT_EQ(Capsules.Num(), 16);
	ASSERT_EQ(Left->GetHandCapsules().Num(), 16);
	EXPECT_EQ(Left->GetHandCapsules()[3]->FingerId, uint64(8));
	EXPECT_EQ(Capsules[3]->FingerId, uint64(1) << 19);
	EXPECT_EQ(Capsules[3]->GetAttachSocketName(), FName(TEXT("r_thumb_finger_tip_marker")));
	struct FSize
	{
		int32 Index;
		float HalfHeight;
	};
	for (const FSize& Size : {FSize{0, 2.0f}, FSize{3, 0.75f}, FSize{4, 1.0f}, FSize{15, 0.75f}})
	{
		EXPECT_FLOAT_EQ(Capsules[Size.Index]->GetUnscaledCapsuleRadius(), 0.75f) << Size.Index;
		EXPECT_FLOAT_EQ(Capsules[Size.Index]->GetUnscaledCapsuleHalfHeight(), Size.HalfHeight) << Size.Index;
	}

	TArray<uint64> Touching;
	int32 Left_ = 0;
	Play->GameState->OnHandEnterNode.AddLambda([&](uint64 Finger, AVornicTransformNode* Touched, AVornicController* User) {
		EXPECT_EQ(Touched, WeakNode.Get());
		EXPECT_EQ(User, Player);
		Touching.Add(Finger);
	});
	Play->GameState->OnHandLeaveNode.AddLambda([&](uint64, AVornicTransformNode*, AVornicController*) { ++Left_; });

	// While the controller holds the hand, the capsules collide with nothing.
	RunTo(0.4);
	for (const UVornicFingerCollisionOpenXR* Capsule : Capsules)
	{
		EXPECT_FALSE(Capsule->IsCollisionEnabled());
	}
	EXPECT_TRUE(Touching.IsEmpty());

	// The tracked hand: the node is put at the index fingertip, whose capsule touches it; only
	// right-hand bits do.
	RunTo(0.8);
	EXPECT_TRUE(Touching.IsEmpty());
	Node->SetActorLocation(Capsules[6]->GetComponentLocation() + FVector(0.0, 0.0, 1.2));
	RunTo(1.0);
	EXPECT_TRUE(Capsules[6]->IsCollisionEnabled());
	EXPECT_EQ(Capsules[6]->GetCollisionObjectType(), ECC_GameTraceChannel3);
	EXPECT_EQ(Capsules[6]->GetCollisionResponseToChannel(ECC_Pawn), ECR_Ignore);
	EXPECT_EQ(Capsules[6]->GetCollisionResponseToChannel(ECC_GameTraceChannel5), ECR_Overlap);
	EXPECT_TRUE(Touching.Contains(uint64(1) << 22)) << Touching.Num();
	for (const uint64 Finger : Touching)
	{
		EXPECT_GE(Finger, uint64(1) << 16);
		EXPECT_LT(Finger, uint64(1) << 32);
	}

	// The hand goes: every contact ends and nothing touches any more.
	RunTo(3.3);
	for (const UVornicFingerCollisionOpenXR* Capsule : Capsules)
	{
		EXPECT_FALSE(Capsule->IsCollisionEnabled());
	}
	EXPECT_EQ(Left_, Touching.Num());
}

TEST_F(FVRSessionTest, FingersOfBothHandsReportBothIdsAndContactsWithTheHandItselfNothing)
{
	AVornicVRCharacter* Character = Start(ControllerHandControllerScript());
	ASSERT_NE(Character, nullptr);
	UVornicOpenXRHandComponent* Right = Character->RightHandController->GetOpenXRHandComponent();
	UVornicOpenXRHandComponent* Left = Character->LeftHandController->GetOpenXRHandComponent();
	ASSERT_TRUE(Right && Left);
	struct FContact
	{
		uint64 A;
		uint64 B;
	};
	TArray<FContact> Hands;
	int32 Fingers = 0;
	Play->GameState->OnHandEnterHand.AddLambda([&](uint64 A, uint64 B, AVornicController* User) {
		EXPECT_EQ(User, Player);
		Hands.Add({A, B});
	});
	Right->OnFingerOverlapBegin.AddLambda([&](uint64, UPrimitiveComponent*) { ++Fingers; });
	const FHitResult None;
	UVornicFingerCollisionOpenXR* RightTip = Right->GetHandCapsules()[6];
	UVornicFingerCollisionOpenXR* LeftTip = Left->GetHandCapsules()[6];

	// The right index tip touches the left index tip: one hands event with both bits, no finger event.
	Right->OnOpenXRHandOverlapBegin(RightTip, Character->LeftHandController, LeftTip, 0, false, None);
	ASSERT_EQ(Hands.Num(), 1);
	EXPECT_EQ(Hands[0].A, uint64(1) << 22);
	EXPECT_EQ(Hands[0].B, uint64(1) << 6);
	EXPECT_EQ(Fingers, 0);
	// A capsule without a finger bit is no finger: nothing.
	LeftTip->FingerId = 0;
	Right->OnOpenXRHandOverlapBegin(RightTip, Character->LeftHandController, LeftTip, 0, false, None);
	EXPECT_EQ(Hands.Num(), 1);
	// The hand's own parts raise nothing; anything else is a finger contact.
	Right->OnOpenXRHandOverlapBegin(RightTip, Character->RightHandController, Character->RightHandController->ControllerMesh, 0, false, None);
	EXPECT_EQ(Fingers, 0);
	Right->OnOpenXRHandOverlapBegin(RightTip, Ground.Get(), Ground->GetRootComponent() ? Cast<UPrimitiveComponent>(Ground->GetRootComponent()) : nullptr, 0, false, None);
	EXPECT_EQ(Fingers, 1);
	EXPECT_EQ(Hands.Num(), 1);
}

TEST_F(FVRSessionTest, ANodeAttachedToAHandByItsSocketTakesTheHandTheSocketNames)
{
	AVornicVRCharacter* Character = Start(StandingScript());
	ASSERT_NE(Character, nullptr);
	RunTo(0.2);
	AVornicTransformNode* Cup = GrabbableNodeAt(FVector(40.0, 0.0, 120.0));
	const USceneComponent* Left = Character->LeftHandController->GetOpenXRHandComponent();
	const USceneComponent* Right = Character->RightHandController->GetOpenXRHandComponent();
	ASSERT_TRUE(Left && Right);

	// With hand tracking off nothing is attached.
	Player->SetHandTrackingEnabled(false);
	Cup->AttachNodeToHand(Player, TEXT("l_index"));
	EXPECT_EQ(Cup->GetBaseComponent()->GetAttachParent(), nullptr);

	Player->SetHandTrackingEnabled(true);
	struct FCase
	{
		const TCHAR* Socket;
		const USceneComponent* Hand;
	};
	for (const FCase& Case : {FCase{TEXT("l_index"), Left}, FCase{TEXT("L_Thumb"), Left}, FCase{TEXT("r_index"), Right}, FCase{TEXT("wrist_l"), Right}})
	{
		SCOPED_TRACE(TCHAR_TO_UTF8(Case.Socket));
		Cup->AttachNodeToHand(Player, FName(Case.Socket));
		EXPECT_EQ(Cup->GetBaseComponent()->GetAttachParent(), Case.Hand);
		EXPECT_EQ(Cup->GetBaseComponent()->GetAttachSocketName(), FName(Case.Socket));
		Cup->DetachNodeFromHand();
		EXPECT_EQ(Cup->GetBaseComponent()->GetAttachParent(), nullptr);
	}
}

TEST_F(FVRSessionTest, AHandThatSwitchesModeWhileItGrabsLetsGoFirst)
{
	AVornicVRCharacter* Character = Start(ControllerHandControllerScript());
	ASSERT_NE(Character, nullptr);
	AVornicVRActor* Hand = Character->RightHandController;
	ASSERT_NE(Hand, nullptr);
	UVornicInteractionHandler* Handler = Character->InteractionHandler;
	// Held by the controller, then by the tracked hand: each switch drops what the hand holds.
	const struct
	{
		double GrabAt;
		double SwitchedBy;
	} Holds[] = {{0.6, 1.9}, {2.2, 4.1}};
	for (const auto& Hold : Holds)
	{
		SCOPED_TRACE(Hold.GrabAt);
		RunTo(Hold.GrabAt);
		const bool bTrackedBefore = Hand->bHandTrackingEnabled;
		AVornicTransformNode* Node = GrabbableNodeAt(Hand->GetActorLocation());
		ASSERT_TRUE(Handler->ScriptBeginGrab(Right, Node));
		ASSERT_TRUE(Handler->IsGrabbing(Right));
		RunTo(Hold.SwitchedBy);
		EXPECT_NE(Hand->bHandTrackingEnabled, bTrackedBefore);
		EXPECT_FALSE(Handler->IsGrabbing(Right));
	}
}

TEST_F(FVRSessionTest, AHandTouchesOnlyWithOneFingerBitOfItsOwnSideAndOnlyALiveNode)
{
	AVornicVRCharacter* Character = Start(ControllerHandControllerScript());
	ASSERT_NE(Character, nullptr);
	AVornicTransformNode* Node = Play->GetWorld()->SpawnActor<AVornicTransformNode>();
	TArray<uint64> Touching;
	Play->GameState->OnHandEnterNode.AddLambda([&](uint64 Finger, AVornicTransformNode*, AVornicController*) { Touching.Add(Finger); });
	AVornicVRActor* Right = Character->RightHandController;
	AVornicVRActor* Left = Character->LeftHandController;
	ASSERT_TRUE(Right && Left);
	// No bit, two bits, a bit of the other hand's side, a bit past both sides.
	for (const uint64 Bad : {uint64(0), (uint64(1) << 20) | (uint64(1) << 21), uint64(1) << 3, uint64(1) << 40})
	{
		Right->Server_OnHandOverlapBegin_Implementation(Bad, Node);
	}
	Left->Server_OnHandOverlapBegin_Implementation(uint64(1) << 20, Node);
	EXPECT_TRUE(Touching.IsEmpty());
	Right->Server_OnHandOverlapBegin_Implementation(uint64(1) << 20, Node);
	Left->Server_OnHandOverlapBegin_Implementation(uint64(1) << 3, Node);
	EXPECT_EQ(Touching, (TArray<uint64>{uint64(1) << 20, uint64(1) << 3}));
	// A node on its way out is touched no more.
	Node->Destroy();
	Right->Server_OnHandOverlapBegin_Implementation(uint64(1) << 20, Node);
	EXPECT_EQ(Touching.Num(), 2);
}

TEST_F(FVRSessionTest, AHandIgnoresEachActorOnce)
{
	AVornicVRCharacter* Character = Start(ControllerHandControllerScript());
	ASSERT_NE(Character, nullptr);
	AVornicVRActor* Hand = Character->RightHandController;
	ASSERT_NE(Hand, nullptr);
	AActor* Model = Play->GetWorld()->SpawnActor<AVornicTransformNode>();
	const int32 Before = Hand->GetIgnoredActors().Num();
	Hand->AddNewIgnoredActor(Model);
	Hand->AddNewIgnoredActor(Model);
	EXPECT_EQ(Hand->GetIgnoredActors().Num(), Before + 1);
}

TEST_F(FVRSessionTest, ATrackedLeftHandAimsTheTeleportArcFromItsOwnJoints)
{
	FXRScript Script;
	Script.Profiles[0] = Script.Profiles[1] = TEXT("/interaction_profiles/oculus/touch_controller");
	Script.AddHMDPose(0.0, FVector(0.0, 0.0, 170.0), FRotator::ZeroRotator);
	const FTransform LeftWrist(FRotator(0.0, 30.0, 0.0), FVector(40.0, -20.0, 120.0));
	Script.AddControllerPose(0.0, EControllerHand::Left, ETrackingStatus::NotTracked, LeftWrist.GetLocation(), FRotator::ZeroRotator);
	Script.AddHandGesture(0.2, EControllerHand::Left, TEXT("open"), LeftWrist);
	AVornicVRCharacter* Character = Start(Script);
	ASSERT_NE(Character, nullptr);
	AVornicVRActor* Hand = Character->LeftHandController;
	ASSERT_NE(Hand, nullptr);
	RunTo(1.5);
	ASSERT_TRUE(Hand->IsHandTracked());
	const TArray<FTransform>& Joints = Hand->GetOpenXRHandComponent()->JointTransforms;
	ASSERT_GE(Joints.Num(), 10);
	Hand->TraceTeleportDestination();
	ASSERT_FALSE(Hand->ArcPoints.IsEmpty());
	// The arc starts at the index finger's middle joint and leaves along the wrist's forward.
	EXPECT_NEAR(FVector::Dist(Hand->ArcPoints[0], Joints[9].GetLocation()), 0.0, 1e-3);
	ASSERT_GE(Hand->ArcPoints.Num(), 2);
	const FVector Leaving = (Hand->ArcPoints[1] - Hand->ArcPoints[0]).GetSafeNormal2D();
	EXPECT_GT(FVector::DotProduct(Leaving, Joints[1].GetRotation().GetForwardVector().GetSafeNormal2D()), 0.99);
}
