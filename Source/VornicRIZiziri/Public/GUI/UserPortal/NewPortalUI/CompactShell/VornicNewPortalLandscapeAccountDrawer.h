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
	class UButton* AvatarButton = nullptr;
	UPROPERTY(Transient)
	class UButton* EditProfileButton = nullptr;
	UPROPERTY(Transient)
	class UButton* SettingsButton = nullptr;
	UPROPERTY(Transient)
	class UButton* LogOutButton = nullptr;

protected:
	void BuildLayout() override;
	FReply NativeOnMouseButtonDown(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent) override;

private:
	class UButton* MakeIconButton(const TCHAR* Name, const FName& Glyph, float Size, float GlyphSize, const FLinearColor& Color, const FString& Tooltip,
		FSimpleMulticastDelegate& Event);
};
