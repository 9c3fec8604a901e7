// The 360 character: the set-up puts the active viewpoint at the origin with its panorama on the
// sky; panoramas streamed for viewpoints reach textures (and the sky) only when they are still
// wanted; dragging turns the view (and keeps turning, decaying, once stopped), two fingers zoom and
// zooming stays within its field-of-view range; a double click selects nothing; a standalone
// headset's hands hide until a controller is tracked; the stream thread ends with the pawn.
#include "../VR/VRSessionFixture.h"

#include "Camera/CameraComponent.h"
#include "Camera/PlayerCameraManager.h"
#include "Components/StaticMeshComponent.h"
#include "Characters/Vornic360Character.h"
#include "Data/Vornic360ImageData.h"
#include "Data/Vornic360TextureStream.h"
#include "Engine/Texture2D.h"
#include "HAL/PlatformProcess.h"
#include "InputActionValue.h"
#include "Interaction/VornicInputHandler.h"
#include "Managers/VornicViewerSceneManager.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "SceneNodes/VornicTransformNode.h"
#include "SceneNodes/VornicVRCamera.h"
#include "Characters/VornicVRActor.h"
#include "GUI/Vornic360GUIActor.h"
#include "GUI/SceneUI/VornicSceneUIHomePrompt.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalTextButton.h"
#include "GUI/VornicHUD.h"
#include "Components/Button.h"
#include "Components/TextBlock.h"
#include "Components/WidgetComponent.h"
#include "System/VornicGameInstance.h"
#include "HAL/IConsoleManager.h"
#include "Managers/VornicHardwareManager.h"
#include "MotionControllerComponent.h"
#include "ScriptedXRSystem.h"
#include "Tests/GameThreadPump.h"

#include <gtest/gtest.h>
#include <memory>

namespace
{
	const TCHAR* const Earth = TEXT("/usr/share/xplanet/images/earth.jpg");
	const TCHAR* const Night = TEXT("/usr/share/xplanet/images/night.jpg");

	UTexture* SkyImage(const UMaterialInstanceDynamic* Material)
	{
		UTexture* Texture = nullptr;
		return Material && Material->GetTextureParameterValue(FMaterialParameterInfo(FName(TEXT("Image360"))), Texture, true) ? Texture : nullptr;
	}

	// The opacity of the rings of the viewpoints not stood on (-1 without the parameter).
	float RingAlpha(const UMaterialInstanceDynamic* Material)
	{
		float Alpha = -1.0f;
		return Material && Material->GetScalarParameterValue(FMaterialParameterInfo(FName(TEXT("Alpha"))), Alpha, true) ? Alpha : -1.0f;
	}
}

class Character360 : public ::testing::Test
{
protected:
	void SetUp() override
	{
		if (bWithHeadset)
		{
			FXRScript Script;
			Script.AddHMDPose(0.0, FVector::ZeroVector, FRotator::ZeroRotator);
			System = FScriptedXRSystem::Install(Script);
		}
		// The device as this world's start detects it, with or without the headset.
		VornicVRTests::DetectDeviceAnew();
		Play = std::make_unique<VornicPlayTests::FPlayWorld>();
		if (System.IsValid())
		{
			System->EnableHMD(true);
		}
		Scenes = Play->GameState->GetSceneManager();
		Scenes->SetSceneType(EVornicSceneType::eScene360);
		// The ring materials, as opening a 360 scene makes them.
		Scenes->SetupSceneManagerFor360();
		AVornicDocumentNode* Root = Play->GetWorld()->SpawnActor<AVornicDocumentNode>();
		Root->SetNodeMobility(EComponentMobility::Movable);
		Scenes->SetTheScene(Root);
		Scene = Root;
		A = Viewpoint(FVector(500, 0, 100), 30.0, Earth);
		B = Viewpoint(FVector(-300, 200, 100), 0.0, Night);
		Scenes->SetActiveVRCamera(A.Get());
		Player = Play->LocalController;
		Player->DeviceData.DeviceCategory = DeviceCategory;
		Player->DeviceData.Platform = Platform;
		AVornic360Character* NewPawn = Play->GetWorld()->SpawnActor<AVornic360Character>();
		Player->Possess(NewPawn);
		Pawn = NewPawn;
		Play->Tick();
	}

	void TearDown() override
	{
		Play.reset();
		if (System.IsValid())
		{
			System->Uninstall();
		}
		System.Reset();
		VornicVRTests::ForgetDevice();
	}

	// Turns the pawn's camera towards a point (the headset's camera: through the scripted head).
	void LookAt(const FVector& Point)
	{
		const FRotator Look = (Point - Pawn->Pawn360Camera->GetComponentLocation()).Rotation();
		if (Pawn->bVR360 && System.IsValid())
		{
			const FQuat Head = Pawn->CameraOffsetComponent->GetComponentQuat().Inverse() * Look.Quaternion();
			System->GetScript().AddHMDPose(System->GetTime(), FVector::ZeroVector, Head.Rotator());
		}
		else
		{
			Pawn->Pawn360Camera->SetWorldRotation(Look);
		}
	}

	TWeakObjectPtr<AVornicVRCamera> Viewpoint(const FVector& At, double Yaw, const TCHAR* Image)
	{
		AVornicVRCamera* Camera = Play->GetWorld()->SpawnActor<AVornicVRCamera>();
		Camera->SetNodeMobility(EComponentMobility::Movable);
		Camera->SetActorLocation(At);
		Camera->SetActorRotation(FRotator(0, Yaw, 0));
		Camera->ImageData = UVornic360ImageData::Create(Camera, Image, FString());
		return Camera;
	}

	// Looks at a viewpoint's ring and taps it once; false when the ring is off the screen.
	bool TapRingOf(AVornicVRCamera* Camera)
	{
		const FVector Ring = Camera->Get360RingLocation();
		Pawn->Pawn360Camera->SetWorldRotation((Ring - Pawn->Pawn360Camera->GetComponentLocation()).Rotation());
		Play->Tick();
		FVector2D Screen;
		if (!Player->ProjectWorldLocationToScreen(Ring, Screen))
		{
			return false;
		}
		Player->InputTouch(0, ETouchType::Began, Screen, 1.0f, 0);
		Pawn->InputHandler->BeginClick(0);
		Player->InputTouch(0, ETouchType::Ended, Screen, 1.0f, 0);
		Pawn->InputHandler->EndClick(0);
		return true;
	}

