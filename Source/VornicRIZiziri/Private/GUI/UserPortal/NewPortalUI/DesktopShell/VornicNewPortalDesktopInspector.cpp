#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopInspector.h"

#include "Components/Border.h"
#include "Components/Button.h"
#include "Components/HorizontalBox.h"
#include "Components/Spacer.h"
#include "Components/Overlay.h"
#include "Components/Image.h"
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

namespace VornicNewPortalInspectorRail
{
	struct FRailOwnerAction
	{
		const TCHAR* Name;
		const TCHAR* Glyph;
		const TCHAR* Label;
		EVornicNewPortalItemAction Action;
	};
	const FRailOwnerAction OwnerActions[] = {
		{TEXT("InspectorRailShare"), TEXT("share-2"), TEXT("Share"), EVornicNewPortalItemAction::Share},
		{TEXT("InspectorRailEdit"), TEXT("pen-line"), TEXT("Edit"), EVornicNewPortalItemAction::Edit},
		{TEXT("InspectorRailUpload"), TEXT("upload"), TEXT("Upload"), EVornicNewPortalItemAction::Upload},
		{TEXT("InspectorRailSave"), TEXT("save"), TEXT("Save"), EVornicNewPortalItemAction::Export},
		{TEXT("InspectorRailDelete"), TEXT("trash-2"), TEXT("Delete"), EVornicNewPortalItemAction::Delete},
	};
}

