#include "Managers/VornicContentManager.h"

#include "HAL/FileManager.h"
#include "Managers/VornicAsyncTaskManager.h"
#include "Managers/VornicDatabaseManager.h"
#include "Managers/VornicPathsManager.h"
#include "Managers/VornicVRPackageManager.h"
#include "Misc/Paths.h"
#include "Package/VRPackageMetaData.h"
#include "Subsystems/SubsystemCollection.h"
#include "System/VornicGameInstance.h"
#include "System/VornicLocalPackage.h"

DEFINE_LOG_CATEGORY_STATIC(LogVornicContentManager, Log, All);

void UVornicContentManager::Initialize(FSubsystemCollectionBase& Collection)
{
	Super::Initialize(Collection);
	Collection.InitializeDependency<UVornicAsyncTaskManager>();
	if (UVornicGameInstance* GameInstance = GetGameInstance<UVornicGameInstance>())
	{
		GameInstance->OnPostParsingLaunchDataDelegate.AddUObject(this, &UVornicContentManager::OnPostParsingLaunchData);
		GameInstance->OnAppEnterBackgroundDelegate.AddUObject(this, &UVornicContentManager::OnAppEnterBackground);
		GameInstance->OnAppEnteredForegroundDelegate.AddUObject(this, &UVornicContentManager::OnAppEnteredForeground);
	}
	UE_LOG(LogVornicContentManager, Log, TEXT("Content manager initialized"));
}

void UVornicContentManager::Deinitialize()
{
	if (UVornicGameInstance* GameInstance = GetGameInstance<UVornicGameInstance>())
	{
		GameInstance->OnPostParsingLaunchDataDelegate.RemoveAll(this);
		GameInstance->OnAppEnterBackgroundDelegate.RemoveAll(this);
		GameInstance->OnAppEnteredForegroundDelegate.RemoveAll(this);
	}
	UE_LOG(LogVornicContentManager, Log, TEXT("Content manager deinitialized"));
	Super::Deinitialize();
}

void UVornicContentManager::OnPostParsingLaunchData()
{
	if (UVornicGameInstance* GameInstance = GetGameInstance<UVornicGameInstance>())
	{
		if (const TSharedPtr<FLaunchData> Launch = GameInstance->GetLaunchData())
		{
			SeamlessScene = Launch->SeamlessScene;
		}
	}
}

bool UVornicContentManager::AddDownloadedPackageToLibrary(const FString& PackageGuid, const FString& Title, const FString& Date)
{
	if (!VornicLocalPackage::IsPlainName(PackageGuid))
	{
		UE_LOG(LogVornicContentManager, Warning, TEXT("A package identifier that is not a plain name was not added to the library"));
		return false;
	}
	FVornicDatabaseManager* Database = FVornicDatabaseManager::Get();
	TSharedPtr<FVRPackageMetaData> Record = MakeShared<FVRPackageMetaData>();
	Record->Guid = PackageGuid;
	Record->Title = Title;
	Record->Date = Date;
	Record->ModelType = static_cast<int32>(EVRModelTypes::e_Package);
	Record->Status = static_cast<int32>(EModelStatus::eSAVED);
	Record->Category = EModelCategory::eUSER;
	Record->bShowMain = true;
	// The older entry goes first; its absence is not a failure.
	Database->DeleteVRPackage(PackageGuid, EModelCategory::eUSER);
	if (!Database->AddVRItem(Record, false))
	{
		UE_LOG(LogVornicContentManager, Warning, TEXT("Package %s could not be recorded in the library"), *PackageGuid);
		return false;
	}
	return true;
}

bool UVornicContentManager::AddContentFromVRPackage_Internal(const FString& PackagePath, const FString& /*ImagePath*/, bool /*bUpload*/,
	TSharedPtr<FVRPackageMetaData> EditedMetaData, bool /*bShowLoading*/)
{
	if (!FPaths::FileExists(PackagePath))
	{
		UE_LOG(LogVornicContentManager, Warning, TEXT("Package not added: %s does not exist"), *PackagePath);
		return false;
	}
	TSharedPtr<FVRPackageMetaData> Record;
	if (!FVornicVRPackageManager::ExtractMetaDataFromPackage(PackagePath, Record) || !Record.IsValid() || !VornicLocalPackage::IsPlainName(Record->Guid))
	{
		UE_LOG(LogVornicContentManager, Warning, TEXT("Package not added: no metadata could be read from %s"), *PackagePath);
		return false;
	}
	if (EditedMetaData.IsValid())
	{
		Record->Description = EditedMetaData->Description;
		Record->Tags = EditedMetaData->Tags;
		Record->Title = EditedMetaData->Title;
	}
	const FString Folder = FPaths::Combine(FVornicPathsManager::Get()->GetDataDirectory(), TEXT("Packages"), Record->Guid);
	FString Error;
	if (!FVornicVRPackageManager::UnpackArchive(PackagePath, Folder, Error))
	{
		UE_LOG(LogVornicContentManager, Warning, TEXT("Package %s not added: %s"), *Record->Guid, *Error);
		return false;
	}
	return AddDownloadedPackageToLibrary(Record->Guid, Record->Title, Record->Date);
}