	// Ticks until the stream has nothing pending for the record.
	void WaitFor(UVornic360ImageData* Record)
	{
		// The stream decodes on its own thread.
		ASSERT_TRUE(VornicTests::RunFramesUntil([&] { return !Pawn->TextureStream->Exist(Record); }, [&] {
			Play->Tick();
			FPlatformProcess::YieldThread();
		}));
	}

	bool bWithHeadset = false;
	EDeviceCategory DeviceCategory = EDeviceCategory::eTouchScreen;
	EOSPlatform Platform = EOSPlatform::eLinux;
	TSharedPtr<FScriptedXRSystem, ESPMode::ThreadSafe> System;
	std::unique_ptr<VornicPlayTests::FPlayWorld> Play;
	UVornicViewerSceneManager* Scenes = nullptr;
	AVornicController* Player = nullptr;
	TWeakObjectPtr<AVornicTransformNode> Scene;
	TWeakObjectPtr<AVornicVRCamera> A;
	TWeakObjectPtr<AVornicVRCamera> B;
	TWeakObjectPtr<AVornic360Character> Pawn;
};

TEST_F(Character360, SetUpPutsTheActiveViewpointAtTheOriginWithItsPanoramaOnTheSky)
{
	ASSERT_TRUE(Pawn.IsValid());
	ASSERT_TRUE(Pawn->TextureStream.IsValid());
	EXPECT_TRUE(Pawn->TextureStream->IsRunning());
	EXPECT_TRUE(A->GetActorLocation().Equals(FVector::ZeroVector, 1e-6));
	EXPECT_TRUE(B->GetActorLocation().Equals(FVector(-800, 200, 0), 1e-6)) << "every viewpoint moves with the active one";
	EXPECT_TRUE(Scene->GetActorScale3D().Equals(FVector(10000.0)));
	EXPECT_FLOAT_EQ(Player->TraceDistance, 10000000.0f) << "clicks reach the far rings";
	ASSERT_NE(A->GetTexture360(), nullptr);
	EXPECT_EQ(A->GetTexture360()->GetSizeX(), 2048);
	EXPECT_EQ(SkyImage(Pawn->Sky360Mat), A->GetTexture360());
	EXPECT_NEAR(Pawn->GetActorRotation().Yaw, 120.0, 1e-6);
	EXPECT_EQ(B->GetTexture360(), nullptr) << "only the active panorama is decoded at set-up";
}

// Making the viewpoint one stands in active again keeps its panorama on the sky; leaving it for
// another releases it.
TEST_F(Character360, TheActiveViewpointMadeActiveAgainKeepsItsPanorama)
{
	UTexture* Panorama = A->GetTexture360();
	ASSERT_NE(Panorama, nullptr);
	Scenes->SetActiveVRCamera(A.Get());
	EXPECT_EQ(A->GetTexture360(), Panorama);
	EXPECT_EQ(SkyImage(Pawn->Sky360Mat), Panorama);
	Scenes->SetActiveVRCamera(B.Get());
	EXPECT_EQ(A->GetTexture360(), nullptr);
}

TEST_F(Character360, TheScenesFieldOfViewIsTheCamerasOnceSet)
{
	Play->GameState->StartData.FieldOfView = 40.0f;
	AVornic360Character* Second = Play->GetWorld()->SpawnActor<AVornic360Character>();
	ASSERT_NE(Second, nullptr);
	EXPECT_FLOAT_EQ(Second->GetCameraFOV(), 40.0f);
	Second->Destroy();
}

TEST_F(Character360, StreamedPanoramasReachTexturesOnlyWhenStillWanted)
{
	UTexture* Sky = SkyImage(Pawn->Sky360Mat);
	// A preview of a viewpoint that is neither hovered, targeted nor active is dropped.
	Pawn->RequestPanorama(B.Get(), EVornic360Request::Preview);
	WaitFor(B->ImageData);
	EXPECT_EQ(B->GetTexture360(), nullptr);
	// An entered viewpoint's panorama is made into textures; the sky keeps the active one.
	Pawn->RequestPanorama(B.Get(), EVornic360Request::Enter);
	WaitFor(B->ImageData);
	ASSERT_NE(B->GetTexture360(), nullptr);
	EXPECT_EQ(B->GetTexture360()->GetSizeX(), 2048);
	EXPECT_EQ(SkyImage(Pawn->Sky360Mat), Sky);
	// The active viewpoint streamed again goes on the sky.
	A->ImageData->UnLoadTextures();
	Pawn->RequestPanorama(A.Get(), EVornic360Request::Enter);
	WaitFor(A->ImageData);
	ASSERT_NE(A->GetTexture360(), nullptr);
	EXPECT_EQ(SkyImage(Pawn->Sky360Mat), A->GetTexture360());
	// A viewpoint gone before its panorama arrives is dropped without a crash.
	Pawn->RequestPanorama(B.Get(), EVornic360Request::Enter);
	UVornic360ImageData* Record = B->ImageData;
	B->Destroy();
	VornicTests::RunFramesUntil([&] { return Pawn->TextureStream->PendingImages.Num() == 0; }, [&] {
		Play->Tick();
		FPlatformProcess::YieldThread();
	});
	EXPECT_EQ(Pawn->TextureStream->PendingImages.Num(), 0);
	(void)Record;
}

