// A scene component that shows a gaussian-splat cloud read from a ".splat" file. It hands the cloud
// to the render thread in one shared record, forwards its transform, visibility, opacity and per-view
// budget whenever they change, and releases the record when the cloud is cleared or it is destroyed.
#pragma once

#include "CoreMinimal.h"
#include "Components/PrimitiveComponent.h"
#include "VornicGaussianSplatRendering.h"
#include "VornicSplatCloud.h"
#include "VornicGaussianSplatComponent.generated.h"

class FRHICommandListImmediate;

UCLASS()
class VORNICGAUSSIANSPLAT_API UVornicGaussianSplatComponent : public UPrimitiveComponent
{
	GENERATED_BODY()

public:
	UVornicGaussianSplatComponent();

	// Replaces the cloud with the file's (any earlier cloud is released first, whatever the
	// outcome); true when the file was read.
	UFUNCTION(BlueprintCallable)
	bool LoadSplatFile(const FString& SplatFilePath, int64 ExpectedCount, bool bIs2DGS);
	// Releases the cloud.
	UFUNCTION(BlueprintCallable)
	void ClearSplats();
	// Kept in 0..1 (not a number: 1) and forwarded.
	UFUNCTION(BlueprintCallable)
	void SetOpacityScale(float InOpacityScale);
	// Kept at 0 or more (0: no budget of its own) and forwarded.
	UFUNCTION(BlueprintCallable)
	void SetMaxSplatsPerView(int32 InMaxSplats);
	UFUNCTION(BlueprintCallable)
	int32 GetNumSplats() const { return NumSplats; }

	void PushTransform_GameThread();
	void PushVisibility_GameThread();

	void BeginDestroy() override;
	void OnRegister() override;
	void OnUnregister() override;
	void TickComponent(float DeltaTime, enum ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;
	void OnVisibilityChanged() override;
	void OnUpdateTransform(EUpdateTransformFlags UpdateTransformFlags, ETeleportType Teleport = ETeleportType::None) override;
	FBoxSphereBounds CalcBounds(const FTransform& LocalToWorld) const override;

	// The record of the loaded cloud, null when none is loaded.
	FVornicSplatRenderDataPtr RenderData;
	UPROPERTY(EditAnywhere)
	float OpacityScale = 1.0f;
	UPROPERTY(EditAnywhere)
	int32 MaxSplatsPerView = 0;
	// The splat count of the loaded cloud, 0 when none.
	UPROPERTY(VisibleAnywhere)
	int32 NumSplats = 0;
	// Chunk spheres (centre, radius) sampled for the debug draw, in cloud space.
	TArray<FVector4f> DebugSampleSpheres;
	// The union of the chunks' spheres (as boxes), in cloud space.
	FBox DebugLocalBounds = FBox(ForceInit);

	// Attribute textures are this many texels wide.
	static constexpr int32 TextureWidth = 2048;
	// The debug draw (r.Vornic.Splat.DebugDraw): the bounds' box and each sampled sphere as three
	// circles of this many lines.
	static constexpr int32 DebugSphereSegments = 12;
	static constexpr FColor DebugBoundsColor = FColor(255, 200, 0, 255);
	static constexpr FColor DebugSphereColor = FColor(0, 200, 255, 255);

private:
	FMatrix GetLocalToWorldMatrix() const;
	// Visible and registered: what the renderer is told.
	bool IsDrawnInWorld() const;
};

namespace VornicSplatComponentLocal
{
	// A Width x Height texture of the format filled row by row from NumTexels texels of Data (the
	// rest of each row zero); null when it cannot be made, unfilled when it cannot be written.
	VORNICGAUSSIANSPLAT_API FTextureRHIRef CreateAttributeTexture(FRHICommandListImmediate& RHICmdList, const TCHAR* DebugName, EPixelFormat Format, int32 Width,
		int32 Height, const void* Data, int32 BytesPerTexel, int32 NumTexels);
}
