// The portal's controller: whether the new portal interface is in use ("Vornic.NewPortal"), the
// user's stored interface preferences (loaded once), the desktop portal's root widget, and the
// requests of the account services that the portal's screens answer (sign-in, organisation choice,
// launch choices), announced through OnShellRequest.
#pragma once

#include "CoreMinimal.h"
#include "Subsystems/GameInstanceSubsystem.h"
#include "VornicNewPortalController.generated.h"

class UTexture2D;
class UVornicData;
class UVornicLoginManager;
class UVornicNewPortalDesktopRoot;
class UVornicNewPortalSubController;
struct FOrgData;
struct FVRPackageMetaData;

// What the account and library services asked the portal to show.
enum class EVornicPortalShellRequest : uint8
{
	SignIn,
	SignInError,
	InviteLoginError,
	OrganizationSelect,
	UpdatesAndNews,
	LaunchLanguages,
	ResourceSelect,
};

DECLARE_MULTICAST_DELEGATE_OneParam(FOnVornicPortalShellRequest, EVornicPortalShellRequest);

// A launch that waits for the user's choice of resource or languages.
struct FVornicPortalLaunchChoice
{
	FString PackageGuid;
	FString LaunchOptions;
	bool bIsVersion = false;
	FString LessonGuid;
	TSharedPtr<FVRPackageMetaData> MetaData;
};

UCLASS()
class VORNICRIZIZIRI_API UVornicNewPortalController : public UGameInstanceSubsystem
{
	GENERATED_BODY()

public:
	// "Vornic.NewPortal" is not 0 (it is 1 unless set otherwise).
	static bool IsNewPortalEnabled();
	// The recognition model of the locale tag is on this device (a model folder of that name, letter
	// case aside, among the downloaded models).
	static bool IsVoiceModelDownloaded(const FString& Tag);

	// Reads LightMode, FontScale (ignored when 0 or less, else clamped to 0.6..1.3) and QuickActions
	// of the [VornicNewPortal] section of the user settings, once per controller.
	void EnsureUIPrefsLoaded();
	bool ArePrefsLoaded() const { return bPrefsLoaded; }

	// The text of a key of the portal string table, else of the server messages table, else the
	// argument itself (texts already localised pass unchanged).
	static FString LocalizedMessage(const FString& KeyOrText);

	// The portal's root widget, made once; null when it cannot be made.
	UVornicNewPortalDesktopRoot* GetOrCreateRootWidget();
	// Shows the desktop portal: its root widget, made once, in the viewport.
	void ShowPortal();
	// Takes the root widget out of the viewport.
	void HidePortal();
	// The root widget is in the viewport, or on the VR menu's panel and not collapsed.
	bool IsPortalVisible() const;
	// The branding's loading icon, else the portal logo; null when neither is described.
	UTexture2D* GetBrandingLoadingIcon() const;

	// Requests of the account and library services; the portal's screens answer them.
	void ShowSignIn();
	void ShowSignInError(const FString& Error);
	void ShowInviteLoginError(const FString& Error);
	// An invitation link while signed out: the portal, with its join-collaboration modal naming the
	// inviting host (sign in, or join as a guest). Nothing when the product has no collaboration. The
	// invitation data stays with the collaboration manager.
	void ShowInviteLogin(const FString& HostName, const FString& InviteData);
	// The choice ends in the login manager's SetActiveOrganization.
	void ShowOrganizationSelect(const TArray<TSharedPtr<FOrgData>>& Organizations);
	void ShowUpdatesAndNews();
	// The choices end in the content manager's StartMultiResourcePackage.
	void ShowLaunchLanguages(const FString& PackageGuid, const FString& LaunchOptions, bool bIsVersion, const FString& LessonGuid,
		TSharedPtr<FVRPackageMetaData> MetaData);
	void ShowResourceSelect(const FString& PackageGuid, const FString& LaunchOption, bool bIsVersion, const FString& LessonGuid);

	FOnVornicPortalShellRequest OnShellRequest;
	// The last error shown on the sign-in or join-collaboration modal.
	FString LastSignInError;
	// The organisations offered for choice.
	TArray<TSharedPtr<FOrgData>> OfferedOrganizations;
	// The launch waiting for a choice.
	FVornicPortalLaunchChoice PendingLaunchChoice;

	// Binds the controller's own handlers to the root's general, restyle and window-close channels,
	// then every sub-controller's BindRoot in creation order.
	void BindRoot(UVornicNewPortalDesktopRoot* Root);
	// Offers the action to the sub-controllers in creation order (the first that returns true
	// consumes it), else handles the portal's own preferences and "Help.Open".
	void HandleRootSettingChanged(const FString& Name, const FString& Payload);
	// Rebuilds the portal in the current style and reopens the settings on the user-interface page.
	void HandleUIRestyle();
	// The close control of a window without the operating system's title bar.
	void HandleWindowCloseRequested();
	UVornicLoginManager* GetLoginManager() const;
	UVornicData* GetVornicData() const;
	// The existing sub-controllers, in creation order.
	TArray<UVornicNewPortalSubController*> GetSubControllers() const;

	UPROPERTY()
	UVornicNewPortalDesktopRoot* RootWidget = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalSubController* AuthController = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalSubController* LibraryController = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalSubController* LaunchController = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalSubController* PeopleController = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalSubController* CollabController = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalSubController* SettingsController = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalSubController* AccountController = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalSubController* UpdatesController = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalSubController* TourController = nullptr;
	// The root widget is on the VR main menu's panel.
	bool bHostedInVR = false;

	bool bLightMode = false;
	float FontScale = 1.0f;
	bool bQuickActions = true;

private:
	bool bPrefsLoaded = false;
};
