/*
 * Builds the portal's desktop toolbar in a normal or a compact layout and turns clicks, typed text
 * and menu picks into broadcasts that other code can bind to. Setters store the title, count, sort
 * order, grouping and view mode and then refresh whichever widgets exist, so the same calls work
 * in both layouts. In the normal layout, each tick compares measured widths with thresholds to
 * move the title onto its own line and to shrink the controls in stages. The sort and search
 * popups are built when their anchors ask for content, so they show the state held at that moment.
 * User picks go through the Apply and Handle methods, which store the value first and then
 * broadcast it.
 */
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopToolbar.h"

#include "Components/Border.h"
#include "Components/Button.h"
#include "Components/ButtonSlot.h"
#include "Components/EditableTextBox.h"
#include "Components/HorizontalBox.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalMenuAnchor.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalMenuHost.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalTextButton.h"
#include "Components/Overlay.h"
#include "Components/OverlaySlot.h"
#include "Components/ScrollBox.h"
#include "Components/SizeBox.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"
#include "Fonts/FontMeasure.h"
#include "Framework/Application/SlateApplication.h"
#include "GUI/Tour/VornicTourAnchors.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalGlyphIcon.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalIconButton.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLoc.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"
#include "Rendering/SlateRenderer.h"

namespace VornicNewPortalToolbarImpl
{
	using FStyle = FVornicNewPortalStyle;
}

// Maps a sort order to its display text. Order 0 has no case of its own and takes the default
// branch, as does any number outside 1 to 5. A higher MaxSortOrder therefore needs a new case
// here, or the extra order would also read as the A–Z title sort.
FString UVornicNewPortalDesktopToolbar::SortLabel(int32 Order)
{
	switch (Order)
	{
	case 1:
		return VornicNewPortalLoc(TEXT("SortTitleZToA"), TEXT("Title: Z\u2013A"));
	case 2:
		return VornicNewPortalLoc(TEXT("SortDateOldest"), TEXT("Date: Oldest"));
	case 3:
		return VornicNewPortalLoc(TEXT("SortDateNewest"), TEXT("Date: Newest"));
	case 4:
		return VornicNewPortalLoc(TEXT("SortPublisherAToZ"), TEXT("Publisher: A\u2013Z"));
	case 5:
		return VornicNewPortalLoc(TEXT("SortPublisherZToA"), TEXT("Publisher: Z\u2013A"));
	default:
		return VornicNewPortalLoc(TEXT("SortTitleAToZ"), TEXT("Title: A\u2013Z"));
	}
}

// Collects one label for each order from 0 to MaxSortOrder inclusive. RelabelSortButton passes the
// whole list to the button, so the reserved width does not depend on which order is current.
TArray<FString> UVornicNewPortalDesktopToolbar::AllSortLabels()
{
	TArray<FString> Labels;
	for (int32 Order = 0; Order <= VornicNewPortalSort::MaxSortOrder; ++Order)
	{
		Labels.Add(SortLabel(Order));
	}
	return Labels;
}

// Works like SortLabel: grouping 0 and any unknown value fall through to the mixed label, so the
// result is never empty because of an unexpected number.
FString UVornicNewPortalDesktopToolbar::GroupingLabel(int32 InGrouping)
{
	switch (InGrouping)
	{
	case 1:
		return VornicNewPortalLoc(TEXT("GroupingCatalogsFirst"), TEXT("Catalogs first"));
	case 2:
		return VornicNewPortalLoc(TEXT("GroupingModelsFirst"), TEXT("Models first"));
	default:
		return VornicNewPortalLoc(TEXT("GroupingMixed"), TEXT("Mixed"));
	}
}

// bCompactLayout must hold its final value before this runs, because it decides which widgets get
// created. Later methods test the same flag again to choose their behaviour, so flipping it after
// the build would leave them out of step with the widgets on screen.
void UVornicNewPortalDesktopToolbar::BuildLayout()
{
	if (bCompactLayout)
	{
		BuildCompact();
	}
	else
	{
		BuildNormal();
	}
}

// Shared by the inline field and the popup field so that both have the same hint and style source.
// It binds no change handler: each caller does that itself, which lets the popup put back its text
// before listening.
UEditableTextBox* UVornicNewPortalDesktopToolbar::MakeSearchField(float FontSize, const TCHAR* Name)
{
	UEditableTextBox* Field = NewWidget<UEditableTextBox>(Name);
	if (Field)
	{
		Field->SetHintText(FText::FromString(VornicNewPortalLoc(TEXT("SearchModels"), TEXT("Search models"))));
		Field->SetWidgetStyle(FVornicNewPortalStyle::SearchFieldStyle(FontSize));
	}
	return Field;
}

