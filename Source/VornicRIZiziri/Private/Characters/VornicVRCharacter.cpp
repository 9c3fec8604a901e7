// The VR character's construction, set-up, replication, input and hand interaction.
#include "Characters/VornicVRCharacter.h"
#include "VornicCharacterGrabbed.h"

#include "Characters/VornicLocalPlayer.h"
#include "Characters/VornicPlayerState.h"
#include "GUI/VornicHubMenuGUIActor.h"
#include "Managers/VornicViewerSceneManager.h"
#include "SceneNodes/VornicDocumentNode.h"

#include "Camera/CameraComponent.h"
#include "Characters/VornicController.h"
#include "Characters/VornicOpenXRHandComponent.h"
#include "Characters/VornicRoomTexts.h"
#include "Components/ArrowComponent.h"
#include "Components/CapsuleComponent.h"
#include "Components/StaticMeshComponent.h"
#include "Components/WidgetInteractionComponent.h"
#include "EnhancedInputComponent.h"
#include "EnhancedInputSubsystems.h"
#include "Engine/LocalPlayer.h"
#include "Engine/World.h"
#include "GameFramework/CharacterMovementComponent.h"
#include "HeadMountedDisplayFunctionLibrary.h"
#include "InputAction.h"
#include "InputMappingContext.h"
#include "Interaction/VornicInteractionHandler.h"
#include "Managers/VornicDatabaseManager.h"
#include "Managers/VornicFeatureManager.h"
#include "MotionControllerComponent.h"
#include "Net/UnrealNetwork.h"
#include "SceneNodes/VornicTransformNode.h"
#include "System/VornicViewerGameState.h"
#include "TimerManager.h"
#include "Tools/VornicPreviewLinesActor.h"

#include <cstdlib>

// Drives a headset user's pawn: it builds the tracked hands, prepares the headset once, and turns
// sticks, triggers, gestures and swings into navigation, grabs and interactions. Possession starts
// the set-up, directly for a local controller or through a client call that retries until control
// arrives; the client then asks the server, which spawns the two hand actors and replicates them.
// Later code looks hands up by id through GetVRActor and must accept null until they exist.
// Interaction begin and end share flags on the hand actors, and the same mode order (navigation,
// scene building, measuring, plain) is tested in both so that a release meets its press.
DEFINE_LOG_CATEGORY_STATIC(LogVornicVR, Log, All);

namespace
{
	// Upper bound ReadThrowStrength clamps to, and also what it returns for positive infinity.
	constexpr float MaxThrowStrength = 10.0f;
	// Mouse look in the orbit-pitch mode moves the orbit accumulator instead of the view.
	constexpr float OrbitPitchPerInput = -0.075f;

	// Render settings a headset viewer uses, in the order they are applied.
	const TCHAR* const HeadsetRenderCommands[] = {
		TEXT("r.AntiAliasingMethod 2"),
		TEXT("r.DynamicGlobalIlluminationMethod 0"),
		TEXT("r.ReflectionMethod 0"),
	};

	// The local player's input comes from the headset mapping context only.
	void UseOnlyMappingContext(AController* Controller, UInputMappingContext* Context)
	{
		// A null controller, or a server's controller for a remote player, has no local player
		// here, so the whole call does nothing for them.
		const APlayerController* Player = Cast<APlayerController>(Controller);
		const ULocalPlayer* Local = Player ? Player->GetLocalPlayer() : nullptr;
		if (UEnhancedInputLocalPlayerSubsystem* Subsystem = Local ? Local->GetSubsystem<UEnhancedInputLocalPlayerSubsystem>() : nullptr)
		{
			// Clearing comes first so that contexts added earlier by other code are gone. With a
			// null context the player is then left with no mappings at all.
			Subsystem->ClearAllMappings();
			if (Context)
			{
				Subsystem->AddMappingContext(Context, 0);
			}
		}
	}
}

AVornicVRCharacter::AVornicVRCharacter()
{
	// This constructor also runs for the class default object, so everything in it must work
	// without a world, a controller or hands.
	PrimaryActorTick.bCanEverTick = true;
	InteractionHandler->SetInteractions({RightHandId, LeftHandId});
	InteractionHandler->RemoveInteractions({0, 2});
	InteractionHandler->SetOverlaps({RightHandId, LeftHandId});
	BaseEyeHeight = 100.0f;
	// The view does not follow the controller's rotation; SetupVRPawn locks the camera to the
	// headset instead.
	CameraComponent->SetUsePawnControlRotation(false);

	// Both controllers hang on OriginComponent, as the overlap capsule does, so moving the origin,
	// as SetupVRPawn may, shifts them together. The motion source names Left and Right select the
	// tracked device.
	UMotionControllerComponent* Left = CreateDefaultSubobject<UMotionControllerComponent>(TEXT("LeftMotionController"));
	Left->SetupAttachment(OriginComponent);
	Left->SetTrackingMotionSource(FName(TEXT("Left")));
	Left->SetCollisionEnabled(ECollisionEnabled::NoCollision);
	UMotionControllerComponent* Right = CreateDefaultSubobject<UMotionControllerComponent>(TEXT("RightMotionController"));
	Right->SetupAttachment(OriginComponent);
	Right->SetTrackingMotionSource(FName(TEXT("Right")));
	Right->SetCollisionEnabled(ECollisionEnabled::NoCollision);
	LeftMotionControllerComp = Left;
	RightMotionControllerComp = Right;

	if (UCapsuleComponent* Capsule = GetCapsuleComponent())
	{
		Capsule->SetUsingAbsoluteRotation(true);
	}
	UCapsuleComponent* Overlap = CreateDefaultSubobject<UCapsuleComponent>(TEXT("VROverlapCapsule"));
	Overlap->InitCapsuleSize(12.5f, 90.0f);
	// The profile must be set before the responses and the enabled state below, because applying a
	// profile replaces them.
	Overlap->SetCollisionProfileName(TEXT("OverlapAll"));
	Overlap->SetCollisionResponseToAllChannels(ECR_Overlap);
	Overlap->SetCollisionResponseToChannel(ECC_GameTraceChannel1, ECR_Ignore);
	Overlap->SetCollisionResponseToChannel(ECC_GameTraceChannel2, ECR_Overlap);
	Overlap->SetGenerateOverlapEvents(true);
	Overlap->SetCollisionEnabled(ECollisionEnabled::QueryOnly);
	Overlap->SetHiddenInGame(true);
	Overlap->SetupAttachment(OriginComponent);
	// Half the height is 90, so a centre at -90 makes the capsule span from 0 down to -180
	// relative to the origin component.
	Overlap->SetRelativeLocation(FVector(0.0, 0.0, -90.0));
	OverlapComponent = Overlap;
	PhysicsHands.Add(RightHandId, FPhysicsHandInfo());
	PhysicsHands.Add(LeftHandId, FPhysicsHandInfo());

	// When the variable is not set at all, PhysicsThrowStrength keeps its default; when it is set
	// but empty, ReadThrowStrength returns 1.
	if (const char* Strength = std::getenv("VORNIC_THROW_STRENGTH"))
	{
		PhysicsThrowStrength = ReadThrowStrength(Strength);
	}

	// An asset that cannot be loaded leaves its pointer null. UseOnlyMappingContext accepts a null
	// context, but then the player has no mappings.
	InputMappingContext = LoadObject<UInputMappingContext>(nullptr, TEXT("/Game/Input/MC_Input"));
	IAMotionControllerThumbLeft_X = LoadObject<UInputAction>(nullptr, TEXT("/Game/Input/IA_MotionControllerThumbLeft_X"));
	IAMotionControllerThumbLeft_Y = LoadObject<UInputAction>(nullptr, TEXT("/Game/Input/IA_MotionControllerThumbLeft_Y"));
	IAMotionControllerThumbRight_X = LoadObject<UInputAction>(nullptr, TEXT("/Game/Input/IA_MotionControllerThumbRight_X"));
	IAMotionControllerThumbRight_Y = LoadObject<UInputAction>(nullptr, TEXT("/Game/Input/IA_MotionControllerThumbRight_Y"));
	IATeleportVR = LoadObject<UInputAction>(nullptr, TEXT("/Game/Input/IA_TeleportVR"));
	IATeleportVR2 = LoadObject<UInputAction>(nullptr, TEXT("/Game/Input/IA_TeleportVR2"));
	IAFlyVR = LoadObject<UInputAction>(nullptr, TEXT("/Game/Input/IA_FlyVR"));
	IAResetVR = LoadObject<UInputAction>(nullptr, TEXT("/Game/Input/IA_ResetVR"));
	IAGrab = LoadObject<UInputAction>(nullptr, TEXT("/Game/Input/IA_Grab"));
	IAGrab2 = LoadObject<UInputAction>(nullptr, TEXT("/Game/Input/IA_Grab2"));
	IAInteract2 = LoadObject<UInputAction>(nullptr, TEXT("/Game/Input/IA_Interact2"));
	IAInteract3 = LoadObject<UInputAction>(nullptr, TEXT("/Game/Input/IA_Interact3"));
}

