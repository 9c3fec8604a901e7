// The joining pawn networked users hold until their navigation mode is set: given at the server's
// begin-play, its grey look, movement replication and smoothing, the headset hands and their rules,
// and the refused movement calls.
#include "../Play/PlayTestWorld.h"
#include "../VR/VRSessionFixture.h"

#include "Camera/CameraComponent.h"
#include "Characters/VornicDesktopCharacter.h"
#include "Characters/VornicJoiningPawn.h"
#include "Characters/VornicVRActor.h"
#include "Components/BoxComponent.h"
#include "Components/WidgetInteractionComponent.h"
#include "Engine/CollisionProfile.h"
#include "EngineUtils.h"
#include "EnhancedInputSubsystems.h"
#include "GUI/VornicVRMainMenuGUIActor.h"
#include "InputAction.h"
#include "Misc/ConfigCacheIni.h"
#include "Interaction/VornicInteractionHandler.h"
#include "ScriptedXRSystem.h"

#include <gtest/gtest.h>
#include <limits>
#include <memory>

using namespace VornicPlayTests;

namespace
{
	int32 CountJoiningPawns(UWorld* World)
	{
		int32 Count = 0;
		for (AVornicJoiningPawn* Pawn : TActorRange<AVornicJoiningPawn>(World))
		{
			Count += IsValid(Pawn) && !Pawn->IsActorBeingDestroyed() ? 1 : 0;
		}
		return Count;
	}

	std::unique_ptr<FPlayWorld> ListenServer()
	{
		FPlayOptions Options;
		Options.NetMode = NM_ListenServer;
		return std::make_unique<FPlayWorld>(Options);
	}
}

TEST(JoiningPawn, NetworkedUsersWaitInItUntilTheirModeIsSetAndStandaloneUsersNever)
{
	{
		FPlayWorld Standalone;
		EXPECT_EQ(Cast<AVornicJoiningPawn>(Standalone.LocalController->GetPawn()), nullptr);
		EXPECT_EQ(CountJoiningPawns(Standalone.GetWorld()), 0);
	}
	std::unique_ptr<FPlayWorld> Play = ListenServer();
	AVornicController* Host = Play->AddLocalPlayer(TEXT("?Name=Hal"));
	AVornicController* Remote = Play->AddRemotePlayer(TEXT("?Name=Ada"));
	ASSERT_NE(Host, nullptr);
	ASSERT_NE(Remote, nullptr);
	TWeakObjectPtr<AVornicJoiningPawn> HostPawn = Cast<AVornicJoiningPawn>(Host->GetPawn());
	TWeakObjectPtr<AVornicJoiningPawn> RemotePawn = Cast<AVornicJoiningPawn>(Remote->GetPawn());
	ASSERT_TRUE(HostPawn.IsValid());
	ASSERT_TRUE(RemotePawn.IsValid());
	EXPECT_TRUE(HostPawn->GetActorLocation().IsNearlyZero());
	EXPECT_EQ(HostPawn->GetSimController(), Host);

	// The host's own joining view is grey, contrasty and half bright, with the cursor shown.
	Play->Tick();
	const FPostProcessSettings& Look = HostPawn->PawnCamera->PostProcessSettings;
	EXPECT_TRUE(Look.bOverride_ColorSaturation && Look.bOverride_ColorContrast && Look.bOverride_ColorGain);
	EXPECT_EQ(Look.ColorSaturation, FVector4(0, 0, 0, 1));
	EXPECT_EQ(Look.ColorContrast, FVector4(1.3, 1.3, 1.3, 1));
	EXPECT_EQ(Look.ColorGain, FVector4(0.5, 0.5, 0.5, 1));
	EXPECT_TRUE(Host->ShouldShowMouseCursor());
	// The remote user's copy on the server is not controlled here: no look, no cursor.
	EXPECT_FALSE(RemotePawn->PawnCamera->PostProcessSettings.bOverride_ColorSaturation);

	// Choosing a mode replaces the joining pawn; its end restores the look and hides the cursor.
	UCameraComponent* HostCamera = HostPawn->PawnCamera;
	Host->SetNavigationType(ENavigationMode::eDesktop, FVector(0, 0, 92), FQuat::Identity);
	EXPECT_NE(Cast<AVornicDesktopCharacter>(Host->GetPawn()), nullptr);
	EXPECT_FALSE(HostCamera->PostProcessSettings.bOverride_ColorSaturation);
	Remote->Server_SetNavigationType(ENavigationMode::eDesktop, FVector::ZeroVector, FQuat::Identity);
	Play->Tick();
	EXPECT_FALSE(HostPawn.IsValid());
	EXPECT_FALSE(RemotePawn.IsValid());
	EXPECT_EQ(CountJoiningPawns(Play->GetWorld()), 0);
}

