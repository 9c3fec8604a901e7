// The organisation choice after sign-in: a chip with a drop-down of the personal account and the
// offered organisations, and Confirm. The choice leaves as the organisation's place in the offered
// list ("0", "1", ...) or "-1" for the personal account, never as a name: two organisations may
// share one, and an organisation may even be called "Personal Account".
#pragma once

#include "CoreMinimal.h"
#include "Components/Border.h"
#include "Components/Button.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalWidget.h"
#include "VornicNewPortalDesktopOrgSelectModal.generated.h"

DECLARE_MULTICAST_DELEGATE_OneParam(FVornicOrganizationChosen, const FString&);

UCLASS()
class VORNICRIZIZIRI_API UVornicNewPortalDesktopOrgSelectModal : public UVornicNewPortalWidget
{
	GENERATED_BODY()

public:
	static const TCHAR* const PersonalAccount;
	static const TCHAR* const PersonalChoice;

	void Open(const TArray<FString>& Names);
	bool IsOpen() const { return GetVisibility() == ESlateVisibility::Visible; }
	void RefreshChip();
	void RebuildMenu();
	// The localised "Personal Account" for that name (any letter case), else the name.
	static FString DisplayName(const FString& Name);
	// What the account shows for a choice: "Personal" for the personal account, else the organisation.
	FString ChoiceLabel(const FString& Choice) const;
	UFUNCTION()
	void HandleChipClicked();
	// Picks a drop-down row: -1 the personal account, else the organisation's index.
	void PickRow(int32 Index);
	void Confirm();
	// The close button and a press outside the card: the personal account.
	void Dismiss();
	// The entry shown in the chip (-1 the personal account).
	int32 GetSelectedIndex() const { return SelectedIndex; }
	FString GetSelectedName() const;

	FVornicOrganizationChosen OnOrganizationChosen;
	TArray<FString> Organizations;
	bool bMenuOpen = false;

	UPROPERTY(Transient)
	UBorder* DialogFrame = nullptr;
	UPROPERTY(Transient)
	UTextBlock* ChipText = nullptr;
	UPROPERTY(Transient)
	UWidget* MenuPanel = nullptr;
	UPROPERTY(Transient)
	UVerticalBox* MenuBox = nullptr;
	UPROPERTY(Transient)
	UButton* ChipButton = nullptr;
	UPROPERTY(Transient)
	UButton* ConfirmButton = nullptr;
	// The drop-down rows in order: the personal account first.
	UPROPERTY(Transient)
	TArray<UButton*> MenuRows;

protected:
	void BuildLayout() override;
	FReply NativeOnMouseButtonDown(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent) override;

private:
	void Choose(const FString& Choice);
	int32 SelectedIndex = -1;
	int32 Serial = 0;
};
