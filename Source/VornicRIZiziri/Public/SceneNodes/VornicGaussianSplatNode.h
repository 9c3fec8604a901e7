// A node that shows a gaussian splat cloud read from a splat file of the package. It keeps the
// file, the splat count and the format so that the writer can write them back.
#pragma once

#include "CoreMinimal.h"
#include "SceneNodes/VornicTransformNode.h"
#include "VornicGaussianSplatNode.generated.h"

class UVornicGaussianSplatComponent;

UCLASS()
class VORNICRIZIZIRI_API AVornicGaussianSplatNode : public AVornicTransformNode
{
	GENERATED_BODY()

public:
	AVornicGaussianSplatNode();

	FString GetNodeTypeInfo() const override { return TEXT("SceneNode/GaussianSplat"); }

	// Stores the file, the expected count (0 for a negative one) and the format, then loads the
	// cloud; on success the count becomes the number of splats read.
	bool LoadSplatFile(const FString& Path, int64 ExpectedCount, bool bInIs2DGS);

	UPROPERTY()
	UVornicGaussianSplatComponent* SplatComponent = nullptr;
	FString SplatFilePath;
	int64 SplatCount = 0;
	bool bIs2DGS = false;
};
