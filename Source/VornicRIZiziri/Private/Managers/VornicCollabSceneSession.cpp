#include "Managers/VornicCollabSceneSession.h"
#include "Misc/LimitSetting.h"

#include "HAL/PlatformTime.h"

#include "Materials/VornicMaterial.h"

#include "Actions/VornicActionDisassemblyComponent.h"
#include "Actions/VornicActionGrabComponent.h"
#include "Characters/VornicGlobalRpcCaller.h"
#include "Data/VornicData.h"
#include "Engine/World.h"
#include "EventsSystems/VornicEventManager.h"
#include "Collab/VornicCollab.h"
#include "System/VornicViewerGameState.h"
#include "TimerManager.h"
#include "EventsSystems/EventsVariable.h"
#include "EventsSystems/VornicRoomClock.h"
#include "SceneNodes/VornicAnimationSequence.h"
#include "SceneNodes/VornicDocumentNode.h"
#include "SceneNodes/VornicTransformNode.h"
#include "UObject/UObjectIterator.h"

namespace
{
	// Every session made and not yet collected (game thread).
	TArray<TWeakObjectPtr<UVornicCollabSceneSession>>& LiveSessions()
	{
		static TArray<TWeakObjectPtr<UVornicCollabSceneSession>> Sessions;
		return Sessions;
	}
}

UVornicCollabSceneSession* UVornicCollabSceneSession::GetActive(const UObject* Context)
{
	return FindForWorld(Context, false);
}

UVornicCollabSceneSession* UVornicCollabSceneSession::GetRoomResults(const UObject* Context)
{
	return FindForWorld(Context, true);
}

UVornicCollabSceneSession* UVornicCollabSceneSession::SettingRoomXf = nullptr;

UVornicCollabSceneSession* UVornicCollabSceneSession::FindForWorld(const UObject* Context, bool bAcceptPending)
{
	const UWorld* World = Context ? Context->GetWorld() : nullptr;
	if (!World)
	{
		return nullptr;
	}
	if (SettingRoomXf && SettingRoomXf->bActive && SettingRoomXf->GetWorld() == World)
	{
		return SettingRoomXf;
	}
	// One look at each entry; collected ones are dropped when there are any.
	TArray<TWeakObjectPtr<UVornicCollabSceneSession>>& Sessions = LiveSessions();
	UVornicCollabSceneSession* Found = nullptr;
	bool bDead = false;
	for (const TWeakObjectPtr<UVornicCollabSceneSession>& Weak : Sessions)
	{
		UVornicCollabSceneSession* Session = Weak.Get();
		if (!IsValid(Session))
		{
			bDead = true;
			continue;
		}
		if (Session->GetWorld() == World && (Session->bActive || (bAcceptPending && Session->bPendingRoomConnection)))
		{
			Found = Session;
			break;
		}
	}
	if (bDead)
	{
		Sessions.RemoveAll([](const TWeakObjectPtr<UVornicCollabSceneSession>& Weak) { return !Weak.IsValid(); });
	}
	return Found;
}

AVornicEventManager* UVornicCollabSceneSession::GetEventManager() const
{
	const UWorld* World = GetWorld();
	const AVornicViewerGameState* State = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	AVornicEventManager* Events = State ? State->EventManagerActor : nullptr;
	return IsValid(Events) ? Events : nullptr;
}

UVornicRoomClock* UVornicCollabSceneSession::GetRoomClock() const
{
	const AVornicEventManager* Events = GetEventManager();
	return Events ? Events->RoomClock : nullptr;
}

void UVornicCollabSceneSession::PostInitProperties()
{
	Super::PostInitProperties();
	if (!HasAnyFlags(RF_ClassDefaultObject))
	{
		LiveSessions().Add(this);
	}
}


void UVornicCollabSceneSession::Report(const TCHAR* Kind, AVornicTransformNode* Node, bool bValue)
{
	if (!IsValid(Node))
	{
		return;
	}
	FVornicCollabNodeReport Entry;
	Entry.Kind = Kind;
	Entry.Node = Node;
	Entry.bValue = bValue;
	NodeReports.Add(MoveTemp(Entry));
}

TArray<FString> UVornicCollabSceneSession::TapChain(const AVornicTransformNode* Node) const
{
	TArray<FString> Chain;
	if (!bActive)
	{
		return Chain;
	}
	// The tapped node and its ancestors by their room GUIDs, innermost first; nodes the room has no
	// name for (document nodes, unregistered nodes of other packages) are left out. Bounded walk: a
	// parent cycle cannot hold it.
	for (int32 Depth = 0; IsValid(Node) && Depth < 256; ++Depth, Node = Node->GetParentNode())
	{
		if (Node->IsActorBeingDestroyed() || Node->IsA<AVornicDocumentNode>())
		{
			continue;
		}
		const FString Id = NodeGuid(Node);
		if (!Id.IsEmpty())
		{
			Chain.Add(Id);
		}
	}
	return Chain;
}

