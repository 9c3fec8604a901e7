/*
 * Keeps the viewer's content lists current by turning login, messaging, UI mode and app state
 * events into queued retrieval tasks. Initialize subscribes to those events and then takes in
 * packages lying in a device's drop folder. Refreshing needs portal mode and a logged-in user, and
 * a queued function announces the result. A scene named in the launch data is held in
 * SeamlessSceneGUID until automatic login fails, then started once and cleared. The path helpers
 * give an empty string for an identifier that is not a plain name, so callers must test for that.
 */
#include "Managers/VornicContentManager.h"

#include "Characters/VornicController.h"
#include "Characters/VornicLocalPlayer.h"
#include "Engine/World.h"
#include "HAL/FileManager.h"
#include "Managers/VornicAsyncTaskManager.h"
#include "Managers/VornicDatabaseManager.h"
#include "Managers/VornicHardwareManager.h"
#include "Managers/VornicLoginManager.h"
#include "Managers/VornicPathsManager.h"
#include "Managers/VornicUIManager.h"
#include "Managers/VornicVRPackageManager.h"
#include "Managers/Tasks/VornicLibraryTasks.h"
#include "Misc/ConfinedPath.h"
#include "Misc/Paths.h"
#include "Package/VRPackageMetaData.h"
#include "Readers/VornicFileSystemReader.h"
#include "Subsystems/SubsystemCollection.h"
#include "System/VornicGameInstance.h"
#include "System/VornicRIZiziriTypes.h"
#include "VornicXMPPManager.h"

DEFINE_LOG_CATEGORY_STATIC(LogVornicContentManager, Log, All);

namespace VornicContentManagerPaths
{
	// True for an absolute path without control characters or ".." elements under Folder.
	bool IsUnderFolder(const FString& Path, FString Folder)
	{
		// A relative path is refused because its meaning depends on the base it is resolved
		// against.
		if (Path.IsEmpty() || Folder.IsEmpty() || FPaths::IsRelative(Path))
		{
			return false;
		}
		for (const TCHAR Ch : Path)
		{
			if (Ch < 0x20 || Ch == 0x7f)
			{
				return false;
			}
		}
		FString Normal = Path;
		// Backslashes become slashes first, so that a ".." written between backslashes is found as
		// an element of its own below.
		FPaths::NormalizeFilename(Normal);
		TArray<FString> Parts;
		Normal.ParseIntoArray(Parts, TEXT("/"), true);
		if (Parts.Contains(TEXT("..")))
		{
			return false;
		}
		FPaths::NormalizeFilename(Folder);
		// Trailing slashes go so that exactly one can be added for the comparison. With it,
		// "/data/Pack" does not cover "/data/Packages/a", and the folder itself does not count as
		// being under itself. A folder of slashes alone ends up empty and matches nothing.
		while (Folder.EndsWith(TEXT("/")))
		{
			Folder.LeftChopInline(1);
		}
		return !Folder.IsEmpty() && Normal.StartsWith(Folder + TEXT("/"), ESearchCase::CaseSensitive);
	}

	// The result ends with a slash, which lets the path helpers append "Packages/" or "Thumbs/"
	// directly.
	FString DataDirectory()
	{
		FString Data = FVornicPathsManager::Get()->GetDataDirectory();
		if (!Data.EndsWith(TEXT("/")))
		{
			Data += TEXT("/");
		}
		return Data;
	}
}

