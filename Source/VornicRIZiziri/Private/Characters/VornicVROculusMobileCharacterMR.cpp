// The standalone Meta headset's mixed-reality co-location: hidden avatars, the sync exchange,
// height input and the bare-hand gestures.
#include "Characters/VornicVROculusMobileCharacter.h"

#include "Characters/VornicController.h"
#include "Characters/VornicHeadsetPawnUtils.h"
#include "Characters/VornicLocalPlayer.h"
#include "Characters/VornicPlayerState.h"
#include "Components/CapsuleComponent.h"
#include "Engine/World.h"
#include "EnhancedInputComponent.h"
#include "GameFramework/PlayerController.h"
#include "InputAction.h"
#include "Managers/VornicCollabSceneSession.h"
#include "Managers/VornicUIManager.h"
#include "System/VornicGameInstance.h"
#include "System/VornicViewerGameState.h"

namespace
{
	// The cast gives null when there is no controller yet or it is of another class, so callers
	// test the result before reading an option.
	AVornicController* FirstViewerController(const UWorld* World)
	{
		return Cast<AVornicController>(VornicLocalPlayer::GetController(World));
	}

	// Compares whole names without regard to case: "rightringpinch" matches "RightRingPinch",
	// while a name that merely contains it does not.
	bool IsOneOf(const FString& Name, std::initializer_list<const TCHAR*> Names)
	{
		for (const TCHAR* Candidate : Names)
		{
			if (Name.Equals(Candidate, ESearchCase::IgnoreCase))
			{
				return true;
			}
		}
		return false;
	}
}

void AVornicVROculusMobileCharacter::BeginPlay()
{
	Super::BeginPlay();
	const AVornicController* First = FirstViewerController(GetWorld());
	// Either condition leads to the call, but CreatePassthroughLayer still asks for the
	// hide-avatar option, so portal mode alone hides nothing.
	if ((First && First->GetMultiPlayerNavMRModeOption()) || VornicHeadset::IsUIMode(GetWorld(), EUIMode::ePORTAL))
	{
		CreatePassthroughLayer();
	}
}

void AVornicVROculusMobileCharacter::BindMixedRealityInput(UEnhancedInputComponent* Input)
{
	if (!Input)
	{
		return;
	}
	// Sync is bound to the release, so holding the button down syncs once. The height actions need
	// both edges: Started sets the axis and Completed puts it back to zero.
	Input->BindAction(IASyncMR, ETriggerEvent::Completed, this, &AVornicVROculusMobileCharacter::OnSyncMR);
	Input->BindAction(IAHandMRAddHeight, ETriggerEvent::Started, this, &AVornicVROculusMobileCharacter::AddHeightStarted);
	Input->BindAction(IAHandMRAddHeight, ETriggerEvent::Completed, this, &AVornicVROculusMobileCharacter::AddHeightCompleted);
	Input->BindAction(IAHandMRRemoveHeight, ETriggerEvent::Started, this, &AVornicVROculusMobileCharacter::RemoveHeightStarted);
	Input->BindAction(IAHandMRRemoveHeight, ETriggerEvent::Completed, this, &AVornicVROculusMobileCharacter::RemoveHeightCompleted);
}

// Hidden avatars --------------------------------------------------------------------------------------

void AVornicVROculusMobileCharacter::CreatePassthroughLayer()
{
	const AVornicController* First = FirstViewerController(GetWorld());
	if (First && First->GetMultiplayerHideAvatar())
	{
		// Set here as well as on the server, so this machine's next Tick hides the avatar without
		// waiting for the round trip.
		bHideAvatarMR = true;
		Server_SetHideAvatarMR(true);
	}
}

void AVornicVROculusMobileCharacter::Server_SetHideAvatarMR_Implementation(bool bHide)
{
	// The server keeps the flag itself and then passes it on to the other machines through the
	// multicast.
	bHideAvatarMR = bHide;
	Multicast_SetHideAvatarMR(bHide);
}

void AVornicVROculusMobileCharacter::Multicast_SetHideAvatarMR_Implementation(bool bHide)
{
	// The flag must be stored before the call, since ApplyAvatarHiddenMR takes no argument and
	// reads it to choose between hiding and showing.
	bHideAvatarMR = bHide;
	ApplyAvatarHiddenMR();
}