// Creates the full row: title block, search field, sort dropdown, view toggle, divider and action
// buttons. The title widgets and containers are required, while each later control is checked on
// its own and left out if its creation failed. Title and CountLabel are read from the stored
// values, so text set before the build still appears.
void UVornicNewPortalDesktopToolbar::BuildNormal()
{
	using namespace VornicNewPortalToolbarImpl;
	UVerticalBox* Root = NewWidget<UVerticalBox>(TEXT("LibraryToolbar"));
	TitleHostTop = NewWidget<UVerticalBox>(TEXT("ToolbarTitleHostTop"));
	UHorizontalBox* Row = NewWidget<UHorizontalBox>(TEXT("ToolbarRow"));
	TitleHostInline = NewWidget<UHorizontalBox>(TEXT("ToolbarTitleHostInline"));
	TitleBox = NewWidget<UVerticalBox>(TEXT("ToolbarTitleBox"));
	TitleText = ClipWithEllipsis(NewHeading(Title, 22.f, FStyle::Text(), TEXT("ToolbarTitle")));
	BreadcrumbBox = NewWidget<UHorizontalBox>(TEXT("ToolbarBreadcrumb"));
	CountText = NewText(CountLabel, 12.f, FStyle::Text7(), TEXT("Regular"), TEXT("ToolbarCount"));
	// This check comes before the root is assigned, so if one of these widgets is missing the tree
	// gets no root from this method instead of a half-filled one.
	if (!Root || !TitleHostTop || !Row || !TitleHostInline || !TitleBox || !TitleText || !BreadcrumbBox || !CountText)
	{
		return;
	}
	WidgetTree->RootWidget = Root;
	// The top host starts collapsed, so its 10 unit bottom margin takes no space until
	// SetTitleStacked moves the title into it.
	TitleHostTop->SetVisibility(ESlateVisibility::Collapsed);
	AddTo(Root, TitleHostTop, HAlign_Fill, VAlign_Fill, FMargin(0.f, 0.f, 0.f, 10.f));
	AddTo(Root, Row);

	BreadcrumbBox->SetVisibility(ESlateVisibility::Collapsed);
	AddTo(TitleBox, TitleText);
	AddTo(TitleBox, BreadcrumbBox, HAlign_Left);
	AddTo(TitleBox, CountText, HAlign_Fill, VAlign_Fill, FMargin(0.f, 3.f, 0.f, 0.f));
	AddTo(TitleHostInline, TitleBox, HAlign_Fill, VAlign_Center, FMargin(0.f), 1.f);
	// The inline host stays in the row even after the title has moved out of it. NativeTick keeps
	// measuring its width to decide when the title fits there again.
	AddTo(Row, TitleHostInline, HAlign_Fill, VAlign_Center, FMargin(0.f), 1.f);

	// The inline search field.
	SearchFrameSize = NewWidget<USizeBox>(TEXT("ToolbarSearchFrame"));
	UBorder* SearchFrame = NewPaddedRoundedBorder(FStyle::Surface2(), 11.f, FStyle::Border(0.06f), 1.f, FMargin(14.f, 0.f, 14.f, 0.f));
	UHorizontalBox* SearchRow = NewWidget<UHorizontalBox>();
	SearchBox = MakeSearchField(12.f, TEXT("ToolbarSearchField"));
	if (SearchFrameSize && SearchFrame && SearchRow && SearchBox)
	{
		SearchFrameSize->SetWidthOverride(250.f);
		SearchFrameSize->SetHeightOverride(42.f);
		// The compact layout registers its search toggle under this same anchor, so a tour step
		// aimed at search finds a target in either layout.
		FVornicTourAnchors::Register(VornicTourAnchor::Search, SearchFrameSize);
		SearchFrameSize->AddChild(SearchFrame);
		SearchFrame->SetVerticalAlignment(VAlign_Center);
		SearchFrame->AddChild(SearchRow);
		AddTo(SearchRow, NewIcon(TEXT("search"), 17.f, FStyle::Text7()), HAlign_Left, VAlign_Center, FMargin(0.f, 0.f, 9.f, 0.f));
		AddTo(SearchRow, SearchBox, HAlign_Fill, VAlign_Center, FMargin(0.f), 1.f);
		SearchBox->OnTextChanged.AddDynamic(this, &UVornicNewPortalDesktopToolbar::HandleSearchTextChanged);
		AddTo(Row, SearchFrameSize, HAlign_Fill, VAlign_Center, FMargin(16.f, 0.f, 0.f, 0.f));
	}

	// The sort button inside the dropdown's anchor.
	SortMenuAnchor = NewWidget<UVornicNewPortalMenuAnchor>(TEXT("ToolbarSortAnchor"));
	SortButton = CreateWidget<UVornicNewPortalTextButton>(this, UVornicNewPortalTextButton::StaticClass(), TEXT("ToolbarSort"));
	if (SortMenuAnchor && SortButton)
	{
		SortButton->Configure(SortLabel(SortOrder), EVornicNewPortalTextButtonVariant::Outlined, TEXT("list-filter"), 15.f, 12,
			FMargin(14.f, 0.f, 14.f, 0.f), 42.f, HAlign_Center, TEXT("chevron-down"));
		SortMenuAnchor->SetPlacement(MenuPlacement_ComboBox);
		// The handler is bound by its name as text, so HandleGetSortMenu must stay a reflected
		// function with exactly this name. Renaming it without changing the string still compiles
		// but breaks the binding.
		SortMenuAnchor->OnGetMenuContentEvent.BindUFunction(this, TEXT("HandleGetSortMenu"));
		SortMenuAnchor->AddChild(SortButton);
		FVornicTourAnchors::Register(VornicTourAnchor::Sort, SortButton);
		// The click handler holds the anchor weakly, so it does not keep the anchor alive and does
		// nothing once the anchor is gone.
		TWeakObjectPtr<UVornicNewPortalMenuAnchor> WeakAnchor(SortMenuAnchor);
		SortButton->OnClicked.AddWeakLambda(this, [WeakAnchor]()
		{
			if (UVornicNewPortalMenuAnchor* Anchor = WeakAnchor.Get())
			{
				Anchor->ToggleOpen(true);
			}
		});
		AddTo(Row, SortMenuAnchor, HAlign_Fill, VAlign_Center, FMargin(9.f, 0.f, 0.f, 0.f));
		// Configure has already set the label, but this call also reserves the width of the
		// longest label, so the row does not shift when another order is picked.
		RelabelSortButton();
	}

	if (UWidget* Toggle = BuildViewToggle())
	{
		AddTo(Row, Toggle, HAlign_Fill, VAlign_Center, FMargin(9.f, 0.f, 0.f, 0.f));
	}
	AddTo(Row, NewDivider(1.f, 30.f, 0.07f), HAlign_Fill, VAlign_Center, FMargin(16.f, 0.f, 16.f, 0.f));

	// Gives the three square icon actions one creation path with the same outlined variant. It
	// returns null when creation fails, so each caller checks the result before registering,
	// binding or adding the button.
	auto MakeIconAction = [this](const TCHAR* Name, const FName& Glyph, float Size, float GlyphSize, const FString& Tip) -> UVornicNewPortalIconButton*
	{
		UVornicNewPortalIconButton* Button = CreateWidget<UVornicNewPortalIconButton>(this, UVornicNewPortalIconButton::StaticClass(), Name);
		if (Button)
		{
			Button->Configure(Glyph, EVornicNewPortalIconButtonVariant::Outlined, Size, GlyphSize, Tip);
		}
		return Button;
	};
	LaunchUrlButton = MakeIconAction(TEXT("ToolbarLaunchUrl"), TEXT("link"), 42.f, 19.f, VornicNewPortalLoc(TEXT("LaunchURL"), TEXT("Launch URL")));
	if (LaunchUrlButton)
	{
		FVornicTourAnchors::Register(VornicTourAnchor::LaunchLink, LaunchUrlButton);
		LaunchUrlButton->OnClicked.AddWeakLambda(this, [this]() { OnLaunchLinkClicked.Broadcast(); });
		AddTo(Row, LaunchUrlButton, HAlign_Fill, VAlign_Center);
	}
	ConnectButton = MakeIconAction(TEXT("ToolbarConnect"), TEXT("monitor"), 42.f, 19.f,
		VornicNewPortalLoc(TEXT("ConnectToComputer"), TEXT("Connect to Computer")));
	if (ConnectButton)
	{
		ConnectButton->OnClicked.AddWeakLambda(this, [this]() { OnConnectClicked.Broadcast(); });
		AddTo(Row, ConnectButton, HAlign_Fill, VAlign_Center, FMargin(9.f, 0.f, 0.f, 0.f));
	}
	// With catalogs disabled NewCatalogButton is not created here, which is why SetAddEnabled
	// tests it separately from the add button.
	if (FStyle::CatalogsEnabled())
	{
		NewCatalogButton = MakeIconAction(TEXT("ToolbarNewCatalog"), TEXT("folder-plus"), 42.f, 20.f, VornicNewPortalLoc(TEXT("NewCatalog"), TEXT("New catalog")));
		if (NewCatalogButton)
		{
			NewCatalogButton->OnClicked.AddWeakLambda(this, [this]() { OnNewCatalogClicked.Broadcast(); });
			AddTo(Row, NewCatalogButton, HAlign_Fill, VAlign_Center, FMargin(9.f, 0.f, 0.f, 0.f));
		}
	}
	AddModelButton = CreateWidget<UVornicNewPortalTextButton>(this, UVornicNewPortalTextButton::StaticClass(), TEXT("ToolbarAddModel"));
	if (AddModelButton)
	{
		AddModelButton->Configure(VornicNewPortalLoc(TEXT("AddAModel"), TEXT("Add Model")), EVornicNewPortalTextButtonVariant::Primary, TEXT("plus"), 18.f, 13,
			FMargin(20.f, 0.f, 20.f, 0.f), 42.f, HAlign_Center, NAME_None);
		FVornicTourAnchors::Register(VornicTourAnchor::AddModel, AddModelButton);
		AddModelButton->OnClicked.AddWeakLambda(this, [this]() { OnAddModelClicked.Broadcast(); });
		AddTo(Row, AddModelButton, HAlign_Fill, VAlign_Center, FMargin(9.f, 0.f, 0.f, 0.f));
	}
}

