/*
 * Builds and runs a modal confirm dialog: a backdrop with a centred card holding a badge, texts,
 * an optional "don't show again" row and a button row. BuildLayout creates the widget tree once,
 * and Open or OpenInfo then stores the caller's actions, lets Fill reset and restyle the card for
 * the chosen tone, shows the dialog and asks for keyboard focus. Each button handler takes its own
 * action out of the dialog, calls Close and runs the action last. Close is the shared way out: it
 * drops the stored actions, hides the widget, reports the checkbox state and broadcasts OnClosed.
 * Options such as the backdrop and the "x" are kept in flags, so they can be set before or after
 * the layout exists.
 */
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopConfirmModal.h"

#include "Components/Border.h"
#include "Components/HorizontalBox.h"
#include "Components/Overlay.h"
#include "Components/SizeBox.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"
#include "Engine/World.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalGlyphIcon.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLoc.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalPress.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalTextButton.h"
#include "InputCoreTypes.h"
#include "TimerManager.h"

using FStyle = FVornicNewPortalStyle;

namespace VornicNewPortalConfirmModalImpl
{
	// The glyph a tone shows when no icon is named.
	FName ConfirmDefaultIcon(EVornicNewPortalConfirmTone Tone)
	{
		switch (Tone)
		{
		case EVornicNewPortalConfirmTone::Danger:
			return TEXT("trash-2");
		case EVornicNewPortalConfirmTone::Success:
			return TEXT("check");
		default:
			return TEXT("save");
		}
	}

	// The one colour a tone contributes. Fill derives the card outline, the badge fill, the badge
	// outline and the icon tint from it, so a new tone needs a case here and in
	// ConfirmDefaultIcon, or it gets the accent colour and the save glyph.
	FLinearColor ConfirmToneColour(EVornicNewPortalConfirmTone Tone)
	{
		switch (Tone)
		{
		case EVornicNewPortalConfirmTone::Danger:
			return FStyle::Red();
		case EVornicNewPortalConfirmTone::Success:
			return FStyle::Green();
		default:
			return FStyle::Accent();
		}
	}

	// Colour comes in by value, so changing its alpha here leaves the caller's colour as it was;
	// Fill relies on that when it uses one colour at several strengths.
	FLinearColor ConfirmWithAlpha(FLinearColor Colour, float Alpha)
	{
		Colour.A = Alpha;
		return Colour;
	}
}

using namespace VornicNewPortalConfirmModalImpl;

// Creates a button with the look shared by the dialog's action buttons. It can return null, which
// BuildLayout tests together with the other widgets, and it binds no click handler; BuildLayout
// does that at its end.
UVornicNewPortalTextButton* UVornicNewPortalDesktopConfirmModal::NewButton(const TCHAR* Name, const FString& Label, EVornicNewPortalTextButtonVariant Variant)
{
	UVornicNewPortalTextButton* Made = CreateWidget<UVornicNewPortalTextButton>(this, UVornicNewPortalTextButton::StaticClass(), Name);
	if (Made)
	{
		Made->Configure(Label, Variant, NAME_None, 17.f, 12, FMargin(0.f, 12.f, 0.f, 12.f), 0.f, HAlign_Center, NAME_None);
	}
	return Made;
}

