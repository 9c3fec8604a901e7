// The dialog that asks, before a package starts, for its written language and its voice-command
// language: a search field, a column of written languages and a column of voice languages. A voice
// language needs its recognition model on the device before it can be chosen; its row offers the
// download and shows the download's progress, keyed by "<item guid>|<language>".
#pragma once

#include "CoreMinimal.h"
#include "Engine/TimerHandle.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalWidget.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalTypes.h"
#include "VornicNewPortalDesktopLaunchLangModal.generated.h"

class UBorder;
class UButton;
class UEditableTextBox;
class USizeBox;
class UTextBlock;
class UVerticalBox;
class UVornicNewPortalTextButton;

// The languages a package offers, by display name; the locales run parallel to the names and may
// be shorter (later rows get no flag and keep the body font).
struct FVornicNewPortalLaunchLanguages
{
	TArray<FString> WrittenLanguages;
	TArray<FString> VoiceLanguages;
	// Voice languages whose recognition model is on the device, named as in VoiceLanguages.
	TArray<FString> DownloadedVoiceLanguages;
	TArray<FString> WrittenLocales;
	TArray<FString> VoiceLocales;
};

// A portal event of the dialog ("Launch.DownloadVoice", "Launch.VoiceDownloaded") with a download key.
DECLARE_MULTICAST_DELEGATE_TwoParams(FVornicLaunchLangEvent, FName, const FString&);
DECLARE_MULTICAST_DELEGATE(FVornicLaunchLangCancelled);

UCLASS()
class VORNICRIZIZIRI_API UVornicNewPortalDesktopLaunchLangModal : public UVornicNewPortalWidget
{
	GENERATED_BODY()

public:
	// Start accepted: the item, the action, the chosen written and voice names (empty for an empty list).
	FOnVornicNewPortalItemLaunchLanguages OnLanguagesConfirmed;
	FVornicLaunchLangEvent OnLaunchEvent;
	// Dismissed by the close button, Cancel or a press outside the dialog.
	FVornicLaunchLangCancelled OnCancelled;
	// Downloads advance by themselves (the preview's demo data).
	bool bSimulateDownloads = false;

	void Open(const FVornicNewPortalItemData& InItem, EVornicNewPortalItemAction InAction, const FVornicNewPortalLaunchLanguages& InLanguages);
	void Close();
	bool IsOpen() const { return GetVisibility() != ESlateVisibility::Collapsed && IsLayoutBuilt(); }

	// Progress of the current item's download of a voice language: 1 or more completes it. Only a
	// download that was started and not cleared takes reports.
	void SetVoiceDownloadProgress(const FString& Language, float Progress);
	void ClearVoiceDownload(const FString& Language);
	// The same for the download a key names (item and language), whichever item the dialog shows now:
	// a download keeps reporting to the item that started it.
	void SetKeyedVoiceDownloadProgress(const FString& Key, float Progress);
	void ClearKeyedVoiceDownload(const FString& Key);
	bool IsVoiceDownloaded(const FString& Language) const;
	void StartVoiceDownload(const FString& Language);
	// The running download's progress, 1 when the model is on the device, -1 otherwise.
	float GetVoiceDownloadProgress(const FString& Language) const;
	// The key of the current item's download of a language.
	FString DownloadKey(const FString& Language) const;
	// The text a progress row shows for a fraction ("13%" for 0.125).
	static FString PercentText(float Progress);

	UFUNCTION()
	void HandleSearchChanged(const FText& Text);
	void HandleStartClicked();
	void HandleCancelClicked();

	// The rows shown now, by name, and a click on one (what its button does).
	TArray<FString> GetWrittenRowNames() const;
	TArray<FString> GetVoiceRowNames() const;
	bool ClickWrittenRow(const FString& Name);
	bool ClickVoiceRow(const FString& Name);
	// The Download button and the percentage text of a shown voice row (null when it has none).
	UVornicNewPortalTextButton* GetVoiceDownloadButton(const FString& Name) const;
	FString GetVoiceProgressText(const FString& Name) const;
	float GetVoiceProgressFillWidth(const FString& Name) const;

