// The dialog that asks, before a scene starts, for its written language and its voice-command
// language. Each choice steps through its list; Start reports both display names.
#pragma once

#include "CoreMinimal.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalWidget.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalTypes.h"
#include "VornicNewPortalDesktopLaunchLangModal.generated.h"

class UButton;
class UTextBlock;

// The display names the dialog offers.
struct FVornicNewPortalLaunchLanguages
{
	TArray<FString> WrittenLanguages;
	TArray<FString> VoiceLanguages;
	// Voice languages whose recognition model is on the device.
	TArray<FString> DownloadedVoiceLanguages;
	// The locale tags of the written and voice languages, in the order of their labels.
	TArray<FString> WrittenTags;
	TArray<FString> VoiceTags;
};

// Written and voice display names chosen (empty for a list that offered none).
DECLARE_MULTICAST_DELEGATE_TwoParams(FVornicLaunchLangStart, const FString&, const FString&);
DECLARE_MULTICAST_DELEGATE(FVornicLaunchLangClosed);
// A named request of the dialog ("Launch.DownloadVoice" with "<item id>|<voice name>").
DECLARE_MULTICAST_DELEGATE_TwoParams(FVornicLaunchLangNamedEvent, FName, const FString&);

UCLASS()
class VORNICRIZIZIRI_API UVornicNewPortalDesktopLaunchLangModal : public UVornicNewPortalWidget
{
	GENERATED_BODY()

public:
	// Shows the lists; the first written language is chosen, and the first voice language when its
	// model is on the device.
	void Open(const FVornicNewPortalLaunchLanguages& InLanguages);
	// The same for a library item and the launch it asked for (kept for the start event).
	void Open(const FVornicNewPortalItemData& Item, EVornicNewPortalItemAction Action, const FVornicNewPortalLaunchLanguages& InLanguages);
	const FVornicNewPortalItemData& GetPendingItem() const { return PendingItem; }
	EVornicNewPortalItemAction GetPendingAction() const { return PendingAction; }
	void Close();
	bool IsOpen() const { return bOpen; }

	// Choosing by display name (a name not offered is ignored).
	void SelectWritten(const FString& Name);
	void SelectVoice(const FString& Name);
	const FString& GetSelectedWritten() const { return SelectedWritten; }
	const FString& GetSelectedVoice() const { return SelectedVoice; }
	const FVornicNewPortalLaunchLanguages& GetLanguages() const { return Languages; }
	UButton* GetWrittenButton() const { return WrittenButton; }
	UButton* GetVoiceButton() const { return VoiceButton; }
	UButton* GetStartButton() const { return StartButton; }
	UButton* GetCloseButton() const { return CloseButton; }
	UButton* GetDownloadButton() const { return DownloadButton; }

	// The download row of a voice language: a fraction from 0 to 1 (1: the model is on the device).
	void SetVoiceDownloadProgress(const FString& VoiceName, float Fraction);
	void ClearVoiceDownload(const FString& VoiceName);
	// The row's fraction, -1 without a row.
	float GetVoiceDownloadProgress(const FString& VoiceName) const;

	FVornicLaunchLangStart OnStart;
	FVornicLaunchLangClosed OnCloseRequested;
	FVornicLaunchLangNamedEvent OnNamedEvent;

protected:
	void BuildLayout() override;

private:
	void Refresh();
	static FString NextOf(const TArray<FString>& List, const FString& Current);
	UFUNCTION()
	void HandleWrittenClicked();
	UFUNCTION()
	void HandleVoiceClicked();
	UFUNCTION()
	void HandleStartClicked();
	UFUNCTION()
	void HandleCloseClicked();
	UFUNCTION()
	void HandleDownloadClicked();

	UPROPERTY()
	UButton* WrittenButton = nullptr;
	UPROPERTY()
	UTextBlock* WrittenText = nullptr;
	UPROPERTY()
	UButton* VoiceButton = nullptr;
	UPROPERTY()
	UTextBlock* VoiceText = nullptr;
	UPROPERTY()
	UButton* StartButton = nullptr;
	UPROPERTY()
	UTextBlock* StartText = nullptr;
	UPROPERTY()
	UButton* CloseButton = nullptr;
	UPROPERTY()
	UTextBlock* CloseText = nullptr;
	UPROPERTY()
	UButton* DownloadButton = nullptr;
	UPROPERTY()
	UTextBlock* DownloadText = nullptr;
	TMap<FString, float> VoiceDownloads;

	FVornicNewPortalLaunchLanguages Languages;
	FString SelectedWritten;
	FString SelectedVoice;
	bool bOpen = false;
	FVornicNewPortalItemData PendingItem;
	EVornicNewPortalItemAction PendingAction = EVornicNewPortalItemAction::LaunchDesktop;
};
