// The VR character's hub and search menus, its headset and preview views, following an attached node
// and the user's avatar hand models.
#include "Characters/VornicVRCharacter.h"

#include "Algo/AlgoBase.h"
#include "Camera/CameraComponent.h"
#include "Characters/VornicController.h"
#include "Characters/VornicPlayerState.h"
#include "Components/PrimitiveComponent.h"
#include "Components/StaticMeshComponent.h"
#include "Data/VornicData.h"
#include "Data/VornicPackage.h"
#include "Engine/World.h"
#include "GUI/VornicHubMenuGUIActor.h"
#include "GUI/VornicVRMainMenuGUIActor.h"
#include "Managers/VornicUIManager.h"
#include "System/VornicGameInstance.h"
#include "HeadMountedDisplayFunctionLibrary.h"
#include "Managers/VornicViewerSceneManager.h"
#include "MotionControllerComponent.h"
#include "SceneNodes/VornicAnimationSequence.h"
#include "SceneNodes/VornicDocumentNode.h"
#include "SceneNodes/VornicTransformNode.h"
#include "System/VornicViewerGameState.h"
#include "TimerManager.h"

namespace
{
	// A pointer can still be valid while its actor is already being destroyed, so both are tested.
	bool IsLiveNode(const AVornicTransformNode* Node) { return IsValid(Node) && !Node->IsActorBeingDestroyed(); }

	// Gives null when there is no world or no live game state, so callers test the result.
	UVornicViewerSceneManager* SceneManagerOf(const AActor& Actor)
	{
		const UWorld* World = Actor.GetWorld();
		const AVornicViewerGameState* GameState = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
		return IsValid(GameState) ? GameState->GetSceneManager() : nullptr;
	}
}

// Views ---------------------------------------------------------------------------------------------------

void AVornicVRCharacter::GetHeadsetView(FVector& OutLocation, FRotator& OutRotation) const
{
	FRotator Head;
	FVector Position;
	GetHeadsetPose(Head, Position);
	FTransform View(Head, Position);
	if (UHeadMountedDisplayFunctionLibrary::IsHeadMountedDisplayEnabled() && OriginComponent)
	{
		// The headset pose is relative to the tracking origin, and the left factor is applied
		// first. A head at height 160 over an unrotated origin at (500, 0, 0) ends up at (500, 0,
		// 160). Without an enabled headset the pose is returned as it came.
		View = View * OriginComponent->GetComponentTransform();
	}
	OutLocation = View.GetLocation();
	OutRotation = View.Rotator();
}

// Starts from the user's view and, while the hub menu is visible, turns beside the menu instead of
// following the head. The location stays at the view in both cases.
FTransform AVornicVRCharacter::GetPreviewTransform() const
{
	FVector Location;
	FRotator Rotation;
	GetView(Location, Rotation);
	const AVornicHubMenuGUIActor* Menu = HubMenuActor.Get();
	const USceneComponent* MenuRoot = IsValid(Menu) ? Menu->GetRootComponent() : nullptr;
	if (MenuRoot && MenuRoot->IsVisible())
	{
		FVector Flat = MenuRoot->GetComponentLocation() - Location;
		// Dropping the height keeps the result level. A menu straight above or below leaves no
		// direction, so the view's rotation is kept.
		Flat.Z = 0.0;
		if (!Flat.IsNearlyZero())
		{
			Rotation = Flat.Rotation();
			// A menu due +Y of the user has yaw 90, so the preview faces yaw 120.
			Rotation.Yaw += 30.0;
		}
	}
	return FTransform(Rotation, Location, FVector::OneVector);
}

// Hub and search menus --------------------------------------------------------------------------------

AVornicHubMenuGUIActor* AVornicVRCharacter::GetHubMenu() const
{
	// A menu that is being destroyed counts as none, so callers spawn a fresh one rather than use
	// it.
	AVornicHubMenuGUIActor* Menu = HubMenuActor.Get();
	return IsValid(Menu) && !Menu->IsActorBeingDestroyed() ? Menu : nullptr;
}

