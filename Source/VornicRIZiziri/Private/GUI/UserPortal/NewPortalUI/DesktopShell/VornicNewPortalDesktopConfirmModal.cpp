#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopConfirmModal.h"

#include "Components/Button.h"
#include "Components/CheckBox.h"
#include "Components/HorizontalBox.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"

void UVornicNewPortalDesktopConfirmModal::BuildLayout()
{
	UVerticalBox* Card = MakeWidget<UVerticalBox>(TEXT("ConfirmCard"));
	UHorizontalBox* Buttons = MakeWidget<UHorizontalBox>(TEXT("ConfirmButtons"));
	TitleText = MakeWidget<UTextBlock>(TEXT("ConfirmTitle"));
	MessageText = MakeWidget<UTextBlock>(TEXT("ConfirmMessage"));
	CancelButton = MakeTextButton(TEXT("CancelButton"), FString(), CancelText);
	ConfirmButton = MakeTextButton(TEXT("ConfirmButton"), FString(), ConfirmText);
	CloseButton = MakeTextButton(TEXT("ConfirmCloseButton"), TEXT("X"), CloseText);
	IconText = MakeWidget<UTextBlock>(TEXT("ConfirmIcon"));
	DontShowAgainBox = MakeWidget<UCheckBox>(TEXT("ConfirmDontShowAgain"));
	if (!Card || !Buttons || !TitleText || !MessageText || !CancelButton || !ConfirmButton || !CloseButton || !IconText || !DontShowAgainBox)
	{
		return;
	}
	WidgetTree->RootWidget = Card;
	MessageText->SetAutoWrapText(true);
	Card->AddChild(CloseButton);
	Card->AddChild(IconText);
	Card->AddChild(TitleText);
	Card->AddChild(MessageText);
	Card->AddChild(DontShowAgainBox);
	CloseButton->SetVisibility(ESlateVisibility::Collapsed);
	DontShowAgainBox->SetVisibility(ESlateVisibility::Collapsed);
	CloseButton->OnClicked.AddDynamic(this, &UVornicNewPortalDesktopConfirmModal::HandleCloseClicked);
	Buttons->AddChild(CancelButton);
	Buttons->AddChild(ConfirmButton);
	Card->AddChild(Buttons);
	ConfirmButton->OnClicked.AddDynamic(this, &UVornicNewPortalDesktopConfirmModal::HandleConfirmClicked);
	CancelButton->OnClicked.AddDynamic(this, &UVornicNewPortalDesktopConfirmModal::HandleCancelClicked);
	SetVisibility(ESlateVisibility::Collapsed);
}

namespace
{
	// The glyph a tone shows when no icon is named.
	FName DefaultIcon(EVornicNewPortalConfirmTone Tone)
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
}

void UVornicNewPortalDesktopConfirmModal::Fill(const FString& Title, const FString& Message, const FString& ConfirmLabel, const FName& InIcon,
	EVornicNewPortalConfirmTone InTone, const FString& CancelLabel)
{
	Tone = InTone;
	Icon = InIcon.IsNone() ? DefaultIcon(InTone) : InIcon;
	IconText->SetText(FText::FromString(Icon.ToString()));
	TitleText->SetText(FText::FromString(Title));
	MessageText->SetText(FText::FromString(Message));
	ConfirmText->SetText(FText::FromString(ConfirmLabel));
	CancelText->SetText(FText::FromString(CancelLabel));
	CancelButton->SetVisibility(CancelLabel.IsEmpty() ? ESlateVisibility::Collapsed : ESlateVisibility::Visible);
	// The confirm side is red for a danger, the accent colour or green otherwise.
	ConfirmButton->SetBackgroundColor(Tone == EVornicNewPortalConfirmTone::Danger ? FLinearColor(0.86f, 0.2f, 0.2f)
		: Tone == EVornicNewPortalConfirmTone::Success                         ? FLinearColor(0.2f, 0.7f, 0.35f)
																				: FLinearColor(0.16f, 0.55f, 1.0f));
	bOpen = true;
	SetVisibility(ESlateVisibility::Visible);
}

void UVornicNewPortalDesktopConfirmModal::Open(const FString& Title, const FString& Message, const FString& ConfirmLabel,
	TFunction<void()> OnConfirm, const FName& InIcon, EVornicNewPortalConfirmTone InTone, const FString& CancelLabel, TFunction<void()> OnCancel)
{
	if (!EnsureLayoutBuilt() || !ConfirmButton)
	{
		return;
	}
	ConfirmAction = MoveTemp(OnConfirm);
	CancelAction = MoveTemp(OnCancel);
	Fill(Title, Message, ConfirmLabel, InIcon, InTone, CancelLabel);
}

void UVornicNewPortalDesktopConfirmModal::OpenInfo(const FString& Title, const FString& Message, const FString& ButtonLabel, const FName& InIcon,
	EVornicNewPortalConfirmTone InTone, TFunction<void()> Action)
{
	if (!EnsureLayoutBuilt() || !ConfirmButton)
	{
		return;
	}
	ConfirmAction = MoveTemp(Action);
	CancelAction = nullptr;
	Fill(Title, Message, ButtonLabel, InIcon, InTone, FString());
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
FString UVornicNewPortalDesktopConfirmModal::GetConfirmLabel() const { return ConfirmText ? ConfirmText->GetText().ToString() : FString(); }
FString UVornicNewPortalDesktopConfirmModal::GetCancelLabel() const { return CancelText ? CancelText->GetText().ToString() : FString(); }