TEST(JoiningPawn, ATouchScreenHostStillGivesItsUsersTheirJoiningPawn)
{
	// The host runs on a touch screen: what it gives the room's users does not hang on its device.
	FPlayOptions Options;
	Options.NetMode = NM_ListenServer;
	Options.BeforePlay = [](AVornicViewerGameMode&) {
		GConfig->SetString(TEXT("/Script/VornicCore.VornicHardwareManager"), TEXT("DeviceCategory"), TEXT("TouchScreen"), GGameIni);
		VornicVRTests::DetectDeviceAnew();
	};
	{
		FPlayWorld Play(Options);
		AVornicController* Host = Play.AddLocalPlayer(TEXT("?Name=Hal"));
		AVornicController* Remote = Play.AddRemotePlayer(TEXT("?Name=Ada"));
		ASSERT_NE(Host, nullptr);
		ASSERT_NE(Remote, nullptr);
		EXPECT_EQ(Host->GetDeviceData().DeviceCategory, EDeviceCategory::eTouchScreen);
		EXPECT_NE(Cast<AVornicJoiningPawn>(Host->GetPawn()), nullptr);
		EXPECT_NE(Cast<AVornicJoiningPawn>(Remote->GetPawn()), nullptr);
		GConfig->SetString(TEXT("/Script/VornicCore.VornicHardwareManager"), TEXT("DeviceCategory"), TEXT(""), GGameIni);
	}
	VornicVRTests::ForgetDevice();
}

TEST(JoiningPawn, TheHostsPawnPublishesItsPlaceAndOtherCopiesGlideTowardsIt)
{
	std::unique_ptr<FPlayWorld> Play = ListenServer();
	AVornicController* Host = Play->AddLocalPlayer(TEXT("?Name=Hal"));
	AVornicController* Remote = Play->AddRemotePlayer(TEXT("?Name=Ada"));
	AVornicJoiningPawn* HostPawn = Cast<AVornicJoiningPawn>(Host->GetPawn());
	AVornicJoiningPawn* RemotePawn = Cast<AVornicJoiningPawn>(Remote->GetPawn());
	ASSERT_NE(HostPawn, nullptr);
	ASSERT_NE(RemotePawn, nullptr);

	// Every frame, without any call: where the host stands and looks.
	HostPawn->SetActorLocation(FVector(120, -40, 0));
	HostPawn->PawnCamera->SetWorldRotation(FRotator(0, 35, 0));
	Play->Tick();
	EXPECT_TRUE(HostPawn->ServerMovementTransform.GetTranslation().Equals(FVector(120, -40, 0), 1e-6));
	EXPECT_NEAR(HostPawn->ServerMovementTransform.Rotator().Yaw, 35.0, 1e-3);
	EXPECT_TRUE(HostPawn->ServerMovementTransform.GetScale3D().Equals(FVector::OneVector));

	// The remote user's movement arrives by call: the camera turns at once, the place glides.
	const FTransform Moved(FRotator(0, 90, 0), FVector(1000, 0, 0));
	RemotePawn->Server_SendMovement(Moved);
	EXPECT_NEAR(RemotePawn->PawnCamera->GetComponentRotation().Yaw, 90.0, 1e-3);
	struct FCase
	{
		float Dt;
		double ExpectedX;
	};
	// From 0 towards 1000: 1/60 s moves a third of the way, a zero frame 0.1 %, a long frame all of it.
	for (const FCase& Case : {FCase{0.0f, 1.0}, FCase{1.0f / 60.0f, 1.0 + 999.0 / 3.0}})
	{
		RemotePawn->Tick(Case.Dt);
		EXPECT_NEAR(RemotePawn->GetActorLocation().X, Case.ExpectedX, 1e-3) << Case.Dt;
	}
	RemotePawn->Tick(0.05f);
	EXPECT_NEAR(RemotePawn->GetActorLocation().X, 1000.0, 1e-6);

	// Movement that is not finite or not a rotation is refused.
	const double NaN = std::numeric_limits<double>::quiet_NaN();
	EXPECT_FALSE(RemotePawn->Server_SendMovement_Validate(FTransform(FQuat::Identity, FVector(NaN, 0, 0))));
	FTransform Unnormalised;
	Unnormalised.SetRotation(FQuat(0, 0, 2, 2));
	EXPECT_FALSE(RemotePawn->Server_SendMovement_Validate(Unnormalised));
	EXPECT_TRUE(RemotePawn->Server_SendMovement_Validate(Moved));
}