// Creates the widgets first, tests them all in one place and only then joins them into a tree.
// Texts and colours set here are placeholders for the most part, since Fill replaces them at each
// opening.
void UVornicNewPortalDesktopConfirmModal::BuildLayout()
{
	// Without this the dialog could not take the keyboard focus that RequestKeyboardFocus gives
	// it, and NativeOnKeyDown would not see Enter.
	SetIsFocusable(true);
	BackdropBorder = NewWidget<UBorder>(TEXT("ConfirmBackdrop"));
	USizeBox* CardBox = NewWidget<USizeBox>(TEXT("ConfirmCardBox"));
	DialogFrame = NewRoundedBorder(FStyle::Surface2(), 18.f, FStyle::Border(0.1f), 1.f, TEXT("ConfirmCard"));
	UOverlay* Layers = NewWidget<UOverlay>(nullptr);
	UVerticalBox* Card = NewWidget<UVerticalBox>(TEXT("ConfirmColumn"));
	UHorizontalBox* Buttons = NewWidget<UHorizontalBox>(TEXT("ConfirmButtons"));
	USizeBox* BadgeBox = NewWidget<USizeBox>(nullptr);
	BadgeBorder = NewRoundedBorder(FStyle::RedA(0.12f), 16.f, FStyle::RedA(0.34f), 1.f, TEXT("ConfirmBadge"));
	BadgeIconWidget = NewIcon(TEXT("trash-2"), 24.f, FStyle::Red(), TEXT("ConfirmIcon"));
	TitleText = NewHeading(VornicNewPortalLoc(TEXT("DeleteModel"), TEXT("Delete model?")), 17.f, FStyle::Text(), TEXT("ConfirmTitle"));
	MessageText = NewText(FString(), 12.f, FStyle::Text5(), TEXT("Regular"), TEXT("ConfirmMessage"));
	CancelButton = NewButton(TEXT("CancelButton"), VornicNewPortalLoc(TEXT("Cancel"), TEXT("Cancel")), EVornicNewPortalTextButtonVariant::Outlined);
	ExtraActionButton = NewButton(TEXT("ConfirmExtraButton"), FString(), EVornicNewPortalTextButtonVariant::AccentOutline);
	ConfirmDangerButton = NewButton(TEXT("ConfirmDangerButton"), VornicNewPortalLoc(TEXT("Delete"), TEXT("Delete")), EVornicNewPortalTextButtonVariant::Danger);
	ConfirmPrimaryButton = NewButton(TEXT("ConfirmButton"), VornicNewPortalLoc(TEXT("OK"), TEXT("OK")), EVornicNewPortalTextButtonVariant::Primary);
	CloseXButton = CreateWidget<UVornicNewPortalTextButton>(this, UVornicNewPortalTextButton::StaticClass(), TEXT("ConfirmCloseButton"));
	USizeBox* CloseBox = NewWidget<USizeBox>(TEXT("ConfirmCloseBox"));
	UOverlay* DontShow = NewWidget<UOverlay>(TEXT("ConfirmDontShowRow"));
	UVornicNewPortalTextButton* DontShowButton =
		CreateWidget<UVornicNewPortalTextButton>(this, UVornicNewPortalTextButton::StaticClass(), TEXT("ConfirmDontShowAgain"));
	UHorizontalBox* DontShowLine = NewWidget<UHorizontalBox>(nullptr);
	USizeBox* DontShowBoxSize = NewWidget<USizeBox>(nullptr);
	DontShowBox = NewRoundedBorder(FLinearColor::Transparent, 6.f, FStyle::Border(0.16f), 1.6f, TEXT("ConfirmDontShowBox"));
	DontShowCheck = NewIcon(TEXT("check"), 12.f, FStyle::OnAccent(), TEXT("ConfirmDontShowCheck"));
	UTextBlock* DontShowLabel = NewText(VornicNewPortalLoc(TEXT("DontShowAgain"), TEXT("Don't show again")), 12.f, FStyle::Text5(), TEXT("Bold"));
	// A single missing widget ends the build before RootWidget is set, so no half-joined card is
	// shown and the code below can use these pointers without further tests. A widget newly added
	// above belongs in this condition too.
	if (!BackdropBorder || !CardBox || !DialogFrame || !Layers || !Card || !Buttons || !BadgeBox || !BadgeBorder || !BadgeIconWidget || !TitleText
		|| !MessageText || !CancelButton || !ExtraActionButton || !ConfirmDangerButton || !ConfirmPrimaryButton || !CloseXButton || !CloseBox || !DontShow
		|| !DontShowButton || !DontShowLine || !DontShowBoxSize || !DontShowBox || !DontShowCheck || !DontShowLabel)
	{
		return;
	}
	WidgetTree->RootWidget = BackdropBorder;
	// SetBackdropVisible may have been called before the layout existed; the flag it left decides
	// the first alpha, 0.82 or 0.
	BackdropBorder->SetBrush(FStyle::Plain(ConfirmWithAlpha(FStyle::BgDeep(), bBackdropVisible ? 0.82f : 0.f)));
	BackdropBorder->SetPadding(FMargin(24.f));
	BackdropBorder->SetHorizontalAlignment(HAlign_Center);
	BackdropBorder->SetVerticalAlignment(VAlign_Center);
	BackdropBorder->AddChild(CardBox);
	CardBox->SetWidthOverride(400.f);
	CardBox->AddChild(DialogFrame);
	MakeCompactClamped(BackdropBorder, CardBox);
	DialogFrame->AddChild(Layers);
	// The card goes into the overlay before the close box, so the "x" added further down is drawn
	// above it and gets presses first.
	AddTo(Layers, Card);

	BadgeBox->SetWidthOverride(58.f);
	BadgeBox->SetHeightOverride(58.f);
	BadgeBox->AddChild(BadgeBorder);
	BadgeBorder->SetHorizontalAlignment(HAlign_Center);
	BadgeBorder->SetVerticalAlignment(VAlign_Center);
	BadgeBorder->AddChild(BadgeIconWidget);
	AddTo(Card, BadgeBox, HAlign_Center, VAlign_Top, FMargin(26.f, 28.f, 26.f, 16.f));
	TitleText->SetAutoWrapText(true);
	TitleText->SetJustification(ETextJustify::Center);
	AddTo(Card, TitleText, HAlign_Fill, VAlign_Top, FMargin(26.f, 0.f, 26.f, 0.f));
	MessageText->SetAutoWrapText(true);
	MessageText->SetJustification(ETextJustify::Center);
	AddTo(Card, MessageText, HAlign_Fill, VAlign_Top, FMargin(26.f, 8.f, 26.f, 22.f));

	// The "don't show again" row: a borderless button across the row under the box and its label,
	// which let the press through to it.
	DontShowRow = DontShow;
	DontShowButton->Configure(FString(), EVornicNewPortalTextButtonVariant::Ghost, NAME_None, 17.f, 12, FMargin(0.f), 0.f, HAlign_Center, NAME_None);
	DontShowButton->CornerRadiusOverride = 8.f;
	DontShowButton->OnClicked.AddUObject(this, &UVornicNewPortalDesktopConfirmModal::HandleDontShowClicked);
	AddTo(DontShow, DontShowButton, HAlign_Fill, VAlign_Fill);
	DontShowLine->SetVisibility(ESlateVisibility::HitTestInvisible);
	DontShowBoxSize->SetWidthOverride(20.f);
	DontShowBoxSize->SetHeightOverride(20.f);
	DontShowBoxSize->AddChild(DontShowBox);
	DontShowBox->SetHorizontalAlignment(HAlign_Center);
	DontShowBox->SetVerticalAlignment(VAlign_Center);
	DontShowBox->AddChild(DontShowCheck);
	// The check mark starts hidden to match an unticked box; from here on RefreshDontShowCheckbox
	// controls it.
	DontShowCheck->SetVisibility(ESlateVisibility::Collapsed);
	AddTo(DontShowLine, DontShowBoxSize, HAlign_Left, VAlign_Center, FMargin(0.f, 0.f, 9.f, 0.f));
	AddTo(DontShowLine, DontShowLabel, HAlign_Left, VAlign_Center);
	AddTo(DontShow, DontShowLine, HAlign_Center, VAlign_Center, FMargin(0.f, 6.f, 0.f, 6.f));
	DontShow->SetVisibility(ESlateVisibility::Collapsed);
	AddTo(Card, DontShow, HAlign_Fill, VAlign_Top, FMargin(22.f, 0.f, 22.f, 12.f));

	// The buttons share the row's width equally.
	ExtraActionButton->bGlow = false;
	// The extra button takes no room in the row until it is made visible, and Fill collapses it
	// again at each opening.
	ExtraActionButton->SetVisibility(ESlateVisibility::Collapsed);
	ConfirmPrimaryButton->bGlow = false;
	// Cancel has 5 units on its right and the others 5 on their left, which gives a gap of 10
	// between Cancel and its neighbour. Collapsed buttons take no space, so with Cancel and one
	// confirm button showing, each gets half of the row through the fill weight of 1.
	const TPair<UVornicNewPortalTextButton*, FMargin> Row[] = {
		{CancelButton, FMargin(0.f, 0.f, 5.f, 0.f)},
		{ExtraActionButton, FMargin(5.f, 0.f, 0.f, 0.f)},
		{ConfirmDangerButton, FMargin(5.f, 0.f, 0.f, 0.f)},
		{ConfirmPrimaryButton, FMargin(5.f, 0.f, 0.f, 0.f)},
	};
	for (const TPair<UVornicNewPortalTextButton*, FMargin>& Entry : Row)
	{
		AddTo(Buttons, Entry.Key, HAlign_Fill, VAlign_Center, Entry.Value, 1.f);
	}
	AddTo(Card, Buttons, HAlign_Fill, VAlign_Top, FMargin(22.f, 0.f, 22.f, 22.f));

	// The "x" in the top right corner: a glyph without fill or outline.
	CloseXButton->Configure(FString(), EVornicNewPortalTextButtonVariant::Outlined, TEXT("x"), 15.f, 12, FMargin(0.f), 30.f, HAlign_Center, NAME_None);
	CloseXButton->bTransparent = true;
	CloseBox->SetWidthOverride(30.f);
	CloseBox->SetHeightOverride(30.f);
	CloseBox->AddChild(CloseXButton);
	// Applies a choice made through SetShowCloseButton before the layout was built. The box is
	// hidden rather than the button, so its 30 by 30 area goes as well.
	CloseBox->SetVisibility(bShowCloseButton ? ESlateVisibility::Visible : ESlateVisibility::Collapsed);
	AddTo(Layers, CloseBox, HAlign_Right, VAlign_Top, FMargin(0.f, 10.f, 10.f, 0.f));

	// The "x" is bound straight to Close, so it dismisses the dialog without running CancelAction;
	// the Cancel button goes through HandleCancelClicked, which does run it.
	CloseXButton->OnClicked.AddUObject(this, &UVornicNewPortalDesktopConfirmModal::Close);
	CancelButton->OnClicked.AddUObject(this, &UVornicNewPortalDesktopConfirmModal::HandleCancelClicked);
	ExtraActionButton->OnClicked.AddUObject(this, &UVornicNewPortalDesktopConfirmModal::HandleExtraClicked);
	// Both confirm buttons lead to the same handler. Fill shows one of them at a time, depending
	// on the tone.
	ConfirmDangerButton->OnClicked.AddUObject(this, &UVornicNewPortalDesktopConfirmModal::HandleConfirmClicked);
	ConfirmPrimaryButton->OnClicked.AddUObject(this, &UVornicNewPortalDesktopConfirmModal::HandleConfirmClicked);
	// The finished dialog stays hidden until Open or OpenInfo makes it visible.
	SetVisibility(ESlateVisibility::Collapsed);
}

