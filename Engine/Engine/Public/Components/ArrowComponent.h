// UArrowComponent: an arrow along the component's X axis that shows a direction; no collision.
#pragma once

#include "CoreMinimal.h"
#include "Components/PrimitiveComponent.h"
#include "ArrowComponent.generated.h"

UCLASS(BlueprintType)
class ENGINE_API UArrowComponent : public UPrimitiveComponent
{
	GENERATED_BODY()
public:
	UArrowComponent();

	UPROPERTY(EditAnywhere)
	FColor ArrowColor = FColor(255, 0, 0, 255);
	UPROPERTY(EditAnywhere)
	float ArrowSize = 1.f;
	UPROPERTY(EditAnywhere)
	float ArrowLength = 80.f;
	UPROPERTY(EditAnywhere)
	float ScreenSize = 0.0025f;
	UPROPERTY(EditAnywhere)
	uint8 bIsScreenSizeScaled : 1;
	UPROPERTY(EditAnywhere)
	uint8 bTreatAsASprite : 1;

	UFUNCTION(BlueprintCallable)
	void SetArrowColor(FLinearColor NewColor);
	void SetArrowSize(float NewSize) { ArrowSize = NewSize; UpdateBounds(); MarkRenderStateDirty(); }
	void SetArrowLength(float NewLength) { ArrowLength = NewLength; UpdateBounds(); MarkRenderStateDirty(); }

	FBoxSphereBounds CalcBounds(const FTransform& LocalToWorld) const override;
};
