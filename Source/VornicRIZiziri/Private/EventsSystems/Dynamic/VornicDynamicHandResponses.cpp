// The attach-to-hand responses: a user's machine fastens scene nodes (or binds them with a sequence)
// to that user's virtual hand, at once when hand tracking is on, else when it comes on.
#include "Characters/VornicController.h"
#include "Characters/VornicHandComponentReplica.h"
#include "Characters/VornicVRCharacter.h"
#include "Data/VornicData.h"
#include "Data/VornicPackage.h"
#include "EventsSystems/Dynamic/VornicDynamicResponses.h"
#include "Managers/VornicQueryManager.h"
#include "SceneNodes/VornicAnimationSequence.h"
#include "SceneNodes/VornicTransformNode.h"
#include "System/VornicViewerGameState.h"

namespace
{
	// Stricter than IsValid alone: an object whose destruction has begun is refused too.
	bool IsLive(const UObject* Object)
	{
		return IsValid(Object) && !Object->IsBeingDestroyed();
	}

	// The VR character of the controller's pawn, or null.
	AVornicVRCharacter* VRCharacterOf(const AVornicController* Controller)
	{
		AVornicVRCharacter* Character = IsLive(Controller) ? Cast<AVornicVRCharacter>(Controller->GetPawn()) : nullptr;
		return IsLive(Character) ? Character : nullptr;
	}

	// The right hand takes masks with a point from bit 16 upward.
	AVornicVRActor* HandOf(AVornicVRCharacter& Character, uint64 Mask)
	{
		// For example, 0x8000 (bit 15) gives the left hand and 0x10000 (bit 16) the right. An
		// empty mask falls to the left.
		return Mask >= 0x10000 ? Character.RightHandController : Character.LeftHandController;
	}

	// Both steps come before attaching: a node must be movable to follow the hand, and a grab
	// still in progress would compete with it.
	void MakeReady(AVornicTransformNode& Node)
	{
		Node.SetNodeMobility(EComponentMobility::Movable);
		Node.CancelNodeGrab();
	}
}

// Bad input does not stop the run. It is gathered in bOk, which only affects the recorded result,
// and the run goes on through output 0 in every case.
void UVornicDynamicResponseHandAttach::Execute(const FVornicExecutionContextPtr& Context)
{
	const TArray<FVornicDynamicDataPtr> Inputs = ResolveDynamicData(Context);
	// An index out of range gives null data, so the reads below need to handle only null.
	auto Input = [&Inputs](int32 Index) { return Inputs.IsValidIndex(Index) ? Inputs[Index] : FVornicDynamicDataPtr(); };

	const FVornicTargetedUsers Targets = ResolveTargetedUsers(Input(1));
	bool bOk = Targets.bUserInput;

	uint64 Mask = 0;
	if (const FHandData* Hand = DynamicDataAs<FHandData>(Input(2), EDynamicPortDataType::eHand))
	{
		Mask = Hand->HandParts;
	}
	else
	{
		bOk = false;
	}

	// Weak, because the set may have to wait for hand tracking and nodes can go away meanwhile.
	TSet<TWeakObjectPtr<AVornicTransformNode>> Nodes;
	const FVornicDynamicDataPtr NodesInput = Input(3);
	if (!NodesInput)
	{
		bOk = false;
	}
	else if (NodesInput->GetType() == EDynamicPortDataType::eSceneNode)
	{
		// A node that cannot be found leaves the set empty but does not clear bOk; only an empty
		// input does.
		const UVornicData* Data = IsValid(GameState) ? GameState->GetVornicData() : nullptr;
		AVornicTransformNode* Node = Data ? Data->GetUObjectEntity<AVornicTransformNode>(static_cast<const FSceneNodeData&>(*NodesInput).Reference) : nullptr;
		if (IsLive(Node))
		{
			Nodes.Add(Node);
		}
	}
	else if (NodesInput->GetType() == EDynamicPortDataType::eSceneNodeQuery && IsValid(QueryManager))
	{
		for (AVornicTransformNode* Node : QueryManager->GetQueryResults(static_cast<const FSceneNodeQueryData&>(*NodesInput).Reference))
		{
			if (IsLive(Node))
			{
				Nodes.Add(Node);
			}
		}
	}

	AVornicAnimationSequence* Sequence = nullptr;
	if (TakesSequence())
	{
		const FSequenceData* Key = DynamicDataAs<FSequenceData>(Input(4), EDynamicPortDataType::eSequence);
		if (!Key)
		{
			bOk = false;
		}
		else if (Key->Reference.PackageID != -1 && Key->Reference.Guid.IsValid() && IsValid(GameState) && GameState->GetVornicData())
		{
			const UVornicPackage* Package = GameState->GetVornicData()->GetPackage(Key->Reference.PackageID);
			AVornicAnimationSequence* Found = Package ? Package->FindSequences(Key->Reference) : nullptr;
			Sequence = IsLive(Found) ? Found : nullptr;
		}
	}

	// Comes before the new request is decided, so an earlier wait ends even when this run finds no
	// controller.
	ClearPending();
	// With no controller to act on, the result says only whether the targeted user was found.
	bool bResult = Targets.bFound;
	if (AVornicController* Controller = Targets.Controller)
	{
		bResult = bOk;
		if (Controller->GetHandTrackingEnabled())
		{
			// PerformAttach stands first on purpose of order: with bOk in front, short-circuiting
			// would skip the attach whenever an input was bad.
			bResult = PerformAttach(Controller, Mask, Nodes, Sequence) && bOk;
		}
		else
		{
			// Waits for this user's hand tracking; a later run replaces the request.
			PendingController = Controller;
			PendingHand = Mask;
			PendingNodes = MoveTemp(Nodes);
			PendingSequence = Sequence;
			HandTrackingHandle = Controller->HandTrackingChangedEvent.AddUObject(this, &UVornicDynamicResponseHandAttach::OnUserHandTrackingChanged);
		}
	}

	// Positions matter, since recorded values are read back by output index. Entry 0 is the first
	// port's data, then come inputs 1 to 3, or 1 to 4 with a sequence, and the result is last, at
	// index 4 or 5.
	TArray<FVornicDynamicDataPtr> Recorded;
	const FVornicDynamicOutputPort* First = GetOutputPort(0);
	Recorded.Add(First ? First->Data : nullptr);
	for (int32 Index = 1; Index < (TakesSequence() ? 5 : 4); ++Index)
	{
		Recorded.Add(Input(Index));
	}
	Recorded.Add(MakeDynamicData<FBooleanData>(bResult));
	ContinueRun(Context, MoveTemp(Recorded), 0);
}

