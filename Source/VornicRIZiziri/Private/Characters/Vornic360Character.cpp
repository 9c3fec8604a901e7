/*
 * Drives a pawn that stands inside a 360-degree panorama and moves between viewpoints, on flat
 * screens, touch screens and headsets. SetupScene360 builds the sky materials, starts the texture
 * stream and stores SceneManager, which hovering, clicking and moving then rely on. Tick runs look
 * input, hover tests, finished image loads, the blend between two panoramas and the ring fade, in
 * that order. A click goes through Interact, which tests the mask of the active viewpoint and then
 * starts a blended transition or an instant teleport. Images that are not loaded yet are requested
 * from the stream and picked up by UpdateTextureStream on a later tick.
 */
#include "Characters/Vornic360Character.h"

#include "Camera/CameraComponent.h"
#include "Characters/VornicController.h"
#include "Characters/VornicLocalPlayer.h"
#include "Characters/VornicVRActor.h"
#include "GUI/Vornic360GUIActor.h"
#include "Components/StaticMeshComponent.h"
#include "Components/WidgetInteractionComponent.h"
#include "Data/Vornic360ImageData.h"
#include "Data/Vornic360TextureStream.h"
#include "Camera/PlayerCameraManager.h"
#include "Engine/LocalPlayer.h"
#include "GameFramework/FloatingPawnMovement.h"
#include "Engine/StaticMesh.h"
#include "Engine/Texture2D.h"
#include "Engine/World.h"
#include "EnhancedInputComponent.h"
#include "EnhancedInputSubsystems.h"
#include "InputMappingContext.h"
#include "Interaction/VornicInputHandler.h"
#include "Interaction/VornicInteractionHandler.h"
#include "Managers/VornicHardwareManager.h"
#include "Managers/VornicViewerSceneManager.h"
#include "Materials/Material.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "MotionControllerComponent.h"
#include "SceneNodes/VornicVRCamera.h"
#include "System/VornicViewerGameState.h"
#include "UObject/UObjectGlobals.h"

#include <cmath>

namespace
{
	// Values of the input record's State that LookAround compares against. A record that does not
	// exist counts as idle.
	constexpr int32 StateIdle = 0;
	constexpr int32 StateMoving = 3;
	constexpr float PiF = 3.14159265358979f;

	// Used for look deltas and for the YawRot material parameters, which are written in radians:
	// 90 degrees gives about 1.5708.
	float DegreesToRadiansF(double Degrees)
	{
		return float(Degrees) * PiF / 180.0f;
	}
}

UPawnMovementComponent* AVornic360Character::GetMovementComponent() const
{
	return MovementComponent;
}

AVornic360Character::AVornic360Character()
{
	PrimaryActorTick.bCanEverTick = true;
	USceneComponent* Root = CreateDefaultSubobject<USceneComponent>(TEXT("TheRoot"));
	SetRootComponent(Root);
	CameraOffsetComponent = CreateDefaultSubobject<USceneComponent>(TEXT("CameraOffsetComponent"));
	CameraOffsetComponent->SetupAttachment(Root);
	CameraOffsetComponent->SetRelativeRotation(FRotator::ZeroRotator);
	// SetupScene360 passes the same CameraHeight to PlaceVRCameraRings, so the height of the eye
	// and the height given for the rings change together.
	CameraOffsetComponent->SetRelativeLocation(FVector(0.0, 0.0, CameraHeight));
	Pawn360Camera = CreateDefaultSubobject<UCameraComponent>(TEXT("360Camera"));
	Pawn360Camera->SetupAttachment(CameraOffsetComponent);
	Pawn360Camera->bLockToHmd = false;
	// With control rotation on, the camera would take its rotation from the controller and
	// overwrite what LookAround writes to it.
	Pawn360Camera->bUsePawnControlRotation = false;

	// Both controllers hang under the camera offset, next to the camera, so tracked hands and view
	// share one origin.
	const auto MakeMotionController = [this](const TCHAR* Name, EControllerHand Hand) {
		UMotionControllerComponent* Controller = CreateDefaultSubobject<UMotionControllerComponent>(Name);
		Controller->SetTrackingSource(Hand);
		Controller->SetupAttachment(CameraOffsetComponent);
		Controller->SetCollisionEnabled(ECollisionEnabled::NoCollision);
		Controller->bDisableLowLatencyUpdate = false;
		Controller->SetIsReplicated(false);
		return Controller;
	};
	LeftMotionControllerComp = MakeMotionController(TEXT("LeftMotionController"), EControllerHand::Left);
	RightMotionControllerComp = MakeMotionController(TEXT("RightMotionController"), EControllerHand::Right);

	MovementComponent = CreateDefaultSubobject<UFloatingPawnMovement>(TEXT("MovementComponent"));
	MovementComponent->SetUpdatedComponent(Root);
	InputHandler = CreateDefaultSubobject<UVornicInputHandler>(TEXT("VornicInputHandler"));
	InteractionHandler = CreateDefaultSubobject<UVornicInteractionHandler>(TEXT("InteractionHandler"));
	InteractionHandler->SetInteractions({0, 1, 2, 3, 4});
	InteractionHandler->SetInteractionFlags(2, 0);

	PreviewPlane = CreateDefaultSubobject<UStaticMeshComponent>(TEXT("PreviewPlane"));
	PreviewPlane->SetupAttachment(Root);
	PreviewPlane->SetVisibility(false);
	PreviewPlane->SetStaticMesh(LoadObject<UStaticMesh>(nullptr, TEXT("/Game/Props/Plane.Plane"), nullptr, LOAD_NoWarn));
	PreviewPlane->TranslucencySortPriority = 100;
	// The plane is attached to the root but ignores its transform, so the yaw that SetupScene360
	// gives the pawn does not swing it. ShowPreviewOnVRCam places it in world space.
	PreviewPlane->SetUsingAbsoluteLocation(true);
	PreviewPlane->SetUsingAbsoluteRotation(true);
	PreviewPlane->SetUsingAbsoluteScale(true);
	PreviewPlane->SetCollisionEnabled(ECollisionEnabled::NoCollision);
	if (UMaterialInterface* Preview = LoadObject<UMaterialInterface>(nullptr, TEXT("/Game/VornicGUI/GUI360Mat.GUI360Mat"), nullptr, LOAD_NoWarn))
	{
		PreviewPlane->SetMaterial(0, Preview);
	}

	WidgetInteraction = CreateDefaultSubobject<UWidgetInteractionComponent>(TEXT("WidgetInteraction"));
	// With a custom source the component makes no trace of its own and works from a hit result
	// handed to it.
	WidgetInteraction->InteractionSource = EWidgetInteractionSource::Custom;
	WidgetInteraction->InteractionDistance = 1000000.0f;
	WidgetInteraction->bAutoActivate = false;

	InputMappingContext = LoadObject<UInputMappingContext>(nullptr, TEXT("/Game/Input/MC_Input"));
	// Either sky material is null when its asset cannot be loaded. SetupScene360 then leaves the
	// matching dynamic instance null, which is why each parameter write below is guarded.
	Sky360BaseMaterial = LoadObject<UMaterialInterface>(nullptr, TEXT("/Game/Material/Sky360Material.Sky360Material"), nullptr, LOAD_NoWarn);
	Sky360BlendBaseMaterial = LoadObject<UMaterialInterface>(nullptr, TEXT("/Game/Material/Sky360BlendMaterial.Sky360BlendMaterial"), nullptr, LOAD_NoWarn);
	IAInteract0 = LoadObject<UInputAction>(nullptr, TEXT("/Game/Input/IA_Interact0"));
	IAInteract1 = LoadObject<UInputAction>(nullptr, TEXT("/Game/Input/IA_Interact1"));
	IAInteract2 = LoadObject<UInputAction>(nullptr, TEXT("/Game/Input/IA_Interact2"));
	IAInteract3 = LoadObject<UInputAction>(nullptr, TEXT("/Game/Input/IA_Interact3"));
	IAToggleHubMenu = LoadObject<UInputAction>(nullptr, TEXT("/Game/Input/IA_ToggleHubMenu"));
	IAMouseWheel = LoadObject<UInputAction>(nullptr, TEXT("/Game/Input/IA_Scroll"));
}

