// Object-store transfers of the package manager: library downloads, uploads with the web service's
// grants, speech model downloads, and the conversion of a package into a self-running program.
#include "Managers/VornicVRPackageManager.h"

#include "Async/Async.h"
#include "Async/TaskGraphInterfaces.h"
#include "HAL/FileManager.h"
#include "HAL/PlatformProcess.h"
#include "Logging/LogMacros.h"
#include "Managers/VornicDatabaseManager.h"
#include "Managers/VornicPathsManager.h"
#include "Misc/ConfigCacheIni.h"
#include "Misc/Paths.h"
#include "Misc/ScopeLock.h"
#include "Package/VRPackageMetaData.h"
#include "Package/VornicTransferCommands.h"
#include "Rest/VornicRestCommands.h"
#include "Rest/VornicRestManager.h"
#include "VornicAWS_S3Client.h"
#include "VornicCoreEnums.h"
#include "VornicZipInside.h"

#include <filesystem>
#include <system_error>

DEFINE_LOG_CATEGORY_STATIC(LogVornicTransfers, Log, All);

namespace fs = std::filesystem;

namespace
{
// Section of the engine settings that holds the store access for demo packages and speech models.
// Uploads and other packages take their access from a grant of the web service instead.
const TCHAR* const ObjectStoreSection = TEXT("VornicObjectStore");

// A missing key and a missing configuration both come back as an empty string, so callers test for
// emptiness. DownloadModel and DownloadVoiceCommandModel refuse to start when the access key, the
// secret or the bucket is empty.
FString ConfigValue(const TCHAR* Key)
{
	FString Value;
	if (GConfig)
	{
		GConfig->GetString(ObjectStoreSection, Key, Value, GEngineIni);
	}
	return Value;
}

// The converted text is a temporary that ends with the full expression, so it is copied into a
// std::string before the path is built from it.
fs::path StdPath(const FString& Path) { return fs::path(std::string(TCHAR_TO_UTF8(*Path))); }

// A GUID or locale tag used as a folder name: letters, digits, '-' and '_' only, so that it stays one
// element inside its parent folder.
bool IsPlainFolderName(const FString& Name)
{
	// An empty name would stand for the parent folder itself, and a later unpack would then
	// replace that whole folder.
	if (Name.IsEmpty() || Name.Len() > 64)
	{
		return false;
	}
	for (int32 Index = 0; Index < Name.Len(); ++Index)
	{
		const TCHAR Ch = Name[Index];
		// The dot is not on the list, so ".." cannot pass: "en-US" is accepted, while "en.US" and
		// "../x" are refused.
		const bool bPlain = (Ch >= TEXT('0') && Ch <= TEXT('9')) || (Ch >= TEXT('a') && Ch <= TEXT('z')) || (Ch >= TEXT('A') && Ch <= TEXT('Z'))
			|| Ch == TEXT('-') || Ch == TEXT('_');
		if (!bPlain)
		{
			return false;
		}
	}
	return true;
}

// Runs Work on the game thread: at once when already there, otherwise queued.
void OnGameThread(TFunction<void()> Work)
{
	// On the game thread Work finishes before this call returns, so a caller's OnError can fire
	// while DownloadModel or UploadModel is still running.
	if (IsInGameThread())
	{
		Work();
		return;
	}
	FGameThreadQueue::Enqueue(MoveTemp(Work));
}

// The manager's own directory wins, and the paths manager supplies one when it is empty. Packages
// and speech models both build their folders on this result, so they stay under the same root.
FString DataDirectoryOf(const FVornicVRPackageManager& Manager)
{
	const FString Own = Manager.GetDataDirectory();
	return Own.IsEmpty() ? FVornicPathsManager::Get()->GetDataDirectory() : Own;
}

// Unpacks the archive into Folder, replacing an earlier copy only when the new one is complete: the
// archive goes into a sibling folder first, which then takes the final name.
bool UnpackInto(const FString& Archive, const FString& Folder, FString& OutError)
{
	const FString Staging = Folder + TEXT(".unpacking");
	std::error_code Error;
	// An interrupted run may have left a staging folder, and its files would mix with the new
	// ones. The overload with an error code does not throw, and a folder that does not exist is no
	// error.
	fs::remove_all(StdPath(Staging), Error);
	FString Why;
	// On failure Folder has not been touched yet, so an earlier copy stays usable and just the
	// half-filled staging folder goes away.
	if (!FVornicVRPackageManager::UnpackArchive(Archive, Staging, Why))
	{
		fs::remove_all(StdPath(Staging), Error);
		OutError = TEXT("The package cannot be unpacked: ") + Why;
		return false;
	}
	const bool bSwapped = FVornicVRPackageManager::SwapFolderInto(Staging, Folder);
	// The staging name now holds the earlier tree, or the new one after a failure.
	fs::remove_all(StdPath(Staging), Error);
	if (!bSwapped)
	{
		OutError = TEXT("The package folder cannot be written");
		return false;
	}
	return true;
}
} // namespace

