/*
 * Creates, indexes and deletes drawing strokes, and keeps the number of strokes and segments
 * within caps for each holder and for the room. The create methods end in SpawnStroke, which takes
 * a place through Take before it spawns the actor and enters it in StrokesByGuid; segments take
 * their places through TakeSegment. When the room is full, MakeRoom deletes strokes picked by
 * Shares until a place is free. The room totals and the counts in Shares must move together: what
 * Take adds, ReturnStroke gives back. Deletes run on the authority first and are then passed to
 * the clients.
 */
#include "Tools/VornicDrawingManager.h"

#include "Engine/World.h"
#include "GameFramework/GameStateBase.h"
#include "GameFramework/PlayerController.h"
#include "GameFramework/PlayerState.h"
#include "GameNetDriver.h"
#include "HAL/PlatformTime.h"
#include "System/VornicViewerGameState.h"
#include "Tools/VornicNewStroke.h"

DEFINE_LOG_CATEGORY_STATIC(LogVornicDrawing, Log, All);

AVornicDrawingManager::AVornicDrawingManager()
{
	bReplicates = true;
	// Distance never makes this actor irrelevant to a connection, so the delete call sent through
	// it does not depend on where a viewer stands.
	bAlwaysRelevant = true;
	NetPriority = 2.0f;
}

// Returns null when there is no world, when the game state is of another class, or when the state
// or the manager is being destroyed, so callers must check the result.
AVornicDrawingManager* AVornicDrawingManager::Get(const UObject* WorldContext)
{
	const UWorld* World = WorldContext ? WorldContext->GetWorld() : nullptr;
	const AVornicViewerGameState* State = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	if (!IsValid(State) || State->IsActorBeingDestroyed())
	{
		return nullptr;
	}
	AVornicDrawingManager* Manager = State->GetDrawingManager();
	return IsValid(Manager) && !Manager->IsActorBeingDestroyed() ? Manager : nullptr;
}

namespace
{
	// The player's confirmed account, else nothing.
	FString AccountOf(const APlayerController& Player)
	{
		const APlayerState* State = Player.PlayerState;
		return State != nullptr && State->GetUniqueId().IsValid() ? TEXT("account:") + State->GetUniqueId().ToString() : FString();
	}

	// The last resort among the keys: player id 7 gives "player:7". A player without a state gives
	// "player:-1", which is not unique.
	FString PlayerItself(const APlayerController& Player)
	{
		return FString::Printf(TEXT("player:%d"), Player.PlayerState != nullptr ? Player.PlayerState->GetPlayerId() : -1);
	}
}

// Tries the account, then the address group, then the player itself. Players without an account
// who share an address group share one key, and so one allowance. The prefixes keep the three
// kinds of key from being equal by chance.
FString AVornicDrawingManager::HolderOf(const APlayerController& Player)
{
	if (FString Account = AccountOf(Player); !Account.IsEmpty())
	{
		return Account;
	}
	const UGameNetConnection* Connection = Cast<UGameNetConnection>(Player.GetNetConnection());
	const FString Group = Connection != nullptr ? Connection->GetAddressGroup() : FString();
	if (!Group.IsEmpty())
	{
		return TEXT("address:") + Group;
	}
	return PlayerItself(Player);
}

// Leaves out the address group that HolderOf may use, because people sharing one would then count
// as drawers of each other's strokes.
FString AVornicDrawingManager::DrawerOf(const APlayerController& Player)
{
	FString Account = AccountOf(Player);
	return !Account.IsEmpty() ? Account : PlayerItself(Player);
}

bool AVornicDrawingManager::IsDrawnBy(const AVornicNewStroke& Stroke, const APlayerController& Player)
{
	// The state check keeps out the shared "player:-1" key, and the empty check keeps out strokes
	// made without a drawer.
	return Player.PlayerState != nullptr && !Stroke.Drawer.IsEmpty() && Stroke.Drawer == DrawerOf(Player);
}

