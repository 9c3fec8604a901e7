/*
 * A light pawn for phone-style viewers and for a desktop without head tracking, built on a plain
 * scene root with a floating movement component. Its view comes from the headset pose plus the
 * root's yaw, or from the camera alone on an untracked Windows desktop; GetView and
 * SetCharacterView make the same split, so a view that is set reads back with the same yaw.
 * Interaction stays in the handler's free mode, and other modes run inside it as sub-modes.
 * BeginPlay spawns a menu actor that Tick turns with the view and EndPlay destroys.
 */
#include "Characters/VornicVRMobileCharacter.h"

#include "Camera/CameraComponent.h"
#include "Characters/VornicController.h"
#include "Characters/VornicHeadsetPawnUtils.h"
#include "Characters/VornicLocalPlayer.h"
#include "Components/StaticMeshComponent.h"
#include "Components/WidgetComponent.h"
#include "Components/WidgetInteractionComponent.h"
#include "Engine/StaticMesh.h"
#include "Engine/World.h"
#include "EnhancedInputComponent.h"
#include "GameFramework/FloatingPawnMovement.h"
#include "GUI/VornicFreeInteractionGUIActor.h"
#include "GUI/VornicHUD.h"
#include "HeadMountedDisplayFunctionLibrary.h"
#include "InputAction.h"
#include "InputMappingContext.h"
#include "Interaction/VornicFreeInteractionMode.h"
#include "Interaction/VornicInteractionHandler.h"
#include "IHeadMountedDisplay.h"
#include "IXRTrackingSystem.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "System/VornicViewerGameState.h"

namespace
{
	constexpr float MissingCameraFOV = 65.0f;
	constexpr double PitchLimit = 89.0;

	bool IsPhonePlatform(EOSPlatform Platform) { return Platform == EOSPlatform::eAndroid || Platform == EOSPlatform::eIOS; }

	bool HasHMDDevice()
	{
		// A tracking system can be present without a display device, so both are tested.
		IXRTrackingSystem* XR = GetEngineXRSystem().Get();
		return XR && XR->GetHMDDevice();
	}
}

