/*
 * Asks the user to pick an organization or the personal account, using a card with a drop-down
 * chip, and broadcasts the answer as a string. The selection is held as an index into the
 * organization list, with -1 standing for the personal account throughout the menu, the chip and
 * the result. Opening resets that state and redraws; picking a menu row only changes the
 * selection, and the answer goes out on confirming or dismissing. Both of those ways out pass
 * through one method that hides the widget and then broadcasts, and dismissing counts as choosing
 * the personal account.
 */
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopOrgSelectModal.h"

#include "Components/Border.h"
#include "Components/Button.h"
#include "Components/HorizontalBox.h"
#include "Components/Overlay.h"
#include "Components/OverlaySlot.h"
#include "Components/ScrollBox.h"
#include "Components/SizeBox.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalClickProxy.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalGlyphIcon.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalIconButton.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLoc.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"
#include "Input/Events.h"
#include "VornicNewPortalButtonLooks.h"

namespace VornicNewPortalDesktopOrgSelectModalImpl
{

	// Converts the press from screen space into the widget's own space, so position and scale are
	// accounted for. The edges count as inside: on a widget 460 wide, a local X of 460 is inside
	// and 461 is not. The cached geometry comes from the widget's last layout pass, so the result
	// is meaningful only for a widget that has been on screen.
	bool IsInside(const UWidget* Widget, const FPointerEvent& Event)
	{
		const FGeometry& Geometry = Widget->GetCachedGeometry();
		const FVector2D Local = Geometry.AbsoluteToLocal(Event.GetScreenSpacePosition());
		const FVector2D Size = Geometry.GetLocalSize();
		return Local.X >= 0.0 && Local.Y >= 0.0 && Local.X <= Size.X && Local.Y <= Size.Y;
	}
}

// The untranslated name serves as the comparison key and is translated only for display.
// PersonalChoice is the matching answer string and has to agree with the -1 used for
// SelectedIndex.
const TCHAR* const UVornicNewPortalDesktopOrgSelectModal::PersonalAccount = TEXT("Personal Account");
const TCHAR* const UVornicNewPortalDesktopOrgSelectModal::PersonalChoice = TEXT("-1");

// Translates only the personal account's name, matched without regard to case; organization names
// are returned exactly as given.
FString UVornicNewPortalDesktopOrgSelectModal::DisplayName(const FString& Name)
{
	return Name.Equals(PersonalAccount, ESearchCase::IgnoreCase) ? VornicNewPortalLoc(TEXT("PersonalAccount"), TEXT("Personal Account")) : Name;
}

// Turns a broadcast answer back into a label. With two organizations, "1" gives the second name,
// while "-1", "2" and non-numeric text all fail the index check and give the personal label. It
// reads the current list, so the answer must belong to the names passed to the latest Open.
FString UVornicNewPortalDesktopOrgSelectModal::ChoiceLabel(const FString& Choice) const
{
	const int32 Index = Choice.IsNumeric() ? FCString::Atoi(*Choice) : -1;
	if (!Organizations.IsValidIndex(Index))
	{
		return VornicNewPortalLoc(TEXT("Personal"), TEXT("Personal"));
	}
	return Organizations[Index];
}

// Returns the raw name, not the translated one; callers that display it pass it through
// DisplayName, as RefreshChip does.
FString UVornicNewPortalDesktopOrgSelectModal::GetSelectedName() const
{
	return Organizations.IsValidIndex(SelectedIndex) ? Organizations[SelectedIndex] : FString(PersonalAccount);
}

void UVornicNewPortalDesktopOrgSelectModal::Open(const TArray<FString>& Names)
{
	// Must come first: building the layout ends by collapsing the widget, and the refresh calls
	// below need the chip text and menu box it creates.
	EnsureLayoutBuilt();
	Organizations = Names;
	// Each opening starts at the personal account, so an index from an earlier list can never
	// point into the new one. It is reset before the refreshes because both read it.
	SelectedIndex = -1;
	bMenuOpen = false;
	RefreshChip();
	RebuildMenu();
	if (MenuPanel)
	{
		MenuPanel->SetVisibility(ESlateVisibility::Collapsed);
	}
	SetVisibility(ESlateVisibility::Visible);
}

void UVornicNewPortalDesktopOrgSelectModal::RefreshChip()
{
	if (ChipText)
	{
		ChipText->SetText(FText::FromString(DisplayName(GetSelectedName())));
	}
}

