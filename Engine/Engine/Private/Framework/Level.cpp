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
	// Initialising an actor may spawn others (the game mode spawns the game state); those are
	// initialised in a further pass, until a pass finds none left. Passes are bounded so that an
	// actor spawning actors without end cannot hold the load forever.
	for (int32 Pass = 0; Pass < 16; ++Pass)
	{
		bool bInitializedAny = false;
		const TArray<AActor*> Snapshot = Actors;
		for (AActor* Actor : Snapshot)
		{
			if (IsValid(Actor) && !Actor->IsActorInitialized() && !Actor->bDeferredSpawn)
			{
				Actor->InitializeForPlay();
				bInitializedAny = true;
			}
		}
		if (!bInitializedAny)
		{
			return;
		}
	}
}