bool AVornic360Character::IsTouchScreen() const
{
	// Asks the hardware manager and not DeviceData, because DeviceData is copied from the
	// controller in PossessedBy while this is also needed in BeginPlay.
	return FVornicHardwareManager::Get()->GetDeviceCategory() == EDeviceCategory::eTouchScreen;
}

void AVornic360Character::BeginPlay()
{
	Super::BeginPlay();
	bHandsTracked = false;
	if (IsTouchScreen())
	{
		InputHandler->SetInputIDs({0, 1});
	}
	else
	{
		InputHandler->SetInputIDs({0, 1, 2});
	}
	SetupScene360();
	Setup360PostProcessing();
	// ShowPreviewOnVRCam casts the plane's material to a dynamic instance. Without this step the
	// cast fails and the plane never receives a panorama.
	PreviewPlane->CreateDynamicMaterialInstance(0);
	const UWorld* World = GetWorld();
	if (const AVornicViewerGameState* State = World ? World->GetGameState<AVornicViewerGameState>() : nullptr)
	{
		// A scene without its own field of view (0) keeps the camera's.
		const float FOV = State->StartData.FieldOfView;
		if (std::isfinite(FOV) && FOV > 0.0f)
		{
			SetCameraFOV(FOV);
		}
	}
	// Called here and in PossessedBy because either may run before the other. It does nothing
	// until the pawn has a controller with a local player, and a repeat is harmless since the
	// mappings are cleared before the context is added.
	AddInputMappingContext();
}

void AVornic360Character::PossessedBy(AController* NewController)
{
	Super::PossessedBy(NewController);
	const UWorld* World = GetWorld();
	if (AVornicController* First = Cast<AVornicController>(VornicLocalPlayer::GetController(World)))
	{
		First->SetTraceDistance(float(ClickReach));
		if (const AVornicController* Own = GetSimController())
		{
			DeviceData = Own->DeviceData;
		}
		AddInputMappingContext();
	}
}

void AVornic360Character::UnPossessed()
{
	// Has to come before Super, which clears the controller; until then GetSimController still
	// returns it.
	Revert360PostProcessing();
	Super::UnPossessed();
}

// The mapping goes to the pawn's own player: on a host, a remote user's pawn is possessed there too,
// and resetting the first local player's mappings would take the host's own input away.
void AVornic360Character::AddInputMappingContext()
{
	const APlayerController* Player = Cast<APlayerController>(GetController());
	const ULocalPlayer* Local = Player ? Player->GetLocalPlayer() : nullptr;
	UEnhancedInputLocalPlayerSubsystem* Subsystem = Local ? Local->GetSubsystem<UEnhancedInputLocalPlayerSubsystem>() : nullptr;
	if (Subsystem && InputMappingContext)
	{
		// Removes every mapping context of this player, not just this pawn's, so a context added
		// elsewhere has to be added after this call.
		Subsystem->ClearAllMappings();
		Subsystem->AddMappingContext(InputMappingContext, 0);
	}
}