AVornicVRMobileCharacter::AVornicVRMobileCharacter()
{
	PrimaryActorTick.bCanEverTick = true;
	USceneComponent* Root = CreateDefaultSubobject<USceneComponent>(TEXT("TheRoot"));
	SetRootComponent(Root);

	MobileOrigin = CreateDefaultSubobject<USceneComponent>(TEXT("MobileOrigin"));
	MobileOrigin->SetupAttachment(Root);
	// Puts the camera 180 units above the root, which itself stays at floor level.
	MobileOrigin->SetRelativeLocation(FVector(0.0, 0.0, 180.0));
	MobileOrigin->SetRelativeRotation(FRotator::ZeroRotator);

	MobileCamera = CreateDefaultSubobject<UCameraComponent>(TEXT("MobileCamera"));
	MobileCamera->SetupAttachment(MobileOrigin);
	MobileCamera->bLockToHmd = true;
	MobileCamera->bUsePawnControlRotation = false;

	UFloatingPawnMovement* Floating = CreateDefaultSubobject<UFloatingPawnMovement>(TEXT("MovementComponent"));
	// Movement is applied to the root, so the origin, the camera and what hangs on them follow
	// together.
	Floating->SetUpdatedComponent(Root);
	MovementComponent = Floating;

	HUDWidgetComponent = CreateDefaultSubobject<UWidgetComponent>(TEXT("HUDWidget"));
	HUDWidgetComponent->SetupAttachment(MobileCamera);
	HUDWidgetComponent->SetRelativeLocation(FVector(100.0, 0.0, 0.0));
	// Turns the widget's front back towards the camera. At scale 0.1 the 128 by 128 drawing covers
	// 12.8 by 12.8 units, 100 units ahead.
	HUDWidgetComponent->SetRelativeRotation(FRotator(0.0, 180.0, 0.0));
	HUDWidgetComponent->SetRelativeScale3D(FVector(0.1));
	HUDWidgetComponent->SetTwoSided(true);
	// Keeps the panel in front of the eyes from catching traces meant for the scene behind it.
	HUDWidgetComponent->SetCollisionEnabled(ECollisionEnabled::NoCollision);
	HUDWidgetComponent->SetDrawSize(FVector2D(128.0, 128.0));
	HUDWidgetComponent->SetBlendMode(EWidgetBlendMode::Transparent);
	HUDWidgetComponent->TranslucencySortPriority = 100;

	PreviewPlane = CreateDefaultSubobject<UStaticMeshComponent>(TEXT("PreviewPlane"));
	PreviewPlane->SetVisibility(false);
	PreviewPlane->SetupAttachment(MobileCamera);
	PreviewPlane->SetStaticMesh(LoadObject<UStaticMesh>(nullptr, TEXT("StaticMesh'/Game/Props/Plane.Plane'"), nullptr, LOAD_NoWarn));
	PreviewPlane->TranslucencySortPriority = 100;
	if (UMaterialInterface* Preview = LoadObject<UMaterialInterface>(nullptr, TEXT("Material'/Game/VornicGUI/GUIMat.GUIMat'"), nullptr, LOAD_NoWarn))
	{
		PreviewPlane->SetMaterial(0, Preview);
	}
	PreviewPlane->SetRelativeLocation(FVector(70.0, 0.0, -20.0));
	PreviewPlane->SetRelativeRotation(FRotator(0.0, 90.0, 60.0));
	// Has to come before the scale is set: from here on the scale is absolute and no longer
	// multiplied by that of the camera or the root.
	PreviewPlane->SetUsingAbsoluteScale(true);
	PreviewPlane->SetWorldScale3D(FVector(0.04, 0.02, 1.0));

	WidgetInteraction = CreateDefaultSubobject<UWidgetInteractionComponent>(TEXT("WidgetInteraction"));
	// With a custom source the component does no trace of its own; it works on a hit result handed
	// to it.
	WidgetInteraction->InteractionSource = EWidgetInteractionSource::Custom;
	WidgetInteraction->InteractionDistance = 10000.0f;

	InteractionHandler = CreateDefaultSubobject<UVornicInteractionHandler>(TEXT("InteractionHandler"));

	InputMappingContext = LoadObject<UInputMappingContext>(nullptr, TEXT("/Game/Input/MC_Input"));
	IABack = LoadObject<UInputAction>(nullptr, TEXT("/Game/Input/IA_Back"));
	IATurn = LoadObject<UInputAction>(nullptr, TEXT("/Game/Input/IA_Turn"));
	IALookUp = LoadObject<UInputAction>(nullptr, TEXT("/Game/Input/IA_LookUp"));
}

void AVornicVRMobileCharacter::BeginPlay()
{
	Super::BeginPlay();
	// The handler has to be in free mode first, because SetInteractionMode and the getters below
	// reach the current mode through it.
	InteractionHandler->SetInteractionMode(EInteractionMode::Free);

	UWorld* World = GetWorld();
	const APlayerController* First = VornicLocalPlayer::GetController(World);
	const AVornicHUD* HUD = IsValid(First) && !First->IsActorBeingDestroyed() ? Cast<AVornicHUD>(First->GetHUD()) : nullptr;
	if (IsValid(HUD) && !HUD->IsActorBeingDestroyed() && HUD->WidgetDrawOnTopMaterial)
	{
		HUDWidgetComponent->SetMaterial(0, HUD->WidgetDrawOnTopMaterial);
	}

	// Works from the actor's owner and not from GetSimController. With no owner of this class
	// there is neither a headset start nor a menu.
	if (AVornicController* Owner = Cast<AVornicController>(GetOwner()))
	{
		if (IsPhonePlatform(Owner->DeviceData.Platform) && HasHMDDevice())
		{
			UHeadMountedDisplayFunctionLibrary::EnableHMD(true);
		}
		FActorSpawnParameters Params;
		Params.Owner = Owner;
		if (AVornicFreeInteractionGUIActor* Menu = World ? World->SpawnActor<AVornicFreeInteractionGUIActor>(AVornicFreeInteractionGUIActor::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator, Params) : nullptr)
		{
			// The menu was spawned at zero, and keeping that as its relative transform places it
			// exactly on the root.
			Menu->AttachToComponent(GetRootComponent(), FAttachmentTransformRules::KeepRelativeTransform);
			FreeMenuActor = Menu;
		}
	}

	if (const AVornicViewerGameState* GameState = World ? World->GetGameState<AVornicViewerGameState>() : nullptr)
	{
		// A scene without its own field of view keeps the camera's.
		const float FOV = GameState->StartData.FieldOfView;
		if (FMath::IsFinite(FOV) && FOV > 0.0f)
		{
			SetCameraFOV(FOV);
		}
	}
}

