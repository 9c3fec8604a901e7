// APlayerCameraManager: computes a player's point of view each frame from its view target (a camera
// component of it, or its eyes), keeps the view-pitch limits, and runs camera fades.
#pragma once

#include "CoreMinimal.h"
#include "Camera/CameraTypes.h"
#include "GameFramework/Actor.h"
#include "PlayerCameraManager.generated.h"

class APlayerController;

USTRUCT()
struct ENGINE_API FTViewTarget
{
	GENERATED_BODY()

	UPROPERTY()
	TObjectPtr<AActor> Target;

	UPROPERTY()
	FMinimalViewInfo POV;
};

UCLASS()
class ENGINE_API APlayerCameraManager : public AActor
{
	GENERATED_BODY()
public:
	APlayerCameraManager();

	APlayerController* PCOwner = nullptr;

	UPROPERTY(EditAnywhere)
	float DefaultFOV = 90.0f;
	UPROPERTY(EditAnywhere)
	float DefaultOrthoWidth = 512.0f;
	UPROPERTY(EditAnywhere)
	float DefaultAspectRatio = 1.33333f;
	UPROPERTY(EditAnywhere)
	float ViewPitchMin = -89.9f;
	UPROPERTY(EditAnywhere)
	float ViewPitchMax = 89.9f;
	UPROPERTY(EditAnywhere)
	float ViewYawMin = 0.0f;
	UPROPERTY(EditAnywhere)
	float ViewYawMax = 359.999f;
	UPROPERTY(EditAnywhere)
	float ViewRollMin = -89.9f;
	UPROPERTY(EditAnywhere)
	float ViewRollMax = 89.9f;

	// Fading: the screen is covered by FadeColor at FadeAmount (0 clear, 1 fully coloured).
	UPROPERTY()
	FLinearColor FadeColor = FLinearColor::Black;
	UPROPERTY()
	float FadeAmount = 0.0f;
	UPROPERTY()
	FVector2D FadeAlpha = FVector2D(0.0, 0.0);
	UPROPERTY()
	float FadeTime = 0.0f;
	UPROPERTY()
	float FadeTimeRemaining = 0.0f;
	uint32 bEnableFading : 1;
	uint32 bFadeAudio : 1;
	uint32 bHoldFadeWhenFinished : 1;
	uint32 bAutoAnimateFade : 1;

	virtual void InitializeFor(APlayerController* PC);
	// Recomputes the point of view (and advances a fade) for this frame.
	virtual void UpdateCamera(float DeltaTime);
	// Clamps the view rotation after input: pitch into the pitch limits.
	virtual void ProcessViewRotation(float DeltaTime, FRotator& OutViewRotation, FRotator& OutDeltaRot);
	virtual void LimitViewPitch(FRotator& ViewRotation, float InViewPitchMin, float InViewPitchMax);

	FVector GetCameraLocation() const { return CameraCachePOV.Location; }
	FRotator GetCameraRotation() const { return CameraCachePOV.Rotation; }
	void GetCameraViewPoint(FVector& OutCamLoc, FRotator& OutCamRot) const;
	float GetFOVAngle() const { return bLockedFOV ? LockedFOV : CameraCachePOV.FOV; }
	void SetFOV(float NewFOV);
	void UnlockFOV() { bLockedFOV = false; }
	const FMinimalViewInfo& GetCameraCacheView() const { return CameraCachePOV; }

	AActor* GetViewTarget() const { return ViewTarget.Target; }
	virtual void SetViewTarget(AActor* NewViewTarget, float BlendTime = 0.0f);

	// Fades from FromAlpha to ToAlpha over Duration seconds; held at the end when asked, else cleared.
	void StartCameraFade(float FromAlpha, float ToAlpha, float Duration, FLinearColor Color, bool bShouldFadeAudio = false, bool bHoldWhenFinished = false);
	void StopCameraFade();
	void SetManualCameraFade(float InFadeAmount, FLinearColor Color, bool bInFadeAudio);

protected:
	virtual void UpdateViewTarget(FTViewTarget& OutVT, float DeltaTime);
	void UpdateFade(float DeltaTime);

	FTViewTarget ViewTarget;
	FMinimalViewInfo CameraCachePOV;
	bool bLockedFOV = false;
	float LockedFOV = 90.0f;
};
