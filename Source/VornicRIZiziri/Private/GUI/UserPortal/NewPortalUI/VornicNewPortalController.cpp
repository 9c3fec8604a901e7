/*
 * Runs the portal as a game instance subsystem: it picks the desktop, compact or VR shell, owns
 * the one root widget and feeds it through feature sub-controllers. ShowPortal is the centre: it
 * loads preferences, gets or creates the root, binds events, then has the sub-controllers push
 * their data in a fixed order. Changes of branding, style or shell size drop the root and, if it
 * was showing, go through ShowPortal again. Events from the root return through BindRoot, where a
 * sub-controller can claim a setting before this class handles it.
 */
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalController.h"

#include "Engine/Engine.h"
#include "Engine/GameInstance.h"
#include "Engine/GameViewportClient.h"
#include "Engine/Texture2D.h"
#include "Engine/World.h"
#include "GameFramework/PlayerController.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalFileDropTarget.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLoc.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalWidget.h"
#include "GUI/UserPortal/NewPortalUI/CompactShell/VornicNewPortalLandscapeRoot.h"
#include "GUI/UserPortal/NewPortalUI/Controllers/VornicNewPortalAccountController.h"
#include "GUI/UserPortal/NewPortalUI/Controllers/VornicNewPortalAuthController.h"
#include "GUI/UserPortal/NewPortalUI/Controllers/VornicNewPortalLaunchController.h"
#include "GUI/UserPortal/NewPortalUI/Controllers/VornicNewPortalCollabController.h"
#include "GUI/UserPortal/NewPortalUI/Controllers/VornicNewPortalLibraryController.h"
#include "GUI/UserPortal/NewPortalUI/Controllers/VornicNewPortalPeopleController.h"
#include "GUI/UserPortal/NewPortalUI/Controllers/VornicNewPortalSettingsController.h"
#include "GUI/UserPortal/NewPortalUI/Controllers/VornicNewPortalTourController.h"
#include "GUI/UserPortal/NewPortalUI/Controllers/VornicNewPortalUpdatesController.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopRoot.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalSubController.h"
#include "GUI/VornicVRMainMenuGUIActor.h"
#include "GameFramework/GameStateBase.h"
#include "HAL/FileManager.h"
#include "HAL/IConsoleManager.h"
#include "HAL/PlatformMisc.h"
#include "HAL/PlatformProcess.h"
#include "Internationalization/Culture.h"
#include "Internationalization/Internationalization.h"
#include "Internationalization/StringTable.h"
#include "Internationalization/Text.h"
#include "Managers/VornicContentManager.h"
#include "Managers/VornicDatabaseManager.h"
#include "Managers/VornicFriendsManager.h"
#include "Managers/VornicLoginManager.h"
#include "Managers/VornicNotificationManager.h"
#include "Managers/VornicUIManager.h"
#include "Managers/VornicVRBranding.h"
#include "Misc/ConfigCacheIni.h"
#include "Misc/DateTime.h"
#include "Misc/Paths.h"
#include "Package/VRPackageMetaData.h"
#include "Rest/VornicRestAPI.h"
#include "System/VornicFileDialog.h"
#include "System/VornicGameInstance.h"
#include "System/VornicRIZiziriGlobals.h"
#include "System/VornicViewerGameState.h"
#include "TimerManager.h"
#include "UnrealClient.h"

#include <sys/stat.h>
#include <unistd.h>

namespace VornicNewPortalControllerImpl
{
	TAutoConsoleVariable<int32> CVarNewPortal(TEXT("Vornic.NewPortal"), 1, TEXT("Desktop portal UI: 1 = new portal, 0 = legacy portal."));
	TAutoConsoleVariable<int32> CVarNewPortalMobile(TEXT("Vornic.NewPortal.Mobile"), -1,
		TEXT("New portal shell: -1 = platform default, 0 = desktop root, 1 = mobile landscape root, 2 = VR (landscape + VR differences)."));
	// The same section name is used in two files: the user's settings file for preferences and the
	// game settings file for the help site.
	const TCHAR* const PrefsSection = TEXT("VornicNewPortal");
	// Shared by the whole process: only the first lookup in the server string table may load it,
	// and later ones just search.
	bool bServerTableLoadAttempted = false;

	// The game viewport of the game instance's world context, else the engine's.
	UGameViewportClient* PortalViewport(const UGameInstance* GameInstance)
	{
		if (GameInstance && GameInstance->GetWorldContext() && GameInstance->GetWorldContext()->GameViewport)
		{
			return GameInstance->GetWorldContext()->GameViewport;
		}
		return GEngine ? GEngine->GameViewport : nullptr;
	}

	void WriteBool(const TCHAR* Key, bool bValue)
	{
		if (GConfig)
		{
			GConfig->SetBool(PrefsSection, Key, bValue, GGameUserSettingsIni);
			// Written to disk at once, so the choice does not depend on a clean exit.
			GConfig->Flush(false, GGameUserSettingsIni);
		}
	}

	// A regular file owned by this user in a folder only this user can write to.
	bool IsUserPrivateFile(const FString& Path)
	{
		struct stat FileInfo;
		struct stat FolderInfo;
		const FString Folder = FPaths::GetPath(Path);
		// lstat looks at the path itself and does not follow a link, so a symbolic link fails the
		// regular file test even if its target would pass.
		if (::lstat(TCHAR_TO_UTF8(*Path), &FileInfo) != 0 || !S_ISREG(FileInfo.st_mode) || FileInfo.st_uid != ::getuid())
		{
			return false;
		}
		if (::stat(TCHAR_TO_UTF8(*Folder), &FolderInfo) != 0 || !S_ISDIR(FolderInfo.st_mode) || FolderInfo.st_uid != ::getuid())
		{
			return false;
		}
		// Neither group nor others may have write permission: a folder with mode 0755 passes, one
		// with 0775 does not.
		return (FolderInfo.st_mode & (S_IWGRP | S_IWOTH)) == 0;
	}
}

using namespace VornicNewPortalControllerImpl;

bool UVornicNewPortalController::IsNewPortalEnabled()
{
	return CVarNewPortal.GetValueOnGameThread() != 0;
}

