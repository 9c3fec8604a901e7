// Text render components as geometry: glyph quads inside the layout box, facing -X, coloured;
// different letters make different shapes; empty text draws nothing.

#include "Components/TextRenderComponent.h"
#include "PrimitiveSceneProxy.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

namespace
{
	// Area covered by the quads.
	double Area(const FRenderMeshData& Mesh)
	{
		double Total = 0;
		for (int32 t = 0; t + 2 < Mesh.Indices.Num(); t += 3)
		{
			const FVector3f& A = Mesh.Positions[Mesh.Indices[t]];
			const FVector3f& B = Mesh.Positions[Mesh.Indices[t + 1]];
			const FVector3f& C = Mesh.Positions[Mesh.Indices[t + 2]];
			Total += 0.5 * FVector3f::CrossProduct(B - A, C - A).Size();
		}
		return Total;
	}

	UTextRenderComponent* MakeText(const TCHAR* Text)
	{
		UTextRenderComponent* C = NewObject<UTextRenderComponent>(GetTransientPackage());
		C->SetText(FText::FromString(Text));
		C->SetWorldSize(40.f);
		C->SetTextRenderColor(FColor(10, 200, 30));
		return C;
	}
}

TEST(FTextRenderGeometryTest, GlyphsFillTheirCellsFacingMinusX)
{
	UTextRenderComponent* Text = MakeText(TEXT("HI\nWW"));
	const TSharedPtr<const FRenderMeshData> Mesh = Text->BuildTextMesh();
	ASSERT_TRUE(Mesh.IsValid());
	EXPECT_TRUE(Mesh->Validate());
	const FBox Layout = Text->CalcBounds(FTransform::Identity).GetBox();
	const FBox Drawn = Mesh->ComputeBounds();
	EXPECT_TRUE(Layout.ExpandBy(1.0).IsInside(Drawn.Min) && Layout.ExpandBy(1.0).IsInside(Drawn.Max));
	EXPECT_GT(Drawn.GetSize().Z, Layout.GetSize().Z * 0.6); // both lines are drawn
	for (int32 t = 0; t + 2 < Mesh->Indices.Num(); t += 3)
	{
		const FVector3f Face = FVector3f::CrossProduct(Mesh->Positions[Mesh->Indices[t + 1]] - Mesh->Positions[Mesh->Indices[t]],
			Mesh->Positions[Mesh->Indices[t + 2]] - Mesh->Positions[Mesh->Indices[t]]);
		ASSERT_LT(Face.X, 0.f);
	}
	EXPECT_EQ(Mesh->Colors[0], FColor(10, 200, 30));

	// A W covers more of its cell than an I; a space covers nothing.
	const double W = Area(*MakeText(TEXT("W"))->BuildTextMesh());
	const double I = Area(*MakeText(TEXT("I"))->BuildTextMesh());
	EXPECT_GT(W, 1.5 * I);
	EXPECT_FALSE(MakeText(TEXT("   "))->BuildTextMesh().IsValid());
	EXPECT_FALSE(MakeText(TEXT(""))->BuildTextMesh().IsValid());
	// The proxy draws it with the text material's slot.
	FPrimitiveSceneProxy* Proxy = Text->CreateSceneProxy();
	ASSERT_NE(Proxy, nullptr);
	EXPECT_EQ(Proxy->GetNumMaterials(), 1);
	delete Proxy;
}