void UVornicNewPortalDesktopOrgSelectModal::RebuildMenu()
{
	if (!MenuBox)
	{
		return;
	}
	MenuBox->ClearChildren();
	MenuRows.Reset();
	// Starts at -1 so that the personal account gets the first row without being stored in
	// Organizations. Two organizations therefore give three rows, with indices -1, 0 and 1.
	for (int32 Index = -1; Index < Organizations.Num(); ++Index)
	{
		const FString Entry = Index < 0 ? FString(PersonalAccount) : Organizations[Index];
		// Decided by name, so an organization that happens to carry the personal account's name
		// gets the person glyph too. Its row still selects its own index.
		const bool bPersonalLook = Entry.Equals(PersonalAccount, ESearchCase::IgnoreCase);
		// Compared by index rather than by name, so two organizations with the same name never
		// both show the check mark.
		const bool bSelected = Index == SelectedIndex;
		UOverlay* Cell = NewWidget<UOverlay>();
		UTextBlock* Unused = nullptr;
		// Serial keeps counting across rebuilds instead of restarting, which gives each new button
		// a fresh object name. Removed buttons may linger until garbage collection, and reusing
		// their names would collide with them. With two organizations a rebuild uses three numbers
		// and the next one continues after those.
		UButton* Target = MakeTextButton(*FString::Printf(TEXT("OrgSelectRow%d"), ++Serial), FString(), Unused);
		UBorder* Visual = NewPaddedRoundedBorder(FLinearColor::Transparent, 8.f, FLinearColor::Transparent, 0.f, FMargin(11.f, 10.f));
		UHorizontalBox* Line = NewWidget<UHorizontalBox>();
		if (!Cell || !Target || !Visual || !Line)
		{
			continue;
		}
		VornicNewPortalButtonLooks::Apply(Target, Unused, TEXT("Ghost"), 1.f, FMargin(0.f), 8.f);
		AddTo(Cell, Target, HAlign_Fill, VAlign_Fill);
		AddTo(Line, NewIcon(bPersonalLook ? FName(TEXT("user")) : FName(TEXT("building-2")), 14.f, bSelected ? FVornicNewPortalStyle::Accent() : FVornicNewPortalStyle::Text6()), HAlign_Left,
			VAlign_Center, FMargin(0.f, 0.f, 10.f, 0.f));
		AddTo(Line, ClipWithEllipsis(NewText(DisplayName(Entry), 12.f, bSelected ? FVornicNewPortalStyle::Text1() : FVornicNewPortalStyle::Text4(), TEXT("Bold"))), HAlign_Fill, VAlign_Center, FMargin(0.f), 1.f);
		if (bSelected)
		{
			AddTo(Line, NewIcon(TEXT("check"), 13.f, FVornicNewPortalStyle::Accent()), HAlign_Right, VAlign_Center, FMargin(10.f, 0.f, 0.f, 0.f));
		}
		Visual->SetContent(Line);
		// The row's icon and text lie over the button in the same overlay. Making them invisible
		// to hit testing lets the click reach the button underneath.
		Visual->SetVisibility(ESlateVisibility::HitTestInvisible);
		AddTo(Cell, Visual, HAlign_Fill, VAlign_Fill);
		// Index is captured by value, so each row keeps its own number after the loop has moved
		// on.
		UVornicNewPortalClickProxy::Bind(this, Target, [this, Index]() { PickRow(Index); });
		AddTo(MenuBox, Cell, HAlign_Fill, VAlign_Top);
		MenuRows.Add(Target);
	}
}

void UVornicNewPortalDesktopOrgSelectModal::HandleChipClicked()
{
	// The flag and the panel's visibility must change together, because the mouse handler relies
	// on the flag to decide whether a press is meant for the menu or the card.
	bMenuOpen = !bMenuOpen;
	if (MenuPanel)
	{
		MenuPanel->SetVisibility(bMenuOpen ? ESlateVisibility::Visible : ESlateVisibility::Collapsed);
	}
}

void UVornicNewPortalDesktopOrgSelectModal::PickRow(int32 Index)
{
	// Anything outside the list, including the personal row's -1, is normalized to -1.
	SelectedIndex = Organizations.IsValidIndex(Index) ? Index : -1;
	bMenuOpen = false;
	if (MenuPanel)
	{
		MenuPanel->SetVisibility(ESlateVisibility::Collapsed);
	}
	RefreshChip();
	// A rebuild moves the check mark and the accent colours, which are fixed when a row is
	// created.
	RebuildMenu();
}

