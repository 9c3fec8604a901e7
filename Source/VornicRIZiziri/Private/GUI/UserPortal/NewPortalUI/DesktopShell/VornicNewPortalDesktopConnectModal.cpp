/*
 * Shows the steps of connecting to a sharing computer as eight pages of one dialog, with one
 * visible at a time. BuildContent creates the pages up front; the Show methods then fill in a
 * page's texts and call SetPage to switch to it. The dialog does no networking of its own:
 * addresses, PINs and open requests leave through broadcast events, and whoever handles them calls
 * the next Show method. The address field can work in prefix mode, where the network's first part
 * stands fixed before it; SetAddress chooses the mode, and SubmitAddress joins both parts again
 * through CompleteAddress.
 */
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopConnectModal.h"

#include "Components/Border.h"
#include "Components/Button.h"
#include "Components/EditableTextBox.h"
#include "Components/HorizontalBox.h"
#include "Components/Image.h"
#include "Components/Overlay.h"
#include "Components/ProgressBar.h"
#include "Components/SizeBox.h"
#include "Components/Spacer.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"
#include "Engine/Texture2D.h"
#include "Framework/Application/SlateApplication.h"
#include "Misc/StringFormatArg.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalGlyphIcon.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLoc.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalTextButton.h"

using FConnectStyle = FVornicNewPortalStyle;

namespace VornicNewPortalConnectModal
{
	int32 CountDots(const FString& Text)
	{
		int32 Dots = 0;
		for (const TCHAR Ch : Text)
		{
			Dots += Ch == TEXT('.') ? 1 : 0;
		}
		return Dots;
	}
}

bool UVornicNewPortalDesktopConnectModal::UsesPrefixMode(const FString& InAddress, const FString& Prefix)
{
	if (Prefix.IsEmpty())
	{
		return false;
	}
	// Nothing typed yet counts as prefix mode, so a new user sees the prefix and types just the
	// rest.
	if (InAddress.IsEmpty())
	{
		return true;
	}
	if (!InAddress.StartsWith(Prefix, ESearchCase::IgnoreCase))
	{
		return false;
	}
	const FString Rest = InAddress.Mid(Prefix.Len());
	// A rest with three or more dots, or with "://", would be read as a whole address by
	// CompleteAddress, and the prefix would be lost on submitting. The two tests must therefore
	// stay the same in both methods.
	return VornicNewPortalConnectModal::CountDots(Rest) <= 2 && !Rest.Contains(TEXT("://"), ESearchCase::IgnoreCase);
}

FString UVornicNewPortalDesktopConnectModal::CompleteAddress(const FString& FieldText, const FString& Prefix, bool bInPrefixMode)
{
	const FString Text = FieldText.TrimStartAndEnd();
	if (bInPrefixMode && VornicNewPortalConnectModal::CountDots(Text) <= 2 && !Text.Contains(TEXT("://"), ESearchCase::IgnoreCase))
	{
		return Prefix + Text;
	}
	return Text;
}

// Collects the digits 0 to 9 and skips everything else, so "12 34" gives "1234" and succeeds. On
// failure OutPin still holds the digits found, for example "123", so callers have to look at the
// return value.
bool UVornicNewPortalDesktopConnectModal::ExtractPin(const FString& Text, FString& OutPin)
{
	OutPin.Reset();
	for (const TCHAR Ch : Text)
	{
		if (Ch >= TEXT('0') && Ch <= TEXT('9'))
		{
			OutPin.AppendChar(Ch);
		}
	}
	return OutPin.Len() == 4;
}


namespace VornicNewPortalConnectModal
{
	// The unreachable and storage pages' warning colour (F2B445).
	FLinearColor Amber() { return FLinearColor(FColor(242, 180, 69, 255)); }

	// Fills {0}, {1}, {2} in one pass, so an argument that itself holds "{1}" (a publisher's name)
	// stays as it is.
	FString Fill(const FString& Pattern, const FString& A, const FString& B = FString(), const FString& C = FString())
	{
		// All three arguments are always passed; a pattern that uses just {0} ignores the others.
		return FString::Format(*Pattern, FStringFormatOrderedArguments({FStringFormatArg(A), FStringFormatArg(B), FStringFormatArg(C)}));
	}

	// A field on a page that is left must not keep the keyboard: every user (virtual ones included)
	// whose focus path holds the field loses its focus; other users keep theirs.
	void ReleaseFocus(UWidget* Widget)
	{
		if (!Widget || !FSlateApplication::IsInitialized())
		{
			return;
		}
		// There is no Slate widget until the field has been constructed, and then no focus to
		// release either.
		const TSharedPtr<SWidget> Slate = Widget->GetCachedWidget();
		if (!Slate.IsValid())
		{
			return;
		}
		TArray<int32> Holders;
		FSlateApplication::Get().ForEachUser(
			[&Holders, &Slate](FSlateUser& User) {
				// The test is on the whole focus path, because in an editable text box an inner
				// widget holds the focus and the box itself is just one of its parents.
				if (User.GetWeakFocusPath().ContainsWidget(Slate.Get()))
				{
					Holders.Add(User.GetUserIndex());
				}
			},
			true);
		// Clearing focus makes the field send its own events, so it is done after the walk over
		// the users has ended, not inside it.
		for (const int32 UserIndex : Holders)
		{
			FSlateApplication::Get().ClearUserFocus(UserIndex, EFocusCause::Cleared);
		}
	}
}

using namespace VornicNewPortalConnectModal;

FString UVornicNewPortalDesktopConnectModal::TextOf(const UTextBlock* Block)
{
	return Block ? Block->GetText().ToString() : FString();
}

