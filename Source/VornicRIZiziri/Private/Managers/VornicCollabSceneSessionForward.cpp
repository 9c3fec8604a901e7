// Forward batches of the room: on the host, what each chain that began before a late joiner's
// snapshot changes is noted by row family and sent once per tick as "fx"; on the joiner, a batch is
// applied only for a chain that began before it joined (it runs later chains itself). The row
// families that snapshots also carry (systems, ignore-grab flags, logic-set node flags, derived-GUID
// counters) are written and read here too.
#include "Managers/VornicCollabSceneSession.h"

#include "Behaviours/VornicBehaviourComponent.h"
#include "Characters/VornicController.h"
#include "Characters/VornicGlobalRpcCaller.h"
#include "Characters/VornicLocalPlayer.h"
#include "Characters/VornicPlayerState.h"
#include "Collab/VornicCollab.h"
#include "Collab/VornicRelaySpace.h"
#include "Data/VornicData.h"
#include "Data/VornicPackage.h"
#include "Engine/World.h"
#include "EngineUtils.h"
#include "EventsSystems/EventsVariable.h"
#include "EventsSystems/VornicEventManager.h"
#include "EventsSystems/VornicEventResponseSystem.h"
#include "EventsSystems/VornicResponse.h"
#include "EventsSystems/VornicRoomClock.h"
#include "SceneNodes/Components/VornicSceneState.h"
#include "SceneNodes/VornicAnimationSequence.h"
#include "SceneNodes/VornicEquippableNode.h"
#include "SceneNodes/VornicSocketNode.h"
#include "SceneNodes/VornicTransformNode.h"
#include "SceneNodes/VornicVRAdjacentObjectNode.h"
#include "SceneNodes/VornicVRHandsNode.h"
#include "SceneNodes/VornicVRMaskNode.h"
#include "SceneNodes/VornicVariableWriterNode.h"
#include "SceneNodes/VornicWebBrowserNode.h"
#include "System/VornicViewerGameState.h"
#include "TimerManager.h"
#include "Data/VornicTransform.h"
#include "HAL/PlatformTime.h"

namespace VornicSessionForwardCpp
{
	// IsValid covers null and objects marked as garbage; the second test also rules out an actor
	// whose destruction has begun.
	bool FwLives(const AActor* Actor) { return IsValid(Actor) && !Actor->IsActorBeingDestroyed(); }

	TSharedPtr<FJsonValue> FwNum(double V) { return MakeShared<FJsonValueNumber>(V); }
	TSharedPtr<FJsonValue> FwStr(const FString& S) { return MakeShared<FJsonValueString>(S); }
	TSharedPtr<FJsonValue> FwRow(TArray<TSharedPtr<FJsonValue>> Cells) { return MakeShared<FJsonValueArray>(MoveTemp(Cells)); }

	// The cells of a row that is an array of at least Min values whose first is text (normalised).
	const TArray<TSharedPtr<FJsonValue>>* FwCells(const TSharedPtr<FJsonValue>& Value, int32 Min, FString& OutId)
	{
		// The returned pointer leads into the row's own array and holds only as long as the row
		// does. Callers may index below Min without a size check, but a cell after the first can
		// still be a null pointer, which FwOn and FwWhole accept.
		const TArray<TSharedPtr<FJsonValue>>* Out = nullptr;
		if (!Value.IsValid() || !Value->TryGetArray(Out) || !Out || Out->Num() < Min || !(*Out)[0].IsValid() || !(*Out)[0]->TryGetString(OutId))
		{
			return nullptr;
		}
		OutId = VornicCollab::NormGuid(OutId);
		return Out;
	}

	// A cell that is a number other than 0 (or true).
	bool FwOn(const TSharedPtr<FJsonValue>& Value)
	{
		// 1, -1, 0.5 and true count as on; 0, false, a null cell and a missing value count as off.
		double N = 0.0;
		bool B = false;
		return Value.IsValid() && ((Value->TryGetNumber(N) && N != 0.0) || (Value->TryGetBool(B) && B));
	}

	// A number cell truncated to a whole number within int32 (Default for anything else).
	int32 FwWhole(const TSharedPtr<FJsonValue>& Value, int32 Default)
	{
		double N = 0.0;
		if (!Value.IsValid() || !Value->TryGetNumber(N) || !FMath::IsFinite(N))
		{
			return Default;
		}
		// Clamped before the cast so that the cast stays in range: 2.9 gives 2, -2.9 gives -2 and
		// 5.0e9 gives 2147483647. Infinity and NaN have already been turned into Default above.
		return static_cast<int32>(FMath::Clamp(N, double(MIN_int32), double(MAX_int32)));
	}

	// Null means the family is absent, which callers can tell from a family that is present but
	// empty. The pointer leads into X, so X must outlive its use.
	const TArray<TSharedPtr<FJsonValue>>* FwFamily(const FJsonObject& X, const TCHAR* Key)
	{
		const TArray<TSharedPtr<FJsonValue>>* Out = nullptr;
		return X.TryGetArrayField(Key, Out) ? Out : nullptr;
	}

	// The main package's key of a GUID text, invalid when the text is no GUID.
	FVornicGUID FwMainKey(const FString& Text)
	{
		FGuid Guid;
		return FGuid::Parse(VornicCollab::NormGuid(Text), Guid) ? FVornicGUID(UVornicData::MainPackageID, Guid) : FVornicGUID();
	}

	// Null both for a node that can't be worn and for a gadget nobody wears, so a caller that
	// needs the difference has to test the class itself, as the "gear" rows do.
	AVornicController* FwWearer(const AVornicTransformNode* Node)
	{
		const AVornicEquippableNode* Gadget = Cast<const AVornicEquippableNode>(Node);
		return FwLives(Gadget) ? Gadget->GetEquippedUser() : nullptr;
	}

	// A worn head-up mask, pair of hands or adjacent object comes off.
	void FwUnequipGadget(AVornicTransformNode* Node)
	{
		if (AVornicVRMaskNode* Mask = Cast<AVornicVRMaskNode>(Node))
		{
			Mask->UnEquip();
		}
		else if (AVornicVRHandsNode* Hands = Cast<AVornicVRHandsNode>(Node))
		{
			Hands->UnEquip();
		}
		else if (AVornicVRAdjacentObjectNode* Adjacent = Cast<AVornicVRAdjacentObjectNode>(Node))
		{
			Adjacent->UnEquip();
		}
	}

	// Accepts the same three classes that FwUnequipGadget can take off again, and does nothing for
	// other nodes. A new wearable class has to be added to both, and to the "gear" test in
	// ForwardRows.
	void FwEquipGadget(AVornicTransformNode* Node, AVornicController* User, bool bHidden)
	{
		if (Node && (Node->IsA<AVornicVRMaskNode>() || Node->IsA<AVornicVRHandsNode>() || Node->IsA<AVornicVRAdjacentObjectNode>()))
		{
			Cast<AVornicEquippableNode>(Node)->EquipToUser(User, true, bHidden);
		}
	}

	// The node's current flag of a kind ("phys", "col", "sock"); unset for a kind the node has not.
	TOptional<bool> FwReadFlag(const FString& Kind, const AVornicTransformNode* Node)
	{
		// Node must not be null. The unset result for "sock" on a node that is no socket makes
		// ForwardRows write no row for it.
		if (Kind == TEXT("phys"))
		{
			return Node->IsNodeSimulatingPhysics();
		}
		if (Kind == TEXT("col"))
		{
			return Node->IsNodeCollisionEnabled();
		}
		if (Kind == TEXT("sock"))
		{
			if (const AVornicSocketNode* Socket = Cast<const AVornicSocketNode>(Node))
			{
				return Socket->IsSocketEnabled();
			}
		}
		return TOptional<bool>();
	}

	// A behaviour of the node is registered and has not done its one-time move yet.
	bool FwAboutToMove(const AVornicTransformNode* Node)
	{
		TArray<UVornicBehaviourComponent*> Behaviours;
		Node->GetComponents(Behaviours);
		for (const UVornicBehaviourComponent* Behaviour : Behaviours)
		{
			if (IsValid(Behaviour) && Behaviour->IsRegistered() && Behaviour->IsOneShotPending())
			{
				return true;
			}
		}
		return false;
	}
}

using namespace VornicSessionForwardCpp;

// The host's side --------------------------------------------------------------------------------

