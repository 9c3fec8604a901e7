// Drawing and measuring in a room: each stroke segment and each finished ruler drawn here goes to the
// room, the peers' strokes and rulers are laid here, and a stroke or ruler can be erased or cut only
// by the user who made it (strokes that came with the scene by nobody while the room runs).
#include "Managers/VornicCollabSceneSession.h"
#include "Misc/LimitSetting.h"

#include "Engine/World.h"
#include "EngineUtils.h"
#include "Collab/VornicCollab.h"
#include "Collab/VornicRelaySpace.h"
#include "Tools/VornicDrawingManager.h"
#include "Tools/VornicMeasurementActor.h"
#include "Tools/VornicNewStroke.h"
#include "Tools/VornicVRAnnotationConnector.h"
#include "Tools/VornicVRAnnotationIndicator.h"

namespace
{
	const TCHAR* const DefaultInk = TEXT("#3498db");

	// Null is allowed and counts as not living, so callers pass raw and weak pointers' results in
	// without a check of their own.
	bool Lives(const AActor* Actor)
	{
		return IsValid(Actor) && !Actor->IsActorBeingDestroyed();
	}

	FString GuidText(const FGuid& Guid)
	{
		return Guid.ToString(EGuidFormats::DigitsWithHyphensLower);
	}

	// Alpha is dropped: red 52, green 152, blue 219 gives #3498db.
	FString InkText(const FColor& Color)
	{
		return FString::Printf(TEXT("#%02x%02x%02x"), Color.R, Color.G, Color.B);
	}

	// An engine position as the room writes it: web metres, four decimals.
	TArray<TSharedPtr<FJsonValue>> WireNumbers(const FVector& P)
	{
		const FVector W = VornicRelaySpace::ToBabylon(P);
		return VornicRelaySpace::Numbers({W.X, W.Y, W.Z});
	}

	TSharedPtr<FJsonValue> WirePoint(const FVector& P)
	{
		return MakeShared<FJsonValueArray>(WireNumbers(P));
	}

	// A room position back in engine space; unset unless the field holds three sane numbers.
	TOptional<FVector> ReadPoint(const FJsonObject& Ev, const TCHAR* Field)
	{
		const TOptional<TArray<double>> N = VornicRelaySpace::ReadNumbers(Ev, Field, 3);
		if (!N.IsSet())
		{
			return TOptional<FVector>();
		}
		return VornicRelaySpace::ToUE(N.GetValue()[0], N.GetValue()[1], N.GetValue()[2]);
	}

	// Two empty tags also compare equal, so an empty owner matches a user only while that user has
	// no tag either.
	bool SameTag(const FString& A, const FString& B)
	{
		return A.Equals(B, ESearchCase::IgnoreCase);
	}

	// A snapshot row's cell as text; unset for a missing or null cell.
	TOptional<FString> CellText(const TArray<TSharedPtr<FJsonValue>>& Row, int32 Index)
	{
		if (!Row.IsValidIndex(Index) || !Row[Index].IsValid() || Row[Index]->IsNull())
		{
			return TOptional<FString>();
		}
		return VornicCollab::JsonText(Row[Index], FString());
	}

	// Returns a copy, empty when the key is missing or holds no array, so callers can loop over it
	// without a check.
	TArray<TSharedPtr<FJsonValue>> RowsOf(const FJsonObject& State, const TCHAR* Key)
	{
		const TArray<TSharedPtr<FJsonValue>>* Rows = nullptr;
		return State.TryGetArrayField(Key, Rows) && Rows ? *Rows : TArray<TSharedPtr<FJsonValue>>();
	}
}