// With bHideWhenEmpty an empty text also gives up its space, as the error lines need. Without it
// the visibility is left alone, even for an empty text.
void UVornicNewPortalDesktopConnectModal::SetShownText(UTextBlock* Block, const FString& Text, bool bHideWhenEmpty)
{
	if (!Block)
	{
		return;
	}
	Block->SetText(FText::FromString(Text));
	if (bHideWhenEmpty)
	{
		Block->SetVisibility(Text.IsEmpty() ? ESlateVisibility::Collapsed : ESlateVisibility::SelfHitTestInvisible);
	}
}

// Creates a page with its header, an icon tile and a title, and leaves the body to the caller. The
// page is not yet in the dialog; the loop at the end of BuildContent adds it. If a part of the
// header could not be made, the bare box is returned and OutTitle is not set.
UVerticalBox* UVornicNewPortalDesktopConnectModal::NewPage(EVornicConnectPage Page, const FName& Glyph, const FLinearColor& Tint, UTextBlock*& OutTitle,
	const FString& Title)
{
	UVerticalBox* Box = NewWidget<UVerticalBox>(*FString::Printf(TEXT("ConnectPage%d"), int32(Page)));
	UHorizontalBox* Header = NewWidget<UHorizontalBox>(nullptr);
	USizeBox* TileBox = NewWidget<USizeBox>(nullptr);
	FLinearColor TileFill = Tint;
	// The tile is the icon's own colour at 14 percent, so the tint alone sets the look of a page's
	// header.
	TileFill.A = 0.14f;
	UBorder* Tile = NewRoundedBorder(TileFill, 14.f, FLinearColor::Transparent, 0.f);
	if (!Box || !Header || !TileBox || !Tile)
	{
		return Box;
	}
	TileBox->SetWidthOverride(52.f);
	TileBox->SetHeightOverride(52.f);
	TileBox->AddChild(Tile);
	Tile->SetHorizontalAlignment(HAlign_Center);
	Tile->SetVerticalAlignment(VAlign_Center);
	Tile->SetContent(NewIcon(Glyph, 24.f, Tint));
	AddTo(Header, TileBox, HAlign_Left, VAlign_Center, FMargin(0.f, 0.f, 14.f, 0.f));
	OutTitle = NewHeading(Title, 20.f, FConnectStyle::Text(), *FString::Printf(TEXT("ConnectPage%dTitle"), int32(Page)));
	if (OutTitle)
	{
		OutTitle->SetAutoWrapText(true);
	}
	// The title takes the width left beside the tile and wraps inside it.
	AddTo(Header, OutTitle, HAlign_Fill, VAlign_Center, FMargin(0.f), 1.f);
	AddTo(Box, Header, HAlign_Fill, VAlign_Top, FMargin(0.f, 0.f, 0.f, 16.f));
	return Box;
}

// Creates a button and binds OnClick to it. OnClick may be empty, in which case a press does
// nothing.
UVornicNewPortalTextButton* UVornicNewPortalDesktopConnectModal::MakeButton(const TCHAR* Name, const FString& Label, EVornicNewPortalTextButtonVariant Look,
	const FName& Glyph, float GlyphSize, int32 FontSize, const FMargin& Padding, TFunction<void()> OnClick)
{
	UVornicNewPortalTextButton* Button = CreateWidget<UVornicNewPortalTextButton>(this, UVornicNewPortalTextButton::StaticClass(), Name);
	if (Button)
	{
		Button->Configure(Label, Look, Glyph, GlyphSize, FontSize, Padding, 0.f, HAlign_Center, NAME_None);
		// The weak binding keeps the handler from running once this dialog is gone. It does not
		// cover what OnClick itself captures, which is why the callers pass lambdas with weak
		// pointers.
		Button->OnClicked.AddWeakLambda(this, [OnClick]() {
			if (OnClick)
			{
				OnClick();
			}
		});
	}
	return Button;
}

// Adds the button row at the foot of a page. An empty label leaves its button out: the Connect
// page has only a secondary button, the Blocked page only a primary one. Name is the stem of the
// widget names, so "ConnectPage3" gives "ConnectPage3Secondary" and "ConnectPage3Primary".
void UVornicNewPortalDesktopConnectModal::AddButtons(UVerticalBox* Page, const TCHAR* Name, const FString& SecondaryLabel, TFunction<void()> Secondary,
	const FString& PrimaryLabel, TFunction<void()> Primary)
{
	UHorizontalBox* Row = NewWidget<UHorizontalBox>(nullptr);
	if (!Page || !Row)
	{
		return;
	}
	// The empty spacer takes all the spare width and pushes the buttons to the right edge.
	AddTo(Row, NewSpacer(0.f, 0.f), HAlign_Fill, VAlign_Center, FMargin(0.f), 1.f);
	if (!SecondaryLabel.IsEmpty())
	{
		// The gap of 10 to the right is added only if a primary button follows; otherwise the
		// button would stand off the page's edge.
		AddTo(Row, MakeButton(*(FString(Name) + TEXT("Secondary")), SecondaryLabel, EVornicNewPortalTextButtonVariant::Outlined, NAME_None, 0.f, 12,
					   FMargin(20.f, 12.f), Secondary),
			HAlign_Right, VAlign_Center, FMargin(0.f, 0.f, PrimaryLabel.IsEmpty() ? 0.f : 10.f, 0.f));
	}
	if (!PrimaryLabel.IsEmpty())
	{
		AddTo(Row, MakeButton(*(FString(Name) + TEXT("Primary")), PrimaryLabel, EVornicNewPortalTextButtonVariant::Primary, NAME_None, 0.f, 13,
					   FMargin(22.f, 12.f), Primary),
			HAlign_Right, VAlign_Center);
	}
	AddTo(Page, Row, HAlign_Fill, VAlign_Top, FMargin(0.f, 20.f, 0.f, 0.f));
}

