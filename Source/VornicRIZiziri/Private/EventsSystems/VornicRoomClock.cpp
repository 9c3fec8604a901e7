#include "EventsSystems/VornicRoomClock.h"

#include "Engine/World.h"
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
