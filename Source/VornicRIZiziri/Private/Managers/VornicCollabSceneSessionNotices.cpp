// The room notices of the scene and of its people: scene states picked from the list, voice
// recognitions, video switches, hand overlaps, user attributes, the scene-building target and the
// mixed-reality alignment; each with its sending side and the side that applies a peer's notice.
#include "Managers/VornicCollabSceneSession.h"

#include "Characters/VornicCharacterInterface.h"
#include "Characters/VornicController.h"
#include "Characters/VornicLocalPlayer.h"
#include "Characters/VornicPlayerState.h"
#include "Data/VornicData.h"
#include "Data/VornicPackage.h"
#include "Engine/World.h"
#include "EventsSystems/VornicRoomClock.h"
#include "GameFramework/Pawn.h"
#include "Interaction/VornicInteractionHandler.h"
#include "Collab/VornicCollab.h"
#include "Collab/VornicCollabPeerController.h"
#include "Collab/VornicRelaySpace.h"
#include "GUI/DynamicMenu/VornicDynamicMenuGUIActor.h"
#include "Materials/VornicMaterial.h"
#include "Materials/VornicVideoMaterial.h"
#include "SceneNodes/VornicAnimationSequence.h"
#include "SceneNodes/VornicDocumentNode.h"
#include "SceneNodes/Components/VornicSceneState.h"
#include "SceneNodes/VornicTransformNode.h"
#include "System/VornicViewerGameState.h"

namespace
{
	// The package ID is left out of the text. MainKey is the way back and fills in the main
	// package.
	FString GuidText(const FVornicGUID& Guid)
	{
		return Guid.Guid.ToString(EGuidFormats::DigitsWithHyphens).ToLower();
	}

	// A main-package entity key from a room GUID text; invalid for an empty or malformed text.
	FVornicGUID MainKey(const FString& Text)
	{
		FGuid Parsed;
		const FString Norm = VornicCollab::NormGuid(Text);
		// Both failures give the invalid key, so callers need only one IsValid test before a
		// lookup.
		if (Norm.IsEmpty() || !FGuid::Parse(Norm, Parsed))
		{
			return FVornicGUID::InvalidGUID;
		}
		return FVornicGUID(UVornicData::MainPackageID, Parsed);
	}

	// A 64-bit hand-part id as the room carries it (a double) and back; out-of-range numbers give 0.
	uint64 PartFromWire(const TSharedPtr<FJsonObject>& Ev, const TCHAR* Field)
	{
		const double Value = VornicCollab::JsonNumber(Ev, Field, 0.0);
		// The upper bound is 2^64, the first double too large for uint64. Everything is tested
		// before the cast, since casting a number out of range has no defined result.
		return FMath::IsFinite(Value) && Value >= 0.0 && Value < 18446744073709551616.0 ? static_cast<uint64>(Value) : 0;
	}

	// Reads a whole number without risking an overflowing cast: 3.9 gives 3, 1e12 gives
	// 2147483647, and a missing or non-finite value gives the default.
	int32 WholeField(const TSharedPtr<FJsonObject>& Ev, const TCHAR* Field, int32 Default)
	{
		const double Value = VornicCollab::JsonNumber(Ev, Field, Default);
		return FMath::IsFinite(Value) ? static_cast<int32>(FMath::Clamp(Value, double(MIN_int32), double(MAX_int32))) : Default;
	}

	// Gives null when the local controller is of another class, so callers have to test the
	// result.
	AVornicController* LocalController(const UWorld* World)
	{
		return Cast<AVornicController>(VornicLocalPlayer::GetController(World));
	}
}

// Needs a peer ID besides the open socket. This says whether the room can be reached at all;
// whether a change made here should be announced is up to CanSendNotice.
bool UVornicCollabSceneSession::IsRoomLinkUp() const
{
	return bActive && !bLeft && IsSocketOpen() && MyPeerId != -1;
}

// A depth above zero means a peer's event is being applied, and announcing its effects would echo
// them back to the room. It is a counter and not a flag so that one apply can run inside another.
bool UVornicCollabSceneSession::CanSendNotice() const
{
	return IsRoomLinkUp() && RemoteApplyDepth <= 0;
}

