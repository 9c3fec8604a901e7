// What a user character holds, as docks and other held-node listeners ask it: the interaction
// handler's grab of the character's interaction ids (0 for a pointer or touch; the headset
// character asks for 3 and 4, the right and the left hand), then the node the user moves in scene
// building.
#include "VornicCharacterGrabbed.h"

#include "Actions/VornicActionComponent.h"
#include "Characters/VornicCommonCharacter.h"
#include "Interaction/VornicInteractionHandler.h"

TArray<FGrabbedInfo> GetGrabbedOf(const UVornicInteractionHandler* InteractionHandler, TArrayView<const int32> Ids)
{
	TArray<FGrabbedInfo> Held;
	if (!InteractionHandler)
	{
		return Held;
	}
	for (const int32 Id : Ids)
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

TArray<FGrabbedInfo> AVornicCommonCharacter::GetGrabbed() const
{
	return GetGrabbedOf(InteractionHandler, {0});
}
