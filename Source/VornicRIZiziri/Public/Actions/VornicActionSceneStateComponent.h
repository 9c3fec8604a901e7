// The scene-state action: applies a scene state of its package, by index, by key or by name. An
// empty one serves as a node's placeholder responder. The list action offers scene states to choose.
#pragma once

#include "CoreMinimal.h"
#include "Actions/VornicActionMessageComponents.h"
#include "Data/VornicGUID.h"
#include "Templates/SubclassOf.h"
#include "VornicActionSceneStateComponent.generated.h"

class AVornicSceneState;
class AVornicViewerGameState;
class UVornicItem;
class UVornicItemList;
class UVornicOptions;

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
	void OnItemClicked(UVornicItem* Sender);
	// Lists the item for the state: its clicks apply the state.
	void AddItem(UVornicItem* Item, AVornicSceneState* State);

	// The widget classes of an item ("/Game/VornicGUI/VornicItemUI"), of a list of items
	// ("/Game/VornicGUI/VornicListUI") and of the options sheet ("/Game/VornicGUI/VornicOptionsUI"),
	// shared by every list action.
	UPROPERTY()
	TSubclassOf<UVornicItem> ObjectElementClass;
	UPROPERTY()
	TSubclassOf<UVornicItemList> ListElementClass;
	UPROPERTY()
	TArray<UVornicItem*> items;
	UPROPERTY()
	TArray<UVornicItemList*> groups;
	TMap<FVornicGUID, TWeakObjectPtr<UVornicItemList>> GroupsByGUID;
	TMap<TWeakObjectPtr<UVornicItem>, TWeakObjectPtr<AVornicSceneState>> ItemSceneStates;
	// The sheet shown at the end of an interaction (none until one is given).
	UPROPERTY()
	UVornicOptions* OptionsWidget = nullptr;
	UPROPERTY()
	TSubclassOf<UVornicOptions> OptionsClass;
	UPROPERTY()
	TArray<FVornicGUID> scenestateindeces;

private:
	// Answers like the base, without a node.
	FInteractionPropagationResponse WithoutNode(FInteractionPropagationResponse Response) const;
};