// Outside a session this is a plain local draw. In one, a roll made for this user's own input is
// also kept in OutgoingTapRoll, while a roll asked for during remote input must not touch that
// value.
float UVornicCollabSceneSession::TapRoll(const UObject* Context)
{
	auto Draw = [] {
		const double Unit = double(FMath::Rand() & 0xFFFFFF) / 16777216.0;
		// Cuts the roll to four decimals: a Unit of 0.73456 becomes 7345 and then 0.7345.
		return float(FMath::Min(int32(Unit * 10000.0), 9999)) / 10000.0f;
	};
	UVornicCollabSceneSession* Session = GetActive(Context);
	if (!Session)
	{
		return Draw();
	}
	// While remote input is applied, the roll that came with it is preferred, so logic that
	// depends on it takes the same branch here; a local draw is only the fallback.
	if (Session->RemoteApplyDepth > 0)
	{
		return Session->IncomingTapRoll.IsSet() ? Session->IncomingTapRoll.GetValue() : Draw();
	}
	const float Roll = Draw();
	Session->OutgoingTapRoll = Roll;
	return Roll;
}

// The tag written as owner of strokes and rulers made here: the client key as "v:...", else the
// peer id as in "p:7", else empty. It must keep the same spelling as SenderTag, because the erase
// and cut checks compare tags as text.
FString UVornicCollabSceneSession::OwnTag() const
{
	if (!Ticket.ClientKey.IsEmpty())
	{
		return TEXT("v:") + Ticket.ClientKey;
	}
	return MyPeerId != -1 ? FString::Printf(TEXT("p:%d"), MyPeerId) : FString();
}

FString UVornicCollabSceneSession::SenderTag(int32 From) const
{
	// A voice id left over from a peer no longer in Peers is ignored, and the tag falls back to
	// the peer number.
	const FString* Voice = Peers.Contains(From) ? PeerVoiceIds.Find(From) : nullptr;
	if (Voice && !Voice->IsEmpty())
	{
		return TEXT("v:") + *Voice;
	}
	return From != -1 ? FString::Printf(TEXT("p:%d"), From) : FString();
}

void UVornicCollabSceneSession::NotePeerVoice(const TSharedPtr<FJsonObject>& Peer)
{
	const double Id = VornicCollab::JsonNumber(Peer, TEXT("id"), -1);
	// A missing id reads as -1 and is turned away here. The range is checked before the casts
	// below, since converting a double outside int32 is undefined.
	if (!FMath::IsFinite(Id) || Id < 0 || Id > double(MAX_int32))
	{
		return;
	}
	const FString Voice = VornicCollab::JsonString(Peer, TEXT("voice"), FString());
	// An empty voice removes the old entry, so SenderTag goes back to the "p:" form for this peer.
	if (Voice.IsEmpty())
	{
		PeerVoiceIds.Remove(static_cast<int32>(Id));
	}
	else
	{
		PeerVoiceIds.Add(static_cast<int32>(Id), Voice);
	}
}

// On the host's own machine only MyPeerId counts and HostPeerId is not looked at. The id -1 means
// no peer and never matches, even while HostPeerId is still -1.
bool UVornicCollabSceneSession::IsRoomHostPeer(int32 PeerId) const
{
	return PeerId != -1 && (bIsRoomHost ? PeerId == MyPeerId : PeerId == HostPeerId);
}

bool UVornicCollabSceneSession::AcceptsHostClaim(int32 PeerId) const
{
	if (PeerId == -1 || PeerId == MyPeerId || bHostInDoubt)
	{
		return false;
	}
	// The host already recognised may repeat its claim without the account check below.
	if (PeerId == HostPeerId)
	{
		return true;
	}
	// While the recognised host is here, a second claimant is never taken for it.
	if (HostPeerId != -1 && Peers.Contains(HostPeerId))
	{
		return false;
	}
	// Only the relay's word on an account proves the host (a guest may name any id of its own), and
	// without the host's account on the ticket nobody can be checked: a first claimant taken then
	// could keep the real host out and end the room for everyone.
	const FPeer* Known = Peers.Find(PeerId);
	return Known && RelayAccounts.ListsUnder(Known->Peer, Ticket.HostUserId);
}

