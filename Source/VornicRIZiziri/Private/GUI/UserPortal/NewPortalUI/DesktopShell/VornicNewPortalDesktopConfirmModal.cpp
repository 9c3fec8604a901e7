#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopConfirmModal.h"

#include "Components/Button.h"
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
	if (!Card || !Buttons || !TitleText || !MessageText || !CancelButton || !ConfirmButton)
	{
		return;
	}
	WidgetTree->RootWidget = Card;
	MessageText->SetAutoWrapText(true);
	Card->AddChild(TitleText);
	Card->AddChild(MessageText);
	Buttons->AddChild(CancelButton);
	Buttons->AddChild(ConfirmButton);
	Card->AddChild(Buttons);
	ConfirmButton->OnClicked.AddDynamic(this, &UVornicNewPortalDesktopConfirmModal::HandleConfirmClicked);
	CancelButton->OnClicked.AddDynamic(this, &UVornicNewPortalDesktopConfirmModal::HandleCancelClicked);
	SetVisibility(ESlateVisibility::Collapsed);
}

void UVornicNewPortalDesktopConfirmModal::Open(const FString& Title, const FString& Message, const FString& ConfirmLabel,
	TFunction<void()> OnConfirm, const FName& /*Icon*/, EVornicNewPortalConfirmTone InTone, const FString& CancelLabel, TFunction<void()> OnCancel)
{
	if (!EnsureLayoutBuilt() || !ConfirmButton)
	{
		return;
	}
	ConfirmAction = MoveTemp(OnConfirm);
	CancelAction = MoveTemp(OnCancel);
	Tone = InTone;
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

void UVornicNewPortalDesktopConfirmModal::Close()
{
	bOpen = false;
	SetVisibility(ESlateVisibility::Collapsed);
	OnClosed.Broadcast();
}

void UVornicNewPortalDesktopConfirmModal::HandleConfirmClicked()
{
	// The action may open the dialog again: it runs with its own copy.
	TFunction<void()> Action = ConfirmAction;
	if (Action)
	{
		Action();
	}
	Close();
}

void UVornicNewPortalDesktopConfirmModal::HandleCancelClicked()
{
	TFunction<void()> Action = CancelAction;
	if (Action)
	{
		Action();
	}
	Close();
}

FString UVornicNewPortalDesktopConfirmModal::GetTitleText() const { return TitleText ? TitleText->GetText().ToString() : FString(); }
FString UVornicNewPortalDesktopConfirmModal::GetMessageText() const { return MessageText ? MessageText->GetText().ToString() : FString(); }
FString UVornicNewPortalDesktopConfirmModal::GetConfirmLabel() const { return ConfirmText ? ConfirmText->GetText().ToString() : FString(); }
FString UVornicNewPortalDesktopConfirmModal::GetCancelLabel() const { return CancelText ? CancelText->GetText().ToString() : FString(); }