// Prepares the stream and materials, shows the active viewpoint on the sky and lays out the rings.
// If the game state or its scene manager is missing it returns early, SceneManager stays unset,
// and hover and moves do nothing.
void AVornic360Character::SetupScene360()
{
	UWorld* World = GetWorld();
	AVornicViewerGameState* State = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	UVornicViewerSceneManager* Scenes = State ? State->GetSceneManager() : nullptr;
	if (!Scenes)
	{
		return;
	}
	// A second call replaces the stream, so the thread of the old one is stopped before its
	// pointer is dropped.
	if (TextureStream)
	{
		TextureStream->StopStreamThread();
	}
	TextureStream = MakeShared<FVornic360TextureStream>();
	TextureStream->StartStreamThread();
	Sky360Mat = Sky360BaseMaterial ? UMaterialInstanceDynamic::Create(Sky360BaseMaterial, this) : nullptr;
	Sky360BlendMat = Sky360BlendBaseMaterial ? UMaterialInstanceDynamic::Create(Sky360BlendBaseMaterial, this) : nullptr;
	if (AVornicVRCamera* Active = Scenes->GetActiveVRCamera())
	{
		if (IsValid(Active->ImageData))
		{
			// Comes before GetTexture360 is read below, so that the first panorama can already be
			// there when the sky material is filled.
			Active->ImageData->LoadTextures();
		}
		const double Yaw = Active->GetRootComponent() ? Active->GetRootComponent()->GetComponentRotation().Yaw : 0.0;
		// The viewpoints are shifted by the negated location of the active one, which brings it to
		// the origin: a location of (300, 0, 0) gives a translation of (-300, 0, 0).
		Scenes->TransformVRCameras(FTransform(FQuat::Identity, -Active->GetActorLocation(), FVector::OneVector));
		if (Sky360Mat)
		{
			Sky360Mat->SetTextureParameterValue(FName(TEXT("Image360")), Active->GetTexture360());
			Sky360Mat->SetScalarParameterValue(FName(TEXT("YawRot")), DegreesToRadiansF(Yaw));
		}
		State->Apply360RenderInfo(Active, Sky360Mat);
		// The pawn faces a quarter turn past the viewpoint's yaw, so a viewpoint at 30 degrees
		// gives a pawn yaw of 120.
		SetActorRotation(FRotator(0.0, Yaw + 90.0, 0.0));
	}
	Scenes->SetVRCamerasScale(FVector(VRCameraScale));
	Scenes->ReloadActiveCamera();
	if (AActor* Root = Scenes->GetTheScene())
	{
		Root->SetActorScale3D(FVector(SceneScale));
	}
	Scenes->PlaceVRCameraRings(float(CameraHeight));
	// Stored last, so the methods that check SceneManager find it set only when the setup above
	// has run through.
	SceneManager = Scenes;
}

void AVornic360Character::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
	Super::EndPlay(EndPlayReason);
	UWorld* World = GetWorld();
	if (AVornicViewerGameState* State = World ? World->GetGameState<AVornicViewerGameState>() : nullptr)
	{
		State->Apply360RenderInfo(nullptr, nullptr);
	}
	// The hands are held by weak pointers: one that is already destroyed yields null and is
	// skipped, and both pointers are cleared either way.
	for (TWeakObjectPtr<AVornicVRActor>* Hand : {&RightHandController, &LeftHandController})
	{
		if (AVornicVRActor* Live = Hand->Get())
		{
			Live->Destroy();
		}
		*Hand = nullptr;
	}
	if (TextureStream)
	{
		TextureStream->StopStreamThread();
	}
	Revert360PostProcessing();
	if (AVornic360GUIActor* Menu = BackMenuActor.Get(); Menu && IsMobile())
	{
		Menu->Destroy();
		BackMenuActor = nullptr;
	}
}

// Binds the actions to numbered inputs. Input 0 is the primary pointer everywhere; IAInteract1
// becomes input 1 on touch screens and input 2 elsewhere, and these numbers must match the
// SecondId values passed to LookAround.
void AVornic360Character::SetupPlayerInputComponent(UInputComponent* PlayerInputComponent)
{
	Super::SetupPlayerInputComponent(PlayerInputComponent);
	UEnhancedInputComponent* Input = Cast<UEnhancedInputComponent>(PlayerInputComponent);
	if (!Input)
	{
		return;
	}
	InputHandler->AddActionBinding(Input, IAInteract0, 0);
	if (IsTouchScreen())
	{
		InputHandler->AddActionBinding(Input, IAInteract1, 1);
		// Input setup runs again when the pawn gets a new input component, so the check keeps a
		// menu that still lives from being spawned twice.
		if (!BackMenuActor.IsValid())
		{
			SpawnBackMenu();
		}
	}
	else
	{
		InputHandler->AddActionBinding(Input, IAInteract1, 2);
		if (IAToggleHubMenu)
		{
			// Completed fires when the key is released, so holding it down does not open the menu
			// repeatedly.
			Input->BindAction(IAToggleHubMenu, ETriggerEvent::Completed, this, &AVornic360Character::ShowBackMenu);
		}
	}
	InputHandler->OnClickDelegate.BindUObject(this, &AVornic360Character::OnClick);
	if (IAMouseWheel)
	{
		Input->BindAction(IAMouseWheel, ETriggerEvent::Triggered, this, &AVornic360Character::OnMouseWheel);
	}
	if (DeviceData.DeviceCategory == EDeviceCategory::eTouchScreen)
	{
		return;
	}
	// The hand number travels with the binding as an extra argument, so one pair of handlers
	// serves both hands. PressedHand is -1 while neither is in use.
	const auto BindHand = [this, Input](UInputAction* Action, int32 Hand) {
		if (Action)
		{
			Input->BindAction(Action, ETriggerEvent::Started, this, &AVornic360Character::BeginVRInteraction, Hand);
			Input->BindAction(Action, ETriggerEvent::Completed, this, &AVornic360Character::EndVRInteraction, Hand);
		}
	};
	BindHand(IAInteract2, 3);
	BindHand(IAInteract3, 4);
}

