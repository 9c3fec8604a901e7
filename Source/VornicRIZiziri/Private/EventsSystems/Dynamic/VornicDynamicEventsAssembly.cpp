/*
 * Starts a run when a watched scene node enters an assembly state, such as assembled or able to be
 * disassembled. The shared class keeps the GUIDs of the watched nodes, while each concrete kind
 * supplies a state query and a handler for its NodeAdded. StaticPass fills the state query and the
 * watched set, Enable binds or unbinds the handler, and OnStateReached lets through only nodes in
 * the set. The run carries the node's GUID as its value.
 */
#include "EventsSystems/Dynamic/VornicDynamicEventsAssembly.h"

#include "Data/VornicData.h"
#include "Data/VornicPackage.h"
#include "EventsSystems/Dynamic/VornicDynamicData.h"
#include "EventsSystems/Dynamic/VornicSceneNodeQuery.h"
#include "Managers/VornicAssemblySystemsManager.h"
#include "SceneNodes/VornicDocumentNode.h"
#include "VornicEventTargets.h"

// The base class has no state of its own; with null, StaticPass skips the document walk and Enable
// does nothing.
TSharedPtr<FVornicSceneNodeQuery> UVornicDynamicEventAssemblyState::GetStateQuery() const
{
	return nullptr;
}

FDelegateHandle UVornicDynamicEventAssemblyState::BindStateHandler(FVornicSceneNodeQuery& /*Query*/)
{
	// An invalid handle reads as not bound in Enable, so there is nothing to remove later.
	return FDelegateHandle();
}

// Input 1's node, or the members of its query (followed from then on). The state query is made here
// and walks the documents loaded so far, before boot-up: nodes already in the state when the scene
// starts are members without a run, and do not fire later as if they had just reached it.
void UVornicDynamicEventAssemblyState::StaticPass()
{
	if (!BeginStaticPass())
	{
		return;
	}
	if (const TSharedPtr<FVornicSceneNodeQuery> Query = GetStateQuery(); Query && IsValid(Data))
	{
		TArray<UVornicPackage*> Packages;
		Data->ListValidPackages(Packages);
		for (UVornicPackage* Package : Packages)
		{
			if (AVornicDocumentNode* Document = IsValid(Package) ? Package->GetDocumentNode() : nullptr)
			{
				Query->TraverseDocument(Document);
			}
		}
	}
	// By now the state query is filled even for an event without a target port; its watched set
	// stays empty, so no node passes OnStateReached.
	if (InputPorts.Num() < 2)
	{
		return;
	}
	const VornicEventTargets::FTarget Target = VornicEventTargets::Resolve(*this, 1);
	if (Target.Node)
	{
		// Kept by GUID, so the set holds no reference to the node and the check in OnStateReached
		// is a plain lookup.
		TargetGuids.Add(Target.Node->GetEntityGuid());
	}
	if (Target.Query)
	{
		for (const AVornicTransformNode* Member : Target.Query->GetMembers())
		{
			TargetGuids.Add(Member->GetEntityGuid());
		}
		// These bindings do not depend on Enable: the set goes on following the target query while
		// the event is disabled and is up to date when it is enabled again.
		Target.Query->NodeAdded.AddUObject(this, &UVornicDynamicEventAssemblyState::OnNodeAdded);
		Target.Query->NodeRemoved.AddUObject(this, &UVornicDynamicEventAssemblyState::OnNodeRemoved);
	}
}

void UVornicDynamicEventAssemblyState::Enable(bool bEnable)
{
	const TSharedPtr<FVornicSceneNodeQuery> Query = GetStateQuery();
	if (!Query)
	{
		return;
	}
	// The old binding is removed first in either case, so calling Enable(true) twice still leaves
	// one handler and one run per node.
	if (StateQueryHandle.IsValid())
	{
		Query->NodeAdded.Remove(StateQueryHandle);
		StateQueryHandle.Reset();
	}
	if (bEnable)
	{
		StateQueryHandle = BindStateHandler(*Query);
	}
}

