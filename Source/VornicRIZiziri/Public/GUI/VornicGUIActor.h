// The base of the in-world GUI panels: the pointer contract towards the interaction code, the
// set-up of each widget component for its draw mode (material, blend, collision channel, overlay
// marking), the mapping of a hit to the widgets under it, and the brightness compensation that keeps
// true-colour pages at their exact brightness under any scene exposure.
#pragma once

#include "CoreMinimal.h"
#include "Engine/CollisionTypes.h"
#include "Engine/TimerHandle.h"
#include "GameFramework/Actor.h"
#include "UObject/WeakObjectPtr.h"
#include "VornicGUIActor.generated.h"

class AVornicController;
class FWidgetPath;
class IVornicCharacterInterface;
class UPrimitiveComponent;
class UWidgetComponent;
class UWidgetInteractionComponent;
struct FCollisionQueryParams;
struct FHitResult;

// How a panel's widget component is drawn and which trace channel finds it.
enum class EVornicWidgetDrawMode : uint8
{
	// Collision only.
	None = 0,
	// Over the scene, hit through geometry in front of it.
	DrawOnTop = 1,
	Masked = 2,
	MaskedSRGB = 3,
	// Translucent in sRGB, hit through geometry like DrawOnTop.
	OpacitySRGB = 4,
	// Pages redrawn in true colour, brightness compensated for the scene exposure.
	TrueColor = 5,
};

UCLASS()
class VORNICRIZIZIRI_API AVornicGUIActor : public AActor
{
	GENERATED_BODY()

public:
	// Tints the true-colour components by the inverse of the scene exposure (clamped to 0.01..100),
	// touching them only when the factor moved by more than 1 %; drops destroyed components.
	void UpdateExposureCompensation();
	float GetLastExposureCompensation() const { return LastExposureCompensation; }
	// How often the compensation is brought up to date (seconds).
	static constexpr float ExposureUpdateSeconds = 0.1f;

	// Prepares a widget component for a draw mode: the collision and render set-up below, the
	// transparent blend of DrawOnTop, and (for a panel with a local owner whose HUD is the viewer's)
	// the HUD's widget material, or for TrueColor the exposure compensation.
	void ConfigureGuiWidgetComp(EVornicWidgetDrawMode Mode, UWidgetComponent* Component);
	// No shadow; found only on the GUI channel (DrawOnTop, OpacitySRGB: also drawn over scene
	// geometry and marked as an overlay of true-colour pages) or on the world-static channel.
	static void ConfigureGuiPrimitiveComp(EVornicWidgetDrawMode Mode, UPrimitiveComponent* Component);
	// The widgets under a hit on the component, from its window down (cylinders map to the origin).
	static void TraceWidgetPath(const FHitResult& Hit, UWidgetComponent* Component, FWidgetPath& OutPath);
	// A hit counts when it lies on a widget, not on the bare window behind the widgets.
	bool IsValidHitOnWidget(const FWidgetPath& Path) const;
	// Whether something on the path takes input itself (a button, a slider, a text field, a list...).
	static bool IsInteractiveWidgetPath(const FWidgetPath& Path);

	// The controller that owns this panel: the actor's owner, or for a replicating panel that asks
	// for it, the local player's controller. Fixed when the actor is created.
	void PostActorCreated() override;
	TWeakObjectPtr<AVornicController> GetOwningController() const { return OwningController; }
	IVornicCharacterInterface* GetOwningCharacter() const;
	// A replicating panel takes the local player's controller as its owner.
	bool bOwnedByLocalPlayer = false;

	// Pointer input of the interaction ids: a hit on the panel (true when the panel takes it), the
	// end of the pointer's stay, a press, a release and the wheel. The base accepts no hover: a panel
	// that takes the pointer says so in its own OnGUIHit.
	virtual bool OnGUIHit(const FHitResult& Hit, int32 InteractionID) { (void)Hit; (void)InteractionID; return false; }
	virtual void EndGUIHit(int32 InteractionID) { (void)InteractionID; }
	virtual void OnPress(int32 InteractionID) { (void)InteractionID; }
	virtual void OnRelease(int32 InteractionID) { (void)InteractionID; }
	virtual void OnMouseWheel(float Amount, int32 InteractionID) { (void)Amount; (void)InteractionID; }
	// The dwell progress of the panel (0..1; above 1 means press now).
	virtual float GetInteractionProgress(float DeltaTime) { (void)DeltaTime; return 0.0f; }
	// Whether the panel claims a hit at the point (panels with holes pass the pointer through).
	virtual bool ClaimsHit(const FHitResult& Hit) const { (void)Hit; return true; }

	// A line trace on the channel that passes through panels that do not claim their hit point. At
	// most MaxClaimedTraces traces: the last one's hit is kept (true) even on a panel that passes it.
	static constexpr int32 MaxClaimedTraces = 8;
	static bool LineTraceClaimed(UWorld* World, FHitResult& OutHit, const FVector& Start, const FVector& End, ECollisionChannel Channel,
		const FCollisionQueryParams& Params);

	// The panel plays registered with the world's scene manager.
	void BeginPlay() override;
	void EndPlay(const EEndPlayReason::Type EndPlayReason) override;

	// Activation is reported to the scene manager once per change, so its count of active panels
	// follows the panels (a panel activated before it could reach the manager reports at begin-play,
	// one that ends play active reports its deactivation and is inactive afterwards).
	void ActivateGUI();
	void DeactivateGUI();
	// The panel takes pointer input while it is active.
	bool bGUIActive = false;
	// The pointer on the panel blocks the user's movement input.
	bool bBlocksMovement = true;

protected:
	// The owning character's widget interaction of a pointer id (null without one). A panel that
	// finds its controller another way says so here.
	virtual UWidgetInteractionComponent* GetPointerInteraction(int32 InteractionID) const;
	// The common hover of a panel's page: a hit on Component that lies on one of its widgets goes to
	// the pointer's widget interaction and is recorded for the id (true). A hit elsewhere, on the bare
	// window or without the owner's character is not taken.
	bool TakeWidgetHit(const FHitResult& Hit, UWidgetComponent* Component, int32 InteractionID);
	// Presses or releases the left mouse button on the recorded page of the id (OnlyOn: that
	// component only, null: any recorded one).
	void PressRecordedPointer(int32 InteractionID, bool bPress, const UWidgetComponent* OnlyOn = nullptr);
	// The pointer left the panel: its widget interaction forgets the hit and the record goes.
	void EndRecordedPointer(int32 InteractionID);
	const UPrimitiveComponent* GetRecordedPointerHit(int32 InteractionID) const;

	// Per interaction id, the component whose hit the panel took last.
	TMap<int32, TWeakObjectPtr<UPrimitiveComponent>> PointerHitComponents;

private:
	// Tells the manager about the activation not reported yet, or takes back the one reported.
	void ReportActivation(bool bActive);

	TWeakObjectPtr<AVornicController> OwningController;
	// True-colour components whose tint follows the scene exposure.
	TArray<TWeakObjectPtr<UWidgetComponent>> ExposureWidgets;
	FTimerHandle ExposureTimerHandle;
	// Not above 0: the next update applies whatever the factor is.
	float LastExposureCompensation = -1.0f;
	// The manager this panel's activation was counted by (empty while none is counted).
	TWeakObjectPtr<class UVornicViewerSceneManager> CountedBy;
	// Between begin-play and end-play: only then is an activation counted.
	bool bPlaying = false;
};
