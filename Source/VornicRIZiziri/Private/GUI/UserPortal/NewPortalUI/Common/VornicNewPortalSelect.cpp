// The select and the version dropdown share their chip and their menu rows.
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalSelect.h"

#include "Components/Border.h"
#include "Components/Button.h"
#include "Components/HorizontalBox.h"
#include "Components/Overlay.h"
#include "Components/ScrollBox.h"
#include "Components/SizeBox.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalButton.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalGlyphIcon.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLoc.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalMenuAnchor.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalMenuHost.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalTextButton.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalVersionDropdown.h"
#include "Styling/SlateTypes.h"

namespace VornicNewPortalSelectParts
{
	using FTokens = FVornicNewPortalStyle;

	// With 3 entries, 5 becomes 2 and -1 becomes 0. An empty list gives 0, which is not a valid
	// index, so callers still check IsValidIndex before reading.
	int32 ClampIndex(int32 Index, int32 Count)
	{
		return FMath::Clamp(Index, 0, FMath::Max(Count - 1, 0));
	}

	// Toggles the anchor's menu (the root's popup on the compact shell).
	void ToggleMenu(UVornicNewPortalMenuAnchor* Anchor)
	{
		if (!Anchor)
		{
			return;
		}
		// The compact shell keeps its open state in the anchor's root popup flag, so the choice
		// between Open and Close is made from that.
		if (!FTokens::IsCompactShell())
		{
			Anchor->ToggleOpen(true);
		}
		else if (Anchor->IsRootPopupOpen())
		{
			Anchor->Close();
		}
		else
		{
			Anchor->Open(true);
		}
	}

	// One menu row: an invisible ghost button under the drawn row (Content in a rounded border). The
	// button is named after the owner and the row's index ("<owner>Option<index>"), for finders.
	UWidget* MenuRow(UVornicNewPortalWidget* Owner, int32 Index, UWidget* Content, const FLinearColor& Fill, TFunction<void()> OnPick)
	{
		// Owner is used without a check and must not be null. Missing content gives a null row.
		if (!Owner->WidgetTree || !Content)
		{
			return nullptr;
		}
		UBorder* Drawn = Owner->WidgetTree->ConstructWidget<UBorder>();
		// The second row of an owner named Quality gets a button named QualityOption1, as indices
		// start at 0.
		UVornicNewPortalTextButton* Catcher = CreateWidget<UVornicNewPortalTextButton>(Owner, UVornicNewPortalTextButton::StaticClass(),
		*FString::Printf(TEXT("%sOption%d"), *Owner->GetName(), Index));
		UOverlay* Layer = Owner->WidgetTree->ConstructWidget<UOverlay>();
		if (!Drawn || !Catcher || !Layer)
		{
			return nullptr;
		}
		Drawn->SetBrush(FTokens::RoundedBox(Fill, 8.f, FLinearColor::Transparent, 0.f));
		Drawn->SetPadding(FMargin(11.f, 9.f, 11.f, 9.f));
		// The drawn row lies above the button, so it must let the pointer through or the button
		// would get no clicks.
		Drawn->SetVisibility(ESlateVisibility::HitTestInvisible);
		Drawn->AddChild(Content);
		Catcher->CornerRadiusOverride = 8.f;
		Catcher->Configure(FString(), EVornicNewPortalTextButtonVariant::Ghost, NAME_None, 0.f, 1, FMargin(0.f), 0.f, HAlign_Center, NAME_None);
		Catcher->OnClicked.AddLambda(MoveTemp(OnPick));
		// Overlay children added later are drawn on top, so the button goes in first and the drawn
		// row covers it.
		UVornicNewPortalWidget::AddTo(Layer, Catcher, HAlign_Fill, VAlign_Fill);
		UVornicNewPortalWidget::AddTo(Layer, Drawn, HAlign_Fill, VAlign_Fill);
		return Layer;
	}
}

