// The controller's own keys (back, Escape, full screen) and the switches of the user's input devices:
// the desktop mouse cursor, the gamepad mapping and the touch joysticks.
#include "Characters/VornicController.h"

#include "Characters/VornicCommonCharacter.h"
#include "Characters/VornicDesktopCharacter.h"
#include "Camera/CameraComponent.h"
#include "Camera/PlayerCameraManager.h"
#include "Components/InputComponent.h"
#include "EnhancedInputComponent.h"
#include "Engine/World.h"
#include "GameFramework/PlayerInput.h"
#include "IHeadMountedDisplay.h"
#include "IXRTrackingSystem.h"
#include "GUI/VornicHUD.h"
#include "InputAction.h"
#include "Managers/VornicCollabSceneSession.h"
#include "Managers/VornicHardwareManager.h"
#include "Managers/VornicVRPackageManager.h"
#include "System/VornicViewerGameMode.h"

void AVornicController::SetupInputComponent()
{
	Super::SetupInputComponent();
	if (!InputComponent)
	{
		return;
	}
	if (!FVornicHardwareManager::IsTouchScreenMode(false))
	{
		InputComponent->BindAction(TEXT("Back"), IE_Released, this, &AVornicController::OnEscapePressed);
	}
	if (UEnhancedInputComponent* Enhanced = Cast<UEnhancedInputComponent>(InputComponent); Enhanced && IABack)
	{
		Enhanced->BindAction(IABack, ETriggerEvent::Completed, this, &AVornicController::OnEscapePressed);
	}
}

void AVornicController::OnEscapePressed()
{
	// IABack is mapped to Escape too: the key already went back when it was pressed (below), so its
	// release must not go back a second time (a second quit question would quit at once).
	if (bEscapeReleasedThisFrame)
	{
		return;
	}
	if (AVornicHUD* HUD = Cast<AVornicHUD>(GetHUD()))
	{
		HUD->BackButtonAction();
	}
}

void AVornicController::ProcessPlayerInput(const float DeltaTime, const bool bGamePaused)
{
	// The keys' events of this frame, read before the engine's processing consumes them.
	const bool bEscapePressed = PlayerInput && PlayerInput->WasJustPressed(EKeys::Escape);
	const bool bF2Released = PlayerInput && PlayerInput->WasJustReleased(EKeys::F2);
	bEscapeReleasedThisFrame = PlayerInput && PlayerInput->WasJustReleased(EKeys::Escape);
	Super::ProcessPlayerInput(DeltaTime, bGamePaused);
	bEscapeReleasedThisFrame = false;

	UVornicCollabSceneSession::EndLocalInputActions(this);

	if (bEscapePressed)
	{
		// While a package is saved Escape does nothing, and F2 of the same frame is ignored too.
		if (FVornicVRPackageManager::Get().bSavingPackage)
		{
			return;
		}
		if (DeviceData.Platform == EOSPlatform::eWindows && IsValid(GetWorld() ? GetWorld()->GetAuthGameMode<AVornicViewerGameMode>() : nullptr)
			&& IsVRMode())
		{
			QuitNow();
		}
		if (AVornicHUD* HUD = Cast<AVornicHUD>(GetHUD()))
		{
			if (HUD->IsMenuShown())
			{
				HUD->ShowMenu(false);
			}
			else
			{
				HUD->BackButtonAction();
			}
		}
	}
	if (bF2Released)
	{
		ConsoleCommand(TEXT("FULLSCREEN"));
	}
}

void AVornicController::ShowMouse(bool bEnable)
{
	Client_ShowMouse(bEnable);
}

void AVornicController::Client_ShowMouse_Implementation(bool bEnable)
{
	CachedCharacterInterface = GetSimCharacter() ? GetSimCharacter() : CachedCharacterInterface;
	AVornicDesktopCharacter* Desktop = Cast<AVornicDesktopCharacter>(GetPawn());
	if (IsValid(Desktop) && !Desktop->IsActorBeingDestroyed())
	{
		Desktop->ToggleMouse(bEnable);
	}
}

void AVornicController::EnableGamepadNavigation(bool bVal)
{
	bGamepadEnabled = bVal;
	Client_EnableGamepadNavigation(bVal);
}

void AVornicController::Client_EnableGamepadNavigation_Implementation(bool bVal)
{
	if (AVornicCommonCharacter* Character = Cast<AVornicCommonCharacter>(GetPawn()); IsValid(Character))
	{
		Character->EnableGamepadInput(bVal);
	}
}

void AVornicController::SetTouchJoysticksVisible(bool bVisible)
{
	if (DeviceData.DeviceCategory != EDeviceCategory::eTouchScreen || !bTouchInterfaceToggled)
	{
		return;
	}
	if (AVornicHUD* HUD = Cast<AVornicHUD>(GetHUD()))
	{
		HUD->SetTouchJoysticksVisible(bVisible);
	}
}

namespace
{
	// Whether the actor has an active camera, and whether one of its active cameras follows the
	// pawn's control rotation.
	void ActiveCameras(const AActor* Actor, bool& bOutActive, bool& bOutPawnControl)
	{
		bOutActive = false;
		bOutPawnControl = false;
		if (!IsValid(Actor))
		{
			return;
		}
		TArray<UCameraComponent*> Cameras;
		Actor->GetComponents<UCameraComponent>(Cameras);
		for (const UCameraComponent* Camera : Cameras)
		{
			if (Camera->IsActive())
			{
				bOutActive = true;
				bOutPawnControl = bOutPawnControl || Camera->bUsePawnControlRotation;
			}
		}
	}
}

void AVornicController::UpdateRotation(float DeltaTime)
{
	if (DeviceData.DeviceCategory != EDeviceCategory::eTouchScreen)
	{
		Super::UpdateRotation(DeltaTime);
		return;
	}
	FRotator DeltaRot = RotationInput;
	FRotator ViewRotation = GetControlRotation();
	if (PlayerCameraManager)
	{
		PlayerCameraManager->ProcessViewRotation(DeltaTime, ViewRotation, DeltaRot);
	}
	AActor* ViewTarget = GetViewTarget();
	bool bActiveCamera = false;
	bool bPawnControlCamera = false;
	ActiveCameras(ViewTarget, bActiveCamera, bPawnControlCamera);
	if (!PlayerCameraManager || !ViewTarget || !bActiveCamera || bPawnControlCamera)
	{
		IXRTrackingSystem* XR = GetEngineXRSystem().Get();
		IHeadMountedDisplay* HMD = XR ? XR->GetHMDDevice() : nullptr;
		if (IsLocalPlayerController() && HMD && HMD->IsHMDEnabled() && XR->IsHeadTrackingAllowed())
		{
			if (TSharedPtr<IXRCamera, ESPMode::ThreadSafe> Camera = XR->GetXRCamera())
			{
				Camera->ApplyHMDRotation(this, ViewRotation);
			}
		}
	}
	SetControlRotation(ViewRotation);
	if (APawn* const P = GetPawn())
	{
		P->FaceRotation(ViewRotation, DeltaTime);
	}
}
