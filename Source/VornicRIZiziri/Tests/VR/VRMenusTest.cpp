// The headset user's hub and search menus, the placement preview, being attached to a node, the
// controller placing the headset pawn, and the avatar hand models taken over from the player state.
#include "VRSessionFixture.h"

#include "Characters/VornicPlayerState.h"
#include "Data/VornicData.h"
#include "Data/VornicPackage.h"
#include "GUI/VornicHUD.h"
#include "GUI/VornicHubMenuGUIActor.h"
#include "SceneNodes/VornicAnimationSequence.h"

using namespace VornicVRTests;

TEST_F(FVRSessionTest, TheHubMenuOpensBelowTheViewStaysAndOpensTheSearchPanel)
{
	AVornicVRCharacter* Character = Start(StandingScript());
	ASSERT_NE(Character, nullptr);
	// The headset shell goes on the hub menu in the VR modes.
	ASSERT_NE(Cast<AVornicHUD>(Player->GetHUD()), nullptr);
	Cast<AVornicHUD>(Player->GetHUD())->ShowWidget(ENavigationMode::eVR);
	EXPECT_EQ(Character->GetHubMenu(), nullptr);
	// Without a menu the preview looks where the user looks.
	FVector View;
	FRotator ViewRotation;
	Character->GetView(View, ViewRotation);
	EXPECT_TRUE(Character->GetPreviewTransform().GetLocation().Equals(View, 1e-3));
	EXPECT_NEAR(Character->GetPreviewTransform().Rotator().Yaw, ViewRotation.Yaw, 1e-3);

	// An aiming hand stops aiming when the menu opens.
	Character->BeginTeleportVR(AVornicVRCharacter::RightHandId);
	ASSERT_TRUE(Character->RightHandController->bTeleporterActive);
	Character->ToggleHubMenu();
	const TWeakObjectPtr<AVornicHubMenuGUIActor> Menu = Character->GetHubMenu();
	ASSERT_TRUE(Menu.IsValid());
	EXPECT_FALSE(Character->RightHandController->bTeleporterActive);
	EXPECT_TRUE(Menu->IsMenuShown());
	EXPECT_TRUE(Menu->bGUIActive);
	EXPECT_EQ(Menu->GetOwner(), Player);

	// The shell's menu opens 110 ahead of and 35 below the view, tilted back a little; then, like every
	// shown hub menu, it eases to 120 from a point 45 below the view, pitched 25 degrees.
	const FVector Opened = Menu->GetActorLocation();
	EXPECT_TRUE(Opened.Equals(View + 110.0 * FRotator(0.0, ViewRotation.Yaw, 0.0).Vector() - FVector(0.0, 0.0, 35.0), 1e-3));
	EXPECT_NEAR(Menu->GetActorRotation().Pitch, 0.3 * FMath::RadiansToDegrees(FMath::Atan2(35.0, 110.0)), 1e-3);
	RunFor(3.0);
	EXPECT_FALSE(Menu->GetActorLocation().Equals(Opened, 1.0));
	EXPECT_NEAR(FVector::Dist(Menu->GetActorLocation(), View - FVector(0.0, 0.0, 45.0)), 120.0, 1.0);
	EXPECT_NEAR(Menu->GetActorRotation().Pitch, 25.0, 1e-3);
	// The preview turns towards the menu, 30 degrees past it (a menu off to the side: the panel no
	// longer blocks the pawn, so the user stands right above the spot it opened at).
	Menu->SetActorLocation(View + FVector(100.0, 60.0, -45.0));
	FVector Flat = Menu->GetActorLocation() - View;
	Flat.Z = 0.0;
	EXPECT_NEAR(FRotator::NormalizeAxis(Character->GetPreviewTransform().Rotator().Yaw - (Flat.Rotation().Yaw + 30.0)), 0.0, 1e-3);

	// A panel put elsewhere (as a drag leaves it) eases back along its direction to 120 away.
	Character->GetView(View, ViewRotation);
	const FVector Moved = View + FVector(60.0, 0.0, -45.0);
	Menu->SetActorLocation(Moved);
	RunFor(3.0);
	EXPECT_NEAR(FVector::Dist(Menu->GetActorLocation(), View - FVector(0.0, 0.0, 45.0)), 120.0, 1.0);

	// Toggled off, the same menu hides: the shell folds up and the panel goes once it has.
	Character->ToggleHubMenu();
	EXPECT_FALSE(Menu->IsMenuShown());
	RunFor(0.4);
	EXPECT_FALSE(Menu->GetRootComponent()->IsVisible());
	// A search request shows it again and opens the search panel a moment later.
	Character->ShowSearchMenu();
	EXPECT_EQ(Character->GetHubMenu(), Menu.Get());
	EXPECT_TRUE(Menu->IsMenuShown());
	EXPECT_FALSE(Menu->IsSearchPanelShown());
	RunFor(0.1);
	EXPECT_TRUE(Menu->IsSearchPanelShown());

	// The menu goes with the character.
	Character->Destroy();
	Play->Tick(Frame);
	EXPECT_TRUE(!Menu.IsValid() || Menu->IsActorBeingDestroyed());
}