void AVornic360Character::Tick(float DeltaSeconds)
{
	Super::Tick(DeltaSeconds);
	if (IsStandaloneHMD() && !bHandsTracked)
	{
		const auto ShowWhenTracked = [this](UMotionControllerComponent* Controller, AVornicVRActor* Hand) {
			if (!Hand || !Controller)
			{
				return;
			}
			// A status between the two tested here, such as inertial-only tracking, leaves the
			// hand's visibility as it was.
			if (Controller->GetTrackingStatus() == ETrackingStatus::NotTracked)
			{
				Hand->SetActorHiddenInGame(true);
			}
			else if (Controller->GetTrackingStatus() == ETrackingStatus::Tracked)
			{
				bHandsTracked = true;
				Hand->SetActorHiddenInGame(false);
			}
		};
		ShowWhenTracked(RightMotionControllerComp, RightHandController.Get());
		ShowWhenTracked(LeftMotionControllerComp, LeftHandController.Get());
	}
	// Everything below needs the pawn's own AVornicController. A pawn without one, or with another
	// controller type, gets no look input, hover, texture updates or animation.
	if (!GetSimController())
	{
		return;
	}
	if (FVornicHardwareManager::Get()->HasHMD() && !bVR360)
	{
		UpdateDeltaHMDRotation(DeltaSeconds);
	}
	if (!bVR360)
	{
		if (IsTouchScreen())
		{
			UpdateNavigationTouch(DeltaSeconds);
		}
		else
		{
			UpdateNavigation(DeltaSeconds);
		}
	}
	else if (AVornic360GUIActor* Menu = BackMenuActor.Get())
	{
		FVector Location;
		FRotator View;
		GetView(Location, View);
		Menu->UpdateWithView(View.Quaternion(), DeltaSeconds);
	}
	if (IsDesktopPlatform() || IsMobile())
	{
		UpdateMobileHoverVRGUI();
	}
	UpdateHoverVRCameras();
	if (!IsStandaloneHMD() && IsMobile() && bVR360)
	{
		UpdateVRMobileInteraction(DeltaSeconds);
	}
	// Runs before the transition step, so a panorama finished by the stream can be blended in
	// during the same tick.
	UpdateTextureStream();
	if (bPlayTransition)
	{
		PlayTransition(DeltaSeconds, false);
	}
	// Tested after PlayTransition because that call may set bPlayFade when it finishes; the fade
	// then gets its first time step in the same tick.
	if (bPlayFade)
	{
		PlayFadeVRCameras(DeltaSeconds, false);
	}
}

void AVornic360Character::UpdateNavigation(float DeltaTime)
{
	LookAround(DeltaTime, 2);
}

void AVornic360Character::UpdateNavigationTouch(float DeltaTime)
{
	LookAround(DeltaTime, 1);
}

// Turns drags into rotation and two moving inputs into zoom, both with smoothing. Input adds to a
// velocity, and each tick spends a share of it, so the view eases out after the pointer stops.
// SecondId names the input that pairs with input 0.
void AVornic360Character::LookAround(float DeltaTime, int32 SecondId)
{
	const TMap<int32, FVornicInputData>& Records = InputHandler->GetInputData();
	const FVornicInputData* First = Records.Find(0);
	const FVornicInputData* Second = Records.Find(SecondId);
	const int32 FirstState = First ? First->State : StateIdle;
	const int32 SecondState = Second ? Second->State : StateIdle;
	// Only a lone primary drag rotates. With a sensitivity of 1, a delta of (10, 0) adds -10
	// degrees of yaw, about -0.175 radians. The vertical delta goes to X, the pitch, and the
	// horizontal one to Y, the yaw.
	if (FirstState == StateMoving && SecondState == StateIdle)
	{
		RotationVelocity.X += DegreesToRadiansF(-First->Delta.Y) * LookSensitivity;
		RotationVelocity.Y += DegreesToRadiansF(-First->Delta.X) * LookSensitivity;
	}
	if (FirstState == StateMoving && SecondState == StateMoving)
	{
		const float Distance = float(FVector2D::Distance(First->Position, Second->Position));
		// The first tick of a pinch only records the distance. Comparing it with the reset value 0
		// would count the whole gap between the fingers as zoom.
		if (LastPinchDistance > 1e-8f)
		{
			FOVVelocity += (Distance - LastPinchDistance) * ZoomSpeed * 0.025f;
		}
		LastPinchDistance = Distance;
	}
	else
	{
		LastPinchDistance = 0.0f;
	}
	// The share of velocity spent this tick. At 60 frames per second it is 0.25, so a velocity of
	// 0.4 turns the view by 0.1, then 0.075, and so on towards 0.4 in all. The upper limit of 1
	// stops a long frame from overshooting; a non-finite time spends nothing.
	const float Alpha = FMath::Clamp(15.0f * (std::isfinite(DeltaTime) ? DeltaTime : 0.0f), 0.0f, 1.0f);
	const FVector Step = RotationVelocity * double(Alpha);
	const FQuat Current = Pawn360Camera->GetComponentQuat();
	// Yaw about the world's vertical, pitch about the camera's own horizontal axis: no roll.
	const FQuat Turned = FQuat(FVector::UpVector, Step.Y) * Current * FQuat(FVector::RightVector, Step.X);
	Pawn360Camera->SetWorldRotation(Turned.GetNormalized());
	RotationVelocity -= Step;
	const float Zoom = Alpha * FOVVelocity;
	// A positive velocity narrows the field of view, so spreading the fingers zooms in. The
	// velocity is spent even when the clamp holds the view at a limit, so no zoom piles up there
	// that would have to be undone first.
	Pawn360Camera->SetFieldOfView(FMath::Clamp(Pawn360Camera->FieldOfView - Zoom, MinFOV, MaxFOV));
	FOVVelocity -= Zoom;
}

void AVornic360Character::OnMouseWheel(const FInputActionValue& Value)
{
	const float Amount = Value.Get<float>();
	if (std::isfinite(Amount))
	{
		// Wheel steps add up and are worked off by LookAround. One unit narrows the view by
		// ZoomSpeed degrees in total, unless the limits stop it.
		FOVVelocity += Amount * ZoomSpeed;
	}
}

void AVornic360Character::OnClick(int32 InputID)
{
	// Headset users on a desktop select with their hands; standalone headsets click only on a screen.
	if ((IsDesktopPlatform() && bVR360) || InputID != 0 || (IsStandaloneHMD() && bVR360))
	{
		return;
	}
	// Only the first click of a series counts, so a double click does not start a second move.
	if (const FVornicInputData* Record = InputHandler->GetInputData().Find(0); Record && Record->ClickCount == 1)
	{
		Interact();
	}
}

// Tests a world direction against the mask of the active viewpoint, the one the user stands in,
// not the one pointed at. Without a scene, an active viewpoint or a usable direction the answer is
// false.
bool AVornic360Character::IsValidMaskHit(FVector Direction) const
{
	const UWorld* World = GetWorld();
	const UVornicViewerSceneManager* Scenes = SceneManager.Get();
	AVornicVRCamera* Active = Scenes ? Scenes->GetActiveVRCamera() : nullptr;
	if (!World || !World->GetGameState<AVornicViewerGameState>() || !Active || Direction.ContainsNaN())
	{
		return false;
	}
	return AVornicVRCamera::IsValidHit(Active, Direction.GetSafeNormal());
}

