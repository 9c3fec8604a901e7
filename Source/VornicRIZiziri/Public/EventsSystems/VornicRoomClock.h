// The room's shared clock as scene logic sees it: the lineage of logic that is current while
// events fire, so that what a trigger sets off is attributed to the stretch that started it.
#pragma once

#include "CoreMinimal.h"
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
};
