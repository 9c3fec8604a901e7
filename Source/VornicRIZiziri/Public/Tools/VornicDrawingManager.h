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

	// Null when the user holds MaxStrokesPerUser strokes already.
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

	// What one user's strokes may hold together (settings of the game's ini). Segments: over
	// eighteen minutes of drawing without a pause at a segment every frame of 90 a second, some
	// 20 MB a user on the server and 6 MB to a member who joins late. Strokes: far more than a
	// session's drawing, each an actor on every machine of the room.
	UPROPERTY(Config)
	int32 MaxSegmentsPerUser = 100000;
	UPROPERTY(Config)
	int32 MaxStrokesPerUser = 10000;
	// Counts a segment against the user's allowance; false (one log line when the user reaches it)
	// when the user's strokes hold MaxSegmentsPerUser already.
	bool TakeSegment(int32 UserID);
	// Gives a removed stroke (when it was counted) and its segments back to its user.
	void ReturnStroke(int32 UserID, bool bCountedStroke, int32 Segments);

	TMap<FGuid, AVornicNewStroke*> StrokesByGuid;
	FOnDrawingStrokeChanged OnStrokeAdded;
	FOnDrawingStrokeChanged OnStrokeRemoved;

protected:
	virtual void Clients_DeleteStroke_Implementation(const FGuid& Guid);

private:
	AVornicNewStroke* SpawnStroke(const FGuid& Guid, int32 UserID, FColor Color);

	// A count per user against a cap: users are told once when they reach it, and again only after
	// they went below it.
	struct FUserAllowance
	{
		TMap<int32, int32> Held;
		TSet<int32> Told;
		bool Take(int32 UserID, int32 Max, const TCHAR* What);
		void Give(int32 UserID, int32 Count, int32 Max);
	};
	FUserAllowance Segments;
	FUserAllowance Strokes;
};
