/*
 * Turns trackpad clicks and thumb positions into teleports, snap turns and scrolling.
 * BeginTeleportVR sorts a click into one of three kinds: a centre click that waits, a side click
 * that turns, or a teleport aim. UpdatePawnRotation then carries each on over time, and
 * EndTeleportVR settles it on release. All of them share one FTrackpadHand per hand, reached
 * through Pad, and both of the latter may call BeginTeleportVR again for a click that was waiting.
 */
#include "Characters/VornicVRViveCharacter.h"

#include "Characters/VornicHeadsetPawnUtils.h"
#include "EnhancedInputComponent.h"
#include "Engine/World.h"
#include "Interaction/VornicInteractionHandler.h"
#include "Managers/VornicUIManager.h"
#include "System/VornicGameInstance.h"
#include "TimerManager.h"

namespace
{
	constexpr float HandEaseRate = 20.0f;
	constexpr float HandTurnEpsilon = 0.0001f;
	constexpr float EdgeThreshold = 0.5f;
	constexpr double AimSettle = 0.1;
	constexpr double AimHistorySeconds = 1.0;
	constexpr double AimTurnDistance = 0.4;
	constexpr double RimRadius = 0.7;
	constexpr double ReleaseDrift = 0.15;
	constexpr float SwipeSpeed = 0.5f;
	constexpr float SwipeCarry = 0.125f;

	bool IsLive(const AActor* Actor) { return IsValid(Actor) && !Actor->IsActorBeingDestroyed(); }

	// Z must be positive and X and Y not both exactly zero; a reading of exactly (0, 0) counts as
	// having no position.
	bool IsTouchedAway(const FVector& Thumb) { return Thumb.Z > 0.0 && !(Thumb.X == 0.0 && Thumb.Y == 0.0); }
}

AVornicVRViveCharacter::AVornicVRViveCharacter()
{
	// The pad's sideways flick is this pawn's own edge click, not the stick turn gesture.
	bUseTrackpadTeleport = false;
}

void AVornicVRViveCharacter::BeginPlay()
{
	Super::BeginPlay();
	UWorld* World = GetWorld();
	if (World)
	{
		// Re-centre once the headset has settled. A pawn spawned on its owner's machine begins play
		// before it is possessed, so local control is asked when the timer fires.
		TWeakObjectPtr<AVornicVRViveCharacter> Weak(this);
		// The handle is dropped, so nothing cancels this timer; the weak pointer covers a pawn
		// destroyed within the second.
		FTimerHandle Handle;
		World->GetTimerManager().SetTimer(Handle, FTimerDelegate::CreateLambda([Weak] {
			if (AVornicVRViveCharacter* Self = Weak.Get(); Self && Self->IsLocallyControlled())
			{
				Self->ResetVRTransform();
			}
		}), 1.0f, false);
	}
}

void AVornicVRViveCharacter::Tick(float DeltaSeconds)
{
	LastDeltaSeconds = DeltaSeconds;
	Super::Tick(DeltaSeconds);
}

void AVornicVRViveCharacter::SetupPlayerInputComponent(UInputComponent* PlayerInputComponent)
{
	Super::SetupPlayerInputComponent(PlayerInputComponent);
	if (UEnhancedInputComponent* Input = Cast<UEnhancedInputComponent>(PlayerInputComponent))
	{
		BindHubMenuToggle(Input);
	}
}

double AVornicVRViveCharacter::Now() const
{
	const UWorld* World = GetWorld();
	// Real time is used, so holds and repeats are not stretched by time dilation or stopped by a
	// pause.
	return World ? World->GetRealTimeSeconds() : 0.0;
}

bool AVornicVRViveCharacter::CanSnapTurn(int32 HandId) const
{
	// Only the right hand turns. Without an interaction handler nothing can block the turn, so a
	// missing one counts as permission.
	return HandId == RightHandId && !bUserAttached && VornicHeadset::IsUIMode(GetWorld(), EUIMode::eSCENE)
		&& (!InteractionHandler || !InteractionHandler->IsTargetingMovementBlockingGUI(HandId));
}

void AVornicVRViveCharacter::UpdateThumbstick()
{
	Super::UpdateThumbstick();
	for (const int32 Id : {RightHandId, LeftHandId})
	{
		const FVector Thumb = GetThumbValue(Id);
		const bool bAtCentre = Thumb.X == 0.0 && Thumb.Y == 0.0;
		FTrackpadHand& Hand = Pad(Id);
		// Touch is inferred from position, and the stored flag limits SetThumbTouch to the moments
		// of change instead of every frame.
		if (!bAtCentre && !Hand.bTrackpadTouched)
		{
			SetThumbTouch(Id, true);
			Hand.bTrackpadTouched = true;
		}
		else if (bAtCentre && Hand.bTrackpadTouched)
		{
			SetThumbTouch(Id, false);
			Hand.bTrackpadTouched = false;
		}
	}
}

