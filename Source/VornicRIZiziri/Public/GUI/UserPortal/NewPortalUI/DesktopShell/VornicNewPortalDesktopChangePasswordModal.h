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

class UVornicNewPortalIconButton;
class UVornicNewPortalInputCard;
class UVornicNewPortalTextButton;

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
	// The "x" in the card's top trailing corner and the "Save password" button.
	UPROPERTY(Transient)
	UVornicNewPortalIconButton* CornerCloseButton = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalTextButton* SaveButton = nullptr;
	UTextBlock* GetTitleBlock() const { return TitleText; }

protected:
	FString DialogTitle() const override;
	float DialogWidth() const override { return 460.f; }
	// The account dialogs' look: a lighter dimming, the plain surface, the heading centred in the
	// accent over the rows and the close button in the corner.
	float BackdropAlpha() const override { return 0.7f; }
	FLinearColor CardFill() const override;
	FMargin CardPadding() const override { return FMargin(0.f); }
	FMargin ContentPadding() const override { return FMargin(28.f, 0.f, 28.f, 24.f); }
	void BuildHeader(UVerticalBox* Column) override;
	void BuildContent() override;

private:
	UEditableTextBox* BuildPasswordRow(const FString& Label, const TCHAR* Name);
	void ShowError(const FString& Message);
};
