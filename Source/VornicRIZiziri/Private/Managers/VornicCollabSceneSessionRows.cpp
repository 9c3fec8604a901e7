// Room rows of text writers, node attributes written at run time, changed light sources, nodes
// deleted by scene logic and copies made by scene logic: written by the host into snapshots and
// forward batches, applied by peers. Writer and attribute rows of a room-made node that is not built
// yet are parked until it is.
#include "Managers/VornicCollabSceneSession.h"

#include "Collab/VornicCollab.h"
#include "Data/VornicAttributes.h"
#include "Data/VornicData.h"
#include "Data/VornicPackage.h"
#include "Behaviours/VornicBehaviourComponent.h"
#include "Managers/VornicViewerSceneManager.h"
#include "Engine/World.h"
#include "EventsSystems/VornicEventManager.h"
#include "SceneNodes/VornicLightSourceNode.h"
#include "SceneNodes/VornicLightUtils.h"
#include "SceneNodes/VornicTransformNode.h"
#include "SceneNodes/VornicVariableWriterNode.h"
#include "System/VornicViewerGameState.h"

namespace VornicSessionRowsCpp
{
	// IsValid is false for null, so callers may pass the result of a failed Cast or FindNode
	// straight in.
	bool RowsLive(const AActor* Actor) { return IsValid(Actor) && !Actor->IsActorBeingDestroyed(); }

	TSharedPtr<FJsonValue> RowsStr(const FString& S) { return MakeShared<FJsonValueString>(S); }

	// The cells of a row that is an array of at least Min values whose first is text (normalised).
	const TArray<TSharedPtr<FJsonValue>>* RowsCells(const TSharedPtr<FJsonValue>& Value, int32 Min, FString& OutId)
	{
		const TArray<TSharedPtr<FJsonValue>>* Out = nullptr;
		if (!Value.IsValid() || !Value->TryGetArray(Out) || !Out || Out->Num() < Min || !(*Out)[0].IsValid() || !(*Out)[0]->TryGetString(OutId))
		{
			return nullptr;
		}
		OutId = VornicCollab::NormGuid(OutId);
		return Out;
	}

	// A missing cell or one that cannot be read as text comes back empty, so callers cannot tell
	// it from a cell that holds empty text.
	FString RowsText(const TSharedPtr<FJsonValue>& Value)
	{
		FString Text;
		return Value.IsValid() && Value->TryGetString(Text) ? Text : FString();
	}

	// An attribute set from rows [category, name, value]; other elements are skipped.
	FVornicAttributes AttrsFromRows(const TArray<TSharedPtr<FJsonValue>>& Rows)
	{
		FVornicAttributes Attributes;
		for (const TSharedPtr<FJsonValue>& Row : Rows)
		{
			const TArray<TSharedPtr<FJsonValue>>* Cells = nullptr;
			if (Row.IsValid() && Row->TryGetArray(Cells) && Cells && Cells->Num() >= 3)
			{
				const FString Name = RowsText((*Cells)[1]);
				// Only the name is required: a row with an empty category or value is still
				// stored, while one without a name is dropped.
				if (!Name.IsEmpty())
				{
					Attributes.SetValueInCategory(RowsText((*Cells)[0]), Name, RowsText((*Cells)[2]));
				}
			}
		}
		return Attributes;
	}

	// Visits the valid UObject entities of the main package only, and nothing at all when the game
	// state, its data or that package is missing. Entities of every type reach Fn, so each caller
	// casts and must expect null from the cast.
	template <typename FnType>
	void ForEachMainEntity(const AVornicViewerGameState* GameState, FnType&& Fn)
	{
		const UVornicData* Data = GameState ? GameState->GetVornicData() : nullptr;
		const UVornicPackage* Main = Data ? Data->GetPackage(UVornicData::MainPackageID) : nullptr;
		if (!Main)
		{
			return;
		}
		for (const auto& Entry : Main->GetEntities())
		{
			if (Entry.Value.IsValid() && Entry.Value.IsUObject())
			{
				Fn(Entry.Value.GetUObject());
			}
		}
	}
}

using namespace VornicSessionRowsCpp;

// Writers -----------------------------------------------------------------------------------------