	const FVornicNewPortalItemData& GetPendingItem() const { return Item; }
	EVornicNewPortalItemAction GetPendingAction() const { return Action; }
	const FVornicNewPortalLaunchLanguages& GetLanguages() const { return Languages; }
	const FString& GetSelectedWritten() const { return SelectedWritten; }
	const FString& GetSelectedVoice() const { return SelectedVoice; }
	FString GetSubtitle() const;
	UVornicNewPortalTextButton* GetStartButton() const { return StartButton; }
	UVornicNewPortalTextButton* GetCancelButton() const { return CancelButton; }

	UPROPERTY(Transient)
	UBorder* DialogFrame = nullptr;
	UPROPERTY(Transient)
	USizeBox* DialogSizeBox = nullptr;
	UPROPERTY(Transient)
	UTextBlock* SubtitleText = nullptr;
	UPROPERTY(Transient)
	UEditableTextBox* SearchInput = nullptr;
	UPROPERTY(Transient)
	UWidget* WrittenColumn = nullptr;
	UPROPERTY(Transient)
	UWidget* VoiceColumn = nullptr;
	UPROPERTY(Transient)
	UWidget* ColumnSeparator = nullptr;
	UPROPERTY(Transient)
	UVerticalBox* WrittenRowsBox = nullptr;
	UPROPERTY(Transient)
	UVerticalBox* VoiceRowsBox = nullptr;

protected:
	void BuildLayout() override;
	void NativeTick(const FGeometry& MyGeometry, float InDeltaTime) override;
	FReply NativeOnMouseButtonDown(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent) override;

private:
	UWidget* BuildColumn(const FString& Title, const FName& Glyph, UVerticalBox*& OutRows);
	UWidget* WrapRow(UWidget* Content, bool bSelected, bool bClickable, TFunction<void()> OnClick, UVornicNewPortalTextButton*& OutButton);
	UWidget* MakeNameText(const FString& Name, const TArray<FString>& Locales, int32 Index, const FLinearColor& Color);
	// Under a left-to-right interface a name lines up on the left whatever its script; under a
	// right-to-left one its justification is left alone.
	static void PinLanguageNameToFlow(UTextBlock* Text);
	void AddFlag(class UHorizontalBox* Row, const TArray<FString>& Locales, int32 Index, float Alpha);
	bool PassesSearch(const FString& Name) const;
	void ApplyColumnVisibility();
	void RebuildWrittenRows();
	void RebuildVoiceRows();
	void TickSimulatedDownloads();
	void Dismiss();

	struct FShownRow
	{
		FString Name;
		TWeakObjectPtr<UVornicNewPortalTextButton> Button;
		TWeakObjectPtr<UVornicNewPortalTextButton> DownloadButton;
	};
	// The string sets and maps already compare and hash without regard to case: a key keeps the
	// letters it was made with, so a report names the language as its row shows it.
	static FString KeyOf(const FString& Key) { return Key; }

	FVornicNewPortalItemData Item;
	EVornicNewPortalItemAction Action = EVornicNewPortalItemAction::LaunchPrimary;
	FVornicNewPortalLaunchLanguages Languages;
	TSet<FString> DownloadedVoiceKeys;
	TMap<FString, float> VoiceProgress;
	TMap<FString, TWeakObjectPtr<USizeBox>> ProgressFills;
	TMap<FString, TWeakObjectPtr<UTextBlock>> ProgressLabels;
	FString SelectedWritten;
	FString SelectedVoice;
	FString SearchText;
	FTimerHandle SimulatedDownloadTimer;
	TArray<FShownRow> WrittenRows;
	TArray<FShownRow> VoiceRows;
	UPROPERTY(Transient)
	UVornicNewPortalTextButton* StartButton = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalTextButton* CancelButton = nullptr;
};
