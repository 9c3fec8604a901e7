// A replicated fast array for the delta replication tests.
#pragma once

#include "CoreMinimal.h"
#include "GameFramework/Actor.h"
#include "Net/Serialization/FastArraySerializer.h"
#include "Net/UnrealNetwork.h"
#include "FastArrayTestTypes.generated.h"

// The item callbacks take the array by reference while the array holds its items by value.
// Declaring the array first breaks that circle, and the callback bodies wait until both types are
// complete.
struct FNetTestSegmentArray;

USTRUCT()
struct FNetTestSegment : public FFastArraySerializerItem
{
	GENERATED_BODY()

	UPROPERTY()
	FVector Start = FVector::ZeroVector;
	UPROPERTY()
	FVector End = FVector::ZeroVector;

	void PreReplicatedRemove(const FNetTestSegmentArray& InArraySerializer);
	void PostReplicatedAdd(const FNetTestSegmentArray& InArraySerializer);
	void PostReplicatedChange(const FNetTestSegmentArray& InArraySerializer);
};

// Only Items is a UPROPERTY. Log and Received are plain members, so they do not replicate and each
// machine keeps its own.
USTRUCT()
struct FNetTestSegmentArray : public FFastArraySerializer
{
	GENERATED_BODY()

	UPROPERTY()
	TArray<FNetTestSegment> Items;

	// Callbacks seen on this side: "add", "change" and "remove" with the segment's end X (as
	// received: any double, so printed as one rather than cast to an integer).
	TArray<FString> Log;
	// Each whole delta taken in: "<count before> -> <count after>".
	TArray<FString> Received;

	void PostReplicatedReceive(const FPostReplicatedReceiveParameters& Parameters)
	{
		// Items already holds the new contents here. One segment added to two gives "2 -> 3", and
		// a delta that only changes segments gives equal counts.
		Received.Add(FString::Printf(TEXT("%d -> %d"), Parameters.OldArraySize, Items.Num()));
	}

	bool NetDeltaSerialize(FNetDeltaSerializeInfo& DeltaParms)
	{
		return FFastArraySerializer::FastArrayDeltaSerialize<FNetTestSegment, FNetTestSegmentArray>(Items, DeltaParms, *this);
	}
};

template <>
struct TStructOpsTypeTraits<FNetTestSegmentArray> : public TStructOpsTypeTraitsBase2<FNetTestSegmentArray>
{
	enum
	{
		// Without this trait the struct would replicate as ordinary properties, NetDeltaSerialize
		// would not run and no item callback would fire.
		WithNetDeltaSerializer = true,
	};
};

inline void FNetTestSegment::PreReplicatedRemove(const FNetTestSegmentArray& InArraySerializer)
{
	// End is still readable because this runs before the item leaves the array. The cast is needed
	// because the callback gets the array const, yet has to write its Log.
	const_cast<FNetTestSegmentArray&>(InArraySerializer).Log.Add(FString::Printf(TEXT("remove %.0f"), End.X));
}
inline void FNetTestSegment::PostReplicatedAdd(const FNetTestSegmentArray& InArraySerializer)
{
	const_cast<FNetTestSegmentArray&>(InArraySerializer).Log.Add(FString::Printf(TEXT("add %.0f"), End.X));
}
inline void FNetTestSegment::PostReplicatedChange(const FNetTestSegmentArray& InArraySerializer)
{
	const_cast<FNetTestSegmentArray&>(InArraySerializer).Log.Add(FString::Printf(TEXT("change %.0f"), End.X));
}

UCLASS()
class ANetTestStroke : public AActor
{
	GENERATED_BODY()
public:
	ANetTestStroke() { bReplicates = true; bAlwaysRelevant = true; }

	UPROPERTY(Replicated)
	FNetTestSegmentArray Segments;

	void GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const override
	{
		Super::GetLifetimeReplicatedProps(OutLifetimeProps);
		DOREPLIFETIME(ANetTestStroke, Segments);
	}

	void AddSegment(const FVector& Start, const FVector& End)
	{
		FNetTestSegment& S = Segments.Items.AddDefaulted_GetRef();
		S.Start = Start;
		S.End = End;
		// Has to follow each edit of an item, or the delta leaves the edit out. S must be the
		// element in Items, not a copy, since the call stamps its replication id and key on it.
		Segments.MarkItemDirty(S);
	}
};
