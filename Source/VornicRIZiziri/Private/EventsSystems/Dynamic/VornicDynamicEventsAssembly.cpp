#include "EventsSystems/Dynamic/VornicDynamicEventsAssembly.h"

#include "EventsSystems/Dynamic/VornicDynamicData.h"
#include "Managers/VornicAssemblySystemsManager.h"
#include "VornicEventTargets.h"

namespace VornicAssemblyEvents
{
	using FGetter = TSharedPtr<FVornicSceneNodeQuery> (UVornicAssemblySystemsManager::*)();

	TSharedPtr<FVornicSceneNodeQuery> StateQuery(const UVornicDynamicEvent& Event, FGetter Getter)
	{
		return IsValid(Event.AssemblySystemsManager) ? (Event.AssemblySystemsManager->*Getter)() : nullptr;
	}

	// Input 1's node, or the members of its query (followed from then on). The state query is made
	// here, before boot-up, so that it has met the loaded scene before the kind listens to it.
	template <typename TEvent>
	void StaticPass(TEvent& Event, FGetter Getter)
	{
		StateQuery(Event, Getter);
		if (Event.InputPorts.Num() < 2)
		{
			return;
		}
		const VornicEventTargets::FTarget Target = VornicEventTargets::Resolve(Event, 1);
		if (Target.Node)
		{
			Event.TargetGuids.Add(Target.Node->GetEntityGuid());
		}
		if (Target.Query)
		{
			for (const AVornicTransformNode* Member : Target.Query->GetMembers())
			{
				Event.TargetGuids.Add(Member->GetEntityGuid());
			}
			Target.Query->NodeAdded.AddUObject(&Event, &TEvent::OnNodeAdded);
			Target.Query->NodeRemoved.AddUObject(&Event, &TEvent::OnNodeRemoved);
		}
	}

	template <typename TEvent>
	void Enable(TEvent& Event, bool bEnable, FGetter Getter, void (TEvent::*Handler)(AVornicTransformNode*))
	{
		const TSharedPtr<FVornicSceneNodeQuery> Query = StateQuery(Event, Getter);
		if (!Query)
		{
			return;
		}
		if (Event.StateQueryHandle.IsValid())
		{
			Query->NodeAdded.Remove(Event.StateQueryHandle);
			Event.StateQueryHandle.Reset();
		}
		if (bEnable)
		{
			Event.StateQueryHandle = Query->NodeAdded.AddUObject(&Event, Handler);
		}
	}

	void Handle(UVornicDynamicEvent& Event, const TSet<FVornicGUID>& Targets, AVornicTransformNode* Node)
	{
		if (VornicIsLive(Node) && Targets.Contains(Node->GetEntityGuid()))
		{
			Event.TriggerWithValues({MakeDynamicData<FSceneNodeData>(Node->GetEntityGuid())});
		}
	}
}

void UVornicDynamicEventNodeAssembled::StaticPass()
{
	if (!BeginStaticPass())
	{
		return;
	}
	VornicAssemblyEvents::StaticPass(*this, &UVornicAssemblySystemsManager::GetAssembledQuery);
}

void UVornicDynamicEventNodeAssembled::Enable(bool bEnable)
{
	VornicAssemblyEvents::Enable(*this, bEnable, &UVornicAssemblySystemsManager::GetAssembledQuery, &UVornicDynamicEventNodeAssembled::OnNodeAssembled);
}

void UVornicDynamicEventNodeAssembled::OnNodeAdded(AVornicTransformNode* Node)
{
	if (Node)
	{
		TargetGuids.Add(Node->GetEntityGuid());
	}
}

void UVornicDynamicEventNodeAssembled::OnNodeRemoved(AVornicTransformNode* Node)
{
	if (Node)
	{
		TargetGuids.Remove(Node->GetEntityGuid());
	}
}

void UVornicDynamicEventNodeAssembled::OnNodeAssembled(AVornicTransformNode* Node)
{
	VornicAssemblyEvents::Handle(*this, TargetGuids, Node);
}

void UVornicDynamicEventNodeDisassembled::StaticPass()
{
	if (!BeginStaticPass())
	{
		return;
	}
	VornicAssemblyEvents::StaticPass(*this, &UVornicAssemblySystemsManager::GetDisassembledQuery);
}

void UVornicDynamicEventNodeDisassembled::Enable(bool bEnable)
{
	VornicAssemblyEvents::Enable(*this, bEnable, &UVornicAssemblySystemsManager::GetDisassembledQuery, &UVornicDynamicEventNodeDisassembled::OnNodeDisassembled);
}

void UVornicDynamicEventNodeDisassembled::OnNodeAdded(AVornicTransformNode* Node)
{
	if (Node)
	{
		TargetGuids.Add(Node->GetEntityGuid());
	}
}

void UVornicDynamicEventNodeDisassembled::OnNodeRemoved(AVornicTransformNode* Node)
{
	if (Node)
	{
		TargetGuids.Remove(Node->GetEntityGuid());
	}
}