// Tells whether a peer may report the result stored under this key. A key that names a peer
// belongs to that peer; one that names none belongs to the room host.
bool UVornicCollabSceneSession::IsResultFromOwner(const FString& Key, int32 PeerId) const
{
	// "kind|peer#n": the peer's own result.
	FString Kind;
	FString Rest;
	int32 Owner = -1;
	if (Key.Split(TEXT("|"), &Kind, &Rest))
	{
		// For "roll|7#3" Rest is "7#3"; it has no second bar, so Number stays "7#3", and the cut
		// at the hash leaves "7", making peer 7 the owner. For "roll|@7.2" the cut at the at sign
		// leaves nothing, so Owner stays -1. A Split that finds no separator leaves Number
		// unchanged.
		FString Number = Rest;
		Rest.Split(TEXT("|"), &Number, nullptr);
		Number.Split(TEXT("#"), &Number, nullptr);
		// The input a result was made in ("@peer.input") names no owner.
		Number.Split(TEXT("@"), &Number, nullptr);
		// At most nine digits pass, so the number always fits an int32; anything else leaves the
		// key without an owner.
		if (!Number.IsEmpty() && Number.IsNumeric() && !Number.Contains(TEXT(".")) && !Number.StartsWith(TEXT("-")) && Number.Len() < 10)
		{
			LexFromString(Owner, *Number);
		}
	}
	if (Owner != -1)
	{
		// The host may stand in for the owner only when that owner is not among the peers, so two
		// machines do not both answer for one result.
		return PeerId == Owner || (IsRoomHostPeer(PeerId) && !Peers.Contains(Owner));
	}
	return IsRoomHostPeer(PeerId);
}

bool UVornicCollabSceneSession::GetInkColor(FColor& OutColor) const
{
	// On false OutColor is left untouched, so the caller must have its own colour ready.
	if (!bActive || MyPeerId == -1)
	{
		return false;
	}
	OutColor = VornicCollab::PeerColor(MyColor).ToFColorSRGB();
	return true;
}

// Gives the strokes that came with the scene the ids d-0, d-1 and so on, in the order
// StrokesByGuid is walked. Machines agree on these ids only if they walk the same strokes in the
// same order, so this has to run before strokes drawn in the room join the table.
void UVornicCollabSceneSession::NameSceneStrokes()
{
	const AVornicDrawingManager* Manager = AVornicDrawingManager::Get(this);
	if (!Manager)
	{
		return;
	}
	int32 Count = 0;
	for (const TPair<FGuid, AVornicNewStroke*>& Entry : Manager->StrokesByGuid)
	{
		const AVornicNewStroke* Stroke = Entry.Value;
		// A stroke of fewer than two points has no segment; it is skipped before Count moves on
		// and so uses up no number.
		if (!Lives(Stroke) || Stroke->ConvertToPointsArray().Num() < 2)
		{
			continue;
		}
		const FString Id = FString::Printf(TEXT("d-%d"), Count++);
		StrokeIds.Add(Stroke->StrokeGUID, Id);
		StrokeGuids.Add(Id, Stroke->StrokeGUID);
		SceneStrokes.Add(Stroke->StrokeGUID);
	}
}

// Sends one segment under the stroke's room id, registering the stroke first if the room has not
// heard of it. A stroke that is already known, including one from the scene, keeps its id and its
// owner entry.
void UVornicCollabSceneSession::NotifyStrokeSegment(const FGuid& StrokeGuid, const FVector& A, const FVector& B, const FColor& Color)
{
	if (!CanSendNotice())
	{
		return;
	}
	FString Id;
	if (const FString* Known = StrokeIds.Find(StrokeGuid); Known && !Known->IsEmpty())
	{
		Id = *Known;
	}
	else
	{
		// The first segment the room hears of a stroke drawn here.
		Id = GuidText(StrokeGuid);
		StrokeIds.Add(StrokeGuid, Id);
		// StrokeIds keeps the id as it is sent, while StrokeGuids is keyed by its lower case.
		// Lookups in StrokeGuids must lower the id first, and both tables have to change together.
		StrokeGuids.Add(Id.ToLower(), StrokeGuid);
		StrokeOwners.Add(StrokeGuid, OwnTag());
	}
	const TSharedRef<FJsonObject> Ev = MakeShared<FJsonObject>();
	Ev->SetStringField(TEXT("id"), Id);
	Ev->SetField(TEXT("a"), WirePoint(A));
	Ev->SetField(TEXT("b"), WirePoint(B));
	Ev->SetStringField(TEXT("c"), InkText(Color));
	SendEv(TEXT("draw"), Ev);
}

