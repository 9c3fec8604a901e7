// The sign-in dialog: three e-mail pages (sign in, reset password, create account) and, where the
// shell asks for it, a pairing pane that shows a four-digit code. It validates nothing and calls no
// service: it raises "Auth.<Verb>" events whose payloads are e-mail addresses or flags, never a
// password; the sign-in controller reads the passwords through the getters.
#pragma once

#include "CoreMinimal.h"
#include "Components/Border.h"
#include "Components/Button.h"
#include "Components/EditableTextBox.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"
#include "Components/WidgetSwitcher.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalGlyphIcon.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalWidget.h"
#include "Templates/Function.h"
#include "Types/SlateEnums.h"
#include "VornicNewPortalDesktopAuthModal.generated.h"


DECLARE_MULTICAST_DELEGATE_TwoParams(FVornicAuthEvent, const FString&, const FString&);

UCLASS()
class VORNICRIZIZIRI_API UVornicNewPortalDesktopAuthModal : public UVornicNewPortalWidget
{
	GENERATED_BODY()

public:
	void Open();
	void Close();
	bool IsOpen() const { return GetVisibility() == ESlateVisibility::Visible; }
	// The message on the current page (an empty one clears that page's line).
	void SetError(const FString& Message);
	// The current page's error line.
	FString GetError() const;
	void SetPairingCode(const FString& Code);
	const FString& GetPairingCode() const { return PairingCode; }
	void ClearCredentialFields();
	// What the user typed, untrimmed; passwords never leave the modal through an event.
	FString GetSignInPassword() const;
	FString GetSignUpName() const;
	FString GetSignUpPassword() const;
	FString GetSignUpConfirmPassword() const;
	// 0 sign in, 1 reset password, 2 create account.
	void ShowPage(int32 Page);
	int32 GetPage() const;
	void ClearErrors();
	void SubmitSignIn();
	void SubmitReset();
	void SubmitSignUp();
	void ToggleKeepLoggedIn();
	void ToggleAgreeToTerms();
	// A rail tab: the pairing side or the e-mail side.
	void SelectRailTab(bool bPairingSide);
	// What each digit box shows until the service's number arrives.
	static const TCHAR* const PairingPlaceholder;
	void ShowPairingPlaceholder();
	UFUNCTION()
	void HandleSignInCommitted(const FText& Text, ETextCommit::Type CommitType);

	FVornicAuthEvent OnAuthEvent;
	// Preview data: the modal closes itself after a submit (the root sets it).
	bool bCloseOnSubmit = true;
	bool bKeepLoggedIn = false;
	bool bAgreedToTerms = false;
	// Set by the root before the tree is built; without it the rail and pairing pane are never made.
	bool bUsePairingLogin = false;
	bool bPairTabActive = true;
	FString PairingCode;

	UPROPERTY(Transient)
	UBorder* DialogFrame = nullptr;
	UPROPERTY(Transient)
	UWidgetSwitcher* ViewSwitcher = nullptr;
	UPROPERTY(Transient)
	UWidget* PairPane = nullptr;
	UPROPERTY(Transient)
	UWidget* EmailPane = nullptr;
	UPROPERTY(Transient)
	UVerticalBox* RailTabsBox = nullptr;
	UPROPERTY(Transient)
	TArray<UTextBlock*> PairDigitTexts;
	UPROPERTY(Transient)
	UEditableTextBox* SignInEmail = nullptr;
	UPROPERTY(Transient)
	UEditableTextBox* SignInPassword = nullptr;
	UPROPERTY(Transient)
	UEditableTextBox* ForgotEmail = nullptr;
	UPROPERTY(Transient)
	UEditableTextBox* SignUpName = nullptr;
	UPROPERTY(Transient)
	UEditableTextBox* SignUpEmail = nullptr;
	UPROPERTY(Transient)
	UEditableTextBox* SignUpPassword = nullptr;
	UPROPERTY(Transient)
	UEditableTextBox* SignUpConfirm = nullptr;
	UPROPERTY(Transient)
	UTextBlock* SignInError = nullptr;
	UPROPERTY(Transient)
	UTextBlock* ForgotError = nullptr;
	UPROPERTY(Transient)
	UTextBlock* SignUpError = nullptr;
	UPROPERTY(Transient)
	UBorder* KeepBox = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalGlyphIcon* KeepCheck = nullptr;
	UPROPERTY(Transient)
	UBorder* AgreeBox = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalGlyphIcon* AgreeCheck = nullptr;
	// The rail's tabs in order (pairing, sign in) and each password row's eye button.
	UPROPERTY(Transient)
	TArray<UButton*> RailTabs;
	UPROPERTY(Transient)
	TArray<UButton*> EyeButtons;

protected:
	void BuildLayout() override;
	FReply NativeOnMouseButtonDown(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent) override;

private:
	UWidget* BuildSignInPage();
	UWidget* BuildForgotPage();
	UWidget* BuildSignUpPage();
	UWidget* BuildPairingPane();
	void RebuildRailTabs();
	UWidget* BuildInputRow(const FName& Icon, const FString& Label, float Height, UEditableTextBox*& Field, bool bPassword, const TCHAR* Name);
	UWidget* BuildSubmitButton(const FString& Label, float Width, TFunction<void()> OnClick, const TCHAR* Name);
	UWidget* BuildGoldDivider();
	UWidget* BuildCheckBox(UBorder*& Box, UVornicNewPortalGlyphIcon*& Check);
	void RefreshCheckbox(UBorder* Box, UVornicNewPortalGlyphIcon* Check, bool bOn);
	UTextBlock* BuildErrorText(const TCHAR* Name);
	UButton* BuildLink(const FString& Label, const FLinearColor& Color, TFunction<void()> OnClick, const FName& Glyph = NAME_None);
	UTextBlock* CurrentErrorLine() const;
	void ShowPanes();

	int32 Serial = 0;
};
