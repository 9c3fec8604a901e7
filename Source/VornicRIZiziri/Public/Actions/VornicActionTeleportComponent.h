// The teleport action of a camera node: clicking the camera takes the user to its pose, hovering it
// previews its view.
#pragma once

#include "CoreMinimal.h"
#include "Actions/VornicActionComponent.h"
#include "VornicActionTeleportComponent.generated.h"

class AVornicController;

UCLASS()
class VORNICRIZIZIRI_API UVornicActionTeleportComponent : public UVornicActionComponent
{
	GENERATED_BODY()

public:
	UVornicActionTeleportComponent();

	// The camera node finalises it; begin-play does not.
	void BeginPlay() override { UActorComponent::BeginPlay(); }
	FInteractionPropagationResponse PropagateBeginInteraction(FInteractionPropagationParamaters Params, TriggerChannel InChannel) override;
	FInteractionPropagationResponse PropagateEndInteraction(FInteractionPropagationParamaters Params, TriggerChannel InChannel) override;
	FInteractionPropagationResponse PropagateBeginOverlap(FInteractionPropagationParamaters) override { return {}; }
	FInteractionPropagationResponse PropagateEndOverlap(FInteractionPropagationParamaters) override { return {}; }
	FInteractionPropagationResponse PropagateBeginHover(FInteractionPropagationParamaters Params, TriggerChannel InChannel) override;
	UVornicActionComponent* CreateActionType(UObject* Outer) override { return MakeAction<UVornicActionTeleportComponent>(Outer); }

	// Moves the controller's pawn to the camera's teleport pose and fades in from black.
	void Teleport(AVornicController* Controller);
	// Captures the camera's view for the hovering user.
	void ShowPreview(AVornicViewerGameState* GameState);

private:
	void TeleportInteracting(const FInteractionPropagationParamaters& Params);
};
