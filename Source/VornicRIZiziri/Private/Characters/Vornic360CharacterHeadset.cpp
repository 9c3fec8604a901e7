// The 360 character's headset mode, its hands and menu panel, its hit tests and view, the neutral
// post-processing of panoramas, and the phone's head turns and dwell selection.
#include "Characters/Vornic360Character.h"

#include "Camera/CameraComponent.h"
#include "Characters/VornicController.h"
#include "Characters/VornicLocalPlayer.h"
#include "Characters/VornicVRActor.h"
#include "Components/WidgetComponent.h"
#include "Components/WidgetInteractionComponent.h"
#include "Engine/Engine.h"
#include "Engine/World.h"
#include "GUI/Vornic360GUIActor.h"
#include "GUI/VornicGUIActor.h"
#include "HeadMountedDisplayFunctionLibrary.h"
#include "IXRTrackingSystem.h"
#include "Interaction/VornicInputHandler.h"
#include "Managers/VornicViewerSceneManager.h"
#include "MotionControllerComponent.h"
#include "SceneNodes/VornicVRCamera.h"

namespace
{
	constexpr float PiF = 3.14159265358979f;
	constexpr int32 RightHandId = 3;
	constexpr int32 LeftHandId = 4;
	// Hand beams that hit nothing reach this far.
	constexpr double FreeBeamLength = 10000.0;

	float Radians(double Degrees)
	{
		return float(Degrees) * PiF / 180.0f;
	}
}

bool AVornic360Character::IsMobile() const
{
	return DeviceData.Platform == EOSPlatform::eIOS || DeviceData.Platform == EOSPlatform::eAndroid;
}

// The desktop rules: a Linux desktop is this build's desktop, so it counts with Windows.
bool AVornic360Character::IsDesktopPlatform() const
{
	return DeviceData.Platform == EOSPlatform::eWindows || DeviceData.Platform == EOSPlatform::eLinux;
}

// Post-processing ---------------------------------------------------------------------------------

namespace
{
	void SetNeutralOverrides(FPostProcessSettings& Settings, bool bOn)
	{
		Settings.bOverride_ScreenSpaceReflectionQuality = bOn;
		Settings.bOverride_MotionBlurAmount = bOn;
		Settings.bOverride_AmbientOcclusionIntensity = bOn;
		Settings.bOverride_AutoExposureMinBrightness = bOn;
		Settings.bOverride_AutoExposureMaxBrightness = bOn;
		Settings.bOverride_ColorSaturation = bOn;
		Settings.bOverride_ColorContrast = bOn;
		Settings.bOverride_ColorGamma = bOn;
		Settings.bOverride_ColorGain = bOn;
	}
}

void AVornic360Character::Setup360PostProcessing()
{
	if (Pawn360Camera)
	{
		FPostProcessSettings& Settings = Pawn360Camera->PostProcessSettings;
		SetNeutralOverrides(Settings, true);
		Settings.ScreenSpaceReflectionQuality = 0.0f;
		Settings.MotionBlurAmount = 0.0f;
		Settings.AmbientOcclusionIntensity = 0.0f;
		Settings.AutoExposureMinBrightness = 1.0f;
		Settings.AutoExposureMaxBrightness = 1.0f;
		const FVector4 Unit(1.0, 1.0, 1.0, 1.0);
		Settings.ColorSaturation = Unit;
		Settings.ColorContrast = Unit;
		Settings.ColorGamma = Unit;
		Settings.ColorGain = Unit;
	}
	const UWorld* World = GetWorld();
	if (APlayerController* First = VornicLocalPlayer::GetController(World))
	{
		First->ConsoleCommand(TEXT("ShowFlag.Tonemapper 0"));
	}
}

void AVornic360Character::Revert360PostProcessing()
{
	if (Pawn360Camera)
	{
		SetNeutralOverrides(Pawn360Camera->PostProcessSettings, false);
	}
	if (APlayerController* Player = Cast<APlayerController>(GetController()))
	{
		Player->ConsoleCommand(TEXT("ShowFlag.Tonemapper 1"));
	}
}

// Headset mode ------------------------------------------------------------------------------------

