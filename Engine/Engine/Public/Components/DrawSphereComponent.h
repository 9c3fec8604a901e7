// UDrawSphereComponent: a sphere collision shape that draws its outline (three great circles in
// the shape colour) while it is visible.
#pragma once

#include "CoreMinimal.h"
#include "Components/SphereComponent.h"
#include "DrawSphereComponent.generated.h"

struct FRenderMeshData;

UCLASS(BlueprintType)
class ENGINE_API UDrawSphereComponent : public USphereComponent
{
	GENERATED_BODY()
public:
	// The outline's geometry in the component's space: a ring in each of the XY, XZ and YZ planes,
	// each a flat band in its plane and one across it (drawn unlit from both sides). Its lines are
	// LineThickness wide, or 2% of the radius when no thickness is set.
	TSharedPtr<const FRenderMeshData> BuildOutlineMesh() const;

	FPrimitiveSceneProxy* CreateSceneProxy() override;
};
