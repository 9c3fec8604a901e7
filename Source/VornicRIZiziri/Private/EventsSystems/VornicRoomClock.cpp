#include "EventsSystems/VornicRoomClock.h"

#include "Engine/World.h"
#include "TimerManager.h"
#include "EventsSystems/VornicEventManager.h"
#include "System/VornicViewerGameState.h"

UVornicRoomClock* UVornicRoomClock::Find(const UObject* Context)
{
	const UWorld* World = Context ? Context->GetWorld() : nullptr;
	const AVornicViewerGameState* GameState = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	const AVornicEventManager* Events = GameState ? GameState->EventManagerActor : nullptr;
	return IsValid(Events) && IsValid(Events->RoomClock) ? Events->RoomClock : nullptr;
}

UVornicRoomClock::FLineageScope::FLineageScope(UObject* Context, bool bRoot, bool /*bNewLineage*/)
{
	UVornicRoomClock* Found = Find(Context);
	if (!Found)
	{
		return;
	}
	Clock = Found;
	SavedLineage = Found->CurrentLineage;
	if (bRoot)
	{
		Found->CurrentLineage = RootLineage;
	}
}

UVornicRoomClock::FLineageScope::~FLineageScope()
{
	if (UVornicRoomClock* Found = Clock.Get())
	{
		Found->CurrentLineage = SavedLineage;
	}
}

FString UVornicRoomClock::Key(const FVornicGUID& EntityKey)
{
	return EntityKey.Guid.ToString(EGuidFormats::DigitsWithHyphensLower);
}

FSimpleDelegate UVornicRoomClock::KeepChainPeer(UObject* /*Object*/, FSimpleDelegate Callback)
{
	const int32 Peer = ChainPeer;
	TWeakObjectPtr<UVornicRoomClock> WeakClock(this);
	return FSimpleDelegate::CreateLambda([WeakClock, Peer, Wrapped = MoveTemp(Callback)]() {
		UVornicRoomClock* Clock = WeakClock.Get();
		const int32 Saved = Clock ? Clock->ChainPeer : -1;
		if (Clock)
		{
			Clock->ChainPeer = Peer;
		}
		Wrapped.ExecuteIfBound();
		if (UVornicRoomClock* After = WeakClock.Get())
		{
			After->ChainPeer = Saved;
		}
	});
}

void UVornicRoomClock::After(const FString& InKey, double Seconds, bool bLocalOnly, FSimpleDelegate Callback)
{
	if (!bLocalOnly && Mode != Solo)
	{
		// The call's name in the room: the key and its running number.
		++AfterCounts.FindOrAdd(InKey);
	}
	UWorld* World = GetWorld();
	if (!World)
	{
		return;
	}
	FTimerDelegate Run = KeepChainPeer(this, MoveTemp(Callback));
	if (Seconds > 1e-8)
	{
		FTimerHandle Handle;
		World->GetTimerManager().SetTimer(Handle, Run, float(Seconds), false);
	}
	else
	{
		World->GetTimerManager().SetTimerForNextTick(Run);
	}
}
