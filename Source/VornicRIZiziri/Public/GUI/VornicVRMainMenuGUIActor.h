// The in-world main menu of headset users: a panel that a user's hand beams may operate even
// before the room lets that user interact with the scene.
#pragma once

#include "CoreMinimal.h"
#include "GUI/VornicGUIActor.h"
#include "VornicVRMainMenuGUIActor.generated.h"

UCLASS()
class VORNICRIZIZIRI_API AVornicVRMainMenuGUIActor : public AVornicGUIActor
{
	GENERATED_BODY()
};