// ---- Select ----

void UVornicNewPortalSelect::BuildLayout()
{
	using namespace VornicNewPortalSelectParts;
	// The anchor is the root and the chip its child, so the menu is placed relative to the chip.
	// Nothing is attached until the three main widgets exist.
	MenuAnchor = NewWidget<UVornicNewPortalMenuAnchor>();
	Chip = NewWidget<UButton>(*(GetName() + TEXT("Chip")));
	UHorizontalBox* Row = NewWidget<UHorizontalBox>();
	if (!MenuAnchor || !Chip || !Row)
	{
		return;
	}
	// Combo box placement puts the menu below the chip and makes it at least as wide.
	MenuAnchor->SetPlacement(MenuPlacement_ComboBox);
	// The content is requested on opening, so HandleGetMenu builds its rows from the options and
	// selection of that moment.
	MenuAnchor->OnGetMenuContentEvent.BindDynamic(this, &UVornicNewPortalSelect::HandleGetMenu);
	WidgetTree->RootWidget = MenuAnchor;
	FVornicNewPortalButtonLook::MakePrecise(Chip);
	Chip->SetStyle(FTokens::ButtonStyle(FTokens::Surface2(), FTokens::Surface3(), FTokens::SurfaceHover(), 11.f, FTokens::Border(0.08f),
		FTokens::Border(0.14f), 1.f));
	Chip->OnClicked.AddDynamic(this, &UVornicNewPortalSelect::HandleChipClicked);
	AddTo(Chip, Row, HAlign_Fill, VAlign_Center, FMargin(12.f, 8.f, 12.f, 8.f));
	ChipText = ClipWithEllipsis(NewText(FString(), 12.f, FTokens::Text2(), TEXT("Regular")));
	AddTo(Row, ChipText, HAlign_Fill, VAlign_Center, FMargin(0.f), 1.f);
	AddTo(Row, NewIcon(TEXT("chevron-down"), 14.f, FTokens::Text5()), HAlign_Left, VAlign_Center, FMargin(8.f, 0.f, 0.f, 0.f));
	MenuAnchor->AddChild(Chip);
	// Options may have been set before the chip text existed; this shows them.
	ApplySelection();
}

// Replaces the list and the selection together, without broadcasting OnSelectionChanged. That
// event is raised in PickIndex, so code that sets a value does not trigger its own listener.
void UVornicNewPortalSelect::SetOptions(const TArray<FString>& InOptions, int32 InSelectedIndex)
{
	Options = InOptions;
	SelectedIndex = VornicNewPortalSelectParts::ClampIndex(InSelectedIndex, Options.Num());
	ApplySelection();
}

// The index is clamped, so -1 on a filled list selects the first option and does not clear the
// selection.
void UVornicNewPortalSelect::SetSelectedIndex(int32 Index)
{
	SelectedIndex = VornicNewPortalSelectParts::ClampIndex(Index, Options.Num());
	ApplySelection();
}

// Compares without regard to case and takes the first match: "high" finds "High". Unknown text
// keeps the current selection.
void UVornicNewPortalSelect::SetSelectedOption(const FString& Text)
{
	const int32 Found = Options.IndexOfByPredicate([&Text](const FString& Option) { return Option.Equals(Text, ESearchCase::IgnoreCase); });
	SetSelectedIndex(Found != INDEX_NONE ? Found : SelectedIndex);
}

void UVornicNewPortalSelect::SetPlaceholder(const FString& Text)
{
	Placeholder = Text;
	ApplySelection();
}

// Shows the selected option, or the placeholder in a dimmer colour when the index is not valid, as
// with an empty list. Before the layout is built there is no chip text and the call does nothing.
void UVornicNewPortalSelect::ApplySelection()
{
	if (!ChipText)
	{
		return;
	}
	const bool bValid = Options.IsValidIndex(SelectedIndex);
	ChipText->SetText(FText::FromString(bValid ? Options[SelectedIndex] : Placeholder));
	ChipText->SetColorAndOpacity(FSlateColor(bValid ? FVornicNewPortalStyle::Text2() : FVornicNewPortalStyle::Text6()));
}

