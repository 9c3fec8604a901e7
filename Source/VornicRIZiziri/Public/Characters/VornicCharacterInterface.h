// What every viewer character offers the scene logic: the location and rotation of its view.
#pragma once

#include "CoreMinimal.h"
#include "UObject/Interface.h"
#include "VornicCharacterInterface.generated.h"

UINTERFACE(MinimalAPI)
class UVornicCharacterInterface : public UInterface
{
	GENERATED_BODY()
};

class VORNICRIZIZIRI_API IVornicCharacterInterface
{
	GENERATED_BODY()

public:
	// The location and rotation the pawn's user looks from.
	virtual void GetView(FVector& OutLocation, FRotator& OutRotation) const = 0;
};
