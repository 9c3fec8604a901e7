#include "VornicGaussianSplatComponent.h"

#include "DrawDebugHelpers.h"
#include "DynamicRHI.h"
#include "Engine/World.h"
#include "HAL/IConsoleManager.h"
#include "RHICommandList.h"
#include "RenderingThread.h"

#include <cstring>

namespace VornicSplatComponentLocal
{
	FTextureRHIRef CreateAttributeTexture(FRHICommandListImmediate& RHICmdList, const TCHAR* DebugName, EPixelFormat Format, int32 Width, int32 Height,
		const void* Data, int32 BytesPerTexel, int32 NumTexels)
	{
		const FRHITextureCreateDesc Desc = FRHITextureCreateDesc::Create2D(DebugName, Width, Height, Format)
											   .SetNumMips(1)
											   .SetNumSamples(1)
											   .SetFlags(ETextureCreateFlags::ShaderResource)
											   .SetInitialState(ERHIAccess::SRVMask);
		FTextureRHIRef Texture = RHICreateTexture(Desc);
		if (!Texture.IsValid())
		{
			return Texture;
		}
		uint32 Stride = 0;
		uint8* Locked = static_cast<uint8*>(RHICmdList.LockTexture2D(Texture, 0, RLM_WriteOnly, Stride));
		if (!Locked)
		{
			return Texture;
		}
		const int64 RowBytes = int64(BytesPerTexel) * UVornicGaussianSplatComponent::TextureWidth;
		if (int64(Stride) < RowBytes)
		{
			RHICmdList.UnlockTexture2D(Texture, 0);
			return Texture;
		}
		const int64 TotalBytes = int64(BytesPerTexel) * NumTexels;
		for (int32 Row = 0; Row < Height; ++Row)
		{
			uint8* Dest = Locked + int64(Row) * Stride;
			const int64 Copy = FMath::Min(RowBytes, FMath::Max<int64>(0, TotalBytes - int64(Row) * RowBytes));
			if (Copy > 0)
			{
				std::memcpy(Dest, static_cast<const uint8*>(Data) + int64(Row) * RowBytes, size_t(Copy));
			}
			std::memset(Dest + Copy, 0, size_t(RowBytes - Copy));
		}
		RHICmdList.UnlockTexture2D(Texture, 0);
		return Texture;
	}
}

UVornicGaussianSplatComponent::UVornicGaussianSplatComponent()
{
	PrimaryComponentTick.bCanEverTick = true;
	PrimaryComponentTick.bStartWithTickEnabled = true;
}

FMatrix UVornicGaussianSplatComponent::GetLocalToWorldMatrix() const
{
	return GetComponentTransform().ToMatrixWithScale();
}