void AVornicVRViveCharacter::BeginTeleportVR(int32 InteractionId)
{
	const int32 Id = InteractionId == LeftHandId ? LeftHandId : RightHandId;
	FTrackpadHand& Hand = Pad(Id);
	const FVector Thumb = GetThumbValue(Id);
	// bPromotingClick lets a click that has waited long enough through with the thumb still at the
	// centre; without it the click would be queued again.
	if (!bPromotingClick && !IsTouchedAway(Thumb))
	{
		// A click without a position waits: a short hold or a thumb move makes it a teleport.
		Hand.bCentreClickPending = true;
		Hand.CentreClickTime = Now();
		return;
	}
	Hand.bCentreClickPending = false;
	const float X = float(Thumb.X);
	const float Y = float(Thumb.Y);
	// Sideways must also outweigh forward: (-0.8, 0.3) is a left click, while (0.6, 0.7) goes on
	// to the teleport.
	if (Thumb.Z > 0.0 && FMath::Abs(X) > EdgeThreshold && FMath::Abs(X) > FMath::Abs(Y))
	{
		Hand.bSideClickHeld = true;
		Hand.SideClickDirection = X > 0.0f ? 1.0f : -1.0f;
		Hand.NextSideClickTurnTime = Now() + FirstRepeatDelay;
		// The click counts as held even when turning is not allowed now, because each repeat asks
		// again.
		if (CanSnapTurn(Id))
		{
			Hand.PendingTurn += Hand.SideClickDirection * SnapStep;
		}
		return;
	}
	Super::BeginTeleportVR(Id);
	const AVornicVRActor* Actor = GetVRActor(Id);
	// The parent may not have started the teleporter, so the aim's clock and history begin only
	// once it is active.
	if (IsLive(Actor) && Actor->bTeleporterActive)
	{
		Hand.AimStartTime = Now();
		Hand.bAimTurned = false;
		Hand.AimHistory.Reset();
	}
}

void AVornicVRViveCharacter::EndTeleportVR(int32 InteractionId)
{
	const int32 Id = InteractionId == LeftHandId ? LeftHandId : RightHandId;
	FTrackpadHand& Hand = Pad(Id);
	if (Hand.bCentreClickPending)
	{
		Hand.bCentreClickPending = false;
		if (!IsTouchedAway(GetThumbValue(Id)))
		{
			return;
		}
		// The thumb moved off the centre before the release: the click counts now.
		BeginTeleportVR(Id);
	}
	if (Hand.bSideClickHeld)
	{
		// A side click never began a teleport, so its release must not reach the parent's end.
		Hand.bSideClickHeld = false;
		return;
	}
	AVornicVRActor* Actor = GetVRActor(Id);
	if (Hand.bAimTurned && IsLive(Actor) && Actor->bTeleporterActive && !bTeleportInProgress && Hand.AimHistory.Num() > 0)
	{
		// The facing of a moment before the release: the thumb sliding off the pad drifts it.
		const double Cutoff = Now() - ReleaseDrift;
		// Picks the newest sample not later than the cutoff. With samples at 9.80, 9.84 and 9.90
		// and a release at 10.0, the cutoff is 9.85 and the one at 9.84 is taken. If all are newer
		// the oldest serves; if all are older, the last.
		int32 Chosen = Hand.AimHistory.Num() - 1;
		for (int32 Index = 0; Index + 1 < Hand.AimHistory.Num(); ++Index)
		{
			if (Hand.AimHistory[Index + 1].Key > Cutoff)
			{
				Chosen = Index;
				break;
			}
		}
		Actor->TeleportRotation = Actor->IsHandTracked() ? FRotator::ZeroRotator : Hand.AimHistory[Chosen].Value;
	}
	Hand.AimHistory.Reset();
	Hand.bAimTurned = false;
	// Comes last so that the parent finishes the teleport with the facing chosen above.
	Super::EndTeleportVR(Id);
}