TEST_F(Character360, DraggingTurnsTheViewAndZoomStaysInRange)
{
	UCameraComponent* Camera = Pawn->Pawn360Camera;
	const double Yaw0 = Camera->GetComponentRotation().Yaw;
	Player->InputTouch(0, ETouchType::Began, FVector2D(600, 400), 1.0f, 0);
	Pawn->InputHandler->BeginClick(0);
	Player->InputTouch(0, ETouchType::Moved, FVector2D(610, 400), 1.0f, 0);
	Pawn->InputHandler->UpdateInput(0.0f, 0);
	Player->InputTouch(0, ETouchType::Moved, FVector2D(620, 400), 1.0f, 0);
	Pawn->InputHandler->UpdateInput(0.0f, 0);
	// A whole second spends the pending turn at once: 10 units to the right turn 1 degree left.
	Pawn->UpdateNavigation(1.0f);
	EXPECT_NEAR(FRotator::NormalizeAxis(Camera->GetComponentRotation().Yaw - Yaw0), -1.0, 1e-3);
	EXPECT_NEAR(Camera->GetComponentRotation().Roll, 0.0, 1e-6);

	Pawn->OnMouseWheel(FInputActionValue(100.0f));
	Pawn->UpdateNavigation(1.0f);
	EXPECT_FLOAT_EQ(Camera->FieldOfView, AVornic360Character::MinFOV);
	Pawn->OnMouseWheel(FInputActionValue(-100.0f));
	Pawn->UpdateNavigation(1.0f);
	EXPECT_FLOAT_EQ(Camera->FieldOfView, AVornic360Character::MaxFOV);
}

TEST_F(Character360, AStoppedDragKeepsTurningWhileItDecaysAndTwoFingersZoomWithoutTurning)
{
	UCameraComponent* Camera = Pawn->Pawn360Camera;
	UVornicInputHandler* Input = Pawn->InputHandler;
	const float Dt = 1.0f / 60.0f; // spends a quarter of what is pending each tick
	const auto Yaw = [&] { return Camera->GetComponentRotation().Yaw; };
	Player->InputTouch(0, ETouchType::Began, FVector2D(600, 400), 1.0f, 0);
	Input->BeginClick(0);
	Player->InputTouch(0, ETouchType::Moved, FVector2D(605, 400), 1.0f, 0);
	Input->UpdateInput(Dt, 0);
	Player->InputTouch(0, ETouchType::Moved, FVector2D(615, 400), 1.0f, 0);
	Input->UpdateInput(Dt, 0);
	// The finger stops: each later tick turns by three quarters of the tick before.
	double Previous = Yaw();
	TArray<double> Steps;
	for (int32 Tick = 0; Tick < 4; ++Tick)
	{
		Pawn->UpdateNavigationTouch(Dt);
		Input->UpdateInput(Dt, 0);
		Steps.Add(FRotator::NormalizeAxis(Yaw() - Previous));
		Previous = Yaw();
	}
	EXPECT_NEAR(Steps[0], -0.25, 1e-3);
	for (int32 Index = 1; Index < Steps.Num(); ++Index)
	{
		EXPECT_NEAR(Steps[Index], 0.75 * Steps[Index - 1], 1e-4) << Index;
	}
	Input->EndClick(0);
	Player->InputTouch(0, ETouchType::Ended, FVector2D(615, 400), 1.0f, 0);
	Input->UpdateInput(Dt, 0);
	for (int32 Tick = 0; Tick < 120; ++Tick)
	{
		Pawn->UpdateNavigationTouch(Dt);
	}

	// Two fingers spreading apart narrow the view and turn nothing.
	const double YawBefore = Yaw();
	const float FOVBefore = Camera->FieldOfView;
	Player->InputTouch(0, ETouchType::Began, FVector2D(500, 400), 1.0f, 0);
	Player->InputTouch(1, ETouchType::Began, FVector2D(700, 400), 1.0f, 0);
	Input->BeginClick(0);
	Input->BeginClick(1);
	for (const double Right : {710.0, 730.0, 750.0})
	{
		Player->InputTouch(0, ETouchType::Moved, FVector2D(500 - (Right - 700), 400), 1.0f, 0);
		Player->InputTouch(1, ETouchType::Moved, FVector2D(Right, 400), 1.0f, 0);
		Input->UpdateInput(Dt, 0);
		Input->UpdateInput(Dt, 1);
		Pawn->UpdateNavigationTouch(Dt);
	}
	EXPECT_LT(Camera->FieldOfView, FOVBefore);
	EXPECT_NEAR(FRotator::NormalizeAxis(Yaw() - YawBefore), 0.0, 1e-6);

	// Once the camera component is gone the field of view reads as 65.
	Camera->DestroyComponent();
	EXPECT_FLOAT_EQ(Pawn->GetCameraFOV(), 65.0f);
}

TEST_F(Character360, ADoubleClickOnAViewpointsRingDoesNotMoveThere)
{
	const FVector Ring = B->Get360RingLocation();
	Pawn->Pawn360Camera->SetWorldRotation((Ring - Pawn->Pawn360Camera->GetComponentLocation()).Rotation());
	Play->Tick();
	FVector2D Screen;
	ASSERT_TRUE(Player->ProjectWorldLocationToScreen(Ring, Screen));
	for (int32 Click = 0; Click < 2; ++Click)
	{
		Player->InputTouch(0, ETouchType::Began, Screen, 1.0f, 0);
		Pawn->InputHandler->BeginClick(0);
		Player->InputTouch(0, ETouchType::Ended, Screen, 1.0f, 0);
		Pawn->InputHandler->EndClick(0);
	}
	ASSERT_EQ(Pawn->InputHandler->GetInputData()[0].ClickCount, 2);
	Pawn->OnClick(0);
	EXPECT_FALSE(Pawn->bPlayTransition);
	EXPECT_FALSE(Pawn->TargetVRCamera.IsValid());
}

TEST_F(Character360, TheStreamThreadEndsWithThePawn)
{
	TSharedPtr<FVornic360TextureStream> Stream = Pawn->TextureStream;
	ASSERT_TRUE(Stream.IsValid());
	Pawn->RequestPanorama(B.Get(), EVornic360Request::Enter);
	Pawn->Destroy();
	Play->Tick();
	EXPECT_FALSE(Stream->IsRunning());
}

