/*
 * Gives a desktop user a single hand hung on the camera, with a beam to point with while the hand
 * is hidden. Presses and releases arrive in BeginInteraction and EndInteraction, which must be
 * paired, because flags set at the press decide what the release does. While the hand is shown and
 * empty, Tick keeps a small grab sphere where the view's centre meets the scene, and the sphere's
 * overlaps decide what can be grabbed. The owner changes the hand locally first, then tells the
 * server, whose replicated properties carry the change to the other machines. Letter and digit
 * keys take their own path through the controller's relay.
 */
#include "Characters/VornicDesktopCharacter.h"
#include "Characters/VornicGlobalRpcCaller.h"
#include "Managers/VornicCollabSceneSession.h"
#include "InputAction.h"
#include "EnhancedInputComponent.h"

#include "Animation/AnimSequence.h"
#include "Camera/CameraComponent.h"
#include "Components/ArrowComponent.h"
#include "Components/SplineMeshComponent.h"
#include "Components/StaticMeshComponent.h"
#include "Engine/SkeletalMesh.h"
#include "Engine/StaticMesh.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "PhysicsEngine/PhysicsConstraintComponent.h"
#include "PhysicsEngine/BodyInstance.h"
#include "Characters/VornicController.h"
#include "Characters/VornicPlayerState.h"
#include "CollisionQueryParams.h"
#include "Components/SkeletalMeshComponent.h"
#include "Components/DrawSphereComponent.h"
#include "Engine/World.h"
#include "GUI/VornicHUD.h"
#include "Interaction/VornicInteractionHandler.h"
#include "SceneNodes/VornicTransformNode.h"
#include "VornicSentWithinWorld.h"

#include "GameFramework/PlayerController.h"
#include "Net/UnrealNetwork.h"

namespace
{
	// The hand's trace channel (the project's sixth game trace channel).
	constexpr ECollisionChannel HandChannel = ECC_GameTraceChannel6;
}

// Relative to the camera: 60 units ahead, 40 to the right and 21 down, so the resting hand sits at
// the lower right of the view.
const FVector AVornicDesktopCharacter::HandRestLocation(60.0, 40.0, -21.0);