// Turns the screen point into a ray and passes its direction on. The overload without arguments
// does the same for the current pointer.
bool AVornic360Character::IsValidMaskHit(FVector2D ScreenPosition) const
{
	const AVornicController* Controller = GetSimController();
	FVector Origin;
	FVector Direction;
	return Controller && Controller->GetScreenRay(ScreenPosition, Origin, Direction) && IsValidMaskHit(Direction);
}

bool AVornic360Character::IsValidMaskHit() const
{
	FVector2D Pointer;
	return GetPointerPosition(Pointer) && IsValidMaskHit(Pointer);
}

// A touch screen's pointer is its first touch on every platform (its clicks come from touches);
// elsewhere the mouse, the viewport centre while the cursor is hidden.
bool AVornic360Character::GetPointerPosition(FVector2D& OutScreen) const
{
	const AVornicController* Controller = GetSimController();
	if (!Controller)
	{
		return false;
	}
	if (Controller->DeviceData.DeviceCategory == EDeviceCategory::eTouchScreen)
	{
		return Controller->GetTouchPosition(OutScreen, 0);
	}
	float X = 0.0f;
	float Y = 0.0f;
	if (!Controller->GetMousePosition(X, Y))
	{
		return false;
	}
	OutScreen = FVector2D(X, Y);
	return true;
}

// The controller's screen hit test, as the pawn's own hit tests make it (HUD hit boxes stop it, its
// reach is the controller's), with the ray's direction for the mask test.
bool AVornic360Character::TraceScreen(const FVector2D& Screen, FHitResult& OutHit, FVector& OutDirection) const
{
	AVornicController* Controller = GetSimController();
	FVector Origin;
	FVector Direction;
	if (!Controller || !Controller->GetScreenRay(Screen, Origin, Direction))
	{
		return false;
	}
	// Written before the hit test, so the direction is set even when the trace hits nothing. It
	// stays untouched only when no ray could be made.
	OutDirection = Direction;
	return Controller->GetHitAtScreenPos(OutHit, Screen);
}

// Undoes what hovering set up: highlight, cursor and preview. Works with nothing hovered too, as
// it is called on every miss outside a transition.
void AVornic360Character::ReleaseHover()
{
	if (AVornicVRCamera* Hovered = HoveredVRCamera.Get())
	{
		Hovered->Set360Highlight(false);
	}
	if (AVornicController* Controller = GetSimController())
	{
		Controller->CurrentMouseCursor = EMouseCursor::Default;
	}
	HoveredVRCamera = nullptr;
	PreviewPlane->SetVisibility(false);
}

void AVornic360Character::UpdateHoverVRCameras()
{
	// Read before the hover changes below, so that the end of the method can tell which viewpoint
	// was just left.
	AVornicVRCamera* Previous = HoveredVRCamera.Get();
	// No trace while the pointer is on a panel, or while no hand of a standalone headset points.
	const bool bTrace = !(!IsStandaloneHMD() && HoveredGUIActor.IsValid()) && !(IsStandaloneHMD() && bVR360 && PressedHand == -1);
	FHitResult Hit;
	bool bHit = false;
	if (bTrace && bVR360)
	{
		bHit = TraceHeadsetPointer(Hit, LastHoverDirection);
	}
	else if (bTrace)
	{
		FVector2D Pointer;
		bHit = GetPointerPosition(Pointer) && TraceScreen(Pointer, Hit, LastHoverDirection);
	}
	if (bHit)
	{
		HoverVRCameras(&Hit);
	}
	else if (!bPlayTransition)
	{
		ReleaseHover();
	}
	if (bVR360 && UsesHands())
	{
		UpdateHandBeams(bHit ? &Hit : nullptr);
	}
	const UWorld* World = GetWorld();
	const UVornicViewerSceneManager* Scenes = SceneManager.Get();
	// Frees the textures of a viewpoint when the pointer has moved off it onto nothing. Only
	// viewpoints that ignore the mask are previewed, so only they are unloaded. The one that is
	// both move target and active is spared, since its panorama is in use.
	if (Previous && !HoveredVRCamera.IsValid() && World && World->GetGameState<AVornicViewerGameState>() && Previous->IgnoreMask() &&
		!(Previous == TargetVRCamera.Get() && Scenes && Previous == Scenes->GetActiveVRCamera()) && IsValid(Previous->ImageData))
	{
		Previous->ImageData->UnLoadTextures();
	}
}

void AVornic360Character::HoverVRCameras(const FHitResult* Hit)
{
	if (bPlayTransition || !Hit)
	{
		return;
	}
	// On a screen the current pointer's ray; in headset mode what points (the view centre on phones,
	// else the pointing hand). A standalone headset points with its hands, so its hover tests the
	// hand's direction as its pick does: the head's would light rings that a click then refuses.
	const bool bValid = bVR360 ? IsValidMaskHit(LastHoverDirection) : IsValidMaskHit();
	AVornicVRCamera* Camera = Cast<AVornicVRCamera>(Hit->GetActor());
	// A viewpoint that ignores the mask can be hovered anywhere; the others only where the mask
	// allows the pointing direction.
	if (!Camera || !(bValid || Camera->IgnoreMask()))
	{
		ReleaseHover();
		return;
	}
	// Highlight, cursor and preview are set once on entering a viewpoint, not on every tick the
	// pointer rests on it.
	if (Camera == HoveredVRCamera.Get())
	{
		return;
	}
	if (AVornicVRCamera* Old = HoveredVRCamera.Get())
	{
		Old->Set360Highlight(false);
	}
	if (AVornicController* Controller = GetSimController())
	{
		Controller->CurrentMouseCursor = EMouseCursor::Hand;
	}
	Camera->Set360Highlight(true);
	HoveredVRCamera = Camera;
	if (Camera->IgnoreMask())
	{
		ShowPreviewOnVRCam(Camera);
	}
}

