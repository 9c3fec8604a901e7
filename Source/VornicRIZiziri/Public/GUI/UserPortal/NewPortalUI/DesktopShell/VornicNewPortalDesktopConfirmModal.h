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

class UBorder;
class UTextBlock;
class UVornicNewPortalGlyphIcon;
class UVornicNewPortalTextButton;
enum class EVornicNewPortalTextButtonVariant : uint8;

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
	// Fills and shows the dialog with its cancel button (an empty CancelLabel shows "Cancel").
	void Open(const FString& Title, const FString& Message, const FString& ConfirmLabel, TFunction<void()> OnConfirm, const FName& Icon,
		EVornicNewPortalConfirmTone Tone, const FString& CancelLabel, TFunction<void()> OnCancel);
	// The one-button form: the button runs Action.
	void OpenInfo(const FString& Title, const FString& Message, const FString& ButtonLabel, const FName& Icon,
		EVornicNewPortalConfirmTone Tone, TFunction<void()> Action);
	// Drops the actions without running them, collapses the dialog, reports the "don't show again"
	// box to its function, and raises OnClosed unless the dialog was closed already.
	void Close();
	bool IsOpen() const { return bOpen; }
	// Shows the "don't show again" row for this opening; Callback hears its state when the dialog
	// closes (call it after Open or OpenInfo, which clear it).
	void EnableDontShowAgain(TFunction<void(bool)> Callback);
	void SetBackdropVisible(bool bVisible);
	void SetShowCloseButton(bool bShow);
	bool IsBackdropVisible() const { return bBackdropVisible; }
	bool IsCloseButtonShown() const { return bShowCloseButton; }
	bool IsDontShowAgainOffered() const { return static_cast<bool>(DontShowAgainCallback); }
	bool IsDontShowChecked() const { return bDontShowChecked; }
	// The badge's glyph ("triangle-alert", "check", ...), the tone's default for None.
	FName GetIcon() const { return Icon; }
	// Ticks or clears the "don't show again" box.
	void SetDontShowAgainChecked(bool bChecked);
	// Redraws the checkbox from its state.
	void RefreshDontShowCheckbox();
	// Presses the primary confirm button when it is shown (Primary and Success tones).
	bool ActivateDefaultButton();
	// Takes keyboard focus on the next frame, while shown in the viewport.
	void RequestKeyboardFocus();

	FString GetTitleText() const;
	FString GetMessageText() const;
	FString GetConfirmLabel() const;
	FString GetCancelLabel() const;
	// The confirm button the tone shows (the danger look for Danger, the primary look otherwise).
	UVornicNewPortalTextButton* GetConfirmButton() const { return Tone == EVornicNewPortalConfirmTone::Danger ? ConfirmDangerButton : ConfirmPrimaryButton; }
	UVornicNewPortalTextButton* GetConfirmDangerButton() const { return ConfirmDangerButton; }
	UVornicNewPortalTextButton* GetConfirmPrimaryButton() const { return ConfirmPrimaryButton; }
	UVornicNewPortalTextButton* GetCancelButton() const { return CancelButton; }
	UVornicNewPortalTextButton* GetExtraActionButton() const { return ExtraActionButton; }
	UVornicNewPortalTextButton* GetCloseButton() const { return CloseXButton; }
	UWidget* GetDontShowRow() const { return DontShowRow; }
	UBorder* GetDontShowBox() const { return DontShowBox; }
	UVornicNewPortalGlyphIcon* GetDontShowCheck() const { return DontShowCheck; }
	EVornicNewPortalConfirmTone GetTone() const { return Tone; }

	FVornicConfirmModalClosed OnClosed;

protected:
	void BuildLayout() override;
	FReply NativeOnKeyDown(const FGeometry& InGeometry, const FKeyEvent& InKeyEvent) override;
	FReply NativeOnMouseButtonDown(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent) override;

private:
	void HandleConfirmClicked();
	void HandleCancelClicked();
	void HandleExtraClicked();
	void HandleDontShowClicked();
	// The opening steps Open and OpenInfo share.
	void Fill(const FString& Title, const FString& Message, const FString& ConfirmLabel, const FName& InIcon, EVornicNewPortalConfirmTone InTone,
		const FString& CancelLabel);
	// One of the dialog's text buttons, configured (the look is read when it is built).
	UVornicNewPortalTextButton* NewButton(const TCHAR* Name, const FString& Label, EVornicNewPortalTextButtonVariant Variant);

	UPROPERTY(Transient)
	UBorder* BackdropBorder = nullptr;
	UPROPERTY(Transient)
	UBorder* DialogFrame = nullptr;
	UPROPERTY(Transient)
	UBorder* BadgeBorder = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalGlyphIcon* BadgeIconWidget = nullptr;
	UPROPERTY(Transient)
	UTextBlock* TitleText = nullptr;
	UPROPERTY(Transient)
	UTextBlock* MessageText = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalTextButton* CloseXButton = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalTextButton* CancelButton = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalTextButton* ConfirmDangerButton = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalTextButton* ConfirmPrimaryButton = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalTextButton* ExtraActionButton = nullptr;
	UPROPERTY(Transient)
	UWidget* DontShowRow = nullptr;
	UPROPERTY(Transient)
	UBorder* DontShowBox = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalGlyphIcon* DontShowCheck = nullptr;

	TFunction<void()> ConfirmAction;
	TFunction<void()> CancelAction;
	TFunction<void()> ExtraAction;
	TFunction<void(bool)> DontShowAgainCallback;
	bool bDontShowChecked = false;
	bool bShowCloseButton = true;
	bool bBackdropVisible = true;
	EVornicNewPortalConfirmTone Tone = EVornicNewPortalConfirmTone::Danger;
	FName Icon;
	bool bOpen = false;
	FTimerHandle FocusTimer;
};