AVornicDesktopCharacter::AVornicDesktopCharacter()
{
	PrimaryActorTick.bCanEverTick = true;
	MeshHand = CreateDefaultSubobject<USkeletalMeshComponent>(TEXT("Hand"));
	MeshHand->SetupAttachment(CameraComponent);
	MeshHand->SetVisibility(false, true);
	MeshHand->SetSkeletalMesh(LoadObject<USkeletalMesh>(nullptr,
		TEXT("SkeletalMesh'/Game/DesktopHandMesh/Character/NewHandMesh/MannequinHand_Right.MannequinHand_Right'")), true);
	MeshHand->SetRelativeLocationAndRotation(FVector::ZeroVector, FRotator::ZeroRotator);
	// The mesh takes no part in collision; the sphere created below does the overlap work for it.
	MeshHand->SetCollisionEnabled(ECollisionEnabled::NoCollision);
	// The component itself is not replicated. Its visibility and transform travel as this
	// character's own properties, which lets the owner be left out.
	MeshHand->SetIsReplicated(false);
	// The animation class is looked up once per process.
	static UClass* const HandAnimClass = LoadClass<UAnimInstance>(nullptr,
		TEXT("Class'/Game/DesktopHandMesh/Animations/Mannequin_HandRight_AnimBP.Mannequin_HandRight_AnimBP_C'"));
	HandAnimBlueprint = HandAnimClass;
	HandGrabAnimSequence = LoadObject<UAnimSequence>(nullptr,
		TEXT("AnimSequence'/Game/DesktopHandMesh/Animations/MannequinHand_Right_Skeleton_Idle.MannequinHand_Right_Skeleton_Idle'"));
	MeshHand->SetAnimationMode(EAnimationMode::AnimationBlueprint);
	MeshHand->SetAnimInstanceClass(HandAnimBlueprint);
	ConstructBeam();
	ArcDirection = CreateDefaultSubobject<UArrowComponent>(TEXT("AcrDirection"));
	ArcDirection->SetCollisionEnabled(ECollisionEnabled::NoCollision);
	ArcDirection->SetCastShadow(false);
	ArcDirection->SetWorldLocation(FVector(-1.0385, 2.529867, -8.11225));
	ArcDirection->SetRelativeLocation(FVector(2.0, 0.0, 0.0));
	ShowBeam(false, true);

	UDrawSphereComponent* Sphere = CreateDefaultSubobject<UDrawSphereComponent>(TEXT("sphere"));
	Sphere->SetupAttachment(CameraComponent);
	Sphere->SetCollisionProfileName(FName(TEXT("OverlapAll")));
	// Almost a point, so the sphere touches what lies at the traced spot and hardly reaches its
	// neighbours.
	Sphere->SetSphereRadius(0.05f, false);
	Sphere->SetVisibility(false);
	Sphere->SetHiddenInGame(true);
	Sphere->SetRelativeLocationAndRotation(FVector::ZeroVector, FRotator::ZeroRotator);
	// A collision profile brings its own responses, object type and enabled state, so these
	// overrides have to come after it; set earlier, they would be lost.
	Sphere->SetCollisionResponseToAllChannels(ECR_Overlap);
	Sphere->SetCollisionResponseToChannel(ECC_GameTraceChannel1, ECR_Ignore);
	Sphere->SetCollisionResponseToChannel(ECC_GameTraceChannel2, ECR_Ignore);
	Sphere->SetGenerateOverlapEvents(true);
	Sphere->SetCollisionObjectType(ECC_GameTraceChannel3);
	// Off until SetHandShown turns it on, so a hand that has not been shown overlaps nothing.
	Sphere->SetCollisionEnabled(ECollisionEnabled::NoCollision);
	Sphere->SetIsReplicated(false);
	// AddDynamic needs the object pointer and the method pointer to name the same class, hence a
	// pointer of the base type for the base class's handlers.
	AVornicCommonCharacter* Common = this;
	Sphere->OnComponentBeginOverlap.AddDynamic(Common, &AVornicCommonCharacter::OnOverlapBegin);
	Sphere->OnComponentEndOverlap.AddDynamic(Common, &AVornicCommonCharacter::OnOverlapEnd);
	GrabComponent = Sphere;
	GrabPhysicsConstraintComponent = CreateDefaultSubobject<UPhysicsConstraintComponent>(TEXT("GrabConstraint"));
	GrabPhysicsConstraintComponent->OverrideComponent1 = Sphere;
	// Hand 0 is the one hand here. UpdateHandPhysicsCalculations looks this record up and sends
	// nothing without it.
	PhysicsHands.Add(0, FPhysicsHandInfo());

	// A to Z, then 0 to 9 and the grave accent.
	for (TCHAR Letter = TEXT('A'); Letter <= TEXT('Z'); ++Letter)
	{
		// KeyActions and KeyActionTexts are read by the same index, so each action is added
		// together with its text even when the asset fails to load and the entry is null. "A"
		// lands at 0, "P" at 15, "0" at 26 and the grave accent at 36.
		KeyActions.Add(LoadObject<UInputAction>(nullptr, *FString::Printf(TEXT("/Game/Input/OnKeyPressed-Released/IA_%cKey"), Letter)));
		KeyActionTexts.Add(FString::Chr(Letter));
	}
	const TCHAR* const Digits[] = {TEXT("Zero"), TEXT("One"), TEXT("Two"), TEXT("Three"), TEXT("Four"), TEXT("Five"), TEXT("Six"),
		TEXT("Seven"), TEXT("Eight"), TEXT("Nine")};
	for (int32 Digit = 0; Digit < 10; ++Digit)
	{
		// The asset is named by the digit's word and the scene gets the figure: 3 loads
		// IA_ThreeKey but is reported as "3".
		KeyActions.Add(LoadObject<UInputAction>(nullptr, *FString::Printf(TEXT("/Game/Input/OnKeyPressed-Released/Numbers/IA_%sKey"), Digits[Digit])));
		KeyActionTexts.Add(FString::FromInt(Digit));
	}
	KeyActions.Add(LoadObject<UInputAction>(nullptr, TEXT("/Game/Input/OnKeyPressed-Released/Numbers/IA_GraveAccentKey")));
	KeyActionTexts.Add(TEXT("`"));
	IAHoldToDragDeskHand = LoadObject<UInputAction>(nullptr, TEXT("/Game/Input/IA_HoldToDragDeskHand"));
	IAToggleHand = LoadObject<UInputAction>(nullptr, TEXT("/Game/Input/IA_ToggleHand"));
}

