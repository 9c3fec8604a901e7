// An AR pawn for the AR shell's tests: the test sets its session state, and it counts the resets
// the shell asked of it.
#pragma once

#include "CoreMinimal.h"
#include "Characters/AR/VornicARPawn.h"
#include "SceneUIARTestPawn.generated.h"

UCLASS()
class ASceneUIARTestPawn : public AVornicARPawn
{
	GENERATED_BODY()

public:
	bool IsScanningDone() const override { return bScanDone; }
	bool IsPlaneSelected() const override { return bPlaced; }
	void ResetTracking() override { ++Resets; }
	void ResetModelTransform() override { ++TransformResets; }

	bool bScanDone = false;
	bool bPlaced = false;
	int32 Resets = 0;
	int32 TransformResets = 0;
};

