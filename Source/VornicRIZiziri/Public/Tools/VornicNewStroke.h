// Drawn strokes: a stroke actor of the scene's drawings (segments between consecutive points) and the
// free-hand strokes of notes.
#pragma once

#include "CoreMinimal.h"
#include "GameFramework/Actor.h"
#include "UObject/Object.h"
#include "VornicNewStroke.generated.h"

USTRUCT()
struct VORNICRIZIZIRI_API FStrokeSegment
{
	GENERATED_BODY()

	UPROPERTY()
	FVector Start = FVector::ZeroVector;
	UPROPERTY()
	FVector End = FVector::ZeroVector;
};

UCLASS()
class VORNICRIZIZIRI_API AVornicNewStroke : public AActor
{
	GENERATED_BODY()

public:
	AVornicNewStroke();
	void GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const override;

	void AddSegment(const FVector& Start, const FVector& End) { Segments.Add({Start, End}); }
	// The stroke as points: the first segment's start, then every segment's end.
	TArray<FVector> ConvertToPointsArray() const;

	UPROPERTY(Replicated)
	TArray<FStrokeSegment> Segments;
	UPROPERTY(Replicated)
	FGuid StrokeGUID;
	// The user who drew it; -1 for strokes made from saved points.
	UPROPERTY(Replicated)
	int32 UserID = 0;
	UPROPERTY(Replicated)
	FColor PlayerColor = FColor(0, 0, 255, 255);
};

// One free-hand stroke of a note.
UCLASS()
class VORNICRIZIZIRI_API UStroke : public UObject
{
	GENERATED_BODY()

public:
	UPROPERTY()
	TArray<FVector> Points;
};