// Enters the command under a fresh id, which the caller must hand to EndTransfer on every way out.
// A path that forgets it leaves NumActiveTransfers too high and keeps the command alive in the
// map.
FGuid FVornicVRPackageManager::RegisterTransfer(TSharedPtr<FProcessModelCommand> Command)
{
	const FGuid Id = FGuid::NewGuid();
	FScopeLock Guard(&TransferLock);
	ActiveTransfers.Add(Id, Command);
	return Id;
}

// Removing an id that is no longer there does nothing. Callers end the transfer before they run
// the command's delegates, so a delegate that asks for the count no longer finds its own transfer
// in it.
void FVornicVRPackageManager::EndTransfer(const FGuid& Id)
{
	FScopeLock Guard(&TransferLock);
	ActiveTransfers.Remove(Id);
}

// A download counts from before its grant is asked for until its unpacking is done, an upload just
// from the moment the grant arrives. Speech model downloads are tracked in VoiceModelRequests and
// do not count here.
int32 FVornicVRPackageManager::NumActiveTransfers() const
{
	FScopeLock Guard(&TransferLock);
	return ActiveTransfers.Num();
}

// Checks the command, gets store access from the configuration (demo items) or from the web
// service (everything else), and passes it to StartModelDownload. The access data and the object
// key are written into the command itself, so one command object must not serve two transfers at
// once.
void FVornicVRPackageManager::DownloadModel(TSharedPtr<FProcessModelCommand> Command)
{
	if (!Command.IsValid())
	{
		return;
	}
	if (!Command->PackageMetaData.IsValid())
	{
		OnGameThread([Command]() { Command->OnError.ExecuteIfBound(TEXT("InvalidData")); });
		return;
	}
	// Used for the object name of a demo item, where a version goes by its own GUID. The unpack
	// folder is named after the item's GUID in both cases, so a downloaded version takes the place
	// of the item's earlier tree.
	const FString Guid = Command->bIsVersion ? Command->VersionGuid : Command->PackageMetaData->Guid;
	// The item's GUID is checked even for a version, because it becomes the folder name after the
	// download.
	if (!IsPlainFolderName(Command->PackageMetaData->Guid) || (Command->bIsVersion && !IsPlainFolderName(Command->VersionGuid))
		|| Command->TargetPath.IsEmpty())
	{
		OnGameThread([Command]() { Command->OnError.ExecuteIfBound(TEXT("InvalidData")); });
		return;
	}
	std::error_code Error;
	fs::create_directories(StdPath(FPaths::Combine(DataDirectoryOf(*this), TEXT("Packages"))), Error);

	// Registered before the grant is requested, so the wait for the web service already counts as
	// an active transfer. Both the refusal and the failed start below have to end it again.
	const FGuid Id = RegisterTransfer(Command);
	if (Command->PackageMetaData->Category == EModelCategory::eVORNIC_DEMO)
	{
		// Demo items are public: the configuration holds the store access for them.
		Command->AccessKeyId = ConfigValue(TEXT("DemoAccessKeyId"));
		Command->SecretAccessKey = ConfigValue(TEXT("DemoSecretAccessKey"));
		Command->Region = ConfigValue(TEXT("DemoRegion"));
		Command->BucketName = ConfigValue(TEXT("DemoBucket"));
		const FString Prefix = ConfigValue(TEXT("DemoObjectPrefix"));
		// With the prefix "demo" and the GUID "A1" the key is "demo/A1.vrpackage"; without a
		// prefix it is "A1.vrpackage", with no leading slash.
		Command->SourcePath = (Prefix.IsEmpty() ? FString() : Prefix + TEXT("/")) + Guid + TEXT(".vrpackage");
		if (Command->AccessKeyId.IsEmpty() || Command->SecretAccessKey.IsEmpty() || Command->BucketName.IsEmpty())
		{
			EndTransfer(Id);
			OnGameThread([Command]() { Command->OnError.ExecuteIfBound(TEXT("No access to the demo content is configured")); });
			return;
		}
		StartModelDownload(Id, Command);
		return;
	}

	TSharedPtr<FCanProcessModelCommand> Grant = MakeShared<FCanProcessModelCommand>();
	Grant->MetaData = Command->PackageMetaData;
	Grant->bVersion = Command->bIsVersion;
	Grant->VersionGuid = Command->VersionGuid;
	// The grant names the object key, so the download takes its source from the service and not
	// from the caller. The metadata that comes with the answer is ignored, and the command keeps
	// its own.
	Grant->OnSuccess.BindLambda([this, Id, Command](const FString& Key, const FString& Secret, const FString& Region, const FString& Bucket,
									const FString& ObjectKey, TSharedPtr<FVRPackageMetaData>) {
		Command->AccessKeyId = Key;
		Command->SecretAccessKey = Secret;
		Command->Region = Region;
		Command->BucketName = Bucket;
		Command->SourcePath = ObjectKey;
		StartModelDownload(Id, Command);
	});
	Grant->OnFailure.BindLambda([this, Id, Command](const FString& ErrorCode) {
		EndTransfer(Id);
		Command->OnError.ExecuteIfBound(ErrorCode.IsEmpty() ? FString(TEXT("The download was not granted")) : ErrorCode);
	});
	FVornicRestManager::Get().CanDownloadModel(Grant);
}

