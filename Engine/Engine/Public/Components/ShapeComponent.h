// UShapeComponent: a simple collision shape (box, sphere, capsule) drawn as lines in the editor.
#pragma once

#include "CoreMinimal.h"
#include "Components/PrimitiveComponent.h"
#include "ShapeComponent.generated.h"

UCLASS(Abstract)
class ENGINE_API UShapeComponent : public UPrimitiveComponent
{
	GENERATED_BODY()
public:
	UShapeComponent();

	UPROPERTY(EditAnywhere)
	FColor ShapeColor = FColor(223, 149, 157, 255);
	UPROPERTY(EditAnywhere)
	uint8 bDrawOnlyIfSelected : 1;
	// Only this shape's own collision is used (no body setup of its own is modelled).
	UPROPERTY(EditAnywhere)
	uint8 bUseSystemDefaultObstacleAreaClass : 1;

	void SetLineThickness(float Thickness) { LineThickness = Thickness; }
	float GetLineThickness() const { return LineThickness; }

protected:
	// The smallest absolute component of the world scale: radii scale with it.
	float GetShapeScale() const;

private:
	float LineThickness = 0.f;
};
