// Keeps the drawings users make in the scene: strokes by identity, created and deleted on the
// authority, deletions mirrored on every client, and listeners told of arriving and removed strokes.
#pragma once

#include "CoreMinimal.h"
#include "GameFramework/Actor.h"
#include "Misc/Optional.h"
#include "UObject/WeakObjectPtr.h"
#include "Tools/VornicNewStroke.h"
#include "Tools/VornicStrokeShares.h"
#include "VornicDrawingManager.generated.h"

class AController;
class APlayerController;

DECLARE_MULTICAST_DELEGATE_OneParam(FOnDrawingStrokeChanged, const FGuid&);

UCLASS(Config = Game)
class VORNICRIZIZIRI_API AVornicDrawingManager : public AActor
{
	GENERATED_BODY()
public:
	AVornicDrawingManager();

	// The world's manager, null when the game state is not the viewer's or it is missing or dying.
	static AVornicDrawingManager* Get(const UObject* WorldContext);

	// Null when the user holds MaxStrokesPerUser strokes already (counted under the user's id).
	UFUNCTION(BlueprintCallable)
	AVornicNewStroke* CreateNewStroke(const FGuid& StrokeGUID, int32 UserID, FColor PlayerColor);
	// The same, drawn by Drawer (on the authority): counted against its holder (HolderOf) and the
	// room's totals, and recorded as drawn by it (DrawerOf). Null when the holder holds
	// MaxStrokesPerUser already, or the room holds MaxStrokesPerRoom and no stroke gives way
	// (FVornicStrokeShares: of a holder that left past its grace, else of the holder that holds the
	// most, when it holds more than Drawer's).
	AVornicNewStroke* CreateHeldStroke(const FGuid& StrokeGUID, int32 UserID, FColor PlayerColor, const APlayerController& Drawer);
	// What a player's strokes count against, which a new connection of the same party does not
	// renew: its confirmed account, else its connection's address group, else the player itself
	// (the host's own player, a transport that names no address).
	static FString HolderOf(const APlayerController& Player);
	// Who a player is to the strokes it draws: its confirmed account, else the player itself. The
	// server knows both; an id the player's login options name is no part of it, nor is its address,
	// which others share.
	static FString DrawerOf(const APlayerController& Player);
	// Whether Player drew Stroke as the server recorded it: only the drawer changes or erases a
	// stroke of a room. False for strokes no player drew (saved drawings, a relay peer's).
	static bool IsDrawnBy(const AVornicNewStroke& Stroke, const APlayerController& Player);
	// What the strokes of a user known by its id alone count against (a standalone viewer's, a relay
	// room's); empty for user -1, whose strokes count against nobody.
	static FString HolderOfUser(int32 UserID);
	// Spawns a stroke with a fresh key, user -1 and opaque blue, one segment per pair of consecutive
	// points; null for fewer than two points.
	AVornicNewStroke* CreateNewStrokeFromPoints(TArray<FVector> Points);
	AVornicNewStroke* GetStrokeByGUID(const FGuid& Guid) const;
	// Deletes the stroke here and on every client (authority only).
	void DeleteStroke(const FGuid& Guid);
	UFUNCTION(NetMulticast, Reliable)
	void Clients_DeleteStroke(const FGuid& Guid);
	void DeleteStroke_Internal(const FGuid& Guid);

	// What one holder's strokes may hold together (settings of the game's ini). Segments: over
	// eighteen minutes of drawing without a pause at a segment every frame of 90 a second, some
	// 20 MB a user on the server and 6 MB to a member who joins late. Strokes: far more than a
	// session's drawing, each an actor on every machine of the room.
	UPROPERTY(Config)
	int32 MaxSegmentsPerUser = 100000;
	UPROPERTY(Config)
	int32 MaxStrokesPerUser = 10000;
	// What the strokes of all holders may hold together: five holders at their caps. Past it the
	// strokes of the holder that holds the most give way, oldest first, to a holder holding less;
	// those of a holder none of whose players has been in the room for LeftHolderGraceSeconds first.
	UPROPERTY(Config)
	int32 MaxStrokesPerRoom = 50000;
	UPROPERTY(Config)
	int32 MaxSegmentsPerRoom = 500000;
	// How long the strokes of a holder whose players have all left keep their place as a present
	// holder's (the party coming back finds them); past it they give way before anybody else's.
	UPROPERTY(Config)
	float LeftHolderGraceSeconds = 60.0f;
	// On the authority, when a player leaves: its holder's grace begins now if no other player of
	// the room is that holder.
	void NotePlayerLeaving(const AController* Leaving);
	// Counts a segment of Stroke against its holder's allowance and the room's; false (one log line
	// when the holder or the room reaches its cap) when it has no room for it.
	bool TakeSegment(const FString& Holder, const AVornicNewStroke* Stroke);
	// Gives a removed stroke (when it was counted) and its segments back to its holder.
	void ReturnStroke(const FString& Holder, bool bCountedStroke, int32 Segments);
	int32 GetRoomStrokes() const { return Room.Strokes; }
	int32 GetRoomSegments() const { return Room.Segments; }
	// Where the holder's strokes stand in the room.
	FVornicStrokeShares::EPresence PresenceOf(const FString& Holder) const { return Shares.PresenceOf(Holder); }

	TMap<FGuid, AVornicNewStroke*> StrokesByGuid;
	FOnDrawingStrokeChanged OnStrokeAdded;
	FOnDrawingStrokeChanged OnStrokeRemoved;

protected:
	virtual void Clients_DeleteStroke_Implementation(const FGuid& Guid);

private:
	AVornicNewStroke* CreateStroke(const FGuid& Guid, int32 UserID, FColor Color, const FString& Holder, const FString& Drawer);
	AVornicNewStroke* SpawnStroke(const FGuid& Guid, int32 UserID, FColor Color, const FString& Holder, const FString& Drawer = FString());

	// Counts a stroke (bStroke) or a segment against Holder and the room: false when the holder holds
	// its most, or the room does and no stroke gives way (never Keep).
	bool Take(const FString& Holder, bool bStroke, const AVornicNewStroke* Keep);
	// Room for one more stroke (bStroke) or segment of Holder's in the room: strokes give way as
	// Shares says; false when none does.
	bool MakeRoom(const FString& Holder, bool bStroke, const AVornicNewStroke* Keep);
	// The holders that have a player in the room, but Leaving's; Shares sees them once a frame at
	// most, and whenever a player leaves.
	TSet<FString> PresentHolders(const AController* Leaving = nullptr) const;
	void SeePresentHolders();
	FVornicStrokeShares Shares;
	FVornicStrokeShares::FCount Room;
	uint64 PresenceFrame = MAX_uint64;
};
