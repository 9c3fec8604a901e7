// UStereoLayerComponent: a quad that the stereo device composites itself, at the component's place
// (world-locked), relative to the tracking space, or fixed to the face. While the device offers
// stereo layers the component keeps one layer there in step with its texture, size, priority,
// visibility and transform; without a device (headless) it records what it would submit.
#pragma once

#include "CoreMinimal.h"
#include "Components/SceneComponent.h"
#include "IStereoLayers.h"
#include "StereoLayerComponent.generated.h"

class UTexture;

UENUM()
enum EStereoLayerType : uint8
{
	SLT_WorldLocked = 0,
	SLT_TrackerLocked = 1,
	SLT_FaceLocked = 2,
};

UCLASS()
class ENGINE_API UStereoLayerComponent : public USceneComponent
{
	GENERATED_BODY()

public:
	UStereoLayerComponent();

	void TickComponent(float DeltaTime, enum ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;
	void OnUnregister() override;

	void SetTexture(UTexture* InTexture);
	UTexture* GetTexture() const { return Texture; }
	void SetQuadSize(FVector2D InQuadSize);
	FVector2D GetQuadSize() const { return QuadSize; }
	void SetPriority(int32 InPriority);
	int32 GetPriority() const { return Priority; }
	// The texture was drawn again: it is sent with the next submission.
	void MarkTextureForUpdate();
	// The layer's description changed in a way the component cannot see.
	void MarkStereoLayerDirty() { bIsDirty = true; }

	// Brings the device's layer (or the record) up to date now; the tick does it every frame.
	void UpdateLayer();
	// The last description submitted, and how many texture updates were sent.
	const IStereoLayers::FLayerDesc& GetSubmittedDesc() const { return Submitted; }
	int32 GetNumTextureUpdates() const { return NumTextureUpdates; }
	bool HasSubmitted() const { return bHasSubmitted; }
	// The device's id of the layer (0 without one).
	uint32 GetLayerId() const { return LayerId; }

	UPROPERTY(EditAnywhere)
	bool bLiveTexture = false;
	UPROPERTY(EditAnywhere)
	bool bSupportsDepth = false;
	UPROPERTY(EditAnywhere)
	bool bNoAlphaChannel = false;
	UPROPERTY(EditAnywhere)
	bool bQuadPreserveTextureRatio = false;
	UPROPERTY(EditAnywhere)
	TEnumAsByte<EStereoLayerType> StereoLayerType = SLT_FaceLocked;

protected:
	UPROPERTY(EditAnywhere)
	UTexture* Texture = nullptr;
	UPROPERTY(EditAnywhere)
	FVector2D QuadSize = FVector2D(100.0, 100.0);
	UPROPERTY(EditAnywhere)
	int32 Priority = 0;

private:
	IStereoLayers::FLayerDesc MakeDesc() const;

	IStereoLayers::FLayerDesc Submitted;
	bool bHasSubmitted = false;
	bool bIsDirty = true;
	bool bTextureNeedsUpdate = false;
	int32 NumTextureUpdates = 0;
	uint32 LayerId = 0;
	// The device the layer was created on (its layers are its own).
	IStereoLayers* LayerOwner = nullptr;
};
