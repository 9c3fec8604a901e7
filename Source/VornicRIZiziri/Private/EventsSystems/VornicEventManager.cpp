#include "EventsSystems/VornicEventManager.h"

#include "EventsSystems/Dynamic/VornicDynamicConnection.h"
#include "EventsSystems/Dynamic/VornicDynamicNode.h"
#include "EventsSystems/EventsVariable.h"
#include "EventsSystems/VornicEvent.h"
#include "EventsSystems/VornicEventResponseSystem.h"
#include "EventsSystems/VornicResponse.h"
#include "EventsSystems/VornicWatchVariable.h"
#include "SceneNodes/Vornic3DObjectNode.h"
#include "Components/PrimitiveComponent.h"

AVornicEventManager::AVornicEventManager()
{
	bReplicates = true;
}

FVornicDynamicCustomEvent& AVornicEventManager::GetOrCreateDynamicCustomEvent(const FString& Name)
{
	TUniquePtr<FVornicDynamicCustomEvent>& Event = DynamicCustomEvents.FindOrAdd(Name);
	if (!Event)
	{
		Event = MakeUnique<FVornicDynamicCustomEvent>();
	}
	return *Event;
}

// Scene variables ---------------------------------------------------------------------------------

UEventsVariable* AVornicEventManager::GetVariableByGUID(const FVornicGUID& Guid) const
{
	UEventsVariable* const* Found = Variables.Find(Guid);
	return Found && IsValid(*Found) ? *Found : nullptr;
}

UEventsVariable* AVornicEventManager::GetVariableByName(const FString& Name) const
{
	for (const TPair<FVornicGUID, UEventsVariable*>& Entry : Variables)
	{
		if (IsValid(Entry.Value) && Entry.Value->VariableName.Equals(Name, ESearchCase::IgnoreCase))
		{
			return Entry.Value;
		}
	}
	return nullptr;
}

void AVornicEventManager::AddVariable(UEventsVariable* Variable)
{
	if (IsValid(Variable))
	{
		Variables.Add(Variable->VariableGUID, Variable);
	}
}

FString AVornicEventManager::GetUniVarName(const FString& Name) const
{
	if (!GetVariableByName(Name))
	{
		return Name;
	}
	for (int32 Number = 1;; ++Number)
	{
		const FString Candidate = Name + FString::FromInt(Number);
		if (!GetVariableByName(Candidate))
		{
			return Candidate;
		}
	}
}

FString AVornicEventManager::ReplaceNames(const FString& Expression, const TMap<FString, FString>& Renames)
{
	if (Renames.IsEmpty())
	{
		return Expression;
	}
	auto IsNameChar = [](TCHAR C, bool bFirst) {
		return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || C == '_' || (!bFirst && C >= '0' && C <= '9');
	};
	FString Out;
	Out.Reserve(Expression.Len());
	int32 Index = 0;
	while (Index < Expression.Len())
	{
		const TCHAR C = Expression[Index];
		// Quoted texts are kept as they are.
		if (C == '"' || C == '\'')
		{
			const int32 Start = Index++;
			while (Index < Expression.Len() && Expression[Index] != C)
			{
				++Index;
			}
			Index = FMath::Min(Index + 1, Expression.Len());
			Out += Expression.Mid(Start, Index - Start);
			continue;
		}
		if (!IsNameChar(C, true))
		{
			Out.AppendChar(C);
			++Index;
			continue;
		}
		const int32 Start = Index;
		while (Index < Expression.Len() && IsNameChar(Expression[Index], false))
		{
			++Index;
		}
		const FString Word = Expression.Mid(Start, Index - Start);
		const FString* Renamed = nullptr;
		for (const TPair<FString, FString>& Entry : Renames)
		{
			if (Entry.Key.Equals(Word, ESearchCase::IgnoreCase))
			{
				Renamed = &Entry.Value;
				break;
			}
		}
		Out += Renamed ? *Renamed : Word;
	}
	return Out;
}

void AVornicEventManager::AddGroup(const TSharedPtr<FEventResponseSystemGroup>& Group)
{
	if (Group && Group->GroupGUID.IsValid())
	{
		Groups.Add(Group->GroupGUID, Group);
	}
}

TSharedPtr<FEventResponseSystemGroup> AVornicEventManager::GetGroup(const FVornicGUID& Key) const
{
	const TSharedPtr<FEventResponseSystemGroup>* Found = Groups.Find(Key);
	return Found ? *Found : nullptr;
}

void AVornicEventManager::AddResponse(UVornicResponse* Response)
{
	if (IsValid(Response) && Response->ResponseGUID.IsValid())
	{
		Responses.Add(Response->ResponseGUID, Response);
	}
}

UVornicResponse* AVornicEventManager::GetResponse(const FVornicGUID& Key) const
{
	UVornicResponse* const* Found = Responses.Find(Key);
	return Found ? *Found : nullptr;
}

void AVornicEventManager::AddSystem(UVornicEventResponseSystem* System)
{
	if (!IsValid(System))
	{
		return;
	}
	if (System->SystemID.IsValid())
	{
		SystemsByGuid.Add(System->SystemID, System);
	}
	SystemsByGroup.Add(System->GroupID, System);
	EventSystems.Add(System);
	(System->bIsTemplate ? TemplateSystems : PendingSystems).Add(System);
}

UVornicEventResponseSystem* AVornicEventManager::GetSystem(const FVornicGUID& Key) const
{
	UVornicEventResponseSystem* const* Found = SystemsByGuid.Find(Key);
	return Found ? *Found : nullptr;
}

