// The render graph: resources from the pools on the device, ordered passes, processor pixel access.
#include "Rendering/RenderGraph.h"

#include "HAL/CriticalSection.h"
#include "Misc/ScopeLock.h"

#include <cmath>

DEFINE_LOG_CATEGORY_STATIC(LogRenderGraph, Log, All);

namespace
{
	// Guards one texture's size (sides are clamped to the dimension limit as well): 32 M pixels. A
	// larger request gives a texture of no size.
	constexpr int64 MaxTexturePixels = int64(32) * 1024 * 1024;
	// A buffer of more than 1 GB is refused.
	constexpr uint64 MaxBufferBytes = uint64(1) << 30;
	// Pooled resources not used again within this many graphs are freed.
	constexpr int32 PoolKeepGraphs = 8;

	struct FPooledTexture
	{
		FRDGTextureDesc Desc;
		FTextureRHIRef Texture;
		int32 Age = 0;
	};
	struct FPooledBufferEntry
	{
		FRDGBufferDesc Desc;
		FBufferRHIRef Buffer;
		int32 Age = 0;
	};
	struct FPools
	{
		FCriticalSection Lock;
		TArray<FPooledTexture> Textures;
		TArray<FPooledBufferEntry> Buffers;
		// The device the pooled resources were made on.
		FDynamicRHI* Device = nullptr;
	};

	FPools& Pools()
	{
		static FPools Instance;
		return Instance;
	}

	void ForgetOtherDevice(FPools& P)
	{
		if (P.Device != GDynamicRHI)
		{
			P.Textures.Reset();
			P.Buffers.Reset();
			P.Device = GDynamicRHI;
		}
	}

	FTextureRHIRef TakeTexture(const FRDGTextureDesc& Desc, const TCHAR* Name, bool& bOutNew)
	{
		bOutNew = false;
		FPools& P = Pools();
		{
			FScopeLock ScopeLock(&P.Lock);
			ForgetOtherDevice(P);
			for (int32 i = 0; i < P.Textures.Num(); ++i)
			{
				if (P.Textures[i].Desc == Desc)
				{
					FTextureRHIRef Texture = P.Textures[i].Texture;
					P.Textures.RemoveAtSwap(i);
					return Texture;
				}
			}
		}
		bOutNew = true;
		return GDynamicRHI ? GDynamicRHI->CreateTexture(Desc.ToCreateDesc(Name)) : FTextureRHIRef();
	}

	FBufferRHIRef TakeBuffer(const FRDGBufferDesc& Desc, const TCHAR* Name)
	{
		FPools& P = Pools();
		{
			FScopeLock ScopeLock(&P.Lock);
			ForgetOtherDevice(P);
			for (int32 i = 0; i < P.Buffers.Num(); ++i)
			{
				if (P.Buffers[i].Desc == Desc)
				{
					FBufferRHIRef Buffer = P.Buffers[i].Buffer;
					P.Buffers.RemoveAtSwap(i);
					return Buffer;
				}
			}
		}
		if (!GDynamicRHI)
		{
			return FBufferRHIRef();
		}
		FRHIResourceCreateInfo Info(Name);
		return GDynamicRHI->CreateBuffer(uint32(Desc.GetSize()), Desc.Usage | EBufferUsageFlags::ShaderResource, Desc.BytesPerElement, Info);
	}

	void ReturnToPools(TArray<FPooledTexture>&& Textures, TArray<FPooledBufferEntry>&& Buffers)
	{
		FPools& P = Pools();
		FScopeLock ScopeLock(&P.Lock);
		if (P.Device != GDynamicRHI)
		{
			return;
		}
		for (FPooledTexture& T : P.Textures)
		{
			++T.Age;
		}
		for (FPooledBufferEntry& B : P.Buffers)
		{
			++B.Age;
		}
		P.Textures.RemoveAll([](const FPooledTexture& T) { return T.Age > PoolKeepGraphs; });
		P.Buffers.RemoveAll([](const FPooledBufferEntry& B) { return B.Age > PoolKeepGraphs; });
		P.Textures.Append(MoveTemp(Textures));
		P.Buffers.Append(MoveTemp(Buffers));
	}