// Outside a room everything can be erased. Inside one, a stroke without an owner entry is one the
// room has not been told of, so this user may erase it.
bool UVornicCollabSceneSession::CanEraseStroke(const FGuid& StrokeGuid) const
{
	if (!bActive)
	{
		return true;
	}
	if (SceneStrokes.Contains(StrokeGuid))
	{
		return false;
	}
	const FString* Owner = StrokeOwners.Find(StrokeGuid);
	return !Owner || SameTag(*Owner, OwnTag());
}

// Tells the room and forgets the stroke, but checks no ownership itself; that is the task of
// CanEraseStroke, to be asked beforehand.
void UVornicCollabSceneSession::NotifyStrokeErased(const FGuid& StrokeGuid)
{
	if (!CanSendNotice())
	{
		return;
	}
	const FString* Known = StrokeIds.Find(StrokeGuid);
	if (!Known || Known->IsEmpty())
	{
		return;
	}
	// A copy is needed: Known points into StrokeIds, and the entry is removed before the id is
	// used for StrokeGuids.
	const FString Id = *Known;
	const TSharedRef<FJsonObject> Ev = MakeShared<FJsonObject>();
	Ev->SetStringField(TEXT("id"), Id);
	SendEv(TEXT("erase"), Ev);
	StrokeIds.Remove(StrokeGuid);
	StrokeGuids.Remove(Id.ToLower());
	StrokeOwners.Remove(StrokeGuid);
}

// Adds one segment from the room, creating the stroke when its first segment arrives.
// ApplyToolRows also comes through here, with -1 as the sender, to rebuild strokes from a
// snapshot.
void UVornicCollabSceneSession::ApplyDraw(const TSharedRef<FJsonObject>& Ev, int32 From)
{
	AVornicDrawingManager* Manager = AVornicDrawingManager::Get(this);
	const FString Id = VornicCollab::JsonString(Ev, TEXT("id"), FString());
	const TOptional<FVector> A = ReadPoint(*Ev, TEXT("a"));
	const TOptional<FVector> B = ReadPoint(*Ev, TEXT("b"));
	if (!Manager || Id.IsEmpty() || !A.IsSet() || !B.IsSet())
	{
		return;
	}
	const FString Key = Id.ToLower();
	FGuid StrokeGuid = StrokeGuids.FindRef(Key);
	AVornicNewStroke* Stroke = StrokeGuid.IsValid() ? Manager->GetStrokeByGUID(StrokeGuid) : nullptr;
	// An unknown id yields a zero GUID above and so no stroke. A known id whose actor is gone
	// lands here too and gets a new actor.
	if (!Lives(Stroke))
	{
		static const TLimitSetting<int32> MaxStrokes(TEXT("/Script/VornicRIZiziri.Collab"), TEXT("MaxRoomStrokes"), MaxRoomStrokes, 1, 1 << 20);
		// The cap is tested only for a new stroke, so strokes already here go on growing when the
		// table is full.
		if (!TableCaps.HasRoom(TEXT("strokes"), StrokeIds.Num(), MaxStrokes.Get()))
		{
			return;
		}
		// A stroke new to this machine keeps the GUID its id spells, so it is the same on every machine.
		if (!FGuid::Parse(Id, StrokeGuid) || !StrokeGuid.IsValid())
		{
			// An id such as d-4 spells no GUID; the stroke then gets one that is known only on
			// this machine, and the two tables alone tie it to the room id.
			StrokeGuid = FGuid::NewGuid();
		}
		const FColor Colour = FColor::FromHex(VornicCollab::JsonString(Ev, TEXT("c"), DefaultInk));
		Stroke = Manager->CreateNewStroke(StrokeGuid, -1, Colour);
		if (!Lives(Stroke))
		{
			return;
		}
		// Registered only once the actor exists, so after a failed creation the next segment tries
		// again. The broadcast comes last so that a listener already finds the id and owner.
		StrokeGuids.Add(Key, StrokeGuid);
		StrokeIds.Add(StrokeGuid, Id);
		StrokeOwners.Add(StrokeGuid, SenderTag(From));
		Manager->OnStrokeAdded.Broadcast(StrokeGuid);
	}
	Stroke->AddSegment(A.GetValue(), B.GetValue());
	FStrokeSegment Segment;
	Segment.Start = A.GetValue();
	Segment.End = B.GetValue();
	Stroke->NotifySegmentAdded(Segment);
}

