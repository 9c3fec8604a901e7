// The render graph on the rendering device: textures and buffers (made by the graph from a pool, or
// registered from outside), their shader views, uploads, and raster, compute and copy passes
// recorded in order and run by Execute. A raster pass binds the render targets of its parameters
// (RENDER_TARGET_BINDING_SLOTS) before its lambda runs. Graph-made resources go back to the pool
// when the graph ends unless extracted. Textures can also be read and written pixel by pixel on
// the processor (GetPixel, SetPixel: the device's copy is uploaded before the next pass and read
// back after it). Without a device nothing is made on it and passes are skipped (logged once).
#pragma once

#include "CoreMinimal.h"
#include "Containers/Array.h"
#include "DynamicRHI.h"
#include "Math/Color.h"
#include "Math/IntPoint.h"
#include "Math/IntRect.h"
#include "Math/IntVector.h"
#include "PixelFormat.h"
#include "RHICommandList.h"
#include "RHIResources.h"
#include "ShaderParameterMacros.h"
#include "Templates/Function.h"
#include "Templates/UniquePtr.h"

class FRDGBuilder;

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
	bool IsTexture2D() const { return Dimension == ETextureDimension::Texture2D; }
	bool operator==(const FRDGTextureDesc& Other) const;
	FRHITextureCreateDesc ToCreateDesc(const TCHAR* Name) const;
	static FRDGTextureDesc FromRHI(const FRHITextureDesc& Desc);
};

// A texture held outside a graph (kept across frames), as the graph registers it.
class ENGINE_API IPooledRenderTarget : public FRefCountBase
{
public:
	IPooledRenderTarget(FRHITexture* InTexture, const FRDGTextureDesc& InDesc, const TCHAR* InName)
		: Texture(InTexture), Desc(InDesc), Name(InName ? InName : TEXT(""))
	{
	}
	FRHITexture* GetRHI() const { return Texture.GetReference(); }
	const FRDGTextureDesc& GetDesc() const { return Desc; }
	const FString& GetName() const { return Name; }
	bool IsValid() const { return Texture.IsValid(); }

private:
	FTextureRHIRef Texture;
	FRDGTextureDesc Desc;
	FString Name;
};

// Wraps a device texture for registration with a graph.
ENGINE_API TRefCountPtr<IPooledRenderTarget> CreateRenderTarget(FRHITexture* Texture, const TCHAR* Name);

class ENGINE_API FRDGTexture
{
public:
	FRDGTexture(const TCHAR* InName, const FRDGTextureDesc& InDesc);
	~FRDGTexture();

	const FString Name;
	const FRDGTextureDesc Desc;

	// The device texture (null without a device, or when it could not be made).
	FRHITexture* GetRHI() const { return Texture.GetReference(); }
	const FRDGTextureDesc& GetDesc() const { return Desc; }
	// Whether the texture came from outside the graph.
	bool IsExternal() const { return bExternal; }

	// Processor access: out-of-range reads give transparent black; out-of-range writes are dropped.
	FLinearColor GetPixel(int32 X, int32 Y, int32 Slice = 0) const;
	void SetPixel(int32 X, int32 Y, const FLinearColor& Color, int32 Slice = 0);
	// Fills the rectangle (clipped to the texture) of one slice.
	void Fill(const FIntRect& Rect, const FLinearColor& Color, int32 Slice = 0);

private:
	friend class FRDGBuilder;
	void EnsureCpuCopy() const;
	// Uploads pixels written on the processor; called before a pass runs.
	void FlushCpuWrites();
	void ForgetCpuCopy();

	FTextureRHIRef Texture;
	TRefCountPtr<IPooledRenderTarget> Pooled;
	bool bExternal = false;
	bool bExtracted = false;
	mutable TArray<FLinearColor> CpuPixels;
	mutable bool bCpuValid = false;
	bool bCpuDirty = false;
	// Whether a pass (or someone outside the graph) may have drawn into the device's texture.
	bool bDeviceWritten = false;
};
using FRDGTextureRef = FRDGTexture*;

enum ERHITextureSRVOverrideSRGBType : uint8
{
	SRGBO_Default,
	SRGBO_ForceDisable,
};

struct FRDGTextureSRVDesc
{
	FRDGTextureRef Texture = nullptr;
	EPixelFormat Format = PF_Unknown;
	uint8 MipLevel = 0;
	uint8 NumMipLevels = 0;
	ERHITextureSRVOverrideSRGBType SRGBOverride = SRGBO_Default;