void AVornic360Character::SetVR360(bool bEnable)
{
	if (!FVornicHardwareManager::Get()->HasHMD())
	{
		return;
	}
	Pawn360Camera->SetWorldRotation(FRotator::ZeroRotator);
	Pawn360Camera->bLockToHmd = bEnable;
	AVornicController* Controller = GetSimController();
	if (Controller)
	{
		Controller->SetShowMouseCursor(!bEnable);
	}
	bVR360 = bEnable;
	if (bEnable && !UHeadMountedDisplayFunctionLibrary::IsHeadMountedDisplayEnabled())
	{
		UHeadMountedDisplayFunctionLibrary::EnableHMD(true);
	}
	if (IsMobile() && !IsStandaloneHMD() && HUDWidgetComponent)
	{
		HUDWidgetComponent->SetVisibility(bEnable);
	}
	const bool bAndroid = DeviceData.Platform == EOSPlatform::eAndroid;
	if (bEnable)
	{
		if (UsesHands())
		{
			PressedHand = -1;
			CreateMotionControllers();
		}
		if (bAndroid)
		{
			// The panel is reused in headset form rather than a second one spawned.
			AVornic360GUIActor* Menu = BackMenuActor.Get();
			if (!Menu)
			{
				Menu = SpawnBackMenu();
			}
			if (Menu)
			{
				Menu->SetIsVR(true);
			}
			if (!IsStandaloneHMD() && Controller)
			{
				Controller->SetShowMouseCursor(false);
				Controller->SetInputMode(FInputModeGameOnly());
			}
		}
		return;
	}
	if (UsesHands())
	{
		for (TWeakObjectPtr<AVornicVRActor>* Hand : {&RightHandController, &LeftHandController})
		{
			if (AVornicVRActor* Live = Hand->Get())
			{
				Live->Destroy();
			}
			*Hand = nullptr;
		}
		PressedHand = -1;
	}
	if (IsMobile())
	{
		if (AVornic360GUIActor* Menu = BackMenuActor.Get())
		{
			Menu->Destroy();
		}
		BackMenuActor = nullptr;
	}
}

AVornic360GUIActor* AVornic360Character::SpawnBackMenu()
{
	UWorld* World = GetWorld();
	if (!World)
	{
		return nullptr;
	}
	FActorSpawnParameters Params;
	Params.Owner = GetSimController();
	AVornic360GUIActor* Menu = World->SpawnActor<AVornic360GUIActor>(AVornic360GUIActor::StaticClass(), FTransform::Identity, Params);
	if (Menu)
	{
		if (USceneComponent* Root = Menu->GetRootComponent())
		{
			Root->SetRelativeScale3D(FVector(100.0));
		}
		Menu->SetIsVR(bVR360);
	}
	BackMenuActor = Menu;
	return Menu;
}

void AVornic360Character::ShowBackMenu()
{
	AVornic360GUIActor* Menu = BackMenuActor.Get();
	if (!Menu)
	{
		Menu = SpawnBackMenu();
	}
	if (Menu)
	{
		Menu->ToggleView();
	}
}

void AVornic360Character::BeginVRInteraction(int32 Hand)
{
	if (bVR360)
	{
		PressedHand = Hand;
	}
}

void AVornic360Character::EndVRInteraction(int32 Hand)
{
	if (bVR360 && PressedHand != -1)
	{
		Interact();
		if (AVornicGUIActor* Panel = HoveredGUIActor.Get())
		{
			Panel->OnPress(0);
			Panel->OnRelease(0);
		}
	}
	if (PressedHand == Hand)
	{
		PressedHand = -1;
	}
}

void AVornic360Character::CreateMotionControllers()
{
	UWorld* World = GetWorld();
	if (!World)
	{
		return;
	}
	const auto Spawn = [&](TWeakObjectPtr<AVornicVRActor>& Slot, UMotionControllerComponent* Controller, const TCHAR* Side, EControllerHand Hand) {
		if (Slot.IsValid() || !Controller)
		{
			return;
		}
		FActorSpawnParameters Params;
		Params.Owner = this;
		AVornicVRActor* Actor = World->SpawnActor<AVornicVRActor>(AVornicVRActor::StaticClass(), FTransform::Identity, Params);
		if (!Actor)
		{
			return;
		}
		Actor->AttachToComponent(Controller, FAttachmentTransformRules::SnapToTargetNotIncludingScale);
		Actor->SetupForHMD(DeviceData, FName(Side));
		// The hand's set-up is done when it returns; it reports back to headset characters only.
		OnControllerSetupCompleted(Actor, Hand);
	};
	Spawn(RightHandController, RightMotionControllerComp, TEXT("Right"), EControllerHand::Right);
	Spawn(LeftHandController, LeftMotionControllerComp, TEXT("Left"), EControllerHand::Left);
}

void AVornic360Character::OnControllerSetupCompleted(AVornicVRActor* Hand, EControllerHand Side)
{
	if (Side == EControllerHand::Left)
	{
		LeftHandController = Hand;
		return;
	}
	RightHandController = Hand;
	if (UWidgetInteractionComponent* Pointer = Hand ? Hand->WidgetInteraction : nullptr)
	{
		Pointer->PointerIndex = float(RightHandId);
		if (VirtualUserIndex != -1)
		{
			Pointer->VirtualUserIndex = VirtualUserIndex;
		}
		Pointer->SetActive(VirtualUserIndex != -1, false);
	}
}