TEST_F(Character360, ATransitionCarriesTheUserToTheTargetWhoseStreamedPanoramaTakesTheSky)
{
	Pawn->TransitionToVRCam(B.Get());
	EXPECT_TRUE(Pawn->bPlayTransition);
	EXPECT_TRUE(Pawn->TextureStream->Exist(B->ImageData)) << "the target's panorama is asked for";
	const double Start = B->GetActorLocation().Size();
	Play->Tick(0.05f);
	EXPECT_LT(B->GetActorLocation().Size(), Start) << "the world creeps towards the target";
	for (int32 Frame = 0; Frame < 100000 && Pawn->bPlayTransition; ++Frame)
	{
		Play->Tick(0.05f);
		FPlatformProcess::YieldThread();
	}
	ASSERT_FALSE(Pawn->bPlayTransition);
	EXPECT_TRUE(B->GetActorLocation().Equals(FVector::ZeroVector, 1e-3));
	EXPECT_EQ(Scenes->GetActiveVRCamera(), B.Get());
	EXPECT_TRUE(Pawn->bPlayFade) << "the rings fade back in";
	ASSERT_NE(Scenes->MaterialVRCam360, nullptr);
	ASSERT_NE(Scenes->MaterialVRCam360NoCulling, nullptr);
	EXPECT_LT(RingAlpha(Scenes->MaterialVRCam360), 0.45f);
	Play->TickFor(0.2f, 0.05f);
	const float Halfway = RingAlpha(Scenes->MaterialVRCam360);
	EXPECT_GT(Halfway, 0.0f);
	EXPECT_LT(Halfway, 0.45f);
	Play->TickFor(0.4f, 0.05f);
	EXPECT_FALSE(Pawn->bPlayFade);
	EXPECT_FLOAT_EQ(RingAlpha(Scenes->MaterialVRCam360), 0.45f);
	EXPECT_FLOAT_EQ(RingAlpha(Scenes->MaterialVRCam360NoCulling), 0.45f);
	// However long the decode took, once it is in the panorama is the sky's.
	WaitFor(B->ImageData);
	ASSERT_NE(B->GetTexture360(), nullptr);
	EXPECT_EQ(SkyImage(Pawn->Sky360Mat), B->GetTexture360());
	EXPECT_EQ(A->GetTexture360(), nullptr) << "the viewpoint left behind releases its panorama";
}

TEST_F(Character360, ATeleportMovesAtOnce)
{
	const float AlphaBefore = RingAlpha(Scenes->MaterialVRCam360);
	Pawn->TeleportToVRCam(B.Get());
	EXPECT_FALSE(Pawn->bPlayTransition);
	EXPECT_FALSE(Pawn->bPlayFade);
	EXPECT_EQ(RingAlpha(Scenes->MaterialVRCam360), AlphaBefore) << "a teleport leaves the rings as they were";
	EXPECT_TRUE(B->GetActorLocation().Equals(FVector::ZeroVector, 1e-6));
	EXPECT_TRUE(A->GetActorLocation().Equals(FVector(800, -200, 0), 1e-6));
	EXPECT_EQ(Scenes->GetActiveVRCamera(), B.Get());
	// The view fades in from black over half a second.
	const APlayerCameraManager* Manager = Player->PlayerCameraManager;
	ASSERT_NE(Manager, nullptr);
	EXPECT_TRUE(Manager->bEnableFading);
	EXPECT_EQ(Manager->FadeAlpha, FVector2D(1.0, 0.0));
	EXPECT_FLOAT_EQ(Manager->FadeTime, 0.5f);
	EXPECT_EQ(Manager->FadeColor, FLinearColor::Black);
	WaitFor(B->ImageData);
	EXPECT_EQ(SkyImage(Pawn->Sky360Mat), B->GetTexture360()) << "its panorama reaches the sky once decoded";
}

TEST_F(Character360, ATransitionToALoadedPanoramaSpeedsUpFromATenthToFullSpeed)
{
	B->ImageData->LoadTextures();
	Pawn->TransitionToVRCam(B.Get());
	// The start binds the panorama at a tenth of the speed; each later step adds 2 a second, and
	// half a second of clock (0.03 + 0.05 + 0.07 + 0.09 + 0.1 + 0.1 + 0.1) ends it.
	EXPECT_FLOAT_EQ(Pawn->TimeFactor, 0.1f);
	const float Expected[] = {0.3f, 0.5f, 0.7f, 0.9f, 1.0f, 1.0f, 1.0f};
	for (const float Factor : Expected)
	{
		ASSERT_TRUE(Pawn->bPlayTransition);
		Pawn->PlayTransition(0.1f, false);
		EXPECT_NEAR(Pawn->TimeFactor, Factor, 1e-5);
	}
	EXPECT_FALSE(Pawn->bPlayTransition);
	EXPECT_TRUE(B->GetActorLocation().Equals(FVector::ZeroVector, 1e-6));
	EXPECT_EQ(SkyImage(Pawn->Sky360Mat), B->GetTexture360());
}

// Each pawn keeps its own transition clock: another 360 pawn of the process starting its transition
// midway neither restarts nor slows this one.
TEST_F(Character360, AnotherPawnsTransitionLeavesThisPawnsClockAlone)
{
	B->ImageData->LoadTextures();
	Pawn->TransitionToVRCam(B.Get());
	Pawn->PlayTransition(0.1f, false);
	Pawn->PlayTransition(0.1f, false);
	AVornic360Character* Other = Play->GetWorld()->SpawnActor<AVornic360Character>();
	ASSERT_NE(Other, nullptr);
	Other->TransitionToVRCam(A.Get());
	ASSERT_TRUE(Other->bPlayTransition);
	for (const float Factor : {0.7f, 0.9f, 1.0f, 1.0f, 1.0f})
	{
		ASSERT_TRUE(Pawn->bPlayTransition);
		Pawn->PlayTransition(0.1f, false);
		EXPECT_NEAR(Pawn->TimeFactor, Factor, 1e-5);
	}
	EXPECT_FALSE(Pawn->bPlayTransition);
	EXPECT_TRUE(Other->bPlayTransition);
	Other->Destroy();
}