int32 UVornicNewPortalController::GetForcedShellKind()
{
	// A negative value forces nothing and leaves the choice to ComputeCompact; 0, 1 and 2 are used
	// directly as ShellKind.
	return CVarNewPortalMobile.GetValueOnGameThread();
}

bool UVornicNewPortalController::IsVoiceModelDownloaded(const FString& Tag)
{
	return UVornicNewPortalLaunchController::IsVoiceModelDownloaded(Tag);
}

// --- Lifecycle ---

void UVornicNewPortalController::Initialize(FSubsystemCollectionBase& Collection)
{
	Super::Initialize(Collection);
	// Makes these managers exist before the sub-controllers are created and initialised below.
	Collection.InitializeDependency<UVornicLoginManager>();
	Collection.InitializeDependency<UVornicContentManager>();
	Collection.InitializeDependency<UVornicFriendsManager>();
	Collection.InitializeDependency<UVornicNotificationManager>();

	// The handles are kept because Deinitialize needs them to remove exactly these two bindings.
	ViewportResizedHandle = FViewport::ViewportResizedEvent.AddUObject(this, &UVornicNewPortalController::HandleViewportResized);
	FilesDroppedHandle = FVornicNewPortalFileDrop::OnFilesDropped().AddUObject(this, &UVornicNewPortalController::HandleFilesDropped);
	// The drop handler keeps this query beyond the call, so it holds a weak pointer and answers no
	// once the controller is gone.
	TWeakObjectPtr<UVornicNewPortalController> WeakThis(this);
	FVornicNewPortalFileDrop::SetDropAllowedQuery([WeakThis]()
	{
		const UVornicNewPortalController* Self = WeakThis.Get();
		// Files are accepted only while the portal is on screen and not in course mode.
		return Self && Self->RootWidget && Self->IsRootVisible() && !Self->RootWidget->bCourseMode;
	});

	// All sub-controllers are created before the first Init, so an Init can already reach the
	// others through this object.
	CreateSubControllers();
	for (UVornicNewPortalSubController* Sub : GetSubControllers())
	{
		Sub->Init(this);
	}
}

void UVornicNewPortalController::CreateSubControllers()
{
	// One line per feature controller, in list order; a feature not built yet stays null.
	AuthController = NewObject<UVornicNewPortalAuthController>(this, TEXT("PortalAuth"));
	LibraryController = NewObject<UVornicNewPortalLibraryController>(this, TEXT("PortalLibrary"));
	LaunchController = NewObject<UVornicNewPortalLaunchController>(this, TEXT("PortalLaunch"));
	PeopleController = NewObject<UVornicNewPortalPeopleController>(this, TEXT("PortalPeople"));
	CollabController = NewObject<UVornicNewPortalCollabController>(this, TEXT("PortalCollab"));
	SettingsController = NewObject<UVornicNewPortalSettingsController>(this, TEXT("PortalSettings"));
	AccountController = NewObject<UVornicNewPortalAccountController>(this, TEXT("PortalAccount"));
	UpdatesController = NewObject<UVornicNewPortalUpdatesController>(this, TEXT("PortalUpdates"));
	TourController = NewObject<UVornicNewPortalTourController>(this, TEXT("PortalTour"));
}

void UVornicNewPortalController::Deinitialize()
{
	FViewport::ViewportResizedEvent.Remove(ViewportResizedHandle);
	FVornicNewPortalFileDrop::OnFilesDropped().Remove(FilesDroppedHandle);
	// Replaces the query with an empty function, so the drop handler no longer holds the lambda
	// set in Initialize.
	FVornicNewPortalFileDrop::SetDropAllowedQuery(TFunction<bool()>());
	for (UVornicNewPortalSubController* Sub : GetSubControllers())
	{
		// Sub-controllers shut down while the root still exists; it is removed further down.
		Sub->Shutdown();
	}
	if (UGameInstance* GameInstance = GetGameInstance())
	{
		if (UVornicVRBranding* Branding = GameInstance->GetSubsystem<UVornicVRBranding>())
		{
			Branding->OnBrandingApplied.RemoveAll(this);
			Branding->OnBrandingTexturesLoaded.RemoveAll(this);
			Branding->OnBrandingFetchFailed.RemoveAll(this);
		}
		GameInstance->GetTimerManager().ClearTimer(ShellBreakpointTimer);
	}
	FVornicRestAPI::Get().OnServiceReachabilityChanged.RemoveAll(this);
	bServiceReachabilityBound = false;
	ShellBreakpointTimer.Invalidate();
	if (RootWidget)
	{
		RootWidget->RemoveFromParent();
		RootWidget = nullptr;
	}
	Super::Deinitialize();
}

TArray<UVornicNewPortalSubController*> UVornicNewPortalController::GetSubControllers() const
{
	TArray<UVornicNewPortalSubController*> Existing;
	// Null entries are left out, so callers need no check of their own. The order matters:
	// HandleRootSettingChanged stops at the first sub-controller that claims a setting.
	for (UVornicNewPortalSubController* Sub : {AuthController, LibraryController, LaunchController, PeopleController, CollabController, SettingsController,
			 AccountController, UpdatesController, TourController})
	{
		if (Sub)
		{
			Existing.Add(Sub);
		}
	}
	return Existing;
}

// --- Shell ---

bool UVornicNewPortalController::ComputeCompact() const
{
	const UGameViewportClient* Viewport = PortalViewport(GetGameInstance());
	if (!Viewport)
	{
		// Without a viewport or a usable size the answer is not compact, so the desktop shell is
		// the fallback.
		return false;
	}
	FVector2D Size;
	Viewport->GetViewportSize(Size);
	const float Scale = UVornicNewPortalWidget::DesiredPortalScale(Size);
	if (Size.X <= 0.0 || Size.Y <= 0.0 || Scale <= 0.f)
	{
		return false;
	}
	// Sizes are compared after dividing by the portal scale: 1500 pixels at scale 2 count as 750
	// units and are compact.
	const float W = float(Size.X) / Scale;
	const float H = float(Size.Y) / Scale;
	// The limits are higher while the compact shell is in use, which stops the shell flipping back
	// and forth near the edge. At 820 units wide and 900 high, a desktop shell stays desktop
	// because 820 is not below 800, and a compact one stays compact because 820 is below 840.
	const float WidthThreshold = ShellKind == 1 ? 840.f : 800.f;
	const float HeightThreshold = ShellKind == 1 ? 560.f : 520.f;
	// Low height counts only when the view is wider than it is high; a narrow view is caught by
	// its width.
	return W < WidthThreshold || (H < HeightThreshold && H < W);
}