// Scene states --------------------------------------------------------------------------------------

void UVornicCollabSceneSession::NotifySceneState(const FVornicGUID& State)
{
	if (!CanSendNotice() || !State.IsValid())
	{
		return;
	}
	const TSharedRef<FJsonObject> Ev = MakeShared<FJsonObject>();
	Ev->SetStringField(TEXT("guid"), GuidText(State));
	SendEv(TEXT("state"), Ev);
}

// Each step of the lookup yields null when the one before failed, so a malformed GUID, missing
// scene data or an unknown state all end without any effect.
void UVornicCollabSceneSession::ApplySceneState(const TSharedRef<FJsonObject>& Ev)
{
	const AVornicViewerGameState* GameState = FindGameState();
	const UVornicData* Data = GameState ? GameState->GetVornicData() : nullptr;
	const FVornicGUID Key = MainKey(VornicCollab::JsonString(Ev, TEXT("guid"), FString()));
	const UVornicPackage* Package = Data && Key.IsValid() ? Data->GetPackage(Key.PackageID) : nullptr;
	AVornicSceneState* State = Package ? Package->FindSceneState(Key) : nullptr;
	if (IsValid(State))
	{
		State->Apply();
	}
}

void UVornicCollabSceneSession::NoteSceneState(const FVornicGUID& State, bool bStandAlone)
{
	// A stand-alone state empties the list and is not entered itself; ForwardTouch is not reached
	// for it either.
	if (bStandAlone)
	{
		AppliedStates.Reset();
		return;
	}
	const FString Key = GuidText(State);
	// Removed before it is added, so a state applied twice is held once, as its latest
	// application.
	AppliedStates.Remove(Key);
	AppliedStates.Add(Key);
	ForwardTouch(this, TEXT("states"), Key);
}

// Voice and video ------------------------------------------------------------------------------------

void UVornicCollabSceneSession::NotifyVoice(const FString& Sentence, const FVornicGUID& Command)
{
	if (!CanSendNotice())
	{
		return;
	}
	const TSharedRef<FJsonObject> Ev = MakeShared<FJsonObject>();
	// An invalid command travels as an empty text, which MainKey turns back into the invalid key.
	// The sentence is sent either way.
	Ev->SetStringField(TEXT("cmd"), Command.IsValid() ? GuidText(Command) : FString());
	Ev->SetStringField(TEXT("s"), Sentence);
	SendEv(TEXT("voice"), Ev);
}

// Only resolves the sender and unpacks the fields, then hands over to the overload that takes a
// sentence, a command and a controller. The recognition counts as the sender's, so without a user
// for that peer it is dropped.
void UVornicCollabSceneSession::ApplyVoice(const TSharedRef<FJsonObject>& Ev, int32 SenderPeerId)
{
	AVornicController* Sender = GetUserByPeerId(SenderPeerId);
	if (!IsValid(Sender) || Sender->IsActorBeingDestroyed())
	{
		return;
	}
	ApplyVoice(VornicCollab::JsonString(Ev, TEXT("s"), FString()), MainKey(VornicCollab::JsonString(Ev, TEXT("cmd"), FString())), Sender);
}

void UVornicCollabSceneSession::NotifyVideoToggle(const FVornicGUID& Material, bool bOn)
{
	if (!CanSendNotice() || !Material.IsValid())
	{
		return;
	}
	const TSharedRef<FJsonObject> Ev = MakeShared<FJsonObject>();
	Ev->SetStringField(TEXT("mat"), GuidText(Material));
	// The wanted state is sent, not the fact of a switch, so the result does not hang on what the
	// peer's video was doing.
	Ev->SetNumberField(TEXT("on"), bOn ? 1 : 0);
	SendEv(TEXT("video"), Ev);
}

