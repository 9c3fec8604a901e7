// A headset user's interaction modes: switching drops armed grabs and marks the hands, measuring and
// drawing remove with the left hand, one hand steers the large scene, a measure's release marks both
// hands, a node handed over for scene building switches it on, the
// scene's release of a held node reaches the hand holding it, and a user without interaction rights
// still presses the hub menu.
#include "VRSessionFixture.h"

#include "GUI/VornicHubMenuGUIActor.h"
#include "Interaction/VornicDrawingMode.h"
#include "Interaction/VornicInteractionHandler.h"

using namespace VornicVRTests;

TEST_F(FVRSessionTest, ModeSwitchesDisarmGrabsAndMarkBothHands)
{
	AVornicVRCharacter* Character = Start(StandingScript());
	ASSERT_NE(Character, nullptr);
	AVornicVRActor* RightHand = Character->RightHandController;
	AVornicVRActor* LeftHand = Character->LeftHandController;
	ASSERT_TRUE(RightHand && LeftHand);
	UVornicInteractionHandler* Handler = Character->InteractionHandler;

	// Arming a grab is refused for ids that are no hand.
	EXPECT_FALSE(Character->SetGrabActive(0, true));
	ASSERT_TRUE(Character->SetGrabActive(Right, true));
	EXPECT_TRUE(RightHand->bIsGrabActive);

	Character->SetInteractionMode(EInteractionMode::SceneBuilding);
	EXPECT_EQ(Handler->GetInteractionModeType(), EInteractionMode::SceneBuilding);
	EXPECT_FALSE(RightHand->bIsGrabActive);
	EXPECT_TRUE(RightHand->bIsInteracting);
	EXPECT_TRUE(LeftHand->bIsInteracting);
	// The trigger belongs to scene building: neither grabs nor climbs are armed now.
	EXPECT_FALSE(Character->SetGrabActive(Left, true));
	EXPECT_FALSE(LeftHand->bIsGrabActive);
	EXPECT_FALSE(Character->SetClimbActive(Left, true));

	// Measuring: the left hand (and the desk's second pointer) remove measures.
	Character->SetInteractionMode(EInteractionMode::Measurement);
	ASSERT_EQ(Handler->GetInteractionModeType(), EInteractionMode::Measurement);
	const UVornicMeasurementMode* Measure = Cast<UVornicMeasurementMode>(Handler->GetInteractionMode());
	ASSERT_NE(Measure, nullptr);
	EXPECT_TRUE(Measure->GetDeleteIDs().Num() == 2 && Measure->GetDeleteIDs().Contains(2) && Measure->GetDeleteIDs().Contains(Left));
	EXPECT_TRUE(RightHand->bIsInteracting && LeftHand->bIsInteracting);

	Character->SetInteractionMode(EInteractionMode::Drawing);
	ASSERT_EQ(Handler->GetInteractionModeType(), EInteractionMode::Drawing);
	const UVornicDrawingMode* Drawing = Cast<UVornicDrawingMode>(Handler->GetInteractionMode());
	ASSERT_NE(Drawing, nullptr);
	EXPECT_TRUE(Drawing->GetDeleteIDs().Num() == 2 && Drawing->GetDeleteIDs().Contains(2) && Drawing->GetDeleteIDs().Contains(Left));

	// Back to the default mode, a grab can be armed again and asking twice changes nothing.
	Character->SetInteractionMode(EInteractionMode::None);
	EXPECT_EQ(Handler->GetInteractionModeType(), EInteractionMode::None);
	EXPECT_TRUE(Character->SetGrabActive(Right, true));
	Character->SetInteractionMode(EInteractionMode::None);
	EXPECT_TRUE(RightHand->bIsGrabActive);
}

TEST_F(FVRSessionTest, ANodeHandedOverForSceneBuildingSwitchesItOnOnlyWhenAsked)
{
	AVornicVRCharacter* Character = Start(StandingScript());
	ASSERT_NE(Character, nullptr);
	UVornicInteractionHandler* Handler = Character->InteractionHandler;
	int32 Id = -7;

	// Without the request the target is ignored while scene building is off.
	FVornicSetTargetInfo Info;
	Info.InteractionID = Right;
	Character->SetSceneBuildTarget(Ground.Get(), Info);
	EXPECT_FALSE(Handler->IsSceneBuildingActive());
	EXPECT_EQ(Character->GetSceneBuildTarget(Id), nullptr);
	EXPECT_EQ(Id, -7);

	Info.bEnableSceneBuild = true;
	Character->SetSceneBuildTarget(Ground.Get(), Info);
	ASSERT_TRUE(Handler->IsSceneBuildingActive());
	// The owning machine's hands follow the mode.
	EXPECT_TRUE(Character->RightHandController->bIsInteracting);
	EXPECT_TRUE(Character->LeftHandController->bIsInteracting);
	EXPECT_EQ(Character->GetSceneBuildTarget(Id), Ground.Get());
	EXPECT_EQ(Id, Handler->GetMoveTargetID());

	// Once on, a further target needs no request.
	Character->SetSceneBuildTarget(nullptr, FVornicSetTargetInfo());
	EXPECT_TRUE(Handler->IsSceneBuildingActive());
	EXPECT_EQ(Character->GetSceneBuildTarget(Id), nullptr);
}

