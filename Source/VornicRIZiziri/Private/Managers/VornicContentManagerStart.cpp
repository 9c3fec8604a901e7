// Starting library packages: at once when the saved copy is current, otherwise after a download
// behind a loading overlay; downloads under way are joined, not repeated.
#include "Managers/VornicContentManager.h"
#include "Collab/VornicPackageLanguages.h"

#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopLoadingOverlay.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalController.h"
#include "HAL/PlatformTime.h"
#include "Managers/VornicDatabaseManager.h"
#include "Managers/VornicUIManager.h"
#include "Managers/VornicVRPackageGameManager.h"
#include "Managers/VornicVRPackageManager.h"
#include "Misc/FileHelper.h"
#include "Package/VRPackageMetaData.h"
#include "Package/VornicSavedPackage.h"
#include "Package/VornicTransferCommands.h"
#include "System/VornicGameInstance.h"

// Launches a package from its saved copy, or downloads the archive and launches it from the
// completion callback. DownloadsUnderWay maps the lower-cased archive path to the running
// download, so a repeated request shows that one instead of starting another. Callbacks know a
// download by its DownloadGuid, which never changes, while LoadingGuid names the overlay now
// showing it and is replaced when a closed overlay is opened again. Completion and failure both
// remove the entry, which allows the next download of that archive.
DEFINE_LOG_CATEGORY_STATIC(LogVornicContentStart, Log, All);

namespace VornicContentManagerStart
{
	bool IsSavedAndCurrent(const FVRPackageMetaData& MetaData)
	{
		FString Explanation;
		// The saved bit is tested first, so the comparison with the saved copy is made only when
		// there is one. The explanation is not used.
		return (MetaData.Status & int32(EModelStatus::eSAVED)) != 0 && VornicSavedPackage::IsCurrent(MetaData, Explanation);
	}
}

void UVornicContentManager::StartVRPackage(TSharedPtr<FVRPackageMetaData> MetaData, FString LaunchOptions, bool bIsVersion, FString VersionGuid,
	FString LessonGuid, FString VCLocale, FString WrittenLocale)
{
	if (!MetaData.IsValid())
	{
		return;
	}
	if (bIsVersion)
	{
		TSharedPtr<FVersionInfo> Version = MakeShared<FVersionInfo>();
		FVornicDatabaseManager* Database = FVornicDatabaseManager::Get();
		if (Database == nullptr || !Database->GetVersion(VersionGuid, Version))
		{
			return;
		}
		// For a version the saved flag alone decides. The check for being current applies only to
		// the item itself.
		if (Version->bIsSaved)
		{
			RunModelWithArguments(Version->Guid, LaunchOptions, true, FString(), VCLocale, WrittenLocale, LessonGuid);
		}
		else
		{
			DownloadAndStartModel(MetaData, LaunchOptions, true, VersionGuid, VCLocale, WrittenLocale);
		}
		// A version request ends here and never falls through to the item's own package.
		return;
	}
	if (VornicContentManagerStart::IsSavedAndCurrent(*MetaData))
	{
		RunModelWithArguments(MetaData->Guid, LaunchOptions, false, FString(), VCLocale, WrittenLocale, MetaData->LessonGuid);
		return;
	}
	DownloadAndStartModel(MetaData, LaunchOptions, false, VersionGuid, VCLocale, WrittenLocale);
}