void UVornicCollabSceneSession::ApplyVideo(const TSharedRef<FJsonObject>& Ev)
{
	const AVornicViewerGameState* GameState = FindGameState();
	const UVornicData* Data = GameState ? GameState->GetVornicData() : nullptr;
	const FVornicGUID Key = MainKey(VornicCollab::JsonString(Ev, TEXT("mat"), FString()));
	UVornicPackage* Package = Data && Key.IsValid() ? Data->GetPackage(Key.PackageID) : nullptr;
	const FVornicEntityRef* Ref = Package ? Package->GetEntityRef(Key) : nullptr;
	AVornicVideoMaterial* Video = Ref ? Cast<AVornicVideoMaterial>(Ref->GetUObject()) : nullptr;
	if (!IsValid(Video))
	{
		return;
	}
	// A notice without "on" can only mean the opposite of the present state. With the field, 1
	// plays and 0 stops.
	if (!Ev->HasField(TEXT("on")))
	{
		Video->ToggleState();
	}
	else if (VornicCollab::JsonBool(Ev, TEXT("on"), false))
	{
		Video->Play();
	}
	else
	{
		Video->Stop();
	}
}

// Dynamic menus ---------------------------------------------------------------------------------------

void UVornicCollabSceneSession::NotifyMenu(AVornicTransformNode* Node, const FString& ItemId)
{
	if (!CanSendNotice() || !IsValid(Node) || Node->IsActorBeingDestroyed())
	{
		return;
	}
	const TSharedRef<FJsonObject> Ev = MakeShared<FJsonObject>();
	Ev->SetStringField(TEXT("guid"), GuidText(Node->GetEntityGuid()));
	Ev->SetStringField(TEXT("id"), ItemId);
	SendEv(TEXT("menu"), Ev);
}

void UVornicCollabSceneSession::ApplyMenu(const TSharedRef<FJsonObject>& Ev, AVornicController* Sender)
{
	AVornicTransformNode* Node = FindNode(VornicCollab::JsonString(Ev, TEXT("guid"), FString()));
	const FString ItemId = VornicCollab::JsonString(Ev, TEXT("id"), FString());
	// Tested before the menu is fetched, so a notice without an item does not cause a menu to be
	// built.
	if (!Node || ItemId.IsEmpty())
	{
		return;
	}
	AVornicDynamicMenuGUIActor* Menu = Node->GetDynamicMenuGUIActor();
	if (!IsValid(Menu))
	{
		// A menu never opened here is made, and hidden again: only its item runs.
		Node->ShowDynamicMenu();
		// Asked a second time because showing the menu is what creates its actor, and that can
		// still come to nothing.
		Menu = Node->GetDynamicMenuGUIActor();
		if (!IsValid(Menu))
		{
			return;
		}
		Node->HideDynamicMenu();
	}
	// A peer's click: run here, never sent to the room again.
	Menu->OnItemClicked(Menu->FindItemByID(ItemId), Sender, true);
}

// Hands ------------------------------------------------------------------------------------------

void UVornicCollabSceneSession::NotifyHandOverlap(AVornicTransformNode* Node, uint64 Part, bool bOn)
{
	const FString Guid = NodeGuid(Node);
	// A node without a room GUID cannot be named to the peers, so its overlap stays local.
	if (!CanSendNotice() || Guid.IsEmpty())
	{
		return;
	}
	const TSharedRef<FJsonObject> Ev = MakeShared<FJsonObject>();
	Ev->SetStringField(TEXT("guid"), Guid);
	Ev->SetNumberField(TEXT("f"), static_cast<double>(Part));
	Ev->SetNumberField(TEXT("on"), bOn ? 1 : 0);
	SendEv(TEXT("hand"), Ev);
}

// Shares the "hand" event with NotifyHandOverlap. The missing "guid" is what tells ApplyHand that
// two hand parts touched, with the second one in "o".
void UVornicCollabSceneSession::NotifyHandsOverlap(uint64 Part, uint64 Other, bool bOn)
{
	if (!CanSendNotice())
	{
		return;
	}
	const TSharedRef<FJsonObject> Ev = MakeShared<FJsonObject>();
	Ev->SetNumberField(TEXT("f"), static_cast<double>(Part));
	Ev->SetNumberField(TEXT("o"), static_cast<double>(Other));
	Ev->SetNumberField(TEXT("on"), bOn ? 1 : 0);
	SendEv(TEXT("hand"), Ev);
}