void UVornicDynamicResponseHandAttach::OnUserHandTrackingChanged(bool bEnabled)
{
	if (!bEnabled)
	{
		return;
	}
	// The request is copied out first because ClearPending wipes these fields. Clearing before the
	// attach also removes the subscription, so a request is carried out once and not each time
	// tracking comes on.
	AVornicController* Controller = PendingController.Get();
	const uint64 Mask = PendingHand;
	const TSet<TWeakObjectPtr<AVornicTransformNode>> Nodes = PendingNodes;
	AVornicAnimationSequence* Sequence = PendingSequence.Get();
	ClearPending();
	if (IsLive(Controller))
	{
		PerformAttach(Controller, Mask, Nodes, Sequence);
	}
}

void UVornicDynamicResponseHandAttach::ClearPending()
{
	if (AVornicController* Controller = PendingController.Get(); Controller && HandTrackingHandle.IsValid())
	{
		Controller->HandTrackingChangedEvent.Remove(HandTrackingHandle);
	}
	HandTrackingHandle.Reset();
	PendingController.Reset();
	PendingHand = 0;
	PendingNodes.Reset();
	PendingSequence.Reset();
}

void UVornicDynamicResponseHandAttach::BeginDestroy()
{
	// Unsubscribes while the pending fields can still be read, before the base class starts its
	// teardown.
	ClearPending();
	Super::BeginDestroy();
}

bool UVornicDynamicResponseAttachToHand::PerformAttach(AVornicController* Controller, uint64 HandMask, const TSet<TWeakObjectPtr<AVornicTransformNode>>& Nodes,
	AVornicAnimationSequence* /*Sequence*/)
{
	AVornicVRCharacter* Character = VRCharacterOf(Controller);
	if (!Character)
	{
		return false;
	}
	AVornicVRActor* Hand = HandOf(*Character, HandMask);
	const FName Socket(*UVornicHandComponentReplica::GetBoneSocketName(HandMask));
	for (const TWeakObjectPtr<AVornicTransformNode>& Weak : Nodes)
	{
		if (AVornicTransformNode* Node = Weak.Get(); IsLive(Node))
		{
			MakeReady(*Node);
			Node->AttachNodeToHand(Hand, Socket);
		}
	}
	// Success means the user has a VR character; nodes that have gone away are skipped and do not
	// change the answer.
	return true;
}

bool UVornicDynamicResponseAttachSequenceToHand::PerformAttach(AVornicController* Controller, uint64 HandMask,
	const TSet<TWeakObjectPtr<AVornicTransformNode>>& Nodes, AVornicAnimationSequence* Sequence)
{
	AVornicVRCharacter* Character = VRCharacterOf(Controller);
	if (!Character)
	{
		return false;
	}
	AVornicVRActor* Hand = HandOf(*Character, HandMask);
	// The hand point: the highest set bit of the low 32.
	const uint32 Low = uint32(HandMask & 0xFFFFFFFFull);
	// A mask of 0x30 has bits 4 and 5 set and 26 leading zeros, so the point is 31 - 26 = 5. Zero
	// is handled apart, since its 32 leading zeros would give -1.
	const int32 Point = Low ? 31 - FMath::CountLeadingZeros(Low) : 0;
	for (const TWeakObjectPtr<AVornicTransformNode>& Weak : Nodes)
	{
		if (AVornicTransformNode* Node = Weak.Get(); IsLive(Node))
		{
			MakeReady(*Node);
			// Sequence may be null here, when its reference was unset or it was not found or no
			// longer alive.
			Node->SetAttachSequenceToHand(Point, Hand, Sequence, Character);
		}
	}
	return true;
}
