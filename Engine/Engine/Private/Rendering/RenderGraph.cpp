// The headless render graph: pixel buffers, ordered passes and the software full-screen rectangle.
#include "Rendering/RenderGraph.h"

#include <cmath>

DEFINE_LOG_CATEGORY_STATIC(LogRenderGraph, Log, All);

const FClearValueBinding FClearValueBinding::Black = FClearValueBinding(FLinearColor(0.f, 0.f, 0.f, 1.f));

namespace
{
	// Guards the pixel allocation of one texture (sides are clamped to the dimension limit as well):
	// 32 M pixels, 512 MB of float colour. A larger request gives an empty texture.
	constexpr int64 MaxTexturePixels = int64(32) * 1024 * 1024;
}

int32 GetMax2DTextureDimension()
{
	return 16384;
}

FRDGTextureDesc FRDGTextureDesc::Create2D(FIntPoint Extent, EPixelFormat Format, FClearValueBinding ClearValue, ETextureCreateFlags Flags,
	uint8 NumMips, uint8 NumSamples)
{
	FRDGTextureDesc Desc;
	Desc.Extent = Extent;
	Desc.Format = Format;
	Desc.ClearValue = ClearValue;
	Desc.Flags = Flags;
	Desc.NumMips = NumMips;
	Desc.NumSamples = NumSamples;
	return Desc;
}

FRDGTextureDesc FRDGTextureDesc::Create2DArray(FIntPoint Extent, EPixelFormat Format, FClearValueBinding ClearValue, ETextureCreateFlags Flags,
	uint16 ArraySize, uint8 NumMips, uint8 NumSamples)
{
	FRDGTextureDesc Desc = Create2D(Extent, Format, ClearValue, Flags, NumMips, NumSamples);
	Desc.Dimension = ETextureDimension::Texture2DArray;
	Desc.ArraySize = ArraySize;
	return Desc;
}

namespace
{
	FRDGTextureDesc Sanitised(FRDGTextureDesc Desc)
	{
		const int32 MaxSide = GetMax2DTextureDimension();
		Desc.Extent.X = FMath::Clamp(Desc.Extent.X, 0, MaxSide);
		Desc.Extent.Y = FMath::Clamp(Desc.Extent.Y, 0, MaxSide);
		if (Desc.ArraySize < 1)
		{
			Desc.ArraySize = 1;
		}
		const int64 Pixels = int64(Desc.Extent.X) * Desc.Extent.Y * Desc.ArraySize;
		if (Pixels > MaxTexturePixels)
		{
			UE_LOG(LogRenderGraph, Warning, TEXT("Texture of %d x %d x %d refused: too large for the software renderer"), Desc.Extent.X,
				Desc.Extent.Y, int32(Desc.ArraySize));
			Desc.Extent = FIntPoint(0, 0);
		}
		return Desc;
	}
}

FRDGTexture::FRDGTexture(const TCHAR* InName, const FRDGTextureDesc& InDesc)
	: Name(InName ? InName : TEXT(""))
	, Desc(Sanitised(InDesc))
{
	const int64 Count = int64(Desc.Extent.X) * Desc.Extent.Y * Desc.ArraySize;
	Pixels.Init(Desc.ClearValue.Color, static_cast<int32>(Count));
}

FLinearColor FRDGTexture::GetPixel(int32 X, int32 Y, int32 Slice) const
{
	if (X < 0 || Y < 0 || Slice < 0 || X >= Desc.Extent.X || Y >= Desc.Extent.Y || Slice >= Desc.ArraySize)
	{
		return FLinearColor(0.f, 0.f, 0.f, 0.f);
	}
	return Pixels[(int64(Slice) * Desc.Extent.Y + Y) * Desc.Extent.X + X];
}

