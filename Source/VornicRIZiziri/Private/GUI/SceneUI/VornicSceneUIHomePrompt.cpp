/*
 * Builds a confirmation prompt in code: a dimmed backdrop, a centred card holding the question,
 * and a confirm and a cancel button. A click travels from a button through a weakly bound lambda
 * to one of two delegates on the prompt. Nothing here changes the scene or removes the prompt, so
 * whoever listens to those delegates has to act on the answer.
 */
#include "GUI/SceneUI/VornicSceneUIHomePrompt.h"

#include "Components/AlignedPanelSlot.h"
#include "Components/Border.h"
#include "Components/HorizontalBox.h"
#include "Components/Overlay.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLoc.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalTextButton.h"

void UVornicSceneUIHomePrompt::BuildLayout()
{
	using FStyle = FVornicNewPortalStyle;
	UOverlay* Root = NewWidget<UOverlay>(TEXT("PromptRoot"));
	UBorder* Backdrop = NewWidget<UBorder>(TEXT("PromptBackdrop"));
	UVerticalBox* Column = NewWidget<UVerticalBox>(TEXT("PromptColumn"));
	UHorizontalBox* Buttons = NewWidget<UHorizontalBox>(TEXT("PromptButtons"));
	// Nothing is attached before this check, so a failed creation leaves the tree's root as it
	// was.
	if (!Root || !Backdrop || !Column || !Buttons)
	{
		return;
	}
	WidgetTree->RootWidget = Root;

	// The deep background, dimmed, behind the card.
	FLinearColor Dim = FStyle::BgDeep();
	Dim.A = 0.55f;
	Backdrop->SetBrush(FStyle::Plain(Dim));
	AddTo(Root, Backdrop, HAlign_Fill, VAlign_Fill);

	UBorder* Card = NewPaddedRoundedBorder(FStyle::Surface2(), 18.f, FLinearColor(1.f, 1.f, 1.f, 0.08f), 1.5f, FMargin(40.f, 32.f, 40.f, 34.f), TEXT("PromptCard"));
	// Root and backdrop are already in place here; without a card only the dimming shows and
	// neither button gets created.
	if (!Card)
	{
		return;
	}
	// An overlay draws later children on top, so the card has to be added after the backdrop.
	AddTo(Root, Card, HAlign_Center, VAlign_Center);
	Card->AddChild(Column);

	QuestionText = NewText(VornicNewPortalLoc(TEXT("BackHomeConfirm"), TEXT("Are You Sure You Want To Return To Main Menu ?")), 20.f, FStyle::Text1(), TEXT("Bold"));
	if (QuestionText)
	{
		QuestionText->SetJustification(ETextJustify::Center);
		AddTo(Column, QuestionText, HAlign_Center, VAlign_Fill, FMargin(0.f, 0.f, 0.f, 26.f));
	}
	AddTo(Column, Buttons, HAlign_Center, VAlign_Fill);

	// Creates one button and puts it in the row. A failed creation yields null, which the binding
	// code below tests for.
	const auto MakeButton = [this, Buttons](const TCHAR* Name, const FString& Label, EVornicNewPortalTextButtonVariant Variant, const FMargin& SlotPadding) {
		UVornicNewPortalTextButton* Button = CreateWidget<UVornicNewPortalTextButton>(this, UVornicNewPortalTextButton::StaticClass(), Name);
		if (Button)
		{
			Button->Configure(Label, Variant, NAME_None, 17.f, 14, FMargin(30.f, 12.f, 30.f, 12.f), 0.f, HAlign_Center, NAME_None);
			AddTo(Buttons, Button, HAlign_Fill, VAlign_Fill, SlotPadding);
		}
		return Button;
	};
	// The 14 units to the right of this button are the whole gap between the two; the other slot
	// has no padding.
	HomeButton = MakeButton(TEXT("HomeButton"), VornicNewPortalLoc(TEXT("Home"), TEXT("Home")), EVornicNewPortalTextButtonVariant::Primary, FMargin(0.f, 0.f, 14.f, 0.f));
	CancelButton = MakeButton(TEXT("CancelButton"), VornicNewPortalLoc(TEXT("Cancel"), TEXT("Cancel")), EVornicNewPortalTextButtonVariant::Outlined, FMargin(0.f));

	// Bound to the prompt itself: a click after it is gone raises nothing.
	TWeakObjectPtr<UVornicSceneUIHomePrompt> WeakThis(this);
	if (HomeButton)
	{
		HomeButton->OnClicked.AddWeakLambda(this, [WeakThis]() {
			if (UVornicSceneUIHomePrompt* Self = WeakThis.Get())
			{
				Self->OnHomeConfirmed.Broadcast();
			}
		});
	}
	if (CancelButton)
	{
		CancelButton->OnClicked.AddWeakLambda(this, [WeakThis]() {
			if (UVornicSceneUIHomePrompt* Self = WeakThis.Get())
			{
				Self->OnHomeCanceled.Broadcast();
			}
		});
	}
}