namespace VornicSessionCpp
{
	// The disassembly that the node's grab belongs to: the owner of its first live grab action that has one.
	const AVornicActionDisassemblyComponent* HeldDisassemblyOf(const AVornicTransformNode* Node)
	{
		if (!IsValid(Node))
		{
			return nullptr;
		}
		TArray<UVornicActionGrabComponent*> Grabs;
		Node->GetComponents(Grabs);
		for (const UVornicActionGrabComponent* Grab : Grabs)
		{
			if (IsValid(Grab) && Grab->IsRegistered() && !Grab->IsBeingDestroyed() && Grab->DisassemblyActor)
			{
				return Grab->DisassemblyActor;
			}
		}
		return nullptr;
	}
}

bool UVornicCollabSceneSession::IsNodeHeldByPeer(const AVornicTransformNode* Node) const
{
	if (RemoteHolds.Num() == 0)
	{
		return false;
	}
	const AVornicTransformNode* Walk = Node;
	for (int32 Depth = 0; IsValid(Walk) && Depth < 256; ++Depth)
	{
		if (RemoteHolds.Contains(NodeGuid(Walk)))
		{
			return true;
		}
		Walk = Walk->GetParentNode();
	}
	// A peer holding one part of a disassembly holds all of its parts.
	if (const AVornicActionDisassemblyComponent* Disassembly = VornicSessionCpp::HeldDisassemblyOf(Node))
	{
		for (const TPair<FString, FRemoteHold>& Hold : RemoteHolds)
		{
			if (VornicSessionCpp::HeldDisassemblyOf(FindNode(Hold.Key)) == Disassembly)
			{
				return true;
			}
		}
	}
	return false;
}

void UVornicCollabSceneSession::NotifyVariable(UEventsVariable* Variable)
{
	if (!IsValid(Variable))
	{
		return;
	}
	VariableReports.Add(Variable);
	if (!CanSendNotice() || !Variable->IsRoomVariable())
	{
		return;
	}
	const TSharedRef<FJsonObject> Ev = MakeShared<FJsonObject>();
	Ev->SetStringField(TEXT("uuid"), Variable->VariableGUID.Guid.ToString(EGuidFormats::DigitsWithHyphensLower));
	Ev->SetStringField(TEXT("v"), Variable->ValueToRoomText());
	SendEv(TEXT("var"), Ev);
}

void UVornicCollabSceneSession::ApplyVariable(const TSharedRef<FJsonObject>& Ev)
{
	const AVornicViewerGameState* State = FindGameState();
	AVornicEventManager* Events = State ? State->EventManagerActor : nullptr;
	FGuid Parsed;
	if (!IsValid(Events) || !FGuid::Parse(VornicCollab::NormGuid(VornicCollab::JsonString(Ev, TEXT("uuid"), FString())), Parsed))
	{
		return;
	}
	UEventsVariable* Variable = Events->GetVariableByGUID(FVornicGUID(UVornicData::MainPackageID, Parsed));
	const FString Text = VornicCollab::JsonString(Ev, TEXT("v"), FString());
	// A variable that already holds the value is left alone, so no listener fires.
	if (IsValid(Variable) && !Variable->HasValue(Text))
	{
		Variable->ValueFromString(Text);
	}
}

void UVornicCollabSceneSession::ApplyGrabbable(AVornicTransformNode* Node, bool bGrabbable)
{
	UVornicGlobalRpcCaller::SetNodeGrabbable(Node, bGrabbable);
}

// Scene logic's changes of nodes ------------------------------------------------------------------

namespace
{
	FString KeyOf(const AVornicTransformNode* Node)
	{
		return IsValid(Node) ? UVornicRoomClock::Key(Node->GetEntityGuid()) : FString();
	}
}

void UVornicCollabSceneSession::Note(const TCHAR* Kind, const FString& Key, UObject* Object, bool bValue)
{
	FVornicCollabLogicNote Entry;
	Entry.Kind = Kind;
	Entry.Key = Key;
	Entry.Object = Object;
	Entry.bValue = bValue;
	// A long session keeps only the latest notes.
	static const TLimitSetting<int32> MaxNotes(TEXT("/Script/VornicRIZiziri.Collab"), TEXT("MaxLogicNotes"), MaxLogicNotes, 2, 1 << 24);
	if (const int32 Max = MaxNotes.Get(); LogicNotes.Num() >= Max)
	{
		LogicNotes.RemoveAt(0, LogicNotes.Num() - Max / 2);
	}
	LogicNotes.Add(MoveTemp(Entry));
}

