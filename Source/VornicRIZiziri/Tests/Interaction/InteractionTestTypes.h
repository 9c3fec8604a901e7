// Reflected helpers of the interaction tests: a node action that counts what reaches it, an
// in-world panel that counts its pointer input and a component that notes the active panels when
// its actor ends play.
#pragma once

#include "CoreMinimal.h"
#include "Actions/VornicActionComponent.h"
#include "GUI/VornicGUIActor.h"
#include "Managers/VornicViewerSceneManager.h"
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
		(void)InChannel;
		// Answers as a concrete action does (the base kind hands the press on to its node).
		return HandledBy();
	}
	FInteractionPropagationResponse PropagateEndInteraction(FInteractionPropagationParamaters Params, TriggerChannel InChannel) override
	{
		++Ends;
		(void)Params;
		(void)InChannel;
		OnEndAction.Broadcast(this);
		return HandledBy();
	}
	FInteractionPropagationResponse PropagateBeginHover(FInteractionPropagationParamaters Params, TriggerChannel InChannel) override
	{
		++HoverBegins;
		(void)Params;
		(void)InChannel;
		return HandledBy();
	}
	FInteractionPropagationResponse PropagateEndHover(FInteractionPropagationParamaters Params, TriggerChannel InChannel) override
	{
		++HoverEnds;
		(void)Params;
		(void)InChannel;
		return HandledBy();
	}
	FInteractionPropagationResponse PropagateBeginOverlap(FInteractionPropagationParamaters Params) override
	{
		(void)Params;
		if (OverlapLog)
		{
			OverlapLog->Add(this);
		}
		return HandledBy();
	}
	FInteractionPropagationResponse PropagateEndOverlap(FInteractionPropagationParamaters Params) override
	{
		++OverlapEnds;
		(void)Params;
		return HandledBy();
	}

	int32 Begins = 0;
	int32 Ends = 0;
	int32 HoverBegins = 0;
	int32 HoverEnds = 0;
	int32 OverlapEnds = 0;
	bool LastBeginHadHit = false;
	// Where begun overlaps are noted, in the order they arrive (none when null).
	TArray<UCountingAction*>* OverlapLog = nullptr;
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
	bool ClaimsHit(const FHitResult& Hit) const override { (void)Hit; return bClaims; }

	bool bAccepts = true;
	bool bClaims = true;
	int32 Hits = 0;
	int32 HitEnds = 0;
	int32 Presses = 0;
	int32 Releases = 0;
};

UCLASS()
class UPanelEndPlayWatch : public UActorComponent
{
	GENERATED_BODY()

public:
	void EndPlay(const EEndPlayReason::Type Reason) override
	{
		ActivePanelsSeen = Manager ? Manager->GetActiveGUIActorCount() : -1;
		Super::EndPlay(Reason);
	}

	const UVornicViewerSceneManager* Manager = nullptr;
	int32 ActivePanelsSeen = -1;
};