void UVornicContentManager::Initialize(FSubsystemCollectionBase& Collection)
{
	Super::Initialize(Collection);
	// These three are brought up first, so that the GetSubsystem calls below can find them and
	// their events can be bound.
	Collection.InitializeDependency<UVornicLoginManager>();
	Collection.InitializeDependency<UVornicAsyncTaskManager>();
	Collection.InitializeDependency<UVornicUIManager>();

	UVornicGameInstance* GameInstance = GetGameInstance<UVornicGameInstance>();
	if (UVornicLoginManager* Login = GameInstance ? GameInstance->GetSubsystem<UVornicLoginManager>() : nullptr)
	{
		Login->OnVornicLogin.AddUObject(this, &UVornicContentManager::OnVornicLogin);
		Login->OnVornicLogout.AddUObject(this, &UVornicContentManager::OnVornicLogout);
		Login->OnVornicAutoLoginFailed.AddUObject(this, &UVornicContentManager::OnVornicAutoLoginFailed);
	}
	if (FVornicXMPPManager* Xmpp = FVornicXMPPManager::Get())
	{
		Xmpp->NotificationEvent.AddUObject(this, &UVornicContentManager::OnNewNotificationReceived);
		Xmpp->ContentCreatedEvent.AddUObject(this, &UVornicContentManager::OnCloudContentAdded);
		Xmpp->ContentDeletedEvent.AddUObject(this, &UVornicContentManager::OnCloudContentDeleted);
		Xmpp->ContentUnsharedEvent.AddUObject(this, &UVornicContentManager::OnCloudContentUnshared);
		Xmpp->VersionCreatedEvent.AddUObject(this, &UVornicContentManager::OnCloudVersionAdded);
		Xmpp->VersionDeletedEvent.AddUObject(this, &UVornicContentManager::OnCloudVersionDeleted);
		Xmpp->LessonChangedEvent.AddUObject(this, &UVornicContentManager::OnCloudLessonChanged);
		Xmpp->ModelBoughtEvent.AddUObject(this, &UVornicContentManager::OnCloudContentPurchased);
	}
	if (UVornicUIManager* UI = GameInstance ? GameInstance->GetSubsystem<UVornicUIManager>() : nullptr)
	{
		UI->OnUIModeApplied.AddUObject(this, &UVornicContentManager::OnUIModeApplied);
		UI->OnUIModeChanged.AddUObject(this, &UVornicContentManager::OnUIModeChanged);
	}
	if (GameInstance)
	{
		GameInstance->OnPostParsingLaunchDataDelegate.AddUObject(this, &UVornicContentManager::OnPostParsingLaunchData);
		GameInstance->OnAppEnterBackgroundDelegate.AddUObject(this, &UVornicContentManager::OnAppEnterBackground);
		GameInstance->OnAppEnteredForegroundDelegate.AddUObject(this, &UVornicContentManager::OnAppEnteredForeground);
	}
	AddLocalAndroidFiles();
	UE_LOG(LogVornicContentManager, Log, TEXT("Content manager initialized"));
}

// Gives null while the world or the game instance is being torn down, so a late callback has to
// test the result before using it.
UVornicLoginManager* UVornicContentManager::GetLoginManager() const
{
	UWorld* World = GetWorld();
	if (World == nullptr || World->IsTearingDown())
	{
		return nullptr;
	}
	UVornicGameInstance* GameInstance = Cast<UVornicGameInstance>(World->GetGameInstance());
	if (GameInstance == nullptr || GameInstance->IsBeingDestroyed() || GameInstance->IsGarbage())
	{
		return nullptr;
	}
	return GameInstance->GetLoginManager();
}

UVornicAsyncTaskManager* UVornicContentManager::GetTaskManager() const
{
	UGameInstance* GameInstance = GetGameInstance();
	return GameInstance ? GameInstance->GetSubsystem<UVornicAsyncTaskManager>() : nullptr;
}

UVornicUIManager* UVornicContentManager::GetUIManager() const
{
	UGameInstance* GameInstance = GetGameInstance();
	if (GameInstance == nullptr || GameInstance->IsBeingDestroyed())
	{
		return nullptr;
	}
	return GameInstance->GetSubsystem<UVornicUIManager>();
}

void UVornicContentManager::ShowInfoMessage(const FString& TitleKey, const FString& MessageKey) const
{
	if (UVornicUIManager* UI = GetUIManager())
	{
		UI->ShowMessage(TitleKey, MessageKey, FMessageCallbacks(), true, TEXT("OK"), TEXT("Cancel"), 900, false, nullptr, NAME_None);
	}
}

// Cuts by position, not by separator: day at 0, month at 3, year at 6. "31/12/2024" becomes
// "2024-12-31 00:00:00", a form that sorts by date as text. Nothing is validated, so the input
// must be day first with two-digit day and month.
FString UVornicContentManager::FormatDate(const FString& Date)
{
	const FString Day = Date.Mid(0, 2);
	const FString Month = Date.Mid(3, 2);
	const FString Year = Date.Mid(6, 4);
	return Year + TEXT("-") + Month + TEXT("-") + Day + TEXT(" 00:00:00");
}

bool UVornicContentManager::IsPlainName(const FString& Name)
{
	return FConfinedPath::IsPlainName(Name);
}