// True does not always mean that a scene is running: it is also returned when the user first has
// to choose a resource or languages.
bool UVornicContentManager::RunModelWithArguments(const FString& PackageGuid, FString LaunchOptions, bool bIsVersion, FString ResourceType,
	FString VCLocale, FString WrittenLocale, FString LessonGuid)
{
	TArray<FString> Words;
	// Empty pieces are dropped, so "a  b c" gives a, b and c. The first two become the launch
	// options and further words are ignored.
	LaunchOptions.ParseIntoArray(Words, TEXT(" "), true);
	TSharedPtr<FStartSavedModelCommand> Command = MakeShared<FStartSavedModelCommand>();
	Command->PackageGuid = PackageGuid;
	Command->LessonGuid = LessonGuid;
	Command->LaunchOption1 = Words.Num() > 0 ? Words[0] : FString();
	Command->LaunchOption2 = Words.Num() > 1 ? Words[1] : FString();
	Command->ResourceType = ResourceType;
	Command->bIsVersion = bIsVersion;
	Command->World = GetWorld();
	Command->VCLocale = VCLocale;
	Command->WrittenLocale = WrittenLocale;
	if (FVornicVRPackageGameManager::Get().StartSavedModel(Command))
	{
		// Set only after a successful start, so a refused launch does not replace the guid of the
		// package already running. For a version this is the version's guid.
		RunningPackageGUID = PackageGuid;
		if (UVornicUIManager* UI = GetUIManager())
		{
			UI->SetUIMode(EUIMode::eSCENE);
		}
		return true;
	}
	UGameInstance* GameInstance = GetGameInstance();
	UVornicNewPortalController* Portal = GameInstance ? GameInstance->GetSubsystem<UVornicNewPortalController>() : nullptr;
	// The command carries the answer back: Result gives the reason why nothing was started, and
	// MetaData is handed on to the language choice.
	switch (Command->Result)
	{
	case EStartSavedModelResult::ChooseResource:
		if (Portal)
		{
			Portal->ShowResourceSelect(PackageGuid, Command->LaunchOption1, bIsVersion, LessonGuid);
		}
		return true;
	case EStartSavedModelResult::ChooseLanguages:
		if (Portal)
		{
			Portal->ShowLaunchLanguages(PackageGuid, LaunchOptions, bIsVersion, LessonGuid, Command->MetaData);
		}
		return true;
	case EStartSavedModelResult::LoginRequired:
		ShowInfoMessage(TEXT("Error"), TEXT("LoginRequired"));
		return false;
	case EStartSavedModelResult::SceneMissing:
		ShowInfoMessage(TEXT("Error"), TEXT("SceneResourceMissing"));
		return false;
	// Any result without a case of its own ends in the general failure message.
	default:
		ShowInfoMessage(TEXT("Error"), TEXT("StartModelFailed"));
		return false;
	}
}

FString UVornicContentManager::DownloadKey(const FString& ArchivePath)
{
	// Paths that differ only in letter case count as the same archive.
	return ArchivePath.ToLower();
}

void UVornicContentManager::DownloadAndStartModel(TSharedPtr<FVRPackageMetaData> MetaData, FString LaunchOptions, bool bIsVersion, FString VersionGuid,
	FString VCLocale, FString WrittenLocale)
{
	if (!MetaData.IsValid())
	{
		return;
	}
	// A version's archive has its own path, so an item and one of its versions can be downloading
	// at the same time.
	const FString Target = GetPackageArchivePath(bIsVersion ? VersionGuid : MetaData->Guid);
	// Checked before an entry is made. An entry without a transfer would block later requests
	// until the abandon time had passed.
	if (Target.IsEmpty())
	{
		UE_LOG(LogVornicContentStart, Warning, TEXT("A package whose identifier is not a plain name was not downloaded"));
		return;
	}
	FGuid DownloadGuid;
	// When a running download is joined, this request's launch options and locales are not kept.
	// The completion callback uses those of the request that began the download.
	if (!BeginDownloadUnderWay(Target, DownloadGuid))
	{
		return;
	}

	TSharedPtr<FProcessModelCommand> Command = MakeShared<FProcessModelCommand>();
	Command->PackageMetaData = MetaData;
	Command->bIsVersion = bIsVersion;
	if (bIsVersion)
	{
		Command->VersionGuid = VersionGuid;
	}
	Command->TargetPath = Target;
	Command->bDownloadOnly = false;
	Command->OnProgress.BindUObject(this, &UVornicContentManager::OnAWSDownloadProgress, DownloadGuid);
	Command->OnError.BindUObject(this, &UVornicContentManager::OnAWSError, DownloadGuid, false);
	// The launch arguments are bound into the delegate and come back on completion, so none of
	// them has to be stored in the manager.
	Command->OnSuccess.BindUObject(this, &UVornicContentManager::OnAWSDownloadCompleted, DownloadGuid, bIsVersion, VersionGuid, LaunchOptions, VCLocale,
		WrittenLocale);
	FVornicVRPackageManager::Get().DownloadModel(Command);
}

