// The character movement component between machines: the owning client's reports, the server's
// checks and corrections.
#include "GameFramework/Character.h"
#include "GameFramework/CharacterMovementComponent.h"

#include "Engine/World.h"
#include "Framework/EngineLog.h"
#include "GameFramework/Controller.h"
#include "GameFramework/PlayerController.h"
#include "Misc/LimitSetting.h"

namespace
{
	bool IsFiniteVector(const FVector& V) { return FMath::IsFinite(V.X) && FMath::IsFinite(V.Y) && FMath::IsFinite(V.Z); }
	bool IsFiniteRotator(const FRotator& R) { return FMath::IsFinite(R.Pitch) && FMath::IsFinite(R.Yaw) && FMath::IsFinite(R.Roll); }

	// Time a report may claim beyond the server's own clock between two reports (seconds), and
	// the longest stretch one report may cover.
	const TLimitSetting<double> ReportTimeSlackSetting(TEXT("/Script/Engine.CharacterMovementComponent"), TEXT("MoveReportSlackSeconds"), 0.1, 0.0, 10.0);
	const TLimitSetting<double> MaxReportSpanSetting(TEXT("/Script/Engine.CharacterMovementComponent"), TEXT("MaxMoveReportSeconds"), 1.0, 0.0, 60.0);
	constexpr double CorrectionResendSeconds = 0.5;
}

bool UCharacterMovementComponent::IsDrivenByRemoteClient() const
{
	if (PawnOwner == nullptr || PawnOwner->GetLocalRole() != ROLE_Authority || PawnOwner->GetNetMode() == NM_Standalone)
	{
		return false;
	}
	const APlayerController* PC = Cast<APlayerController>(PawnOwner->GetController());
	return PC != nullptr && !PC->IsLocalController() && PawnOwner->GetRemoteRole() == ROLE_AutonomousProxy;
}

float UCharacterMovementComponent::MaxNetworkSpeed() const
{
	return FMath::Max(FMath::Max(MaxWalkSpeed, MaxFlySpeed), FMath::Max(MaxSwimSpeed, MaxCustomMovementSpeed));
}

void UCharacterMovementComponent::ClientSendMove()
{
	UWorld* World = GetWorld();
	if (World == nullptr || UpdatedComponent == nullptr)
	{
		return;
	}
	const FVector Location = UpdatedComponent->GetComponentLocation();
	const FRotator Rotation = UpdatedComponent->GetComponentRotation();
	const uint8 Mode = static_cast<uint8>(MovementMode.GetValue());
	if (bHasSentMove && Mode == LastSentMode && Location.Equals(LastSentLocation, 0.01) && Velocity.Equals(LastSentVelocity, 0.01) && Rotation.Equals(LastSentRotation, 0.01))
	{
		return;
	}
	bHasSentMove = true;
	LastSentLocation = Location;
	LastSentVelocity = Velocity;
	LastSentRotation = Rotation;
	LastSentMode = Mode;
	ServerMove(static_cast<float>(World->GetTimeSeconds()), Location, Velocity, Rotation, Mode, AckedCorrectionId);
}

bool UCharacterMovementComponent::ServerMove_Validate(float TimeStamp, FVector ClientLocation, FVector ClientVelocity, FRotator ClientRotation, uint8 ClientMovementMode, int32 CorrectionAck)
{
	(void)CorrectionAck;
	return FMath::IsFinite(TimeStamp) && TimeStamp >= 0.0f && IsFiniteVector(ClientLocation) && IsFiniteVector(ClientVelocity) && IsFiniteRotator(ClientRotation) && ClientMovementMode < MOVE_MAX;
}

void UCharacterMovementComponent::ServerMove_Implementation(float TimeStamp, FVector ClientLocation, FVector ClientVelocity, FRotator ClientRotation, uint8 ClientMovementMode, int32 CorrectionAck)
{
	UWorld* World = GetWorld();
	if (World == nullptr || UpdatedComponent == nullptr || !IsDrivenByRemoteClient())
	{
		return;
	}
	// Reports made before the client saw the last correction, and old or repeated ones, are left;
	// a correction that has had time to arrive and is still not acknowledged is sent again.
	const double Now = World->GetTimeSeconds();
	if (CorrectionAck != CorrectionId)
	{
		if (Now - LastCorrectionServerTime > CorrectionResendSeconds)
		{
			ServerSendCorrection();
		}
		return;
	}
	if (TimeStamp <= LastClientTimeStamp)
	{
		return;
	}
	const double ReportTimeSlack = ReportTimeSlackSetting.Get();
	const double MaxReportSpan = MaxReportSpanSetting.Get();
	const double ServerSpan = LastClientTimeStamp < 0.0f ? MaxReportSpan : Now - LastClientMoveServerTime + ReportTimeSlack;
	const double ClientSpan = LastClientTimeStamp < 0.0f ? MaxReportSpan : static_cast<double>(TimeStamp - LastClientTimeStamp);
	const double Span = FMath::Clamp(FMath::Min(ServerSpan, ClientSpan), 0.0, MaxReportSpan);
	LastClientTimeStamp = TimeStamp;
	LastClientMoveServerTime = Now;

	// How far the character may have gone: its fastest speed across, falling, flying or jumping
	// up and down, plus a step and the tolerance.
	const FVector Start = UpdatedComponent->GetComponentLocation();
	const FVector Delta = ClientLocation - Start;
	const double Across = MaxNetworkSpeed() * 1.1 * Span + NetworkMoveTolerance;
	const double UpDown = FMath::Max(FMath::Max(TerminalVelocity, MaxFlySpeed), JumpZVelocity) * 1.1 * Span + MaxStepHeight + NetworkMoveTolerance;
	const bool bPlausible = Delta.Size2D() <= Across && FMath::Abs(Delta.Z) <= UpDown && ClientVelocity.Size2D() <= MaxNetworkSpeed() * 1.1 + NetworkMoveTolerance;
	if (!bPlausible || !ServerSweepTo(ClientLocation, ClientRotation, static_cast<EMovementMode>(ClientMovementMode), ClientVelocity))
	{
		UE_LOG(LogEngine, Verbose, TEXT("%s: a client's move of %.1f cm was refused"), *GetPathName(), Delta.Size());
		ServerSendCorrection();
	}
}

