// ULevel: the actors of one map inside a world, with the map's world settings.
#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "UObject/ObjectPtr.h"
#include "Engine/EngineBaseTypes.h"
#include "Level.generated.h"

class AActor;
class AWorldSettings;
class UWorld;

UCLASS()
class ENGINE_API ULevel : public UObject
{
	GENERATED_BODY()

public:
	ULevel();

	// Every actor of the level in spawn order; destroyed actors leave at once.
	TArray<AActor*> Actors;

	UWorld* OwningWorld = nullptr;
	AWorldSettings* WorldSettings = nullptr;

	FURL URL;

	AWorldSettings* GetWorldSettings(bool bChecked = true) const;
	void SetWorldSettings(AWorldSettings* NewWorldSettings) { WorldSettings = NewWorldSettings; }
	UWorld* GetWorld() const override;
	bool IsPersistentLevel() const;

	// Registers the components of every actor that has not registered them yet.
	void UpdateLevelComponents(bool bRerunConstructionScripts = false);
	// Pre/post component initialisation of every actor not initialised yet.
	void RouteActorInitialize();
};
