/*
 * Gives a user a temporary body while joining, with a greyed desktop view or a headset view with
 * two tracked hands. Local setup runs once, as soon as the pawn has begun play and is locally
 * controlled, and is undone when play ends. The owning machine sends its place and look to the
 * server, which replicates them; other copies glide to that place and turn their camera. Each tick
 * also drives the hands' beams, panel scrolling and interaction flags. Losing its controller
 * destroys the pawn on the server.
 */
#include "Characters/VornicJoiningPawn.h"

#include "Camera/CameraComponent.h"
#include "Characters/VornicCommonCharacter.h"
#include "Characters/VornicController.h"
#include "Characters/VornicHeadsetHands.h"
#include "Characters/VornicLocalPlayer.h"
#include "Characters/VornicVRActor.h"
#include "Components/WidgetInteractionComponent.h"
#include "Engine/Engine.h"
#include "Engine/GameInstance.h"
#include "Engine/LocalPlayer.h"
#include "Engine/World.h"
#include "EngineUtils.h"
#include "EnhancedInputComponent.h"
#include "EnhancedInputSubsystems.h"
#include "GUI/VornicGUIActor.h"
#include "GUI/VornicVRMainMenuGUIActor.h"
#include "HeadMountedDisplayFunctionLibrary.h"
#include "InputAction.h"
#include "InputMappingContext.h"
#include "Interaction/VornicInteractionHandler.h"
#include "Managers/VornicHardwareManager.h"
#include "Managers/VornicUIManager.h"
#include "MotionControllerComponent.h"
#include "Net/UnrealNetwork.h"
#include "VornicSentWithinWorld.h"

namespace
{
	bool HasHeadset()
	{
		const FVornicHardwareManager* Hardware = FVornicHardwareManager::Get();
		return Hardware && Hardware->HasHMD();
	}

	// Asks the player's own device data, whereas HasHeadset asks the hardware of the machine this
	// runs on. The two can differ on a server that holds a remote player's controller.
	bool ControllerReportsHeadset(const AController* Controller)
	{
		const AVornicController* Player = Cast<const AVornicController>(Controller);
		return Player && Player->DeviceData.bHasHMD;
	}
}

