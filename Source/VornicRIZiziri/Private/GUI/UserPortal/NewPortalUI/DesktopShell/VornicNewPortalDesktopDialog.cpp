/*
 * Builds the common frame of a portal dialog and runs its open and close cycle. BuildLayout nests
 * a backdrop, a sized card and a frame, then places a header, a content column and a footer
 * inside, with hooks such as IsDrawer, IsPopover and DialogHeight picking the shape. It calls
 * BuildContent last, so a dialog fills boxes that are already in place. OpenDialog makes sure the
 * layout exists before showing it. The close button, a press outside the card and Toggle end up in
 * Close, which is where OnClosed is raised.
 */
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopDialog.h"

#include "Components/Border.h"
#include "Components/Button.h"
#include "Components/HorizontalBox.h"
#include "Components/ScrollBox.h"
#include "Components/SizeBox.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalGlyphIcon.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalIconButton.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLoc.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalTextButton.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalTooltip.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalPress.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"
#include "Input/Events.h"

using FStyle = FVornicNewPortalStyle;

void UVornicNewPortalDesktopDialog::BuildLayout()
{
	// The class name prefixes the widget names, so dialogs of different classes get different
	// names: VornicNewPortalDesktopEditModelModal yields
	// VornicNewPortalDesktopEditModelModalBackdrop for its backdrop.
	const FString Base = GetClass()->GetName();
	BackdropBorder = NewWidget<UBorder>(*(Base + TEXT("Backdrop")));
	CardBox = NewWidget<USizeBox>(nullptr);
	DialogFrame = NewPaddedRoundedBorder(CardFill(), IsDrawer() ? 0.f : CardRadius(), FStyle::Border(0.1f), 1.f, CardPadding(), *(Base + TEXT("Card")));
	UVerticalBox* Column = NewWidget<UVerticalBox>(nullptr);
	UScrollBox* Scroll = NewScrollBox(Orient_Vertical);
	ContentBox = NewWidget<UVerticalBox>(*(Base + TEXT("Content")));
	FooterBox = NewWidget<UVerticalBox>(nullptr);
	// Nothing is attached before this check, so a failed creation leaves the tree without a root
	// instead of with half a dialog.
	if (!BackdropBorder || !CardBox || !DialogFrame || !Column || !Scroll || !ContentBox || !FooterBox)
	{
		return;
	}
	WidgetTree->RootWidget = BackdropBorder;
	FLinearColor Dim = FStyle::BgDeep();
	// A popover's backdrop is fully transparent but still covers the area around the card, so
	// presses there can reach the dialog and close it.
	Dim.A = IsPopover() ? 0.f : BackdropAlpha();
	BackdropBorder->SetBrush(FStyle::Plain(Dim));
	// The padding works with the alignments below: a drawer sits flush right at full height, a
	// popover hangs 64 units from the top and 24 from the right, and a plain dialog is centred
	// with at least 24 units around it.
	BackdropBorder->SetPadding(IsDrawer() ? FMargin(0.f) : IsPopover() ? FMargin(0.f, 64.f, 24.f, 0.f) : FMargin(24.f));
	BackdropBorder->SetHorizontalAlignment(IsDrawer() || IsPopover() ? HAlign_Right : HAlign_Center);
	BackdropBorder->SetVerticalAlignment(IsDrawer() ? VAlign_Fill : IsPopover() ? VAlign_Top : VAlign_Center);
	BackdropBorder->AddChild(CardBox);
	CardBox->SetWidthOverride(DialogWidth());
	// Zero or less means the card has no height cap of its own.
	if (DialogMaxHeight() > 0.f)
	{
		CardBox->SetMaxDesiredHeight(DialogMaxHeight());
	}
	CardBox->AddChild(DialogFrame);
	DialogFrame->SetClipping(EWidgetClipping::ClipToBounds);
	if (FrameHoldsContent())
	{
		// The card holds the content column itself: no header, scroller or footer.
		DialogFrame->AddChild(ContentBox);
	}
	else
	{
		DialogFrame->AddChild(Column);
		BuildHeader(Column);
		// A drawer's pages and a fixed card's rows fill its height and scroll their own lists; a
		// dialog's rows scroll together.
		if (IsDrawer() || DialogHeight() > 0.f)
		{
			AddTo(Column, ContentBox, HAlign_Fill, VAlign_Fill, ContentPadding(), 1.f);
		}
		else
		{
			AddTo(Column, Scroll, HAlign_Fill, VAlign_Fill, ContentPadding(), 1.f);
			AddTo(Scroll, ContentBox);
		}
		// The footer is a sibling of the content, not its child, so it stays put while the content
		// scrolls.
		AddTo(Column, FooterBox, HAlign_Fill, VAlign_Top);
	}
	MakeCompactClamped(BackdropBorder, CardBox);
	// The fixed size is written after MakeCompactClamped has handled the card, so for a card with
	// its own height these two values are the last ones set.
	if (DialogHeight() > 0.f)
	{
		CardBox->SetWidthOverride(DialogWidth());
		CardBox->SetHeightOverride(DialogHeight());
	}
	// This must come after the boxes are attached, because dialogs add their rows to ContentBox
	// and FooterBox from here.
	BuildContent();
	// A freshly built dialog starts hidden and takes no presses; OpenDialog reveals it.
	SetVisibility(ESlateVisibility::Collapsed);
}

