#include "Camera/CameraComponent.h"
#include "Camera/PlayerCameraManager.h"

#include "GameFramework/Controller.h"
#include "GameFramework/Pawn.h"
#include "GameFramework/PlayerController.h"
#include "IXRTrackingSystem.h"

UCameraComponent::UCameraComponent()
{
	bConstrainAspectRatio = false;
	bUsePawnControlRotation = false;
	bLockToHmd = true;
	// A camera is the view of its actor from the start.
	bAutoActivate = true;
}

bool UCameraComponent::IsXRHeadTrackedCamera() const
{
	const TSharedPtr<IXRTrackingSystem, ESPMode::ThreadSafe>& XR = GetEngineXRSystem();
	if (!bLockToHmd || !XR.IsValid() || !XR->IsHeadTrackingAllowed())
	{
		return false;
	}
	// Only the player who wears the headset sees through it: another user's copy of the pawn keeps
	// the transform that replication gives it.
	const APawn* OwningPawn = Cast<APawn>(GetOwner());
	const AController* OwningController = OwningPawn ? OwningPawn->GetController() : nullptr;
	return OwningPawn == nullptr || OwningController == nullptr || OwningController->IsLocalPlayerController();
}

void UCameraComponent::HandleXRCamera()
{
	IXRTrackingSystem* XR = GetEngineXRSystem().Get();
	if (XR == nullptr)
	{
		return;
	}
	// The camera's parent frame is where the tracking space lies in the world.
	XR->UpdateTrackingToWorldTransform(CalcNewComponentToWorld(FTransform::Identity));
	FQuat Orientation;
	FVector Position;
	if (XR->GetCurrentPose(IXRTrackingSystem::HMDDeviceId, Orientation, Position))
	{
		SetRelativeTransform(FTransform(Orientation, Position));
	}
	else
	{
		SetRelativeTransform(FTransform::Identity);
	}
}

void UCameraComponent::GetCameraView(float DeltaTime, FMinimalViewInfo& DesiredView)
{
	(void)DeltaTime;
	if (IsXRHeadTrackedCamera())
	{
		HandleXRCamera();
	}
	if (bUsePawnControlRotation)
	{
		const APawn* OwningPawn = Cast<APawn>(GetOwner());
		const AController* OwningController = OwningPawn ? OwningPawn->GetController() : nullptr;
		if (OwningController != nullptr && OwningController->IsLocalPlayerController())
		{
			const FRotator PawnViewRotation = OwningPawn->GetViewRotation();
			if (!PawnViewRotation.Equals(GetComponentRotation()))
			{
				SetWorldRotation(PawnViewRotation);
			}
		}
	}
	DesiredView.Location = GetComponentLocation();
	DesiredView.Rotation = GetComponentRotation();
	DesiredView.FOV = FieldOfView;
	DesiredView.AspectRatio = AspectRatio;
	DesiredView.bConstrainAspectRatio = bConstrainAspectRatio;
	DesiredView.ProjectionMode = ProjectionMode;
	DesiredView.OrthoWidth = OrthoWidth;
	DesiredView.OrthoNearClipPlane = OrthoNearClipPlane;
	DesiredView.OrthoFarClipPlane = OrthoFarClipPlane;
	DesiredView.PostProcessBlendWeight = PostProcessBlendWeight;
}

APlayerCameraManager::APlayerCameraManager()
{
	SetRootComponent(CreateDefaultSubobject<USceneComponent>(FName(TEXT("TransformComponent0"))));
	bEnableFading = false;
	bFadeAudio = false;
	bHoldFadeWhenFinished = false;
	bAutoAnimateFade = false;
	SetHidden(true);
}

void APlayerCameraManager::InitializeFor(APlayerController* PC)
{
	PCOwner = PC;
	CameraCachePOV.FOV = DefaultFOV;
	SetViewTarget(PC);
}

void APlayerCameraManager::SetViewTarget(AActor* NewViewTarget, float BlendTime)
{
	(void)BlendTime;
	if (NewViewTarget == nullptr)
	{
		NewViewTarget = PCOwner;
	}
	ViewTarget.Target = NewViewTarget;
	// The new view is known at once (no blending headless).
	UpdateViewTarget(ViewTarget, 0.0f);
	CameraCachePOV = ViewTarget.POV;
}