// Builds the short row: a search toggle, the view toggle, and the launch and connect buttons. It
// creates no title, count, sort button or add button, so the setters for those must accept null
// widgets. Sorting and grouping are reached through the search popup instead.
void UVornicNewPortalDesktopToolbar::BuildCompact()
{
	UHorizontalBox* Row = NewWidget<UHorizontalBox>(TEXT("LibraryToolbar"));
	if (!Row)
	{
		return;
	}
	WidgetTree->RootWidget = Row;
	SearchMenuAnchor = NewWidget<UVornicNewPortalMenuAnchor>(TEXT("ToolbarSearchAnchor"));
	SearchToggleButton = CreateWidget<UVornicNewPortalIconButton>(this, UVornicNewPortalIconButton::StaticClass(), TEXT("ToolbarSearchToggle"));
	if (SearchMenuAnchor && SearchToggleButton)
	{
		SearchToggleButton->Configure(TEXT("search"), EVornicNewPortalIconButtonVariant::Outlined, 36.f, 17.f, VornicNewPortalLoc(TEXT("Search"), TEXT("Search")));
		FVornicTourAnchors::Register(VornicTourAnchor::Search, SearchToggleButton);
		SearchMenuAnchor->SetPlacement(MenuPlacement_BelowRightAnchor);
		// Bound by name, as with the sort menu, so the string must match the method. The popup is
		// where the compact layout creates its search field; until it has been built once,
		// SearchBox is not set by this layout.
		SearchMenuAnchor->OnGetMenuContentEvent.BindUFunction(this, TEXT("HandleGetSearchMenu"));
		SearchMenuAnchor->OnMenuOpenChanged.AddDynamic(this, &UVornicNewPortalDesktopToolbar::HandleSearchMenuOpenChanged);
		SearchMenuAnchor->AddChild(SearchToggleButton);
		TWeakObjectPtr<UVornicNewPortalMenuAnchor> WeakAnchor(SearchMenuAnchor);
		SearchToggleButton->OnClicked.AddWeakLambda(this, [WeakAnchor]()
		{
			if (UVornicNewPortalMenuAnchor* Anchor = WeakAnchor.Get())
			{
				Anchor->ToggleOpen(true);
			}
		});
		AddTo(Row, SearchMenuAnchor, HAlign_Fill, VAlign_Center);
	}
	if (UWidget* Toggle = BuildViewToggle())
	{
		AddTo(Row, Toggle, HAlign_Fill, VAlign_Center, FMargin(9.f, 0.f, 0.f, 0.f));
	}
	LaunchUrlButton = CreateWidget<UVornicNewPortalIconButton>(this, UVornicNewPortalIconButton::StaticClass(), TEXT("ToolbarLaunchUrl"));
	if (LaunchUrlButton)
	{
		LaunchUrlButton->Configure(TEXT("link"), EVornicNewPortalIconButtonVariant::Outlined, 38.f, 17.f, VornicNewPortalLoc(TEXT("LaunchURL"), TEXT("Launch URL")));
		FVornicTourAnchors::Register(VornicTourAnchor::LaunchLink, LaunchUrlButton);
		LaunchUrlButton->OnClicked.AddWeakLambda(this, [this]() { OnLaunchLinkClicked.Broadcast(); });
		AddTo(Row, LaunchUrlButton, HAlign_Fill, VAlign_Center, FMargin(9.f, 0.f, 0.f, 0.f));
	}
	ConnectButton = CreateWidget<UVornicNewPortalIconButton>(this, UVornicNewPortalIconButton::StaticClass(), TEXT("ToolbarConnect"));
	if (ConnectButton)
	{
		ConnectButton->Configure(TEXT("monitor"), EVornicNewPortalIconButtonVariant::Outlined, 38.f, 17.f,
			VornicNewPortalLoc(TEXT("ConnectToComputer"), TEXT("Connect to Computer")));
		ConnectButton->OnClicked.AddWeakLambda(this, [this]() { OnConnectClicked.Broadcast(); });
		AddTo(Row, ConnectButton, HAlign_Fill, VAlign_Center, FMargin(9.f, 0.f, 0.f, 0.f));
	}
}

