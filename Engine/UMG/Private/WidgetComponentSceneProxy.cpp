/*
 * Builds the quad or cylinder mesh for a widget component and submits it with the page texture to
 * each visible view. FWidgetQuadShape is a snapshot of size, pivot and arc taken at construction;
 * the component compares it with its present state to decide whether the proxy must be made again.
 * The mesh is therefore fixed for the proxy's life, while texture, material and tint are read from
 * the component at each draw. The cylinder maths is also used by the component's hit-testing and
 * bounds, so a change here must keep them in agreement.
 */
#include "WidgetComponentSceneProxy.h"

#include "Components/WidgetComponent.h"
#include "Engine/TextureRenderTarget2D.h"
#include "Materials/MaterialInstanceDynamic.h"

namespace WidgetGeometry
{
	// The slightly larger single-precision pi matters because the cast cuts off: 180 degrees comes
	// to just under 32 and gives 31 segments, and 90 degrees gives 17. A full turn is held to 32.
	int32 NumCylinderSegments(float ArcAngleDegrees)
	{
		const double Arc = double(ArcAngleDegrees) * 0.017453292519943295;
		// The half turn in single precision, as the count has always been made.
		return FMath::Clamp(int32(Arc / double(3.1415927410125732) * 28.0 + 4.0), 4, 32);
	}

	FCylinder CylinderOf(const FWidgetQuadShape& Shape)
	{
		FCylinder Cylinder;
		Cylinder.Arc = double(Shape.ArcAngle) * 0.017453292519943295;
		// Returns before Radius is set, which avoids dividing by a zero arc; callers use the flat
		// quad unless Radius is above zero. Negative angles end here too.
		if (Cylinder.Arc <= 1e-4)
		{
			return Cylinder;
		}
		// The arc's length is the page's width; its ends lie on the widget plane.
		Cylinder.Radius = Shape.Size.X / Cylinder.Arc;
		// The apothem is the distance from the circle's centre to the chord, so putting the centre
		// at that X brings the arc's ends to X = 0. A width of 157.08 over 90 degrees gives radius
		// 100, apothem 70.71 and chord 141.42.
		const double Apothem = Cylinder.Radius * std::cos(Cylinder.Arc * 0.5);
		const double Chord = 2.0 * Cylinder.Radius * std::sin(Cylinder.Arc * 0.5);
		// The pivot is a fraction of the chord and not of the page width. Pivot 0 puts the left
		// end at Y = 0, and pivot 1 the right end.
		const double PivotOffset = (0.5 - Shape.Pivot.X) * Chord;
		Cylinder.Centre = FVector2D(Apothem, -PivotOffset);
		return Cylinder;
	}

	// Expects a size above zero, which the proxy's constructor checks. Each column adds its top
	// vertex and then its bottom one, and the index arithmetic below depends on that order.
	TSharedPtr<FRenderMeshData> BuildMesh(const FWidgetQuadShape& Shape)
	{
		TSharedPtr<FRenderMeshData> Mesh = MakeShared<FRenderMeshData>();
		const double W = Shape.Size.X;
		const double H = Shape.Size.Y;
		const double Top = Shape.Pivot.Y * H;
		const double Bottom = Top - H;
		// Columns of the page from left to right: (point in the Z = 0 plane, normal, u).
		TArray<TTuple<FVector2D, FVector2D, float>> Columns;
		const FCylinder Cylinder = Shape.bCylinder ? CylinderOf(Shape) : FCylinder();
		if (Shape.bCylinder && Cylinder.Radius > 0.0)
		{
			const int32 N = NumCylinderSegments(Shape.ArcAngle);
			for (int32 i = 0; i <= N; ++i)
			{
				// N segments need N + 1 columns. Equal angle steps are equal lengths along the
				// arc, so the evenly spaced u does not stretch the page.
				const double Theta = double(i) * Cylinder.Arc / N - Cylinder.Arc * 0.5;
				const FVector2D Out(-std::cos(Theta), -std::sin(Theta));
				// The page faces the circle's centre (+X at the middle of the arc).
				Columns.Add(MakeTuple(Cylinder.Centre + Out * Cylinder.Radius, -Out, float(i) / float(N)));
			}
		}
		else
		{
			const double Left = Shape.Pivot.X * W;
			Columns.Add(MakeTuple(FVector2D(0.0, Left), FVector2D(1.0, 0.0), 0.f));
			Columns.Add(MakeTuple(FVector2D(0.0, Left - W), FVector2D(1.0, 0.0), 1.f));
		}
		for (const TTuple<FVector2D, FVector2D, float>& Column : Columns)
		{
			const FVector2D& P = Column.Get<0>();
			const FVector2D& N = Column.Get<1>();
			for (const double Z : {Top, Bottom})
			{
				Mesh->Positions.Add(FVector3f(float(P.X), float(P.Y), float(Z)));
				Mesh->Normals.Add(FVector3f(float(N.X), float(N.Y), 0.f));
				Mesh->UVs[0].Add(FVector2f(Column.Get<2>(), Z == Top ? 0.f : 1.f));
			}
		}
		// Two triangles per column pair, front faces towards the page's viewer.
		for (uint32 i = 0; i + 1 < uint32(Columns.Num()); ++i)
		{
			// Column i owns vertices 2i and 2i + 1. A flat quad has two columns and gets the
			// indices 0, 2, 3, 0, 3, 1.
			const uint32 TL = i * 2;
			const uint32 BL = TL + 1;
			const uint32 TR = TL + 2;
			const uint32 BR = TL + 3;
			Mesh->Indices.Append({TL, TR, BR, TL, BR, BL});
		}
		return Mesh;
	}
}

