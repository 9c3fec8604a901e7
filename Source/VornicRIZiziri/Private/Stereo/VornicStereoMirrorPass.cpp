// The stereo device's copy of the side-by-side eyes to the back buffer: one slice per eye on a
// quad buffer, the first eye only on an ordinary window, with the optional horizontal pre-mirror of
// one eye for beam-splitter rigs and the set-up test pattern.
#include "Rendering/RenderGraph.h"
#include "Stereo/VornicStereoCamera.h"

#include <atomic>

using namespace VornicStereo;

// Parameters of the mirror pass: the texture it reads and the target it writes.
struct FVornicStereoMirrorParameters
{
	FRDGTextureRef Input = nullptr;
	FRenderTargetBindingSlots RenderTargets;
};

namespace
{
	std::atomic<int32> GLastPresentedSlices{0};

	FRDGTextureDesc EyeTextureDesc(FIntPoint Size, EPixelFormat Format)
	{
		const int32 MaxSide = GetMax2DTextureDimension();
		const FIntPoint Clamped(FMath::Min(Size.X, MaxSide), FMath::Min(Size.Y, MaxSide));
		return FRDGTextureDesc::Create2D(Clamped, Format, FClearValueBinding::Black,
			ETextureCreateFlags::RenderTargetable | ETextureCreateFlags::ShaderResource);
	}

	// A new texture of the region's size holding the region of Texture flipped left to right.
	FRDGTextureRef MirrorRegionHorizontally(FRDGBuilder& GraphBuilder, FRDGTextureRef Texture, const FIntRect& Region, EPixelFormat Format)
	{
		const FIntPoint RegionSize(Region.Max.X - Region.Min.X, Region.Max.Y - Region.Min.Y);
		FRDGTextureRef Mirrored = GraphBuilder.CreateTexture(EyeTextureDesc(RegionSize, Format), TEXT("VornicStereoMirrored"));

		FVornicStereoMirrorParameters* Parameters = new FVornicStereoMirrorParameters();
		Parameters->Input = Texture;
		Parameters->RenderTargets[0] = FRenderTargetBinding(Mirrored, ERenderTargetLoadAction::EClear);
		const TSharedPtr<FVornicStereoMirrorParameters> Owned(Parameters);

		GraphBuilder.AddPass(TEXT("VornicStereoMirror"), Parameters, ERDGPassFlags::Raster, [Owned, Mirrored, Texture, Region](FRHICommandList& RHICmdList) {
			const FIntPoint Size = Mirrored->Desc.Extent;
			const FIntPoint TexSize = Texture->Desc.Extent;
			RHICmdList.SetViewport(0.f, 0.f, 0.f, float(Size.X), float(Size.Y), 1.f);
			RHICmdList.SetShaderTexture(Owned->Input);
			const float TexW = float(TexSize.X);
			const float TexH = float(TexSize.Y);
			// A negative horizontal extent reads the region from right to left.
			GetRendererModule().DrawRectangle(RHICmdList, 0.f, 0.f, float(Size.X), float(Size.Y), float(Region.Max.X) / TexW,
				float(Region.Min.Y) / TexH, -float(Region.Max.X - Region.Min.X) / TexW, float(Region.Max.Y - Region.Min.Y) / TexH,
				Size, FIntPoint(1, 1));
		});
		return Mirrored;
	}