void UVornicNewPortalSelect::HandleChipClicked()
{
	// With no options the click is ignored, so an empty card does not open.
	if (MenuAnchor && Options.Num() > 0)
	{
		VornicNewPortalSelectParts::ToggleMenu(MenuAnchor);
	}
}

// Builds a new menu for each request: a column of rows inside a scroll box, a height limit, the
// card and a minimum width. If one of the main widgets cannot be created it returns null, and the
// anchor's compact Open then shows nothing.
UWidget* UVornicNewPortalSelect::HandleGetMenu()
{
	using namespace VornicNewPortalSelectParts;
	UBorder* Card = NewPaddedRoundedBorder(FTokens::Surface2(), 12.f, FTokens::Border(0.12f), 1.f, FMargin(7.f));
	UVerticalBox* Column = NewWidget<UVerticalBox>();
	UScrollBox* Scroll = NewScrollBox(Orient_Vertical);
	USizeBox* HeightBox = NewWidget<USizeBox>();
	USizeBox* WidthBox = NewWidget<USizeBox>();
	// The anchor's compact path accepts only a user widget as content, so the plain size box is
	// wrapped in this host.
	UVornicNewPortalMenuHost* Host = CreateWidget<UVornicNewPortalMenuHost>(this, UVornicNewPortalMenuHost::StaticClass());
	if (!Card || !Column || !Scroll || !HeightBox || !WidthBox || !Host)
	{
		return nullptr;
	}
	// The row callbacks are plain lambdas not tied to an object's lifetime, so they hold the
	// select weakly and check it when clicked.
	TWeakObjectPtr<UVornicNewPortalSelect> WeakThis(this);
	for (int32 Index = 0; Index < Options.Num(); ++Index)
	{
		const bool bSelected = Index == SelectedIndex;
		UHorizontalBox* Row = NewWidget<UHorizontalBox>();
		AddTo(Row, ClipWithEllipsis(NewText(Options[Index], 12.f, bSelected ? FTokens::Text1() : FTokens::Text4(), TEXT("Regular"))), HAlign_Fill, VAlign_Center,
			FMargin(0.f), 1.f);
		if (bSelected)
		{
			AddTo(Row, NewIcon(TEXT("check"), 13.f, FTokens::Accent()), HAlign_Left, VAlign_Center, FMargin(10.f, 0.f, 0.f, 0.f));
		}
		// Index is captured by value, so each row keeps its own number after the loop has moved
		// on. The selected row also gets a faint accent fill.
		AddTo(Column, MenuRow(this, Index, Row, bSelected ? FTokens::AccentA(0.12f) : FLinearColor::Transparent, [WeakThis, Index]()
		{
			if (UVornicNewPortalSelect* Self = WeakThis.Get())
			{
				Self->PickIndex(Index);
			}
		}));
	}
	Scroll->AddChild(Column);
	// The card grows with its rows up to this height; beyond it the list scrolls.
	HeightBox->SetMaxDesiredHeight(280.f);
	HeightBox->AddChild(Scroll);
	Card->AddChild(HeightBox);
	WidthBox->SetMinDesiredWidth(MenuMinWidth);
	WidthBox->AddChild(Card);
	// Set before the host is returned, because the host reads Content when its Slate widget is
	// built.
	Host->Content = WidthBox;
	return Host;
}

