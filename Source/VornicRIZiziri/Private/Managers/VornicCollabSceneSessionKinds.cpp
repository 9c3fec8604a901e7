// The room session's inbound side: one table of every relay message type and room event kind, with
// who may send it, whether it is ordered, queueable, an edit or a session kind, and its handler. The
// relay's messages are dispatched on "t" and the room's events on "k" through the same rows, so the
// sender rules hold for every kind the table has.
#include "Managers/VornicCollabSceneSession.h"

#include "Algo/Find.h"

#include "Characters/VornicController.h"
#include "Collab/VornicCollab.h"
#include "Collab/VornicCollabManager.h"
#include "Collab/VornicRelayKinds.h"
#include "Engine/World.h"
#include "EventsSystems/VornicEventManager.h"
#include "EventsSystems/VornicRoomClock.h"
#include "HAL/PlatformTime.h"
#include "System/VornicViewerGameState.h"

namespace
{
	using namespace VornicRelayKinds;
	using ESender = EVornicRelaySender;
	using FSession = UVornicCollabSceneSession;
	using FEv = TSharedRef<FJsonObject>;

}

const UVornicCollabSceneSession::FRelayKind* UVornicCollabSceneSession::FindRelayKind(const FString& Name, bool bMessage)
{
	// Message types first, then event kinds in the order of their Parts' dispatch.
	static const FRelayKind Rows[] = {
		{TEXT("welcome"), ESender::Relay, Message, [](FSession& S, const FEv& M, int32) { S.HandleWelcome(M); }},
		{TEXT("denied"), ESender::Relay, Message, [](FSession& S, const FEv& M, int32) { S.HandleDenied(M); }},
		{TEXT("join"), ESender::Relay, Message, [](FSession& S, const FEv& M, int32) { S.HandleJoin(M); }},
		{TEXT("leave"), ESender::Relay, Message, [](FSession& S, const FEv& M, int32) { S.HandleLeave(M); }},
		{TEXT("syncreq"), ESender::Relay, Message, [](FSession& S, const FEv& M, int32) { S.ProvideSnapshot(VornicCollab::JsonWhole(M, TEXT("for"), -1)); }},
		{TEXT("sync"), ESender::HostClaim, Message, [](FSession& S, const FEv& M, int32) { S.HandleSync(M); }},
		{VornicCollab::PoseType, ESender::AnyPeer, Message, [](FSession& S, const FEv& M, int32) { S.HandlePose(M); }},
		{VornicCollab::EvType, ESender::AnyPeer, Message, [](FSession& S, const FEv& M, int32) { S.HandleEv(M); }},

		{TEXT("host"), ESender::HostClaim, AtOnce | NeverQueued, [](FSession& S, const FEv& E, int32 F) { S.ApplyHostClaim(E, F); }},
		{TEXT("uid"), ESender::AnyPeer, AtOnce, [](FSession& S, const FEv& E, int32 F) { S.ApplyPeerUid(E, F); }},
		{TEXT("mrsync"), ESender::AnyPeer, AtOnce | NeverQueued, [](FSession& S, const FEv&, int32 F) { S.ApplyMRSync(F); }},
		{TEXT("syncask"), ESender::AnyPeer, AtOnce | NeverQueued, [](FSession& S, const FEv& E, int32 F) {
			 if (S.bIsRoomHost)
			 {
				 S.ProvideSnapshot(F, VornicCollab::JsonBool(E, TEXT("again"), false));
			 }
		 }},
		{TEXT("perm"), ESender::Host, AtOnce | NeverQueued, [](FSession& S, const FEv& E, int32) { S.ApplyPermission(*E); }},
		{TEXT("lang"), ESender::Host, AtOnce | NeverQueued, [](FSession& S, const FEv& E, int32 F) { S.ApplyLanguage(E, F); }},
		{TEXT("end"), ESender::Host, AtOnce | NeverQueued, [](FSession& S, const FEv& E, int32) { S.ApplyEnd(*E); }},

		{TEXT("tap"), ESender::AnyPeer, Ordered | PeerInput | InClockFrame, [](FSession& S, const FEv& E, int32 F) { S.ApplyTap(E, S.GetUserByPeerId(F)); }},
		{TEXT("grabev"), ESender::AnyPeer, PeerInput | InClockFrame, [](FSession& S, const FEv& E, int32 F) {
			 // Only in the host's room order: a direct one is nobody's to send.
			 if (S.bInRoomOrder)
			 {
				 S.ApplyGrabRules(E, F, S.GetUserByPeerId(F));
			 }
		 }},
		{TEXT("key"), ESender::AnyPeer, Ordered | PeerInput | InClockFrame, [](FSession& S, const FEv& E, int32 F) { S.ApplyKey(E, S.GetUserByPeerId(F)); }},
		{TEXT("grip"), ESender::AnyPeer, Ordered | PeerInput | InClockFrame, [](FSession& S, const FEv& E, int32 F) { S.ApplyGrip(E, S.GetUserByPeerId(F)); }},
		{TEXT("grab"), ESender::AnyPeer, Edit | PeerInput | NodeKeyed, [](FSession& S, const FEv& E, int32 F) { S.ApplyGrab(E, F, S.GetUserByPeerId(F)); }},
		{TEXT("xf"), ESender::AnyPeer, Edit | NodeKeyed, [](FSession& S, const FEv& E, int32) { S.ApplyXfEv(E); }},
		{TEXT("seq"), ESender::AnyPeer, NodeKeyed, [](FSession& S, const FEv& E, int32 F) {
			 S.ApplySeq(VornicCollab::JsonString(E, TEXT("guid"), FString()), VornicCollab::JsonNumber(E, TEXT("f"), 0.0), VornicCollab::JsonWhole(E, TEXT("n"), -1), F);
		 }},
		{TEXT("var"), ESender::AnyPeer, Edit, [](FSession& S, const FEv& E, int32) { S.ApplyVariable(E); }},
		{TEXT("clk"), ESender::Host, NeverQueued, [](FSession& S, const FEv& E, int32) {
			 if (UVornicRoomClock* Clock = S.GetRoomClock())
			 {
				 Clock->Receive(E);
			 }
		 }},
		{TEXT("vsync"), ESender::Host, NeverQueued, [](FSession& S, const FEv& E, int32) {
			 const double ReceivedAt = FPlatformTime::Seconds();
			 S.InRoomOrder([E, ReceivedAt](FSession& Self) { Self.ApplyVideoSync(E, ReceivedAt); }, false, true);
		 }},
		{TEXT("fx"), ESender::Host, NeverQueued, [](FSession& S, const FEv& E, int32) {
			 S.InRoomOrder([E](FSession& Self) { Self.ApplyForward(*E); }, false, true);
		 }},
		{TEXT("panel"), ESender::AnyPeer, PeerInput, [](FSession& S, const FEv& E, int32) { S.ApplyPageAction(E); }},
		{TEXT("res"), ESender::KeyOwner, NeverQueued, [](FSession& S, const FEv& E, int32) {
			 S.InRoomOrder([E](FSession& Self) { Self.ApplyResult(E); }, true, false);
		 }},
		{TEXT("aiaud"), ESender::Host, NeverQueued, [](FSession& S, const FEv& E, int32) { S.ApplyAgentAudio(E, false); }},
		{TEXT("aiend"), ESender::Host, NeverQueued, [](FSession& S, const FEv& E, int32) { S.ApplyAgentAudio(E, true); }},
		{TEXT("aipcm"), ESender::AnyPeer, NeverQueued, [](FSession& S, const FEv& E, int32 F) { S.ApplyAgentSpeech(E, F); }},
		{TEXT("vis"), ESender::AnyPeer, None, [](FSession& S, const FEv& E, int32) { S.ApplyVisibilityEv(E); }},
		{TEXT("glow"), ESender::AnyPeer, None, [](FSession& S, const FEv& E, int32) { S.ApplyGlowEv(E); }},
		{TEXT("grabon"), ESender::AnyPeer, None, [](FSession& S, const FEv& E, int32) { S.ApplyGrabbableEv(E); }},
		{TEXT("menu"), ESender::AnyPeer, Ordered | PeerInput | InClockFrame, [](FSession& S, const FEv& E, int32 F) { S.ApplyMenu(E, S.GetUserByPeerId(F)); }},
		{TEXT("video"), ESender::AnyPeer, None, [](FSession& S, const FEv& E, int32) { S.ApplyVideo(E); }},
		{TEXT("uattr"), ESender::AnyPeer, NeverQueued, [](FSession& S, const FEv& E, int32) {
			 S.NoteTouchedLive(TEXT("uattr"), FString::FromInt(VornicCollab::JsonWhole(E, TEXT("uid"), -1)));
			 S.ApplyUserAttribute(E);
		 }},
		{TEXT("draw"), ESender::AnyPeer, Edit, [](FSession& S, const FEv& E, int32 F) { S.ApplyDraw(E, F); }},
		{TEXT("erase"), ESender::AnyPeer, None, [](FSession& S, const FEv& E, int32 F) { S.ApplyErase(E, F); }},
		{TEXT("mat"), ESender::AnyPeer, Edit | NodeKeyed, [](FSession& S, const FEv& E, int32) { S.ApplyMaterial(E); }},
		{TEXT("env"), ESender::AnyPeer, Edit, [](FSession& S, const FEv& E, int32) { S.ApplyEnv(E); }},
		{TEXT("sbtarget"), ESender::AnyPeer, None, [](FSession& S, const FEv& E, int32 F) { S.ApplySceneBuildTarget(E, F); }},
		{TEXT("meas"), ESender::AnyPeer, None, [](FSession& S, const FEv& E, int32 F) { S.ApplyMeasure(E, F); }},
		{TEXT("uncut"), ESender::AnyPeer, None, [](FSession& S, const FEv& E, int32 F) { S.ApplyCut(E, F); }},
		{TEXT("area"), ESender::AnyPeer, PeerInput, [](FSession& S, const FEv& E, int32) { S.ApplyArea(E); }},
		{TEXT("hover"), ESender::AnyPeer, Ordered | PeerInput | InClockFrame | NeverQueued, [](FSession& S, const FEv& E, int32 F) { S.ApplyHover(E, F); }},
		{TEXT("uzone"), ESender::AnyPeer, Ordered | PeerInput | InClockFrame | NeverQueued, [](FSession& S, const FEv& E, int32 F) { S.ApplyUserZone(E, F); }},
		{TEXT("voice"), ESender::AnyPeer, PeerInput, [](FSession& S, const FEv& E, int32 F) { S.ApplyVoice(E, F); }},
		{TEXT("hand"), ESender::AnyPeer, PeerInput | NeverQueued, [](FSession& S, const FEv& E, int32 F) { S.ApplyHand(E, F); }},
		{TEXT("state"), ESender::AnyPeer, None, [](FSession& S, const FEv& E, int32) { S.ApplySceneState(E); }},
		{TEXT("sbcopy"), ESender::AnyPeer, Edit, [](FSession& S, const FEv& E, int32) { S.ApplyCopy(E); }},
		{TEXT("sbwait"), ESender::AnyPeer, NeverQueued, [](FSession& S, const FEv& E, int32) { S.ApplyWait(E); }},
		{TEXT("sbmove"), ESender::AnyPeer, NeverQueued, [](FSession& S, const FEv& E, int32) { S.ApplyWaitMove(E); }},
		{TEXT("sbprog"), ESender::AnyPeer, NeverQueued, [](FSession& S, const FEv& E, int32) { S.ApplyWaitProgress(E); }},
		{TEXT("sbdrop"), ESender::AnyPeer, None, [](FSession& S, const FEv& E, int32) { S.DropWait(VornicCollab::JsonString(E, TEXT("id"), FString())); }},
		{TEXT("sbnew"), ESender::AnyPeer, None, [](FSession& S, const FEv& E, int32) { S.ApplyCatalogSpawn(E); }},
		{TEXT("sbdel"), ESender::AnyPeer, Edit, [](FSession& S, const FEv& E, int32) { S.ApplyDelete(E); }},
	};
	return VornicRelayKinds::Find(Rows, Name, bMessage);
}