TSharedPtr<FJsonValue> UVornicCollabSceneSession::WriterRow(const AVornicVariableWriterNode& Writer) const
{
	// The cells are guid, prefix, suffix, colour and font, in the order ApplyWriterRows reads
	// them. An unchanged colour is sent as the number 0: the reader takes a colour only from an
	// array, so the receiving writer keeps the one it has.
	TSharedPtr<FJsonValue> Colour = MakeShared<FJsonValueNumber>(0);
	if (Writer.IsColorChanged())
	{
		const FLinearColor C = Writer.GetColor();
		Colour = MakeShared<FJsonValueArray>(TArray<TSharedPtr<FJsonValue>>{
			MakeShared<FJsonValueNumber>(C.R), MakeShared<FJsonValueNumber>(C.G), MakeShared<FJsonValueNumber>(C.B), MakeShared<FJsonValueNumber>(C.A)});
	}
	return MakeShared<FJsonValueArray>(TArray<TSharedPtr<FJsonValue>>{
		RowsStr(NodeGuid(&Writer)), RowsStr(Writer.GetPrefix()), RowsStr(Writer.GetSuffix()), Colour, RowsStr(Writer.GetFontName())});
}

TArray<TSharedPtr<FJsonValue>> UVornicCollabSceneSession::WriterRows() const
{
	TArray<TSharedPtr<FJsonValue>> Rows;
	ForEachMainEntity(FindGameState(), [this, &Rows](UObject* Object) {
		const AVornicVariableWriterNode* Writer = Cast<AVornicVariableWriterNode>(Object);
		if (RowsLive(Writer))
		{
			Rows.Add(WriterRow(*Writer));
		}
	});
	return Rows;
}

// Returns how many writers really changed, not how many rows were read. Each part is compared with
// the writer's state before it is set, so a row that arrives twice calls no setter the second time
// and counts as 0.
int32 UVornicCollabSceneSession::ApplyWriterRows(const TArray<TSharedPtr<FJsonValue>>& Rows)
{
	// Raises the depth for this call and restores the former value on every way out. Calls nest:
	// when FlushParked has raised it from 0 to 1, it is 2 in here and 1 again afterwards.
	TGuardValue<int32> Depth(RemoteApplyDepth, RemoteApplyDepth + 1);
	int32 Changed = 0;
	for (const TSharedPtr<FJsonValue>& Row : Rows)
	{
		FString Id;
		const TArray<TSharedPtr<FJsonValue>>* C = RowsCells(Row, 3, Id);
		AVornicTransformNode* Node = C ? FindNode(Id) : nullptr;
		AVornicVariableWriterNode* Writer = Cast<AVornicVariableWriterNode>(Node);
		// Only an id that is still queued or being built is parked. An id nobody is building, or
		// one that belongs to another type of node, falls through to the next test and its row is
		// dropped.
		if (C && !Writer && IsMadeUnbuilt(Id))
		{
			// The room's model of the writer is still being built here.
			ParkedWriterRows.Add(Id, Row);
			continue;
		}
		if (!RowsLive(Writer))
		{
			continue;
		}
		bool bChanged = false;
		const FString Prefix = RowsText((*C)[1]);
		const FString Suffix = RowsText((*C)[2]);
		// Prefix and suffix are shown text, so a change of case alone ("Total" to "total") counts
		// as a change. The font name further down is compared without case.
		if (!Prefix.Equals(Writer->GetPrefix(), ESearchCase::CaseSensitive) || !Suffix.Equals(Writer->GetSuffix(), ESearchCase::CaseSensitive))
		{
			Writer->SetPrefix(Prefix);
			Writer->SetSuffix(Suffix);
			bChanged = true;
		}
		const TArray<TSharedPtr<FJsonValue>>* Rgba = nullptr;
		if (C->Num() > 3 && (*C)[3].IsValid() && (*C)[3]->TryGetArray(Rgba) && Rgba && Rgba->Num() >= 3)
		{
			// The alpha cell is optional: a colour of three numbers is applied with alpha 1.
			double Channels[4] = {0.0, 0.0, 0.0, 1.0};
			bool bNumbers = true;
			for (int32 Index = 0; Index < 4 && Index < Rgba->Num(); ++Index)
			{
				double N = 0.0;
				// One missing, non-numeric or infinite channel spoils the whole colour, including
				// a bad alpha in the fourth cell. The row's prefix, suffix and font are applied
				// all the same.
				bNumbers &= (*Rgba)[Index].IsValid() && (*Rgba)[Index]->TryGetNumber(N) && FMath::IsFinite(N);
				Channels[Index] = FMath::Clamp(N, -1.0e6, 1.0e6);
			}
			const FLinearColor Colour{static_cast<float>(Channels[0]), static_cast<float>(Channels[1]), static_cast<float>(Channels[2]), static_cast<float>(Channels[3])};
			const FLinearColor Own = Writer->GetColor();
			// The tolerance keeps rounding on the way through JSON from counting as a change: 0.5
			// against 0.50005 is the same, 0.5 against 0.501 is not. A writer whose colour is not
			// marked as changed gets the colour even when the numbers agree, because WriterRow
			// sends a colour only for marked writers.
			const bool bSame = Writer->IsColorChanged() && FMath::Abs(Own.R - Colour.R) <= 1e-4f && FMath::Abs(Own.G - Colour.G) <= 1e-4f
				&& FMath::Abs(Own.B - Colour.B) <= 1e-4f && FMath::Abs(Own.A - Colour.A) <= 1e-4f;
			if (bNumbers && !bSame)
			{
				Writer->SetColor(Colour);
				bChanged = true;
			}
		}
		// The font cell may be absent, and an empty name leaves the writer's font as it is.
		const FString Font = C->Num() > 4 ? RowsText((*C)[4]) : FString();
		if (!Font.IsEmpty() && !Font.Equals(Writer->GetFontName(), ESearchCase::IgnoreCase))
		{
			Writer->SetNodeFont(Font);
			bChanged = true;
		}
		Changed += bChanged ? 1 : 0;
	}
	return Changed;
}