// Creates a text field inside a rounded frame. The field is returned and the frame comes back in
// OutBox; it is the frame that the caller has to place on the page. Either can be null, so both
// need a test.
UEditableTextBox* UVornicNewPortalDesktopConnectModal::NewField(const TCHAR* Name, const FString& Hint, UBorder*& OutBox)
{
	OutBox = NewPaddedRoundedBorder(FConnectStyle::Surface(), 12.f, FConnectStyle::Border(0.1f), 1.f, FMargin(15.f, 13.f));
	UEditableTextBox* Field = NewWidget<UEditableTextBox>(Name);
	if (Field)
	{
		// The portal's field look in the monospace face: addresses and PINs line up digit by digit.
		FEditableTextBoxStyle Look = FConnectStyle::FieldStyle(14.f, FConnectStyle::Text2(), FConnectStyle::Text2());
		Look.TextStyle.Font = FConnectStyle::MonoFont(14.f);
		Field->SetWidgetStyle(Look);
		Field->SetHintText(FText::FromString(Hint));
	}
	if (OutBox && Field)
	{
		OutBox->SetContent(Field);
	}
	return Field;
}

// Builds all pages and their buttons once. Texts that depend on the connection start empty, and
// their blocks are kept in members for the Show methods to fill.
void UVornicNewPortalDesktopConnectModal::BuildContent()
{
	// The button lambdas are stored in delegates and may outlive a call, so they reach the dialog
	// through this weak pointer.
	TWeakObjectPtr<UVornicNewPortalDesktopConnectModal> WeakThis(this);
	auto Closer = [WeakThis]() { if (WeakThis.IsValid()) { WeakThis->Close(); } };
	auto Editor = [WeakThis]() { if (WeakThis.IsValid()) { WeakThis->EditAddress(); } };
	const FString Cancel = VornicNewPortalLoc(TEXT("Cancel"), TEXT("Cancel"));
	const FString CloseLabel = VornicNewPortalLoc(TEXT("Close"), TEXT("Close"));
	// Adds a wrapping paragraph to a page and returns it, so that pages whose text is known later
	// can keep it, as PinBody and ErrorBody do.
	auto Body = [this](UVerticalBox* Page, const FString& Text, const TCHAR* Name, float Bottom) {
		UTextBlock* Block = NewText(Text, 13.f, FConnectStyle::Text4(), TEXT("Regular"), Name);
		if (Block)
		{
			Block->SetAutoWrapText(true);
			AddTo(Page, Block, HAlign_Fill, VAlign_Top, FMargin(0.f, 0.f, 0.f, Bottom));
		}
		return Block;
	};
	// Adds one bulleted line. The text block is made by the caller, which lets the network tip be
	// kept and rewritten later while the others stay fixed.
	auto Tip = [this](UVerticalBox* Page, UTextBlock* TipText) {
		UHorizontalBox* Row = NewWidget<UHorizontalBox>(nullptr);
		if (!Page || !Row || !TipText)
		{
			return;
		}
		TipText->SetAutoWrapText(true);
		AddTo(Row, NewText(TEXT("\u2022"), 13.f, FConnectStyle::Text5()), HAlign_Left, VAlign_Top, FMargin(0.f, 0.f, 10.f, 0.f));
		AddTo(Row, TipText, HAlign_Fill, VAlign_Top, FMargin(0.f), 1.f);
		AddTo(Page, Row, HAlign_Fill, VAlign_Top, FMargin(0.f, 0.f, 0.f, 8.f));
	};

	// Connect: scan or type the address.
	UVerticalBox* Connect = NewPage(EVornicConnectPage::Connect, TEXT("monitor"), FConnectStyle::Accent(), ConnectTitle,
		VornicNewPortalLoc(TEXT("ConnectToComputer"), TEXT("Connect to Computer")));
	Body(Connect, VornicNewPortalLoc(TEXT("ConnectBody"), TEXT("In Vornic Tessary, click Run and choose Local Wi-Fi. Scan the QR code it shows, or type the address.")),
		TEXT("ConnectBody"), 16.f);
	ScanQrBtn = MakeButton(TEXT("ConnectScanQr"), VornicNewPortalLoc(TEXT("ConnectScanQr"), TEXT("Scan QR Code")), EVornicNewPortalTextButtonVariant::Primary,
		TEXT("scan-qr-code"), 18.f, 14, FMargin(0.f, 14.f), [WeakThis]() { if (WeakThis.IsValid()) { WeakThis->RequestScan(); } });
	AddTo(Connect, ScanQrBtn, HAlign_Fill, VAlign_Top);
	UHorizontalBox* Divider = NewWidget<UHorizontalBox>(TEXT("ConnectScanDivider"));
	if (Divider)
	{
		AddTo(Divider, NewHorizontalRule(0.1f), HAlign_Fill, VAlign_Center, FMargin(0.f), 1.f);
		AddTo(Divider, NewText(VornicNewPortalLoc(TEXT("ConnectOrType"), TEXT("or type the address")), 12.f, FConnectStyle::Text6()), HAlign_Center,
			VAlign_Center, FMargin(12.f, 0.f));
		AddTo(Divider, NewHorizontalRule(0.1f), HAlign_Fill, VAlign_Center, FMargin(0.f), 1.f);
		// Kept so that SetQrScanAvailable can hide the "or type the address" line together with
		// the scan button; without scanning there is nothing to choose between.
		ScanDivider = Divider;
		AddTo(Connect, Divider, HAlign_Fill, VAlign_Top, FMargin(0.f, 16.f));
	}
	UHorizontalBox* AddressRow = NewWidget<UHorizontalBox>(TEXT("ConnectAddressRow"));
	UBorder* AddressBox = nullptr;
	AddressInput = NewField(TEXT("ConnectAddressInput"), FString(), AddressBox);
	UHorizontalBox* AddressLine = NewWidget<UHorizontalBox>(nullptr);
	if (AddressRow && AddressBox && AddressInput && AddressLine)
	{
		// NewField put the field directly into the frame. The line takes its place and then takes
		// in the prefix and the field, so both appear inside one frame as a single address.
		AddressBox->SetContent(AddressLine);
		AddressPrefix = NewMonoText(FString(), 14.f, FConnectStyle::Text6(), TEXT("ConnectAddressPrefix"));
		AddTo(AddressLine, AddressPrefix, HAlign_Left, VAlign_Center);
		AddTo(AddressLine, AddressInput, HAlign_Fill, VAlign_Center, FMargin(0.f), 1.f);
		AddressInput->OnTextCommitted.AddDynamic(this, &UVornicNewPortalDesktopConnectModal::HandleAddressCommitted);
		AddTo(AddressRow, AddressBox, HAlign_Fill, VAlign_Fill, FMargin(0.f), 1.f);
		AddTo(AddressRow,
			MakeButton(TEXT("ConnectSubmit"), VornicNewPortalLoc(TEXT("ConnectButton"), TEXT("Connect")), EVornicNewPortalTextButtonVariant::Outlined, NAME_None,
				0.f, 13, FMargin(22.f, 12.f), [WeakThis]() { if (WeakThis.IsValid()) { WeakThis->SubmitAddress(); } }),
			HAlign_Left, VAlign_Center, FMargin(10.f, 0.f, 0.f, 0.f));
		AddTo(Connect, AddressRow, HAlign_Fill, VAlign_Top);
	}
	AddressError = NewText(FString(), 12.f, FConnectStyle::Red(), TEXT("Regular"), TEXT("ConnectAddressError"));
	AddressHint = NewText(FString(), 12.f, FConnectStyle::Text6(), TEXT("Regular"), TEXT("ConnectAddressHint"));
	// The error comes before the hint, so it appears directly under the address; while it is
	// collapsed the hint moves up.
	for (UTextBlock* Line : {AddressError, AddressHint})
	{
		if (Line)
		{
			Line->SetAutoWrapText(true);
			AddTo(Connect, Line, HAlign_Fill, VAlign_Top, FMargin(2.f, 10.f, 2.f, 0.f));
		}
	}
	LastUsedChip = CreateWidget<UVornicNewPortalTextButton>(this, UVornicNewPortalTextButton::StaticClass(), TEXT("ConnectLastUsed"));
	if (LastUsedChip)
	{
		LastUsedChip->IconColorOverride = FConnectStyle::Accent();
		LastUsedChip->Configure(FString(), EVornicNewPortalTextButtonVariant::Outlined, TEXT("rotate-ccw"), 13.f, 12, FMargin(12.f, 7.f), 0.f, HAlign_Center,
			NAME_None);
		LastUsedChip->OnClicked.AddWeakLambda(this, [this]() { UseLastAddress(); });
		AddTo(Connect, LastUsedChip, HAlign_Left, VAlign_Top, FMargin(0.f, 12.f, 0.f, 0.f));
	}
	AddButtons(Connect, TEXT("ConnectPage0"), Cancel, Closer, FString(), nullptr);

	// Connecting.
	UVerticalBox* Connecting = NewPage(EVornicConnectPage::Connecting, TEXT("monitor"), FConnectStyle::Accent(), ConnectingTitle, FString());
	USizeBox* BarBox = NewWidget<USizeBox>(nullptr);
	UProgressBar* Bar = NewWidget<UProgressBar>(TEXT("ConnectProgress"));
	if (Connecting && BarBox && Bar)
	{
		// The style is copied, changed and set back as a whole, which keeps the bar's other style
		// values.
		FProgressBarStyle BarStyle = Bar->WidgetStyle;
		BarStyle.BackgroundImage = FConnectStyle::RoundedBox(FConnectStyle::Well(), 5.f);
		BarStyle.FillImage = FConnectStyle::RoundedBox(FConnectStyle::Accent(), 5.f);
		BarStyle.MarqueeImage = FConnectStyle::RoundedBox(FConnectStyle::Accent(), 5.f);
		Bar->SetWidgetStyle(BarStyle);
		// No progress figure is known while connecting, so the bar runs as a marquee instead of
		// showing a percentage.
		Bar->SetIsMarquee(true);
		BarBox->SetHeightOverride(10.f);
		BarBox->AddChild(Bar);
		AddTo(Connecting, BarBox, HAlign_Fill, VAlign_Top);
	}
	AddButtons(Connecting, TEXT("ConnectPage1"), Cancel, Closer, FString(), nullptr);

	// Unreachable, with tips.
	UVerticalBox* Unreachable = NewPage(EVornicConnectPage::Unreachable, TEXT("triangle-alert"), Amber(), UnreachableTitle, FString());
	Tip(Unreachable, NewText(VornicNewPortalLoc(TEXT("ConnectTipAddress"), TEXT("Check the address in Vornic Tessary and try again.")), 13.f,
						 FConnectStyle::Text4()));
	// Filled by ShowUnreachable, because its wording depends on whether the network's name is
	// known.
	UnreachableNetworkTip = NewText(FString(), 13.f, FConnectStyle::Text4(), TEXT("Regular"), TEXT("ConnectNetworkTip"));
	Tip(Unreachable, UnreachableNetworkTip);
	Tip(Unreachable, NewText(VornicNewPortalLoc(TEXT("ConnectTipSharing"), TEXT("Make sure Vornic Tessary is still sharing.")), 13.f, FConnectStyle::Text4()));
	AddButtons(Unreachable, TEXT("ConnectPage2"), VornicNewPortalLoc(TEXT("ConnectEditAddress"), TEXT("Edit Address")), Editor,
		VornicNewPortalLoc(TEXT("TryAgainButton"), TEXT("Try Again")), [WeakThis]() { if (WeakThis.IsValid()) { WeakThis->TryAgain(); } });

	// PIN.
	UVerticalBox* Pin = NewPage(EVornicConnectPage::Pin, TEXT("lock"), FConnectStyle::Accent(), PinTitle, VornicNewPortalLoc(TEXT("ConnectPinTitle"), TEXT("Enter PIN")));
	PinBody = Body(Pin, FString(), TEXT("ConnectPinBody"), 16.f);
	UBorder* PinBox = nullptr;
	PinInput = NewField(TEXT("ConnectPinInput"), TEXT("1234"), PinBox);
	USizeBox* PinWidth = NewWidget<USizeBox>(nullptr);
	if (Pin && PinBox && PinInput && PinWidth)
	{
		// Replaces the look NewField gave the field with larger digits in the accent colour, still
		// in the monospace face.
		FEditableTextBoxStyle PinLook = FConnectStyle::FieldStyle(22.f, FConnectStyle::Accent(), FConnectStyle::Accent());
		PinLook.TextStyle.Font = FConnectStyle::MonoFont(22.f);
		PinInput->SetWidgetStyle(PinLook);
		PinInput->OnTextCommitted.AddDynamic(this, &UVornicNewPortalDesktopConnectModal::HandlePinCommitted);
		PinWidth->SetWidthOverride(260.f);
		PinWidth->AddChild(PinBox);
		AddTo(Pin, PinWidth, HAlign_Center, VAlign_Top);
	}
	PinError = NewText(FString(), 13.f, FConnectStyle::Red(), TEXT("Regular"), TEXT("ConnectPinError"));
	if (PinError)
	{
		PinError->SetJustification(ETextJustify::Center);
		PinError->SetAutoWrapText(true);
		// Hidden until ShowPin gets an error or SubmitPin refuses the input, so it leaves no gap
		// under the field.
		PinError->SetVisibility(ESlateVisibility::Collapsed);
		AddTo(Pin, PinError, HAlign_Fill, VAlign_Top, FMargin(0.f, 12.f, 0.f, 0.f));
	}
	AddButtons(Pin, TEXT("ConnectPage3"), Cancel, Closer, VornicNewPortalLoc(TEXT("Continue"), TEXT("Continue")),
		[WeakThis]() { if (WeakThis.IsValid()) { WeakThis->SubmitPin(); } });

	// Blocked.
	UVerticalBox* Blocked = NewPage(EVornicConnectPage::Blocked, TEXT("ban"), FConnectStyle::Red(), BlockedTitle,
		VornicNewPortalLoc(TEXT("ConnectBlockedTitle"), TEXT("Too many wrong PINs")));
	BlockedBody = Body(Blocked, FString(), TEXT("ConnectBlockedBody"), 0.f);
	AddButtons(Blocked, TEXT("ConnectPage4"), FString(), nullptr, CloseLabel, Closer);

	// Found: thumbnail, sharer, title, meta and whether a copy stays.
	UVerticalBox* Found = NewWidget<UVerticalBox>(TEXT("ConnectPage5"));
	// This page is put together by hand instead of through NewPage, as its header carries a
	// thumbnail and three lines of text in place of the icon tile and title.
	UHorizontalBox* FoundHeader = NewWidget<UHorizontalBox>(nullptr);
	USizeBox* ThumbBox = NewWidget<USizeBox>(nullptr);
	UBorder* ThumbFrame = NewRoundedBorder(FConnectStyle::Well(), 12.f, FLinearColor::Transparent, 0.f);
	UOverlay* ThumbLayers = NewWidget<UOverlay>(nullptr);
	UVerticalBox* Info = NewWidget<UVerticalBox>(nullptr);
	if (Found && FoundHeader && ThumbBox && ThumbFrame && ThumbLayers && Info)
	{
		ThumbBox->SetWidthOverride(190.f);
		ThumbBox->SetHeightOverride(120.f);
		ThumbBox->AddChild(ThumbFrame);
		ThumbFrame->SetContent(ThumbLayers);
		// The placeholder and the picture share one overlay in the frame; SetThumbnail shows one
		// and hides the other.
		ThumbPlaceholder = NewIcon(TEXT("image"), 30.f, FConnectStyle::Text7(), TEXT("ConnectThumbPlaceholder"));
		AddTo(ThumbLayers, ThumbPlaceholder, HAlign_Center, VAlign_Center);
		ThumbImage = NewWidget<UImage>(TEXT("ConnectThumb"));
		if (ThumbImage)
		{
			ThumbImage->SetVisibility(ESlateVisibility::Collapsed);
			AddTo(ThumbLayers, ThumbImage, HAlign_Fill, VAlign_Fill);
		}
		AddTo(FoundHeader, ThumbBox, HAlign_Left, VAlign_Top, FMargin(0.f, 0.f, 18.f, 0.f));
		FoundFrom = NewText(FString(), 12.f, FConnectStyle::Accent(), TEXT("Bold"), TEXT("ConnectFoundFrom"));
		FoundTitle = NewHeading(FString(), 22.f, FConnectStyle::Text(), TEXT("ConnectFoundTitle"));
		FoundMeta = NewText(FString(), 13.f, FConnectStyle::Text5(), TEXT("Regular"), TEXT("ConnectFoundMeta"));
		if (FoundTitle)
		{
			FoundTitle->SetAutoWrapText(true);
		}
		AddTo(Info, FoundFrom, HAlign_Fill, VAlign_Top, FMargin(0.f, 0.f, 0.f, 4.f));
		AddTo(Info, FoundTitle, HAlign_Fill, VAlign_Top, FMargin(0.f, 0.f, 0.f, 4.f));
		AddTo(Info, FoundMeta, HAlign_Fill, VAlign_Top);
		AddTo(FoundHeader, Info, HAlign_Fill, VAlign_Top, FMargin(0.f), 1.f);
		AddTo(Found, FoundHeader, HAlign_Fill, VAlign_Top);
		UBorder* Note = NewPaddedRoundedBorder(FConnectStyle::Card(), 14.f, FConnectStyle::Border(0.08f), 1.f, FMargin(16.f, 12.f));
		UHorizontalBox* NoteRow = NewWidget<UHorizontalBox>(nullptr);
		if (Note && NoteRow)
		{
			Note->SetContent(NoteRow);
			FoundNoteIcon = NewIcon(TEXT("info"), 18.f, FConnectStyle::Text5(), TEXT("ConnectFoundNoteIcon"));
			AddTo(NoteRow, FoundNoteIcon, HAlign_Left, VAlign_Top, FMargin(0.f, 0.f, 12.f, 0.f));
			FoundNote = NewText(FString(), 13.f, FConnectStyle::Text4(), TEXT("Regular"), TEXT("ConnectFoundNote"));
			if (FoundNote)
			{
				FoundNote->SetAutoWrapText(true);
			}
			AddTo(NoteRow, FoundNote, HAlign_Fill, VAlign_Top, FMargin(0.f), 1.f);
			AddTo(Found, Note, HAlign_Fill, VAlign_Top, FMargin(0.f, 18.f, 0.f, 0.f));
		}
	}
	Pages[int32(EVornicConnectPage::Found)] = Found;
	AddButtons(Found, TEXT("ConnectPage5"), Cancel, Closer, VornicNewPortalLoc(TEXT("Open"), TEXT("Open")),
		[WeakThis]() { if (WeakThis.IsValid()) { WeakThis->OnOpenRequested.Broadcast(); } });

	// Storage.
	UVerticalBox* Storage = NewPage(EVornicConnectPage::Storage, TEXT("triangle-alert"), Amber(), StorageTitle,
		VornicNewPortalLoc(TEXT("ConnectStorageTitle"), TEXT("Not enough storage")));
	StorageBody = Body(Storage, FString(), TEXT("ConnectStorageBody"), 0.f);
	AddButtons(Storage, TEXT("ConnectPage6"), Cancel, Closer, VornicNewPortalLoc(TEXT("ConnectOpenWithoutSaving"), TEXT("Open Without Saving")),
		[WeakThis]() { if (WeakThis.IsValid()) { WeakThis->OnOpenWithoutSavingRequested.Broadcast(); } });

	// Error.
	UVerticalBox* Error = NewPage(EVornicConnectPage::Error, TEXT("triangle-alert"), FConnectStyle::Red(), ErrorTitle, FString());
	ErrorBody = Body(Error, FString(), TEXT("ConnectErrorBody"), 0.f);
	AddButtons(Error, TEXT("ConnectPage7"), VornicNewPortalLoc(TEXT("ConnectEditAddress"), TEXT("Edit Address")), Editor, CloseLabel, Closer);

	// The order has to match the values of EVornicConnectPage: SetPage shows the entry whose index
	// equals the page's value. A page added to the enum needs its entry at the same position, and
	// NumPages must not exceed the length of this list.
	UVerticalBox* const Built[] = {Connect, Connecting, Unreachable, Pin, Blocked, Found, Storage, Error};
	for (int32 Index = 0; Index < NumPages; ++Index)
	{
		Pages[Index] = Built[Index];
		AddTo(ContentBox, Built[Index], HAlign_Fill, VAlign_Top);
	}
	// The setter may have been called before the scan button existed, so its stored value is
	// applied now.
	SetQrScanAvailable(bQrScanAvailable);
	// Brings the prefix, the example and the hint into line before the dialog is first shown.
	SetAddress(FString());
	SetPage(EVornicConnectPage::Connect);
}

