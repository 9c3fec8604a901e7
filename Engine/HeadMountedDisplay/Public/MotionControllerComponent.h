// UMotionControllerComponent: a component that follows a tracked motion source (a hand's controller
// or tracked hand, the headset) of one player. Each tick, on the machine that controls its pawn, it
// asks the registered motion-controller sources for the pose and takes it as its relative transform;
// CurrentTrackingStatus says how well the source is tracked.
#pragma once

#include "CoreMinimal.h"
#include "Components/PrimitiveComponent.h"
#include "HeadMountedDisplayTypes.h"
#include "MotionControllerComponent.generated.h"

UCLASS(BlueprintType, meta = (BlueprintSpawnableComponent))
class HEADMOUNTEDDISPLAY_API UMotionControllerComponent : public UPrimitiveComponent
{
	GENERATED_BODY()
public:
	UMotionControllerComponent();

	// The player whose devices drive this component.
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	int32 PlayerIndex = 0;
	// The motion source ("Left", "Right", "LeftAim", ...).
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FName MotionSource;
	// Keep the pose of the game thread only (no late update before drawing).
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	bool bDisableLowLatencyUpdate = false;
	UPROPERTY(BlueprintReadOnly)
	ETrackingStatus CurrentTrackingStatus = ETrackingStatus::NotTracked;

	void SetTrackingMotionSource(const FName NewSource);
	FName GetTrackingMotionSource() const { return MotionSource; }
	// The hand's grip source.
	void SetTrackingSource(const EControllerHand NewSource);
	// The hand of the motion source (Left for a source of no hand).
	EControllerHand GetTrackingSource() const;
	// Negative player indices are refused.
	void SetAssociatedPlayerIndex(const int32 NewPlayer);
	bool IsTracked() const { return CurrentTrackingStatus != ETrackingStatus::NotTracked; }
	ETrackingStatus GetTrackingStatus() const { return CurrentTrackingStatus; }

	void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;

	// Polls the sources now; true (and the pose, relative to the tracking space) when one tracks it.
	bool PollControllerState(FVector& OutPosition, FRotator& OutOrientation, float WorldToMetersScale);

private:
	// True when this machine drives the pose: the owning pawn is locally controlled, or the owner
	// is not a pawn and has authority.
	bool HasLocalControl() const;
};
