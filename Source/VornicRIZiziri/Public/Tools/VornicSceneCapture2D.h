// The one actor through which the viewer renders off screen: stills of the scene from a camera pose,
// renders straight into a texture, and material previews. It never captures by itself; every
// capture is an explicit call. Scene mode renders the whole world into the scene target; material
// mode renders only the preview model (wearing a material) before its backdrop into the material
// target, with the start-up mask rendering as the preview's alpha.
#pragma once

#include "CoreMinimal.h"
#include "Components/PrimitiveComponent.h"
#include "Engine/SceneCapture2D.h"
#include "TimerManager.h"
#include "VornicSceneCapture2D.generated.h"

class USceneComponent;
class UStaticMeshComponent;
class UTexture2D;
class UTextureCube;
class UTextureRenderTarget2D;
class UVornicBasicMaterial;

DECLARE_DELEGATE(FVornicOnMaterialCaptureReady);

UCLASS()
class VORNICRIZIZIRI_API AVornicSceneCapture2D : public ASceneCapture2D
{
	GENERATED_BODY()

public:
	AVornicSceneCapture2D();
	void BeginPlay() override;
	void Tick(float DeltaSeconds) override { Super::Tick(DeltaSeconds); }

	static constexpr int32 SceneTargetWidth = 1024;
	static constexpr int32 SceneTargetHeight = 512;
	static constexpr int32 MaterialTargetSize = 256;
	static constexpr float MaterialSettleSeconds = 0.1f;

	// The capture component's current target: the scene target, or the material target while a
	// material capture runs.
	UTextureRenderTarget2D* GetSceneRenderTarget() const;
	// The render-state bracket around scene captures (only with the viewer's game state).
	void BeginCapture(int32 State, bool bRefresh, bool bSwitch);
	void EndCapture(bool bRefresh, bool bRestore);
	// Renders once into the current target in HDR scene colour.
	void CaptureSceneFromView(const FTransform& View, float FOV);
	// Renders once at the rectangle's size and reads the pixels back (alpha 255); true when read.
	bool CaptureSceneToImage(const FTransform& View, TArray<FColor>& OutPixels, const FIntRect& Rect, float FOV);
	bool CaptureSceneToTexture2D(const FTransform& View, UTexture2D* Texture, const FIntRect& Rect, float FOV);
	// Replaces the texture's content with the pixels (at least width x height of them).
	static void SetPixelsToTexture(UTexture2D* Texture, const TArray<FColor>& Pixels, const FIntRect& Rect);
	void HideActor(AActor* Actor);
	void UnhideActor(AActor* Actor);
	// Starts a preview of the material into its PreviewTexture, ready after the settle time.
	bool CaptureMaterail(UVornicBasicMaterial* Material);

	void BeginMaterialCaptureScene(UVornicBasicMaterial* Material);
	void ContinueAfterMaterialCaptureIsReady();
	void EndMaterialCaptureScene();
	void CaptureMaterialMask();

	FVornicOnMaterialCaptureReady OnMaterialCaptureReady;
	FTimerHandle MaterialCaptureTimer;
	// Raised when a material preview has been written (or failed).
	FSimpleDelegate OnMaterialPreviewDone;
	// Also raised when a material preview has been written, for the scene manager's listeners.
	FSimpleMulticastDelegate OnMaterialPreviewWritten;

	const TArray<uint8>& GetMaterialMask() const { return MaterialMask; }
	bool IsMaterialMaskReady() const { return bMaterialMaskReady; }

protected:
	// Both events carry a native body: the content's blueprints here only name their parent class and
	// implement no events, so the class itself supplies the preview stage (a subclass may replace it).
	// The preview model: material slot 0 wears the previewed material.
	UFUNCTION(BlueprintNativeEvent)
	UPrimitiveComponent* GetMaterialCaptureModel();
	// The preview backdrop: hidden in scene mode, shown while a material capture runs.
	UFUNCTION(BlueprintNativeEvent)
	USceneComponent* GetMaterialCaptureScene();

	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	UTextureRenderTarget2D* SceneRenderTarget = nullptr;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	UTextureRenderTarget2D* MaterialRenderTarget = nullptr;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	UTextureCube* MaterialAmbientCubemap = nullptr;

	int32 SavedRenderState = -1;
	TArray<uint8> MaterialMask;
	bool bMaterialMaskReady = false;

	UPROPERTY()
	UStaticMeshComponent* PreviewModel = nullptr;
	UPROPERTY()
	USceneComponent* PreviewScene = nullptr;
	UPROPERTY()
	UStaticMeshComponent* PreviewBackdrop = nullptr;

private:
	void SetPreviewSceneShown(bool bShown);
};
