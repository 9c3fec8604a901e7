#include "Interaction/VornicInteractionHandler.h"

#include "Actions/VornicActionGrabComponent.h"
#include "Components/PrimitiveComponent.h"
#include "SceneNodes/VornicTransformNode.h"

namespace
{
	UVornicActionGrabComponent* GrabActionOf(const AVornicTransformNode* Node)
	{
		return IsValid(Node) ? Node->FindComponentByClass<UVornicActionGrabComponent>() : nullptr;
	}
}

void UVornicInteractionHandler::SetInteractions(const TArray<int32>& Ids)
{
	for (const int32 Id : Ids)
	{
		Records.Add(Id, FRecord());
	}
}

void UVornicInteractionHandler::RemoveInteractions(const TArray<int32>& Ids)
{
	for (const int32 Id : Ids)
	{
		EndGrab(Id);
		Records.Remove(Id);
	}
}

void UVornicInteractionHandler::SetOverlaps(const TArray<int32>& Ids)
{
	for (const int32 Id : Ids)
	{
		Records.FindOrAdd(Id).Overlapped.Reset();
	}
}

void UVornicInteractionHandler::SetInteractionFlags(int32 Id, int32 Flags)
{
	if (FRecord* Record = Records.Find(Id))
	{
		Record->Flags = Flags;
	}
}

void UVornicInteractionHandler::BeginOverlap(int32 Id, AVornicTransformNode* Node)
{
	FRecord* Record = Records.Find(Id);
	if (Record && IsValid(Node))
	{
		Record->Overlapped.Remove(Node);
		Record->Overlapped.Add(Node);
	}
}

void UVornicInteractionHandler::EndOverlap(int32 Id, AVornicTransformNode* Node)
{
	if (FRecord* Record = Records.Find(Id))
	{
		Record->Overlapped.Remove(Node);
	}
}

void UVornicInteractionHandler::SetPreferredGrabNode(int32 Id, AVornicTransformNode* Node)
{
	if (FRecord* Record = Records.Find(Id))
	{
		Record->Preferred = Node;
	}
}

AVornicTransformNode* UVornicInteractionHandler::GetPreferredGrabNode(int32 Id) const
{
	const FRecord* Record = Records.Find(Id);
	return Record ? Record->Preferred.Get() : nullptr;
}

AVornicTransformNode* UVornicInteractionHandler::GrabCandidate(int32 Id) const
{
	const FRecord* Record = Records.Find(Id);
	if (!Record)
	{
		return nullptr;
	}
	if (AVornicTransformNode* Preferred = Record->Preferred.Get(); IsValid(Preferred))
	{
		return Preferred;
	}
	for (int32 i = Record->Overlapped.Num() - 1; i >= 0; --i)
	{
		if (AVornicTransformNode* Node = Record->Overlapped[i].Get(); IsValid(Node))
		{
			return Node;
		}
	}
	return nullptr;
}

bool UVornicInteractionHandler::IsOverlapping(int32 Id, bool& bOutCanGrab) const
{
	AVornicTransformNode* Node = GrabCandidate(Id);
	if (!Node)
	{
		return false;
	}
	if (UVornicActionGrabComponent* Action = GrabActionOf(Node))
	{
		bOutCanGrab = !Action->IsGrabbingActive();
	}
	return true;
}

IVornicCharacterInterface* UVornicInteractionHandler::GetCharacter() const
{
	return Cast<IVornicCharacterInterface>(GetOwner());
}

bool UVornicInteractionHandler::BeginGrab(int32 Id)
{
	FRecord* Record = Records.Find(Id);
	AVornicTransformNode* Node = GrabCandidate(Id);
	UVornicActionGrabComponent* Action = GrabActionOf(Node);
	IVornicCharacterInterface* Character = GetCharacter();
	if (!Record || !Action || !Action->CanBeGrabbed() || !Character || Record->Grabbed.IsValid())
	{
		return false;
	}
	UPrimitiveComponent* Hand = Character->GetGrabComponent(Id);
	if (!Hand || !Node->GetRootComponent())
	{
		return false;
	}
	FInteractionPropagationParamaters Params;
	Params.Character = Character;
	Params.InteractionID = Id;
	Params.GrabComponent = Hand;
	Params.Node = Node;
	Action->PropagateBeginInteraction(Params, TriggerChannel::Channel0);
	Record->Grabbed = Node;
	return true;
}

void UVornicInteractionHandler::EndGrab(int32 Id)
{
	FRecord* Record = Records.Find(Id);
	AVornicTransformNode* Node = Record ? Record->Grabbed.Get() : nullptr;
	if (!Record)
	{
		return;
	}
	Record->Grabbed.Reset();
	if (!IsValid(Node))
	{
		return;
	}
	if (UVornicActionGrabComponent* Action = GrabActionOf(Node); Action && Action->IsGrabbingActive())
	{
		FInteractionPropagationParamaters Params;
		Params.Character = GetCharacter();
		Params.InteractionID = Id;
		Params.Node = Node;
		if (const USceneComponent* Root = Node->GetRootComponent())
		{
			Params.SetParam(UVornicActionGrabComponent::ClientEndTransformKey, FVariant(Root->GetComponentTransform()));
		}
		Action->PropagateEndInteraction(Params, TriggerChannel::Channel0);
	}
	else if (USceneComponent* Root = Node->GetRootComponent())
	{
		Root->DetachFromComponent(FDetachmentTransformRules::KeepWorldTransform);
	}
}

bool UVornicInteractionHandler::IsGrabbing(int32 Id) const
{
	const FRecord* Record = Records.Find(Id);
	return Record && IsValid(Record->Grabbed.Get());
}

TArray<FGrabbedInfo> UVornicInteractionHandler::GetGrabbed(int32 Id) const
{
	TArray<FGrabbedInfo> Out;
	if (const FRecord* Record = Records.Find(Id); Record && Record->Grabbed.IsValid())
	{
		FGrabbedInfo Info;
		Info.GrabbedNode = Record->Grabbed;
		Out.Add(Info);
	}
	return Out;
}