void UVornicCollabSceneSession::ApplyErase(const TSharedRef<FJsonObject>& Ev, int32 From)
{
	AVornicDrawingManager* Manager = AVornicDrawingManager::Get(this);
	const FString Key = VornicCollab::JsonString(Ev, TEXT("id"), FString()).ToLower();
	const FGuid StrokeGuid = StrokeGuids.FindRef(Key);
	if (!Manager || !StrokeGuid.IsValid())
	{
		return;
	}
	// Only the stroke's owner may erase it, and nobody a stroke that came with the scene.
	const FString* Owner = StrokeOwners.Find(StrokeGuid);
	if (SceneStrokes.Contains(StrokeGuid) || (Owner && !SameTag(*Owner, SenderTag(From))))
	{
		return;
	}
	Manager->DeleteStroke(StrokeGuid);
	// All traces of the id go, so a later segment with the same id starts a new stroke.
	StrokeGuids.Remove(Key);
	StrokeIds.Remove(StrokeGuid);
	StrokeOwners.Remove(StrokeGuid);
}

// Announces a finished ruler, and also one whose end has moved: there is no move event, so the
// room gets a cut of the old id and then a new ruler.
void UVornicCollabSceneSession::NotifyMeasured(AVornicVRAnnotationConnector* Connector)
{
	if (!CanSendNotice() || !Lives(Connector) || !Lives(Connector->FirstIndicator) || !Lives(Connector->SecondIndicator))
	{
		return;
	}
	// A ruler the room knows goes under its old id first.
	if (AVornicVRAnnotationConnector::FindRulerId(Rulers, Connector).IsSet())
	{
		NotifyRulerCut(Connector);
	}
	// The id must be fresh each time, because ApplyMeasure ignores an id it already knows.
	const FString Id = TEXT("m-") + GuidText(FGuid::NewGuid());
	Rulers.Add(Id, Connector);
	RulerOwners.Add(Id, OwnTag());
	const TSharedRef<FJsonObject> Ev = MakeShared<FJsonObject>();
	Ev->SetStringField(TEXT("id"), Id);
	Ev->SetField(TEXT("a"), WirePoint(Connector->FirstIndicator->Location));
	Ev->SetField(TEXT("b"), WirePoint(Connector->SecondIndicator->Location));
	SendEv(TEXT("meas"), Ev);
}

// Only informs the room and drops the table entries; the ruler's actors are not touched, which
// lets NotifyMeasured call this for a ruler that stays.
void UVornicCollabSceneSession::NotifyRulerCut(AVornicVRAnnotationConnector* Connector)
{
	if (!CanSendNotice())
	{
		return;
	}
	const TOptional<FString> Id = AVornicVRAnnotationConnector::FindRulerId(Rulers, Connector);
	if (!Id.IsSet())
	{
		return;
	}
	const TSharedRef<FJsonObject> Ev = MakeShared<FJsonObject>();
	Ev->SetStringField(TEXT("id"), Id.GetValue());
	SendEv(TEXT("uncut"), Ev);
	Rulers.Remove(Id.GetValue());
	RulerOwners.Remove(Id.GetValue());
}

