/*
 * Supplies the title, header and form of a change-password dialog on top of inherited dialog
 * behaviour. BuildContent creates three password rows, a hidden error line and a save button; Open
 * blanks them for a new round. Submit checks the input locally, then broadcasts the current and
 * new password through OnPasswordSubmitted and closes. Whether the current password is right is
 * not decided here.
 */
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopChangePasswordModal.h"

#include "Components/Overlay.h"
#include "Components/SizeBox.h"
#include "Components/VerticalBox.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalIconButton.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalInputCard.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLoc.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalTextButton.h"

FString UVornicNewPortalDesktopChangePasswordModal::DialogTitle() const
{
	return VornicNewPortalLoc(TEXT("ChangePasswordNP"), TEXT("Change password"));
}

FLinearColor UVornicNewPortalDesktopChangePasswordModal::CardFill() const
{
	return FVornicNewPortalStyle::Surface();
}

// Lays the title and the close button over each other in one overlay, so the title is centred on
// the full width and not on the space left of the button.
void UVornicNewPortalDesktopChangePasswordModal::BuildHeader(UVerticalBox* Column)
{
	UOverlay* Header = NewWidget<UOverlay>(nullptr);
	TitleText = NewHeading(DialogTitle(), 17.f, FVornicNewPortalStyle::Accent(), TEXT("PasswordTitle"));
	CornerCloseButton = CreateWidget<UVornicNewPortalIconButton>(this, UVornicNewPortalIconButton::StaticClass(), TEXT("PasswordClose"));
	if (!Header || !TitleText || !CornerCloseButton)
	{
		// Nothing has been added to the column yet, so on failure the dialog simply has no header.
		return;
	}
	TitleText->SetJustification(ETextJustify::Center);
	// The side padding of 48 exceeds the button's 32 plus its 12 margin, 44 in all, so a long
	// title does not run under the button.
	AddTo(Header, TitleText, HAlign_Center, VAlign_Top, FMargin(48.f, 24.f, 48.f, 18.f));
	CornerCloseButton->Configure(TEXT("x"), EVornicNewPortalIconButtonVariant::Ghost, 32.f, 15.f, VornicNewPortalLoc(TEXT("Close"), TEXT("Close")));
	CornerCloseButton->SetGlyphTint(FVornicNewPortalStyle::Accent(), true);
	CornerCloseButton->OnClicked.AddUObject(this, &UVornicNewPortalDesktopChangePasswordModal::Close);
	AddTo(Header, CornerCloseButton, HAlign_Right, VAlign_Top, FMargin(0.f, 12.f, 12.f, 0.f));
	AddTo(Column, Header, HAlign_Fill, VAlign_Top);
}

// Appends a masked input card to ContentBox and returns its text box, or null if the card could
// not be made. Rows appear in the order of the calls.
UEditableTextBox* UVornicNewPortalDesktopChangePasswordModal::BuildPasswordRow(const FString& Label, const TCHAR* Name)
{
	UVornicNewPortalInputCard* Card =
		CreateWidget<UVornicNewPortalInputCard>(this, UVornicNewPortalInputCard::StaticClass(), FName(*(FString(Name) + TEXT("Card"))));
	if (!Card)
	{
		return nullptr;
	}
	Card->Configure(TEXT("lock"), 16.f, Label, 52.f, true, FName(Name));
	// Has to come before Field is read at the end, so the card's contents are built by then.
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
		ErrorText->SetJustification(ETextJustify::Center);
		// Hidden until ShowError; Open hides it again, so an old message does not greet the next
		// user of the dialog.
		ErrorText->SetVisibility(ESlateVisibility::Collapsed);
	}
	USizeBox* SaveWidth = NewWidget<USizeBox>(nullptr);
	SaveButton = CreateWidget<UVornicNewPortalTextButton>(this, UVornicNewPortalTextButton::StaticClass(), TEXT("PasswordSave"));
	if (SaveWidth && SaveButton)
	{
		SaveButton->Configure(VornicNewPortalLoc(TEXT("SavePassword"), TEXT("Save password")), EVornicNewPortalTextButtonVariant::Primary, NAME_None, 17.f, 14,
			FMargin(0.f, 12.f), 0.f, HAlign_Center, NAME_None);
		SaveButton->OnClicked.AddUObject(this, &UVornicNewPortalDesktopChangePasswordModal::Submit);
		SaveWidth->SetWidthOverride(250.f);
		SaveWidth->SetContent(SaveButton);
		AddTo(ContentBox, SaveWidth, HAlign_Center, VAlign_Top, FMargin(0.f, 6.f, 0.f, 0.f));
	}
}

void UVornicNewPortalDesktopChangePasswordModal::Open()
{
	OpenDialog();
	// Closing leaves the typed text in the boxes, so it is wiped on each opening.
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

// Validates in two steps, and the first failure shows its message and returns with the dialog open
// and the input kept. Text is not trimmed, so a single space counts as filled in.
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
	// The confirmation is not sent, since it equals the new password by now. The strings are local
	// copies, so they do not depend on the boxes.
	OnPasswordSubmitted.Broadcast(Current, New);
	Close();
}