void UVornicCollabSceneSession::ApplyHand(const TSharedRef<FJsonObject>& Ev, int32 From)
{
	AVornicViewerGameState* GameState = FindGameState();
	AVornicController* User = GetUserByPeerId(From);
	// Listeners are told whose hand it was, so an event from a peer without a user is dropped.
	if (!GameState || !User)
	{
		return;
	}
	const uint64 Part = PartFromWire(Ev, TEXT("f"));
	// Any number other than 0 means the overlap began; a missing field counts as its end.
	const bool bOn = VornicCollab::JsonNumber(Ev, TEXT("on"), 0.0) != 0.0;
	const FString Guid = VornicCollab::JsonString(Ev, TEXT("guid"), FString());
	if (!Guid.IsEmpty())
	{
		if (AVornicTransformNode* Node = FindNode(Guid))
		{
			(bOn ? GameState->OnHandEnterNode : GameState->OnHandLeaveNode).Broadcast(Part, Node, User);
		}
		// Returns even when the node was not found. Going on would report the event as hand
		// against hand, with 0 for the "o" it does not carry.
		return;
	}
	(bOn ? GameState->OnHandEnterHand : GameState->OnHandLeaveHand).Broadcast(Part, PartFromWire(Ev, TEXT("o")), User);
}

// User attributes ------------------------------------------------------------------------------------

void UVornicCollabSceneSession::NotifyUserAttributes(AVornicController* Controller)
{
	// The change notice is heard by every session of the process: only this world's users count.
	if (!CanSendNotice() || !IsValid(Controller) || Controller->IsActorBeingDestroyed() || Controller->GetWorld() != GetWorld())
	{
		return;
	}
	// The ID says whose attributes these are, which need not be the sender's: a change made here
	// to a peer's user goes out under that peer's ID. A controller that is neither a peer's nor
	// the local one keeps -1 and is not announced.
	int32 Uid = -1;
	if (const AVornicCollabPeerController* Peer = Cast<AVornicCollabPeerController>(Controller))
	{
		Uid = Peer->CollabPeerId;
	}
	else if (Controller == LocalController(GetWorld()))
	{
		Uid = MyPeerId;
	}
	if (Uid == -1)
	{
		return;
	}
	TArray<TSharedPtr<FJsonValue>> Rows;
	for (const TArray<FString>& Row : Controller->GetUserAttributeRows())
	{
		TArray<TSharedPtr<FJsonValue>> Items;
		// Every row is sent with exactly three texts, since ApplyUserAttribute skips shorter ones.
		// A row of "a", "b" goes out as "a", "b" and an empty text; a fourth column would be left
		// out.
		for (int32 Index = 0; Index < 3; ++Index)
		{
			Items.Add(MakeShared<FJsonValueString>(Row.IsValidIndex(Index) ? Row[Index] : FString()));
		}
		Rows.Add(MakeShared<FJsonValueArray>(Items));
	}
	const TSharedRef<FJsonObject> Ev = MakeShared<FJsonObject>();
	Ev->SetNumberField(TEXT("uid"), Uid);
	Ev->SetArrayField(TEXT("rows"), Rows);
	SendEv(TEXT("uattr"), Ev);
}

// Both delegates belong to the classes and not to one object, so each session adds its own
// listener. The old handles are removed first so that a repeated call leaves one binding and one
// notice for each change.
void UVornicCollabSceneSession::BindUserAttributes()
{
	AVornicController::OnUserAttributesChanged.Remove(UserAttributesHandle);
	UserAttributesHandle = AVornicController::OnUserAttributesChanged.AddUObject(this, &UVornicCollabSceneSession::NotifyUserAttributes);
	AVornicTransformNode::OnNodeAttributesWritten.Remove(NodeAttributesHandle);
	NodeAttributesHandle = AVornicTransformNode::OnNodeAttributesWritten.AddUObject(this, &UVornicCollabSceneSession::NoteNodeAttributesWritten);
}

