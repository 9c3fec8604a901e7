// What a user character holds, as docks and other held-node listeners ask it: the interaction
// handler's grab of each of the character's interaction ids (0 for a pointer or touch, 3 and 4 for
// the right and the left hand), then the node the user moves in scene building.
#include "Actions/VornicActionComponent.h"
#include "Characters/VornicCommonCharacter.h"
#include "Interaction/VornicInteractionHandler.h"

TArray<FGrabbedInfo> AVornicCommonCharacter::GetGrabbed() const
{
	TArray<FGrabbedInfo> Held;
	if (!InteractionHandler)
	{
		return Held;
	}
	for (const int32 Id : {0, 3, 4})
	{
		const FVornicOverlapData* Record = InteractionHandler->GetOverlapData(Id);
		if (!Record || !Record->bIsGrabbing || !Record->HeldNode.IsValid())
		{
			continue;
		}
		const UVornicActionComponent* Action = Record->HeldAction.Get();
		FGrabbedInfo& Info = Held.AddDefaulted_GetRef();
		Info.Node = Record->HeldNode;
		Info.Channel = Action ? Action->GetChannel() : TriggerChannel::Channel0;
	}
	if (InteractionHandler->IsSceneBuildingInteracting())
	{
		if (AVornicTransformNode* Target = InteractionHandler->GetSceneBuildingTarget())
		{
			FGrabbedInfo& Info = Held.AddDefaulted_GetRef();
			Info.Node = Target;
			Info.Channel = TriggerChannel::Channel_Null;
			Info.bSceneBuilding = true;
		}
	}
	return Held;
}