TEST_F(FVRSessionTest, AnAttachedUserFollowsTheNodeAndCannotTeleport)
{
	AVornicVRCharacter* Character = Start(StandingScript());
	ASSERT_NE(Character, nullptr);
	AVornicTransformNode* Carrier = Play->GetWorld()->SpawnActor<AVornicTransformNode>();
	Carrier->SetNodeMobility(EComponentMobility::Movable);
	AddBox(Carrier, FVector(0.0, 0.0, 500.0), FVector(10.0));
	Carrier->SetActorLocation(FVector(0.0, 0.0, 500.0));
	Player->UserAttach(Carrier);
	ASSERT_TRUE(Character->bUserAttached);
	EXPECT_FALSE(Character->CharacterBody && Character->CharacterBody->IsVisible());

	Character->BeginTeleportVR(AVornicVRCharacter::RightHandId);
	EXPECT_FALSE(Character->RightHandController->bTeleporterActive);

	// The node moves: the user goes along, keeping the offset of the attachment.
	const FVector Offset = Character->GetActorLocation() - Carrier->GetActorLocation();
	Carrier->SetActorLocation(FVector(200.0, -100.0, 600.0));
	RunFor(0.1);
	EXPECT_TRUE(Character->GetActorLocation().Equals(Carrier->GetActorLocation() + Offset, 0.5));
}

TEST_F(FVRSessionTest, TheControllerRecentresAHeadsetPawnAndAsksItForThePreview)
{
	ASSERT_NE(Start(StandingScript()), nullptr);
	// The controller's own headset pawn.
	Player->SetNavigationType(ENavigationMode::eVR, FVector(0.0, 0.0, 180.0), FQuat::Identity);
	AVornicVRCharacter* Character = Cast<AVornicVRCharacter>(Player->GetPawn());
	ASSERT_NE(Character, nullptr);
	ASSERT_EQ(Player->GetViewerMode(), ENavigationMode::eVR);
	RunFor(0.2);
	const double Now = Play->GetWorld()->GetTimeSeconds();
	Player->SetPawnPositionAndDirection(FVector(250.0, 40.0, 180.0), FRotator(0.0, 90.0, 0.0));
	// Recentring: the root stands at the spot, turned to the view, and the pose stream pauses.
	EXPECT_TRUE(Character->GetActorLocation().Equals(FVector(250.0, 40.0, 0.0), 1e-3));
	EXPECT_NEAR(Character->GetActorRotation().Yaw, 90.0, 1e-3);
	EXPECT_GE(Character->GetLastPoseSendTime(), Now + 0.3 - 1e-6);
	Character->ToggleHubMenu();
	RunFor(1.0);
	EXPECT_TRUE(Player->GetCharacterPreviewTransform().Equals(Character->GetPreviewTransform(), 1e-6));
}