bool UVornicContentManager::ModelSupportsMultiUser(const FString& Guid, EModelCategory Category) const
{
	FVornicDatabaseManager* Database = FVornicDatabaseManager::Get();
	TSharedPtr<FVRPackageMetaData> Record = MakeShared<FVRPackageMetaData>();
	if (!Database || !Database->GetVRPackage(Guid, Record, Category, FString()))
	{
		return false;
	}
	const bool bPackage = (Record->ModelType & int32(EVRModelTypes::e_Package)) != 0 && (Record->ModelType & int32(EVRModelTypes::e_LESSON)) == 0;
	const bool bCategory = Record->Category != EModelCategory::eVORNIC_DEMO && Record->Category != EModelCategory::eSTORE;
	const bool bCloud = (Record->Status & int32(EModelStatus::eCLOUD)) != 0;
	FString Kind;
	const bool bPanorama = Database->Has_360sim(Guid, Kind) && Kind == TEXT("360sim");
	return bPackage && bCategory && bCloud && !bPanorama;
}

bool UVornicContentManager::StartVRPackage(TSharedPtr<FVRPackageMetaData> Package, FString RunArguments, bool bUseVersion, FString VersionGuid,
	FString LessonGuid, FString VoiceLocale, FString WrittenLocale)
{
	(void)bUseVersion;
	(void)VersionGuid;
	// The navigation options: the first two tokens of the run arguments.
	TArray<FString> Tokens;
	RunArguments.ParseIntoArrayWS(Tokens);
	FString NavigationSwitch;
	for (int32 I = 0; I < Tokens.Num() && I < 2; ++I)
	{
		NavigationSwitch += (I > 0 ? TEXT(" ") : TEXT("")) + Tokens[I];
	}
	UVornicGameInstance* GameInstance = GetGameInstance<UVornicGameInstance>();
	if (!Package.IsValid() || GameInstance == nullptr)
	{
		return false;
	}
	const FString Folder = VornicLocalPackage::LibraryPackageDir(Package->Guid);
	if (Folder.IsEmpty() || !IFileManager::Get().DirectoryExists(*Folder))
	{
		UE_LOG(LogVornicContentManager, Log, TEXT("Package %s is not installed on this device"), *Package->Guid);
		return false;
	}
	// The scene document of the installed package, else the folder itself.
	FString Scene = Folder;
	for (const TCHAR* Extension : {TEXT("*.vrsim"), TEXT("*.vr360"), TEXT("*.360sim")})
	{
		TArray<FString> Found;
		IFileManager::Get().FindFiles(Found, *FPaths::Combine(Folder, Extension), true, false);
		if (Found.Num() > 0)
		{
			Found.Sort();
			Scene = FPaths::Combine(Folder, Found[0]);
			break;
		}
	}
	FString Arguments = FString::Printf(TEXT("scene=\"%s\" guid=\"%s\" %s"), *Scene, *Package->Guid, *NavigationSwitch);
	if (!VoiceLocale.IsEmpty())
	{
		Arguments += TEXT(" -VCLocale=") + VoiceLocale;
	}
	if (!WrittenLocale.IsEmpty())
	{
		Arguments += TEXT(" -WrittenLocale=") + WrittenLocale;
	}
	if (!LessonGuid.IsEmpty())
	{
		Arguments += TEXT(" -lesson_guid=") + LessonGuid;
	}
	RunningPackageGUID = Package->Guid;
	GameInstance->LoadLevel(Arguments);
	return true;
}

void UVornicContentManager::OnAppEnterBackground()
{
}

void UVornicContentManager::OnAppEnteredForeground()
{
}