// Does not look for an existing menu; callers do that with GetHubMenu first, as a second spawn
// would replace the reference to the first. The menu starts at the world origin and
// UpdateHubMenuTransform brings it to the user.
AVornicHubMenuGUIActor* AVornicVRCharacter::SpawnHubMenu()
{
	UWorld* World = GetWorld();
	if (!World)
	{
		return nullptr;
	}
	FActorSpawnParameters Params;
	Params.Owner = Cast<AVornicController>(GetController());
	AVornicHubMenuGUIActor* Menu = World->SpawnActor<AVornicHubMenuGUIActor>(AVornicHubMenuGUIActor::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator, Params);
	if (!Menu)
	{
		return nullptr;
	}
	HubMenuActor = Menu;
	Menu->ShowMenu(true);
	// The menu is kept out of scene captures when there is a scene manager; without one it is
	// still shown and returned.
	if (UVornicViewerSceneManager* Scene = SceneManagerOf(*this))
	{
		Scene->HideActorFromSceneCapture(Menu);
	}
	return Menu;
}

void AVornicVRCharacter::ToggleHubMenu()
{
	ToggleHubMenu(EKeys::MiddleMouseButton);
}

// The first call spawns the menu already shown, and later calls toggle it. Any teleport aim is
// cancelled on both hands beforehand. The key has no influence.
void AVornicVRCharacter::ToggleHubMenu(const FKey& /*Key*/)
{
	CancelTeleportVR(LeftHandId);
	CancelTeleportVR(RightHandId);
	if (AVornicHubMenuGUIActor* Menu = GetHubMenu())
	{
		Menu->ToggleView();
		return;
	}
	SpawnHubMenu();
}

void AVornicVRCharacter::ToggleHubMenuUnlessMainMenuShown(const FKey& Key)
{
	const UWorld* World = GetWorld();
	const UVornicGameInstance* GameInstance = World ? Cast<UVornicGameInstance>(World->GetGameInstance()) : nullptr;
	const UVornicUIManager* UI = GameInstance ? GameInstance->GetUIManager() : nullptr;
	// Only a live main menu that is really visible blocks the toggle. If the UI manager or the
	// menu cannot be found, the hub menu toggles as usual.
	if (const AVornicVRMainMenuGUIActor* MainMenu = UI ? UI->GetVRGUIActor() : nullptr; IsValid(MainMenu) && !MainMenu->IsActorBeingDestroyed() && MainMenu->IsTheMenuVisible())
	{
		return;
	}
	ToggleHubMenu(Key);
}

void AVornicVRCharacter::ShowSearchMenu()
{
	if (AVornicHubMenuGUIActor* Menu = GetHubMenu())
	{
		Menu->ShowMenu(true);
	}
	else if (!SpawnHubMenu())
	{
		return;
	}
	if (UWorld* World = GetWorld())
	{
		// The panel opens one short timer later, once the menu has been shown. Calling again
		// restarts the same timer, and the delegate does not run if the character is gone by then.
		World->GetTimerManager().SetTimer(SearchMenuTimer, FTimerDelegate::CreateUObject(this, &AVornicVRCharacter::OpenSearchMenu), 0.01f, false);
	}
}

void AVornicVRCharacter::OpenSearchMenu()
{
	AVornicHubMenuGUIActor* Menu = GetHubMenu();
	// The menu may have been closed or destroyed while the timer ran, so its state is read again
	// here.
	if (Menu && Menu->IsMenuShown())
	{
		Menu->ShowSearchPanel(true);
	}
}

// Eases the menu towards a point 45 units below the eyes, stopping 120 units short of it, and
// turns it to the user.
void AVornicVRCharacter::UpdateHubMenuTransform(float DeltaSeconds)
{
	AVornicHubMenuGUIActor* Menu = GetHubMenu();
	if (!Menu || !FMath::IsFinite(DeltaSeconds))
	{
		return;
	}
	FVector View;
	FRotator ViewRotation;
	GetView(View, ViewRotation);
	const FVector Target = View + FVector(0.0, 0.0, -45.0);
	const FVector Delta = Target - Menu->GetActorLocation();
	// A menu practically at the target has no usable direction; a zero vector avoids dividing by a
	// length near zero.
	const FVector Direction = Delta.SizeSquared() < 1e-8 ? FVector::ZeroVector : Delta.GetUnsafeNormal();
	// The offset shrinks as the gap closes, which gives a soft stop. At a distance of 320 and a
	// 0.02 s frame the menu moves (320 - 120) * 5 * 0.02 = 20 units. Closer than 120 the sign
	// flips and the menu backs away.
	Menu->AddActorWorldOffset((Delta - 120.0 * Direction) * 5.0 * DeltaSeconds);
	// Delta points from the menu to the user, so its yaw turns the menu towards them, while the
	// tilt stays fixed at 25 degrees.
	Menu->SetActorRotation(FRotator(25.0, Delta.Rotation().Yaw, 0.0));
}

