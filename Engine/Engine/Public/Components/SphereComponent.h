// USphereComponent: a sphere collision shape.
#pragma once

#include "CoreMinimal.h"
#include "Components/ShapeComponent.h"
#include "SphereComponent.generated.h"

UCLASS(BlueprintType)
class ENGINE_API USphereComponent : public UShapeComponent
{
	GENERATED_BODY()
public:
	UFUNCTION(BlueprintCallable)
	void SetSphereRadius(float InSphereRadius, bool bUpdateOverlaps = true);
	float GetUnscaledSphereRadius() const { return SphereRadius; }
	// The radius times the smallest absolute world scale component.
	float GetScaledSphereRadius() const { return SphereRadius * GetShapeScale(); }

	FBoxSphereBounds CalcBounds(const FTransform& LocalToWorld) const override;
	bool GetCollisionGeometry(bool bTraceComplex, FPrimitiveCollisionGeometry& OutGeometry) const override;
	// Its shape changes through its setters, which update its bounds.
	bool AreCollisionBoundsTracked() const override { return true; }
	FCollisionShape GetCollisionShape(float Inflation = 0.f) const override;

protected:
	UPROPERTY(EditAnywhere)
	float SphereRadius = 32.f;
};