AVornicVRActor* AVornic360Character::GetPointingHand() const
{
	if (PressedHand == RightHandId)
	{
		return RightHandController.Get();
	}
	if (PressedHand == LeftHandId)
	{
		return LeftHandController.Get();
	}
	return nullptr;
}

bool AVornic360Character::TraceHeadsetPointer(FHitResult& OutHit, FVector& OutDirection)
{
	if (IsMobile() && !IsStandaloneHMD())
	{
		// A phone in a viewer points with the centre of the view.
		AVornicController* Controller = GetSimController();
		FVector2D Centre;
		if (!Controller || !Controller->GetMousePosition(Centre))
		{
			return false;
		}
		OutDirection = Pawn360Camera->GetForwardVector();
		FVector Unused;
		return TraceScreen(Centre, OutHit, Unused);
	}
	const AVornicVRActor* Hand = GetPointingHand();
	if (!Hand || !Hand->ArcDirection)
	{
		return false;
	}
	OutDirection = Hand->ArcDirection->GetForwardVector();
	return Hand->GetVRHitResult(OutHit, float(ClickReach));
}

void AVornic360Character::UpdateHandBeams(const FHitResult* Hit)
{
	AVornicVRActor* Pointing = GetPointingHand();
	if (Hit)
	{
		if (Pointing)
		{
			Pointing->DrawBeamAtTarget(Hit->Location, 1.0f);
		}
		return;
	}
	for (AVornicVRActor* Hand : {RightHandController.Get(), LeftHandController.Get()})
	{
		if (Hand && Hand != Pointing)
		{
			Hand->ShowBeam(false, true);
		}
	}
	if (Pointing && Pointing->ArcDirection)
	{
		Pointing->ShowBeam(true, true);
		const FVector Start = Pointing->ArcDirection->GetComponentLocation();
		Pointing->DrawBeamAtTarget(Start + Pointing->ArcDirection->GetForwardVector() * FreeBeamLength, 1.0f);
	}
}

// Per-tick steps ----------------------------------------------------------------------------------

void AVornic360Character::UpdateDeltaHMDRotation(float DeltaTime)
{
	(void)DeltaTime;
	IXRTrackingSystem* XR = GetEngineXRSystem().Get();
	FQuat Current;
	FVector Position;
	if (!IsMobile() || !XR || !XR->GetCurrentPose(IXRTrackingSystem::HMDDeviceId, Current, Position) || Current.ContainsNaN())
	{
		return;
	}
	const FQuat Delta = LastHMDOrientation.Inverse() * Current;
	LastHMDOrientation = Current;
	const FRotator Turn = Delta.Rotator();
	const FQuat Camera = Pawn360Camera->GetComponentQuat();
	const FQuat Turned = FQuat(FVector::UpVector, Radians(Turn.Yaw)) * Camera * FQuat(FVector::RightVector, -Radians(Turn.Pitch));
	Pawn360Camera->SetWorldRotation(Turned.GetNormalized());
}

void AVornic360Character::UpdateMobileHoverVRGUI()
{
	if (!bVR360)
	{
		HoveredGUIActor = nullptr;
		return;
	}
	const UVornicViewerSceneManager* Scenes = SceneManager.Get();
	AVornicGUIActor* Hovered = HoveredGUIActor.Get();
	if (!Scenes || !Scenes->HasActiveGUIActor())
	{
		if (Hovered)
		{
			Hovered->EndGUIHit(0);
		}
		return;
	}
	FHitResult Hit;
	if (!GetHitTargetByChannel(Hit, ECC_GameTraceChannel1, -1))
	{
		if (Hovered)
		{
			Hovered->EndGUIHit(0);
		}
		HoveredGUIActor = nullptr;
		return;
	}
	if (Hovered && Hovered != Hit.GetActor())
	{
		Hovered->EndGUIHit(0);
	}
	AVornicGUIActor* Panel = Cast<AVornicGUIActor>(Hit.GetActor());
	HoveredGUIActor = Panel;
	if (Panel && Panel->bGUIActive && !Panel->OnGUIHit(Hit, 0))
	{
		HoveredGUIActor = nullptr;
	}
}

void AVornic360Character::UpdateVRMobileInteraction(float DeltaTime)
{
	const float Dt = FMath::IsFinite(DeltaTime) ? FMath::Max(DeltaTime, 0.0f) : 0.0f;
	if (AVornicGUIActor* Panel = HoveredGUIActor.Get())
	{
		if (Panel->GetInteractionProgress(Dt) > 1.0f)
		{
			Panel->OnPress(0);
			Panel->OnRelease(0);
		}
		return;
	}
	if (bPlayTransition || bPlayFade)
	{
		return;
	}
	AVornicVRCamera* Hovered = HoveredVRCamera.Get();
	if (!Hovered)
	{
		ActionTimer = 0.0f;
		LastHoveredCamera = nullptr;
		return;
	}
	if (Hovered == LastHoveredCamera.Get())
	{
		ActionTimer += Dt;
	}
	else
	{
		LastHoveredCamera = Hovered;
		ActionTimer = Dt;
	}
	if (ActionTimer > DwellSeconds)
	{
		Interact();
		ActionTimer = 0.0f;
	}
}

