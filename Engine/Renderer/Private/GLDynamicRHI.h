// The rendering device of the RHI on the renderer's OpenGL context: textures, buffers and views as
// GL objects, shaders as separable programs joined per draw in program pipelines, render passes on
// one framebuffer. Device textures keep their first row at GL row 0 and passes draw with the
// upper-left clip origin, so clip-space +Y is the top of the picture; the context is handed back
// with the lower-left origin the other drawing on it expects.
#pragma once

#include "CoreMinimal.h"
#include "DynamicRHI.h"
#include "GLFormats.h"
#include "GLIncludes.h"
#include "GLShaders.h"

class FGLDevice;
class FGLResourceCache;

// A device texture (or one that stands for a texture asset, resolved through the resource cache).
class FGLRHITexture : public FRHITexture
{
public:
	FGLRHITexture(const FRHITextureDesc& InDesc, const TCHAR* InName, uint32 InGeneration) : FRHITexture(InDesc, InName), Generation(InGeneration) {}
	~FGLRHITexture() override;

	GLuint Handle = 0;
	GLenum Target = GL_TEXTURE_2D;
	GLFormats::FGLFormat Format;
	uint32 Generation = 0;
	// What a lock hands out, written on unlock.
	TArray<uint8> LockStaging;
	uint32 LockedMip = 0;
	bool bLockedForWrite = false;
};

class FGLRHIBuffer : public FRHIBuffer
{
public:
	FGLRHIBuffer(uint32 InSize, EBufferUsageFlags InUsage, uint32 InStride, uint32 InGeneration) : FRHIBuffer(InSize, InUsage, InStride), Generation(InGeneration) {}
	~FGLRHIBuffer() override;

	GLuint Handle = 0;
	uint32 Generation = 0;
	TArray<uint8> LockStaging;
	uint32 LockOffset = 0;
	bool bLockedForWrite = false;
};

class FGLRHIShaderResourceView : public FRHIShaderResourceView
{
public:
	FGLRHIShaderResourceView(const FDesc& InDesc, uint32 InGeneration) : FRHIShaderResourceView(InDesc), Generation(InGeneration) {}
	~FGLRHIShaderResourceView() override;

	// A texture view or buffer texture this view owns (0: the resource is bound as it is).
	GLuint OwnedHandle = 0;
	GLenum Target = GL_TEXTURE_2D;
	uint32 Generation = 0;
};

class FGLRHIUnorderedAccessView : public FRHIUnorderedAccessView
{
public:
	FGLRHIUnorderedAccessView(const FDesc& InDesc, uint32 InGeneration) : FRHIUnorderedAccessView(InDesc), Generation(InGeneration) {}
	~FGLRHIUnorderedAccessView() override;

	GLuint OwnedHandle = 0;
	GLenum ImageFormat = 0;
	bool bLayered = false;
	uint32 Generation = 0;
};

class FGLDynamicRHI : public FDynamicRHI
{
public:
	FGLDynamicRHI(FGLDevice& InDevice, FGLResourceCache& InResources);
	~FGLDynamicRHI() override;

	// The device generation that GL objects made now belong to (objects of another are not deleted:
	// their context is gone).
	static uint32 GetLiveGeneration();