// User 12 gives "user:12". A negative id gives an empty holder, which SpawnStroke takes as a
// stroke that is not counted.
FString AVornicDrawingManager::HolderOfUser(int32 UserID)
{
	return UserID >= 0 ? FString::Printf(TEXT("user:%d"), UserID) : FString();
}

namespace
{
	// False, with one line while it stays so, when Held holds Max (0: no cap) of what Told marks.
	bool HasRoom(int32 Held, int32 Max, bool& bTold, const FString& Who, const TCHAR* What)
	{
		// With Max 3, a count of 2 passes and a count of 3 is refused.
		if (Max <= 0 || Held < Max)
		{
			return true;
		}
		if (!bTold)
		{
			bTold = true;
			UE_LOG(LogVornicDrawing, Warning, TEXT("%s holds %d %s, the most it may: further ones are refused"), *Who, Held, What);
		}
		return false;
	}

	// The told mark survives only while the count is still at the cap: with Max 3, going from 3 to
	// 2 clears it, so the next time the cap is reached the warning is logged again.
	void GiveBack(int32& Held, int32 Count, int32 Max, bool& bTold)
	{
		Held = FMath::Max(0, Held - Count);
		bTold &= Max > 0 && Held >= Max;
	}
}

// Players with the same key fall together in the set, so a holder stays present until the last of
// them is gone. Leaving is passed over even if its state is still listed in PlayerArray.
TSet<FString> AVornicDrawingManager::PresentHolders(const AController* Leaving) const
{
	TSet<FString> Present;
	const UWorld* World = GetWorld();
	const AGameStateBase* Game = World ? World->GetGameState() : nullptr;
	if (!Game)
	{
		return Present;
	}
	for (const APlayerState* Player : Game->PlayerArray)
	{
		const APlayerController* Controller = IsValid(Player) ? Cast<APlayerController>(Player->GetOwner()) : nullptr;
		if (Controller && Controller != Leaving)
		{
			Present.Add(HolderOf(*Controller));
		}
	}
	return Present;
}

void AVornicDrawingManager::SeePresentHolders()
{
	// MakeRoom may ask several times in one frame; the stamp limits this to one walk over the
	// players per frame.
	const uint64 Frame = GFrameCounter.load();
	if (Frame == PresenceFrame)
	{
		return;
	}
	PresenceFrame = Frame;
	Shares.SeePresent(PresentHolders(), FPlatformTime::Seconds(), LeftHolderGraceSeconds);
}

void AVornicDrawingManager::NotePlayerLeaving(const AController* Leaving)
{
	if (GetLocalRole() == ROLE_Authority)
	{
		// Goes past the frame stamp of SeePresentHolders, so a departure is noted even if presence
		// was already read in this frame.
		Shares.SeePresent(PresentHolders(Leaving), FPlatformTime::Seconds(), LeftHolderGraceSeconds);
	}
}

bool AVornicDrawingManager::MakeRoom(const FString& Holder, bool bStroke, const AVornicNewStroke* Keep)
{
	const int32 Max = bStroke ? MaxStrokesPerRoom : MaxSegmentsPerRoom;
	// The total is read again on each pass, since a deleted stroke can give back many segments:
	// with a cap of 100 and 100 held, losing a stroke of 30 leaves 70 and ends the loop.
	while (Max > 0 && (bStroke ? Room.Strokes : Room.Segments) >= Max)
	{
		AVornicNewStroke* GivesWay = nullptr;
		if (GetLocalRole() == ROLE_Authority)
		{
			SeePresentHolders();
			GivesWay = Shares.GivesWay(Holder, bStroke, Keep);
		}
		if (!GivesWay)
		{
			// The total is at its cap here, so this returns false; it is called for the warning
			// that is logged once.
			return HasRoom(bStroke ? Room.Strokes : Room.Segments, Max, bStroke ? Room.bToldStrokes : Room.bToldSegments, TEXT("The room"),
				bStroke ? TEXT("strokes") : TEXT("stroke segments"));
		}
		UE_LOG(LogVornicDrawing, Verbose, TEXT("The room is full: a stroke of %s gives way to %s"), *GivesWay->Holder, *Holder);
		// It goes on every machine, and gives back what it held as it ends.
		DeleteStroke(GivesWay->StrokeGUID);
	}
	return true;
}