UVornicNewPortalDesktopRoot* UVornicNewPortalController::GetOrCreateRoot()
{
	if (RootWidget)
	{
		return RootWidget;
	}
	const int32 Forced = GetForcedShellKind();
	// Set before the widget is made, because the root class and the style switches below depend on
	// it.
	ShellKind = Forced >= 0 ? Forced : (ComputeCompact() ? 1 : 0);
	FVornicNewPortalStyle::SetVRShell(ShellKind == 2);
	FVornicNewPortalStyle::SetCompactShell(ShellKind != 0);
	UGameInstance* GameInstance = GetGameInstance();
	if (!GameInstance)
	{
		return nullptr;
	}
	// The VR shell uses the landscape root too and differs through the style's VR switch.
	UClass* RootClass = ShellKind != 0 ? UVornicNewPortalLandscapeRoot::StaticClass() : UVornicNewPortalDesktopRoot::StaticClass();
	UVornicNewPortalDesktopRoot* Root = CreateWidget<UVornicNewPortalDesktopRoot>(GameInstance, RootClass);
	if (!Root || !Root->IsA(RootClass))
	{
		RootWidget = nullptr;
		return nullptr;
	}
	RootWidget = Root;
	// The VR panel hosts its root unscaled.
	Root->bViewportScaled = ShellKind != 2;
	// A new root starts with no listeners, so each one created has to be bound here.
	BindRoot(Root);
	return Root;
}

bool UVornicNewPortalController::IsRootVisible() const
{
	if (!RootWidget)
	{
		return false;
	}
	if (RootWidget->IsInViewport())
	{
		return true;
	}
	// A root shown on the VR panel is never in the viewport, so there it counts as visible once
	// its layout is built and it is not collapsed.
	return (ShellKind == 2 || bHostedInVR) && RootWidget->IsLayoutBuilt() && RootWidget->GetVisibility() != ESlateVisibility::Collapsed;
}

bool UVornicNewPortalController::IsPortalVisible() const
{
	return IsRootVisible();
}

FString UVornicNewPortalController::ServerNameFromHost(const FString& HostUrl)
{
	FString Rest = HostUrl;
	Rest.RemoveFromStart(TEXT("https://"), ESearchCase::IgnoreCase);
	Rest.RemoveFromStart(TEXT("http://"), ESearchCase::IgnoreCase);
	int32 Dot = INDEX_NONE;
	if (Rest.FindChar(TEXT('.'), Dot))
	{
		Rest.LeftInline(Dot);
	}
	// Only the part before the first dot is kept, in capitals: a host starting with "acme." gives
	// "ACME". The plain "sharing" host gives an empty name, and a host without a dot is used
	// whole.
	return Rest.Equals(TEXT("sharing"), ESearchCase::IgnoreCase) ? FString() : Rest.ToUpper();
}

void UVornicNewPortalController::ApplyStoredLayout(UVornicNewPortalDesktopRoot* Root) const
{
	if (!GConfig)
	{
		return;
	}
	int32 Number = 0;
	bool bFlag = false;
	// Only keys found in the settings are applied, so a missing one leaves the root's own default.
	if (GConfig->GetInt(PrefsSection, TEXT("ViewMode"), Number, GGameUserSettingsIni))
	{
		// 1 means list; any other stored number falls back to the grid.
		Root->SetViewMode(Number == 1 ? EVornicNewPortalViewMode::List : EVornicNewPortalViewMode::Grid);
	}
	if (GConfig->GetBool(PrefsSection, TEXT("InspectorCollapsed"), bFlag, GGameUserSettingsIni))
	{
		Root->SetInspectorCollapsed(bFlag);
	}
	if (GConfig->GetInt(PrefsSection, TEXT("Grouping"), Number, GGameUserSettingsIni))
	{
		Root->SetGrouping(Number);
	}
}

