// Keeps the drawings users make in the scene; spawned on the server.
#pragma once

#include "CoreMinimal.h"
#include "GameFramework/Actor.h"
#include "VornicDrawingManager.generated.h"

class AVornicNewStroke;

UCLASS()
class VORNICRIZIZIRI_API AVornicDrawingManager : public AActor
{
	GENERATED_BODY()
public:
	AVornicDrawingManager();

	// Spawns a stroke with a fresh key, user -1 and opaque blue, one segment per pair of consecutive
	// points; null for fewer than two points.
	AVornicNewStroke* CreateNewStrokeFromPoints(TArray<FVector> Points);
	AVornicNewStroke* GetStrokeByGUID(const FGuid& Guid) const;

	TMap<FGuid, AVornicNewStroke*> StrokesByGuid;
};
