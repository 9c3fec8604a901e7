#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopInspector.h"

#include "Components/Border.h"
#include "Components/Button.h"
#include "Components/HorizontalBox.h"
#include "Components/SizeBox.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"
#include "Components/WidgetSwitcher.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalClickProxy.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalGlyphIcon.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLoc.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"

using FStyle = FVornicNewPortalStyle;

UButton* UVornicNewPortalDesktopInspector::MakeActionButton(UPanelWidget* Parent, const TCHAR* Name, const FName& Glyph, const FString& Label,
	EVornicNewPortalItemAction Action, bool bPrimary)
{
	UButton* Button = NewWidget<UButton>(Name);
	UHorizontalBox* Row = NewWidget<UHorizontalBox>(nullptr);
	const FLinearColor Ink = bPrimary ? FStyle::OnAccent() : FStyle::Text();
	UVornicNewPortalGlyphIcon* Icon = NewIcon(Glyph, 14.f, Ink);
	UTextBlock* Text = NewText(Label, 12.f, Ink, TEXT("Bold"), *(FString(Name) + TEXT("Label")));
	if (!Button || !Row || !Icon || !Text)
	{
		return Button;
	}
	StyleButton(Button, bPrimary ? FStyle::Accent() : FStyle::Surface2(), FStyle::ControlRadius, bPrimary ? FLinearColor::Transparent : FStyle::Border(0.1f),
		bPrimary ? 0.f : 1.f);
	Button->AddChild(Row);
	AddTo(Row, Icon, HAlign_Left, VAlign_Center, FMargin(14.f, 9.f, 8.f, 9.f));
	AddTo(Row, Text, HAlign_Left, VAlign_Center, FMargin(0.f, 9.f, 14.f, 9.f));
	AddTo(Parent, Button, HAlign_Fill, VAlign_Top, FMargin(0.f, 0.f, 0.f, 8.f));
	TWeakObjectPtr<UVornicNewPortalDesktopInspector> WeakThis(this);
	UVornicNewPortalClickProxy::Bind(this, Button, [WeakThis, Action]()
	{
		if (UVornicNewPortalDesktopInspector* Self = WeakThis.Get())
		{
			Self->PressAction(Action);
		}
	});
	return Button;
}