void UVornicNewPortalController::ShowPortal()
{
	// Must come before the root is created, so that its widgets are built with the stored colours,
	// font scale and language.
	EnsureUIPrefsLoaded();
	UGameInstance* GameInstance = GetGameInstance();
	UVornicVRBranding* Branding = GameInstance ? GameInstance->GetSubsystem<UVornicVRBranding>() : nullptr;
	if (Branding && Cast<UVornicGameInstance>(GameInstance))
	{
		// Also set ahead of the root, so that collaboration, catalogs and models are already on or
		// off when it is built.
		FVornicNewPortalStyle::SetFeatureSwitches(Branding->BRANDED_EnableCollaboration, Branding->BRANDED_EnableCatalogs, Branding->BRANDED_EnableVornicModels);
	}

	const bool bExisted = RootWidget != nullptr;
	UVornicNewPortalDesktopRoot* Root = GetOrCreateRoot();
	if (!Root)
	{
		return;
	}
	// Stored layout is applied only to a new root; showing an existing one again keeps the layout
	// it has.
	if (!bExisted)
	{
		ApplyStoredLayout(Root);
	}
	// The VR shell never goes into the viewport; its panel hosts the widget instead.
	if (ShellKind != 2 && !Root->IsInViewport())
	{
		Root->AddToViewport(0);
	}
	FVornicNewPortalFileDrop::EnsureInstalled();
	// ShowPortal runs many times, and without the flag each run would add the same handlers again.
	if (!bBrandingBound && Branding)
	{
		Branding->OnBrandingApplied.AddUObject(this, &UVornicNewPortalController::HandleBrandingApplied);
		Branding->OnBrandingTexturesLoaded.AddUObject(this, &UVornicNewPortalController::HandleBrandingTexturesLoaded);
		Branding->OnBrandingFetchFailed.AddUObject(this, &UVornicNewPortalController::HandleBrandingFetchFailed);
		bBrandingBound = true;
	}
	Root->SetLogo(GetBrandingLogo());
	Root->SetLoadingIcon(GetBrandingLoadingIcon());
	Root->SetServerName(ServerNameFromHost(FVornicRestAPI::Get().GetHostURL()));
	if (!bServiceReachabilityBound)
	{
		FVornicRestAPI::Get().OnServiceReachabilityChanged.AddUObject(this, &UVornicNewPortalController::HandleServiceReachability);
		bServiceReachabilityBound = true;
	}
	Root->SetServiceReachable(FVornicRestAPI::Get().IsServiceReachable(), FVornicRestAPI::Get().GetHostURL());
	if (Branding)
	{
		Root->SetEditModalDefaultThumbnails(Branding->BRANDED_VRPackageThumb, Branding->BRANDED_VRCatalogThumb);
	}
	if (CollabController)
	{
		CollabController->EnsureSubscribed();
	}

	int32 StoredSort = 0;
	FRunSettings Settings;
	FVornicDatabaseManager* Database = FVornicDatabaseManager::Get();
	// The portal's own stored sort order wins; the database setting is used only when that key is
	// missing.
	if (GConfig && GConfig->GetInt(PrefsSection, TEXT("SortOrder"), StoredSort, GGameUserSettingsIni))
	{
		Root->SetSortOrder(StoredSort);
	}
	else if (Database && Database->IsDBInitialized() && Database->Get_Settings(Settings))
	{
		Root->SetSortOrder(Settings.sort_order);
	}

	// Every show pushes all data again, in this order.
	auto Push = [](UVornicNewPortalSubController* Sub, void (UVornicNewPortalSubController::*Step)())
	{
		if (Sub)
		{
			(Sub->*Step)();
		}
	};
	Push(AuthController, &UVornicNewPortalSubController::ApplySessionToRoot);
	Push(PeopleController, &UVornicNewPortalSubController::ApplyContactsToRoot);
	Push(PeopleController, &UVornicNewPortalSubController::ApplyNotificationsToRoot);
	Push(SettingsController, &UVornicNewPortalSubController::ApplyGeneralSettingsToRoot);
	Push(SettingsController, &UVornicNewPortalSubController::ApplyEnterpriseKeysToRoot);
	Push(SettingsController, &UVornicNewPortalSubController::ApplyDeviceAttributesToRoot);
	Push(SettingsController, &UVornicNewPortalSubController::ApplyOpenAIKeyToRoot);
	Push(SettingsController, &UVornicNewPortalSubController::ApplyPairedDevicesToRoot);
	Push(PeopleController, &UVornicNewPortalSubController::RefreshConversations);
	if (UVornicNotificationManager* Notifications = GameInstance ? GameInstance->GetSubsystem<UVornicNotificationManager>() : nullptr)
	{
		// The flag is raised before UpdateNotifications so that the list is treated as out of date
		// on this show.
		Notifications->bNeedsUpdate = true;
		Notifications->UpdateNotifications();
	}
	Push(LibraryController, &UVornicNewPortalSubController::PushOrgTabsToRoot);
	Push(LibraryController, &UVornicNewPortalSubController::RefreshLibrary);
	Push(UpdatesController, &UVornicNewPortalSubController::PushDataToRoot);
	if (ShellKind != 2 && GameInstance)
	{
		if (APlayerController* Player = GameInstance->GetFirstLocalPlayerController())
		{
			Player->SetShowMouseCursor(true);
		}
	}
	// Comes after the contacts and library pushes, so the lobby opens over a root that has already
	// been filled.
	Push(CollabController, &UVornicNewPortalSubController::OpenCollabLobbyForCurrentParty);
	// Must run before the update check below, because a database problem clears
	// bCheckForUpdatesOnShow.
	RunDatabaseChecks();
	if (bCheckForUpdatesOnShow)
	{
		Push(UpdatesController, &UVornicNewPortalSubController::CheckForUpdates);
	}
}

void UVornicNewPortalController::HidePortal()
{
	if (RootWidget && RootWidget->IsInViewport())
	{
		// The root is only taken off the viewport and kept, so the next ShowPortal reuses it with
		// its layout.
		RootWidget->RemoveFromParent();
	}
}

void UVornicNewPortalController::RebuildPortal()
{
	if (!RootWidget)
	{
		return;
	}
	// Read before the root is removed, since afterwards it would no longer count as visible.
	const bool bWasVisible = IsRootVisible();
	RootWidget->RemoveFromParent();
	RootWidget = nullptr;
	if (!bWasVisible)
	{
		// A hidden portal is only dropped; the next ShowPortal builds it with the current style.
		return;
	}
	ShowPortal();
	UVornicGameInstance* GameInstance = Cast<UVornicGameInstance>(GetGameInstance());
	// ShowPortal does not place a VR root anywhere, so the menu actor has to be told to show the
	// new widget.
	if (ShellKind == 2 && RootWidget && GameInstance && GameInstance->GetUIManager())
	{
		if (AVornicVRMainMenuGUIActor* Menu = GameInstance->GetUIManager()->GetVRGUIActor())
		{
			Menu->ShowPortalWidget();
		}
	}
}

UVornicNewPortalDesktopRoot* UVornicNewPortalController::AcquirePortalForVRPanel()
{
	ShowPortal();
	// Null when the root could not be created.
	return RootWidget;
}

void UVornicNewPortalController::HandleViewportResized(FViewport* Viewport, uint32 Unused)
{
	(void)Unused;
	UGameInstance* GameInstance = GetGameInstance();
	const UGameViewportClient* Client = PortalViewport(GameInstance);
	// The event is raised for any viewport, so resizes of others than the portal's own are
	// ignored.
	if (!GameInstance || !Client || !Viewport || Client->Viewport != Viewport)
	{
		return;
	}
	TWeakObjectPtr<UVornicNewPortalController> WeakThis(this);
	// Setting the timer again with the same handle restarts it, so a drag that sends many resize
	// events leads to one check, 0.3 seconds after the last.
	GameInstance->GetTimerManager().SetTimer(ShellBreakpointTimer, FTimerDelegate::CreateWeakLambda(this, [WeakThis]()
	{
		if (UVornicNewPortalController* Self = WeakThis.Get())
		{
			Self->EvaluateShellBreakpoint();
		}
	}), 0.3f, false);
}

