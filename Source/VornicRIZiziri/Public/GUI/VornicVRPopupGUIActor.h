// The in-world popup panel of headset users: one popup widget (message box, confirmation, portal
// screen) parked 150 units in front of the eyes and following lazily, with a dim scrim square behind
// it. A modal popup can also black the world out: a small black sphere closes around the camera, the
// scene is hidden through the render state and the hands stay visible with a light overlay material.
#pragma once

#include "CoreMinimal.h"
#include "GUI/VornicGUIActor.h"
#include "UObject/WeakObjectPtr.h"
#include "VornicVRPopupGUIActor.generated.h"

class UMaterialInstanceDynamic;
class UMaterialInterface;
class UPrimitiveComponent;
class USceneComponent;
class UStaticMeshComponent;
class UTexture;
class UUserWidget;
class UVornicSceneUIScrim;
class UWidgetComponent;

// The look of one hand component before the overlay replaced it.
USTRUCT()
struct FHandMaterialBackup
{
	GENERATED_BODY()

	// One per material slot, in slot order.
	UPROPERTY()
	TArray<UMaterialInterface*> SavedMaterials;
	UPROPERTY()
	int32 TranslucencySortPriority = 0;
};

UCLASS()
class VORNICRIZIZIRI_API AVornicVRPopupGUIActor : public AVornicGUIActor
{
	GENERATED_BODY()

public:
	AVornicVRPopupGUIActor();

	void BeginPlay() override;
	// A panel going away during a blackout gives the hands and the scene back.
	void EndPlay(const EEndPlayReason::Type EndPlayReason) override;
	void Tick(float DeltaSeconds) override;

	// Puts the widget on the panel (a null or dying widget is ignored). A newly shown popup snaps in
	// front of the view; one replacing a shown popup keeps the place. The blackout choice sets the
	// sphere, the scene's render state, the hand overlay and an opaque scrim (0.6 without).
	void ShowPopup(UUserWidget* Widget, bool bBlackout);
	// Hides panels and sphere, restores hands and scene, and takes the widget off the panel.
	void HidePopup();
	// Places the panel 150 in front of the horizontal view: at once when snapping, else it glides
	// back (4 x delta time of the way per frame) once the view turned more than 22 degrees away.
	void ParkInFrontOfView(bool bSnap);
	void SetHandsVisibleThroughBlackout(bool bVisible);
	// Hides the scene only when it is shown and marks that this panel did it; showing again is done
	// only for a scene this panel hid and that nobody changed since.
	void SetSceneHiddenForBlackout(bool bHidden);

	// A shown popup takes hits on its widgets and, without a widget, on the scrim around it.
	bool OnGUIHit(const FHitResult& Hit, int32 InteractionID) override;
	void EndGUIHit(int32 InteractionID) override;
	void OnPress(int32 InteractionID) override;
	void OnRelease(int32 InteractionID) override;
	void OnMouseWheel(float Amount, int32 InteractionID) override { (void)Amount; (void)InteractionID; }

	UUserWidget* GetShownWidget() const;
	bool IsPopupShown() const { return bPopupShown; }
	bool IsBlackedOut() const;
	float GetScrimOpacity() const;
	bool IsSceneHiddenForBlackout() const { return bSceneHiddenForBlackout; }
	int32 NumHandMaterialBackups() const { return HandMaterialBackups.Num(); }
	UMaterialInstanceDynamic* GetHandOverlayMaterial() const { return HandOverlayMaterial; }

	UPROPERTY()
	USceneComponent* PanelRoot = nullptr;
	UPROPERTY()
	UWidgetComponent* PopupWidgetComponent = nullptr;
	UPROPERTY()
	UWidgetComponent* ScrimWidgetComponent = nullptr;
	UPROPERTY()
	UVornicSceneUIScrim* ScrimWidget = nullptr;
	UPROPERTY()
	UStaticMeshComponent* BlackoutSphere = nullptr;
	UPROPERTY()
	UTexture* BlackoutTexture = nullptr;
	UPROPERTY()
	UMaterialInterface* HandOverlayMaterialParent = nullptr;
	UPROPERTY()
	UMaterialInstanceDynamic* HandOverlayMaterial = nullptr;

private:
	void PressOnPopup(int32 InteractionID, bool bPress);

	// Per interaction id, the component of this actor its laser hit last.
	TMap<int32, TWeakObjectPtr<UPrimitiveComponent>> HitComponents;
	bool bSceneHiddenForBlackout = false;
	TMap<TWeakObjectPtr<UPrimitiveComponent>, FHandMaterialBackup> HandMaterialBackups;
	// Every replaced hand material while the overlay is on, so that they stay referenced.
	UPROPERTY()
	TArray<UMaterialInterface*> HandMaterialBackupRoot;
	bool bPopupShown = false;
};