// Node attributes ---------------------------------------------------------------------------------

TArray<TSharedPtr<FJsonValue>> UVornicCollabSceneSession::AttrRows(const AVornicTransformNode& Node)
{
	// Flattens the attributes into [category, name, value] rows, the form AttrsFromRows turns back
	// into a set. A name without a value is sent with empty text.
	TArray<TSharedPtr<FJsonValue>> Rows;
	const FVornicAttributes& Attributes = Node.GetAttributes();
	for (const FString& Category : Attributes.GetCategories())
	{
		for (const FString& Name : Attributes.GetCategoryNames(Category))
		{
			Rows.Add(MakeShared<FJsonValueArray>(TArray<TSharedPtr<FJsonValue>>{
				RowsStr(Category), RowsStr(Name), RowsStr(Attributes.GetValueFromCategory(Category, Name).Get(FString()))}));
		}
	}
	return Rows;
}

// Gives one row [guid, attribute rows] for each noted node that is alive here. An id whose node
// cannot be found gives no row but stays in AttrWrittenNodes.
TArray<TSharedPtr<FJsonValue>> UVornicCollabSceneSession::AttrWrittenRows() const
{
	TArray<TSharedPtr<FJsonValue>> Rows;
	for (const FString& Id : AttrWrittenNodes)
	{
		if (const AVornicTransformNode* Node = FindNode(Id); RowsLive(Node))
		{
			Rows.Add(MakeShared<FJsonValueArray>(TArray<TSharedPtr<FJsonValue>>{RowsStr(Id), MakeShared<FJsonValueArray>(AttrRows(*Node))}));
		}
	}
	return Rows;
}

// Returns the number of nodes that took attributes. Without an event manager nothing is applied or
// parked and the result is 0, since the events could not be kept quiet.
int32 UVornicCollabSceneSession::ApplyAttrRows(const TArray<TSharedPtr<FJsonValue>>& Rows, const TSet<FString>* Skip)
{
	AVornicEventManager* Events = GetEventManager();
	if (!Events)
	{
		return 0;
	}
	TGuardValue<int32> Depth(RemoteApplyDepth, RemoteApplyDepth + 1);
	// Graph events do not fire on attributes the room already had.
	TGuardValue<bool> Quiet(Events->bQuietEvents, true);
	int32 Applied = 0;
	for (const TSharedPtr<FJsonValue>& Row : Rows)
	{
		FString Id;
		const TArray<TSharedPtr<FJsonValue>>* C = RowsCells(Row, 2, Id);
		const TArray<TSharedPtr<FJsonValue>>* Attributes = nullptr;
		// Skip is tested before the parking below, and that order matters: FlushParked replays
		// parked rows without a skip set, so a skipped row that got parked would be applied later
		// after all.
		if (!C || (Skip && Skip->Contains(Id)) || !(*C)[1].IsValid() || !(*C)[1]->TryGetArray(Attributes) || !Attributes)
		{
			continue;
		}
		AVornicTransformNode* Node = FindNode(Id);
		if (!Node && IsMadeUnbuilt(Id))
		{
			ParkedAttrRows.Add(Id, Row);
			continue;
		}
		if (!RowsLive(Node))
		{
			continue;
		}
		// The attributes are loaded first, so that listeners to the broadcast and the rebinding of
		// the grab sequence both work on the new values.
		Node->LoadAttributes(AttrsFromRows(*Attributes));
		AVornicTransformNode::OnNodeAttributesChanged.Broadcast(Node);
		Node->RebindGrabSequenceToAttributes();
		// Noted here too, so that AttrWrittenRows on this machine includes attributes it got from
		// the room and not only those written locally.
		AttrWrittenNodes.Add(Id);
		++Applied;
	}
	return Applied;
}