AVornicJoiningPawn::AVornicJoiningPawn()
{
	BaseEyeHeight = 180.0f;
	MinNetUpdateFrequency = 30.0f;
	PrimaryActorTick.bCanEverTick = true;
	bReplicates = true;

	OriginComponent = CreateDefaultSubobject<USceneComponent>(TEXT("OriginComponent"));
	SetRootComponent(OriginComponent);
	OriginComponent->SetRelativeLocation(FVector::ZeroVector);

	PawnCamera = CreateDefaultSubobject<UCameraComponent>(TEXT("PawnCamera"));
	PawnCamera->SetupAttachment(OriginComponent);
	PawnCamera->SetRelativeLocationAndRotation(FVector::ZeroVector, FRotator::ZeroRotator);
	PawnCamera->SetUsePawnControlRotation(false);
	// The desktop joining view does not follow a headset; the headset presentation turns it on.
	PawnCamera->bLockToHmd = false;

	// These components only follow the tracked devices: they neither collide nor replicate. The
	// visible hand actors are spawned later and attached to them.
	for (const bool bLeft : {true, false})
	{
		UMotionControllerComponent* Controller =
			CreateDefaultSubobject<UMotionControllerComponent>(bLeft ? TEXT("LeftMotionController") : TEXT("RightMotionController"));
		Controller->SetupAttachment(OriginComponent);
		Controller->SetTrackingSource(bLeft ? EControllerHand::Left : EControllerHand::Right);
		Controller->SetCollisionEnabled(ECollisionEnabled::NoCollision);
		Controller->bDisableLowLatencyUpdate = false;
		Controller->SetIsReplicated(false);
		(bLeft ? LeftMotionControllerComp : RightMotionControllerComp) = Controller;
	}

	InteractionHandler = CreateDefaultSubobject<UVornicInteractionHandler>(TEXT("InteractionHandler"));
	// The same two hand ids key the interaction handler, the thumbstick map and the widget
	// pointers, so they have to stay in step.
	InteractionHandler->SetInteractions({RightHandId, LeftHandId});
	InteractionHandler->SetOverlaps({RightHandId, LeftHandId});
	InteractionHandler->SetIsReplicated(true);

	WidgetInteraction = CreateDefaultSubobject<UWidgetInteractionComponent>(TEXT("WidgetInteraction"));
	// With a custom source the component does no trace of its own; it works on the hit result it
	// is given. It stays off until SetWidgetInteractionActive turns it on.
	WidgetInteraction->InteractionSource = EWidgetInteractionSource::Custom;
	WidgetInteraction->InteractionDistance = 10000.0f;
	WidgetInteraction->SetAutoActivate(false);

	ThumbstickAxes.Empty();
	// SetThumbAxis writes X and Y only, so Z keeps this -1 for the pawn's whole life.
	ThumbstickAxes.Add(RightHandId, FVector(0.0, 0.0, -1.0));
	ThumbstickAxes.Add(LeftHandId, FVector(0.0, 0.0, -1.0));

	InputMappingContext = LoadObject<UInputMappingContext>(nullptr, TEXT("/Game/Input/MC_Input"));
	InputMappingContextGamepad = LoadObject<UInputMappingContext>(nullptr, TEXT("/Game/Input/MC_Input_Gamepad"));
	IAInteract2 = LoadObject<UInputAction>(nullptr, TEXT("/Game/Input/IA_Interact2"));
	IAInteract3 = LoadObject<UInputAction>(nullptr, TEXT("/Game/Input/IA_Interact3"));
	IAMotionControllerThumbLeft_X = LoadObject<UInputAction>(nullptr, TEXT("/Game/Input/IA_MotionControllerThumbLeft_X"));
	IAMotionControllerThumbLeft_Y = LoadObject<UInputAction>(nullptr, TEXT("/Game/Input/IA_MotionControllerThumbLeft_Y"));
	IAMotionControllerThumbRight_X = LoadObject<UInputAction>(nullptr, TEXT("/Game/Input/IA_MotionControllerThumbRight_X"));
	IAMotionControllerThumbRight_Y = LoadObject<UInputAction>(nullptr, TEXT("/Game/Input/IA_MotionControllerThumbRight_Y"));
}

void AVornicJoiningPawn::GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const
{
	Super::GetLifetimeReplicatedProps(OutLifetimeProps);
	// The owner is left out because it is the source of this value; a late echo would turn its
	// camera back to an older look.
	DOREPLIFETIME_CONDITION(AVornicJoiningPawn, ServerMovementTransform, COND_SkipOwner);
	DOREPLIFETIME(AVornicJoiningPawn, InteractionHandler);
}

// Hands and hit tests --------------------------------------------------------------------------------

AVornicVRActor* AVornicJoiningPawn::HandOf(int32 Id) const
{
	AVornicVRActor* Hand = Id == LeftHandId ? LeftHandController : (Id == RightHandId ? RightHandController : nullptr);
	return IsValid(Hand) ? Hand : nullptr;
}

// The beam is updated on a miss too, so it does not stay frozen at the last thing it hit. Without
// a hand for the id, the result is false and OutHit is left untouched.
bool AVornicJoiningPawn::GetHitTarget(FHitResult& OutHit, int32 InteractionId)
{
	AVornicVRActor* Hand = HandOf(InteractionId);
	if (!Hand)
	{
		return false;
	}
	const bool bHit = Hand->GetVRHitResult(OutHit, HandTraceDistance);
	Hand->UpdateInteractionBeam(OutHit);
	return bHit;
}

