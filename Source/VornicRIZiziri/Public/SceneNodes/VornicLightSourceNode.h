// A light of the scene: a node holding an engine light component, whose settings a late joiner
// asks the server for after its network initialisation.
#pragma once

#include "CoreMinimal.h"
#include "SceneNodes/VornicTransformNode.h"
#include "Templates/SharedPointer.h"
#include "VornicLightSourceNode.generated.h"

class FJsonObject;
class ULightComponent;

UCLASS()
class VORNICRIZIZIRI_API AVornicLightSourceNode : public AVornicTransformNode
{
	GENERATED_BODY()

public:
	// A client's copy asks the server for the light's current settings.
	void PostNetInit() override;

	// The engine light the node shines with (null until the light is built).
	UPROPERTY()
	ULightComponent* LightComponent = nullptr;
	// The light's settings as the server last sent them to this machine.
	TSharedPtr<FJsonObject> PendingLightProperties;
};