void AVornicDesktopCharacter::SetupPlayerInputComponent(UInputComponent* PlayerInputComponent)
{
	Super::SetupPlayerInputComponent(PlayerInputComponent);
	UEnhancedInputComponent* Input = Cast<UEnhancedInputComponent>(PlayerInputComponent);
	if (!Input)
	{
		return;
	}
	const ETriggerEvent Started = ETriggerEvent::Started;
	const ETriggerEvent Completed = ETriggerEvent::Completed;
	Input->BindAction(IAToggleHubMenu, Completed, this, &AVornicDesktopCharacter::OnToggleMenu);
	// The P key toggles the mouse cursor, and is a scene key too.
	const int32 PKey = KeyActionTexts.IndexOfByKey(FString(TEXT("P")));
	if (KeyActions.IsValidIndex(PKey) && KeyActions[PKey])
	{
		Input->BindAction(KeyActions[PKey], Started, this, &AVornicDesktopCharacter::OnToggleMouseCursor);
	}
	// Both actions work in two halves: the press runs ToggleGrab and the release ToggleHandShown,
	// so holding the key does not flip the hand over and over.
	for (UInputAction* Toggle : {IAGrab, IAToggleHand})
	{
		Input->BindAction(Toggle, Started, this, &AVornicDesktopCharacter::ToggleGrab);
		Input->BindAction(Toggle, Completed, this, &AVornicDesktopCharacter::ToggleHandShown);
	}
	Input->BindAction(IAToggleAdjacentObjects, Completed, this, &AVornicDesktopCharacter::ToggleAdjacentObjects);
	// Letting go of a move key stops a character on a ladder.
	Input->BindAction(IAMoveForward, Completed, this, &AVornicDesktopCharacter::StopCharacter);
	Input->BindAction(IAMoveRight, Completed, this, &AVornicDesktopCharacter::StopCharacter);
	Input->BindAction(IAHoldToDragDeskHand, Started, this, &AVornicDesktopCharacter::EnableHoldToDragDeskHand);
	Input->BindAction(IAHoldToDragDeskHand, Completed, this, &AVornicDesktopCharacter::DisableHoldToDragDeskHand);
	if (IAInteract2)
	{
		AddInteractionBinding(Input, IAInteract2, 0);
	}
	for (int32 i = 0; i < KeyActions.Num(); ++i)
	{
		if (KeyActions[i])
		{
			// The text is stored with the binding and handed to the handler, which lets one pair
			// of methods serve all the keys. Null actions were skipped above.
			Input->BindAction(KeyActions[i], ETriggerEvent::Started, this, &AVornicDesktopCharacter::OnAnyKeyPressed, KeyActionTexts[i]);
			Input->BindAction(KeyActions[i], ETriggerEvent::Completed, this, &AVornicDesktopCharacter::OnAnyKeyReleased, KeyActionTexts[i]);
		}
	}
}

namespace
{
	// The key goes to the server's scene logic; in a relay room it counts as this frame's local input.
	void RelayKey(AVornicDesktopCharacter& Character, const FString& Key, bool bPressed)
	{
		AVornicController* Controller = Character.GetSimController();
		UVornicGlobalRpcCaller* Relay = Controller ? Controller->GetGlobalRpcCaller() : nullptr;
		// A relay can only have come from a valid controller, so testing the relay first makes the
		// call on the controller valid.
		if (!Relay || !Controller->IsInteractionEnabled())
		{
			return;
		}
		UVornicCollabSceneSession* Session = UVornicCollabSceneSession::GetActive(&Character);
		if (Session)
		{
			Session->OpenLocalInput();
		}
		if (bPressed)
		{
			Relay->Server_OnKeyPressed(Key, Controller);
		}
		else
		{
			Relay->Server_OnAnyKeyReleased(Key, Controller);
		}
		// The room hears of the key after the server's scene logic had it.
		if (Session)
		{
			Session->NotifyKey(Key, bPressed);
		}
	}
}

