/*
 * Fills the classic menu widgets from data that must be set before they are constructed: a sheet
 * takes in its groups, a group its items, and an item shows its name and image. An item's click is
 * passed on through OnObjectClicked with the item itself. The sheet plays its opening animation on
 * construction; its three buttons all play the reverse one, whose end takes the sheet off the
 * screen except in VR. Designer widgets and animations are optional, so each is tested before use.
 */
#include "GUI/Classic/VornicClassicWidgets.h"

#include "Characters/VornicController.h"
#include "Components/Button.h"
#include "Components/Image.h"
#include "Components/ScrollBox.h"
#include "Components/TextBlock.h"
#include "Engine/Texture.h"
#include "UObject/UObjectGlobals.h"

namespace VornicClassicWidgetsLocal
{
	UClass* ItemClass()
	{
		// Looked up again until the layout is found (the content may not be registered yet).
		static UClass* Found = nullptr;
		if (!Found)
		{
			// A miss is expected while the content is not registered, hence no warning.
			Found = LoadClass<UVornicItem>(nullptr, TEXT("/Game/VornicGUI/VornicItemUI.VornicItemUI_C"), nullptr, LOAD_NoWarn);
		}
		return Found;
	}

	void PlayOnce(UUserWidget& Widget, UWidgetAnimation* Animation)
	{
		if (Animation)
		{
			Widget.PlayAnimation(Animation, 0.f, 1, EUMGSequencePlayMode::Forward, 1.f);
		}
	}
}

// Item -------------------------------------------------------------------------------------------

void UVornicItem::NativeConstruct()
{
	Super::NativeConstruct();
	if (ObjectButton)
	{
		// Paired with the removal in NativeDestruct: a widget can be constructed again, and
		// AddDynamic must not meet a binding that is still there.
		ObjectButton->OnClicked.AddDynamic(this, &UVornicItem::ObjectButtonClicked);
	}
	if (Text)
	{
		Text->SetText(FText::FromString(ItemName));
	}
	if (ItemImage)
	{
		ItemImage->SetVisibility(ESlateVisibility::Visible);
		ItemImage->SetBrushResourceObject(Image);
	}
}

void UVornicItem::NativeDestruct()
{
	if (ObjectButton)
	{
		ObjectButton->OnClicked.RemoveDynamic(this, &UVornicItem::ObjectButtonClicked);
	}
	Super::NativeDestruct();
}

void UVornicItem::ObjectButtonClicked()
{
	OnObjectClicked.Broadcast(this);
}

// Item list --------------------------------------------------------------------------------------

UVornicItemList::UVornicItemList()
{
	// Null if the layout cannot be found yet; a list made later looks again.
	ObjectElementClass = VornicClassicWidgetsLocal::ItemClass();
}

void UVornicItemList::NativeConstruct()
{
	Super::NativeConstruct();
	if (NameText)
	{
		NameText->SetText(FText::FromString(ListName));
	}
	if (ObjectsElements)
	{
		for (UVornicItem* Item : items)
		{
			if (Item)
			{
				// AddChild first takes the widget out of its former panel, so constructing the
				// list again does not show an item twice.
				ObjectsElements->AddChild(Item);
			}
		}
	}
}

void UVornicItemList::NativeDestruct()
{
	Super::NativeDestruct();
}

// Options sheet ----------------------------------------------------------------------------------

void UVornicOptions::NativeConstruct()
{
	Super::NativeConstruct();
	if (ShowAllButton)
	{
		ShowAllButton->OnClicked.AddDynamic(this, &UVornicOptions::ShowPlaceAction);
	}
	if (OkButton)
	{
		OkButton->OnClicked.AddDynamic(this, &UVornicOptions::OkButtonAction);
	}
	if (CancelButton)
	{
		CancelButton->OnClicked.AddDynamic(this, &UVornicOptions::CancelButtonAction);
	}
	// Kept in a member because unbinding here and in NativeDestruct has to name the same object
	// and function.
	Del.BindDynamic(this, &UVornicOptions::AnimEnding);
	if (ReverseAnimationForScroll)
	{
		// Once, however often the sheet is constructed.
		UnbindFromAnimationFinished(ReverseAnimationForScroll, Del);
		BindToAnimationFinished(ReverseAnimationForScroll, Del);
	}
	if (GroupsListBox)
	{
		for (UVornicItemList* Group : Groups)
		{
			if (Group)
			{
				GroupsListBox->AddChild(Group);
			}
		}
	}
	// Played last, when the groups are already in the list.
	VornicClassicWidgetsLocal::PlayOnce(*this, AnimationForScroll);
}

void UVornicOptions::NativeDestruct()
{
	Super::NativeDestruct();
	if (ShowAllButton)
	{
		ShowAllButton->OnClicked.RemoveDynamic(this, &UVornicOptions::ShowPlaceAction);
	}
	if (OkButton)
	{
		OkButton->OnClicked.RemoveDynamic(this, &UVornicOptions::OkButtonAction);
	}
	if (CancelButton)
	{
		CancelButton->OnClicked.RemoveDynamic(this, &UVornicOptions::CancelButtonAction);
	}
	if (ReverseAnimationForScroll)
	{
		UnbindFromAnimationFinished(ReverseAnimationForScroll, Del);
	}
}

// Only starts the animation; the sheet stays on screen until AnimEnding is called at its end.
void UVornicOptions::SlideOut()
{
	VornicClassicWidgetsLocal::PlayOnce(*this, ReverseAnimationForScroll);
}

void UVornicOptions::ShowPlaceAction()
{
	SlideOut();
}

void UVornicOptions::OkButtonAction()
{
	SlideOut();
}

void UVornicOptions::CancelButtonAction()
{
	SlideOut();
}

void UVornicOptions::AnimEnding()
{
	// A headset's sheet lives on a panel in the world and stays there.
	const AVornicController* Controller = Cast<AVornicController>(GetOwningPlayer());
	// Without a controller of this class the sheet counts as not being in VR and is removed.
	if (Controller && Controller->GetViewerMode() == ENavigationMode::eVR)
	{
		return;
	}
	RemoveFromParent();
}