// Takes note of an attribute write on a node of this session's own world while the session is
// active. The guid is kept for AttrWrittenRows and the touch is forwarded under that same guid, so
// a node without one is ignored.
void UVornicCollabSceneSession::NoteNodeAttributesWritten(AVornicTransformNode* Node)
{
	if (!RowsLive(Node) || !bActive || Node->GetWorld() != GetWorld())
	{
		return;
	}
	const FString Guid = NodeGuid(Node);
	if (Guid.IsEmpty())
	{
		return;
	}
	AttrWrittenNodes.Add(Guid);
	ForwardTouch(Node, TEXT("nattrs"), Guid);
	// While catch-up rows are held, the node is also marked as touched in them. Writes made by the
	// replay itself are left out, or they would look like new ones.
	if (CatchUpRows.IsSet() && !IsReplayingCatchUp())
	{
		CatchUpRows->AttrTouched.Add(Guid);
	}
}

// Lights and logic deletions ----------------------------------------------------------------------

TArray<TSharedPtr<FJsonValue>> UVornicCollabSceneSession::LightRows() const
{
	TArray<TSharedPtr<FJsonValue>> Rows;
	ForEachMainEntity(FindGameState(), [this, &Rows](UObject* Object) {
		const AVornicLightSourceNode* Light = Cast<AVornicLightSourceNode>(Object);
		// Only lights marked as changed give a row, and a light with no component has nothing to
		// serialise. RowsLive comes first because the cast is null for every entity that is not a
		// light.
		if (!RowsLive(Light) || !Light->IsChanged() || !Light->LightComponent)
		{
			return;
		}
		if (const TSharedPtr<FJsonObject> Form = FVornicLightUtils::ToJsonObject(Light->LightComponent))
		{
			Rows.Add(MakeShared<FJsonValueArray>(TArray<TSharedPtr<FJsonValue>>{RowsStr(NodeGuid(Light)), MakeShared<FJsonValueObject>(Form)}));
		}
	});
	return Rows;
}

void UVornicCollabSceneSession::ApplyLightRows(const TArray<TSharedPtr<FJsonValue>>& Rows)
{
	TGuardValue<int32> Depth(RemoteApplyDepth, RemoteApplyDepth + 1);
	for (const TSharedPtr<FJsonValue>& Row : Rows)
	{
		FString Id;
		const TArray<TSharedPtr<FJsonValue>>* C = RowsCells(Row, 2, Id);
		const TSharedPtr<FJsonObject>* Form = nullptr;
		AVornicLightSourceNode* Light = C ? Cast<AVornicLightSourceNode>(FindNode(Id)) : nullptr;
		// Light can be live only if the row's cells were read, so the cell access later in this
		// condition never meets a null C.
		if (!RowsLive(Light) || !Light->GetLightRecord() || !(*C)[1].IsValid() || !(*C)[1]->TryGetObject(Form) || !Form || !Form->IsValid())
		{
			continue;
		}
		// The form is stored and the light marked before FinalizeLoad runs. The mark is also what
		// LightRows filters on, so this machine can pass the light on in its own rows.
		Light->LightJson = *Form;
		Light->SetChanged(true);
		Light->FinalizeLoad();
	}
}

TArray<TSharedPtr<FJsonValue>> UVornicCollabSceneSession::LogicDeleteRows() const
{
	TArray<TSharedPtr<FJsonValue>> Rows;
	for (const FString& Id : LogicDeletes)
	{
		// The row has a single cell, the guid, but is still an array like the other rows.
		Rows.Add(MakeShared<FJsonValueArray>(TArray<TSharedPtr<FJsonValue>>{RowsStr(Id)}));
	}
	return Rows;
}

// Logic copies ------------------------------------------------------------------------------------

