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

	// Every actor of the level in spawn order. A destroyed actor leaves a hole (null) in its place,
	// so that neither a spawn nor a destroy walks the actors that live, nor moves one under a walk
	// of the list; the holes are closed, keeping the order, once they are more than half of it, as
	// an actor is added or the world ticks. Readers skip nulls. Written through AddActor and
	// RemoveActor.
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

	// Appends Actor, unless the list holds it already.
	void AddActor(AActor* Actor);
	// Leaves a hole where Actor is, when the list holds it.
	void RemoveActor(AActor* Actor);
	// Closes the holes, keeping the order, once they are more than half of the list.
	void CompactActors();
	// Forgets every actor.
	void ResetActors();
	int32 GetNumLiveActors() const { return Actors.Num() - ActorHoles; }
	// Whether the list holds Actor, in constant time (the actor remembers its place).
	bool HoldsActor(const AActor* Actor) const;

private:

	int32 ActorHoles = 0;
};