void AVornicVRCharacter::OnMiddleMouseButton()
{
	Server_SetVRNavigationMode(EVornicVRNavigationMode::eWalk);
	ToggleHubMenu(EKeys::MiddleMouseButton);
}

void AVornicVRCharacter::ToggleAdjacentObjectsVisibility()
{
	const AVornicController* Controller = Cast<AVornicController>(GetController());
	// Only a controller that has interaction switched off blocks the broadcast; with no controller
	// of this type it still goes out.
	if (Controller && !Controller->GetEnableInteract())
	{
		return;
	}
	OnToggleAdjacentObjects.Broadcast();
}

// Attached to a node ----------------------------------------------------------------------------------

void AVornicVRCharacter::UpdateAttachedTransform()
{
	const AVornicController* Controller = Cast<AVornicController>(GetController());
	const AVornicTransformNode* Node = Controller ? Controller->AttachedNode : nullptr;
	if (!bUserAttached || !IsLiveNode(Node))
	{
		return;
	}
	const USceneComponent* NodeRoot = Node->GetRootComponent();
	// The stored offset is applied first and then the node's transform, so the user turns and
	// moves with the node. An offset of (0, 0, 50) on an unrotated node at (100, 0, 0) puts the
	// user at (100, 0, 50).
	SetActorTransform(AttachRelativeTransform * (NodeRoot ? NodeRoot->GetComponentTransform() : FTransform::Identity));
}

void AVornicVRCharacter::OnUserAttached()
{
	if (!bUserAttached)
	{
		OnUserAttached_Common();
	}
	if (CharacterBody)
	{
		// Runs on every call and follows bUserAttached as it stands after the common step, so the
		// body is hidden while attached. Child components are left as they are.
		CharacterBody->SetHiddenInGame(bUserAttached, false);
		CharacterBody->SetVisibility(!bUserAttached, false);
	}
}

// Avatar hands ---------------------------------------------------------------------------------------

void AVornicVRCharacter::TakeAvatarHandFromPlayerState(bool bLeft)
{
	// The model and its four sequences are copied together, because Server_PlayHandAnimation
	// accepts only the sequences stored here. Without a player state the old values stay.
	const AVornicPlayerState* State = GetVornicPlayerState();
	if (!State)
	{
		return;
	}
	if (bLeft)
	{
		AvatarLeftHand = State->AvatarLeftHand;
		LeftHandGrabSequence = State->LeftHandGrabSequence;
		LeftHandTriggerSequence = State->LeftHandTriggerSequence;
		ReverseLeftHandGrabSequence = State->ReverseLeftHandGrabSequence;
		ReverseLeftHandTriggerSequence = State->ReverseLeftHandTriggerSequence;
	}
	else
	{
		AvatarRightHand = State->AvatarRightHand;
		RightHandGrabSequence = State->RightHandGrabSequence;
		RightHandTriggerSequence = State->RightHandTriggerSequence;
		ReverseRightHandGrabSequence = State->ReverseRightHandGrabSequence;
		ReverseRightHandTriggerSequence = State->ReverseRightHandTriggerSequence;
	}
}

void AVornicVRCharacter::Server_OnLeftHandFinished_Implementation()
{
	TakeOverLoadedAvatarHand(true);
}

void AVornicVRCharacter::Server_OnRightHandFinished_Implementation()
{
	TakeOverLoadedAvatarHand(false);
}

// The copy from the player state must come first, since SetupAvatarHand reads the model from this
// character's own members.
void AVornicVRCharacter::TakeOverLoadedAvatarHand(bool bLeft)
{
	TakeAvatarHandFromPlayerState(bLeft);
	AVornicTransformNode* Hand = (bLeft ? AvatarLeftHand : AvatarRightHand).Get();
	if (!IsLiveNode(Hand))
	{
		return;
	}
	Hand->SetViewerVisibility(true, true, true);
	SetupAvatarHand(bLeft);
	// The rep-notify that hands the model to the hand actor does not run here.
	if (IsLocallyControlled())
	{
		OnAvatarHandArrived(bLeft);
	}
}

void AVornicVRCharacter::Server_SetupLeftHand_Implementation()
{
	SetupAvatarHand(true);
}