void UVornicNewPortalDesktopInspectorRail::BuildLayout()
{
	UBorder* Root = NewWidget<UBorder>(TEXT("InspectorRail"));
	UVerticalBox* Column = NewWidget<UVerticalBox>(TEXT("InspectorRailColumn"));
	UVerticalBox* Section = NewWidget<UVerticalBox>(TEXT("InspectorRailItem"));
	if (!Root || !Column || !Section)
	{
		return;
	}
	WidgetTree->RootWidget = Root;
	// The landscape shell's rail, whether or not its owner said so.
	bCompact = bCompact || FStyle::IsCompactShell();
	Root->SetBrush(FStyle::Plain(FStyle::Surface()));
	Root->SetPadding(FMargin(0.f, 14.f, 0.f, 14.f));
	Root->SetHorizontalAlignment(HAlign_Center);
	Root->AddChild(Column);
	const float Big = bCompact ? 44.f : 46.f;
	const float BigGlyph = bCompact ? 20.f : 21.f;
	TWeakObjectPtr<UVornicNewPortalDesktopInspectorRail> WeakThis(this);
	auto MakeRailButton = [this, WeakThis](UVerticalBox* Parent, const TCHAR* Name, const FName& Glyph, const FLinearColor& Fill, const FLinearColor& Ink,
							  float Size, float GlyphSize, const FString& Tooltip, EVornicNewPortalItemAction Action, bool bBottomGap) -> UButton* {
		UButton* Button = NewWidget<UButton>(Name);
		USizeBox* Box = NewWidget<USizeBox>(nullptr);
		if (!Button || !Box)
		{
			return Button;
		}
		StyleButton(Button, Fill, FStyle::ControlRadius, Fill.A > 0.f ? FLinearColor::Transparent : FStyle::Border(0.14f), Fill.A > 0.f ? 0.f : 1.f);
		Box->SetWidthOverride(Size);
		Box->SetHeightOverride(Size);
		Button->AddChild(Box);
		Button->SetToolTipText(FText::FromString(Tooltip));
		AddTo(Box, NewIcon(Glyph, GlyphSize, Ink), HAlign_Center, VAlign_Center);
		AddTo(Parent, Button, HAlign_Center, VAlign_Top, FMargin(0.f, 0.f, 0.f, bBottomGap ? 10.f : 0.f));
		UVornicNewPortalClickProxy::Bind(this, Button, [WeakThis, Action]() {
			if (UVornicNewPortalDesktopInspectorRail* Self = WeakThis.Get())
			{
				Self->PressAction(Action);
			}
		});
		return Button;
	};
	auto Divider = [this](UVerticalBox* Parent, float Weight) {
		USizeBox* Line = NewWidget<USizeBox>(nullptr);
		if (Line)
		{
			Line->SetWidthOverride(44.f);
			Line->SetHeightOverride(1.f);
			Line->AddChild(NewRoundedBorder(FStyle::Border(Weight), 0.f, FLinearColor::Transparent, 0.f, FMargin(0.f)));
			AddTo(Parent, Line, HAlign_Center, VAlign_Top, FMargin(0.f, 0.f, 0.f, 10.f));
		}
	};

	UButton* Expand = NewWidget<UButton>(TEXT("InspectorRailExpand"));
	USizeBox* ExpandBox = NewWidget<USizeBox>(nullptr);
	if (Expand && ExpandBox)
	{
		StyleButton(Expand, FLinearColor::Transparent, FStyle::ControlRadius, FStyle::Border(0.14f), 1.f);
		ExpandBox->SetWidthOverride(bCompact ? 38.f : 40.f);
		ExpandBox->SetHeightOverride(bCompact ? 38.f : 40.f);
		Expand->AddChild(ExpandBox);
		AddTo(ExpandBox, NewIcon(TEXT("chevron-left"), bCompact ? 16.f : 18.f, FStyle::Text3()), HAlign_Center, VAlign_Center);
		Expand->SetToolTipText(FText::FromString(VornicNewPortalLoc(TEXT("ExpandDetails"), TEXT("Expand details"))));
		Expand->OnClicked.AddDynamic(this, &UVornicNewPortalDesktopInspectorRail::HandleExpandClicked);
		AddTo(Column, Expand, HAlign_Center, VAlign_Top, FMargin(0.f, 0.f, 0.f, 10.f));
	}
	ItemSection = Section;
	AddTo(Column, Section, HAlign_Center, VAlign_Fill, FMargin(0.f), 1.f);

	USizeBox* ThumbBox = NewWidget<USizeBox>(TEXT("InspectorRailThumb"));
	UBorder* ThumbFrame = NewRoundedBorder(FStyle::CardInset(), 12.f, FLinearColor::Transparent, 0.f, FMargin(0.f));
	UOverlay* ThumbLayers = NewWidget<UOverlay>(nullptr);
	if (ThumbBox && ThumbFrame && ThumbLayers)
	{
		ThumbBox->SetWidthOverride(bCompact ? 44.f : 46.f);
		ThumbBox->SetHeightOverride(bCompact ? 44.f : 46.f);
		ThumbBox->AddChild(ThumbFrame);
		ThumbFrame->SetContent(ThumbLayers);
		MiniThumb = NewWidget<UImage>(TEXT("InspectorRailThumbImage"));
		if (MiniThumb)
		{
			MiniThumb->SetVisibility(ESlateVisibility::Collapsed);
			AddTo(ThumbLayers, MiniThumb, HAlign_Fill, VAlign_Fill);
		}
		MiniThumbPlaceholder = NewIcon(TEXT("box"), 18.f, FLinearColor(1.f, 1.f, 1.f, 0.55f), TEXT("InspectorRailThumbPlaceholder"));
		AddTo(ThumbLayers, MiniThumbPlaceholder, HAlign_Center, VAlign_Center);
		AddTo(Section, ThumbBox, HAlign_Center, VAlign_Top, FMargin(0.f, 0.f, 0.f, 10.f));
	}
	Divider(Section, 0.08f);
	if (bCompact)
	{
		InfoButton = MakeRailButton(Section, TEXT("InspectorRailInfo"), TEXT("info"), FLinearColor::Transparent, FStyle::Text2(), 38.f, 17.f,
			VornicNewPortalLoc(TEXT("ModelInfo"), TEXT("Model info")), EVornicNewPortalItemAction::Open, true);
	}
	else
	{
		for (const VornicNewPortalInspectorRail::FRailOwnerAction& Entry : VornicNewPortalInspectorRail::OwnerActions)
		{
			const bool bDanger = Entry.Action == EVornicNewPortalItemAction::Delete;
			UButton* Button = MakeRailButton(Section, Entry.Name, Entry.Glyph, bDanger ? FStyle::RedA(0.10f) : FLinearColor::Transparent,
				bDanger ? FStyle::Red() : FStyle::Text2(), 40.f, 17.f, VornicNewPortalLoc(Entry.Label, Entry.Label), Entry.Action, true);
			OwnerActionButtons.Add(Button);
		}
	}
	AddTo(Section, NewWidget<USpacer>(nullptr), HAlign_Center, VAlign_Fill, FMargin(0.f), 1.f);
	Divider(Section, 0.12f);

	UVerticalBox* Launch = NewWidget<UVerticalBox>(TEXT("InspectorRailLaunch"));
	if (Launch)
	{
		LaunchSection = Launch;
		AddTo(Section, Launch, HAlign_Center, VAlign_Top);
		LaunchButtons.Add(MakeRailButton(Launch, TEXT("InspectorRailDesktop"), TEXT("monitor"), FStyle::Accent(), FStyle::OnAccent(), Big, BigGlyph,
			bCompact ? FStyle::PrimaryLaunchLabel() : VornicNewPortalLoc(TEXT("LaunchDesktop"), TEXT("Launch Desktop")), EVornicNewPortalItemAction::LaunchDesktop,
			true));
		SecondaryLaunchButton = MakeRailButton(Launch, TEXT("InspectorRailVR"), TEXT("rectangle-goggles"), FStyle::Blue(), FStyle::OnAccent(), Big,
			BigGlyph, VornicNewPortalLoc(TEXT("LaunchVR"), TEXT("Launch VR")), EVornicNewPortalItemAction::LaunchVR, true);
		LaunchButtons.Add(SecondaryLaunchButton);
		if (FStyle::CollaborationEnabled())
		{
			CollabLaunchButton = MakeRailButton(Launch, TEXT("InspectorRailCollab"), TEXT("users-round"), FLinearColor::Transparent, FStyle::Accent(), Big,
				BigGlyph, bCompact ? VornicNewPortalLoc(TEXT("Collaboration"), TEXT("Collaboration"))
								   : VornicNewPortalLoc(TEXT("StartCollaboration"), TEXT("Start Collaboration")),
				EVornicNewPortalItemAction::Collaborate, false);
			LaunchButtons.Add(CollabLaunchButton);
		}
	}
	UVerticalBox* Catalog = NewWidget<UVerticalBox>(TEXT("InspectorRailCatalog"));
	if (Catalog)
	{
		CatalogSection = Catalog;
		MakeRailButton(Catalog, TEXT("InspectorRailViewContent"), TEXT("folder"), FStyle::Accent(), FStyle::OnAccent(), Big, BigGlyph,
			VornicNewPortalLoc(TEXT("ViewContentNP"), TEXT("View content")), EVornicNewPortalItemAction::Open, false);
		AddTo(Section, Catalog, HAlign_Center, VAlign_Top);
	}
	ApplyItem();
}