FLinearColor UVornicNewPortalDesktopDialog::CardFill() const
{
	return FStyle::Surface2();
}

void UVornicNewPortalDesktopDialog::BuildHeader(UVerticalBox* Column)
{
	const FString Base = GetClass()->GetName();
	UHorizontalBox* Header = NewWidget<UHorizontalBox>(nullptr);
	TitleText = NewHeading(DialogTitle(), 17.f, FStyle::Text(), *(Base + TEXT("Title")));
	UButton* Close = NewWidget<UButton>(*(Base + TEXT("Close")));
	if (!Header || !TitleText || !Close)
	{
		return;
	}
	// The fill of 1 gives the title the spare width, which pushes the close button to the right
	// edge.
	AddTo(Header, TitleText, HAlign_Left, VAlign_Center, FMargin(0.f), 1.f);
	StyleButton(Close, FLinearColor::Transparent, 8.f);
	Close->AddChild(NewIcon(TEXT("x"), 15.f, FStyle::Text3()));
	SetPortalTooltip(Close, VornicNewPortalLoc(TEXT("Close"), TEXT("Close")));
	// Kept so that GetCloseTooltip can read the tip back from the button.
	CloseButton = Close;
	Close->OnClicked.AddDynamic(this, &UVornicNewPortalDesktopDialog::HandleCloseClicked);
	AddTo(Header, Close, HAlign_Right, VAlign_Center);
	AddTo(Column, Header, HAlign_Fill, VAlign_Top, FMargin(0.f, 0.f, 0.f, 14.f));
}

// Alternative header with an icon tile beside the title. The title column is returned so the
// caller can add lines below the title, and OutIcon lets it swap the glyph later. If a widget
// can't be created, OutIcon stays null and the returned column, which may itself be null, is not
// attached to anything.
UVerticalBox* UVornicNewPortalDesktopDialog::AddTileHeader(UVerticalBox* Column, const FTileHeaderLook& Look, UVornicNewPortalGlyphIcon*& OutIcon)
{
	const FString Base = GetClass()->GetName();
	UBorder* Header = NewWidget<UBorder>(*(Base + TEXT("Header")));
	UHorizontalBox* Row = NewWidget<UHorizontalBox>();
	USizeBox* TileBox = NewWidget<USizeBox>();
	// The outline gets a width only when its colour is visible: alpha 0.3 gives 1 unit, alpha 0
	// gives none.
	UBorder* Tile = NewRoundedBorder(Look.TileFill, Look.TileRadius, Look.TileOutline, Look.TileOutline.A > 0.f ? 1.f : 0.f);
	UVerticalBox* Titles = NewWidget<UVerticalBox>();
	UVornicNewPortalIconButton* Close = CreateWidget<UVornicNewPortalIconButton>(this, UVornicNewPortalIconButton::StaticClass(), *(Base + TEXT("Close")));
	OutIcon = nullptr;
	if (!Column || !Header || !Row || !TileBox || !Tile || !Titles || !Close)
	{
		return Titles;
	}
	Header->SetBrush(FStyle::Empty());
	Header->SetPadding(Look.Padding);
	Header->SetContent(Row);
	TileBox->SetWidthOverride(Look.TileSize);
	TileBox->SetHeightOverride(Look.TileSize);
	TileBox->SetContent(Tile);
	Tile->SetHorizontalAlignment(HAlign_Center);
	Tile->SetVerticalAlignment(VAlign_Center);
	OutIcon = NewIcon(Look.Glyph, Look.GlyphSize, FStyle::Accent(), *(Base + TEXT("HeaderIcon")));
	Tile->SetContent(OutIcon);
	AddTo(Row, TileBox, HAlign_Left, VAlign_Center, FMargin(0.f, 0.f, Look.TileGap, 0.f));
	TitleText = NewHeading(DialogTitle(), 16.f, FStyle::Text(), *(Base + TEXT("Title")));
	AddTo(Titles, TitleText, HAlign_Fill, VAlign_Top);
	AddTo(Row, Titles, HAlign_Fill, VAlign_Center, FMargin(0.f), 1.f);
	Close->Configure(TEXT("x"), EVornicNewPortalIconButtonVariant::Outlined, Look.CloseSize, 15.f, VornicNewPortalLoc(TEXT("Close"), TEXT("Close")));
	// The lambda holds a weak pointer, so the button neither keeps the dialog alive nor calls into
	// one that is gone.
	TWeakObjectPtr<UVornicNewPortalDesktopDialog> WeakThis(this);
	Close->OnClicked.AddLambda([WeakThis]() { if (WeakThis.IsValid()) { WeakThis->Close(); } });
	AddTo(Row, Close, HAlign_Right, VAlign_Center);
	AddTo(Column, Header, HAlign_Fill, VAlign_Top);
	AddTo(Column, NewHorizontalRule(0.06f), HAlign_Fill, VAlign_Top);
	return Titles;
}