UVornicCollabSceneSession::FForwardBatch* UVornicCollabSceneSession::CurrentForwardBatch()
{
	// There is one batch per lineage, added at the end on first use, so FlushForward sends them in
	// the order in which the chains first changed something. The returned pointer leads into
	// PendingForwards and must not be kept past a change of that array.
	const TOptional<int32> Lineage = ForwardableLineage();
	if (!Lineage.IsSet())
	{
		return nullptr;
	}
	QueueForward();
	for (TPair<int32, FForwardBatch>& Entry : PendingForwards)
	{
		if (Entry.Key == *Lineage)
		{
			return &Entry.Value;
		}
	}
	return &PendingForwards.Emplace_GetRef(*Lineage, FForwardBatch()).Value;
}

// Notes which row to write, not its content. ForwardRows reads the state when the batch is
// flushed, so a node moved three times before that gives one "xf" row with its final transform.
void UVornicCollabSceneSession::NoteForward(const FString& Family, const FString& Key)
{
	if (Key.IsEmpty())
	{
		return;
	}
	FForwardBatch* Batch = CurrentForwardBatch();
	if (!Batch)
	{
		return;
	}
	// Two spellings of one GUID must become the same text, or AddUnique would keep both and the
	// row would be sent twice.
	const FString Normal = VornicCollab::NormGuid(Key);
	TPair<FString, TArray<FString>>* Entry = Batch->TouchedKeys.FindByPredicate([&Family](const TPair<FString, TArray<FString>>& E) { return E.Key == Family; });
	if (!Entry)
	{
		Entry = &Batch->TouchedKeys.Emplace_GetRef(Family, TArray<FString>());
	}
	Entry->Value.AddUnique(Normal);
}

void UVornicCollabSceneSession::NoteForwardVariable(UEventsVariable* Variable)
{
	// Only a session that is live in its room forwards what the scene's logic writes.
	if (!bActive || !GetEventManager() || !IsValid(Variable))
	{
		return;
	}
	if (FForwardBatch* Batch = CurrentForwardBatch())
	{
		// Keeps the variable, not its value. FlushForward writes the value the variable has by
		// then, and the weak pointer lets a variable that has died in the meantime drop out.
		Batch->Vars.Add(UVornicRoomClock::Key(Variable->VariableGUID), Variable);
	}
}

// Builds the rows of several keys in the order given. A caller that passes no OutDeferred, such as
// FlagRows or ChangedActionRows, gets just the rows that can be built now.
TArray<TSharedPtr<FJsonValue>> UVornicCollabSceneSession::ForwardRows(const FString& Family, const TArray<FString>& Keys, TArray<FString>* OutDeferred) const
{
	TArray<TSharedPtr<FJsonValue>> Rows;
	for (const FString& Key : Keys)
	{
		bool bDefer = false;
		Rows.Append(ForwardRows(Family, Key, bDefer));
		if (bDefer && OutDeferred)
		{
			OutDeferred->Add(Key);
		}
	}
	return Rows;
}

// Turns the current state of one key into the rows of its family. No rows means there is nothing
// to send. bDefer is set only for "xf", when the node's final transform isn't known yet and the
// key should be tried again.
TArray<TSharedPtr<FJsonValue>> UVornicCollabSceneSession::ForwardRows(const FString& Family, const FString& Key, bool& bDefer) const
{
	bDefer = false;
	TArray<TSharedPtr<FJsonValue>> Rows;
	// These rows carry nothing but the key. They have to come before the FindNode below, because a
	// deleted node can no longer be found when the batch is flushed.
	if (Family == TEXT("del") || Family == TEXT("states"))
	{
		Rows.Add(FwRow({FwStr(Key)}));
		return Rows;
	}
	if (Family == TEXT("sys"))
	{
		const AVornicEventManager* Events = GetEventManager();
		const FVornicGUID System = FwMainKey(Key);
		const UVornicEventResponseSystem* Found = Events && System.IsValid() ? Events->GetSystem(System) : nullptr;
		if (IsValid(Found))
		{
			Rows.Add(FwRow({FwStr(Key), FwNum(Found->bEnabled ? 1 : 0)}));
		}
		return Rows;
	}
	if (Family == TEXT("mats"))
	{
		// Every kept edit of the material, oldest first.
		for (const TSharedPtr<FJsonObject>& Note : MatNotes)
		{
			FString Guid;
			if (Note.IsValid() && Note->TryGetStringField(TEXT("guid"), Guid) && VornicCollab::NormGuid(Guid).Equals(Key, ESearchCase::IgnoreCase))
			{
				Rows.Add(MakeShared<FJsonValueObject>(Note));
			}
		}
		return Rows;
	}
	if (Family == TEXT("grabon") || Family == TEXT("nograb"))
	{
		// A key without an entry gives no row, so the joiner's own setting stays as it is and
		// isn't switched off by a default.
		if (const bool* Flag = (Family == TEXT("grabon") ? GrabbableFlags : IgnoreGrabFlags).Find(Key))
		{
			Rows.Add(FwRow({FwStr(Key), FwNum(*Flag ? 1 : 0)}));
		}
		return Rows;
	}
	if (Family == TEXT("made"))
	{
		// Only nodes noted with bLogic are forwarded; other entries of MadeNodes are passed over
		// here.
		const FMadeNode* Made = MadeNodes.FindByPredicate([&Key](const FMadeNode& M) { return M.bLogic && M.Guid.Equals(Key, ESearchCase::IgnoreCase); });
		if (const TSharedPtr<FJsonObject> Row = Made ? MadeRow(*Made) : nullptr)
		{
			Rows.Add(MakeShared<FJsonValueObject>(Row));
		}
		return Rows;
	}
	if (Family == TEXT("seqs"))
	{
		if (const AVornicAnimationSequence* Sequence = FindSequence(Key); FwLives(Sequence))
		{
			Rows.Add(SeqRow(*Sequence));
		}
		return Rows;
	}
	// The families from here on read a live node. If the chain changed a node and then deleted it,
	// these give no rows and its "del" row is what remains.
	AVornicTransformNode* Node = FindNode(Key);
	if (!FwLives(Node))
	{
		return Rows;
	}
	if (Family == TEXT("xf"))
	{
		// A mask or a worn gadget gets no transform row. Who wears it goes out as a "gear" row
		// instead.
		if (Node->IsA<AVornicVRMaskNode>() || FwWearer(Node))
		{
			return Rows;
		}
		// The behaviour is about to move the node: the transform it ends with is the one wanted.
		if (FwAboutToMove(Node))
		{
			bDefer = true;
			return Rows;
		}
		FJsonObject Capture;
		CaptureXf(Node, Capture);
		// CaptureXf may leave the position out, and then no row is written. The row starts with
		// the id, position and rotation cells, and readers go by the position of a cell, so the
		// order must stay.
		if (Capture.HasField(TEXT("p")))
		{
			Rows.Add(FwRow({FwStr(Key), Capture.TryGetField(TEXT("p")), Capture.TryGetField(TEXT("r")), FwNum(1), Capture.TryGetField(TEXT("par")),
				Capture.TryGetField(TEXT("s"))}));
		}
	}
	else if (Family == TEXT("vis"))
	{
		// The node and every node below it, as the change of a parent shows or hides them all
		// (depth first), then its ancestors, whose visibility the node's own depends on.
		TSet<const AVornicTransformNode*> Seen;
		// Returns false for a node that was visited before, which ends that branch of the walk and
		// keeps rows unique. A node without a GUID gets no row but still returns true, so its
		// children are reached.
		const auto AddVis = [this, &Rows, &Seen](const AVornicTransformNode* Each) {
			bool bSeen = false;
			Seen.Add(Each, &bSeen);
			const FString Id = bSeen ? FString() : NodeGuid(Each);
			if (!Id.IsEmpty())
			{
				Rows.Add(FwRow({FwStr(Id), FwNum(Each->IsVisible(true) ? 1 : 0), FwNum(0), FwNum(Each->IsVisible(false) ? 1 : 0),
					FwNum(Each->IsViewerVisible() ? 1 : 0)}));
			}
			return !bSeen;
		};
		// An explicit stack takes the place of recursion. For a node A with the children B and C
		// and the parent P, A is popped and pushes B and C, C is popped before B, and P follows at
		// the end: the rows are A, C, B, P.
		TArray<const AVornicTransformNode*> Stack{Node};
		while (!Stack.IsEmpty())
		{
			const AVornicTransformNode* Each = Stack.Pop(EAllowShrinking::No);
			if (!AddVis(Each))
			{
				continue;
			}
			for (const TWeakObjectPtr<AVornicTransformNode>& Child : Each->GetChildren())
			{
				if (const AVornicTransformNode* Live = Child.Get(); FwLives(Live))
				{
					Stack.Push(Live);
				}
			}
		}
		// The work is done by AddVis in the loop condition, so the body is empty. The climb ends
		// at the root, at a node that no longer lives or at one already seen.
		for (const AVornicTransformNode* Up = Node->GetParentNode(); FwLives(Up) && AddVis(Up); Up = Up->GetParentNode())
		{
		}
	}
	else if (Family == TEXT("cglow"))
	{
		// Only whether it glows: the host forwards the end of a timed glow as well, from the same
		// chain, so the joiner keeps no timer of its own.
		Rows.Add(FwRow({FwStr(Key), FwNum(Node->IsNodeGlowing() ? 1 : 0), FwNum(0), FwNum(0)}));
	}
	else if (Family == TEXT("gear"))
	{
		// Only the gadgets a user can wear: a head-up mask, a pair of hands, an adjacent object.
		if (!Node->IsA<AVornicVRMaskNode>() && !Node->IsA<AVornicVRHandsNode>() && !Node->IsA<AVornicVRAdjacentObjectNode>())
		{
			return Rows;
		}
		const AVornicController* User = FwWearer(Node);
		// -1 stands for nobody wearing it, which ApplyForwardedGear reads as the order to take the
		// gadget off.
		const int32 Peer = User ? PeerIdOf(User) : -1;
		Rows.Add(FwRow({FwStr(Key), FwNum(Peer), FwNum(IsGadgetHiddenFromOthers(Node) ? 1 : 0)}));
	}
	else if (Family == TEXT("wr"))
	{
		if (const AVornicVariableWriterNode* Writer = Cast<AVornicVariableWriterNode>(Node))
		{
			Rows.Add(WriterRow(*Writer));
		}
	}
	else if (Family == TEXT("nattrs"))
	{
		Rows.Add(FwRow({FwStr(Key), MakeShared<FJsonValueArray>(AttrRows(*Node))}));
	}
	else if (Family == TEXT("web"))
	{
		const AVornicWebBrowserNode* Browser = Cast<AVornicWebBrowserNode>(Node);
		// A browser that shows HTML text has no address to forward, and ApplyWebRows could not
		// take its content either.
		if (Browser && Browser->HTML.IsEmpty() && !Browser->URL.IsEmpty())
		{
			Rows.Add(FwRow({FwStr(Key), FwStr(Browser->URL)}));
		}
	}
	else if (Family == TEXT("ch1"))
	{
		if (const FString* Response = ChangedActions.Find(Key))
		{
			// ApplyActionRows asks for four cells and reads the response from the fourth, so the
			// two cells in between have to be there to keep the positions.
			Rows.Add(FwRow({FwStr(Key), MakeShared<FJsonValueNull>(), FwNum(0), FwStr(*Response)}));
		}
	}
	else if (const TOptional<bool> Flag = FwReadFlag(Family, Node))
	{
		// An optional tests true when it is set, whatever it holds. A flag that was switched off
		// therefore still gets its row, with 0.
		Rows.Add(FwRow({FwStr(Key), FwNum(*Flag ? 1 : 0)}));
	}
	return Rows;
}