void UVornicCollabSceneSession::ForwardTouch(const UObject* Object, const TCHAR* Kind, const FString& Key)
{
	if (UVornicCollabSceneSession* Session = GetActive(Object); Session && !Key.IsEmpty())
	{
		Session->TouchForward(Object, Kind, Key);
	}
}

void UVornicCollabSceneSession::ForwardNodeMove(const UObject* Object, const FVornicGUID& Guid)
{
	UVornicCollabSceneSession* Session = GetActive(Object);
	// A transform the room sets is noted only by a host that forwards: nothing needs its key text
	// elsewhere (this runs for every node a snapshot places).
	if (!Session || (Session->RoomXfDepth > 0 && !(Session->bIsRoomHost && Session->SnapshotLineage > 0)))
	{
		return;
	}
	Session->TouchForward(Object, TEXT("xf"), UVornicRoomClock::Key(Guid));
}

void UVornicCollabSceneSession::TouchForward(const UObject* Object, const TCHAR* Kind, const FString& Key)
{
	const bool bXf = FCString::Strcmp(Kind, TEXT("xf")) == 0;
	// A transform the room itself sets (a snapshot, a forward batch or a peer's record) is no move
	// by this machine's logic: it is not noted as one, nor as a chain's or this follower's own move.
	const bool bRoomXf = bXf && RoomXfDepth > 0;
	if (!bRoomXf)
	{
		Note(Kind, Key, const_cast<UObject*>(Object), true);
	}
	// Only a host that gave a snapshot forwards anything (a quick test first: this runs on every move).
	if (bIsRoomHost && SnapshotLineage > 0)
	{
		NoteForward(Kind, Key);
	}
	if (FCString::Strcmp(Kind, TEXT("cglow")) == 0)
	{
		NoteTouchedLive(Kind, Key);
	}
	// Wearing that room input changes after a snapshot is the room's: the take-off leaves it alone.
	if (RoomGear.IsSet() && RemoteApplyDepth > 0 && FCString::Strcmp(Kind, TEXT("gear")) == 0 && !IsReplayingCatchUp())
	{
		RoomTouchedGear.Add(VornicCollab::NormGuid(Key));
	}
	if (bXf && !bRoomXf)
	{
		NoteChainMove(Key);
		MovedKeys.Add(Key);
		if (IsNodeHeldByPeer(FindNode(Key)))
		{
			NoteHeldMove(Key, TEXT("logic"));
		}
	}
}

void UVornicCollabSceneSession::ForwardCue(const UObject* Context, const FString& Channel, const FString& Key, int32 Kind, double Value)
{
	UVornicCollabSceneSession* Session = GetActive(Context);
	if (!Session || Key.IsEmpty())
	{
		return;
	}
	Session->Note(TEXT("cue"), Key, const_cast<UObject*>(Context), true);
	FVornicCollabLogicNote& Cue = Session->LogicNotes.Last();
	Cue.Text = Channel;
	Cue.CueKind = Kind;
	Cue.Value = Value;
	// Chains that a late joiner missed the start of reach it as forwarded batches.
	const TOptional<int32> Lineage = Session->ForwardableLineage();
	if (!Lineage.IsSet())
	{
		return;
	}
	TArray<TSharedPtr<FJsonValue>> Media;
	Media.Add(MakeShared<FJsonValueString>(Channel));
	// A sound file keeps its reference as written; entity keys are normalised.
	Media.Add(MakeShared<FJsonValueString>(Channel.Equals(TEXT("file"), ESearchCase::IgnoreCase) ? Key : VornicCollab::NormGuid(Key)));
	Media.Add(MakeShared<FJsonValueNumber>(Kind));
	Media.Add(MakeShared<FJsonValueNumber>(Value));
	TArray<TSharedPtr<FJsonValue>> Row;
	Row.Add(MakeShared<FJsonValueString>(TEXT("media")));
	Row.Add(MakeShared<FJsonValueArray>(Media));
	if (FForwardBatch* Batch = Session->CurrentForwardBatch())
	{
		Batch->Cues.Add(MakeShared<FJsonValueArray>(Row));
	}
}

TOptional<int32> UVornicCollabSceneSession::ForwardableLineage() const
{
	const UVornicRoomClock* Clock = GetRoomClock();
	if (!bIsRoomHost || !Clock || Clock->Lineage <= 0 || Clock->Lineage > SnapshotLineage)
	{
		return TOptional<int32>();
	}
	return Clock->Lineage;
}