// Leaves the beam alone, unlike GetHitTarget, so CanVRInteract can probe for the menu every tick
// without changing what the user sees.
bool AVornicJoiningPawn::GetHitTargetByChannel(FHitResult& OutHit, ECollisionChannel Channel, int32 InteractionId)
{
	AVornicVRActor* Hand = HandOf(InteractionId);
	return Hand && Hand->GetVRHitResultByChannel(OutHit, Channel, HandTraceDistance);
}

void AVornicJoiningPawn::GetView(FVector& OutLocation, FRotator& OutRotation) const
{
	const USceneComponent* Root = GetRootComponent();
	if (bVREnabled && Root)
	{
		// The headset reports its pose relative to the tracking origin, so the root's placement is
		// added. With the root turned 90 degrees and the head at yaw 30, the view yaw is 120, and
		// a head offset of (10, 0, 160) becomes (0, 10, 160) from the root. Pitch and roll come
		// from the headset alone.
		FRotator HeadRotation;
		FVector HeadPosition;
		UHeadMountedDisplayFunctionLibrary::GetOrientationAndPosition(HeadRotation, HeadPosition);
		const FRotator RootRotation = Root->GetComponentRotation();
		OutRotation = HeadRotation;
		OutRotation.Yaw += RootRotation.Yaw;
		OutLocation = Root->GetComponentLocation() + RootRotation.RotateVector(HeadPosition);
		return;
	}
	if (IsValid(PawnCamera))
	{
		OutLocation = PawnCamera->GetComponentLocation();
		OutRotation = PawnCamera->GetComponentRotation();
		return;
	}
	OutLocation = GetActorLocation();
	OutRotation = GetActorRotation();
}

float AVornicJoiningPawn::GetCameraFOV() const
{
	return IsValid(PawnCamera) ? PawnCamera->FieldOfView : 65.0f;
}

void AVornicJoiningPawn::SetCameraFOV(float FOV)
{
	if (IsValid(PawnCamera))
	{
		PawnCamera->SetFieldOfView(FOV);
	}
}

// Any id that is not a hand, and a hand that has not been spawned, falls back to the pawn's own
// pointer.
UWidgetInteractionComponent* AVornicJoiningPawn::GetWidgetInteraction(int32 PointerId) const
{
	if (const AVornicVRActor* Hand = HandOf(PointerId); Hand && (PointerId == LeftHandId || PointerId == RightHandId))
	{
		return Hand->WidgetInteraction;
	}
	return WidgetInteraction;
}

// Switches the pawn's pointer and those of the hands that exist now. Pointers already in the
// wanted state are skipped, and the user index is written before activation so that a pointer
// starts under the right virtual user.
void AVornicJoiningPawn::SetWidgetInteractionActive(bool bActive, int32 UserIndex)
{
	TArray<UWidgetInteractionComponent*> Pointers = {WidgetInteraction};
	for (const int32 Id : {LeftHandId, RightHandId})
	{
		if (const AVornicVRActor* Hand = HandOf(Id))
		{
			Pointers.Add(Hand->WidgetInteraction);
		}
	}
	for (UWidgetInteractionComponent* Pointer : Pointers)
	{
		if (!IsValid(Pointer) || Pointer->IsActive() == bActive)
		{
			continue;
		}
		if (bActive)
		{
			Pointer->VirtualUserIndex = UserIndex;
			Pointer->Activate();
		}
		else
		{
			Pointer->Deactivate();
		}
	}
	// Remembered for hands spawned later: OnControllerSetupCompleted reads it, with -1 meaning
	// that the pointers are off.
	WidgetUserIndex = bActive ? UserIndex : -1;
}

AVornicController* AVornicJoiningPawn::GetSimController() const
{
	return Cast<AVornicController>(GetController());
}

void AVornicJoiningPawn::SetInteractionMode(EInteractionMode Mode)
{
	// Asking for the current mode again does nothing, so a running writing or drawing mode is not
	// restarted.
	if (!InteractionHandler || Mode == InteractionHandler->GetInteractionModeType())
	{
		return;
	}
	if (Mode == EInteractionMode::Writing)
	{
		InteractionHandler->SetWritingActive(true);
	}
	else if (Mode == EInteractionMode::Drawing)
	{
		// Ids 2 and 4 erase in the drawing mode.
		InteractionHandler->SetDrawingActive(true, {2, 4});
	}
	else
	{
		InteractionHandler->SetInteractionMode(Mode);
	}
}

