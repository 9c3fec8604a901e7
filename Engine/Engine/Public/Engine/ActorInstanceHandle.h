// A handle to the actor a query hit. Holds the actor weakly.
#pragma once

#include "CoreMinimal.h"
#include "UObject/WeakObjectPtr.h"
#include "ActorInstanceHandle.generated.h"

class AActor;

USTRUCT(BlueprintType)
struct ENGINE_API FActorInstanceHandle
{
	GENERATED_BODY()

	FActorInstanceHandle() = default;
	explicit FActorInstanceHandle(AActor* InActor);

	bool IsValid() const { return Actor.GetWeakPtr().IsValid(); }
	AActor* FetchActor() const;
	AActor* GetCachedActor() const { return FetchActor(); }
	AActor* GetManagingActor() const { return FetchActor(); }
	void Reset() { Actor.Reset(); }

	bool operator==(const FActorInstanceHandle& Other) const { return Actor == Other.Actor; }
	bool operator!=(const FActorInstanceHandle& Other) const { return !(*this == Other); }
	bool operator==(const AActor* Other) const { return FetchActor() == Other; }

	TWeakObjectPtr<AActor> Actor;
};
