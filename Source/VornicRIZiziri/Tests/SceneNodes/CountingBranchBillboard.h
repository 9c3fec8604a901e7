// A branch billboard that counts how often its set-up runs on this machine.
#pragma once

#include "CoreMinimal.h"
#include "SceneNodes/Vornic3DObjectNodeKinds.h"
#include "CountingBranchBillboard.generated.h"

UCLASS()
class ACountingBranchBillboard : public AVornic3DBranchBillboardNode
{
	GENERATED_BODY()

public:
	void Multicast_SetupBillboard_Implementation() override
	{
		++SetUps;
		Super::Multicast_SetupBillboard_Implementation();
	}

	int32 SetUps = 0;
};