// The prefix and the last address are stored first, because ShowConnect reads both: the prefix
// through SetAddress and the last address for its chip.
void UVornicNewPortalDesktopConnectModal::Open(const FString& InNetworkPrefix, const FString& InAddress, const FString& InLastAddress)
{
	NetworkPrefix = InNetworkPrefix;
	LastAddress = InLastAddress;
	OpenDialog();
	ShowConnect(InAddress, FString());
}

// Remembers the choice as well as applying it, so it also works before BuildContent has run;
// missing widgets are skipped.
void UVornicNewPortalDesktopConnectModal::SetQrScanAvailable(bool bAvailable)
{
	bQrScanAvailable = bAvailable;
	for (UWidget* Widget : {ScanQrBtn, ScanDivider})
	{
		if (Widget)
		{
			Widget->SetVisibility(bAvailable ? ESlateVisibility::Visible : ESlateVisibility::Collapsed);
		}
	}
}

// Makes one page visible and collapses the rest. The texts of a page should be set before this is
// called, as the Show methods do.
void UVornicNewPortalDesktopConnectModal::SetPage(EVornicConnectPage Page)
{
	// Focus is released only when the page really changes. Showing the PIN page again with an
	// error thus leaves the keyboard in the PIN field for the next try.
	if (Page != CurrentPage)
	{
		ReleaseFocus(AddressInput);
		ReleaseFocus(PinInput);
	}
	CurrentPage = Page;
	for (int32 Index = 0; Index < NumPages; ++Index)
	{
		if (Pages[Index])
		{
			// The page itself lets presses through, but its buttons and fields still receive them.
			Pages[Index]->SetVisibility(Index == int32(Page) ? ESlateVisibility::SelfHitTestInvisible : ESlateVisibility::Collapsed);
		}
	}
}

