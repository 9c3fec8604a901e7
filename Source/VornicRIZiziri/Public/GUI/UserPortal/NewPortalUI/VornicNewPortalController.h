// The portal's controller: its nine feature controllers, the shell it shows (desktop, compact
// landscape or the landscape root on the VR panel) and the switch between the first two when the
// window crosses a size breakpoint, the data pushed into the root on every show, the user's stored
// portal preferences, the actions of the root's general channel that no feature controller claims,
// and small services of the portal (message texts, server dates, image picking, database checks,
// branding pictures).
#pragma once

#include "CoreMinimal.h"
#include "Engine/TimerHandle.h"
#include "Subsystems/GameInstanceSubsystem.h"
#include "Templates/Function.h"
#include "VornicNewPortalController.generated.h"

class FViewport;
class UTexture2D;
class UVornicData;
class UVornicLoginManager;
class UVornicNewPortalDesktopRoot;
class UVornicNewPortalSubController;
struct FDateTime;
struct FOrgData;
struct FVRPackageMetaData;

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
	void Initialize(FSubsystemCollectionBase& Collection) override;
	void Deinitialize() override;

	// "Vornic.NewPortal" is not 0 (it is 1 unless set otherwise).
	static bool IsNewPortalEnabled();
	// "Vornic.NewPortal.Mobile": 0, 1 or 2 force the desktop, compact or VR shell; negative lets the
	// window decide.
	static int32 GetForcedShellKind();
	// The recognition model of the locale tag is on this device (a model folder of that name, letter
	// case aside, among the downloaded models).
	static bool IsVoiceModelDownloaded(const FString& Tag);

	// --- Shell and visibility ---
	// Makes the root when needed, shows it and pushes every feature controller's data into it.
	void ShowPortal();
	// Takes the root out of the viewport; the same root comes back on the next show.
	void HidePortal();
	// Drops the root and, when it was visible, shows a fresh one.
	void RebuildPortal();
	bool IsPortalVisible() const;
	// ShowPortal, then the root (possibly null) for the VR panel to host.
	UVornicNewPortalDesktopRoot* AcquirePortalForVRPanel();
	// The existing root, else one of the decided shell, bound but not yet shown.
	UVornicNewPortalDesktopRoot* GetOrCreateRoot();
	UVornicNewPortalDesktopRoot* GetOrCreateRootWidget() { return GetOrCreateRoot(); }
	// The window, measured in portal units, is below the compact breakpoint for the current shell
	// (with hysteresis: a compact shell stays until 840 x 560, a desktop shell leaves below 800 x 520).
	bool ComputeCompact() const;
	// Switches the shell when the window crossed a breakpoint (runs 0.3 s after the last resize).
	void EvaluateShellBreakpoint();
	void HandleViewportResized(FViewport* Viewport, uint32 Unused);
	void HandleFilesDropped(const TArray<FString>& Paths);

	// --- Routing and preferences ---
	// Binds the controller's own handlers to the root's general, restyle and window-close channels,
	// then every feature controller's BindRoot in list order.
	void BindRoot(UVornicNewPortalDesktopRoot* Root);
	// Offers the action to the feature controllers in list order (the first that returns true
	// consumes it), else handles the portal's own preferences and actions.
	void HandleRootSettingChanged(const FString& Name, const FString& Payload);
	// Rebuilds the portal in the current style and reopens the settings on the user-interface page.
	void HandleUIRestyle();
	// The close control of a window without the operating system's title bar.
	void HandleWindowCloseRequested();
	// Reads LightMode, FontScale and QuickActions of the [VornicNewPortal] section of the user
	// settings into the style, and the stored interface language, once per controller.
	void EnsureUIPrefsLoaded();
	bool ArePrefsLoaded() const { return bUIPrefsLoaded; }
	// The scene file the authoring tool exports for the viewer.
	static FString TessaryExportPath();
	// The server badge's text for a service origin: the first host label in upper case, empty for
	// the main service ("sharing").
	static FString ServerNameFromHost(const FString& HostUrl);

	// --- Utilities ---
	// The text of a key of the portal string table, else of the server messages table, else the
	// argument itself (texts already localised pass unchanged).
	static FString LocalizedMessage(const FString& KeyOrText);
	// A web-service date: ISO 8601, the engine's own form, or day-month-year with "-".
	static bool ParseServerDate(const FString& Text, FDateTime& OutDate);
	// The date as a medium date of the current culture (empty and zero ticks when unreadable); a
	// date without a time of day is never shifted by the user's zone.
	static FString FormatServerDate(const FString& Text, FDateTime* OutDate = nullptr);
	// Lets the user choose one image file; the callback gets its path (never called on cancel).
	void PickImageFile(TFunction<void(const FString&)> Callback);
	// A platform picker that answers later calls this once.
	UFUNCTION()
	void HandleMobileImagePicked(const FString& Path);
	// Warns once about an unreadable or copied local database.
	void RunDatabaseChecks();
	UTexture2D* GetBrandingLogo();
	UTexture2D* GetBrandingLoadingIcon();
	void HandleBrandingApplied();
	void HandleBrandingTexturesLoaded();
	void HandleBrandingFetchFailed(const FString& Message);
	// The web service stopped or started answering: the shell says so.
	void HandleServiceReachability(bool bReachable);
	// "Help.Open": the help guide in the browser, or a message that says why it did not open.
	void OpenHelpGuide();
	void ShowHelpNotOpened(const FString& Message);

	// --- Requests of the services, forwarded to the feature controllers ---
	void ShowSignIn();
	void ShowSignInError(const FString& Error);
	void ShowOrganizationSelect(const TArray<TSharedPtr<FOrgData>>& Organizations);
	bool EnsureSignedIn();
	// An invitation link while signed out (the inviting host, the invitation data).
	void ShowInviteLogin(const FString& HostName, const FString& InviteData);
	void ShowInviteLoginError(const FString& Error);
	void ShowUpdatesAndNews();
	void ShowLaunchLanguages(const FString& PackageGuid, const FString& LaunchOptions, bool bIsVersion, const FString& LessonGuid,
		TSharedPtr<FVRPackageMetaData> MetaData);
	void ShowResourceSelect(const FString& PackageGuid, const FString& LaunchOption, bool bIsVersion, const FString& LessonGuid);

	UVornicLoginManager* GetLoginManager() const;
	UVornicData* GetVornicData() const;
	// The existing feature controllers, in list order: Auth, Library, Launch, People, Collab,
	// Settings, Account, Updates, Tour.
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
	// 0 desktop, 1 compact landscape, 2 VR; -1 while undecided.
	int32 ShellKind = -1;
	FTimerHandle ShellBreakpointTimer;
	TFunction<void(const FString&)> PendingImagePickCallback;
	UPROPERTY(Transient)
	UTexture2D* BrandingLogoTex = nullptr;
	UPROPERTY(Transient)
	UTexture2D* BrandingLoadingIconTex = nullptr;
	bool bBrandingBound = false;
	bool bServiceReachabilityBound = false;
	bool bDatabaseChecked = false;
	bool bCheckForUpdatesOnShow = true;
	// The root is on the VR main menu's panel.
	bool bHostedInVR = false;

	// What the services asked last (kept for the screens that answer them).
	FString LastSignInError;
	TArray<TSharedPtr<FOrgData>> OfferedOrganizations;
	FVornicPortalLaunchChoice PendingLaunchChoice;

private:
	// Makes the feature controllers, one line each, in list order.
	void CreateSubControllers();
	void ApplyStoredLayout(UVornicNewPortalDesktopRoot* Root) const;
	bool IsRootVisible() const;
	FDelegateHandle ViewportResizedHandle;
	FDelegateHandle FilesDroppedHandle;
	bool bUIPrefsLoaded = false;
};