// Shows the viewpoint's panorama on the plane beside its ring. If the image is not loaded it is
// requested, and UpdateTextureStream calls this method again when it arrives, provided the
// viewpoint is still hovered.
void AVornic360Character::ShowPreviewOnVRCam(AVornicVRCamera* Camera)
{
	if (!IsValid(Camera))
	{
		return;
	}
	if (UMaterialInstanceDynamic* Material = Cast<UMaterialInstanceDynamic>(PreviewPlane->GetMaterial(0)))
	{
		if (UTexture2D* Panorama = Camera->GetTexture360())
		{
			Material->SetTextureParameterValue(FName(TEXT("Image360")), Panorama);
			// A quarter turn backwards, in radians.
			Material->SetScalarParameterValue(FName(TEXT("YawRot")), -1.5707964f);
		}
		else
		{
			// The Exist check avoids asking for an image the stream already holds.
			if (TextureStream && IsValid(Camera->ImageData) && !TextureStream->Exist(Camera->ImageData))
			{
				RequestPanorama(Camera, EVornic360Request::Preview);
			}
			Material->SetTextureParameterValue(FName(TEXT("Image360")), nullptr);
		}
	}
	PreviewPlane->SetVisibility(true);
	const FVector Ring = Camera->Get360RingLocation();
	const FVector D = Ring - Pawn360Camera->GetComponentLocation();
	const float Dist = float(D.Size());
	// With the camera practically on the ring there is no direction to face, so the plane keeps
	// its last rotation. Otherwise only the yaw is used, which keeps the plane upright.
	if (Dist > 0.0001f)
	{
		PreviewPlane->SetWorldRotation(FRotator(0.0, D.Rotation().Yaw, 0.0).Quaternion() * FQuat::MakeFromEuler(FVector(90.0, 0.0, 90.0)));
	}
	// Must follow the rotation, as the right vector is read from it. Offset and scale grow with
	// distance, so the preview looks equally large near and far. At 1000 units the offset is 190
	// sideways plus a fixed 50 up, and the scale is (0.608, 0.304, 0.38).
	PreviewPlane->SetWorldLocation(Ring - PreviewPlane->GetRightVector() * 5.0 * 0.038 * Dist + FVector(0.0, 0.0, 50.0));
	PreviewPlane->SetWorldScale3D(FVector(Dist * 0.000608f, Dist * 0.000304f, Dist * 0.00038));
}

void AVornic360Character::Interact()
{
	FVector2D Click;
	FHitResult Hit;
	FVector Direction;
	if (bPlayTransition || !GetSimController())
	{
		return;
	}
	// On a screen the recorded click position is used, not the current pointer, which may have
	// moved since. In headset mode the pointing ray decides.
	const bool bHit = bVR360 ? TraceHeadsetPointer(Hit, Direction) : InputHandler->GetValidClick(Click) && TraceScreen(Click, Hit, Direction);
	if (!bHit)
	{
		return;
	}
	AVornicVRCamera* Target = Cast<AVornicVRCamera>(Hit.GetActor());
	if (!Target)
	{
		return;
	}
	const bool bValid = bVR360 ? IsValidMaskHit(Direction) : IsValidMaskHit(Click);
	if (!Target->IgnoreMask() && !bValid)
	{
		return;
	}
	// Also clears HoveredVRCamera, so the next hover update sees no viewpoint being left and does
	// not unload the textures of the one just chosen.
	ReleaseHover();
	// Past the check above, a viewpoint that respects the mask has a valid hit. The teleport is
	// therefore left for viewpoints that ignore the mask and were picked where it does not allow
	// the direction.
	if (bValid || !Target->IgnoreMask())
	{
		TransitionToVRCam(Target);
	}
	else
	{
		TeleportToVRCam(Target);
	}
}

// Only queues the load. The result comes back through UpdateTextureStream, where RequestKind
// decides what is done with it.
void AVornic360Character::RequestPanorama(AVornicVRCamera* Camera, int32 RequestKind)
{
	if (TextureStream && IsValid(Camera) && IsValid(Camera->ImageData))
	{
		TextureStream->LoadASyncTexture(Camera->ImageData, RequestKind);
	}
}

// Takes at most one finished image per tick. The stream delivers raw buffers and the textures are
// made here, because engine objects have to be created on the game thread. A result is dropped if
// its load failed or its image record is gone.
void AVornic360Character::UpdateTextureStream()
{
	TSharedPtr<FVornic360TexMem, ESPMode::ThreadSafe> Result;
	if (!TextureStream || !TextureStream->DequeueLoadedImage(Result))
	{
		return;
	}
	UVornic360ImageData* Record = Result->ImageData.Get();
	UVornicViewerSceneManager* Scenes = SceneManager.Get();
	const UWorld* World = GetWorld();
	if (!Record || !Result->bLoaded || !Scenes || !World || !World->GetGameState<AVornicViewerGameState>())
	{
		return;
	}
	const auto Owns = [Record](const AVornicVRCamera* Camera) { return Camera && Camera->ImageData == Record; };
	// Slot 0 takes the panorama and slot 1 the mask. An empty mask buffer means the image has
	// none, and slot 1 is not written.
	const auto MakeTextures = [&]() {
		Record->LoadTextureFromBuffer(0, &Result->ImageBuffer, Result->Width, Result->Height);
		if (Result->MaskBuffer.Num() > 0)
		{
			Record->LoadTextureFromBuffer(1, &Result->MaskBuffer, Result->MaskWidth, Result->MaskHeight);
		}
	};
	const auto ShowOnSky = [&]() {
		Scenes->ReloadActiveCamera();
		if (Sky360Mat)
		{
			Sky360Mat->SetTextureParameterValue(FName(TEXT("Image360")), Record->Texture360);
		}
	};
	AVornicVRCamera* Active = Scenes->GetActiveVRCamera();
	// A preview may arrive after the situation has changed. With the plane visible it counts only
	// for the viewpoint still hovered. With the plane hidden it can still serve the target of a
	// running transition, or the active viewpoint if the user has already moved there. Otherwise
	// no texture is made.
	if (Result->RequestKind == EVornic360Request::Preview)
	{
		if (PreviewPlane->IsVisible())
		{
			if (Owns(HoveredVRCamera.Get()))
			{
				MakeTextures();
				ShowPreviewOnVRCam(HoveredVRCamera.Get());
			}
		}
		else if (Owns(TargetVRCamera.Get()))
		{
			MakeTextures();
		}
		else if (Owns(Active))
		{
			MakeTextures();
			ShowOnSky();
		}
	}
	else if (Result->RequestKind == EVornic360Request::Enter)
	{
		// Made even during a transition: PlayTransition asks the target for its texture on each
		// tick until it finds one.
		MakeTextures();
		// Only the viewpoint still active takes the sky: after a second move before the first one's
		// image arrived, that image would show the wrong panorama.
		if (!bPlayTransition && Owns(Active))
		{
			ShowOnSky();
		}
	}
}