void APlayerCameraManager::UpdateViewTarget(FTViewTarget& OutVT, float DeltaTime)
{
	AActor* Target = OutVT.Target;
	if (!IsValid(Target))
	{
		OutVT.Target = PCOwner;
		Target = PCOwner;
	}
	FMinimalViewInfo View;
	View.FOV = DefaultFOV;
	View.OrthoWidth = DefaultOrthoWidth;
	View.AspectRatio = DefaultAspectRatio;
	UCameraComponent* Camera = nullptr;
	if (Target != nullptr)
	{
		TArray<UCameraComponent*> Cameras;
		Target->GetComponents<UCameraComponent>(Cameras);
		for (UCameraComponent* Candidate : Cameras)
		{
			if (Candidate != nullptr && Candidate->IsActive() && (Camera == nullptr || Candidate->GetName() < Camera->GetName()))
			{
				Camera = Candidate;
			}
		}
	}
	if (Camera != nullptr)
	{
		Camera->GetCameraView(DeltaTime, View);
	}
	else if (Target == PCOwner && PCOwner != nullptr)
	{
		View.Location = PCOwner->GetActorLocation();
		View.Rotation = PCOwner->GetControlRotation();
	}
	else if (Target != nullptr)
	{
		Target->GetActorEyesViewPoint(View.Location, View.Rotation);
	}
	OutVT.POV = View;
}

void APlayerCameraManager::UpdateCamera(float DeltaTime)
{
	UpdateViewTarget(ViewTarget, DeltaTime);
	CameraCachePOV = ViewTarget.POV;
	if (bLockedFOV)
	{
		CameraCachePOV.FOV = LockedFOV;
	}
	UpdateFade(DeltaTime);
}

void APlayerCameraManager::UpdateFade(float DeltaTime)
{
	if (!bEnableFading)
	{
		return;
	}
	if (bAutoAnimateFade)
	{
		FadeTimeRemaining = FMath::Max(FadeTimeRemaining - DeltaTime, 0.0f);
		if (FadeTime > 0.0f)
		{
			FadeAmount = static_cast<float>(FadeAlpha.X + ((1.0 - FadeTimeRemaining / FadeTime) * (FadeAlpha.Y - FadeAlpha.X)));
		}
		if (!bHoldFadeWhenFinished && FadeTimeRemaining <= 0.0f)
		{
			StopCameraFade();
		}
	}
}

void APlayerCameraManager::ProcessViewRotation(float DeltaTime, FRotator& OutViewRotation, FRotator& OutDeltaRot)
{
	(void)DeltaTime;
	OutViewRotation += OutDeltaRot;
	OutDeltaRot = FRotator::ZeroRotator;
	LimitViewPitch(OutViewRotation, ViewPitchMin, ViewPitchMax);
}

void APlayerCameraManager::LimitViewPitch(FRotator& ViewRotation, float InViewPitchMin, float InViewPitchMax)
{
	ViewRotation.Pitch = FMath::ClampAngle(ViewRotation.Pitch, static_cast<double>(InViewPitchMin), static_cast<double>(InViewPitchMax));
	ViewRotation.Pitch = FRotator::ClampAxis(ViewRotation.Pitch);
	// Kept in -180..180 so that callers read a signed pitch.
	ViewRotation.Pitch = FRotator::NormalizeAxis(ViewRotation.Pitch);
}

void APlayerCameraManager::GetCameraViewPoint(FVector& OutCamLoc, FRotator& OutCamRot) const
{
	OutCamLoc = CameraCachePOV.Location;
	OutCamRot = CameraCachePOV.Rotation;
}

void APlayerCameraManager::SetFOV(float NewFOV)
{
	bLockedFOV = true;
	LockedFOV = NewFOV;
}

void APlayerCameraManager::StartCameraFade(float FromAlpha, float ToAlpha, float Duration, FLinearColor Color, bool bShouldFadeAudio, bool bHoldWhenFinished)
{
	bEnableFading = true;
	FadeColor = Color;
	FadeAlpha = FVector2D(FromAlpha, ToAlpha);
	FadeTime = Duration;
	FadeTimeRemaining = Duration;
	bFadeAudio = bShouldFadeAudio;
	bAutoAnimateFade = true;
	bHoldFadeWhenFinished = bHoldWhenFinished;
	FadeAmount = Duration > 0.0f ? FromAlpha : ToAlpha;
}

void APlayerCameraManager::StopCameraFade()
{
	if (bEnableFading)
	{
		// The fade ends at its target amount.
		FadeAmount = static_cast<float>(FadeAlpha.Y);
		bEnableFading = false;
		bAutoAnimateFade = false;
	}
}

void APlayerCameraManager::SetManualCameraFade(float InFadeAmount, FLinearColor Color, bool bInFadeAudio)
{
	bEnableFading = true;
	FadeColor = Color;
	FadeAmount = InFadeAmount;
	bFadeAudio = bInFadeAudio;
	bAutoAnimateFade = false;
	FadeTimeRemaining = 0.0f;
}
