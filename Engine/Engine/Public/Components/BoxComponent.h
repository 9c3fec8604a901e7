// UBoxComponent: a box collision shape with a half extent in component space.
#pragma once

#include "CoreMinimal.h"
#include "Components/ShapeComponent.h"
#include "BoxComponent.generated.h"

UCLASS(BlueprintType)
class ENGINE_API UBoxComponent : public UShapeComponent
{
	GENERATED_BODY()
public:
	UFUNCTION(BlueprintCallable)
	void SetBoxExtent(FVector InBoxExtent, bool bUpdateOverlaps = true);
	FVector GetUnscaledBoxExtent() const { return BoxExtent; }
	// The extent times the absolute world scale.
	FVector GetScaledBoxExtent() const;

	FBoxSphereBounds CalcBounds(const FTransform& LocalToWorld) const override;
	bool GetCollisionGeometry(bool bTraceComplex, FPrimitiveCollisionGeometry& OutGeometry) const override;
	// Its shape changes through its setters, which update its bounds.
	bool AreCollisionBoundsTracked() const override { return true; }
	FCollisionShape GetCollisionShape(float Inflation = 0.f) const override;

protected:
	UPROPERTY(EditAnywhere)
	FVector BoxExtent = FVector(32.0, 32.0, 32.0);
};