void UVornicContentManager::DownloadModel(TSharedPtr<FVRPackageMetaData> MetaData)
{
	if (!MetaData.IsValid())
	{
		return;
	}
	const FString Target = GetPackageArchivePath(MetaData->Guid);
	if (Target.IsEmpty())
	{
		UE_LOG(LogVornicContentStart, Warning, TEXT("A package whose identifier is not a plain name was not downloaded"));
		return;
	}
	FGuid LoadingGuid;
	// Uses the same table as the launching route, so the two never fetch one archive side by side
	// before the abandon time.
	if (!BeginDownloadUnderWay(Target, LoadingGuid))
	{
		return;
	}
	TSharedPtr<FProcessModelCommand> Command = MakeShared<FProcessModelCommand>();
	Command->PackageMetaData = MetaData;
	Command->TargetPath = Target;
	Command->bDownloadOnly = false;
	Command->OnProgress.BindUObject(this, &UVornicContentManager::OnAWSDownloadProgress, LoadingGuid);
	Command->OnError.BindUObject(this, &UVornicContentManager::OnAWSError, LoadingGuid, false);
	// This is what differs from DownloadAndStartModel: completion refreshes the listeners but
	// launches nothing.
	Command->OnSuccess.BindUObject(this, &UVornicContentManager::OnAWSDownloadOnlyCompleted, LoadingGuid);
	FVornicVRPackageManager::Get().DownloadModel(Command);
}

bool UVornicContentManager::BeginDownloadUnderWay(const FString& Target, FGuid& OutDownloadGuid)
{
	// A download of the same archive under way is joined; one older than the abandon time is forgotten.
	const FString Key = DownloadKey(Target);
	if (FDownloadUnderWay* Existing = DownloadsUnderWay.Find(Key))
	{
		// Without this limit, a transfer that never reported back would block its archive for
		// good.
		if (FPlatformTime::Seconds() - Existing->StartTime < AbandonedDownloadSeconds)
		{
			ShowDownloadUnderWay(*Existing);
			return false;
		}
		// A late callback of the forgotten download finds no entry under its old guid, so it
		// cannot change the progress of the new one.
		DownloadsUnderWay.Remove(Key);
	}
	UVornicUIManager* UI = GetUIManager();
	// Without a UI the guid must still be unique, because the callbacks tell downloads apart by
	// it.
	OutDownloadGuid = UI ? UI->ShowLoading(TEXT("Downloading"), true) : FGuid::NewGuid();
	FDownloadUnderWay& Entry = DownloadsUnderWay.Add(Key);
	// Both ids start out equal. They differ only after ShowDownloadUnderWay has opened a
	// replacement overlay.
	Entry.DownloadGuid = OutDownloadGuid;
	Entry.LoadingGuid = OutDownloadGuid;
	Entry.StartTime = FPlatformTime::Seconds();
	Entry.Progress = 0;
	return true;
}

// Searches all entries because the map is keyed by path while callbacks know only the guid. The
// pointer leads into the map, so it must not be used after an entry is added or removed.
UVornicContentManager::FDownloadUnderWay* UVornicContentManager::FindDownloadUnderWay(const FGuid& DownloadGuid)
{
	for (TPair<FString, FDownloadUnderWay>& Entry : DownloadsUnderWay)
	{
		if (Entry.Value.DownloadGuid == DownloadGuid)
		{
			return &Entry.Value;
		}
	}
	return nullptr;
}

void UVornicContentManager::ForgetDownloadUnderWay(const FGuid& DownloadGuid)
{
	for (auto It = DownloadsUnderWay.CreateIterator(); It; ++It)
	{
		if (It->Value.DownloadGuid == DownloadGuid)
		{
			// Removing through the iterator is allowed during the loop. The search ends here,
			// since a guid belongs to one entry.
			It.RemoveCurrent();
			return;
		}
	}
}

