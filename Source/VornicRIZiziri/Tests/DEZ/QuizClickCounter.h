// Counts the clicks of a button, for the quiz panel's pointer tests.
#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "QuizClickCounter.generated.h"

UCLASS()
class UQuizClickCounter : public UObject
{
	GENERATED_BODY()

public:
	UFUNCTION()
	void OnClicked() { ++Clicks; }

	int32 Clicks = 0;
};