bool UVornicCollabSceneSession::MayHoldForSnapshot(const FJsonObject& Message)
{
	// As HandleMessage and HandleEv dispatch: a room event whose kind does not act at once.
	FString Type;
	FString Kind;
	if (!Message.TryGetStringField(TEXT("t"), Type) || !Type.Equals(VornicCollab::EvType, ESearchCase::IgnoreCase) || !Message.TryGetStringField(TEXT("k"), Kind))
	{
		return false;
	}
	const FRelayKind* Row = FindRelayKind(Kind, false);
	return Row && !Row->Has(AtOnce);
}

bool UVornicCollabSceneSession::HandlesKindOf(const FJsonObject& Message)
{
	// As HandleMessage and HandleEv dispatch.
	FString Type;
	FString Kind;
	if (!Message.TryGetStringField(TEXT("t"), Type) || !FindRelayKind(Type, true))
	{
		return false;
	}
	return !Type.Equals(VornicCollab::EvType, ESearchCase::IgnoreCase) || (Message.TryGetStringField(TEXT("k"), Kind) && FindRelayKind(Kind, false));
}

bool UVornicCollabSceneSession::StandsAlone(const FJsonObject& Message)
{
	FString Type;
	return Message.TryGetStringField(TEXT("t"), Type) && Type.Equals(VornicCollab::PoseType, ESearchCase::IgnoreCase);
}