void AVornicVRMobileCharacter::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
	Super::EndPlay(EndPlayReason);
	// Attached actors are not destroyed along with their parent, so the menu has to be removed
	// here. It may already be gone or on its way out, hence the tests.
	if (AVornicFreeInteractionGUIActor* Menu = FreeMenuActor.Get(); IsValid(Menu) && !Menu->IsActorBeingDestroyed())
	{
		Menu->Destroy();
	}
	FreeMenuActor.Reset();
	if (IXRTrackingSystem* XR = GetEngineXRSystem().Get())
	{
		if (IHeadMountedDisplay* HMD = XR->GetHMDDevice())
		{
			// Switches the display off whether or not BeginPlay was what switched it on.
			HMD->EnableHMD(false);
		}
	}
}

void AVornicVRMobileCharacter::Tick(float DeltaSeconds)
{
	// Names AActor's version directly, so a Tick defined in a class between the two does not run
	// for this pawn.
	AActor::Tick(DeltaSeconds);
	FVector Location;
	FRotator Rotation;
	// Only the rotation is used: the menu turns with the view, while its position follows from the
	// attachment to the root.
	GetView(Location, Rotation);
	if (AVornicFreeInteractionGUIActor* Menu = FreeMenuActor.Get(); IsValid(Menu) && !Menu->IsActorBeingDestroyed())
	{
		Menu->UpdateWithView(Rotation.Quaternion(), DeltaSeconds);
	}
}

UPawnMovementComponent* AVornicVRMobileCharacter::GetMovementComponent() const
{
	return MovementComponent;
}

void AVornicVRMobileCharacter::SetupPlayerInputComponent(UInputComponent* PlayerInputComponent)
{
	// The parent's version is not called, so these three bindings are the only ones made here.
	UEnhancedInputComponent* Input = Cast<UEnhancedInputComponent>(PlayerInputComponent);
	if (!Input)
	{
		return;
	}
	Input->BindAction(IABack, ETriggerEvent::Completed, this, &AVornicVRMobileCharacter::BackBehaviour);
	Input->BindAction(IATurn, ETriggerEvent::Triggered, this, &AVornicVRMobileCharacter::Turn);
	Input->BindAction(IALookUp, ETriggerEvent::Triggered, this, &AVornicVRMobileCharacter::LookUp);
}

bool AVornicVRMobileCharacter::IsUntrackedWindowsDesktop() const
{
	const AVornicController* Controller = GetSimController();
	return Controller && Controller->DeviceData.Platform == EOSPlatform::eWindows && !VornicHeadset::TracksHead();
}