// Turns the noted keys of each chain into rows and sends one "fx" event per lineage. Rows that
// can't be built yet are noted again and tried after a short wait.
void UVornicCollabSceneSession::FlushForward()
{
	ForwardTimer.Invalidate();
	// The batches are moved out first because deferred keys are put back into PendingForwards
	// below. Adding to the array that is being walked could move its elements.
	TArray<TPair<int32, FForwardBatch>> Batches = MoveTemp(PendingForwards);
	PendingForwards.Reset();
	bool bDeferred = false;
	for (TPair<int32, FForwardBatch>& Batch : Batches)
	{
		// Row kinds in the order the batch first touched them, then the variables.
		const TSharedRef<FJsonObject> X = MakeShared<FJsonObject>();
		for (const TPair<FString, TArray<FString>>& Kind : Batch.Value.TouchedKeys)
		{
			TArray<FString> Later;
			const TArray<TSharedPtr<FJsonValue>> Rows = ForwardRows(Kind.Key, Kind.Value, &Later);
			if (!Rows.IsEmpty())
			{
				X->SetArrayField(Kind.Key, Rows);
			}
			// Keys whose rows cannot be built yet wait under the same lineage for the next try.
			if (!Later.IsEmpty())
			{
				// The lineage is kept for the retry, because the joiner decides by it whether the
				// row concerns it. An entry that an earlier family of this same batch has put back
				// is used again.
				TPair<int32, FForwardBatch>* Again = PendingForwards.FindByPredicate([&Batch](const TPair<int32, FForwardBatch>& E) { return E.Key == Batch.Key; });
				if (!Again)
				{
					Again = &PendingForwards.Emplace_GetRef(Batch.Key, FForwardBatch());
				}
				TPair<FString, TArray<FString>>* Entry =
					Again->Value.TouchedKeys.FindByPredicate([&Kind](const TPair<FString, TArray<FString>>& E) { return E.Key == Kind.Key; });
				if (!Entry)
				{
					Entry = &Again->Value.TouchedKeys.Emplace_GetRef(Kind.Key, TArray<FString>());
				}
				for (const FString& Key : Later)
				{
					Entry->Value.AddUnique(Key);
				}
				// One timer after the loop serves all deferred keys, however many batches they
				// come from.
				bDeferred = true;
			}
		}
		TArray<TSharedPtr<FJsonValue>> Vars;
		for (const TPair<FString, TWeakObjectPtr<UEventsVariable>>& Variable : Batch.Value.Vars)
		{
			if (const UEventsVariable* Live = Variable.Value.Get())
			{
				Vars.Add(UVornicRoomClock::VariableRow(*Live, Live->ValueToRoomText()));
			}
		}
		if (!Vars.IsEmpty())
		{
			X->SetArrayField(TEXT("v"), Vars);
		}
		// A batch whose rows were all deferred or came out empty isn't sent, unless it has cues.
		// If just some were deferred, the others go now and the rest follow in a later event with
		// the same "e".
		if (X->Values.Num() == 0 && Batch.Value.Cues.IsEmpty())
		{
			continue;
		}
		const TSharedRef<FJsonObject> Event = MakeShared<FJsonObject>();
		Event->SetNumberField(TEXT("e"), Batch.Key);
		Event->SetObjectField(TEXT("x"), X);
		if (!Batch.Value.Cues.IsEmpty())
		{
			Event->SetArrayField(TEXT("q"), Batch.Value.Cues);
		}
		// A flush may run while room input is applied: the batch still goes out.
		TGuardValue<int32> Depth(RemoteApplyDepth, 0);
		SendEv(TEXT("fx"), Event);
	}
	if (bDeferred)
	{
		if (UWorld* World = GetWorld())
		{
			FTimerHandle Retry;
			// The handle is local, so this retry stands apart from ForwardTimer. The delegate is
			// bound to the session as a UObject and doesn't run once the session is gone.
			World->GetTimerManager().SetTimer(Retry, FTimerDelegate::CreateUObject(this, &UVornicCollabSceneSession::FlushForward), 0.1f, false);
		}
	}
}

// The joiner's side ------------------------------------------------------------------------------