	FRDGTextureSRVDesc() = default;
	explicit FRDGTextureSRVDesc(FRDGTextureRef InTexture) : Texture(InTexture) {}
	static FRDGTextureSRVDesc Create(FRDGTextureRef InTexture) { return FRDGTextureSRVDesc(InTexture); }
	// The texture read in another format: PF_X24_G8 reads the stencil of a depth-stencil texture.
	static FRDGTextureSRVDesc CreateWithPixelFormat(FRDGTextureRef InTexture, EPixelFormat InFormat)
	{
		FRDGTextureSRVDesc Desc(InTexture);
		Desc.Format = InFormat;
		return Desc;
	}
	static FRDGTextureSRVDesc CreateForMipLevel(FRDGTextureRef InTexture, uint8 InMipLevel)
	{
		FRDGTextureSRVDesc Desc(InTexture);
		Desc.MipLevel = InMipLevel;
		Desc.NumMipLevels = 1;
		return Desc;
	}
};

class ENGINE_API FRDGTextureSRV
{
public:
	explicit FRDGTextureSRV(const FRDGTextureSRVDesc& InDesc) : Desc(InDesc) {}
	const FRDGTextureSRVDesc Desc;
	FRDGTextureRef GetParent() const { return Desc.Texture; }
	// The device view, made on first use.
	FRHIShaderResourceView* GetRHI() const;

private:
	mutable FShaderResourceViewRHIRef View;
};
using FRDGTextureSRVRef = FRDGTextureSRV*;

class ENGINE_API FRDGTextureUAV
{
public:
	FRDGTextureUAV(FRDGTextureRef InTexture, uint8 InMipLevel) : Texture(InTexture), MipLevel(InMipLevel) {}
	FRDGTextureRef Texture = nullptr;
	uint8 MipLevel = 0;
	FRHIUnorderedAccessView* GetRHI() const;

private:
	mutable FUnorderedAccessViewRHIRef View;
};
using FRDGTextureUAVRef = FRDGTextureUAV*;

enum class ERDGBufferFlags : uint8
{
	None = 0,
	MultiFrame = 1 << 0,
};

struct ENGINE_API FRDGBufferDesc
{
	uint32 BytesPerElement = 1;
	uint32 NumElements = 1;
	EBufferUsageFlags Usage = EBufferUsageFlags::None;

	uint64 GetSize() const { return uint64(BytesPerElement) * NumElements; }
	bool operator==(const FRDGBufferDesc& Other) const
	{
		return BytesPerElement == Other.BytesPerElement && NumElements == Other.NumElements && Usage == Other.Usage;
	}

	// Typed elements (read through Buffer<T> views).
	static FRDGBufferDesc CreateBufferDesc(uint32 BytesPerElement, uint32 NumElements);
	static FRDGBufferDesc CreateStructuredDesc(uint32 BytesPerElement, uint32 NumElements);
	static FRDGBufferDesc CreateByteAddressDesc(uint32 NumBytes);
	// A buffer filled from the processor each frame.
	static FRDGBufferDesc CreateUploadDesc(uint32 BytesPerElement, uint32 NumElements);
};

// A buffer held outside a graph (kept across frames).
class ENGINE_API FRDGPooledBuffer : public FRefCountBase
{
public:
	FRDGPooledBuffer(FRHIBuffer* InBuffer, const FRDGBufferDesc& InDesc, const TCHAR* InName) : Buffer(InBuffer), Desc(InDesc), Name(InName ? InName : TEXT("")) {}
	FRHIBuffer* GetRHI() const { return Buffer.GetReference(); }
	const FRDGBufferDesc& GetDesc() const { return Desc; }
	uint32 GetSize() const { return uint32(Desc.GetSize()); }
	const FString& GetName() const { return Name; }

private:
	FBufferRHIRef Buffer;
	FRDGBufferDesc Desc;
	FString Name;
};

class ENGINE_API FRDGBuffer
{
public:
	FRDGBuffer(const TCHAR* InName, const FRDGBufferDesc& InDesc) : Name(InName ? InName : TEXT("")), Desc(InDesc) {}
	const FString Name;
	const FRDGBufferDesc Desc;
	FRHIBuffer* GetRHI() const { return Buffer.GetReference(); }
	uint32 GetSize() const { return uint32(Desc.GetSize()); }
	// Reads the buffer back from the device after the graph ran; false when it cannot.
	bool ReadBack(TArray<uint8>& OutBytes) const;

private:
	friend class FRDGBuilder;
	FBufferRHIRef Buffer;
	TRefCountPtr<FRDGPooledBuffer> Pooled;
	bool bExternal = false;
	bool bExtracted = false;
};
using FRDGBufferRef = FRDGBuffer*;

