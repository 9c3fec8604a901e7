// USceneCaptureComponent: draws the world from its own place into a render target, on request
// (CaptureScene, CaptureSceneDeferred), every frame or after it moved. What it draws is the whole
// scene, only listed components, or the scene without hidden ones; without a renderer it draws nothing.
#pragma once

#include "CoreMinimal.h"
#include "Components/PrimitiveComponent.h"
#include "Components/SceneComponent.h"
#include "ShowFlags.h"
#include "UObject/ObjectPtr.h"
#include "UObject/WeakObjectPtr.h"
#include "SceneCaptureComponent.generated.h"

class AActor;
class FSceneViewFamily;

UENUM(BlueprintType)
enum ESceneCapturePrimitiveRenderMode : int
{
	// The scene, less the hidden components and actors.
	PRM_LegacySceneCapture,
	PRM_RenderScenePrimitives,
	// Only the show-only components and actors.
	PRM_UseShowOnlyList,
};

UENUM(BlueprintType)
enum ESceneCaptureSource : int
{
	// Scene colour in high dynamic range (before exposure and tone mapping); coverage in alpha.
	SCS_SceneColorHDR,
	SCS_SceneColorHDRNoAlpha,
	// What the view shows (exposed, graded, tone mapped).
	SCS_FinalColorLDR,
	// Scene colour with the scene depth (world units from the capture) in alpha.
	SCS_SceneColorSceneDepth,
	SCS_SceneDepth,
	SCS_DeviceDepth,
	SCS_Normal,
	SCS_BaseColor,
	SCS_FinalColorHDR,
	SCS_FinalToneCurveHDR,
	SCS_MAX UMETA(Hidden),
};

UCLASS(Abstract)
class ENGINE_API USceneCaptureComponent : public USceneComponent
{
	GENERATED_BODY()
public:
	USceneCaptureComponent();

	UPROPERTY(EditAnywhere)
	TEnumAsByte<ESceneCapturePrimitiveRenderMode> PrimitiveRenderMode = PRM_RenderScenePrimitives;
	UPROPERTY(EditAnywhere)
	TEnumAsByte<ESceneCaptureSource> CaptureSource = SCS_SceneColorHDR;
	UPROPERTY(EditAnywhere)
	uint8 bCaptureEveryFrame : 1;
	UPROPERTY(EditAnywhere)
	uint8 bCaptureOnMovement : 1;
	UPROPERTY(EditAnywhere)
	uint8 bAlwaysPersistRenderingState : 1;
	UPROPERTY(EditAnywhere)
	float LODDistanceFactor = 1.f;
	UPROPERTY(EditAnywhere)
	float MaxViewDistanceOverride = -1.f;
	UPROPERTY(EditAnywhere)
	int32 CaptureSortPriority = 0;
	// The flags the capture draws with.
	FEngineShowFlags ShowFlags = FEngineShowFlags(ESFIM_Game);

	UPROPERTY(EditAnywhere)
	TArray<TObjectPtr<AActor>> HiddenActors;
	UPROPERTY(EditAnywhere)
	TArray<TObjectPtr<AActor>> ShowOnlyActors;
	TArray<TWeakObjectPtr<UPrimitiveComponent>> HiddenComponents;
	TArray<TWeakObjectPtr<UPrimitiveComponent>> ShowOnlyComponents;

	UFUNCTION(BlueprintCallable)
	void HideComponent(UPrimitiveComponent* InComponent);
	// Hides every primitive component of the actor.
	UFUNCTION(BlueprintCallable)
	void HideActorComponents(AActor* InActor, const bool bIncludeFromChildActors = false);
	UFUNCTION(BlueprintCallable)
	void ShowOnlyComponent(UPrimitiveComponent* InComponent);
	UFUNCTION(BlueprintCallable)
	void ShowOnlyActorComponents(AActor* InActor, const bool bIncludeFromChildActors = false);
	UFUNCTION(BlueprintCallable)
	void RemoveShowOnlyComponent(UPrimitiveComponent* InComponent);
	UFUNCTION(BlueprintCallable)
	void RemoveShowOnlyActorComponents(AActor* InActor, const bool bIncludeFromChildActors = false);
	UFUNCTION(BlueprintCallable)
	void ClearShowOnlyComponents();
	UFUNCTION(BlueprintCallable)
	void ClearHiddenComponents();
	void SetCaptureSortPriority(int32 NewCaptureSortPriority) { CaptureSortPriority = NewCaptureSortPriority; }
	// Sets a show flag by its name; false for a name there is none of.
	bool SetShowFlagSettingByName(const FString& Name, bool bEnabled);

	// Draws at the end of this frame (with the frame's other captures), not at once.
	UFUNCTION(BlueprintCallable)
	void CaptureSceneDeferred() { bCaptureRequested = true; }
	bool IsCaptureRequested() const { return bCaptureRequested; }
	// How many times this capture has drawn (for tests and statistics).
	int32 GetCaptureCount() const { return CaptureCount; }

	// The end of a frame: draws every registered capture of the world that asked for it (deferred,
	// every frame, after moving), in the order of their sort priority (higher first).
	static void UpdateDeferredCaptures(UWorld* World);

	void OnRegister() override;
	void OnUnregister() override;

	// Draws now; false without a renderer or target. Each kind of capture fills its own target.
	virtual bool UpdateSceneCaptureContents() { return false; }

protected:
	// Fills the capture rules and flags of a family for this capture.
	void SetupViewFamily(FSceneViewFamily& Family) const;
	void OnUpdateTransform(EUpdateTransformFlags UpdateTransformFlags, ETeleportType Teleport = ETeleportType::None) override;
	void NoteCaptured() { ++CaptureCount; bCaptureRequested = false; bMovedSinceCapture = false; }
	// The source keeps scene colour unexposed (the HDR scene-colour sources).
	bool WantsSceneColorHDR() const;

private:
	bool bCaptureRequested = false;
	bool bMovedSinceCapture = false;
	int32 CaptureCount = 0;
};
