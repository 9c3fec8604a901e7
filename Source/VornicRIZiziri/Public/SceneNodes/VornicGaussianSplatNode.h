// A node that shows a gaussian splat file.
#pragma once

#include "CoreMinimal.h"
#include "SceneNodes/VornicTransformNode.h"
#include "VornicGaussianSplatNode.generated.h"

UCLASS()
class VORNICRIZIZIRI_API AVornicGaussianSplatNode : public AVornicTransformNode
{
	GENERATED_BODY()

public:
	// Takes the splat file: its path, the number of splats and whether it is a 2D splat file.
	void LoadSplatFile(const FString& Path, int64 Count, bool bIs2D)
	{
		SplatFile = Path;
		SplatCount = Count;
		b2DSplats = bIs2D;
	}

	FString SplatFile;
	int64 SplatCount = 0;
	bool b2DSplats = false;
};