// Turns text into a strength from 0 to 10. For example "2.5" gives 2.5, "25" gives 10, "-3" gives
// 0 and "abc" gives 0, while null or empty text gives the neutral 1.
float AVornicVRCharacter::ReadThrowStrength(const char* Text)
{
	if (!Text || !*Text)
	{
		return 1.0f;
	}
	// Leading number only, 0 when none; out-of-range and non-finite values are clamped.
	const double Value = FCStringAnsi::Atod(Text);
	// Tested before the clamp because NaN would not be ordered by it. NaN fails the comparison
	// with 0 and becomes 0; positive infinity becomes the maximum and negative infinity 0.
	if (!FMath::IsFinite(Value))
	{
		return Value > 0.0 ? MaxThrowStrength : 0.0f;
	}
	// The clamp works in double and narrows afterwards, so a huge value such as 1e300 becomes 10
	// instead of overflowing the float.
	return float(FMath::Clamp(Value, 0.0, double(MaxThrowStrength)));
}

void AVornicVRCharacter::GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const
{
	Super::GetLifetimeReplicatedProps(OutLifetimeProps);
	DOREPLIFETIME(AVornicVRCharacter, AvatarLeftHand);
	DOREPLIFETIME(AVornicVRCharacter, AvatarRightHand);
	DOREPLIFETIME(AVornicVRCharacter, LeftHandGrabSequence);
	DOREPLIFETIME(AVornicVRCharacter, RightHandGrabSequence);
	DOREPLIFETIME(AVornicVRCharacter, LeftHandTriggerSequence);
	DOREPLIFETIME(AVornicVRCharacter, RightHandTriggerSequence);
	DOREPLIFETIME(AVornicVRCharacter, ReverseLeftHandGrabSequence);
	DOREPLIFETIME(AVornicVRCharacter, ReverseRightHandGrabSequence);
	DOREPLIFETIME(AVornicVRCharacter, ReverseLeftHandTriggerSequence);
	DOREPLIFETIME(AVornicVRCharacter, ReverseRightHandTriggerSequence);
	DOREPLIFETIME(AVornicVRCharacter, LeftHandController);
	DOREPLIFETIME(AVornicVRCharacter, RightHandController);
	// The hands' OnRep methods read this on each client to set up the replicated hand actors.
	DOREPLIFETIME(AVornicVRCharacter, VRDeviceData);
	DOREPLIFETIME_CONDITION(AVornicVRCharacter, OverlapComponent, COND_OwnerOnly);
	// The owner has its own live tracking, so the poses the server holds go to the other players
	// only; sending them back would cost traffic and bring the owner older values.
	DOREPLIFETIME_CONDITION(AVornicVRCharacter, ServerHMDTransform, COND_SkipOwner);
	DOREPLIFETIME_CONDITION(AVornicVRCharacter, ServerOverlapCapsuleTransform, COND_SkipOwner);
	DOREPLIFETIME_CONDITION(AVornicVRCharacter, ServerLeftMotionControllerTransform, COND_SkipOwner);
	DOREPLIFETIME_CONDITION(AVornicVRCharacter, ServerRightMotionControllerTransform, COND_SkipOwner);
}

// The one lookup for hands: an unknown id, a hand not spawned yet and a hand being destroyed all
// give null. Callers use that null as the test for whether a hand can be used.
AVornicVRActor* AVornicVRCharacter::GetVRActor(int32 Id) const
{
	AVornicVRActor* Hand = Id == LeftHandId ? LeftHandController : (Id == RightHandId ? RightHandController : nullptr);
	return IsValid(Hand) && !Hand->IsActorBeingDestroyed() ? Hand : nullptr;
}

UMotionControllerComponent* AVornicVRCharacter::GetMotionController(int32 Id) const
{
	return Cast<UMotionControllerComponent>(Id == LeftHandId ? LeftMotionControllerComp : (Id == RightHandId ? RightMotionControllerComp : nullptr));
}

AVornicVRCharacter::FHandState& AVornicVRCharacter::HandState(int32 HandId)
{
	// Slot 1 is the left hand and slot 0 is the right. Any other id also lands in slot 0, so a
	// wrong id reads or writes the right hand's state instead of failing.
	return HandStates[HandId == LeftHandId ? 1 : 0];
}

const AVornicVRCharacter::FHandState& AVornicVRCharacter::HandState(int32 HandId) const
{
	return HandStates[HandId == LeftHandId ? 1 : 0];
}

// Life cycle ------------------------------------------------------------------------------------------

void AVornicVRCharacter::BeginPlay()
{
	Super::BeginPlay();
	UWorld* World = GetWorld();
	// Dedicated and listen servers skip the render commands, so a listen host keeps its own
	// settings.
	if (World && (World->GetNetMode() == NM_Client || World->GetNetMode() == NM_Standalone))
	{
		if (APlayerController* First = VornicLocalPlayer::GetController(World))
		{
			for (const TCHAR* Command : HeadsetRenderCommands)
			{
				First->ConsoleCommand(Command, true);
			}
		}
	}
	// This covers a pawn that already has its controller when play begins. In the other order
	// PossessedBy does the same two steps, and BindPermissionEvent ignores a controller it is
	// already bound to.
	if (AVornicController* Controller = GetSimController())
	{
		BindPermissionEvent(Controller);
		UseOnlyMappingContext(Controller, InputMappingContext);
	}
	const AVornicViewerGameState* GameState = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	// Flying and walking exclude each other: the fly flag from the start data wins, and walking is
	// on only when flying is off and the database manager exists and enables it.
	bVRFlyMode = GameState && GameState->StartData.bFlyMode;
	bVRWalking = !bVRFlyMode && FVornicDatabaseManager::Get() && FVornicDatabaseManager::Get()->GetVRWalkEnabled();
	// On a client this also sends the mode to the server.
	SetSpeedMode(ECharacterSpeedMode::eJogSpeed);
	// Without a feature manager the four movement flags keep the values they had before.
	if (GameState && GameState->VornicFeatureManagerInstance)
	{
		const FVornicPermissionGUISettingData& Permissions = GameState->VornicFeatureManagerInstance->GetPermGUISettings();
		bCanWalk = Permissions.bVRWalkingEnabled;
		bCanStrafe = Permissions.bVRStrafeEnabled;
		bCanRotate = Permissions.bVRTurningEnabled;
		bCanTeleport = Permissions.bVRTeleportationEnabled;
	}
}

