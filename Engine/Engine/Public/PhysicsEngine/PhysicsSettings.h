// The project's physics settings ("Engine" config, section "/Script/Engine.PhysicsSettings").
#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "PhysicsSettings.generated.h"

UCLASS(Config = Engine, DefaultConfig)
class ENGINE_API UPhysicsSettings : public UObject
{
	GENERATED_BODY()
public:
	// Collision cooking keeps the meshes' first texture-coordinate channel, so that a hit can tell
	// where on the texture it landed.
	UPROPERTY(Config)
	bool bSupportUVFromHitResults = false;

	static UPhysicsSettings* Get() { return GetMutableDefault<UPhysicsSettings>(); }
};
