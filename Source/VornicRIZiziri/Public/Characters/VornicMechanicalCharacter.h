// The mechanical character: an orbit camera that turns around, pans across and zooms towards a
// target point instead of walking.
#pragma once

#include "CoreMinimal.h"
#include "Characters/VornicCommonCharacter.h"
#include "VornicMechanicalCharacter.generated.h"

UCLASS()
class VORNICRIZIZIRI_API AVornicMechanicalCharacter : public AVornicCommonCharacter
{
	GENERATED_BODY()

public:
	AVornicMechanicalCharacter();

	void Tick(float DeltaSeconds) override;
	void GetView(FVector& OutLocation, FRotator& OutRotation) const override;

	// The orbit camera, null when the character has none.
	UCameraComponent* GetMechanicalCamera() const { return MechanicalCamera; }

	// Frames the whole scene: the target is the scene's centre, 1.5 diagonals away.
	void FitScene();
	// Puts the target at Target and the camera Distance in front of it (now, or in a flight).
	void SetTarget(FVector Target, float Distance, bool bFollow);
	// Keeps the current camera-to-target distance.
	void SetTarget(FVector Target, bool bFollow);
	UFUNCTION(Client, Reliable)
	void Client_SetTarget(FVector NewTarget, float Distance, bool bFollow);
	// Wheel zoom: positive values move towards the target.
	void OnMouseWheel(float Value) override;
	void OnMouseWheelZoom(float Value);
	// Turns the camera around the target (radians: pitch about the camera's right, yaw about up).
	void SetOrbit(FRotator Orbit);

	UPROPERTY()
	UCameraComponent* MechanicalCamera = nullptr;

	FVector OrbitTarget = FVector::ZeroVector;
	FRotator OrbitVelocity = FRotator::ZeroRotator;
	float OrbitSpeed = 0.25f;
	float ZoomSpeed = 0.1f;
	// Zoom still to be applied, as a share of the camera-to-target distance.
	float ZoomVelocity = 0.0f;
	float MinPanDistance = 10.0f;
	bool bFollowingTarget = false;
	float FollowDistance = 0.0f;

	// A zoom step never carries the camera farther than this from the world origin (cm).
	static constexpr double MaxZoomDistanceFromOrigin = 1069000.0;
	// Zoom steps are applied below this share of the distance, so a step never passes the target.
	static constexpr float MaxZoomStep = 0.99f;

private:
	void UpdateNavigation(float DeltaSeconds);
	void FollowMechTarget(float DeltaSeconds);
};
