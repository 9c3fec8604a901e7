// The room snapshot's scene rows and its key order: which main nodes moved from where the scene put
// them, their visibility, worn gadgets, glows made by users and by logic, grabbable switches and
// videos; every key of the snapshot is written, in one fixed order, empty when there is nothing to say.
#include "Managers/VornicCollabSceneSession.h"

#include "Characters/VornicController.h"
#include "Characters/VornicLocalPlayer.h"
#include "Collab/VornicCollab.h"
#include "Data/VornicData.h"
#include "Data/VornicPackage.h"
#include "Data/VornicTransform.h"
#include "Engine/World.h"
#include "HAL/PlatformTime.h"
#include "Materials/VornicVideoMaterial.h"
#include "SceneNodes/VornicAnimationSequence.h"
#include "SceneNodes/VornicDocumentNode.h"
#include "SceneNodes/VornicEquippableNode.h"
#include "SceneNodes/VornicTransformNode.h"
#include "SceneNodes/VornicVRHandsNode.h"
#include "SceneNodes/VornicVRMaskNode.h"
#include "System/VornicViewerGameState.h"
#include "TimerManager.h"

namespace VornicSessionSnapshotCpp
{
	// The snapshot's keys in the order they are written ("clk" only with a room clock).
	const TCHAR* const SnapshotKeys[] = {TEXT("vars"), TEXT("clk"), TEXT("seqs"), TEXT("xf"), TEXT("vis"), TEXT("gear"), TEXT("glow"), TEXT("cglow"),
		TEXT("cglowAll"), TEXT("grabon"), TEXT("nograb"), TEXT("web"), TEXT("ctr"), TEXT("rkeys"), TEXT("rres"), TEXT("users"), TEXT("strokes"),
		TEXT("rulers"), TEXT("claims"), TEXT("mrsync"), TEXT("mats"), TEXT("states"), TEXT("lights"), TEXT("env"), TEXT("made"), TEXT("del"),
		TEXT("gone"), TEXT("vids"), TEXT("multi"), TEXT("wr"), TEXT("nattrs"), TEXT("sys"), TEXT("ch1"), TEXT("phys"), TEXT("col"), TEXT("sock")};

	// The single-precision 0.01 widened to double.
	const double MovedTolerance = static_cast<double>(0.01f);

	bool SnapshotActorLives(const AActor* Actor) { return IsValid(Actor) && !Actor->IsActorBeingDestroyed(); }

	AVornicController* GadgetWearer(const AVornicTransformNode* Node)
	{
		const AVornicEquippableNode* Gadget = Cast<const AVornicEquippableNode>(Node);
		return SnapshotActorLives(Gadget) ? Gadget->GetEquippedUser() : nullptr;
	}

	bool IsGrabPseudoParent(const AVornicTransformNode* Node) { return Node->GetNodeName().EndsWith(TEXT("_GrabPseudoParent"), ESearchCase::IgnoreCase); }

	template <typename FnType>
	void ForEachMainNode(const UVornicData* Data, FnType&& Fn)
	{
		const UVornicPackage* Package = Data ? Data->GetPackage(UVornicData::MainPackageID) : nullptr;
		if (!Package)
		{
			return;
		}
		for (const auto& Entry : Package->GetEntities())
		{
			if (!Entry.Value.IsValid() || !Entry.Value.IsUObject())
			{
				continue;
			}
			AVornicTransformNode* Node = Cast<AVornicTransformNode>(Entry.Value.GetUObject());
			if (SnapshotActorLives(Node) && !IsGrabPseudoParent(Node))
			{
				Fn(Node);
			}
		}
	}

