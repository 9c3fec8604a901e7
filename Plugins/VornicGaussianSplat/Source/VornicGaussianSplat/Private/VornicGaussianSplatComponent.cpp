#include "VornicGaussianSplatComponent.h"

bool UVornicGaussianSplatComponent::LoadSplatFile(const FString& SplatFilePath, int64 ExpectedCount, bool bIs2DGS)
{
	ClearSplats();
	const TSharedRef<FVornicSplatCloud, ESPMode::ThreadSafe> Read = MakeShared<FVornicSplatCloud, ESPMode::ThreadSafe>();
	if (!FVornicSplatReader::LoadFromFile(SplatFilePath, uint64(FMath::Max<int64>(ExpectedCount, 0)), *Read, bIs2DGS, nullptr))
	{
		return false;
	}
	NumSplats = Read->NumSplats;
	for (const FVornicSplatChunk& Chunk : Read->Chunks)
	{
		if (Chunk.Count > 0)
		{
			const FVector Center(Chunk.Center);
			const FVector Reach(Chunk.Radius);
			DebugLocalBounds += Center - Reach;
			DebugLocalBounds += Center + Reach;
		}
	}
	Cloud = Read;
	UpdateBounds();
	MarkRenderStateDirty();
	return true;
}

void UVornicGaussianSplatComponent::ClearSplats()
{
	Cloud.Reset();
	NumSplats = 0;
	DebugLocalBounds = FBox(ForceInit);
}

FBoxSphereBounds UVornicGaussianSplatComponent::CalcBounds(const FTransform& LocalToWorld) const
{
	if (!DebugLocalBounds.IsValid)
	{
		return FBoxSphereBounds(LocalToWorld.GetLocation(), FVector::ZeroVector, 0.0);
	}
	return FBoxSphereBounds(DebugLocalBounds).TransformBy(LocalToWorld);
}
