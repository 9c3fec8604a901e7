// The collision box every mesh node makes for itself: its class alone marks a node's enter/leave
// box (what areas and climbing measure).
#pragma once

#include "CoreMinimal.h"
#include "Components/BoxComponent.h"
#include "VornicEnterLeaveBoxComponent.generated.h"

UCLASS()
class VORNICRIZIZIRI_API UVornicEnterLeaveBoxComponent : public UBoxComponent
{
	GENERATED_BODY()
};
