#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopConfirmModal.h"

#include "Components/Border.h"
#include "Components/Button.h"
#include "Components/CheckBox.h"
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

	FLinearColor ConfirmWithAlpha(FLinearColor Colour, float Alpha)
	{
		Colour.A = Alpha;
		return Colour;
	}
}

using namespace VornicNewPortalConfirmModalImpl;

void UVornicNewPortalDesktopConfirmModal::BuildLayout()
{
	SetIsFocusable(true);
	BackdropBorder = NewWidget<UBorder>(TEXT("ConfirmBackdrop"));
	USizeBox* CardBox = NewWidget<USizeBox>(TEXT("ConfirmCardBox"));
	DialogFrame = NewRoundedBorder(FStyle::Surface2(), 18.f, FStyle::Border(0.1f), 1.f, FMargin(0.f), TEXT("ConfirmCard"));
	UOverlay* Layers = NewWidget<UOverlay>(nullptr);
	UVerticalBox* Card = NewWidget<UVerticalBox>(TEXT("ConfirmColumn"));
	UHorizontalBox* Buttons = NewWidget<UHorizontalBox>(TEXT("ConfirmButtons"));
	USizeBox* BadgeBox = NewWidget<USizeBox>(nullptr);
	BadgeBorder = NewRoundedBorder(FStyle::RedA(0.12f), 16.f, FStyle::RedA(0.34f), 1.f, FMargin(0.f), TEXT("ConfirmBadge"));
	IconText = NewIcon(TEXT("trash-2"), 24.f, FStyle::Red(), TEXT("ConfirmIcon"));
	TitleText = NewHeading(VornicNewPortalLoc(TEXT("DeleteModel"), TEXT("Delete model?")), 17.f, FStyle::Text(), TEXT("ConfirmTitle"));
	MessageText = NewText(FString(), 12.f, FStyle::Text5(), TEXT("Regular"), TEXT("ConfirmMessage"));
	CancelButton = MakeTextButton(TEXT("CancelButton"), VornicNewPortalLoc(TEXT("Cancel"), TEXT("Cancel")), CancelText);
	ConfirmDangerButton = MakeTextButton(TEXT("ConfirmDangerButton"), VornicNewPortalLoc(TEXT("Delete"), TEXT("Delete")), ConfirmDangerText);
	ConfirmPrimaryButton = MakeTextButton(TEXT("ConfirmButton"), VornicNewPortalLoc(TEXT("OK"), TEXT("OK")), ConfirmPrimaryText);
	CloseButton = MakeTextButton(TEXT("ConfirmCloseButton"), TEXT("\u00D7"), CloseText);
	DontShowAgainBox = NewWidget<UCheckBox>(TEXT("ConfirmDontShowAgain"));
	if (!BackdropBorder || !CardBox || !DialogFrame || !Layers || !Card || !Buttons || !BadgeBox || !BadgeBorder || !IconText || !TitleText || !MessageText
		|| !CancelButton || !ConfirmDangerButton || !ConfirmPrimaryButton || !CloseButton || !DontShowAgainBox)
	{
		return;
	}
	WidgetTree->RootWidget = BackdropBorder;
	BackdropBorder->SetBrush(FStyle::Plain(ConfirmWithAlpha(FStyle::BgDeep(), bBackdropVisible ? 0.82f : 0.f)));
	BackdropBorder->SetPadding(FMargin(24.f));
	BackdropBorder->SetHorizontalAlignment(HAlign_Center);
	BackdropBorder->SetVerticalAlignment(VAlign_Center);
	BackdropBorder->AddChild(CardBox);
	CardBox->SetWidthOverride(400.f);
	CardBox->AddChild(DialogFrame);
	MakeCompactClamped(BackdropBorder, CardBox);
	DialogFrame->AddChild(Layers);
	AddTo(Layers, Card);

	BadgeBox->SetWidthOverride(58.f);
	BadgeBox->SetHeightOverride(58.f);
	BadgeBox->AddChild(BadgeBorder);
	BadgeBorder->SetHorizontalAlignment(HAlign_Center);
	BadgeBorder->SetVerticalAlignment(VAlign_Center);
	BadgeBorder->AddChild(IconText);
	AddTo(Card, BadgeBox, HAlign_Center, VAlign_Top, FMargin(26.f, 28.f, 26.f, 16.f));
	TitleText->SetAutoWrapText(true);
	TitleText->SetJustification(ETextJustify::Center);
	AddTo(Card, TitleText, HAlign_Fill, VAlign_Top, FMargin(26.f, 0.f, 26.f, 0.f));
	MessageText->SetAutoWrapText(true);
	MessageText->SetJustification(ETextJustify::Center);
	AddTo(Card, MessageText, HAlign_Fill, VAlign_Top, FMargin(26.f, 8.f, 26.f, 22.f));
	AddTo(Card, DontShowAgainBox, HAlign_Center, VAlign_Top, FMargin(22.f, 0.f, 22.f, 12.f));
	DontShowAgainBox->SetVisibility(ESlateVisibility::Collapsed);
	AddTo(Card, Buttons, HAlign_Fill, VAlign_Top, FMargin(22.f, 0.f, 22.f, 22.f));

	struct FButtonLook
	{
		UButton* Button;
		UTextBlock* Label;
		FLinearColor Fill;
		FLinearColor Ink;
		FLinearColor Outline;
		FMargin Margin;
	};
	const FButtonLook Looks[] = {
		{CancelButton, CancelText, FStyle::Surface3(), FStyle::Text(), FStyle::Border(0.12f), FMargin(0.f, 0.f, 5.f, 0.f)},
		{ConfirmDangerButton, ConfirmDangerText, FStyle::Red(), FStyle::OnAccent(), FLinearColor::Transparent, FMargin(5.f, 0.f, 0.f, 0.f)},
		{ConfirmPrimaryButton, ConfirmPrimaryText, FStyle::Accent(), FStyle::OnAccent(), FLinearColor::Transparent, FMargin(5.f, 0.f, 0.f, 0.f)},
	};
	for (const FButtonLook& Look : Looks)
	{
		StyleButton(Look.Button, Look.Fill, FStyle::ControlRadius, Look.Outline, Look.Outline.A > 0.f ? 1.f : 0.f);
		Look.Label->SetFont(FStyle::Font(12.f, TEXT("Bold")));
		Look.Label->SetColorAndOpacity(FSlateColor(Look.Ink));
		if (UButtonSlot* Slot = Cast<UButtonSlot>(Look.Label->Slot))
		{
			Slot->SetPadding(FMargin(0.f, 12.f));
			Slot->SetHorizontalAlignment(HAlign_Center);
		}
		AddTo(Buttons, Look.Button, HAlign_Fill, VAlign_Center, Look.Margin, 1.f);
	}
	StyleButton(CloseButton, FLinearColor::Transparent, 8.f);
	CloseText->SetColorAndOpacity(FSlateColor(FStyle::Text3()));
	AddTo(Layers, CloseButton, HAlign_Right, VAlign_Top, FMargin(0.f, 10.f, 10.f, 0.f));
	CloseButton->SetVisibility(bShowCloseButton ? ESlateVisibility::Visible : ESlateVisibility::Collapsed);

	CloseButton->OnClicked.AddDynamic(this, &UVornicNewPortalDesktopConfirmModal::HandleCloseClicked);
	ConfirmDangerButton->OnClicked.AddDynamic(this, &UVornicNewPortalDesktopConfirmModal::HandleConfirmClicked);
	ConfirmPrimaryButton->OnClicked.AddDynamic(this, &UVornicNewPortalDesktopConfirmModal::HandleConfirmClicked);
	CancelButton->OnClicked.AddDynamic(this, &UVornicNewPortalDesktopConfirmModal::HandleCancelClicked);
	SetVisibility(ESlateVisibility::Collapsed);
}