	// A node's world transform differs from where the scene put it: a translation or scale component
	// by more than 0.01, or a rotation other than the same one written negated.
	bool MovedFromInitial(const AVornicTransformNode* Node)
	{
		const USceneComponent* Root = Node->GetRootComponent();
		if (!Root)
		{
			return false;
		}
		const FTransform Now = Root->GetComponentTransform();
		const FTransform& Initial = Node->GetInitialGlobalTransform_Internal();
		const FVector DT = Now.GetTranslation() - Initial.GetTranslation();
		const FVector DS = Now.GetScale3D() - Initial.GetScale3D();
		if (DT.GetAbsMax() > MovedTolerance || DS.GetAbsMax() > MovedTolerance)
		{
			return true;
		}
		const FQuat A = Now.GetRotation();
		const FQuat B = Initial.GetRotation();
		const bool bComponentDiffers = FMath::Abs(A.X - B.X) > MovedTolerance || FMath::Abs(A.Y - B.Y) > MovedTolerance || FMath::Abs(A.Z - B.Z) > MovedTolerance
			|| FMath::Abs(A.W - B.W) > MovedTolerance;
		const bool bSumLarge = FMath::Abs(A.X + B.X) > MovedTolerance || FMath::Abs(A.Y + B.Y) > MovedTolerance || FMath::Abs(A.Z + B.Z) > MovedTolerance
			|| FMath::Abs(A.W + B.W) > MovedTolerance;
		return bComponentDiffers && bSumLarge;
	}

	TSharedPtr<FJsonValue> Num(double V) { return MakeShared<FJsonValueNumber>(V); }
	TSharedPtr<FJsonValue> Str(const FString& S) { return MakeShared<FJsonValueString>(S); }
	TSharedPtr<FJsonValue> Row(TArray<TSharedPtr<FJsonValue>> Cells) { return MakeShared<FJsonValueArray>(MoveTemp(Cells)); }

	FString GuidText(const AVornicTransformNode* Node) { return Node->GetEntityGuid().Guid.ToString(EGuidFormats::DigitsWithHyphensLower); }

	const TArray<TSharedPtr<FJsonValue>>* Rows(const FJsonObject& State, const TCHAR* Key)
	{
		const TArray<TSharedPtr<FJsonValue>>* Out = nullptr;
		return State.TryGetArrayField(Key, Out) ? Out : nullptr;
	}

	// The cells of a row that is an array of at least Min values whose first is text.
	const TArray<TSharedPtr<FJsonValue>>* Cells(const TSharedPtr<FJsonValue>& Value, int32 Min, FString& OutId)
	{
		const TArray<TSharedPtr<FJsonValue>>* Out = nullptr;
		if (!Value.IsValid() || !Value->TryGetArray(Out) || !Out || Out->Num() < Min || !(*Out)[0].IsValid() || !(*Out)[0]->TryGetString(OutId))
		{
			return nullptr;
		}
		OutId = VornicCollab::NormGuid(OutId);
		return Out;
	}

	bool On(const TSharedPtr<FJsonValue>& Value)
	{
		double N = 0.0;
		bool B = false;
		return Value.IsValid() && ((Value->TryGetNumber(N) && N != 0.0) || (Value->TryGetBool(B) && B));
	}
}

using namespace VornicSessionSnapshotCpp;

FString UVornicCollabSceneSession::ParentIdForRoom(const AVornicTransformNode* Parent) const
{
	if (!SnapshotActorLives(Parent) || Parent->IsA<AVornicDocumentNode>() || !Parent->GetRootComponent() || IsGrabPseudoParent(Parent))
	{
		return FString();
	}
	return NodeGuid(Parent);
}