// Puts the card into a known state for a new opening, so nothing set for the previous one shows
// through. The widgets are used without null tests: the layout must be built before this is
// called, which Open and OpenInfo check first.
void UVornicNewPortalDesktopConfirmModal::Fill(const FString& Title, const FString& Message, const FString& ConfirmLabel, const FName& InIcon,
	EVornicNewPortalConfirmTone InTone, const FString& CancelLabel)
{
	ExtraAction = nullptr;
	ExtraActionButton->SetVisibility(ESlateVisibility::Collapsed);
	// A callback left from an earlier opening is dropped without being called. For the same reason
	// EnableDontShowAgain has to come after Open or OpenInfo; called before, its callback and its
	// row would be wiped here.
	DontShowAgainCallback = nullptr;
	bDontShowChecked = false;
	DontShowRow->SetVisibility(ESlateVisibility::Collapsed);
	RefreshDontShowCheckbox();
	TitleText->SetText(FText::FromString(Title));
	MessageText->SetText(FText::FromString(Message));
	Tone = InTone;
	// A named icon wins over the tone's own. With InIcon None and the Danger tone the badge shows
	// "trash-2"; with InIcon "check" and the same tone it shows "check", still in red.
	Icon = InIcon.IsNone() ? ConfirmDefaultIcon(InTone) : InIcon;
	const FLinearColor Colour = ConfirmToneColour(InTone);
	DialogFrame->SetBrush(FStyle::RoundedBox(FStyle::Surface2(), 18.f, ConfirmWithAlpha(Colour, 0.5f), 1.5f));
	BadgeBorder->SetBrush(FStyle::RoundedBox(ConfirmWithAlpha(Colour, 0.12f), 16.f, ConfirmWithAlpha(Colour, 0.34f), 1.f));
	BadgeIconWidget->SetGlyphName(Icon);
	BadgeIconWidget->SetTint(Colour);
	// Exactly one of the two confirm buttons is left visible. ActivateDefaultButton reads that
	// visibility to decide whether Enter may confirm.
	const bool bDanger = Tone == EVornicNewPortalConfirmTone::Danger;
	ConfirmDangerButton->SetVisibility(bDanger ? ESlateVisibility::Visible : ESlateVisibility::Collapsed);
	ConfirmPrimaryButton->SetVisibility(bDanger ? ESlateVisibility::Collapsed : ESlateVisibility::Visible);
	// Both buttons get the label, including the hidden one, so the label is right whichever button
	// is looked at.
	ConfirmDangerButton->SetLabel(ConfirmLabel);
	ConfirmPrimaryButton->SetLabel(ConfirmLabel);
	CancelButton->SetLabel(CancelLabel.IsEmpty() ? VornicNewPortalLoc(TEXT("Cancel"), TEXT("Cancel")) : CancelLabel);
}