void UVornicCollabSceneSession::NoteLogicCopy(AVornicTransformNode* Source, AVornicTransformNode* Copy, const TArray<TPair<FGuid, FGuid>>& Pairs,
	bool bInstance)
{
	// Keeps two records with different conditions. A logic note is added whenever the source is
	// valid, even if the copy failed; the MadeNodes entry further down also needs a live copy and
	// a source with a guid.
	if (!IsValid(Source))
	{
		return;
	}
	FVornicCollabLogicNote Entry;
	Entry.Kind = bInstance ? TEXT("instance") : TEXT("copy");
	Entry.Key = UVornicRoomClock::Key(Source->GetEntityGuid());
	Entry.Object = Source;
	Entry.Other = Copy;
	Entry.bValue = bInstance;
	Entry.DerivedPairs = Pairs;
	LogicNotes.Add(MoveTemp(Entry));
	// Every machine's logic makes the same copy, also when a peer's input started the chain: the
	// record lets a snapshot given here build it on a machine that joins later.
	const FString SrcId = NodeGuid(Source);
	if (!RowsLive(Copy) || SrcId.IsEmpty())
	{
		return;
	}
	FMadeNode Made;
	Made.Guid = Copy->GetEntityGuid().Guid.ToString(EGuidFormats::DigitsWithHyphensLower);
	Made.Src = SrcId;
	Made.bLogic = true;
	Made.bInstance = bInstance;
	for (const TPair<FGuid, FGuid>& Pair : Pairs)
	{
		const FString A = Pair.Key.ToString(EGuidFormats::DigitsWithHyphensLower);
		const FString B = Pair.Value.ToString(EGuidFormats::DigitsWithHyphensLower);
		Made.Ids.Emplace(A, B);
		// A copied material keeps the colour and alpha that scene logic gave its source.
		for (const TCHAR* Op : {TEXT("rgb"), TEXT("alpha")})
		{
			// Searches from the newest note back and stops at the first match, so only the latest
			// value of each op is carried over. If the source was set to red and then to blue, the
			// copy gets one "rgb" note, with blue.
			for (int32 Index = MatNotes.Num() - 1; Index >= 0; --Index)
			{
				const TSharedPtr<FJsonObject>& Note = MatNotes[Index];
				if (Note.IsValid() && VornicCollab::JsonString(Note, TEXT("guid"), FString()).Equals(A, ESearchCase::IgnoreCase)
					&& VornicCollab::JsonString(Note, TEXT("op"), FString()).Equals(Op, ESearchCase::IgnoreCase))
				{
					// A new object is made so that changing the guid leaves the source's own note
					// as it was.
					const TSharedRef<FJsonObject> Again = MakeShared<FJsonObject>(*Note);
					Again->SetStringField(TEXT("guid"), B);
					NoteMat(Again);
					break;
				}
			}
		}
	}
	// Needs Made.Ids complete, so it comes after the loop over the pairs.
	NoteBornParents(Made);
	// Taken before the move below, which may leave Made without its text.
	const FString Guid = Made.Guid;
	MadeNodes.Add(MoveTemp(Made));
	NoteForward(TEXT("made"), Guid);
}

// Records, for each copied node found here, the room id of the parent it has at this moment. It
// must therefore run before anything moves the copy to another parent.
void UVornicCollabSceneSession::NoteBornParents(FMadeNode& Made) const
{
	for (const TPair<FString, FString>& Pair : Made.Ids)
	{
		const AVornicTransformNode* Node = FindNode(Pair.Value);
		if (Node)
		{
			Made.BornParents.Add(NodeGuid(Node), ParentIdForRoom(Node->GetParentNode()));
		}
	}
}