	FRDGTextureDesc Sanitised(FRDGTextureDesc Desc)
	{
		const int32 MaxSide = GetMax2DTextureDimension();
		Desc.Extent.X = FMath::Clamp(Desc.Extent.X, 0, MaxSide);
		Desc.Extent.Y = FMath::Clamp(Desc.Extent.Y, 0, MaxSide);
		Desc.ArraySize = FMath::Max<uint16>(Desc.ArraySize, 1);
		Desc.NumMips = FMath::Max<uint8>(Desc.NumMips, 1);
		const int64 Pixels = int64(Desc.Extent.X) * Desc.Extent.Y * Desc.ArraySize;
		if (Pixels > MaxTexturePixels)
		{
			UE_LOG(LogRenderGraph, Warning, TEXT("Texture of %d x %d x %d refused: too large"), Desc.Extent.X, Desc.Extent.Y, int32(Desc.ArraySize));
			Desc.Extent = FIntPoint(0, 0);
		}
		return Desc;
	}

	void WarnNoDevice()
	{
		static bool bWarned = false;
		if (!bWarned)
		{
			bWarned = true;
			UE_LOG(LogRenderGraph, Warning, TEXT("No rendering device: render-graph passes are skipped"));
		}
	}
}

// ---- Descriptions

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

bool FRDGTextureDesc::operator==(const FRDGTextureDesc& Other) const
{
	return Extent == Other.Extent && Format == Other.Format && Flags == Other.Flags && Dimension == Other.Dimension && ArraySize == Other.ArraySize
		&& NumMips == Other.NumMips && NumSamples == Other.NumSamples;
}

FRHITextureCreateDesc FRDGTextureDesc::ToCreateDesc(const TCHAR* Name) const
{
	FRHITextureCreateDesc Desc;
	Desc.Dimension = Dimension;
	Desc.Extent = Extent;
	Desc.ArraySize = ArraySize;
	Desc.NumMips = NumMips;
	Desc.NumSamples = NumSamples;
	Desc.Format = Format;
	Desc.Flags = Flags;
	Desc.ClearValue = ClearValue.Color;
	Desc.DebugName = Name;
	return Desc;
}

FRDGTextureDesc FRDGTextureDesc::FromRHI(const FRHITextureDesc& In)
{
	FRDGTextureDesc Desc;
	Desc.Extent = In.Extent;
	Desc.Format = In.Format;
	Desc.Flags = In.Flags;
	Desc.Dimension = In.Dimension;
	Desc.ArraySize = In.ArraySize;
	Desc.NumMips = In.NumMips;
	Desc.NumSamples = In.NumSamples;
	Desc.ClearValue = FClearValueBinding(In.ClearValue);
	return Desc;
}

FRDGBufferDesc FRDGBufferDesc::CreateBufferDesc(uint32 BytesPerElement, uint32 NumElements)
{
	FRDGBufferDesc Desc;
	Desc.BytesPerElement = FMath::Max(BytesPerElement, 1u);
	Desc.NumElements = FMath::Max(NumElements, 1u);
	Desc.Usage = EBufferUsageFlags::ShaderResource | EBufferUsageFlags::UnorderedAccess;
	return Desc;
}

FRDGBufferDesc FRDGBufferDesc::CreateStructuredDesc(uint32 BytesPerElement, uint32 NumElements)
{
	FRDGBufferDesc Desc = CreateBufferDesc(BytesPerElement, NumElements);
	Desc.Usage |= EBufferUsageFlags::StructuredBuffer;
	return Desc;
}

FRDGBufferDesc FRDGBufferDesc::CreateByteAddressDesc(uint32 NumBytes)
{
	FRDGBufferDesc Desc = CreateBufferDesc(4, FMath::DivideAndRoundUp(FMath::Max(NumBytes, 4u), 4u));
	Desc.Usage |= EBufferUsageFlags::ByteAddressBuffer;
	return Desc;
}

FRDGBufferDesc FRDGBufferDesc::CreateUploadDesc(uint32 BytesPerElement, uint32 NumElements)
{
	FRDGBufferDesc Desc = CreateBufferDesc(BytesPerElement, NumElements);
	Desc.Usage = EBufferUsageFlags::ShaderResource | EBufferUsageFlags::Dynamic;
	return Desc;
}

TRefCountPtr<IPooledRenderTarget> CreateRenderTarget(FRHITexture* Texture, const TCHAR* Name)
{
	if (Texture == nullptr)
	{
		return TRefCountPtr<IPooledRenderTarget>();
	}
	return TRefCountPtr<IPooledRenderTarget>(new IPooledRenderTarget(Texture, FRDGTextureDesc::FromRHI(Texture->GetDesc()), Name));
}

// ---- Textures

