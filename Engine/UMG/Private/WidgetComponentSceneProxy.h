// How a world-space widget component is drawn: its quad (a plane, or a cylinder arc of up to 32
// segments) in the component's space, with the render target of its page on it, unlit, tinted and
// blended as the component says, one- or two-sided. The page is brought up to date each frame it is
// drawn. The quad's description is kept; a component whose quad changed makes a new proxy.
#pragma once

#include "CoreMinimal.h"
#include "PrimitiveSceneProxy.h"
#include "UObject/WeakObjectPtr.h"

class UMaterialInterface;
class UWidgetComponent;

// What the quad of a widget component is made from.
struct FWidgetQuadShape
{
	FVector2D Size = FVector2D::ZeroVector;
	FVector2D Pivot = FVector2D::ZeroVector;
	bool bCylinder = false;
	float ArcAngle = 0.f;
	bool operator==(const FWidgetQuadShape& Other) const
	{
		return Size == Other.Size && Pivot == Other.Pivot && bCylinder == Other.bCylinder && ArcAngle == Other.ArcAngle;
	}
	static FWidgetQuadShape Of(const UWidgetComponent& Component);
};

namespace WidgetGeometry
{
	// Segments of a cylinder arc of that many degrees: 28 per half turn plus 4, from 4 to 32.
	int32 NumCylinderSegments(float ArcAngleDegrees);
	// The arc's circle in component space (the widget plane is X = 0 at the arc's ends): centre (X, Y)
	// in the Z = const plane, radius, and the angle the arc spans (radians).
	struct FCylinder
	{
		FVector2D Centre = FVector2D::ZeroVector;
		double Radius = 0.0;
		double Arc = 0.0;
	};
	FCylinder CylinderOf(const FWidgetQuadShape& Shape);
	// The quad's triangles, texture coordinates (0, 0) at the page's top left, facing +X.
	TSharedPtr<FRenderMeshData> BuildMesh(const FWidgetQuadShape& Shape);
}

class FWidgetComponentSceneProxy : public FPrimitiveSceneProxy
{
public:
	explicit FWidgetComponentSceneProxy(UWidgetComponent* InComponent);

	bool HasDynamicMeshElements() const override { return true; }
	void GetDynamicMeshElements(const TArray<const FSceneView*>& Views, const FSceneViewFamily& ViewFamily, uint32 VisibilityMap,
		FMeshElementCollector& Collector) const override;
	const FWidgetQuadShape& GetShape() const { return Shape; }

private:
	TWeakObjectPtr<UWidgetComponent> WidgetComponent;
	FWidgetQuadShape Shape;
	TSharedPtr<const FRenderMeshData> Mesh;
};