void UVornicCollabSceneSession::ApplyForward(const FJsonObject& Ev)
{
	// JsonNumber wants a shared reference while Ev is a plain one, hence the copy. It is shallow:
	// the field values themselves are shared with Ev.
	const TSharedRef<FJsonObject> Batch = MakeShared<FJsonObject>(Ev);
	// Rest poses are no chain's effects: they hold whoever ran the chain.
	if (VornicCollab::JsonNumber(Batch, TEXT("r"), 0.0) == 1.0)
	{
		ReceiveRestPoses(Ev);
		return;
	}
	const double E = VornicCollab::JsonNumber(Batch, TEXT("e"), 0.0);
	// Clamped before the cast for the same reason as in FwWhole. A lineage that isn't finite
	// becomes 0, which the test below refuses.
	const int32 Lineage = FMath::IsFinite(E) ? static_cast<int32>(FMath::Clamp(E, double(MIN_int32), double(MAX_int32))) : 0;
	const TSharedPtr<FJsonObject>* RowsPtr = nullptr;
	// A missing "x" becomes an empty object, so a batch made up of cues alone still gets through
	// to "q" at the end.
	const TSharedRef<FJsonObject> X = Ev.TryGetObjectField(TEXT("x"), RowsPtr) && RowsPtr && RowsPtr->IsValid() ? RowsPtr->ToSharedRef() : MakeShared<FJsonObject>();
	// Only chains that began before this machine joined are forwarded to it; it ran the others.
	const bool bBeforeJoin = Lineage > 0 && Lineage <= JoinLineage;
	if (VornicCollab::IsTracing())
	{
		FString Summary;
		for (const TPair<FString, TSharedPtr<FJsonValue>>& Family : X->Values)
		{
			const TArray<TSharedPtr<FJsonValue>>* Rows = nullptr;
			if (Family.Value.IsValid() && Family.Value->TryGetArray(Rows) && Rows)
			{
				Summary += FString::Printf(TEXT("%s%s:%d"), Summary.IsEmpty() ? TEXT("") : TEXT(" "), *Family.Key, Rows->Num());
			}
		}
		VornicCollab::Trace(bBeforeJoin ? FString::Printf(TEXT("fx e=%d applied (a chain from before this machine joined at %d): %s"), Lineage, JoinLineage, *Summary)
										: FString::Printf(TEXT("fx e=%d ignored (this machine ran that chain; joined at %d): %s"), Lineage, JoinLineage, *Summary));
	}
	// With a JoinLineage of 12, batches with e = 1 to 12 are applied, while 13 is ignored, as is 0
	// or a negative number.
	if (!bBeforeJoin)
	{
		return;
	}
	TGuardValue<int32> Depth(RemoteApplyDepth, RemoteApplyDepth + 1);
	if (const TArray<TSharedPtr<FJsonValue>>* Vars = FwFamily(*X, TEXT("v")))
	{
		if (UVornicRoomClock* Clock = GetRoomClock())
		{
			Clock->ApplyRows(*Vars, false, TOptional<uint64>());
		}
	}
	// Copies made by the logic have to exist before the node families below, whose rows may name
	// them: FindNode would find nothing and the row would be lost.
	if (const TArray<TSharedPtr<FJsonValue>>* Made = FwFamily(*X, TEXT("made")))
	{
		ApplyLogicCopies(*Made);
	}
	// Comes after "made", so a copy that the chain both made and deleted within one batch is built
	// first and then removed, and doesn't stay behind.
	if (const TArray<TSharedPtr<FJsonValue>>* Del = FwFamily(*X, TEXT("del")))
	{
		ApplyDeleteRows(*Del);
	}
	if (const TArray<TSharedPtr<FJsonValue>>* States = FwFamily(*X, TEXT("states")))
	{
		ApplyStateRows(*States);
	}
	if (const TArray<TSharedPtr<FJsonValue>>* Seqs = FwFamily(*X, TEXT("seqs")))
	{
		// With no elapsed time the frames are taken just as sent. Sequences come before "xf", so a
		// transform forwarded for a node lands after the seek that may have moved it.
		ApplySeqRows(*Seqs, 0.0);
	}
	if (const TArray<TSharedPtr<FJsonValue>>* Xf = FwFamily(*X, TEXT("xf")))
	{
		ApplyXfRows(*Xf);
	}
	if (const TArray<TSharedPtr<FJsonValue>>* Vis = FwFamily(*X, TEXT("vis")))
	{
		ApplyVisRows(*Vis, false);
	}
	if (const TArray<TSharedPtr<FJsonValue>>* Mats = FwFamily(*X, TEXT("mats")))
	{
		ApplyMatRows(*Mats);
	}
	if (const TArray<TSharedPtr<FJsonValue>>* Sys = FwFamily(*X, TEXT("sys")))
	{
		ApplySystemRows(*Sys);
	}
	if (const TArray<TSharedPtr<FJsonValue>>* Writers = FwFamily(*X, TEXT("wr")))
	{
		ApplyWriterRows(*Writers);
	}
	if (const TArray<TSharedPtr<FJsonValue>>* Attrs = FwFamily(*X, TEXT("nattrs")))
	{
		ApplyAttrRows(*Attrs);
	}
	if (const TArray<TSharedPtr<FJsonValue>>* Web = FwFamily(*X, TEXT("web")))
	{
		ApplyWebRows(*Web);
	}
	if (const TArray<TSharedPtr<FJsonValue>>* Actions = FwFamily(*X, TEXT("ch1")))
	{
		ApplyActionRows(*Actions);
	}
	for (const TCHAR* Kind : {TEXT("phys"), TEXT("col"), TEXT("sock")})
	{
		if (const TArray<TSharedPtr<FJsonValue>>* Flags = FwFamily(*X, Kind))
		{
			ApplyFlagRows(Kind, *Flags);
		}
	}
	if (const TArray<TSharedPtr<FJsonValue>>* Gear = FwFamily(*X, TEXT("gear")))
	{
		ApplyForwardedGear(*Gear);
	}
	if (const TArray<TSharedPtr<FJsonValue>>* ChainGlow = FwFamily(*X, TEXT("cglow")))
	{
		ApplyChainGlowRows(*ChainGlow);
	}
	const TArray<TSharedPtr<FJsonValue>>* GrabOn = FwFamily(*X, TEXT("grabon"));
	const TArray<TSharedPtr<FJsonValue>>* NoGrab = FwFamily(*X, TEXT("nograb"));
	// Both tables go into one call, and either may be null.
	if (GrabOn || NoGrab)
	{
		ApplyGrabRows(GrabOn, NoGrab, nullptr, TEXT("forwarded"));
	}
	const TArray<TSharedPtr<FJsonValue>>* Cues = nullptr;
	if (Ev.TryGetArrayField(TEXT("q"), Cues) && Cues)
	{
		ApplyCueRows(*Cues);
	}
}

// Holds the received poses by node and lets SettleRestPoses decide when each may be applied. A
// newer pose for the same node replaces the older one and starts its 2 seconds again.
void UVornicCollabSceneSession::ReceiveRestPoses(const FJsonObject& Batch)
{
	const TSharedPtr<FJsonObject>* X = nullptr;
	const TArray<TSharedPtr<FJsonValue>>* Xf = nullptr;
	if (!Batch.TryGetObjectField(TEXT("x"), X) || !X || !X->IsValid() || !(*X)->TryGetArrayField(TEXT("xf"), Xf) || !Xf)
	{
		return;
	}
	const double Until = FPlatformTime::Seconds() + 2.0;
	for (const TSharedPtr<FJsonValue>& Row : *Xf)
	{
		FString Id;
		if (FwCells(Row, 2, Id))
		{
			HeldRests.Add(Id, FHeldRest{Row, Until});
		}
	}
	// Called at once, so a node that is already still here gets its pose within this call and
	// needs no timer.
	SettleRestPoses();
}

// Applies the held poses of nodes that have come to rest on this machine, and looks again every
// 0.05 s while some are still held. Applying a pose in the middle of a local move would make the
// node jump.
void UVornicCollabSceneSession::SettleRestPoses()
{
	UWorld* World = GetWorld();
	if (World)
	{
		// ReceiveRestPoses calls this directly as well, so a waiting timer is cleared first and at
		// most one is set again at the end.
		World->GetTimerManager().ClearTimer(RestSettleTimer);
	}
	const double Now = FPlatformTime::Seconds();
	const uint64 Frame = GFrameCounter;
	TArray<TSharedPtr<FJsonValue>> Rows;
	for (auto It = HeldRests.CreateIterator(); It; ++It)
	{
		const FLocalMove* Move = LocalMoves.Find(It->Key);
		// Busy means a sequence is playing the node, or it moved here less than 0.3 s or at most 2
		// frames ago. The frame count matters at low rates: at 5 frames per second, two frames
		// take 0.4 s, so the node still counts as busy after the 0.3 s have passed.
		const bool bBusy = IsAnimated(It->Key) || (Move && (Now - Move->Time < 0.3 || Frame - Move->Frame <= 2));
		if (!bBusy)
		{
			Rows.Add(It->Value.Row);
			It.RemoveCurrent();
		}
		else if (It->Value.Until <= Now)
		{
			// Still moved here after 2 s: this machine's own run decides.
			It.RemoveCurrent();
		}
	}
	for (auto It = LocalMoves.CreateIterator(); It; ++It)
	{
		// Drops old move records so that the map doesn't grow with every node that ever moved.
		// Records of nodes with a held pose stay, as the test above still needs them.
		if (Now - It->Value.Time > 2.0 && !HeldRests.Contains(It->Key))
		{
			It.RemoveCurrent();
		}
	}
	if (!Rows.IsEmpty())
	{
		// What this user holds or moves right now stays where the user has it.
		TSet<FString> Skip = LocalHolds;
		// A pose skipped for this reason isn't tried again, since its entry has already left
		// HeldRests.
		Skip.Append(SceneBuildMoving);
		TGuardValue<int32> Depth(RemoteApplyDepth, RemoteApplyDepth + 1);
		// While this is set, NoteChainMove on a follower doesn't record the moves made here.
		// Otherwise applying a pose would itself count as a local move and make the next pose for
		// that node wait.
		TGuardValue<bool> Applying(bApplyingRestPoses, true);
		ApplyXfRows(Rows, &Skip);
	}
	if (!HeldRests.IsEmpty() && World)
	{
		World->GetTimerManager().SetTimer(RestSettleTimer, FTimerDelegate::CreateUObject(this, &UVornicCollabSceneSession::SettleRestPoses), 0.05f, false);
	}
}

