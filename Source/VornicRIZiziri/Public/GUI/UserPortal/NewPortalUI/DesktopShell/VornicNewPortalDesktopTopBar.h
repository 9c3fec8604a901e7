// The desktop portal's top bar: logo, library and organisation tabs, the people, notifications,
// settings and help actions, the account chip or the sign-in button and the server badge.
#pragma once

#include "CoreMinimal.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalWindowChrome.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalTypes.h"
#include "VornicNewPortalDesktopTopBar.generated.h"

class UBorder;
class UButton;
class UHorizontalBox;
class UImage;
class UScrollBox;
class UTextBlock;
class UTexture2D;

DECLARE_MULTICAST_DELEGATE_OneParam(FVornicTopBarTabChanged, EVornicNewPortalTab);
DECLARE_MULTICAST_DELEGATE_OneParam(FVornicTopBarOrgTabChanged, const FString&);
DECLARE_MULTICAST_DELEGATE(FVornicTopBarAction);

UCLASS()
class VORNICRIZIZIRI_API UVornicNewPortalDesktopTopBar : public UVornicNewPortalWindowChromeBar
{
	GENERATED_BODY()

public:
	FVornicTopBarTabChanged OnTabChanged;
	FVornicTopBarOrgTabChanged OnOrgTabChanged;
	FVornicTopBarAction OnPeopleClicked;
	FVornicTopBarAction OnNotificationsClicked;
	FVornicTopBarAction OnSettingsClicked;
	FVornicTopBarAction OnHelpClicked;
	FVornicTopBarAction OnAccountClicked;
	FVornicTopBarAction OnSignInClicked;
	FVornicTopBarAction OnCloseClicked;

	void SetOrganizationTabs(const TArray<FVornicNewPortalOrgTab>& Tabs);
	void SetActiveTab(EVornicNewPortalTab Tab);
	void SetCourseMode(bool bEnabled);
	void SetSignedIn(bool bSignedIn);
	void SetAccount(const FString& Name, const FString& Org);
	void SetUserPhoto(UTexture2D* Texture);
	void SetLogo(UTexture2D* Texture);
	void SetServerName(const FString& Name);
	void SetHasUnreadNotifications(bool bUnread);
	void SetHasUnreadMessages(bool bUnread);

	bool IsSignedIn() const { return bSignedIn; }
	bool IsCourseMode() const { return bCourseMode; }
	EVornicNewPortalTab GetActiveTab() const { return ActiveTab; }
	const FString& GetAccountName() const { return AccountName; }
	const FString& GetAccountOrg() const { return AccountOrg; }
	const TArray<FVornicNewPortalOrgTab>& GetOrganizationTabs() const { return OrganizationTabs; }

	UPROPERTY(Transient)
	UHorizontalBox* TabsBox = nullptr;
	UPROPERTY(Transient)
	UScrollBox* TabsScroll = nullptr;
	TArray<UTextBlock*> TabLabels;
	TArray<UBorder*> TabUnderlines;
	UPROPERTY(Transient)
	UTextBlock* AccountNameText = nullptr;
	UPROPERTY(Transient)
	UTextBlock* AccountOrgText = nullptr;
	UPROPERTY(Transient)
	UTextBlock* AvatarInitialText = nullptr;
	UPROPERTY(Transient)
	UImage* AvatarImage = nullptr;
	UPROPERTY(Transient)
	UBorder* UnreadDot = nullptr;
	UPROPERTY(Transient)
	UBorder* PeopleUnreadDot = nullptr;
	UPROPERTY(Transient)
	UImage* LogoIcon = nullptr;
	UPROPERTY(Transient)
	UTexture2D* LogoTexture = nullptr;
	UPROPERTY(Transient)
	UBorder* ServerBadge = nullptr;
	UPROPERTY(Transient)
	UTextBlock* ServerBadgeText = nullptr;
	UPROPERTY(Transient)
	UWidget* AccountChipWidget = nullptr;
	UPROPERTY(Transient)
	UWidget* SignInButtonWidget = nullptr;
	UPROPERTY(Transient)
	UWidget* PeopleActionWidget = nullptr;
	UPROPERTY(Transient)
	UWidget* NotifActionWidget = nullptr;

	int32 ActiveTabIndex = 0;

protected:
	void BuildLayout() override;

private:
	// One entry of the tab strip: a library tab, or an organisation tab (by id).
	struct FTabEntry
	{
		FString Label;
		bool bOrg = false;
		EVornicNewPortalTab Tab = EVornicNewPortalTab::MyModels;
		FString OrgId;
	};
	void RebuildTabs();
	void RestyleTabs();
	void ApplySignedIn();
	void ApplyAccount();
	UFUNCTION()
	void HandlePeopleClicked();
	UFUNCTION()
	void HandleNotificationsClicked();
	UFUNCTION()
	void HandleSettingsClicked();
	UFUNCTION()
	void HandleHelpClicked();
	UFUNCTION()
	void HandleAccountClicked();
	UFUNCTION()
	void HandleSignInClicked();
	UFUNCTION()
	void HandleCloseClicked();
	UButton* MakeAction(const TCHAR* Name, const FName& Glyph, UBorder** OutDot);

	TArray<FTabEntry> TabEntries;
	TArray<UButton*> TabButtons;
	TArray<FVornicNewPortalOrgTab> OrganizationTabs;
	bool bSignedIn = true;
	bool bCourseMode = false;
	EVornicNewPortalTab ActiveTab = EVornicNewPortalTab::MyModels;
	FString ActiveOrgTabId;
	FString AccountName = TEXT("User");
	FString AccountOrg;
	FString ServerName;
	UTexture2D* UserPhoto = nullptr;
	bool bUnreadNotifications = false;
	bool bUnreadMessages = false;
};
