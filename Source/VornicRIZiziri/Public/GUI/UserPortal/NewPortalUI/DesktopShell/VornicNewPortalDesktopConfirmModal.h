// The portal's confirmation dialog: a title, a message and two buttons (confirm and an extra or
// cancel choice), or one button in its information form. A button takes its action out, closes the
// dialog (which raises its closing event) and then runs the action; the close button only closes.
#pragma once

#include "CoreMinimal.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalWidget.h"
#include "Templates/Function.h"
#include "VornicNewPortalDesktopConfirmModal.generated.h"

class UButton;
class UCheckBox;
class UTextBlock;

UENUM()
enum class EVornicNewPortalConfirmTone : uint8
{
	Danger = 0,
	Accent = 1,
	Success = 2,
};

DECLARE_MULTICAST_DELEGATE(FVornicConfirmModalClosed);

UCLASS()
class VORNICRIZIZIRI_API UVornicNewPortalDesktopConfirmModal : public UVornicNewPortalWidget
{
	GENERATED_BODY()

public:
	// Fills and shows the dialog. An empty CancelLabel hides the second button.
	void Open(const FString& Title, const FString& Message, const FString& ConfirmLabel, TFunction<void()> OnConfirm, const FName& Icon,
		EVornicNewPortalConfirmTone Tone, const FString& CancelLabel, TFunction<void()> OnCancel);
	// The one-button form: the button runs Action.
	void OpenInfo(const FString& Title, const FString& Message, const FString& ButtonLabel, const FName& Icon,
		EVornicNewPortalConfirmTone Tone, TFunction<void()> Action);
	// Drops the actions without running them, collapses the dialog, reports the "don't show again"
	// box to its function, and raises OnClosed unless the dialog was closed already.
	void Close();
	bool IsOpen() const { return bOpen; }
	// Adds the "don't show again" box; OnChanged hears its state when the dialog closes.
	void EnableDontShowAgain(TFunction<void(bool)> OnChanged);
	void SetBackdropVisible(bool bVisible);
	void SetShowCloseButton(bool bShow);
	bool IsBackdropVisible() const { return bBackdropVisible; }
	bool IsCloseButtonShown() const { return bShowCloseButton; }
	bool IsDontShowAgainOffered() const { return static_cast<bool>(DontShowAgainChanged); }
	// The badge's glyph ("triangle-alert", "check", ...), the tone's default for None.
	FName GetIcon() const { return Icon; }
	// Ticks the "don't show again" box.
	void SetDontShowAgainChecked(bool bChecked);

	FString GetTitleText() const;
	FString GetMessageText() const;
	FString GetConfirmLabel() const;
	FString GetCancelLabel() const;
	UButton* GetConfirmButton() const { return ConfirmButton; }
	UButton* GetCancelButton() const { return CancelButton; }
	UButton* GetCloseButton() const { return CloseButton; }
	EVornicNewPortalConfirmTone GetTone() const { return Tone; }

	FVornicConfirmModalClosed OnClosed;

protected:
	void BuildLayout() override;

private:
	UFUNCTION()
	void HandleConfirmClicked();
	UFUNCTION()
	void HandleCancelClicked();
	UFUNCTION()
	void HandleCloseClicked();
	void Fill(const FString& Title, const FString& Message, const FString& ConfirmLabel, const FName& InIcon, EVornicNewPortalConfirmTone InTone,
		const FString& CancelLabel);

	UPROPERTY()
	UTextBlock* TitleText = nullptr;
	UPROPERTY()
	UTextBlock* MessageText = nullptr;
	UPROPERTY()
	UButton* ConfirmButton = nullptr;
	UPROPERTY()
	UTextBlock* ConfirmText = nullptr;
	UPROPERTY()
	UButton* CancelButton = nullptr;
	UPROPERTY()
	UTextBlock* CancelText = nullptr;
	UPROPERTY()
	UButton* CloseButton = nullptr;
	UPROPERTY()
	UTextBlock* CloseText = nullptr;
	UPROPERTY()
	UTextBlock* IconText = nullptr;
	UPROPERTY()
	UCheckBox* DontShowAgainBox = nullptr;

	TFunction<void()> ConfirmAction;
	TFunction<void()> CancelAction;
	TFunction<void(bool)> DontShowAgainChanged;
	EVornicNewPortalConfirmTone Tone = EVornicNewPortalConfirmTone::Danger;
	FName Icon;
	bool bOpen = false;
	bool bBackdropVisible = true;
	bool bShowCloseButton = false;
};