void UVornicNewPortalDesktopConnectModal::Close()
{
	// Both fields give up the keyboard before the base class closes the dialog, whichever page is
	// showing.
	ReleaseFocus(AddressInput);
	ReleaseFocus(PinInput);
	Super::Close();
}

// Hides the dialog without closing it, so the page and its texts are kept while scanning.
// ShowConnect and the other Show methods change the page but do not undo this collapse.
void UVornicNewPortalDesktopConnectModal::RequestScan()
{
	SetVisibility(ESlateVisibility::Collapsed);
	OnScanQrRequested.Broadcast();
}

// Also serves to return to the address with a message: Error is shown under the field, and an
// empty one hides that line.
void UVornicNewPortalDesktopConnectModal::ShowConnect(const FString& InAddress, const FString& Error)
{
	SetAddress(InAddress);
	SetShownText(AddressError, Error, true);
	if (LastUsedChip)
	{
		LastUsedChip->SetLabel(Fill(VornicNewPortalLoc(TEXT("ConnectLastUsed"), TEXT("Last used: {0}")), LastAddress));
		// Without a last address there is nothing to offer, and the chip would read "Last used: "
		// with no value.
		LastUsedChip->SetVisibility(LastAddress.IsEmpty() ? ESlateVisibility::Collapsed : ESlateVisibility::Visible);
	}
	SetPage(EVornicConnectPage::Connect);
}

