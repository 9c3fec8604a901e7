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

bool ULevel::HoldsActor(const AActor* Actor) const
{
	return Actor != nullptr && Actors.IsValidIndex(Actor->LevelIndex) && Actors[Actor->LevelIndex] == Actor;
}

void ULevel::AddActor(AActor* Actor)
{
	if (Actor == nullptr || HoldsActor(Actor))
	{
		return;
	}
	CompactActors();
	Actor->LevelIndex = Actors.Add(Actor);
}

void ULevel::RemoveActor(AActor* Actor)
{
	if (!HoldsActor(Actor))
	{
		return;
	}
	Actors[Actor->LevelIndex] = nullptr;
	Actor->LevelIndex = INDEX_NONE;
	++ActorHoles;
}

void ULevel::CompactActors()
{
	if (ActorHoles * 2 <= Actors.Num())
	{
		return;
	}
	// In place: the list's memory stays where it is.
	int32 Kept = 0;
	for (int32 Index = 0; Index < Actors.Num(); ++Index)
	{
		if (AActor* Actor = Actors[Index])
		{
			Actor->LevelIndex = Kept;
			Actors[Kept++] = Actor;
		}
	}
	Actors.SetNum(Kept, EAllowShrinking::No);
	ActorHoles = 0;
}

void ULevel::ResetActors()
{
	for (AActor* Actor : Actors)
	{
		if (Actor != nullptr)
		{
			Actor->LevelIndex = INDEX_NONE;
		}
	}
	Actors.Empty();
	ActorHoles = 0;
}