void FRDGTexture::SetPixel(int32 X, int32 Y, const FLinearColor& Color, int32 Slice)
{
	if (X < 0 || Y < 0 || Slice < 0 || X >= Desc.Extent.X || Y >= Desc.Extent.Y || Slice >= Desc.ArraySize)
	{
		return;
	}
	Pixels[(int64(Slice) * Desc.Extent.Y + Y) * Desc.Extent.X + X] = Color;
}

void FRDGTexture::Fill(const FIntRect& Rect, const FLinearColor& Color, int32 Slice)
{
	const int32 X0 = FMath::Max(Rect.Min.X, 0);
	const int32 Y0 = FMath::Max(Rect.Min.Y, 0);
	const int32 X1 = FMath::Min(Rect.Max.X, Desc.Extent.X);
	const int32 Y1 = FMath::Min(Rect.Max.Y, Desc.Extent.Y);
	for (int32 Y = Y0; Y < Y1; ++Y)
	{
		for (int32 X = X0; X < X1; ++X)
		{
			SetPixel(X, Y, Color, Slice);
		}
	}
}

void FRHICommandList::SetViewport(float MinX, float MinY, float MinZ, float MaxX, float MaxY, float MaxZ)
{
	(void)MinZ;
	(void)MaxZ;
	Viewport = FIntRect(static_cast<int32>(MinX), static_cast<int32>(MinY), static_cast<int32>(MaxX), static_cast<int32>(MaxY));
}

void IRendererModule::DrawRectangle(FRHICommandList& RHICmdList, float X, float Y, float SizeX, float SizeY, float U, float V, float SizeU,
	float SizeV, FIntPoint TargetSize, FIntPoint TextureSize) const
{
	FRDGTextureRef Target = RHICmdList.GetRenderTarget();
	FRDGTextureRef Input = RHICmdList.GetShaderTexture();
	if (!Target || !Input || SizeX <= 0.f || SizeY <= 0.f || TextureSize.X <= 0 || TextureSize.Y <= 0)
	{
		return;
	}
	(void)TargetSize;
	const FIntRect& View = RHICmdList.GetViewport();
	const int32 InW = Input->Desc.Extent.X;
	const int32 InH = Input->Desc.Extent.Y;
	const int32 X0 = FMath::Max(static_cast<int32>(std::floor(X)), FMath::Max(View.Min.X, 0));
	const int32 Y0 = FMath::Max(static_cast<int32>(std::floor(Y)), FMath::Max(View.Min.Y, 0));
	const int32 X1 = FMath::Min(static_cast<int32>(std::ceil(X + SizeX)), FMath::Min(View.Max.X, Target->Desc.Extent.X));
	const int32 Y1 = FMath::Min(static_cast<int32>(std::ceil(Y + SizeY)), FMath::Min(View.Max.Y, Target->Desc.Extent.Y));
	for (int32 PY = Y0; PY < Y1; ++PY)
	{
		// Texture coordinate of the pixel centre, normalised, then point sampled with clamping.
		const double TV = (double(V) + (double(PY) + 0.5 - Y) / SizeY * SizeV) / TextureSize.Y;
		const int32 SY = FMath::Clamp(static_cast<int32>(std::floor(TV * InH)), 0, InH - 1);
		for (int32 PX = X0; PX < X1; ++PX)
		{
			const double TU = (double(U) + (double(PX) + 0.5 - X) / SizeX * SizeU) / TextureSize.X;
			const int32 SX = FMath::Clamp(static_cast<int32>(std::floor(TU * InW)), 0, InW - 1);
			Target->SetPixel(PX, PY, Input->GetPixel(SX, SY));
		}
	}
}

const IRendererModule& GetRendererModule()
{
	static const IRendererModule Module;
	return Module;
}

FRDGTextureRef FRDGBuilder::CreateTexture(const FRDGTextureDesc& Desc, const TCHAR* Name)
{
	Textures.Add(TUniquePtr<FRDGTexture>(new FRDGTexture(Name, Desc)));
	return Textures.Last().Get();
}