// Handles a click on a menu row. Picking the option already selected closes the menu and
// broadcasts nothing.
void UVornicNewPortalSelect::PickIndex(int32 Index)
{
	if (MenuAnchor)
	{
		// Closed first, so listeners of OnSelectionChanged run after the close request and may
		// safely replace the options.
		MenuAnchor->Close();
	}
	// The list may have been replaced while the menu was open: row 4 of an old list is ignored if
	// only 3 options remain.
	if (Index != SelectedIndex && Options.IsValidIndex(Index))
	{
		// The index and chip are updated before the broadcast, so a listener that reads the select
		// sees the new choice.
		SelectedIndex = Index;
		ApplySelection();
		OnSelectionChanged.Broadcast(Index);
	}
}

// ---- Version dropdown ----

void UVornicNewPortalVersionDropdown::BuildLayout()
{
	using namespace VornicNewPortalSelectParts;
	MenuAnchor = NewWidget<UVornicNewPortalMenuAnchor>();
	Chip = NewWidget<UButton>(*(GetName() + TEXT("Chip")));
	UHorizontalBox* Row = NewWidget<UHorizontalBox>();
	if (!MenuAnchor || !Chip || !Row)
	{
		return;
	}
	MenuAnchor->SetPlacement(MenuPlacement_ComboBox);
	// As in the select, rows are made on opening and so follow the latest versions and sync
	// states.
	MenuAnchor->OnGetMenuContentEvent.BindDynamic(this, &UVornicNewPortalVersionDropdown::HandleGetMenu);
	WidgetTree->RootWidget = MenuAnchor;
	FVornicNewPortalButtonLook::MakePrecise(Chip);
	Chip->SetStyle(FTokens::ButtonStyle(FTokens::Surface2(), FTokens::Surface2(), FTokens::Surface3(), 11.f, FTokens::AccentA(0.3f), FTokens::AccentA(0.55f),
		1.f));
	SetPortalTooltip(Chip, VornicNewPortalLoc(TEXT("ChooseTheVersionToLaunch"), TEXT("Choose the version to launch")));
	Chip->OnClicked.AddDynamic(this, &UVornicNewPortalVersionDropdown::HandleChipClicked);
	AddTo(Chip, Row, HAlign_Fill, VAlign_Center, FMargin(13.f, 11.f, 13.f, 11.f));
	AddTo(Row, NewIcon(TEXT("layers"), 15.f, FTokens::Accent()), HAlign_Left, VAlign_Center, FMargin(0.f, 0.f, 8.f, 0.f));
	ChipText = ClipWithEllipsis(NewText(FString(), 12.f, FTokens::Text2(), TEXT("Bold")));
	AddTo(Row, ChipText, HAlign_Fill, VAlign_Center, FMargin(0.f), 1.f);
	AddTo(Row, NewIcon(TEXT("chevron-down"), 14.f, FTokens::Text5()), HAlign_Left, VAlign_Center);
	MenuAnchor->AddChild(Chip);
	// Versions set before the build appear on the chip through this call.
	ApplySelection();
}

// The two arrays run in parallel: entry 2 of InSyncStates belongs to version 2. The states may be
// fewer than the versions, and rows past their end are drawn without a cloud icon.
void UVornicNewPortalVersionDropdown::SetVersions(const TArray<FString>& InVersions, const TArray<EVornicNewPortalSyncState>& InSyncStates,
	int32 InSelectedIndex)
{
	Versions = InVersions;
	SyncStates = InSyncStates;
	SelectedIndex = VornicNewPortalSelectParts::ClampIndex(InSelectedIndex, Versions.Num());
	ApplySelection();
}

// Sets the choice from code, clamped to the list, and broadcasts nothing.
void UVornicNewPortalVersionDropdown::SetSelectedIndex(int32 Index)
{
	SelectedIndex = VornicNewPortalSelectParts::ClampIndex(Index, Versions.Num());
	ApplySelection();
}

// There is no placeholder here: an index that is not valid leaves the chip text empty.
void UVornicNewPortalVersionDropdown::ApplySelection()
{
	if (ChipText)
	{
		ChipText->SetText(FText::FromString(Versions.IsValidIndex(SelectedIndex) ? Versions[SelectedIndex] : FString()));
	}
}