void UVornicNewPortalDesktopInspectorRail::ApplyItem()
{
	if (!IsLayoutBuilt() || !ItemSection)
	{
		return;
	}
	bAppliedItem = bHasItem;
	ItemSection->SetVisibility(bHasItem ? ESlateVisibility::SelfHitTestInvisible : ESlateVisibility::Collapsed);
	if (!bHasItem)
	{
		return;
	}
	const bool bCatalog = Item.IsCatalog();
	if (SecondaryLaunchButton)
	{
		SecondaryLaunchButton->SetVisibility(FStyle::SecondaryLaunchAvailable(Item.bIs360) ? ESlateVisibility::Visible : ESlateVisibility::Collapsed);
	}
	if (CollabLaunchButton)
	{
		CollabLaunchButton->SetVisibility(FStyle::CollaborationAvailable(Item) ? ESlateVisibility::Visible : ESlateVisibility::Collapsed);
	}
	for (int32 Index = 0; Index < OwnerActionButtons.Num() && Index < int32(UE_ARRAY_COUNT(VornicNewPortalInspectorRail::OwnerActions)); ++Index)
	{
		UButton* Button = OwnerActionButtons[Index];
		if (!Button)
		{
			continue;
		}
		bool bEnabled = Item.bIsOwned;
		switch (VornicNewPortalInspectorRail::OwnerActions[Index].Action)
		{
		case EVornicNewPortalItemAction::Edit:
			bEnabled = bEnabled && !(bCatalog && !FStyle::CatalogsEnabled());
			break;
		case EVornicNewPortalItemAction::Upload:
			bEnabled = bEnabled && Item.SyncState == EVornicNewPortalSyncState::LocalOnly;
			break;
		case EVornicNewPortalItemAction::Export:
			bEnabled = bEnabled && !bCatalog;
			break;
		default:
			break;
		}
		Button->SetIsEnabled(bEnabled);
	}
	if (MiniThumb && MiniThumbPlaceholder)
	{
		if (Item.Thumbnail)
		{
			MiniThumb->SetBrush(FStyle::RoundedImage(Item.Thumbnail, FVector4(11.f, 11.f, 11.f, 11.f)));
		}
		MiniThumb->SetVisibility(Item.Thumbnail ? ESlateVisibility::HitTestInvisible : ESlateVisibility::Collapsed);
		MiniThumbPlaceholder->SetVisibility(Item.Thumbnail ? ESlateVisibility::Collapsed : ESlateVisibility::HitTestInvisible);
	}
	for (UWidget* Widget : {InfoButton, LaunchSection})
	{
		if (Widget)
		{
			Widget->SetVisibility(bCatalog ? ESlateVisibility::Collapsed : ESlateVisibility::SelfHitTestInvisible);
		}
	}
	if (CatalogSection)
	{
		CatalogSection->SetVisibility(bCatalog ? ESlateVisibility::SelfHitTestInvisible : ESlateVisibility::Collapsed);
	}
}

bool UVornicNewPortalDesktopInspectorRail::IsOwnerActionEnabled(EVornicNewPortalItemAction Action) const
{
	for (int32 Index = 0; Index < OwnerActionButtons.Num() && Index < int32(UE_ARRAY_COUNT(VornicNewPortalInspectorRail::OwnerActions)); ++Index)
	{
		if (VornicNewPortalInspectorRail::OwnerActions[Index].Action == Action)
		{
			return OwnerActionButtons[Index] && OwnerActionButtons[Index]->GetIsEnabled();
		}
	}
	return false;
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
