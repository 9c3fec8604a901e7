// UVisual: the base of widgets and their slots: objects that own Slate resources they can release.
#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "Visual.generated.h"

UCLASS(Abstract)
class UMG_API UVisual : public UObject
{
	GENERATED_BODY()
public:
	// Lets go of the Slate widgets this object made (children too when bReleaseChildren).
	virtual void ReleaseSlateResources(bool bReleaseChildren) { (void)bReleaseChildren; }
	void BeginDestroy() override;
};