// Adds the fields that ApplyLogicCopy reads back: "ids", "attrs", "inst" and "mv". Node must not
// be null. Every pair goes into "ids", even if its node is gone, while "attrs" covers only copied
// nodes that are alive.
void UVornicCollabSceneSession::AddLogicCopyFields(const FMadeNode& Made, const AVornicTransformNode* Node, FJsonObject& Row) const
{
	TArray<TSharedPtr<FJsonValue>> Ids;
	TArray<TSharedPtr<FJsonValue>> Attrs;
	for (const TPair<FString, FString>& Pair : Made.Ids)
	{
		Ids.Add(MakeShared<FJsonValueArray>(TArray<TSharedPtr<FJsonValue>>{RowsStr(Pair.Key), RowsStr(Pair.Value)}));
		if (const AVornicTransformNode* Copied = FindNode(Pair.Value); RowsLive(Copied))
		{
			Attrs.Add(MakeShared<FJsonValueArray>(TArray<TSharedPtr<FJsonValue>>{RowsStr(Pair.Value), MakeShared<FJsonValueArray>(AttrRows(*Copied))}));
		}
	}
	Row.SetArrayField(TEXT("ids"), Ids);
	Row.SetArrayField(TEXT("attrs"), Attrs);
	// Written for instances only: the reader takes a missing "inst" as 0, a plain copy.
	if (Made.bInstance)
	{
		Row.SetNumberField(TEXT("inst"), 1);
	}
	// A location animation still under way: the joiner's copy goes on to the same place.
	TArray<const UVornicBehaviourAnimateLocation*> Moves;
	Node->GetComponents(Moves);
	for (const UVornicBehaviourAnimateLocation* Move : Moves)
	{
		if (!IsValid(Move) || Move->bIsRelativeAnimated || Move->IsFinished())
		{
			continue;
		}
		// The time still to run, never below zero: a 10 second move at position 4 has 6 left. The
		// first unfinished, non-relative move with time left is sent, and the loop ends there.
		const double Left = FMath::Max(0.0, double(Move->PlayDurationSeconds) - double(Move->GetAnimationTimeLine().GetPlaybackPosition()));
		if (Left > 0.0)
		{
			const TSharedRef<FJsonObject> Mv = MakeShared<FJsonObject>();
			Mv->SetArrayField(TEXT("to"), TArray<TSharedPtr<FJsonValue>>{MakeShared<FJsonValueNumber>(Move->EndLocation.X),
											  MakeShared<FJsonValueNumber>(Move->EndLocation.Y), MakeShared<FJsonValueNumber>(Move->EndLocation.Z)});
			// Rounded to four decimals: 1.23456 becomes 12346.1 after scaling and adding the half,
			// is floored to 12346 and sent as 1.2346.
			Mv->SetNumberField(TEXT("left"), FMath::FloorToDouble(Left * 10000.0 + 0.5) / 10000.0);
			Row.SetObjectField(TEXT("mv"), Mv);
			break;
		}
	}
}

// Works in three passes: build the copies, place them, then announce them, so that nothing is
// announced before it stands in its final place. Rows are built in order, and a row whose source
// is itself a copy works only if that copy's row comes earlier.
void UVornicCollabSceneSession::ApplyLogicCopies(const TArray<TSharedPtr<FJsonValue>>& Rows)
{
	const AVornicViewerGameState* GameState = FindGameState();
	AVornicEventManager* Events = GameState ? GameState->EventManagerActor : nullptr;
	UVornicViewerSceneManager* Scene = GameState ? GameState->GetSceneManager() : nullptr;
	if (!IsValid(Events) || !Scene)
	{
		return;
	}
	TGuardValue<int32> Depth(RemoteApplyDepth, RemoteApplyDepth + 1);
	// Scene-graph events do not fire on copies the room's logic made already.
	TGuardValue<bool> Quiet(Events->bQuietEvents, true);
	// Weak pointers, because a copy built early may be destroyed before the last pass reaches it.
	// That pass checks each one again.
	TArray<TPair<TSharedRef<FJsonObject>, TWeakObjectPtr<AVornicTransformNode>>> Built;
	for (const TSharedPtr<FJsonValue>& Value : Rows)
	{
		const TSharedPtr<FJsonObject>* Row = nullptr;
		if (!Value.IsValid() || !Value->TryGetObject(Row) || !Row || !Row->IsValid()
			|| !VornicCollab::JsonString(*Row, TEXT("k"), FString()).Equals(TEXT("logic"), ESearchCase::IgnoreCase))
		{
			continue;
		}
		if (AVornicTransformNode* Copy = ApplyLogicCopy(Row->ToSharedRef()))
		{
			Built.Emplace(Row->ToSharedRef(), Copy);
		}
	}
	// Placed again once all are built: a copy whose room parent is another copy of these rows moves
	// under it.
	for (const TPair<TSharedRef<FJsonObject>, TWeakObjectPtr<AVornicTransformNode>>& Entry : Built)
	{
		const TSharedPtr<FJsonObject>* Xf = nullptr;
		if (Entry.Key->TryGetObjectField(TEXT("xf"), Xf) && Xf && Xf->IsValid())
		{
			// This object already names the copy: ApplyLogicCopy wrote the new guid into it, and
			// the row is shared, not cloned, between the passes.
			ApplyRoomXf(Xf->ToSharedRef());
		}
	}
	for (const TPair<TSharedRef<FJsonObject>, TWeakObjectPtr<AVornicTransformNode>>& Entry : Built)
	{
		if (AVornicTransformNode* Copy = Entry.Value.Get(); RowsLive(Copy))
		{
			Scene->AnnounceNodeSubTree(Copy);
		}
	}
}