// Runs from the multicast and again from each Tick while hiding is on, so it has to bear repeated
// calls. HiddenForMR is the record shared by both directions: HideParts is given it when hiding
// and ShowHiddenParts when showing.
void AVornicVROculusMobileCharacter::ApplyAvatarHiddenMR()
{
	if (!bHideAvatarMR)
	{
		// Shown again: what this hid comes back; what was hidden for another reason stays so.
		ShowHiddenParts(HiddenForMR);
		return;
	}
	// The default head, body and name tag, and every part of the avatar model.
	const TArray<UPrimitiveComponent*> Default = {CharacterHead, CharacterBody, PlayerNameText};
	HideParts(Default, HiddenForMR);
	TArray<AActor*> Avatar;
	GetAvatarActors(Avatar);
	for (const AActor* Actor : Avatar)
	{
		TArray<UPrimitiveComponent*> Primitives;
		Actor->GetComponents<UPrimitiveComponent>(Primitives);
		HideParts(Primitives, HiddenForMR);
	}
}

void AVornicVROculusMobileCharacter::Tick(float DeltaSeconds)
{
	Super::Tick(DeltaSeconds);
	// An avatar model that arrives after the hiding is hidden too.
	if (bHideAvatarMR)
	{
		ApplyAvatarHiddenMR();
	}
}

void AVornicVROculusMobileCharacter::Clients_RemoveCollision_Implementation()
{
	// Calls the parent's body directly rather than the RPC, which would send the call over the
	// network again.
	Super::Clients_RemoveCollision_Implementation();
	if (!bHideAvatarMR)
	{
		return;
	}
	// The casts give the braced list one element type. Either pointer may be null, hence the test
	// inside the loop.
	for (UPrimitiveComponent* Body : {static_cast<UPrimitiveComponent*>(GetCapsuleComponent()), static_cast<UPrimitiveComponent*>(BodyBlockComponent)})
	{
		if (Body)
		{
			Body->SetCollisionResponseToChannel(ECC_Pawn, ECR_Ignore);
		}
	}
	// Reached only for a hidden avatar; the early return above leaves everyone else's navigation
	// mode as the parent set it.
	SetVRNavigationMode(EVornicVRNavigationMode::eMRCoLoc);
}

// Sync ------------------------------------------------------------------------------------------------

void AVornicVROculusMobileCharacter::OnSyncMR()
{
	if (!IsCoLocated())
	{
		return;
	}
	VornicHeadset::ShowDebugMessage(-1, FColor::Red, TEXT("OnSyncMR"));
	const UWorld* World = GetWorld();
	const AVornicViewerGameState* GameState = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	// Checked before the server call, so a player without a game state is neither reported as
	// synced nor moved.
	if (!GameState)
	{
		return;
	}
	Server_SyncMR();
	// The stored direction is a vector and becomes a rotation here: (0, 1, 0) gives a yaw of 90
	// degrees.
	SetPositionAndView(GameState->SceneStartLocation, GameState->SceneStartDirection.Rotation());
}

void AVornicVROculusMobileCharacter::Server_SyncMR_Implementation()
{
	UWorld* World = GetWorld();
	// An active session takes over the bookkeeping entirely; the player flags and the event below
	// are then left alone.
	if (UVornicCollabSceneSession* Session = UVornicCollabSceneSession::GetActive(this))
	{
		Session->NotifyMRSynced();
		return;
	}
	if (AVornicPlayerState* State = GetPlayerState<AVornicPlayerState>())
	{
		// Must come before the loop, which also visits this player and would otherwise stop at its
		// own unset flag.
		State->bIsMRSynced = true;
	}
	AVornicViewerGameState* GameState = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	if (!GameState)
	{
		return;
	}
	// One unsynced player is enough to stop. With three players and two synced, the flag is set
	// false and the method returns; the third player's sync then passes the loop and reaches the
	// broadcast. Entries of another player state class are not counted.
	for (const APlayerState* Entry : GameState->PlayerArray)
	{
		const AVornicPlayerState* Player = Cast<const AVornicPlayerState>(Entry);
		if (Player && !Player->bIsMRSynced)
		{
			GameState->bMRPlayersSynced = false;
			return;
		}
	}
	// Set before the call that raises the event. Another sync while all the flags still stand
	// comes through here and raises it again.
	GameState->bMRPlayersSynced = true;
	Clients_SyncMR();
}

void AVornicVROculusMobileCharacter::Clients_SyncMR_Implementation()
{
	const UWorld* World = GetWorld();
	if (AVornicViewerGameState* GameState = World ? World->GetGameState<AVornicViewerGameState>() : nullptr)
	{
		GameState->MRPlayersSyncedEvent.Broadcast();
	}
}

// Height ----------------------------------------------------------------------------------------------

void AVornicVROculusMobileCharacter::SetHeightInput(float Value)
{
	// Height travels on the left hand's thumb axis, whichever hand or button asked for it. The
	// value is a held state rather than a step, which is why each press handler has a release
	// handler writing 0.
	if (IsCoLocated())
	{
		SetThumbAxis(LeftHandId, true, Value);
	}
}