// A ruler without a room id is unknown to the others and can be cut freely. An empty owner, as
// read from a snapshot row without one, matches no user who has a tag.
bool UVornicCollabSceneSession::CanCutRuler(const AVornicVRAnnotationConnector* Connector) const
{
	const TOptional<FString> Id = AVornicVRAnnotationConnector::FindRulerId(Rulers, Connector);
	if (!Id.IsSet() || !bActive)
	{
		return true;
	}
	const FString* Owner = RulerOwners.Find(Id.GetValue());
	return !Owner || SameTag(*Owner, OwnTag());
}

bool UVornicCollabSceneSession::CanMoveRulerEnd(const AVornicVRAnnotationIndicator* End) const
{
	if (!End || !bActive || End->IsActorBeingDestroyed())
	{
		return true;
	}
	// Several rulers can share one end and moving it changes them all, so a single ruler of
	// another user is enough to forbid the move.
	for (const AVornicVRAnnotationConnector* Connector : End->MyConnectors)
	{
		if (Lives(Connector) && !CanCutRuler(Connector))
		{
			return false;
		}
	}
	return true;
}

void UVornicCollabSceneSession::NotifyRulerEndMoved(AVornicVRAnnotationIndicator* End)
{
	if (!CanSendNotice() || !Lives(End))
	{
		return;
	}
	// Walks a copy, so the loop does not depend on the end's own list staying unchanged while the
	// rulers are announced.
	for (AVornicVRAnnotationConnector* Connector : TArray<AVornicVRAnnotationConnector*>(End->MyConnectors))
	{
		if (Lives(Connector) && CanCutRuler(Connector))
		{
			NotifyMeasured(Connector);
		}
	}
}

void UVornicCollabSceneSession::ApplyMeasure(const TSharedRef<FJsonObject>& Ev, int32 From)
{
	UWorld* World = GetWorld();
	const FString Id = VornicCollab::JsonString(Ev, TEXT("id"), FString());
	// A ruler known already (a repeat or an echo) is not laid twice.
	static const TLimitSetting<int32> MaxRulers(TEXT("/Script/VornicRIZiziri.Collab"), TEXT("MaxRoomRulers"), MaxRoomRulers, 1, 1 << 20);
	if (Id.IsEmpty() || !World || Rulers.Contains(Id) || !TableCaps.HasRoom(TEXT("rulers"), Rulers.Num(), MaxRulers.Get()))
	{
		return;
	}
	const TOptional<FVector> A = ReadPoint(*Ev, TEXT("a"));
	const TOptional<FVector> B = ReadPoint(*Ev, TEXT("b"));
	if (!A.IsSet() || !B.IsSet())
	{
		return;
	}
	AVornicVRAnnotationIndicator* First = AVornicMeasurementActor::CreateNewIndicator(World, nullptr, A.GetValue(), nullptr);
	if (!First)
	{
		return;
	}
	AVornicVRAnnotationIndicator* Second = AVornicMeasurementActor::CreateNewIndicator(World, nullptr, B.GetValue(), nullptr);
	if (!Second)
	{
		// Each failure removes the parts already made, so no loose end stays in the world.
		First->Destroy();
		return;
	}
	AVornicVRAnnotationConnector* Connector = AVornicMeasurementActor::CreateNewConnector(World, nullptr, First, Second, nullptr);
	if (!Connector)
	{
		First->Destroy();
		Second->Destroy();
		return;
	}
	// CanMoveRulerEnd and NotifyRulerEndMoved reach a ruler through these lists, so both ends must
	// name it.
	First->MyConnectors.AddUnique(Connector);
	Second->MyConnectors.AddUnique(Connector);
	// A peer's ruler shows only while this user measures, like the user's own.
	bool bMeasuring = false;
	for (TActorIterator<AVornicMeasurementActor> It(World); It && !bMeasuring; ++It)
	{
		bMeasuring = It->IsMeasuring();
	}
	for (AActor* Part : {static_cast<AActor*>(First), static_cast<AActor*>(Second), static_cast<AActor*>(Connector)})
	{
		Part->SetActorHiddenInGame(!bMeasuring);
		// Collision follows visibility, so a hidden ruler cannot be hit by traces.
		Part->SetActorEnableCollision(bMeasuring);
	}
	// Entered last: a ruler that failed on the way leaves no entry, and a repeat of the event can
	// still lay it.
	Rulers.Add(Id, Connector);
	RulerOwners.Add(Id, SenderTag(From));
}