void UVornicNewPortalDesktopConfirmModal::Fill(const FString& Title, const FString& Message, const FString& ConfirmLabel, const FName& InIcon,
	EVornicNewPortalConfirmTone InTone, const FString& CancelLabel)
{
	Tone = InTone;
	Icon = InIcon.IsNone() ? ConfirmDefaultIcon(InTone) : InIcon;
	const FLinearColor Colour = ConfirmToneColour(InTone);
	if (UVornicNewPortalGlyphIcon* Glyph = Cast<UVornicNewPortalGlyphIcon>(IconText))
	{
		Glyph->SetGlyphName(Icon);
	}
	IconText->SetColorAndOpacity(FSlateColor(Colour));
	DialogFrame->SetBrush(FStyle::RoundedBox(FStyle::Surface2(), 18.f, ConfirmWithAlpha(Colour, 0.5f), 1.5f));
	BadgeBorder->SetBrush(FStyle::RoundedBox(ConfirmWithAlpha(Colour, 0.12f), 16.f, ConfirmWithAlpha(Colour, 0.34f), 1.f));
	TitleText->SetText(FText::FromString(Title));
	MessageText->SetText(FText::FromString(Message));
	ConfirmDangerText->SetText(FText::FromString(ConfirmLabel));
	ConfirmPrimaryText->SetText(FText::FromString(ConfirmLabel));
	const bool bDanger = Tone == EVornicNewPortalConfirmTone::Danger;
	ConfirmDangerButton->SetVisibility(bDanger ? ESlateVisibility::Visible : ESlateVisibility::Collapsed);
	ConfirmPrimaryButton->SetVisibility(bDanger ? ESlateVisibility::Collapsed : ESlateVisibility::Visible);
	CancelText->SetText(FText::FromString(CancelLabel.IsEmpty() ? VornicNewPortalLoc(TEXT("Cancel"), TEXT("Cancel")) : CancelLabel));
	DontShowAgainChanged = nullptr;
	DontShowAgainBox->SetIsChecked(false);
	DontShowAgainBox->SetVisibility(ESlateVisibility::Collapsed);
	bOpen = true;
	SetVisibility(ESlateVisibility::Visible);
	RequestKeyboardFocus();
}

