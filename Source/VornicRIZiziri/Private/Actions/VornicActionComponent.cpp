#include "Actions/VornicActionComponent.h"

#include "Net/UnrealNetwork.h"
#include "UObject/UObjectGlobals.h"
#include "SceneNodes/VornicTransformNode.h"

UVornicActionComponent::UVornicActionComponent()
{
}

void UVornicActionComponent::GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const
{
	Super::GetLifetimeReplicatedProps(OutLifetimeProps);
	DOREPLIFETIME(UVornicActionComponent, Channel);
	DOREPLIFETIME(UVornicActionComponent, LoadedActionID);
	DOREPLIFETIME(UVornicActionComponent, ActionPackageID);
}

UVornicActionComponent* UVornicActionComponent::CopyAction(UObject* NewOwner, ENetMode /*NetMode*/)
{
	if (!IsValid(NewOwner))
	{
		return nullptr;
	}
	UVornicActionComponent* Copy = NewObject<UVornicActionComponent>(NewOwner, GetClass());
	Copy->Channel = Channel;
	Copy->ActionPackageID = ActionPackageID;
	Copy->bKeepNodeMovable = bKeepNodeMovable;
	return Copy;
}

AVornicTransformNode* UVornicActionComponent::GetOwnerNode() const
{
	return Cast<AVornicTransformNode>(GetOwner());
}

FInteractionPropagationResponse UVornicActionComponent::HandledBy(const FInteractionPropagationParamaters& Params)
{
	FInteractionPropagationResponse Response;
	Response.bHandled = true;
	Response.RespondingNode = GetOwnerNode();
	Response.Responder = this;
	Response.RespondingParams = Params;
	return Response;
}

FInteractionPropagationResponse UVornicActionComponent::PropagateBeginInteraction(FInteractionPropagationParamaters Params, TriggerChannel /*InChannel*/)
{
	return HandledBy(Params);
}

FInteractionPropagationResponse UVornicActionComponent::PropagateEndInteraction(FInteractionPropagationParamaters Params, TriggerChannel /*InChannel*/)
{
	OnEndAction.Broadcast(this);
	return HandledBy(Params);
}

FInteractionPropagationResponse UVornicActionComponent::PropagateBeginHover(FInteractionPropagationParamaters Params, TriggerChannel /*InChannel*/)
{
	bHighlighted = true;
	return HandledBy(Params);
}

FInteractionPropagationResponse UVornicActionComponent::PropagateEndHover(FInteractionPropagationParamaters Params, TriggerChannel /*InChannel*/)
{
	bHighlighted = false;
	return HandledBy(Params);
}

FInteractionPropagationResponse UVornicActionComponent::PropagateBeginOverlap(FInteractionPropagationParamaters Params)
{
	return HandledBy(Params);
}

FInteractionPropagationResponse UVornicActionComponent::PropagateEndOverlap(FInteractionPropagationParamaters Params)
{
	return HandledBy(Params);
}