void UVornicCollabSceneSession::ApplyUserAttribute(const TSharedRef<FJsonObject>& Ev)
{
	// A missing "uid" gives -1, for which GetUserByPeerId has no user.
	AVornicController* User = GetUserByPeerId(WholeField(Ev, TEXT("uid"), -1));
	if (!IsValid(User) || User->IsActorBeingDestroyed())
	{
		return;
	}
	// What the controller's setters report back is not sent again.
	TGuardValue<int32> Depth(RemoteApplyDepth, RemoteApplyDepth + 1);
	const TArray<TSharedPtr<FJsonValue>>* Rows = nullptr;
	// Two forms are understood. "rows" replaces the whole set, also with an empty one when the
	// array is empty; without it the event concerns the single attribute in "key".
	if (Ev->TryGetArrayField(TEXT("rows"), Rows) && Rows)
	{
		TArray<TArray<FString>> Set;
		for (const TSharedPtr<FJsonValue>& Entry : *Rows)
		{
			const TArray<TSharedPtr<FJsonValue>>* Items = nullptr;
			// Only the unusable row is left out; the rows around it still count.
			if (!Entry.IsValid() || !Entry->TryGetArray(Items) || !Items || Items->Num() < 3)
			{
				continue;
			}
			// The reference holds only until Set grows again, so it must not be kept beyond this
			// pass.
			TArray<FString>& Row = Set.AddDefaulted_GetRef();
			for (int32 Index = 0; Index < 3; ++Index)
			{
				const TSharedPtr<FJsonValue>& Item = (*Items)[Index];
				// A JSON null becomes an empty text, so a row keeps its three places.
				Row.Add(Item.IsValid() && Item->Type != EJson::Null ? VornicCollab::JsonText(Item, FString()) : FString());
			}
		}
		User->ReplaceUserAttributes(Set);
		// Once "rows" has been handled, any "key", "cat" or "del" in the same event is ignored.
		return;
	}
	const FString Key = VornicCollab::JsonString(Ev, TEXT("key"), FString());
	const FString Category = VornicCollab::JsonString(Ev, TEXT("cat"), FString());
	if (Key.IsEmpty())
	{
		return;
	}
	if (VornicCollab::JsonBool(Ev, TEXT("del"), false))
	{
		// An empty category selects the call without a category, here and for the write below.
		Category.IsEmpty() ? User->RemoveUserAttribute(Key) : User->RemoveUserAttributeFromCategory(Key, Category);
		return;
	}
	const FString Value = VornicCollab::JsonString(Ev, TEXT("v"), FString());
	Category.IsEmpty() ? User->SetUserAttribute(Key, Value) : User->SetUserAttributeInCategory(Key, Value, Category);
}

// Scene building -------------------------------------------------------------------------------------

void UVornicCollabSceneSession::NotifySceneBuildTarget(AVornicTransformNode* Node)
{
	// Cleared before the link is tested, so a change of target resets it even when the room cannot
	// be told.
	SceneBuildMoving.Reset();
	if (!CanSendNotice())
	{
		return;
	}
	const TSharedRef<FJsonObject> Ev = MakeShared<FJsonObject>();
	// An empty GUID serves as the release: TakeSceneBuildHold on the other side drops the peer's
	// old hold and adds no new one.
	Ev->SetStringField(TEXT("guid"), NodeGuid(Node));
	SendEv(TEXT("sbtarget"), Ev);
}

void UVornicCollabSceneSession::ApplySceneBuildTarget(const TSharedRef<FJsonObject>& Ev, int32 From)
{
	TakeSceneBuildHold(From, VornicCollab::NormGuid(VornicCollab::JsonString(Ev, TEXT("guid"), FString())));
}

// If peer 4 holds node A and takes node B from peer 7, A loses its hold and B's now names peer 4.
// With an empty GUID only the removal happens.
void UVornicCollabSceneSession::TakeSceneBuildHold(int32 PeerId, const FString& Guid)
{
	// A peer moves at most one node with its gizmo; its hold replaces whatever hold the node had.
	for (auto It = RemoteHolds.CreateIterator(); It; ++It)
	{
		if (It->Value.Peer == PeerId && It->Value.bSceneBuild)
		{
			It.RemoveCurrent();
		}
	}
	if (!Guid.IsEmpty())
	{
		RemoteHolds.Add(Guid, FRemoteHold{PeerId, true, false});
	}
}