void AVornicDesktopCharacter::OnAnyKeyPressed(FString Key)
{
	RelayKey(*this, Key, true);
}

void AVornicDesktopCharacter::OnAnyKeyReleased(FString Key)
{
	RelayKey(*this, Key, false);
}

// Asks the mesh itself rather than bHandShown, so the answer follows what is really set on the
// component; a missing mesh counts as hidden.
bool AVornicDesktopCharacter::HandShown() const
{
	return IsValid(MeshHand) && MeshHand->IsVisible();
}

// Keeps mesh, sphere and flag in step, and is used by the owner, the server and the replication
// handler alike. QueryOnly lets the sphere overlap without pushing physics bodies. Telling the
// server is left to the caller.
void AVornicDesktopCharacter::SetHandShown(bool bShown, bool bPropagateToChildren)
{
	if (MeshHand)
	{
		MeshHand->SetVisibility(bShown, bPropagateToChildren);
	}
	if (GrabComponent)
	{
		GrabComponent->SetCollisionEnabled(bShown ? ECollisionEnabled::QueryOnly : ECollisionEnabled::NoCollision);
	}
	bHandShown = bShown;
}

void AVornicDesktopCharacter::ToggleHandShown()
{
	const bool bShown = HandShown();
	if (!IsInteractionAllowed() || IsSceneBuildingZooming())
	{
		return;
	}
	// Another interaction mode blocks showing the hand but not hiding it. SetInteractionMode
	// depends on this, as it hides the hand after the new mode has been set.
	if (!bShown && InteractionHandler && InteractionHandler->GetInteractionModeType() != EInteractionMode::None)
	{
		return;
	}
	// The grab ends before the hand disappears, so no node stays held by a hand that was toggled
	// away.
	if (IsLocallyControlled() && InteractionHandler && InteractionHandler->IsGrabbing(0))
	{
		InteractionHandler->EndGrab(0);
		isGrabbing = false;
		SetHandOpacity(1.0f);
	}
	const bool bSceneBuilding = InteractionHandler && InteractionHandler->IsSceneBuildingActive();
	// A shown hand becomes hidden. A hidden one becomes shown, except during scene building, when
	// it stays hidden.
	SetHandShown(!(bShown || bSceneBuilding));
	if (HandShown())
	{
		MeshHand->SetRelativeLocationAndRotation(HandRestLocation, FRotator::ZeroRotator);
		if (InteractionHandler)
		{
			InteractionHandler->ForceGrabHighlight();
		}
	}
	// Sends the state actually reached, not the one asked for. The server passes it to the other
	// machines and skips this one.
	Server_SendHandVisible(HandShown());
	Server_SendHandTransform(MeshHand->GetRelativeTransform());
}

void AVornicDesktopCharacter::ReturnHandToRest()
{
	MeshHand->SetRelativeLocationAndRotation(HandRestLocation, FRotator::ZeroRotator);
	Server_SendHandTransform(MeshHand->GetRelativeTransform());
}

// Traces from the view's centre, or from the mouse or touch point when asked. Without a player
// controller, or when the point cannot be turned into a world ray, it falls back to the centre.
// With no world or camera it returns false and leaves OutHit untouched.
bool AVornicDesktopCharacter::TraceFromView(FHitResult& OutHit, bool bFromScreenPoint) const
{
	UWorld* World = GetWorld();
	if (!World || !CameraComponent)
	{
		return false;
	}
	FVector Start = CameraComponent->GetComponentLocation();
	FVector Direction = CameraComponent->GetForwardVector();
	const APlayerController* Player = Cast<APlayerController>(GetController());
	if (bFromScreenPoint && Player)
	{
		FVector Origin;
		FVector Toward;
		if (Player->DeprojectMousePositionToWorld(Origin, Toward))
		{
			Start = Origin + FVector(0.0, 0.0, 1.0);
			Direction = Toward;
		}
	}
	// Traces against simple collision and ignores this character, since the ray starts at the
	// user's own view and could otherwise hit their own body.
	FCollisionQueryParams Query(FName(TEXT("DesktopHand")), false, this);
	Query.AddIgnoredComponent(MeshHand);
	Query.AddIgnoredComponent(GrabComponent);
	// Direction has length one in both cases, so HandReach is the ray's length in world units.
	return World->LineTraceSingleByChannel(OutHit, Start, Start + Direction * HandReach, HandChannel, Query);
}

