// The grab action: the node it sits on can be picked up and moved by a user.
#pragma once

#include "CoreMinimal.h"
#include "Actions/VornicActionComponent.h"
#include "VornicActionGrabComponent.generated.h"

UCLASS()
class VORNICRIZIZIRI_API UVornicActionGrabComponent : public UVornicActionComponent
{
	GENERATED_BODY()

public:
	UVornicActionGrabComponent();
};
