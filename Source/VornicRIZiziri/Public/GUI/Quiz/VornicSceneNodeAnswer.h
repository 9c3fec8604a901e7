// A quiz answer that is a scene node: the question widget selects it and sets its look through
// the node's answer operations.
#pragma once

#include "CoreMinimal.h"
#include "Data/VornicGUID.h"
#include "UObject/Object.h"
#include "VornicSceneNodeAnswer.generated.h"

UCLASS()
class VORNICRIZIZIRI_API UVornicSceneNodeAnswer : public UObject
{
	GENERATED_BODY()

public:
	UPROPERTY()
	FString GUID;
	UPROPERTY()
	FString label;
	UPROPERTY()
	bool CorrectAnswer = false;
	UPROPERTY()
	float Mark = 0.f;
	// The key of the node that is the answer.
	UPROPERTY()
	FVornicGUID NodeID;
};
