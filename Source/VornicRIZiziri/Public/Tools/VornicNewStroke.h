// A replicated stroke of the scene's drawings: straight segments, delta-replicated so late joiners
// get them all and listeners hear new ones.
#pragma once

#include "CoreMinimal.h"
#include "Engine/TimerHandle.h"
#include "GameFramework/Actor.h"
#include "Net/Serialization/FastArraySerializer.h"
#include "UObject/Object.h"
#include "VornicNewStroke.generated.h"

class AVornicNewStroke;
struct FStrokeSegmentArray;

USTRUCT()
struct VORNICRIZIZIRI_API FStrokeSegment : public FFastArraySerializerItem
{
	GENERATED_BODY()

	UPROPERTY()
	FVector Start = FVector::ZeroVector;
	UPROPERTY()
	FVector End = FVector::ZeroVector;

	void PostReplicatedAdd(const FStrokeSegmentArray& InArraySerializer);
};

USTRUCT()
struct VORNICRIZIZIRI_API FStrokeSegmentArray : public FFastArraySerializer
{
	GENERATED_BODY()

	UPROPERTY()
	TArray<FStrokeSegment> Items;
	// The stroke the array belongs to; set on clients when the stroke arrives.
	AVornicNewStroke* Owner = nullptr;

	bool NetDeltaSerialize(FNetDeltaSerializeInfo& DeltaParms)
	{
		return FFastArraySerializer::FastArrayDeltaSerialize<FStrokeSegment, FStrokeSegmentArray>(Items, DeltaParms, *this);
	}
};

template <>
struct TStructOpsTypeTraits<FStrokeSegmentArray> : public TStructOpsTypeTraitsBase2<FStrokeSegmentArray>
{
	enum
	{
		WithNetDeltaSerializer = true,
	};
};

DECLARE_MULTICAST_DELEGATE_TwoParams(FOnStrokeSegmentAdded, const FGuid&, const FStrokeSegment&);

UCLASS()
class VORNICRIZIZIRI_API AVornicNewStroke : public AActor
{
	GENERATED_BODY()

public:
	AVornicNewStroke();
	void GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const override;
	void PostNetInit() override;
	// Gives itself and the segments it holds back to its holder's allowance at the drawing manager.
	void EndPlay(const EEndPlayReason::Type EndPlayReason) override;

	// Adds a segment; false (nothing added) when the stroke's holder, or the room, holds as many as
	// it may.
	bool AddSegment(const FVector& Start, const FVector& End);
	// Tells listeners of a segment added on this machine by something other than replication.
	void NotifySegmentAdded(const FStrokeSegment& Segment);
	// The stroke as points: the first segment's start, then every segment's end.
	TArray<FVector> ConvertToPointsArray() const;
	const TArray<FStrokeSegment>& GetSegments() const { return SegmentArray.Items; }
	// Registers the stroke with the world's drawing manager, retrying until the manager has arrived.
	void AddSelfToManager();

	UPROPERTY(Replicated)
	FStrokeSegmentArray SegmentArray;
	UPROPERTY(Replicated)
	FGuid StrokeGUID;
	// The user who drew it; 0 in a standalone world, -1 for strokes made from saved points.
	UPROPERTY(Replicated)
	int32 UserID = 0;
	UPROPERTY(Replicated)
	FColor PlayerColor = FColor(0, 0, 255, 255);

	FOnStrokeSegmentAdded OnSegmentAdded;

private:
	FTimerHandle RegisterRetryHandle;
	bool bReportedMissingManager = false;
	// Segments this stroke took of its user's allowance (its own additions, not replicated ones).
	int32 CountedSegments = 0;

public:
	// Set by the drawing manager that counted the stroke against its holder's allowance, and the
	// holder (AVornicDrawingManager::HolderOf its player; empty: the stroke counts against nobody).
	bool bCountedForUser = false;
	// On the authority: its drawer was told that a segment of it was refused.
	bool bRefusalTold = false;
	FString Holder;
	// Set on the authority: who drew the stroke (AVornicDrawingManager::DrawerOf its player; empty:
	// no player of a room did), the one whose calls may change or erase it.
	FString Drawer;
};