EInteractionMode AVornicJoiningPawn::GetInteractionModeType() const
{
	return InteractionHandler ? InteractionHandler->GetInteractionModeType() : EInteractionMode::None;
}

UVornicInteractionMode* AVornicJoiningPawn::GetInteractionMode() const
{
	return InteractionHandler ? InteractionHandler->GetInteractionMode() : nullptr;
}

// Headset presentation ------------------------------------------------------------------------------

void AVornicJoiningPawn::SetVREnabled(bool bEnable)
{
	// Without a headset the request is dropped whole, for switching off as well as on, and
	// bVREnabled keeps its value. Only a request to switch on tells the user.
	if (!HasHeadset())
	{
		if (bEnable && GEngine)
		{
			GEngine->AddOnScreenDebugMessage(-1, 5.0f, FColor::Red, TEXT("No HMD!"));
		}
		return;
	}
	bVREnabled = bEnable;
	if (bEnable)
	{
		OriginComponent->SetRelativeLocation(FVector(0.0, 0.0, -90.0));
		OriginComponent->SetWorldLocation(FVector(0.0, 0.0, 180.0));
		PawnCamera->bLockToHmd = true;
		UHeadMountedDisplayFunctionLibrary::EnableHMD(true);
		UHeadMountedDisplayFunctionLibrary::SetTrackingOrigin(EHMDTrackingOrigin::LocalFloor);
		// Hands appear only if the controller's device data reports a headset; otherwise the
		// headset view runs without them.
		CreateMotionControllers();
		SetActorTickEnabled(true);
	}
	else
	{
		OriginComponent->SetRelativeLocation(FVector(0.0, 0.0, 180.0));
		if (IsValid(PawnCamera))
		{
			PawnCamera->bLockToHmd = false;
		}
		DestroyMotionControllers();
	}
}

void AVornicJoiningPawn::CreateMotionControllers()
{
	const AVornicController* Player = Cast<AVornicController>(GetController());
	if (!GetWorld() || !Player || !ControllerReportsHeadset(Player))
	{
		return;
	}
	// Only empty slots are filled, so a second call keeps the existing hands. Each new hand comes
	// back through OnControllerSetupCompleted before this call returns, which is why capturing
	// this is enough.
	VornicHeadsetHands::SpawnMissing(*this, Player->DeviceData, RightHandController, RightMotionControllerComp, LeftHandController,
		LeftMotionControllerComp, [this](AVornicVRActor* Hand, EControllerHand Side) { OnControllerSetupCompleted(Hand, Side); });
}

void AVornicJoiningPawn::OnControllerSetupCompleted(AVornicVRActor* Hand, EControllerHand Side)
{
	if (!IsValid(Hand))
	{
		return;
	}
	const bool bLeft = Side == EControllerHand::Left;
	(bLeft ? LeftHandController : RightHandController) = Hand;
	if (UWidgetInteractionComponent* Pointer = Hand->WidgetInteraction)
	{
		// A hand that arrives after the pointers were switched on takes over the remembered user
		// index before it is activated. While the index is -1 its pointer stays inactive.
		if (WidgetUserIndex != -1)
		{
			Pointer->VirtualUserIndex = WidgetUserIndex;
		}
		// Each hand needs its own pointer index, since both share one virtual user and would
		// otherwise be taken for the same pointer.
		Pointer->PointerIndex = float(bLeft ? LeftHandId : RightHandId);
		Pointer->SetActive(WidgetUserIndex != -1);
	}
}