void UVornicCollabSceneSession::ApplyCut(const TSharedRef<FJsonObject>& Ev, int32 From)
{
	const FString Id = VornicCollab::JsonString(Ev, TEXT("id"), FString());
	const TWeakObjectPtr<AVornicVRAnnotationConnector>* Entry = Rulers.Find(Id);
	if (!Entry)
	{
		return;
	}
	AVornicVRAnnotationConnector* Connector = Entry->Get();
	if (!Lives(Connector))
	{
		Rulers.Remove(Id);
		return;
	}
	// Runs before anything is cut. An empty owner tag differs from that of every sender with a
	// peer id, so such a ruler stays.
	if (const FString* Owner = RulerOwners.Find(Id); Owner && !SameTag(*Owner, SenderTag(From)))
	{
		return;
	}
	AVornicMeasurementActor::CutConnector(Connector);
	Rulers.Remove(Id);
	RulerOwners.Remove(Id);
}

// Writes strokes as id, colour, flat list of coordinates and owner, and rulers as id, two points
// and owner. ApplyToolRows reads the cells by position, so their order must not change.
void UVornicCollabSceneSession::AddToolRows(FJsonObject& State) const
{
	TArray<TSharedPtr<FJsonValue>> StrokeRows;
	if (const AVornicDrawingManager* Manager = AVornicDrawingManager::Get(this))
	{
		for (const TPair<FGuid, AVornicNewStroke*>& Entry : Manager->StrokesByGuid)
		{
			const AVornicNewStroke* Stroke = Entry.Value;
			const TArray<FVector> Points = Lives(Stroke) ? Stroke->ConvertToPointsArray() : TArray<FVector>();
			if (Points.Num() < 2)
			{
				continue;
			}
			TArray<TSharedPtr<FJsonValue>> Flat;
			for (const FVector& Point : Points)
			{
				// Points are laid end to end, three numbers each: a stroke of three points gives
				// nine numbers.
				Flat.Append(WireNumbers(Point));
			}
			const FString* Id = StrokeIds.Find(Stroke->StrokeGUID);
			const FString* Owner = StrokeOwners.Find(Stroke->StrokeGUID);
			TArray<TSharedPtr<FJsonValue>> Row;
			Row.Add(MakeShared<FJsonValueString>(Id && !Id->IsEmpty() ? *Id : GuidText(Stroke->StrokeGUID)));
			Row.Add(MakeShared<FJsonValueString>(InkText(Stroke->PlayerColor)));
			Row.Add(MakeShared<FJsonValueArray>(Flat));
			if (SceneStrokes.Contains(Stroke->StrokeGUID))
			{
				// A null owner marks a scene stroke. The reader then keeps the empty tag that
				// ApplyDraw stored, so no user with a tag may erase it.
				Row.Add(MakeShared<FJsonValueNull>());
			}
			else
			{
				// A stroke without an owner entry has not been announced and counts as drawn by
				// this user.
				Row.Add(MakeShared<FJsonValueString>(Owner ? *Owner : OwnTag()));
			}
			StrokeRows.Add(MakeShared<FJsonValueArray>(Row));
		}
	}
	TArray<TSharedPtr<FJsonValue>> RulerRows;
	for (const TPair<FString, TWeakObjectPtr<AVornicVRAnnotationConnector>>& Entry : Rulers)
	{
		const AVornicVRAnnotationConnector* Connector = Entry.Value.Get();
		if (!Lives(Connector) || !Lives(Connector->FirstIndicator) || !Lives(Connector->SecondIndicator))
		{
			continue;
		}
		const FString* Owner = RulerOwners.Find(Entry.Key);
		TArray<TSharedPtr<FJsonValue>> Row;
		Row.Add(MakeShared<FJsonValueString>(Entry.Key));
		Row.Add(WirePoint(Connector->FirstIndicator->Location));
		Row.Add(WirePoint(Connector->SecondIndicator->Location));
		Row.Add(Owner && !Owner->IsEmpty() ? StaticCastSharedRef<FJsonValue>(MakeShared<FJsonValueString>(*Owner)) : MakeShared<FJsonValueNull>());
		RulerRows.Add(MakeShared<FJsonValueArray>(Row));
	}
	State.SetArrayField(TEXT("strokes"), StrokeRows);
	State.SetArrayField(TEXT("rulers"), RulerRows);
}