// Expects the access data, BucketName, SourcePath and TargetPath to be filled in and Id to be
// registered. From here on each outcome, including a transfer that cannot be created, ends the
// registration and fires either OnSuccess or OnError.
void FVornicVRPackageManager::StartModelDownload(const FGuid& Id, TSharedPtr<FProcessModelCommand> Command)
{
	FVornicAWS_S3Client* Client = FVornicAWS_S3Client::Get();
	Client->Internal_InitS3ClientSDK(Command->AccessKeyId, Command->SecretAccessKey, Command->Region);
	TSharedPtr<FVornicTransferS3> Transfer = Client->CreateFileTransferRequest(Command->BucketName, Command->SourcePath, Command->TargetPath);
	if (!Transfer.IsValid())
	{
		EndTransfer(Id);
		OnGameThread([Command]() { Command->OnError.ExecuteIfBound(TEXT("The download cannot start")); });
		return;
	}
	const FString PackagesDir = FPaths::Combine(DataDirectoryOf(*this), TEXT("Packages"));
	Transfer->DownloadFile([Command](int32 Percent) { Command->OnProgress.ExecuteIfBound(Percent); },
		[this, Id, Command, Transfer, PackagesDir]() {
			// The caller wants just the archive at TargetPath: nothing is unpacked, the saved flag
			// is not set and the database gets no row.
			if (Command->bDownloadOnly)
			{
				EndTransfer(Id);
				Command->OnSuccess.ExecuteIfBound(Command->PackageMetaData);
				return;
			}
			const FString Folder = FPaths::Combine(PackagesDir, Command->PackageMetaData->Guid);
			const FString Archive = Command->TargetPath;
			// Unpacking a large archive would stall the game thread, so it gets its own thread.
			// The result is queued back because the metadata, the database and the caller's
			// delegates are handled on the game thread. The archive at TargetPath is left in
			// place.
			Async(EAsyncExecution::Thread, [this, Id, Command, Folder, Archive]() {
				FString Error;
				const bool bUnpacked = UnpackInto(Archive, Folder, Error);
				FGameThreadQueue::Enqueue([this, Id, Command, bUnpacked, Error]() {
					EndTransfer(Id);
					if (!bUnpacked)
					{
						Command->OnError.ExecuteIfBound(Error);
						return;
					}
					// The library row (saved on this device) and, for a version, its version row.
					TSharedPtr<FVRPackageMetaData> Meta = Command->PackageMetaData;
					// The flag is added with a bitwise or, so other status bits of the item
					// survive. It is set after a complete unpack and before the row is written, so
					// the row carries it.
					Meta->Status |= static_cast<int32>(EModelStatus::eSAVED);
					FVornicDatabaseManager* Database = FVornicDatabaseManager::Get();
					// Without an open database the files are still in place, so the command
					// succeeds and just the rows are skipped.
					if (Database->IsDBInitialized())
					{
						Database->AddVRItem(Meta, false);
						if (Command->bIsVersion)
						{
							TSharedPtr<FVersionInfo> Version = MakeShared<FVersionInfo>();
							Version->Guid = Command->VersionGuid;
							Version->ItemGuid = Meta->Guid;
							Version->bIsSaved = true;
							Database->AddVersion(Version);
						}
					}
					Command->OnSuccess.ExecuteIfBound(Meta);
				});
			});
		},
		[this, Id, Command](const FString& Message) {
			EndTransfer(Id);
			Command->OnError.ExecuteIfBound(Message);
		});
}