void UVornicDynamicEventNodeDisassembled::OnNodeDisassembled(AVornicTransformNode* Node)
{
	VornicAssemblyEvents::Handle(*this, TargetGuids, Node);
}

void UVornicDynamicEventNodeCanAssemble::StaticPass()
{
	if (!BeginStaticPass())
	{
		return;
	}
	VornicAssemblyEvents::StaticPass(*this, &UVornicAssemblySystemsManager::GetCanAssembleQuery);
}

void UVornicDynamicEventNodeCanAssemble::Enable(bool bEnable)
{
	VornicAssemblyEvents::Enable(*this, bEnable, &UVornicAssemblySystemsManager::GetCanAssembleQuery, &UVornicDynamicEventNodeCanAssemble::OnNodeCanAssemble);
}

void UVornicDynamicEventNodeCanAssemble::OnNodeAdded(AVornicTransformNode* Node)
{
	if (Node)
	{
		TargetGuids.Add(Node->GetEntityGuid());
	}
}

void UVornicDynamicEventNodeCanAssemble::OnNodeRemoved(AVornicTransformNode* Node)
{
	if (Node)
	{
		TargetGuids.Remove(Node->GetEntityGuid());
	}
}

void UVornicDynamicEventNodeCanAssemble::OnNodeCanAssemble(AVornicTransformNode* Node)
{
	VornicAssemblyEvents::Handle(*this, TargetGuids, Node);
}

void UVornicDynamicEventNodeCantAssemble::StaticPass()
{
	if (!BeginStaticPass())
	{
		return;
	}
	VornicAssemblyEvents::StaticPass(*this, &UVornicAssemblySystemsManager::GetCantAssembleQuery);
}

void UVornicDynamicEventNodeCantAssemble::Enable(bool bEnable)
{
	VornicAssemblyEvents::Enable(*this, bEnable, &UVornicAssemblySystemsManager::GetCantAssembleQuery, &UVornicDynamicEventNodeCantAssemble::OnNodeCantAssemble);
}

void UVornicDynamicEventNodeCantAssemble::OnNodeAdded(AVornicTransformNode* Node)
{
	if (Node)
	{
		TargetGuids.Add(Node->GetEntityGuid());
	}
}

void UVornicDynamicEventNodeCantAssemble::OnNodeRemoved(AVornicTransformNode* Node)
{
	if (Node)
	{
		TargetGuids.Remove(Node->GetEntityGuid());
	}
}

void UVornicDynamicEventNodeCantAssemble::OnNodeCantAssemble(AVornicTransformNode* Node)
{
	VornicAssemblyEvents::Handle(*this, TargetGuids, Node);
}

void UVornicDynamicEventNodeCanDisassemble::StaticPass()
{
	if (!BeginStaticPass())
	{
		return;
	}
	VornicAssemblyEvents::StaticPass(*this, &UVornicAssemblySystemsManager::GetCanDisassembleQuery);
}

void UVornicDynamicEventNodeCanDisassemble::Enable(bool bEnable)
{
	VornicAssemblyEvents::Enable(*this, bEnable, &UVornicAssemblySystemsManager::GetCanDisassembleQuery, &UVornicDynamicEventNodeCanDisassemble::OnNodeCanDisassemble);
}

void UVornicDynamicEventNodeCanDisassemble::OnNodeAdded(AVornicTransformNode* Node)
{
	if (Node)
	{
		TargetGuids.Add(Node->GetEntityGuid());
	}
}

void UVornicDynamicEventNodeCanDisassemble::OnNodeRemoved(AVornicTransformNode* Node)
{
	if (Node)
	{
		TargetGuids.Remove(Node->GetEntityGuid());
	}
}

void UVornicDynamicEventNodeCanDisassemble::OnNodeCanDisassemble(AVornicTransformNode* Node)
{
	VornicAssemblyEvents::Handle(*this, TargetGuids, Node);
}

void UVornicDynamicEventNodeCantDisassemble::StaticPass()
{
	if (!BeginStaticPass())
	{
		return;
	}
	VornicAssemblyEvents::StaticPass(*this, &UVornicAssemblySystemsManager::GetCantDisassembleQuery);
}

void UVornicDynamicEventNodeCantDisassemble::Enable(bool bEnable)
{
	VornicAssemblyEvents::Enable(*this, bEnable, &UVornicAssemblySystemsManager::GetCantDisassembleQuery, &UVornicDynamicEventNodeCantDisassemble::OnNodeCantDisassemble);
}

void UVornicDynamicEventNodeCantDisassemble::OnNodeAdded(AVornicTransformNode* Node)
{
	if (Node)
	{
		TargetGuids.Add(Node->GetEntityGuid());
	}
}

void UVornicDynamicEventNodeCantDisassemble::OnNodeRemoved(AVornicTransformNode* Node)
{
	if (Node)
	{
		TargetGuids.Remove(Node->GetEntityGuid());
	}
}

void UVornicDynamicEventNodeCantDisassemble::OnNodeCantDisassemble(AVornicTransformNode* Node)
{
	VornicAssemblyEvents::Handle(*this, TargetGuids, Node);
}