void AVornic360Character::SetCameraFOV(float FOV)
{
	if (IsValid(Pawn360Camera) && std::isfinite(FOV))
	{
		// Not limited here. On a flat screen the next LookAround brings the value into MinFOV to
		// MaxFOV.
		Pawn360Camera->SetFieldOfView(FOV);
	}
}

float AVornic360Character::GetCameraFOV() const
{
	// A camera already destroyed (pending its release) counts as gone.
	return IsValid(Pawn360Camera) ? Pawn360Camera->FieldOfView : 65.0f;
}


AVornicController* AVornic360Character::GetSimController() const
{
	return Cast<AVornicController>(GetController());
}

namespace
{
	// A missing actor counts as yaw 0, which covers a transition that starts without an active
	// viewpoint.
	float YawRadians(const AActor* Actor)
	{
		return Actor ? DegreesToRadiansF(Actor->GetActorRotation().Yaw) : 0.0f;
	}

	// Sets one scalar on the normal ring materials and, if bAllFour is set, on the active ones
	// too. The Alpha calls pass false, so the active ring materials keep their own value.
	void SetRingParameter(UVornicViewerSceneManager* Scenes, const TCHAR* Name, float Value, bool bAllFour)
	{
		TArray<UMaterialInstanceDynamic*> Materials = {Scenes->MaterialVRCam360, Scenes->MaterialVRCam360NoCulling};
		if (bAllFour)
		{
			Materials.Add(Scenes->MaterialVRCam360Active);
			Materials.Add(Scenes->MaterialVRCam360NoCullingActive);
		}
		for (UMaterialInstanceDynamic* Material : Materials)
		{
			if (Material)
			{
				Material->SetScalarParameterValue(FName(Name), Value);
			}
		}
	}
}

// The shared start of both kinds of move. A non-null result promises that the game state, the
// scene manager and the camera are all valid, so callers check only the result before using the
// other two.
AVornicViewerGameState* AVornic360Character::BeginMoveTo(AVornicVRCamera* Camera)
{
	UWorld* World = GetWorld();
	AVornicViewerGameState* State = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	if (!State || !SceneManager.IsValid() || !IsValid(Camera))
	{
		return nullptr;
	}
	if (!Camera->GetTexture360())
	{
		RequestPanorama(Camera, EVornic360Request::Enter);
	}
	return State;
}

void AVornic360Character::TeleportToVRCam(AVornicVRCamera* Camera)
{
	bPlayTransition = false;
	bPlayFade = false;
	AVornicViewerGameState* State = BeginMoveTo(Camera);
	UVornicViewerSceneManager* Scenes = SceneManager.Get();
	if (!State)
	{
		return;
	}
	if (Sky360Mat)
	{
		// The texture may still be null here. UpdateTextureStream fills the sky once the requested
		// image arrives, if this viewpoint is still the active one.
		Sky360Mat->SetTextureParameterValue(FName(TEXT("Image360")), Camera->GetTexture360());
		Sky360Mat->SetScalarParameterValue(FName(TEXT("YawRot")), YawRadians(Camera));
	}
	State->Apply360RenderInfo(Camera, Sky360Mat);
	Scenes->SetActiveVRCamera(Camera);
	Scenes->TransformVRCameras(FTransform(FQuat::Identity, -Camera->GetActorLocation(), FVector::OneVector));
	if (APlayerController* Controller = Cast<APlayerController>(GetController()); Controller && Controller->PlayerCameraManager)
	{
		// The view goes from full black to clear in half a second, which hides the cut.
		Controller->PlayerCameraManager->StartCameraFade(1.0f, 0.0f, 0.5f, FLinearColor::Black, false, false);
	}
}

// Starts the animated move and leaves the stepping to PlayTransition. The active viewpoint does
// not change until the animation ends, so until then Active is the place being left.
void AVornic360Character::TransitionToVRCam(AVornicVRCamera* Camera)
{
	TargetVRCamera = Camera;
	// Set before the checks. If BeginMoveTo refuses, the next PlayTransition finds the same piece
	// missing and clears the flag.
	bPlayTransition = true;
	bPlayFade = false;
	AVornicViewerGameState* State = BeginMoveTo(Camera);
	UVornicViewerSceneManager* Scenes = SceneManager.Get();
	if (!State)
	{
		return;
	}
	const AVornicVRCamera* Active = Scenes->GetActiveVRCamera();
	FVector MoveDir = Camera->GetActorLocation() - (Active ? Active->GetActorLocation() : FVector::ZeroVector);
	// Two viewpoints at practically the same place have no direction, so the near-zero vector is
	// passed on as it is.
	if (MoveDir.SizeSquared() > 1e-8)
	{
		MoveDir.Normalize();
	}
	if (Sky360BlendMat)
	{
		UTexture2D* Outgoing = Active ? Active->GetTexture360() : nullptr;
		// Both slots start with the outgoing panorama. PlayTransition swaps this one for the
		// incoming image as soon as it is loaded.
		Sky360BlendMat->SetTextureParameterValue(FName(TEXT("Image360")), Outgoing);
		Sky360BlendMat->SetScalarParameterValue(FName(TEXT("YawRot")), YawRadians(Camera));
		Sky360BlendMat->SetTextureParameterValue(FName(TEXT("Image360Blend")), Outgoing);
		Sky360BlendMat->SetScalarParameterValue(FName(TEXT("YawRotBlend")), YawRadians(Active));
		Sky360BlendMat->SetVectorParameterValue(FName(TEXT("MoveDir")), FLinearColor(float(MoveDir.X), float(MoveDir.Y), float(MoveDir.Z), 1.0f));
	}
	State->Apply360RenderInfo(Camera, Sky360BlendMat);
	// Hides the normal rings during the move; PlayFadeVRCameras brings them back afterwards.
	SetRingParameter(Scenes, TEXT("Alpha"), 0.0f, false);
	for (UMaterialInstanceDynamic* Material : {Scenes->MaterialVRCam360, Scenes->MaterialVRCam360NoCulling, Scenes->MaterialVRCam360Active,
			 Scenes->MaterialVRCam360NoCullingActive})
	{
		if (Material)
		{
			Material->SetTextureParameterValue(FName(TEXT("Image360Mask")), nullptr);
		}
	}
	// A first step of zero length resets the clock and the blend at once, so values left from an
	// earlier move are not carried into the first frame.
	PlayTransition(0.0f, true);
}