TEST_F(Character360, ATransitionWhosePanoramaNeverArrivesCreepsSlowerForAWideOutgoingOneAndEndsWithout)
{
	// The outgoing panorama is twice the 2048 pixels: the clock runs at a twentieth of the speed.
	TArray<uint8> Wide;
	Wide.SetNumZeroed(4096 * 2 * 4);
	ASSERT_NE(A->ImageData->LoadTextureFromBuffer(0, &Wide, 4096, 2), nullptr);
	AVornicVRCamera* Missing = Viewpoint(B->GetActorLocation(), 0.0, TEXT("/nonexistent/panorama.jpg")).Get();
	Pawn->TransitionToVRCam(Missing);
	int32 Steps = 0;
	for (; Steps < 1000 && Pawn->bPlayTransition; ++Steps)
	{
		Pawn->PlayTransition(0.1f, false);
		EXPECT_NEAR(Pawn->TimeFactor, 0.05f, 1e-6);
	}
	EXPECT_NEAR(Steps, 100, 2) << "0.5 s of clock at a twentieth of real time";
	EXPECT_TRUE(Missing->GetActorLocation().Equals(FVector::ZeroVector, 1e-6));
	EXPECT_EQ(Scenes->GetActiveVRCamera(), Missing);
	EXPECT_EQ(SkyImage(Pawn->Sky360Mat), nullptr);
}

TEST_F(Character360, AClickOnAViewpointsRingStartsTheMoveThere)
{
	ASSERT_TRUE(TapRingOf(B.Get()));
	Pawn->OnClick(0);
	EXPECT_TRUE(Pawn->bPlayTransition);
	EXPECT_EQ(Pawn->TargetVRCamera.Get(), B.Get());
	// A click meanwhile does nothing.
	Pawn->Interact();
	EXPECT_EQ(Pawn->TargetVRCamera.Get(), B.Get());
}

// A click on B's ring while the active viewpoint's mask is all white or all black: a masked ring
// is picked only where the mask is white; a mask-ignoring one is always picked, and teleported to
// where the mask does not allow a transition.
struct FCharacter360MaskCase
{
	bool bMaskWhite;
	bool bIgnoreMask;
	bool bTransition;
	bool bTeleport;
};

class Character360Mask : public Character360, public ::testing::WithParamInterface<FCharacter360MaskCase>
{
};

TEST_P(Character360Mask, AClickedRingMovesThereAsTheMaskAllows)
{
	const FCharacter360MaskCase Case = GetParam();
	TArray<uint8> Mask;
	for (int32 Texel = 0; Texel < 4; ++Texel)
	{
		const uint8 Level = Case.bMaskWhite ? 255 : 0;
		Mask.Append({Level, Level, Level, 255});
	}
	ASSERT_NE(A->ImageData->LoadTextureFromBuffer(1, &Mask, 2, 2), nullptr);
	Scenes->ReloadActiveCamera();
	B->SetIgnoreMask(Case.bIgnoreMask);
	ASSERT_TRUE(TapRingOf(B.Get()));
	Pawn->OnClick(0);
	EXPECT_EQ(Pawn->bPlayTransition, Case.bTransition);
	EXPECT_EQ(Pawn->TargetVRCamera.Get() == B.Get(), Case.bTransition);
	EXPECT_EQ(Scenes->GetActiveVRCamera() == B.Get(), Case.bTeleport);
	EXPECT_TRUE(B->GetActorLocation().Equals(Case.bTeleport ? FVector::ZeroVector : FVector(-800, 200, 0), 1e-6));
	// The rings lose the mask while they travel; B, stood on after a teleport, has none.
	UTexture* RingMask = nullptr;
	ASSERT_TRUE(Scenes->MaterialVRCam360->GetTextureParameterValue(FMaterialParameterInfo(FName(TEXT("Image360Mask"))), RingMask, true));
	EXPECT_EQ(RingMask, Case.bTransition || Case.bTeleport ? nullptr : A->ImageData->TextureMask);
}

INSTANTIATE_TEST_SUITE_P(WhiteOrBlack, Character360Mask,
	::testing::Values(FCharacter360MaskCase{true, false, true, false}, FCharacter360MaskCase{true, true, true, false},
		FCharacter360MaskCase{false, true, false, true}, FCharacter360MaskCase{false, false, false, false}));

TEST_F(Character360, HoveringAMaskIgnoringViewpointPreviewsItUntilThePointerLeaves)
{
	B->SetIgnoreMask(true);
	const FVector Ring = B->Get360RingLocation();
	Pawn->Pawn360Camera->SetWorldRotation((Ring - Pawn->Pawn360Camera->GetComponentLocation()).Rotation());
	Play->Tick();
	FVector2D Screen;
	ASSERT_TRUE(Player->ProjectWorldLocationToScreen(Ring, Screen));
	Player->InputTouch(0, ETouchType::Began, Screen, 1.0f, 0);
	Play->Tick();
	EXPECT_EQ(Pawn->HoveredVRCamera.Get(), B.Get());
	EXPECT_TRUE(Pawn->PreviewPlane->IsVisible());
	const UMaterialInstanceDynamic* Preview = Cast<UMaterialInstanceDynamic>(Pawn->PreviewPlane->GetMaterial(0));
	ASSERT_NE(Preview, nullptr);
	EXPECT_EQ(SkyImage(Preview), nullptr) << "no panorama while it is decoded";
	// The preview's panorama is streamed, made and shown while the viewpoint stays hovered.
	WaitFor(B->ImageData);
	ASSERT_NE(B->GetTexture360(), nullptr);
	EXPECT_EQ(SkyImage(Preview), B->GetTexture360());
	// The pointer leaves: the preview goes and its panorama is released.
	Player->InputTouch(0, ETouchType::Ended, Screen, 1.0f, 0);
	Play->Tick();
	EXPECT_EQ(Pawn->HoveredVRCamera.Get(), nullptr);
	EXPECT_FALSE(Pawn->PreviewPlane->IsVisible());
	EXPECT_EQ(B->GetTexture360(), nullptr);
}