// Counts one stroke or one segment for the holder and the room, or refuses and adds nothing. It
// has to succeed before the thing it counts is made.
bool AVornicDrawingManager::Take(const FString& Holder, bool bStroke, const AVornicNewStroke* Keep)
{
	// A holder that holds nothing has no entry: refusals by the room's total leave none behind.
	if (FVornicStrokeShares::FCount* Held = Shares.Find(Holder))
	{
		// The holder's own cap comes first, so a holder that has used up its share is refused
		// before anyone's stroke is deleted on its behalf.
		const bool bWithin = bStroke ? HasRoom(Held->Strokes, MaxStrokesPerUser, Held->bToldStrokes, Holder, TEXT("strokes"))
									 : HasRoom(Held->Segments, MaxSegmentsPerUser, Held->bToldSegments, Holder, TEXT("stroke segments"));
		if (!bWithin)
		{
			return false;
		}
	}
	// Making room may take strokes of others, and their entries: the holder's is found after it.
	if (!MakeRoom(Holder, bStroke, Keep))
	{
		return false;
	}
	Shares.Count(Holder, bStroke, 1);
	++(bStroke ? Room.Strokes : Room.Segments);
	return true;
}

bool AVornicDrawingManager::TakeSegment(const FString& Holder, const AVornicNewStroke* Stroke)
{
	return Take(Holder, false, Stroke);
}

void AVornicDrawingManager::ReturnStroke(const FString& Holder, bool bCountedStroke, int32 SegmentCount)
{
	// A stroke that took no place must give none back, or the room total would fall below what is
	// really held.
	const int32 Strokes = bCountedStroke ? 1 : 0;
	GiveBack(Room.Strokes, Strokes, MaxStrokesPerRoom, Room.bToldStrokes);
	GiveBack(Room.Segments, SegmentCount, MaxSegmentsPerRoom, Room.bToldSegments);
	if (FVornicStrokeShares::FCount* Held = Shares.Find(Holder))
	{
		// Told again once below its cap; the counts given back may take the entry with them.
		Held->bToldStrokes &= MaxStrokesPerUser > 0 && Held->Strokes - Strokes >= MaxStrokesPerUser;
		Held->bToldSegments &= MaxSegmentsPerUser > 0 && Held->Segments - SegmentCount >= MaxSegmentsPerUser;
		// Both calls go by key instead of through Held, because the first may already drop the
		// entry.
		Shares.Count(Holder, true, -Strokes);
		Shares.Count(Holder, false, -SegmentCount);
	}
}

// Does not look for a stroke with the same Guid: callers pass a fresh one or come through
// CreateStroke, which checks. Returns null without a world, when a cap refuses, or when the spawn
// fails.
AVornicNewStroke* AVornicDrawingManager::SpawnStroke(const FGuid& Guid, int32 UserID, FColor Color, const FString& Holder, const FString& Drawer)
{
	UWorld* World = GetWorld();
	// Strokes of saved drawings and relay peers (no holder) are bounded where they are read.
	if (!World || (!Holder.IsEmpty() && !Take(Holder, true, nullptr)))
	{
		return nullptr;
	}
	AVornicNewStroke* Stroke = World->SpawnActor<AVornicNewStroke>();
	if (!Stroke)
	{
		// The place was taken before the spawn, so a failed spawn must hand it back or it would
		// stay used with no stroke to show for it.
		ReturnStroke(Holder, !Holder.IsEmpty(), 0);
		return nullptr;
	}
	Stroke->bCountedForUser = !Holder.IsEmpty();
	Stroke->Holder = Holder;
	Stroke->Drawer = Drawer;
	Stroke->StrokeGUID = Guid;
	Stroke->UserID = UserID;
	Stroke->PlayerColor = Color;
	StrokesByGuid.Add(Guid, Stroke);
	if (Stroke->bCountedForUser)
	{
		Shares.Queue(Holder, Stroke);
	}
	return Stroke;
}