// The single way out of the dialog. It hides the widget before broadcasting, so a listener that
// calls Open again from its handler is not undone by a late collapse.
void UVornicNewPortalDesktopOrgSelectModal::Choose(const FString& Choice)
{
	SetVisibility(ESlateVisibility::Collapsed);
	OnOrganizationChosen.Broadcast(Choice);
}

void UVornicNewPortalDesktopOrgSelectModal::Confirm()
{
	// Sends the index as text, not the name, so organizations with equal names stay
	// distinguishable: the second entry is sent as "1" and the personal account as "-1".
	Choose(Organizations.IsValidIndex(SelectedIndex) ? FString::FromInt(SelectedIndex) : FString(PersonalChoice));
}

void UVornicNewPortalDesktopOrgSelectModal::Dismiss()
{
	Choose(PersonalChoice);
}

FReply UVornicNewPortalDesktopOrgSelectModal::NativeOnMouseButtonDown(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent)
{
	using namespace VornicNewPortalDesktopOrgSelectModalImpl;
	(void)InGeometry;
	// An open menu takes the press first. A press outside it closes only the menu, even when it
	// lands outside the card as well, and a further press is needed to dismiss the dialog. The
	// menu can hang below the card, so testing the card first would treat a press on its lower
	// rows as outside.
	if (bMenuOpen && MenuPanel)
	{
		if (!IsInside(MenuPanel, InMouseEvent))
		{
			bMenuOpen = false;
			MenuPanel->SetVisibility(ESlateVisibility::Collapsed);
		}
	}
	else if (DialogFrame && !IsInside(DialogFrame, InMouseEvent) && CloseOnClickOutside())
	{
		Dismiss();
	}
	return FReply::Handled();
}

