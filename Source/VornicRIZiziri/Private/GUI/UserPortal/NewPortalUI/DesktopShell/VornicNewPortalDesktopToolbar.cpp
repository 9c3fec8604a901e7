#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopToolbar.h"

#include "Components/Border.h"
#include "Components/Button.h"
#include "Components/EditableTextBox.h"
#include "Components/HorizontalBox.h"
#include "Components/SizeBox.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalClickProxy.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalGlyphIcon.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLoc.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"

using FStyle = FVornicNewPortalStyle;

FString UVornicNewPortalDesktopToolbar::SortOrderLabel(int32 Code)
{
	switch (Code)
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

FString UVornicNewPortalDesktopToolbar::GroupingLabel(int32 Code)
{
	switch (Code)
	{
	case 1:
		return VornicNewPortalLoc(TEXT("GroupingCatalogsFirst"), TEXT("Catalogs first"));
	case 2:
		return VornicNewPortalLoc(TEXT("GroupingModelsFirst"), TEXT("Models first"));
	default:
		return VornicNewPortalLoc(TEXT("GroupingMixed"), TEXT("Mixed"));
	}
}

namespace VornicNewPortalToolbarImpl
{
	// An icon-and-label action button of the toolbar.
	UButton* MakeToolbarAction(UVornicNewPortalDesktopToolbar* Self, UWidgetTree* Tree, const TCHAR* Name, const FName& Glyph, const FString& Label,
		bool bPrimary)
	{
		UButton* Button = Tree->ConstructWidget<UButton>(UButton::StaticClass(), FName(Name));
		UHorizontalBox* Row = Tree->ConstructWidget<UHorizontalBox>(UHorizontalBox::StaticClass(), NAME_None);
		UVornicNewPortalGlyphIcon* Icon = Tree->ConstructWidget<UVornicNewPortalGlyphIcon>(UVornicNewPortalGlyphIcon::StaticClass(), NAME_None);
		UTextBlock* Text = Tree->ConstructWidget<UTextBlock>(UTextBlock::StaticClass(), FName(*(FString(Name) + TEXT("Label"))));
		const FLinearColor Ink = bPrimary ? FStyle::OnAccent() : FStyle::Text();
		UVornicNewPortalWidget::StyleButton(Button, bPrimary ? FStyle::Accent() : FStyle::Surface2(), FStyle::ControlRadius,
			bPrimary ? FLinearColor::Transparent : FStyle::Border(0.1f), bPrimary ? 0.f : 1.f);
		Icon->SetGlyph(Glyph, 14.f);
		Icon->SetColorAndOpacity(FSlateColor(Ink));
		Text->SetText(FText::FromString(Label));
		Text->SetFont(FStyle::Font(12.f, TEXT("Bold")));
		Text->SetColorAndOpacity(FSlateColor(Ink));
		Button->AddChild(Row);
		UVornicNewPortalWidget::AddTo(Row, Icon, HAlign_Left, VAlign_Center, FMargin(12.f, 8.f, 6.f, 8.f));
		if (!Label.IsEmpty())
		{
			UVornicNewPortalWidget::AddTo(Row, Text, HAlign_Left, VAlign_Center, FMargin(0.f, 8.f, 14.f, 8.f));
		}
		(void)Self;
		return Button;
	}
}

void UVornicNewPortalDesktopToolbar::BuildLayout()
{
	using namespace VornicNewPortalToolbarImpl;
	UVerticalBox* Root = NewWidget<UVerticalBox>(TEXT("LibraryToolbar"));
	TitleBox = NewWidget<UVerticalBox>(TEXT("ToolbarTitleBox"));
	TitleHostTop = NewWidget<UVerticalBox>(TEXT("ToolbarTitleHostTop"));
	TitleHostInline = NewWidget<UHorizontalBox>(TEXT("ToolbarTitleHostInline"));
	UHorizontalBox* TitleRow = NewWidget<UHorizontalBox>(TEXT("ToolbarTitleRow"));
	TitleText = NewHeading(Title, 24.f, FStyle::Text(), TEXT("ToolbarTitle"));
	CountText = NewText(CountLabel, 12.f, FStyle::Text5(), TEXT("Regular"), TEXT("ToolbarCount"));
	BreadcrumbBox = NewWidget<UHorizontalBox>(TEXT("ToolbarBreadcrumb"));
	if (!Root || !TitleBox || !TitleHostTop || !TitleHostInline || !TitleRow || !TitleText || !CountText || !BreadcrumbBox)
	{
		return;
	}
	WidgetTree->RootWidget = Root;
	AddTo(Root, TitleHostTop);
	AddTo(TitleBox, BreadcrumbBox, HAlign_Left, VAlign_Center, FMargin(0.f, 0.f, 0.f, 4.f));
	AddTo(TitleRow, TitleText, HAlign_Left, VAlign_Bottom);
	AddTo(TitleRow, CountText, HAlign_Left, VAlign_Bottom, FMargin(12.f, 0.f, 0.f, 4.f));
	AddTo(TitleBox, TitleRow);

	UHorizontalBox* Row = NewWidget<UHorizontalBox>(TEXT("ToolbarRow"));
	AddTo(Root, Row);
	AddTo(Row, TitleHostInline, HAlign_Left, VAlign_Center, FMargin(0.f), 1.f);
	AddTo(TitleHostInline, TitleBox, HAlign_Left, VAlign_Center);

	SearchFrameSize = NewWidget<USizeBox>(TEXT("ToolbarSearchFrame"));
	SearchBox = NewWidget<UEditableTextBox>(TEXT("ToolbarSearch"));
	if (SearchFrameSize && SearchBox)
	{
		SearchFrameSize->SetWidthOverride(240.f);
		SearchFrameSize->AddChild(SearchBox);
		SearchBox->SetHintText(FText::FromString(VornicNewPortalLoc(TEXT("SearchLibrary"), TEXT("Search library"))));
		SearchBox->OnTextChanged.AddDynamic(this, &UVornicNewPortalDesktopToolbar::HandleSearchTextChanged);
		AddTo(Row, SearchFrameSize, HAlign_Right, VAlign_Center, FMargin(0.f, 0.f, 10.f, 0.f));
	}

	SortButton = NewWidget<UButton>(TEXT("ToolbarSort"));
	SortLabelText = NewText(SortOrderLabel(SortOrder), 12.f, FStyle::Text(), TEXT("Bold"), TEXT("ToolbarSortLabel"));
	if (SortButton && SortLabelText)
	{
		StyleButton(SortButton, FStyle::Surface2(), FStyle::ControlRadius, FStyle::Border(0.1f), 1.f);
		SortButton->AddChild(SortLabelText);
		SortButton->OnClicked.AddDynamic(this, &UVornicNewPortalDesktopToolbar::HandleSortClicked);
		if (UButtonSlot* Slot = Cast<UButtonSlot>(SortLabelText->Slot))
		{
			Slot->SetPadding(FMargin(14.f, 8.f, 14.f, 8.f));
		}
		AddTo(Row, SortButton, HAlign_Right, VAlign_Center, FMargin(0.f, 0.f, 10.f, 0.f));
	}

	UHorizontalBox* ViewToggle = NewWidget<UHorizontalBox>(TEXT("ToolbarViewToggle"));
	GridButton = NewWidget<UButton>(TEXT("ToolbarGridView"));
	ListButton = NewWidget<UButton>(TEXT("ToolbarListView"));
	GridButtonIcon = NewIcon(TEXT("layout-grid"), 15.f, FStyle::Text(), TEXT("ToolbarGridViewIcon"));
	ListButtonIcon = NewIcon(TEXT("list"), 15.f, FStyle::Text(), TEXT("ToolbarListViewIcon"));
	if (ViewToggle && GridButton && ListButton && GridButtonIcon && ListButtonIcon)
	{
		GridButton->AddChild(GridButtonIcon);
		ListButton->AddChild(ListButtonIcon);
		for (UButton* Button : {GridButton, ListButton})
		{
			if (UButtonSlot* Slot = Cast<UButtonSlot>(Button->GetChildAt(0)->Slot))
			{
				Slot->SetPadding(FMargin(10.f, 7.f, 10.f, 7.f));
			}
			AddTo(ViewToggle, Button, HAlign_Left, VAlign_Center, FMargin(0.f, 0.f, 2.f, 0.f));
		}
		GridButton->OnClicked.AddDynamic(this, &UVornicNewPortalDesktopToolbar::HandleGridClicked);
		ListButton->OnClicked.AddDynamic(this, &UVornicNewPortalDesktopToolbar::HandleListClicked);
		AddTo(Row, ViewToggle, HAlign_Right, VAlign_Center, FMargin(0.f, 0.f, 10.f, 0.f));
	}

	if (UButton* Link = MakeToolbarAction(this, WidgetTree, TEXT("ToolbarLaunchLink"), TEXT("link"), FString(), false))
	{
		Link->OnClicked.AddDynamic(this, &UVornicNewPortalDesktopToolbar::HandleLaunchLinkClicked);
		AddTo(Row, Link, HAlign_Right, VAlign_Center, FMargin(0.f, 0.f, 8.f, 0.f));
	}
	if (UButton* Connect = MakeToolbarAction(this, WidgetTree, TEXT("ToolbarConnect"), TEXT("monitor"), FString(), false))
	{
		Connect->OnClicked.AddDynamic(this, &UVornicNewPortalDesktopToolbar::HandleConnectClicked);
		AddTo(Row, Connect, HAlign_Right, VAlign_Center, FMargin(0.f, 0.f, 8.f, 0.f));
	}
	NewCatalogButton = MakeToolbarAction(this, WidgetTree, TEXT("ToolbarNewCatalog"), TEXT("folder"), FString(), false);
	if (NewCatalogButton)
	{
		NewCatalogButton->OnClicked.AddDynamic(this, &UVornicNewPortalDesktopToolbar::HandleNewCatalogClicked);
		NewCatalogButton->SetVisibility(FStyle::CatalogsEnabled() ? ESlateVisibility::Visible : ESlateVisibility::Collapsed);
		AddTo(Row, NewCatalogButton, HAlign_Right, VAlign_Center, FMargin(0.f, 0.f, 8.f, 0.f));
	}
	AddModelButton = MakeToolbarAction(this, WidgetTree, TEXT("ToolbarAddModel"), TEXT("plus"),
		VornicNewPortalLoc(TEXT("AddModel"), TEXT("Add Model")), true);
	if (AddModelButton)
	{
		AddModelButton->OnClicked.AddDynamic(this, &UVornicNewPortalDesktopToolbar::HandleAddModelClicked);
		AddTo(Row, AddModelButton, HAlign_Right, VAlign_Center);
	}

	SetAddEnabled(bAddModelEnabled, bNewCatalogEnabled);
	RestyleViewButtons();
	ApplyBreadcrumb();
	ApplySortLabel();
}

void UVornicNewPortalDesktopToolbar::RestyleViewButtons()
{
	const bool bGrid = ViewMode == EVornicNewPortalViewMode::Grid;
	StyleButton(GridButton, bGrid ? FStyle::Surface3() : FLinearColor::Transparent, 8.f, bGrid ? FStyle::Border(0.12f) : FLinearColor::Transparent,
		bGrid ? 1.f : 0.f);
	StyleButton(ListButton, bGrid ? FLinearColor::Transparent : FStyle::Surface3(), 8.f, bGrid ? FLinearColor::Transparent : FStyle::Border(0.12f),
		bGrid ? 0.f : 1.f);
	if (GridButtonIcon)
	{
		GridButtonIcon->SetColorAndOpacity(FSlateColor(bGrid ? FStyle::Text() : FStyle::Text5()));
	}
	if (ListButtonIcon)
	{
		ListButtonIcon->SetColorAndOpacity(FSlateColor(bGrid ? FStyle::Text5() : FStyle::Text()));
	}
}

void UVornicNewPortalDesktopToolbar::ApplySortLabel()
{
	if (SortLabelText)
	{
		FString Label = SortOrderLabel(SortOrder);
		if (Grouping != 0)
		{
			Label += TEXT(" \u00B7 ") + GroupingLabel(Grouping);
		}
		SortLabelText->SetText(FText::FromString(Label));
	}
}

void UVornicNewPortalDesktopToolbar::ApplyBreadcrumb()
{
	if (!BreadcrumbBox)
	{
		return;
	}
	BreadcrumbBox->ClearChildren();
	if (Breadcrumb.IsEmpty())
	{
		BreadcrumbBox->SetVisibility(ESlateVisibility::Collapsed);
		if (TitleText)
		{
			TitleText->SetText(FText::FromString(Title));
		}
		return;
	}
	BreadcrumbBox->SetVisibility(ESlateVisibility::SelfHitTestInvisible);
	// Entry 0 is the library root; entry N the Nth opened catalog. The last one is the current one.
	TArray<FString> Entries;
	Entries.Add(BreadcrumbRoot);
	Entries.Append(Breadcrumb);
	for (int32 Index = 0; Index < Entries.Num(); ++Index)
	{
		const bool bLast = Index == Entries.Num() - 1;
		UButton* Button = NewWidget<UButton>(*FString::Printf(TEXT("Breadcrumb%d"), Index));
		UTextBlock* Text = NewText(Entries[Index], 12.f, bLast ? FStyle::Text() : FStyle::Text5(), TEXT("Bold"));
		if (!Button || !Text)
		{
			continue;
		}
		StyleButton(Button, FLinearColor::Transparent, 6.f);
		Button->AddChild(Text);
		AddTo(BreadcrumbBox, Button, HAlign_Left, VAlign_Center);
		if (!bLast)
		{
			TWeakObjectPtr<UVornicNewPortalDesktopToolbar> WeakThis(this);
			UVornicNewPortalClickProxy::Bind(this, Button, [WeakThis, Index]()
			{
				if (UVornicNewPortalDesktopToolbar* Self = WeakThis.Get())
				{
					Self->OnBreadcrumbClicked.Broadcast(Index);
				}
			});
			AddTo(BreadcrumbBox, NewText(TEXT("\u203A"), 12.f, FStyle::Text6()), HAlign_Left, VAlign_Center, FMargin(4.f, 0.f));
		}
	}
	if (TitleText)
	{
		TitleText->SetText(FText::FromString(Breadcrumb.Last()));
	}
}

void UVornicNewPortalDesktopToolbar::SetViewMode(EVornicNewPortalViewMode Mode)
{
	ViewMode = Mode;
	RestyleViewButtons();
}

void UVornicNewPortalDesktopToolbar::SetSortOrder(int32 Code)
{
	SortOrder = Code;
	ApplySortLabel();
}

void UVornicNewPortalDesktopToolbar::SetGrouping(int32 Code)
{
	Grouping = Code;
	ApplySortLabel();
}

void UVornicNewPortalDesktopToolbar::ClearSearch()
{
	SearchText.Reset();
	if (SearchBox)
	{
		TGuardValue<bool> Guard(bWritingSearch, true);
		SearchBox->SetText(FText::GetEmpty());
	}
}

void UVornicNewPortalDesktopToolbar::SetAddEnabled(bool bModel, bool bCatalog)
{
	bAddModelEnabled = bModel;
	bNewCatalogEnabled = bCatalog;
	if (AddModelButton)
	{
		AddModelButton->SetIsEnabled(bModel);
	}
	if (NewCatalogButton)
	{
		NewCatalogButton->SetIsEnabled(bCatalog);
	}
}

void UVornicNewPortalDesktopToolbar::SetTitle(const FString& Text)
{
	Title = Text;
	if (TitleText && Breadcrumb.IsEmpty())
	{
		TitleText->SetText(FText::FromString(Text));
	}
}

void UVornicNewPortalDesktopToolbar::SetBreadcrumb(const TArray<FString>& Entries, const FString& RootText)
{
	if (Entries == Breadcrumb && RootText == BreadcrumbRoot)
	{
		return;
	}
	Breadcrumb = Entries;
	BreadcrumbRoot = RootText;
	ApplyBreadcrumb();
}

void UVornicNewPortalDesktopToolbar::SetCountLabel(const FString& Text)
{
	CountLabel = Text;
	if (CountText)
	{
		CountText->SetText(FText::FromString(Text));
	}
}

void UVornicNewPortalDesktopToolbar::SetTitleStacked(bool bStacked)
{
	if (bStacked == bTitleStacked || !TitleBox)
	{
		bTitleStacked = bStacked;
		return;
	}
	bTitleStacked = bStacked;
	TitleBox->RemoveFromParent();
	AddTo(bStacked ? static_cast<UPanelWidget*>(TitleHostTop) : static_cast<UPanelWidget*>(TitleHostInline), TitleBox, HAlign_Left, VAlign_Center);
}

void UVornicNewPortalDesktopToolbar::TypeSearch(const FString& Text)
{
	if (SearchBox)
	{
		SearchBox->SetText(FText::FromString(Text));
	}
	else
	{
		HandleSearchTextChanged(FText::FromString(Text));
	}
}

void UVornicNewPortalDesktopToolbar::ChooseSortOrder(int32 Code)
{
	SetSortOrder(Code);
	OnSortOrderChanged.Broadcast(Code);
}

void UVornicNewPortalDesktopToolbar::ChooseGrouping(int32 Code)
{
	SetGrouping(Code);
	OnGroupingChanged.Broadcast(Code);
}

void UVornicNewPortalDesktopToolbar::HandleSearchTextChanged(const FText& Text)
{
	if (bWritingSearch)
	{
		return;
	}
	SearchText = Text.ToString();
	OnSearchChanged.Broadcast(SearchText);
}

void UVornicNewPortalDesktopToolbar::HandleGridClicked()
{
	SetViewMode(EVornicNewPortalViewMode::Grid);
	OnViewModeChanged.Broadcast(EVornicNewPortalViewMode::Grid);
}

void UVornicNewPortalDesktopToolbar::HandleListClicked()
{
	SetViewMode(EVornicNewPortalViewMode::List);
	OnViewModeChanged.Broadcast(EVornicNewPortalViewMode::List);
}

void UVornicNewPortalDesktopToolbar::HandleSortClicked()
{
	// Without a menu yet, each press moves to the next sort order.
	ChooseSortOrder((SortOrder + 1) % (VornicNewPortalSort::MaxSortOrder + 1));
}

void UVornicNewPortalDesktopToolbar::HandleAddModelClicked() { OnAddModelClicked.Broadcast(); }
void UVornicNewPortalDesktopToolbar::HandleNewCatalogClicked() { OnNewCatalogClicked.Broadcast(); }
void UVornicNewPortalDesktopToolbar::HandleLaunchLinkClicked() { OnLaunchLinkClicked.Broadcast(); }
void UVornicNewPortalDesktopToolbar::HandleConnectClicked() { OnConnectClicked.Broadcast(); }
