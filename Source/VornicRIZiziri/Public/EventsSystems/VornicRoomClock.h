// The room's shared clock as scene logic sees it: the lineage of logic that is current while
// events fire, so that what a trigger sets off is attributed to the stretch that started it.
#pragma once

#include "CoreMinimal.h"
#include "Data/VornicGUID.h"
#include "UObject/Object.h"
#include "UObject/WeakObjectPtr.h"
#include "VornicRoomClock.generated.h"

UCLASS()
class VORNICRIZIZIRI_API UVornicRoomClock : public UObject
{
	GENERATED_BODY()

public:
	// The root lineage: logic that no trigger of a user started (scene start, system events).
	static constexpr int64 RootLineage = 0;
	// No lineage is current.
	static constexpr int64 NoLineage = -1;

	// The room clock of the context's world, found through its game state's event manager; null
	// when there is none.
	static UVornicRoomClock* Find(const UObject* Context);

	// The room-clock key text of an entity key: its GUID as 32 lower-case hexadecimal digits in
	// groups 8-4-4-4-12 (the package id is not part of it).
	static FString Key(const FVornicGUID& EntityKey);

	// The replay window: open (with a positive depth) while logic runs again to catch up with the
	// room, so that what it sets off is recognised as a replay.
	bool IsReplaying() const { return ReplayDepth > 0; }
	int32 GetReplayDepth() const { return ReplayDepth; }
	void OpenReplayWindow() { ++ReplayDepth; }
	void CloseReplayWindow() { ReplayDepth = FMath::Max(0, ReplayDepth - 1); }

	int64 GetCurrentLineage() const { return CurrentLineage; }
	void SetCurrentLineage(int64 Lineage) { CurrentLineage = Lineage; }

	// Saves the clock's current lineage for its lifetime and restores it when it ends; with bRoot
	// the root lineage is current meanwhile. Does nothing when the world has no room clock.
	class VORNICRIZIZIRI_API FLineageScope
	{
	public:
		FLineageScope(UObject* Context, bool bRoot, bool bNewLineage);
		~FLineageScope();
		FLineageScope(const FLineageScope&) = delete;
		FLineageScope& operator=(const FLineageScope&) = delete;

	private:
		TWeakObjectPtr<UVornicRoomClock> Clock;
		int64 SavedLineage = NoLineage;
	};

private:
	int64 CurrentLineage = NoLineage;
	int32 ReplayDepth = 0;
};