// Builds the grid and list segments in one frame, for use by both layouts. The bCompactLayout flag
// picks the sizes: height 36 with 15 unit glyphs when compact, otherwise height 42 with 17 unit
// glyphs. If a part is missing it returns the bare box, which may itself be null, so callers test
// the result before adding it.
UWidget* UVornicNewPortalDesktopToolbar::BuildViewToggle()
{
	USizeBox* Box = NewWidget<USizeBox>(TEXT("ToolbarViewToggle"));
	UBorder* Frame = NewPaddedRoundedBorder(FVornicNewPortalStyle::Surface2(), 11.f, FVornicNewPortalStyle::Border(0.06f), 1.f, FMargin(3.f));
	UHorizontalBox* Segments = NewWidget<UHorizontalBox>();
	GridButton = NewWidget<UButton>(TEXT("ToolbarGridView"));
	ListButton = NewWidget<UButton>(TEXT("ToolbarListView"));
	const float GlyphSize = bCompactLayout ? 15.f : 17.f;
	GridButtonIcon = NewIcon(TEXT("layout-grid"), GlyphSize, FVornicNewPortalStyle::Text6(), TEXT("ToolbarGridViewIcon"));
	ListButtonIcon = NewIcon(TEXT("list"), GlyphSize, FVornicNewPortalStyle::Text6(), TEXT("ToolbarListViewIcon"));
	if (!Box || !Frame || !Segments || !GridButton || !ListButton || !GridButtonIcon || !ListButtonIcon)
	{
		return Box;
	}
	Box->SetHeightOverride(bCompactLayout ? 36.f : 42.f);
	FVornicTourAnchors::Register(VornicTourAnchor::ViewMode, Box);
	Box->AddChild(Frame);
	Frame->AddChild(Segments);
	const FMargin Padding = bCompactLayout ? FMargin(9.f, 6.f, 9.f, 6.f) : FMargin(11.f, 8.f, 11.f, 8.f);
	auto AddSegment = [&](UButton* Button, UVornicNewPortalGlyphIcon* Icon, const FString& Tip)
	{
		MakeTouchScrollFriendly(Button);
		Button->SetStyle(FVornicNewPortalStyle::GhostButtonStyle(8.f));
		SetPortalTooltip(Button, Tip);
		Button->AddChild(Icon);
		// The icon gets its slot only when it is added to the button, so the padding and alignment
		// have to be set after AddChild.
		if (UButtonSlot* Slot = Cast<UButtonSlot>(Icon->Slot))
		{
			Slot->SetPadding(Padding);
			Slot->SetHorizontalAlignment(HAlign_Center);
			Slot->SetVerticalAlignment(VAlign_Center);
		}
		AddTo(Segments, Button);
	};
	AddSegment(GridButton, GridButtonIcon, VornicNewPortalLoc(TEXT("GridView"), TEXT("Grid view")));
	AddSegment(ListButton, ListButtonIcon, VornicNewPortalLoc(TEXT("ListView"), TEXT("List view")));
	GridButton->OnClicked.AddDynamic(this, &UVornicNewPortalDesktopToolbar::HandleGridClicked);
	ListButton->OnClicked.AddDynamic(this, &UVornicNewPortalDesktopToolbar::HandleListClicked);
	// Runs after both segments exist and replaces the plain style given above, so the toggle shows
	// the stored ViewMode from its first frame.
	ApplyViewToggleStyles();
	return Box;
}

// Styles both segments from ViewMode alone, so exactly one is highlighted: grid when the mode is
// Grid, list for any other value. Missing widgets are skipped, which lets SetViewMode run before
// the toggle has been built.
void UVornicNewPortalDesktopToolbar::ApplyViewToggleStyles()
{
	using FStyle = FVornicNewPortalStyle;
	const bool bGrid = ViewMode == EVornicNewPortalViewMode::Grid;
	auto Style = [](UButton* Button, UVornicNewPortalGlyphIcon* Icon, bool bActive)
	{
		if (!Button || !Icon)
		{
			return;
		}
		Button->SetStyle(bActive ? FStyle::ButtonStyle(FStyle::Surface4(), FStyle::Surface4(), FStyle::Surface4(), 8.f, FLinearColor::Transparent,
									   FLinearColor::Transparent, 0.f)
								 : FStyle::GhostButtonStyle(8.f));
		Icon->SetColorAndOpacity(FSlateColor(bActive ? FStyle::Accent() : FStyle::Text6()));
	};
	Style(GridButton, GridButtonIcon, bGrid);
	Style(ListButton, ListButtonIcon, !bGrid);
}

// Brings the sort button's text in line with SortOrder and DensityStage. At stage 2 the label is
// emptied and the reserved width is dropped as well, since keeping that width would leave the
// button wide with nothing written in it.
void UVornicNewPortalDesktopToolbar::RelabelSortButton()
{
	if (!SortButton)
	{
		return;
	}
	if (DensityStage >= 2)
	{
		SortButton->SetLabel(FString());
		SortButton->SetLabelMinWidthFor({});
		return;
	}
	SortButton->SetLabel(SortLabel(SortOrder));
	// One width whatever order is chosen.
	SortButton->SetLabelMinWidthFor(AllSortLabels());
}

// Reads the text held by the button instead of working it out from SortOrder. The result is empty
// when there is no button, as in the compact layout.
FString UVornicNewPortalDesktopToolbar::GetSortButtonLabel() const
{
	return SortButton ? SortButton->LabelText : FString();
}

FString UVornicNewPortalDesktopToolbar::GetAddModelLabel() const
{
	return AddModelButton ? AddModelButton->LabelText : FString();
}

// Stores the title before touching the widget, so a call made before the build is not lost:
// BuildNormal reads Title when it creates the heading.
void UVornicNewPortalDesktopToolbar::SetTitle(const FString& InTitle)
{
	Title = InTitle;
	if (TitleText)
	{
		TitleText->SetText(FText::FromString(Title));
	}
}