void AVornicEventManager::AddWatchVariable(UVornicWatchVariable* Watcher)
{
	if (IsValid(Watcher) && !WatchVariableMap.Contains(Watcher->VariableGUID))
	{
		WatchVariableMap.Add(Watcher->VariableGUID, Watcher);
		PendingWatchVariables.Add(Watcher);
	}
}

void AVornicEventManager::AddDynamicNode(UVornicDynamicNode* Node)
{
	if (IsValid(Node) && Node->NodeGUID.IsValid())
	{
		DynamicNodes.Add(Node->NodeGUID, Node);
		PendingDynamicNodes.Add(Node);
	}
}

UVornicDynamicNode* AVornicEventManager::GetDynamicNode(const FVornicGUID& Key) const
{
	UVornicDynamicNode* const* Found = DynamicNodes.Find(Key);
	return Found ? *Found : nullptr;
}

void AVornicEventManager::AddDynamicConnection(UVornicDynamicConnection* Connection)
{
	if (!IsValid(Connection) || !Connection->TargetNodeGUID.IsValid() || !Connection->SourceNodeGUID.IsValid())
	{
		return;
	}
	DynamicConnections.Add(Connection);
	PendingDynamicConnections.Add(Connection);
	if (UVornicDynamicNode* Target = GetDynamicNode(Connection->TargetNodeGUID))
	{
		Connection->TargetNode = Target;
		// Port indices come from the document: one that names no input port binds nothing.
		const int32 Index = Connection->TargetInputIndex;
		if (Index >= 0 && Index < Target->InputPorts.Num())
		{
			if (Target->InputConnections.Num() < Target->InputPorts.Num())
			{
				Target->InputConnections.SetNum(Target->InputPorts.Num());
			}
			Target->InputConnections[Index] = Connection;
		}
		else
		{
			UE_LOG(LogTemp, Warning, TEXT("A graph connection names input %d of a node with %d inputs"), Index, Target->InputPorts.Num());
		}
	}
	if (UVornicDynamicNode* Source = GetDynamicNode(Connection->SourceNodeGUID))
	{
		Connection->SourceNode = Source;
	}
}

void AVornicEventManager::SetUpEventResponseSystems()
{
	for (const TWeakObjectPtr<UVornicEventResponseSystem>& System : PendingSystems)
	{
		if (UVornicEventResponseSystem* Live = System.Get())
		{
			Live->Setup(this);
		}
	}
	for (UVornicWatchVariable* Watcher : PendingWatchVariables)
	{
		if (IsValid(Watcher))
		{
			Watcher->Setup();
		}
	}
	PendingWatchVariables.Empty();
	if (GetNetMode() != NM_Client)
	{
		for (const TWeakObjectPtr<UVornicEventResponseSystem>& System : PendingSystems)
		{
			UVornicEventResponseSystem* Live = System.Get();
			if (Live && IsValid(Live->SystemEvent))
			{
				Live->SystemEvent->PostSetup();
				if (Live->bEnabled)
				{
					Live->SystemEvent->SetEnabled(true);
				}
			}
		}
	}
	PendingSystems.Empty();
}

void AVornicEventManager::SetUpTemplateEventResponseSystems()
{
	// Template systems are never set up themselves; the systems their groups clone are.
	SetUpEventResponseSystems();
}

void AVornicEventManager::SetUpDynamicSystems()
{
	auto Usable = [](const UVornicDynamicNode* Node) { return IsValid(Node) && !Node->bHasInvalidInputPort && !Node->bHasInvalidOutputPort; };
	for (UVornicDynamicNode* Node : PendingDynamicNodes)
	{
		if (IsValid(Node))
		{
			Node->PreDynamicityPass();
		}
	}
	for (void (UVornicDynamicNode::*Pass)() : {&UVornicDynamicNode::DynamicityPass, &UVornicDynamicNode::StaticPass,
			 &UVornicDynamicNode::PreLivePass, &UVornicDynamicNode::LivePass})
	{
		for (UVornicDynamicNode* Node : PendingDynamicNodes)
		{
			if (Usable(Node))
			{
				(Node->*Pass)();
			}
		}
	}
	PendingDynamicConnections.Empty();
}

void AVornicEventManager::SetupNodeCollisionForEvents(AVornicTransformNode* Node, TArray<UPrimitiveComponent*>& OutComponents, bool bEnableOverlap)
{
	if (!IsValid(Node) || Node->IsActorBeingDestroyed())
	{
		return;
	}
	TArray<AVornicTransformNode*> Queue{Node};
	for (int32 Index = 0; Index < Queue.Num(); ++Index)
	{
		AVornicTransformNode* Current = Queue[Index];
		if (AVornic3DObjectNode* Object = Cast<AVornic3DObjectNode>(Current))
		{
			if (!Object->Is3DNodeCollisionSetup())
			{
				Object->Setup3DNodeCollision();
			}
			if (UPrimitiveComponent* Collision = Object->GetCollisionComponent())
			{
				OutComponents.Add(Collision);
				if (bEnableOverlap)
				{
					Collision->SetCollisionResponseToChannel(ECC_Pawn, ECR_Overlap);
					if (UPrimitiveComponent* Mesh = Object->GetMeshComponent())
					{
						Mesh->SetCollisionResponseToChannel(ECC_Pawn, ECR_Ignore);
					}
				}
			}
		}
		for (const TWeakObjectPtr<AVornicTransformNode>& Child : Current->GetChildren())
		{
			if (AVornicTransformNode* Live = Child.Get())
			{
				Queue.Add(Live);
			}
		}
	}
}
