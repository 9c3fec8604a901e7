// A headless render graph: textures are plain RGBA float pixel buffers (one plane per array slice),
// and passes are recorded in order and run by Execute. It offers the clear, copy and full-screen
// rectangle passes that output devices use to put views on a back buffer.
#pragma once

#include "CoreMinimal.h"
#include "Containers/Array.h"
#include "Math/Color.h"
#include "Math/IntPoint.h"
#include "Math/IntRect.h"
#include "Math/IntVector.h"
#include "PixelFormat.h"
#include "Templates/Function.h"
#include "Templates/UniquePtr.h"

enum class ETextureDimension : uint8
{
	Texture2D,
	Texture2DArray,
};

enum class ETextureCreateFlags : uint32
{
	None = 0,
	RenderTargetable = 1 << 0,
	ShaderResource = 1 << 1,
};
inline ETextureCreateFlags operator|(ETextureCreateFlags A, ETextureCreateFlags B)
{
	return static_cast<ETextureCreateFlags>(static_cast<uint32>(A) | static_cast<uint32>(B));
}

struct FClearValueBinding
{
	FLinearColor Color = FLinearColor(0.f, 0.f, 0.f, 1.f);
	FClearValueBinding() = default;
	explicit FClearValueBinding(const FLinearColor& InColor) : Color(InColor) {}
	static const FClearValueBinding Black;
};

struct ENGINE_API FRDGTextureDesc
{
	FIntPoint Extent = FIntPoint(0, 0);
	EPixelFormat Format = PF_B8G8R8A8;
	FClearValueBinding ClearValue;
	ETextureCreateFlags Flags = ETextureCreateFlags::None;
	ETextureDimension Dimension = ETextureDimension::Texture2D;
	uint16 ArraySize = 1;
	uint8 NumMips = 1;
	uint8 NumSamples = 1;

	static FRDGTextureDesc Create2D(FIntPoint Extent, EPixelFormat Format, FClearValueBinding ClearValue, ETextureCreateFlags Flags,
		uint8 NumMips = 1, uint8 NumSamples = 1);
	static FRDGTextureDesc Create2DArray(FIntPoint Extent, EPixelFormat Format, FClearValueBinding ClearValue, ETextureCreateFlags Flags,
		uint16 ArraySize, uint8 NumMips = 1, uint8 NumSamples = 1);
	bool IsTextureArray() const { return Dimension == ETextureDimension::Texture2DArray; }
};

// The largest width or height of a 2D texture the (software) graphics hardware supports.
ENGINE_API int32 GetMax2DTextureDimension();

class ENGINE_API FRDGTexture
{
public:
	FRDGTexture(const TCHAR* InName, const FRDGTextureDesc& InDesc);

	const FString Name;
	const FRDGTextureDesc Desc;

	// Out-of-range reads give transparent black; out-of-range writes are dropped.
	FLinearColor GetPixel(int32 X, int32 Y, int32 Slice = 0) const;
	void SetPixel(int32 X, int32 Y, const FLinearColor& Color, int32 Slice = 0);
	// Fills the rectangle (clipped to the texture) of one slice.
	void Fill(const FIntRect& Rect, const FLinearColor& Color, int32 Slice = 0);

private:
	TArray<FLinearColor> Pixels;
};
using FRDGTextureRef = FRDGTexture*;

enum class ERenderTargetLoadAction : uint8
{
	ENoAction,
	ELoad,
	EClear,
};

struct FRenderTargetBinding
{
	FRDGTextureRef Texture = nullptr;
	ERenderTargetLoadAction LoadAction = ERenderTargetLoadAction::ENoAction;
	FRenderTargetBinding() = default;
	FRenderTargetBinding(FRDGTextureRef InTexture, ERenderTargetLoadAction InLoadAction) : Texture(InTexture), LoadAction(InLoadAction) {}
};

struct FRenderTargetBindingSlots
{
	static constexpr int32 MaxSimultaneousRenderTargets = 8;
	FRenderTargetBinding Output[MaxSimultaneousRenderTargets];
	FRenderTargetBinding& operator[](int32 Index) { return Output[Index]; }
	const FRenderTargetBinding& operator[](int32 Index) const { return Output[Index]; }
};

enum class ERDGPassFlags : uint8
{
	None = 0,
	Raster = 1 << 0,
	Copy = 1 << 1,
};

