// Keeps the drawings users make in the scene: strokes by identity, created and deleted on the
// authority, deletions mirrored on every client, and listeners told of arriving and removed strokes.
#pragma once

#include "CoreMinimal.h"
#include "GameFramework/Actor.h"
#include "Tools/VornicNewStroke.h"
#include "VornicDrawingManager.generated.h"

DECLARE_MULTICAST_DELEGATE_OneParam(FOnDrawingStrokeChanged, const FGuid&);

UCLASS()
class VORNICRIZIZIRI_API AVornicDrawingManager : public AActor
{
	GENERATED_BODY()
public:
	AVornicDrawingManager();

	// The world's manager, null when the game state is not the viewer's or it is missing or dying.
	static AVornicDrawingManager* Get(const UObject* WorldContext);

	UFUNCTION(BlueprintCallable)
	AVornicNewStroke* CreateNewStroke(const FGuid& StrokeGUID, int32 UserID, FColor PlayerColor);
	// Spawns a stroke with a fresh key, user -1 and opaque blue, one segment per pair of consecutive
	// points; null for fewer than two points.
	AVornicNewStroke* CreateNewStrokeFromPoints(TArray<FVector> Points);
	AVornicNewStroke* GetStrokeByGUID(const FGuid& Guid) const;
	// Deletes the stroke here and on every client (authority only).
	void DeleteStroke(const FGuid& Guid);
	UFUNCTION(NetMulticast, Reliable)
	void Clients_DeleteStroke(const FGuid& Guid);
	void DeleteStroke_Internal(const FGuid& Guid);

	TMap<FGuid, AVornicNewStroke*> StrokesByGuid;
	FOnDrawingStrokeChanged OnStrokeAdded;
	FOnDrawingStrokeChanged OnStrokeRemoved;

protected:
	virtual void Clients_DeleteStroke_Implementation(const FGuid& Guid);

private:
	AVornicNewStroke* SpawnStroke(const FGuid& Guid, int32 UserID, FColor Color);
};
