// The RHI functions and command lists, forwarded to the installed device.
#include "DynamicRHI.h"

#include "Engine/TextureRenderTarget2D.h"
#include "GlobalShader.h"
#include "Rendering/RenderGraph.h"
#include "Templates/Casts.h"
#include "ShaderParameterMacros.h"

#include <atomic>

DEFINE_LOG_CATEGORY_STATIC(LogRHI, Log, All);

FDynamicRHI* GDynamicRHI = nullptr;
FEmptyVertexDeclaration GEmptyVertexDeclaration;
FEmptyVertexDeclaration GFilterVertexDeclaration;

const FClearValueBinding FClearValueBinding::Black = FClearValueBinding(FLinearColor(0.f, 0.f, 0.f, 1.f));
const FClearValueBinding FClearValueBinding::Transparent = FClearValueBinding(FLinearColor(0.f, 0.f, 0.f, 0.f));
const FClearValueBinding FClearValueBinding::White = FClearValueBinding(FLinearColor(1.f, 1.f, 1.f, 1.f));
const FClearValueBinding FClearValueBinding::None = FClearValueBinding(FLinearColor(0.f, 0.f, 0.f, 0.f));
const FClearValueBinding FClearValueBinding::DepthZero = FClearValueBinding(0.f, 0u);
const FClearValueBinding FClearValueBinding::DepthFar = FClearValueBinding(0.f, 0u);

void SetDynamicRHI(FDynamicRHI* InRHI)
{
	if (GDynamicRHI == InRHI)
	{
		return;
	}
	// What the previous device made goes with it.
	ResetGlobalShaderMaps();
	ReleasePooledRenderGraphResources();
	GDynamicRHI = InRHI;
}

int32 GetMax2DTextureDimension()
{
	return 16384;
}

// ---- Descriptions

FRHITextureCreateDesc FRHITextureCreateDesc::Create2D(const TCHAR* InDebugName)
{
	FRHITextureCreateDesc Desc;
	Desc.DebugName = InDebugName;
	return Desc;
}

FRHITextureCreateDesc FRHITextureCreateDesc::Create2D(const TCHAR* InDebugName, int32 SizeX, int32 SizeY, EPixelFormat InFormat)
{
	FRHITextureCreateDesc Desc = Create2D(InDebugName);
	Desc.Extent = FIntPoint(SizeX, SizeY);
	Desc.Format = InFormat;
	return Desc;
}

FRHITextureCreateDesc FRHITextureCreateDesc::Create2DArray(const TCHAR* InDebugName, int32 SizeX, int32 SizeY, int32 InArraySize, EPixelFormat InFormat)
{
	FRHITextureCreateDesc Desc = Create2D(InDebugName, SizeX, SizeY, InFormat);
	Desc.Dimension = ETextureDimension::Texture2DArray;
	Desc.ArraySize = uint16(FMath::Clamp(InArraySize, 1, 2048));
	return Desc;
}

int32 FRHIRenderPassInfo::GetNumColorRenderTargets() const
{
	int32 Count = 0;
	for (const FColorEntry& Entry : ColorRenderTargets)
	{
		if (Entry.RenderTarget == nullptr)
		{
			break;
		}
		++Count;
	}
	return Count;
}

const FShaderParameterMember* FShaderParametersMetadata::FindMember(const TCHAR* Name) const
{
	for (const FShaderParameterMember& Member : Members)
	{
		if (FCString::Strcmp(Member.Name, Name) == 0)
		{
			return &Member;
		}
	}
	return nullptr;
}

// ---- Resource functions

void FRHIViewport::Resize(FIntPoint InSize)
{
	FRHITextureDesc Desc;
	Desc.Extent = FIntPoint(FMath::Max(InSize.X, 1), FMath::Max(InSize.Y, 1));
	Desc.Format = PF_B8G8R8A8;
	Desc.Flags = ETextureCreateFlags::RenderTargetable;
	BackBuffer = new FRHITexture(Desc, TEXT("BackBuffer"));
}

FTexture2DRHIRef RHIGetViewportBackBuffer(FRHIViewport* Viewport)
{
	return Viewport ? FTexture2DRHIRef(Viewport->GetBackBuffer()) : FTexture2DRHIRef();
}

FTextureRHIRef RHICreateTexture(const FRHITextureCreateDesc& Desc)
{
	return GDynamicRHI ? GDynamicRHI->CreateTexture(Desc) : FTextureRHIRef();
}

