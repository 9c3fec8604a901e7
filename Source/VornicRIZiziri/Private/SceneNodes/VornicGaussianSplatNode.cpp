/*
 * Loads a splat file into its component and keeps the path, format and count; the expected count,
 * floored at zero, stands until a successful load replaces it with the component's own.
 */
#include "SceneNodes/VornicGaussianSplatNode.h"

#include "VornicGaussianSplatComponent.h"

AVornicGaussianSplatNode::AVornicGaussianSplatNode()
{
	SplatComponent = CreateDefaultSubobject<UVornicGaussianSplatComponent>(TEXT("GaussianSplats"));
	SplatComponent->SetupAttachment(GetRootComponent());
}

bool AVornicGaussianSplatNode::LoadSplatFile(const FString& Path, int64 ExpectedCount, bool bInIs2DGS)
{
	SplatFilePath = Path;
	SplatCount = FMath::Max<int64>(ExpectedCount, 0);
	bIs2DGS = bInIs2DGS;
	if (!SplatComponent || !SplatComponent->LoadSplatFile(Path, ExpectedCount, bInIs2DGS))
	{
		return false;
	}
	SplatCount = SplatComponent->NumSplats;
	return true;
}
