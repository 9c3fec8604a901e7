/*
 * Builds and drives a login dialog with three switched pages (sign in, password reset, account
 * creation) and, when bUsePairingLogin is set, a side rail that turns between those pages and a
 * pairing-code pane. No authentication happens here: user actions leave through OnAuthEvent as a
 * name plus one string, and results come back in through SetError and SetPairingCode.
 * bPairTabActive is the state behind the rail; ShowPanes and RebuildRailTabs draw from it, so code
 * that changes it calls both afterwards. The page index likewise ties ShowPage to the error line
 * that SetError writes and GetError reads.
 */
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopAuthModal.h"

#include "Components/Border.h"
#include "Components/Button.h"
#include "Components/EditableTextBox.h"
#include "Components/HorizontalBox.h"
#include "Components/Overlay.h"
#include "Components/ScrollBox.h"
#include "Components/SizeBox.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"
#include "Components/WidgetSwitcher.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalClickProxy.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalGlyphIcon.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalIconButton.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalInputCard.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLoc.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalPress.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"
#include "Input/Events.h"
#include "VornicNewPortalButtonLooks.h"

namespace VornicNewPortalDesktopAuthModalImpl
{

	// A field that was not built reads as an empty string, so callers cannot tell a missing box
	// from a blank one.
	FString SafeText(const UEditableTextBox* Box)
	{
		return Box ? Box->GetText().ToString() : FString();
	}

	void EmptyBox(UEditableTextBox* Box)
	{
		if (Box)
		{
			Box->SetText(FText::GetEmpty());
		}
	}

	// One row of the rail. Key and Label go to VornicNewPortalLoc together, and Glyph is carried
	// in the table but not read by RebuildRailTabs.
	struct FRailDef
	{
		const TCHAR* Key;
		const TCHAR* Label;
		const TCHAR* Glyph;
		// Compared with bPairTabActive to find the highlighted tab, and handed to SelectRailTab
		// when the tab is clicked.
		bool bPairingSide;
	};
	// Array order is the top-to-bottom order of the tabs.
	const FRailDef RailDefs[] = {
		{TEXT("PairingCode"), TEXT("Pairing code"), TEXT("smartphone"), true},
		{TEXT("SignIn"), TEXT("Sign in"), TEXT("log-in"), false},
	};
}

const TCHAR* const UVornicNewPortalDesktopAuthModal::PairingPlaceholder = TEXT("\u2022");

// ---- Opening, closing, errors ----

void UVornicNewPortalDesktopAuthModal::Open()
{
	// The steps below need the widgets, and BuildLayout ends by collapsing the modal, so the
	// switch to Visible has to come after this call.
	EnsureLayoutBuilt();
	ClearErrors();
	ShowPage(0);
	if (bUsePairingLogin)
	{
		// Placeholders go in before the request is broadcast: a listener that answers with
		// SetPairingCode inside the broadcast would otherwise have its digits overwritten.
		ShowPairingPlaceholder();
		// Each opening starts on the pairing side, whichever tab was showing when the modal was
		// last closed.
		bPairTabActive = true;
		ShowPanes();
		RebuildRailTabs();
		OnAuthEvent.Broadcast(TEXT("Auth.PairCodeRequested"), FString());
	}
	SetVisibility(ESlateVisibility::Visible);
}

void UVornicNewPortalDesktopAuthModal::Close()
{
	// Sent whichever tab is showing, because SetError can turn to the e-mail side while a pairing
	// round is still running. The submits that close the modal pass through here too, so with
	// pairing login their event is followed by this one.
	if (bUsePairingLogin)
	{
		OnAuthEvent.Broadcast(TEXT("Auth.PairAborted"), FString());
	}
	SetVisibility(ESlateVisibility::Collapsed);
}

// Maps the page index to its error line: 1 is the reset page, 2 is account creation. Page 0 falls
// to the default, as does a modal without a switcher, since GetPage then returns 0. The result can
// be null before the layout is built.
UTextBlock* UVornicNewPortalDesktopAuthModal::CurrentErrorLine() const
{
	switch (GetPage())
	{
	case 1:
		return ForgotError;
	case 2:
		return SignUpError;
	default:
		return SignInError;
	}
}

// Writes to the line of the page showing now, so a caller that wants another page has to switch
// first. An empty message clears and hides the line.
void UVornicNewPortalDesktopAuthModal::SetError(const FString& Message)
{
	// Only a real message turns the tab. The submit methods call this with an empty string to
	// clear the line, and that must not move the user.
	if (!Message.IsEmpty() && bUsePairingLogin && bPairTabActive)
	{
		// The message belongs to the e-mail side: turn to it without ending the pairing round.
		bPairTabActive = false;
		ShowPanes();
		RebuildRailTabs();
	}
	UTextBlock* Line = CurrentErrorLine();
	if (!Line)
	{
		return;
	}
	Line->SetText(FText::FromString(Message));
	// Collapsed gives the line's space back to the page; HitTestInvisible shows the text without
	// letting it catch clicks.
	Line->SetVisibility(Message.IsEmpty() ? ESlateVisibility::Collapsed : ESlateVisibility::HitTestInvisible);
}

FString UVornicNewPortalDesktopAuthModal::GetError() const
{
	const UTextBlock* Line = CurrentErrorLine();
	return Line ? Line->GetText().ToString() : FString();
}

// Clears the lines of all three pages, not just the current one, because the links between pages
// call this as they leave: a message left on a hidden page would show again on return.
void UVornicNewPortalDesktopAuthModal::ClearErrors()
{
	for (UTextBlock* Line : {SignInError, ForgotError, SignUpError})
	{
		if (Line)
		{
			Line->SetText(FText::GetEmpty());
			Line->SetVisibility(ESlateVisibility::Collapsed);
		}
	}
}

