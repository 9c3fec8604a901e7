// The in-world dynamic menu of a scene node: a panel above the node, turned towards the viewer,
// built on every machine from the node's "MenuData" attribute. Clicks are decided on the server,
// which runs the item's action, tells the collaboration room and raises the node's item-click events,
// then lets every machine open or close the same rows.
#pragma once

#include "CoreMinimal.h"
#include "GUI/VornicGUIActor.h"
#include "UObject/WeakObjectPtr.h"
#include "VornicDynamicMenuGUIActor.generated.h"

class AVornicController;
class AVornicTransformNode;
class FJsonObject;
class FWidgetPath;
class UPrimitiveComponent;
class UVornicDynamicMenuItem;
class UVornicDynamicMenuRow;
class UVornicDynamicMenuWidget;
class UWidgetComponent;

UCLASS()
class VORNICRIZIZIRI_API AVornicDynamicMenuGUIActor : public AVornicGUIActor
{
	GENERATED_BODY()

public:
	AVornicDynamicMenuGUIActor();

	void GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const override;
	void BeginPlay() override;
	void PostNetInit() override;
	void Tick(float DeltaSeconds) override;
	bool OnGUIHit(const FHitResult& Hit, int32 InteractionID) override;
	void EndGUIHit(int32 InteractionID) override;
	void OnPress(int32 InteractionID) override;
	void OnRelease(int32 InteractionID) override;

	// Binds the menu to its node, places it above the node and builds its rows from the node's menu.
	void SetDynamicMenuOwner(AVornicTransformNode* Node);
	AVornicTransformNode* GetDynamicMenuOwner() const { return DynamicMenuOwner; }

	// Shows or hides the menu on this machine; the multicast does it on every machine.
	void ShowDynamicMenu(bool bShow);
	UFUNCTION(NetMulticast, Reliable)
	void Clients_ShowDynamicMenu(bool bShow);
	bool IsDynamicMenuShown() const { return bDynamicMenuShown; }

	// The one entry of a click. Without authority it goes to the server; with it (while the owner
	// node lives) the action runs, the room is told unless the click is a peer's replay, the node's
	// events are raised and every machine navigates.
	void OnItemClicked(UVornicDynamicMenuItem* Item, AVornicController* Controller, bool bReplayedFromPeer = false);
	void OnItemClicked_FromUI(UVornicDynamicMenuItem* Item);
	// The rows a click opens and closes on this machine.
	void OnItemClicked_Internal(UVornicDynamicMenuItem* Item);
	UFUNCTION(NetMulticast, Reliable)
	void Clients_ClickDynamicMenuItem(AVornicDynamicMenuGUIActor* InDynamicMenu, const FString& ItemID);
	UFUNCTION()
	void SelfDestroy() { Destroy(); }

	// The item of that id (letter case ignored); none for an empty or unknown id.
	UVornicDynamicMenuItem* FindItemByID(const FString& ItemID) const;
	// Files the item under its id (replacing an item of an equal id).
	void AddItem(UVornicDynamicMenuItem* Item);
	UVornicDynamicMenuWidget* GetDynamicMenuWidget();
	UWidgetComponent* GetDynamicMenuWidgetComponent() const { return DynamicMenuWidgetComponent; }
	UVornicDynamicMenuRow* GetRootRow() const { return RootRow; }
	int32 GetNumItems() const { return IDToItemMap.Num(); }

	bool ParseDynamicMenuData();
	void CreateInitialWidgetsFromData();
	void UpdateDynamicMenuWithView();
	void HideWidgetComponent_Internal();
	static bool IsHitOnButton(const FWidgetPath& Path);

	UPROPERTY()
	UClass* RowClass = nullptr;
	UPROPERTY()
	UClass* ItemClass = nullptr;

protected:
	UFUNCTION()
	void OnRep_DynamicMenuOwner();

	UPROPERTY(ReplicatedUsing = OnRep_DynamicMenuOwner)
	AVornicTransformNode* DynamicMenuOwner = nullptr;
	TMap<int32, TWeakObjectPtr<UPrimitiveComponent>> HitComponents;
	UPROPERTY(Transient)
	UVornicDynamicMenuWidget* DynamicMenuWidget = nullptr;
	UPROPERTY()
	UWidgetComponent* DynamicMenuWidgetComponent = nullptr;
	bool bDynamicMenuShown = false;
	TSharedPtr<FJsonObject> MenuJson;
	UPROPERTY()
	UVornicDynamicMenuRow* RootRow = nullptr;
	// Items by lower-cased id.
	TMap<FString, UVornicDynamicMenuItem*> IDToItemMap;
	// The rows were built for the current owner (a late owner builds them once it resolves).
	bool bBuilt = false;
};