bool UVornicCollabSceneSession::IsOrderedInput(const FString& Kind)
{
	const FRelayKind* Row = FindRelayKind(Kind, false);
	return Row && Row->Has(Ordered);
}

bool UVornicCollabSceneSession::IsQueueable(const FString& Kind, const FJsonObject& Ev)
{
	// Of the transforms only the final one of a movement waits.
	if (Kind.Equals(TEXT("xf"), ESearchCase::IgnoreCase))
	{
		double Final = 0.0;
		return Ev.TryGetNumberField(TEXT("fin"), Final) && Final != 0.0;
	}
	const FRelayKind* Row = FindRelayKind(Kind, false);
	return !Row || !Row->Has(NeverQueued);
}

bool UVornicCollabSceneSession::AcceptsSender(const FRelayKind& Row, const FJsonObject& Message, int32 From) const
{
	switch (Row.Sender)
	{
	case EVornicRelaySender::Relay:
		return !Message.HasField(TEXT("from"));
	case EVornicRelaySender::Host:
		return From != -1 && !bIsRoomHost && From == HostPeerId;
	case EVornicRelaySender::HostClaim:
		return AcceptsHostClaim(From);
	case EVornicRelaySender::KeyOwner:
	{
		FString Key;
		Message.TryGetStringField(TEXT("key"), Key);
		return IsResultFromOwner(Key.ToLower(), From);
	}
	case EVornicRelaySender::AnyPeer:
	default:
		return From != -1;
	}
}

