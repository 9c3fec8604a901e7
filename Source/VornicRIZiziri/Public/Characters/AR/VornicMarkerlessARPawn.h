// The AR pawn of phones and tablets: runs the engine's AR session, shows the detected plane under the
// screen centre as a candidate once scanning found surfaces, places the scene on the plane the user
// taps, then lets the inherited gestures move, turn and scale it. The session's light estimate drives
// the scene's sun and sky light.
#pragma once

#include "Characters/AR/VornicARPawn.h"
#include "CoreMinimal.h"
#include "InputCoreTypes.h"
#include "UObject/WeakObjectPtr.h"
#include "VornicMarkerlessARPawn.generated.h"

class AVornicARModelActor;
class AVornicARPlaneActor;
class UARPlaneGeometry;
class UARSessionConfig;
class UARTrackedGeometry;

UCLASS()
class VORNICRIZIZIRI_API AVornicMarkerlessARPawn : public AVornicARPawn
{
	GENERATED_BODY()

public:
	AVornicMarkerlessARPawn();

	void BeginPlay() override;
	void EndPlay(const EEndPlayReason::Type EndPlayReason) override;
	void Tick(float DeltaSeconds) override;
	void SetupPlayerInputComponent(UInputComponent* PlayerInputComponent) override;

	void ResetModelTransform() override;
	void PauseSession() override;
	// Starts over: scanning again, and the session started again when it is not running.
	void ResumeSession() override;
	// Forgets the placement, the selected plane and the candidate (all destroyed).
	void ResetTracking() override;
	bool IsScanningDone() const override { return bScanningDone; }
	bool IsPlaneSelected() const override { return bPlaneSelected; }
	void HideRotationMesh() override;

	// The controller's hit test of the scene and its planes under a screen point, up to 10 m away.
	bool GetHitWorldInfo(FVector2D ScreenPos, FHitResult& OutHit) const;
	bool AnyTouchedRecieved() const;
	float GetFingersDistance() const;
	AVornicARPlaneActor* CreatePlaneCandidate(UARPlaneGeometry* Plane, UARTrackedGeometry* Geometry);
	void UpdatePlaneCanidate();
	void FeedLightEstimate();

	UFUNCTION()
	void OnOneFingerActionPressed() {}
	UFUNCTION()
	void OnOneFingerActionReleased() {}
	UFUNCTION()
	void OnTwoFingerActionPressed() {}
	UFUNCTION()
	void OnTwoFingerActionReleased() {}
	// A released touch: selects a plane, places the scene, or lets the next taps reach the scene.
	void OnTouchHoldDown(ETouchIndex::Type FingerIndex, FVector Location);
	UFUNCTION()
	void ZoomPinch(float Value) { (void)Value; }

	// Seconds of running session before geometry is looked for, and between candidate refreshes.
	static constexpr float ScanSeconds = 2.0f;
	static constexpr float PlaneRefreshSeconds = 1.0f;
	// A failed session is started again after this wait, doubled after each failure up to the cap.
	static constexpr float FirstRestartDelay = 1.0f;
	static constexpr float MaxRestartDelay = 30.0f;
	static constexpr double HitTraceLength = 1000.0;

	FRotator ModelPlacementRotation = FRotator::ZeroRotator;
	UPROPERTY()
	UARSessionConfig* ARSessionConfig = nullptr;
	TWeakObjectPtr<AVornicARModelActor> PlacedModelActor;
	TWeakObjectPtr<AVornicARPlaneActor> SelectedPlane;
	bool bModelPlaced = false;
	float PlaneUpdateTimer = 0.0f;
	float ScanTimer = 0.0f;
	bool bScanningDone = false;
	bool bPlaneSelected = false;
	TWeakObjectPtr<AVornicARPlaneActor> PlaneCandidate;
	TArray<FLinearColor> PlaneColors;

	// Restarts of a failed session so far, and the time left before the next one.
	int32 SessionRestarts = 0;
	float RestartWait = 0.0f;

protected:
	// Presses off the ring always move; the drag plane is the selected plane's.
	bool OnGesturePress(const FVornicInputData& Finger0) override;
	void OnGestureRelease() override;
	// Both flags end once no finger is down.
	void OnGestureFingers(const FVornicInputData& Finger0, const FVornicInputData& Finger1) override;
	// A one-finger move slides the scene to the point under the finger.
	void MoveWithOneFinger(const FVornicInputData& Finger0) override;

private:
	void HandleTap(const FVector2D& Position);
	FPlane DragPlane() const;
};
