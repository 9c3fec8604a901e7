// The compact shell's account panel: over a dimmed shell, along the right edge, the user's avatar,
// name and organisation, and buttons for the avatar, the profile, the settings and logging out.
// Every button closes the drawer and then raises its event; a press outside the panel closes it.
#pragma once

#include "CoreMinimal.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalWidget.h"
#include "VornicNewPortalLandscapeAccountDrawer.generated.h"

class UBorder;
class UImage;
class UTextBlock;
class UTexture2D;
class UVornicNewPortalIconButton;
class UVornicNewPortalTextButton;

UCLASS()
class VORNICRIZIZIRI_API UVornicNewPortalLandscapeAccountDrawer : public UVornicNewPortalWidget
{
	GENERATED_BODY()

public:
	void SetAccount(const FString& Name, const FString& OrgLine);
	void ApplyAccount();
	void SetUserPhoto(UTexture2D* Photo);
	void Close() { SetVisibility(ESlateVisibility::Collapsed); }
	// The upper-case first character of a name, empty for an empty name.
	static FString InitialOf(const FString& Name);

	FSimpleMulticastDelegate OnEditProfileClicked;
	FSimpleMulticastDelegate OnAvatarClicked;
	FSimpleMulticastDelegate OnSettingsClicked;
	FSimpleMulticastDelegate OnLogOutClicked;

	FString DisplayName = TEXT("User");
	FString OrganizationLine;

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
	UVornicNewPortalTextButton* SettingsButton = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalTextButton* LogOutButton = nullptr;

protected:
	void BuildLayout() override;
	FReply NativeOnMouseButtonDown(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent) override;

private:
	// A header button: the toolkit's outlined icon button, 36 square.
	UVornicNewPortalIconButton* MakeHeaderButton(const TCHAR* Name, const FName& Glyph, const FString& Tooltip, FSimpleMulticastDelegate& Event);
	// An action button: the toolkit's outlined text button with only its glyph.
	UVornicNewPortalTextButton* MakeActionButton(const TCHAR* Name, const FName& Glyph, const FString& Tooltip, FSimpleMulticastDelegate& Event);
	// The drawer closes, then the event is raised.
	void CloseAndRaise(FSimpleMulticastDelegate& Event);
};