// The stroke counts for the user key but has no drawer, so IsDrawnBy is false for every player.
AVornicNewStroke* AVornicDrawingManager::CreateNewStroke(const FGuid& StrokeGUID, int32 UserID, FColor PlayerColor)
{
	return CreateStroke(StrokeGUID, UserID, PlayerColor, HolderOfUser(UserID), FString());
}

// The two keys can differ: a player without an account may be counted under "address:" and still
// be known as the drawer under "player:".
AVornicNewStroke* AVornicDrawingManager::CreateHeldStroke(const FGuid& StrokeGUID, int32 UserID, FColor PlayerColor, const APlayerController& Drawer)
{
	return CreateStroke(StrokeGUID, UserID, PlayerColor, HolderOf(Drawer), DrawerOf(Drawer));
}

AVornicNewStroke* AVornicDrawingManager::CreateStroke(const FGuid& Guid, int32 UserID, FColor Color, const FString& Holder, const FString& Drawer)
{
	// A key that already names a live stroke keeps that stroke, and who drew it, rather than
	// leaving it unindexed.
	if (AVornicNewStroke* Existing = GetStrokeByGUID(Guid); Existing && !Existing->IsActorBeingDestroyed())
	{
		return Existing;
	}
	return SpawnStroke(Guid, UserID, Color, Holder, Drawer);
}

// Joins neighbouring points, so 4 points give 3 segments; fewer than 2 give no stroke at all. The
// empty holder means that no stroke place is taken.
AVornicNewStroke* AVornicDrawingManager::CreateNewStrokeFromPoints(TArray<FVector> Points)
{
	if (Points.Num() < 2)
	{
		return nullptr;
	}
	AVornicNewStroke* Stroke = SpawnStroke(FGuid::NewGuid(), -1, FColor(0, 0, 255, 255), FString());
	if (!Stroke)
	{
		return nullptr;
	}
	for (int32 Index = 1; Index < Points.Num(); ++Index)
	{
		Stroke->AddSegment(Points[Index - 1], Points[Index]);
	}
	return Stroke;
}

// An entry can outlast its actor, so the pointer is checked as well as the key; both cases give
// null.
AVornicNewStroke* AVornicDrawingManager::GetStrokeByGUID(const FGuid& Guid) const
{
	AVornicNewStroke* const* Found = StrokesByGuid.Find(Guid);
	return Found && IsValid(*Found) ? *Found : nullptr;
}

void AVornicDrawingManager::DeleteStroke(const FGuid& Guid)
{
	if (GetLocalRole() != ROLE_Authority)
	{
		return;
	}
	DeleteStroke_Internal(Guid);
	Clients_DeleteStroke(Guid);
}

void AVornicDrawingManager::Clients_DeleteStroke_Implementation(const FGuid& Guid)
{
	// The authority has already removed the stroke in DeleteStroke, so it passes over its own run
	// of this call.
	if (GetLocalRole() != ROLE_Authority)
	{
		DeleteStroke_Internal(Guid);
	}
}

void AVornicDrawingManager::DeleteStroke_Internal(const FGuid& Guid)
{
	AVornicNewStroke* const* Found = StrokesByGuid.Find(Guid);
	if (!Found)
	{
		return;
	}
	// Copied out of the map, since destroying the actor can run code that changes the map and
	// leaves Found pointing at nothing.
	AVornicNewStroke* Stroke = *Found;
	if (IsValid(Stroke) && !Stroke->IsActorBeingDestroyed())
	{
		Stroke->Destroy();
	}
	// Listeners hear of the key even if the actor was already gone, but not for a key that has no
	// entry.
	OnStrokeRemoved.Broadcast(Guid);
	StrokesByGuid.Remove(Guid);
}
