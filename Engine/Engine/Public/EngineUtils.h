// Iteration over a world's actors by class: TActorIterator and TActorRange.
#pragma once

#include "CoreMinimal.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "Templates/SubclassOf.h"

// Visits the world's live actors of the class (and subclasses) in spawn order. Actors spawned while
// iterating are not visited; actors destroyed meanwhile are skipped.
template <typename ActorType>
class TActorIterator
{
public:
	explicit TActorIterator(const UWorld* InWorld, TSubclassOf<ActorType> InClass = ActorType::StaticClass())
		: Class(InClass.Get())
	{
		if (InWorld != nullptr)
		{
			Snapshot = InWorld->GetActors();
		}
		Index = -1;
		Advance();
	}

	explicit operator bool() const { return Index < Snapshot.Num(); }
	ActorType* operator*() const { return static_cast<ActorType*>(Snapshot[Index]); }
	ActorType* operator->() const { return static_cast<ActorType*>(Snapshot[Index]); }
	TActorIterator& operator++()
	{
		Advance();
		return *this;
	}
	bool operator!=(const TActorIterator& Other) const { return (bool)*this != (bool)Other; }

private:
	struct FEndTag
	{
	};
	template <typename>
	friend class TActorRange;
	TActorIterator(FEndTag) : Class(nullptr), Index(0) {}

	void Advance()
	{
		for (++Index; Index < Snapshot.Num(); ++Index)
		{
			AActor* Actor = Snapshot[Index];
			if (IsValid(Actor) && !Actor->IsActorBeingDestroyed() && (Class == nullptr || Actor->IsA(Class)))
			{
				return;
			}
		}
	}

	UClass* Class = nullptr;
	TArray<AActor*> Snapshot;
	int32 Index = 0;
};

using FActorIterator = TActorIterator<AActor>;

// for (AMyActor* Actor : TActorRange<AMyActor>(World))
template <typename ActorType>
class TActorRange
{
public:
	explicit TActorRange(const UWorld* InWorld, TSubclassOf<ActorType> InClass = ActorType::StaticClass()) : World(InWorld), Class(InClass) {}

	TActorIterator<ActorType> begin() const { return TActorIterator<ActorType>(World, Class); }
	TActorIterator<ActorType> end() const { return TActorIterator<ActorType>(typename TActorIterator<ActorType>::FEndTag()); }

private:
	const UWorld* World;
	TSubclassOf<ActorType> Class;
};