// Shows the dialog with a confirm and a cancel choice. Opening while the dialog is already open
// replaces texts and actions in place: the earlier actions are discarded without being run and
// OnClosed is not broadcast for them.
void UVornicNewPortalDesktopConfirmModal::Open(const FString& Title, const FString& Message, const FString& ConfirmLabel,
	TFunction<void()> OnConfirm, const FName& InIcon, EVornicNewPortalConfirmTone InTone, const FString& CancelLabel, TFunction<void()> OnCancel)
{
	ConfirmAction = MoveTemp(OnConfirm);
	CancelAction = MoveTemp(OnCancel);
	// DontShowCheck is among the last widgets BuildLayout creates, so a null one means the build
	// did not get through. Fill would then work on missing widgets, so the dialog stays as it is.
	if (!EnsureLayoutBuilt() || !DontShowCheck)
	{
		return;
	}
	Fill(Title, Message, ConfirmLabel, InIcon, InTone, CancelLabel);
	// An earlier OpenInfo may have collapsed the Cancel button, and Fill does not touch its
	// visibility.
	CancelButton->SetVisibility(ESlateVisibility::Visible);
	bOpen = true;
	SetVisibility(ESlateVisibility::Visible);
	RequestKeyboardFocus();
}

// Like Open, but with a single button. There is no cancel action, and Action runs only when that
// button confirms, not when the dialog is dismissed by the "x" or by a press outside.
void UVornicNewPortalDesktopConfirmModal::OpenInfo(const FString& Title, const FString& Message, const FString& ButtonLabel, const FName& InIcon,
	EVornicNewPortalConfirmTone InTone, TFunction<void()> Action)
{
	ConfirmAction = MoveTemp(Action);
	CancelAction = nullptr;
	if (!EnsureLayoutBuilt() || !DontShowCheck)
	{
		return;
	}
	Fill(Title, Message, ButtonLabel, InIcon, InTone, VornicNewPortalLoc(TEXT("Cancel"), TEXT("Cancel")));
	CancelButton->SetVisibility(ESlateVisibility::Collapsed);
	bOpen = true;
	SetVisibility(ESlateVisibility::Visible);
	RequestKeyboardFocus();
}