void AVornicJoiningPawn::DestroyMotionControllers()
{
	// EndPlay can come after the controller has let go of the pawn, so the controller remembered
	// in BeginLocalPlay stands in. If neither reports a headset, the hands are left as they are.
	const AController* Owner = GetController() ? GetController() : LocalOwner.Get();
	if (!ControllerReportsHeadset(Owner))
	{
		return;
	}
	// The loop walks the addresses of the two fields, so clearing a slot clears the field itself
	// and a later CreateMotionControllers can fill it again.
	for (AVornicVRActor** Slot : {&RightHandController, &LeftHandController})
	{
		if (IsValid(*Slot))
		{
			(*Slot)->Destroy();
		}
		*Slot = nullptr;
	}
}

// Interaction -----------------------------------------------------------------------------------------

bool AVornicJoiningPawn::CanVRInteract(int32 Id)
{
	const AVornicController* Player = Cast<AVornicController>(GetController());
	if (!Player)
	{
		return false;
	}
	if (Player->GetEnableInteract())
	{
		return true;
	}
	// A user who may not interact yet can still work the main menu.
	FHitResult Hit;
	// Each test guards the next: the trace must find a hand and a hit, the hit must block, and its
	// actor must be the main menu.
	return GetHitTargetByChannel(Hit, ECC_WorldStatic, Id) && Hit.bBlockingHit && Cast<AVornicVRMainMenuGUIActor>(Hit.GetActor()) != nullptr;
}

void AVornicJoiningPawn::BeginVRInteraction(int32 Hand)
{
	if (!bVREnabled)
	{
		return;
	}
	// The other hand is released before the pressing one is set, so the two are not both marked as
	// interacting. This happens even for a user who may not interact yet; only the handler's part
	// below depends on that permission.
	AVornicVRActor* Other = Hand == RightHandId ? LeftHandController : RightHandController;
	if (IsValid(Other))
	{
		Other->SetInteraction(false);
	}
	if (AVornicVRActor* Pressing = HandOf(Hand))
	{
		Pressing->SetInteraction(true);
	}
	const AVornicController* Player = Cast<AVornicController>(GetController());
	if (Player && !Player->GetEnableInteract())
	{
		return;
	}
	// In this pawn a press starts an interaction only on a panel; pointing at the scene starts
	// nothing.
	if (InteractionHandler && InteractionHandler->IsInteractionEnabled(Hand) && InteractionHandler->IsTargetingGUI(Hand))
	{
		InteractionHandler->BeginInteraction(Hand, Hand, TriggerChannel::Channel_Null);
	}
}

void AVornicJoiningPawn::EndVRInteraction(int32 Hand)
{
	if (!bVREnabled)
	{
		return;
	}
	const AVornicController* Player = Cast<AVornicController>(GetController());
	if (Player && !Player->GetEnableInteract())
	{
		return;
	}
	// Unlike the start, the end does not ask whether the hand still points at a panel. A press
	// that began on a panel and slid off it would otherwise never be ended.
	if (InteractionHandler && InteractionHandler->IsInteractionEnabled(Hand))
	{
		InteractionHandler->EndInteraction(Hand);
	}
}

void AVornicJoiningPawn::SetThumbAxis(int32 Id, bool bY, const FInputActionValue& Value)
{
	FVector& Axes = ThumbstickAxes.FindOrAdd(Id);
	(bY ? Axes.Y : Axes.X) = Value.Get<float>();
}

void AVornicJoiningPawn::OnLeftThumb_X(const FInputActionValue& Value)
{
	SetThumbAxis(LeftHandId, false, Value);
}

void AVornicJoiningPawn::OnLeftThumb_Y(const FInputActionValue& Value)
{
	SetThumbAxis(LeftHandId, true, Value);
}

void AVornicJoiningPawn::OnRightThumb_X(const FInputActionValue& Value)
{
	SetThumbAxis(RightHandId, false, Value);
}

void AVornicJoiningPawn::OnRightThumb_Y(const FInputActionValue& Value)
{
	SetThumbAxis(RightHandId, true, Value);
}