// Serves two ends by the clock's mode. The host notes which nodes its chains moved, for
// FlushRestPoses to send where they came to rest; a follower notes its own moves, by which
// SettleRestPoses knows that a node is still busy here.
void UVornicCollabSceneSession::NoteChainMove(const FString& NodeId)
{
	UWorld* World = GetWorld();
	const UVornicRoomClock* Clock = GetRoomClock();
	if (!World || !Clock || NodeId.IsEmpty())
	{
		return;
	}
	// Asked on every node move: a text that is normal already is used without a copy.
	const FString Normalised = VornicCollab::IsNormalGuidText(NodeId) ? FString() : VornicCollab::NormGuid(NodeId);
	// Both maps are searched by normalised GUIDs. The reference binds to whichever string is in
	// use, and both live until the method returns.
	const FString& Id = Normalised.IsEmpty() ? NodeId : Normalised;
	if (Clock->Mode == UVornicRoomClock::Host && Clock->Lineage > 0)
	{
		// Adding an existing key overwrites its time, so a node that goes on moving keeps starting
		// its wait anew.
		ChainMoves.Add(Id, FPlatformTime::Seconds());
		// A running timer is left alone. Setting it again on each move would push the flush back
		// for as long as something in the scene moves.
		if (!World->GetTimerManager().IsTimerActive(RestFlushTimer))
		{
			World->GetTimerManager().SetTimer(RestFlushTimer, FTimerDelegate::CreateUObject(this, &UVornicCollabSceneSession::FlushRestPoses), 0.4f, false);
		}
	}
	else if (Clock->Mode == UVornicRoomClock::Follower && !bApplyingRestPoses)
	{
		LocalMoves.FindOrAdd(Id) = FLocalMove{FPlatformTime::Seconds(), GFrameCounter};
	}
}

// Sends the transform of each node that no chain has moved for 0.4 s. If a node moves at 0.0 and
// 0.3 s, the flush at 0.4 s finds only 0.1 s of rest and keeps it; the one at 0.8 s finds 0.5 s
// and sends it.
void UVornicCollabSceneSession::FlushRestPoses()
{
	const double Now = FPlatformTime::Seconds();
	TArray<TSharedPtr<FJsonValue>> Rows;
	for (auto It = ChainMoves.CreateIterator(); It; ++It)
	{
		if (Now - It->Value < static_cast<double>(0.4f))
		{
			continue;
		}
		if (IsAnimated(It->Key))
		{
			// A playing sequence counts as movement, so the wait begins again now and the pose
			// goes out only after the sequence has ended.
			It->Value = Now;
			continue;
		}
		bool bDefer = false;
		TArray<TSharedPtr<FJsonValue>> Pose = ForwardRows(TEXT("xf"), It->Key, bDefer);
		if (bDefer)
		{
			// A behaviour is about to move the node: its rest comes later.
			It->Value = Now;
			continue;
		}
		// Pose may be empty, for a node that was deleted or is being worn. The key is removed all
		// the same, since there is nothing left to wait for.
		Rows.Append(MoveTemp(Pose));
		It.RemoveCurrent();
	}
	// Outside a live room the gathered rows are dropped, not kept for later: their keys have
	// already left ChainMoves.
	if (!Rows.IsEmpty() && bActive && !bLeft && MyPeerId != -1)
	{
		const TSharedRef<FJsonObject> X = MakeShared<FJsonObject>();
		X->SetArrayField(TEXT("xf"), Rows);
		const TSharedRef<FJsonObject> Batch = MakeShared<FJsonObject>();
		Batch->SetNumberField(TEXT("e"), 0);
		// "r" marks the batch as rest poses. ApplyForward tests it before the lineage, so the 0 in
		// "e" doesn't get the batch refused.
		Batch->SetNumberField(TEXT("r"), 1);
		Batch->SetObjectField(TEXT("x"), X);
		if (VornicCollab::IsTracing())
		{
			VornicCollab::Trace(FString::Printf(TEXT("fx rest sent: xf:%d"), Rows.Num()));
		}
		TGuardValue<int32> Depth(RemoteApplyDepth, 0);
		SendEv(TEXT("fx"), Batch);
	}
	if (!ChainMoves.IsEmpty())
	{
		if (UWorld* World = GetWorld())
		{
			World->GetTimerManager().SetTimer(RestFlushTimer, FTimerDelegate::CreateUObject(this, &UVornicCollabSceneSession::FlushRestPoses), 0.4f, false);
		}
	}
}

// Tells whether a playing sequence in the main package drives the node. If a link on the way there
// is missing, be it node, transform, game state or package, the answer is false and the node
// counts as still.
bool UVornicCollabSceneSession::IsAnimated(const FString& NodeId) const
{
	const AVornicTransformNode* Node = FindNode(NodeId);
	const TSharedPtr<FVornicTransform> Transform = FwLives(Node) ? Node->GetVornicTransform() : nullptr;
	const AVornicViewerGameState* GameState = Transform ? FindGameState() : nullptr;
	const UVornicData* Data = GameState ? GameState->GetVornicData() : nullptr;
	const UVornicPackage* Main = Data ? Data->GetPackage(UVornicData::MainPackageID) : nullptr;
	if (!Main)
	{
		return false;
	}
	const FVornicGUID Guid = Transform->GetEntityGuid();
	for (const AVornicAnimationSequence* Sequence : Main->Sequences)
	{
		if (FwLives(Sequence) && Sequence->IsPlaying() && Sequence->TransformGuids.Contains(Guid))
		{
			return true;
		}
	}
	return false;
}

// Called with the transforms that the scene's logic takes over. Remote holds on them are reported
// as "taken", and rest poses still waiting for them are dropped, because they describe a place
// from before the takeover.
void UVornicCollabSceneSession::NoteTakenByLogic(const TSet<FVornicGUID>& Transforms)
{
	const auto Taken = [this, &Transforms](const FString& Id) {
		const AVornicTransformNode* Node = FindNode(Id);
		const TSharedPtr<FVornicTransform> Transform = FwLives(Node) ? Node->GetVornicTransform() : nullptr;
		return Transform && Transforms.Contains(Transform->GetEntityGuid());
	};
	// The keys are copied out first, so the loop stays valid even if NoteHeldMove changes
	// RemoteHolds.
	TArray<FString> Held;
	RemoteHolds.GetKeys(Held);
	for (const FString& Id : Held)
	{
		if (Taken(Id))
		{
			NoteHeldMove(Id, TEXT("taken"));
		}
	}
	for (auto It = HeldRests.CreateIterator(); It; ++It)
	{
		if (Taken(It->Key))
		{
			It.RemoveCurrent();
		}
	}
}

void UVornicCollabSceneSession::ApplyDeleteRows(const TArray<TSharedPtr<FJsonValue>>& Rows)
{
	// Raised here as well as in ApplyForward. The guards nest, each putting back the value it
	// found, so the method keeps its protection whoever calls it.
	TGuardValue<int32> Depth(RemoteApplyDepth, RemoteApplyDepth + 1);
	for (const TSharedPtr<FJsonValue>& Row : Rows)
	{
		FString Id;
		AVornicTransformNode* Node = FwCells(Row, 1, Id) ? FindNode(Id) : nullptr;
		// Deleting one node may take others with it, so each row is looked up afresh and a node
		// that is already going is passed over.
		if (FwLives(Node))
		{
			Node->DeleteNode();
		}
	}
}

void UVornicCollabSceneSession::ApplyStateRows(const TArray<TSharedPtr<FJsonValue>>& Rows)
{
	const AVornicViewerGameState* GameState = FindGameState();
	const UVornicData* Data = GameState ? GameState->GetVornicData() : nullptr;
	const UVornicPackage* Main = Data ? Data->GetPackage(UVornicData::MainPackageID) : nullptr;
	if (!Main)
	{
		return;
	}
	for (const TSharedPtr<FJsonValue>& Row : Rows)
	{
		FString Id;
		// A state is looked up by its key in the main package. Text that is no GUID gives an
		// invalid key, and the row is skipped.
		const FVornicGUID Key = FwCells(Row, 1, Id) ? FwMainKey(Id) : FVornicGUID();
		AVornicSceneState* State = Key.IsValid() ? Main->FindSceneState(Key) : nullptr;
		if (FwLives(State))
		{
			State->ApplyForwarded();
		}
	}
}