void AVornicDesktopCharacter::PlaceGrabComponentAt(const FHitResult& Hit)
{
	if (AVornicTransformNode* Node = Cast<AVornicTransformNode>(Hit.GetActor()); IsValid(Node) && InteractionHandler)
	{
		// Named before the sphere moves, because the move itself can raise overlap events and the
		// handler should know the preferred node by then.
		InteractionHandler->SetPreferredGrabNode(0, Node);
	}
	GrabComponent->SetWorldLocation(Hit.Location);
}

// Moves the sphere alone; the visible hand stays where it is. When the ray meets nothing, the
// preference is cleared and the sphere goes back to the hand, so a node no longer looked at is not
// favoured.
void AVornicDesktopCharacter::MoveGrabComponent()
{
	FHitResult Hit;
	if (TraceFromView(Hit, false))
	{
		PlaceGrabComponentAt(Hit);
		return;
	}
	if (InteractionHandler)
	{
		InteractionHandler->SetPreferredGrabNode(0, nullptr);
	}
	GrabComponent->SetWorldLocation(MeshHand->GetComponentLocation());
}

void AVornicDesktopCharacter::UpdateHandPhysicsCalculations(int32 HandId)
{
	FPhysicsHandInfo* Record = PhysicsHands.Find(HandId);
	FVector Velocity;
	// Velocity holds no value until the measurement succeeds, so nothing may be sent unless this
	// call returns true.
	if (Record && MeasureHandBodyVelocity(MeshHand, Velocity))
	{
		SendHandVelocityIfChanged(*Record, Velocity, HandId);
	}
}

// Offers the base class's press alone, without the explore, beam and hand steps of the override
// below. EndCommonInteraction does the same for the release.
void AVornicDesktopCharacter::BeginCommonInteraction(int32 InteractionId)
{
	Super::BeginInteraction(InteractionId);
}

void AVornicDesktopCharacter::EndCommonInteraction(int32 InteractionId)
{
	Super::EndInteraction(InteractionId);
}

// Takes a press in stages: an explore press is handled apart and returns early, then the base
// class acts, then the beam or the hand. The hand answers to interaction 0 only.
void AVornicDesktopCharacter::BeginInteraction(int32 InteractionId)
{
	LastInteractionId = InteractionId;
	if (InteractionId == 0 && CanBeginExplorePress())
	{
		// A press on the user interface is the interface's, and so is its release: ending
		// interaction 0 would act on the scene node behind the panel.
		FVector2D Mouse;
		const AVornicController* Controller = GetSimController();
		if (Controller->GetMousePosition(Mouse) && Controller->IsScreenPositionOverUI(Mouse))
		{
			// The base class has not seen this press, so EndInteraction uses the flag to drop the
			// matching release whole.
			bIgnoreNextRelease = true;
		}
		else
		{
			BeginExplorePress();
		}
		return;
	}
	if (InteractionId == 0)
	{
		// Records the mode as it was at the press, because it may change before the release, and
		// clears what an earlier press left.
		bExploreLookHeld = bExploreMode;
	}
	Super::BeginInteraction(InteractionId);
	const AVornicController* Controller = GetSimController();
	if (!HandShown() && Controller && Controller->IsInteractionEnabled()
		&& (!InteractionHandler || InteractionHandler->GetInteractionModeType() == EInteractionMode::None))
	{
		ShowBeam(true, true);
	}
	if (InteractionId != 0 || !HandShown() || !InteractionHandler)
	{
		return;
	}
	const AVornicController* Player = Cast<AVornicController>(GetController());
	const bool bFromTouch = Player && (Player->DeviceData.DeviceCategory == EDeviceCategory::eTouchScreen || Player->bTouchInterfaceToggled);
	FHitResult Hit;
	const bool bHit = TraceFromView(Hit, bFromTouch);
	if (bHit)
	{
		// The hand goes to where the user points, and the sphere reaches as it does every frame. A
		// touch press keeps the sphere at the touched point instead: the reach traces the view's
		// centre, so the hand would stand on the touched node while the sphere grabbed whatever lies
		// ahead of the camera.
		MeshHand->SetWorldLocation(Hit.Location);
		MeshHand->SetRelativeRotation(FRotator::ZeroRotator);
		if (bFromTouch)
		{
			PlaceGrabComponentAt(Hit);
		}
		else
		{
			MoveGrabComponent();
		}
		Server_SendHandTransform(MeshHand->GetRelativeTransform());
	}
	bool bCanGrab = false;
	// The overlap asked about is the sphere's, so the sphere must already have been moved to the
	// hit point above.
	if (InteractionHandler->IsOverlapping(0, bCanGrab) && bCanGrab)
	{
		// See-through while it holds.
		SetHandOpacity(0.3f);
		InteractionHandler->BeginGrab(0);
		isGrabbing = true;
		// A hand that grabbed something it pointed at stays there. With a hit but nothing to grab
		// it goes back to rest, and so it does when it grabbed without a hit, this time still
		// holding the node.
		if (bHit)
		{
			return;
		}
	}
	ReturnHandToRest();
}

