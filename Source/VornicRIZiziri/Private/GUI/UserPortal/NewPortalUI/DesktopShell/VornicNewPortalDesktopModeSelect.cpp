#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopModeSelect.h"

#include "Components/Button.h"
#include "Components/HorizontalBox.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"
#include "System/VornicRIZiziriGlobals.h"

namespace
{
	struct FCards
	{
		const TCHAR* Title;
		const TCHAR* Primary;
		const TCHAR* Other;
	};
	FCards CardsOf(EVornicNewPortalModeSelectKind Kind)
	{
		switch (Kind)
		{
		case EVornicNewPortalModeSelectKind::SceneType:
			return {TEXT("This model has more than one scene type \u2014 pick one to start."), TEXT("3D"), TEXT("360")};
		case EVornicNewPortalModeSelectKind::TouchOrAR:
			return {TEXT("How do you want to view this scene?"), TEXT("3D"), TEXT("AR")};
		case EVornicNewPortalModeSelectKind::HeadsetMROrVR:
			return {TEXT("How do you want to view this scene?"), TEXT("MR"), TEXT("VR")};
		default:
			return {TEXT("How do you want to view this scene?"), TEXT("Desktop"), TEXT("VR")};
		}
	}
}

void UVornicNewPortalDesktopModeSelect::BuildLayout()
{
	UVerticalBox* Card = MakeWidget<UVerticalBox>(TEXT("ModeSelectCard"));
	UHorizontalBox* Row = MakeWidget<UHorizontalBox>(TEXT("ModeCards"));
	TitleText = MakeWidget<UTextBlock>(TEXT("ModeSelectTitle"));
	PrimaryCard = MakeTextButton(TEXT("PrimaryCard"), FString(), PrimaryText);
	OtherCard = MakeTextButton(TEXT("OtherCard"), FString(), OtherText);
	CloseButton = MakeTextButton(TEXT("CloseButton"), VornicNewPortalLoc(TEXT("Close"), TEXT("Close")), CloseText);
	if (!Card || !Row || !TitleText || !PrimaryCard || !OtherCard || !CloseButton)
	{
		return;
	}
	WidgetTree->RootWidget = Card;
	Card->AddChild(CloseButton);
	Card->AddChild(TitleText);
	Row->AddChild(PrimaryCard);
	Row->AddChild(OtherCard);
	Card->AddChild(Row);
	PrimaryCard->OnClicked.AddDynamic(this, &UVornicNewPortalDesktopModeSelect::HandlePrimaryClicked);
	OtherCard->OnClicked.AddDynamic(this, &UVornicNewPortalDesktopModeSelect::HandleOtherClicked);
	CloseButton->OnClicked.AddDynamic(this, &UVornicNewPortalDesktopModeSelect::HandleCloseClicked);
	SetVisibility(ESlateVisibility::Collapsed);
}

void UVornicNewPortalDesktopModeSelect::Open(EVornicNewPortalModeSelectKind InKind)
{
	if (!EnsureLayoutBuilt() || !PrimaryCard)
	{
		return;
	}
	Kind = InKind;
	const FCards Cards = CardsOf(Kind);
	TitleText->SetText(FText::FromString(Cards.Title));
	PrimaryText->SetText(FText::FromString(Cards.Primary));
	OtherText->SetText(FText::FromString(Cards.Other));
	bOpen = true;
	SetVisibility(ESlateVisibility::Visible);
}

void UVornicNewPortalDesktopModeSelect::Close()
{
	bOpen = false;
	SetVisibility(ESlateVisibility::Collapsed);
}

void UVornicNewPortalDesktopModeSelect::Pick(bool bPrimary)
{
	if (!bOpen)
	{
		return;
	}
	Close();
	OnOptionPicked.Broadcast(bPrimary);
}

void UVornicNewPortalDesktopModeSelect::HandlePrimaryClicked() { Pick(true); }
void UVornicNewPortalDesktopModeSelect::HandleOtherClicked() { Pick(false); }
void UVornicNewPortalDesktopModeSelect::HandleCloseClicked()
{
	Close();
	OnCloseRequested.Broadcast();
}

FString UVornicNewPortalDesktopModeSelect::GetPrimaryLabel() const { return PrimaryText ? PrimaryText->GetText().ToString() : FString(); }
FString UVornicNewPortalDesktopModeSelect::GetOtherLabel() const { return OtherText ? OtherText->GetText().ToString() : FString(); }