	const TCHAR* GetName() const override { return TEXT("OpenGL"); }
	FTextureRHIRef CreateTexture(const FRHITextureCreateDesc& Desc) override;
	FBufferRHIRef CreateBuffer(uint32 Size, EBufferUsageFlags Usage, uint32 Stride, const FRHIResourceCreateInfo& Info) override;
	FShaderResourceViewRHIRef CreateShaderResourceView(const FRHIShaderResourceView::FDesc& Desc) override;
	FUnorderedAccessViewRHIRef CreateUnorderedAccessView(const FRHIUnorderedAccessView::FDesc& Desc) override;
	TRefCountPtr<FRHIShader> CreateShader(EShaderFrequency Frequency, const FString& Source, const FString& DebugName, FString& OutError) override;
	void* LockTexture2D(FRHITexture* Texture, uint32 MipIndex, EResourceLockMode LockMode, uint32& DestStride) override;
	void UnlockTexture2D(FRHITexture* Texture, uint32 MipIndex) override;
	void UpdateTexture2D(FRHITexture* Texture, uint32 MipIndex, const FUpdateTextureRegion2D& Region, uint32 SourcePitch, const uint8* Data) override;
	void* LockBuffer(FRHIBuffer* Buffer, uint32 Offset, uint32 Size, EResourceLockMode LockMode) override;
	void UnlockBuffer(FRHIBuffer* Buffer) override;
	void UpdateBuffer(FRHIBuffer* Buffer, uint32 Offset, const void* Data, uint32 Size) override;
	bool ReadTexture(FRHITexture* Texture, int32 Slice, TArray<FLinearColor>& OutPixels) override;
	bool WriteTexture(FRHITexture* Texture, int32 Slice, const TArray<FLinearColor>& Pixels) override;
	bool ReadBuffer(FRHIBuffer* Buffer, uint32 Offset, uint32 Size, void* OutData) override;
	void BeginRenderPass(const FRHIRenderPassInfo& Info, const TCHAR* Name) override;
	void EndRenderPass() override;
	void SetViewport(float MinX, float MinY, float MinZ, float MaxX, float MaxY, float MaxZ) override;
	void SetScissorRect(bool bEnable, uint32 MinX, uint32 MinY, uint32 MaxX, uint32 MaxY) override;
	void SetGraphicsPipelineState(const FGraphicsPipelineStateInitializer& Initializer, uint32 StencilRef) override;
	void SetStencilRef(uint32 StencilRef) override;
	void SetComputeShader(FRHIComputeShader* Shader) override;
	void SetShaderBindings(FRHIShader* Shader, const FRHIShaderBindings& Bindings) override;
	void DrawPrimitive(uint32 BaseVertexIndex, uint32 NumPrimitives, uint32 NumInstances) override;
	void DispatchComputeShader(uint32 X, uint32 Y, uint32 Z) override;
	void CopyTexture(FRHITexture* Source, FRHITexture* Dest, const FRHICopyTextureInfo& Info) override;
	void ClearTexture(FRHITexture* Texture, const FLinearColor& Color, const FIntRect* Rect) override;
	void DrawTextureRectangle(FRHITexture* Source, const FIntRect& Viewport, float X, float Y, float SizeX, float SizeY, float U, float V, float SizeU,
		float SizeV, FIntPoint TextureSize) override;
	void Flush() override;

	// The GL texture behind an RHI texture (a texture asset's current copy, uploaded when it
	// changed); 0 when there is none. OutTarget receives its target.
	GLuint ResolveTexture(FRHITexture* Texture, GLenum* OutTarget = nullptr);
	// Wraps a texture the renderer made itself (kept alive by the caller) as an RHI texture.
	FTextureRHIRef WrapTexture(GLuint Handle, const FRHITextureDesc& Desc, const TCHAR* Name);
	// Textures drawn as render targets since the counter was read (for tests).
	int32 GetNumRenderPasses() const { return NumRenderPasses; }

private:
	struct FGLShaderProgram;
	GLuint GetPipeline(FRHIVertexShader* VS, FRHIPixelShader* PS);
	GLuint GetSampler(FRHISamplerState* Sampler);
	void ApplyDrawState();
	void LogOnce(const FString& Message);

	FGLDevice& Device;
	FGLResourceCache& Resources;
	uint32 Generation = 0;
	GLuint Framebuffer = 0;
	GLuint CopyFramebuffers[2] = {0, 0};
	GLuint EmptyVertexArray = 0;
	FGLProgram RectangleProgram;
	TMap<uint64, GLuint> Pipelines;
	TMap<const FRHISamplerState*, GLuint> Samplers;
	TSet<FString> LoggedMessages;

	// The current pass and pipeline.
	bool bInRenderPass = false;
	FIntPoint PassTargetSize = FIntPoint(0, 0);
	FGraphicsPipelineStateInitializer Pipeline;
	bool bHasPipeline = false;
	uint32 StencilRef = 0;
	GLuint BoundCompute = 0;
	int32 NumRenderPasses = 0;
	int32 MaxBoundSamplerUnit = 0;
};
