/*
 * Publishes whether one scene node meets an assembly condition, as a boolean on the state's output
 * port. The static pass finds the node and subscribes to the query for the condition, and the live
 * pass then publishes a starting value read from node attributes. Later changes come from the
 * query's added and removed events.
 */
#include "EventsSystems/Dynamic/VornicDynamicStateAssemblyLegacy.h"

#include "Data/VornicData.h"
#include "EventsSystems/Dynamic/VornicDynamicData.h"
#include "EventsSystems/Dynamic/VornicSceneNodeQuery.h"
#include "EventsSystems/VornicEventManager.h"
#include "LuaHelpers/VornicLuaManager.h"
#include "Managers/VornicAssemblySystemsManager.h"
#include "SceneNodes/VornicTransformNode.h"

// Assembled is the default case, so a condition not listed here uses that query too.
TSharedPtr<FVornicSceneNodeQuery> UVornicDynamicStateAssemblyLegacy::ConditionQuery() const
{
	if (!AssemblySystemsManager)
	{
		return nullptr;
	}
	switch (GetCondition())
	{
	case EVornicAssemblyCondition::Disassembled:
		return AssemblySystemsManager->GetDisassembledQuery();
	case EVornicAssemblyCondition::CanAssemble:
		return AssemblySystemsManager->GetCanAssembleQuery();
	case EVornicAssemblyCondition::CanDisassemble:
		return AssemblySystemsManager->GetCanDisassembleQuery();
	default:
		return AssemblySystemsManager->GetAssembledQuery();
	}
}

void UVornicDynamicStateAssemblyLegacy::StaticPass()
{
	Super::StaticPass();
	const FVornicDynamicDataPtr Input = GetInputPortStaticData(0);
	if (!Input.IsValid())
	{
		return;
	}
	if (Input->GetType() == EDynamicPortDataType::eSceneNode && Data)
	{
		WatchedNode = Data->GetUObjectEntity<AVornicTransformNode>(static_cast<const FSceneNodeData&>(*Input).GetGUID());
	}
	// Without a node nothing is subscribed. Each pass that gets further adds its handlers again.
	if (!IsValid(WatchedNode.Get()))
	{
		return;
	}
	if (const TSharedPtr<FVornicSceneNodeQuery> Query = ConditionQuery())
	{
		Query->NodeAdded.AddUObject(this, &ThisClass::OnNodeEntered);
		Query->NodeRemoved.AddUObject(this, &ThisClass::OnNodeLeft);
	}
}

void UVornicDynamicStateAssemblyLegacy::LivePass()
{
	Super::LivePass();
	// Disassembled still publishes without a watched node, and ResolveInitialValue then gives
	// false.
	if (GetCondition() != EVornicAssemblyCondition::Disassembled && !IsValid(WatchedNode.Get()))
	{
		return;
	}
	if (GetOutputPort(StateOutputIndex))
	{
		PublishValue(ResolveInitialValue());
	}
}

bool UVornicDynamicStateAssemblyLegacy::ResolveInitialValue() const
{
	const EVornicAssemblyCondition Condition = GetCondition();
	// Without assembly data a node counts as assembled (and so can be assembled, not disassembled).
	const bool bDefault = Condition == EVornicAssemblyCondition::Assembled || Condition == EVornicAssemblyCondition::CanAssemble;
	const AVornicTransformNode* Node = WatchedNode.Get();
	if (!IsValid(Node))
	{
		return bDefault;
	}
	const FString System = Node->GetNodeAttribute(TEXT("SystemID"));
	UVornicLuaManager* Utility = IsValid(EventManager) ? EventManager->LuaManager : nullptr;
	if (System.IsEmpty() || !Utility)
	{
		return bDefault;
	}
	// The first node with this name holds the data of the assembly systems, with one attribute
	// category per SystemID.
	const TArray<AVornicTransformNode*> Holders = Utility->FindNodesByName(TEXT("AssemblySystemsData_Internal"));
	const AVornicTransformNode* Holder = Holders.Num() > 0 ? Holders[0] : nullptr;
	if (!IsValid(Holder) || Holder->IsActorBeingDestroyed())
	{
		return bDefault;
	}
	const FString Start = Holder->GetNodeAttributeFromCategory(System, TEXT("StartingState"));
	if (Start.IsEmpty())
	{
		return bDefault;
	}
	// Other text leaves both flags false: Assembled and Disassembled then give false, while the
	// two remaining conditions depend on the node's links.
	const bool bStartsAssembled = Start.Equals(TEXT("Assembled"), ESearchCase::IgnoreCase);
	const bool bStartsDisassembled = Start.Equals(TEXT("Disassembled"), ESearchCase::IgnoreCase);
	switch (Condition)
	{
	case EVornicAssemblyCondition::Assembled:
		return bStartsAssembled;
	case EVornicAssemblyCondition::Disassembled:
		return bStartsDisassembled;
	case EVornicAssemblyCondition::CanAssemble:
		return bStartsAssembled || Node->GetNodeAttributeCategoryNames(TEXT("Next")).Num() == 0;
	// A node that starts assembled but has one "Previous" category gives false.
	case EVornicAssemblyCondition::CanDisassemble:
		return !bStartsDisassembled && Node->GetNodeAttributeCategoryNames(TEXT("Previous")).Num() == 0;
	}
	return bDefault;
}

void UVornicDynamicStateAssemblyLegacy::OnNodeNotice(AVornicTransformNode* Node, bool bEntered)
{
	const AVornicTransformNode* Watched = WatchedNode.Get();
	// The query reports other nodes as well, so notices are matched to the watched node by entity
	// GUID.
	if (!IsValid(Node) || Node->IsActorBeingDestroyed() || !IsValid(Watched) || Node->GetEntityGuid() != Watched->GetEntityGuid())
	{
		return;
	}
	PublishEdge(bEntered);
}