// Empties the sign-in and account-creation boxes. It touches neither the error lines nor the two
// checkbox states.
void UVornicNewPortalDesktopAuthModal::ClearCredentialFields()
{
	using namespace VornicNewPortalDesktopAuthModalImpl;
	for (UEditableTextBox* Box : {SignInEmail, SignInPassword, SignUpName, SignUpEmail, SignUpPassword, SignUpConfirm})
	{
		EmptyBox(Box);
	}
}

// The events carry only the e-mail address, so a listener that needs the password has to read it
// here.
FString UVornicNewPortalDesktopAuthModal::GetSignInPassword() const
{
	return VornicNewPortalDesktopAuthModalImpl::SafeText(SignInPassword);
}

FString UVornicNewPortalDesktopAuthModal::GetSignUpName() const
{
	return VornicNewPortalDesktopAuthModalImpl::SafeText(SignUpName);
}

FString UVornicNewPortalDesktopAuthModal::GetSignUpPassword() const
{
	return VornicNewPortalDesktopAuthModalImpl::SafeText(SignUpPassword);
}

FString UVornicNewPortalDesktopAuthModal::GetSignUpConfirmPassword() const
{
	return VornicNewPortalDesktopAuthModalImpl::SafeText(SignUpConfirm);
}

void UVornicNewPortalDesktopAuthModal::ShowPage(int32 Page)
{
	if (ViewSwitcher)
	{
		// Out-of-range pages are pulled to the nearest valid one: 5 becomes 2 and -1 becomes 0.
		// The limits match the three pages added in BuildLayout.
		ViewSwitcher->SetActiveWidgetIndex(FMath::Clamp(Page, 0, 2));
	}
}

int32 UVornicNewPortalDesktopAuthModal::GetPage() const
{
	return ViewSwitcher ? ViewSwitcher->GetActiveWidgetIndex() : 0;
}

// ---- Submits and toggles ----

void UVornicNewPortalDesktopAuthModal::HandleSignInCommitted(const FText& /*Text*/, ETextCommit::Type CommitType)
{
	// A text box also commits when it loses focus, so without this test clicking from one field to
	// the next would submit the form.
	if (CommitType == ETextCommit::OnEnter)
	{
		SubmitSignIn();
	}
}

void UVornicNewPortalDesktopAuthModal::SubmitSignIn()
{
	// Clears the old message before the broadcast, so an error set by a listener during the event
	// stays in place.
	SetError(FString());
	OnAuthEvent.Broadcast(TEXT("Auth.SignIn"), VornicNewPortalDesktopAuthModalImpl::SafeText(SignInEmail));
	// The modal closes after the broadcast, without waiting for a result. With the flag off it
	// stays open, and a later SetError has a visible line to write to.
	if (bCloseOnSubmit)
	{
		Close();
	}
}

void UVornicNewPortalDesktopAuthModal::SubmitReset()
{
	SetError(FString());
	OnAuthEvent.Broadcast(TEXT("Auth.SendReset"), VornicNewPortalDesktopAuthModalImpl::SafeText(ForgotEmail));
	// Unlike the other two submits, this one returns to the sign-in page instead of closing the
	// modal.
	if (bCloseOnSubmit)
	{
		ClearErrors();
		ShowPage(0);
	}
}

void UVornicNewPortalDesktopAuthModal::SubmitSignUp()
{
	SetError(FString());
	// Only the e-mail travels with the event; the name and both passwords are read through the
	// getters.
	OnAuthEvent.Broadcast(TEXT("Auth.SignUp"), VornicNewPortalDesktopAuthModalImpl::SafeText(SignUpEmail));
	if (bCloseOnSubmit)
	{
		Close();
	}
}

void UVornicNewPortalDesktopAuthModal::ToggleKeepLoggedIn()
{
	bKeepLoggedIn = !bKeepLoggedIn;
	RefreshCheckbox(KeepBox, KeepCheck, bKeepLoggedIn);
	// The state is flipped and drawn first, so the payload is the new value: a click on an empty
	// box sends "1".
	OnAuthEvent.Broadcast(TEXT("Auth.KeepLoggedIn"), bKeepLoggedIn ? TEXT("1") : TEXT("0"));
}

// Changes only the local flag and its drawing; unlike the keep-logged-in toggle, it broadcasts
// nothing.
void UVornicNewPortalDesktopAuthModal::ToggleAgreeToTerms()
{
	bAgreedToTerms = !bAgreedToTerms;
	RefreshCheckbox(AgreeBox, AgreeCheck, bAgreedToTerms);
}

void UVornicNewPortalDesktopAuthModal::SelectRailTab(bool bPairingSide)
{
	// A click on the tab that is already active does nothing, so it neither requests a second code
	// nor aborts twice.
	if (bPairingSide == bPairTabActive)
	{
		return;
	}
	bPairTabActive = bPairingSide;
	// Both calls read bPairTabActive, so they come after the assignment above.
	ShowPanes();
	RebuildRailTabs();
	if (bPairingSide)
	{
		// As in Open, the placeholder has to be in place before a listener can deliver a code.
		ShowPairingPlaceholder();
		OnAuthEvent.Broadcast(TEXT("Auth.PairCodeRequested"), FString());
	}
	else
	{
		ClearErrors();
		// Coming from the pairing side lands on sign in, even if the reset or account page was the
		// last one shown.
		ShowPage(0);
		OnAuthEvent.Broadcast(TEXT("Auth.PairAborted"), FString());
	}
}

void UVornicNewPortalDesktopAuthModal::ShowPairingPlaceholder()
{
	// Until the service's number arrives the boxes show a placeholder: a code made up here would
	// be one the other device cannot pair with.
	PairingCode.Reset();
	for (UTextBlock* Digit : PairDigitTexts)
	{
		if (Digit)
		{
			Digit->SetText(FText::FromString(PairingPlaceholder));
		}
	}
}