void UVornicNewPortalDesktopInspector::BuildLayout()
{
	UBorder* Root = NewWidget<UBorder>(TEXT("Inspector"));
	UVerticalBox* Column = NewWidget<UVerticalBox>(TEXT("InspectorColumn"));
	Pages = NewWidget<UWidgetSwitcher>(TEXT("InspectorPages"));
	UVerticalBox* Empty = NewWidget<UVerticalBox>(TEXT("InspectorEmpty"));
	UVerticalBox* Details = NewWidget<UVerticalBox>(TEXT("InspectorDetails"));
	if (!Root || !Column || !Pages || !Empty || !Details)
	{
		return;
	}
	WidgetTree->RootWidget = Root;
	Root->SetBrush(FStyle::Plain(FStyle::Surface()));
	Root->SetPadding(FMargin(22.f, 18.f, 22.f, 18.f));
	Root->AddChild(Column);

	UHorizontalBox* Header = NewWidget<UHorizontalBox>(nullptr);
	UButton* Collapse = NewWidget<UButton>(TEXT("InspectorCollapse"));
	AddTo(Header, NewText(VornicNewPortalLoc(TEXT("Details"), TEXT("Details")), 11.f, FStyle::Text5(), TEXT("Bold")), HAlign_Left, VAlign_Center,
		FMargin(0.f), 1.f);
	if (Collapse)
	{
		StyleButton(Collapse, FLinearColor::Transparent, 8.f);
		Collapse->AddChild(NewIcon(TEXT("panel-right-close"), 15.f, FStyle::Text3()));
		Collapse->OnClicked.AddDynamic(this, &UVornicNewPortalDesktopInspector::HandleCollapseClicked);
		AddTo(Header, Collapse, HAlign_Right, VAlign_Center);
	}
	AddTo(Column, Header, HAlign_Fill, VAlign_Top, FMargin(0.f, 0.f, 0.f, 14.f));
	AddTo(Column, Pages, HAlign_Fill, VAlign_Fill, FMargin(0.f), 1.f);

	AddTo(Empty, NewIcon(TEXT("box"), 28.f, FStyle::Text6()), HAlign_Center, VAlign_Top, FMargin(0.f, 80.f, 0.f, 10.f));
	UTextBlock* EmptyText = NewText(VornicNewPortalLoc(TEXT("SelectAModelToSeeItsDetails"), TEXT("Select a model to see its details.")), 12.f,
		FStyle::Text5(), TEXT("Regular"), TEXT("InspectorEmptyText"));
	if (EmptyText)
	{
		EmptyText->SetAutoWrapText(true);
		EmptyText->SetJustification(ETextJustify::Center);
	}
	AddTo(Empty, EmptyText, HAlign_Center, VAlign_Top);
	Pages->AddChild(Empty);
	Pages->AddChild(Details);

	USizeBox* ThumbBox = NewWidget<USizeBox>(nullptr);
	if (ThumbBox)
	{
		ThumbBox->SetHeightOverride(168.f);
		ThumbBox->AddChild(NewRoundedBorder(FStyle::Well(), 14.f, FLinearColor::Transparent, 0.f, FMargin(0.f)));
		AddTo(Details, ThumbBox, HAlign_Fill, VAlign_Top, FMargin(0.f, 0.f, 0.f, 14.f));
	}
	NameText = NewHeading(FString(), 17.f, FStyle::Text(), TEXT("InspectorName"));
	AuthorText = NewText(FString(), 12.f, FStyle::Text3(), TEXT("Regular"), TEXT("InspectorAuthor"));
	MetaText = NewText(FString(), 11.f, FStyle::Text5(), TEXT("Regular"), TEXT("InspectorMeta"));
	DescriptionText = NewText(FString(), 12.f, FStyle::Text3(), TEXT("Regular"), TEXT("InspectorDescription"));
	VersionText = NewText(FString(), 11.f, FStyle::Text5(), TEXT("Bold"), TEXT("InspectorVersion"));
	SharedText = NewText(FString(), 11.f, FStyle::Text5(), TEXT("Regular"), TEXT("InspectorShared"));
	if (NameText)
	{
		NameText->SetAutoWrapText(true);
	}
	if (DescriptionText)
	{
		DescriptionText->SetAutoWrapText(true);
	}
	AddTo(Details, NameText, HAlign_Fill, VAlign_Top, FMargin(0.f, 0.f, 0.f, 4.f));
	AddTo(Details, AuthorText, HAlign_Fill, VAlign_Top, FMargin(0.f, 0.f, 0.f, 2.f));
	AddTo(Details, MetaText, HAlign_Fill, VAlign_Top, FMargin(0.f, 0.f, 0.f, 12.f));
	AddTo(Details, DescriptionText, HAlign_Fill, VAlign_Top, FMargin(0.f, 0.f, 0.f, 10.f));
	AddTo(Details, VersionText, HAlign_Fill, VAlign_Top, FMargin(0.f, 0.f, 0.f, 4.f));
	AddTo(Details, SharedText, HAlign_Fill, VAlign_Top, FMargin(0.f, 0.f, 0.f, 14.f));

	DesktopButton = MakeActionButton(Details, TEXT("InspectorDesktop"), TEXT("monitor"), VornicNewPortalLoc(TEXT("LaunchDesktop"), TEXT("Desktop")),
		EVornicNewPortalItemAction::LaunchDesktop, true);
	VRButton = MakeActionButton(Details, TEXT("InspectorVR"), TEXT("box"), VornicNewPortalLoc(TEXT("LaunchVR"), TEXT("VR")),
		EVornicNewPortalItemAction::LaunchVR, false);
	CollabButton = MakeActionButton(Details, TEXT("InspectorCollab"), TEXT("users-round"), VornicNewPortalLoc(TEXT("Collaborate"), TEXT("Collaborate")),
		EVornicNewPortalItemAction::Collaborate, false);
	UHorizontalBox* Actions = NewWidget<UHorizontalBox>(TEXT("InspectorActions"));
	AddTo(Details, Actions, HAlign_Fill, VAlign_Top, FMargin(0.f, 6.f, 0.f, 0.f));
	struct FRowAction
	{
		const TCHAR* Name;
		const TCHAR* Glyph;
		EVornicNewPortalItemAction Action;
	};
	const FRowAction RowActions[] = {{TEXT("InspectorShare"), TEXT("share-2"), EVornicNewPortalItemAction::Share},
		{TEXT("InspectorEdit"), TEXT("pen-line"), EVornicNewPortalItemAction::Edit},
		{TEXT("InspectorUpload"), TEXT("upload"), EVornicNewPortalItemAction::Upload},
		{TEXT("InspectorSave"), TEXT("save"), EVornicNewPortalItemAction::Export},
		{TEXT("InspectorDelete"), TEXT("trash-2"), EVornicNewPortalItemAction::Delete}};
	for (const FRowAction& Entry : RowActions)
	{
		UButton* Button = NewWidget<UButton>(Entry.Name);
		if (!Button || !Actions)
		{
			continue;
		}
		StyleButton(Button, FStyle::Surface2(), FStyle::ControlRadius, FStyle::Border(0.1f), 1.f);
		Button->AddChild(NewIcon(Entry.Glyph, 14.f, Entry.Action == EVornicNewPortalItemAction::Delete ? FStyle::Red() : FStyle::Text()));
		if (UButtonSlot* Slot = Cast<UButtonSlot>(Button->GetChildAt(0) ? Button->GetChildAt(0)->Slot : nullptr))
		{
			Slot->SetPadding(FMargin(0.f, 9.f));
		}
		AddTo(Actions, Button, HAlign_Fill, VAlign_Center, FMargin(0.f, 0.f, 6.f, 0.f), 1.f);
		OwnerActionButtons.Add(Button);
		const EVornicNewPortalItemAction Action = Entry.Action;
		TWeakObjectPtr<UVornicNewPortalDesktopInspector> WeakThis(this);
		UVornicNewPortalClickProxy::Bind(this, Button, [WeakThis, Action]()
		{
			if (UVornicNewPortalDesktopInspector* Self = WeakThis.Get())
			{
				Self->PressAction(Action);
			}
		});
	}
	ApplyItem();
}