void UVornicNewPortalDesktopOrgSelectModal::BuildLayout()
{
	UBorder* Scrim = NewWidget<UBorder>(TEXT("OrgSelectScrim"));
	USizeBox* Size = NewWidget<USizeBox>(TEXT("OrgSelectSize"));
	DialogFrame = NewRoundedBorder(FVornicNewPortalStyle::Surface(), 18.f, FVornicNewPortalStyle::Border(0.1f), 1.f, TEXT("OrgSelectCard"));
	UOverlay* Layers = NewWidget<UOverlay>();
	UVerticalBox* Column = NewWidget<UVerticalBox>();
	ChipButton = NewWidget<UButton>(TEXT("OrgSelectChip"));
	UHorizontalBox* ChipLine = NewWidget<UHorizontalBox>();
	if (!Scrim || !Size || !DialogFrame || !Layers || !Column || !ChipButton || !ChipLine || !WidgetTree)
	{
		return;
	}
	WidgetTree->RootWidget = Scrim;
	// The deep background itself: the choice stands alone on the screen.
	Scrim->SetBrush(FVornicNewPortalStyle::Plain(FVornicNewPortalStyle::BgDeep()));
	Scrim->SetPadding(FMargin(24.f));
	Scrim->SetHorizontalAlignment(HAlign_Center);
	Scrim->SetVerticalAlignment(VAlign_Center);
	Scrim->SetContent(Size);
	Size->SetWidthOverride(460.f);
	Size->SetContent(DialogFrame);
	MakeCompactClamped(Scrim, Size);
	DialogFrame->SetContent(Layers);
	// The layers stack in the order they are added: the card's content first, then the close
	// button, then the menu panel on top of both.
	AddTo(Layers, Column, HAlign_Fill, VAlign_Top);

	if (UTextBlock* Title = NewHeading(VornicNewPortalLoc(TEXT("SelectOrg"), TEXT("Select DEZ Organization")), 18.f, FVornicNewPortalStyle::Accent(), TEXT("OrgSelectTitle")))
	{
		Title->SetJustification(ETextJustify::Center);
		AddTo(Column, Title, HAlign_Center, VAlign_Top, FMargin(36.f, 26.f, 36.f, 22.f));
	}
	ChipButton->SetStyle(FVornicNewPortalStyle::ButtonStyle(FVornicNewPortalStyle::CardInset(), FVornicNewPortalStyle::CardInset(), FVornicNewPortalStyle::SurfaceHover(), 12.f, FVornicNewPortalStyle::AccentA(0.42f), FVornicNewPortalStyle::Accent(), 1.5f));
	// A dynamic delegate binds by function name through reflection, so HandleChipClicked has to
	// remain a reflected function.
	ChipButton->OnClicked.AddDynamic(this, &UVornicNewPortalDesktopOrgSelectModal::HandleChipClicked);
	AddTo(ChipLine, NewIcon(TEXT("building-2"), 16.f, FVornicNewPortalStyle::Accent()), HAlign_Left, VAlign_Center, FMargin(0.f, 0.f, 10.f, 0.f));
	ChipText = ClipWithEllipsis(NewText(DisplayName(PersonalAccount), 13.f, FVornicNewPortalStyle::Text1(), TEXT("Bold"), TEXT("OrgSelectChipText")));
	AddTo(ChipLine, ChipText, HAlign_Fill, VAlign_Center, FMargin(0.f), 1.f);
	AddTo(ChipLine, NewIcon(TEXT("chevron-down"), 14.f, FVornicNewPortalStyle::Accent()), HAlign_Right, VAlign_Center, FMargin(10.f, 0.f, 0.f, 0.f));
	ChipButton->AddChild(ChipLine);
	// The button's slot has its own padding and alignment. Filling it horizontally lets the chip's
	// text take the free width and keeps the chevron at the right edge.
	if (UButtonSlot* Slot = Cast<UButtonSlot>(ChipLine->Slot))
	{
		Slot->SetPadding(FMargin(14.f, 12.f));
		Slot->SetHorizontalAlignment(HAlign_Fill);
	}
	AddTo(Column, ChipButton, HAlign_Fill, VAlign_Top, FMargin(30.f, 0.f, 30.f, 22.f));
	UTextBlock* ConfirmLabel = nullptr;
	ConfirmButton = MakeTextButton(TEXT("OrgSelectConfirm"), VornicNewPortalLoc(TEXT("Confirm"), TEXT("Confirm")), ConfirmLabel);
	USizeBox* ConfirmSize = NewWidget<USizeBox>();
	if (ConfirmButton && ConfirmSize)
	{
		VornicNewPortalButtonLooks::Apply(ConfirmButton, ConfirmLabel, TEXT("Primary"), 13.f, FMargin(0.f, 11.f));
		UVornicNewPortalClickProxy::Bind(this, ConfirmButton, [this]() { Confirm(); });
		ConfirmSize->SetWidthOverride(220.f);
		ConfirmSize->SetContent(ConfirmButton);
		AddTo(Column, ConfirmSize, HAlign_Center, VAlign_Top, FMargin(0.f, 0.f, 0.f, 26.f));
	}

	if (UVornicNewPortalIconButton* Close = CreateWidget<UVornicNewPortalIconButton>(this))
	{
		Close->Configure(TEXT("x"), EVornicNewPortalIconButtonVariant::Ghost, 32.f, 15.f, VornicNewPortalLoc(TEXT("Close"), TEXT("Close")));
		Close->SetGlyphTint(FVornicNewPortalStyle::Accent(), true);
		Close->OnClicked.AddWeakLambda(this, [this]() { Dismiss(); });
		AddTo(Layers, Close, HAlign_Right, VAlign_Top, FMargin(0.f, 12.f, 12.f, 0.f));
	}

	UBorder* Panel = NewPaddedRoundedBorder(FVornicNewPortalStyle::Surface2(), 12.f, FVornicNewPortalStyle::Border(0.12f), 1.f, FMargin(7.f), TEXT("OrgSelectMenu"));
	USizeBox* PanelSize = NewWidget<USizeBox>();
	UScrollBox* Scroll = NewScrollBox(Orient_Vertical);
	MenuBox = NewWidget<UVerticalBox>(TEXT("OrgSelectMenuRows"));
	if (Panel && PanelSize && Scroll && MenuBox)
	{
		// Short lists keep their natural height; longer ones stop at 240 and scroll.
		PanelSize->SetMaxDesiredHeight(240.f);
		PanelSize->SetContent(Scroll);
		AddTo(Scroll, MenuBox);
		Panel->SetContent(PanelSize);
		// Over the card below the chip; it may reach past the card's lower edge.
		AddTo(Layers, Panel, HAlign_Fill, VAlign_Top, FMargin(30.f, 128.f, 30.f, 0.f));
		// Set only once the panel is fully assembled, so other methods can take a non-null
		// MenuPanel as a usable menu.
		MenuPanel = Panel;
		Panel->SetVisibility(ESlateVisibility::Collapsed);
	}
	RefreshChip();
	RebuildMenu();
	SetVisibility(ESlateVisibility::Collapsed);
}