// Hit tests, view and widget pointers ---------------------------------------------------------------

bool AVornic360Character::GetHitTarget(FHitResult& OutHit, int32 InteractionId)
{
	(void)InteractionId;
	AVornicController* Controller = GetSimController();
	if (!Controller)
	{
		return false;
	}
	const auto HandTest = [&]() {
		const AVornicVRActor* Hand = GetPointingHand();
		return Hand && Hand->GetVRHitResult(OutHit, float(ClickReach));
	};
	if (bVR360)
	{
		return !IsMobile() || IsStandaloneHMD() ? HandTest() : Controller->GetHitAtScreenPos(OutHit, false);
	}
	FVector2D Click;
	if (InputHandler->GetValidClick(Click))
	{
		return Controller->GetHitAtScreenPos(OutHit, Click);
	}
	return Controller->GetHitAtScreenPos(OutHit, IsMobile() && !IsStandaloneHMD());
}

bool AVornic360Character::GetHitTargetByChannel(FHitResult& OutHit, ECollisionChannel Channel, int32 InteractionId)
{
	(void)InteractionId;
	AVornicController* Controller = GetSimController();
	if (!Controller)
	{
		return false;
	}
	const auto HandTest = [&]() {
		const AVornicVRActor* Hand = GetPointingHand();
		return Hand && Hand->GetVRHitResultByChannel(OutHit, Channel, float(ClickReach));
	};
	FVector2D Click;
	if (InputHandler->GetValidClick(Click))
	{
		return Controller->GetHitAtScreenPosByChannel(OutHit, Channel, Click);
	}
	if (IsMobile() && !IsStandaloneHMD())
	{
		return Controller->GetHitAtScreenPosByChannel(OutHit, Channel, !bVR360);
	}
	return bVR360 ? HandTest() : Controller->GetHitAtScreenPosByChannel(OutHit, Channel, false);
}

void AVornic360Character::GetView(FVector& OutLocation, FRotator& OutRotation) const
{
	const USceneComponent* Root = GetRootComponent();
	OutLocation = Root ? Root->GetComponentLocation() : GetActorLocation();
	if (!bVR360)
	{
		OutRotation = Pawn360Camera ? Pawn360Camera->GetComponentRotation() : GetActorRotation();
		return;
	}
	FRotator Orientation;
	FVector Position;
	UHeadMountedDisplayFunctionLibrary::GetOrientationAndPosition(Orientation, Position);
	Orientation.Yaw += CameraOffsetComponent ? CameraOffsetComponent->GetComponentRotation().Yaw : 0.0;
	const IXRTrackingSystem* XR = GetEngineXRSystem().Get();
	if (!FVornicHardwareManager::Get()->HasHMD() || !XR || !XR->IsHeadTrackingAllowed())
	{
		Orientation = Pawn360Camera ? Pawn360Camera->GetComponentRotation() : GetActorRotation();
	}
	if (Root)
	{
		OutLocation += Root->GetComponentQuat().RotateVector(Position);
	}
	OutRotation = Orientation;
}

UWidgetInteractionComponent* AVornic360Character::GetWidgetInteraction(int32 PointerId) const
{
	if (DeviceData.DeviceCategory == EDeviceCategory::eTouchScreen && bVR360)
	{
		const AVornicVRActor* Hand = PointerId == LeftHandId ? LeftHandController.Get() : RightHandController.Get();
		if (Hand && Hand->WidgetInteraction)
		{
			return Hand->WidgetInteraction;
		}
	}
	return WidgetInteraction;
}

void AVornic360Character::SetWidgetInteractionActive(bool bActive, int32 UserIndex)
{
	const AVornicVRActor* Left = LeftHandController.Get();
	const AVornicVRActor* Right = RightHandController.Get();
	for (UWidgetInteractionComponent* Pointer :
		{WidgetInteraction, Left ? Left->WidgetInteraction : nullptr, Right ? Right->WidgetInteraction : nullptr})
	{
		if (Pointer && Pointer->IsActive() != bActive)
		{
			if (bActive)
			{
				Pointer->VirtualUserIndex = UserIndex;
			}
			Pointer->SetActive(bActive, false);
		}
	}
	VirtualUserIndex = bActive ? UserIndex : -1;
}
