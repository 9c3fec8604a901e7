// The room's shared clock as scene logic sees it: the lineage of logic that is current while
// events fire, so that what a trigger sets off is attributed to the stretch that started it.
#pragma once

#include "CoreMinimal.h"
#include "Delegates/Delegate.h"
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

	// How the clock runs: alone, as the room's host, or following the host.
	enum EMode : uint8
	{
		Solo = 0,
		Host = 1,
		Follower = 2,
	};
	uint8 Mode = Solo;

	// Runs the callback once, later, on the game thread, with the chain peer current now: after the
	// seconds when they exceed 10 ns (callbacks due together run in call order), else on the next
	// tick. Calls are numbered per key ("key#n") so that a room runs them in the host's order.
	void After(const FString& InKey, double Seconds, bool bLocalOnly, FSimpleDelegate Callback);
	// True when an interval is at least 0.05 s and the clock is not solo.
	bool Paces(double Seconds) const { return Mode != Solo && Seconds >= 0.05; }
	// The callback wrapped so that it runs with the chain peer current now, restoring the previous
	// one afterwards.
	FSimpleDelegate KeepChainPeer(UObject* Object, FSimpleDelegate Callback);
	int32 GetChainPeer() const { return ChainPeer; }
	void SetChainPeer(int32 Peer) { ChainPeer = Peer; }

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
	int32 ChainPeer = -1;
	// Per key, the number of After calls made so far.
	TMap<FString, int32> AfterCounts;
	int64 CurrentLineage = NoLineage;
	int32 ReplayDepth = 0;
};
