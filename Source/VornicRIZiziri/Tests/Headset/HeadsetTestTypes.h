// A panel that counts the scroll amounts it receives.
#pragma once

#include "CoreMinimal.h"
#include "GUI/VornicGUIActor.h"
#include "HeadsetTestTypes.generated.h"

UCLASS()
class AScrollCountingPanel : public AVornicGUIActor
{
	GENERATED_BODY()

public:
	void OnMouseWheel(float Amount, int32 InteractionID) override
	{
		(void)InteractionID;
		Scrolls.Add(Amount);
	}

	TArray<float> Scrolls;
};