void FRDGBuilder::AddPassInternal(const TCHAR* Name, ERDGPassFlags Flags, const FRenderTargetBindingSlots& Targets, TFunction<void(FRHICommandList&)> Run)
{
	Passes.Add(FPass{FString(Name ? Name : TEXT("")), Flags, Targets, MoveTemp(Run)});
}

void FRDGBuilder::Execute()
{
	TArray<FPass> ToRun = MoveTemp(Passes);
	Passes.Empty();
	for (FPass& Pass : ToRun)
	{
		FRHICommandList CmdList;
		if (Pass.Flags == ERDGPassFlags::Raster)
		{
			for (const FRenderTargetBinding& Binding : Pass.Targets.Output)
			{
				if (Binding.Texture && Binding.LoadAction == ERenderTargetLoadAction::EClear)
				{
					for (int32 Slice = 0; Slice < Binding.Texture->Desc.ArraySize; ++Slice)
					{
						Binding.Texture->Fill(FIntRect(FIntPoint(0, 0), Binding.Texture->Desc.Extent), Binding.Texture->Desc.ClearValue.Color, Slice);
					}
				}
			}
			CmdList.SetRenderTarget(Pass.Targets.Output[0].Texture);
		}
		if (Pass.Run)
		{
			Pass.Run(CmdList);
		}
	}
}

TArray<FString> FRDGBuilder::GetPassNames() const
{
	TArray<FString> Names;
	for (const FPass& Pass : Passes)
	{
		Names.Add(Pass.Name);
	}
	return Names;
}

void AddCopyTexturePass(FRDGBuilder& GraphBuilder, FRDGTextureRef Source, FRDGTextureRef Dest, const FRHICopyTextureInfo& CopyInfo)
{
	if (!Source || !Dest)
	{
		return;
	}
	GraphBuilder.AddPass(TEXT("CopyTexture"), ERDGPassFlags::Copy,
		[Source, Dest, CopyInfo](FRHICommandList&) {
			for (uint32 S = 0; S < CopyInfo.NumSlices; ++S)
			{
				const int32 SrcSlice = static_cast<int32>(CopyInfo.SourceSliceIndex + S);
				const int32 DstSlice = static_cast<int32>(CopyInfo.DestSliceIndex + S);
				for (int32 Y = 0; Y < CopyInfo.Size.Y; ++Y)
				{
					for (int32 X = 0; X < CopyInfo.Size.X; ++X)
					{
						const int32 SX = CopyInfo.SourcePosition.X + X;
						const int32 SY = CopyInfo.SourcePosition.Y + Y;
						if (SX < 0 || SY < 0 || SX >= Source->Desc.Extent.X || SY >= Source->Desc.Extent.Y || SrcSlice >= Source->Desc.ArraySize)
						{
							continue;
						}
						Dest->SetPixel(CopyInfo.DestPosition.X + X, CopyInfo.DestPosition.Y + Y, Source->GetPixel(SX, SY, SrcSlice), DstSlice);
					}
				}
			}
		});
}

void AddClearRenderTargetPass(FRDGBuilder& GraphBuilder, FRDGTextureRef Texture, const FLinearColor& Color, const FIntRect& Rect)
{
	if (!Texture)
	{
		return;
	}
	GraphBuilder.AddPass(TEXT("ClearRenderTarget"), ERDGPassFlags::Copy,
		[Texture, Color, Rect](FRHICommandList&) {
			for (int32 Slice = 0; Slice < Texture->Desc.ArraySize; ++Slice)
			{
				Texture->Fill(Rect, Color, Slice);
			}
		});
}

void AddClearRenderTargetPass(FRDGBuilder& GraphBuilder, FRDGTextureRef Texture, const FLinearColor& Color)
{
	if (Texture)
	{
		AddClearRenderTargetPass(GraphBuilder, Texture, Color, FIntRect(FIntPoint(0, 0), Texture->Desc.Extent));
	}
}