// Lets go when the given node is the local user's target or one of the target's ancestors. With a
// wheel as target and its car as Node, the walk reaches the car and the wheel is released. Returns
// true only if something was let go.
bool UVornicCollabSceneSession::ReleaseLocalSceneBuild(const AVornicTransformNode* Node)
{
	AVornicController* Local = LocalController(GetWorld());
	IVornicCharacterInterface* Character = Local ? Local->GetSimCharacter() : nullptr;
	if (!Character || !IsValid(Node) || Node->IsActorBeingDestroyed())
	{
		return false;
	}
	int32 InteractionId = -1;
	const AVornicTransformNode* Target = Character->GetSceneBuildTarget(InteractionId);
	// The step limit ends the walk should the parents form a loop; beyond 256 levels the node
	// counts as not found.
	for (int32 Step = 0; IsValid(Target) && !Target->IsActorBeingDestroyed() && Step < 256; ++Step, Target = Target->GetParentNode())
	{
		if (Target == Node)
		{
			FVornicSetTargetInfo Info;
			Info.bEnableSceneBuild = false;
			Info.bSwapTarget = true;
			Info.InteractionID = -1;
			Character->SetSceneBuildTarget(nullptr, Info);
			return true;
		}
	}
	return false;
}

void UVornicCollabSceneSession::YieldSceneBuildTo(AVornicTransformNode* Node)
{
	// Sent although a peer's event is being applied: the room must hear that this user let go.
	TGuardValue<int32> Depth(RemoteApplyDepth, 0);
	// With no matching target this does nothing, so it can be called without first checking who
	// holds the node.
	ReleaseLocalSceneBuild(Node);
}

AVornicTransformNode* UVornicCollabSceneSession::GetPeerSceneBuildTarget(int32 PeerId) const
{
	// Holds are keyed by node, so finding one by its peer means a search. The first match is
	// enough because TakeSceneBuildHold leaves a peer no more than one.
	for (const TPair<FString, FRemoteHold>& Hold : RemoteHolds)
	{
		if (Hold.Value.Peer == PeerId && Hold.Value.bSceneBuild)
		{
			return FindNode(Hold.Key);
		}
	}
	return nullptr;
}

// Mixed reality --------------------------------------------------------------------------------------

void UVornicCollabSceneSession::NotifyMRSynced()
{
	const AVornicController* Local = LocalController(GetWorld());
	if (AVornicPlayerState* State = Local ? Local->GetPlayerState<AVornicPlayerState>() : nullptr)
	{
		// Set whether or not the room can be reached; RefreshMRSync reads this flag for the local
		// user, so it has to be set before that call.
		State->bIsMRSynced = true;
	}
	if (CanSendNotice())
	{
		// The event has no fields: which peer is aligned follows from who sent it, which
		// ApplyMRSync takes as From.
		SendEv(TEXT("mrsync"), MakeShared<FJsonObject>());
	}
	RefreshMRSync();
}

void UVornicCollabSceneSession::ApplyMRSync(int32 From)
{
	// The membership test also protects the index access below, as a map's operator[] requires the
	// key to exist.
	if (From == -1 || From == MyPeerId || !Peers.Contains(From))
	{
		return;
	}
	// Kept on the peer's entry as well as on its player state, because the entry exists even while
	// the peer has no user. RefreshMRSync reads only this copy for peers.
	Peers[From].bMRSynced = true;
	const AVornicController* User = GetUserByPeerId(From);
	if (AVornicPlayerState* State = User ? User->GetPlayerState<AVornicPlayerState>() : nullptr)
	{
		State->bIsMRSynced = true;
	}
	RefreshMRSync();
}