void UVornicCollabSceneSession::QueueForward()
{
	UWorld* World = GetWorld();
	if (!World || World->GetTimerManager().TimerExists(ForwardTimer))
	{
		return;
	}
	// Everything of one frame goes out together in the next tick.
	ForwardTimer = World->GetTimerManager().SetTimerForNextTick(FTimerDelegate::CreateUObject(this, &UVornicCollabSceneSession::FlushForward));
}

// Scene logic's flags are kept under the node's room GUID, the name a snapshot or a forward batch
// gives them to the room: a node made at run time under the GUID it was registered with, and a node
// the room has no name for (another package's, never registered) not at all.
void UVornicCollabSceneSession::NoteLogicFlag(const FString& Kind, AVornicTransformNode* Node)
{
	const FString Guid = NodeGuid(Node);
	if (Guid.IsEmpty())
	{
		return;
	}
	Note(*Kind, Guid, Node, true);
	LogicFlags.FindOrAdd(Kind).Add(Guid);
	NoteForward(Kind, Guid);
}

void UVornicCollabSceneSession::NoteLogicGrabbable(AVornicTransformNode* Node, bool bGrabbable)
{
	const FString Guid = NodeGuid(Node);
	if (Guid.IsEmpty())
	{
		return;
	}
	GrabbableFlags.Add(Guid, bGrabbable);
	if (!bApplyingGrabRows)
	{
		Note(bGrabbable ? TEXT("grabon") : TEXT("nograb"), Guid, Node, bGrabbable);
		NoteForward(TEXT("grabon"), Guid);
		NoteTouchedLive(TEXT("grab"), Guid);
	}
}

void UVornicCollabSceneSession::NoteLogicIgnoreGrab(AVornicTransformNode* Node, bool bIgnore)
{
	const FString Guid = NodeGuid(Node);
	// A document node is no node of the room's grab rows.
	if (Guid.IsEmpty() || Node->IsA<AVornicDocumentNode>())
	{
		return;
	}
	IgnoreGrabFlags.Add(Guid, bIgnore);
	if (!bApplyingGrabRows)
	{
		Note(TEXT("ignoregrab"), Guid, Node, bIgnore);
		NoteForward(TEXT("nograb"), Guid);
		NoteTouchedLive(TEXT("grab"), Guid);
	}
}

void UVornicCollabSceneSession::NoteLogicDelete(AVornicTransformNode* Node)
{
	const FString Guid = NodeGuid(Node);
	if (Guid.IsEmpty())
	{
		return;
	}
	Note(TEXT("del"), Guid, Node, true);
	// A deleted logic copy is made no more; a node deleted again moves to the end of the list.
	MadeNodes.RemoveAll([&Guid](const FMadeNode& Made) { return Made.bLogic && Made.Guid.Equals(Guid, ESearchCase::IgnoreCase); });
	LogicDeletes.Remove(Guid);
	LogicDeletes.Add(Guid);
	NoteForward(TEXT("del"), Guid);
}

void UVornicCollabSceneSession::ReleaseByLogic(AVornicTransformNode* Node, TFunctionRef<void()> Step)
{
	// A release by scene logic is this machine's own, also inside applied room input.
	const FString Guid = NodeGuid(Node);
	const bool bAdded = !Guid.IsEmpty() && !LogicReleases.Contains(Guid);
	if (bAdded)
	{
		LogicReleases.Add(Guid);
	}
	{
		TGuardValue<int32> Depth(RemoteApplyDepth, 0);
		Step();
	}
	if (bAdded)
	{
		LogicReleases.Remove(Guid);
	}
	if (IsValid(Node))
	{
		Note(TEXT("release"), KeyOf(Node), Node, true);
	}
}


void UVornicCollabSceneSession::NoteHold(TSet<FString>& Holds, AVornicTransformNode* Node, bool bOn)
{
	const FString Guid = bActive ? NodeGuid(Node) : FString();
	if (Guid.IsEmpty())
	{
		return;
	}
	if (bOn)
	{
		Holds.Add(Guid);
		Settling.Remove(Guid);
	}
	else
	{
		// Only a throw (a release of a simulating body, CaptureRelease) reports a rest pose.
		Holds.Remove(Guid);
	}
}

void UVornicCollabSceneSession::NoteBrowserPage(const AVornicTransformNode* Node)
{
	if (IsValid(Node))
	{
		const FString Guid = NodeGuid(Node);
		ForwardTouch(Node, TEXT("web"), Guid);
		NoteTouchedLive(TEXT("web"), Guid);
	}
}