FWidgetQuadShape FWidgetQuadShape::Of(const UWidgetComponent& Component)
{
	FWidgetQuadShape Shape;
	Shape.Size = Component.GetCurrentDrawSize();
	Shape.Pivot = Component.GetPivot();
	Shape.bCylinder = Component.GetGeometryMode() == EWidgetGeometryMode::Cylinder;
	// Zeroed for a flat page, so that changing an unused arc angle does not make its shape differ.
	Shape.ArcAngle = Shape.bCylinder ? Component.GetCylinderArcAngle() : 0.f;
	return Shape;
}

FWidgetComponentSceneProxy::FWidgetComponentSceneProxy(UWidgetComponent* InComponent)
	: FPrimitiveSceneProxy(InComponent), WidgetComponent(InComponent), Shape(FWidgetQuadShape::Of(*InComponent))
{
	// An empty page leaves Mesh unset, and GetDynamicMeshElements then draws nothing.
	if (Shape.Size.X > 0.0 && Shape.Size.Y > 0.0)
	{
		TSharedPtr<FRenderMeshData> Built = WidgetGeometry::BuildMesh(Shape);
		SetLocalBounds(Built->ComputeBounds());
		Mesh = Built;
	}
}

void FWidgetComponentSceneProxy::GetDynamicMeshElements(const TArray<const FSceneView*>& Views, const FSceneViewFamily& ViewFamily, uint32 VisibilityMap,
	FMeshElementCollector& Collector) const
{
	(void)ViewFamily;
	UWidgetComponent* Component = WidgetComponent.Get();
	if (Component == nullptr || !Mesh.IsValid() || Component->GetWidgetSpace() != EWidgetSpace::World)
	{
		return;
	}
	// The page as it was last painted (drawn into the target now when it is out of date).
	UTextureRenderTarget2D* Target = Component->GetRenderTarget();
	UMaterialInstanceDynamic* Material = Component->GetMaterialInstance();
	if (Target == nullptr || Material == nullptr)
	{
		return;
	}
	// Set at every draw, because the instance may have just been created with the default
	// parameters, and the target or tint may have changed.
	Material->SetTextureParameterValue(UWidgetComponent::PageTextureParameter(), Target);
	Material->SetVectorParameterValue(UWidgetComponent::TintParameter(), Component->GetTintColorAndOpacity());
	FMeshBatch Batch;
	Batch.Mesh = Mesh;
	Batch.Material = Material;
	for (int32 i = 0; i < Views.Num(); ++i)
	{
		// Bit i stands for view i: a map of 5 draws in views 0 and 2. The views share one batch.
		if ((VisibilityMap & (1u << i)) != 0)
		{
			Collector.AddMesh(i, Batch);
		}
	}
}