TEST_F(FVRSessionTest, WithoutInteractionRightsAHandStillPressesTheHubMenu)
{
	AVornicVRCharacter* Character = Start(StandingScript());
	ASSERT_NE(Character, nullptr);
	AVornicVRActor* RightHand = Character->RightHandController;
	ASSERT_NE(RightHand, nullptr);
	EXPECT_TRUE(Character->CanVRInteract(Right));
	Player->Server_SetEnableInteract(false);
	Play->Tick(Frame);
	EXPECT_FALSE(Character->CanVRInteract(Right));

	// A hub menu straight along the right hand's beam.
	const FVector From = RightHand->ArcDirection->GetComponentLocation();
	const FVector Along = RightHand->ArcDirection->GetForwardVector();
	AVornicHubMenuGUIActor* Menu = Play->GetWorld()->SpawnActor<AVornicHubMenuGUIActor>();
	ASSERT_NE(Menu, nullptr);
	UBoxComponent* Box = AddBox(Menu, From + Along * 200.0, FVector(5.0, 15.0, 15.0));
	Box->SetWorldRotation(Along.Rotation());
	EXPECT_TRUE(Character->CanVRInteract(Right));
	// The left hand points elsewhere.
	EXPECT_FALSE(Character->CanVRInteract(Left));
	// Any other panel does not count.
	Menu->Destroy();
	Play->Tick(Frame);
	AActor* Wall = Play->GetWorld()->SpawnActor<AActor>();
	AddBox(Wall, From + Along * 200.0, FVector(5.0, 100.0, 100.0));
	EXPECT_FALSE(Character->CanVRInteract(Right));
}

TEST_F(FVRSessionTest, TheScenesReleaseOfAHeldNodeReachesTheHandHoldingIt)
{
	AVornicVRCharacter* Character = Start(StandingScript());
	ASSERT_NE(Character, nullptr);
	UVornicInteractionHandler* Handler = Character->InteractionHandler;
	AVornicTransformNode* Held = GrabbableNodeAt(Character->LeftHandController->GetActorLocation());
	AVornicTransformNode* Other = GrabbableNodeAt(FVector(500.0, 500.0, 50.0));
	ASSERT_TRUE(Handler->ScriptBeginGrab(Left, Held));
	// A node no hand holds changes nothing.
	Character->EndGrabInteraction(Other);
	Character->EndGrabInteraction(nullptr);
	EXPECT_TRUE(Handler->IsGrabbing(Left));
	Character->EndGrabInteraction(Held);
	EXPECT_FALSE(Handler->IsGrabbing(Left));
}

TEST_F(FVRSessionTest, OneHandSteersTheLargeSceneAndAMeasureLeavesBothHandsMarked)
{
	AVornicVRCharacter* Character = Start(StandingScript());
	ASSERT_NE(Character, nullptr);
	AVornicVRActor* RightHand = Character->RightHandController;
	AVornicVRActor* LeftHand = Character->LeftHandController;
	ASSERT_TRUE(RightHand && LeftHand);
	RunFor(0.1);

	// While the right hand steers, the left hand's trigger neither steers nor ends the steering.
	Character->SetInteractionMode(EInteractionMode::LargeNavigation);
	ASSERT_TRUE(Character->InteractionHandler->IsLargeNavModeActive());
	Character->BeginInteraction(Right);
	EXPECT_TRUE(RightHand->bIsInteracting);
	Character->BeginInteraction(Left);
	EXPECT_FALSE(LeftHand->bIsInteracting);
	Character->EndInteraction(Left);
	EXPECT_TRUE(RightHand->bIsInteracting);
	Character->EndInteraction(Right);
	EXPECT_FALSE(RightHand->bIsInteracting);

	// A measure taken with one hand marks that hand alone; its release marks both again.
	Character->SetInteractionMode(EInteractionMode::Measurement);
	ASSERT_TRUE(Character->InteractionHandler->IsMeasurementActive());
	Character->BeginInteraction(Right);
	EXPECT_TRUE(RightHand->bIsInteracting);
	EXPECT_FALSE(LeftHand->bIsInteracting);
	Character->EndInteraction(Right);
	EXPECT_TRUE(RightHand->bIsInteracting);
	EXPECT_TRUE(LeftHand->bIsInteracting);
	EXPECT_FALSE(RightHand->bIsGrabActive || LeftHand->bIsGrabActive);
}