FString UVornicNewPortalDesktopInspector::GetShownName() const
{
	return NameText ? NameText->GetText().ToString() : FString();
}

void UVornicNewPortalDesktopInspector::ApplyItem()
{
	if (!IsLayoutBuilt() || !Pages)
	{
		return;
	}
	Pages->SetActiveWidgetIndex(bHasItem ? 1 : 0);
	bAppliedItem = bHasItem;
	if (!bHasItem)
	{
		return;
	}
	auto Show = [](UTextBlock* Block, const FString& Text)
	{
		if (Block)
		{
			Block->SetText(FText::FromString(Text));
			Block->SetVisibility(Text.IsEmpty() ? ESlateVisibility::Collapsed : ESlateVisibility::HitTestInvisible);
		}
	};
	Show(NameText, Item.Name);
	Show(AuthorText, Item.Author);
	Show(MetaText, Item.Modified.IsEmpty() ? Item.MetaLine : Item.MetaLine + TEXT(" \u00B7 ") + Item.Modified);
	Show(DescriptionText, Item.Description);
	Show(VersionText, Item.VersionNames.IsValidIndex(SelectedVersionIndex) ? Item.VersionNames[SelectedVersionIndex] : FString());
	Show(SharedText, Item.SharedWith.IsEmpty() ? FString()
		: VornicNewPortalLoc(TEXT("SharedWith"), TEXT("Shared with")) + TEXT(" ") + FString::Join(Item.SharedWith, TEXT(", ")));
	// Sharing, editing, uploading, saving and deleting are the owner's.
	for (UButton* Button : OwnerActionButtons)
	{
		if (Button)
		{
			Button->SetIsEnabled(Item.bIsOwned);
		}
	}
	const bool bLaunchable = !Item.IsCatalog();
	for (UButton* Button : {DesktopButton, VRButton, CollabButton})
	{
		if (Button)
		{
			Button->SetVisibility(bLaunchable ? ESlateVisibility::Visible : ESlateVisibility::Collapsed);
			Button->SetIsEnabled(bLaunchEnabled);
		}
	}
}

void UVornicNewPortalDesktopInspector::SetSelectedVersionIndex(int32 Index)
{
	SelectedVersionIndex = FMath::Max(0, Index);
	if (bHasItem)
	{
		ApplyItem();
	}
}

void UVornicNewPortalDesktopInspector::ChooseVersion(int32 Index)
{
	if (!bHasItem)
	{
		return;
	}
	SetSelectedVersionIndex(Index);
	OnVersionSelected.Broadcast(Item, Index);
}

void UVornicNewPortalDesktopInspector::PressAction(EVornicNewPortalItemAction Action)
{
	if (bHasItem)
	{
		// A copy: a handler may replace the held item.
		const FVornicNewPortalItemData Held = Item;
		OnItemAction.Broadcast(Held, Action);
	}
}

void UVornicNewPortalDesktopInspector::HandleCollapseClicked()
{
	OnCollapsePressed.Broadcast();
}