void UVornicNewPortalVersionDropdown::HandleChipClicked()
{
	// ToggleMenu accepts a null anchor, so no check is needed here.
	VornicNewPortalSelectParts::ToggleMenu(MenuAnchor);
}

// Builds the version rows with a sync icon, the name and a check on the selected one. Unlike the
// select's menu this has no scroll box or height limit, so the card grows with the number of
// versions.
UWidget* UVornicNewPortalVersionDropdown::HandleGetMenu()
{
	using namespace VornicNewPortalSelectParts;
	UBorder* Card = NewPaddedRoundedBorder(FTokens::Surface2(), 12.f, FTokens::Border(0.12f), 1.f, FMargin(7.f));
	UVerticalBox* Column = NewWidget<UVerticalBox>();
	USizeBox* WidthBox = NewWidget<USizeBox>();
	UVornicNewPortalMenuHost* Host = CreateWidget<UVornicNewPortalMenuHost>(this, UVornicNewPortalMenuHost::StaticClass());
	if (!Card || !Column || !WidthBox || !Host)
	{
		return nullptr;
	}
	TWeakObjectPtr<UVornicNewPortalVersionDropdown> WeakThis(this);
	for (int32 Index = 0; Index < Versions.Num(); ++Index)
	{
		const bool bSelected = Index == SelectedIndex;
		UHorizontalBox* Row = NewWidget<UHorizontalBox>();
		if (SyncStates.IsValidIndex(Index))
		{
			const EVornicNewPortalSyncState State = SyncStates[Index];
			// Glyph and tint are chosen separately, which gives three looks: Synced is a green
			// download cloud, LocalOnly a plain cloud in Text6, and another state a plain green
			// cloud.
			const FName Glyph = State == EVornicNewPortalSyncState::Synced ? FName(TEXT("cloud-download")) : FName(TEXT("cloud"));
			const FLinearColor Tint = State == EVornicNewPortalSyncState::LocalOnly ? FTokens::Text6() : FTokens::Green();
			AddTo(Row, NewIcon(Glyph, 14.f, Tint), HAlign_Left, VAlign_Center, FMargin(0.f, 0.f, 9.f, 0.f));
		}
		AddTo(Row, ClipWithEllipsis(NewText(Versions[Index], 12.f, bSelected ? FTokens::Text1() : FTokens::Text4(), TEXT("Bold"))), HAlign_Fill, VAlign_Center,
			FMargin(0.f), 1.f);
		if (bSelected)
		{
			AddTo(Row, NewIcon(TEXT("check"), 13.f, FTokens::Accent()), HAlign_Left, VAlign_Center, FMargin(10.f, 0.f, 0.f, 0.f));
		}
		// The fill stays transparent even for the selected row, which is marked by its text colour
		// and the check.
		AddTo(Column, MenuRow(this, Index, Row, FLinearColor::Transparent, [WeakThis, Index]()
		{
			if (UVornicNewPortalVersionDropdown* Self = WeakThis.Get())
			{
				Self->PickIndex(Index);
			}
		}));
	}
	Card->AddChild(Column);
	WidthBox->SetMinDesiredWidth(280.f);
	WidthBox->AddChild(Card);
	// The host must have its content before it is built, as in the select.
	Host->Content = WidthBox;
	return Host;
}

// Follows the same order as the select's PickIndex: close the menu, ignore an unchanged or
// outdated index, store the choice, update the chip, then broadcast.
void UVornicNewPortalVersionDropdown::PickIndex(int32 Index)
{
	if (MenuAnchor)
	{
		MenuAnchor->Close();
	}
	if (Index != SelectedIndex && Versions.IsValidIndex(Index))
	{
		SelectedIndex = Index;
		ApplySelection();
		OnSelectionChanged.Broadcast(Index);
	}
}