// A HUD button over a ring stops the pointer as it does everywhere else: the ring behind it is
// neither hovered nor picked.
TEST_F(Character360, APointerOnAHudButtonNeitherHoversNorPicksTheRingBehindIt)
{
	const FVector Ring = B->Get360RingLocation();
	Pawn->Pawn360Camera->SetWorldRotation((Ring - Pawn->Pawn360Camera->GetComponentLocation()).Rotation());
	Play->Tick();
	FVector2D Screen;
	ASSERT_TRUE(Player->ProjectWorldLocationToScreen(Ring, Screen));
	ASSERT_NE(Player->GetHUD(), nullptr);
	Player->GetHUD()->AddHitBox(Screen - FVector2D(10, 10), FVector2D(20, 20), TEXT("Button"), true);
	Player->InputTouch(0, ETouchType::Began, Screen, 1.0f, 0);
	Play->Tick();
	EXPECT_EQ(Pawn->HoveredVRCamera.Get(), nullptr);
	Pawn->InputHandler->BeginClick(0);
	Player->InputTouch(0, ETouchType::Ended, Screen, 1.0f, 0);
	Pawn->InputHandler->EndClick(0);
	Pawn->OnClick(0);
	EXPECT_FALSE(Pawn->bPlayTransition);
	EXPECT_EQ(Scenes->GetActiveVRCamera(), A.Get());
}

TEST_F(Character360, PanoramasGetNeutralPostProcessingUntilThePawnIsLeft)
{
	const auto LastCommand = []() {
		TArray<FString> History;
		IConsoleManager::Get().GetConsoleHistory(TEXT(""), History);
		return History.Num() > 0 ? History.Last() : FString();
	};
	const FPostProcessSettings& Settings = Pawn->Pawn360Camera->PostProcessSettings;
	EXPECT_TRUE(Settings.bOverride_ScreenSpaceReflectionQuality && Settings.bOverride_MotionBlurAmount &&
		Settings.bOverride_AmbientOcclusionIntensity && Settings.bOverride_AutoExposureMinBrightness &&
		Settings.bOverride_AutoExposureMaxBrightness && Settings.bOverride_ColorSaturation && Settings.bOverride_ColorContrast &&
		Settings.bOverride_ColorGamma && Settings.bOverride_ColorGain);
	EXPECT_EQ(Settings.ScreenSpaceReflectionQuality, 0.0f);
	EXPECT_EQ(Settings.MotionBlurAmount, 0.0f);
	EXPECT_EQ(Settings.AmbientOcclusionIntensity, 0.0f);
	EXPECT_EQ(Settings.AutoExposureMinBrightness, 1.0f);
	EXPECT_EQ(Settings.AutoExposureMaxBrightness, 1.0f);
	EXPECT_TRUE(Settings.ColorGamma.Equals(FVector4(1, 1, 1, 1)));
	TArray<FString> History;
	IConsoleManager::Get().GetConsoleHistory(TEXT(""), History);
	EXPECT_TRUE(History.Contains(TEXT("ShowFlag.Tonemapper 0")));

	Player->UnPossess();
	EXPECT_FALSE(Settings.bOverride_ScreenSpaceReflectionQuality || Settings.bOverride_MotionBlurAmount ||
		Settings.bOverride_AmbientOcclusionIntensity || Settings.bOverride_AutoExposureMinBrightness ||
		Settings.bOverride_AutoExposureMaxBrightness || Settings.bOverride_ColorSaturation || Settings.bOverride_ColorContrast ||
		Settings.bOverride_ColorGamma || Settings.bOverride_ColorGain);
	EXPECT_EQ(Settings.MotionBlurAmount, 0.0f) << "the values stay, only their overrides go";
	EXPECT_EQ(LastCommand(), TEXT("ShowFlag.Tonemapper 1"));
}

TEST_F(Character360, WithoutAHeadsetTheHeadsetSwitchChangesNothing)
{
	ASSERT_FALSE(FVornicHardwareManager::Get()->HasHMD());
	Pawn->SetVR360(true);
	EXPECT_FALSE(Pawn->bVR360);
	EXPECT_FALSE(Pawn->Pawn360Camera->bLockToHmd);
	EXPECT_FALSE(Pawn->RightHandController.IsValid());
	// Hand triggers outside headset mode do not point.
	Pawn->BeginVRInteraction(3);
	EXPECT_EQ(Pawn->PressedHand, -1);
	// The back menu opens on the screen and closes again.
	Pawn->ShowBackMenu();
	ASSERT_TRUE(Pawn->BackMenuActor.IsValid());
	EXPECT_TRUE(Pawn->BackMenuActor->IsMenuShown());
	EXPECT_FALSE(Pawn->BackMenuActor->IsVR());
	EXPECT_TRUE(Pawn->BackMenuActor->GetRootComponent()->GetRelativeScale3D().Equals(FVector(100.0)));
	Pawn->ShowBackMenu();
	EXPECT_FALSE(Pawn->BackMenuActor->IsMenuShown());
}

TEST_F(Character360, InA360SceneTheHudsMenuIsTheBackMenuWhateverIsAsked)
{
	AVornicHUD* Hud = Player->GetHUD<AVornicHUD>();
	ASSERT_NE(Hud, nullptr);
	Hud->ShowWidget(ENavigationMode::e360);
	Hud->ShowMenu(false);
	ASSERT_TRUE(Pawn->BackMenuActor.IsValid());
	EXPECT_TRUE(Pawn->BackMenuActor->IsMenuShown());
	EXPECT_EQ(Hud->SceneUIWidget, nullptr) << "no shell in 360 scenes";
	Hud->ShowMenu(true);
	EXPECT_FALSE(Pawn->BackMenuActor->IsMenuShown()) << "the back menu toggles";
}

