// A quiz answer that is a scene node: the question widget selects it and sets its look through
// the node's answer operations.
#pragma once

#include "CoreMinimal.h"
#include "Data/VornicGUID.h"
#include "DEZ/Quiz/VornicQuestionList.h"
#include "VornicSceneNodeAnswer.generated.h"

UCLASS()
class VORNICRIZIZIRI_API UVornicSceneNodeAnswer : public UVornicAnswer
{
	GENERATED_BODY()

public:
	// The key of the node that is the answer.
	UPROPERTY()
	FVornicGUID NodeID;
};