// Adds the root's yaw to the headset's, which is reported relative to the tracking space: a
// headset at 20 on a root at 90 looks along 110. The location returned is the root's, at floor
// level, and not the camera's.
void AVornicVRMobileCharacter::GetView(FVector& OutLocation, FRotator& OutRotation) const
{
	FRotator Rotation = FRotator::ZeroRotator;
	FVector Position = FVector::ZeroVector;
	UHeadMountedDisplayFunctionLibrary::GetOrientationAndPosition(Rotation, Position);
	const USceneComponent* Root = GetRootComponent();
	if (Root)
	{
		Rotation.Yaw += Root->GetComponentRotation().Yaw;
	}
	// Here the camera holds the full view set by Turn and LookUp, so it replaces the sum above.
	if (IsUntrackedWindowsDesktop() && MobileCamera)
	{
		Rotation = MobileCamera->GetComponentRotation();
	}
	OutLocation = Root ? Root->GetComponentLocation() : FVector::ZeroVector;
	OutRotation = Rotation;
}

void AVornicVRMobileCharacter::SetCharacterView(FRotator View)
{
	if (View.ContainsNaN())
	{
		return;
	}
	// On an untracked desktop the camera can take the whole view, pitch and roll included.
	if (IsUntrackedWindowsDesktop())
	{
		MobileCamera->SetWorldRotation(View);
		return;
	}
	FRotator Headset = FRotator::ZeroRotator;
	FVector Position = FVector::ZeroVector;
	UHeadMountedDisplayFunctionLibrary::GetOrientationAndPosition(Headset, Position);
	// The reverse of GetView: for a wanted yaw of 110 with the headset at 20 the root gets 90.
	// Pitch and roll are dropped because the user's head decides them, and tilting the root would
	// tilt the world.
	const float Yaw = static_cast<float>(double(View.Yaw) - double(Headset.Yaw));
	GetRootComponent()->SetWorldRotation(FRotator(0.0, Yaw, 0.0));
	// Clears rotation left between the root and the headset pose, which would otherwise add to the
	// yaw just set.
	MobileOrigin->SetRelativeRotation(FRotator::ZeroRotator);
	MobileCamera->SetRelativeRotation(FRotator::ZeroRotator);
}

// Does nothing while the head is tracked, since the headset then owns the camera's rotation. A
// non-finite input is dropped before it can reach the camera.
void AVornicVRMobileCharacter::Turn(const FInputActionValue& Value)
{
	const float X = Value.Get<float>();
	if (VornicHeadset::TracksHead() || !FMath::IsFinite(X) || !MobileCamera)
	{
		return;
	}
	FRotator Rotation = MobileCamera->GetComponentRotation();
	Rotation.Yaw += X;
	MobileCamera->SetWorldRotation(Rotation);
}

void AVornicVRMobileCharacter::LookUp(const FInputActionValue& Value)
{
	const float X = Value.Get<float>();
	if (VornicHeadset::TracksHead() || !FMath::IsFinite(X) || !MobileCamera)
	{
		return;
	}
	FRotator Rotation = MobileCamera->GetComponentRotation();
	// Positive input looks down. The limit stops short of straight up or down, where yaw and roll
	// can no longer be told apart: pitch 85 with an input of -10 gives 95, which is held at 89.
	Rotation.Pitch = FMath::Max(FMath::Min(double(float(Rotation.Pitch) - X), PitchLimit), -PitchLimit);
	MobileCamera->SetWorldRotation(Rotation);
}

void AVornicVRMobileCharacter::BackBehaviour()
{
	VornicHeadset::ShowDebugMessage(-1, FColor::Green, TEXT("Back behavior"));
}

// There is a single pointer, so the interaction id is ignored and the controller's screen position
// decides. Without a controller the result is false and OutHit is left untouched.
bool AVornicVRMobileCharacter::GetHitTarget(FHitResult& OutHit, int32 /*InteractionId*/)
{
	AVornicController* Controller = GetSimController();
	return Controller && Controller->GetHitAtScreenPos(OutHit, false);
}

bool AVornicVRMobileCharacter::GetHitTargetByChannel(FHitResult& OutHit, ECollisionChannel Channel, int32 /*InteractionId*/)
{
	AVornicController* Controller = GetSimController();
	return Controller && Controller->GetHitAtScreenPosByChannel(OutHit, Channel, false);
}