// The back menu's prompt on a desktop screen: an overlay in the viewport with the question and its
// two buttons; Cancel only hides it, Home leaves the 360 scene through the HUD's back action.
TEST_F(Character360, TheBackMenuAsksBeforeLeavingTheScene)
{
	Pawn->ShowBackMenu();
	TWeakObjectPtr<AVornic360GUIActor> Menu = Pawn->BackMenuActor;
	ASSERT_TRUE(Menu.IsValid());
	UVornicSceneUIHomePrompt* Prompt = Menu->BackWidget;
	ASSERT_NE(Prompt, nullptr);
	EXPECT_EQ(Menu->MainWidget->GetUserWidgetObject(), Prompt);
	EXPECT_EQ(Menu->MenuButtonWidget, nullptr) << "the on-screen menu button is for touch screens";
	EXPECT_TRUE(Prompt->IsInViewport());
	ASSERT_NE(Prompt->QuestionText, nullptr);
	EXPECT_EQ(Prompt->QuestionText->GetText().ToString(), TEXT("Are You Sure You Want To Return To Main Menu ?"));

	// Cancel raises only its own event and hides the prompt.
	int32 Confirms = 0;
	int32 Cancels = 0;
	Prompt->OnHomeConfirmed.AddLambda([&] { ++Confirms; });
	Prompt->OnHomeCanceled.AddLambda([&] { ++Cancels; });
	Prompt->CancelButton->OnClicked.Broadcast();
	EXPECT_EQ(Cancels, 1);
	EXPECT_EQ(Confirms, 0);
	EXPECT_FALSE(Menu->IsMenuShown());
	EXPECT_FALSE(Prompt->IsInViewport());
	EXPECT_TRUE(Pawn.IsValid()) << "cancelling leaves nothing";

	// Home: a desktop user in the 360 pawn leaves for an empty scene.
	Pawn->ShowBackMenu();
	EXPECT_TRUE(Prompt->IsInViewport());
	AVornicHUD* HUD = Cast<AVornicHUD>(Player->GetHUD());
	ASSERT_NE(HUD, nullptr);
	HUD->ShowWidget(ENavigationMode::e360);
	Player->DeviceData.DeviceCategory = EDeviceCategory::eDesktopComputer;
	Prompt->HomeButton->OnClicked.Broadcast();
	EXPECT_EQ(Confirms, 1);
	EXPECT_EQ(Cancels, 1);
	EXPECT_FALSE(Prompt->IsInViewport());
	UVornicGameInstance* Instance = Cast<UVornicGameInstance>(Play->GetWorld()->GetGameInstance());
	ASSERT_NE(Instance, nullptr);
	ASSERT_TRUE(Instance->GetRunData().IsValid());
	EXPECT_EQ(Instance->GetRunData()->Arguments, TEXT("scene=\"\" -VOculusMobile"));

	// Gone with the menu, the prompt's buttons raise nothing for it.
	Menu->Destroy();
	Play->Tick();
	EXPECT_FALSE(Prompt->IsInViewport());
}

// A desktop (or standalone) headset user points at viewpoints with hand actors.
class Character360DesktopHeadset : public Character360
{
protected:
	Character360DesktopHeadset()
	{
		bWithHeadset = true;
		DeviceCategory = EDeviceCategory::eDesktopComputer;
	}

	// Points a hand at a point; the hand's pose is read at once (before the next tick moves it).
	static void Aim(AVornicVRActor* Hand, const FVector& Point)
	{
		const FVector From = Hand->ArcDirection->GetComponentLocation();
		Hand->ArcDirection->SetWorldRotation((Point - From).Rotation());
	}
};

TEST_F(Character360DesktopHeadset, TheLastPressedHandPointsUntilItsOwnRelease)
{
	ASSERT_TRUE(FVornicHardwareManager::Get()->HasHMD());
	Pawn->SetVR360(true);
	ASSERT_TRUE(Pawn->bVR360);
	EXPECT_TRUE(Pawn->Pawn360Camera->bLockToHmd);
	EXPECT_FALSE(Player->ShouldShowMouseCursor());
	TWeakObjectPtr<AVornicVRActor> Right = Pawn->RightHandController;
	TWeakObjectPtr<AVornicVRActor> Left = Pawn->LeftHandController;
	ASSERT_TRUE(Right.IsValid() && Left.IsValid());
	EXPECT_EQ(Right->GetAttachParentActor(), Pawn.Get());
	EXPECT_EQ(Right->WidgetInteraction->PointerIndex, 3.0f);

	Pawn->BeginVRInteraction(3);
	Pawn->BeginVRInteraction(4);
	EXPECT_EQ(Pawn->PressedHand, 4);
	// The right hand looks away, the left one at B's ring: releasing the right trigger selects
	// along the left hand.
	const FVector Ring = B->Get360RingLocation();
	Aim(Right.Get(), -Ring);
	Aim(Left.Get(), Ring);
	Pawn->EndVRInteraction(3);
	EXPECT_EQ(Pawn->PressedHand, 4) << "the left hand stays the pointing hand";
	EXPECT_TRUE(Pawn->bPlayTransition);
	EXPECT_EQ(Pawn->TargetVRCamera.Get(), B.Get());
	Pawn->EndVRInteraction(4);
	EXPECT_EQ(Pawn->PressedHand, -1);

	Pawn->SetVR360(false);
	Play->Tick();
	EXPECT_FALSE(Right.IsValid());
	EXPECT_FALSE(Left.IsValid());
	EXPECT_TRUE(Player->ShouldShowMouseCursor());
	EXPECT_FALSE(Pawn->Pawn360Camera->bLockToHmd);
}

TEST_F(Character360DesktopHeadset, ScreenClicksDoNothingAndEveryPointerServesTheUserAndTheViewIsTheHeads)
{
	Pawn->SetVR360(true);
	ASSERT_TRUE(Pawn->bVR360);
	AVornicVRActor* Right = Pawn->RightHandController.Get();
	AVornicVRActor* Left = Pawn->LeftHandController.Get();
	ASSERT_TRUE(Right && Left);
	for (const bool bActive : {true, false})
	{
		Pawn->SetWidgetInteractionActive(bActive, 5);
		for (const UWidgetInteractionComponent* Pointer : {Pawn->WidgetInteraction, Right->WidgetInteraction, Left->WidgetInteraction})
		{
			EXPECT_EQ(Pointer->IsActive(), bActive);
			EXPECT_EQ(Pointer->VirtualUserIndex, 5);
		}
		EXPECT_EQ(Pawn->VirtualUserIndex, bActive ? 5 : -1);
	}
	// The head looks straight ahead of the rig, which turned with the pawn.
	FVector Location;
	FRotator View;
	Pawn->GetView(Location, View);
	EXPECT_NEAR(FRotator::NormalizeAxis(View.Yaw - Pawn->GetActorRotation().Yaw), 0.0, 1e-3);
	// A hand points at B's ring, yet a click on the screen selects nothing.
	Pawn->BeginVRInteraction(3);
	const FVector From = Right->ArcDirection->GetComponentLocation();
	Right->ArcDirection->SetWorldRotation((B->Get360RingLocation() - From).Rotation());
	Pawn->InputHandler->BeginClick(0);
	Pawn->InputHandler->EndClick(0);
	ASSERT_EQ(Pawn->InputHandler->GetInputData()[0].ClickCount, 1);
	Pawn->OnClick(0);
	EXPECT_FALSE(Pawn->bPlayTransition);
}

