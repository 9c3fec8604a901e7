// The change-password dialog: current password, new password and its confirmation, checked here
// (all filled, confirmation exactly equal) and handed on through OnPasswordSubmitted. The passwords
// live only in the three masked boxes and the event's arguments.
#pragma once

#include "CoreMinimal.h"
// Complete types for the reflected widget fields.
#include "Components/EditableTextBox.h"
#include "Components/TextBlock.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopDialog.h"
#include "VornicNewPortalDesktopChangePasswordModal.generated.h"

class UVornicNewPortalInputCard;

DECLARE_MULTICAST_DELEGATE_TwoParams(FVornicPasswordSubmit, const FString&, const FString&);

UCLASS()
class VORNICRIZIZIRI_API UVornicNewPortalDesktopChangePasswordModal : public UVornicNewPortalDesktopDialog
{
	GENERATED_BODY()

public:
	// Empties the three boxes, hides the error line and shows the dialog.
	void Open();
	// Raises OnPasswordSubmitted and closes, or shows why not. Enter in a box never submits.
	void Submit();

	// (current password, new password)
	FVornicPasswordSubmit OnPasswordSubmitted;

	UPROPERTY(Transient)
	UEditableTextBox* CurrentInput = nullptr;
	UPROPERTY(Transient)
	UEditableTextBox* NewInput = nullptr;
	UPROPERTY(Transient)
	UEditableTextBox* ConfirmInput = nullptr;
	UPROPERTY(Transient)
	UTextBlock* ErrorText = nullptr;
	// The three entry cards (current, new, confirmation), each with its own eye.
	UPROPERTY(Transient)
	TArray<UVornicNewPortalInputCard*> Cards;

protected:
	FString DialogTitle() const override;
	float DialogWidth() const override { return 460.f; }
	void BuildContent() override;

private:
	UEditableTextBox* BuildPasswordRow(const FString& Label, const TCHAR* Name);
	void ShowError(const FString& Message);
};