FBufferRHIRef RHICreateBuffer(uint32 Size, EBufferUsageFlags Usage, uint32 Stride, ERHIAccess ResourceState, FRHIResourceCreateInfo& CreateInfo)
{
	(void)ResourceState;
	return GDynamicRHI ? GDynamicRHI->CreateBuffer(Size, Usage, Stride, CreateInfo) : FBufferRHIRef();
}

FBufferRHIRef RHICreateVertexBuffer(uint32 Size, EBufferUsageFlags Usage, FRHIResourceCreateInfo& CreateInfo)
{
	return RHICreateBuffer(Size, Usage | EBufferUsageFlags::VertexBuffer, 0, ERHIAccess::VertexOrIndexBuffer, CreateInfo);
}

FShaderResourceViewRHIRef RHICreateShaderResourceView(FRHIBuffer* Buffer, uint32 Stride, EPixelFormat Format)
{
	(void)Stride;
	if (!GDynamicRHI || Buffer == nullptr)
	{
		return FShaderResourceViewRHIRef();
	}
	FRHIShaderResourceView::FDesc Desc;
	Desc.Buffer = Buffer;
	Desc.Format = Format;
	return GDynamicRHI->CreateShaderResourceView(Desc);
}

FShaderResourceViewRHIRef RHICreateShaderResourceView(FRHITexture* Texture, uint8 MipLevel)
{
	if (!GDynamicRHI || Texture == nullptr)
	{
		return FShaderResourceViewRHIRef();
	}
	FRHIShaderResourceView::FDesc Desc;
	Desc.Texture = Texture;
	Desc.MipLevel = MipLevel;
	return GDynamicRHI->CreateShaderResourceView(Desc);
}

FUnorderedAccessViewRHIRef RHICreateUnorderedAccessView(FRHIBuffer* Buffer, EPixelFormat Format)
{
	if (!GDynamicRHI || Buffer == nullptr)
	{
		return FUnorderedAccessViewRHIRef();
	}
	FRHIUnorderedAccessView::FDesc Desc;
	Desc.Buffer = Buffer;
	Desc.Format = Format;
	return GDynamicRHI->CreateUnorderedAccessView(Desc);
}

void* RHILockBuffer(FRHIBuffer* Buffer, uint32 Offset, uint32 Size, EResourceLockMode LockMode)
{
	return GDynamicRHI && Buffer ? GDynamicRHI->LockBuffer(Buffer, Offset, Size, LockMode) : nullptr;
}

void RHIUnlockBuffer(FRHIBuffer* Buffer)
{
	if (GDynamicRHI && Buffer)
	{
		GDynamicRHI->UnlockBuffer(Buffer);
	}
}

// ---- Command lists

void FRHIComputeCommandList::SetComputeShader(FRHIComputeShader* Shader)
{
	if (GDynamicRHI)
	{
		GDynamicRHI->SetComputeShader(Shader);
	}
}

void FRHIComputeCommandList::SetShaderBindings(FRHIShader* Shader, const FRHIShaderBindings& Bindings)
{
	if (GDynamicRHI && Shader)
	{
		GDynamicRHI->SetShaderBindings(Shader, Bindings);
	}
}

void FRHIComputeCommandList::DispatchComputeShader(uint32 ThreadGroupCountX, uint32 ThreadGroupCountY, uint32 ThreadGroupCountZ)
{
	if (GDynamicRHI)
	{
		GDynamicRHI->DispatchComputeShader(ThreadGroupCountX, ThreadGroupCountY, ThreadGroupCountZ);
	}
}

void FRHICommandList::BeginRenderPass(const FRHIRenderPassInfo& Info, const TCHAR* Name)
{
	if (GDynamicRHI)
	{
		GDynamicRHI->BeginRenderPass(Info, Name);
	}
}

void FRHICommandList::EndRenderPass()
{
	if (GDynamicRHI)
	{
		GDynamicRHI->EndRenderPass();
	}
}

void FRHICommandList::SetViewport(float MinX, float MinY, float MinZ, float MaxX, float MaxY, float MaxZ)
{
	Viewport = FIntRect(int32(MinX), int32(MinY), int32(MaxX), int32(MaxY));
	if (GDynamicRHI)
	{
		GDynamicRHI->SetViewport(MinX, MinY, MinZ, MaxX, MaxY, MaxZ);
	}
}

void FRHICommandList::SetScissorRect(bool bEnable, uint32 MinX, uint32 MinY, uint32 MaxX, uint32 MaxY)
{
	if (GDynamicRHI)
	{
		GDynamicRHI->SetScissorRect(bEnable, MinX, MinY, MaxX, MaxY);
	}
}

