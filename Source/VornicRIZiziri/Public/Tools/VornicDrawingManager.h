// Keeps the drawings users make in the scene: strokes by identity, created and deleted on the
// authority, deletions mirrored on every client, and listeners told of arriving and removed strokes.
#pragma once

#include "CoreMinimal.h"
#include "GameFramework/Actor.h"
#include "Tools/VornicNewStroke.h"
#include "VornicDrawingManager.generated.h"

DECLARE_MULTICAST_DELEGATE_OneParam(FOnDrawingStrokeChanged, const FGuid&);

UCLASS(Config = Game)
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

	// Segments all strokes of one user may hold together (a setting of the game's ini): over
	// eighteen minutes of drawing without a pause at a segment every frame of 90 a second; some
	// 20 MB a user on the server and 6 MB to a member who joins late.
	UPROPERTY(Config)
	int32 MaxSegmentsPerUser = 100000;
	// Counts a segment against the user's allowance; false (one log line when the user reaches it)
	// when the user holds MaxSegmentsPerUser already.
	bool TakeSegment(int32 UserID);
	// Gives a removed stroke's segments back to its user.
	void ReturnSegments(int32 UserID, int32 Count);

	TMap<FGuid, AVornicNewStroke*> StrokesByGuid;
	FOnDrawingStrokeChanged OnStrokeAdded;
	FOnDrawingStrokeChanged OnStrokeRemoved;

protected:
	virtual void Clients_DeleteStroke_Implementation(const FGuid& Guid);

private:
	AVornicNewStroke* SpawnStroke(const FGuid& Guid, int32 UserID, FColor Color);

	TMap<int32, int32> SegmentsByUser;
	// Users told they reached the allowance, until they are below it again.
	TSet<int32> UsersAtAllowance;
};