// Stores the whole code and spreads it over the boxes, one character each. With four boxes, "12"
// fills the first two and blanks the rest, while "12345" shows 1 to 4 and keeps the 5 only in
// PairingCode. Called before the pane exists, it just stores the code, and BuildPairingPane shows
// it later.
void UVornicNewPortalDesktopAuthModal::SetPairingCode(const FString& Code)
{
	PairingCode = Code;
	for (int32 Index = 0; Index < PairDigitTexts.Num(); ++Index)
	{
		if (PairDigitTexts[Index])
		{
			PairDigitTexts[Index]->SetText(FText::FromString(Index < Code.Len() ? Code.Mid(Index, 1) : FString()));
		}
	}
}

void UVornicNewPortalDesktopAuthModal::ShowPanes()
{
	// Both panes keep their place in the cell; only the active one is shown.
	if (PairPane)
	{
		// Hidden, unlike Collapsed, still counts in layout. The shared cell stays as large as the
		// bigger pane, so the dialog does not jump in size when the tab changes.
		PairPane->SetVisibility(bPairTabActive ? ESlateVisibility::Visible : ESlateVisibility::Hidden);
	}
	if (EmailPane)
	{
		EmailPane->SetVisibility(bPairTabActive ? ESlateVisibility::Hidden : ESlateVisibility::Visible);
	}
}

FReply UVornicNewPortalDesktopAuthModal::NativeOnMouseButtonDown(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent)
{
	(void)InGeometry;
	if (DialogFrame)
	{
		// The frame is the boundary, not the scrim around it. CloseOnClickOutside is asked only
		// once the press is known to lie outside.
		if (VornicNewPortalPress::IsOutside(*DialogFrame, InMouseEvent) && CloseOnClickOutside())
		{
			Close();
		}
	}
	// Reported as handled whether or not the modal closed, so the press does not bubble on to
	// parent widgets.
	return FReply::Handled();
}

// ---- Building ----

UWidget* UVornicNewPortalDesktopAuthModal::BuildInputRow(const FName& Icon, const FString& Label, float Height, UEditableTextBox*& Field, bool bPassword,
	const TCHAR* Name)
{
	// The card is named after its field with "Card" appended, such as AuthSignInEmailCard, which
	// keeps the two widget names apart.
	UVornicNewPortalInputCard* Card =
		CreateWidget<UVornicNewPortalInputCard>(this, UVornicNewPortalInputCard::StaticClass(), FName(*(FString(Name) + TEXT("Card"))));
	if (!Card)
	{
		// Field keeps its previous value on this path, which is why later uses of the field
		// pointers test for null.
		return nullptr;
	}
	Card->Configure(Icon, 17.f, Label, Height, bPassword, FName(Name));
	Card->EnsureLayoutBuilt();
	// Read only after EnsureLayoutBuilt, so the card has had its chance to create the box. The
	// caller's member now points into the card.
	Field = Card->Field;
	if (Card->EyeButton)
	{
		EyeButtons.Add(Card->EyeButton->GetButton());
	}
	return Card;
}

// Wraps a primary-look button in a box of fixed width. OnClick is moved into the click proxy, so
// the local copy must not be used afterwards.
UWidget* UVornicNewPortalDesktopAuthModal::BuildSubmitButton(const FString& Label, float Width, TFunction<void()> OnClick, const TCHAR* Name)
{
	USizeBox* Size = NewWidget<USizeBox>();
	UTextBlock* Text = nullptr;
	UButton* Button = MakeTextButton(Name, Label, Text);
	if (!Size || !Button)
	{
		// May be null or an empty box here, so the result does not guarantee a working button.
		return Size;
	}
	VornicNewPortalButtonLooks::Apply(Button, Text, TEXT("Primary"), 14.f, FMargin(0.f, 12.f));
	UVornicNewPortalClickProxy::Bind(this, Button, MoveTemp(OnClick));
	Size->SetWidthOverride(Width);
	Size->SetContent(Button);
	return Size;
}

UWidget* UVornicNewPortalDesktopAuthModal::BuildGoldDivider()
{
	USizeBox* Line = NewWidget<USizeBox>();
	if (Line)
	{
		Line->SetHeightOverride(1.5f);
		// The line is a blend 18% of the way from surface to accent: with channel values 0 and 1
		// the result is 0.18. It is a solid colour, not a transparent accent.
		Line->SetContent(NewRoundedBorder(FMath::Lerp(FVornicNewPortalStyle::Surface(), FVornicNewPortalStyle::Accent(), 0.18f), 0.f,
			FLinearColor::Transparent, 0.f));
	}
	return Line;
}

// Fills both reference parameters so the caller can keep them for RefreshCheckbox. The box handles
// no clicks itself; the pages lay a button under the whole line for that.
UWidget* UVornicNewPortalDesktopAuthModal::BuildCheckBox(UBorder*& Box, UVornicNewPortalGlyphIcon*& Check)
{
	USizeBox* Size = NewWidget<USizeBox>();
	Box = NewWidget<UBorder>();
	Check = NewIcon(TEXT("check"), 12.f, FVornicNewPortalStyle::OnAccent());
	if (!Size || !Box || !Check)
	{
		return Size;
	}
	Size->SetWidthOverride(20.f);
	Size->SetHeightOverride(20.f);
	Size->SetContent(Box);
	Box->SetContent(Check);
	Box->SetHorizontalAlignment(HAlign_Center);
	Box->SetVerticalAlignment(VAlign_Center);
	// Starts in the unchecked look; from then on the toggle methods redraw it.
	RefreshCheckbox(Box, Check, false);
	return Size;
}