void UVornicCollabSceneSession::RefreshMRSync()
{
	AVornicViewerGameState* GameState = FindGameState();
	if (!GameState)
	{
		return;
	}
	const AVornicController* Local = LocalController(GetWorld());
	const AVornicPlayerState* Mine = Local ? Local->GetPlayerState<AVornicPlayerState>() : nullptr;
	// Starts from the local user's flag, so without a local player state nobody counts as aligned.
	// In an empty room this flag alone decides.
	bool bAll = Mine && Mine->bIsMRSynced;
	for (const TPair<int32, FPeer>& Peer : Peers)
	{
		bAll = bAll && Peer.Value.bMRSynced;
	}
	const bool bWas = GameState->bMRPlayersSynced;
	GameState->bMRPlayersSynced = bAll;
	// The event is raised only on the change from false to true. If an unaligned peer joins and a
	// refresh runs, the flag falls back to false, and the event comes again once that peer has
	// aligned.
	if (bAll && !bWas)
	{
		GameState->MRPlayersSyncedEvent.Broadcast();
	}
}

// Room models ----------------------------------------------------------------------------------------

void UVornicCollabSceneSession::RegisterRuntimeNode(AVornicTransformNode* Node, const FString& Guid)
{
	const FString Key = VornicCollab::NormGuid(Guid);
	if (IsValid(Node) && !Node->IsActorBeingDestroyed() && !Key.IsEmpty())
	{
		// The two maps mirror each other, GUID to node and node to GUID, and have to be written
		// together. An empty or unusable GUID registers nothing, which RegisterCatalogModel relies
		// on for parts without one.
		RuntimeNodes.Add(Key, Node);
		RuntimeNodeGuids.Add(Node, Key);
	}
}

// Registers the model under its room GUID and then gives every node and sequence of its package a
// GUID derived from that, so that parts can be named in the room too.
void UVornicCollabSceneSession::RegisterCatalogModel(AVornicTransformNode* Model, const FString& Guid)
{
	RegisterRuntimeNode(Model, Guid);
	const AVornicDocumentNode* Document = Cast<AVornicDocumentNode>(Model);
	const UVornicPackage* Package = IsValid(Document) && !Document->IsActorBeingDestroyed() ? Document->GetPackage() : nullptr;
	// A document of the main package is left out, as the loop would otherwise register the nodes
	// of the scene itself as parts of this model.
	if (Package && Package->GetPackageID() != UVornicData::MainPackageID)
	{
		for (const auto& Entry : Package->GetEntities())
		{
			AVornicTransformNode* Part = Entry.Value.IsValid() && Entry.Value.IsUObject() ? Cast<AVornicTransformNode>(Entry.Value.GetUObject()) : nullptr;
			// A node that already has a room GUID keeps it, so a second call does not rename
			// parts.
			if (!IsValid(Part) || Part->IsActorBeingDestroyed() || Part == Model || RuntimeNodeGuids.Contains(Part))
			{
				continue;
			}
			RegisterRuntimeNode(Part, PartGuid(Guid, Part->GetEntityGuid()));
		}
		for (AVornicAnimationSequence* Sequence : Package->Sequences)
		{
			const FString Key = IsValid(Sequence) ? PartGuid(Guid, Sequence->GetEntityGuid()) : FString();
			if (!Key.IsEmpty())
			{
				RuntimeSequences.Add(Key, Sequence);
				RuntimeSequenceGuids.Add(Sequence, Key);
			}
		}
	}
	// Runs after the registrations, so rows that were waiting can find the parts by their new
	// GUIDs. It is also reached when the model had no package to go through.
	ApplyPendingPartRows();
}

// Built from the model's GUID and the part's own, so two copies of the same model give different
// GUIDs for the same part. Empty when the model's GUID does not parse or the part has none.
FString UVornicCollabSceneSession::PartGuid(const FString& ModelGuid, const FVornicGUID& Part)
{
	FGuid Model;
	if (!FGuid::Parse(VornicCollab::NormGuid(ModelGuid), Model) || Part.Guid == FGuid())
	{
		return FString();
	}
	// The prefix and the text format are part of the result. Machines work these GUIDs out for
	// themselves, so changing either on one of them would make its parts unknown to the others.
	return UVornicData::DerivedGuid(Model, TEXT("part:") + Part.Guid.ToString(EGuidFormats::DigitsWithHyphensLower))
		.ToString(EGuidFormats::DigitsWithHyphensLower);
}