void UVornicNewPortalDesktopDialog::OpenDialog()
{
	EnsureLayoutBuilt();
	SetVisibility(ESlateVisibility::Visible);
}

// Listeners hear OnClosed once per real closing. The open state has to be read before the
// collapse, since afterwards the dialog would count as closed; calling this on a closed dialog
// broadcasts nothing.
void UVornicNewPortalDesktopDialog::Close()
{
	const bool bWasOpen = IsOpen();
	SetVisibility(ESlateVisibility::Collapsed);
	if (bWasOpen)
	{
		OnClosed.Broadcast();
	}
}

void UVornicNewPortalDesktopDialog::Toggle()
{
	if (IsOpen())
	{
		Close();
	}
	else
	{
		OpenDialog();
	}
}

FString UVornicNewPortalDesktopDialog::GetCloseTooltip() const
{
	const UVornicNewPortalTooltip* Tip = CloseButton ? Cast<UVornicNewPortalTooltip>(CloseButton->GetToolTip()) : nullptr;
	return Tip ? Tip->GetTipText() : FString();
}

// Before the header exists there is no text block to read, so the default from DialogTitle is
// returned.
FString UVornicNewPortalDesktopDialog::GetTitle() const
{
	return TitleText ? TitleText->GetText().ToString() : DialogTitle();
}

void UVornicNewPortalDesktopDialog::SetTitle(const FString& Title)
{
	if (TitleText)
	{
		TitleText->SetText(FText::FromString(Title));
	}
}

// Appends a wrapping line to the content column and returns it for later changes; the result is
// null when the text could not be created.
UTextBlock* UVornicNewPortalDesktopDialog::AddLine(const FString& Text, float Size, const FLinearColor& Color, const FName& Typeface, const TCHAR* Name)
{
	UTextBlock* Line = NewText(Text, Size, Color, Typeface, Name);
	if (Line)
	{
		Line->SetAutoWrapText(true);
		AddTo(ContentBox, Line, HAlign_Fill, VAlign_Top, FMargin(0.f, 0.f, 0.f, 8.f));
	}
	return Line;
}

// Appends a full-width button without binding a click, which is left to the caller. A primary
// button uses the accent fill and no outline; the other kind gets a surface fill with a 1 unit
// border.
UButton* UVornicNewPortalDesktopDialog::AddButton(const TCHAR* Name, const FString& Label, bool bPrimary)
{
	UTextBlock* Text = nullptr;
	UButton* Button = MakeTextButton(Name, Label, Text);
	if (Button && Text)
	{
		StyleButton(Button, bPrimary ? FStyle::Accent() : FStyle::Surface3(), FStyle::ControlRadius, bPrimary ? FLinearColor::Transparent : FStyle::Border(0.1f),
			bPrimary ? 0.f : 1.f);
		Text->SetFont(FStyle::Font(12.f, TEXT("Bold")));
		Text->SetColorAndOpacity(FSlateColor(bPrimary ? FStyle::OnAccent() : FStyle::Text()));
		if (UButtonSlot* Slot = Cast<UButtonSlot>(Text->Slot))
		{
			Slot->SetPadding(FMargin(0.f, 11.f));
			Slot->SetHorizontalAlignment(HAlign_Center);
		}
		AddTo(ContentBox, Button, HAlign_Fill, VAlign_Top, FMargin(0.f, 4.f, 0.f, 4.f));
	}
	return Button;
}

UVornicNewPortalTextButton* UVornicNewPortalDesktopDialog::AddTextButton(const TCHAR* Name, const FString& Label, EVornicNewPortalTextButtonVariant Variant,
	const FName& Glyph)
{
	UVornicNewPortalTextButton* Button = CreateWidget<UVornicNewPortalTextButton>(this, UVornicNewPortalTextButton::StaticClass(), FName(Name));
	if (Button)
	{
		Button->Configure(Label, Variant, Glyph, 16.f, 12, FMargin(0.f, 11.f), 0.f, HAlign_Center, NAME_None);
		AddTo(ContentBox, Button, HAlign_Fill, VAlign_Top, FMargin(0.f, 4.f, 0.f, 4.f));
	}
	return Button;
}

FReply UVornicNewPortalDesktopDialog::NativeOnMouseButtonDown(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent)
{
	(void)InGeometry;
	// A press that reaches the dialog itself fell outside the card's controls: outside the card it
	// closes the dialog. The press is taken either way, so nothing behind the dialog sees it.
	if (DialogFrame)
	{
		// CloseOnClickOutside is asked only for a press outside the card. A dialog that refuses
		// stays open, and the press is still consumed.
		if (VornicNewPortalPress::IsOutside(*DialogFrame, InMouseEvent) && CloseOnClickOutside())
		{
			Close();
		}
	}
	return FReply::Handled();
}

// AddDynamic needs a reflected member function to bind to, so the button goes through this method
// rather than a lambda.
void UVornicNewPortalDesktopDialog::HandleCloseClicked()
{
	Close();
}