void UVornicNewPortalDesktopAuthModal::RefreshCheckbox(UBorder* Box, UVornicNewPortalGlyphIcon* Check, bool bOn)
{
	if (Box)
	{
		// On is a solid accent square; off is a clear one with an accent outline at 45% opacity.
		// The corner radius of 6 is the same in both, so the shape does not change with the state.
		Box->SetBrush(bOn ? FVornicNewPortalStyle::RoundedBox(FVornicNewPortalStyle::Accent(), 6.f) : FVornicNewPortalStyle::RoundedBox(FLinearColor::Transparent, 6.f, FVornicNewPortalStyle::AccentA(0.45f), 1.5f));
	}
	if (Check)
	{
		Check->SetVisibility(bOn ? ESlateVisibility::HitTestInvisible : ESlateVisibility::Collapsed);
	}
}

UTextBlock* UVornicNewPortalDesktopAuthModal::BuildErrorText(const TCHAR* Name)
{
	UTextBlock* Line = NewText(FString(), 12.f, FVornicNewPortalStyle::Red(), TEXT("Regular"), Name);
	if (Line)
	{
		Line->SetAutoWrapText(true);
		Line->SetJustification(ETextJustify::Center);
		// Takes no room until SetError gives it a message.
		Line->SetVisibility(ESlateVisibility::Collapsed);
	}
	return Line;
}

// Makes a small text button for moving between pages, with an optional glyph in front of the
// label. Pass no glyph to get the plain label.
UButton* UVornicNewPortalDesktopAuthModal::BuildLink(const FString& Label, const FLinearColor& Color, TFunction<void()> OnClick, const FName& Glyph)
{
	UTextBlock* Text = nullptr;
	// Serial is shared with RebuildRailTabs and only counts up, so generated names do not repeat
	// within one modal.
	UButton* Button = MakeTextButton(*FString::Printf(TEXT("AuthLink%d"), ++Serial), Label, Text);
	if (!Button)
	{
		return nullptr;
	}
	VornicNewPortalButtonLooks::Apply(Button, Text, TEXT("Ghost"), 12.f, FMargin(6.f, 4.f));
	if (Text)
	{
		// Set after the look is applied, so the caller's colour has the last word.
		Text->SetColorAndOpacity(FSlateColor(Color));
	}
	if (!Glyph.IsNone() && Text)
	{
		UHorizontalBox* Row = NewWidget<UHorizontalBox>();
		if (Row)
		{
			// A button holds a single child. The label has to leave it first, or the row added
			// below would be refused.
			Text->RemoveFromParent();
			AddTo(Row, NewIcon(Glyph, 13.f, Color), HAlign_Left, VAlign_Center, FMargin(0.f, 0.f, 5.f, 0.f));
			AddTo(Row, Text, HAlign_Left, VAlign_Center);
			Button->AddChild(Row);
		}
	}
	UVornicNewPortalClickProxy::Bind(this, Button, MoveTemp(OnClick));
	return Button;
}

UWidget* UVornicNewPortalDesktopAuthModal::BuildSignInPage()
{
	UVerticalBox* Page = NewWidget<UVerticalBox>(TEXT("AuthSignInPage"));
	UOverlay* KeepLine = NewWidget<UOverlay>();
	UHorizontalBox* Options = NewWidget<UHorizontalBox>();
	UHorizontalBox* Keep = NewWidget<UHorizontalBox>();
	UHorizontalBox* Footer = NewWidget<UHorizontalBox>();
	// Containers are checked together up front, so the code below can use them freely. On failure
	// the page comes back empty or null.
	if (!Page || !KeepLine || !Options || !Keep || !Footer)
	{
		return Page;
	}
	AddTo(Page, NewHeading(VornicNewPortalLoc(TEXT("SignIn"), TEXT("Sign in")), 22.f, FVornicNewPortalStyle::Accent()), HAlign_Center, VAlign_Top, FMargin(0.f, 0.f, 0.f, 20.f));
	AddTo(Page, BuildInputRow(TEXT("mail"), VornicNewPortalLoc(TEXT("Email"), TEXT("Email")), 56.f, SignInEmail, false, TEXT("AuthSignInEmail")), HAlign_Fill,
		VAlign_Top, FMargin(0.f, 0.f, 0.f, 12.f));
	AddTo(Page, BuildInputRow(TEXT("lock"), VornicNewPortalLoc(TEXT("Password"), TEXT("Password")), 56.f, SignInPassword, true, TEXT("AuthSignInPassword")),
		HAlign_Fill, VAlign_Top, FMargin(0.f, 0.f, 0.f, 12.f));
	// Only the two sign-in fields submit on Enter.
	for (UEditableTextBox* Field : {SignInEmail, SignInPassword})
	{
		if (Field)
		{
			// HandleSignInCommitted filters these commits, so Enter in either field acts like the
			// submit button.
			Field->OnTextCommitted.AddDynamic(this, &UVornicNewPortalDesktopAuthModal::HandleSignInCommitted);
		}
	}
	// The keep-logged-in box and label ignore hits; a label-less button under them takes the click.
	UTextBlock* TargetLabel = nullptr;
	UButton* KeepTarget = MakeTextButton(TEXT("AuthKeepLoggedIn"), FString(), TargetLabel);
	VornicNewPortalButtonLooks::Apply(KeepTarget, TargetLabel, TEXT("Ghost"), 1.f, FMargin(0.f), 6.f);
	UVornicNewPortalClickProxy::Bind(this, KeepTarget, [this]() { ToggleKeepLoggedIn(); });
	// Added before the visible row: overlay children draw in order, so the button lies beneath the
	// box and label.
	AddTo(KeepLine, KeepTarget, HAlign_Fill, VAlign_Fill);
	AddTo(Keep, BuildCheckBox(KeepBox, KeepCheck), HAlign_Left, VAlign_Center, FMargin(0.f, 0.f, 8.f, 0.f));
	AddTo(Keep, NewText(VornicNewPortalLoc(TEXT("KeepLogged"), TEXT("Keep me logged in")), 12.f, FVornicNewPortalStyle::Text5(), TEXT("Bold")), HAlign_Left, VAlign_Center);
	// Applies to the children as well, so the checkbox and its text let the pointer through to the
	// button.
	Keep->SetVisibility(ESlateVisibility::HitTestInvisible);
	AddTo(KeepLine, Keep, HAlign_Left, VAlign_Center, FMargin(4.f));
	AddTo(Options, KeepLine, HAlign_Left, VAlign_Center, FMargin(0.f), 1.f);
	AddTo(Options, BuildLink(VornicNewPortalLoc(TEXT("ForgotPassword"), TEXT("Forgot Password")), FVornicNewPortalStyle::Accent(), [this]()
		{
			ClearErrors();
			ShowPage(1);
		}),
		HAlign_Right, VAlign_Center);
	AddTo(Page, Options, HAlign_Fill, VAlign_Top, FMargin(0.f, 0.f, 0.f, 8.f));
	// Kept in a member because CurrentErrorLine looks it up by page; each page builder sets its
	// own line this way.
	SignInError = BuildErrorText(TEXT("AuthSignInError"));
	AddTo(Page, SignInError, HAlign_Fill, VAlign_Top, FMargin(0.f, 0.f, 0.f, 8.f));
	AddTo(Page, BuildSubmitButton(VornicNewPortalLoc(TEXT("SignIn"), TEXT("Sign in")), 240.f, [this]() { SubmitSignIn(); }, TEXT("AuthSignInSubmit")),
		HAlign_Center, VAlign_Top, FMargin(0.f, 6.f, 0.f, 18.f));
	AddTo(Page, BuildGoldDivider(), HAlign_Fill, VAlign_Top, FMargin(0.f, 0.f, 0.f, 14.f));
	AddTo(Footer, NewText(VornicNewPortalLoc(TEXT("DonTHaveAnAccount"), TEXT("Don't have an account ?")), 12.f, FVornicNewPortalStyle::Text6()), HAlign_Left, VAlign_Center);
	AddTo(Footer, BuildLink(VornicNewPortalLoc(TEXT("SignUp"), TEXT("Sign up")), FVornicNewPortalStyle::Accent(), [this]()
		{
			ClearErrors();
			ShowPage(2);
		}),
		HAlign_Left, VAlign_Center);
	AddTo(Page, Footer, HAlign_Center, VAlign_Top);
	return Page;
}

