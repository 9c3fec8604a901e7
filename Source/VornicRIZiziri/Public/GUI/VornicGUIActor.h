// The base of the in-world GUI panels: their brightness follows the view's exposure so that they
// read the same under any scene lighting.
#pragma once

#include "CoreMinimal.h"
#include "Engine/CollisionTypes.h"
#include "GameFramework/Actor.h"
#include "VornicGUIActor.generated.h"

struct FCollisionQueryParams;
struct FHitResult;

UCLASS()
class VORNICRIZIZIRI_API AVornicGUIActor : public AActor
{
	GENERATED_BODY()

public:
	// Takes the view's current pre-exposure; the panel's brightness scale is its inverse.
	void UpdateExposureCompensation();
	float GetExposureCompensation() const { return ExposureCompensation; }

	// Pointer input of the interaction ids: a hit on the panel (true when the panel takes it), the
	// end of the pointer's stay, a press, a release and the wheel. The base takes every hit.
	virtual bool OnGUIHit(const FHitResult& Hit, int32 InteractionID) { (void)Hit; (void)InteractionID; return true; }
	virtual void EndGUIHit(int32 InteractionID) { (void)InteractionID; }
	virtual void OnPress(int32 InteractionID) { (void)InteractionID; }
	virtual void OnRelease(int32 InteractionID) { (void)InteractionID; }
	virtual void OnMouseWheel(float Amount, int32 InteractionID) { (void)Amount; (void)InteractionID; }
	// The dwell progress of the panel (0..1; above 1 means press now).
	virtual float GetInteractionProgress(float DeltaTime) { (void)DeltaTime; return 0.0f; }
	// Whether the panel claims a hit at the point (panels with holes pass the pointer through).
	virtual bool ClaimsHitPoint(const FHitResult& Hit) const { (void)Hit; return true; }

	// A line trace on the channel that passes through panels that do not claim their hit point.
	static bool LineTraceClaimed(UWorld* World, FHitResult& OutHit, const FVector& Start, const FVector& End, ECollisionChannel Channel,
		const FCollisionQueryParams& Params);

	// The panel plays registered with the world's scene manager.
	void BeginPlay() override;
	void EndPlay(const EEndPlayReason::Type EndPlayReason) override;

	// Activation is reported to the scene manager once per change, so its count of active panels
	// follows the panels (a panel activated before it could reach the manager reports at begin-play,
	// one that ends play active reports its deactivation).
	void ActivateGUI();
	void DeactivateGUI();
	// The panel takes pointer input while it is active.
	bool bGUIActive = false;
	// The pointer on the panel blocks the user's movement input.
	bool bBlocksMovement = true;

private:
	// Tells the manager about the activation not reported yet, or takes back the one reported.
	void ReportActivation(bool bActive);

	float ExposureCompensation = 1.0f;
	// The manager this panel's activation was counted by (empty while none is counted).
	TWeakObjectPtr<class UVornicViewerSceneManager> CountedBy;
	// Between begin-play and end-play: only then is an activation counted.
	bool bPlaying = false;
};
