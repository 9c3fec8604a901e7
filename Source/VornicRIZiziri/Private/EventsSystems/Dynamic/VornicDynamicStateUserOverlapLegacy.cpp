/*
 * Turns users entering and leaving the watched nodes into one shared true or false state. The
 * overlap handlers keep component pairs in Overlaps, keyed by player id and node GUID, and act
 * only when the first pair arrives or the last one goes. They then publish the value and trip a
 * user zone, whose callback reaches RunEdge and fires the output. StaticPass sets the nodes up
 * before LivePass publishes the starting value.
 */
#include "EventsSystems/Dynamic/VornicDynamicStateUserOverlapLegacy.h"

#include "Characters/VornicCharacterInterface.h"
#include "Characters/VornicController.h"
#include "Characters/VornicPlayerState.h"
#include "Components/PrimitiveComponent.h"
#include "EventsSystems/VornicEventManager.h"
#include "VornicOverlapWatch.h"
#include "VornicStateInput.h"

// Gives a controller only when the actor is a character whose controller and player state are both
// live. OutPlayerId may be null and is written only on success.
AVornicController* UVornicDynamicStateUserOverlapLegacy::UserOf(AActor* Actor, int32* OutPlayerId)
{
	const IVornicCharacterInterface* Character = IsValid(Actor) ? Cast<IVornicCharacterInterface>(Actor) : nullptr;
	AVornicController* Controller = Character ? Character->GetSimController() : nullptr;
	AVornicPlayerState* PlayerState = Character ? Character->GetVornicPlayerState() : nullptr;
	if (!IsValid(Controller) || !IsValid(PlayerState) || Controller->IsActorBeingDestroyed() || PlayerState->IsActorBeingDestroyed())
	{
		return nullptr;
	}
	if (OutPlayerId)
	{
		*OutPlayerId = PlayerState->GetPlayerId();
	}
	return Controller;
}

void UVornicDynamicStateUserOverlapLegacy::FinalizeLoad()
{
	Super::FinalizeLoad();
}

void UVornicDynamicStateUserOverlapLegacy::StaticPass()
{
	Super::StaticPass();
	WatchedNodes = VornicStateInput::Watch(*this, GetInputPortStaticData(0), &ThisClass::SetupNode, &ThisClass::UnSetupNode);
	// Nodes that are already live are set up here; SetupNode is also given to Watch above as a
	// handler.
	for (const TWeakObjectPtr<AVornicTransformNode>& Node : WatchedNodes)
	{
		if (AVornicTransformNode* Live = Node.Get())
		{
			SetupNode(Live);
		}
	}
}

void UVornicDynamicStateUserOverlapLegacy::LivePass()
{
	Super::LivePass();
	if (GetOutputPort(StateOutputIndex))
	{
		PublishValue(EvaluateHasOverlaps());
	}
}

FString UVornicDynamicStateUserOverlapLegacy::ZoneKey(const FVornicGUID& NodeKey, bool bOn) const
{
	// Each node has two zones, one for each edge, told apart by the suffix.
	return AVornicEventManager::UserZoneKey(NodeGUID, NodeKey, bOn ? TEXT("on") : TEXT("off"));
}

void UVornicDynamicStateUserOverlapLegacy::SetupNode(AVornicTransformNode* Node)
{
	if (!IsValid(Node) || Node->IsActorBeingDestroyed())
	{
		return;
	}
	Node->SetupNodeCollision(true);
	const FVornicGUID Key = Node->GetEntityGuid();
	if (IsValid(EventManager))
	{
		for (const bool bOn : {true, false})
		{
			// The weak lambda does not run once this state is destroyed, and bOn is captured by
			// value so that each zone keeps its own edge.
			EventManager->RegisterUserZone(ZoneKey(Key, bOn), FVornicUserZoneCallback::CreateWeakLambda(this, [this, bOn](AVornicController*) { RunEdge(bOn); }));
		}
	}
	for (UPrimitiveComponent* Component : VornicOverlapWatch::Record(*this, Node, ComponentsOfNode, NodeOfComponent))
	{
		// Unique binding keeps a repeated set-up from delivering each overlap twice. Both handlers
		// are bound before UpdateOverlaps so that overlaps it discovers reach them.
		Component->OnComponentBeginOverlap.AddUniqueDynamic(this, &ThisClass::OnStartOverlap);
		Component->OnComponentEndOverlap.AddUniqueDynamic(this, &ThisClass::OnEndOverlap);
		Component->UpdateOverlaps();
	}
}