UWidget* UVornicNewPortalDesktopAuthModal::BuildForgotPage()
{
	UVerticalBox* Page = NewWidget<UVerticalBox>(TEXT("AuthForgotPage"));
	USizeBox* DescriptionSize = NewWidget<USizeBox>();
	if (!Page || !DescriptionSize)
	{
		return Page;
	}
	AddTo(Page, NewHeading(VornicNewPortalLoc(TEXT("ResetPassword"), TEXT("Reset password")), 22.f, FVornicNewPortalStyle::Accent()), HAlign_Center, VAlign_Top,
		FMargin(0.f, 0.f, 0.f, 10.f));
	if (UTextBlock* Description = NewText(VornicNewPortalLoc(TEXT("EnterTheEmailTiedToYourAccountAndWeLlSendYouALin"),
											  TEXT("Enter the email tied to your account and we'll send you a link to set a new password.")),
			12.f, FVornicNewPortalStyle::Text5()))
	{
		Description->SetAutoWrapText(true);
		Description->SetJustification(ETextJustify::Center);
		// Wrapping text needs a limit to wrap against; the centred box caps the line length at
		// 360.
		DescriptionSize->SetMaxDesiredWidth(360.f);
		DescriptionSize->SetContent(Description);
		AddTo(Page, DescriptionSize, HAlign_Center, VAlign_Top, FMargin(0.f, 0.f, 0.f, 18.f));
	}
	// No commit handler: Enter in this field submits nothing.
	AddTo(Page, BuildInputRow(TEXT("mail"), VornicNewPortalLoc(TEXT("Email"), TEXT("Email")), 56.f, ForgotEmail, false, TEXT("AuthForgotEmail")), HAlign_Fill,
		VAlign_Top, FMargin(0.f, 0.f, 0.f, 10.f));
	ForgotError = BuildErrorText(TEXT("AuthForgotError"));
	AddTo(Page, ForgotError, HAlign_Fill, VAlign_Top, FMargin(0.f, 0.f, 0.f, 8.f));
	AddTo(Page, BuildSubmitButton(VornicNewPortalLoc(TEXT("SendResetLink"), TEXT("Send reset link")), 300.f, [this]() { SubmitReset(); }, TEXT("AuthForgotSubmit")),
		HAlign_Center, VAlign_Top, FMargin(0.f, 6.f, 0.f, 18.f));
	AddTo(Page, BuildGoldDivider(), HAlign_Fill, VAlign_Top, FMargin(0.f, 0.f, 0.f, 14.f));
	AddTo(Page, BuildLink(VornicNewPortalLoc(TEXT("BackToSignIn"), TEXT("Back to sign in")), FVornicNewPortalStyle::Accent(), [this]()
		{
			ClearErrors();
			ShowPage(0);
		},
					TEXT("chevron-left")),
		HAlign_Center, VAlign_Top);
	return Page;
}

