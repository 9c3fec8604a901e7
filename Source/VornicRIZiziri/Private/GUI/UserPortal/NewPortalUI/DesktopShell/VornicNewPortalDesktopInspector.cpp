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
#include "Components/WrapBox.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalGlyphIcon.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalIconButton.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLoc.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalTextButton.h"
#include "GUI/UserPortal/NewPortalUI/Library/VornicNewPortalLibraryVisuals.h"
#include "GUI/Tour/VornicTourAnchors.h"

using FStyle = FVornicNewPortalStyle;

namespace VornicNewPortalInspectorPanel
{
	struct FOwnerAction
	{
		const TCHAR* Name;
		const TCHAR* Glyph;
		const TCHAR* Label;
		EVornicNewPortalIconButtonVariant Look;
		EVornicNewPortalItemAction Action;
		const FName* Anchor;
	};
	const FOwnerAction OwnerActions[] = {
		{TEXT("InspectorShare"), TEXT("share-2"), TEXT("Share"), EVornicNewPortalIconButtonVariant::Outlined, EVornicNewPortalItemAction::Share,
			&VornicTourAnchor::ItemShare},
		{TEXT("InspectorEdit"), TEXT("pen-line"), TEXT("Edit"), EVornicNewPortalIconButtonVariant::Outlined, EVornicNewPortalItemAction::Edit,
			&VornicTourAnchor::ItemEdit},
		{TEXT("InspectorUpload"), TEXT("upload"), TEXT("Upload"), EVornicNewPortalIconButtonVariant::Outlined, EVornicNewPortalItemAction::Upload,
			&VornicTourAnchor::ItemUpload},
		{TEXT("InspectorSave"), TEXT("save"), TEXT("Save"), EVornicNewPortalIconButtonVariant::Outlined, EVornicNewPortalItemAction::Export,
			&VornicTourAnchor::ItemSave},
		{TEXT("InspectorDelete"), TEXT("trash-2"), TEXT("Delete"), EVornicNewPortalIconButtonVariant::Danger, EVornicNewPortalItemAction::Delete,
			&VornicTourAnchor::ItemDelete},
	};
}

UVornicNewPortalTextButton* UVornicNewPortalDesktopInspector::MakeFooterButton(const TCHAR* Name, const FString& Label,
	EVornicNewPortalTextButtonVariant Variant, const FName& Glyph, float GlyphSize, int32 FontSize, float Pad, EVornicNewPortalItemAction Action)
{
	UVornicNewPortalTextButton* Button = CreateWidget<UVornicNewPortalTextButton>(this, UVornicNewPortalTextButton::StaticClass(), Name);
	if (!Button)
	{
		return nullptr;
	}
	Button->Configure(Label, Variant, Glyph, GlyphSize, FontSize, FMargin(0.f, Pad), 0.f, HAlign_Center, NAME_None);
	Button->OnClicked.AddWeakLambda(this, [this, Action]() { PressAction(Action); });
	return Button;
}

UWidget* UVornicNewPortalDesktopInspector::MakeSharedPill(const FString& Name)
{
	UBorder* Pill = NewRoundedBorder(FStyle::Surface2(), 14.f, FStyle::Border(0.1f), 1.f, FMargin(10.f, 5.f, 10.f, 5.f));
	if (Pill)
	{
		Pill->SetContent(NewText(Name, 11.f, FStyle::Text2(), TEXT("Bold")));
	}
	return Pill;
}