void UVornicNewPortalDesktopToolbar::SetCountLabel(const FString& Label)
{
	CountLabel = Label;
	if (CountText)
	{
		CountText->SetText(FText::FromString(Label));
	}
}

// Shows either the plain title or a clickable trail, never both. An empty path brings the title
// back. The trail is rebuilt from nothing on each call, so crumbs from an earlier path cannot
// remain. In the compact layout the path is only stored, because neither widget exists there.
void UVornicNewPortalDesktopToolbar::SetBreadcrumb(const TArray<FString>& Path, const FString& RootLabel)
{
	Breadcrumb = Path;
	if (!TitleText || !BreadcrumbBox)
	{
		return;
	}
	BreadcrumbBox->ClearChildren();
	if (Path.IsEmpty())
	{
		TitleText->SetVisibility(ESlateVisibility::SelfHitTestInvisible);
		BreadcrumbBox->SetVisibility(ESlateVisibility::Collapsed);
		return;
	}
	TitleText->SetVisibility(ESlateVisibility::Collapsed);
	BreadcrumbBox->SetVisibility(ESlateVisibility::SelfHitTestInvisible);
	TWeakObjectPtr<UVornicNewPortalDesktopToolbar> WeakThis(this);
	// Captures Index by value for the click, because the crumb outlives this call and the loop
	// variable. The broadcast number is a depth, with 0 meaning the root.
	auto AddClickable = [&](const FString& Text, int32 Index)
	{
		UVornicNewPortalTextButton* Crumb = CreateWidget<UVornicNewPortalTextButton>(this, UVornicNewPortalTextButton::StaticClass());
		if (!Crumb)
		{
			return;
		}
		Crumb->Configure(Text, EVornicNewPortalTextButtonVariant::Ghost, NAME_None, 17.f, 13, FMargin(4.f), 0.f, HAlign_Center, NAME_None);
		Crumb->OnClicked.AddWeakLambda(this, [WeakThis, Index]()
		{
			if (UVornicNewPortalDesktopToolbar* Self = WeakThis.Get())
			{
				Self->OnBreadcrumbClicked.Broadcast(Index);
			}
		});
		AddTo(BreadcrumbBox, Crumb, HAlign_Fill, VAlign_Center);
	};
	// The root is crumb 0 and path entry i is crumb i + 1. For the path A, B, C, the root sends 0,
	// A sends 1 and B sends 2, while C is plain accented text because it is the place already
	// shown.
	AddClickable(RootLabel.IsEmpty() ? VornicNewPortalLoc(TEXT("Owned"), TEXT("Owned")) : RootLabel, 0);
	for (int32 Index = 0; Index < Path.Num(); ++Index)
	{
		AddTo(BreadcrumbBox, NewIcon(TEXT("chevron-right"), 12.f, FVornicNewPortalStyle::Text8()), HAlign_Fill, VAlign_Center, FMargin(3.f, 0.f, 3.f, 0.f));
		if (Index == Path.Num() - 1)
		{
			AddTo(BreadcrumbBox, NewText(Path[Index], 13.f, FVornicNewPortalStyle::Accent(), TEXT("Bold")), HAlign_Fill, VAlign_Center,
				FMargin(4.f, 0.f, 4.f, 0.f));
		}
		else
		{
			AddClickable(Path[Index], Index + 1);
		}
	}
}

// Changes the mode without broadcasting, so outside code can push a stored mode in without hearing
// it echoed back. HandleGridClicked adds the broadcast for user clicks.
void UVornicNewPortalDesktopToolbar::SetViewMode(EVornicNewPortalViewMode Mode)
{
	ViewMode = Mode;
	ApplyViewToggleStyles();
}

void UVornicNewPortalDesktopToolbar::SetAddEnabled(bool bAddEnabled, bool bNewCatalogEnabled)
{
	if (AddModelButton)
	{
		AddModelButton->SetIsEnabled(bAddEnabled);
	}
	if (NewCatalogButton)
	{
		NewCatalogButton->SetIsEnabled(bNewCatalogEnabled);
	}
}

// Clamps the order into 0 to MaxSortOrder and does not broadcast; ApplySortChoice does that for
// user picks. At density stage 2 the button carries no label, so relabelling is skipped. The new
// order is not lost, because ApplyDensityStage relabels from SortOrder when the stage drops.
void UVornicNewPortalDesktopToolbar::SetSortOrder(int32 Order)
{
	SortOrder = FMath::Clamp(Order, 0, VornicNewPortalSort::MaxSortOrder);
	if (DensityStage <= 1)
	{
		RelabelSortButton();
	}
}

// No toolbar button displays the grouping, so storing the clamped value is enough. The check mark
// follows when the choice rows are next filled.
void UVornicNewPortalDesktopToolbar::SetGrouping(int32 InGrouping)
{
	Grouping = FMath::Clamp(InGrouping, 0, VornicNewPortalSort::MaxGrouping);
}

// Empties the stored query and the field, then tells listeners once with an empty string. That
// broadcast goes out even when no field exists or the search was already empty.
void UVornicNewPortalDesktopToolbar::ClearSearch()
{
	SearchText.Reset();
	if (SearchBox)
	{
		// While the flag is set, HandleSearchTextChanged drops whatever change event SetText
		// raises, so listeners do not get a second empty query. The guard puts the old flag value
		// back at the end of this scope.
		TGuardValue<bool> Guard(bWritingSearch, true);
		SearchBox->SetText(FText::GetEmpty());
	}
	OnSearchChanged.Broadcast(FString());
}

// The path for user picks. Choosing the current order again does nothing, so listeners are not
// made to sort again for no change. The member is broadcast instead of the argument, so they
// receive the clamped value.
void UVornicNewPortalDesktopToolbar::ApplySortChoice(int32 Order)
{
	if (Order == SortOrder)
	{
		return;
	}
	SetSortOrder(Order);
	OnSortOrderChanged.Broadcast(SortOrder);
}

void UVornicNewPortalDesktopToolbar::ApplyGroupingChoice(int32 InGrouping)
{
	if (InGrouping == Grouping)
	{
		return;
	}
	SetGrouping(InGrouping);
	OnGroupingChanged.Broadcast(Grouping);
}