bool UVornicContentManager::IsInsideViewerFolders(const FString& Path)
{
	return VornicContentManagerPaths::IsUnderFolder(Path, VornicContentManagerPaths::DataDirectory()) || FVornicVRPackageManager::IsInsideViewerFolders(Path);
}

// The plain name test comes before the identifier is joined to the path, because a separator or
// ".." in it could lead out of the Packages folder.
FString UVornicContentManager::GetPackageFolder(const FString& Guid)
{
	return IsPlainName(Guid) ? VornicContentManagerPaths::DataDirectory() + TEXT("Packages/") + Guid : FString();
}

FString UVornicContentManager::GetPackageArchivePath(const FString& Guid)
{
	return IsPlainName(Guid) ? VornicContentManagerPaths::DataDirectory() + TEXT("Packages/") + Guid + TEXT(".vrpackage") : FString();
}

FString UVornicContentManager::GetImagePath(const FString& ImageId)
{
	return IsPlainName(ImageId) ? VornicContentManagerPaths::DataDirectory() + TEXT("Thumbs/") + ImageId + TEXT(".jpg") : FString();
}

FString UVornicContentManager::GetThumbnailPath(const FString& ImageId)
{
	return IsPlainName(ImageId) ? VornicContentManagerPaths::DataDirectory() + TEXT("Thumbs/Thumbnail_") + ImageId + TEXT(".jpg") : FString();
}

// Filling and refreshing ------------------------------------------------------------------------------

void UVornicContentManager::OnVornicLogin(bool bSuccess)
{
	if (bSuccess)
	{
		RefreshContent(true);
		return;
	}
	// A failed login takes the same path as a logout and also forgets the scene asked for at
	// launch.
	OnVornicLogout();
	SeamlessSceneGUID.Reset();
}

void UVornicContentManager::OnVornicAutoLoginFailed()
{
	// The remembered scene is started here without a login, which lets a launch link work for
	// someone who is not signed in.
	if (!SeamlessSceneGUID.IsEmpty())
	{
		HandleSeamlessScene();
	}
}

void UVornicContentManager::OnUIModeApplied(EUIMode Mode)
{
	if (Mode == EUIMode::ePORTAL)
	{
		RunningPackageGUID.Reset();
	}
	// Downloads outlive a change of UI mode, so each one is shown again in the mode just applied.
	for (TPair<FString, FDownloadUnderWay>& Entry : DownloadsUnderWay)
	{
		ShowDownloadUnderWay(Entry.Value);
	}
}

void UVornicContentManager::OnUIModeChanged(EUIMode Mode)
{
	if (Mode == EUIMode::ePORTAL)
	{
		InitContent();
	}
}

void UVornicContentManager::OnPostParsingLaunchData()
{
	UVornicGameInstance* GameInstance = GetGameInstance<UVornicGameInstance>();
	const TSharedPtr<FLaunchData> Launch = GameInstance ? GameInstance->GetLaunchData() : nullptr;
	// An empty scene leaves an earlier remembered value alone.
	if (Launch.IsValid() && !Launch->SeamlessScene.IsEmpty())
	{
		SeamlessSceneGUID = Launch->SeamlessScene;
	}
}

void UVornicContentManager::OnAppEnterBackground()
{
}

void UVornicContentManager::OnAppEnteredForeground()
{
	RefreshContent(false);
}

// A standalone headset is tested before plain Android, since it may report Android as its platform
// too and needs the shared "Vornic" folder instead of the data directory. An empty result means
// the device has no drop folder, and AddLocalAndroidFiles then does nothing.
FString UVornicContentManager::GetDropFolder(const FDeviceData& Device)
{
	if (Device.DeviceCategory == EDeviceCategory::eStandaloneHMD)
	{
		const FString Base = VornicFileSystemReader::GetPlatformPathBase();
		return Base.IsEmpty() ? FString() : FPaths::Combine(Base, TEXT("Vornic"));
	}
	if (Device.Platform == EOSPlatform::eAndroid)
	{
		return FVornicVRPackageManager::Get().GetDataDirectory();
	}
	return FString();
}