TEST_F(FVRSessionTest, AvatarHandModelsGoOnTheControllersAndTheirSequencesPlayOnce)
{
	AVornicVRCharacter* Character = Start(StandingScript());
	ASSERT_NE(Character, nullptr);
	AVornicPlayerState* State = Character->GetVornicPlayerState();
	ASSERT_NE(State, nullptr);
	Play->MakeMainDocument();
	UVornicPackage* Package = Play->GameState->GetVornicData()->GetPackage(UVornicData::MainPackageID);
	ASSERT_NE(Package, nullptr);
	AVornicAnimationSequence* Grab = Play->GetWorld()->SpawnActor<AVornicAnimationSequence>();
	Grab->SetEntityGuid(FVornicGUID::Generate(UVornicData::MainPackageID));
	Grab->SetFullRange(0, 30);
	Package->AddSequence(Grab);

	// The right hand's model arrives in the player state and finishes loading.
	AVornicTransformNode* Model = Play->GetWorld()->SpawnActor<AVornicTransformNode>();
	Model->SetNodeMobility(EComponentMobility::Movable);
	AddBox(Model, FVector::ZeroVector, FVector(2.0));
	AVornicTransformNode* Tip = Play->GetWorld()->SpawnActor<AVornicTransformNode>();
	Tip->SetNodeMobility(EComponentMobility::Movable);
	UBoxComponent* TipBox = AddBox(Tip, FVector::ZeroVector, FVector(1.0));
	Tip->SetParentNode(Model, TEXT("KeepWorld"));
	State->AvatarRightHand = Model;
	State->RightHandGrabSequence = Grab->GetEntityGuid();
	ASSERT_TRUE(State->RightHandSetupFinished.IsBound());
	State->RightHandSetupFinished.Execute();

	EXPECT_EQ(Character->AvatarRightHand.Get(), Model);
	EXPECT_EQ(Character->RightHandGrabSequence, Grab->GetEntityGuid());
	EXPECT_EQ(Model->GetRootComponent()->GetAttachParent(), Character->RightMotionControllerComp);
	EXPECT_TRUE(Model->IsVisible(true));
	EXPECT_EQ(Character->RightHandController->GetAvatarNode(), Model);
	// The user's own hand model never blocks her beam.
	EXPECT_TRUE(Character->RightHandController->GetIgnoredActors().Contains(TWeakObjectPtr<AActor>(Model)));
	// Two seconds later its parts only answer queries.
	RunFor(2.1);
	EXPECT_EQ(TipBox->GetCollisionEnabled(), ECollisionEnabled::QueryOnly);

	// The grab sequence plays once over its whole range, and stops on request; unknown ones are
	// ignored.
	Character->Server_PlayHandAnimation_Implementation(Grab->GetEntityGuid(), true);
	EXPECT_TRUE(Grab->IsPlaying());
	EXPECT_FALSE(Grab->IsLooping());
	EXPECT_EQ(Grab->GetPlayRangeEndFrame(), 30.0f);
	Character->Server_PlayHandAnimation_Implementation(Grab->GetEntityGuid(), false);
	EXPECT_FALSE(Grab->IsPlaying());
	Character->Server_PlayHandAnimation_Implementation(FVornicGUID::Generate(UVornicData::MainPackageID), true);
	Character->Server_PlayHandAnimation_Implementation(FVornicGUID(), true);
	// A sequence of the scene, not of her hands, is not hers to play.
	AVornicAnimationSequence* Scene = Play->GetWorld()->SpawnActor<AVornicAnimationSequence>();
	Scene->SetEntityGuid(FVornicGUID::Generate(UVornicData::MainPackageID));
	Scene->SetFullRange(0, 30);
	Package->AddSequence(Scene);
	Character->Server_PlayHandAnimation_Implementation(Scene->GetEntityGuid(), true);
	EXPECT_FALSE(Scene->IsPlaying());

	// Leaving the pawn hides the hand model.
	Player->UnPossess();
	EXPECT_FALSE(Model->IsViewerVisible());
}
