// The replicated in-world web panel of a scene node.
#pragma once

#include "CoreMinimal.h"
#include "GameFramework/Actor.h"
#include "VornicWebBrowserGUIActor.generated.h"

UCLASS()
class VORNICRIZIZIRI_API AVornicWebBrowserGUIActor : public AActor
{
	GENERATED_BODY()

public:
	AVornicWebBrowserGUIActor();

	// Destroys the panel on every machine.
	UFUNCTION(NetMulticast, Reliable)
	void Clients_Destroy();

	// The address the panel loads when it is shown.
	FString PanelURL;
};