// Only the compact layout saves the query, because its popup creates a new field each time its
// content is requested and needs the text to refill it. The inline field lives as long as the
// toolbar and keeps its own text.
void UVornicNewPortalDesktopToolbar::HandleSearchTextChanged(const FText& Text)
{
	if (bWritingSearch)
	{
		return;
	}
	if (bCompactLayout)
	{
		SearchText = Text.ToString();
	}
	OnSearchChanged.Broadcast(Text.ToString());
}

void UVornicNewPortalDesktopToolbar::HandleGridClicked()
{
	// Either segment flips the view, so a click on the active one switches too.
	SetViewMode(ViewMode == EVornicNewPortalViewMode::Grid ? EVornicNewPortalViewMode::List : EVornicNewPortalViewMode::Grid);
	OnViewModeChanged.Broadcast(ViewMode);
}

void UVornicNewPortalDesktopToolbar::HandleListClicked()
{
	HandleGridClicked();
}

void UVornicNewPortalDesktopToolbar::HandleSearchMenuOpenChanged(bool bOpen)
{
	if (SearchToggleButton)
	{
		SearchToggleButton->SetActive(bOpen);
	}
}

// Fits the normal layout to its measured size each frame; the compact layout has no stages and
// returns early. The measurements come from layout that has already happened, so a change made
// here shows in the widths read on a later tick.
void UVornicNewPortalDesktopToolbar::NativeTick(const FGeometry& MyGeometry, float InDeltaTime)
{
	Super::NativeTick(MyGeometry, InDeltaTime);
	if (bCompactLayout)
	{
		return;
	}
	if (TitleBox && TitleHostInline)
	{
		UpdateTitleStacking(TitleHostInline->GetCachedGeometry().GetLocalSize().X, TitleBox->GetDesiredSize().X);
	}
	UpdateDensityForWidth(MyGeometry.GetLocalSize().X);
}

// Moves the title up when it no longer fits inline and back when there is clear room. The two
// limits differ on purpose: for a title 200 wide, stacking starts below 199 and ends above 240.
// Widths between them keep the current state, which stops the title flickering at the edge. Zero
// sizes mean nothing has been laid out yet and are ignored.
void UVornicNewPortalDesktopToolbar::UpdateTitleStacking(float InlineWidth, float TitleDesiredWidth)
{
	if (bCompactLayout || !TitleBox || !TitleHostInline || InlineWidth <= 0.f || TitleDesiredWidth <= 0.f)
	{
		return;
	}
	if (!bTitleStacked && TitleDesiredWidth - 1.f > InlineWidth)
	{
		SetTitleStacked(true);
	}
	else if (bTitleStacked && InlineWidth > TitleDesiredWidth + 40.f)
	{
		SetTitleStacked(false);
	}
}

void UVornicNewPortalDesktopToolbar::SetTitleStacked(bool bStacked)
{
	if (bStacked == bTitleStacked || !TitleBox || !TitleHostTop || !TitleHostInline)
	{
		return;
	}
	bTitleStacked = bStacked;
	// The title has to leave its old parent before it joins the other one. Its slot settings go
	// with the old slot, which is why alignment and fill are passed again when it returns to the
	// row.
	TitleBox->RemoveFromParent();
	if (bStacked)
	{
		AddTo(TitleHostTop, TitleBox);
		TitleHostTop->SetVisibility(ESlateVisibility::SelfHitTestInvisible);
	}
	else
	{
		AddTo(TitleHostInline, TitleBox, HAlign_Fill, VAlign_Center, FMargin(0.f), 1.f);
		TitleHostTop->SetVisibility(ESlateVisibility::Collapsed);
	}
}

// Picks stage 0 (full), 1 (tighter) or 2 (tightest) from the width, with a 40 unit band before it
// loosens again. Going down, 959 gives stage 1 and 839 gives stage 2. Going up, stage 2 holds
// until 880 and stage 1 until 1000. So at 860 a toolbar in stage 2 stays there, while one in stage
// 0 or 1 gets stage 1.
int32 UVornicNewPortalDesktopToolbar::DensityStageFor(float Width, int32 CurrentStage)
{
	if (Width < 840.f)
	{
		return 2;
	}
	if (Width < 960.f)
	{
		return CurrentStage >= 2 && Width < 880.f ? 2 : 1;
	}
	return CurrentStage >= 1 && Width < 1000.f ? 1 : 0;
}

void UVornicNewPortalDesktopToolbar::UpdateDensityForWidth(float Width)
{
	// Zero widths and changes of half a unit or less are skipped, so a steady window costs almost
	// nothing per tick. LastLayoutWidth is updated only for accepted widths, so slow drift adds up
	// until it passes the tolerance.
	if (bCompactLayout || Width <= 0.f || FMath::Abs(Width - LastLayoutWidth) <= 0.5f)
	{
		return;
	}
	LastLayoutWidth = Width;
	const int32 Target = DensityStageFor(Width, DensityStage);
	if (Target != DensityStage)
	{
		ApplyDensityStage(Target);
	}
}

// Applies a stage as a whole instead of as a step from the previous one, so a jump from 0 to 2
// needs no pass through 1. Stage 1 drops the add button's text; stage 2 also narrows the search
// field from 250 to 160 and empties the sort label. DensityStage is stored first because
// RelabelSortButton reads it.
void UVornicNewPortalDesktopToolbar::ApplyDensityStage(int32 Stage)
{
	DensityStage = Stage;
	if (AddModelButton)
	{
		AddModelButton->SetLabel(Stage >= 1 ? FString() : VornicNewPortalLoc(TEXT("AddAModel"), TEXT("Add Model")));
	}
	if (SearchFrameSize)
	{
		SearchFrameSize->SetWidthOverride(Stage >= 2 ? 160.f : 250.f);
	}
	RelabelSortButton();
}

