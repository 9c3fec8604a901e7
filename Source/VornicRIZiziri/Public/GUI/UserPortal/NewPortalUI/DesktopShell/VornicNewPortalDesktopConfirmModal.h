// The portal's confirmation dialog: a dimmed backdrop with a card holding a tinted badge, a title, a
// message, an optional "don't show again" box and the buttons (cancel and confirm, or one button in
// its information form). A button takes its action out, closes the dialog (which raises its closing
// event) and then runs the action; the close button, a press outside the card only close. Enter
// confirms a Primary or Success dialog, never a Danger one.
#pragma once

#include "CoreMinimal.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalWidget.h"
#include "Engine/TimerHandle.h"
#include "Templates/Function.h"
#include "VornicNewPortalDesktopConfirmModal.generated.h"

class UButton;
class UCheckBox;
class UTextBlock;

UENUM()
enum class EVornicNewPortalConfirmTone : uint8
{
	Danger = 0,
	Primary = 1,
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
	// Presses the primary confirm button when it is shown (Primary and Success tones).
	bool ActivateDefaultButton();
	// Takes keyboard focus on the next frame, while shown in the viewport.
	void RequestKeyboardFocus();

	FString GetTitleText() const;
	FString GetMessageText() const;
	FString GetConfirmLabel() const;
	FString GetCancelLabel() const;
	// The confirm button the tone shows (the danger look for Danger, the primary look otherwise).
	UButton* GetConfirmButton() const { return Tone == EVornicNewPortalConfirmTone::Danger ? ConfirmDangerButton : ConfirmPrimaryButton; }
	UButton* GetConfirmDangerButton() const { return ConfirmDangerButton; }
	UButton* GetConfirmPrimaryButton() const { return ConfirmPrimaryButton; }
	UButton* GetCancelButton() const { return CancelButton; }
	UButton* GetCloseButton() const { return CloseButton; }
	EVornicNewPortalConfirmTone GetTone() const { return Tone; }

	FVornicConfirmModalClosed OnClosed;

protected:
	void BuildLayout() override;
	FReply NativeOnKeyDown(const FGeometry& InGeometry, const FKeyEvent& InKeyEvent) override;
	FReply NativeOnMouseButtonDown(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent) override;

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
	class UBorder* BackdropBorder = nullptr;
	UPROPERTY()
	class UBorder* DialogFrame = nullptr;
	UPROPERTY()
	class UBorder* BadgeBorder = nullptr;
	UPROPERTY()
	UButton* ConfirmDangerButton = nullptr;
	UPROPERTY()
	UTextBlock* ConfirmDangerText = nullptr;
	UPROPERTY()
	UButton* ConfirmPrimaryButton = nullptr;
	UPROPERTY()
	UTextBlock* ConfirmPrimaryText = nullptr;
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
	bool bShowCloseButton = true;
	FTimerHandle FocusTimer;
};