void UVornicContentManager::AddLocalAndroidFiles()
{
	// The hardware manager's data is the fallback; a player controller's own data replaces it when
	// there is one, which need not be so this early in startup.
	FDeviceData Device = FVornicHardwareManager::Get()->GetDeviceData();
	if (UWorld* World = GetWorld())
	{
		if (AVornicController* Controller = Cast<AVornicController>(VornicLocalPlayer::GetController(World)))
		{
			Device = Controller->GetDeviceData();
		}
	}
	const FString Folder = GetDropFolder(Device);
	if (Folder.IsEmpty())
	{
		return;
	}
	// On a standalone headset the files stay; on other Android devices they go once added.
	AddPackagesFromFolder(Folder, Device.Platform == EOSPlatform::eAndroid && Device.DeviceCategory != EDeviceCategory::eStandaloneHMD);
}

// Can be run again on the same folder: a package whose identifier is already in the library is
// skipped, and so is a file whose metadata cannot be read. Files skipped in this way are never
// deleted.
void UVornicContentManager::AddPackagesFromFolder(const FString& Folder, bool bDeleteSourceAfterAdding)
{
	FVornicDatabaseManager* Database = FVornicDatabaseManager::Get();
	for (const FString& Name : VornicFileSystemReader::getFilesInFolder(Folder))
	{
		// Names found in subfolders give paths directly in the folder, which do not exist.
		const FString Path = FPaths::Combine(Folder, Name);
		if (!FVornicVRPackageManager::IsVRPackage(Path))
		{
			continue;
		}
		TSharedPtr<FVRPackageMetaData> Meta;
		if (!FVornicVRPackageManager::ExtractMetaDataFromPackage(Path, Meta) || !Meta.IsValid())
		{
			continue;
		}
		TSharedPtr<FVRPackageMetaData> Existing;
		if (Database && Database->GetVRPackage(Meta->Guid, Existing, EModelCategory::eNONE, FString()))
		{
			continue;
		}
		// No image path is given, so the library picture comes from the package itself, and
		// nothing is uploaded.
		AddContentFromVRPackage(Path, FString(), false, nullptr);
		// The source goes only once the package is in the library.
		TSharedPtr<FVRPackageMetaData> Added;
		// AddContentFromVRPackage returns nothing, so the library is asked again whether the row
		// exists. Without a database the source file is kept.
		if (bDeleteSourceAfterAdding && Database && Database->GetVRPackage(Meta->Guid, Added, EModelCategory::eNONE, FString()))
		{
			IFileManager::Get().Delete(*Path, false, true, true);
		}
	}
}

void UVornicContentManager::OnVornicLogout()
{
	if (UVornicAsyncTaskManager* Tasks = GetTaskManager())
	{
		Tasks->QueueAsyncTask(new FVornicRetrieveUserAvailableModelsTask(this));
	}
	TArray<TSharedPtr<FVRPackageMetaData>> Expired;
	if (FVornicDatabaseManager* Database = FVornicDatabaseManager::Get())
	{
		Database->DeleteExpiredPackages(Expired);
	}
}

// Runs on each change to portal mode, but does nothing once the first load has completed. The flag
// is set by the queued function and not here, so a call made before that function has run queues
// the retrieval again.
void UVornicContentManager::InitContent()
{
	UVornicAsyncTaskManager* Tasks = GetTaskManager();
	if (bContentInitialized || Tasks == nullptr)
	{
		return;
	}
	Tasks->QueueAsyncTask(new FVornicRetrieveUserAvailableModelsTask(this));
	Tasks->QueueAsyncTask(new FVornicRetrieveUserModelsTask(this, EModelCategory::eVORNIC_MODELS, Tasks));
	// The manager may be gone by the time the queue reaches the function; a weak pointer lets it
	// notice that, where a captured "this" would dangle.
	TWeakObjectPtr<UVornicContentManager> WeakThis(this);
	Tasks->AddGenericToInQueue(TFunction<void()>([WeakThis]() {
		if (UVornicContentManager* Self = WeakThis.Get())
		{
			Self->bContentInitialized = true;
			Self->OnCloudContentChanged.Broadcast();
			Self->OnLocalContentChanged.Broadcast();
		}
	}));
}