// Builds one pickable row as two layers, a button below and the visible text with an optional
// check mark above. The bPopup flag selects the look for the search popup or the sort dropdown. If
// a part is missing the bare overlay is returned, possibly null, and it has no click action.
UWidget* UVornicNewPortalDesktopToolbar::MakeChoiceRow(const FString& Label, bool bSelected, bool bPopup, TFunction<void()> Action)
{
	using FStyle = FVornicNewPortalStyle;
	UOverlay* Row = NewWidget<UOverlay>();
	UVornicNewPortalTextButton* Target = CreateWidget<UVornicNewPortalTextButton>(this, UVornicNewPortalTextButton::StaticClass());
	const float Radius = bPopup ? 9.f : 8.f;
	UBorder* Visible = NewPaddedRoundedBorder(bPopup && bSelected ? FStyle::AccentA(0.1f) : FLinearColor::Transparent, Radius,
		FLinearColor::Transparent, 0.f, FMargin(11.f, 9.f, 11.f, 9.f));
	UHorizontalBox* Content = NewWidget<UHorizontalBox>();
	const FLinearColor Ink = bPopup ? (bSelected ? FStyle::Accent() : FStyle::Text2()) : (bSelected ? FStyle::Text1() : FStyle::Text4());
	UTextBlock* Text = NewText(Label, 12.f, Ink, TEXT("Bold"));
	if (!Row || !Target || !Visible || !Content || !Text)
	{
		return Row;
	}
	// The click surface: a label-less ghost button under the row's face.
	Target->CornerRadiusOverride = Radius;
	Target->Configure(FString(), EVornicNewPortalTextButtonVariant::Ghost, NAME_None, 17.f, 1, FMargin(0.f), 0.f, HAlign_Center, NAME_None);
	// This lambda is not tied to the toolbar's lifetime, so an action passed in has to hold its
	// targets weakly, as those from FillChoiceRows do.
	Target->OnClicked.AddLambda(MoveTemp(Action));
	AddTo(Row, Target);
	// The face covers the button, so it must not take part in hit testing; otherwise it would
	// catch the clicks meant for the button underneath.
	Visible->SetVisibility(ESlateVisibility::HitTestInvisible);
	Visible->AddChild(Content);
	AddTo(Content, Text, HAlign_Fill, VAlign_Center, FMargin(0.f), 1.f);
	if (bSelected)
	{
		AddTo(Content, NewIcon(TEXT("check"), bPopup ? 14.f : 13.f, FStyle::Accent()), HAlign_Fill, VAlign_Center,
			FMargin(bPopup ? 12.f : 10.f, 0.f, 0.f, 0.f));
	}
	AddTo(Row, Visible);
	return Row;
}

// Adds the sort rows, a rule, a caption and the grouping rows to the given box. The selected state
// is fixed when a row is made, so rows have to be filled again to show a later pick. BeforePick is
// copied into every row and runs first, which lets the owner close its menu or section before the
// choice is applied and broadcast.
void UVornicNewPortalDesktopToolbar::FillChoiceRows(UVerticalBox* Rows, bool bPopup, TFunction<void()> BeforePick)
{
	using FStyle = FVornicNewPortalStyle;
	TWeakObjectPtr<UVornicNewPortalDesktopToolbar> WeakThis(this);
	for (int32 Order = 0; Order <= VornicNewPortalSort::MaxSortOrder; ++Order)
	{
		AddTo(Rows, MakeChoiceRow(SortLabel(Order), Order == SortOrder, bPopup, [WeakThis, Order, BeforePick]()
		{
			if (BeforePick)
			{
				BeforePick();
			}
			if (UVornicNewPortalDesktopToolbar* Self = WeakThis.Get())
			{
				Self->ApplySortChoice(Order);
			}
		}));
	}
	AddTo(Rows, NewHorizontalRule(0.08f), HAlign_Fill, VAlign_Fill, FMargin(4.f, 6.f, 4.f, 6.f));
	AddTo(Rows, NewText(VornicNewPortalLoc(TEXT("GroupCaption"), TEXT("GROUP")), 9.f, FStyle::Text7(), TEXT("Black")), HAlign_Fill, VAlign_Fill,
		FMargin(11.f, 2.f, 11.f, 4.f));
	for (int32 Choice = 0; Choice <= VornicNewPortalSort::MaxGrouping; ++Choice)
	{
		AddTo(Rows, MakeChoiceRow(GroupingLabel(Choice), Choice == Grouping, bPopup, [WeakThis, Choice, BeforePick]()
		{
			if (BeforePick)
			{
				BeforePick();
			}
			if (UVornicNewPortalDesktopToolbar* Self = WeakThis.Get())
			{
				Self->ApplyGroupingChoice(Choice);
			}
		}));
	}
}

// Falls back to the bare content when the host cannot be created, so the menu still opens, only
// without the host around it.
UWidget* UVornicNewPortalDesktopToolbar::WrapInMenuHost(UWidget* Content)
{
	UVornicNewPortalMenuHost* Host = CreateWidget<UVornicNewPortalMenuHost>(this, UVornicNewPortalMenuHost::StaticClass());
	if (!Host)
	{
		return Content;
	}
	Host->Content = Content;
	return Host;
}

// Called by the sort anchor through its name binding and builds new content on each request, so
// the check marks match the current SortOrder and Grouping. The rows sit in a scroll box under a
// height limit, so a long list scrolls instead of growing past it. A pick closes the anchor first
// and is then applied.
UWidget* UVornicNewPortalDesktopToolbar::HandleGetSortMenu()
{
	using FStyle = FVornicNewPortalStyle;
	USizeBox* Root = NewWidget<USizeBox>();
	UBorder* Panel = NewPaddedRoundedBorder(FStyle::Surface2(), 12.f, FStyle::Border(0.12f), 1.f, FMargin(7.f));
	USizeBox* Limit = NewWidget<USizeBox>();
	UScrollBox* Scroll = NewWidget<UScrollBox>();
	UVerticalBox* Rows = NewWidget<UVerticalBox>(nullptr);
	if (!Root || !Panel || !Limit || !Scroll || !Rows)
	{
		return Root;
	}
	Root->SetMinDesiredWidth(180.f);
	Root->AddChild(Panel);
	Panel->AddChild(Limit);
	Limit->SetMaxDesiredHeight(PopupListMaxHeight(160.f));
	Limit->AddChild(Scroll);
	Scroll->AddChild(Rows);
	TWeakObjectPtr<UVornicNewPortalMenuAnchor> WeakAnchor(SortMenuAnchor);
	FillChoiceRows(Rows, false, [WeakAnchor]()
	{
		if (UVornicNewPortalMenuAnchor* Anchor = WeakAnchor.Get())
		{
			Anchor->Close();
		}
	});
	return WrapInMenuHost(Root);
}

