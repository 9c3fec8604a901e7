#include "GUI/DynamicMenu/VornicDynamicMenuGUIActor.h"

#include "SceneNodes/VornicTransformNode.h"

FVornicDynamicMenuItemClicked AVornicDynamicMenuGUIActor::StaticDynamicMenuItemClicked;

AVornicDynamicMenuGUIActor::AVornicDynamicMenuGUIActor()
{
	bReplicates = true;
}

void AVornicDynamicMenuGUIActor::SetDynamicMenuOwner(AVornicTransformNode* Node)
{
	OwnerNode = Node;
}

AVornicTransformNode* AVornicDynamicMenuGUIActor::GetDynamicMenuOwner() const
{
	return OwnerNode.Get();
}

UVornicDynamicMenuItem* AVornicDynamicMenuGUIActor::FindItemByID(const FString& ItemID) const
{
	for (UVornicDynamicMenuItem* Item : Items)
	{
		if (IsValid(Item) && Item->ItemID == ItemID)
		{
			return Item;
		}
	}
	return nullptr;
}

void AVornicDynamicMenuGUIActor::OnItemClicked(UVornicDynamicMenuItem* Item, AVornicController* User)
{
	if (AVornicTransformNode* Node = OwnerNode.Get(); IsValid(Node))
	{
		const FString ItemID = IsValid(Item) ? Item->ItemID : FString();
		Node->DynamicMenuItemClicked.Broadcast(Node, ItemID, User);
		AVornicTransformNode::StaticDynamicMenuItemClicked.Broadcast(Node, ItemID, User);
	}
	OnDynamicMenuItemClicked.Broadcast(this, Item, User);
	StaticDynamicMenuItemClicked.Broadcast(this, Item, User);
}

void AVornicDynamicMenuGUIActor::Clients_ShowDynamicMenu_Implementation(bool bShow)
{
	bShown = bShow;
}