	// Coloured field with a white letter L, from which eye order and mirroring can be read.
	FRDGTextureRef MakeTestPattern(FRDGBuilder& GraphBuilder, FIntPoint Size, EPixelFormat Format, const FLinearColor& Field)
	{
		FRDGTextureRef Pattern = GraphBuilder.CreateTexture(EyeTextureDesc(Size, Format), TEXT("VornicStereoTestPattern"));
		const int32 W = Pattern->Desc.Extent.X;
		const int32 H = Pattern->Desc.Extent.Y;
		auto Frac = [](double Fraction, int32 Side) { return static_cast<int32>(Fraction * Side); };
		const FLinearColor White(1.f, 1.f, 1.f, 1.f);
		AddClearRenderTargetPass(GraphBuilder, Pattern, Field);
		AddClearRenderTargetPass(GraphBuilder, Pattern, White, FIntRect(Frac(0.36, W), Frac(0.25, H), Frac(0.45, W), Frac(0.75, H)));
		AddClearRenderTargetPass(GraphBuilder, Pattern, White, FIntRect(Frac(0.36, W), Frac(0.66, H), Frac(0.64, W), Frac(0.75, H)));
		return Pattern;
	}
}

int32 FVornicStereoCamera::GetLastPresentedSlices() const
{
	return GLastPresentedSlices.load();
}

void FVornicStereoCamera::RenderTexture_RenderThread(FRDGBuilder& GraphBuilder, FRDGTexture* BackBuffer, FRDGTexture* SrcTexture, FVector2D WindowSize) const
{
	(void)WindowSize;
	if (!BackBuffer || !SrcTexture)
	{
		return;
	}
	const FIntPoint SrcSize = SrcTexture->Desc.Extent;
	const FIntPoint BackSize = BackBuffer->Desc.Extent;
	const int32 EyeWidth = FMath::Min(SrcSize.X / 2, BackSize.X);
	const int32 EyeHeight = FMath::Min(SrcSize.Y, BackSize.Y);
	if (EyeWidth <= 0 || EyeHeight <= 0)
	{
		return;
	}
	const bool bQuadBuffer = BackBuffer->Desc.IsTextureArray() && BackBuffer->Desc.ArraySize >= 2;
	GLastPresentedSlices.store(BackBuffer->Desc.IsTextureArray() ? int32(BackBuffer->Desc.ArraySize) : 1);

	const bool bMirrorEye[2] = {
		GMirrorDoneByViewer && GMirroredPanel == EVornicStereoMirroredPanel::Left,
		GMirrorDoneByViewer && GMirroredPanel == EVornicStereoMirroredPanel::Right,
	};
	const int32 NumEyes = bQuadBuffer ? 2 : 1;
	const EPixelFormat Format = BackBuffer->Desc.Format;
	for (int32 Eye = 0; Eye < NumEyes; ++Eye)
	{
		FRDGTextureRef Source = SrcTexture;
		// The second eye starts at the middle of the source, also when the back buffer is narrower
		// than one eye (then only the top-left part of each eye is shown): an offset of one
		// back-buffer width would put part of the first eye into the second slice.
		FIntPoint SourcePosition(Eye * (SrcSize.X / 2), 0);
		if (GShowTestPattern)
		{
			const FLinearColor Field = !bQuadBuffer ? FLinearColor(0.f, 0.f, 0.8f, 1.f)
				: (Eye == 0 ? FLinearColor(1.f, 0.f, 0.f, 1.f) : FLinearColor(0.f, 0.7f, 0.f, 1.f));
			Source = MakeTestPattern(GraphBuilder, FIntPoint(EyeWidth, EyeHeight), Format, Field);
			SourcePosition = FIntPoint(0, 0);
		}
		if (bMirrorEye[Eye])
		{
			const FIntRect Region(SourcePosition, SourcePosition + FIntPoint(EyeWidth, EyeHeight));
			Source = MirrorRegionHorizontally(GraphBuilder, Source, Region, Format);
			SourcePosition = FIntPoint(0, 0);
		}
		FRHICopyTextureInfo Copy;
		Copy.Size = FIntVector(EyeWidth, EyeHeight, 1);
		Copy.SourcePosition = FIntVector(SourcePosition.X, SourcePosition.Y, 0);
		Copy.DestPosition = FIntVector(0, 0, 0);
		Copy.DestSliceIndex = bQuadBuffer ? uint32(Eye) : 0u;
		AddCopyTexturePass(GraphBuilder, Source, BackBuffer, Copy);
	}
}