void UVornicContentManager::ShowDownloadUnderWay(FDownloadUnderWay& Download)
{
	UVornicUIManager* UI = GetUIManager();
	// An overlay that is still open already shows the download, so a second one is not stacked on
	// it.
	if (UI == nullptr || UI->GetLoadingWidget(Download.LoadingGuid) != nullptr)
	{
		return;
	}
	// The new id is stored in the entry so that later progress and the final hiding reach this
	// overlay. DownloadGuid stays as it was, because the delegates are bound to it.
	Download.LoadingGuid = UI->ShowLoading(TEXT("Downloading"), true);
	if (UVornicNewPortalDesktopLoadingOverlay* Overlay = UI->GetLoadingWidget(Download.LoadingGuid))
	{
		// The new overlay begins at the last known value: a download at 40 percent shows 40 at
		// once, not 0.
		Overlay->SetProgress(Download.Progress);
	}
}

void UVornicContentManager::OnAWSDownloadProgress(int32 Percent, FGuid DownloadGuid)
{
	FDownloadUnderWay* Entry = FindDownloadUnderWay(DownloadGuid);
	if (Entry)
	{
		Entry->Progress = Percent;
	}
	if (UVornicUIManager* UI = GetUIManager())
	{
		// Prefers the overlay now showing the download. Without an entry the transfer's own guid
		// is tried, which was the id of its first overlay.
		if (UVornicNewPortalDesktopLoadingOverlay* Overlay = UI->GetLoadingWidget(Entry ? Entry->LoadingGuid : DownloadGuid))
		{
			Overlay->SetProgress(Percent);
		}
	}
}

void UVornicContentManager::OnAWSDownloadCompleted(TSharedPtr<FVRPackageMetaData> MetaData, FGuid DownloadGuid, bool bIsVersion, FString VersionGuid,
	FString LaunchOptions, FString VCLocale, FString WrittenLocale)
{
	const FDownloadUnderWay* Entry = FindDownloadUnderWay(DownloadGuid);
	// The id is copied before the entry is forgotten, because Entry points into the map and is
	// invalid after the removal.
	const FGuid Overlay = Entry ? Entry->LoadingGuid : DownloadGuid;
	ForgetDownloadUnderWay(DownloadGuid);
	if (UVornicUIManager* UI = GetUIManager())
	{
		UI->HideLoading(Overlay);
	}
	// Comes before the metadata check, so listeners are told even if nothing can be launched.
	OnLocalContentChanged.Broadcast();
	if (!MetaData.IsValid())
	{
		return;
	}
	// The guid is chosen as it was for the archive path, so what starts is what was downloaded.
	RunModelWithArguments(bIsVersion ? VersionGuid : MetaData->Guid, LaunchOptions, bIsVersion, FString(), VCLocale, WrittenLocale, MetaData->LessonGuid);
}

void UVornicContentManager::OnAWSDownloadOnlyCompleted(TSharedPtr<FVRPackageMetaData> /*MetaData*/, FGuid LoadingGuid)
{
	const FDownloadUnderWay* Entry = FindDownloadUnderWay(LoadingGuid);
	// Copied before the removal for the same reason as in OnAWSDownloadCompleted.
	const FGuid Overlay = Entry ? Entry->LoadingGuid : LoadingGuid;
	ForgetDownloadUnderWay(LoadingGuid);
	if (UVornicUIManager* UI = GetUIManager())
	{
		UI->HideLoading(Overlay);
	}
	OnLocalContentChanged.Broadcast();
}