// Undoes what the matching press began. The checks run in order: a press on the user interface is
// dropped, an explore press ends by itself, and a plain look recentres the cursor and then carries
// on to the normal release.
void AVornicDesktopCharacter::EndInteraction(int32 InteractionId)
{
	LastInteractionId = InteractionId;
	if (InteractionId == 0)
	{
		if (bIgnoreNextRelease)
		{
			bIgnoreNextRelease = false;
			return;
		}
		if (bExplorePressActive)
		{
			EndExplorePress();
			return;
		}
		if (bExploreLookHeld)
		{
			bExploreLookHeld = false;
			CentreMouseCursorNowAndNextFrame();
		}
	}
	Super::EndInteraction(InteractionId);
	ShowBeam(false, true);
	if (!HandShown())
	{
		return;
	}
	// A release starts the hand's animation over from its first frame.
	MeshHand->Stop();
	MeshHand->SetPosition(0.f, true);
	if (InteractionHandler && InteractionHandler->IsGrabbing(InteractionId))
	{
		InteractionHandler->EndGrab(InteractionId);
		isGrabbing = false;
		SetHandOpacity(1.0f);
	}
	ReturnHandToRest();
}

// The hand gives way to any mode other than None. Returning to None does not bring it back; the
// user has to toggle it.
void AVornicDesktopCharacter::SetInteractionMode(EInteractionMode Mode)
{
	Super::SetInteractionMode(Mode);
	if (!InteractionHandler)
	{
		return;
	}
	if (Mode == EInteractionMode::None)
	{
		// Also leaves the modes the default reset does not know (writing).
		InteractionHandler->SetInteractionMode(EInteractionMode::None);
		return;
	}
	if (Mode == EInteractionMode::Writing)
	{
		InteractionHandler->SetWritingActive(true);
	}
	if (HandShown())
	{
		// Hiding through the toggle also lets go of a held node and informs the server, which
		// SetHandShown alone would not do.
		ToggleHandShown();
	}
}

void AVornicDesktopCharacter::SetSceneBuildTarget(AVornicTransformNode* Node, const FVornicSetTargetInfo& Info)
{
	if (!InteractionHandler || (!InteractionHandler->IsSceneBuildingActive() && !Info.bEnableSceneBuild))
	{
		return;
	}
	// Noted before activation, since afterwards a fresh start looks the same as a change of
	// target. Building off with bEnableSceneBuild set gives true, building already on gives false,
	// and off without the flag never gets here.
	const bool bActivated = !InteractionHandler->IsSceneBuildingActive();
	if (bActivated)
	{
		InteractionHandler->SetSceneBuildingActive(true);
	}
	InteractionHandler->SetSceneBuildingTarget(Node, Info);
	Client_NotifySceneTargetUpdate(bActivated);
}