// Adds the "don't show again" row to the current opening, unticked. Callback is not called on each
// tick; Close calls it once with the final state, whether the user confirmed or cancelled.
void UVornicNewPortalDesktopConfirmModal::EnableDontShowAgain(TFunction<void(bool)> Callback)
{
	DontShowAgainCallback = MoveTemp(Callback);
	bDontShowChecked = false;
	if (DontShowRow)
	{
		DontShowRow->SetVisibility(ESlateVisibility::Visible);
	}
	RefreshDontShowCheckbox();
}

// Presets the tick without calling the callback. Call it after EnableDontShowAgain, which sets the
// tick back to false.
void UVornicNewPortalDesktopConfirmModal::SetDontShowAgainChecked(bool bChecked)
{
	bDontShowChecked = bChecked;
	RefreshDontShowCheckbox();
}

// Draws the box from bDontShowChecked: filled with the accent colour and a check mark, or clear
// with an outline. It may run before the layout exists and then does nothing.
void UVornicNewPortalDesktopConfirmModal::RefreshDontShowCheckbox()
{
	if (!DontShowBox || !DontShowCheck)
	{
		return;
	}
	if (bDontShowChecked)
	{
		DontShowBox->SetBrush(FStyle::RoundedBox(FStyle::Accent(), 6.f, FLinearColor::Transparent, 0.f));
		DontShowCheck->SetVisibility(ESlateVisibility::HitTestInvisible);
	}
	else
	{
		DontShowBox->SetBrush(FStyle::RoundedBox(FLinearColor::Transparent, 6.f, FStyle::Border(0.16f), 1.6f));
		DontShowCheck->SetVisibility(ESlateVisibility::Collapsed);
	}
}

