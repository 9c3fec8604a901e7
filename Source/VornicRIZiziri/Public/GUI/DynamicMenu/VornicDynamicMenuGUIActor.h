// The in-world dynamic menu of a scene node: its rows, their clicks and its shown state on every
// machine.
#pragma once

#include "CoreMinimal.h"
#include "GameFramework/Actor.h"
#include "UObject/Object.h"
#include "UObject/WeakObjectPtr.h"
#include "VornicDynamicMenuGUIActor.generated.h"

class AVornicController;
class AVornicDynamicMenuGUIActor;
class AVornicTransformNode;

// One row of a dynamic menu.
UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicMenuItem : public UObject
{
	GENERATED_BODY()

public:
	UPROPERTY()
	FString ItemID;
	UPROPERTY()
	FString Caption;
};

// Menu, clicked row and the player who clicked it.
DECLARE_MULTICAST_DELEGATE_ThreeParams(FVornicDynamicMenuItemClicked, AVornicDynamicMenuGUIActor*, UVornicDynamicMenuItem*, AVornicController*);

UCLASS()
class VORNICRIZIZIRI_API AVornicDynamicMenuGUIActor : public AActor
{
	GENERATED_BODY()

public:
	AVornicDynamicMenuGUIActor();

	// Binds the menu to its node.
	void SetDynamicMenuOwner(AVornicTransformNode* Node);
	AVornicTransformNode* GetDynamicMenuOwner() const;

	// The row with that id, null when none has it.
	UVornicDynamicMenuItem* FindItemByID(const FString& ItemID) const;
	// A player clicked the row: raises the click events, the owner node's first.
	void OnItemClicked(UVornicDynamicMenuItem* Item, AVornicController* User);
	// Shows or hides the menu on every machine.
	UFUNCTION(NetMulticast, Reliable)
	void Clients_ShowDynamicMenu(bool bShow);
	bool IsDynamicMenuShown() const { return bShown; }

	UPROPERTY()
	TArray<UVornicDynamicMenuItem*> Items;

	// Clicks of this menu's rows.
	FVornicDynamicMenuItemClicked OnDynamicMenuItemClicked;
	// Clicks of every menu's rows.
	static FVornicDynamicMenuItemClicked StaticDynamicMenuItemClicked;

private:
	TWeakObjectPtr<AVornicTransformNode> OwnerNode;
	bool bShown = false;
};
