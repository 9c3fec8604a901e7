// An in-world text field that writes a scene variable.
#pragma once

#include "CoreMinimal.h"
#include "SceneNodes/VornicTransformNode.h"
#include "VornicVariableWriterNode.generated.h"

UCLASS()
class VORNICRIZIZIRI_API AVornicVariableWriterNode : public AVornicTransformNode
{
	GENERATED_BODY()

public:
	// The writer belongs to groups of writers; its text is then taken as typed, even for numbers.
	UPROPERTY()
	bool bHasGroups = false;
};
