// The account popover under the top bar's account chip: the account's name and organisation, and the edit-profile, avatar, settings and log-out actions.
#pragma once

#include "CoreMinimal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopDialog.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalTypes.h"
#include "Templates/Function.h"
#include "VornicNewPortalDesktopAccountPopover.generated.h"

class UButton;
class UTextBlock;
class UTexture2D;
class UVerticalBox;

UCLASS()
class VORNICRIZIZIRI_API UVornicNewPortalDesktopAccountPopover : public UVornicNewPortalDesktopDialog
{
	GENERATED_BODY()

public:
	FVornicDialogEvent OnEditProfileClicked;
	FVornicDialogEvent OnAvatarClicked;
	FVornicDialogEvent OnSettingsClicked;
	FVornicDialogEvent OnLogOutClicked;
	void SetAccount(const FString& Name, const FString& Org);
	FString AccountName = TEXT("User");
	FString AccountOrg;

protected:
	FString DialogTitle() const override;
	float DialogWidth() const override { return 300.f; }
	bool IsPopover() const override { return true; }
	void BuildContent() override;

private:
	void Bind(UButton* Button, FVornicDialogEvent& Event);
	UPROPERTY(Transient)
	UTextBlock* NameText = nullptr;
	UPROPERTY(Transient)
	UTextBlock* OrgText = nullptr;
};