// Turns each snapshot row back into the events a live room would send and applies them with sender
// -1, which stores an empty owner. The owner from the row is put in afterwards.
void UVornicCollabSceneSession::ApplyToolRows(const FJsonObject& State)
{
	for (const TSharedPtr<FJsonValue>& Value : RowsOf(State, TEXT("rulers")))
	{
		const TArray<TSharedPtr<FJsonValue>>* Row = nullptr;
		if (!Value.IsValid() || !Value->TryGetArray(Row) || !Row || Row->Num() < 3)
		{
			continue;
		}
		const FString Id = CellText(*Row, 0).Get(FString());
		if (Id.IsEmpty() || Rulers.Contains(Id))
		{
			continue;
		}
		const TSharedRef<FJsonObject> Ev = MakeShared<FJsonObject>();
		Ev->SetStringField(TEXT("id"), Id);
		Ev->SetField(TEXT("a"), (*Row)[1]);
		Ev->SetField(TEXT("b"), (*Row)[2]);
		ApplyMeasure(Ev, -1);
		// ApplyMeasure may have refused the row, for a full table or unreadable points; an owner
		// is then not recorded for a ruler that is not here.
		if (Rulers.Contains(Id))
		{
			RulerOwners.Add(Id, CellText(*Row, 3).Get(FString()));
		}
	}
	for (const TSharedPtr<FJsonValue>& Value : RowsOf(State, TEXT("strokes")))
	{
		const TArray<TSharedPtr<FJsonValue>>* Row = nullptr;
		if (!Value.IsValid() || !Value->TryGetArray(Row) || !Row || Row->Num() < 3)
		{
			continue;
		}
		const FString Id = CellText(*Row, 0).Get(FString());
		const TArray<TSharedPtr<FJsonValue>>* Points = nullptr;
		// A stroke already known is skipped whole, since replaying its points would lay its
		// segments a second time.
		if (Id.IsEmpty() || StrokeGuids.Contains(Id.ToLower()) || !(*Row)[2].IsValid() || !(*Row)[2]->TryGetArray(Points) || !Points)
		{
			continue;
		}
		const FString Colour = CellText(*Row, 1).Get(DefaultInk);
		// End is the index of the last number of a segment's second point. With nine numbers, End
		// 5 joins 0-2 to 3-5, End 8 joins 3-5 to 6-8, and 11 ends the loop. Numbers left over that
		// make no full point are dropped.
		for (int32 End = 5; End < Points->Num(); End += 3)
		{
			const TSharedRef<FJsonObject> Ev = MakeShared<FJsonObject>();
			Ev->SetStringField(TEXT("id"), Id);
			Ev->SetStringField(TEXT("c"), Colour);
			Ev->SetArrayField(TEXT("a"), TArray<TSharedPtr<FJsonValue>>(Points->GetData() + End - 5, 3));
			Ev->SetArrayField(TEXT("b"), TArray<TSharedPtr<FJsonValue>>(Points->GetData() + End - 2, 3));
			ApplyDraw(Ev, -1);
		}
		const TOptional<FString> Owner = CellText(*Row, 3);
		const FGuid StrokeGuid = StrokeGuids.FindRef(Id.ToLower());
		// The GUID is invalid when no segment could be applied, and there is then no stroke to
		// own.
		if (Owner.IsSet() && StrokeGuid.IsValid())
		{
			StrokeOwners.Add(StrokeGuid, Owner.GetValue());
		}
	}
}