// Advances the move by one tick. TransitionTime runs from 0 to 0.5 at a speed set by TimeFactor:
// slow while the incoming panorama is missing, then rising to full speed. Past 0.5 the normal sky
// material takes over and the rings fade in.
void AVornic360Character::PlayTransition(float DeltaTime, bool bStart)
{
	UWorld* World = GetWorld();
	AVornicViewerGameState* State = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	UVornicViewerSceneManager* Scenes = SceneManager.Get();
	AVornicVRCamera* Target = TargetVRCamera.Get();
	if (!State || !Scenes || !IsValid(Target))
	{
		bPlayTransition = false;
		return;
	}
	// Negative and non-finite times count as zero, so the move cannot run backwards or be spoiled
	// by a bad frame time.
	const float Dt = std::isfinite(DeltaTime) && DeltaTime > 0.0f ? DeltaTime : 0.0f;
	if (bStart)
	{
		TransitionTime = 0.0f;
		TimeFactor = 1.0f;
		bIsLoadingTexture = false;
		if (Sky360BlendMat)
		{
			Sky360BlendMat->SetScalarParameterValue(FName(TEXT("Blend")), 1.0f);
		}
		Target->Set360Highlight(true);
		Target->ApplyNoCullMaterial(true);
	}
	// The flag turns true once the incoming texture has been found, not while it is awaited. From
	// then on the speed grows by 2 per second: from 0.1 it reaches 1 after 0.45 seconds, and the
	// whole move takes about 0.7 seconds.
	if (bIsLoadingTexture)
	{
		TimeFactor = FMath::Min(1.0f, TimeFactor + 2.0f * Dt);
	}
	else
	{
		if (UTexture2D* Incoming = Target->GetTexture360())
		{
			if (Sky360BlendMat)
			{
				Sky360BlendMat->SetTextureParameterValue(FName(TEXT("Image360")), Incoming);
			}
			bIsLoadingTexture = true;
		}
		// The waiting speed, lower for outgoing images wider than 2048: a width of 8192 gives 2048
		// / 8192 * 0.1 = 0.025. The move still ends if no image arrives, after about 5 seconds at
		// 0.1.
		TimeFactor = 0.1f;
		const AVornicVRCamera* Active = Scenes->GetActiveVRCamera();
		if (const UTexture2D* Outgoing = Active ? Active->GetTexture360() : nullptr; Outgoing && Outgoing->GetSizeX() > 2048)
		{
			TimeFactor = 2048.0f / float(Outgoing->GetSizeX()) * 0.1f;
		}
	}
	TransitionTime += TimeFactor * Dt;
	// Progress from 0 to 1, reached at a TransitionTime of 0.5. It drives both the shift of the
	// viewpoints and the blend: at a time of 0.25 each is halfway.
	const float T = FMath::Clamp(2.0f * TransitionTime, 0.0f, 1.0f);
	Scenes->TransformVRCameras(FTransform(FQuat::Identity, -Target->GetActorLocation() * double(T), FVector::OneVector));
	if (Sky360BlendMat)
	{
		Sky360BlendMat->SetScalarParameterValue(FName(TEXT("Blend")), T);
	}
	if (TransitionTime > 0.5f)
	{
		bPlayTransition = false;
		if (Sky360Mat)
		{
			// The normal sky material is filled before it is handed to the game state below, so it
			// does not appear with the old panorama.
			Sky360Mat->SetTextureParameterValue(FName(TEXT("Image360")), Target->GetTexture360());
			Sky360Mat->SetScalarParameterValue(FName(TEXT("YawRot")), YawRadians(Target));
		}
		if (Sky360BlendMat)
		{
			// Drops the references to both panoramas, so the idle blend material does not keep
			// them in memory.
			Sky360BlendMat->SetTextureParameterValue(FName(TEXT("Image360")), nullptr);
			Sky360BlendMat->SetTextureParameterValue(FName(TEXT("Image360Blend")), nullptr);
		}
		State->Apply360RenderInfo(Target, Sky360Mat);
		Scenes->SetActiveVRCamera(Target);
		bPlayFade = true;
		PlayFadeVRCameras(0.0f, true);
		TargetVRCamera = nullptr;
	}
}

// Brings the normal rings back after a transition. Alpha rises from 0 to 0.45 in half a second: at
// a FadeTime of 0.25, A is 0.5 and the alpha 0.225.
void AVornic360Character::PlayFadeVRCameras(float DeltaTime, bool bStart)
{
	const UWorld* World = GetWorld();
	UVornicViewerSceneManager* Scenes = SceneManager.Get();
	if (!World || !World->GetGameState<AVornicViewerGameState>() || !Scenes)
	{
		bPlayFade = false;
		return;
	}
	if (bStart)
	{
		FadeTime = 0.0f;
		// The rings start out invisible, since the viewpoints have just been shifted around the
		// new centre.
		SetRingParameter(Scenes, TEXT("Alpha"), 0.0f, false);
	}
	FadeTime += std::isfinite(DeltaTime) && DeltaTime > 0.0f ? DeltaTime : 0.0f;
	const float A = FMath::Min(1.0f, 2.0f * FadeTime);
	SetRingParameter(Scenes, TEXT("Alpha"), A > 0.0f ? 0.45f * A : 0.0f, false);
	if (FadeTime > 0.5f)
	{
		bPlayFade = false;
		SetRingParameter(Scenes, TEXT("Alpha"), 0.45f, false);
	}
}