TEST(JoiningPawn, InterfaceAnswersWithoutHands)
{
	std::unique_ptr<FPlayWorld> Play = ListenServer();
	AVornicController* Host = Play->AddLocalPlayer(TEXT("?Name=Hal"));
	AVornicJoiningPawn* Pawn = Cast<AVornicJoiningPawn>(Host->GetPawn());
	ASSERT_NE(Pawn, nullptr);
	FHitResult Hit;
	for (const int32 Id : {0, 3, 4})
	{
		EXPECT_FALSE(Pawn->GetHitTarget(Hit, Id));
		EXPECT_EQ(Pawn->GetWidgetInteraction(Id), Pawn->WidgetInteraction);
	}
	// Without a headset the view is the camera's; the widget pointer follows the activation.
	FVector Location;
	FRotator Rotation;
	Pawn->GetView(Location, Rotation);
	EXPECT_TRUE(Location.Equals(Pawn->PawnCamera->GetComponentLocation()));
	Pawn->SetWidgetInteractionActive(true, 7);
	EXPECT_TRUE(Pawn->WidgetInteraction->IsActive());
	EXPECT_EQ(Pawn->WidgetInteraction->VirtualUserIndex, 7);
	EXPECT_EQ(Pawn->GetWidgetUserIndex(), 7);
	Pawn->SetWidgetInteractionActive(false, 7);
	EXPECT_FALSE(Pawn->WidgetInteraction->IsActive());
	EXPECT_EQ(Pawn->GetWidgetUserIndex(), -1);

	// Modes go to the handler; asking for the active one does nothing, also for drawing.
	Pawn->SetInteractionMode(EInteractionMode::Drawing);
	EXPECT_EQ(Pawn->GetInteractionModeType(), EInteractionMode::Drawing);
	UVornicInteractionMode* Drawing = Pawn->GetInteractionMode();
	Pawn->SetInteractionMode(EInteractionMode::Drawing);
	EXPECT_EQ(Pawn->GetInteractionMode(), Drawing);
	Pawn->SetInteractionMode(EInteractionMode::None);
	EXPECT_EQ(Pawn->GetInteractionModeType(), EInteractionMode::None);

	// Asking for the headset without one changes nothing.
	Pawn->SetVREnabled(true);
	EXPECT_FALSE(Pawn->IsVREnabled());
	EXPECT_EQ(Pawn->RightHandController, nullptr);

	Pawn->SetCameraFOV(80.0f);
	EXPECT_FLOAT_EQ(Pawn->GetCameraFOV(), 80.0f);
	Pawn->PawnCamera->DestroyComponent();
	Pawn->PawnCamera = nullptr;
	EXPECT_FLOAT_EQ(Pawn->GetCameraFOV(), 65.0f);
}

namespace
{
	class JoiningPawnHeadset : public testing::Test
	{
	protected:
		void SetUp() override
		{
			FXRScript Script;
			Script.Profiles[0] = Script.Profiles[1] = TEXT("/interaction_profiles/oculus/touch_controller");
			Script.AddHMDPose(0.0, FVector(0.0, 0.0, 170.0), FRotator::ZeroRotator);
			Script.AddControllerPose(0.0, EControllerHand::Right, ETrackingStatus::Tracked, FVector(30.0, 20.0, 120.0), FRotator::ZeroRotator);
			Script.AddControllerPose(0.0, EControllerHand::Left, ETrackingStatus::Tracked, FVector(30.0, -20.0, 120.0), FRotator::ZeroRotator);
			System = FScriptedXRSystem::Install(Script);
			// The device as this world's start detects it: with the headset.
			VornicVRTests::DetectDeviceAnew();
			Play = ListenServer();
			Host = Play->AddLocalPlayer(TEXT("?Name=Hal"));
			ASSERT_NE(Host, nullptr);
			Pawn = Cast<AVornicJoiningPawn>(Host->GetPawn());
			ASSERT_TRUE(Pawn.IsValid());
			Host->DeviceData.bHasHMD = true;
		}
		void TearDown() override
		{
			Play.reset();
			if (System.IsValid())
			{
				System->Uninstall();
			}
			VornicVRTests::ForgetDevice();
		}

		std::unique_ptr<FPlayWorld> Play;
		TSharedPtr<FScriptedXRSystem, ESPMode::ThreadSafe> System;
		AVornicController* Host = nullptr;
		TWeakObjectPtr<AVornicJoiningPawn> Pawn;
	};
}