void AVornicDesktopCharacter::Client_NotifySceneTargetUpdate_Implementation(bool bActivate)
{
	// Only a fresh start resets the fly view button and the zoom; a mere change of target leaves
	// the user's view as it is.
	if (bActivate)
	{
		SetMenuButtonState(EGeneralMenuButtonType::eFlyView, false, EInteractionMode::None);
		bSceneBuildingZoom = false;
	}
	if (!InteractionHandler || !InteractionHandler->IsSceneBuildingInteracting())
	{
		return;
	}
	const AVornicController* Player = GetSimController();
	AVornicHUD* Hud = Player ? Player->GetHUD<AVornicHUD>() : nullptr;
	if (Player && Player->bTouchInterfaceToggled)
	{
		InteractionHandler->BeginTouchSceneBuildingCarry();
		if (Hud)
		{
			Hud->SetTouchInteractionButton(ETouchInteractionButtonType::eTouchInteractionType_CatalogTransformStop);
			Hud->SetTouchInteractionButtonHidden(false);
		}
	}
	if (Hud && Hud->IsMenuShown())
	{
		Hud->ShowMenu(false);
		ToggleMouse(false);
	}
}

// Keeps at most one subscription. Without removing the old one first, a second possession by the
// same controller would run the handler twice for one change. A null player just unsubscribes.
void AVornicDesktopCharacter::BindPermissionEvent(AVornicController* Player)
{
	if (AVornicController* Old = PermissionSource.Get())
	{
		Old->InteractionPermissionChangedEvent.Remove(PermissionHandle);
	}
	PermissionSource.Reset();
	if (Player)
	{
		PermissionHandle = Player->InteractionPermissionChangedEvent.AddUObject(this, &AVornicDesktopCharacter::OnInteractionPermissionChanged);
		PermissionSource = Player;
	}
}

// Unreal calls this on the machine with authority, not on a remote owner.
void AVornicDesktopCharacter::PossessedBy(AController* NewController)
{
	Super::PossessedBy(NewController);
	if (AVornicController* Player = Cast<AVornicController>(NewController))
	{
		BindPermissionEvent(Player);
	}
	// Desktop users show no avatar hands.
	if (const AVornicPlayerState* State = GetPlayerState<AVornicPlayerState>())
	{
		for (AVornicTransformNode* Hand : {State->AvatarLeftHand, State->AvatarRightHand})
		{
			// The avatar's hand nodes may not exist yet at this moment; such entries are skipped.
			if (IsValid(Hand))
			{
				Hand->SetVisibility(false, true);
			}
		}
	}
}

// Acts only when permission is lost while the hand is shown; regaining it does not show the hand
// again. It hides the hand itself because ToggleHandShown returns early when interaction is not
// allowed.
void AVornicDesktopCharacter::OnInteractionPermissionChanged()
{
	const AVornicController* Player = Cast<AVornicController>(GetController());
	if (!Player || Player->IsInteractionEnabled() || !HandShown())
	{
		return;
	}
	if (InteractionHandler && InteractionHandler->IsGrabbing(0))
	{
		InteractionHandler->EndGrab(0);
	}
	isGrabbing = false;
	SetHandOpacity(1.0f);
	SetHandShown(false);
	Server_SendHandVisible(false);
}

void AVornicDesktopCharacter::Tick(float DeltaSeconds)
{
	Super::Tick(DeltaSeconds);
	if (IsLocallyControlled() && InteractionHandler)
	{
		TickLocalHand();
	}
	// Every copy draws the beam its user points with.
	UpdateBeam();
}