void UVornicCollabSceneSession::AddSceneRows(FJsonObject& State) const
{
	const AVornicViewerGameState* GameState = FindGameState();
	const UVornicData* Data = GameState ? GameState->GetVornicData() : nullptr;
	TArray<TSharedPtr<FJsonValue>> Xf, Vis, Gear, Glow, ChainGlow;
	// The parents copies had when they were made: a copied node moved to another parent since then
	// is reported, one still where it was born is not.
	TMap<FString, FString> BornMap;
	for (const FMadeNode& Made : MadeNodes)
	{
		for (const TPair<FString, FString>& Born : Made.BornParents)
		{
			BornMap.Add(Born.Key, Born.Value);
		}
	}
	// Nodes a stopped sequence animated rest where it left them, not where the scene placed them.
	TSet<FVornicGUID> StoppedAnimated;
	const auto NoteStopped = [&StoppedAnimated](const AVornicAnimationSequence* Sequence) {
		if (SnapshotActorLives(Sequence) && Sequence->bApplied && !Sequence->bPlaying)
		{
			StoppedAnimated.Append(Sequence->TransformGuids);
		}
	};
	if (const UVornicPackage* Main = Data ? Data->GetPackage(UVornicData::MainPackageID) : nullptr)
	{
		for (const AVornicAnimationSequence* Sequence : Main->Sequences)
		{
			NoteStopped(Sequence);
		}
	}
	for (const TPair<FString, TWeakObjectPtr<AVornicAnimationSequence>>& Runtime : RuntimeSequences)
	{
		NoteStopped(Runtime.Value.Get());
	}
	ForEachMainNode(Data, [&](AVornicTransformNode* Node) {
		const FString Id = GuidText(Node);
		// Transform rows: moved by the room or by anything since the scene placed the node.
		if (!Node->IsA<AVornicVRMaskNode>() && !GadgetWearer(Node))
		{
			bool bQualifies = Node->DoesNodeHaveGrabComponent() || MovedNodes.Contains(Id) || Node->IsNodeSimulatingPhysics() || MovedFromInitial(Node);
			if (!bQualifies)
			{
				if (const FString* Born = BornMap.IsEmpty() ? nullptr : BornMap.Find(Id))
				{
					bQualifies = !ParentIdForRoom(Node->GetParentNode()).Equals(*Born, ESearchCase::IgnoreCase);
				}
				else if (SnapshotActorLives(Node->GetInitialParentNode()))
				{
					bQualifies = !ParentIdForRoom(Node->GetParentNode()).Equals(ParentIdForRoom(Node->GetInitialParentNode()), ESearchCase::IgnoreCase);
				}
			}
			if (!bQualifies && !StoppedAnimated.IsEmpty())
			{
				const TSharedPtr<FVornicTransform> Record = Node->GetVornicTransform();
				bQualifies = Record.IsValid() && StoppedAnimated.Contains(Record->GetEntityGuid());
			}
			if (bQualifies)
			{
				FJsonObject Capture;
				CaptureXf(Node, Capture);
				if (Capture.HasField(TEXT("p")))
				{
					Xf.Add(Row({Str(Id), Capture.TryGetField(TEXT("p")), Capture.TryGetField(TEXT("r")), Num(1), Capture.TryGetField(TEXT("par")),
						Capture.TryGetField(TEXT("s"))}));
				}
			}
		}
		// Visibility rows: not of gadgets, and of parts of gadgets only while worn.
		const AVornicTransformNode* Gadget = Node;
		int32 Depth = 0;
		while (SnapshotActorLives(Gadget) && !Gadget->IsA<AVornicVRMaskNode>() && !Gadget->IsA<AVornicVRHandsNode>() && Depth++ < 256)
		{
			Gadget = Gadget->GetParentNode();
		}
		if (!SnapshotActorLives(Gadget) || (Gadget != Node && Depth < 256 && GadgetWearer(Gadget)))
		{
			Vis.Add(Row({Str(Id), Num(Node->IsVisible(true) ? 1 : 0), Num(0), Num(Node->IsVisible(false) ? 1 : 0), Num(Node->IsViewerVisible() ? 1 : 0)}));
		}
		if (AVornicController* Wearer = GadgetWearer(Node))
		{
			const int32 Peer = PeerIdOf(Wearer);
			if (Peer != -1)
			{
				Gear.Add(Row({Str(Id), Num(Peer), Num(IsGadgetHiddenFromOthers(Node) ? 1 : 0)}));
			}
		}
		if (Node->GetGlowing() && !RoomGlows.Contains(Id))
		{
			double Left = 0.0;
			const FTimerHandle& Timer = Node->GetGlowTimerHandle();
			const UWorld* World = GetWorld();
			if (World && World->GetTimerManager().IsTimerActive(Timer))
			{
				const double Remaining = World->GetTimerManager().GetTimerRemaining(Timer);
				Left = Remaining > 0.0 ? FMath::Max(0.05, FMath::FloorToDouble(Remaining * 100.0 + 0.5) / 100.0) : 0.0;
			}
			ChainGlow.Add(Row({Str(Id), Num(1), Num(Left), Num(0)}));
		}
	});
	for (const FString& Id : RoomGlows)
	{
		const AVornicTransformNode* Node = FindNode(Id);
		if (Node && Node->GetGlowing())
		{
			Glow.Add(Str(Id));
		}
	}
	State.SetArrayField(TEXT("xf"), Xf);
	State.SetArrayField(TEXT("vis"), Vis);
	State.SetArrayField(TEXT("gear"), Gear);
	State.SetArrayField(TEXT("glow"), Glow);
	State.SetArrayField(TEXT("cglow"), ChainGlow);
	State.SetNumberField(TEXT("cglowAll"), 1);
	State.SetArrayField(TEXT("grabon"), GrabFlagRows(GrabbableFlags));
	State.SetArrayField(TEXT("vids"), VideoRows());
}