FRDGTexture::FRDGTexture(const TCHAR* InName, const FRDGTextureDesc& InDesc) : Name(InName ? InName : TEXT("")), Desc(Sanitised(InDesc)) {}

FRDGTexture::~FRDGTexture() = default;

void FRDGTexture::EnsureCpuCopy() const
{
	if (bCpuValid)
	{
		return;
	}
	const int64 PerSlice = int64(Desc.Extent.X) * Desc.Extent.Y;
	CpuPixels.Init(Desc.ClearValue.Color, int32(PerSlice * Desc.ArraySize));
	bCpuValid = true;
	// A texture no pass has drawn into holds its clear colour.
	if (!Texture || !GDynamicRHI || !bDeviceWritten)
	{
		return;
	}
	TArray<FLinearColor> Slice;
	for (int32 S = 0; S < Desc.ArraySize; ++S)
	{
		if (GDynamicRHI->ReadTexture(Texture, S, Slice) && Slice.Num() == PerSlice)
		{
			std::memcpy(CpuPixels.GetData() + PerSlice * S, Slice.GetData(), size_t(PerSlice) * sizeof(FLinearColor));
		}
	}
}

void FRDGTexture::FlushCpuWrites()
{
	if (!bCpuDirty)
	{
		return;
	}
	bCpuDirty = false;
	if (!Texture || !GDynamicRHI)
	{
		return;
	}
	const int64 PerSlice = int64(Desc.Extent.X) * Desc.Extent.Y;
	TArray<FLinearColor> Slice;
	for (int32 S = 0; S < Desc.ArraySize; ++S)
	{
		Slice.SetNumUninitialized(int32(PerSlice));
		std::memcpy(Slice.GetData(), CpuPixels.GetData() + PerSlice * S, size_t(PerSlice) * sizeof(FLinearColor));
		GDynamicRHI->WriteTexture(Texture, S, Slice);
	}
}

void FRDGTexture::ForgetCpuCopy()
{
	bDeviceWritten = true;
	if (!bCpuDirty && Texture)
	{
		bCpuValid = false;
		CpuPixels.Empty();
	}
}

FLinearColor FRDGTexture::GetPixel(int32 X, int32 Y, int32 Slice) const
{
	if (X < 0 || Y < 0 || Slice < 0 || X >= Desc.Extent.X || Y >= Desc.Extent.Y || Slice >= Desc.ArraySize)
	{
		return FLinearColor(0.f, 0.f, 0.f, 0.f);
	}
	EnsureCpuCopy();
	return CpuPixels[int32((int64(Slice) * Desc.Extent.Y + Y) * Desc.Extent.X + X)];
}