struct FRDGBufferSRVDesc
{
	FRDGBufferRef Buffer = nullptr;
	EPixelFormat Format = PF_Unknown;
	FRDGBufferSRVDesc() = default;
	FRDGBufferSRVDesc(FRDGBufferRef InBuffer, EPixelFormat InFormat) : Buffer(InBuffer), Format(InFormat) {}
	explicit FRDGBufferSRVDesc(FRDGBufferRef InBuffer) : Buffer(InBuffer) {}
};

struct FRDGBufferUAVDesc
{
	FRDGBufferRef Buffer = nullptr;
	EPixelFormat Format = PF_Unknown;
	FRDGBufferUAVDesc() = default;
	FRDGBufferUAVDesc(FRDGBufferRef InBuffer, EPixelFormat InFormat) : Buffer(InBuffer), Format(InFormat) {}
	explicit FRDGBufferUAVDesc(FRDGBufferRef InBuffer) : Buffer(InBuffer) {}
};

class ENGINE_API FRDGBufferSRV
{
public:
	explicit FRDGBufferSRV(const FRDGBufferSRVDesc& InDesc) : Desc(InDesc) {}
	const FRDGBufferSRVDesc Desc;
	FRDGBufferRef GetParent() const { return Desc.Buffer; }
	FRHIShaderResourceView* GetRHI() const;

private:
	mutable FShaderResourceViewRHIRef View;
};
using FRDGBufferSRVRef = FRDGBufferSRV*;

class ENGINE_API FRDGBufferUAV
{
public:
	explicit FRDGBufferUAV(const FRDGBufferUAVDesc& InDesc) : Desc(InDesc) {}
	const FRDGBufferUAVDesc Desc;
	FRDGBufferRef GetParent() const { return Desc.Buffer; }
	FRHIUnorderedAccessView* GetRHI() const;

private:
	mutable FUnorderedAccessViewRHIRef View;
};
using FRDGBufferUAVRef = FRDGBufferUAV*;

struct FRenderTargetBinding
{
	FRDGTextureRef Texture = nullptr;
	ERenderTargetLoadAction::Type LoadAction = ERenderTargetLoadAction::ENoAction;
	uint8 MipIndex = 0;
	// -1: every slice of an array texture.
	int16 ArraySlice = -1;
	FRenderTargetBinding() = default;
	FRenderTargetBinding(FRDGTextureRef InTexture, ERenderTargetLoadAction::Type InLoadAction, uint8 InMipIndex = 0, int16 InArraySlice = -1)
		: Texture(InTexture), LoadAction(InLoadAction), MipIndex(InMipIndex), ArraySlice(InArraySlice)
	{
	}
	FRDGTextureRef GetTexture() const { return Texture; }
};

namespace FExclusiveDepthStencil
{
	enum Type : uint8
	{
		DepthNop_StencilNop,
		DepthRead_StencilRead,
		DepthWrite_StencilNop,
		DepthWrite_StencilWrite,
		DepthRead_StencilWrite,
		DepthWrite_StencilRead,
		DepthRead_StencilNop,
		DepthNop_StencilWrite,
	};
}

struct FDepthStencilBinding
{
	FRDGTextureRef Texture = nullptr;
	ERenderTargetLoadAction::Type DepthLoadAction = ERenderTargetLoadAction::ENoAction;
	ERenderTargetLoadAction::Type StencilLoadAction = ERenderTargetLoadAction::ENoAction;
	FExclusiveDepthStencil::Type DepthStencilAccess = FExclusiveDepthStencil::DepthWrite_StencilWrite;
	int16 ArraySlice = -1;
	FDepthStencilBinding() = default;
	FDepthStencilBinding(FRDGTextureRef InTexture, ERenderTargetLoadAction::Type InDepthLoadAction, ERenderTargetLoadAction::Type InStencilLoadAction,
		FExclusiveDepthStencil::Type InAccess)
		: Texture(InTexture), DepthLoadAction(InDepthLoadAction), StencilLoadAction(InStencilLoadAction), DepthStencilAccess(InAccess)
	{
	}
	FDepthStencilBinding(FRDGTextureRef InTexture, ERenderTargetLoadAction::Type InDepthLoadAction, FExclusiveDepthStencil::Type InAccess)
		: FDepthStencilBinding(InTexture, InDepthLoadAction, ERenderTargetLoadAction::ENoAction, InAccess)
	{
	}
};