void AVornicVRMobileCharacter::SetCameraFOV(float FOV)
{
	if (IsValid(MobileCamera) && !MobileCamera->IsBeingDestroyed() && FMath::IsFinite(FOV))
	{
		MobileCamera->SetFieldOfView(FOV);
	}
}

float AVornicVRMobileCharacter::GetCameraFOV() const
{
	// A camera that is gone or being destroyed yields the fixed fallback, so callers still get a
	// usable angle.
	return IsValid(MobileCamera) && !MobileCamera->IsBeingDestroyed() ? MobileCamera->FieldOfView : MissingCameraFOV;
}

void AVornicVRMobileCharacter::ShowPreviewTexture(FVector /*Location*/, UTexture* Texture)
{
	// The first call swaps the plane's material for a dynamic instance. Later calls find that
	// instance through this cast and change only the texture, so instances do not pile up.
	UMaterialInstanceDynamic* Material = Cast<UMaterialInstanceDynamic>(PreviewPlane->GetMaterial(0));
	if (!Material)
	{
		Material = UMaterialInstanceDynamic::Create(PreviewPlane->GetMaterial(0), this);
		PreviewPlane->SetMaterial(0, Material);
		Material->SetScalarParameterValue(TEXT("Opacity"), 1.0f);
	}
	PreviewPlane->SetVisibility(true);
	Material->SetTextureParameterValue(TEXT("DiffuseTexture"), Texture);
}

void AVornicVRMobileCharacter::HidePreviewTexture()
{
	PreviewPlane->SetVisibility(false);
}

// Leaves the handler's own mode alone and changes the mode inside the free one; if the free mode
// is of another type the request is ignored.
void AVornicVRMobileCharacter::SetInteractionMode(EInteractionMode Mode)
{
	if (UVornicFreeInteractionMode* Free = Cast<UVornicFreeInteractionMode>(InteractionHandler->GetFreeMode()))
	{
		Free->SetInternalMode(Mode, true);
	}
}

EInteractionMode AVornicVRMobileCharacter::GetInteractionModeType() const
{
	const UVornicFreeInteractionMode* Free = Cast<UVornicFreeInteractionMode>(InteractionHandler->GetFreeMode());
	// Free stands both for no running sub-mode and for a missing free mode; GetInteractionMode
	// tells them apart by returning null for the second.
	return Free ? Free->GetFreeInteractionModeType() : EInteractionMode::Free;
}

UVornicInteractionMode* AVornicVRMobileCharacter::GetInteractionMode() const
{
	UVornicFreeInteractionMode* Free = Cast<UVornicFreeInteractionMode>(InteractionHandler->GetFreeMode());
	if (!Free)
	{
		return nullptr;
	}
	// The sub-mode while one runs, else the free mode itself.
	return Free->GetFreeInteractionModeType() == EInteractionMode::Free ? Free : Free->GetFreeInternalMode();
}

UWidgetInteractionComponent* AVornicVRMobileCharacter::GetWidgetInteraction(int32 /*PointerId*/) const
{
	return WidgetInteraction;
}

void AVornicVRMobileCharacter::SetWidgetInteractionActive(bool bActive, int32 UserIndex)
{
	// Asking for the state it already has changes nothing, so a new user index is taken up only by
	// going inactive first.
	if (!WidgetInteraction || WidgetInteraction->IsActive() == bActive)
	{
		return;
	}
	if (bActive)
	{
		// Must be set before activation, because the component looks up its virtual Slate user
		// from this index when it becomes active.
		WidgetInteraction->VirtualUserIndex = UserIndex;
	}
	WidgetInteraction->SetActive(bActive, false);
}

AVornicController* AVornicVRMobileCharacter::GetSimController() const
{
	// Null while the pawn is not possessed or has a controller of another class, so callers have
	// to test the result.
	return Cast<AVornicController>(GetController());
}