FVector AVornicJoiningPawn::GetThumbstickAxes(int32 Id) const
{
	const FVector* Found = ThumbstickAxes.Find(Id);
	return Found ? *Found : FVector::ZeroVector;
}

void AVornicJoiningPawn::SetupPlayerInputComponent(UInputComponent* PlayerInputComponent)
{
	Super::SetupPlayerInputComponent(PlayerInputComponent);
	UEnhancedInputComponent* Input = Cast<UEnhancedInputComponent>(PlayerInputComponent);
	if (!Input)
	{
		return;
	}
	// The last argument is bound to the action and arrives as the Hand parameter: Interact2 serves
	// the right hand and Interact3 the left. Started and Completed make one begin and one end for
	// each press.
	Input->BindAction(IAInteract2, ETriggerEvent::Started, this, &AVornicJoiningPawn::BeginVRInteraction, RightHandId);
	Input->BindAction(IAInteract2, ETriggerEvent::Completed, this, &AVornicJoiningPawn::EndVRInteraction, RightHandId);
	Input->BindAction(IAInteract3, ETriggerEvent::Started, this, &AVornicJoiningPawn::BeginVRInteraction, LeftHandId);
	Input->BindAction(IAInteract3, ETriggerEvent::Completed, this, &AVornicJoiningPawn::EndVRInteraction, LeftHandId);
	// The completed event carries the released value, so a released stick reads 0.
	for (const ETriggerEvent Event : {ETriggerEvent::Triggered, ETriggerEvent::Completed})
	{
		Input->BindAction(IAMotionControllerThumbLeft_X, Event, this, &AVornicJoiningPawn::OnLeftThumb_X);
		Input->BindAction(IAMotionControllerThumbLeft_Y, Event, this, &AVornicJoiningPawn::OnLeftThumb_Y);
		Input->BindAction(IAMotionControllerThumbRight_X, Event, this, &AVornicJoiningPawn::OnRightThumb_X);
		Input->BindAction(IAMotionControllerThumbRight_Y, Event, this, &AVornicJoiningPawn::OnRightThumb_Y);
	}
}

// Life ------------------------------------------------------------------------------------------------

void AVornicJoiningPawn::AddMappingContexts(AController* ForController) const
{
	AVornicController* Player = Cast<AVornicController>(ForController);
	const ULocalPlayer* Local = Player ? Player->GetLocalPlayer() : nullptr;
	UEnhancedInputLocalPlayerSubsystem* Subsystem = Local ? Local->GetSubsystem<UEnhancedInputLocalPlayerSubsystem>() : nullptr;
	if (!Subsystem)
	{
		return;
	}
	if (InputMappingContext)
	{
		Subsystem->AddMappingContext(InputMappingContext, 0);
	}
	// The higher priority lets the gamepad mappings be considered before the general ones when
	// both use the same key. Player cannot be null here, because the subsystem was reached through
	// it.
	if (InputMappingContextGamepad && (Player->bGamepadEnabled || FVornicHardwareManager::IsTouchScreenMode(true)))
	{
		Subsystem->AddMappingContext(InputMappingContextGamepad, 1);
	}
}

void AVornicJoiningPawn::PossessedBy(AController* NewController)
{
	Super::PossessedBy(NewController);
	// A listen server's own player gets its input here.
	UWorld* World = GetWorld();
	AddMappingContexts(VornicLocalPlayer::GetController(World));
}

void AVornicJoiningPawn::UnPossessed()
{
	Super::UnPossessed();
	// The joining pawn only bridges the wait: once its user has another pawn it goes.
	if (HasAuthority() && !IsActorBeingDestroyed())
	{
		Destroy();
	}
}