// Asks the web service for permission first and opens the store connection in the answer. A
// refusal therefore has no transfer to end, unlike in DownloadModel.
void FVornicVRPackageManager::UploadModel(TSharedPtr<FProcessModelCommand> Command)
{
	if (!Command.IsValid())
	{
		return;
	}
	if (!Command->PackageMetaData.IsValid() || Command->SourcePath.IsEmpty() || !FPaths::FileExists(Command->SourcePath))
	{
		OnGameThread([Command]() { Command->OnError.ExecuteIfBound(TEXT("InvalidData")); });
		return;
	}
	TSharedPtr<FCanProcessModelCommand> Grant = MakeShared<FCanProcessModelCommand>();
	Grant->MetaData = Command->PackageMetaData;
	Grant->bVersion = Command->bIsVersion;
	Grant->bAvatar = Command->bIsAvatar;
	Grant->AvatarType = Command->AvatarType;
	Grant->VersionGuid = Command->VersionGuid;
	// The size on disk decides; a caller's figure may be stale.
	const int64 Size = IFileManager::Get().FileSize(*Command->SourcePath);
	// FileSize gives -1 for a file it cannot find, and an empty file gives 0. In both cases the
	// caller's figure is sent instead.
	Grant->FileSize = Size > 0 ? Size : int64(Command->FileSize);
	Grant->OnSuccess.BindLambda([this, Command](const FString& Key, const FString& Secret, const FString& Region, const FString& Bucket,
									const FString& ObjectKey, TSharedPtr<FVRPackageMetaData>) {
		Command->AccessKeyId = Key;
		Command->SecretAccessKey = Secret;
		Command->Region = Region;
		Command->BucketName = Bucket;
		// In an upload the object key is the target and the local file the source, the reverse of
		// a download. CreateFileTransferRequest still takes bucket, key and local file in the same
		// order for both.
		Command->TargetPath = ObjectKey;
		const FGuid Id = RegisterTransfer(Command);
		FVornicAWS_S3Client* Client = FVornicAWS_S3Client::Get();
		Client->Internal_InitS3ClientSDK(Key, Secret, Region);
		TSharedPtr<FVornicTransferS3> Transfer = Client->CreateFileTransferRequest(Bucket, ObjectKey, Command->SourcePath);
		if (!Transfer.IsValid())
		{
			EndTransfer(Id);
			Command->OnError.ExecuteIfBound(TEXT("The upload cannot start"));
			return;
		}
		Transfer->UploadFile([Command](int32 Percent) { Command->OnProgress.ExecuteIfBound(Percent); },
			[this, Id, Command, Transfer]() {
				EndTransfer(Id);
				Command->OnSuccess.ExecuteIfBound(Command->PackageMetaData);
			},
			[this, Id, Command](const FString& Message) {
				EndTransfer(Id);
				Command->OnError.ExecuteIfBound(Message);
			});
	});
	Grant->OnFailure.BindLambda([Command](const FString& ErrorCode) {
		Command->OnError.ExecuteIfBound(ErrorCode.IsEmpty() ? FString(TEXT("The upload was not granted")) : ErrorCode);
	});
	FVornicRestManager::Get().CanUploadModel(Grant);
}

// Returns a copy, so the caller can run delegates without holding TransferLock. With bEnd the
// entry is also taken out of the map in the same locked step, so a request that comes later starts
// a new download instead of joining a finished one.
TArray<TSharedPtr<FProcessVoiceModelCommand>> FVornicVRPackageManager::VoiceModelWaiters(const FString& Locale, bool bEnd)
{
	FScopeLock Guard(&TransferLock);
	TArray<TSharedPtr<FProcessVoiceModelCommand>> Waiting;
	if (bEnd)
	{
		VoiceModelRequests.RemoveAndCopyValue(Locale, Waiting);
	}
	else if (const TArray<TSharedPtr<FProcessVoiceModelCommand>>* Found = VoiceModelRequests.Find(Locale))
	{
		Waiting = *Found;
	}
	return Waiting;
}