// Shared by downloads and cloud exports. An export's guid is not in DownloadsUnderWay, so the
// lookup and the removal then simply find nothing.
void UVornicContentManager::OnAWSError(const FString& Error, FGuid TransferGuid, bool bUpload)
{
	UVornicUIManager* UI = GetUIManager();
	// Hides a replacement overlay, whose id differs from the transfer's. The original one is
	// hidden further down.
	if (const FDownloadUnderWay* Entry = FindDownloadUnderWay(TransferGuid); Entry && Entry->LoadingGuid != TransferGuid && UI)
	{
		UI->HideLoading(Entry->LoadingGuid);
	}
	// Done before the early return below, so the archive can be requested again even when there is
	// no UI or the error is a repeat.
	ForgetDownloadUnderWay(TransferGuid);
	bool bAlreadyReported = false;
	// One message per transfer: the first error adds the guid, and a second one for the same guid
	// finds it there and ends quietly.
	ReportedTransferErrors.Add(TransferGuid, &bAlreadyReported);
	if (bAlreadyReported || UI == nullptr)
	{
		return;
	}
	UI->HideLoading(TransferGuid);
	UI->ShowMessage(bUpload ? TEXT("UploadingFailed") : TEXT("DownloadingFailed"), Error, FMessageCallbacks(), true, TEXT("OK"), TEXT("Cancel"), 900, false,
		nullptr, NAME_None);
}

void UVornicContentManager::StartVRPackageFromGUID(FString Guid)
{
	TSharedPtr<FVRPackageMetaData> Record;
	FVornicDatabaseManager* Database = FVornicDatabaseManager::Get();
	if (Database == nullptr || !Database->GetVRPackage(Guid, Record, EModelCategory::eNONE, FString()) || !Record.IsValid())
	{
		return;
	}
	if (VornicContentManagerStart::IsSavedAndCurrent(*Record))
	{
		// Only the guid is known here, so options, locales and lesson are empty. The same holds
		// for the download below.
		RunModelWithArguments(Record->Guid, FString(), false, FString(), FString(), FString(), FString());
		return;
	}
	DownloadAndStartModel(Record, FString(), false, FString(), FString(), FString());
}

void UVornicContentManager::StartMultiResourcePackage(FString PackageGuid, FString ResourceType, FString LaunchOptions, bool bIsVersion, FString VCLocale,
	FString WrittenLocale, FString LessonGuid)
{
	const FString Folder = GetPackageFolder(PackageGuid);
	if (Folder.IsEmpty())
	{
		return;
	}
	FString Json;
	// The slash operator binds tighter than the plus, so the path is the folder, the guid and then
	// ".json" added to the file name.
	if (!FFileHelper::LoadFileToString(Json, *(Folder / PackageGuid + TEXT(".json"))))
	{
		return;
	}
	FString Languages;
	VornicPackageLanguages::LoadFileText(Folder, Languages);
	FVRPackageMetaData Parsed;
	// Parsed is used only as a test: a package whose description cannot be read is not launched.
	// The launch itself passes just the guid and the chosen resource type.
	if (!Parsed.Deserialize(Json, Languages))
	{
		return;
	}
	RunModelWithArguments(PackageGuid, LaunchOptions, bIsVersion, ResourceType, VCLocale, WrittenLocale, LessonGuid);
}

bool UVornicContentManager::ModelSupportsMultiUser(const FString& Guid, EModelCategory Category) const
{
	FVornicDatabaseManager* Database = FVornicDatabaseManager::Get();
	TSharedPtr<FVRPackageMetaData> Record;
	if (!Database || !Database->GetVRPackage(Guid, Record, Category, FString()) || !Record.IsValid())
	{
		return false;
	}
	// A lesson also carries the package bit, so it has to be ruled out separately.
	const bool bPackage = (Record->ModelType & int32(EVRModelTypes::e_Package)) != 0 && (Record->ModelType & int32(EVRModelTypes::e_LESSON)) == 0;
	const bool bCategory = Record->Category != EModelCategory::eVORNIC_DEMO && Record->Category != EModelCategory::eSTORE;
	// A package that exists only on this machine has no cloud bit and is refused.
	const bool bCloud = (Record->Status & int32(EModelStatus::eCLOUD)) != 0;
	FString Kind;
	// Exactly "360sim": the value is compared with its letter case.
	const bool bPanorama = Database->Has_360sim(Guid, Kind) && Kind.Equals(TEXT("360sim"), ESearchCase::CaseSensitive);
	// All four conditions must hold. A cloud package in the user's category of kind "SM" gives
	// true, and the same package of kind "360sim" gives false. One without a recorded kind is not
	// a panorama and passes.
	return bPackage && bCategory && bCloud && !bPanorama;
}
