// Resources of the rendering hardware interface: textures, buffers, their shader views, the fixed
// pipeline states and uniform buffers, held by reference count. They describe themselves here; the
// renderer (the Renderer module) makes them and keeps the device's objects behind them. A texture
// can also stand for a texture asset's pixels (GetSourceTexture): the device uploads them when it
// binds the texture, again whenever they changed.
#pragma once

#include "CoreMinimal.h"
#include "Math/IntPoint.h"
#include "PixelFormat.h"
#include "RHIDefinitions.h"
#include "Templates/RefCounting.h"

#include <cstring>

class UTexture;

class ENGINE_API FRHIResource : public FRefCountBase
{
public:
	~FRHIResource() override = default;
};

struct FRHITextureDesc
{
	ETextureDimension Dimension = ETextureDimension::Texture2D;
	FIntPoint Extent = FIntPoint(1, 1);
	uint16 Depth = 1;
	uint16 ArraySize = 1;
	uint8 NumMips = 1;
	uint8 NumSamples = 1;
	EPixelFormat Format = PF_Unknown;
	ETextureCreateFlags Flags = ETextureCreateFlags::None;
	FLinearColor ClearValue = FLinearColor::Transparent;

	bool IsTexture2D() const { return Dimension == ETextureDimension::Texture2D; }
	bool IsTextureArray() const { return Dimension == ETextureDimension::Texture2DArray || Dimension == ETextureDimension::TextureCubeArray; }
};

class ENGINE_API FRHITexture : public FRHIResource
{
public:
	explicit FRHITexture(const FRHITextureDesc& InDesc, const TCHAR* InName = TEXT("")) : Desc(InDesc), Name(InName) {}

	const FRHITextureDesc& GetDesc() const { return Desc; }
	FIntPoint GetSizeXY() const { return Desc.Extent; }
	uint32 GetSizeX() const { return uint32(Desc.Extent.X); }
	uint32 GetSizeY() const { return uint32(Desc.Extent.Y); }
	EPixelFormat GetFormat() const { return Desc.Format; }
	ETextureCreateFlags GetFlags() const { return Desc.Flags; }
	uint32 GetNumMips() const { return Desc.NumMips; }
	const FString& GetName() const { return Name; }
	// The texture asset whose pixels this texture shows (null for textures the device made).
	virtual UTexture* GetSourceTexture() const { return nullptr; }

protected:
	FRHITextureDesc Desc;
	FString Name;
};

class ENGINE_API FRHIBuffer : public FRHIResource
{
public:
	FRHIBuffer(uint32 InSize, EBufferUsageFlags InUsage, uint32 InStride) : Size(InSize), Usage(InUsage), Stride(InStride) {}
	uint32 GetSize() const { return Size; }
	uint32 GetStride() const { return Stride; }
	EBufferUsageFlags GetUsage() const { return Usage; }

protected:
	uint32 Size = 0;
	EBufferUsageFlags Usage = EBufferUsageFlags::None;
	uint32 Stride = 0;
};

// A texture or buffer as a shader reads it: its format, mips and slices, or elements. The device
// makes views (FDynamicRHI::CreateShaderResourceView) and keeps its own object behind each.
class ENGINE_API FRHIShaderResourceView : public FRHIResource
{
public:
	struct FDesc
	{
		TRefCountPtr<FRHITexture> Texture;
		TRefCountPtr<FRHIBuffer> Buffer;
		// PF_Unknown: the resource's own format.
		EPixelFormat Format = PF_Unknown;
		uint8 MipLevel = 0;
		// 0: every mip from MipLevel.
		uint8 NumMipLevels = 0;
		// Texels read without sRGB decoding: the stored values.
		bool bSRGBDecodeOff = false;
		// Reads the stencil of a depth-stencil texture.
		bool bStencil = false;
	};
	explicit FRHIShaderResourceView(const FDesc& InDesc) : Desc(InDesc) {}
	const FDesc Desc;
};

class ENGINE_API FRHIUnorderedAccessView : public FRHIResource
{
public:
	struct FDesc
	{
		TRefCountPtr<FRHITexture> Texture;
		TRefCountPtr<FRHIBuffer> Buffer;
		EPixelFormat Format = PF_Unknown;
		uint8 MipLevel = 0;
	};
	explicit FRHIUnorderedAccessView(const FDesc& InDesc) : Desc(InDesc) {}
	const FDesc Desc;
};

class ENGINE_API FRHISamplerState : public FRHIResource
{
public:
	ESamplerFilter Filter = SF_Point;
	ESamplerAddressMode AddressU = AM_Clamp;
	ESamplerAddressMode AddressV = AM_Clamp;
	ESamplerAddressMode AddressW = AM_Clamp;
};

class ENGINE_API FRHIRasterizerState : public FRHIResource
{
public:
	ERasterizerFillMode FillMode = FM_Solid;
	ERasterizerCullMode CullMode = CM_None;
};

class ENGINE_API FRHIDepthStencilState : public FRHIResource
{
public:
	bool bEnableDepthWrite = true;
	ECompareFunction DepthTest = CF_DepthNearOrEqual;
	bool bEnableStencil = false;
	ECompareFunction StencilTest = CF_Always;
	EStencilOp StencilPass = SO_Keep;
	uint8 StencilReadMask = 0xFF;
	uint8 StencilWriteMask = 0xFF;
};