UWidget* UVornicNewPortalDesktopInspector::BuildOwnerActions()
{
	UBorder* Holder = NewWidget<UBorder>();
	UHorizontalBox* Row = NewWidget<UHorizontalBox>(TEXT("InspectorActions"));
	Holder->SetBrush(FStyle::Empty());
	Holder->SetPadding(FMargin(0.f));
	Holder->SetContent(Row);
	OwnerActionButtons.Reset();
	for (const VornicNewPortalInspectorPanel::FOwnerAction& Entry : VornicNewPortalInspectorPanel::OwnerActions)
	{
		UVornicNewPortalIconButton* Button = CreateWidget<UVornicNewPortalIconButton>(this, UVornicNewPortalIconButton::StaticClass(), Entry.Name);
		if (!Button)
		{
			continue;
		}
		Button->Configure(Entry.Glyph, Entry.Look, bCompact ? 38.f : 42.f, bCompact ? 16.f : 17.f, VornicNewPortalLoc(Entry.Label, Entry.Label));
		const EVornicNewPortalItemAction Action = Entry.Action;
		Button->OnClicked.AddWeakLambda(this, [this, Action]() { PressAction(Action); });
		FVornicTourAnchors::Register(*Entry.Anchor, Button);
		AddTo(Row, Button, HAlign_Fill, VAlign_Center, FMargin(OwnerActionButtons.IsEmpty() ? 0.f : 7.f, 0.f, 0.f, 0.f), 1.f);
		OwnerActionButtons.Add(Button);
		if (Action == EVornicNewPortalItemAction::Edit)
		{
			EditActionButton = Button;
		}
		else if (Action == EVornicNewPortalItemAction::Upload)
		{
			UploadActionButton = Button;
		}
		else if (Action == EVornicNewPortalItemAction::Export)
		{
			SaveActionButton = Button;
		}
	}
	return Holder;
}

UWidget* UVornicNewPortalDesktopInspector::BuildFooter()
{
	UVerticalBox* Footer = NewWidget<UVerticalBox>(TEXT("InspectorFooter"));
	UVerticalBox* Launch = NewWidget<UVerticalBox>(TEXT("InspectorLaunch"));
	FVornicTourAnchors::Register(VornicTourAnchor::Launch, Launch);
	LaunchFooter = Launch;
	AddTo(Footer, Launch);
	UHorizontalBox* Row = NewWidget<UHorizontalBox>();
	AddTo(Launch, Row);
	const float Glyph = bCompact ? 16.f : 18.f;
	const float Pad = bCompact ? 11.f : 13.f;
	DesktopButton = MakeFooterButton(TEXT("InspectorDesktop"),
		bCompact ? FStyle::PrimaryLaunchLabel() : VornicNewPortalLoc(TEXT("Desktop"), TEXT("Desktop")), EVornicNewPortalTextButtonVariant::Primary,
		bCompact ? FStyle::PrimaryLaunchIcon() : FName(TEXT("monitor")), Glyph, 13, Pad, EVornicNewPortalItemAction::LaunchDesktop);
	VRButton = MakeFooterButton(TEXT("InspectorVR"), bCompact ? FStyle::SecondaryLaunchLabel() : VornicNewPortalLoc(TEXT("VR"), TEXT("VR")),
		EVornicNewPortalTextButtonVariant::VRBlue, bCompact ? FStyle::SecondaryLaunchIcon() : FName(TEXT("rectangle-goggles")), Glyph, 13, Pad,
		EVornicNewPortalItemAction::LaunchVR);
	FVornicTourAnchors::Register(VornicTourAnchor::ItemLaunchPrimary, DesktopButton);
	FVornicTourAnchors::Register(VornicTourAnchor::ItemLaunchSecondary, VRButton);
	AddTo(Row, DesktopButton, HAlign_Fill, VAlign_Fill, FMargin(0.f), 1.f);
	AddTo(Row, VRButton, HAlign_Fill, VAlign_Fill, FMargin(bCompact ? 8.f : 10.f, 0.f, 0.f, 0.f), 1.f);
	if (FStyle::CollaborationEnabled())
	{
		if (bCompact)
		{
			CollabIconButton = CreateWidget<UVornicNewPortalIconButton>(this, UVornicNewPortalIconButton::StaticClass(), TEXT("InspectorCollab"));
			if (CollabIconButton)
			{
				CollabIconButton->IconColorOverride = FStyle::Accent();
				CollabIconButton->OutlineColorOverride = FStyle::Accent();
				CollabIconButton->Configure(TEXT("users-round"), EVornicNewPortalIconButtonVariant::Outlined, 44.f, 19.f,
					VornicNewPortalLoc(TEXT("Collaboration"), TEXT("Collaboration")));
				CollabIconButton->OnClicked.AddWeakLambda(this, [this]() { PressAction(EVornicNewPortalItemAction::Collaborate); });
				FVornicTourAnchors::Register(VornicTourAnchor::ItemCollab, CollabIconButton);
				AddTo(Row, CollabIconButton, HAlign_Left, VAlign_Center, FMargin(8.f, 0.f, 0.f, 0.f));
			}
		}
		else
		{
			CollabButton = MakeFooterButton(TEXT("InspectorCollab"), VornicNewPortalLoc(TEXT("StartCollaboration"), TEXT("Start Collaboration")),
				EVornicNewPortalTextButtonVariant::Outlined, TEXT("users-round"), 18.f, 12, 13.f, EVornicNewPortalItemAction::Collaborate);
			if (CollabButton)
			{
				CollabButton->IconColorOverride = FStyle::Accent();
				CollabButton->OutlineColorOverride = FStyle::Accent();
				FVornicTourAnchors::Register(VornicTourAnchor::ItemCollab, CollabButton);
				AddTo(Launch, CollabButton, HAlign_Fill, VAlign_Fill, FMargin(0.f, 10.f, 0.f, 0.f));
			}
		}
	}
	CatalogFooter = MakeFooterButton(TEXT("InspectorViewContent"), VornicNewPortalLoc(TEXT("ViewContent"), TEXT("View Content")),
		EVornicNewPortalTextButtonVariant::Primary, TEXT("folder"), 18.f, 13, 13.f, EVornicNewPortalItemAction::Open);
	AddTo(Footer, CatalogFooter);
	ApplyLaunchEnabled();
	return Footer;
}