void FRHICommandList::SetStencilRef(uint32 StencilRef)
{
	if (GDynamicRHI)
	{
		GDynamicRHI->SetStencilRef(StencilRef);
	}
}

void FRHICommandList::DrawPrimitive(uint32 BaseVertexIndex, uint32 NumPrimitives, uint32 NumInstances)
{
	if (GDynamicRHI)
	{
		GDynamicRHI->DrawPrimitive(BaseVertexIndex, NumPrimitives, NumInstances);
	}
}

void FRHICommandList::CopyTexture(FRHITexture* Source, FRHITexture* Dest, const FRHICopyTextureInfo& CopyInfo)
{
	if (GDynamicRHI && Source && Dest)
	{
		GDynamicRHI->CopyTexture(Source, Dest, CopyInfo);
	}
}

void* FRHICommandListImmediate::LockTexture2D(FRHITexture* Texture, uint32 MipIndex, EResourceLockMode LockMode, uint32& DestStride, bool bLockWithinMiptail)
{
	(void)bLockWithinMiptail;
	DestStride = 0;
	return GDynamicRHI && Texture ? GDynamicRHI->LockTexture2D(Texture, MipIndex, LockMode, DestStride) : nullptr;
}

void FRHICommandListImmediate::UnlockTexture2D(FRHITexture* Texture, uint32 MipIndex, bool bLockWithinMiptail)
{
	(void)bLockWithinMiptail;
	if (GDynamicRHI && Texture)
	{
		GDynamicRHI->UnlockTexture2D(Texture, MipIndex);
	}
}

void FRHICommandListImmediate::UpdateTexture2D(FRHITexture* Texture, uint32 MipIndex, const FUpdateTextureRegion2D& Region, uint32 SourcePitch,
	const uint8* SourceData)
{
	// A render target's texture shows the target's own pixels: those are written, and every renderer
	// that samples the target takes them up again.
	if (UTextureRenderTarget2D* Target = Texture ? Cast<UTextureRenderTarget2D>(Texture->GetSourceTexture()) : nullptr)
	{
		if (!Target->UpdateTextureRegion(MipIndex, Region, SourcePitch, SourceData))
		{
			UE_LOG(LogRHI, Warning, TEXT("A texture update of %s outside it, of another mip or of another format was refused"), *Target->GetName());
		}
		return;
	}
	if (GDynamicRHI && Texture && SourceData)
	{
		GDynamicRHI->UpdateTexture2D(Texture, MipIndex, Region, SourcePitch, SourceData);
	}
}

void* FRHICommandListImmediate::LockBuffer(FRHIBuffer* Buffer, uint32 Offset, uint32 Size, EResourceLockMode LockMode)
{
	return RHILockBuffer(Buffer, Offset, Size, LockMode);
}

void FRHICommandListImmediate::UnlockBuffer(FRHIBuffer* Buffer)
{
	RHIUnlockBuffer(Buffer);
}

void FRHICommandListImmediate::ImmediateFlush()
{
	if (GDynamicRHI)
	{
		GDynamicRHI->Flush();
	}
}

FRHICommandListImmediate& FRHICommandListExecutor::GetImmediateCommandList()
{
	static FRHICommandListImmediate Immediate;
	return Immediate;
}

void SetGraphicsPipelineState(FRHICommandList& RHICmdList, const FGraphicsPipelineStateInitializer& Initializer, uint32 StencilRef)
{
	(void)RHICmdList;
	if (GDynamicRHI)
	{
		GDynamicRHI->SetGraphicsPipelineState(Initializer, StencilRef);
	}
}

// ---- Shader bindings

namespace
{
	bool EndsWith(const FString& Text, const TCHAR* Suffix, FString& OutStem)
	{
		const int32 Len = FCString::Strlen(Suffix);
		if (Text.Len() > Len && Text.EndsWith(Suffix, ESearchCase::CaseSensitive))
		{
			OutStem = Text.Left(Text.Len() - Len);
			return true;
		}
		return false;
	}
}