void AVornicVRCharacter::Server_SetupRightHand_Implementation()
{
	SetupAvatarHand(false);
}

// Fixes the avatar model to the wrist of a tracked hand if there is one, otherwise to the motion
// controller, and schedules the collision reset.
void AVornicVRCharacter::SetupAvatarHand(bool bLeft)
{
	AVornicTransformNode* Avatar = (bLeft ? AvatarLeftHand : AvatarRightHand).Get();
	UWorld* World = GetWorld();
	if (IsLiveNode(Avatar) && World)
	{
		// The model must be movable before it is attached, as a static component cannot follow a
		// moving parent.
		Avatar->SetNodeMobility(EComponentMobility::Movable);
		// A temporary parent carries the model onto the controller with the hand's own turn.
		FActorSpawnParameters Params;
		Params.Owner = this;
		// Spawned at the model's own pose, so the model sits on the carrier without an offset and
		// lands exactly where the carrier is snapped.
		AVornicTransformNode* Carrier = World->SpawnActor<AVornicTransformNode>(AVornicTransformNode::StaticClass(), Avatar->GetActorLocation(), Avatar->GetActorRotation(), Params);
		AVornicVRActor* Hand = GetVRActor(bLeft ? LeftHandId : RightHandId);
		USceneComponent* MotionController = bLeft ? LeftMotionControllerComp : RightMotionControllerComp;
		const UVornicOpenXRHandComponent* Tracked = IsValid(Hand) ? Hand->GetOpenXRHandComponent() : nullptr;
		const FName Wrist(bLeft ? TEXT("b_l_wrist") : TEXT("b_r_wrist"));
		// The wrist is used only when joint data has arrived and no controller is tracked;
		// otherwise the motion controller drives the model.
		if (Tracked && !Tracked->IsBeingDestroyed() && !Tracked->HasAnyControllerTracked() && !Tracked->JointTransforms.IsEmpty())
		{
			Avatar->AttachNodeToHand(Hand, Wrist);
		}
		else if (Carrier && MotionController)
		{
			Carrier->SetReplicates(true);
			Carrier->SetNodeMobility(EComponentMobility::Movable);
			Avatar->AttachToActor(Carrier, FAttachmentTransformRules::KeepWorldTransform);
			// Location and rotation snap to the controller, while the scale is kept in world terms
			// so that the model does not change size.
			Carrier->AttachToComponent(MotionController, FAttachmentTransformRules(EAttachmentRule::SnapToTarget, EAttachmentRule::SnapToTarget, EAttachmentRule::KeepWorld, false));
			// The hand's pitch goes into the roll because the carrier is also yawed by 90 degrees.
			// An arc pointing 30 degrees down gives FRotator(0, 90, -30); without a hand actor it
			// is 0.
			const double Pitch = IsValid(Hand) && Hand->ArcDirection ? Hand->ArcDirection->GetForwardVector().Rotation().Pitch : 0.0;
			Carrier->SetNodeTransform_Internal(FTransform(FRotator(0.0, 90.0, Pitch)), true, true);
			// Moving the model from the carrier to the controller keeps the pose just reached, so
			// the carrier can be destroyed without affecting it.
			Avatar->AttachToComponent(MotionController, FAttachmentTransformRules::KeepWorldTransform);
		}
		Avatar->SetViewerVisibility(true, true, true);
		// The carrier is spawned before the branch is chosen, so it has to be removed in the wrist
		// case too.
		if (Carrier)
		{
			Carrier->Destroy();
		}
		const TWeakObjectPtr<AVornicVRCharacter> Weak(this);
		// Each hand has its own timer, index 1 for the left. A second setup within the two seconds
		// restarts the wait, so the reset follows the latest one.
		World->GetTimerManager().SetTimer(HandCollisionTimers[bLeft ? 1 : 0], FTimerDelegate::CreateLambda([Weak, bLeft] {
			if (AVornicVRCharacter* Self = Weak.Get())
			{
				bLeft ? Self->Clients_ResetLeftHandCollision() : Self->Clients_ResetRightHandCollision();
			}
		}), 2.0f, false);
	}
	// Sent even when there was no live model to set up.
	bLeft ? Clients_SetupLeftHand() : Clients_SetupRightHand();
}

void AVornicVRCharacter::Clients_SetupLeftHand_Implementation() {}
void AVornicVRCharacter::Clients_SetupRightHand_Implementation() {}