struct FRenderTargetBindingSlots
{
	static constexpr int32 MaxSimultaneousRenderTargets = 8;
	FRenderTargetBinding Output[MaxSimultaneousRenderTargets];
	FDepthStencilBinding DepthStencil;
	// Views drawn at once into the slices of array targets (0: one view).
	uint8 MultiViewCount = 0;
	FRenderTargetBinding& operator[](int32 Index) { return Output[Index]; }
	const FRenderTargetBinding& operator[](int32 Index) const { return Output[Index]; }
};

enum class ERDGPassFlags : uint16
{
	None = 0,
	Raster = 1 << 0,
	Compute = 1 << 1,
	AsyncCompute = 1 << 2,
	Copy = 1 << 3,
	NeverCull = 1 << 4,
	SkipRenderPass = 1 << 5,
	Readback = 1 << 6,
};
ENUM_CLASS_FLAGS(ERDGPassFlags);

enum class ERDGInitialDataFlags : uint8
{
	None = 0,
	// The caller keeps the data alive until the graph ran.
	NoCopy = 1 << 0,
};
ENUM_CLASS_FLAGS(ERDGInitialDataFlags);

enum class ERDGBuilderFlags : uint8
{
	None = 0,
	AllowParallelExecute = 1 << 0,
};

// A pass or graph name (printf-style).
class ENGINE_API FRDGEventName
{
public:
	FRDGEventName() = default;
	FRDGEventName(const TCHAR* InName) : Name(InName ? InName : TEXT("")) {}
	template <typename... ArgTypes>
	FRDGEventName(const TCHAR* Format, ArgTypes... Args) : Name(FString::Printf(Format, Args...))
	{
	}
	const TCHAR* GetTCHAR() const { return *Name; }
	const FString& ToString() const { return Name; }

private:
	FString Name;
};

#define RDG_EVENT_NAME(Format, ...) FRDGEventName(TEXT(Format), ##__VA_ARGS__)
#define RDG_EVENT_SCOPE(GraphBuilder, Format, ...)
#define RDG_GPU_STAT_SCOPE(GraphBuilder, Name)
#define RDG_CSV_STAT_EXCLUSIVE_SCOPE(GraphBuilder, Name)