AVornicMaterial* UVornicCollabSceneSession::FindMaterial(const FString& Guid) const
{
	FGuid Parsed;
	const FString N = VornicCollab::NormGuid(Guid);
	if (N.IsEmpty() || !FGuid::Parse(N, Parsed))
	{
		return nullptr;
	}
	const AVornicViewerGameState* State = FindGameState();
	const UVornicData* Data = State ? State->GetVornicData() : nullptr;
	// Only the main package is searched, in line with IsShared on the sending side of the material
	// edits.
	return Data ? Data->GetUObjectEntity<AVornicMaterial>(FVornicGUID(UVornicData::MainPackageID, Parsed)) : nullptr;
}

AVornicTransformNode* UVornicCollabSceneSession::RoomModelOf(AVornicTransformNode* Node) const
{
	// Bounded walk: a parent cycle cannot hold it.
	for (int32 Depth = 0; IsValid(Node) && !Node->IsActorBeingDestroyed() && Depth < 256; ++Depth)
	{
		const FString Guid = NodeGuid(Node);
		// The node itself is tested before its parents, so the nearest model made in the room is
		// returned. A null node skips the loop and gives null.
		if (!Guid.IsEmpty()
			&& MadeNodes.ContainsByPredicate([&Guid](const FMadeNode& Made) { return Made.Guid.Equals(Guid, ESearchCase::IgnoreCase); }))
		{
			return Node;
		}
		Node = Node->GetParentNode();
	}
	return nullptr;
}

// Makes the local user let go of grabbed nodes and of the scene-building target wherever they
// belong to a room model that Takes accepts. Takes is asked about the model, while it is the part
// actually held that gets released.
void UVornicCollabSceneSession::ReleaseRoomModels(TFunctionRef<bool(AVornicTransformNode*)> Takes)
{
	AVornicController* Local = LocalController(GetWorld());
	APawn* Pawn = Local ? Local->GetPawn() : nullptr;
	IVornicCharacterInterface* Character = Local ? Local->GetSimCharacter() : nullptr;
	if (!Character)
	{
		return;
	}
	if (UVornicInteractionHandler* Handler = IsValid(Pawn) ? Pawn->FindComponentByClass<UVornicInteractionHandler>() : nullptr)
	{
		TArray<int32> Ids;
		// The IDs are copied out first, so the loop does not depend on the interaction data
		// staying unchanged while grabs are ended.
		Handler->GetAllInteractionData().GetKeys(Ids);
		for (const int32 Id : Ids)
		{
			// A hand that holds nothing gives null here, and RoomModelOf passes that on as null,
			// so the hand is skipped.
			AVornicTransformNode* Held = Handler->IsGrabbing(Id) ? Handler->GetGrabbed(Id) : nullptr;
			AVornicTransformNode* Model = RoomModelOf(Held);
			if (Model && Takes(Model))
			{
				if (VornicCollab::IsTracing())
				{
					VornicCollab::Trace(FString::Printf(TEXT("grab %s let go by a scene state"), *VornicCollab::TraceText(Held->GetName())));
				}
				// The release runs inside ReleaseByLogic as a callback; both pointers are captured
				// by value.
				ReleaseByLogic(Held, [Character, Held] { Character->EndGrabInteraction(Held); });
			}
		}
	}
	int32 InteractionId = -1;
	AVornicTransformNode* Target = Character->GetSceneBuildTarget(InteractionId);
	AVornicTransformNode* Model = RoomModelOf(Target);
	if (Model && Takes(Model))
	{
		if (VornicCollab::IsTracing())
		{
			VornicCollab::Trace(FString::Printf(TEXT("sbtarget %s let go by a scene state"), *VornicCollab::TraceText(Target->GetName())));
		}
		// Depth zero lets notices out even while a peer's event is being applied; otherwise
		// CanSendNotice would keep this release from the room. The old depth returns at the end of
		// the block.
		TGuardValue<int32> Depth(RemoteApplyDepth, 0);
		// Reported while the node is still the target, before the call below clears it.
		NotifySceneBuildMove(Target, true);
		FVornicSetTargetInfo Info;
		Info.bEnableSceneBuild = false;
		Info.bSwapTarget = true;
		Info.InteractionID = -1;
		Character->SetSceneBuildTarget(nullptr, Info);
	}
}