void AVornicJoiningPawn::SetJoiningLook(bool bOn)
{
	if (!IsValid(PawnCamera))
	{
		return;
	}
	// Switching off clears only the override flags. The grey values stay in the settings but no
	// longer affect the picture.
	FPostProcessSettings& Look = PawnCamera->PostProcessSettings;
	Look.bOverride_ColorSaturation = bOn;
	Look.bOverride_ColorContrast = bOn;
	Look.bOverride_ColorGain = bOn;
	if (bOn)
	{
		// Saturation 0 removes all colour, contrast goes up to 1.3 and gain halves the brightness.
		Look.ColorSaturation = FVector4(0.0, 0.0, 0.0, 1.0);
		Look.ColorContrast = FVector4(1.3, 1.3, 1.3, 1.0);
		Look.ColorGain = FVector4(0.5, 0.5, 0.5, 1.0);
	}
}

void AVornicJoiningPawn::BeginPlay()
{
	Super::BeginPlay();
	BeginLocalPlay();
}

void AVornicJoiningPawn::NotifyControllerChanged()
{
	Super::NotifyControllerChanged();
	// The pawn may begin play before its controller possesses it (the server spawns, then possesses).
	if (HasActorBegunPlay())
	{
		BeginLocalPlay();
	}
}

// Called from BeginPlay, from a change of controller and from every tick, because the moment the
// pawn becomes locally controlled varies. Until then it returns without setting the flag, so the
// next call tries again; afterwards the flag makes further calls do nothing.
void AVornicJoiningPawn::BeginLocalPlay()
{
	if (bLocalPlayBegun || GetNetMode() == NM_DedicatedServer || !IsLocallyControlled())
	{
		return;
	}
	bLocalPlayBegun = true;
	// Kept because GetController may already be null in EndPlay, where the mouse cursor still has
	// to be reset on this same controller.
	LocalOwner = Cast<AVornicController>(GetController());
	UGameInstance* GameInstance = GetGameInstance();
	if (UVornicUIManager* UI = GameInstance ? GameInstance->GetSubsystem<UVornicUIManager>() : nullptr)
	{
		UI->ApplyUIMode();
	}
	AVornicController* Player = Cast<AVornicController>(GetController());
	if (Player)
	{
		Player->SetShowMouseCursor(true);
	}
	SetJoiningLook(true);
	if (Player && Player->IsVRMode())
	{
		SetVREnabled(true);
	}
	AddMappingContexts(GetController());
}

void AVornicJoiningPawn::EndPlay(const EEndPlayReason::Type Reason)
{
	// The pawn may already be unpossessed here: what its own machine set up is undone.
	if (bLocalPlayBegun)
	{
		UGameInstance* GameInstance = GetGameInstance();
		if (UVornicUIManager* UI = GameInstance ? GameInstance->GetSubsystem<UVornicUIManager>() : nullptr)
		{
			UI->SetUIMode(EUIMode::eSCENE);
		}
		if (AVornicController* Player = LocalOwner.Get())
		{
			Player->SetShowMouseCursor(false);
		}
		SetJoiningLook(false);
		if (bVREnabled)
		{
			// Called while LocalOwner is still held, since the check for a headset falls back on
			// it when the pawn has no controller.
			DestroyMotionControllers();
			if (UWorld* World = GetWorld())
			{
				// Every panel in the world except the main menu is shown again when a headset user
				// leaves this pawn.
				for (AVornicGUIActor* Panel : TActorRange<AVornicGUIActor>(World))
				{
					if (IsValid(Panel) && !Panel->IsA<AVornicVRMainMenuGUIActor>())
					{
						Panel->SetActorHiddenInGame(false);
					}
				}
			}
		}
	}
	Super::EndPlay(Reason);
}

// The look comes from the camera and the place from the actor, so a turned head is sent even
// though the root itself has not turned. The scale is fixed at one.
FTransform AVornicJoiningPawn::MakeMovementTransform() const
{
	const FQuat Look = IsValid(PawnCamera) ? PawnCamera->GetComponentQuat() : GetActorQuat();
	return FTransform(Look, GetActorLocation(), FVector::OneVector);
}

