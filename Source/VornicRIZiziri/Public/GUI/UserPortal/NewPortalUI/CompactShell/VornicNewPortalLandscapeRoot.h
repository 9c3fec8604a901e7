// The compact (landscape) portal root: the desktop root's data, library logic, modals and channels
// with a shell of its own for small windows, phones and the VR panel: a navigation rail with the
// library, people and notification areas, a floating add button with its menu, and the account
// drawer.
#pragma once

#include "CoreMinimal.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopRoot.h"
#include "VornicNewPortalLandscapeRoot.generated.h"

class UButton;
class UHorizontalBox;
class UImage;
class UVornicNewPortalGlyphIcon;
class UVornicNewPortalIconButton;
class UVornicNewPortalLandscapeAccountDrawer;
class UVornicNewPortalLandscapeNotifications;
class UVornicNewPortalLandscapePeople;
class UVornicNewPortalWindowDragStrip;

UCLASS()
class VORNICRIZIZIRI_API UVornicNewPortalLandscapeRoot : public UVornicNewPortalDesktopRoot
{
	GENERATED_BODY()

public:
	enum class EArea : uint8
	{
		Library = 0,
		People = 1,
		Notifications = 2,
	};

	bool UseCompactOverlays() const override { return true; }
	bool UsePairingLogin() const override { return FVornicNewPortalStyle::IsMobilePlatform(); }
	void BuildShell(UOverlay* RootOverlay) override;
	void RefreshSignedInUI() override;
	void RefreshTabsUI() override;
	void OnLibraryContextRefreshed() override;
	void SetAccount(const FString& Name, const FString& Org) override;
	void SetUserPhoto(UTexture2D* Photo) override;
	void SetLoadingIcon(UTexture2D* Texture) override;
	void RefreshBreadcrumbUI(const TArray<FString>& Names) override;
	// The people and notification areas take the same data as the desktop widgets.
	void SetNotifications(const TArray<FVornicNewPortalNotification>& List) override;
	void OpenChatWith(const FString& Key) override;
	void SetPeopleData(const TArray<FVornicNewPortalContact>& InContacts, const TArray<FVornicNewPortalGroup>& InGroups,
		const TArray<FVornicNewPortalConversation>& InConversations) override;
	void SetChatHistory(const FString& Key, const TArray<FVornicNewPortalChatMessage>& Messages) override;
	void AppendChatMessage(const FString& Key, const FVornicNewPortalChatMessage& Message) override;
	// Rebuilds the tab pills: the courses pill alone in course mode, else the library tabs and one
	// pill per organisation tab, the selected one in the primary look.
	void RefreshTabPills();
	// The texts of the pills, in order, and which one is selected (-1 when none).
	TArray<FString> GetTabPillTexts() const;
	int32 GetSelectedTabPill() const;
	// A click on the pill at Index (what the pill's button does).
	void ClickTabPill(int32 Index);

	void ShowArea(EArea Area);
	EArea GetArea() const { return CurrentArea; }
	void RefreshFabForContext();
	void UpdateRailSafeInset();
	// The rail's left inset for a safe-zone margin at a layout scale: rounded, within 0..48; a
	// negative result when the scale is unusable.
	static float RailInsetFor(float LeftMargin, float Scale);
	// The add button was pressed: the owned-models tab, then the menu opens or closes.
	void HandleFabClicked();
	UFUNCTION()
	void HandleFabScrimClicked();
	void ToggleAccountDrawer();
	bool IsFabMenuOpen() const { return bFabMenuOpen; }

	UPROPERTY(Transient)
	UBorder* RailBackground = nullptr;
	UPROPERTY(Transient)
	UHorizontalBox* TabPillsBox = nullptr;
	// The breadcrumb row under the header (back, root crumb, the opened catalogs).
	UPROPERTY(Transient)
	UHorizontalBox* BreadcrumbBox = nullptr;
	UPROPERTY(Transient)
	UWidget* RailAccountStack = nullptr;
	UPROPERTY(Transient)
	UWidget* RailSignedOutStack = nullptr;
	UPROPERTY(Transient)
	UTextBlock* RailInitialText = nullptr;
	UPROPERTY(Transient)
	UImage* RailAvatarImage = nullptr;
	UPROPERTY(Transient)
	UImage* RailLogoImage = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalIconButton* RailLibraryBtn = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalIconButton* RailPeopleBtn = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalIconButton* RailBellBtn = nullptr;
	// The signed-out pair: the toolkit's outlined and primary icon buttons.
	UPROPERTY(Transient)
	UVornicNewPortalIconButton* RailSettingsBtn = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalIconButton* RailSignInBtn = nullptr;
	UPROPERTY(Transient)
	UWidget* InspectorRule = nullptr;
	UPROPERTY(Transient)
	UWidgetSwitcher* MainSwitcher = nullptr;
	// The people and notification areas.
	UPROPERTY(Transient)
	UVornicNewPortalLandscapePeople* MobilePeople = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalLandscapeNotifications* MobileNotifications = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalLandscapeAccountDrawer* AcctDrawer = nullptr;
	// The window's drag strip across the top (null on a mobile platform).
	UPROPERTY(Transient)
	UVornicNewPortalWindowDragStrip* DragStrip = nullptr;
	UPROPERTY(Transient)
	UWidget* FabMenu = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalIconButton* Fab = nullptr;
	UPROPERTY(Transient)
	UButton* FabScrim = nullptr;

	EArea CurrentArea = EArea::Library;
	bool bFabMenuOpen = false;
	int32 ActiveOrgTabIndex = -1;
	float LastRailSafeInset = -1.f;
	float SafeInsetPollTimer = 0.f;
	float FabIconAngle = 0.f;
	float FabRightOffset = 78.f;

protected:
	void NativeTick(const FGeometry& MyGeometry, float InDeltaTime) override;

private:
	class UVerticalBox* BuildCompactLibraryColumn();
	// A crumb or pill: the toolkit's text button, primary or ghost, with a 12-point centred label.
	// A radius of 0 keeps the look's own; an unset colour keeps the look's label colour.
	class UVornicNewPortalTextButton* MakeLabelButton(const FString& Label, bool bPrimary, float Radius, const FMargin& Padding,
		TOptional<FLinearColor> LabelColor, TFunction<void()> OnClick);
	// What each pill does, in pill order (null for the courses pill).
	TArray<TFunction<void()>> PillActions;
	int32 SelectedPill = -1;
	UVornicNewPortalIconButton* MakeRailButton(const TCHAR* Name, const FName& Icon, const FString& Tooltip, TFunction<void()> OnClick);
	void CloseFabMenu();
	void ConfirmCompactLogOut();
	void ApplyFabPaddings();
	void WirePeopleAreas();
};
