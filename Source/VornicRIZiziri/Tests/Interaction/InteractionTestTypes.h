// Reflected helpers of the interaction tests: a node action that counts what reaches it and an
// in-world panel that counts its pointer input.
#pragma once

#include "CoreMinimal.h"
#include "Actions/VornicActionComponent.h"
#include "GUI/VornicGUIActor.h"
#include "InteractionTestTypes.generated.h"

UCLASS()
class UCountingAction : public UVornicActionComponent
{
	GENERATED_BODY()

public:
	FInteractionPropagationResponse PropagateBeginInteraction(FInteractionPropagationParamaters Params, TriggerChannel InChannel) override
	{
		++Begins;
		LastBeginHadHit = Params.HitResult.IsSet() && Params.HitResult->bBlockingHit;
		return Super::PropagateBeginInteraction(Params, InChannel);
	}
	FInteractionPropagationResponse PropagateEndInteraction(FInteractionPropagationParamaters Params, TriggerChannel InChannel) override
	{
		++Ends;
		return Super::PropagateEndInteraction(Params, InChannel);
	}
	FInteractionPropagationResponse PropagateBeginHover(FInteractionPropagationParamaters Params, TriggerChannel InChannel) override
	{
		++HoverBegins;
		return Super::PropagateBeginHover(Params, InChannel);
	}
	FInteractionPropagationResponse PropagateEndHover(FInteractionPropagationParamaters Params, TriggerChannel InChannel) override
	{
		++HoverEnds;
		return Super::PropagateEndHover(Params, InChannel);
	}
	FInteractionPropagationResponse PropagateEndOverlap(FInteractionPropagationParamaters Params) override
	{
		++OverlapEnds;
		return Super::PropagateEndOverlap(Params);
	}

	int32 Begins = 0;
	int32 Ends = 0;
	int32 HoverBegins = 0;
	int32 HoverEnds = 0;
	int32 OverlapEnds = 0;
	bool LastBeginHadHit = false;
};

UCLASS()
class ACountingPanel : public AVornicGUIActor
{
	GENERATED_BODY()

public:
	bool OnGUIHit(const FHitResult& Hit, int32 InteractionID) override
	{
		(void)Hit;
		(void)InteractionID;
		++Hits;
		return bAccepts;
	}
	void EndGUIHit(int32 InteractionID) override { (void)InteractionID; ++HitEnds; }
	void OnPress(int32 InteractionID) override { (void)InteractionID; ++Presses; }
	void OnRelease(int32 InteractionID) override { (void)InteractionID; ++Releases; }

	bool bAccepts = true;
	int32 Hits = 0;
	int32 HitEnds = 0;
	int32 Presses = 0;
	int32 Releases = 0;
};
