#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopChangePasswordModal.h"

#include "Components/Button.h"
#include "Components/HorizontalBox.h"
#include "Components/VerticalBox.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalClickProxy.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalInputCard.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLoc.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"

FString UVornicNewPortalDesktopChangePasswordModal::DialogTitle() const
{
	return VornicNewPortalLoc(TEXT("ChangePasswordNP"), TEXT("Change password"));
}

UEditableTextBox* UVornicNewPortalDesktopChangePasswordModal::BuildPasswordRow(const FString& Label, const TCHAR* Name)
{
	UVornicNewPortalInputCard* Card =
		CreateWidget<UVornicNewPortalInputCard>(this, UVornicNewPortalInputCard::StaticClass(), FName(*(FString(Name) + TEXT("Card"))));
	if (!Card)
	{
		return nullptr;
	}
	Card->Configure(TEXT("lock"), 16.f, Label, 52.f, true, FName(Name));
	Card->EnsureLayoutBuilt();
	Cards.Add(Card);
	AddTo(ContentBox, Card, HAlign_Fill, VAlign_Top, FMargin(0.f, 0.f, 0.f, 10.f));
	return Card->Field;
}

void UVornicNewPortalDesktopChangePasswordModal::BuildContent()
{
	CurrentInput = BuildPasswordRow(VornicNewPortalLoc(TEXT("CurrentPasswordNP"), TEXT("Current password")), TEXT("PasswordCurrent"));
	NewInput = BuildPasswordRow(VornicNewPortalLoc(TEXT("NewPasswordNP"), TEXT("New password")), TEXT("PasswordNew"));
	ConfirmInput = BuildPasswordRow(VornicNewPortalLoc(TEXT("ConfirmNewPassword"), TEXT("Confirm new password")), TEXT("PasswordConfirm"));
	ErrorText = AddLine(FString(), 11.f, FVornicNewPortalStyle::Red(), TEXT("Bold"), TEXT("PasswordError"));
	if (ErrorText)
	{
		ErrorText->SetVisibility(ESlateVisibility::Collapsed);
	}
	if (UButton* Save = AddButton(TEXT("PasswordSave"), VornicNewPortalLoc(TEXT("SavePassword"), TEXT("Save password")), true))
	{
		UVornicNewPortalClickProxy::Bind(this, Save, [this]() { Submit(); });
	}
}

void UVornicNewPortalDesktopChangePasswordModal::Open()
{
	OpenDialog();
	for (UEditableTextBox* Field : {CurrentInput, NewInput, ConfirmInput})
	{
		if (Field)
		{
			Field->SetText(FText::GetEmpty());
		}
	}
	if (ErrorText)
	{
		ErrorText->SetVisibility(ESlateVisibility::Collapsed);
	}
}

void UVornicNewPortalDesktopChangePasswordModal::ShowError(const FString& Message)
{
	if (ErrorText)
	{
		ErrorText->SetText(FText::FromString(Message));
		ErrorText->SetVisibility(ESlateVisibility::HitTestInvisible);
	}
}

void UVornicNewPortalDesktopChangePasswordModal::Submit()
{
	auto Read = [](const UEditableTextBox* Field) { return Field ? Field->GetText().ToString() : FString(); };
	const FString Current = Read(CurrentInput);
	const FString New = Read(NewInput);
	const FString Confirm = Read(ConfirmInput);
	if (Current.IsEmpty() || New.IsEmpty() || Confirm.IsEmpty())
	{
		ShowError(VornicNewPortalLoc(TEXT("PleaseFillInAllThreeFields"), TEXT("Please fill in all three fields.")));
		return;
	}
	// Exactly equal: a confirmation that differs only in letter case is a different password.
	if (!New.Equals(Confirm, ESearchCase::CaseSensitive))
	{
		ShowError(VornicNewPortalLoc(TEXT("TheNewPasswordsDontMatch"), TEXT("The new passwords don't match.")));
		return;
	}
	OnPasswordSubmitted.Broadcast(Current, New);
	Close();
}