void UVornicNewPortalDesktopConnectModal::ShowConnecting(const FString& InAddress)
{
	CurrentAddress = InAddress;
	SetShownText(ConnectingTitle, Fill(VornicNewPortalLoc(TEXT("ConnectConnecting"), TEXT("Connecting to {0}...")), InAddress));
	SetPage(EVornicConnectPage::Connecting);
}

// Names the address in the title and adapts the network tip: a known network is named in it, while
// an empty NetworkName gives the general advice to use the same network.
void UVornicNewPortalDesktopConnectModal::ShowUnreachable(const FString& InAddress, const FString& NetworkName)
{
	CurrentAddress = InAddress;
	SetShownText(UnreachableTitle, Fill(VornicNewPortalLoc(TEXT("ConnectCantReach"), TEXT("Can't reach {0}")), InAddress));
	SetShownText(UnreachableNetworkTip,
		NetworkName.IsEmpty()
			? VornicNewPortalLoc(TEXT("ConnectTipSameNetwork"), TEXT("Make sure this device is on the same network as the computer."))
			: Fill(VornicNewPortalLoc(TEXT("ConnectTipWifi"), TEXT("This device is on {0}. The computer must be on the same network.")), NetworkName));
	SetPage(EVornicConnectPage::Unreachable);
}

