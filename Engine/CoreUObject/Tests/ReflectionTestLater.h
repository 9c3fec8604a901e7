// A reflected class that another test header refers to only by a forward declaration.
#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "ReflectionTestLater.generated.h"

UCLASS()
class UTestLater : public UObject
{
	GENERATED_BODY()
public:
	UPROPERTY()
	int32 Value = 0;
};
