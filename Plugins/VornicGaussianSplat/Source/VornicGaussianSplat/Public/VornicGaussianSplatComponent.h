// A scene component that shows a gaussian-splat cloud read from a ".splat" file.
#pragma once

#include "CoreMinimal.h"
#include "Components/PrimitiveComponent.h"
#include "VornicSplatCloud.h"
#include "VornicGaussianSplatComponent.generated.h"

UCLASS()
class VORNICGAUSSIANSPLAT_API UVornicGaussianSplatComponent : public UPrimitiveComponent
{
	GENERATED_BODY()

public:
	// Replaces the cloud with the file's (any earlier cloud is released first, whatever the
	// outcome); true when the file was read.
	bool LoadSplatFile(const FString& SplatFilePath, int64 ExpectedCount, bool bIs2DGS);
	// Releases the cloud.
	void ClearSplats();

	// The cloud read last, null when none is loaded.
	TSharedPtr<const FVornicSplatCloud, ESPMode::ThreadSafe> GetCloud() const { return Cloud; }
	FBoxSphereBounds CalcBounds(const FTransform& LocalToWorld) const override;

	// The splat count of the loaded cloud, 0 when none.
	UPROPERTY()
	int32 NumSplats = 0;
	// The union of the chunks' spheres (as boxes), in cloud space.
	FBox DebugLocalBounds = FBox(ForceInit);

private:
	TSharedPtr<const FVornicSplatCloud, ESPMode::ThreadSafe> Cloud;
};