void UVornicCollabSceneSession::ApplySystemRows(const TArray<TSharedPtr<FJsonValue>>& Rows)
{
	const AVornicEventManager* Events = GetEventManager();
	if (!Events)
	{
		return;
	}
	for (const TSharedPtr<FJsonValue>& Row : Rows)
	{
		FString Id;
		const TArray<TSharedPtr<FJsonValue>>* C = FwCells(Row, 2, Id);
		const FVornicGUID Key = C ? FwMainKey(Id) : FVornicGUID();
		UVornicEventResponseSystem* System = Key.IsValid() ? Events->GetSystem(Key) : nullptr;
		if (!IsValid(System))
		{
			continue;
		}
		const bool bEnabled = FwOn((*C)[1]);
		// SetEnabled is called only for a real change, so a repeated row doesn't start the
		// switch's effects again.
		if (bEnabled != System->bEnabled)
		{
			System->SetEnabled(bEnabled);
		}
	}
}

// Kind has to be one of the names FwReadFlag knows, since the same names choose the setter below.
void UVornicCollabSceneSession::ApplyFlagRows(const FString& Kind, const TArray<TSharedPtr<FJsonValue>>& Rows)
{
	TGuardValue<int32> Depth(RemoteApplyDepth, RemoteApplyDepth + 1);
	for (const TSharedPtr<FJsonValue>& Row : Rows)
	{
		FString Id;
		const TArray<TSharedPtr<FJsonValue>>* C = FwCells(Row, 2, Id);
		AVornicTransformNode* Node = C ? FindNode(Id) : nullptr;
		if (!FwLives(Node))
		{
			continue;
		}
		const bool bOn = FwOn((*C)[1]);
		const TOptional<bool> Now = FwReadFlag(Kind, Node);
		// An unset flag passes this test too, for example "sock" on a node that is no socket, but
		// the cast in the last branch then keeps it from doing anything.
		if (!Now.IsSet() || *Now != bOn)
		{
			if (Kind == TEXT("phys"))
			{
				Node->SetNodeSimulatePhysics(bOn);
			}
			else if (Kind == TEXT("col"))
			{
				Node->SetNodeCollisionEnabled(bOn);
			}
			else if (AVornicSocketNode* Socket = Cast<AVornicSocketNode>(Node); Socket && Kind == TEXT("sock"))
			{
				Socket->SetSocketEnabled(bOn);
			}
		}
		// Later snapshots given by this machine carry the flag.
		LogicFlags.FindOrAdd(Kind).Add(NodeGuid(Node));
	}
}

// Nodes listed in Skip keep the page they have. While the guard is set, NoteTouchedLive doesn't
// count a change of address as a live one, so applied rows aren't mistaken for something done
// here.
void UVornicCollabSceneSession::ApplyWebRows(const TArray<TSharedPtr<FJsonValue>>& Rows, const TSet<FString>* Skip)
{
	TGuardValue<bool> Applying(bApplyingWebRows, true);
	for (const TSharedPtr<FJsonValue>& Row : Rows)
	{
		FString Id;
		FString Address;
		const TArray<TSharedPtr<FJsonValue>>* C = FwCells(Row, 2, Id);
		if (C && Skip && Skip->Contains(Id))
		{
			continue;
		}
		AVornicWebBrowserNode* Browser = C ? Cast<AVornicWebBrowserNode>(FindNode(Id)) : nullptr;
		if (!FwLives(Browser) || !(*C)[1].IsValid() || !(*C)[1]->TryGetString(Address) || Address.IsEmpty())
		{
			continue;
		}
		// Pages of peers are web pages only.
		if (!Address.StartsWith(TEXT("http://"), ESearchCase::IgnoreCase) && !Address.StartsWith(TEXT("https://"), ESearchCase::IgnoreCase))
		{
			continue;
		}
		// The page is already shown, and setting its address again could reload it and lose its
		// state. With HTML text in place the address alone says nothing about what is shown, so it
		// is set.
		if (Browser->URL.Equals(Address, ESearchCase::IgnoreCase) && Browser->HTML.IsEmpty())
		{
			continue;
		}
		Browser->SetURL(Address);
	}
}

void UVornicCollabSceneSession::ApplyForwardedGear(const TArray<TSharedPtr<FJsonValue>>& Rows)
{
	TGuardValue<int32> Depth(RemoteApplyDepth, RemoteApplyDepth + 1);
	for (const TSharedPtr<FJsonValue>& Row : Rows)
	{
		FString Id;
		const TArray<TSharedPtr<FJsonValue>>* C = FwCells(Row, 2, Id);
		AVornicTransformNode* Node = C ? FindNode(Id) : nullptr;
		if (!FwLives(Node))
		{
			continue;
		}
		const int32 Peer = FwWhole((*C)[1], -1);
		if (Peer == -1)
		{
			// Checked first so that a gadget nobody wears isn't told to come off.
			if (FwWearer(Node))
			{
				FwUnequipGadget(Node);
			}
			continue;
		}
		if (AVornicController* User = GetUserByPeerId(Peer))
		{
			// A row of two cells is accepted and means not hidden. If no user is found for the
			// peer, the gadget is left as it is.
			FwEquipGadget(Node, User, C->Num() > 2 && FwOn((*C)[2]));
		}
	}
}

void UVornicCollabSceneSession::ApplyGrabRows(const TArray<TSharedPtr<FJsonValue>>* GrabOn, const TArray<TSharedPtr<FJsonValue>>* NoGrab, const TSet<FString>* Skip,
	const TCHAR* TraceReason)
{
	// Marks the changes made here as coming from rows, so that NoteTouchedLive doesn't add these
	// nodes to GrabTouched.
	TGuardValue<bool> Guard(bApplyingGrabRows, true);
	const auto Walk = [this, Skip, TraceReason](const TArray<TSharedPtr<FJsonValue>>* Rows, bool bGrabbable) {
		// The conditional yields a temporary array, a copy of the rows or an empty one for null,
		// and the range loop keeps it alive to its end.
		for (const TSharedPtr<FJsonValue>& Row : Rows ? *Rows : TArray<TSharedPtr<FJsonValue>>())
		{
			FString Id;
			const TArray<TSharedPtr<FJsonValue>>* C = FwCells(Row, 2, Id);
			AVornicTransformNode* Node = C && !(Skip && Skip->Contains(Id)) ? FindNode(Id) : nullptr;
			if (!FwLives(Node))
			{
				continue;
			}
			const bool bOn = FwOn((*C)[1]);
			// The two families are separate switches with a table each. Both are recorded under
			// the normalised id, where ForwardRows looks for them when this machine passes the
			// flags on.
			if (bGrabbable)
			{
				UVornicGlobalRpcCaller::SetNodeGrabbable(Node, bOn);
				GrabbableFlags.Add(Id, bOn);
			}
			else
			{
				Node->IgnoreGrabbing(bOn);
				IgnoreGrabFlags.Add(Id, bOn);
			}
			if (TraceReason && VornicCollab::IsTracing())
			{
				VornicCollab::Trace(FString::Printf(TEXT("%s %s = %d (%s)"), bGrabbable ? TEXT("grabon") : TEXT("nograb"), *VornicCollab::TraceText(Node->GetNodeName()),
					bOn ? 1 : 0, TraceReason));
			}
		}
	};
	Walk(GrabOn, true);
	Walk(NoGrab, false);
}

// Gives a node the changed action that a response set on the host. The response is found by its
// key among this machine's own events, so only its GUID has to travel.
void UVornicCollabSceneSession::ApplyActionRows(const TArray<TSharedPtr<FJsonValue>>& Rows)
{
	const AVornicEventManager* Events = GetEventManager();
	if (!Events)
	{
		return;
	}
	TGuardValue<int32> Depth(RemoteApplyDepth, RemoteApplyDepth + 1);
	for (const TSharedPtr<FJsonValue>& Row : Rows)
	{
		FString Id;
		FString ResponseText;
		const TArray<TSharedPtr<FJsonValue>>* C = FwCells(Row, 4, Id);
		AVornicTransformNode* Node = C ? FindNode(Id) : nullptr;
		if (!FwLives(Node) || !(*C)[3].IsValid() || !(*C)[3]->TryGetString(ResponseText))
		{
			continue;
		}
		const FString* Known = ChangedActions.Find(Id);
		// The node already has this response's action, so it isn't applied a second time. This
		// lets the same row arrive both in a snapshot and in a batch.
		if (Known && Known->Equals(VornicCollab::NormGuid(ResponseText), ESearchCase::IgnoreCase))
		{
			continue;
		}
		const FVornicGUID Key = FwMainKey(ResponseText);
		UVornicResponseChangeAction* Change = Key.IsValid() ? Cast<UVornicResponseChangeAction>(Events->GetResponse(Key)) : nullptr;
		if (IsValid(Change))
		{
			Change->ApplyTo(Node);
			NoteChangedAction(Node, Key);
		}
	}
}