// The renderer's full-screen rectangle: destination (X, Y, SizeX, SizeY) in pixels of TargetSize,
// source (U, V, SizeU, SizeV) in units of TextureSize; a negative size reads backwards. It draws the
// command list's shader texture (point sampled, clamped) into its render target.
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
	FRDGBuilder();
	explicit FRDGBuilder(FRHICommandListImmediate& InRHICmdList, FRDGEventName InName = FRDGEventName(), ERDGBuilderFlags InFlags = ERDGBuilderFlags::None);
	~FRDGBuilder();
	FRDGBuilder(const FRDGBuilder&) = delete;
	FRDGBuilder& operator=(const FRDGBuilder&) = delete;

	// Resources ------------------------------------------------------------------------------------

	// A texture of the graph, from the pool when one of that description is free; it holds its clear
	// colour.
	FRDGTextureRef CreateTexture(const FRDGTextureDesc& Desc, const TCHAR* Name);
	FRDGBufferRef CreateBuffer(const FRDGBufferDesc& Desc, const TCHAR* Name);
	FRDGTextureRef RegisterExternalTexture(const TRefCountPtr<IPooledRenderTarget>& External, const TCHAR* Name = nullptr);
	FRDGBufferRef RegisterExternalBuffer(const TRefCountPtr<FRDGPooledBuffer>& External, const TCHAR* Name = nullptr);
	// The graph-made resource kept beyond the graph, from now on.
	TRefCountPtr<IPooledRenderTarget> ConvertToExternalTexture(FRDGTextureRef Texture);
	TRefCountPtr<FRDGPooledBuffer> ConvertToExternalBuffer(FRDGBufferRef Buffer);
	// Hands the resource out when the graph has run.
	void QueueTextureExtraction(FRDGTextureRef Texture, TRefCountPtr<IPooledRenderTarget>* OutTexture);
	void QueueBufferExtraction(FRDGBufferRef Buffer, TRefCountPtr<FRDGPooledBuffer>* OutBuffer);
	// Fills the buffer before the next pass that follows in the graph (a copy of Data is taken now
	// unless NoCopy).
	void QueueBufferUpload(FRDGBufferRef Buffer, const void* Data, uint64 Size, ERDGInitialDataFlags Flags = ERDGInitialDataFlags::None);
	template <typename T>
	void QueueBufferUpload(FRDGBufferRef Buffer, const TArray<T>& Data, ERDGInitialDataFlags Flags = ERDGInitialDataFlags::None)
	{
		QueueBufferUpload(Buffer, Data.GetData(), uint64(Data.Num()) * sizeof(T), Flags);
	}

	FRDGTextureSRVRef CreateSRV(const FRDGTextureSRVDesc& Desc);
	FRDGBufferSRVRef CreateSRV(const FRDGBufferSRVDesc& Desc);
	FRDGBufferSRVRef CreateSRV(FRDGBufferRef Buffer, EPixelFormat Format) { return CreateSRV(FRDGBufferSRVDesc(Buffer, Format)); }
	FRDGTextureUAVRef CreateUAV(FRDGTextureRef Texture, uint8 MipLevel = 0);
	FRDGBufferUAVRef CreateUAV(const FRDGBufferUAVDesc& Desc);
	FRDGBufferUAVRef CreateUAV(FRDGBufferRef Buffer, EPixelFormat Format) { return CreateUAV(FRDGBufferUAVDesc(Buffer, Format)); }

	// Parameters and objects that live as long as the graph.
	template <typename ParameterStruct>
	ParameterStruct* AllocParameters()
	{
		return AllocObject<ParameterStruct>();
	}
	template <typename ObjectType, typename... ArgTypes>
	ObjectType* AllocObject(ArgTypes&&... Args)
	{
		ObjectType* Object = new ObjectType(std::forward<ArgTypes>(Args)...);
		Owned.Add(TUniquePtr<FOwnedObject>(new TOwnedObject<ObjectType>(Object)));
		return Object;
	}
	template <typename ParameterStruct>
	TRDGUniformBufferRef<ParameterStruct> CreateUniformBuffer(const ParameterStruct* Parameters)
	{
		return TRDGUniformBufferRef<ParameterStruct>(AllocObject<FRDGUniformBuffer>(ParameterStruct::GetStructMetadata(), Parameters));
	}

	// Passes -------------------------------------------------------------------------------------

	// Records a pass. For a raster pass the render targets of Parameters are bound (those with
	// EClear cleared to their clear colour) before Lambda runs.
	template <typename ParameterStruct, typename LambdaType>
	void AddPass(FRDGEventName&& Name, const ParameterStruct* Parameters, ERDGPassFlags Flags, LambdaType&& Lambda)
	{
		const FRenderTargetBindingSlots* Targets = nullptr;
		if constexpr (HasRenderTargets<ParameterStruct>(0))
		{
			Targets = Parameters ? &Parameters->RenderTargets : nullptr;
		}
		AddPassInternal(Name.ToString(), Flags, Targets, TUniqueFunction<void(FRHICommandListImmediate&)>(std::forward<LambdaType>(Lambda)));
	}
	// Records a pass without parameters (copies, clears, read-backs).
	template <typename LambdaType>
	void AddPass(FRDGEventName&& Name, ERDGPassFlags Flags, LambdaType&& Lambda)
	{
		AddPassInternal(Name.ToString(), Flags, nullptr, TUniqueFunction<void(FRHICommandListImmediate&)>(std::forward<LambdaType>(Lambda)));
	}
	// Runs the recorded passes in order, once, then hands out the extractions.
	void Execute();
	// Names of the passes recorded and not yet run, in order.
	TArray<FString> GetPassNames() const;
	int32 GetNumPassesRun() const { return NumPassesRun; }
	FRHICommandListImmediate& RHICmdList;

private:
	struct FOwnedObject
	{
		virtual ~FOwnedObject() = default;
	};
	template <typename T>
	struct TOwnedObject : FOwnedObject
	{
		explicit TOwnedObject(T* InObject) : Object(InObject) {}
		~TOwnedObject() override { delete Object; }
		T* Object;
	};
	template <typename T>
	static constexpr bool HasRenderTargets(decltype(&T::RenderTargets))
	{
		return true;
	}
	template <typename T>
	static constexpr bool HasRenderTargets(...)
	{
		return false;
	}

	struct FPass
	{
		FString Name;
		ERDGPassFlags Flags = ERDGPassFlags::None;
		bool bHasTargets = false;
		FRenderTargetBindingSlots Targets;
		TUniqueFunction<void(FRHICommandListImmediate&)> Run;
	};
	void AddPassInternal(const FString& Name, ERDGPassFlags Flags, const FRenderTargetBindingSlots* Targets, TUniqueFunction<void(FRHICommandListImmediate&)> Run);
	void RunPass(FPass& Pass);
	void ReleaseResources();

	TArray<TUniquePtr<FRDGTexture>> Textures;
	TArray<TUniquePtr<FRDGBuffer>> Buffers;
	TArray<TUniquePtr<FOwnedObject>> Owned;
	TArray<FPass> Passes;
	TArray<TPair<FRDGTextureRef, TRefCountPtr<IPooledRenderTarget>*>> TextureExtractions;
	TArray<TPair<FRDGBufferRef, TRefCountPtr<FRDGPooledBuffer>*>> BufferExtractions;
	int32 NumPassesRun = 0;
};