// Builds one copy and returns it, or null if it could not be made. A guid that already exists here
// also gives null, so a row that arrives twice does not build a second copy.
AVornicTransformNode* UVornicCollabSceneSession::ApplyLogicCopy(const TSharedRef<FJsonObject>& Row)
{
	const FString Guid = VornicCollab::NormGuid(VornicCollab::JsonString(Row, TEXT("guid"), FString()));
	const FString SrcId = VornicCollab::NormGuid(VornicCollab::JsonString(Row, TEXT("src"), FString()));
	AVornicTransformNode* Source = SrcId.IsEmpty() ? nullptr : FindNode(SrcId);
	const AVornicViewerGameState* GameState = FindGameState();
	UVornicData* Data = GameState ? GameState->GetVornicData() : nullptr;
	UVornicViewerSceneManager* Scene = GameState ? GameState->GetSceneManager() : nullptr;
	if (Guid.IsEmpty() || !RowsLive(Source) || FindNode(Guid) || !Data || !Scene)
	{
		return nullptr;
	}
	TGuardValue<int32> Depth(RemoteApplyDepth, RemoteApplyDepth + 1);
	FMadeNode Made;
	Made.Guid = Guid;
	Made.Src = SrcId;
	Made.bLogic = true;
	Made.bInstance = VornicCollab::JsonNumber(Row, TEXT("inst"), 0.0) != 0.0;
	// The copy takes exactly the GUIDs the row names for its sources.
	TArray<FGuid> Preassigned;
	const TArray<TSharedPtr<FJsonValue>>* Ids = nullptr;
	if (Row->TryGetArrayField(TEXT("ids"), Ids) && Ids)
	{
		for (const TSharedPtr<FJsonValue>& Pair : *Ids)
		{
			const TArray<TSharedPtr<FJsonValue>>* Cells = nullptr;
			FGuid A;
			FGuid B;
			if (Pair.IsValid() && Pair->TryGetArray(Cells) && Cells && Cells->Num() >= 2 && FGuid::Parse(VornicCollab::NormGuid(RowsText((*Cells)[0])), A)
				&& FGuid::Parse(VornicCollab::NormGuid(RowsText((*Cells)[1])), B))
			{
				// Has to be done before the copy is made, as that is when the derived guids are
				// taken. A pair with an unreadable guid is skipped, and is then missing from
				// Made.Ids as well.
				Data->PreassignDerivedGuid(A, B);
				Preassigned.Add(A);
				Made.Ids.Emplace(VornicCollab::NormGuid(RowsText((*Cells)[0])), VornicCollab::NormGuid(RowsText((*Cells)[1])));
			}
		}
	}
	AVornicTransformNode* Copy = Made.bInstance ? Scene->InstanceNodeSubTree(Source, true, false) : Scene->CopyNodeSubTree(Source, true, false);
	// Pairs the copy did not take are not left for a later copy.
	for (const FGuid& A : Preassigned)
	{
		Data->PreassignedDerivations.Remove(A);
	}
	if (!RowsLive(Copy))
	{
		return nullptr;
	}
	// Comes before the transform is applied, so that the parents recorded are those the copy was
	// born with and not the ones the room moved it to.
	NoteBornParents(Made);
	MadeNodes.Add(MoveTemp(Made));
	const TArray<TSharedPtr<FJsonValue>>* Attrs = nullptr;
	if (Row->TryGetArrayField(TEXT("attrs"), Attrs) && Attrs)
	{
		for (const TSharedPtr<FJsonValue>& Entry : *Attrs)
		{
			FString Id;
			const TArray<TSharedPtr<FJsonValue>>* C = RowsCells(Entry, 2, Id);
			const TArray<TSharedPtr<FJsonValue>>* Rows = nullptr;
			AVornicTransformNode* Node = C ? FindNode(Id) : nullptr;
			if (RowsLive(Node) && (*C)[1].IsValid() && (*C)[1]->TryGetArray(Rows) && Rows)
			{
				// Nodes are looked up by their new guids, which works only now that the copy
				// exists. They are not added to AttrWrittenNodes here; AddLogicCopyFields writes
				// the attributes into the copy's own row.
				Node->LoadAttributes(AttrsFromRows(*Rows));
				Node->RebindGrabSequenceToAttributes();
			}
		}
	}
	const TSharedPtr<FJsonObject>* Xf = nullptr;
	if (Row->TryGetObjectField(TEXT("xf"), Xf) && Xf && Xf->IsValid())
	{
		(*Xf)->SetStringField(TEXT("guid"), Guid);
		ApplyXf(*Xf, true);
	}
	const TSharedPtr<FJsonObject>* Mv = nullptr;
	const TArray<TSharedPtr<FJsonValue>>* To = nullptr;
	if (Row->TryGetObjectField(TEXT("mv"), Mv) && Mv && Mv->IsValid() && (*Mv)->TryGetArrayField(TEXT("to"), To) && To && To->Num() >= 3)
	{
		double P[3] = {0.0, 0.0, 0.0};
		bool bNumbers = true;
		for (int32 Index = 0; Index < 3; ++Index)
		{
			// All three coordinates must be finite numbers within 1e8 of zero. One bad value drops
			// the move, and the copy stays where its transform put it.
			bNumbers &= (*To)[Index].IsValid() && (*To)[Index]->TryGetNumber(P[Index]) && FMath::IsFinite(P[Index]) && FMath::Abs(P[Index]) <= 1.0e8;
		}
		const double Left = VornicCollab::JsonNumber(*Mv, TEXT("left"), 0.0);
		if (bNumbers)
		{
			// Started after the transform, so the move begins at the copy's room position. The
			// time is held between 0 and 3600 seconds: 7200 becomes 3600, and a missing or
			// non-finite value becomes 0.
			Copy->AnimatedSetNodeGlobalLocation(FVector(P[0], P[1], P[2]), FMath::IsFinite(Left) ? float(FMath::Clamp(Left, 0.0, 3600.0)) : 0.f);
		}
	}
	return Copy;
}