UWidget* UVornicNewPortalDesktopAuthModal::BuildSignUpPage()
{
	UVerticalBox* Page = NewWidget<UVerticalBox>(TEXT("AuthSignUpPage"));
	UOverlay* TermsLine = NewWidget<UOverlay>();
	UHorizontalBox* Terms = NewWidget<UHorizontalBox>();
	UHorizontalBox* Footer = NewWidget<UHorizontalBox>();
	if (!Page || !TermsLine || !Terms || !Footer)
	{
		return Page;
	}
	AddTo(Page, NewHeading(VornicNewPortalLoc(TEXT("CreateAccount"), TEXT("Create account")), 22.f, FVornicNewPortalStyle::Accent()), HAlign_Center, VAlign_Top,
		FMargin(0.f, 0.f, 0.f, 18.f));
	// Describes one input row, so the four rows share the same building code.
	struct FRowDef
	{
		const TCHAR* Icon;
		const TCHAR* Key;
		const TCHAR* Label;
		// A pointer to the member pointer: the member is still to be filled when the table is
		// made, and BuildInputRow assigns it through this address.
		UEditableTextBox** Field;
		bool bPassword;
		const TCHAR* Name;
	};
	// Rows appear on the page in this order.
	const FRowDef Rows[] = {
		{TEXT("user"), TEXT("FullName"), TEXT("Full name"), &SignUpName, false, TEXT("AuthSignUpName")},
		{TEXT("mail"), TEXT("Email"), TEXT("Email"), &SignUpEmail, false, TEXT("AuthSignUpEmail")},
		{TEXT("lock"), TEXT("Password"), TEXT("Password"), &SignUpPassword, true, TEXT("AuthSignUpPassword")},
		{TEXT("lock"), TEXT("ConfirmPasswordNP"), TEXT("Confirm password"), &SignUpConfirm, true, TEXT("AuthSignUpConfirm")},
	};
	for (const FRowDef& Row : Rows)
	{
		AddTo(Page, BuildInputRow(Row.Icon, VornicNewPortalLoc(Row.Key, Row.Label), 52.f, *Row.Field, Row.bPassword, Row.Name), HAlign_Fill, VAlign_Top,
			FMargin(0.f, 0.f, 0.f, 10.f));
	}
	// The terms line ignores hits; a label-less button spanning it takes the click.
	UTextBlock* TargetLabel = nullptr;
	UButton* AgreeTarget = MakeTextButton(TEXT("AuthAgreeTerms"), FString(), TargetLabel);
	VornicNewPortalButtonLooks::Apply(AgreeTarget, TargetLabel, TEXT("Ghost"), 1.f, FMargin(0.f), 6.f);
	UVornicNewPortalClickProxy::Bind(this, AgreeTarget, [this]() { ToggleAgreeToTerms(); });
	AddTo(TermsLine, AgreeTarget, HAlign_Fill, VAlign_Fill);
	AddTo(Terms, BuildCheckBox(AgreeBox, AgreeCheck), HAlign_Left, VAlign_Center, FMargin(0.f, 0.f, 8.f, 0.f));
	// "I agree to the {0} and {1}": the two named pieces in the accent colour.
	const FString Pattern = VornicNewPortalLoc(TEXT("IAgreeToTerms"), TEXT("I agree to the {0} and {1}"));
	const FString Pieces[2] = {VornicNewPortalLoc(TEXT("TermsOfService"), TEXT("Terms of Service")), VornicNewPortalLoc(TEXT("PrivacyPolicy"), TEXT("Privacy Policy"))};
	FString Rest = Pattern;
	while (!Rest.IsEmpty())
	{
		const int32 At0 = Rest.Find(TEXT("{0}"));
		const int32 At1 = Rest.Find(TEXT("{1}"));
		int32 At = INDEX_NONE;
		int32 Which = 0;
		// Takes whichever marker comes first, so a translation may put {1} before {0}; a marker
		// that is absent is INDEX_NONE and must not win the comparison.
		if (At0 != INDEX_NONE && (At1 == INDEX_NONE || At0 < At1))
		{
			At = At0;
		}
		else if (At1 != INDEX_NONE)
		{
			At = At1;
			Which = 1;
		}
		const FString Plain = At == INDEX_NONE ? Rest : Rest.Left(At);
		if (!Plain.IsEmpty())
		{
			AddTo(Terms, NewText(Plain, 11.f, FVornicNewPortalStyle::Text5(), TEXT("Bold")), HAlign_Left, VAlign_Center);
		}
		// No marker left: the rest has just been added as plain text. A pattern without markers
		// ends here on the first pass.
		if (At == INDEX_NONE)
		{
			break;
		}
		AddTo(Terms, NewText(Pieces[Which], 11.f, FVornicNewPortalStyle::Accent(), TEXT("Bold")), HAlign_Left, VAlign_Center);
		// Skips the marker itself, which is three characters long.
		Rest = Rest.Mid(At + 3);
	}
	Terms->SetVisibility(ESlateVisibility::HitTestInvisible);
	AddTo(TermsLine, Terms, HAlign_Left, VAlign_Center, FMargin(4.f));
	AddTo(Page, TermsLine, HAlign_Fill, VAlign_Top, FMargin(0.f, 0.f, 0.f, 8.f));
	SignUpError = BuildErrorText(TEXT("AuthSignUpError"));
	AddTo(Page, SignUpError, HAlign_Fill, VAlign_Top, FMargin(0.f, 0.f, 0.f, 8.f));
	AddTo(Page, BuildSubmitButton(VornicNewPortalLoc(TEXT("CreateAccount"), TEXT("Create account")), 300.f, [this]() { SubmitSignUp(); }, TEXT("AuthSignUpSubmit")),
		HAlign_Center, VAlign_Top, FMargin(0.f, 6.f, 0.f, 18.f));
	AddTo(Page, BuildGoldDivider(), HAlign_Fill, VAlign_Top, FMargin(0.f, 0.f, 0.f, 14.f));
	AddTo(Footer, NewText(VornicNewPortalLoc(TEXT("AlreadyHaveAccount"), TEXT("Already have an account ?")), 12.f, FVornicNewPortalStyle::Text6()), HAlign_Left, VAlign_Center);
	AddTo(Footer, BuildLink(VornicNewPortalLoc(TEXT("SignIn"), TEXT("Sign in")), FVornicNewPortalStyle::Accent(), [this]()
		{
			ClearErrors();
			ShowPage(0);
		}),
		HAlign_Left, VAlign_Center);
	AddTo(Page, Footer, HAlign_Center, VAlign_Top);
	return Page;
}