void UVornicCollabSceneSession::NoteRefusedSender(const FString& Kind, int32 PeerId)
{
	RefusedSenders.Note(TEXT("Room"), Kind, PeerId);
}

void UVornicCollabSceneSession::HandleMessage(const TSharedRef<FJsonObject>& Message)
{
	// A user being taken out of the room for being away hears nothing more of it.
	if (UVornicCollabManager* Manager = CollabManager.Get(); Manager && Manager->LeaveIfAwayTooLong())
	{
		return;
	}
	const FString Type = VornicCollab::JsonString(Message, TEXT("t"), FString());
	const FRelayKind* Row = FindRelayKind(Type, true);
	if (!Row)
	{
		return;
	}
	// Poses and events of another launch of the room are not this scene's.
	const bool bLaunchTraffic = Type.Equals(VornicCollab::EvType, ESearchCase::IgnoreCase) || Type.Equals(VornicCollab::PoseType, ESearchCase::IgnoreCase);
	if (bLaunchTraffic && !FromThisLaunch(Message))
	{
		return;
	}
	const int32 From = VornicRelayKinds::SenderOf(*Message);
	if (!AcceptsSender(*Row, *Message, From))
	{
		NoteRefusedSender(Type, From);
		return;
	}
	Row->Handle(*this, Message, From);
}