void AVornicJoiningPawn::Tick(float DeltaSeconds)
{
	Super::Tick(DeltaSeconds);
	// A controller that became local after possession (a host's player joins its controller late).
	BeginLocalPlay();
	UWorld* World = GetWorld();
	if (IsLocallyControlled())
	{
		// A host's own pawn writes the replicated value directly each tick; the send interval
		// applies only to clients, which need a call to the server.
		if (HasAuthority())
		{
			ServerMovementTransform = MakeMovementTransform();
		}
		else if (World && World->GetTimeSeconds() - LastMovementSendTime > MovementSendInterval)
		{
			// A user who stands still sends nothing (the call is reliable: it must not flood the link).
			const FTransform Movement = MakeMovementTransform();
			// The send time is updated only when something is sent. After a pause longer than the
			// interval, the first movement therefore goes out in the same tick.
			if (!bMovementSent || !Movement.Equals(LastSentMovement, 0.0001))
			{
				Server_SendMovement(Movement);
				LastSentMovement = Movement;
				bMovementSent = true;
				LastMovementSendTime = static_cast<float>(World->GetTimeSeconds());
			}
		}
	}
	else if (USceneComponent* Root = GetRootComponent())
	{
		// Other copies glide towards the replicated place; a long frame jumps straight there.
		const float Alpha = FMath::Max(FMath::Min(DeltaSeconds * SmoothingRate, 1.0f), 0.001f);
		// If the frame time times the rate gives 0.25, a copy at 0 with its target at 100 moves to
		// 25 and then to 43.75. The factor stays between 0.001 and 1, so a copy never overshoots.
		// Only the location is handled here; the look is set on the camera when it arrives.
		const FVector Current = Root->GetComponentLocation();
		Root->SetWorldLocation(Current + (ServerMovementTransform.GetTranslation() - Current) * Alpha);
	}

	if (!InteractionHandler)
	{
		return;
	}
	for (const int32 Id : {RightHandId, LeftHandId})
	{
		if (!InteractionHandler->IsInteractionEnabled(Id))
		{
			continue;
		}
		AVornicVRActor* Hand = HandOf(Id);
		const float StickY = static_cast<float>(GetThumbstickAxes(Id).Y);
		// Scrolling needs a hand aimed at a panel, no teleport in progress on that hand, and a
		// stick pushed beyond the threshold in either direction, so a slightly off-centre stick
		// does not scroll.
		if (Hand && InteractionHandler->IsTargetingGUI(Id) && !Hand->bTeleporterActive && FMath::Abs(StickY) > ScrollThreshold)
		{
			InteractionHandler->ScrollGui(StickY, Id);
		}
		// Checked anew every tick, so the beam appears and vanishes as permission changes or as a
		// user without permission points at the main menu and away again.
		if (CanVRInteract(Id))
		{
			if (Hand)
			{
				Hand->ShowBeam(true, true);
			}
			InteractionHandler->SetInteractionFlags(Id, 1);
		}
		else if (Hand)
		{
			Hand->ShowBeam(false, true);
		}
	}
}

bool AVornicJoiningPawn::Server_SendMovement_Validate(FTransform MoveTrans)
{
	// A place that is not finite, or a rotation that is not one, would spread to every machine.
	return AVornicCommonCharacter::IsValidSentTransform(MoveTrans);
}

// Setting a replicated value does not run its notification on the server, so the camera is turned
// here as well. It uses the held value rather than the raw one sent, which keeps the server's view
// equal to what the other machines receive.
void AVornicJoiningPawn::Server_SendMovement_Implementation(FTransform MoveTrans)
{
	ServerMovementTransform = VornicSentWithinWorld::Held(*this, MoveTrans);
	if (IsValid(PawnCamera))
	{
		PawnCamera->SetWorldRotation(ServerMovementTransform.GetRotation());
	}
}

// Only the look is applied at once. The place is left to Tick, which glides towards it instead of
// jumping with each update.
void AVornicJoiningPawn::OnRep_ServerMoveUpdate()
{
	if (IsValid(PawnCamera))
	{
		PawnCamera->SetWorldRotation(ServerMovementTransform.GetRotation());
	}
}