// The node joins the watched set here, not the state: no run starts, even if it is already in the
// state.
void UVornicDynamicEventAssemblyState::OnNodeAdded(AVornicTransformNode* Node)
{
	if (Node)
	{
		TargetGuids.Add(Node->GetEntityGuid());
	}
}

void UVornicDynamicEventAssemblyState::OnNodeRemoved(AVornicTransformNode* Node)
{
	if (Node)
	{
		// From now on the node no longer passes OnStateReached; the state query itself is left
		// alone.
		TargetGuids.Remove(Node->GetEntityGuid());
	}
}

void UVornicDynamicEventAssemblyState::OnStateReached(AVornicTransformNode* Node)
{
	// The state query is filled from whole documents, so nodes this event does not watch arrive
	// here too. Liveness is tested first because the GUID is read from the node.
	if (VornicIsLive(Node) && TargetGuids.Contains(Node->GetEntityGuid()))
	{
		TriggerWithValues({MakeDynamicData<FSceneNodeData>(Node->GetEntityGuid())});
	}
}

namespace
{
	// Takes the getter as a member function pointer, so one check of the manager serves all six
	// kinds. Null makes Enable bind nothing.
	TSharedPtr<FVornicSceneNodeQuery> StateQueryOf(UVornicAssemblySystemsManager* Manager, TSharedPtr<FVornicSceneNodeQuery> (UVornicAssemblySystemsManager::*Getter)())
	{
		return IsValid(Manager) ? (Manager->*Getter)() : nullptr;
	}
}

// Each kind: its state query of the manager, and its own handler bound to that query's NodeAdded.
#define VORNIC_ASSEMBLY_STATE_EVENT(Kind, Getter, Handler)                                                                    \
	TSharedPtr<FVornicSceneNodeQuery> UVornicDynamicEvent##Kind::GetStateQuery() const                                       \
	{                                                                                                                     \
		return StateQueryOf(AssemblySystemsManager, &UVornicAssemblySystemsManager::Getter);                              \
	}                                                                                                                     \
	FDelegateHandle UVornicDynamicEvent##Kind::BindStateHandler(FVornicSceneNodeQuery& Query)                                \
	{                                                                                                                     \
		return Query.NodeAdded.AddUObject(this, &UVornicDynamicEvent##Kind::Handler);                                      \
	}                                                                                                                     \
	void UVornicDynamicEvent##Kind::Handler(AVornicTransformNode* Node)                                                      \
	{                                                                                                                     \
		OnStateReached(Node);                                                                                             \
	}

// This line defines three members of UVornicDynamicEventNodeAssembled: GetStateQuery returns what
// GetAssembledQuery gives, BindStateHandler adds OnNodeAssembled to that query's NodeAdded, and
// OnNodeAssembled passes the node to OnStateReached. A new kind needs the same three declared in
// its class.
VORNIC_ASSEMBLY_STATE_EVENT(NodeAssembled, GetAssembledQuery, OnNodeAssembled)
VORNIC_ASSEMBLY_STATE_EVENT(NodeDisassembled, GetDisassembledQuery, OnNodeDisassembled)
VORNIC_ASSEMBLY_STATE_EVENT(NodeCanAssemble, GetCanAssembleQuery, OnNodeCanAssemble)
VORNIC_ASSEMBLY_STATE_EVENT(NodeCantAssemble, GetCantAssembleQuery, OnNodeCantAssemble)
VORNIC_ASSEMBLY_STATE_EVENT(NodeCanDisassemble, GetCanDisassembleQuery, OnNodeCanDisassemble)
VORNIC_ASSEMBLY_STATE_EVENT(NodeCantDisassemble, GetCantDisassembleQuery, OnNodeCantDisassemble)

#undef VORNIC_ASSEMBLY_STATE_EVENT