void UVornicNewPortalController::EvaluateShellBreakpoint()
{
	// The VR shell and a shell forced by the console variable do not follow the window size.
	if (!RootWidget || ShellKind == 2 || GetForcedShellKind() >= 0)
	{
		return;
	}
	const int32 Wanted = ComputeCompact() ? 1 : 0;
	if (Wanted == ShellKind)
	{
		return;
	}
	// Read before removal: a portal that was off the viewport is dropped without being shown
	// again.
	const bool bWasShown = RootWidget->IsInViewport();
	RootWidget->RemoveFromParent();
	RootWidget = nullptr;
	// Clears the old kind so that the new root is chosen with the lower limits of 800 and 520. A
	// window that has just reached 840 wide or fallen below 800 gets the same answer from them, so
	// the new shell matches the one wanted here.
	ShellKind = -1;
	if (bWasShown)
	{
		ShowPortal();
	}
}

void UVornicNewPortalController::HandleFilesDropped(const TArray<FString>& Paths)
{
	if (!RootWidget || !IsRootVisible() || !LibraryController)
	{
		return;
	}
	// The import starts only if the root could switch to the tab of owned items.
	if (RootWidget->ShowOwnedTab())
	{
		LibraryController->ImportDroppedFiles(Paths);
	}
}

// --- Routing and preferences ---

void UVornicNewPortalController::BindRoot(UVornicNewPortalDesktopRoot* Root)
{
	if (!Root)
	{
		return;
	}
	// These bindings belong to the root and go with it, so a rebuilt root has to come through here
	// again.
	Root->OnSettingChanged.AddUObject(this, &UVornicNewPortalController::HandleRootSettingChanged);
	Root->OnUIRestyle.AddUObject(this, &UVornicNewPortalController::HandleUIRestyle);
	Root->OnWindowCloseRequested.AddUObject(this, &UVornicNewPortalController::HandleWindowCloseRequested);
	for (UVornicNewPortalSubController* Sub : GetSubControllers())
	{
		Sub->BindRoot(Root);
	}
}

FString UVornicNewPortalController::TessaryExportPath()
{
	return FPaths::Combine(FString(FPlatformProcess::UserTempDir()), TEXT("EXP_VR"), TEXT("pb_for_vr.vrsim"));
}

void UVornicNewPortalController::HandleRootSettingChanged(const FString& Name, const FString& Payload)
{
	for (UVornicNewPortalSubController* Sub : GetSubControllers())
	{
		// The first sub-controller to return true ends the handling, so the names below are
		// reached only when none of them claims the setting.
		if (Sub->HandleSettingChanged(Name, Payload))
		{
			return;
		}
	}
	const FName Action(*Name);
	// Flags are on for exactly "1"; "true" or an empty payload reads as off.
	const bool bTrue = Payload.Equals(TEXT("1"), ESearchCase::IgnoreCase);
	if (Action == FName(TEXT("UI.QuickActions")))
	{
		FVornicNewPortalStyle::SetQuickActions(bTrue);
		WriteBool(TEXT("QuickActions"), bTrue);
		if (LibraryController)
		{
			// The item views depend on the quick actions switch, so the library is filled again
			// after the style has changed.
			LibraryController->RefreshLibrary();
		}
	}
	else if (Action == FName(TEXT("UI.LightMode")))
	{
		WriteBool(TEXT("LightMode"), bTrue);
	}
	else if (Action == FName(TEXT("UI.InspectorCollapsed")))
	{
		WriteBool(TEXT("InspectorCollapsed"), bTrue);
	}
	else if (Action == FName(TEXT("UI.FontScale")))
	{
		// Stored as given (0 when not a number); clamped when read.
		const double Scale = Payload.IsNumeric() ? FCString::Atod(*Payload) : 0.0;
		if (GConfig)
		{
			// A number too large for a double becomes infinite and is stored as 0, which
			// EnsureUIPrefsLoaded ignores.
			GConfig->SetFloat(PrefsSection, TEXT("FontScale"), FMath::IsFinite(Scale) ? float(Scale) : 0.f, GGameUserSettingsIni);
			GConfig->Flush(false, GGameUserSettingsIni);
		}
	}
	else if (Action == FName(TEXT("UI.ViewMode")))
	{
		if (GConfig)
		{
			// Text that is not a number is stored as 0, which ApplyStoredLayout reads as the grid.
			GConfig->SetInt(PrefsSection, TEXT("ViewMode"), FCString::Strtoi(*Payload, nullptr, 10), GGameUserSettingsIni);
			GConfig->Flush(false, GGameUserSettingsIni);
		}
	}
	else if (Action == FName(TEXT("Help.Open")))
	{
		OpenHelpGuide();
	}
	else if (Action == FName(TEXT("Tessary.LoadPackage")))
	{
		UVornicGameInstance* GameInstance = Cast<UVornicGameInstance>(GetGameInstance());
		if (!GameInstance)
		{
			return;
		}
		// Only the user's own export in a folder no one else can write to is opened.
		const FString Path = TessaryExportPath();
		// A missing file and one that fails the ownership or permission checks get the same
		// message, and nothing is loaded.
		if (!IsUserPrivateFile(Path))
		{
			UE_LOG(LogTemp, Warning, TEXT("The authoring tool's export is missing or not private to this user"));
			if (RootWidget)
			{
				RootWidget->ShowInfo(LocalizedMessage(TEXT("Error")), LocalizedMessage(TEXT("FileNotFoundError")), VornicNewPortalLoc(TEXT("OK"), TEXT("OK")),
					EVornicNewPortalConfirmTone::Danger, nullptr, NAME_None);
			}
			return;
		}
		GameInstance->LoadLevel(TEXT("-scene=") + Path);
	}
}