TSharedRef<FJsonObject> UVornicCollabSceneSession::OrderSnapshot(const FJsonObject& State)
{
	const TSharedRef<FJsonObject> Ordered = MakeShared<FJsonObject>();
	for (const TCHAR* Key : SnapshotKeys)
	{
		if (const TSharedPtr<FJsonValue> Value = State.TryGetField(Key))
		{
			Ordered->SetField(Key, Value);
		}
		else if (FCString::Strcmp(Key, TEXT("clk")) != 0)
		{
			Ordered->SetArrayField(Key, TArray<TSharedPtr<FJsonValue>>());
		}
	}
	// Keys of other writers stay, after the fixed ones.
	for (const TPair<FString, TSharedPtr<FJsonValue>>& Field : State.Values)
	{
		if (!Ordered->HasField(Field.Key))
		{
			Ordered->SetField(Field.Key, Field.Value);
		}
	}
	return Ordered;
}

void UVornicCollabSceneSession::ApplySceneRows(const FJsonObject& State)
{
	TGuardValue<int32> Depth(RemoteApplyDepth, RemoteApplyDepth + 1);
	const TArray<TSharedPtr<FJsonValue>>* Vis = Rows(State, TEXT("vis"));
	if (Vis)
	{
		ApplyVisRows(*Vis, false);
	}
	// Gadgets are worn before the parts inside them are shown or hidden.
	if (const TArray<TSharedPtr<FJsonValue>>* Gear = Rows(State, TEXT("gear")))
	{
		ApplySnapshotGear(*Gear);
	}
	if (Vis)
	{
		ApplyVisRows(*Vis, true);
	}
	if (const TArray<TSharedPtr<FJsonValue>>* Mats = Rows(State, TEXT("mats")))
	{
		ApplyMatRows(*Mats);
	}
	if (const TArray<TSharedPtr<FJsonValue>>* Lights = Rows(State, TEXT("lights")))
	{
		ApplyLightRows(*Lights);
	}
	if (const TArray<TSharedPtr<FJsonValue>>* Web = Rows(State, TEXT("web")))
	{
		ApplyWebRows(*Web);
	}
	if (const TArray<TSharedPtr<FJsonValue>>* Glow = Rows(State, TEXT("glow")))
	{
		for (const TSharedPtr<FJsonValue>& Value : *Glow)
		{
			FString Id;
			AVornicTransformNode* Node = Value.IsValid() && Value->TryGetString(Id) ? FindNode(VornicCollab::NormGuid(Id)) : nullptr;
			if (SnapshotActorLives(Node))
			{
				Node->SetNodeGlowState(true);
				RoomGlows.Add(VornicCollab::NormGuid(Id));
			}
		}
	}
	if (const TArray<TSharedPtr<FJsonValue>>* ChainGlow = Rows(State, TEXT("cglow")))
	{
		ApplyChainGlowRows(*ChainGlow);
	}
	if (State.HasField(TEXT("cglowAll")))
	{
		const TArray<TSharedPtr<FJsonValue>>* ChainGlow = Rows(State, TEXT("cglow"));
		KeepRoomGlows(ChainGlow ? *ChainGlow : TArray<TSharedPtr<FJsonValue>>(), TSet<FString>(), 0.0);
	}
	const TArray<TSharedPtr<FJsonValue>>* GrabOn = Rows(State, TEXT("grabon"));
	const TArray<TSharedPtr<FJsonValue>>* NoGrab = Rows(State, TEXT("nograb"));
	if (GrabOn || NoGrab)
	{
		ApplyGrabRows(GrabOn, NoGrab);
	}
}

