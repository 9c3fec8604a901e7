// Levels: the actors of a map.
#include "Engine/Level.h"

#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "GameFramework/WorldSettings.h"

ULevel::ULevel() = default;

AWorldSettings* ULevel::GetWorldSettings(bool bChecked) const
{
	if (bChecked)
	{
		check(WorldSettings != nullptr);
	}
	return WorldSettings;
}

UWorld* ULevel::GetWorld() const
{
	return OwningWorld ? OwningWorld : Super::GetWorld();
}

bool ULevel::IsPersistentLevel() const
{
	return OwningWorld != nullptr && OwningWorld->PersistentLevel == this;
}

void ULevel::UpdateLevelComponents(bool bRerunConstructionScripts)
{
	(void)bRerunConstructionScripts;
	const TArray<AActor*> Snapshot = Actors;
	for (AActor* Actor : Snapshot)
	{
		if (IsValid(Actor) && !Actor->HasActorRegisteredAllComponents())
		{
			Actor->RegisterAllComponents();
		}
	}
}

void ULevel::RouteActorInitialize()
{
	const TArray<AActor*> Snapshot = Actors;
	for (AActor* Actor : Snapshot)
	{
		if (IsValid(Actor) && !Actor->IsActorInitialized() && !Actor->bDeferredSpawn)
		{
			Actor->InitializeForPlay();
		}
	}
}