void UVornicCollabSceneSession::HandleEv(const TSharedRef<FJsonObject>& Ev)
{
	const int32 From = VornicRelayKinds::SenderOf(*Ev);
	if (From != -1 && From == MyPeerId)
	{
		return;
	}
	const FString Kind = VornicCollab::JsonString(Ev, TEXT("k"), FString());
	const FRelayKind* Row = FindRelayKind(Kind, false);
	if (!Row)
	{
		return;
	}
	if (Row->Sender == EVornicRelaySender::HostClaim)
	{
		ListHostFromOwnRecord(Ev, From);
	}
	if (!AcceptsSender(*Row, *Ev, From))
	{
		if (Row->Sender == EVornicRelaySender::HostClaim)
		{
			KeepDoubtedHostClaim(Ev, From);
		}
		NoteRefusedSender(Row->Name, From);
		return;
	}
	// The session's own kinds act at once, also while the room's other events wait for the snapshot.
	if (Row->Has(AtOnce))
	{
		Row->Handle(*this, Ev, From);
		return;
	}
	// An event the room clock hands back in room order has been ordered already: held, it would be
	// replayed outside room order, and a "grabev" would then be dropped.
	if (bHoldInbound && !bInRoomOrder)
	{
		HoldForSnapshot(Ev, From);
		return;
	}
	WarnIfUnresolved(Kind, *Ev);
	// A node a live event sets keeps that over the snapshot's kept rows.
	if (Row->Has(NodeKeyed))
	{
		NoteTouchedLive(TEXT("node"), VornicCollab::JsonString(Ev, TEXT("guid"), FString()));
	}
	// While the room lets only its host interact, other peers' edits of the scene are dropped.
	if (Row->Has(Edit) && !bPermInteract && !IsRoomHostPeer(From))
	{
		return;
	}
	if (Row->Has(Ordered) && !OrderInput(Kind, Ev, From))
	{
		return;
	}
	if (Kind.Equals(TEXT("grab"), ESearchCase::IgnoreCase))
	{
		FrameHostGrab(Ev, From);
	}
	ApplyInScope(*Row, Ev, From);
}

void UVornicCollabSceneSession::WarnIfUnresolved(const FString& Kind, const FJsonObject& Ev)
{
	static const TCHAR* const NodeKinds[] = {TEXT("tap"), TEXT("grab"), TEXT("xf"), TEXT("vis"), TEXT("glow"), TEXT("grabon"), TEXT("menu")};
	if (!Algo::FindByPredicate(NodeKinds, [&Kind](const TCHAR* Name) { return Kind.Equals(Name, ESearchCase::IgnoreCase); }))
	{
		return;
	}
	TArray<FString> Ids;
	FString Guid;
	if (Ev.TryGetStringField(TEXT("guid"), Guid))
	{
		Ids.Add(Guid);
	}
	const TArray<TSharedPtr<FJsonValue>>* Chain = nullptr;
	if (Ev.TryGetArrayField(TEXT("chain"), Chain) && Chain)
	{
		for (const TSharedPtr<FJsonValue>& Link : *Chain)
		{
			FString Text;
			if (Link.IsValid() && Link->TryGetString(Text))
			{
				Ids.Add(Text);
			}
		}
	}
	for (const FString& Id : Ids)
	{
		const FString Normal = VornicCollab::NormGuid(Id);
		if (Normal.IsEmpty() || UnresolvedIds.WasSaid(Normal) || FindNode(Normal) || RemovedNodes.Contains(Normal) || !UnresolvedIds.First(Normal))
		{
			continue;
		}
		UE_LOG(LogTemp, Log, TEXT("A room \"%s\" event names %s, which is no node here (said once per id)"), *Kind, *VornicCollab::TraceText(Id));
	}
}