// Builds the heading, four digit boxes and a refresh button. The boxes are filled at the end from
// PairingCode, through the same methods that update them later.
UWidget* UVornicNewPortalDesktopAuthModal::BuildPairingPane()
{
	UOverlay* Pane = NewWidget<UOverlay>(TEXT("AuthPairPane"));
	UVerticalBox* Column = NewWidget<UVerticalBox>();
	UHorizontalBox* Code = NewWidget<UHorizontalBox>(TEXT("AuthPairCode"));
	if (!Pane || !Column || !Code)
	{
		return Pane;
	}
	AddTo(Column, NewHeading(VornicNewPortalLoc(TEXT("PairWithOtherDevice"), TEXT("Pair with other device")), 20.f, FVornicNewPortalStyle::Accent()), HAlign_Center, VAlign_Top,
		FMargin(0.f, 0.f, 0.f, 10.f));
	if (UTextBlock* Description = NewText(VornicNewPortalLoc(TEXT("EnterThisCodeInTheRIZiziriDesktopApplication"), TEXT("Enter this code in the VR Viewer Desktop Application")),
			12.f, FVornicNewPortalStyle::Text6()))
	{
		Description->SetAutoWrapText(true);
		Description->SetJustification(ETextJustify::Center);
		AddTo(Column, Description, HAlign_Fill, VAlign_Top, FMargin(0.f, 0.f, 0.f, 22.f));
	}
	// Box, dash, box, dash, box, dash, box: left to right in every culture (a code reads in its own
	// order in a right-to-left language too).
	Code->SetFlowDirectionPreference(EFlowDirectionPreference::LeftToRight);
	// Drops pointers from an earlier build, so PairDigitTexts holds only the boxes created below.
	PairDigitTexts.Reset();
	for (int32 Index = 0; Index < 4; ++Index)
	{
		// The dash goes before each box but the first, giving three dashes for four boxes.
		if (Index > 0)
		{
			AddTo(Code, NewText(TEXT("\u2013"), 18.f, FVornicNewPortalStyle::Text6()), HAlign_Center, VAlign_Center, FMargin(8.f, 0.f));
		}
		USizeBox* Size = NewWidget<USizeBox>();
		UBorder* Box = NewRoundedBorder(FLinearColor::Transparent, 10.f, FVornicNewPortalStyle::AccentA(0.55f), 1.5f);
		UTextBlock* Digit = NewHeading(FString(), 26.f, FVornicNewPortalStyle::Text(), *FString::Printf(TEXT("AuthPairDigit%d"), Index));
		if (!Size || !Box || !Digit)
		{
			continue;
		}
		Size->SetWidthOverride(46.f);
		Size->SetHeightOverride(56.f);
		Size->SetContent(Box);
		Box->SetContent(Digit);
		Box->SetHorizontalAlignment(HAlign_Center);
		Box->SetVerticalAlignment(VAlign_Center);
		AddTo(Code, Size, HAlign_Center, VAlign_Center);
		// SetPairingCode pairs code characters with boxes by their index in this array, so boxes
		// have to be added from left to right.
		PairDigitTexts.Add(Digit);
	}
	AddTo(Column, Code, HAlign_Center, VAlign_Top);
	AddTo(Pane, Column, HAlign_Center, VAlign_Center, FMargin(28.f, 26.f));
	if (UVornicNewPortalIconButton* Refresh = CreateWidget<UVornicNewPortalIconButton>(this))
	{
		Refresh->Configure(TEXT("refresh-cw"), EVornicNewPortalIconButtonVariant::Outlined, 32.f, 15.f, VornicNewPortalLoc(TEXT("Refresh"), TEXT("Refresh")));
		// Bound weakly to this modal: the lambda is not run once the modal is gone. The old code
		// is wiped before the event asks for a new one.
		Refresh->OnClicked.AddWeakLambda(this, [this]()
		{
			ShowPairingPlaceholder();
			OnAuthEvent.Broadcast(TEXT("Auth.PairRefresh"), FString());
		});
		AddTo(Pane, Refresh, HAlign_Right, VAlign_Bottom, FMargin(0.f, 0.f, 10.f, 10.f));
	}
	// A code may have been set before this pane existed; it is shown now rather than lost under
	// the placeholder.
	if (PairingCode.IsEmpty())
	{
		ShowPairingPlaceholder();
	}
	else
	{
		SetPairingCode(PairingCode);
	}
	return Pane;
}

// Replaces the tabs instead of restyling them, since their look is chosen when they are made. Call
// it after each change of bPairTabActive.
void UVornicNewPortalDesktopAuthModal::RebuildRailTabs()
{
	using namespace VornicNewPortalDesktopAuthModalImpl;
	// Null when the modal was built without pairing login, or not built yet; there are then no
	// tabs to draw.
	if (!RailTabsBox)
	{
		return;
	}
	RailTabsBox->ClearChildren();
	RailTabs.Reset();
	for (const FRailDef& Def : RailDefs)
	{
		// With bPairTabActive true, the pairing row matches and gets the accent outline, and the
		// sign-in row does not; with false it is the other way round.
		const bool bActive = Def.bPairingSide == bPairTabActive;
		UTextBlock* Label = nullptr;
		UButton* Tab = MakeTextButton(*FString::Printf(TEXT("AuthRailTab%d"), ++Serial), VornicNewPortalLoc(Def.Key, Def.Label), Label);
		if (!Tab)
		{
			continue;
		}
		VornicNewPortalButtonLooks::Apply(Tab, Label, bActive ? FName(TEXT("AccentOutline")) : FName(TEXT("Outlined")), 13.f, FMargin(12.f));
		if (Label && bActive)
		{
			Label->SetColorAndOpacity(FSlateColor(FVornicNewPortalStyle::Accent()));
		}
		// Copied to a local so the click lambda holds the value itself and not the loop's
		// reference.
		const bool bPairingSide = Def.bPairingSide;
		UVornicNewPortalClickProxy::Bind(this, Tab, [this, bPairingSide]() { SelectRailTab(bPairingSide); });
		AddTo(RailTabsBox, Tab, HAlign_Fill, VAlign_Top, FMargin(0.f, 0.f, 0.f, 8.f));
		RailTabs.Add(Tab);
	}
}