bool UVornicGaussianSplatComponent::LoadSplatFile(const FString& SplatFilePath, int64 ExpectedCount, bool bIs2DGS)
{
	using namespace VornicSplatComponentLocal;
	ClearSplats();
	const TSharedRef<FVornicSplatCloud, ESPMode::ThreadSafe> Read = MakeShared<FVornicSplatCloud, ESPMode::ThreadSafe>();
	if (!FVornicSplatReader::LoadFromFile(SplatFilePath, uint64(FMath::Max<int64>(ExpectedCount, 0)), *Read, bIs2DGS, nullptr))
	{
		return false;
	}
	NumSplats = Read->NumSplats;
	const FVornicSplatRenderDataRef Record = MakeShared<FVornicSplatRenderData, ESPMode::ThreadSafe>();
	Record->Chunks = Read->Chunks;
	Record->CpuPositions.Reserve(NumSplats);
	for (int32 Slot = 0; Slot < NumSplats && Slot < Read->PositionOpacity.Num(); ++Slot)
	{
		const FVector4f& P = Read->PositionOpacity[Slot];
		Record->CpuPositions.Add(FVector3f(P.X, P.Y, P.Z));
	}

	// The debug draw samples every stride-th chunk, at most DebugDrawCount of them.
	DebugSampleSpheres.Reset();
	DebugLocalBounds = FBox(ForceInit);
	const int32 NumChunks = Read->Chunks.Num();
	static IConsoleVariable* const DebugDrawCount = IConsoleManager::Get().FindConsoleVariable(TEXT("r.Vornic.Splat.DebugDrawCount"));
	const int32 Samples = FMath::Min(DebugDrawCount ? DebugDrawCount->GetInt() : 64, NumChunks);
	const int32 Stride = Samples > 0 ? FMath::Max(1, NumChunks / Samples) : 0;
	for (int32 Index = 0; Index < NumChunks; ++Index)
	{
		const FVornicSplatChunk& Chunk = Read->Chunks[Index];
		if (Chunk.Count <= 0)
		{
			continue;
		}
		const FVector Center(Chunk.Center);
		const FVector Reach(double(Chunk.Radius));
		DebugLocalBounds += Center - Reach;
		DebugLocalBounds += Center + Reach;
		if (Stride > 0 && Index % Stride == 0)
		{
			DebugSampleSpheres.Add(FVector4f(Chunk.Center.X, Chunk.Center.Y, Chunk.Center.Z, Chunk.Radius));
		}
	}

	Record->NumSplats = NumSplats;
	Record->LocalToWorld = GetLocalToWorldMatrix();
	Record->OpacityScale = OpacityScale;
	Record->MaxSplatsPerView = MaxSplatsPerView;
	Record->bVisible = IsDrawnInWorld();
	const int32 Rows = (Read->NumPaddedSplats + TextureWidth - 1) / TextureWidth;
	// The command is the cloud's only holder: its per-slot arrays go once the textures are made.
	ENQUEUE_RENDER_COMMAND(VornicSplatCreateResources)([Record, Cloud = TSharedPtr<FVornicSplatCloud, ESPMode::ThreadSafe>(Read), Rows](FRHICommandListImmediate& RHICmdList) {
		const int32 Texels = Cloud->NumPaddedSplats;
		Record->PositionOpacityTexture = CreateAttributeTexture(RHICmdList, TEXT("VornicSplat.PositionOpacity"), PF_A32B32G32R32F, TextureWidth, Rows,
			Cloud->PositionOpacity.GetData(), 16, FMath::Min(Texels, Cloud->PositionOpacity.Num()));
		Record->ScaleTexture = CreateAttributeTexture(RHICmdList, TEXT("VornicSplat.Scale"), PF_FloatRGBA, TextureWidth, Rows, Cloud->Scales.GetData(), 8,
			FMath::Min(Texels, Cloud->Scales.Num()));
		Record->RotationTexture = CreateAttributeTexture(RHICmdList, TEXT("VornicSplat.Rotation"), PF_R8G8B8A8, TextureWidth, Rows, Cloud->Rotations.GetData(), 4,
			FMath::Min(Texels, Cloud->Rotations.Num()));
		Record->ColorTexture = CreateAttributeTexture(RHICmdList, TEXT("VornicSplat.Color"), PF_R8G8B8A8, TextureWidth, Rows, Cloud->Colors.GetData(), 4,
			FMath::Min(Texels, Cloud->Colors.Num()));
		FVornicSplatSceneRegistry::Get().Register_RenderThread(Record);
	});
	RenderData = Record;
	UpdateBounds();
	return true;
}

void UVornicGaussianSplatComponent::ClearSplats()
{
	NumSplats = 0;
	if (!RenderData)
	{
		return;
	}
	const FVornicSplatRenderDataRef Record = RenderData.ToSharedRef();
	RenderData.Reset();
	ENQUEUE_RENDER_COMMAND(VornicSplatReleaseResources)([Record](FRHICommandListImmediate&) {
		FVornicSplatSceneRegistry::Get().Unregister_RenderThread(Record);
	});
}

void UVornicGaussianSplatComponent::SetOpacityScale(float InOpacityScale)
{
	OpacityScale = FMath::IsNaN(InOpacityScale) ? 1.0f : FMath::Clamp(InOpacityScale, 0.0f, 1.0f);
	if (RenderData)
	{
		ENQUEUE_RENDER_COMMAND(VornicSplatSetOpacity)([Record = RenderData.ToSharedRef(), Value = OpacityScale](FRHICommandListImmediate&) {
			Record->OpacityScale = Value;
		});
	}
}