void AVornicVRCharacter::Clients_ResetLeftHandCollision_Implementation()
{
	ResetAvatarHandCollision(true);
}

void AVornicVRCharacter::Clients_ResetRightHandCollision_Implementation()
{
	ResetAvatarHandCollision(false);
}

void AVornicVRCharacter::ResetAvatarHandCollision(bool bLeft)
{
	AVornicTransformNode* Avatar = (bLeft ? AvatarLeftHand : AvatarRightHand).Get();
	if (!IsLiveNode(Avatar))
	{
		return;
	}
	// The list holds weak pointers, so nodes that have gone since are skipped.
	for (const TWeakObjectPtr<AVornicTransformNode>& Weak : Avatar->GetRecursiveChildren())
	{
		AVornicTransformNode* Node = Weak.Get();
		if (!IsLiveNode(Node))
		{
			continue;
		}
		TArray<UPrimitiveComponent*> Primitives;
		Node->GetComponents<UPrimitiveComponent>(Primitives);
		for (UPrimitiveComponent* Primitive : Primitives)
		{
			// The hand parts still answer traces and overlaps, but no longer push or block physics
			// bodies.
			Primitive->SetCollisionEnabled(ECollisionEnabled::QueryOnly);
		}
	}
}

// Reached through the rep-notifies on clients and directly from TakeOverLoadedAvatarHand for a
// locally controlled pawn on the server. Every machine shows the model, but only the owner passes
// it to the hand actor.
void AVornicVRCharacter::OnAvatarHandArrived(bool bLeft)
{
	AVornicTransformNode* Avatar = (bLeft ? AvatarLeftHand : AvatarRightHand).Get();
	if (!IsLiveNode(Avatar))
	{
		return;
	}
	Avatar->SetViewerVisibility(true, true, true);
	AVornicVRActor* Hand = GetVRActor(bLeft ? LeftHandId : RightHandId);
	if (IsLocallyControlled() && IsValid(Hand))
	{
		Hand->Server_SetAvatarNode(Avatar);
	}
}

void AVornicVRCharacter::OnRep_AvatarLeftHand()
{
	OnAvatarHandArrived(true);
}

void AVornicVRCharacter::OnRep_AvatarRightHand()
{
	OnAvatarHandArrived(false);
}

void AVornicVRCharacter::Server_PlayHandAnimation_Implementation(FVornicGUID SequenceGUID, bool bPlay)
{
	// A user plays the sequences of her own hand models only, not the scene's: any sequence GUID would
	// let one client start or stop the scene's animations for every user.
	const FVornicGUID* Own[] = {&LeftHandGrabSequence, &LeftHandTriggerSequence, &ReverseLeftHandGrabSequence, &ReverseLeftHandTriggerSequence,
		&RightHandGrabSequence, &RightHandTriggerSequence, &ReverseRightHandGrabSequence, &ReverseRightHandTriggerSequence};
	// The validity test matters on its own: a sequence that was not set could otherwise match an
	// equally unset GUID.
	if (!SequenceGUID.IsValid() || !Algo::AnyOf(Own, [&SequenceGUID](const FVornicGUID* Guid) { return *Guid == SequenceGUID; }))
	{
		return;
	}
	const UWorld* World = GetWorld();
	const AVornicViewerGameState* GameState = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	UVornicData* Data = IsValid(GameState) ? GameState->GetVornicData() : nullptr;
	// The package id inside the GUID leads to the package, which then finds the sequence. A lookup
	// that fails at any step ends quietly below.
	UVornicPackage* Package = SequenceGUID.IsValid() && Data ? Data->GetPackage(SequenceGUID.PackageID) : nullptr;
	AVornicAnimationSequence* Sequence = Package ? Package->FindSequences(SequenceGUID) : nullptr;
	if (!IsValid(Sequence))
	{
		return;
	}
	if (!bPlay)
	{
		// Stopping leaves the looping flag and the play range alone, as each start sets them
		// again.
		Sequence->Stop();
		return;
	}
	// Looping and range are set before playback, so the sequence runs once from its first to its
	// last frame whatever was set earlier.
	Sequence->SetIsLooping(false);
	Sequence->SetPlayRange(float(Sequence->GetFullRangeStartFrame()), float(Sequence->GetFullRangeEndFrame()));
	Sequence->PlayFromStart();
}
