// The rendering device behind the RHI functions and command lists. The Renderer module installs its
// OpenGL device here while it runs; with none installed (the null renderer, servers), resources are
// not made and commands do nothing.
#pragma once

#include "CoreMinimal.h"
#include "RHICommandList.h"
#include "RHIResources.h"

struct FClearValueBinding
{
	FLinearColor Color = FLinearColor(0.f, 0.f, 0.f, 1.f);
	float Depth = 0.f;
	uint32 Stencil = 0;
	FClearValueBinding() = default;
	explicit FClearValueBinding(const FLinearColor& InColor) : Color(InColor) {}
	FClearValueBinding(float InDepth, uint32 InStencil) : Depth(InDepth), Stencil(InStencil) {}
	static ENGINE_API const FClearValueBinding Black;
	static ENGINE_API const FClearValueBinding Transparent;
	static ENGINE_API const FClearValueBinding White;
	static ENGINE_API const FClearValueBinding None;
	static ENGINE_API const FClearValueBinding DepthZero;
	static ENGINE_API const FClearValueBinding DepthFar;
};

// How a new texture is described (the builder calls read as the engine's).
struct ENGINE_API FRHITextureCreateDesc : public FRHITextureDesc
{
	static FRHITextureCreateDesc Create2D(const TCHAR* InDebugName);
	static FRHITextureCreateDesc Create2D(const TCHAR* InDebugName, int32 SizeX, int32 SizeY, EPixelFormat InFormat);
	static FRHITextureCreateDesc Create2DArray(const TCHAR* InDebugName, int32 SizeX, int32 SizeY, int32 InArraySize, EPixelFormat InFormat);

	FRHITextureCreateDesc& SetExtent(int32 X, int32 Y)
	{
		Extent = FIntPoint(X, Y);
		return *this;
	}
	FRHITextureCreateDesc& SetExtent(FIntPoint InExtent)
	{
		Extent = InExtent;
		return *this;
	}
	FRHITextureCreateDesc& SetFormat(EPixelFormat InFormat)
	{
		Format = InFormat;
		return *this;
	}
	FRHITextureCreateDesc& SetFlags(ETextureCreateFlags InFlags)
	{
		Flags = InFlags;
		return *this;
	}
	FRHITextureCreateDesc& AddFlags(ETextureCreateFlags InFlags)
	{
		Flags |= InFlags;
		return *this;
	}
	FRHITextureCreateDesc& SetNumMips(uint8 InNumMips)
	{
		NumMips = InNumMips;
		return *this;
	}
	FRHITextureCreateDesc& SetNumSamples(uint8 InNumSamples)
	{
		NumSamples = InNumSamples;
		return *this;
	}
	FRHITextureCreateDesc& SetArraySize(uint16 InArraySize)
	{
		ArraySize = InArraySize;
		return *this;
	}
	FRHITextureCreateDesc& SetClearValue(const FClearValueBinding& InClear)
	{
		ClearValue = InClear.Color;
		return *this;
	}
	FRHITextureCreateDesc& SetInitialState(ERHIAccess InState)
	{
		InitialState = InState;
		return *this;
	}
	FRHITextureCreateDesc& SetDebugName(const TCHAR* InName)
	{
		DebugName = InName;
		return *this;
	}

	const TCHAR* DebugName = TEXT("");
	ERHIAccess InitialState = ERHIAccess::Unknown;
};

struct FRHIResourceCreateInfo
{
	FRHIResourceCreateInfo() = default;
	explicit FRHIResourceCreateInfo(const TCHAR* InDebugName) : DebugName(InDebugName) {}
	const TCHAR* DebugName = TEXT("");
	// Bytes to fill a new buffer with (null: zeros).
	const void* InitialData = nullptr;
	uint32 InitialDataSize = 0;
};

class ENGINE_API FDynamicRHI
{
public:
	virtual ~FDynamicRHI() = default;
	virtual const TCHAR* GetName() const = 0;

	// Resources (null, with one log line, when they cannot be made).
	virtual FTextureRHIRef CreateTexture(const FRHITextureCreateDesc& Desc) = 0;
	virtual FBufferRHIRef CreateBuffer(uint32 Size, EBufferUsageFlags Usage, uint32 Stride, const FRHIResourceCreateInfo& Info) = 0;
	// The device's view of a texture or buffer, as described (null when it cannot be made).
	virtual FShaderResourceViewRHIRef CreateShaderResourceView(const FRHIShaderResourceView::FDesc& Desc) = 0;
	virtual FUnorderedAccessViewRHIRef CreateUnorderedAccessView(const FRHIUnorderedAccessView::FDesc& Desc) = 0;
	// The shader of a stage from its whole GLSL source; null with the compiler's log otherwise.
	virtual TRefCountPtr<FRHIShader> CreateShader(EShaderFrequency Frequency, const FString& Source, const FString& DebugName, FString& OutError) = 0;

