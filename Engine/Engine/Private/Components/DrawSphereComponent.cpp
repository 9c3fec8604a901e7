/*
 * Draws a sphere as three circles, one in each coordinate plane, made of thin triangle bands.
 * CreateSceneProxy gets the mesh from BuildOutlineMesh, which adds two crossed bands per circle
 * through AddBand, and pairs it with one shared outline material. A radius that is not finite or
 * not above zero gives no mesh and therefore no proxy.
 */
#include "Components/DrawSphereComponent.h"

#include "Materials/Material.h"
#include "PrimitiveSceneProxy.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"

namespace
{
	constexpr int32 OutlineSegments = 48;

	// A closed band of quads between the rings Inner and Outer (same length).
	void AddBand(FRenderMeshData& Mesh, const TArray<FVector3f>& Inner, const TArray<FVector3f>& Outer, TFunctionRef<FVector3f(int32)> Normal, const FColor& Color)
	{
		const int32 N = Inner.Num();
		const uint32 Base = uint32(Mesh.Positions.Num());
		for (int32 I = 0; I < N; ++I)
		{
			Mesh.Positions.Append({Inner[I], Outer[I]});
			const FVector3f Face = Normal(I);
			Mesh.Normals.Append({Face, Face});
			Mesh.Colors.Append({Color, Color});
		}
		for (int32 I = 0; I < N; ++I)
		{
			const uint32 A = Base + uint32(2 * I);
			// The modulo closes the ring: with 48 points, I = 47 takes point 0 as its neighbour.
			const uint32 B = Base + uint32(2 * ((I + 1) % N));
			Mesh.Indices.Append({A, A + 1, B, B, A + 1, B + 1});
		}
	}

	// Lines look the same from every side and in every light: unlit, two-sided, white times the
	// vertex colour.
	UMaterial* OutlineMaterial()
	{
		static UMaterial* Material = nullptr;
		if (Material == nullptr || !IsValid(Material))
		{
			Material = NewObject<UMaterial>(GetTransientPackage(), UMaterial::StaticClass(), FName(TEXT("ShapeOutlineMaterial")));
			Material->ShadingModel = MSM_Unlit;
			Material->TwoSided = true;
			Material->SetVectorParameterDefault(FName(TEXT("BaseColor")), FLinearColor::White);
			// The static pointer alone does not keep the object alive; rooting it stops garbage
			// collection from taking it.
			Material->AddToRoot();
		}
		return Material;
	}
}

TSharedPtr<const FRenderMeshData> UDrawSphereComponent::BuildOutlineMesh() const
{
	const float Radius = SphereRadius;
	if (!FMath::IsFinite(Radius) || Radius <= 0.f)
	{
		return nullptr;
	}
	const float Thickness = GetLineThickness() > 0.f ? GetLineThickness() : Radius * 0.02f;
	// A radius of 100 with no thickness set gives a thickness of 2 and a Half of 1, so the flat
	// band runs from 99 to 101. The cap at Radius keeps the inner ring at half the radius or more.
	const float Half = FMath::Min(Thickness, Radius) * 0.5f;
	TSharedPtr<FRenderMeshData> Mesh = MakeShared<FRenderMeshData>();
	const FVector3f Axes[3][3] = {
		{FVector3f(1, 0, 0), FVector3f(0, 1, 0), FVector3f(0, 0, 1)},
		{FVector3f(1, 0, 0), FVector3f(0, 0, 1), FVector3f(0, 1, 0)},
		{FVector3f(0, 1, 0), FVector3f(0, 0, 1), FVector3f(1, 0, 0)},
	};
	for (const auto& Plane : Axes)
	{
		const FVector3f& U = Plane[0];
		const FVector3f& V = Plane[1];
		const FVector3f& W = Plane[2];
		TArray<FVector3f> Radial;
		for (int32 I = 0; I < OutlineSegments; ++I)
		{
			const float Angle = 2.f * float(UE_PI) * float(I) / float(OutlineSegments);
			Radial.Add(U * FMath::Cos(Angle) + V * FMath::Sin(Angle));
		}
		// In the plane: seen when the circle faces the viewer.
		TArray<FVector3f> Inner, Outer;
		for (const FVector3f& R : Radial)
		{
			Inner.Add(R * (Radius - Half));
			Outer.Add(R * (Radius + Half));
		}
		AddBand(*Mesh, Inner, Outer, [&W](int32) { return W; }, ShapeColor);
		// Across the plane: seen as a line when the circle is edge-on.
		Inner.Reset();
		Outer.Reset();
		for (const FVector3f& R : Radial)
		{
			Inner.Add(R * Radius - W * Half);
			Outer.Add(R * Radius + W * Half);
		}
		// These normals point outward from the centre, as this band lies on the sphere's surface
		// like a hoop.
		AddBand(*Mesh, Inner, Outer, [&Radial](int32 I) { return Radial[I]; }, ShapeColor);
	}
	return Mesh;
}

FPrimitiveSceneProxy* UDrawSphereComponent::CreateSceneProxy()
{
	TSharedPtr<const FRenderMeshData> Mesh = BuildOutlineMesh();
	if (!Mesh.IsValid())
	{
		return nullptr;
	}
	FPrimitiveSceneProxy* Proxy = new FPrimitiveSceneProxy(this);
	Proxy->SetMeshData(Mesh);
	Proxy->SetMaterials({OutlineMaterial()});
	return Proxy;
}