void UVornicNewPortalDesktopInspector::ApplyLaunchEnabled()
{
	for (UWidget* Button : {static_cast<UWidget*>(DesktopButton), static_cast<UWidget*>(VRButton)})
	{
		if (Button)
		{
			Button->SetIsEnabled(bLaunchEnabled);
		}
	}
	for (UWidget* Button : {static_cast<UWidget*>(CollabButton), static_cast<UWidget*>(CollabIconButton)})
	{
		if (Button)
		{
			Button->SetIsEnabled(bLaunchEnabled && FStyle::CollaborationReachable());
		}
	}
}

void UVornicNewPortalDesktopInspector::BuildLayout()
{
	// The landscape shell's panel, whether or not its owner said so.
	bCompact = bCompact || FStyle::IsCompactShell();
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
	FVornicTourAnchors::Register(VornicTourAnchor::ItemPanel, Details);
	Root->SetBrush(FStyle::Plain(FStyle::Surface()));
	Root->SetPadding(FMargin(22.f, 18.f, 22.f, 18.f));
	Root->AddChild(Column);

	UHorizontalBox* Header = NewWidget<UHorizontalBox>(nullptr);
	AddTo(Header, NewText(VornicNewPortalLoc(TEXT("Details"), TEXT("Details")), 11.f, FStyle::Text5(), TEXT("Bold")), HAlign_Left, VAlign_Center,
		FMargin(0.f), 1.f);
	if (UVornicNewPortalIconButton* Collapse =
			CreateWidget<UVornicNewPortalIconButton>(this, UVornicNewPortalIconButton::StaticClass(), TEXT("InspectorCollapse")))
	{
		Collapse->Configure(TEXT("chevron-right"), EVornicNewPortalIconButtonVariant::Outlined, 30.f, 15.f,
			VornicNewPortalLoc(TEXT("CollapsePanel"), TEXT("Collapse panel")));
		Collapse->OnClicked.AddWeakLambda(this, [this]() { OnCollapsePressed.Broadcast(); });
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
	// Who the item is shared with: removable pills for the owner's own shares.
	UVerticalBox* Shared = NewWidget<UVerticalBox>(TEXT("InspectorShared"));
	SharedBox = NewWidget<UWrapBox>(TEXT("InspectorSharedPills"));
	SharedBox->SetInnerSlotPadding(FVector2D(8.f, 8.f));
	AddTo(Shared, NewText(VornicNewPortalLoc(TEXT("SHAREDWITH"), TEXT("SHARED WITH")), 10.f, FStyle::Text6(), TEXT("Bold")), HAlign_Left, VAlign_Top,
		FMargin(0.f, 0.f, 0.f, 11.f));
	AddTo(Shared, SharedBox, HAlign_Fill, VAlign_Top);
	FVornicTourAnchors::Register(VornicTourAnchor::ItemSharedWith, Shared);
	SharedSection = Shared;
	AddTo(Details, Shared, HAlign_Fill, VAlign_Top, FMargin(0.f, 6.f, 0.f, 14.f));

	AddTo(Details, NewHorizontalRule(0.06f), HAlign_Fill, VAlign_Top);
	AddTo(Details, BuildOwnerActions(), HAlign_Fill, VAlign_Top, bCompact ? FMargin(0.f, 10.f) : FMargin(0.f, 12.f));
	AddTo(Details, BuildFooter(), HAlign_Fill, VAlign_Top, FMargin(0.f, bCompact ? 2.f : 4.f, 0.f, 0.f));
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
	if (SharedBox && SharedSection)
	{
		VornicNewPortalLibraryVisuals::FillSharedPills(this, SharedBox, Item, TEXT("InspectorUnshare"),
			[this](const FString& Name, bool) { return MakeSharedPill(Name); },
			[this](const FString& ItemGuid, const FString& Guid, const FString& Name, bool bGroup) { OnUnshareRequested.Broadcast(ItemGuid, Guid, Name, bGroup); });
		SharedSection->SetVisibility(Item.SharedWith.IsEmpty() ? ESlateVisibility::Collapsed : ESlateVisibility::SelfHitTestInvisible);
	}
	// Sharing, editing, uploading, saving and deleting are the owner's; editing a catalog needs
	// catalogs on, uploading a local-only item, and a catalog is not saved.
	for (UWidget* Button : OwnerActionButtons)
	{
		if (Button)
		{
			Button->SetIsEnabled(Item.bIsOwned);
		}
	}
	if (EditActionButton && Item.IsCatalog() && !FStyle::CatalogsEnabled())
	{
		EditActionButton->SetIsEnabled(false);
	}
	if (UploadActionButton && Item.SyncState != EVornicNewPortalSyncState::LocalOnly)
	{
		UploadActionButton->SetIsEnabled(false);
	}
	if (SaveActionButton && Item.IsCatalog())
	{
		SaveActionButton->SetIsEnabled(false);
	}
	if (VRButton)
	{
		VRButton->SetVisibility(FStyle::SecondaryLaunchAvailable(Item.bIs360) ? ESlateVisibility::Visible : ESlateVisibility::Collapsed);
	}
	const ESlateVisibility Collab = FStyle::CollaborationAvailable(Item) ? ESlateVisibility::Visible : ESlateVisibility::Collapsed;
	for (UWidget* Button : {static_cast<UWidget*>(CollabButton), static_cast<UWidget*>(CollabIconButton)})
	{
		if (Button)
		{
			Button->SetVisibility(Collab);
		}
	}
	ApplyLaunchEnabled();
	if (LaunchFooter)
	{
		LaunchFooter->SetVisibility(Item.IsCatalog() ? ESlateVisibility::Collapsed : ESlateVisibility::Visible);
	}
	if (CatalogFooter)
	{
		CatalogFooter->SetVisibility(Item.IsCatalog() ? ESlateVisibility::Visible : ESlateVisibility::Collapsed);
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
	auto MakeRailButton = [this](UVerticalBox* Parent, const TCHAR* Name, const FName& Glyph, EVornicNewPortalIconButtonVariant Look, bool bAccent,
							  float Size, float GlyphSize, const FString& Tooltip, EVornicNewPortalItemAction Action, bool bBottomGap) -> UVornicNewPortalIconButton* {
		UVornicNewPortalIconButton* Button = CreateWidget<UVornicNewPortalIconButton>(this, UVornicNewPortalIconButton::StaticClass(), Name);
		if (!Button)
		{
			return nullptr;
		}
		if (bAccent)
		{
			Button->IconColorOverride = FStyle::Accent();
			Button->OutlineColorOverride = FStyle::Accent();
		}
		Button->Configure(Glyph, Look, Size, GlyphSize, Tooltip);
		Button->OnClicked.AddWeakLambda(this, [this, Action]() { PressAction(Action); });
		AddTo(Parent, Button, HAlign_Center, VAlign_Top, FMargin(0.f, 0.f, 0.f, bBottomGap ? 10.f : 0.f));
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

	if (UVornicNewPortalIconButton* Expand =
			CreateWidget<UVornicNewPortalIconButton>(this, UVornicNewPortalIconButton::StaticClass(), TEXT("InspectorRailExpand")))
	{
		Expand->Configure(TEXT("chevron-left"), EVornicNewPortalIconButtonVariant::Outlined, bCompact ? 38.f : 40.f, bCompact ? 16.f : 18.f,
			VornicNewPortalLoc(TEXT("ExpandDetails"), TEXT("Expand details")));
		Expand->OnClicked.AddWeakLambda(this, [this]() { OnExpandPressed.Broadcast(); });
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
		InfoButton = MakeRailButton(Section, TEXT("InspectorRailInfo"), TEXT("info"), EVornicNewPortalIconButtonVariant::Outlined, false, 38.f, 17.f,
			VornicNewPortalLoc(TEXT("ModelInfo"), TEXT("Model info")), EVornicNewPortalItemAction::Open, true);
	}
	else
	{
		for (const VornicNewPortalInspectorRail::FRailOwnerAction& Entry : VornicNewPortalInspectorRail::OwnerActions)
		{
			const bool bDanger = Entry.Action == EVornicNewPortalItemAction::Delete;
			UWidget* Button = MakeRailButton(Section, Entry.Name, Entry.Glyph,
				bDanger ? EVornicNewPortalIconButtonVariant::Danger : EVornicNewPortalIconButtonVariant::Outlined, false, 40.f, 17.f,
				VornicNewPortalLoc(Entry.Label, Entry.Label), Entry.Action, true);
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
		LaunchButtons.Add(MakeRailButton(Launch, TEXT("InspectorRailDesktop"), bCompact ? FStyle::PrimaryLaunchIcon() : FName(TEXT("monitor")),
			EVornicNewPortalIconButtonVariant::Primary, false, Big, BigGlyph,
			bCompact ? FStyle::PrimaryLaunchLabel() : VornicNewPortalLoc(TEXT("LaunchDesktop"), TEXT("Launch Desktop")), EVornicNewPortalItemAction::LaunchDesktop,
			true));
		SecondaryLaunchButton = MakeRailButton(Launch, TEXT("InspectorRailVR"), bCompact ? FStyle::SecondaryLaunchIcon() : FName(TEXT("rectangle-goggles")),
			EVornicNewPortalIconButtonVariant::VRBlue, false, Big, BigGlyph,
			bCompact ? FStyle::SecondaryLaunchLabel() : VornicNewPortalLoc(TEXT("LaunchVR"), TEXT("Launch VR")), EVornicNewPortalItemAction::LaunchVR, true);
		LaunchButtons.Add(SecondaryLaunchButton);
		if (FStyle::CollaborationEnabled())
		{
			CollabLaunchButton = MakeRailButton(Launch, TEXT("InspectorRailCollab"), TEXT("users-round"), EVornicNewPortalIconButtonVariant::Outlined, true, Big,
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
		MakeRailButton(Catalog, TEXT("InspectorRailViewContent"), TEXT("folder"), EVornicNewPortalIconButtonVariant::Primary, false, Big, BigGlyph,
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
		UWidget* Button = OwnerActionButtons[Index];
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