void UVornicNewPortalController::HandleUIRestyle()
{
	RebuildPortal();
	// The rebuild closes the settings the user was in, so they are opened again on the new root.
	// RootWidget is null here if the portal was hidden or could not be created.
	if (RootWidget)
	{
		RootWidget->OpenSettingsUserInterface();
	}
}

void UVornicNewPortalController::HandleWindowCloseRequested()
{
	UVornicGameInstance* GameInstance = Cast<UVornicGameInstance>(GetGameInstance());
	if (UVornicUIManager* UI = GameInstance ? GameInstance->GetUIManager() : nullptr)
	{
		UI->ShowQuitMessage();
		return;
	}
	// Without a UI manager there is nothing to ask the user with, so a normal, unforced exit is
	// requested.
	FPlatformMisc::RequestExit(false);
}

void UVornicNewPortalController::EnsureUIPrefsLoaded()
{
	if (bUIPrefsLoaded)
	{
		return;
	}
	// Set before reading, so preferences are read once and a later ShowPortal does not overwrite
	// changes made since.
	bUIPrefsLoaded = true;
	if (GConfig)
	{
		bool bFlag = false;
		if (GConfig->GetBool(PrefsSection, TEXT("LightMode"), bFlag, GGameUserSettingsIni))
		{
			FVornicNewPortalStyle::SetLightMode(bFlag);
		}
		float Scale = 0.f;
		// Zero, negative and non-finite values leave the default scale. Others are clamped: 2.0
		// becomes 1.3 and 0.3 becomes 0.6.
		if (GConfig->GetFloat(PrefsSection, TEXT("FontScale"), Scale, GGameUserSettingsIni) && FMath::IsFinite(Scale) && Scale > 0.f)
		{
			FVornicNewPortalStyle::SetUserFontScale(FMath::Clamp(Scale, 0.6f, 1.3f));
		}
		if (GConfig->GetBool(PrefsSection, TEXT("QuickActions"), bFlag, GGameUserSettingsIni))
		{
			FVornicNewPortalStyle::SetQuickActions(bFlag);
		}
	}
	FRunSettings Settings;
	FVornicDatabaseManager* Database = FVornicDatabaseManager::Get();
	// The culture is changed only when the stored language is set and differs from the current
	// one, ignoring case.
	if (Database && Database->IsDBInitialized() && Database->Get_Settings(Settings) && !Settings.ui_language.IsEmpty()
		&& !Settings.ui_language.Equals(FInternationalization::Get().GetCurrentCulture()->GetName(), ESearchCase::IgnoreCase))
	{
		FInternationalization::Get().SetCurrentCulture(Settings.ui_language);
	}
	// Comes after the language change, because the font suffix depends on the culture now in use.
	FVornicNewPortalStyle::SetUIFontSuffix(FVornicNewPortalStyle::FontSuffixForCulture(FInternationalization::Get().GetCurrentCulture()->GetName()));
}

// --- Utilities ---

FString UVornicNewPortalController::LocalizedMessage(const FString& KeyOrText)
{
	if (KeyOrText.IsEmpty())
	{
		return KeyOrText;
	}
	FString Text;
	// The portal's own texts are tried first, then the server string table; if neither has the
	// key, the input comes back unchanged, so a ready-made sentence can be passed too.
	if (VornicNewPortalLocFind(*KeyOrText, Text))
	{
		return Text;
	}
	const EStringTableLoadingPolicy Policy = bServerTableLoadAttempted ? EStringTableLoadingPolicy::Find : EStringTableLoadingPolicy::FindOrLoad;
	bServerTableLoadAttempted = true;
	// In the current language, as the portal's own texts.
	if (FStringTableRegistry::Get().FindDisplayString(LOC_VornicServerStrings, KeyOrText, Policy, Text))
	{
		return Text;
	}
	return KeyOrText;
}

bool UVornicNewPortalController::ParseServerDate(const FString& Text, FDateTime& OutDate)
{
	// The words "Empty" and "None", in exactly this spelling, stand for no date.
	if (Text.IsEmpty() || Text.Equals(TEXT("Empty"), ESearchCase::CaseSensitive) || Text.Equals(TEXT("None"), ESearchCase::CaseSensitive))
	{
		return false;
	}
	if (FDateTime::ParseIso8601(*Text, OutDate) || FDateTime::Parse(Text, OutDate))
	{
		return true;
	}
	// Day first: day-month-year.
	FString Rest = Text;
	FString Year;
	FString Month;
	int32 Dash = INDEX_NONE;
	// The text is split from its end: "25-12-2023" first gives the year 2023, then the month 12,
	// and leaves 25 as the day.
	if (Rest.FindLastChar(TEXT('-'), Dash))
	{
		Year = Rest.Mid(Dash + 1);
		Rest.LeftInline(Dash);
	}
	if (Rest.FindLastChar(TEXT('-'), Dash))
	{
		Month = Rest.Mid(Dash + 1);
		Rest.LeftInline(Dash);
	}
	// Rebuilt in the form FDateTime::Parse reads, here "2023.12.25-00.00.00". If a dash was
	// missing, the year or month is empty and the parse fails.
	return FDateTime::Parse(Year + TEXT(".") + Month + TEXT(".") + Rest + TEXT("-00.00.00"), OutDate);
}

FString UVornicNewPortalController::FormatServerDate(const FString& Text, FDateTime* OutDate)
{
	FDateTime Date;
	// A date of zero ticks is treated like one that cannot be read: the result is empty and
	// OutDate, if given, is set to zero.
	if (!ParseServerDate(Text, Date) || Date.GetTicks() <= 0)
	{
		if (OutDate)
		{
			*OutDate = FDateTime(0);
		}
		return FString();
	}
	if (OutDate)
	{
		*OutDate = Date;
	}
	const FString Trimmed = Text.TrimStartAndEnd();
	// A time of exactly midnight at the end counts as no time, so "2024-03-05 00:00:00" is handled
	// as a plain date.
	const bool bHasTime = Trimmed.Contains(TEXT(":")) && !Trimmed.EndsWith(TEXT(" 00:00:00"), ESearchCase::IgnoreCase)
		&& !Trimmed.EndsWith(TEXT("T00:00:00"), ESearchCase::IgnoreCase);
	// An empty zone means local time, which suits a real time of day. A plain date uses the
	// invariant zone, because converting midnight to a zone behind UTC would show the day before.
	const FString Zone = bHasTime ? FString() : FText::GetInvariantTimeZone();
	return FText::AsDate(Date, EDateTimeStyle::Medium, Zone).ToString();
}