void FRDGTexture::SetPixel(int32 X, int32 Y, const FLinearColor& Color, int32 Slice)
{
	if (X < 0 || Y < 0 || Slice < 0 || X >= Desc.Extent.X || Y >= Desc.Extent.Y || Slice >= Desc.ArraySize)
	{
		return;
	}
	EnsureCpuCopy();
	CpuPixels[int32((int64(Slice) * Desc.Extent.Y + Y) * Desc.Extent.X + X)] = Color;
	bCpuDirty = true;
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

// ---- Views

FRHIShaderResourceView* FRDGTextureSRV::GetRHI() const
{
	if (!View && GDynamicRHI && Desc.Texture && Desc.Texture->GetRHI())
	{
		FRHIShaderResourceView::FDesc ViewDesc;
		ViewDesc.Texture = Desc.Texture->GetRHI();
		ViewDesc.Format = Desc.Format;
		ViewDesc.MipLevel = Desc.MipLevel;
		ViewDesc.NumMipLevels = Desc.NumMipLevels;
		ViewDesc.bSRGBDecodeOff = Desc.SRGBOverride == SRGBO_ForceDisable;
		ViewDesc.bStencil = Desc.Format == PF_X24_G8;
		View = GDynamicRHI->CreateShaderResourceView(ViewDesc);
	}
	return View.GetReference();
}

FRHIUnorderedAccessView* FRDGTextureUAV::GetRHI() const
{
	if (!View && GDynamicRHI && Texture && Texture->GetRHI())
	{
		FRHIUnorderedAccessView::FDesc ViewDesc;
		ViewDesc.Texture = Texture->GetRHI();
		ViewDesc.Format = Texture->Desc.Format;
		ViewDesc.MipLevel = MipLevel;
		View = GDynamicRHI->CreateUnorderedAccessView(ViewDesc);
	}
	return View.GetReference();
}

FRHIShaderResourceView* FRDGBufferSRV::GetRHI() const
{
	if (!View && GDynamicRHI && Desc.Buffer && Desc.Buffer->GetRHI())
	{
		FRHIShaderResourceView::FDesc ViewDesc;
		ViewDesc.Buffer = Desc.Buffer->GetRHI();
		ViewDesc.Format = Desc.Format;
		View = GDynamicRHI->CreateShaderResourceView(ViewDesc);
	}
	return View.GetReference();
}

FRHIUnorderedAccessView* FRDGBufferUAV::GetRHI() const
{
	if (!View && GDynamicRHI && Desc.Buffer && Desc.Buffer->GetRHI())
	{
		FRHIUnorderedAccessView::FDesc ViewDesc;
		ViewDesc.Buffer = Desc.Buffer->GetRHI();
		ViewDesc.Format = Desc.Format;
		View = GDynamicRHI->CreateUnorderedAccessView(ViewDesc);
	}
	return View.GetReference();
}

bool FRDGBuffer::ReadBack(TArray<uint8>& OutBytes) const
{
	OutBytes.Reset();
	if (!Buffer || !GDynamicRHI)
	{
		return false;
	}
	OutBytes.SetNumUninitialized(int32(GetSize()));
	return GDynamicRHI->ReadBuffer(Buffer, 0, GetSize(), OutBytes.GetData());
}

// ---- The rectangle draw

void IRendererModule::DrawRectangle(FRHICommandList& RHICmdList, float X, float Y, float SizeX, float SizeY, float U, float V, float SizeU,
	float SizeV, FIntPoint TargetSize, FIntPoint TextureSize) const
{
	(void)TargetSize;
	FRDGTextureRef Input = RHICmdList.GetShaderTexture();
	if (!GDynamicRHI || !Input || !Input->GetRHI() || SizeX <= 0.f || SizeY <= 0.f || TextureSize.X <= 0 || TextureSize.Y <= 0)
	{
		return;
	}
	GDynamicRHI->DrawTextureRectangle(Input->GetRHI(), RHICmdList.GetViewport(), X, Y, SizeX, SizeY, U, V, SizeU, SizeV, TextureSize);
}

const IRendererModule& GetRendererModule()
{
	static const IRendererModule Module;
	return Module;
}

// ---- The builder

FRDGBuilder::FRDGBuilder() : RHICmdList(FRHICommandListExecutor::GetImmediateCommandList()) {}

FRDGBuilder::FRDGBuilder(FRHICommandListImmediate& InRHICmdList, FRDGEventName InName, ERDGBuilderFlags InFlags) : RHICmdList(InRHICmdList)
{
	(void)InName;
	(void)InFlags;
}

FRDGBuilder::~FRDGBuilder()
{
	ReleaseResources();
}

FRDGTextureRef FRDGBuilder::CreateTexture(const FRDGTextureDesc& Desc, const TCHAR* Name)
{
	FRDGTexture* Texture = new FRDGTexture(Name, Desc);
	Textures.Add(TUniquePtr<FRDGTexture>(Texture));
	if (Texture->Desc.Extent.X > 0 && Texture->Desc.Extent.Y > 0)
	{
		bool bNew = false;
		Texture->Texture = TakeTexture(Texture->Desc, Name, bNew);
		// Every texture the graph hands out starts with its clear colour.
		if (!bNew && Texture->Texture && GDynamicRHI)
		{
			GDynamicRHI->ClearTexture(Texture->Texture, Texture->Desc.ClearValue.Color, nullptr);
		}
	}
	return Texture;
}

FRDGBufferRef FRDGBuilder::CreateBuffer(const FRDGBufferDesc& Desc, const TCHAR* Name)
{
	FRDGBuffer* Buffer = new FRDGBuffer(Name, Desc);
	Buffers.Add(TUniquePtr<FRDGBuffer>(Buffer));
	if (Desc.GetSize() > MaxBufferBytes)
	{
		UE_LOG(LogRenderGraph, Warning, TEXT("Buffer %s of %llu bytes refused: too large"), Name ? Name : TEXT(""), (unsigned long long)Desc.GetSize());
		return Buffer;
	}
	Buffer->Buffer = TakeBuffer(Desc, Name);
	return Buffer;
}

FRDGTextureRef FRDGBuilder::RegisterExternalTexture(const TRefCountPtr<IPooledRenderTarget>& External, const TCHAR* Name)
{
	if (!External || !External->GetRHI())
	{
		return nullptr;
	}
	for (const TUniquePtr<FRDGTexture>& Existing : Textures)
	{
		if (Existing->Texture.GetReference() == External->GetRHI())
		{
			return Existing.Get();
		}
	}
	FRDGTexture* Texture = new FRDGTexture(Name ? Name : *External->GetName(), FRDGTextureDesc::FromRHI(External->GetRHI()->GetDesc()));
	Texture->Texture = External->GetRHI();
	Texture->Pooled = External;
	Texture->bExternal = true;
	Texture->bDeviceWritten = true;
	Textures.Add(TUniquePtr<FRDGTexture>(Texture));
	return Texture;
}

FRDGBufferRef FRDGBuilder::RegisterExternalBuffer(const TRefCountPtr<FRDGPooledBuffer>& External, const TCHAR* Name)
{
	if (!External || !External->GetRHI())
	{
		return nullptr;
	}
	for (const TUniquePtr<FRDGBuffer>& Existing : Buffers)
	{
		if (Existing->Buffer.GetReference() == External->GetRHI())
		{
			return Existing.Get();
		}
	}
	FRDGBuffer* Buffer = new FRDGBuffer(Name ? Name : *External->GetName(), External->GetDesc());
	Buffer->Buffer = External->GetRHI();
	Buffer->Pooled = External;
	Buffer->bExternal = true;
	Buffers.Add(TUniquePtr<FRDGBuffer>(Buffer));
	return Buffer;
}

TRefCountPtr<IPooledRenderTarget> FRDGBuilder::ConvertToExternalTexture(FRDGTextureRef Texture)
{
	if (Texture == nullptr || !Texture->Texture)
	{
		return TRefCountPtr<IPooledRenderTarget>();
	}
	if (!Texture->Pooled)
	{
		Texture->Pooled = new IPooledRenderTarget(Texture->Texture, Texture->Desc, *Texture->Name);
	}
	Texture->bExtracted = true;
	return Texture->Pooled;
}

TRefCountPtr<FRDGPooledBuffer> FRDGBuilder::ConvertToExternalBuffer(FRDGBufferRef Buffer)
{
	if (Buffer == nullptr || !Buffer->Buffer)
	{
		return TRefCountPtr<FRDGPooledBuffer>();
	}
	if (!Buffer->Pooled)
	{
		Buffer->Pooled = new FRDGPooledBuffer(Buffer->Buffer, Buffer->Desc, *Buffer->Name);
	}
	Buffer->bExtracted = true;
	return Buffer->Pooled;
}

void FRDGBuilder::QueueTextureExtraction(FRDGTextureRef Texture, TRefCountPtr<IPooledRenderTarget>* OutTexture)
{
	if (Texture && OutTexture)
	{
		Texture->bExtracted = true;
		TextureExtractions.Add(TPair<FRDGTextureRef, TRefCountPtr<IPooledRenderTarget>*>(Texture, OutTexture));
	}
}

void FRDGBuilder::QueueBufferExtraction(FRDGBufferRef Buffer, TRefCountPtr<FRDGPooledBuffer>* OutBuffer)
{
	if (Buffer && OutBuffer)
	{
		Buffer->bExtracted = true;
		BufferExtractions.Add(TPair<FRDGBufferRef, TRefCountPtr<FRDGPooledBuffer>*>(Buffer, OutBuffer));
	}
}

void FRDGBuilder::QueueBufferUpload(FRDGBufferRef Buffer, const void* Data, uint64 Size, ERDGInitialDataFlags Flags)
{
	if (Buffer == nullptr || Data == nullptr || Size == 0)
	{
		return;
	}
	const uint32 Bytes = uint32(FMath::Min<uint64>(Size, Buffer->GetSize()));
	if (Size > Buffer->GetSize())
	{
		UE_LOG(LogRenderGraph, Warning, TEXT("Upload of %llu bytes into buffer %s of %u cut to its size"), (unsigned long long)Size, *Buffer->Name,
			Buffer->GetSize());
	}
	const void* Source = Data;
	if (!EnumHasAnyFlags(Flags, ERDGInitialDataFlags::NoCopy))
	{
		TArray<uint8>* Copy = AllocObject<TArray<uint8>>();
		Copy->SetNumUninitialized(int32(Bytes));
		std::memcpy(Copy->GetData(), Data, Bytes);
		Source = Copy->GetData();
	}
	AddPass(RDG_EVENT_NAME("Upload %s", *Buffer->Name), ERDGPassFlags::Copy, [Buffer, Source, Bytes](FRHICommandListImmediate&) {
		if (GDynamicRHI && Buffer->GetRHI())
		{
			GDynamicRHI->UpdateBuffer(Buffer->GetRHI(), 0, Source, Bytes);
		}
	});
}

FRDGTextureSRVRef FRDGBuilder::CreateSRV(const FRDGTextureSRVDesc& Desc)
{
	return Desc.Texture ? AllocObject<FRDGTextureSRV>(Desc) : nullptr;
}

FRDGBufferSRVRef FRDGBuilder::CreateSRV(const FRDGBufferSRVDesc& Desc)
{
	return Desc.Buffer ? AllocObject<FRDGBufferSRV>(Desc) : nullptr;
}

FRDGTextureUAVRef FRDGBuilder::CreateUAV(FRDGTextureRef Texture, uint8 MipLevel)
{
	return Texture ? AllocObject<FRDGTextureUAV>(Texture, MipLevel) : nullptr;
}

FRDGBufferUAVRef FRDGBuilder::CreateUAV(const FRDGBufferUAVDesc& Desc)
{
	return Desc.Buffer ? AllocObject<FRDGBufferUAV>(Desc) : nullptr;
}

void FRDGBuilder::AddPassInternal(const FString& Name, ERDGPassFlags Flags, const FRenderTargetBindingSlots* Targets,
	TUniqueFunction<void(FRHICommandListImmediate&)> Run)
{
	FPass Pass;
	Pass.Name = Name;
	Pass.Flags = Flags;
	Pass.bHasTargets = Targets != nullptr;
	if (Targets)
	{
		Pass.Targets = *Targets;
	}
	Pass.Run = MoveTemp(Run);
	Passes.Add(MoveTemp(Pass));
}

void FRDGBuilder::RunPass(FPass& Pass)
{
	// Pixels written on the processor reach the device first.
	for (TUniquePtr<FRDGTexture>& Texture : Textures)
	{
		Texture->FlushCpuWrites();
	}
	FRHICommandListImmediate& CmdList = RHICmdList;
	const bool bRaster = EnumHasAnyFlags(Pass.Flags, ERDGPassFlags::Raster);
	bool bInRenderPass = false;
	if (bRaster)
	{
		FRHIRenderPassInfo Info;
		for (int32 i = 0; i < FRenderTargetBindingSlots::MaxSimultaneousRenderTargets; ++i)
		{
			const FRenderTargetBinding& Binding = Pass.Targets.Output[i];
			if (!Binding.Texture)
			{
				break;
			}
			Info.ColorRenderTargets[i].RenderTarget = Binding.Texture->GetRHI();
			Info.ColorRenderTargets[i].ArraySlice = Binding.ArraySlice;
			Info.ColorRenderTargets[i].MipIndex = Binding.MipIndex;
			Info.ColorRenderTargets[i].LoadAction = Binding.LoadAction;
		}
		const FDepthStencilBinding& Depth = Pass.Targets.DepthStencil;
		if (Depth.Texture)
		{
			Info.DepthStencilRenderTarget.DepthStencilTarget = Depth.Texture->GetRHI();
			Info.DepthStencilRenderTarget.ArraySlice = Depth.ArraySlice;
			Info.DepthStencilRenderTarget.DepthLoadAction = Depth.DepthLoadAction;
			Info.DepthStencilRenderTarget.StencilLoadAction = Depth.StencilLoadAction;
		}
		Info.MultiViewCount = Pass.Targets.MultiViewCount;
		if (!EnumHasAnyFlags(Pass.Flags, ERDGPassFlags::SkipRenderPass) && (Info.ColorRenderTargets[0].RenderTarget || Depth.Texture))
		{
			CmdList.BeginRenderPass(Info, *Pass.Name);
			bInRenderPass = true;
		}
		CmdList.SetRenderTarget(Pass.Targets.Output[0].Texture);
	}
	if (Pass.Run)
	{
		Pass.Run(CmdList);
	}
	if (bInRenderPass)
	{
		CmdList.EndRenderPass();
	}
	CmdList.SetRenderTarget(nullptr);
	CmdList.SetShaderTexture(nullptr);
	// What the pass wrote is on the device now.
	for (TUniquePtr<FRDGTexture>& Texture : Textures)
	{
		Texture->ForgetCpuCopy();
	}
	++NumPassesRun;
}

void FRDGBuilder::Execute()
{
	TArray<FPass> ToRun = MoveTemp(Passes);
	Passes.Reset();
	if (GDynamicRHI == nullptr)
	{
		if (ToRun.Num() > 0)
		{
			WarnNoDevice();
		}
	}
	else
	{
		for (FPass& Pass : ToRun)
		{
			RunPass(Pass);
		}
		// Writes after the last pass reach the device too (for those who read it directly).
		for (TUniquePtr<FRDGTexture>& Texture : Textures)
		{
			Texture->FlushCpuWrites();
		}
	}
	for (TPair<FRDGTextureRef, TRefCountPtr<IPooledRenderTarget>*>& Extraction : TextureExtractions)
	{
		*Extraction.Value = ConvertToExternalTexture(Extraction.Key);
	}
	for (TPair<FRDGBufferRef, TRefCountPtr<FRDGPooledBuffer>*>& Extraction : BufferExtractions)
	{
		*Extraction.Value = ConvertToExternalBuffer(Extraction.Key);
	}
	TextureExtractions.Reset();
	BufferExtractions.Reset();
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

void FRDGBuilder::ReleaseResources()
{
	// Textures that are still read on the processor after the graph keep their copy; the device's
	// textures and buffers the graph made go back to the pools.
	TArray<FPooledTexture> FreeTextures;
	TArray<FPooledBufferEntry> FreeBuffers;
	for (TUniquePtr<FRDGTexture>& Texture : Textures)
	{
		if (!Texture->bExternal && !Texture->bExtracted && Texture->Texture)
		{
			FreeTextures.Add(FPooledTexture{Texture->Desc, Texture->Texture, 0});
		}
	}
	for (TUniquePtr<FRDGBuffer>& Buffer : Buffers)
	{
		if (!Buffer->bExternal && !Buffer->bExtracted && Buffer->Buffer)
		{
			FreeBuffers.Add(FPooledBufferEntry{Buffer->Desc, Buffer->Buffer, 0});
		}
	}
	Owned.Reset();
	Textures.Reset();
	Buffers.Reset();
	Passes.Reset();
	ReturnToPools(MoveTemp(FreeTextures), MoveTemp(FreeBuffers));
}

int32 GetNumPooledRenderGraphResources()
{
	FPools& P = Pools();
	FScopeLock ScopeLock(&P.Lock);
	return P.Textures.Num() + P.Buffers.Num();
}

void ReleasePooledRenderGraphResources()
{
	FPools& P = Pools();
	FScopeLock ScopeLock(&P.Lock);
	P.Textures.Reset();
	P.Buffers.Reset();
	P.Device = nullptr;
}

// ---- Utility passes

void AddCopyTexturePass(FRDGBuilder& GraphBuilder, FRDGTextureRef Source, FRDGTextureRef Dest, const FRHICopyTextureInfo& CopyInfo)
{
	if (!Source || !Dest)
	{
		return;
	}
	GraphBuilder.AddPass(RDG_EVENT_NAME("CopyTexture"), ERDGPassFlags::Copy, [Source, Dest, CopyInfo](FRHICommandListImmediate& RHICmdList) {
		// Clipped to both textures.
		FRHICopyTextureInfo Info = CopyInfo;
		int32 SX = Info.SourcePosition.X;
		int32 SY = Info.SourcePosition.Y;
		int32 DX = Info.DestPosition.X;
		int32 DY = Info.DestPosition.Y;
		int32 W = Info.Size.X;
		int32 H = Info.Size.Y;
		auto ClipLow = [](int32& S, int32& D, int32& Len) {
			const int32 Shift = FMath::Max(FMath::Max(-S, -D), 0);
			S += Shift;
			D += Shift;
			Len -= Shift;
		};
		ClipLow(SX, DX, W);
		ClipLow(SY, DY, H);
		W = FMath::Min(W, FMath::Min(Source->Desc.Extent.X - SX, Dest->Desc.Extent.X - DX));
		H = FMath::Min(H, FMath::Min(Source->Desc.Extent.Y - SY, Dest->Desc.Extent.Y - DY));
		const int32 Slices = FMath::Min(int32(Info.NumSlices), FMath::Min(int32(Source->Desc.ArraySize) - int32(Info.SourceSliceIndex),
																	 int32(Dest->Desc.ArraySize) - int32(Info.DestSliceIndex)));
		if (W <= 0 || H <= 0 || Slices <= 0)
		{
			return;
		}
		Info.SourcePosition = FIntVector(SX, SY, 0);
		Info.DestPosition = FIntVector(DX, DY, 0);
		Info.Size = FIntVector(W, H, 1);
		Info.NumSlices = uint32(Slices);
		RHICmdList.CopyTexture(Source->GetRHI(), Dest->GetRHI(), Info);
	});
}

void AddCopyTexturePass(FRDGBuilder& GraphBuilder, FRDGTextureRef Source, FRDGTextureRef Dest)
{
	if (Source && Dest)
	{
		FRHICopyTextureInfo Info;
		Info.Size = FIntVector(Source->Desc.Extent.X, Source->Desc.Extent.Y, 1);
		Info.NumSlices = Source->Desc.ArraySize;
		AddCopyTexturePass(GraphBuilder, Source, Dest, Info);
	}
}

void AddClearRenderTargetPass(FRDGBuilder& GraphBuilder, FRDGTextureRef Texture, const FLinearColor& Color, const FIntRect& Rect)
{
	if (!Texture)
	{
		return;
	}
	GraphBuilder.AddPass(RDG_EVENT_NAME("ClearRenderTarget"), ERDGPassFlags::Copy, [Texture, Color, Rect](FRHICommandListImmediate&) {
		if (GDynamicRHI && Texture->GetRHI())
		{
			GDynamicRHI->ClearTexture(Texture->GetRHI(), Color, &Rect);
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

void AddClearRenderTargetPass(FRDGBuilder& GraphBuilder, FRDGTextureRef Texture)
{
	if (Texture)
	{
		AddClearRenderTargetPass(GraphBuilder, Texture, Texture->Desc.ClearValue.Color);
	}
}

namespace
{
	BEGIN_SHADER_PARAMETER_STRUCT(FDrawTexturePassParameters, )
		RENDER_TARGET_BINDING_SLOTS()
	END_SHADER_PARAMETER_STRUCT()
}

void AddDrawTexturePass(FRDGBuilder& GraphBuilder, FRDGTextureRef InputTexture, FRDGTextureRef OutputTexture, const FRDGDrawTextureInfo& DrawInfo)
{
	if (!InputTexture || !OutputTexture)
	{
		return;
	}
	const FIntPoint Size = DrawInfo.Size == FIntPoint::ZeroValue ? InputTexture->Desc.Extent : DrawInfo.Size;
	FDrawTexturePassParameters* Parameters = GraphBuilder.AllocParameters<FDrawTexturePassParameters>();
	Parameters->RenderTargets[0] = FRenderTargetBinding(OutputTexture, ERenderTargetLoadAction::ELoad);
	GraphBuilder.AddPass(RDG_EVENT_NAME("DrawTexture"), Parameters, ERDGPassFlags::Raster,
		[InputTexture, OutputTexture, DrawInfo, Size](FRHICommandList& RHICmdList) {
			const FIntPoint Out = OutputTexture->Desc.Extent;
			RHICmdList.SetViewport(0.f, 0.f, 0.f, float(Out.X), float(Out.Y), 1.f);
			RHICmdList.SetShaderTexture(InputTexture);
			GetRendererModule().DrawRectangle(RHICmdList, float(DrawInfo.DestPosition.X), float(DrawInfo.DestPosition.Y), float(Size.X), float(Size.Y),
				float(DrawInfo.SourcePosition.X), float(DrawInfo.SourcePosition.Y), float(Size.X), float(Size.Y), Out, InputTexture->Desc.Extent);
		});
}

// ---- Compute

void FComputeShaderUtils::Dispatch(FRHIComputeCommandList& RHICmdList, FRHIComputeShader* Shader, const FShaderParametersMetadata& Metadata,
	const void* Parameters, FIntVector GroupCount)
{
	constexpr int32 MaxGroups = 65535;
	if (Shader == nullptr || GroupCount.X <= 0 || GroupCount.Y <= 0 || GroupCount.Z <= 0)
	{
		return;
	}
	if (GroupCount.X > MaxGroups || GroupCount.Y > MaxGroups || GroupCount.Z > MaxGroups)
	{
		UE_LOG(LogRenderGraph, Warning, TEXT("Dispatch of %d x %d x %d groups refused (at most %d a side)"), GroupCount.X, GroupCount.Y, GroupCount.Z, MaxGroups);
		return;
	}
	RHICmdList.SetComputeShader(Shader);
	FRHIShaderBindings Bindings;
	Bindings.AddParameters(Metadata, Parameters);
	RHICmdList.SetShaderBindings(Shader, Bindings);
	RHICmdList.DispatchComputeShader(uint32(GroupCount.X), uint32(GroupCount.Y), uint32(GroupCount.Z));
}