void UVornicDynamicStateUserOverlapLegacy::UnSetupNode(AVornicTransformNode* Node)
{
	// Only null is refused, not a node being destroyed, so that such a node still gives up its
	// bindings, zones and pairs.
	if (!Node)
	{
		return;
	}
	const FVornicGUID Key = Node->GetEntityGuid();
	TArray<uint32> Indexes;
	ComponentsOfNode.MultiFind(Key, Indexes);
	for (const uint32 Index : Indexes)
	{
		UPrimitiveComponent* Component = Components.FindRef(Index).Get();
		if (!IsValid(Component) || Component->IsBeingDestroyed())
		{
			continue;
		}
		// Unbinding comes before UpdateOverlaps, so ends reported by that update do not reach this
		// state; the pairs are removed by hand below.
		Component->OnComponentBeginOverlap.RemoveDynamic(this, &ThisClass::OnStartOverlap);
		Component->OnComponentEndOverlap.RemoveDynamic(this, &ThisClass::OnEndOverlap);
		Component->UpdateOverlaps();
	}
	if (IsValid(EventManager))
	{
		EventManager->UnregisterUserZone(ZoneKey(Key, true));
		EventManager->UnregisterUserZone(ZoneKey(Key, false));
	}
	// The node's overlaps go; when they were the last ones the state turns false (no zone is
	// tripped: the node's zones are gone).
	const bool bWasOverlapping = EvaluateHasOverlaps();
	for (auto It = Overlaps.CreateIterator(); It; ++It)
	{
		if (It->Key.Value == Key)
		{
			It.RemoveCurrent();
		}
	}
	if (bWasOverlapping && !EvaluateHasOverlaps())
	{
		PublishValue(false);
	}
}

bool UVornicDynamicStateUserOverlapLegacy::EvaluateHasOverlaps() const
{
	return VornicOverlapWatch::EvaluateHasOverlaps(*this);
}

void UVornicDynamicStateUserOverlapLegacy::RunEdge(bool bValue)
{
	FireEdgeOutput(bValue);
}

void UVornicDynamicStateUserOverlapLegacy::OnStartOverlap(UPrimitiveComponent* OverlappedComp, AActor* OtherActor, UPrimitiveComponent* OtherComp, int32 OtherBodyIndex, bool bFromSweep, const FHitResult& SweepResult)
{
	(void)OtherBodyIndex;
	(void)bFromSweep;
	(void)SweepResult;
	const FVornicGUID* NodeKey = OverlappedComp && OtherComp ? NodeOfComponent.Find(OverlappedComp->GetUniqueID()) : nullptr;
	int32 Player = 0;
	AVornicController* Controller = NodeKey ? UserOf(OtherActor, &Player) : nullptr;
	if (!Controller)
	{
		return;
	}
	// Copied because the pointer leads into NodeOfComponent and would not survive a change to that
	// map.
	const FVornicGUID Key = *NodeKey;
	TSet<TPair<uint32, uint32>>& Set = Overlaps.FindOrAdd(TPair<int32, FVornicGUID>(Player, Key));
	// The entry made above may still be empty, so this check depends on an empty set counting as
	// no overlap.
	const bool bWasOverlapping = EvaluateHasOverlaps();
	// Pairs are kept rather than a flag because a user can touch with several components. With
	// pairs (10, 20) and (10, 21), losing the first leaves the state true and losing the second
	// turns it false.
	Set.Add(TPair<uint32, uint32>(OverlappedComp->GetUniqueID(), OtherComp->GetUniqueID()));
	if (bWasOverlapping)
	{
		return;
	}
	// The value follows the overlap even when the user's interaction is disabled; only the zone,
	// and with it the output, depends on that.
	PublishValue(true);
	if (Controller->IsInteractionEnabled() && IsValid(EventManager))
	{
		EventManager->TripUserZone(ZoneKey(Key, true), Controller);
	}
}

void UVornicDynamicStateUserOverlapLegacy::OnEndOverlap(UPrimitiveComponent* OverlappedComp, AActor* OtherActor, UPrimitiveComponent* OtherComp, int32 OtherBodyIndex)
{
	(void)OtherBodyIndex;
	const FVornicGUID* NodeKey = OverlappedComp && OtherComp ? NodeOfComponent.Find(OverlappedComp->GetUniqueID()) : nullptr;
	if (!NodeKey)
	{
		return;
	}
	const FVornicGUID Key = *NodeKey;
	const TPair<uint32, uint32> Pair(OverlappedComp->GetUniqueID(), OtherComp->GetUniqueID());
	int32 Player = 0;
	AVornicController* Controller = UserOf(OtherActor, &Player);
	if (Controller)
	{
		if (TSet<TPair<uint32, uint32>>* Set = Overlaps.Find(TPair<int32, FVornicGUID>(Player, Key)))
		{
			Set->Remove(Pair);
		}
	}
	else
	{
		// An actor that is no character at all is ignored. A character whose controller or player
		// state is gone still lets go of its pair, found by the components alone, so that a user who
		// left the room does not hold the state true for good; without such a pair nothing changes.
		if (!IsValid(OtherActor) || !Cast<IVornicCharacterInterface>(OtherActor))
		{
			return;
		}
		int32 Removed = 0;
		// The player id is unknown here, so the sets of all players for this node are searched.
		for (TPair<TPair<int32, FVornicGUID>, TSet<TPair<uint32, uint32>>>& Entry : Overlaps)
		{
			if (Entry.Key.Value == Key)
			{
				Removed += Entry.Value.Remove(Pair);
			}
		}
		if (Removed == 0)
		{
			return;
		}
	}
	if (EvaluateHasOverlaps())
	{
		return;
	}
	PublishValue(false);
	// When the controller is gone the value still turns false, but no zone is tripped, since a
	// zone is tripped on behalf of a user.
	if (Controller && Controller->IsInteractionEnabled() && IsValid(EventManager))
	{
		EventManager->TripUserZone(ZoneKey(Key, false), Controller);
	}
}
