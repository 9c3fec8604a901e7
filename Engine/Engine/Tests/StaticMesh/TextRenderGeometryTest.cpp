// Text render components as geometry: glyph quads inside the layout box, facing +X and reading left
// to right from there, unmirrored, coloured; different letters make different shapes; empty text draws
// nothing.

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

	// Bounds of the quads that lie above the height given, in the component's space.
	FBox BoundsOfQuadsAbove(const FRenderMeshData& Mesh, float Height)
	{
		FBox Box(ForceInit);
		for (int32 q = 0; q + 3 < Mesh.Positions.Num(); q += 4)
		{
			if (Mesh.Positions[q].Z > Height && Mesh.Positions[q + 2].Z > Height)
			{
				Box += FVector(Mesh.Positions[q]);
				Box += FVector(Mesh.Positions[q + 2]);
			}
		}
		return Box;
	}
}

TEST(FTextRenderGeometryTest, GlyphsFillTheirCellsFacingPlusX)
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
		ASSERT_GT(Face.X, 0.f);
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

// Seen from +X (looking along -X, +Y on the viewer's left) lines read left to right and glyphs are not
// mirrored, whatever the alignment.
TEST(FTextRenderGeometryTest, TextReadsLeftToRightFromPlusX)
{
	for (const EHorizTextAligment Alignment : {EHTA_Left, EHTA_Center, EHTA_Right})
	{
		// The first of two columns is the viewer's left one: the larger Y.
		UTextRenderComponent* Text = MakeText(TEXT("W "));
		Text->SetHorizontalAlignment(Alignment);
		const FBox Layout = Text->CalcBounds(FTransform::Identity).GetBox();
		const FBox Drawn = Text->BuildTextMesh()->ComputeBounds();
		EXPECT_GT(Drawn.Min.Y, Layout.GetCenter().Y - 1.0) << int32(Alignment);
		// An L's stem is at its left and its foot runs right: the top of the glyph lies at the larger Y.
		UTextRenderComponent* L = MakeText(TEXT("L"));
		L->SetHorizontalAlignment(Alignment);
		const TSharedPtr<const FRenderMeshData> Mesh = L->BuildTextMesh();
		const FBox Glyph = Mesh->ComputeBounds();
		const float Middle = float(Glyph.GetCenter().Z);
		const FBox Stem = BoundsOfQuadsAbove(*Mesh, Middle);
		ASSERT_TRUE(Stem.IsValid);
		EXPECT_GT(Stem.Min.Y, Glyph.GetCenter().Y) << int32(Alignment);
	}
	// Left-aligned text starts at the origin and runs to the viewer's right; right-aligned text ends there.
	UTextRenderComponent* Text = MakeText(TEXT("abc"));
	EXPECT_NEAR(Text->CalcBounds(FTransform::Identity).GetBox().Max.Y, 0.0, 1e-6);
	EXPECT_LT(Text->CalcBounds(FTransform::Identity).GetBox().Min.Y, -1.0);
	Text->SetHorizontalAlignment(EHTA_Right);
	EXPECT_NEAR(Text->CalcBounds(FTransform::Identity).GetBox().Min.Y, 0.0, 1e-6);
}
