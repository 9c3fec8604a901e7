// World settings: per-map defaults and the start of play.
#include "GameFramework/WorldSettings.h"

#include "Engine/Level.h"
#include "Engine/World.h"

AWorldSettings::AWorldSettings()
{
	bReplicates = true;
	bAlwaysRelevant = true;
	NetUpdateFrequency = 10.f;
}

float AWorldSettings::GetGravityZ() const
{
	return bGlobalGravitySet ? GlobalGravityZ : -980.f;
}

void AWorldSettings::NotifyBeginPlay()
{
	UWorld* World = GetWorld();
	if (World == nullptr || World->bBegunPlay)
	{
		return;
	}
	// Actors spawned by BeginPlay of others begin play as they finish spawning.
	const TArray<AActor*> Actors = World->GetActors();
	for (AActor* Actor : Actors)
	{
		if (IsValid(Actor) && Actor->IsActorInitialized() && !Actor->HasActorBegunPlay())
		{
			Actor->DispatchBeginPlay();
		}
	}
	World->bBegunPlay = true;
	// Actors created during the pass above that missed it.
	const TArray<AActor*> Late = World->GetActors();
	for (AActor* Actor : Late)
	{
		if (IsValid(Actor) && Actor->IsActorInitialized() && !Actor->HasActorBegunPlay() && !Actor->IsActorBeginningPlay())
		{
			Actor->DispatchBeginPlay();
		}
	}
}

void AWorldSettings::NotifyMatchStarted()
{
}

float AWorldSettings::SetTimeDilation(float NewTimeDilation)
{
	TimeDilation = FMath::Clamp(NewTimeDilation, MinGlobalTimeDilation, MaxGlobalTimeDilation);
	return TimeDilation;
}

float AWorldSettings::FixupDeltaSeconds(float DeltaSeconds, float RealDeltaSeconds)
{
	(void)RealDeltaSeconds;
	return FMath::Clamp(DeltaSeconds, 0.f, MaxUndilatedFrameTime * TimeDilation);
}