bool UCharacterMovementComponent::ServerSweepTo(const FVector& Target, const FRotator& ClientRotation, EMovementMode ClientMode, const FVector& ClientVelocity)
{
	// The paths are tested by queries alone, so that only the final place moves the capsule (and
	// raises overlap events): straight there, or up a step, across and down.
	const FVector Start = UpdatedComponent->GetComponentLocation();
	const FQuat Rotation = UpdatedComponent->GetComponentQuat();
	const auto Clear = [this, &Rotation](const FVector& From, const FVector& To) {
		FHitResult Hit;
		if (!SweepUpdatedShape(From, To, Rotation, Hit) || !Hit.bBlockingHit || Hit.bStartPenetrating)
		{
			return true;
		}
		// Stopped at the very place the client reports (it walked up to the surface).
		return FVector::Dist(Hit.Location, To) <= 1.0;
	};
	const FVector Up(0.0, 0.0, MaxStepHeight);
	const bool bReachable = Clear(Start, Target) || (Clear(Start, Start + Up) && Clear(Start + Up, Target + Up) && Clear(Target + Up, Target));
	if (!bReachable)
	{
		return false;
	}
	// The client's state first, then the move: what the server's own code does about the new place
	// (an overlap that switches the mode, a teleport) differs from the report and goes back to the
	// client as a correction on the next tick.
	if (ClientMode != MovementMode)
	{
		SetMovementMode(ClientMode);
	}
	Velocity = ClientVelocity;
	LastAcceptedLocation = Target;
	LastAcceptedMode = ClientMode;
	bHasAcceptedMove = true;
	UpdatedComponent->SetWorldLocationAndRotation(Target, ClientRotation);
	UpdateComponentVelocity();
	return true;
}

void UCharacterMovementComponent::ServerCheckOwnChanges()
{
	if (UpdatedComponent == nullptr || !IsDrivenByRemoteClient())
	{
		return;
	}
	if (!bHasAcceptedMove)
	{
		LastAcceptedLocation = UpdatedComponent->GetComponentLocation();
		LastAcceptedMode = MovementMode;
		bHasAcceptedMove = true;
		return;
	}
	// Server code teleported the character or switched its mode: the client takes it over.
	if (!UpdatedComponent->GetComponentLocation().Equals(LastAcceptedLocation, 0.1) || MovementMode != LastAcceptedMode)
	{
		ServerSendCorrection();
	}
}

void UCharacterMovementComponent::ServerSendCorrection()
{
	++CorrectionId;
	++NumServerCorrections;
	if (const UWorld* World = GetWorld())
	{
		LastCorrectionServerTime = World->GetTimeSeconds();
	}
	LastAcceptedLocation = UpdatedComponent->GetComponentLocation();
	LastAcceptedMode = MovementMode;
	bHasAcceptedMove = true;
	ClientAdjustPosition(CorrectionId, LastAcceptedLocation, Velocity, UpdatedComponent->GetComponentRotation(), static_cast<uint8>(MovementMode.GetValue()));
}

void UCharacterMovementComponent::ClientAdjustPosition_Implementation(int32 NewCorrectionId, FVector NewLocation, FVector NewVelocity, FRotator NewRotation, uint8 ServerMovementMode)
{
	if (UpdatedComponent == nullptr || NewCorrectionId <= AckedCorrectionId || !IsFiniteVector(NewLocation) || !IsFiniteVector(NewVelocity) || !IsFiniteRotator(NewRotation) || ServerMovementMode >= MOVE_MAX)
	{
		return;
	}
	AckedCorrectionId = NewCorrectionId;
	UpdatedComponent->SetWorldLocationAndRotation(NewLocation, NewRotation, false, nullptr, ETeleportType::TeleportPhysics);
	bJustTeleported = true;
	SetMovementMode(static_cast<EMovementMode>(ServerMovementMode));
	Velocity = NewVelocity;
	UpdateComponentVelocity();
	// The next report carries the acknowledgement, whatever else changed.
	bHasSentMove = false;
}