void UVornicCollabSceneSession::ApplyVisRows(const TArray<TSharedPtr<FJsonValue>>& VisRows, bool bGadgets)
{
	// The nearest of the node and its ancestors that is a mask or hands gadget.
	const auto GadgetOf = [](AVornicTransformNode* Node) -> AVornicTransformNode* {
		for (int32 Depth = 0; SnapshotActorLives(Node) && Depth < 256; Node = Node->GetParentNode(), ++Depth)
		{
			if (Node->IsA<AVornicVRMaskNode>() || Node->IsA<AVornicVRHandsNode>())
			{
				return Node;
			}
		}
		return nullptr;
	};
	TMap<FString, bool> Short;
	for (const TSharedPtr<FJsonValue>& Value : VisRows)
	{
		FString Id;
		const TArray<TSharedPtr<FJsonValue>>* C = Cells(Value, 2, Id);
		if (!C)
		{
			continue;
		}
		AVornicTransformNode* Node = FindNode(Id);
		const bool bLives = SnapshotActorLives(Node);
		AVornicTransformNode* Gadget = bLives ? GadgetOf(Node) : nullptr;
		// Gadgets themselves, and parts of gadgets nobody wears, are left as they are.
		const bool bUsed = bGadgets ? bLives && Gadget && Gadget != Node && GadgetWearer(Gadget) : !Gadget && (bLives || C->Num() < 5);
		if (!bUsed)
		{
			continue;
		}
		if (C->Num() >= 5)
		{
			const bool bViewer = On((*C)[4]);
			if (bViewer != Node->IsViewerVisible())
			{
				Node->SetViewerVisibility(bViewer, false, true);
			}
			const bool bOwn = On((*C)[3]);
			if (bOwn != Node->IsVisible(false))
			{
				Node->SetVisibility(bOwn, false);
			}
		}
		else
		{
			Short.Add(VornicCollab::NormGuid(Id), On((*C)[1]));
		}
	}
	// A short row shows its node only where no listed ancestor is hidden.
	for (const TPair<FString, bool>& Row : Short)
	{
		AVornicTransformNode* Node = FindNode(Row.Key);
		if (!SnapshotActorLives(Node))
		{
			continue;
		}
		bool bEffective = Row.Value;
		int32 Depth = 0;
		for (const AVornicTransformNode* Up = Node->GetParentNode(); bEffective && Up && Depth < 256; Up = Up->GetParentNode(), ++Depth)
		{
			if (!SnapshotActorLives(Up))
			{
				break;
			}
			if (const bool* Listed = Short.Find(VornicCollab::NormGuid(NodeGuid(Up))))
			{
				bEffective = *Listed;
			}
		}
		if (Node->IsVisible(true) != bEffective)
		{
			Node->SetVisibility(bEffective, false);
		}
	}
}

void UVornicCollabSceneSession::ApplySnapshotGear(const TArray<TSharedPtr<FJsonValue>>& GearRows)
{
	TSet<FString> Listed;
	for (const TSharedPtr<FJsonValue>& Value : GearRows)
	{
		FString Id;
		const TArray<TSharedPtr<FJsonValue>>* C = Cells(Value, 2, Id);
		if (!C)
		{
			continue;
		}
		Listed.Add(VornicCollab::NormGuid(Id));
		AVornicEquippableNode* Gadget = Cast<AVornicEquippableNode>(FindNode(Id));
		double Peer = -1.0;
		if (!SnapshotActorLives(Gadget) || !(*C)[1].IsValid() || !(*C)[1]->TryGetNumber(Peer) || !FMath::IsFinite(Peer))
		{
			continue;
		}
		const int32 PeerId = static_cast<int32>(FMath::Clamp(Peer, -1.0, double(MAX_int32)));
		// Only a gadget free here or worn by a peer's stand-in changes hands; the own user's stays.
		const AVornicController* Wearer = GadgetWearer(Gadget);
		AVornicController* User = PeerId != MyPeerId && (!Wearer || Wearer->IsCollabProxy()) ? GetUserByPeerId(PeerId) : nullptr;
		if (User)
		{
			Gadget->EquipToUser(User, true, C->Num() > 2 && On((*C)[2]));
		}
	}
	RoomGear = MoveTemp(Listed);
	TakeOffGearTheRoomTookOff();
}