// Rows of nodes still to be built --------------------------------------------------------------

bool UVornicCollabSceneSession::IsMadeUnbuilt(const FString& Id) const
{
	// An empty id must stop here, or it could match an empty PendingMadeGuid and have rows parked
	// for no node.
	if (Id.IsEmpty())
	{
		return false;
	}
	const FString Key = VornicCollab::NormGuid(Id);
	if (PendingMadeGuid.Equals(Key, ESearchCase::IgnoreCase))
	{
		return true;
	}
	// PendingMadeGuid is only the one node in hand; those still waiting their turn are found in
	// the queue, by the guid of their rows.
	for (const TSharedPtr<FJsonObject>& Row : MadeQueue)
	{
		if (Row.IsValid() && VornicCollab::NormGuid(VornicCollab::JsonString(Row, TEXT("guid"), FString())).Equals(Key, ESearchCase::IgnoreCase))
		{
			return true;
		}
	}
	return false;
}

// Releases the parked rows whose wait is over. They are first moved out of the maps and only then
// applied, because ApplyWriterRows and ApplyAttrRows can park rows in those same maps, which must
// not happen during the iteration.
void UVornicCollabSceneSession::FlushParked()
{
	TArray<TSharedPtr<FJsonObject>> Xfs;
	TArray<TSharedPtr<FJsonValue>> Writers;
	TArray<TSharedPtr<FJsonValue>> Attrs;
	for (auto It = ParkedXf.CreateIterator(); It; ++It)
	{
		// A transform waits for its parent ("par"), while writer and attribute rows wait for their
		// own node. A transform without a parent has nothing to wait for, and an invalid entry is
		// taken out here and passed over below.
		if (!It->Value.IsValid() || !IsMadeUnbuilt(VornicCollab::JsonString(It->Value, TEXT("par"), FString())))
		{
			Xfs.Add(It->Value);
			It.RemoveCurrent();
		}
	}
	for (auto It = ParkedWriterRows.CreateIterator(); It; ++It)
	{
		if (!IsMadeUnbuilt(It->Key))
		{
			Writers.Add(It->Value);
			It.RemoveCurrent();
		}
	}
	for (auto It = ParkedAttrRows.CreateIterator(); It; ++It)
	{
		if (!IsMadeUnbuilt(It->Key))
		{
			Attrs.Add(It->Value);
			It.RemoveCurrent();
		}
	}
	if (Xfs.IsEmpty() && Writers.IsEmpty() && Attrs.IsEmpty())
	{
		return;
	}
	TGuardValue<int32> Depth(RemoteApplyDepth, RemoteApplyDepth + 1);
	for (const TSharedPtr<FJsonObject>& Xf : Xfs)
	{
		if (Xf.IsValid())
		{
			ApplyRoomXf(Xf.ToSharedRef());
		}
	}
	// Rows whose node was never built end here too: no longer pending, they are not parked again,
	// and the apply methods drop them when no node is found.
	ApplyWriterRows(Writers);
	ApplyAttrRows(Attrs);
}