// Two requests for "en-US" during one download give 2. After the outcome was handed out the entry
// is gone and the answer is 0.
int32 FVornicVRPackageManager::NumVoiceModelRequests(const FString& Locale) const
{
	FScopeLock Guard(&TransferLock);
	const TArray<TSharedPtr<FProcessVoiceModelCommand>>* Found = VoiceModelRequests.Find(Locale);
	return Found ? Found->Num() : 0;
}

void FVornicVRPackageManager::DownloadVoiceCommandModel(TSharedPtr<FProcessVoiceModelCommand> Command)
{
	if (!Command.IsValid())
	{
		return;
	}
	const FString Locale = Command->LanguageCode;
	if (!IsPlainFolderName(Locale))
	{
		OnGameThread([Command]() { Command->OnError.ExecuteIfBound(TEXT("Invalid Data")); });
		return;
	}
	{
		// A second request for the same model waits for the running download.
		FScopeLock Guard(&TransferLock);
		// Looking up and adding happen under one lock, otherwise two threads could both find no
		// entry and download the same model twice. The entry lives until the unpacking has ended,
		// so a request arriving in that phase joins too.
		if (TArray<TSharedPtr<FProcessVoiceModelCommand>>* Running = VoiceModelRequests.Find(Locale))
		{
			Running->Add(Command);
			return;
		}
		VoiceModelRequests.Add(Locale, {Command});
	}
	// Every outcome goes to all requests of the locale; the end forgets them.
	const auto FailAll = [this, Locale](const FString& Message) {
		OnGameThread([this, Locale, Message]() {
			for (const TSharedPtr<FProcessVoiceModelCommand>& Waiting : VoiceModelWaiters(Locale, true))
			{
				Waiting->OnError.ExecuteIfBound(Message);
			}
		});
	};
	const FString Bucket = ConfigValue(TEXT("VoiceModelBucket"));
	const FString AccessKey = ConfigValue(TEXT("VoiceModelAccessKeyId"));
	const FString Secret = ConfigValue(TEXT("VoiceModelSecretAccessKey"));
	if (Bucket.IsEmpty() || AccessKey.IsEmpty() || Secret.IsEmpty())
	{
		FailAll(TEXT("No speech model store is configured"));
		return;
	}
	const FString Prefix = ConfigValue(TEXT("VoiceModelPrefix"));
	const FString ObjectKey = (Prefix.IsEmpty() ? FString() : Prefix + TEXT("/")) + Locale + TEXT(".zip");
	const FString ModelsDir = FPaths::Combine(DataDirectoryOf(*this), TEXT("VavuveRoVede"), TEXT("vosk"), TEXT("models"));
	std::error_code Error;
	fs::create_directories(StdPath(ModelsDir), Error);
	// The archive has its own suffix beside the model folder: "en-US.zip.download" is unpacked
	// into "en-US".
	const FString Archive = FPaths::Combine(ModelsDir, Locale + TEXT(".zip.download"));

	FVornicAWS_S3Client* Client = FVornicAWS_S3Client::Get();
	Client->Internal_InitS3ClientSDK(AccessKey, Secret, ConfigValue(TEXT("VoiceModelRegion")));
	TSharedPtr<FVornicTransferS3> Transfer = Client->CreateFileTransferRequest(Bucket, ObjectKey, Archive);
	if (!Transfer.IsValid())
	{
		FailAll(TEXT("The download cannot start"));
		return;
	}
	const FString Folder = FPaths::Combine(ModelsDir, Locale);
	Transfer->DownloadFile(
		[this, Locale](int32 Percent) {
			// The list is read anew for each progress report, so a request that joined midway gets
			// the remaining reports.
			for (const TSharedPtr<FProcessVoiceModelCommand>& Waiting : VoiceModelWaiters(Locale, false))
			{
				Waiting->OnProgress.ExecuteIfBound(Percent);
			}
		},
		[this, Transfer, Archive, Folder, Locale]() {
			Async(EAsyncExecution::Thread, [this, Archive, Folder, Locale]() {
				FString UnpackError;
				const bool bUnpacked = UnpackInto(Archive, Folder, UnpackError);
				std::error_code Ignored;
				// The archive is removed whether or not it could be unpacked, so a retry downloads
				// it again.
				fs::remove(StdPath(Archive), Ignored);
				FGameThreadQueue::Enqueue([this, bUnpacked, UnpackError, Locale]() {
					for (const TSharedPtr<FProcessVoiceModelCommand>& Waiting : VoiceModelWaiters(Locale, true))
					{
						if (bUnpacked)
						{
							Waiting->OnSuccess.ExecuteIfBound(Locale);
						}
						else
						{
							Waiting->OnError.ExecuteIfBound(UnpackError);
						}
					}
				});
			});
		},
		[FailAll](const FString& Message) { FailAll(Message); });
}