void UVornicNewPortalController::PickImageFile(TFunction<void(const FString&)> Callback)
{
	TArray<FString> Files;
	int32 FilterIndex = 0;
	// A cancelled dialog or an empty selection ends here without calling Callback, so the caller
	// must not wait for an answer.
	if (UVornicUtils::OpenFileDialog(false, TEXT("SelectFile"), TEXT("|:/"), FString(), TEXT("jpg,jpeg,png Images|*.jpg;*.png"), 0, Files, FilterIndex)
		&& Files.Num() > 0 && Callback)
	{
		Callback(UVornicUtils::FullPathOfChosenFile(Files[0]));
	}
}

void UVornicNewPortalController::HandleMobileImagePicked(const FString& Path)
{
	// Moved out and cleared before the call, so the callback can start another pick without its
	// new callback being wiped. An empty path drops the pending callback.
	TFunction<void(const FString&)> Callback = MoveTemp(PendingImagePickCallback);
	PendingImagePickCallback = nullptr;
	if (Callback && !Path.IsEmpty())
	{
		Callback(Path);
	}
}

void UVornicNewPortalController::RunDatabaseChecks()
{
	// The messages need a root to appear on, so without one the check is left for the next show
	// instead of being marked as done.
	if (bDatabaseChecked || !RootWidget)
	{
		return;
	}
	bDatabaseChecked = true;
	const FVornicDatabaseManager* Database = FVornicDatabaseManager::Get();
	if (!Database || !Database->IsDBInitialized())
	{
		bCheckForUpdatesOnShow = false;
		// The portal cannot work without its database, so the only action offered is a forced
		// exit.
		RootWidget->ShowConfirmation(LocalizedMessage(TEXT("Error")), LocalizedMessage(TEXT("ReadDatabaseError")), VornicNewPortalLoc(TEXT("Exit"), TEXT("Exit")),
			[]() { FPlatformMisc::RequestExit(true); }, TEXT("triangle-alert"), EVornicNewPortalConfirmTone::Danger, FString(), nullptr);
	}
	else if (!Database->IsDBOriginal())
	{
		bCheckForUpdatesOnShow = false;
		RootWidget->ShowInfo(LocalizedMessage(TEXT("Warning")), LocalizedMessage(TEXT("MultiInstanceMessage")), VornicNewPortalLoc(TEXT("OK"), TEXT("OK")),
			EVornicNewPortalConfirmTone::Primary, nullptr, NAME_None);
	}
}

UTexture2D* UVornicNewPortalController::GetBrandingLogo()
{
	UGameInstance* GameInstance = GetGameInstance();
	UVornicVRBranding* Branding = GameInstance ? GameInstance->GetSubsystem<UVornicVRBranding>() : nullptr;
	UTexture2D* Fallback = FVornicNewPortalStyle::DefaultLogo();
	if (!Branding)
	{
		return Fallback;
	}
	// Chosen afresh on each call, so a logo that arrives later is picked up the next time this is
	// asked.
	BrandingLogoTex = Branding->BRANDED_Logo ? Branding->BRANDED_Logo : Fallback;
	return BrandingLogoTex;
}

UTexture2D* UVornicNewPortalController::GetBrandingLoadingIcon()
{
	UGameInstance* GameInstance = GetGameInstance();
	UVornicVRBranding* Branding = GameInstance ? GameInstance->GetSubsystem<UVornicVRBranding>() : nullptr;
	UTexture2D* Fallback = FVornicNewPortalStyle::DefaultLogo();
	if (!Branding)
	{
		return Fallback;
	}
	BrandingLoadingIconTex = Branding->BRANDED_LoadingIcon ? Branding->BRANDED_LoadingIcon : Fallback;
	return BrandingLoadingIconTex;
}

void UVornicNewPortalController::HandleBrandingApplied()
{
	if (SettingsController)
	{
		SettingsController->NotifyBrandingApplied();
	}
	BrandingLogoTex = nullptr;
	BrandingLoadingIconTex = nullptr;
	if (LibraryController)
	{
		// Cleared before the rebuild, because ShowPortal refreshes the library and would otherwise
		// use thumbnails of the old branding.
		LibraryController->ResetBrandingThumbnails();
	}
	if (!RootWidget)
	{
		if (LibraryController)
		{
			// Without a root there is nothing to rebuild, but the library still reloads its data
			// under the new branding.
			LibraryController->RefreshLibrary();
		}
		return;
	}
	// Read from the old root, since the rebuild replaces it and the new one starts with settings
	// closed.
	const bool bSettingsOpen = RootWidget->IsSettingsOpen();
	RebuildPortal();
	if (RootWidget && bSettingsOpen)
	{
		RootWidget->OpenSettingsGeneral();
	}
}

void UVornicNewPortalController::HandleBrandingTexturesLoaded()
{
	BrandingLogoTex = nullptr;
	BrandingLoadingIconTex = nullptr;
	if (RootWidget)
	{
		// New textures need only the logo and loading icon replaced, so the root is kept and open
		// dialogs stay open.
		RootWidget->SetLogo(GetBrandingLogo());
		RootWidget->SetLoadingIcon(GetBrandingLoadingIcon());
	}
}