void AVornicVRCharacter::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
	UWorld* World = GetWorld();
	if (World)
	{
		// The timers go first so that none of them fires into a pawn that is being taken down.
		World->GetTimerManager().ClearTimer(GestureTeleportCancel);
		World->GetTimerManager().ClearTimer(SearchMenuTimer);
		World->GetTimerManager().ClearTimer(HandCollisionTimers[0]);
		World->GetTimerManager().ClearTimer(HandCollisionTimers[1]);
	}
	if (AVornicHubMenuGUIActor* Menu = GetHubMenu())
	{
		// The menu is removed from the scene capture's hidden list while it is still a live actor,
		// so this has to come before Destroy.
		if (const AVornicViewerGameState* GameState = World ? World->GetGameState<AVornicViewerGameState>() : nullptr; IsValid(GameState) && GameState->GetSceneManager())
		{
			GameState->GetSceneManager()->UnhideActorFromSceneCapture(Menu);
		}
		Menu->Destroy();
	}
	if (IsValid(LinesActor) && !LinesActor->IsActorBeingDestroyed())
	{
		LinesActor->Destroy();
	}
	LinesActor = nullptr;
	// The server spawned the hands and replicates them, so it alone destroys them. The preview
	// lines above were spawned locally by SetupVRPawn and are destroyed on whichever machine holds
	// them.
	if (HasAuthority())
	{
		for (AVornicVRActor* Hand : {LeftHandController, RightHandController})
		{
			if (IsValid(Hand) && !Hand->IsActorBeingDestroyed())
			{
				Hand->Destroy();
			}
		}
	}
	Super::EndPlay(EndPlayReason);
}

void AVornicVRCharacter::PossessedBy(AController* NewController)
{
	// The base call links the controller and its player state to this pawn, so it must run before
	// GetVornicPlayerState is asked below.
	Super::PossessedBy(NewController);
	if (AVornicPlayerState* State = GetVornicPlayerState())
	{
		// Each of these delegates holds a single binding, so binding here replaces that of a pawn
		// the player used earlier.
		State->LeftHandSetupFinished.BindUObject(this, &AVornicVRCharacter::OnLeftHandFinished);
		State->RightHandSetupFinished.BindUObject(this, &AVornicVRCharacter::OnRightHandFinished);
	}
	AVornicController* Controller = Cast<AVornicController>(NewController);
	// A pawn spawned for a user begins play before it is possessed.
	BindPermissionEvent(Controller);
	// A controller on this machine can be set up at once. A remote player's headset is on the
	// client, so the set-up is sent there, where TrySetupVRPawn waits until the pawn is under
	// local control.
	if (Controller && Controller->IsLocalController())
	{
		SetupVRPawn(Controller);
	}
	else if (Controller)
	{
		Client_SetupVRPawn(Controller);
	}
	UseOnlyMappingContext(NewController, InputMappingContext);
}

void AVornicVRCharacter::UnPossessed()
{
	Super::UnPossessed();
	// The avatar hands are actors of their own and outlive the possession, so their visibility is
	// switched off here. They are held weakly and may be gone already.
	for (const TWeakObjectPtr<AVornicTransformNode>& Weak : {AvatarLeftHand, AvatarRightHand})
	{
		if (AVornicTransformNode* Hand = Weak.Get(); IsValid(Hand) && !Hand->IsActorBeingDestroyed())
		{
			Hand->SetViewerVisibility(false, true, true);
		}
	}
}

void AVornicVRCharacter::PostNetReceiveLocationAndRotation()
{
	// Only other players' copies take the replicated pose. The owning client skips it so that a
	// late server pose does not pull the headset user back.
	if (GetLocalRole() == ROLE_SimulatedProxy)
	{
		Super::PostNetReceiveLocationAndRotation();
	}
}

void AVornicVRCharacter::Client_SetupVRPawn_Implementation(AVornicController* InVornicController)
{
	TrySetupVRPawn(InVornicController);
}

void AVornicVRCharacter::TrySetupVRPawn(AVornicController* InController)
{
	// Ends the chain of retries: once SetupVRPawn has run by any route, a pending next-tick call
	// stops here.
	if (bSetupDone)
	{
		return;
	}
	// The controller reference can arrive as null on a client, when that actor is not known there
	// yet. A valid one is kept for later tries; otherwise the pawn's own controller is asked for
	// each time.
	if (IsValid(InController))
	{
		CachedController = InController;
	}
	if (!CachedController.IsValid())
	{
		CachedController = Cast<AVornicController>(GetController());
	}
	if (CachedController.IsValid() && IsLocallyControlled())
	{
		BindPermissionEvent(CachedController.Get());
		SetupVRPawn(CachedController.Get());
		return;
	}
	// The controller or local control arrives later: try again next tick.
	if (UWorld* World = GetWorld())
	{
		// The timer holds the pawn weakly, so a retry that is still waiting when the pawn goes
		// away does nothing. Otherwise one retry follows another, a tick apart, until the set-up
		// succeeds.
		TWeakObjectPtr<AVornicVRCharacter> Weak(this);
		World->GetTimerManager().SetTimerForNextTick(FTimerDelegate::CreateLambda([Weak] {
			if (AVornicVRCharacter* Self = Weak.Get())
			{
				Self->TrySetupVRPawn(Self->CachedController.Get());
			}
		}));
	}
}