void UVornicCollabSceneSession::TakeOffGearTheRoomTookOff()
{
	UWorld* World = GetWorld();
	const AVornicViewerGameState* GameState = FindGameState();
	const UVornicData* Data = GameState ? GameState->GetVornicData() : nullptr;
	const AVornicController* Local = Cast<AVornicController>(VornicLocalPlayer::GetController(World));
	if (!RoomGear.IsSet() || !Data || !Local)
	{
		return;
	}
	TGuardValue<int32> Depth(RemoteApplyDepth, RemoteApplyDepth + 1);
	TArray<AVornicEquippableNode*> Off;
	ForEachMainNode(Data, [&](AVornicTransformNode* Node) {
		if (GadgetWearer(Node) != Local)
		{
			return;
		}
		// The snapshot lists every gadget the room has on: one still worn here from before the join
		// but not listed comes off, unless room input changed its wearing since the snapshot (then the
		// room handed it over itself).
		const FString Id = VornicCollab::NormGuid(NodeGuid(Node));
		if (!RoomGear->Contains(Id) && !RoomTouchedGear.Contains(Id))
		{
			if (VornicCollab::IsTracing())
			{
				VornicCollab::Trace(FString::Printf(TEXT("gear %s off (the room took it off before the join)"), *VornicCollab::TraceText(Node->GetNodeName())));
			}
			Off.Add(Cast<AVornicEquippableNode>(Node));
		}
	});
	// Taken off after the walk: taking a gadget off moves it back under its scene parent.
	for (AVornicEquippableNode* Gadget : Off)
	{
		if (SnapshotActorLives(Gadget))
		{
			Gadget->UnEquip();
		}
	}
}

void UVornicCollabSceneSession::ApplyGrabonRows(const TArray<TSharedPtr<FJsonValue>>& GrabRows)
{
	for (const TSharedPtr<FJsonValue>& Value : GrabRows)
	{
		FString Id;
		const TArray<TSharedPtr<FJsonValue>>* C = Cells(Value, 2, Id);
		AVornicTransformNode* Node = C ? FindNode(Id) : nullptr;
		if (SnapshotActorLives(Node))
		{
			ApplyGrabbable(Node, On((*C)[1]));
			GrabbableFlags.Add(Id, On((*C)[1]));
		}
	}
}

void UVornicCollabSceneSession::ApplyChainGlowRows(const TArray<TSharedPtr<FJsonValue>>& GlowRows, const TSet<FString>* Skip, double Elapsed)
{
	UWorld* World = GetWorld();
	for (const TSharedPtr<FJsonValue>& Value : GlowRows)
	{
		FString Id;
		const TArray<TSharedPtr<FJsonValue>>* C = Cells(Value, 2, Id);
		AVornicTransformNode* Node = C && !(Skip && Skip->Contains(Id)) ? FindNode(Id) : nullptr;
		if (!SnapshotActorLives(Node))
		{
			continue;
		}
		double Seconds = 0.0;
		if (C->Num() > 2 && (*C)[2].IsValid() && (*C)[2]->TryGetNumber(Seconds) && FMath::IsFinite(Seconds))
		{
			Seconds = FMath::Min(Seconds, 1.0e6);
		}
		else
		{
			Seconds = 0.0;
		}
		const double Remaining = Seconds > 0.0 ? Seconds - Elapsed : 0.0;
		const bool bGlow = On((*C)[1]) && (Seconds <= 0.0 || Remaining > 0.0);
		if (bGlow != Node->GetGlowing())
		{
			Node->SetNodeGlowState(bGlow);
		}
		if (bGlow && Remaining > 0.0 && World)
		{
			// A timed glow ends here when it ends on the host, on the node's own glow timer.
			const TWeakObjectPtr<UVornicCollabSceneSession> WeakSelf(this);
			const TWeakObjectPtr<AVornicTransformNode> WeakNode(Node);
			FTimerHandle& Timer = Node->GetGlowTimerHandle();
			World->GetTimerManager().ClearTimer(Timer);
			World->GetTimerManager().SetTimer(
				Timer,
				[WeakSelf, WeakNode] {
					AVornicTransformNode* Live = WeakNode.Get();
					if (WeakSelf.IsValid() && Live && !Live->IsActorBeingDestroyed())
					{
						Live->GetGlowTimerHandle().Invalidate();
						Live->SetNodeGlowState(false);
					}
				},
				static_cast<float>(Remaining), false);
		}
	}
}