// Builds the compact popup: a search field with a sort toggle beside it, and a collapsed section
// for the sort and grouping rows. The section starts without rows, which RebuildPopupSortRows adds
// when the toggle opens it.
UWidget* UVornicNewPortalDesktopToolbar::HandleGetSearchMenu()
{
	using FStyle = FVornicNewPortalStyle;
	USizeBox* Root = NewWidget<USizeBox>();
	UBorder* Panel = NewPaddedRoundedBorder(FStyle::Surface(), 12.f, FStyle::Border(0.12f), 1.f, FMargin(8.f));
	UVerticalBox* Column = NewWidget<UVerticalBox>();
	UHorizontalBox* Top = NewWidget<UHorizontalBox>();
	USizeBox* FieldBox = NewWidget<USizeBox>();
	UBorder* FieldFrame = NewPaddedRoundedBorder(FStyle::Surface3(), 9.f, FStyle::Border(0.08f), 1.f, FMargin(11.f, 0.f, 11.f, 0.f));
	UHorizontalBox* FieldRow = NewWidget<UHorizontalBox>();
	UEditableTextBox* Field = MakeSearchField(13.f);
	UVornicNewPortalIconButton* SortToggle = CreateWidget<UVornicNewPortalIconButton>(this, UVornicNewPortalIconButton::StaticClass());
	UVerticalBox* Section = NewWidget<UVerticalBox>();
	USizeBox* Limit = NewWidget<USizeBox>();
	UScrollBox* Scroll = NewWidget<UScrollBox>();
	UVerticalBox* Rows = NewWidget<UVerticalBox>();
	if (!Root || !Panel || !Column || !Top || !FieldBox || !FieldFrame || !FieldRow || !Field || !SortToggle || !Section || !Limit || !Scroll || !Rows)
	{
		return Root;
	}
	Root->SetWidthOverride(262.f);
	Root->AddChild(Panel);
	Panel->AddChild(Column);
	AddTo(Column, Top);
	FieldBox->SetHeightOverride(36.f);
	FieldBox->AddChild(FieldFrame);
	FieldFrame->SetVerticalAlignment(VAlign_Center);
	FieldFrame->AddChild(FieldRow);
	AddTo(FieldRow, NewIcon(TEXT("search"), 15.f, FStyle::Text6()), HAlign_Fill, VAlign_Center, FMargin(0.f, 0.f, 8.f, 0.f));
	AddTo(FieldRow, Field, HAlign_Fill, VAlign_Center, FMargin(0.f), 1.f);
	AddTo(Top, FieldBox, HAlign_Fill, VAlign_Center, FMargin(0.f), 1.f);
	SortToggle->Configure(TEXT("list-filter"), EVornicNewPortalIconButtonVariant::Outlined, 36.f, 16.f, VornicNewPortalLoc(TEXT("Sort"), TEXT("Sort")));
	AddTo(Top, SortToggle, HAlign_Fill, VAlign_Center, FMargin(7.f, 0.f, 0.f, 0.f));

	Section->SetVisibility(ESlateVisibility::Collapsed);
	AddTo(Section, NewHorizontalRule(0.06f), HAlign_Fill, VAlign_Fill, FMargin(2.f, 8.f, 2.f, 6.f));
	Limit->SetMaxDesiredHeight(PopupListMaxHeight(200.f));
	Limit->AddChild(Scroll);
	Scroll->AddChild(Rows);
	AddTo(Section, Limit);
	AddTo(Column, Section);

	// The last query comes back without raising a change: the text is set before the binding.
	Field->SetText(FText::FromString(SearchText));
	Field->OnTextChanged.AddDynamic(this, &UVornicNewPortalDesktopToolbar::HandleSearchTextChanged);
	// The new field takes over as SearchBox, so ClearSearch acts on the popup opened last and not
	// on a field from an earlier one.
	SearchBox = Field;

	TWeakObjectPtr<UVornicNewPortalDesktopToolbar> WeakThis(this);
	TWeakObjectPtr<UVerticalBox> WeakRows(Rows);
	TWeakObjectPtr<UVerticalBox> WeakSection(Section);
	TWeakObjectPtr<UVornicNewPortalIconButton> WeakToggle(SortToggle);
	SortToggle->OnClicked.AddWeakLambda(this, [WeakThis, WeakRows, WeakSection, WeakToggle]()
	{
		UVornicNewPortalDesktopToolbar* Self = WeakThis.Get();
		UVerticalBox* SectionBox = WeakSection.Get();
		if (!Self || !SectionBox)
		{
			return;
		}
		// The section's visibility is the only record of whether it is open. Picking a row also
		// collapses it, so the next click on the toggle opens it again without a separate flag to
		// keep in step.
		const bool bOpen = SectionBox->GetVisibility() == ESlateVisibility::Collapsed;
		if (bOpen)
		{
			// The rows are refilled before the section is shown, so the check marks reflect picks
			// made since it was last open.
			Self->RebuildPopupSortRows(WeakRows.Get(), SectionBox);
		}
		SectionBox->SetVisibility(bOpen ? ESlateVisibility::Visible : ESlateVisibility::Collapsed);
		if (UVornicNewPortalIconButton* Toggle = WeakToggle.Get())
		{
			Toggle->SetActive(bOpen);
		}
	});
	return WrapInMenuHost(Root);
}

// Clears the old rows first, since filling only appends and a second opening would otherwise list
// every choice twice. A pick here collapses just the section, leaving the search popup open for
// more typing, unlike the sort dropdown, which closes as a whole.
void UVornicNewPortalDesktopToolbar::RebuildPopupSortRows(UVerticalBox* Rows, UWidget* Section)
{
	if (!Rows)
	{
		return;
	}
	Rows->ClearChildren();
	TWeakObjectPtr<UWidget> WeakSection(Section);
	FillChoiceRows(Rows, true, [WeakSection]()
	{
		if (UWidget* SectionWidget = WeakSection.Get())
		{
			SectionWidget->SetVisibility(ESlateVisibility::Collapsed);
		}
	});
}