void UVornicNewPortalDesktopInspectorRail::BuildLayout()
{
	UBorder* Root = NewWidget<UBorder>(TEXT("InspectorRail"));
	UVerticalBox* Column = NewWidget<UVerticalBox>(TEXT("InspectorRailColumn"));
	if (!Root || !Column)
	{
		return;
	}
	WidgetTree->RootWidget = Root;
	Root->SetBrush(FStyle::Plain(FStyle::Surface()));
	Root->SetPadding(FMargin(12.f, 18.f, 12.f, 18.f));
	Root->AddChild(Column);
	auto MakeRailButton = [this, Column](const TCHAR* Name, const FName& Glyph, const FLinearColor& Fill, const FLinearColor& Ink) -> UButton*
	{
		UButton* Button = NewWidget<UButton>(Name);
		USizeBox* Box = NewWidget<USizeBox>(nullptr);
		if (!Button || !Box)
		{
			return Button;
		}
		StyleButton(Button, Fill, FStyle::ControlRadius);
		Box->SetWidthOverride(44.f);
		Box->SetHeightOverride(44.f);
		Button->AddChild(Box);
		AddTo(Box, NewIcon(Glyph, 16.f, Ink), HAlign_Center, VAlign_Center);
		AddTo(Column, Button, HAlign_Center, VAlign_Top, FMargin(0.f, 0.f, 0.f, 10.f));
		return Button;
	};
	if (UButton* Expand = MakeRailButton(TEXT("InspectorRailExpand"), TEXT("panel-right-open"), FLinearColor::Transparent, FStyle::Text3()))
	{
		Expand->OnClicked.AddDynamic(this, &UVornicNewPortalDesktopInspectorRail::HandleExpandClicked);
	}
	struct FRailAction
	{
		const TCHAR* Name;
		const TCHAR* Glyph;
		EVornicNewPortalItemAction Action;
	};
	const FRailAction Actions[] = {{TEXT("InspectorRailDesktop"), TEXT("monitor"), EVornicNewPortalItemAction::LaunchDesktop},
		{TEXT("InspectorRailVR"), TEXT("box"), EVornicNewPortalItemAction::LaunchVR},
		{TEXT("InspectorRailCollab"), TEXT("users-round"), EVornicNewPortalItemAction::Collaborate}};
	for (const FRailAction& Entry : Actions)
	{
		const bool bPrimary = Entry.Action == EVornicNewPortalItemAction::LaunchDesktop;
		UButton* Button = MakeRailButton(Entry.Name, Entry.Glyph, bPrimary ? FStyle::Accent() : FStyle::Surface2(), bPrimary ? FStyle::OnAccent() : FStyle::Text());
		if (!Button)
		{
			continue;
		}
		if (Entry.Action == EVornicNewPortalItemAction::Collaborate)
		{
			CollabLaunchButton = Button;
		}
		else
		{
			LaunchButtons.Add(Button);
		}
		const EVornicNewPortalItemAction Action = Entry.Action;
		TWeakObjectPtr<UVornicNewPortalDesktopInspectorRail> WeakThis(this);
		UVornicNewPortalClickProxy::Bind(this, Button, [WeakThis, Action]()
		{
			if (UVornicNewPortalDesktopInspectorRail* Self = WeakThis.Get())
			{
				Self->PressAction(Action);
			}
		});
	}
	ApplyItem();
}

void UVornicNewPortalDesktopInspectorRail::ApplyItem()
{
	if (!IsLayoutBuilt())
	{
		return;
	}
	bAppliedItem = bHasItem;
	const bool bShow = bHasItem && !Item.IsCatalog();
	for (UButton* Button : LaunchButtons)
	{
		if (Button)
		{
			Button->SetVisibility(bShow ? ESlateVisibility::Visible : ESlateVisibility::Collapsed);
			Button->SetIsEnabled(bLaunchEnabled);
		}
	}
	if (CollabLaunchButton)
	{
		CollabLaunchButton->SetVisibility(bShow ? ESlateVisibility::Visible : ESlateVisibility::Collapsed);
		CollabLaunchButton->SetIsEnabled(bLaunchEnabled);
	}
}

void UVornicNewPortalDesktopInspectorRail::PressAction(EVornicNewPortalItemAction Action)
{
	if (bHasItem)
	{
		const FVornicNewPortalItemData Held = Item;
		OnItemAction.Broadcast(Held, Action);
	}
}

void UVornicNewPortalDesktopInspectorRail::HandleExpandClicked()
{
	OnExpandPressed.Broadcast();
}