// Login calls this with the loading overlay, a return to the foreground without it. Outside portal
// mode, or with nobody logged in, it does nothing.
void UVornicContentManager::RefreshContent(bool bShowLoading)
{
	UVornicUIManager* UI = GetUIManager();
	UVornicLoginManager* Login = GetLoginManager();
	UVornicAsyncTaskManager* Tasks = GetTaskManager();
	if (UI == nullptr || UI->GetUIMode() != EUIMode::ePORTAL || Login == nullptr || !Login->IsLoggedIn() || Tasks == nullptr)
	{
		return;
	}
	// Stays invalid unless an overlay is really shown; the queued function below uses that to
	// decide whether there is one to hide.
	FGuid Overlay;
	if (bShowLoading)
	{
		UVornicGameInstance* GameInstance = GetGameInstance<UVornicGameInstance>();
		const TSharedPtr<FLaunchData> Run = GameInstance ? GameInstance->GetRunData() : nullptr;
		if (!Run.IsValid() || Run->bPortalMode)
		{
			Overlay = UI->ShowLoading(TEXT("RetrievingUserContent"), false);
		}
	}
	Tasks->QueueAsyncTask(new FVornicRetrieveUserAvailableModelsTask(this));
	const TSharedPtr<FUserInfo> User = Login->GetUserInfo();
	// A user with a RefOrg gets the officer lessons in place of the four model categories and the
	// shared lessons. Available and purchased models are retrieved for both kinds of user.
	if (User.IsValid() && !User->RefOrg.IsEmpty())
	{
		Tasks->QueueAsyncTask(new FVornicRetrieveOfficerLessonsTask(this, Login));
	}
	else
	{
		for (const EModelCategory Category : {EModelCategory::eUSER, EModelCategory::eSHARED, EModelCategory::eSHARED_STORE, EModelCategory::eVORNIC_MODELS})
		{
			Tasks->QueueAsyncTask(new FVornicRetrieveUserModelsTask(this, Category, Tasks));
		}
		Tasks->QueueAsyncTask(new FVornicRetrieveSharedLessonsTask(this));
	}
	Tasks->QueueAsyncTask(new FVornicRetrieveUserModelsTask(this, EModelCategory::ePURCHASED, Tasks));
	if (bShowLoading)
	{
		// Queued after the retrieval tasks, and only for a refresh with loading. It captures the
		// overlay's identifier by value, as the local variable is gone when it runs.
		TWeakObjectPtr<UVornicContentManager> WeakThis(this);
		Tasks->AddGenericToInQueue(TFunction<void()>([WeakThis, Overlay]() {
			UVornicContentManager* Self = WeakThis.Get();
			if (Self == nullptr)
			{
				return;
			}
			Self->OnCloudContentChanged.Broadcast();
			if (Overlay.IsValid())
			{
				if (UVornicUIManager* UIManager = Self->GetUIManager())
				{
					UIManager->HideLoading(Overlay);
				}
			}
		}));
	}
}

void UVornicContentManager::HandleSeamlessScene()
{
	UVornicAsyncTaskManager* Tasks = GetTaskManager();
	if (SeamlessSceneGUID.IsEmpty() || Tasks == nullptr)
	{
		return;
	}
	TWeakObjectPtr<UVornicContentManager> WeakThis(this);
	Tasks->AddGenericToInQueue(TFunction<void()>([WeakThis]() {
		UVornicContentManager* Self = WeakThis.Get();
		// Tested a second time because a failed login can clear the value between queueing and
		// running.
		if (Self == nullptr || Self->SeamlessSceneGUID.IsEmpty())
		{
			return;
		}
		const FString Value = Self->SeamlessSceneGUID;
		FGuid Parsed;
		// The launch value may be either kind. Text that parses as a GUID, such as 32 hexadecimal
		// digits, names a package; anything else, such as "/Game/Maps/Hall", is taken as a level
		// path.
		if (FGuid::Parse(Value, Parsed))
		{
			Self->StartVRPackageFromGUID(Value);
		}
		else
		{
			Self->StartSceneFromPath(Value);
		}
		// Cleared after use, so that a later failed automatic login does not start the scene
		// again.
		Self->SeamlessSceneGUID.Reset();
	}));
}

void UVornicContentManager::StartSceneFromPath(const FString& ScenePath)
{
	UVornicGameInstance* GameInstance = GetGameInstance<UVornicGameInstance>();
	TSharedPtr<FLaunchData> Run = GameInstance ? GameInstance->GetRunData() : nullptr;
	if (!Run.IsValid())
	{
		return;
	}
	// The run data is changed in place and handed to LoadLevel. The old scene identifier is
	// cleared so that it cannot contradict the new path, and portal mode is switched off. A valid
	// Run also proves that GameInstance is not null.
	Run->Scene = ScenePath;
	Run->SceneGuid.Reset();
	Run->bPortalMode = false;
	GameInstance->LoadLevel(Run);
}