void UVornicCollabSceneSession::KeepRoomGlows(const TArray<TSharedPtr<FJsonValue>>& GlowRows, const TSet<FString>& Exempt, double Elapsed)
{
	// The snapshot names every chain glow of the room: what glows here besides those, the users'
	// glows and the nodes changed live since (exempt, with their subtrees) goes dark.
	TSet<FString> ExemptIds;
	for (const FString& Id : Exempt)
	{
		ExemptIds.Add(VornicCollab::NormGuid(Id));
	}
	TSet<FString> Kept;
	for (const FString& Id : RoomGlows)
	{
		Kept.Add(VornicCollab::NormGuid(Id));
	}
	Kept.Append(ExemptIds);
	TArray<FString> KeptRows;
	for (const TSharedPtr<FJsonValue>& Value : GlowRows)
	{
		FString Id;
		const TArray<TSharedPtr<FJsonValue>>* C = Cells(Value, 2, Id);
		if (!C || !On((*C)[1]))
		{
			continue;
		}
		double Seconds = 0.0;
		if (C->Num() > 2 && (*C)[2].IsValid() && (*C)[2]->TryGetNumber(Seconds) && FMath::IsFinite(Seconds) && Seconds > 0.0 && Elapsed >= Seconds)
		{
			continue;
		}
		const FString Normal = VornicCollab::NormGuid(Id);
		Kept.Add(Normal);
		KeptRows.Add(Normal);
	}
	const auto IsExempt = [this, &ExemptIds](const AVornicTransformNode* Node) {
		int32 Depth = 0;
		for (const AVornicTransformNode* Up = Node; SnapshotActorLives(Up) && Depth++ < 256; Up = Up->GetParentNode())
		{
			if (ExemptIds.Contains(VornicCollab::NormGuid(NodeGuid(Up))))
			{
				return true;
			}
		}
		return false;
	};
	const AVornicViewerGameState* GameState = FindGameState();
	const UVornicData* Data = GameState ? GameState->GetVornicData() : nullptr;
	TArray<TWeakObjectPtr<AVornicTransformNode>> ExemptGlowing;
	TArray<TWeakObjectPtr<AVornicTransformNode>> SwitchOff;
	ForEachMainNode(Data, [&](AVornicTransformNode* Node) {
		if (!Node->GetGlowing())
		{
			return;
		}
		if (IsExempt(Node))
		{
			ExemptGlowing.Add(Node);
		}
		else if (!Kept.Contains(VornicCollab::NormGuid(NodeGuid(Node))))
		{
			SwitchOff.Add(Node);
		}
	});
	for (const TWeakObjectPtr<AVornicTransformNode>& Weak : SwitchOff)
	{
		if (AVornicTransformNode* Node = Weak.Get(); SnapshotActorLives(Node) && Node->GetGlowing())
		{
			Node->SetNodeGlowState(false);
		}
	}
	// Switching one node off can darken others linked to it: exempt glows come back.
	for (const TWeakObjectPtr<AVornicTransformNode>& Weak : ExemptGlowing)
	{
		if (AVornicTransformNode* Node = Weak.Get(); SnapshotActorLives(Node) && !Node->GetGlowing())
		{
			Node->SetNodeGlowState(true);
		}
	}
	const auto Light = [this](const FString& Id) {
		AVornicTransformNode* Node = FindNode(Id);
		if (SnapshotActorLives(Node) && !Node->GetGlowing())
		{
			Node->SetNodeGlowState(true);
		}
	};
	for (const FString& Id : KeptRows)
	{
		if (!ExemptIds.Contains(Id))
		{
			Light(Id);
		}
	}
	for (const FString& Id : RoomGlows)
	{
		Light(Id);
	}
	ForEachMainNode(Data, [&](AVornicTransformNode* Node) {
		if (Node->GetGlowing() && !IsExempt(Node) && !Kept.Contains(VornicCollab::NormGuid(NodeGuid(Node))))
		{
			Node->SetNodeGlowState(false);
		}
	});
	// Timers of this machine's own glows end with them, except where a live change took over.
	UWorld* World = GetWorld();
	for (auto It = GlowTimers.CreateIterator(); It; ++It)
	{
		if (ExemptIds.Contains(VornicCollab::NormGuid(It->Key)))
		{
			continue;
		}
		if (World)
		{
			World->GetTimerManager().ClearTimer(It->Value);
		}
		It.RemoveCurrent();
	}
}

void UVornicCollabSceneSession::ApplyXfRows(const TArray<TSharedPtr<FJsonValue>>& XfRows, const TSet<FString>* Skip)
{
	for (const TSharedPtr<FJsonValue>& Value : XfRows)
	{
		ApplyXfValue(Value, Skip);
	}
}