// What a raster pass draws with: the viewport, the bound render target and the input texture of the
// full-screen pixel shader (point sampled, clamped addressing, opaque blending).
class ENGINE_API FRHICommandList
{
public:
	void SetViewport(float MinX, float MinY, float MinZ, float MaxX, float MaxY, float MaxZ);
	void SetRenderTarget(FRDGTextureRef InTarget) { Target = InTarget; }
	void SetShaderTexture(FRDGTextureRef InTexture) { Input = InTexture; }
	FRDGTextureRef GetRenderTarget() const { return Target; }
	FRDGTextureRef GetShaderTexture() const { return Input; }
	const FIntRect& GetViewport() const { return Viewport; }

private:
	FRDGTextureRef Target = nullptr;
	FRDGTextureRef Input = nullptr;
	FIntRect Viewport;
};

// The renderer's full-screen rectangle: destination (X, Y, SizeX, SizeY) in pixels of TargetSize,
// source (U, V, SizeU, SizeV) in units of TextureSize; a negative size reads backwards.
class ENGINE_API IRendererModule
{
public:
	virtual ~IRendererModule() = default;
	virtual void DrawRectangle(FRHICommandList& RHICmdList, float X, float Y, float SizeX, float SizeY, float U, float V, float SizeU,
		float SizeV, FIntPoint TargetSize, FIntPoint TextureSize) const;
};
ENGINE_API const IRendererModule& GetRendererModule();

class ENGINE_API FRDGBuilder
{
public:
	FRDGBuilder() = default;
	FRDGBuilder(const FRDGBuilder&) = delete;
	FRDGBuilder& operator=(const FRDGBuilder&) = delete;

	// A texture owned by the graph (filled with its clear colour).
	FRDGTextureRef CreateTexture(const FRDGTextureDesc& Desc, const TCHAR* Name);
	// Records a pass. For a raster pass the targets of Parameters->RenderTargets bound with EClear are
	// cleared to their clear colour and slot 0 is bound before Lambda runs.
	template <typename ParameterStruct, typename LambdaType>
	void AddPass(const TCHAR* Name, const ParameterStruct* Parameters, ERDGPassFlags Flags, LambdaType&& Lambda)
	{
		FRenderTargetBindingSlots Targets;
		if (Parameters && Flags == ERDGPassFlags::Raster)
		{
			Targets = Parameters->RenderTargets;
		}
		AddPassInternal(Name, Flags, Targets, TFunction<void(FRHICommandList&)>(std::forward<LambdaType>(Lambda)));
	}
	// Records a pass without parameters (copies, clears).
	template <typename LambdaType>
	void AddPass(const TCHAR* Name, ERDGPassFlags Flags, LambdaType&& Lambda)
	{
		AddPassInternal(Name, Flags, FRenderTargetBindingSlots(), TFunction<void(FRHICommandList&)>(std::forward<LambdaType>(Lambda)));
	}
	// Runs the recorded passes in order, once.
	void Execute();
	// Names of the passes recorded so far, in order.
	TArray<FString> GetPassNames() const;

private:
	struct FPass
	{
		FString Name;
		ERDGPassFlags Flags;
		FRenderTargetBindingSlots Targets;
		TFunction<void(FRHICommandList&)> Run;
	};
	void AddPassInternal(const TCHAR* Name, ERDGPassFlags Flags, const FRenderTargetBindingSlots& Targets, TFunction<void(FRHICommandList&)> Run);

	TArray<TUniquePtr<FRDGTexture>> Textures;
	TArray<FPass> Passes;
};

struct FRHICopyTextureInfo
{
	FIntVector Size = FIntVector(0, 0, 1);
	FIntVector SourcePosition = FIntVector(0, 0, 0);
	FIntVector DestPosition = FIntVector(0, 0, 0);
	uint32 SourceSliceIndex = 0;
	uint32 DestSliceIndex = 0;
	uint32 NumSlices = 1;
};

// Copies Size pixels from Source at SourcePosition to Dest at DestPosition (clipped to both).
ENGINE_API void AddCopyTexturePass(FRDGBuilder& GraphBuilder, FRDGTextureRef Source, FRDGTextureRef Dest, const FRHICopyTextureInfo& CopyInfo);
// Clears every slice of the texture, or only Rect of each slice when given.
ENGINE_API void AddClearRenderTargetPass(FRDGBuilder& GraphBuilder, FRDGTextureRef Texture, const FLinearColor& Color);
ENGINE_API void AddClearRenderTargetPass(FRDGBuilder& GraphBuilder, FRDGTextureRef Texture, const FLinearColor& Color, const FIntRect& Rect);