	virtual void* LockTexture2D(FRHITexture* Texture, uint32 MipIndex, EResourceLockMode LockMode, uint32& DestStride) = 0;
	virtual void UnlockTexture2D(FRHITexture* Texture, uint32 MipIndex) = 0;
	virtual void UpdateTexture2D(FRHITexture* Texture, uint32 MipIndex, const FUpdateTextureRegion2D& Region, uint32 SourcePitch, const uint8* Data) = 0;
	virtual void* LockBuffer(FRHIBuffer* Buffer, uint32 Offset, uint32 Size, EResourceLockMode LockMode) = 0;
	virtual void UnlockBuffer(FRHIBuffer* Buffer) = 0;
	virtual void UpdateBuffer(FRHIBuffer* Buffer, uint32 Offset, const void* Data, uint32 Size) = 0;
	// A slice of a texture's first mip as linear colour, top row first; false when it cannot be read.
	virtual bool ReadTexture(FRHITexture* Texture, int32 Slice, TArray<FLinearColor>& OutPixels) = 0;
	virtual bool WriteTexture(FRHITexture* Texture, int32 Slice, const TArray<FLinearColor>& Pixels) = 0;
	virtual bool ReadBuffer(FRHIBuffer* Buffer, uint32 Offset, uint32 Size, void* OutData) = 0;

	// Commands.
	virtual void BeginRenderPass(const FRHIRenderPassInfo& Info, const TCHAR* Name) = 0;
	virtual void EndRenderPass() = 0;
	virtual void SetViewport(float MinX, float MinY, float MinZ, float MaxX, float MaxY, float MaxZ) = 0;
	virtual void SetScissorRect(bool bEnable, uint32 MinX, uint32 MinY, uint32 MaxX, uint32 MaxY) = 0;
	virtual void SetGraphicsPipelineState(const FGraphicsPipelineStateInitializer& Initializer, uint32 StencilRef) = 0;
	virtual void SetStencilRef(uint32 StencilRef) = 0;
	virtual void SetComputeShader(FRHIComputeShader* Shader) = 0;
	virtual void SetShaderBindings(FRHIShader* Shader, const FRHIShaderBindings& Bindings) = 0;
	virtual void DrawPrimitive(uint32 BaseVertexIndex, uint32 NumPrimitives, uint32 NumInstances) = 0;
	virtual void DispatchComputeShader(uint32 X, uint32 Y, uint32 Z) = 0;
	virtual void CopyTexture(FRHITexture* Source, FRHITexture* Dest, const FRHICopyTextureInfo& Info) = 0;
	// Clears a rectangle (the whole texture when null) of every slice.
	virtual void ClearTexture(FRHITexture* Texture, const FLinearColor& Color, const FIntRect* Rect) = 0;
	// Draws Source point-sampled into the current render pass: destination (X, Y, SizeX, SizeY) in
	// pixels, source (U, V, SizeU, SizeV) in units of TextureSize, a negative size reading backwards;
	// clipped to the viewport.
	virtual void DrawTextureRectangle(FRHITexture* Source, const FIntRect& Viewport, float X, float Y, float SizeX, float SizeY, float U, float V,
		float SizeU, float SizeV, FIntPoint TextureSize) = 0;
	virtual void Flush() = 0;
};

// The installed device (null when nothing draws).
extern ENGINE_API FDynamicRHI* GDynamicRHI;
ENGINE_API void SetDynamicRHI(FDynamicRHI* InRHI);

ENGINE_API FTextureRHIRef RHICreateTexture(const FRHITextureCreateDesc& Desc);
// The back buffer a viewport presents (null for a null viewport).
ENGINE_API FTexture2DRHIRef RHIGetViewportBackBuffer(FRHIViewport* Viewport);
ENGINE_API FBufferRHIRef RHICreateBuffer(uint32 Size, EBufferUsageFlags Usage, uint32 Stride, ERHIAccess ResourceState, FRHIResourceCreateInfo& CreateInfo);
ENGINE_API FBufferRHIRef RHICreateVertexBuffer(uint32 Size, EBufferUsageFlags Usage, FRHIResourceCreateInfo& CreateInfo);
ENGINE_API FShaderResourceViewRHIRef RHICreateShaderResourceView(FRHIBuffer* Buffer, uint32 Stride, EPixelFormat Format);
ENGINE_API FShaderResourceViewRHIRef RHICreateShaderResourceView(FRHITexture* Texture, uint8 MipLevel = 0);
ENGINE_API FUnorderedAccessViewRHIRef RHICreateUnorderedAccessView(FRHIBuffer* Buffer, EPixelFormat Format);
ENGINE_API void* RHILockBuffer(FRHIBuffer* Buffer, uint32 Offset, uint32 Size, EResourceLockMode LockMode);
ENGINE_API void RHIUnlockBuffer(FRHIBuffer* Buffer);
// The largest side of a 2D texture.
ENGINE_API int32 GetMax2DTextureDimension();

// The GPU's time for the latest frame whose timing is known, in FPlatformTime::Cycles units; 0
// until one is, and without a renderer.
ENGINE_API uint32 RHIGetGPUFrameCycles(uint32 GPUIndex = 0);