void UVornicNewPortalDesktopConfirmModal::HandleDontShowClicked()
{
	bDontShowChecked = !bDontShowChecked;
	RefreshDontShowCheckbox();
}

void UVornicNewPortalDesktopConfirmModal::SetBackdropVisible(bool bVisible)
{
	bBackdropVisible = bVisible;
	if (BackdropBorder)
	{
		// A clear backdrop still takes presses: a press outside the card still closes the dialog.
		BackdropBorder->SetBrush(FStyle::Plain(ConfirmWithAlpha(FStyle::BgDeep(), bVisible ? 0.82f : 0.f)));
	}
}

void UVornicNewPortalDesktopConfirmModal::SetShowCloseButton(bool bShow)
{
	bShowCloseButton = bShow;
	// The collapsed part is the size box around the button, reached as the button's parent. Before
	// the layout is built there is no button, and the stored flag is read by BuildLayout instead.
	if (UWidget* CloseBox = CloseXButton ? CloseXButton->GetParent() : nullptr)
	{
		CloseBox->SetVisibility(bShow ? ESlateVisibility::Visible : ESlateVisibility::Collapsed);
	}
}

// Resets the dialog's state before it calls out, so a listener already finds it closed. The
// handlers must take their action out before calling this, because the stored ones are cleared
// here.
void UVornicNewPortalDesktopConfirmModal::Close()
{
	ConfirmAction = nullptr;
	CancelAction = nullptr;
	ExtraAction = nullptr;
	const bool bWasOpen = bOpen;
	bOpen = false;
	SetVisibility(ESlateVisibility::Collapsed);
	// The callback is moved into a local and the member cleared before the call, so it runs at
	// most once, even if it calls Close itself.
	if (TFunction<void(bool)> Report = MoveTemp(DontShowAgainCallback))
	{
		DontShowAgainCallback = nullptr;
		Report(bDontShowChecked);
	}
	// Closing a dialog that was not open does not tell listeners a second time.
	if (bWasOpen)
	{
		OnClosed.Broadcast();
	}
}

