// The feedback cards of the interaction tools.
#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "VornicFeedbackCards.generated.h"

UCLASS()
class VORNICRIZIZIRI_API UVornicFeedbackCards : public UObject
{
	GENERATED_BODY()
};