void UVornicNewPortalDesktopConnectModal::ShowPin(const FString& ComputerName, const FString& Error)
{
	SetShownText(PinBody, Fill(VornicNewPortalLoc(TEXT("ConnectPinBody"), TEXT("Enter the 4-digit PIN shown in Vornic Tessary on {0}.")), ComputerName));
	if (PinInput)
	{
		// A PIN from an earlier try is removed, so after an error the user starts with an empty
		// field.
		PinInput->SetText(FText::GetEmpty());
	}
	SetShownText(PinError, Error, true);
	SetPage(EVornicConnectPage::Pin);
}

void UVornicNewPortalDesktopConnectModal::ShowBlocked(const FString& ComputerName)
{
	SetShownText(BlockedBody, Fill(VornicNewPortalLoc(TEXT("ConnectBlockedBody"),
									   TEXT("This device is blocked from {0} for this session. Ask the person sharing to start sharing again.")),
								  ComputerName));
	SetPage(EVornicConnectPage::Blocked);
}

// Fills the page from what the computer reported. bWillSave changes the icon, its colour and the
// note together, so that they agree. The open request itself is sent by the page's button.
void UVornicNewPortalDesktopConnectModal::ShowFound(const FString& From, const FString& Title, const FString& Publisher, const FString& SizeMB, bool bWillSave)
{
	SetShownText(FoundFrom, Fill(VornicNewPortalLoc(TEXT("ConnectSharedFrom"), TEXT("Shared from {0}")), From));
	SetShownText(FoundTitle, Title.IsEmpty() ? VornicNewPortalLoc(TEXT("ConnectUntitled"), TEXT("Untitled experience")) : Title);
	SetShownText(FoundMeta, Fill(VornicNewPortalLoc(TEXT("ConnectFoundMeta"), TEXT("{0} \u00B7 {1} MB")), Publisher.IsEmpty() ? FString(TEXT("\u2014")) : Publisher, SizeMB));
	if (FoundNoteIcon)
	{
		FoundNoteIcon->SetGlyphName(bWillSave ? TEXT("save") : TEXT("info"));
		FoundNoteIcon->SetColorAndOpacity(FSlateColor(bWillSave ? FConnectStyle::Accent() : FConnectStyle::Text5()));
	}
	SetShownText(FoundNote, bWillSave ? VornicNewPortalLoc(TEXT("ConnectWillSave"), TEXT("A copy will be saved on this device, so you can open it later without the computer."))
									  : VornicNewPortalLoc(TEXT("ConnectWontSave"), TEXT("It won't be saved on this device. You can open it while the computer is sharing.")));
	// Removes the picture of an earlier find. A thumbnail therefore has to be set after this
	// method, not before it.
	SetThumbnail(nullptr);
	SetPage(EVornicConnectPage::Found);
}