void FRHIShaderBindings::AddParameters(const FShaderParametersMetadata& Metadata, const void* Contents, const FString& Prefix)
{
	if (Contents == nullptr)
	{
		return;
	}
	const uint8* Base = static_cast<const uint8*>(Contents);
	const int32 FirstResource = Resources.Num();
	for (const FShaderParameterMember& Member : Metadata.Members)
	{
		const void* Field = Base + Member.Offset;
		const FString Name = Prefix + Member.Name;
		switch (Member.Kind)
		{
		case EShaderParameterKind::Float:
		case EShaderParameterKind::Int:
		case EShaderParameterKind::Uint:
		case EShaderParameterKind::Matrix44f:
			Values.Add(FValue{Name, uint8(Member.Kind), Member.NumComponents, Member.NumElements, Field});
			break;
		case EShaderParameterKind::Texture:
			Resources.Add(FResource{Name, *static_cast<FRHITexture* const*>(Field), nullptr, nullptr});
			break;
		case EShaderParameterKind::SRV:
			Resources.Add(FResource{Name, nullptr, *static_cast<FRHIShaderResourceView* const*>(Field), nullptr});
			break;
		case EShaderParameterKind::RDGTexture:
		{
			const FRDGTexture* Texture = *static_cast<FRDGTexture* const*>(Field);
			Resources.Add(FResource{Name, Texture ? Texture->GetRHI() : nullptr, nullptr, nullptr});
			break;
		}
		case EShaderParameterKind::RDGTextureSRV:
		{
			const FRDGTextureSRV* View = *static_cast<FRDGTextureSRV* const*>(Field);
			Resources.Add(FResource{Name, nullptr, View ? View->GetRHI() : nullptr, nullptr});
			break;
		}
		case EShaderParameterKind::RDGBufferSRV:
		{
			const FRDGBufferSRV* View = *static_cast<FRDGBufferSRV* const*>(Field);
			Resources.Add(FResource{Name, nullptr, View ? View->GetRHI() : nullptr, nullptr});
			break;
		}
		case EShaderParameterKind::UAV:
			Writables.Add(FWritable{Name, *static_cast<FRHIUnorderedAccessView* const*>(Field)});
			break;
		case EShaderParameterKind::RDGTextureUAV:
		{
			const FRDGTextureUAV* View = *static_cast<FRDGTextureUAV* const*>(Field);
			Writables.Add(FWritable{Name, View ? View->GetRHI() : nullptr});
			break;
		}
		case EShaderParameterKind::RDGBufferUAV:
		{
			const FRDGBufferUAV* View = *static_cast<FRDGBufferUAV* const*>(Field);
			Writables.Add(FWritable{Name, View ? View->GetRHI() : nullptr});
			break;
		}
		case EShaderParameterKind::Sampler:
		{
			// "XSampler" sets how "XTexture" (or "X") is read, else the texture member before it.
			FRHISamplerState* Sampler = *static_cast<FRHISamplerState* const*>(Field);
			FString Stem;
			FResource* Target = nullptr;
			if (EndsWith(Name, TEXT("Sampler"), Stem))
			{
				for (int32 i = FirstResource; i < Resources.Num() && Target == nullptr; ++i)
				{
					if (Resources[i].Name == Stem + TEXT("Texture") || Resources[i].Name == Stem)
					{
						Target = &Resources[i];
					}
				}
			}
			if (Target == nullptr && Resources.Num() > FirstResource)
			{
				Target = &Resources.Last();
			}
			if (Target != nullptr)
			{
				Target->Sampler = Sampler;
			}
			break;
		}
		case EShaderParameterKind::UniformBuffer:
		{
			const FRHIUniformBuffer* Buffer = static_cast<const TRefCountPtr<FRHIUniformBuffer>*>(Field)->GetReference();
			const FShaderParametersMetadata* Nested = Member.GetNested ? Member.GetNested() : nullptr;
			if (Buffer && Nested && Buffer->GetSize() >= int32(Nested->Size))
			{
				AddParameters(*Nested, Buffer->GetContents(), Name + TEXT("."));
			}
			break;
		}
		case EShaderParameterKind::RDGUniformBuffer:
		{
			const FRDGUniformBuffer* Buffer = static_cast<const FRDGUniformBufferRefBase*>(Field)->GetUniformBuffer();
			if (Buffer && Buffer->GetLayout())
			{
				AddParameters(*Buffer->GetLayout(), Buffer->GetContents(), Name + TEXT("."));
			}
			break;
		}
		case EShaderParameterKind::IncludedStruct:
			if (const FShaderParametersMetadata* Nested = Member.GetNested ? Member.GetNested() : nullptr)
			{
				AddParameters(*Nested, Field, Prefix);
			}
			break;
		case EShaderParameterKind::RenderTargets:
			break;
		}
	}
}
