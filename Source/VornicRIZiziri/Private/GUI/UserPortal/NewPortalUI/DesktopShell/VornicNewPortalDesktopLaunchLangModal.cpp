#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopLaunchLangModal.h"

#include "Components/Button.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"
#include "System/VornicRIZiziriGlobals.h"

void UVornicNewPortalDesktopLaunchLangModal::BuildLayout()
{
	UVerticalBox* Card = MakeWidget<UVerticalBox>(TEXT("LaunchLangCard"));
	UTextBlock* Title = MakeWidget<UTextBlock>(TEXT("LaunchLangTitle"));
	WrittenButton = MakeTextButton(TEXT("WrittenLanguage"), FString(), WrittenText);
	VoiceButton = MakeTextButton(TEXT("VoiceLanguage"), FString(), VoiceText);
	StartButton = MakeTextButton(TEXT("StartButton"), VornicNewPortalLoc(TEXT("Start"), TEXT("Start")), StartText);
	CloseButton = MakeTextButton(TEXT("CloseButton"), VornicNewPortalLoc(TEXT("Close"), TEXT("Close")), CloseText);
	DownloadButton = MakeTextButton(TEXT("DownloadVoice"), FString(), DownloadText);
	if (!Card || !Title || !WrittenButton || !VoiceButton || !StartButton || !CloseButton || !DownloadButton)
	{
		return;
	}
	WidgetTree->RootWidget = Card;
	Title->SetText(FText::FromString(VornicNewPortalLoc(TEXT("ChooseLanguages"), TEXT("Choose the languages of this scene"))));
	Card->AddChild(CloseButton);
	Card->AddChild(Title);
	Card->AddChild(WrittenButton);
	Card->AddChild(VoiceButton);
	Card->AddChild(DownloadButton);
	Card->AddChild(StartButton);
	WrittenButton->OnClicked.AddDynamic(this, &UVornicNewPortalDesktopLaunchLangModal::HandleWrittenClicked);
	VoiceButton->OnClicked.AddDynamic(this, &UVornicNewPortalDesktopLaunchLangModal::HandleVoiceClicked);
	StartButton->OnClicked.AddDynamic(this, &UVornicNewPortalDesktopLaunchLangModal::HandleStartClicked);
	CloseButton->OnClicked.AddDynamic(this, &UVornicNewPortalDesktopLaunchLangModal::HandleCloseClicked);
	DownloadButton->OnClicked.AddDynamic(this, &UVornicNewPortalDesktopLaunchLangModal::HandleDownloadClicked);
	SetVisibility(ESlateVisibility::Collapsed);
}

void UVornicNewPortalDesktopLaunchLangModal::Open(const FVornicNewPortalLaunchLanguages& InLanguages)
{
	if (!EnsureLayoutBuilt() || !StartButton)
	{
		return;
	}
	Languages = InLanguages;
	SelectedWritten = Languages.WrittenLanguages.Num() > 0 ? Languages.WrittenLanguages[0] : FString();
	SelectedVoice.Reset();
	if (Languages.VoiceLanguages.Num() > 0 && Languages.DownloadedVoiceLanguages.Contains(Languages.VoiceLanguages[0]))
	{
		SelectedVoice = Languages.VoiceLanguages[0];
	}
	bOpen = true;
	SetVisibility(ESlateVisibility::Visible);
	Refresh();
}

void UVornicNewPortalDesktopLaunchLangModal::Close()
{
	bOpen = false;
	SetVisibility(ESlateVisibility::Collapsed);
}

void UVornicNewPortalDesktopLaunchLangModal::SelectWritten(const FString& Name)
{
	if (Languages.WrittenLanguages.Contains(Name))
	{
		SelectedWritten = Name;
		Refresh();
	}
}

void UVornicNewPortalDesktopLaunchLangModal::SelectVoice(const FString& Name)
{
	if (Languages.VoiceLanguages.Contains(Name))
	{
		SelectedVoice = Name;
		Refresh();
	}
}

FString UVornicNewPortalDesktopLaunchLangModal::NextOf(const TArray<FString>& List, const FString& Current)
{
	if (List.Num() == 0)
	{
		return FString();
	}
	const int32 At = List.IndexOfByKey(Current);
	return List[At == INDEX_NONE ? 0 : (At + 1) % List.Num()];
}