void UVornicGaussianSplatComponent::SetMaxSplatsPerView(int32 InMaxSplats)
{
	MaxSplatsPerView = FMath::Max(InMaxSplats, 0);
	if (RenderData)
	{
		ENQUEUE_RENDER_COMMAND(VornicSplatSetBudget)([Record = RenderData.ToSharedRef(), Value = MaxSplatsPerView](FRHICommandListImmediate&) {
			Record->MaxSplatsPerView = Value;
		});
	}
}

void UVornicGaussianSplatComponent::PushTransform_GameThread()
{
	if (RenderData)
	{
		ENQUEUE_RENDER_COMMAND(VornicSplatSetTransform)([Record = RenderData.ToSharedRef(), Matrix = GetLocalToWorldMatrix()](FRHICommandListImmediate&) {
			Record->LocalToWorld = Matrix;
		});
	}
}

bool UVornicGaussianSplatComponent::IsDrawnInWorld() const
{
	// An unregistered component is not drawn; its visible flag counts again once it is registered.
	return GetVisibleFlag() && IsRegistered();
}

void UVornicGaussianSplatComponent::PushVisibility_GameThread()
{
	if (RenderData)
	{
		ENQUEUE_RENDER_COMMAND(VornicSplatSetVisibility)([Record = RenderData.ToSharedRef(), bFlag = IsDrawnInWorld()](FRHICommandListImmediate&) {
			Record->bVisible = bFlag;
		});
	}
}

void UVornicGaussianSplatComponent::BeginDestroy()
{
	ClearSplats();
	Super::BeginDestroy();
}

void UVornicGaussianSplatComponent::OnRegister()
{
	Super::OnRegister();
	PushTransform_GameThread();
	PushVisibility_GameThread();
}

void UVornicGaussianSplatComponent::OnUnregister()
{
	// The cloud stays with the renderer, hidden until the component is registered again.
	Super::OnUnregister();
	if (RenderData)
	{
		ENQUEUE_RENDER_COMMAND(VornicSplatSetVisibility)([Record = RenderData.ToSharedRef()](FRHICommandListImmediate&) { Record->bVisible = false; });
	}
}

void UVornicGaussianSplatComponent::TickComponent(float DeltaTime, enum ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
	Super::TickComponent(DeltaTime, TickType, ThisTickFunction);
	static IConsoleVariable* const DebugDraw = IConsoleManager::Get().FindConsoleVariable(TEXT("r.Vornic.Splat.DebugDraw"));
	UWorld* World = GetWorld();
	if (!DebugDraw || DebugDraw->GetInt() == 0 || DebugSampleSpheres.IsEmpty() || !World)
	{
		return;
	}
	// This frame's lines: the cloud's box and the sampled chunk spheres, placed by the component.
	const FTransform& Transform = GetComponentTransform();
	if (DebugLocalBounds.IsValid)
	{
		DrawDebugBox(World, Transform.TransformPosition(DebugLocalBounds.GetCenter()), DebugLocalBounds.GetExtent() * Transform.GetScale3D().GetAbs(),
			Transform.GetRotation(), DebugBoundsColor);
	}
	const double Scale = Transform.GetMaximumAxisScale();
	for (const FVector4f& Sphere : DebugSampleSpheres)
	{
		DrawDebugSphere(World, Transform.TransformPosition(FVector(Sphere.X, Sphere.Y, Sphere.Z)), float(double(Sphere.W) * Scale), DebugSphereSegments,
			DebugSphereColor);
	}
}

void UVornicGaussianSplatComponent::OnVisibilityChanged()
{
	Super::OnVisibilityChanged();
	PushVisibility_GameThread();
}

void UVornicGaussianSplatComponent::OnUpdateTransform(EUpdateTransformFlags UpdateTransformFlags, ETeleportType Teleport)
{
	Super::OnUpdateTransform(UpdateTransformFlags, Teleport);
	PushTransform_GameThread();
}

FBoxSphereBounds UVornicGaussianSplatComponent::CalcBounds(const FTransform& LocalToWorld) const
{
	if (!DebugLocalBounds.IsValid)
	{
		return FBoxSphereBounds(LocalToWorld.GetLocation(), FVector::ZeroVector, 0.0);
	}
	return FBoxSphereBounds(DebugLocalBounds).TransformBy(LocalToWorld);
}