void AVornicVRViveCharacter::UpdatePawnRotation(float DeltaSeconds, int32 HandId)
{
	const int32 Id = HandId == LeftHandId ? LeftHandId : RightHandId;
	FTrackpadHand& Hand = Pad(Id);
	const FVector Thumb = GetThumbValue(Id);
	const double Time = Now();
	const float Dt = FMath::IsFinite(DeltaSeconds) ? FMath::Max(DeltaSeconds, 0.0f) : 0.0f;

	if (Id == LeftHandId && bVRFlyMode && VRNavigationMode != EVornicVRNavigationMode::eFly)
	{
		SetVRNavigationMode(EVornicVRNavigationMode::eFly);
		Server_SetVRNavigationMode(EVornicVRNavigationMode::eFly);
	}
	if (FMath::Abs(Hand.PendingTurn) > HandTurnEpsilon)
	{
		// Eases by a share of what remains: 30 degrees pending and a 10 ms frame give 0.2 × 30 =
		// 6, leaving 24. The clamp stops a frame longer than 50 ms from overshooting.
		const float Step = FMath::Clamp(HandEaseRate * Dt, 0.0f, 1.0f) * Hand.PendingTurn;
		Hand.PendingTurn -= Step;
		if (bCanRotate)
		{
			VornicHeadset::AddYawDegrees(this, Step);
		}
	}
	if (Hand.bCentreClickPending && (IsTouchedAway(Thumb) || Time - Hand.CentreClickTime > CentreClickHold))
	{
		bPromotingClick = true;
		BeginTeleportVR(Id);
		bPromotingClick = false;
	}
	if (Hand.bSideClickHeld && Time >= Hand.NextSideClickTurnTime)
	{
		// Counted from now, not from the missed time, so a long frame gives one turn rather than a
		// burst.
		Hand.NextSideClickTurnTime = Time + RepeatInterval;
		if (CanSnapTurn(Id))
		{
			Hand.PendingTurn += Hand.SideClickDirection * SnapStep;
		}
	}

	AVornicVRActor* Actor = GetVRActor(Id);
	if (!IsLive(Actor))
	{
		return;
	}
	if (!Actor->bTeleporterActive)
	{
		Hand.bAimTurned = false;
		return;
	}
	if (Thumb.Z <= 0.0)
	{
		return;
	}
	const FVector2D Position(Thumb.X, Thumb.Y);
	if (Time - Hand.AimStartTime < AimSettle)
	{
		// While the thumb settles, the reference point follows it; the turn distance is later
		// measured from where it came to rest.
		Hand.TeleportThumbValue = Position;
		return;
	}
	Hand.AimHistory.RemoveAll([Time](const TPair<double, FRotator>& Sample) { return Sample.Key < Time - AimHistorySeconds; });
	// Recorded before this frame's facing is written, so a sample holds the rotation as it stood
	// on entry.
	Hand.AimHistory.Emplace(Time, Actor->TeleportRotation);
	if (!Hand.bAimTurned)
	{
		if (FVector2D::Distance(Position, Hand.TeleportThumbValue) < AimTurnDistance)
		{
			return;
		}
		Hand.bAimTurned = true;
	}
	// Near the centre a small movement swings the angle widely, so the last facing is kept there.
	if (Position.Size() < RimRadius || bTeleportInProgress)
	{
		return;
	}
	// Forward is zero: (0, 1) gives 90 - 90 = 0, (1, 0) gives 180 - 90 = 90, and (-1, 0) gives 0 -
	// 90 = -90.
	const double Yaw = FMath::RadiansToDegrees(FMath::Atan2(Thumb.Y, -Thumb.X)) - 90.0;
	Actor->TeleportRotation = Actor->IsHandTracked() ? FRotator::ZeroRotator : FRotator(0.0, Yaw, 0.0);
}

void AVornicVRViveCharacter::UpdateScroll(float DeltaSeconds, int32 HandId)
{
	const int32 Id = HandId == LeftHandId ? LeftHandId : RightHandId;
	FTrackpadHand& Hand = Pad(Id);
	const FVector Thumb = GetThumbValue(Id);
	if (Thumb.Z <= 0.0)
	{
		// Clearing both values makes P zero on the first touched frame, so merely landing on the
		// pad cannot scroll.
		Hand.LastScrollY = 0.0f;
		Hand.PrevScrollY = 0.0f;
		return;
	}
	const float Y = float(Thumb.Y);
	if (FMath::IsFinite(DeltaSeconds) && DeltaSeconds > 0.0f && FMath::IsFinite(LastDeltaSeconds) && LastDeltaSeconds > 0.0f)
	{
		const float V = (Y - Hand.LastScrollY) / DeltaSeconds;
		const float P = (Hand.LastScrollY - Hand.PrevScrollY) / LastDeltaSeconds;
		// Both speeds must pass the threshold in the same direction. V = 1 and P = 0.8 scroll by 1
		// + 0.125 × 0.8 = 1.1.
		if (FMath::Abs(V) > SwipeSpeed && FMath::Abs(P) > SwipeSpeed && V * P > 0.0f && InteractionHandler)
		{
			InteractionHandler->ScrollGui(V + SwipeCarry * P, Id);
		}
	}
	Hand.PrevScrollY = Hand.LastScrollY;
	Hand.LastScrollY = Y;
}