class ENGINE_API FRHIBlendState : public FRHIResource
{
public:
	struct FRenderTarget
	{
		EColorWriteMask ColorWriteMask = CW_RGBA;
		EBlendOperation ColorBlendOp = BO_Add;
		EBlendFactor ColorSrcBlend = BF_One;
		EBlendFactor ColorDestBlend = BF_Zero;
		EBlendOperation AlphaBlendOp = BO_Add;
		EBlendFactor AlphaSrcBlend = BF_One;
		EBlendFactor AlphaDestBlend = BF_Zero;
		bool IsOpaque() const { return ColorSrcBlend == BF_One && ColorDestBlend == BF_Zero && AlphaSrcBlend == BF_One && AlphaDestBlend == BF_Zero; }
	};
	FRenderTarget RenderTargets[8];
};

class ENGINE_API FRHIShader : public FRHIResource
{
public:
	explicit FRHIShader(EShaderFrequency InFrequency) : Frequency(InFrequency) {}
	EShaderFrequency GetFrequency() const { return Frequency; }

private:
	EShaderFrequency Frequency;
};

class ENGINE_API FRHIVertexShader : public FRHIShader
{
public:
	FRHIVertexShader() : FRHIShader(SF_Vertex) {}
};

class ENGINE_API FRHIPixelShader : public FRHIShader
{
public:
	FRHIPixelShader() : FRHIShader(SF_Pixel) {}
};

class ENGINE_API FRHIComputeShader : public FRHIShader
{
public:
	FRHIComputeShader() : FRHIShader(SF_Compute) {}
};

// A block of shader parameters made once and bound by reference (the view's parameters): a copy of
// the struct's bytes and the description of its members.
class ENGINE_API FRHIUniformBuffer : public FRHIResource
{
public:
	FRHIUniformBuffer(const void* Contents, int32 Size, const struct FShaderParametersMetadata* InLayout) : Layout(InLayout)
	{
		Bytes.SetNumUninitialized(Size);
		if (Size > 0)
		{
			std::memcpy(Bytes.GetData(), Contents, size_t(Size));
		}
	}
	const uint8* GetContents() const { return Bytes.GetData(); }
	int32 GetSize() const { return Bytes.Num(); }
	const struct FShaderParametersMetadata* GetLayout() const { return Layout; }

private:
	TArray<uint8> Bytes;
	const struct FShaderParametersMetadata* Layout = nullptr;
};

// A rectangle of a texture mip to fill from a source image.
struct FUpdateTextureRegion2D
{
	uint32 DestX = 0;
	uint32 DestY = 0;
	int32 SrcX = 0;
	int32 SrcY = 0;
	uint32 Width = 0;
	uint32 Height = 0;
	FUpdateTextureRegion2D() = default;
	FUpdateTextureRegion2D(uint32 InDestX, uint32 InDestY, int32 InSrcX, int32 InSrcY, uint32 InWidth, uint32 InHeight)
		: DestX(InDestX), DestY(InDestY), SrcX(InSrcX), SrcY(InSrcY), Width(InWidth), Height(InHeight)
	{
	}
};

using FTextureRHIRef = TRefCountPtr<FRHITexture>;
using FTexture2DRHIRef = TRefCountPtr<FRHITexture>;

// The device's side of a viewport: the surface it presents, described by its back buffer. The
// windows here present one picture per frame, so the back buffer has a single slice.
class ENGINE_API FRHIViewport : public FRHIResource
{
public:
	explicit FRHIViewport(FIntPoint InSize) { Resize(InSize); }
	FRHITexture* GetBackBuffer() const { return BackBuffer.GetReference(); }
	// A new size gives a new back buffer of that size.
	void Resize(FIntPoint InSize);

private:
	FTextureRHIRef BackBuffer;
};
using FViewportRHIRef = TRefCountPtr<FRHIViewport>;
using FBufferRHIRef = TRefCountPtr<FRHIBuffer>;
using FShaderResourceViewRHIRef = TRefCountPtr<FRHIShaderResourceView>;
using FUnorderedAccessViewRHIRef = TRefCountPtr<FRHIUnorderedAccessView>;
using FSamplerStateRHIRef = TRefCountPtr<FRHISamplerState>;
using FUniformBufferRHIRef = TRefCountPtr<FRHIUniformBuffer>;
using FRHITexture2D = FRHITexture;

// A uniform buffer of a known parameter struct (the struct may be declared elsewhere).
template <typename TBufferStruct>
class TUniformBufferRef : public TRefCountPtr<FRHIUniformBuffer>
{
public:
	TUniformBufferRef() = default;
	explicit TUniformBufferRef(FRHIUniformBuffer* InBuffer) : TRefCountPtr<FRHIUniformBuffer>(InBuffer) {}
	const TBufferStruct* GetContents() const
	{
		return this->GetReference() ? reinterpret_cast<const TBufferStruct*>(this->GetReference()->GetContents()) : nullptr;
	}
};
