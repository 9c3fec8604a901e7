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
	// Declared for the root's subscription; no control of the bar raises it.
	FVornicTopBarAction OnLoadPackageRequested;
	// The window controls' close button (shown while the window has no title bar of the system's).
	FVornicTopBarAction OnCloseClicked;

	// Setters of the desktop root; each skips widgets not built yet (the build applies the stored
	// values), and none raises an event except a tab rebuild that loses the highlighted tab.
	void SetActiveTab(EVornicNewPortalTab Tab);
	void SetOrganizationTabs(const TArray<FVornicNewPortalOrgTab>& Tabs);
	void SetCourseMode(bool bEnabled);
	void SetAccount(const FString& Name, const FString& Org);
	void SetUserPhoto(UTexture2D* Texture);
	void SetLogo(UTexture2D* Texture);
	void SetSignedIn(bool bInSignedIn);
	void SetServerName(const FString& Name);
	// The badge's tooltip: the web service's address, and that it cannot be reached when it does not
	// answer.
	void SetServerReachable(bool bReachable, const FString& Address);
	void SetHasUnreadNotifications(bool bUnread);
	void SetHasUnreadMessages(bool bUnread);

	// A click on the tab at Index (what the tab's button does).
	void ClickTab(int32 Index);

	bool IsSignedIn() const { return bSignedIn; }
	bool IsCourseMode() const { return bCourseMode; }
	EVornicNewPortalTab GetActiveTab() const { return ActiveTab; }
	const FString& GetAccountName() const { return AccountName; }
	const FString& GetAccountOrg() const { return AccountOrg; }
	const TArray<FVornicNewPortalOrgTab>& GetOrganizationTabs() const { return OrgTabs; }
	// The texts of the built tabs, in order.
	TArray<FString> GetTabTexts() const;

	UPROPERTY(Transient)
	UHorizontalBox* TabsBox = nullptr;
	UPROPERTY(Transient)
	UScrollBox* TabsScroll = nullptr;
	UPROPERTY(Transient)
	TArray<UTextBlock*> TabLabels;
	UPROPERTY(Transient)
	TArray<UBorder*> TabUnderlines;
	// Empty for a built-in tab, the organisation's id for an organisation tab; in tab order.
	TArray<FString> TabKeys;
	TArray<FVornicNewPortalOrgTab> OrgTabs;
	int32 ActiveTabIndex = 0;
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
	FString ServerName;
	UPROPERTY(Transient)
	UWidget* AccountChipWidget = nullptr;
	UPROPERTY(Transient)
	UWidget* SignInButtonWidget = nullptr;
	UPROPERTY(Transient)
	UWidget* PeopleActionWidget = nullptr;
	UPROPERTY(Transient)
	UWidget* NotifActionWidget = nullptr;
	// The window buttons (null on a mobile platform).
	UPROPERTY(Transient)
	UVornicNewPortalWindowControls* WindowControls = nullptr;

protected:
	void BuildLayout() override;

private:
	void BuildLogoBlock(UHorizontalBox* Row);
	UWidget* BuildAccountChip();
	class UVornicNewPortalIconButton* BuildActionIcon(const FName& Glyph, const FString& Tooltip, const TCHAR* Name);
	// An action icon with its unread dot over the top-right corner.
	UWidget* BuildActionWithDot(const FName& Glyph, const FString& Tooltip, const TCHAR* Name, UBorder*& OutDot, FVornicTopBarAction& Event);
	void RebuildTabs();
	void BuildTab(const FString& Text, int32 Index);
	void ApplyTabStyles();
	UFUNCTION()
	void HandleAccountClicked();

	bool bSignedIn = true;
	bool bCourseMode = false;
	EVornicNewPortalTab ActiveTab = EVornicNewPortalTab::MyModels;
	FString AccountName = TEXT("User");
	FString AccountOrg;
	bool bUnreadNotifications = false;
	bool bUnreadMessages = false;
};
