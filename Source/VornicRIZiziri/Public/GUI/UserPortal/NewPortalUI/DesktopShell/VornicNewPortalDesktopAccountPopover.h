// The account popover under the top bar's account chip: who is signed in (photo or initial, name and
// organisation) with buttons for the avatar page, the profile page and logging out. It only raises
// an event per button; the root closes it and acts. A press outside the card closes it, and no press
// reaches the portal under it.
#pragma once

#include "CoreMinimal.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalWidget.h"
#include "VornicNewPortalDesktopAccountPopover.generated.h"

class UBorder;
class UImage;
class UTextBlock;
class UTexture2D;
class UVornicNewPortalIconButton;
class UVornicNewPortalTextButton;

UCLASS()
class VORNICRIZIZIRI_API UVornicNewPortalDesktopAccountPopover : public UVornicNewPortalWidget
{
	GENERATED_BODY()

public:
	FSimpleMulticastDelegate OnEditProfileClicked;
	FSimpleMulticastDelegate OnAvatarClicked;
	FSimpleMulticastDelegate OnLogOutClicked;

	FString AccountName = TEXT("User");
	// The current organisation's name, or the localised "Personal".
	FString AccountOrg;

	void SetAccount(const FString& Name, const FString& Org);
	// Writes the name, the organisation and the initial into their texts (those already built).
	void ApplyAccount();
	// The photo in the round avatar, or the initial without one.
	void SetUserPhoto(UTexture2D* Photo);
	void Toggle();
	void Close();
	bool IsOpen() const { return GetVisibility() != ESlateVisibility::Collapsed && GetVisibility() != ESlateVisibility::Hidden; }

	UPROPERTY(Transient)
	UBorder* PanelFrame = nullptr;
	UPROPERTY(Transient)
	UTextBlock* NameText = nullptr;
	UPROPERTY(Transient)
	UTextBlock* PlanText = nullptr;
	UPROPERTY(Transient)
	UTextBlock* AvatarInitialText = nullptr;
	UPROPERTY(Transient)
	UImage* AvatarImage = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalIconButton* AvatarButton = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalIconButton* EditProfileButton = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalTextButton* LogOutButton = nullptr;

protected:
	void BuildLayout() override;
	FReply NativeOnMouseButtonDown(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent) override;

private:
	UVornicNewPortalIconButton* NewHeaderButton(const TCHAR* Name, const FName& Glyph, const FString& Tooltip, FSimpleMulticastDelegate& Event);
};