void UVornicNewPortalDesktopConfirmModal::Open(const FString& Title, const FString& Message, const FString& ConfirmLabel,
	TFunction<void()> OnConfirm, const FName& InIcon, EVornicNewPortalConfirmTone InTone, const FString& CancelLabel, TFunction<void()> OnCancel)
{
	if (!EnsureLayoutBuilt() || !ConfirmPrimaryButton)
	{
		return;
	}
	ConfirmAction = MoveTemp(OnConfirm);
	CancelAction = MoveTemp(OnCancel);
	Fill(Title, Message, ConfirmLabel, InIcon, InTone, CancelLabel);
	CancelButton->SetVisibility(ESlateVisibility::Visible);
}

void UVornicNewPortalDesktopConfirmModal::OpenInfo(const FString& Title, const FString& Message, const FString& ButtonLabel, const FName& InIcon,
	EVornicNewPortalConfirmTone InTone, TFunction<void()> Action)
{
	if (!EnsureLayoutBuilt() || !ConfirmPrimaryButton)
	{
		return;
	}
	ConfirmAction = MoveTemp(Action);
	CancelAction = nullptr;
	Fill(Title, Message, ButtonLabel, InIcon, InTone, FString());
	CancelButton->SetVisibility(ESlateVisibility::Collapsed);
}

void UVornicNewPortalDesktopConfirmModal::EnableDontShowAgain(TFunction<void(bool)> OnChanged)
{
	DontShowAgainChanged = MoveTemp(OnChanged);
	if (EnsureLayoutBuilt() && DontShowAgainBox)
	{
		DontShowAgainBox->SetIsChecked(false);
		DontShowAgainBox->SetVisibility(ESlateVisibility::Visible);
	}
}

void UVornicNewPortalDesktopConfirmModal::SetDontShowAgainChecked(bool bChecked)
{
	if (DontShowAgainBox)
	{
		DontShowAgainBox->SetIsChecked(bChecked);
	}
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
	if (EnsureLayoutBuilt() && CloseButton)
	{
		CloseButton->SetVisibility(bShow ? ESlateVisibility::Visible : ESlateVisibility::Collapsed);
	}
}

void UVornicNewPortalDesktopConfirmModal::Close()
{
	ConfirmAction = nullptr;
	CancelAction = nullptr;
	const bool bWasOpen = bOpen;
	bOpen = false;
	SetVisibility(ESlateVisibility::Collapsed);
	if (TFunction<void(bool)> Report = MoveTemp(DontShowAgainChanged))
	{
		DontShowAgainChanged = nullptr;
		Report(DontShowAgainBox && DontShowAgainBox->IsChecked());
	}
	if (bWasOpen)
	{
		OnClosed.Broadcast();
	}
}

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
	TWeakObjectPtr<UVornicNewPortalDesktopConfirmModal> WeakThis(this);
	FocusTimer = World->GetTimerManager().SetTimerForNextTick([WeakThis]()
	{
		UVornicNewPortalDesktopConfirmModal* Self = WeakThis.Get();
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
	Close();
	if (Action)
	{
		Action();
	}
}

void UVornicNewPortalDesktopConfirmModal::HandleCancelClicked()
{
	TFunction<void()> Action = MoveTemp(CancelAction);
	Close();
	if (Action)
	{
		Action();
	}
}

void UVornicNewPortalDesktopConfirmModal::HandleCloseClicked()
{
	Close();
}

FString UVornicNewPortalDesktopConfirmModal::GetTitleText() const { return TitleText ? TitleText->GetText().ToString() : FString(); }
FString UVornicNewPortalDesktopConfirmModal::GetMessageText() const { return MessageText ? MessageText->GetText().ToString() : FString(); }
FString UVornicNewPortalDesktopConfirmModal::GetConfirmLabel() const
{
	const UTextBlock* Label = Tone == EVornicNewPortalConfirmTone::Danger ? ConfirmDangerText : ConfirmPrimaryText;
	return Label ? Label->GetText().ToString() : FString();
}
FString UVornicNewPortalDesktopConfirmModal::GetCancelLabel() const { return CancelText ? CancelText->GetText().ToString() : FString(); }