// Confirms from the keyboard, and returns whether it did. With the Danger tone the primary button
// is collapsed, so this returns false and a deletion needs a deliberate press on its button.
bool UVornicNewPortalDesktopConfirmModal::ActivateDefaultButton()
{
	if (!bOpen || !ConfirmPrimaryButton || ConfirmPrimaryButton->GetVisibility() != ESlateVisibility::Visible)
	{
		return false;
	}
	HandleConfirmClicked();
	return true;
}

void UVornicNewPortalDesktopConfirmModal::RequestKeyboardFocus()
{
	UWorld* World = GetWorld();
	if (!World || !IsInViewport())
	{
		return;
	}
	// The focus is set on the next tick. The dialog may be destroyed by then, so the timer holds a
	// weak pointer instead of this.
	TWeakObjectPtr<UVornicNewPortalDesktopConfirmModal> WeakThis(this);
	FocusTimer = World->GetTimerManager().SetTimerForNextTick([WeakThis]()
	{
		UVornicNewPortalDesktopConfirmModal* Self = WeakThis.Get();
		// The dialog may also have been closed or removed from the viewport in the meantime; it
		// must not take the keyboard then.
		if (Self && Self->IsInViewport() && Self->IsOpen())
		{
			Self->SetKeyboardFocus();
		}
	});
}

FReply UVornicNewPortalDesktopConfirmModal::NativeOnKeyDown(const FGeometry& InGeometry, const FKeyEvent& InKeyEvent)
{
	// Enter, or the controller's accept button.
	const FKey Key = InKeyEvent.GetKey();
	// Repeats are ignored, so an Enter still held down from opening the dialog does not confirm it
	// at once. If nothing was confirmed, the key goes on to the base class.
	if ((Key == EKeys::Enter || Key == EKeys::Virtual_Accept) && !InKeyEvent.IsRepeat() && ActivateDefaultButton())
	{
		return FReply::Handled();
	}
	return Super::NativeOnKeyDown(InGeometry, InKeyEvent);
}

FReply UVornicNewPortalDesktopConfirmModal::NativeOnMouseButtonDown(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent)
{
	(void)InGeometry;
	if (bOpen && DialogFrame)
	{
		// The press has to fall outside the card, and CloseOnClickOutside has to allow it. This
		// way of closing does not run CancelAction.
		if (VornicNewPortalPress::IsOutside(*DialogFrame, InMouseEvent) && CloseOnClickOutside())
		{
			Close();
		}
	}
	// Nothing behind the dialog receives the press.
	return FReply::Handled();
}

void UVornicNewPortalDesktopConfirmModal::HandleConfirmClicked()
{
	// The action may open the dialog again: the dialog is closed before it runs.
	TFunction<void()> Action = MoveTemp(ConfirmAction);
	// Action already holds what ConfirmAction held, so the clearing in Close does not lose it.
	Close();
	if (Action)
	{
		Action();
	}
}

// Same order as the confirm handler: take the action, close, run. An empty action is allowed, and
// Cancel then simply closes.
void UVornicNewPortalDesktopConfirmModal::HandleCancelClicked()
{
	TFunction<void()> Action = MoveTemp(CancelAction);
	Close();
	if (Action)
	{
		Action();
	}
}

// The extra button also ends the dialog; its action runs after the checkbox report and OnClosed.
void UVornicNewPortalDesktopConfirmModal::HandleExtraClicked()
{
	TFunction<void()> Action = MoveTemp(ExtraAction);
	Close();
	if (Action)
	{
		Action();
	}
}

// The getters give an empty string while the layout has not been built.
FString UVornicNewPortalDesktopConfirmModal::GetTitleText() const { return TitleText ? TitleText->GetText().ToString() : FString(); }
FString UVornicNewPortalDesktopConfirmModal::GetMessageText() const { return MessageText ? MessageText->GetText().ToString() : FString(); }
FString UVornicNewPortalDesktopConfirmModal::GetConfirmLabel() const
{
	const UVornicNewPortalTextButton* Button = GetConfirmButton();
	return Button ? Button->LabelText : FString();
}
FString UVornicNewPortalDesktopConfirmModal::GetCancelLabel() const { return CancelButton ? CancelButton->LabelText : FString(); }
