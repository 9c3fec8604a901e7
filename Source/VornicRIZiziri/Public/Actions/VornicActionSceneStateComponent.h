// The scene-state action: applies a scene state of its package, by index, by key or by name. An
// empty one serves as a node's placeholder responder. The list action offers scene states to choose.
#pragma once

#include "CoreMinimal.h"
#include "Actions/VornicActionMessageComponents.h"
#include "Data/VornicGUID.h"
#include "VornicActionSceneStateComponent.generated.h"

class AVornicSceneState;
class AVornicViewerGameState;

UCLASS()
class VORNICRIZIZIRI_API UVornicActionSceneStateComponent : public UVornicActionClickComponent
{
	GENERATED_BODY()

public:
	UVornicActionComponent* CreateActionType(UObject* Outer) override { return MakeAction<UVornicActionSceneStateComponent>(Outer); }
	void CopyDataFrom(const UVornicActionComponent* Source, ENetMode NetMode) override;

	void SetByIndex(bool b) { bByIndex = b; }
	void SetIndex(int32 InIndex) { Index = InIndex; }
	void SetName(FString InName) { StateName = MoveTemp(InName); }
	const FString& GetStateName() const { return StateName; }
	void SetGUID(FVornicGUID InGuid) { StateGUID = InGuid; }
	const FVornicGUID& GetGUID() const { return StateGUID; }
	void SetSceneStatePackageID(int32 InPackageID) { SceneStatePackageID = InPackageID; }

	// The scene state the action names: by index, else by key, else by name ignoring case.
	AVornicSceneState* GetSceneState(AVornicViewerGameState* GameState) const;

	bool bByIndex = false;
	int32 Index = -1;
	FString StateName;
	FVornicGUID StateGUID;
	int32 SceneStatePackageID = -1;

protected:
	void Act(const FInteractionPropagationParamaters& Params) override;
};

// Shows a list of scene states; clicking an item applies its scene state.
UCLASS()
class VORNICRIZIZIRI_API UVornicActionSceneStateListComponent : public UVornicActionClickComponent
{
	GENERATED_BODY()

public:
	UVornicActionSceneStateListComponent();

	FInteractionPropagationResponse PropagateBeginInteraction(FInteractionPropagationParamaters Params, TriggerChannel InChannel) override;
	FInteractionPropagationResponse PropagateEndInteraction(FInteractionPropagationParamaters Params, TriggerChannel InChannel) override;
	FInteractionPropagationResponse PropagateBeginOverlap(FInteractionPropagationParamaters Params) override;
	FInteractionPropagationResponse PropagateEndOverlap(FInteractionPropagationParamaters Params) override;

	// Applies the scene state of a listed item; a sender that is no listed item is ignored.
	UFUNCTION()
	void OnItemClicked(UObject* Sender);
	void AddItem(UObject* Item, AVornicSceneState* State);

	// Whether the list is shown.
	bool bOptionsShown = false;

private:
	// Answers like the base, without a node.
	FInteractionPropagationResponse WithoutNode(FInteractionPropagationResponse Response) const;

	TMap<TWeakObjectPtr<UObject>, TWeakObjectPtr<AVornicSceneState>> ItemSceneStates;
};