// A phone in a viewer: the centre of the view points, dwelling selects.
class Character360PhoneHeadset : public Character360
{
protected:
	Character360PhoneHeadset()
	{
		bWithHeadset = true;
		DeviceCategory = EDeviceCategory::eTouchScreen;
		Platform = EOSPlatform::eAndroid;
	}
};

TEST_F(Character360PhoneHeadset, HeadTurnsAddToTheScreenView)
{
	Play->Tick();
	const FRotator Before = Pawn->Pawn360Camera->GetComponentRotation();
	System->GetScript().AddHMDPose(System->GetTime(), FVector::ZeroVector, FRotator(0.0, 30.0, 0.0));
	Play->Tick();
	const FRotator After = Pawn->Pawn360Camera->GetComponentRotation();
	EXPECT_NEAR(FRotator::NormalizeAxis(After.Yaw - Before.Yaw), 30.0, 1e-3);
	EXPECT_NEAR(After.Roll, 0.0, 1e-3);
	// A still head adds nothing more.
	Play->Tick();
	EXPECT_NEAR(FRotator::NormalizeAxis(Pawn->Pawn360Camera->GetComponentRotation().Yaw - After.Yaw), 0.0, 1e-3);
}

TEST_F(Character360PhoneHeadset, DwellingTwoSecondsOnAViewpointSelectsIt)
{
	Pawn->ShowBackMenu();
	TWeakObjectPtr<AVornic360GUIActor> ScreenMenu = Pawn->BackMenuActor;
	ASSERT_TRUE(ScreenMenu.IsValid());
	Pawn->SetVR360(true);
	ASSERT_TRUE(Pawn->bVR360);
	ASSERT_TRUE(Pawn->BackMenuActor.IsValid()) << "phones get the menu panel in headset form";
	EXPECT_EQ(Pawn->BackMenuActor.Get(), ScreenMenu.Get()) << "the panel is reused";
	EXPECT_TRUE(Pawn->BackMenuActor->IsVR());
	TWeakObjectPtr<AVornic360GUIActor> Menu = Pawn->BackMenuActor;
	Pawn->SetVR360(false);
	Pawn->SetVR360(true);
	EXPECT_FALSE(Menu.IsValid()) << "leaving headset mode took the panel away";
	EXPECT_FALSE(Pawn->RightHandController.IsValid()) << "phones have no hand actors";

	// 1.5 s on a third viewpoint's ring, then B's: the count starts again.
	AVornicVRCamera* C = Viewpoint(FVector(300, 900, 0), 0.0, Night).Get();
	Scenes->SetVRCamerasScale(FVector(AVornic360Character::VRCameraScale));
	Scenes->PlaceVRCameraRings(float(AVornic360Character::CameraHeight));
	LookAt(C->Get360RingLocation());
	Play->Tick();
	ASSERT_EQ(Pawn->HoveredVRCamera.Get(), C);
	Play->TickFor(1.5f, 0.1f);
	LookAt(B->Get360RingLocation());
	Play->Tick();
	ASSERT_EQ(Pawn->HoveredVRCamera.Get(), B.Get());
	Play->TickFor(1.9f, 0.1f);
	EXPECT_FALSE(Pawn->bPlayTransition) << "not yet two seconds";
	Play->TickFor(0.2f, 0.1f);
	EXPECT_TRUE(Pawn->bPlayTransition);
	EXPECT_EQ(Pawn->TargetVRCamera.Get(), B.Get());
}

class Character360StandaloneHeadset : public Character360
{
protected:
	Character360StandaloneHeadset()
	{
		bWithHeadset = true;
		DeviceCategory = EDeviceCategory::eStandaloneHMD;
		Platform = EOSPlatform::eAndroid;
	}
};

TEST_F(Character360StandaloneHeadset, HandsHideUntilAControllerIsTrackedAndAreLeftAloneAfterwards)
{
	Pawn->SetVR360(true);
	AVornicVRActor* Right = Pawn->RightHandController.Get();
	AVornicVRActor* Left = Pawn->LeftHandController.Get();
	ASSERT_TRUE(Right && Left);
	struct FCase
	{
		ETrackingStatus RightStatus;
		ETrackingStatus LeftStatus;
		bool bRightHidden;
		bool bLeftHidden;
	};
	const FCase Cases[] = {
		// Not tracked hides; inertial-only changes nothing.
		{ETrackingStatus::NotTracked, ETrackingStatus::InertialOnly, true, false},
		{ETrackingStatus::NotTracked, ETrackingStatus::NotTracked, true, true},
		// One tracked controller shows its hand and ends the management.
		{ETrackingStatus::Tracked, ETrackingStatus::InertialOnly, false, true},
		{ETrackingStatus::NotTracked, ETrackingStatus::Tracked, false, true},
	};
	for (const FCase& Case : Cases)
	{
		Pawn->RightMotionControllerComp->CurrentTrackingStatus = Case.RightStatus;
		Pawn->LeftMotionControllerComp->CurrentTrackingStatus = Case.LeftStatus;
		Pawn->Tick(1.0f / 60.0f);
		EXPECT_EQ(Right->IsHidden(), Case.bRightHidden) << int(Case.RightStatus) << " " << int(Case.LeftStatus);
		EXPECT_EQ(Left->IsHidden(), Case.bLeftHidden) << int(Case.RightStatus) << " " << int(Case.LeftStatus);
	}
	EXPECT_TRUE(Pawn->bHandsTracked);
}
