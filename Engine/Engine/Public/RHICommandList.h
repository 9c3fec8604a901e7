// Commands to the rendering device: render passes, viewport, pipeline state, shader parameters,
// draws, dispatches, copies, texture and buffer locks. Commands run at once on the device the
// renderer installed (FDynamicRHI); without one (the null renderer) they do nothing.
#pragma once

#include "CoreMinimal.h"
#include "Math/IntRect.h"
#include "Math/IntVector.h"
#include "RHIResources.h"

class FRDGTexture;
struct FShaderParametersMetadata;

// The textures a render pass draws into. Slice -1 binds every slice of an array texture (the
// layer is then chosen per draw); a slice of 0 or more binds that slice alone.
struct FRHIRenderPassInfo
{
	struct FColorEntry
	{
		FRHITexture* RenderTarget = nullptr;
		int32 ArraySlice = -1;
		uint8 MipIndex = 0;
		ERenderTargetLoadAction::Type LoadAction = ERenderTargetLoadAction::ELoad;
	};
	struct FDepthStencilEntry
	{
		FRHITexture* DepthStencilTarget = nullptr;
		int32 ArraySlice = -1;
		ERenderTargetLoadAction::Type DepthLoadAction = ERenderTargetLoadAction::ELoad;
		ERenderTargetLoadAction::Type StencilLoadAction = ERenderTargetLoadAction::ELoad;
	};
	FColorEntry ColorRenderTargets[8];
	FDepthStencilEntry DepthStencilRenderTarget;
	// Views drawn at once into the slices of array targets (0: one view).
	uint8 MultiViewCount = 0;

	FRHIRenderPassInfo() = default;
	FRHIRenderPassInfo(FRHITexture* ColorRT, ERenderTargetLoadAction::Type LoadAction)
	{
		ColorRenderTargets[0].RenderTarget = ColorRT;
		ColorRenderTargets[0].LoadAction = LoadAction;
	}
	int32 GetNumColorRenderTargets() const;
};

struct FVertexDeclarationElementList
{
};

// No vertex streams: vertex shaders work from the vertex and instance indices.
struct FEmptyVertexDeclaration
{
	void* VertexDeclarationRHI = nullptr;
};
extern ENGINE_API FEmptyVertexDeclaration GEmptyVertexDeclaration;
extern ENGINE_API FEmptyVertexDeclaration GFilterVertexDeclaration;

struct FBoundShaderStateInput
{
	void* VertexDeclarationRHI = nullptr;
	FRHIVertexShader* VertexShaderRHI = nullptr;
	FRHIPixelShader* PixelShaderRHI = nullptr;
};

struct FGraphicsPipelineStateInitializer
{
	FBoundShaderStateInput BoundShaderState;
	FRHIBlendState* BlendState = nullptr;
	FRHIRasterizerState* RasterizerState = nullptr;
	FRHIDepthStencilState* DepthStencilState = nullptr;
	EPrimitiveType PrimitiveType = PT_TriangleList;
	uint32 RenderTargetsEnabled = 1;
};

// What one shader stage binds for a draw or dispatch, flattened from a parameter struct.
struct ENGINE_API FRHIShaderBindings
{
	struct FValue
	{
		FString Name;
		uint8 Kind = 0; // EShaderParameterKind
		uint32 NumComponents = 1;
		uint32 NumElements = 1;
		const void* Data = nullptr;
	};
	struct FResource
	{
		FString Name;
		// A texture, or a view of a texture or buffer; with the sampler that reads it.
		FRHITexture* Texture = nullptr;
		FRHIShaderResourceView* SRV = nullptr;
		FRHISamplerState* Sampler = nullptr;
	};
	struct FWritable
	{
		FString Name;
		FRHIUnorderedAccessView* UAV = nullptr;
	};
	TArray<FValue> Values;
	TArray<FResource> Resources;
	TArray<FWritable> Writables;

	// Adds the members of a parameter struct found at Contents (RDG resources are resolved to the
	// device's resources they hold now); a member binds under Prefix + its name.
	void AddParameters(const FShaderParametersMetadata& Metadata, const void* Contents, const FString& Prefix = FString());
};