void UVornicNewPortalDesktopLaunchLangModal::Refresh()
{
	if (WrittenText)
	{
		WrittenText->SetText(FText::FromString(SelectedWritten));
		WrittenButton->SetVisibility(Languages.WrittenLanguages.Num() > 0 ? ESlateVisibility::Visible : ESlateVisibility::Collapsed);
	}
	if (VoiceText)
	{
		VoiceText->SetText(FText::FromString(SelectedVoice));
		VoiceButton->SetVisibility(Languages.VoiceLanguages.Num() > 0 ? ESlateVisibility::Visible : ESlateVisibility::Collapsed);
	}
	if (DownloadText)
	{
		// The chosen voice language offers its model's download until the model is on the device.
		const float* Fraction = VoiceDownloads.Find(SelectedVoice);
		const bool bNeedsModel = !SelectedVoice.IsEmpty() && !Languages.DownloadedVoiceLanguages.Contains(SelectedVoice);
		DownloadText->SetText(FText::FromString(Fraction
				? FString::Printf(TEXT("%s %d%%"), *VornicNewPortalLoc(TEXT("Downloading"), TEXT("Downloading")), FMath::RoundToInt(*Fraction * 100.0f))
				: VornicNewPortalLoc(TEXT("DownloadVoiceModel"), TEXT("Download voice commands"))));
		DownloadButton->SetVisibility(bNeedsModel ? ESlateVisibility::Visible : ESlateVisibility::Collapsed);
		DownloadButton->SetIsEnabled(Fraction == nullptr);
	}
}

void UVornicNewPortalDesktopLaunchLangModal::SetVoiceDownloadProgress(const FString& VoiceName, float Fraction)
{
	const float Clamped = FMath::IsFinite(Fraction) ? FMath::Clamp(Fraction, 0.0f, 1.0f) : 0.0f;
	if (Clamped >= 1.0f)
	{
		VoiceDownloads.Remove(VoiceName);
		Languages.DownloadedVoiceLanguages.AddUnique(VoiceName);
	}
	else
	{
		VoiceDownloads.Add(VoiceName, Clamped);
	}
	Refresh();
}

void UVornicNewPortalDesktopLaunchLangModal::ClearVoiceDownload(const FString& VoiceName)
{
	VoiceDownloads.Remove(VoiceName);
	Refresh();
}

float UVornicNewPortalDesktopLaunchLangModal::GetVoiceDownloadProgress(const FString& VoiceName) const
{
	if (Languages.DownloadedVoiceLanguages.Contains(VoiceName))
	{
		return 1.0f;
	}
	const float* Fraction = VoiceDownloads.Find(VoiceName);
	return Fraction ? *Fraction : -1.0f;
}

void UVornicNewPortalDesktopLaunchLangModal::HandleDownloadClicked()
{
	if (bOpen && !SelectedVoice.IsEmpty())
	{
		OnNamedEvent.Broadcast(FName(TEXT("Launch.DownloadVoice")), TEXT("|") + SelectedVoice);
	}
}

void UVornicNewPortalDesktopLaunchLangModal::HandleWrittenClicked() { SelectWritten(NextOf(Languages.WrittenLanguages, SelectedWritten)); }
void UVornicNewPortalDesktopLaunchLangModal::HandleVoiceClicked() { SelectVoice(NextOf(Languages.VoiceLanguages, SelectedVoice)); }

void UVornicNewPortalDesktopLaunchLangModal::HandleStartClicked()
{
	if (bOpen)
	{
		OnStart.Broadcast(SelectedWritten, SelectedVoice);
	}
}

void UVornicNewPortalDesktopLaunchLangModal::HandleCloseClicked()
{
	Close();
	OnCloseRequested.Broadcast();
}

void UVornicNewPortalDesktopLaunchLangModal::Open(const FVornicNewPortalItemData& Item, EVornicNewPortalItemAction Action,
	const FVornicNewPortalLaunchLanguages& InLanguages)
{
	PendingItem = Item;
	PendingAction = Action;
	Open(InLanguages);
}