// Nests scrim, size box, frame and layers, then puts the scrolling pages inside them, either alone
// or in a row beside the rail. The value of bUsePairingLogin at this moment fixes the arrangement;
// changing the flag later does not move any widgets.
void UVornicNewPortalDesktopAuthModal::BuildLayout()
{
	UBorder* Scrim = NewWidget<UBorder>(TEXT("AuthScrim"));
	USizeBox* Size = NewWidget<USizeBox>(TEXT("AuthSize"));
	DialogFrame = NewRoundedBorder(FVornicNewPortalStyle::Surface(), 18.f, FVornicNewPortalStyle::AccentA(0.32f), 1.5f, TEXT("AuthCard"));
	UOverlay* Layers = NewWidget<UOverlay>();
	UScrollBox* Scroll = NewWidget<UScrollBox>();
	ViewSwitcher = NewWidget<UWidgetSwitcher>(TEXT("AuthPages"));
	if (!Scrim || !Size || !DialogFrame || !Layers || !Scroll || !ViewSwitcher || !WidgetTree)
	{
		return;
	}
	WidgetTree->RootWidget = Scrim;
	FLinearColor Dim = FVornicNewPortalStyle::BgDeep();
	// Lets 30% of what lies behind show through the scrim.
	Dim.A = 0.7f;
	Scrim->SetBrush(FVornicNewPortalStyle::Plain(Dim));
	Scrim->SetPadding(FMargin(24.f));
	Scrim->SetHorizontalAlignment(HAlign_Center);
	Scrim->SetVerticalAlignment(VAlign_Center);
	Scrim->SetContent(Size);
	// With pairing, 222 for the rail and 1 for the line leave about 497 of the 720, close to the
	// 500 of the plain form, so the pages get nearly the same width in both layouts.
	Size->SetWidthOverride(bUsePairingLogin ? 720.f : 500.f);
	Size->SetContent(DialogFrame);
	MakeCompactClamped(Scrim, Size);
	DialogFrame->SetContent(Layers);
	// The order of these three calls defines the page numbers used by ShowPage and
	// CurrentErrorLine: sign in 0, reset 1, account creation 2.
	ViewSwitcher->AddChild(BuildSignInPage());
	ViewSwitcher->AddChild(BuildForgotPage());
	ViewSwitcher->AddChild(BuildSignUpPage());
	AddTo(Scroll, ViewSwitcher);
	if (!bUsePairingLogin)
	{
		AddTo(Layers, Scroll, HAlign_Fill, VAlign_Fill, FMargin(36.f, 32.f, 36.f, 26.f));
	}
	else
	{
		UHorizontalBox* Row = NewWidget<UHorizontalBox>();
		USizeBox* RailSize = NewWidget<USizeBox>();
		UBorder* RailFrame = NewWidget<UBorder>();
		UOverlay* Cell = NewWidget<UOverlay>();
		UBorder* Email = NewWidget<UBorder>(TEXT("AuthEmailPane"));
		USizeBox* Line = NewWidget<USizeBox>();
		RailTabsBox = NewWidget<UVerticalBox>(TEXT("AuthRail"));
		if (Row && RailSize && RailFrame && Cell && Email && Line && RailTabsBox)
		{
			RailSize->SetWidthOverride(222.f);
			RailFrame->SetBrush(FVornicNewPortalStyle::Empty());
			RailFrame->SetPadding(FMargin(22.f, 24.f));
			RailFrame->SetVerticalAlignment(VAlign_Center);
			RailFrame->SetContent(RailTabsBox);
			RailSize->SetContent(RailFrame);
			AddTo(Row, RailSize, HAlign_Left, VAlign_Fill);
			Line->SetWidthOverride(1.f);
			Line->SetContent(NewRoundedBorder(FVornicNewPortalStyle::AccentA(0.22f), 0.f, FLinearColor::Transparent, 0.f));
			AddTo(Row, Line, HAlign_Left, VAlign_Fill);
			// Both panes share one overlay cell, and ShowPanes decides which of them is visible.
			PairPane = BuildPairingPane();
			AddTo(Cell, PairPane, HAlign_Fill, VAlign_Fill);
			Email->SetBrush(FVornicNewPortalStyle::Empty());
			Email->SetPadding(FMargin(36.f, 32.f, 36.f, 26.f));
			Email->SetContent(Scroll);
			EmailPane = Email;
			AddTo(Cell, Email, HAlign_Fill, VAlign_Fill);
			AddTo(Row, Cell, HAlign_Fill, VAlign_Fill, FMargin(0.f), 1.f);
			AddTo(Layers, Row, HAlign_Fill, VAlign_Fill);
			// Called once PairPane, EmailPane and RailTabsBox are all set; earlier, these calls
			// would find nothing to update.
			ShowPanes();
			RebuildRailTabs();
		}
	}
	if (UVornicNewPortalIconButton* CloseButton = CreateWidget<UVornicNewPortalIconButton>(this))
	{
		CloseButton->Configure(TEXT("x"), EVornicNewPortalIconButtonVariant::Ghost, 32.f, 15.f, VornicNewPortalLoc(TEXT("Close"), TEXT("Close")));
		CloseButton->SetGlyphTint(FVornicNewPortalStyle::Accent(), true);
		CloseButton->OnClicked.AddWeakLambda(this, [this]() { Close(); });
		// Added last so it lies above the form or the panes and stays clickable.
		AddTo(Layers, CloseButton, HAlign_Right, VAlign_Top, FMargin(0.f, 12.f, 12.f, 0.f));
	}
	// The modal starts out hidden and takes no space until Open shows it.
	SetVisibility(ESlateVisibility::Collapsed);
}