// Relies on Tick having checked InteractionHandler. The sphere is moved first and the transforms
// are sent last, so what goes out is this frame's final position.
void AVornicDesktopCharacter::TickLocalHand()
{
	if (bExploreMode)
	{
		// A press that moves the mouse far enough turns the view instead of interacting.
		const APlayerController* Player = GetSimController();
		if (bExplorePressActive && !bExploreDragged && Player)
		{
			float DeltaX = 0.0f;
			float DeltaY = 0.0f;
			Player->GetInputMouseDelta(DeltaX, DeltaY);
			// Adds up the path travelled, not the distance from the press: 3 to the right and 3
			// back count as 6, so small shaking during a long press can also become a drag.
			ExploreDragDistance += FMath::Abs(DeltaX) + FMath::Abs(DeltaY);
			if (ExploreDragDistance >= ExploreDragPixels)
			{
				OnExploreDrag();
			}
		}
		UpdateExploreHover();
	}
	const bool bGrabbing = InteractionHandler->IsGrabbing(0);
	// While the hand holds something the sphere is not traced anew, as it would jump to whatever
	// the view meets. An empty shown hand keeps reaching, and a hidden hand that still holds keeps
	// the sphere at the mesh.
	if (HandShown() && bGrabbing)
	{
		UpdateHandPhysicsCalculations(0);
	}
	else if (HandShown())
	{
		MoveGrabComponent();
	}
	else if (!HandShown() && bGrabbing)
	{
		GrabComponent->SetWorldLocation(MeshHand->GetComponentLocation());
	}
	// Sphere and hand each keep their own last time and last value, so sending one does not delay
	// or suppress the other.
	SendTransformIfChanged(GrabComponent, LastGrabTransformSendTime, LastSentGrabTransform, true);
	SendTransformIfChanged(MeshHand, LastHandTransformSendTime, LastSentHandTransform, false);
}

// Replication handlers do not run on the server for its own changes, so it applies the state and
// notifies listeners here, as OnRep_MeshHandVisiblity does elsewhere.
void AVornicDesktopCharacter::Server_SendHandVisible_Implementation(bool bVisible)
{
	SetHandShown(bVisible);
	bServerMeshHandVisiblity = bVisible;
	OnHandVisibilityChanged.Broadcast(this, bVisible);
}

// Unreal closes the sender's connection when this returns false, whereas the check in the
// implementation merely drops the one transform.
bool AVornicDesktopCharacter::Server_SendHandTransform_Validate(FTransform NewTransform)
{
	return IsValidSentTransform(NewTransform);
}

void AVornicDesktopCharacter::Server_SendHandTransform_Implementation(FTransform NewTransform)
{
	if (NewTransform.ContainsNaN() || !NewTransform.IsRotationNormalized())
	{
		return;
	}
	// The value returned here, not the one received, is both shown and replicated, so server and
	// clients agree on the hand's place.
	NewTransform = VornicSentWithinWorld::Held(*this, NewTransform);
	// A user playing on the server's own machine has already placed this hand, so only hands
	// steered from elsewhere are moved.
	if (MeshHand && !IsLocallyControlled())
	{
		MeshHand->SetRelativeTransform(NewTransform);
	}
	ServerMeshHandTransform = NewTransform;
}

void AVornicDesktopCharacter::OnRep_MeshHandVisiblity()
{
	// Other machines show and hide what the hand carries with it.
	SetHandShown(bServerMeshHandVisiblity, true);
	OnHandVisibilityChanged.Broadcast(this, bServerMeshHandVisiblity);
}

void AVornicDesktopCharacter::OnRep_ServerMeshHandTransform()
{
	if (MeshHand)
	{
		// The transform is relative to the camera, so the hand also follows this machine's copy of
		// the character between updates.
		MeshHand->SetRelativeTransform(ServerMeshHandTransform);
	}
}

void AVornicDesktopCharacter::GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const
{
	Super::GetLifetimeReplicatedProps(OutLifetimeProps);
	// The owner is skipped because its hand has already moved; an echo from the server would pull
	// it back to an older place.
	DOREPLIFETIME_CONDITION_NOTIFY(AVornicDesktopCharacter, bServerMeshHandVisiblity, COND_SkipOwner, REPNOTIFY_OnChanged);
	DOREPLIFETIME_CONDITION_NOTIFY(AVornicDesktopCharacter, ServerMeshHandTransform, COND_SkipOwner, REPNOTIFY_OnChanged);
	DOREPLIFETIME_CONDITION_NOTIFY(AVornicDesktopCharacter, ServerGrabTransform, COND_SkipOwner, REPNOTIFY_OnChanged);
	// Ladder state, unlike the hand's, goes to the owner as well.
	DOREPLIFETIME(AVornicDesktopCharacter, bOnLadder);
	DOREPLIFETIME(AVornicDesktopCharacter, bLadderForward);
}