void UVornicNewPortalController::OpenHelpGuide()
{
	FString HelpSite;
	// Only http and https addresses go on to the browser launch; a missing or different value
	// shows a message instead.
	if (!GConfig || !GConfig->GetString(PrefsSection, TEXT("HelpSiteUrl"), HelpSite, GGameIni)
		|| !(HelpSite.StartsWith(TEXT("https://"), ESearchCase::IgnoreCase) || HelpSite.StartsWith(TEXT("http://"), ESearchCase::IgnoreCase)))
	{
		ShowHelpNotOpened(VornicNewPortalLoc(TEXT("NoHelpSiteIsSet"), TEXT("No help site is set (HelpSiteUrl of the game settings).")));
		return;
	}
	// Keeps a site stored with a final slash from giving two slashes when the path is added.
	HelpSite.RemoveFromEnd(TEXT("/"));
	const FString Guide = HelpSite + TEXT("/books/vornic-vr-viewer-for-creators");
	// Without a browser nothing would happen at all: the user is told, with the address to open.
	TWeakObjectPtr<UVornicNewPortalController> WeakThis(this);
	FPlatformProcess::LaunchURL(*Guide, [WeakThis, Guide](const FString& Reason) {
		if (UVornicNewPortalController* Self = WeakThis.Get())
		{
			UE_LOG(LogTemp, Warning, TEXT("The help guide %s was not opened: %s"), *Guide, *Reason);
			Self->ShowHelpNotOpened(VornicNewPortalLoc(TEXT("NoBrowserOpenedTheHelpGuide"), TEXT("No web browser could be opened. The help guide is at {0}"))
										.Replace(TEXT("{0}"), *Guide));
		}
	});
}

void UVornicNewPortalController::ShowHelpNotOpened(const FString& Message)
{
	if (RootWidget)
	{
		RootWidget->ShowInfo(VornicNewPortalLoc(TEXT("Help"), TEXT("Help")), Message, VornicNewPortalLoc(TEXT("OK"), TEXT("OK")),
			EVornicNewPortalConfirmTone::Primary, nullptr, NAME_None);
	}
}

void UVornicNewPortalController::HandleServiceReachability(bool bReachable)
{
	if (RootWidget)
	{
		// The host address is read again at this moment, so the root shows the server now in use.
		RootWidget->SetServiceReachable(bReachable, FVornicRestAPI::Get().GetHostURL());
	}
}

void UVornicNewPortalController::HandleBrandingFetchFailed(const FString& Message)
{
	if (SettingsController)
	{
		SettingsController->HandleBrandingFetchFailed(Message);
	}
}

// --- Forwarding ---

void UVornicNewPortalController::ShowSignIn()
{
	if (AuthController)
	{
		AuthController->ShowSignIn();
	}
}

void UVornicNewPortalController::ShowSignInError(const FString& Error)
{
	// Kept here as well as passed on, so the last error remains readable from this object.
	LastSignInError = Error;
	if (AuthController)
	{
		AuthController->ShowSignInError(Error);
	}
}

void UVornicNewPortalController::ShowOrganizationSelect(const TArray<TSharedPtr<FOrgData>>& Organizations)
{
	OfferedOrganizations = Organizations;
	if (AuthController)
	{
		AuthController->ShowOrganizationSelect(Organizations);
	}
}

bool UVornicNewPortalController::EnsureSignedIn()
{
	// Without a sign-in controller the answer is false, so callers treat the user as signed out.
	return AuthController && AuthController->EnsureSignedIn();
}

void UVornicNewPortalController::ShowInviteLogin(const FString& HostName, const FString& InviteData)
{
	if (CollabController)
	{
		CollabController->ShowInviteLogin(HostName, InviteData);
		return;
	}
	// Until the collaboration feature controller answers: the join modal naming the inviting host
	// (the invitation data stays with the collaboration manager). Nothing without collaboration.
	if (!FVornicNewPortalStyle::CollaborationEnabled())
	{
		return;
	}
	// The modal needs a root, so the portal is shown first; it can still be missing if creation
	// failed.
	ShowPortal();
	if (RootWidget)
	{
		RootWidget->OpenJoinCollab(HostName);
	}
}

void UVornicNewPortalController::ShowInviteLoginError(const FString& Error)
{
	LastSignInError = Error;
	if (CollabController)
	{
		CollabController->ShowInviteLoginError(Error);
	}
}

void UVornicNewPortalController::ShowUpdatesAndNews()
{
	if (UpdatesController)
	{
		UpdatesController->ShowUpdatesAndNews();
	}
}

void UVornicNewPortalController::ShowLaunchLanguages(const FString& PackageGuid, const FString& LaunchOptions, bool bIsVersion,
	const FString& LessonGuid, TSharedPtr<FVRPackageMetaData> MetaData)
{
	// The whole choice is stored before the launch controller runs, so it is already up to date if
	// that call reads it back.
	PendingLaunchChoice = FVornicPortalLaunchChoice{PackageGuid, LaunchOptions, bIsVersion, LessonGuid, MetaData};
	if (LaunchController)
	{
		LaunchController->ShowLaunchLanguages(PackageGuid, LaunchOptions, bIsVersion, LessonGuid, MetaData);
	}
}

void UVornicNewPortalController::ShowResourceSelect(const FString& PackageGuid, const FString& LaunchOption, bool bIsVersion,
	const FString& LessonGuid)
{
	// Replaces any earlier pending choice. This one carries no metadata, so readers must expect a
	// null pointer there.
	PendingLaunchChoice = FVornicPortalLaunchChoice{PackageGuid, LaunchOption, bIsVersion, LessonGuid, nullptr};
	if (LaunchController)
	{
		LaunchController->ShowResourceSelect(PackageGuid, LaunchOption, bIsVersion, LessonGuid);
	}
}

UVornicLoginManager* UVornicNewPortalController::GetLoginManager() const
{
	const UVornicGameInstance* GameInstance = Cast<UVornicGameInstance>(GetGameInstance());
	return GameInstance ? GameInstance->GetLoginManager() : nullptr;
}

UVornicData* UVornicNewPortalController::GetVornicData() const
{
	const UGameInstance* GameInstance = GetGameInstance();
	UWorld* World = GameInstance ? GameInstance->GetWorld() : nullptr;
	const AVornicViewerGameState* State = World ? Cast<AVornicViewerGameState>(World->GetGameState()) : nullptr;
	// Null until the world has a game state of the viewer's own class, so callers have to check
	// the result.
	return State ? State->GetVornicData() : nullptr;
}
