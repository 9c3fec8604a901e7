// The portal's confirmation dialog: a title, a message and two buttons (confirm and an extra or
// cancel choice); either runs its action and closes the dialog, which then raises its closing event.
#pragma once

#include "CoreMinimal.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalWidget.h"
#include "Templates/Function.h"
#include "VornicNewPortalDesktopConfirmModal.generated.h"

class UButton;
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
	// Hides the dialog, then raises OnClosed.
	void Close();
	bool IsOpen() const { return bOpen; }

	FString GetTitleText() const;
	FString GetMessageText() const;
	FString GetConfirmLabel() const;
	FString GetCancelLabel() const;
	UButton* GetConfirmButton() const { return ConfirmButton; }
	UButton* GetCancelButton() const { return CancelButton; }
	EVornicNewPortalConfirmTone GetTone() const { return Tone; }

	FVornicConfirmModalClosed OnClosed;

protected:
	void BuildLayout() override;

private:
	UFUNCTION()
	void HandleConfirmClicked();
	UFUNCTION()
	void HandleCancelClicked();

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

	TFunction<void()> ConfirmAction;
	TFunction<void()> CancelAction;
	EVornicNewPortalConfirmTone Tone = EVornicNewPortalConfirmTone::Danger;
	bool bOpen = false;
};