// Snapshot rows of the same families -----------------------------------------------------------

TArray<TSharedPtr<FJsonValue>> UVornicCollabSceneSession::WebRows() const
{
	// Uses the same conditions as the "web" family in ForwardRows, but walks the browsers in the
	// world, as no list of changed pages is consulted. Browsers from other packages are left out.
	TArray<TSharedPtr<FJsonValue>> Rows;
	if (UWorld* World = GetWorld())
	{
		for (TActorIterator<AVornicWebBrowserNode> It(World); It; ++It)
		{
			const AVornicWebBrowserNode* Browser = *It;
			if (FwLives(Browser) && Browser->GetEntityGuid().PackageID == UVornicData::MainPackageID && Browser->HTML.IsEmpty() && !Browser->URL.IsEmpty())
			{
				Rows.Add(FwRow({FwStr(NodeGuid(Browser)), FwStr(Browser->URL)}));
			}
		}
	}
	return Rows;
}

// Lists the peers that are MR synced as plain numbers, not as rows of cells. This machine's own
// state comes from its player state and is left out while it has no peer id.
TArray<TSharedPtr<FJsonValue>> UVornicCollabSceneSession::MRSyncRows() const
{
	TArray<TSharedPtr<FJsonValue>> Rows;
	const UWorld* World = GetWorld();
	const AVornicController* Local = Cast<AVornicController>(VornicLocalPlayer::GetController(World));
	const AVornicPlayerState* State = Local ? Local->GetPlayerState<AVornicPlayerState>() : nullptr;
	if (State && State->bIsMRSynced && MyPeerId != -1)
	{
		Rows.Add(FwNum(MyPeerId));
	}
	for (const TPair<int32, FPeer>& Peer : Peers)
	{
		if (Peer.Value.bMRSynced)
		{
			Rows.Add(FwNum(Peer.Key));
		}
	}
	return Rows;
}

// Goes through ForwardRows so that snapshot and batch share one layout. Nodes that no longer live
// drop out there.
TArray<TSharedPtr<FJsonValue>> UVornicCollabSceneSession::ChangedActionRows() const
{
	TArray<FString> Keys;
	ChangedActions.GetKeys(Keys);
	return ForwardRows(TEXT("ch1"), Keys);
}

// Lists both enabled and disabled systems of the main package. A joiner needs the enabled ones
// too, as a system may have been switched on since the scene was loaded.
TArray<TSharedPtr<FJsonValue>> UVornicCollabSceneSession::SystemRows() const
{
	TArray<TSharedPtr<FJsonValue>> Rows;
	if (const AVornicEventManager* Events = GetEventManager())
	{
		for (const UVornicEventResponseSystem* System : Events->EventSystems)
		{
			if (IsValid(System) && System->SystemGuid.IsValid() && System->SystemGuid.PackageID == UVornicData::MainPackageID)
			{
				Rows.Add(FwRow({FwStr(UVornicRoomClock::Key(System->SystemGuid)), FwNum(System->bEnabled ? 1 : 0)}));
			}
		}
	}
	return Rows;
}

// Writes the two cells that ApplyGrabRows reads, the node's GUID and 1 or 0.
TArray<TSharedPtr<FJsonValue>> UVornicCollabSceneSession::GrabFlagRows(const TMap<FString, bool>& Flags)
{
	TArray<TSharedPtr<FJsonValue>> Rows;
	Rows.Reserve(Flags.Num());
	for (const TPair<FString, bool>& Flag : Flags)
	{
		Rows.Add(FwRow({FwStr(Flag.Key), FwNum(Flag.Value ? 1 : 0)}));
	}
	return Rows;
}

// LogicFlags only remembers which nodes the logic has set. The value is read from each node now,
// so the row is right even if the flag has changed since.
TArray<TSharedPtr<FJsonValue>> UVornicCollabSceneSession::FlagRows(const FString& Kind) const
{
	const TSet<FString>* Keys = LogicFlags.Find(Kind);
	return Keys ? ForwardRows(Kind, Keys->Array()) : TArray<TSharedPtr<FJsonValue>>();
}

TArray<TSharedPtr<FJsonValue>> UVornicCollabSceneSession::CounterRows() const
{
	TArray<TSharedPtr<FJsonValue>> Rows;
	const AVornicViewerGameState* GameState = FindGameState();
	if (const UVornicData* Data = GameState ? GameState->GetVornicData() : nullptr)
	{
		for (const TPair<FGuid, int32>& Counter : Data->DerivationCounters)
		{
			Rows.Add(FwRow({FwStr(Counter.Key.ToString(EGuidFormats::DigitsWithHyphensLower)), FwNum(Counter.Value)}));
		}
	}
	return Rows;
}

// Changes nothing itself: it lists the counters to raise in OutRaises and returns the steps that
// undo and redo each raise. Counters only go up. With a current value of 3, a row of 5 is taken
// and a row of 2 is skipped.
TArray<FVornicRewind> UVornicCollabSceneSession::ReadCounterRows(const TArray<TSharedPtr<FJsonValue>>& Rows, UVornicData& Data, TArray<TPair<FGuid, int32>>& OutRaises)
{
	TArray<FVornicRewind> Rewinds;
	const TWeakObjectPtr<UVornicData> WeakData(&Data);
	for (const TSharedPtr<FJsonValue>& Row : Rows)
	{
		FString Id;
		FGuid Source;
		const TArray<TSharedPtr<FJsonValue>>* C = FwCells(Row, 2, Id);
		if (!C || !FGuid::Parse(Id, Source))
		{
			continue;
		}
		const int32 Count = FwWhole((*C)[1], 0);
		const int32* Found = Data.DerivationCounters.Find(Source);
		// A counter that doesn't exist yet counts as 0, so a row of 0 or less never creates one.
		const int32 Current = Found ? *Found : 0;
		if (Current >= Count)
		{
			continue;
		}
		OutRaises.Emplace(Source, Count);
		FVornicRewind Rewind;
		// Everything is captured by value and the data through a weak pointer, so the step may be
		// kept and run after this call and does nothing once the data is gone.
		Rewind.Undo = [WeakData, Source, Current] {
			if (UVornicData* D = WeakData.Get())
			{
				D->DerivationCounters.Add(Source, Current);
			}
		};
		Rewind.Redo = [WeakData, Source, Count] {
			if (UVornicData* D = WeakData.Get())
			{
				int32& Value = D->DerivationCounters.FindOrAdd(Source);
				// Takes the larger value because the counter may have moved on in the meantime:
				// redoing a raise to 5 leaves a counter at 7 where it is.
				Value = FMath::Max(Value, Count);
			}
		};
		Rewinds.Add(MoveTemp(Rewind));
	}
	return Rewinds;
}

// Sequences ----------------------------------------------------------------------------------------

TSharedPtr<FJsonValue> UVornicCollabSceneSession::SeqRow(const AVornicAnimationSequence& Sequence) const
{
	using VornicRelaySpace::R4;
	// Eleven cells that ApplySeqRows reads by position: id, frame, playing, direction, rate,
	// start, end, looping, swinging, swing turns left and play count. A new cell belongs at the
	// end, since the reader accepts shorter rows by their length.
	return FwRow({FwStr(SequenceGuid(&Sequence)), FwNum(R4(Sequence.GetCurrentFrame())), FwNum(Sequence.bPlaying ? 1 : 0),
		FwNum(Sequence.RepProperties.bReversePlayback ? -1 : 1), FwNum(R4(Sequence.GetPlayRate())), FwNum(R4(Sequence.GetPlayRangeStartFrame())),
		FwNum(R4(Sequence.GetPlayRangeEndFrame())), FwNum(Sequence.IsLooping() ? 1 : 0), FwNum(Sequence.IsSwinging() ? 1 : 0),
		FwNum(Sequence.SwingTurnsLeft), FwNum(Sequence.PlayCount)});
}