void AVornicVRCharacter::SetupVRPawn(AVornicController* InController)
{
	if (bSetupDone)
	{
		return;
	}
	// Set before any of the work, so a second call made during or after it returns at once. The
	// origin offset below would otherwise be added twice.
	bSetupDone = true;
	if (IsValid(InController))
	{
		// Must be filled before Server_SetupVRControllers, which sends this value to the server.
		VRDeviceData = InController->DeviceData;
	}
	const EHMDTrackingOrigin Origin = GetTrackingOrigin();
	// With a view origin, tracking is measured from the head and not from the floor, so the origin
	// is raised by 180 units to keep the user's eyes above the ground.
	if (Origin == EHMDTrackingOrigin::View)
	{
		OriginComponent->AddLocalOffset(FVector(0.0, 0.0, 180.0));
	}
	UHeadMountedDisplayFunctionLibrary::SetTrackingOrigin(Origin);
	if (!UHeadMountedDisplayFunctionLibrary::IsHeadMountedDisplayEnabled())
	{
		UHeadMountedDisplayFunctionLibrary::EnableHMD(true);
	}
	if (UWorld* World = GetWorld(); World && !IsValid(LinesActor))
	{
		LinesActor = World->SpawnActor<AVornicPreviewLinesActor>(AVornicPreviewLinesActor::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
	}
	CameraComponent->bLockToHmd = true;
	// From a client this runs on the server, so the hand actors do not exist yet on the lines that
	// follow; OnRep_LeftHandController and OnRep_RightHandController pick them up.
	Server_SetupVRControllers(VRDeviceData);
	SetVRNavigationMode(EVornicVRNavigationMode::eTeleport);
	ResetVRTransform();
	// Read after ResetVRTransform, so the floor search starts from the reset position. It is given
	// a point 180 units above that position and writes the snapped location back on success; on
	// failure the pawn stays where it is.
	FVector Snapped = GetActorLocation();
	if (SnapRootToSceneFloorMR(Snapped + FVector(0.0, 0.0, 180.0), Snapped))
	{
		SetActorLocation(Snapped, false, nullptr, ETeleportType::TeleportPhysics);
	}
}

bool AVornicVRCharacter::Server_SetupVRControllers_Validate(FDeviceData)
{
	return true;
}

void AVornicVRCharacter::Server_SetupVRControllers_Implementation(FDeviceData InVRDeviceData)
{
	// A repeated request would leave the first pair of hands behind.
	if (GetVRActor(LeftHandId) || GetVRActor(RightHandId))
	{
		return;
	}
	// The device's names replicate with the character and go to every player with each hand.
	TWeakObjectPtr<AVornicVRCharacter> WeakThis(this);
	// The hands are created only inside the callback, so until it runs there is no hand actor on
	// any machine. A missing hand is therefore a normal state for all callers.
	VornicRoomTexts::Set(GetSimController(), {EVornicRoomText::DeviceName, this, TEXT("hands")},
		{InVRDeviceData.VRDeviceName, InVRDeviceData.CPUChipset, InVRDeviceData.CPUBrand}, 3, TEXT("Headset description"), [WeakThis, InVRDeviceData]() {
			AVornicVRCharacter* Live = WeakThis.Get();
			// The check is repeated because two requests could both pass the first one before
			// either callback runs; the later one then finds a hand and stops. The pawn may also
			// have gone in the meantime.
			if (!Live || Live->IsActorBeingDestroyed() || Live->GetVRActor(Live->LeftHandId) || Live->GetVRActor(Live->RightHandId))
			{
				return;
			}
			// Stored before the hands are made, because CreateMotionControllers hands this data to
			// SetupForHMD.
			Live->VRDeviceData = InVRDeviceData;
			Live->CreateMotionControllers();
			if (AVornicController* Controller = Live->GetSimController())
			{
				// Sent after the hands were created, so listeners can already ask the pawn for
				// them.
				Controller->PawnPossessedEvent.Broadcast(Live);
			}
		});
}

void AVornicVRCharacter::CreateMotionControllers()
{
	UWorld* World = GetWorld();
	if (!World)
	{
		return;
	}
	for (const bool bLeft : {true, false})
	{
		FActorSpawnParameters Params;
		// Owning the hand ties it to this pawn's player, which is what lets that client call
		// server functions on it.
		Params.Owner = this;
		AVornicVRActor* Hand = World->SpawnActor<AVornicVRActor>(AVornicVRActor::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator, Params);
		if (!Hand)
		{
			// One hand that fails to spawn does not keep the other from being made.
			continue;
		}
		(bLeft ? LeftHandController : RightHandController) = Hand;
		if (USceneComponent* Controller = bLeft ? LeftMotionControllerComp : RightMotionControllerComp)
		{
			// The hand takes the controller's location and rotation, keeps its own world scale and
			// is not welded to the parent's body.
			Hand->AttachToComponent(Controller, FAttachmentTransformRules(EAttachmentRule::SnapToTarget, EAttachmentRule::SnapToTarget, EAttachmentRule::KeepWorld, false));
		}
		Hand->SetupForHMD(VRDeviceData, FName(bLeft ? TEXT("Left") : TEXT("Right")));
		if (Hand->WidgetInteraction)
		{
			// The two pointers need different indices, or the interface would treat both hands as
			// one. The hand ids serve for that.
			Hand->WidgetInteraction->PointerIndex = float(bLeft ? LeftHandId : RightHandId);
		}
		// The avatar hand: asked for while its document is missing, taken over once it loaded on
		// every machine and failed on none.
		if (AVornicPlayerState* State = GetVornicPlayerState())
		{
			AVornicDocumentNode* Document = bLeft ? State->GetLeftHandDocument() : State->GetRightHandDocument();
			if (!IsValid(Document) || Document->IsActorBeingDestroyed())
			{
				bLeft ? State->LoadLeftHand() : State->LoadRightHand();
			}
			else
			{
				// A document that exists but is still loading on some machine, or failed on one,
				// leaves both flags short of the test below, and nothing is taken over in this
				// pass.
				bool bAllLoaded = false;
				bool bAnyFailed = false;
				Document->IsLoadedOnAllClients(bAllLoaded, bAnyFailed);
				if (bAllLoaded && !bAnyFailed)
				{
					TakeAvatarHandFromPlayerState(bLeft);
					bLeft ? Server_SetupLeftHand() : Server_SetupRightHand();
				}
			}
		}
		// Read from the member after the step above, so it covers an avatar hand taken just now as
		// well as one the pawn already held. Without one, the hand simply gets no avatar node.
		if (AVornicTransformNode* Avatar = (bLeft ? AvatarLeftHand : AvatarRightHand).Get(); IsValid(Avatar) && !Avatar->IsActorBeingDestroyed())
		{
			Hand->Server_SetAvatarNode(Avatar);
		}
	}
}

// Repeats on each client the headset set-up the server did when it spawned the hand. A reference
// that was cleared gives null from GetVRActor and is ignored.
void AVornicVRCharacter::OnRep_LeftHandController()
{
	if (AVornicVRActor* Hand = GetVRActor(LeftHandId))
	{
		Hand->SetupForHMD(VRDeviceData, FName(TEXT("Left")));
	}
}

void AVornicVRCharacter::OnRep_RightHandController()
{
	if (AVornicVRActor* Hand = GetVRActor(RightHandId))
	{
		Hand->SetupForHMD(VRDeviceData, FName(TEXT("Right")));
	}
}

void AVornicVRCharacter::OnControllerSetupCompleted(AVornicVRActor* Hand, FName Side)
{
	if (!IsValid(Hand))
	{
		return;
	}
	// Every name other than Right counts as left.
	const bool bRight = Side == FName(TEXT("Right"));
	(bRight ? RightHandController : LeftHandController) = Hand;
	if (UStaticMeshComponent* Mesh = Hand->ControllerMesh)
	{
		// Each side has its own object channel and ignores it, so hand meshes of the same side,
		// including those of other players, do not react to each other.
		const ECollisionChannel Channel = bRight ? ECC_GameTraceChannel3 : ECC_GameTraceChannel5;
		Mesh->SetCollisionObjectType(Channel);
		Mesh->SetCollisionResponseToChannel(Channel, ECR_Ignore);
		if (bRight)
		{
			// The numbers in the handler names mean sides: 1 reports to the interaction handler as
			// the right hand, 2 as the left.
			Mesh->OnComponentBeginOverlap.AddDynamic(this, &AVornicVRCharacter::OnOverlap1Begin);
			Mesh->OnComponentEndOverlap.AddDynamic(this, &AVornicVRCharacter::OnOverlap1End);
		}
		else
		{
			Mesh->OnComponentBeginOverlap.AddDynamic(this, &AVornicVRCharacter::OnOverlap2Begin);
			Mesh->OnComponentEndOverlap.AddDynamic(this, &AVornicVRCharacter::OnOverlap2End);
		}
	}
	if (UWidgetInteractionComponent* Widget = Hand->WidgetInteraction)
	{
		// Widget interaction may have been switched on before this hand existed. WidgetUserIndex
		// remembers that, with -1 for off, so a late hand catches up. The user index has to be in
		// place before SetActive, because activation creates the virtual user from it.
		if (WidgetUserIndex != -1)
		{
			Widget->VirtualUserIndex = WidgetUserIndex;
		}
		Widget->PointerIndex = float(bRight ? RightHandId : LeftHandId);
		Widget->SetActive(WidgetUserIndex != -1);
	}
}

void AVornicVRCharacter::FinishSetupHandComponent(FName Side)
{
	const int32 Id = Side == FName(TEXT("Right")) ? RightHandId : LeftHandId;
	AVornicVRActor* Hand = GetVRActor(Id);
	UVornicOpenXRHandComponent* Tracked = Hand ? Hand->GetOpenXRHandComponent() : nullptr;
	// A hand without a tracked hand component gets no gesture bindings; its input comes from the
	// controller buttons alone.
	if (!IsValid(Tracked))
	{
		return;
	}
	// The bindings live on the hand's component, which could outlast the pawn, so they capture a
	// weak pointer. The id is captured by value, so one pair of handlers serves both hands.
	TWeakObjectPtr<AVornicVRCharacter> Weak(this);
	Tracked->OnHandGesturePressed.AddLambda([Weak, Id](const FString& Gesture) {
		if (AVornicVRCharacter* Self = Weak.Get())
		{
			Self->OnGesturePressed(Gesture, Id);
		}
	});
	Tracked->OnHandGestureReleased.AddLambda([Weak, Id](const FString& Gesture) {
		if (AVornicVRCharacter* Self = Weak.Get())
		{
			Self->OnGestureReleased(Gesture, Id);
		}
	});
}

// Input ------------------------------------------------------------------------------------------------

void AVornicVRCharacter::SetupPlayerInputComponent(UInputComponent* PlayerInputComponent)
{
	Super::SetupPlayerInputComponent(PlayerInputComponent);
	UEnhancedInputComponent* Input = Cast<UEnhancedInputComponent>(PlayerInputComponent);
	if (!Input)
	{
		return;
	}
	using ETrigger = ETriggerEvent;
	// Completed is bound as well so that the value after letting go is stored. With Triggered
	// alone, the last deflection would stay in the state and the pawn would keep moving.
	for (const ETrigger Event : {ETrigger::Triggered, ETrigger::Completed})
	{
		Input->BindAction(IAMotionControllerThumbLeft_X, Event, this, &AVornicVRCharacter::OnLeftThumb_X);
		Input->BindAction(IAMotionControllerThumbLeft_Y, Event, this, &AVornicVRCharacter::OnLeftThumb_Y);
		Input->BindAction(IAMotionControllerThumbRight_X, Event, this, &AVornicVRCharacter::OnRightThumb_X);
		Input->BindAction(IAMotionControllerThumbRight_Y, Event, this, &AVornicVRCharacter::OnRightThumb_Y);
	}
	// The last argument is passed on to the handler with each event; two actions per function, one
	// per hand, share the same methods this way.
	Input->BindAction(IATeleportVR, ETrigger::Started, this, &AVornicVRCharacter::BeginTeleportVR_Input, RightHandId);
	Input->BindAction(IATeleportVR, ETrigger::Completed, this, &AVornicVRCharacter::EndTeleportVR_Input, RightHandId);
	Input->BindAction(IATeleportVR2, ETrigger::Started, this, &AVornicVRCharacter::BeginTeleportVR_Input, LeftHandId);
	Input->BindAction(IATeleportVR2, ETrigger::Completed, this, &AVornicVRCharacter::EndTeleportVR_Input, LeftHandId);
	Input->BindAction(IAFlyVR, ETrigger::Started, this, &AVornicVRCharacter::BeginWalk_FlyVR, LeftHandId);
	Input->BindAction(IAFlyVR, ETrigger::Completed, this, &AVornicVRCharacter::EndWalk_FlyVR, LeftHandId);
	Input->BindAction(IAResetVR, ETrigger::Completed, this, &AVornicVRCharacter::ResetVRTransform);
	AddInteractionBinding(Input, IAInteract2, RightHandId);
	AddInteractionBinding(Input, IAInteract3, LeftHandId);
	// Grab toggles fire on release, not on press.
	Input->BindAction(IAGrab, ETrigger::Completed, this, &AVornicVRCharacter::ToggleGrab, RightHandId);
	Input->BindAction(IAGrab2, ETrigger::Completed, this, &AVornicVRCharacter::ToggleGrab, LeftHandId);
	Input->BindAction(IAMiddleMouseButton, ETrigger::Completed, this, &AVornicVRCharacter::OnMiddleMouseButton);
	Input->BindAction(IAToggleAdjacentObjects, ETrigger::Completed, this, &AVornicVRCharacter::ToggleAdjacentObjectsVisibility);
}

// X and Y are the stick axes; Z is not an axis but the touch state written by SetThumbTouch.
FVector AVornicVRCharacter::GetThumbValue(int32 HandId) const
{
	return HandState(HandId).Thumb;
}

void AVornicVRCharacter::SetThumbAxis(int32 HandId, bool bY, float Value)
{
	// A stick reading that is not a number counts as centred: the tick's walk, fly and turn
	// arithmetic would otherwise carry it into the pawn's pose.
	const float Clean = FMath::IsFinite(Value) ? Value : 0.0f;
	(bY ? HandState(HandId).Thumb.Y : HandState(HandId).Thumb.X) = Clean;
}

void AVornicVRCharacter::SetThumbTouch(int32 HandId, bool bTouching)
{
	// Touch is 1 and no touch is -1, so the sign alone tells them apart.
	HandState(HandId).Thumb.Z = bTouching ? 1.0 : -1.0;
}

void AVornicVRCharacter::OnLeftThumb_X(const FInputActionValue& Value)
{
	SetThumbAxis(LeftHandId, false, Value.Get<float>());
}

void AVornicVRCharacter::OnLeftThumb_Y(const FInputActionValue& Value)
{
	SetThumbAxis(LeftHandId, true, Value.Get<float>());
}

void AVornicVRCharacter::OnRightThumb_X(const FInputActionValue& Value)
{
	SetThumbAxis(RightHandId, false, Value.Get<float>());
}

void AVornicVRCharacter::OnRightThumb_Y(const FInputActionValue& Value)
{
	SetThumbAxis(RightHandId, true, Value.Get<float>());
}

FVector2D AVornicVRCharacter::GetHandTurnVector(int32 HandId) const
{
	return HandState(HandId).TurnVector;
}

bool AVornicVRCharacter::GetHandTurnFlag(int32 HandId) const
{
	return HandState(HandId).bTurnFlag;
}

float AVornicVRCharacter::GetHandTurnValue(int32 HandId) const
{
	return HandState(HandId).TurnValue;
}

void AVornicVRCharacter::Turn(float Value)
{
	// Only a real deflection switches to walking. Axis events with value 0 would otherwise leave
	// the teleport mode without the user doing anything.
	if (Value != 0.0f)
	{
		Server_SetVRNavigationMode(EVornicVRNavigationMode::eWalk);
	}
	if (!IsLookBlocked() && !bSceneBuildingZoom)
	{
		AddControllerYawInput(Value);
	}
}

void AVornicVRCharacter::TurnRate(float Value)
{
	if (Value != 0.0f)
	{
		Server_SetVRNavigationMode(EVornicVRNavigationMode::eWalk);
	}
	Super::TurnRate(Value);
}

void AVornicVRCharacter::LookUp(float Value)
{
	if (Value != 0.0f)
	{
		Server_SetVRNavigationMode(EVornicVRNavigationMode::eWalk);
	}
	// Tested before the look block, so the orbit accumulator moves even while looking is blocked.
	// An input of 2 changes it by 2 * -0.075 = -0.15.
	if (bSceneBuildingZoom)
	{
		SceneBuildingZoomValue += Value * OrbitPitchPerInput;
	}
	else if (!IsLookBlocked())
	{
		AddControllerPitchInput(Value);
	}
}

void AVornicVRCharacter::LookUpRate(float Value)
{
	if (Value != 0.0f)
	{
		Server_SetVRNavigationMode(EVornicVRNavigationMode::eWalk);
	}
	Super::LookUpRate(Value);
}

void AVornicVRCharacter::OnJumpStart()
{
	// Walking is requested before the base class starts the jump.
	Server_SetVRNavigationMode(EVornicVRNavigationMode::eWalk);
	Super::OnJumpStart();
}

// Scales the multiplier by a fixed share per mode. With a SpeedMultiplier of 2 the factors are
// 0.15 for walking, 0.3 for jogging and 0.8 for running.
void AVornicVRCharacter::SetSpeedMode(ECharacterSpeedMode Mode)
{
	SpeedMode = Mode;
	switch (Mode)
	{
	case ECharacterSpeedMode::eWalkSpeed:
		WalkSpeedFactor = SpeedMultiplier * 0.075f;
		break;
	case ECharacterSpeedMode::eJogSpeed:
		WalkSpeedFactor = SpeedMultiplier * 0.15f;
		break;
	case ECharacterSpeedMode::eRunSpeed:
		WalkSpeedFactor = SpeedMultiplier * 0.4f;
		break;
	}
	ApplySpeeds();
	// A client applies the speed at once and then tells the server, so movement does not wait for
	// the round trip. The authority has nobody to tell.
	if (!HasAuthority())
	{
		Server_SetSpeedMode(Mode);
	}
}

// Interaction ---------------------------------------------------------------------------------------------

bool AVornicVRCharacter::HitsHubMenu(int32 InteractionId)
{
	FHitResult Hit;
	// For a hand id the trace also redraws that hand's beam, through GetHitTargetByChannel, so
	// asking this question has a visible effect.
	return GetHitTargetByChannel(Hit, ECC_WorldStatic, InteractionId) && Cast<AVornicHubMenuGUIActor>(Hit.GetActor()) != nullptr;
}

bool AVornicVRCharacter::CanVRInteract(int32 InteractionId)
{
	const AVornicController* Controller = GetSimController();
	// Without a controller nobody's rights can be checked, so the answer is no. Below, the trace
	// for the menu runs only when the rights are missing.
	if (!Controller)
	{
		return false;
	}
	// A user without interaction rights can still operate the hub menu.
	return Controller->IsInteractionEnabled() || HitsHubMenu(InteractionId);
}

bool AVornicVRCharacter::PassesHubMenuRule(int32 InteractionId)
{
	// Tracked hands without trigger gestures press the hub menu only.
	const AVornicController* Controller = GetSimController();
	const UWorld* World = GetWorld();
	const AVornicViewerGameState* GameState = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	const UVornicFeatureManager* Features = IsValid(GameState) ? GameState->VornicFeatureManagerInstance : nullptr;
	// The restriction needs a controller with hand tracking on and trigger gestures not enabled.
	// In all other cases the press passes without a trace.
	if (!Controller || !Controller->GetHandTrackingEnabled() || (Features && Features->IsTriggerGestureEnabled()))
	{
		return true;
	}
	return HitsHubMenu(InteractionId);
}

void AVornicVRCharacter::PlayHandSequence(int32 InteractionId, EHandSequence Sequence, bool bPlay)
{
	const bool bLeft = InteractionId == LeftHandId;
	const FVornicGUID* Guid = nullptr;
	switch (Sequence)
	{
	case EHandSequence::Grab:
		Guid = bLeft ? &LeftHandGrabSequence : &RightHandGrabSequence;
		break;
	case EHandSequence::Trigger:
		Guid = bLeft ? &LeftHandTriggerSequence : &RightHandTriggerSequence;
		break;
	case EHandSequence::ReverseGrab:
		Guid = bLeft ? &ReverseLeftHandGrabSequence : &ReverseRightHandGrabSequence;
		break;
	case EHandSequence::ReverseTrigger:
		Guid = bLeft ? &ReverseLeftHandTriggerSequence : &ReverseRightHandTriggerSequence;
		break;
	}
	// Hands without an animation for this gesture have an invalid id here, and the call quietly
	// does nothing.
	if (Guid && Guid->IsValid())
	{
		Server_PlayHandAnimation(*Guid, bPlay);
	}
}

void AVornicVRCharacter::BeginInteraction(int32 InteractionId)
{
	if (!CanVRInteract(InteractionId))
	{
		return;
	}
	// Ids that belong to neither hand are handled by the base class, and using them switches the
	// pawn to walking.
	if (InteractionId != RightHandId && InteractionId != LeftHandId)
	{
		Server_SetVRNavigationMode(EVornicVRNavigationMode::eWalk);
		Super::BeginInteraction(InteractionId);
		return;
	}
	AVornicVRActor* Hand = GetVRActor(InteractionId);
	// A hand that is aiming a teleport or already holding something cannot start anything else.
	if (!Hand || Hand->bTeleporterActive || InteractionHandler->IsGrabbing(InteractionId))
	{
		return;
	}
	bool bClimbable = false;
	InteractionHandler->IsOverlappingClimbable(InteractionId, bClimbable);
	bool bGrabbable = false;
	bool bTouching = false;
	// Climbing takes precedence, so grabbable objects are looked for only when nothing climbable
	// is touched. With a climbable object both flags below stay false.
	if (!bClimbable)
	{
		bTouching = InteractionHandler->IsOverlapping(InteractionId, bGrabbable);
	}
	const bool bTracked = Hand->IsHandTracked();
	// The opening sequences are stopped before a closing one starts, so the two do not play over
	// each other. Tracked hands show the user's real fingers and get no sequences.
	if (!bTracked)
	{
		PlayHandSequence(InteractionId, EHandSequence::ReverseGrab, false);
		PlayHandSequence(InteractionId, EHandSequence::ReverseTrigger, false);
	}
	// SetClimbActive refuses in navigation and scene building mode. The press then falls through
	// to the modes below, since bGrabbable is false here.
	if (bClimbable && SetClimbActive(InteractionId, true))
	{
		InteractionHandler->BeginClimb(InteractionId);
		return;
	}
	// Tracked hands do not grab on this path, so touching a grabbable object with one continues to
	// the rule for the hub menu.
	if (bGrabbable && !bTracked)
	{
		if (SetGrabActive(InteractionId, true))
		{
			PlayHandSequence(InteractionId, EHandSequence::Grab, true);
		}
		InteractionHandler->BeginGrab(InteractionId);
		return;
	}
	if (!PassesHubMenuRule(InteractionId))
	{
		return;
	}
	if (!bTracked)
	{
		PlayHandSequence(InteractionId, EHandSequence::Trigger, true);
	}
	AVornicVRActor* Other = GetVRActor(InteractionId == RightHandId ? LeftHandId : RightHandId);
	// A beam on an interface element is excluded, so menus stay usable while navigating; such a
	// press goes on to the branches below.
	if (InteractionHandler->IsLargeNavModeActive() && !InteractionHandler->IsTargetingGUI(InteractionId))
	{
		// One hand steers at a time.
		if (Other && Other->bIsInteracting)
		{
			return;
		}
		Hand->bIsInteracting = true;
		Hand->bIsGrabActive = false;
		InteractionHandler->BeginInteraction(InteractionId, InteractionId, TriggerChannel::Channel_Null);
	}
	else if (InteractionHandler->IsSceneBuildingActive())
	{
		InteractionHandler->BeginInteraction(InteractionId, InteractionId, TriggerChannel::Channel0);
		// Asked after BeginInteraction, so the marks reflect what this press just started.
		MarkHandsInteracting(!InteractionHandler->IsSceneBuildingInteracting());
	}
	else if (InteractionHandler->IsMeasurementActive())
	{
		InteractionHandler->BeginInteraction(InteractionId, -1, TriggerChannel::Channel_Null);
		Hand->bIsInteracting = true;
		Hand->bIsGrabActive = false;
		// Measuring moves the mark to the hand pressed last. The release then marks both hands
		// again.
		if (Other)
		{
			Other->bIsInteracting = false;
		}
	}
	else
	{
		Hand->SetShowBeam(true);
		// A hand that touches an object counts as touching and not as pointing, so only an empty
		// hand is marked as interacting.
		Hand->bIsInteracting = !bTouching;
		if (!bTouching)
		{
			Hand->bIsGrabActive = false;
		}
		InteractionHandler->BeginInteraction(InteractionId, InteractionId, TriggerChannel::Channel_Null);
	}
}

void AVornicVRCharacter::EndInteraction(int32 InteractionId)
{
	// Rights are checked on release too. Grabs held when the rights change are let go by
	// OnInteractionPermissionChanged and do not depend on this path.
	if (!CanVRInteract(InteractionId))
	{
		return;
	}
	if (InteractionId != RightHandId && InteractionId != LeftHandId)
	{
		Super::EndInteraction(InteractionId);
		return;
	}
	AVornicVRActor* Hand = GetVRActor(InteractionId);
	if (!Hand)
	{
		return;
	}
	// Climbing returned early from the press, so its release returns early too and touches no
	// grab, sequence or mode.
	if (Hand->bIsClimbActive)
	{
		InteractionHandler->EndClimb(InteractionId);
		Hand->bIsClimbActive = false;
		return;
	}
	const bool bTracked = Hand->IsHandTracked();
	if (!bTracked)
	{
		PlayHandSequence(InteractionId, EHandSequence::Grab, false);
		PlayHandSequence(InteractionId, EHandSequence::Trigger, false);
	}
	if (InteractionId == RightHandId && Hand->bShowBeam)
	{
		Hand->SetShowBeam(false);
	}
	// The flag is tested as well as the handler, because a press can set bIsGrabActive without the
	// handler holding anything afterwards. The return keeps this release from also ending an
	// interaction.
	if (InteractionHandler->IsGrabbing(InteractionId) || Hand->bIsGrabActive)
	{
		InteractionHandler->EndGrab(InteractionId);
		if (!bTracked)
		{
			PlayHandSequence(InteractionId, EHandSequence::ReverseGrab, true);
		}
		if (Hand->bIsGrabActive)
		{
			if (InteractionHandler->IsGrabbing(InteractionId))
			{
				InteractionHandler->EndGrab(InteractionId);
			}
			Hand->bIsGrabActive = false;
		}
		return;
	}
	if (!PassesHubMenuRule(InteractionId))
	{
		return;
	}
	if (!bTracked)
	{
		PlayHandSequence(InteractionId, EHandSequence::ReverseTrigger, true);
	}
	// From here the branches mirror BeginInteraction; a mode added there needs its release in the
	// same position here.
	if (InteractionHandler->IsLargeNavModeActive() && !InteractionHandler->IsTargetingGUI(InteractionId))
	{
		// Only the steering hand ends the steering; a release on a navigation target leaves the mode.
		if (Hand->bIsInteracting)
		{
			// The result is what the release ended on, and null when it was nothing. It is kept so
			// the hand's mark is cleared before the navigation mode is left.
			const UVornicActionComponent* EndedOn = InteractionHandler->EndInteraction(InteractionId);
			Hand->bIsInteracting = false;
			if (EndedOn)
			{
				SetLargeSceneNavigation(false);
			}
		}
	}
	else if (InteractionHandler->IsSceneBuildingActive())
	{
		InteractionHandler->EndInteraction(InteractionId);
		MarkHandsInteracting(!InteractionHandler->IsSceneBuildingInteracting());
	}
	else if (InteractionHandler->IsMeasurementActive())
	{
		InteractionHandler->EndInteraction(InteractionId);
		// Measuring keeps both hands marked as interacting.
		for (AVornicVRActor* Each : {GetVRActor(RightHandId), GetVRActor(LeftHandId)})
		{
			if (Each)
			{
				Each->bIsInteracting = true;
				Each->bIsGrabActive = false;
			}
		}
	}
	else
	{
		InteractionHandler->EndInteraction(InteractionId);
		Hand->bIsInteracting = false;
	}
}

bool AVornicVRCharacter::SetGrabActive(int32 InteractionId, bool bActive)
{
	AVornicVRActor* Hand = InteractionId == RightHandId || InteractionId == LeftHandId ? GetVRActor(InteractionId) : nullptr;
	if (!Hand)
	{
		return false;
	}
	// Asking for the state the hand already has counts as success and leaves a current grab alone.
	if (Hand->bIsGrabActive == bActive)
	{
		return true;
	}
	// Any real change of state lets go of what is held, and this happens before the refusal below.
	// A refused activation therefore still ends the grab, with the flag staying false.
	if (InteractionHandler->IsGrabbing(InteractionId))
	{
		InteractionHandler->EndGrab(InteractionId);
	}
	// Navigation and scene building use the trigger for themselves.
	if (bActive && (InteractionHandler->IsLargeNavModeActive() || InteractionHandler->IsSceneBuildingActive()))
	{
		return false;
	}
	Hand->bIsGrabActive = bActive;
	return true;
}

bool AVornicVRCharacter::SetClimbActive(int32 InteractionId, bool bActive)
{
	AVornicVRActor* Hand = InteractionId == RightHandId || InteractionId == LeftHandId ? GetVRActor(InteractionId) : nullptr;
	// Only starting a climb can be refused by a mode; stopping works in all of them as long as the
	// hand exists.
	if (!Hand || (bActive && (InteractionHandler->IsLargeNavModeActive() || InteractionHandler->IsSceneBuildingActive())))
	{
		return false;
	}
	Hand->bIsClimbActive = bActive;
	return true;
}

// The action acts for both hands alike, so the id is not used. In scene building it flips the
// collision of moveable objects, in navigation mode it does nothing, and otherwise it forces the
// grab highlight.
void AVornicVRCharacter::ToggleGrab(int32 /*InteractionId*/)
{
	const AVornicController* Controller = GetSimController();
	if (!Controller || !Controller->IsInteractionEnabled())
	{
		return;
	}
	if (InteractionHandler->IsSceneBuildingActive())
	{
		InteractionHandler->SetMoveablesCollisionEnabled(!InteractionHandler->IsMoveablesCollisionEnabled());
	}
	else if (!InteractionHandler->IsLargeNavModeActive())
	{
		InteractionHandler->ForceGrabHighlight();
	}
}

void AVornicVRCharacter::BindPermissionEvent(AVornicController* Controller)
{
	// Play start, possession and the set-up retries all call this for the same controller.
	// Returning here keeps the pawn from being subscribed twice.
	if (PermissionSource.Get() == Controller)
	{
		return;
	}
	// The old subscription has to be removed before its handle is overwritten below. Passing null
	// unsubscribes and leaves an empty handle.
	if (AVornicController* Old = PermissionSource.Get())
	{
		Old->InteractionPermissionChangedEvent.Remove(PermissionHandle);
	}
	PermissionSource = Controller;
	PermissionHandle = Controller ? Controller->InteractionPermissionChangedEvent.AddUObject(this, &AVornicVRCharacter::OnInteractionPermissionChanged) : FDelegateHandle();
}

void AVornicVRCharacter::OnInteractionPermissionChanged()
{
	// The event carries no value, so held objects are released on every change, whether rights
	// were withdrawn or granted.
	for (const int32 Id : {RightHandId, LeftHandId})
	{
		if (InteractionHandler->IsGrabbing(Id))
		{
			InteractionHandler->EndGrab(Id);
		}
	}
}

UPrimitiveComponent* AVornicVRCharacter::GetGrabComponent(int32 Id) const
{
	// Any id that is not the left hand's falls back to the right hand here, unlike GetVRActor,
	// which gives null for unknown ids.
	const AVornicVRActor* Hand = GetVRActor(Id == LeftHandId ? LeftHandId : RightHandId);
	return Hand ? Hand->ControllerMesh : nullptr;
}

UPhysicsConstraintComponent* AVornicVRCharacter::GetGrabPhysicsConstraint(int32 Id) const
{
	const AVornicVRActor* Hand = GetVRActor(Id == LeftHandId ? LeftHandId : RightHandId);
	return Hand ? Hand->GetGrabPhysicsConstraint() : nullptr;
}

TArray<FGrabbedInfo> AVornicVRCharacter::GetGrabbed() const
{
	return GetGrabbedOf(InteractionHandler, {RightHandId, LeftHandId});
}

bool AVornicVRCharacter::GetHitTarget(FHitResult& OutHit, int32 InteractionId)
{
	if (AVornicVRActor* Hand = GetVRActor(InteractionId))
	{
		// The hand's beam shows what was asked for.
		const bool bHit = Hand->GetVRHitResult(OutHit, AVornicVRActor::BeamTraceLength);
		// The beam is updated on a miss as well, so it follows the hand's latest query and not
		// just its latest hit.
		Hand->UpdateInteractionBeam(OutHit);
		return bHit;
	}
	return Super::GetHitTarget(OutHit, InteractionId);
}

bool AVornicVRCharacter::GetHitTargetByChannel(FHitResult& OutHit, ECollisionChannel Channel, int32 InteractionId)
{
	if (AVornicVRActor* Hand = GetVRActor(InteractionId))
	{
		const bool bHit = Hand->GetVRHitResultByChannel(OutHit, Channel, AVornicVRActor::BeamTraceLength);
		Hand->UpdateInteractionBeam(OutHit);
		return bHit;
	}
	return Super::GetHitTargetByChannel(OutHit, Channel, InteractionId);
}

bool AVornicVRCharacter::GetMoveTransformInfo(FCharacterMoveTransformInfo& OutInfo, int32 InteractionId)
{
	const AVornicVRActor* Hand = GetVRActor(InteractionId);
	// Without a hand or its arc component the base class supplies the pose, which also covers ids
	// that are not hands.
	if (!Hand || !Hand->ArcDirection)
	{
		return Super::GetMoveTransformInfo(OutInfo, InteractionId);
	}
	OutInfo.MovePosition = Hand->ArcDirection->GetComponentLocation();
	OutInfo.MoveDirection = Hand->ArcDirection->GetForwardVector();
	// Without a pencil the tip falls back to MovePosition, so that field must be filled first.
	OutInfo.PencilTipPosition = Hand->Pencil ? Hand->Pencil->GetSocketLocation(FName(TEXT("Tip"))) : OutInfo.MovePosition;
	OutInfo.bUseMoveMotion = true;
	OutInfo.DistanceFactor = 0.0f;
	OutInfo.BeamDrawPercent = 1.0f;
	return true;
}

UWidgetInteractionComponent* AVornicVRCharacter::GetWidgetInteraction(int32 PointerId) const
{
	if (const AVornicVRActor* Hand = GetVRActor(PointerId))
	{
		return Hand->WidgetInteraction;
	}
	return Super::GetWidgetInteraction(PointerId);
}

void AVornicVRCharacter::SetWidgetInteractionActive(bool bActive, int32 UserIndex)
{
	Super::SetWidgetInteractionActive(bActive, UserIndex);
	for (AVornicVRActor* Hand : {GetVRActor(LeftHandId), GetVRActor(RightHandId)})
	{
		UWidgetInteractionComponent* Widget = Hand ? Hand->WidgetInteraction : nullptr;
		// Only hands whose state differs are touched. The user index is written before activation,
		// which creates the virtual user from it.
		if (Widget && Widget->IsActive() != bActive)
		{
			if (bActive)
			{
				Widget->VirtualUserIndex = UserIndex;
			}
			Widget->SetActive(bActive);
		}
	}
	// Remembered for hands that finish their set-up later; OnControllerSetupCompleted reads it.
	WidgetUserIndex = bActive ? UserIndex : -1;
}

// Gestures ------------------------------------------------------------------------------------------------

bool AVornicVRCharacter::AllowsHandOverlaps() const
{
	const AVornicController* Controller = GetSimController();
	// A pawn without a controller has nobody whose rights could forbid it, so its overlaps are
	// passed on.
	return !Controller || Controller->IsInteractionEnabled();
}

void AVornicVRCharacter::OnOverlap1Begin(UPrimitiveComponent* OverlappedComp, AActor* OtherActor, UPrimitiveComponent* OtherComp, int32 OtherBodyIndex,
	bool bFromSweep, const FHitResult& SweepResult)
{
	if (AllowsHandOverlaps())
	{
		InteractionHandler->BeginOverlap(RightHandId, OverlappedComp, OtherActor, OtherComp, OtherBodyIndex, bFromSweep, SweepResult);
	}
}

void AVornicVRCharacter::OnOverlap1End(UPrimitiveComponent* OverlappedComp, AActor* OtherActor, UPrimitiveComponent* OtherComp, int32 OtherBodyIndex)
{
	if (AllowsHandOverlaps())
	{
		InteractionHandler->EndOverlap(RightHandId, OverlappedComp, OtherActor, OtherComp, OtherBodyIndex);
	}
}

void AVornicVRCharacter::OnOverlap2Begin(UPrimitiveComponent* OverlappedComp, AActor* OtherActor, UPrimitiveComponent* OtherComp, int32 OtherBodyIndex,
	bool bFromSweep, const FHitResult& SweepResult)
{
	if (AllowsHandOverlaps())
	{
		InteractionHandler->BeginOverlap(LeftHandId, OverlappedComp, OtherActor, OtherComp, OtherBodyIndex, bFromSweep, SweepResult);
	}
}

void AVornicVRCharacter::OnOverlap2End(UPrimitiveComponent* OverlappedComp, AActor* OtherActor, UPrimitiveComponent* OtherComp, int32 OtherBodyIndex)
{
	if (AllowsHandOverlaps())
	{
		InteractionHandler->EndOverlap(LeftHandId, OverlappedComp, OtherActor, OtherComp, OtherBodyIndex);
	}
}

// Throwing -----------------------------------------------------------------------------------------------

void AVornicVRCharacter::UpdateHandPhysicsCalculations(int32 HandId)
{
	AVornicVRActor* Hand = GetVRActor(HandId);
	// The controller mesh is moved with the controller; its body's velocity is that motion, as the
	// physics scene measures it between steps.
	FVector Velocity;
	// Without a hand or mesh, or when no velocity can be measured, the stored record stays as it
	// was.
	if (!MeasureHandBodyVelocity(Hand ? Hand->ControllerMesh : nullptr, Velocity))
	{
		return;
	}
	FPhysicsHandInfo& Record = PhysicsHands.FindOrAdd(HandId);
	// An unchanged velocity ends the work here, so the swing test runs only on new readings.
	if (!SendHandVelocityIfChanged(Record, Velocity, HandId))
	{
		return;
	}
	const double Speed = Velocity.Size();
	// Below a squared length of 1e-8, a speed of 0.0001, the direction is set to zero, which
	// avoids dividing by zero for a resting hand and fails the forward test below.
	const FVector Direction = Velocity.SizeSquared() < 1e-8 ? FVector::ZeroVector : Velocity / Speed;
	const FVector Forward = CameraComponent->GetForwardVector();
	// Both limits are exclusive, and a dot product above 0.5 means within 60 degrees of the view
	// direction. A swing of 600 straight ahead lets go; 1000 is too fast, and 600 sideways gives a
	// dot product of 0.
	if (Speed > 500.0 && Speed < 900.0 && FVector::DotProduct(Direction, Forward) > 0.5)
	{
		// A forward swing lets go.
		Record.HandVelocity = Velocity;
		// Sent before EndInteraction, so the velocity is on its way before the release that uses
		// the hand's motion.
		Server_SendHandVelocity(Velocity, HandId);
		EndInteraction(HandId);
	}
}