TEST_F(JoiningPawnHeadset, HandsComeWithTheHeadsetAndGoWithIt)
{
	ASSERT_TRUE(FVornicHardwareManager::Get()->HasHMD());
	Pawn->SetWidgetInteractionActive(true, 2);
	Pawn->SetVREnabled(true);
	ASSERT_TRUE(Pawn->IsVREnabled());
	TWeakObjectPtr<AVornicVRActor> Right = Pawn->RightHandController;
	TWeakObjectPtr<AVornicVRActor> Left = Pawn->LeftHandController;
	ASSERT_TRUE(Right.IsValid());
	ASSERT_TRUE(Left.IsValid());
	EXPECT_EQ(Right->GetOwner(), Pawn.Get());
	EXPECT_EQ(Right->GetHandSide(), FName(TEXT("Right")));
	// Each hand points with its own pointer index and takes the active user index.
	EXPECT_FLOAT_EQ(Right->WidgetInteraction->PointerIndex, 3.0f);
	EXPECT_FLOAT_EQ(Left->WidgetInteraction->PointerIndex, 4.0f);
	EXPECT_EQ(Right->WidgetInteraction->VirtualUserIndex, 2);
	EXPECT_TRUE(Right->WidgetInteraction->IsActive());
	EXPECT_EQ(Pawn->GetWidgetInteraction(4), Left->WidgetInteraction);
	EXPECT_TRUE(Pawn->GetActorLocation().Equals(FVector(0, 0, 180)));
	// The hands' colours are their controllers' trim: the beams keep the colour every hand starts with.
	const FLinearColor FreshBeam = AVornicVRActor::StaticClass()->GetDefaultObject<AVornicVRActor>()->GetBeamColor();
	EXPECT_TRUE(Right->GetBeamColor().Equals(FreshBeam));
	EXPECT_TRUE(Left->GetBeamColor().Equals(FreshBeam));

	// A press with an id of neither hand only stops the right hand.
	Right->bIsInteracting = true;
	Left->bIsInteracting = true;
	Pawn->BeginVRInteraction(7);
	EXPECT_FALSE(Right->bIsInteracting);
	EXPECT_TRUE(Left->bIsInteracting);
	Pawn->BeginVRInteraction(3);
	EXPECT_TRUE(Right->bIsInteracting);
	EXPECT_FALSE(Left->bIsInteracting);

	// A second enabling keeps the hands; disabling destroys them.
	Pawn->SetVREnabled(true);
	EXPECT_EQ(Pawn->RightHandController, Right.Get());
	Pawn->SetVREnabled(false);
	Play->Tick();
	EXPECT_FALSE(Right.IsValid());
	EXPECT_FALSE(Left.IsValid());
}

TEST_F(JoiningPawnHeadset, AUserWhoMayNotInteractStillPointsAtTheMainMenu)
{
	ASSERT_TRUE(FVornicHardwareManager::Get()->HasHMD());
	Pawn->SetVREnabled(true);
	AVornicVRActor* Right = Pawn->RightHandController;
	ASSERT_NE(Right, nullptr);
	Play->Tick();
	EXPECT_TRUE(Pawn->CanVRInteract(3));
	Host->Server_SetEnableInteract(false);
	EXPECT_FALSE(Pawn->CanVRInteract(3));

	// A main menu panel straight along the right hand's beam.
	const FVector Start = Right->ArcDirection->GetComponentLocation();
	const FVector Direction = Right->ArcDirection->GetForwardVector();
	ASSERT_FALSE(Direction.IsNearlyZero());
	AVornicVRMainMenuGUIActor* Menu = Play->GetWorld()->SpawnActor<AVornicVRMainMenuGUIActor>();
	UBoxComponent* Box = NewObject<UBoxComponent>(Menu);
	Menu->SetRootComponent(Box);
	Box->SetBoxExtent(FVector(5, 200, 200));
	Box->SetCollisionProfileName(UCollisionProfile::BlockAll_ProfileName);
	Box->RegisterComponent();
	Box->SetWorldLocation(Start + Direction * 300.0);
	EXPECT_TRUE(Pawn->CanVRInteract(3));
	// Any other panel does not count.
	Menu->Destroy();
	AVornicGUIActor* Panel = Play->GetWorld()->SpawnActor<AVornicGUIActor>();
	UBoxComponent* PanelBox = NewObject<UBoxComponent>(Panel);
	Panel->SetRootComponent(PanelBox);
	PanelBox->SetBoxExtent(FVector(5, 200, 200));
	PanelBox->SetCollisionProfileName(UCollisionProfile::BlockAll_ProfileName);
	PanelBox->RegisterComponent();
	PanelBox->SetWorldLocation(Start + Direction * 300.0);
	Play->Tick();
	EXPECT_FALSE(Pawn->CanVRInteract(3));
}
