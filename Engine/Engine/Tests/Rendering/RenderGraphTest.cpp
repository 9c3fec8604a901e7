// The headless render graph: bounded textures, clipped copies and clears, and the point-sampled
// full-screen rectangle.
#include "Rendering/RenderGraph.h"

#include <gtest/gtest.h>

namespace
{
	FRDGTextureRef Make(FRDGBuilder& Graph, int32 W, int32 H, uint16 Slices = 1)
	{
		const FRDGTextureDesc Desc = Slices > 1
			? FRDGTextureDesc::Create2DArray(FIntPoint(W, H), PF_A32B32G32R32F, FClearValueBinding::Black, ETextureCreateFlags::RenderTargetable, Slices)
			: FRDGTextureDesc::Create2D(FIntPoint(W, H), PF_A32B32G32R32F, FClearValueBinding::Black, ETextureCreateFlags::RenderTargetable);
		return Graph.CreateTexture(Desc, TEXT("T"));
	}

	struct FRectParameters
	{
		FRenderTargetBindingSlots RenderTargets;
	};
}

TEST(RenderGraph, TexturesAreBoundedAndPixelAccessIsChecked)
{
	FRDGBuilder Graph;
	FRDGTextureRef Huge = Make(Graph, 100000, 100000, 4);
	EXPECT_LE(Huge->Desc.Extent.X, GetMax2DTextureDimension());
	EXPECT_EQ(Huge->Desc.Extent, FIntPoint(0, 0));
	FRDGTextureRef Negative = Make(Graph, -5, 3);
	EXPECT_EQ(Negative->Desc.Extent.X, 0);

	FRDGTextureRef T = Make(Graph, 2, 2, 2);
	EXPECT_EQ(T->GetPixel(1, 1, 1), FLinearColor(0.f, 0.f, 0.f, 1.f));
	T->SetPixel(5, 0, FLinearColor(1.f, 1.f, 1.f, 1.f));
	T->SetPixel(0, 0, FLinearColor(1.f, 1.f, 1.f, 1.f), 2);
	EXPECT_EQ(T->GetPixel(-1, 0), FLinearColor(0.f, 0.f, 0.f, 0.f));
	EXPECT_EQ(T->GetPixel(0, 0, 2), FLinearColor(0.f, 0.f, 0.f, 0.f));
}

TEST(RenderGraph, PassesRunInOrderOnExecuteAndCopiesAreClipped)
{
	FRDGBuilder Graph;
	FRDGTextureRef Src = Make(Graph, 4, 4);
	FRDGTextureRef Dst = Make(Graph, 3, 3, 2);
	const FLinearColor Red(1.f, 0.f, 0.f, 1.f);
	const FLinearColor Blue(0.f, 0.f, 1.f, 1.f);
	AddClearRenderTargetPass(Graph, Src, Red);
	AddClearRenderTargetPass(Graph, Src, Blue, FIntRect(2, 2, 10, 10));
	FRHICopyTextureInfo Copy;
	Copy.Size = FIntVector(4, 4, 1);
	Copy.SourcePosition = FIntVector(1, 1, 0);
	Copy.DestPosition = FIntVector(0, 0, 0);
	Copy.DestSliceIndex = 1;
	AddCopyTexturePass(Graph, Src, Dst, Copy);
	EXPECT_EQ(Src->GetPixel(0, 0), FLinearColor(0.f, 0.f, 0.f, 1.f));
	EXPECT_EQ(Graph.GetPassNames().Num(), 3);
	Graph.Execute();
	EXPECT_TRUE(Graph.GetPassNames().IsEmpty());
	EXPECT_EQ(Dst->GetPixel(0, 0, 1), Red);
	EXPECT_EQ(Dst->GetPixel(1, 1, 1), Blue);
	EXPECT_EQ(Dst->GetPixel(2, 2, 1), Blue);
	// Beyond the source (x 4) nothing is written; slice 0 is untouched.
	EXPECT_EQ(Dst->GetPixel(0, 0, 0), FLinearColor(0.f, 0.f, 0.f, 1.f));
}

TEST(RenderGraph, RectangleSamplesPointsAndClearsItsTargetFirst)
{
	FRDGBuilder Graph;
	FRDGTextureRef Src = Make(Graph, 4, 2);
	for (int32 X = 0; X < 4; ++X)
	{
		Src->SetPixel(X, 0, FLinearColor(float(X), 0.f, 0.f, 1.f));
		Src->SetPixel(X, 1, FLinearColor(float(X), 1.f, 0.f, 1.f));
	}
	FRDGTextureRef Dst = Make(Graph, 8, 2);
	Dst->SetPixel(7, 1, FLinearColor(9.f, 9.f, 9.f, 1.f));
	FRectParameters* Parameters = new FRectParameters();
	Parameters->RenderTargets[0] = FRenderTargetBinding(Dst, ERenderTargetLoadAction::EClear);
	const TSharedPtr<FRectParameters> Owned(Parameters);
	// Stretch the source's right half to 6 of the 8 target columns; the last two stay cleared.
	Graph.AddPass(TEXT("Rect"), Parameters, ERDGPassFlags::Raster, [Owned, Src](FRHICommandList& Cmd) {
		Cmd.SetViewport(0.f, 0.f, 0.f, 8.f, 2.f, 1.f);
		Cmd.SetShaderTexture(Src);
		GetRendererModule().DrawRectangle(Cmd, 0.f, 0.f, 6.f, 2.f, 2.f, 0.f, 2.f, 2.f, FIntPoint(8, 2), FIntPoint(4, 2));
	});
	Graph.Execute();
	const float Expected[6] = {2.f, 2.f, 2.f, 3.f, 3.f, 3.f};
	for (int32 X = 0; X < 6; ++X)
	{
		EXPECT_EQ(Dst->GetPixel(X, 0).R, Expected[X]) << X;
		EXPECT_EQ(Dst->GetPixel(X, 1).G, 1.f) << X;
	}
	EXPECT_EQ(Dst->GetPixel(7, 1), FLinearColor(0.f, 0.f, 0.f, 1.f));
}
