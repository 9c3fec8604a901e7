// The teleport action of a camera node: pointing at the camera takes the user to its pose.
#pragma once

#include "CoreMinimal.h"
#include "Actions/VornicActionComponent.h"
#include "VornicActionTeleportComponent.generated.h"

UCLASS()
class VORNICRIZIZIRI_API UVornicActionTeleportComponent : public UVornicActionComponent
{
	GENERATED_BODY()
};