// Runs the showroom program and waits for it to end, so the calling thread is blocked for the
// whole conversion. True means that the program ran and returned 0; ExePath itself is not checked
// afterwards.
bool FVornicVRPackageManager::VRPackageToExe(const FString& PackagePath, const FString& ExePath)
{
	// A quote inside a path would split its word differently.
	if (PackagePath.IsEmpty() || ExePath.IsEmpty() || PackagePath.Contains(TEXT("\"")) || ExePath.Contains(TEXT("\""))
		|| !FPaths::FileExists(PackagePath))
	{
		return false;
	}
	// The showroom program: the configured path, else beside the viewer's executable.
	FString Showroom;
	if (GConfig)
	{
		GConfig->GetString(TEXT("VornicShowroom"), TEXT("ExecutablePath"), Showroom, GEngineIni);
	}
	if (Showroom.IsEmpty())
	{
		Showroom = FPaths::Combine(FPaths::GetPath(FPlatformProcess::ExecutablePath()), TEXT("VornicVRShowroom"));
	}
	if (!FPaths::FileExists(Showroom))
	{
		UE_LOG(LogVornicTransfers, Warning, TEXT("The showroom program is not installed: %s"), *Showroom);
		return false;
	}
	// Each path is one quoted word; the process layer never runs a shell.
	const FString Params = FString::Printf(TEXT("-g \"%s\" \"%s\""), *PackagePath, *ExePath);
	// Starts at a failing value, so a code that was never filled in cannot pass for success.
	int32 ReturnCode = -1;
	if (!FPlatformProcess::ExecProcess(*Showroom, *Params, &ReturnCode, nullptr, nullptr))
	{
		return false;
	}
	return ReturnCode == 0;
}

namespace
{
	// True for an absolute path with no control character and no ".." element inside one of the folders.
	bool IsPathInsideFolders(const FString& Path, std::initializer_list<FString> Folders)
	{
		if (Path.IsEmpty() || FPaths::IsRelative(Path))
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
		FPaths::NormalizeFilename(Normal);
		TArray<FString> Parts;
		Normal.ParseIntoArray(Parts, TEXT("/"), true);
		// Whole elements are compared, so a file named "a..b" is fine while "x/../y" is refused.
		// The check runs after normalizing, which turns backslashes into slashes.
		if (Parts.Contains(TEXT("..")))
		{
			return false;
		}
		for (FString Folder : Folders)
		{
			FPaths::NormalizeFilename(Folder);
			// Trailing slashes go first, because exactly one is added back for the comparison.
			while (Folder.EndsWith(TEXT("/")))
			{
				Folder.LeftChopInline(1);
			}
			// The added slash keeps siblings out: "/data/pkg" covers "/data/pkg/a" but not
			// "/data/pkg2/a", and not the folder itself. An empty folder is skipped, since "/"
			// alone would match every absolute path.
			if (!Folder.IsEmpty() && Normal.StartsWith(Folder + TEXT("/"), ESearchCase::CaseSensitive))
			{
				return true;
			}
		}
		return false;
	}
}

// Accepts a path below the data directory, the temporary packages or the save folder. A folder
// that is not set matches nothing.
bool FVornicVRPackageManager::IsInsideViewerFolders(const FString& Path)
{
	const FVornicVRPackageManager& Manager = Get();
	return IsPathInsideFolders(Path, {Manager.GetDataDirectory(), Manager.GetTempPackagesDir(), GetVRPackagesSaveDir()});
}

bool FVornicVRPackageManager::IsInsideTempPackages(const FString& Path)
{
	return IsPathInsideFolders(Path, {Get().GetTempPackagesDir()});
}