// Leaves out sequences that were neither applied nor are playing, as they have had no effect on
// the scene yet.
TArray<TSharedPtr<FJsonValue>> UVornicCollabSceneSession::SeqRows() const
{
	TArray<const AVornicAnimationSequence*> Kept;
	const auto Consider = [&Kept](const AVornicAnimationSequence* Sequence) {
		if (FwLives(Sequence) && (Sequence->bApplied || Sequence->bPlaying))
		{
			// A sequence may be in the package and among the runtime ones as well; it must give
			// one row only.
			Kept.AddUnique(Sequence);
		}
	};
	const AVornicViewerGameState* GameState = FindGameState();
	const UVornicData* Data = GameState ? GameState->GetVornicData() : nullptr;
	if (const UVornicPackage* Main = Data ? Data->GetPackage(UVornicData::MainPackageID) : nullptr)
	{
		for (const AVornicAnimationSequence* Sequence : Main->Sequences)
		{
			Consider(Sequence);
		}
	}
	for (const TPair<FString, TWeakObjectPtr<AVornicAnimationSequence>>& Runtime : RuntimeSequences)
	{
		Consider(Runtime.Value.Get());
	}
	// The order in which their frames were last applied, so that a joiner ends where the host did.
	Kept.Sort([](const AVornicAnimationSequence& A, const AVornicAnimationSequence& B) { return A.ApplyStamp < B.ApplyStamp; });
	TArray<TSharedPtr<FJsonValue>> Rows;
	for (const AVornicAnimationSequence* Sequence : Kept)
	{
		Rows.Add(SeqRow(*Sequence));
	}
	return Rows;
}

// Works out where a playing sequence stands Elapsed seconds after its row was written. With a
// range of 0 to 100, frame 90 and an advance of 30, a looping sequence ends at 20 and one that
// doesn't loop at 100. In reverse from frame 10 the results are 80 and 0.
float UVornicCollabSceneSession::AdvancedSeqFrame(float Frame, float Start, float End, float Rate, bool bReverse, bool bLooping, bool bSwinging, double Elapsed)
{
	// Written as negated comparisons so that a NaN also returns the frame unchanged. An empty
	// range is refused here, which keeps Range below from being 0 in Fmod.
	if (!(Elapsed > 0.0) || !(Start < End))
	{
		return Frame;
	}
	const double Advance = Elapsed * AVornicAnimationSequence::FramesPerSecond * Rate;
	double Next = bReverse ? Frame - Advance : Frame + Advance;
	if (!FMath::IsFinite(Next))
	{
		return Frame;
	}
	if (bLooping && !bSwinging)
	{
		const double Range = double(End) - double(Start);
		if (Next < Start)
		{
			const double Rest = FMath::Fmod(double(Start) - Next, Range);
			// A rest of 0 means whole turns past the bound and stays on the bound that was
			// crossed: over 0 to 100, a Next of 200 gives 100, not 0.
			Next = Rest == 0.0 ? Start : End - Rest;
		}
		else if (Next > End)
		{
			const double Rest = FMath::Fmod(Next - double(End), Range);
			Next = Rest == 0.0 ? End : Start + Rest;
		}
		return static_cast<float>(Next);
	}
	// A swinging sequence ends up here even if it loops too, and is held at the bound it would
	// have reached.
	return static_cast<float>(FMath::Clamp(Next, double(Start), double(End)));
}

// Elapsed is the time since the rows were written and moves only playing sequences on. Rows are
// applied in their order, which decides the result where two sequences drive the same node.
void UVornicCollabSceneSession::ApplySeqRows(const TArray<TSharedPtr<FJsonValue>>& Rows, double Elapsed, const TSet<FString>* Skip)
{
	TGuardValue<int32> Depth(RemoteApplyDepth, RemoteApplyDepth + 1);
	for (const TSharedPtr<FJsonValue>& Row : Rows)
	{
		FString Id;
		const TArray<TSharedPtr<FJsonValue>>* C = FwCells(Row, 2, Id);
		AVornicAnimationSequence* Sequence = C && !(Skip && Skip->Contains(Id)) ? FindSequence(Id) : nullptr;
		if (!FwLives(Sequence))
		{
			continue;
		}
		// A cell that is missing, no number or not finite yields the default. Where the default is
		// the sequence's own value, a damaged cell leaves that setting unchanged.
		const auto Number = [C](int32 Index, double Default) {
			double N = Default;
			return Index < C->Num() && (*C)[Index].IsValid() && (*C)[Index]->TryGetNumber(N) && FMath::IsFinite(N) ? N : Default;
		};
		// Numbers far outside any frame range are no frames.
		const auto Frames = [](double N) { return static_cast<float>(FMath::Clamp(N, -1.0e7, 1.0e7)); };
		// The settings come before the frame, because AdvancedSeqFrame below reads range, rate and
		// direction from the sequence. A shorter row leaves them as they are here.
		if (C->Num() >= 9)
		{
			Sequence->RepProperties.bReversePlayback = Number(3, 1.0) < 0.0;
			Sequence->SetPlayRate(static_cast<float>(FMath::Clamp(Number(4, 1.0), -1000.0, 1000.0)));
			Sequence->SetPlayRange(Frames(Number(5, Sequence->GetPlayRangeStartFrame())), Frames(Number(6, Sequence->GetPlayRangeEndFrame())));
			Sequence->SetIsLooping(FwOn((*C)[7]));
			Sequence->SetIsSwinging(FwOn((*C)[8]));
		}
		const bool bPlaying = C->Num() >= 3 && FwOn((*C)[2]);
		float Frame = Frames(Number(1, Sequence->GetCurrentFrame()));
		if (bPlaying)
		{
			Frame = AdvancedSeqFrame(Frame, Sequence->GetPlayRangeStartFrame(), Sequence->GetPlayRangeEndFrame(), Sequence->GetPlayRate(),
				Sequence->RepProperties.bReversePlayback, Sequence->IsLooping(), Sequence->IsSwinging(), Elapsed);
		}
		// The frame is set before playback starts or stops, so that the sequence goes on from the
		// host's position and not from its own.
		Sequence->Seek(Frame);
		if (bPlaying)
		{
			if (!Sequence->IsPlaying())
			{
				Sequence->Continue();
			}
			// The turns left matter only while swinging and are 0 otherwise. A row too short to
			// carry them counts as one turn.
			Sequence->SwingTurnsLeft = Sequence->IsSwinging() ? (C->Num() >= 10 ? FwWhole((*C)[9], 1) : 1) : 0;
		}
		else
		{
			if (Sequence->IsPlaying())
			{
				Sequence->Stop();
			}
			Sequence->SwingTurnsLeft = 0;
		}
		if (C->Num() >= 11)
		{
			Sequence->PlayCount = FwWhole((*C)[10], Sequence->PlayCount);
		}
	}
}

// Catch-up rows ------------------------------------------------------------------------------------

bool UVornicCollabSceneSession::IsReplayingCatchUp() const
{
	// True only while a catch-up window is open and a replay is under way in it, so the replay's
	// own changes can be told from live ones.
	const UVornicRoomClock* Clock = GetRoomClock();
	return Clock && Clock->Window.IsSet() && Clock->ReplayDepth > 0;
}

// While catch-up rows are present, records which nodes live activity has touched, in a set for
// each kind. Changes that come from the replay or from applied rows must not count, and each kind
// has its own test for that.
void UVornicCollabSceneSession::NoteTouchedLive(const TCHAR* Kind, const FString& Key)
{
	if (!CatchUpRows.IsSet() || Key.IsEmpty() || IsReplayingCatchUp())
	{
		return;
	}
	const FString Normal = VornicCollab::NormGuid(Key);
	// Kind is a pointer to text, so == would compare addresses and not names.
	if (FCString::Strcmp(Kind, TEXT("web")) == 0)
	{
		if (!bApplyingWebRows)
		{
			CatchUpRows->WebTouched.Add(Normal);
		}
	}
	else if (FCString::Strcmp(Kind, TEXT("grab")) == 0)
	{
		if (!bApplyingGrabRows)
		{
			CatchUpRows->GrabTouched.Add(Normal);
		}
	}
	else if (FCString::Strcmp(Kind, TEXT("cglow")) == 0)
	{
		// Chain glow has no guard of its own, so here the general depth counter tells changes
		// applied from the room from those made on this machine.
		if (RemoteApplyDepth <= 0)
		{
			CatchUpRows->ChainGlowTouched.Add(Normal);
		}
	}
	else
	{
		// Kinds without a branch of their own share one set and are recorded even while
		// RemoteApplyDepth is raised; only the replay test at the top holds them back.
		CatchUpRows->Touched.Add(Normal);
	}
}