void AVornicVROculusMobileCharacter::AddHeightStarted()
{
	SetHeightInput(1.0f);
}

void AVornicVROculusMobileCharacter::AddHeightCompleted()
{
	SetHeightInput(0.0f);
}

void AVornicVROculusMobileCharacter::RemoveHeightStarted()
{
	SetHeightInput(-1.0f);
}

void AVornicVROculusMobileCharacter::RemoveHeightCompleted()
{
	SetHeightInput(0.0f);
}

// Locomotion guards -------------------------------------------------------------------------------------

void AVornicVROculusMobileCharacter::BeginTeleportVR(int32 InteractionId)
{
	// A co-located player moves by walking in the real room, and a virtual jump would undo the
	// alignment OnSyncMR sets up. This guard and the three after it therefore drop the request
	// before the parent sees it.
	if (!IsCoLocated())
	{
		Super::BeginTeleportVR(InteractionId);
	}
}

void AVornicVROculusMobileCharacter::EndTeleportVR(int32 InteractionId)
{
	if (!IsCoLocated())
	{
		Super::EndTeleportVR(InteractionId);
	}
}

void AVornicVROculusMobileCharacter::BeginWalk_FlyVR(int32 InteractionId)
{
	if (!IsCoLocated())
	{
		Super::BeginWalk_FlyVR(InteractionId);
	}
}

void AVornicVROculusMobileCharacter::EndWalk_FlyVR(int32 InteractionId)
{
	if (!IsCoLocated())
	{
		Super::EndWalk_FlyVR(InteractionId);
	}
}

// Gestures --------------------------------------------------------------------------------------------

bool AVornicVROculusMobileCharacter::IsRightHandBare() const
{
	// Validity is tested before each dereference, since the controller actor or its hand component
	// may be missing or on its way out. Both gesture handlers depend on this, so left-hand pinches
	// too are ignored unless the right hand is tracked.
	const AVornicVRActor* Right = RightHandController;
	const UVornicOpenXRHandComponent* Hand = IsValid(Right) ? Right->GetOpenXRHandComponent() : nullptr;
	return IsValid(Right) && !Right->IsActorBeingDestroyed() && IsValid(Hand) && !Hand->IsBeingDestroyed() && Right->IsHandTracked();
}

void AVornicVROculusMobileCharacter::OnGesturePressed(const FString& Gesture, int32 InteractionId)
{
	if (!IsRightHandBare())
	{
		return;
	}
	// Height pinches do not return here: they set the axis and still go on to the parent below.
	if (IsOneOf(Gesture, {TEXT("RightMiddlePinch"), TEXT("LeftMiddlePinch")}))
	{
		SetHeightInput(1.0f);
	}
	else if (IsOneOf(Gesture, {TEXT("RightRingPinch"), TEXT("LeftRingPinch")}))
	{
		SetHeightInput(-1.0f);
	}
	// The two hub gestures act on opposite edges: HubMenuButton toggles on press, HubMenuHand on
	// release. Each is swallowed on its other edge, so one gesture toggles the menu once and the
	// parent receives neither.
	if (IsOneOf(Gesture, {TEXT("HubMenuButton")}))
	{
		ToggleHubMenuOculus();
		return;
	}
	if (!IsOneOf(Gesture, {TEXT("HubMenuHand")}))
	{
		Super::OnGesturePressed(Gesture, InteractionId);
	}
}

void AVornicVROculusMobileCharacter::OnGestureReleased(const FString& Gesture, int32 InteractionId)
{
	if (!IsRightHandBare())
	{
		return;
	}
	if (IsOneOf(Gesture, {TEXT("RightMiddlePinch"), TEXT("LeftMiddlePinch"), TEXT("RightRingPinch"), TEXT("LeftRingPinch")}))
	{
		SetHeightInput(0.0f);
	}
	// The hand component names its little-finger pinch "...PinkPinch": matching only "...PinkyPinch"
	// would leave a tracked hand no way to sync, so both spellings sync.
	else if (IsOneOf(Gesture, {TEXT("RightPinkyPinch"), TEXT("LeftPinkyPinch"), TEXT("RightPinkPinch"), TEXT("LeftPinkPinch")}))
	{
		// Sync happens on the release of the pinch, as it does for the bound action, and OnSyncMR
		// itself checks for co-location.
		OnSyncMR();
	}
	if (IsOneOf(Gesture, {TEXT("HubMenuHand")}))
	{
		ToggleHubMenuOculus();
		return;
	}
	if (!IsOneOf(Gesture, {TEXT("HubMenuButton")}))
	{
		Super::OnGestureReleased(Gesture, InteractionId);
	}
}
