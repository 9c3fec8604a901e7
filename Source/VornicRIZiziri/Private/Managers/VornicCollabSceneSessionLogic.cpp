// The room hooks of legacy scene logic: user zones, inputs that ran logic, player areas, timed glows,
// changed actions and the users of the room's peers.
#include "Managers/VornicCollabSceneSession.h"

#include "Characters/VornicLocalPlayer.h"
#include "Collab/VornicCollab.h"

#include "Characters/VornicController.h"
#include "Engine/World.h"
#include "EventsSystems/VornicEvent.h"
#include "EventsSystems/VornicEventManager.h"
#include "EventsSystems/VornicEventResponseSystem.h"
#include "EventsSystems/VornicRoomClock.h"
#include "SceneNodes/VornicTransformNode.h"
#include "System/VornicViewerGameState.h"

// The zone's key is kept in a logic note here and also sent as "z". SendEv is called without
// asking CanSendNotice first, unlike in NotifyPlayerArea.
void UVornicCollabSceneSession::SendUserZone(const FString& Key)
{
	Note(TEXT("uzone"), Key, nullptr, true);
	// This fills whichever note is last, so nothing that adds a logic note may come between Note
	// and this line.
	LogicNotes.Last().Text = Key;
	// The peers run the same zone for this machine's user.
	const TSharedRef<FJsonObject> Ev = MakeShared<FJsonObject>();
	Ev->SetStringField(TEXT("z"), Key);
	SendEv(TEXT("uzone"), Ev);
}

// The order is that of EventSystems with the other entries left out, and a place in this list is
// what travels as "idx". With area A, a non-area system and area B, the result is A, B and B has
// index 1. A changed filter or order would make machines mean different areas by the same number.
TArray<UVornicEventResponseSystem*> UVornicCollabSceneSession::GetAreaSystems() const
{
	TArray<UVornicEventResponseSystem*> Areas;
	const UWorld* World = GetWorld();
	const AVornicViewerGameState* GameState = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	const AVornicEventManager* Events = GameState ? GameState->EventManagerActor : nullptr;
	if (!IsValid(Events))
	{
		return Areas;
	}
	for (UVornicEventResponseSystem* System : Events->EventSystems)
	{
		const UVornicEventAreaBase* Area = IsValid(System) ? Cast<UVornicEventAreaBase>(System->SystemEvent) : nullptr;
		if (Area && Area->AreaNodeGUID.IsValid())
		{
			Areas.Add(System);
		}
	}
	return Areas;
}

void UVornicCollabSceneSession::NotifyPlayerArea(const UVornicEvent* Event)
{
	if (!bActive || !Event)
	{
		return;
	}
	const TArray<UVornicEventResponseSystem*> Areas = GetAreaSystems();
	// System needs no check here, because GetAreaSystems leaves out invalid entries.
	const int32 Index = Areas.IndexOfByPredicate([Event](const UVornicEventResponseSystem* System) { return System->SystemEvent == Event; });
	if (Index == INDEX_NONE)
	{
		return;
	}
	// The note is made before the sending test, so an area that fires while a peer's event is
	// applied is still noted but not echoed.
	Note(TEXT("area"), UVornicRoomClock::Key(Areas[Index]->SystemGuid), Areas[Index], true);
	LogicNotes.Last().Value = Index;
	if (CanSendNotice())
	{
		const TSharedRef<FJsonObject> Ev = MakeShared<FJsonObject>();
		Ev->SetNumberField(TEXT("idx"), Index);
		SendEv(TEXT("area"), Ev);
	}
}

void UVornicCollabSceneSession::ApplyArea(const TSharedRef<FJsonObject>& Ev)
{
	// Every machine loads the same scene, so an area's place in the list names it on every one.
	const double Index = VornicCollab::JsonNumber(Ev, TEXT("idx"), -1.0);
	const TArray<UVornicEventResponseSystem*> Areas = GetAreaSystems();
	// The range is tested on the double, before the cast. With two areas 1.9 becomes index 1,
	// while 2.0, NaN and a missing "idx" (-1) are dropped.
	if (!FMath::IsFinite(Index) || Index < 0.0 || Index >= double(Areas.Num()))
	{
		return;
	}
	Areas[static_cast<int32>(Index)]->TriggerSystem();
}

void UVornicCollabSceneSession::NoteGlowTimer(const UObject* Context, const FString& Key, const FTimerHandle& Timer)
{
	const UWorld* World = Context ? Context->GetWorld() : nullptr;
	if (!World)
	{
		return;
	}
	// Any session of the world keeps it, also one still waiting for its room.
	if (UVornicCollabSceneSession* Session = GetRoomResults(Context))
	{
		Session->GlowTimers.Add(VornicCollab::NormGuid(Key), Timer);
	}
}

void UVornicCollabSceneSession::NoteChangedAction(AVornicTransformNode* Node, const FVornicGUID& Response)
{
	const FString Key = NodeGuid(Node);
	if (Key.IsEmpty())
	{
		return;
	}
	ChangedActions.Add(Key, UVornicRoomClock::Key(Response));
	ForwardTouch(this, TEXT("ch1"), Key);
}

AVornicController* UVornicCollabSceneSession::GetUserByPeerId(int32 PeerId) const
{
	// This test must come before the one against MyPeerId, which can itself be -1; otherwise "no
	// peer" would give the local user.
	if (PeerId == -1)
	{
		return nullptr;
	}
	if (PeerId == MyPeerId)
	{
		const UWorld* World = GetWorld();
		return Cast<AVornicController>(VornicLocalPlayer::GetController(World));
	}
	const FPeer* Found = Peers.Find(PeerId);
	AVornicController* User = Found ? Found->Controller.Get() : nullptr;
	return IsValid(User) && !User->IsActorBeingDestroyed() ? User : nullptr;
}

void UVornicCollabSceneSession::SetPeerUser(int32 PeerId, AVornicController* Controller)
{
	if (PeerId != -1)
	{
		// An unknown peer gets its entry here, and RefreshMRSync counts that entry too. A null
		// controller keeps the entry but leaves it without a user.
		FPeer& Entry = Peers.FindOrAdd(PeerId);
		Entry.Peer.Id = PeerId;
		Entry.Controller = Controller;
	}
}