// Copies Size pixels from Source at SourcePosition to Dest at DestPosition (clipped to both).
ENGINE_API void AddCopyTexturePass(FRDGBuilder& GraphBuilder, FRDGTextureRef Source, FRDGTextureRef Dest, const FRHICopyTextureInfo& CopyInfo);
// Copies the whole of Source into Dest (same size and compatible formats).
ENGINE_API void AddCopyTexturePass(FRDGBuilder& GraphBuilder, FRDGTextureRef Source, FRDGTextureRef Dest);
// Clears every slice of the texture, or only Rect of each slice when given.
ENGINE_API void AddClearRenderTargetPass(FRDGBuilder& GraphBuilder, FRDGTextureRef Texture, const FLinearColor& Color);
ENGINE_API void AddClearRenderTargetPass(FRDGBuilder& GraphBuilder, FRDGTextureRef Texture, const FLinearColor& Color, const FIntRect& Rect);
ENGINE_API void AddClearRenderTargetPass(FRDGBuilder& GraphBuilder, FRDGTextureRef Texture);
// Draws a rectangle of Input into a rectangle of Output (point sampled; sizes may differ).
struct FRDGDrawTextureInfo
{
	FIntPoint Size = FIntPoint::ZeroValue;
	FIntPoint SourcePosition = FIntPoint::ZeroValue;
	FIntPoint DestPosition = FIntPoint::ZeroValue;
};
ENGINE_API void AddDrawTexturePass(FRDGBuilder& GraphBuilder, FRDGTextureRef InputTexture, FRDGTextureRef OutputTexture, const FRDGDrawTextureInfo& DrawInfo);

struct ENGINE_API FComputeShaderUtils
{
	static constexpr int32 kGolden2DGroupSize = 8;
	static FIntVector GetGroupCount(int32 ThreadCount, int32 GroupSize) { return FIntVector(FMath::DivideAndRoundUp(ThreadCount, GroupSize), 1, 1); }
	static FIntVector GetGroupCount(FIntPoint ThreadCount, int32 GroupSize)
	{
		return FIntVector(FMath::DivideAndRoundUp(ThreadCount.X, GroupSize), FMath::DivideAndRoundUp(ThreadCount.Y, GroupSize), 1);
	}
	// Binds the parameters and dispatches (groups beyond the device's limits are refused).
	static void Dispatch(FRHIComputeCommandList& RHICmdList, FRHIComputeShader* Shader, const FShaderParametersMetadata& Metadata, const void* Parameters,
		FIntVector GroupCount);
	template <typename ShaderType, typename ParameterStruct>
	static void Dispatch(FRHIComputeCommandList& RHICmdList, const ShaderType& Shader, const ParameterStruct& Parameters, FIntVector GroupCount)
	{
		Dispatch(RHICmdList, Shader.GetComputeShader(), *ParameterStruct::GetStructMetadata(), &Parameters, GroupCount);
	}
	template <typename ShaderType, typename ParameterStruct>
	static void AddPass(FRDGBuilder& GraphBuilder, FRDGEventName&& Name, const ShaderType& Shader, ParameterStruct* Parameters, FIntVector GroupCount)
	{
		FRHIComputeShader* ShaderRHI = Shader.GetComputeShader();
		GraphBuilder.AddPass(std::move(Name), Parameters, ERDGPassFlags::Compute, [ShaderRHI, Parameters, GroupCount](FRHIComputeCommandList& RHICmdList) {
			Dispatch(RHICmdList, ShaderRHI, *ParameterStruct::GetStructMetadata(), Parameters, GroupCount);
		});
	}
};

// Resources held in pools between graphs (made again when the device changes).
ENGINE_API int32 GetNumPooledRenderGraphResources();
ENGINE_API void ReleasePooledRenderGraphResources();