void UVornicCollabSceneSession::ApplyInScope(const FRelayKind& Row, const TSharedRef<FJsonObject>& Ev, int32 From)
{
	// Nothing the handler causes goes back to the room; a peer's input runs as that peer's logic.
	TGuardValue<int32> Depth(RemoteApplyDepth, RemoteApplyDepth + 1);
	if (!Row.Has(PeerInput))
	{
		Row.Handle(*this, Ev, From);
		return;
	}
	TGuardValue<int32> Input(CurrentInputPeer, From);
	const UVornicRoomClock::FChainPeerScope Peer(this, From);
	Row.Handle(*this, Ev, From);
}

void UVornicCollabSceneSession::InRoomOrder(TFunction<void(UVornicCollabSceneSession&)> Action, bool bWithoutClock, bool bRaiseDepth)
{
	// Runs in the host's order where the room has a clock (at once on the host), skipped when the
	// session has gone by then; without a clock only what may run without one runs, at once.
	UVornicRoomClock* Clock = GetRoomClock();
	if (!Clock)
	{
		if (bWithoutClock)
		{
			Action(*this);
		}
		return;
	}
	const TWeakObjectPtr<UVornicCollabSceneSession> Weak(this);
	Clock->ReceiveInOrder([Weak, Action = MoveTemp(Action), bRaiseDepth] {
		if (UVornicCollabSceneSession* Self = Weak.Get())
		{
			TGuardValue<int32> Depth(Self->RemoteApplyDepth, Self->RemoteApplyDepth + (bRaiseDepth ? 1 : 0));
			Action(*Self);
		}
	});
}

void UVornicCollabSceneSession::ApplyXfEv(const TSharedRef<FJsonObject>& Ev)
{
	const bool bFinal = VornicCollab::JsonBool(Ev, TEXT("fin"), false);
	const FString Guid = VornicCollab::NormGuid(VornicCollab::JsonString(Ev, TEXT("guid"), FString()));
	// A peer reported the body's rest pose: this machine no longer does.
	if (bFinal)
	{
		Settling.Remove(Guid);
	}
	// A holder's pose stamped before the room's logic last moved the node would undo that move.
	UVornicRoomClock::FLogicPoint Moved;
	if (!IsStaleHolderPose(Guid, Ev, Moved))
	{
		ApplyXf(Ev, bFinal);
	}
}

void UVornicCollabSceneSession::ApplyUserZone(const TSharedRef<FJsonObject>& Ev, int32 From)
{
	if (AVornicEventManager* Events = GetEventManager(); IsValid(Events))
	{
		Events->RunUserZone(VornicCollab::JsonString(Ev, TEXT("z"), FString()), GetUserByPeerId(From));
	}
}

void UVornicCollabSceneSession::ApplyHostClaim(const TSharedRef<FJsonObject>& Ev, int32 From)
{
	if (bIsRoomHost)
	{
		RefreshSessionHost();
		return;
	}
	const TSharedPtr<FJsonObject>* Scene = nullptr;
	if (Ev->TryGetObjectField(TEXT("scene"), Scene) && Scene && !CheckHostScene(*Scene))
	{
		return;
	}
	HostPeerId = From;
	// The host person is remembered, so that it is found again after a reconnection.
	if (const FPeer* Known = Peers.Find(From))
	{
		if (Known->Peer.Uid > 0)
		{
			HostUid = Known->Peer.Uid;
		}
		if (!Known->Peer.Voice.IsEmpty())
		{
			HostVoiceIdentity = Known->Peer.Voice;
		}
	}
	if (bWaitingForHost)
	{
		bWaitingForHost = false;
		AskHostForSnapshot(From);
	}
	else
	{
		AskAgainAfterDoubt();
	}
	// Set once, never cleared.
	const auto Flag = [&Ev](const TCHAR* Field) { return VornicCollab::JsonNumber(Ev, Field, 0) != 0; };
	bPinInputs |= Flag(TEXT("pin"));
	bPeerGrabRules |= Flag(TEXT("pgr"));
	if (UVornicRoomClock* Clock = GetRoomClock())
	{
		Clock->bHostCrossings |= Flag(TEXT("cross"));
		Clock->bHostTemplateEnds |= Flag(TEXT("tend"));
		Clock->bHostReads |= Flag(TEXT("rd"));
		Clock->bHostReveals |= Flag(TEXT("rv"));
	}
	RefreshSessionHost();
}