void UVornicCollabSceneSession::ApplyXfValue(const TSharedPtr<FJsonValue>& Value, const TSet<FString>* Skip)
{
	// A row is an array of at least two cells, the first its id.
	const TArray<TSharedPtr<FJsonValue>>* C = nullptr;
	FString Id;
	if (!Value.IsValid() || !Value->TryGetArray(C) || !C || C->Num() < 2 || !(*C)[0].IsValid() || !(*C)[0]->TryGetString(Id))
	{
		return;
	}
	const auto Cell = [C](int32 Index) { return Index < C->Num() ? (*C)[Index].Get() : nullptr; };
	ApplyXfRow(Id, FXfFields::FromValues(Cell(1), Cell(2), Cell(3), Cell(4), Cell(5)), [C]() { return *C; }, Skip);
}

void UVornicCollabSceneSession::ApplyXfRows(const FJsonValue& XfRows, const TSet<FString>* Skip)
{
	const TArray<FVornicXfRow>* Read = FVornicXfRowsValue::RowsOf(XfRows);
	const TArray<TSharedPtr<FJsonValue>>* Rows = nullptr;
	if (!Read)
	{
		if (XfRows.TryGetArray(Rows) && Rows)
		{
			ApplyXfRows(*Rows, Skip);
		}
		return;
	}
	for (const FVornicXfRow& Row : *Read)
	{
		if (Row.Generic.IsValid())
		{
			ApplyXfValue(Row.Generic, Skip);
			continue;
		}
		ApplyXfRow(Row.Id, Row.Fields, [&Row]() { return Row.CellValues(); }, Skip);
	}
}

void UVornicCollabSceneSession::ApplyXfRow(const FString& Id, const FVornicXfFields& Fields, TFunctionRef<TArray<TSharedPtr<FJsonValue>>()> CellValues, const TSet<FString>* Skip)
{
	// A worn mask follows its wearer; a node moved live since the snapshot keeps that move.
	const FString Normalised = VornicCollab::IsNormalGuidText(Id) ? FString() : VornicCollab::NormGuid(Id);
	const FString& Guid = Normalised.IsEmpty() ? Id : Normalised;
	if (Skip && Skip->Contains(Guid))
	{
		return;
	}
	AVornicTransformNode* Node = FindNode(Guid);
	if (Node && Node->IsA<AVornicVRMaskNode>())
	{
		return;
	}
	static const TCHAR* const Names[] = {TEXT("guid"), TEXT("p"), TEXT("r"), TEXT("rq"), TEXT("par"), TEXT("s")};
	const auto MakeRecord = [&CellValues]() {
		const TArray<TSharedPtr<FJsonValue>> C = CellValues();
		const TSharedRef<FJsonObject> Record = MakeShared<FJsonObject>();
		for (int32 Index = 0; Index < C.Num() && Index < static_cast<int32>(UE_ARRAY_COUNT(Names)); ++Index)
		{
			if (C[Index].IsValid())
			{
				Record->SetField(Names[Index], C[Index]);
			}
		}
		return Record;
	};
	// A node that is here takes the row's fields as they stand (as ApplyRoomXf would a record of
	// them); a record is made only for a model still being read or a parent still to be built.
	if (IsValid(Node) && !Node->IsActorBeingDestroyed() && Node->GetBaseComponent())
	{
		TGuardValue<int32> Depth(RoomXfDepth, RoomXfDepth + 1);
		if (ReparentForRoomXf(Node, Guid, Fields) == 2)
		{
			const TSharedRef<FJsonObject> Record = MakeRecord();
			Record->SetStringField(TEXT("guid"), Guid);
			ParkedXf.Add(Guid, Record);
			return;
		}
		if (!ParkedXf.IsEmpty())
		{
			ParkedXf.Remove(Guid);
		}
		ApplyXfFields(Node, Guid, Fields, true, HostPeerId);
		return;
	}
	ApplyXfTo(Node, Guid, MakeRecord(), true);
}

bool UVornicCollabSceneSession::IsGadgetHiddenFromOthers(const AVornicTransformNode* Node)
{
	const AVornicEquippableNode* Gadget = Cast<const AVornicEquippableNode>(Node);
	return Gadget && Gadget->bHideFromOtherPlayers;
}