struct FRHICopyTextureInfo
{
	FIntVector Size = FIntVector(0, 0, 1);
	FIntVector SourcePosition = FIntVector(0, 0, 0);
	FIntVector DestPosition = FIntVector(0, 0, 0);
	uint32 SourceSliceIndex = 0;
	uint32 DestSliceIndex = 0;
	uint32 NumSlices = 1;
	uint32 SourceMipIndex = 0;
	uint32 DestMipIndex = 0;
};


class ENGINE_API FRHIComputeCommandList
{
public:
	virtual ~FRHIComputeCommandList() = default;

	void SetComputeShader(FRHIComputeShader* Shader);
	void SetShaderBindings(FRHIShader* Shader, const FRHIShaderBindings& Bindings);
	void DispatchComputeShader(uint32 ThreadGroupCountX, uint32 ThreadGroupCountY, uint32 ThreadGroupCountZ);
	// Resource states are not tracked by the OpenGL device; transitions only order memory.
	void Transition(ERHIAccess) {}
};

class ENGINE_API FRHICommandList : public FRHIComputeCommandList
{
public:
	void BeginRenderPass(const FRHIRenderPassInfo& Info, const TCHAR* Name);
	void EndRenderPass();
	void SetViewport(float MinX, float MinY, float MinZ, float MaxX, float MaxY, float MaxZ);
	void SetScissorRect(bool bEnable, uint32 MinX, uint32 MinY, uint32 MaxX, uint32 MaxY);
	void ApplyCachedRenderTargets(FGraphicsPipelineStateInitializer& Init) { (void)Init; }
	void SetStencilRef(uint32 StencilRef);
	void DrawPrimitive(uint32 BaseVertexIndex, uint32 NumPrimitives, uint32 NumInstances);
	void CopyTexture(FRHITexture* Source, FRHITexture* Dest, const FRHICopyTextureInfo& CopyInfo);

	// The texture the built-in rectangle draw reads (IRendererModule::DrawRectangle), and the
	// render-graph target and viewport it draws into.
	void SetRenderTarget(FRDGTexture* InTarget) { Target = InTarget; }
	void SetShaderTexture(FRDGTexture* InTexture) { Input = InTexture; }
	FRDGTexture* GetRenderTarget() const { return Target; }
	FRDGTexture* GetShaderTexture() const { return Input; }
	const FIntRect& GetViewport() const { return Viewport; }

private:
	FRDGTexture* Target = nullptr;
	FRDGTexture* Input = nullptr;
	FIntRect Viewport;
};

class ENGINE_API FRHICommandListImmediate : public FRHICommandList
{
public:
	// Texture row pointers: a whole mip for writing or reading; DestStride receives the row pitch.
	void* LockTexture2D(FRHITexture* Texture, uint32 MipIndex, EResourceLockMode LockMode, uint32& DestStride, bool bLockWithinMiptail = false);
	void UnlockTexture2D(FRHITexture* Texture, uint32 MipIndex, bool bLockWithinMiptail = false);
	void UpdateTexture2D(FRHITexture* Texture, uint32 MipIndex, const FUpdateTextureRegion2D& Region, uint32 SourcePitch, const uint8* SourceData);
	void* LockBuffer(FRHIBuffer* Buffer, uint32 Offset, uint32 Size, EResourceLockMode LockMode);
	void UnlockBuffer(FRHIBuffer* Buffer);
	// Waits until the device has done everything asked of it.
	void ImmediateFlush();
};

class ENGINE_API FRHICommandListExecutor
{
public:
	static FRHICommandListImmediate& GetImmediateCommandList();
};

inline FRHICommandListImmediate& GetImmediateCommandList_ForRenderCommand()
{
	return FRHICommandListExecutor::GetImmediateCommandList();
}

ENGINE_API void SetGraphicsPipelineState(FRHICommandList& RHICmdList, const FGraphicsPipelineStateInitializer& Initializer, uint32 StencilRef);
