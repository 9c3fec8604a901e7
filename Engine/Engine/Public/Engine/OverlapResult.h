// One object found by an overlap query.
#pragma once

#include "CoreMinimal.h"
#include "Engine/ActorInstanceHandle.h"
#include "Engine/HitResult.h"
#include "UObject/WeakObjectPtr.h"
#include "OverlapResult.generated.h"

class AActor;
class UPrimitiveComponent;

USTRUCT()
struct ENGINE_API FOverlapResult
{
	GENERATED_BODY()

	FOverlapResult() : bBlockingHit(0) {}

	AActor* GetActor() const { return OverlapObjectHandle.FetchActor(); }
	UPrimitiveComponent* GetComponent() const;

	FActorInstanceHandle OverlapObjectHandle;
	TWeakObjectPtr<UPrimitiveComponent> Component;
	UPROPERTY()
	int32 ItemIndex = INDEX_NONE;
	// Whether the object blocks the query's channel (else it only overlaps it).
	UPROPERTY()
	uint8 bBlockingHit : 1;
};

// An overlap of one component with another, as the component keeps it.
USTRUCT()
struct ENGINE_API FOverlapInfo
{
	GENERATED_BODY()

	FOverlapInfo() = default;
	explicit FOverlapInfo(UPrimitiveComponent* InComponent, int32 InBodyIndex = INDEX_NONE);

	bool operator==(const FOverlapInfo& Other) const { return OverlapInfo.Component == Other.OverlapInfo.Component && OverlapInfo.Item == Other.OverlapInfo.Item; }

	UPROPERTY()
	bool bFromSweep = false;
	UPROPERTY()
	FHitResult OverlapInfo;
};