// Passing null brings the placeholder back. The texture is also kept in ThumbTexture, beside the
// brush that draws it.
void UVornicNewPortalDesktopConnectModal::SetThumbnail(UTexture2D* Texture)
{
	ThumbTexture = Texture;
	if (ThumbImage)
	{
		if (Texture)
		{
			// The corner radius of 12 equals that of the thumbnail's frame, so the picture does
			// not stick out at its corners.
			ThumbImage->SetBrush(FConnectStyle::RoundedImage(Texture, FVector4(12.f, 12.f, 12.f, 12.f)));
		}
		ThumbImage->SetVisibility(Texture ? ESlateVisibility::HitTestInvisible : ESlateVisibility::Collapsed);
	}
	if (ThumbPlaceholder)
	{
		ThumbPlaceholder->SetVisibility(Texture ? ESlateVisibility::Collapsed : ESlateVisibility::HitTestInvisible);
	}
}

// With an empty title, 300 needed and 120 free, the text reads "Untitled experience needs 300 MB,
// but this device has 120 MB free." and goes on with the two ways out. The numbers are shown as
// given; no comparison is made here.
void UVornicNewPortalDesktopConnectModal::ShowStorage(const FString& Title, int64 NeededMB, int64 FreeMB)
{
	SetShownText(StorageBody, Fill(VornicNewPortalLoc(TEXT("ConnectStorageBody"),
									   TEXT("{0} needs {1} MB, but this device has {2} MB free. Free up space, or open it without saving.")),
								  Title.IsEmpty() ? VornicNewPortalLoc(TEXT("ConnectUntitled"), TEXT("Untitled experience")) : Title,
								  FString::Printf(TEXT("%lld"), NeededMB), FString::Printf(TEXT("%lld"), FreeMB)));
	SetPage(EVornicConnectPage::Storage);
}

// Both texts come ready from the caller. An empty one leaves its line blank but does not collapse
// it.
void UVornicNewPortalDesktopConnectModal::ShowError(const FString& Title, const FString& InBody)
{
	SetShownText(ErrorTitle, Title);
	SetShownText(ErrorBody, InBody);
	SetPage(EVornicConnectPage::Error);
}

void UVornicNewPortalDesktopConnectModal::SetAddress(const FString& InAddress)
{
	bPrefixMode = UsesPrefixMode(InAddress, NetworkPrefix);
	const FString FieldText = bPrefixMode && !InAddress.IsEmpty() ? InAddress.Mid(NetworkPrefix.Len()) : InAddress;
	const FString Short = TEXT("151:8080");
	// The example uses the device's own network where it is known, so it looks like the address
	// the user is about to type; otherwise a common home network stands in.
	const FString Full = (NetworkPrefix.IsEmpty() ? FString(TEXT("192.168.0.")) : NetworkPrefix) + Short;
	if (AddressPrefix)
	{
		AddressPrefix->SetText(FText::FromString(NetworkPrefix));
		AddressPrefix->SetVisibility(bPrefixMode ? ESlateVisibility::SelfHitTestInvisible : ESlateVisibility::Collapsed);
	}
	if (AddressInput)
	{
		AddressInput->SetText(FText::FromString(FieldText));
		// The example in the field follows the mode: just the rest when the prefix already stands
		// before it, the whole address when it does not.
		AddressInput->SetHintText(FText::FromString(bPrefixMode ? Short : Full));
	}
	SetShownText(AddressHint, bPrefixMode
		? Fill(VornicNewPortalLoc(TEXT("ConnectAddressHint"), TEXT("We filled in the first part from your network. Type the rest, for example {0}, or the whole address.")), Short)
		: Fill(VornicNewPortalLoc(TEXT("ConnectAddressHintFull"), TEXT("Type the address Vornic Tessary shows, for example {0}.")), Full));
}

// Sends the completed address to the listeners and leaves the page as it is; moving on to the
// connecting page is up to them. The address is not checked for its form here.
void UVornicNewPortalDesktopConnectModal::SubmitAddress()
{
	if (!AddressInput)
	{
		return;
	}
	const FString FieldText = AddressInput->GetText().ToString();
	// Blank input is ignored. In prefix mode it would otherwise be sent as the bare prefix, such
	// as "192.168.0.".
	if (FieldText.TrimStartAndEnd().IsEmpty())
	{
		return;
	}
	OnAddressSubmitted.Broadcast(CompleteAddress(FieldText, NetworkPrefix, bPrefixMode));
}

// Sends just the four digits, without any spaces or dashes typed between them. With more or fewer
// digits nothing is sent; the page stays, the typed text is kept and the error line says what is
// expected.
void UVornicNewPortalDesktopConnectModal::SubmitPin()
{
	FString Pin;
	if (PinInput && ExtractPin(PinInput->GetText().ToString(), Pin))
	{
		OnPinSubmitted.Broadcast(Pin);
		return;
	}
	SetShownText(PinError, VornicNewPortalLoc(TEXT("ConnectPinFourDigits"), TEXT("Enter the 4 digits of the PIN.")), true);
}

// Gives the part of the address that stands outside the field, for code that needs to show the
// whole while the field is edited. The first test matters before the layout is built: a null Field
// would otherwise equal a null AddressInput.
FString UVornicNewPortalDesktopConnectModal::GetFieldFixedPrefix(const UWidget* Field) const
{
	return Field && Field == AddressInput && bPrefixMode ? NetworkPrefix : FString();
}

void UVornicNewPortalDesktopConnectModal::HandleAddressCommitted(const FText& Text, ETextCommit::Type Method)
{
	(void)Text;
	// A text box also commits when it loses focus, which happens when SetPage or Close releases
	// it. Without this test, leaving the page would submit the address.
	if (Method == ETextCommit::OnEnter)
	{
		SubmitAddress();
	}
}

void UVornicNewPortalDesktopConnectModal::HandlePinCommitted(const FText& Text, ETextCommit::Type Method)
{
	(void)Text;
	// As with the address, only Enter submits. Losing focus by pressing Cancel must not send the
	// PIN.
	if (Method == ETextCommit::OnEnter)
	{
		SubmitPin();
	}
}
