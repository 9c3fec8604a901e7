// Exporting library items to a package file the user chose, optionally with the self-running
// program beside it. Zipping and building run on a worker; every UI step runs on the game thread.
#include "Managers/VornicContentManager.h"

#include "Async/Async.h"
#include "HAL/FileManager.h"
#include "Managers/VornicDatabaseManager.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopLoadingOverlay.h"
#include "Managers/VornicUIManager.h"
#include "Managers/VornicVRPackageManager.h"
#include "Misc/Paths.h"
#include "Package/VRPackageMetaData.h"
#include "Package/VornicTransferCommands.h"
#include "VornicZipInside.h"

#include <atomic>

// Writes a package to a chosen path, by zipping its saved folder or by downloading its archive,
// and can then build an executable from the result. ExportModel checks the free space and picks
// the route. Both routes enter the lower-cased destination in ExportsUnderWay, and each way an
// export ends has to take it out again, or that path could not be exported to a second time.
DEFINE_LOG_CATEGORY_STATIC(LogVornicContentExport, Log, All);

namespace VornicContentManagerExport
{
	// A negative value means that nothing is forced. Zero is a real forced value, so a full disk
	// can be imitated. It is atomic so that setting and reading it from different threads is
	// defined.
	std::atomic<int64> FreeSpaceForTesting{-1};

	int64 FolderSize(const FString& Folder)
	{
		int64 Total = 0;
		IFileManager::Get().IterateDirectoryRecursively(*Folder, [&Total](const TCHAR* Path, bool bIsDirectory) {
			if (!bIsDirectory)
			{
				// FileSize returns -1 for a file it cannot find, for instance one deleted during
				// the walk. The clamp keeps that from lowering the total.
				Total += FMath::Max<int64>(0, IFileManager::Get().FileSize(Path));
			}
			// Returning false would end the walk early.
			return true;
		});
		return Total;
	}

	FString ExePathOf(const FString& Destination)
	{
		// "out/car.zip" becomes "out/car.exe", in the same folder.
		return FPaths::ChangeExtension(Destination, TEXT("exe"));
	}
}

bool UVornicContentManager::GetFreeSpace(const FString& Path, uint64& OutFreeBytes)
{
	const int64 Forced = VornicContentManagerExport::FreeSpaceForTesting.load();
	if (Forced >= 0)
	{
		OutFreeBytes = uint64(Forced);
		return true;
	}
	// The volume of the nearest existing folder on the way to the path.
	FString Probe = Path;
	// The destination file usually does not exist yet, so the path is shortened step by step: for
	// "D:/a/b/car.zip" with only "D:/a" present, the probe ends at "D:/a".
	while (!Probe.IsEmpty() && !IFileManager::Get().DirectoryExists(*Probe))
	{
		const FString Parent = FPaths::GetPath(Probe);
		// A path that is its own parent would otherwise keep the loop running forever.
		if (Parent == Probe)
		{
			break;
		}
		Probe = Parent;
	}
	uint64 Total = 0;
	// False means the free space is unknown, as when the path has been shortened to nothing.
	return !Probe.IsEmpty() && IFileManager::Get().GetDiskTotalAndFreeSpace(*Probe, Total, OutFreeBytes);
}

// A negative value returns GetFreeSpace to asking the disk.
void UVornicContentManager::SetFreeSpaceForTesting(int64 FreeBytes)
{
	VornicContentManagerExport::FreeSpaceForTesting.store(FreeBytes);
}

void UVornicContentManager::ExportModel(TSharedPtr<FVRPackageMetaData> MetaData, FString Destination, bool bIsVersion, FString VersionGuid, bool bExe)
{
	if (!MetaData.IsValid() || Destination.IsEmpty())
	{
		return;
	}
	FString SourceGuid = MetaData->Guid;
	bool bLocal = (MetaData->Status & int32(EModelStatus::eSAVED)) != 0;
	if (bIsVersion)
	{
		TSharedPtr<FVersionInfo> Version = MakeShared<FVersionInfo>();
		FVornicDatabaseManager* Database = FVornicDatabaseManager::Get();
		if (Database == nullptr || !Database->GetVersion(VersionGuid, Version))
		{
			return;
		}
		// From here on the version stands in for the item: its guid names the folder and its own
		// flag decides between zipping and downloading.
		SourceGuid = Version->Guid;
		bLocal = Version->bIsSaved;
	}
	// The package must fit into the destination's free space (a saved package by its folder's size).
	const FString SourceFolder = GetPackageFolder(SourceGuid);
	// A package that is not saved counts as 0 bytes, since its size is not known here.
	const int64 PackageSize = bLocal && !SourceFolder.IsEmpty() ? VornicContentManagerExport::FolderSize(SourceFolder) : 0;
	uint64 FreeBytes = 0;
	// The package must be strictly smaller than the free space: 500 bytes need at least 501 free.
	// A size of 0 is refused only when nothing is free. If the free space cannot be determined,
	// the export goes ahead.
	if (GetFreeSpace(Destination, FreeBytes) && uint64(PackageSize) >= FreeBytes)
	{
		ShowInfoMessage(TEXT("ExportingFailed"), TEXT("ExtractDataMessage"));
		return;
	}
	if (bLocal)
	{
		ExportLocalItem(SourceGuid, Destination, bExe);
	}
	else
	{
		ExportCloudItem(MetaData, Destination, bIsVersion, bIsVersion ? SourceGuid : FString(), bExe);
	}
}

void UVornicContentManager::FinishExport(const FString& Destination, bool bSuccess)
{
	// The key must be lower-cased exactly as it was when added, or the entry would stay.
	ExportsUnderWay.Remove(Destination.ToLower());
	if (!bSuccess)
	{
		ShowInfoMessage(TEXT("ExportingFailed"), TEXT("ExportingFailed"));
	}
}

void UVornicContentManager::ExportLocalItem(FString PackageGuid, FString Destination, bool bExe)
{
	const FString Folder = GetPackageFolder(PackageGuid);
	// Checked before the destination is registered, so this return leaves no entry behind.
	if (Folder.IsEmpty())
	{
		UE_LOG(LogVornicContentExport, Warning, TEXT("A package whose identifier is not a plain name was not exported"));
		return;
	}
	bool bRunning = false;
	// Add reports through its second argument whether the key was already there. "Out/Car.zip" and
	// "out/car.zip" share one key, so two exports cannot write to the same file at once.
	ExportsUnderWay.Add(Destination.ToLower(), &bRunning);
	if (bRunning)
	{
		return;
	}
	UVornicUIManager* UI = GetUIManager();
	const FGuid Overlay = UI ? UI->ShowLoading(TEXT("ExportingModel"), false) : FGuid();
	TWeakObjectPtr<UVornicContentManager> WeakThis(this);
	// Everything the worker needs is captured by value. The weak pointer is only passed along here
	// and resolved on the game thread, where garbage collection cannot remove the manager during
	// use.
	Async(EAsyncExecution::TaskGraph, [WeakThis, Folder, Destination, bExe, Overlay]() {
		const bool bZipped = FVornicZipInside::CreateZipFromFolder(Folder, Destination, TEXT("json"));
		AsyncTask(ENamedThreads::GameThread, [WeakThis, Overlay, bZipped, bExe, Destination]() {
			UVornicContentManager* Self = WeakThis.Get();
			if (Self == nullptr)
			{
				return;
			}
			if (UVornicUIManager* UIManager = Self->GetUIManager())
			{
				UIManager->HideLoading(Overlay);
			}
			if (!bZipped || !bExe)
			{
				if (!bZipped)
				{
					UE_LOG(LogVornicContentExport, Warning, TEXT("The package could not be written to %s"), *Destination);
				}
				// Covers two endings: a failed zip, which shows the message, and a finished export
				// without an executable, which ends silently.
				Self->FinishExport(Destination, bZipped);
				return;
			}
			UVornicUIManager* UIManager = Self->GetUIManager();
			const FGuid ExeOverlay = UIManager ? UIManager->ShowLoading(TEXT("CreatingExe"), false) : FGuid();
			// The build goes back to a worker so the game thread is not held up. The destination
			// stays registered meanwhile, because the archive just written there is the input.
			Async(EAsyncExecution::TaskGraph, [WeakThis, Destination, ExeOverlay]() {
				const bool bBuilt = FVornicVRPackageManager::Get().VRPackageToExe(Destination, VornicContentManagerExport::ExePathOf(Destination));
				AsyncTask(ENamedThreads::GameThread, [WeakThis, Destination, ExeOverlay, bBuilt]() {
					if (UVornicContentManager* Manager = WeakThis.Get())
					{
						if (UVornicUIManager* UIManagerNow = Manager->GetUIManager())
						{
							UIManagerNow->HideLoading(ExeOverlay);
						}
						Manager->FinishExport(Destination, bBuilt);
					}
				});
			});
		});
	});
}

void UVornicContentManager::ExportCloudItem(TSharedPtr<FVRPackageMetaData> MetaData, FString Destination, bool bIsVersion, FString VersionGuid, bool bExe)
{
	bool bRunning = false;
	ExportsUnderWay.Add(Destination.ToLower(), &bRunning);
	if (bRunning)
	{
		return;
	}
	UVornicUIManager* UI = GetUIManager();
	// Without a UI a new guid still identifies the transfer. OnAWSError remembers failures by this
	// id, so a shared id would make a later failure look already reported.
	const FGuid LoadingGuid = UI ? UI->ShowLoading(TEXT("Downloading"), true) : FGuid::NewGuid();
	TSharedPtr<FProcessModelCommand> Command = MakeShared<FProcessModelCommand>();
	Command->PackageMetaData = MetaData;
	if (bIsVersion)
	{
		Command->bIsVersion = true;
		Command->VersionGuid = VersionGuid;
	}
	Command->TargetPath = Destination;
	Command->bDownloadOnly = true;
	Command->OnProgress.BindUObject(this, &UVornicContentManager::OnAWSExportProgress, LoadingGuid);
	// A lambda is used because the destination must be released as well as the error shown. Being
	// bound weakly, it does not run once the manager is gone, which makes the captured this
	// usable.
	Command->OnError.BindWeakLambda(this, [this, LoadingGuid, Destination](const FString& Error) {
		ExportsUnderWay.Remove(Destination.ToLower());
		OnAWSError(Error, LoadingGuid, false);
	});
	Command->OnSuccess.BindUObject(this, &UVornicContentManager::OnAWSExportCompleted, LoadingGuid, Destination, bExe);
	FVornicVRPackageManager::Get().DownloadModel(Command);
}

void UVornicContentManager::OnAWSExportProgress(int32 Percent, FGuid LoadingGuid)
{
	if (UVornicUIManager* UI = GetUIManager())
	{
		// The overlay may already be closed, in which case the progress is dropped.
		if (UVornicNewPortalDesktopLoadingOverlay* Overlay = UI->GetLoadingWidget(LoadingGuid))
		{
			Overlay->SetProgress(Percent);
		}
	}
}

void UVornicContentManager::OnAWSExportCompleted(TSharedPtr<FVRPackageMetaData> /*MetaData*/, FGuid LoadingGuid, FString Destination, bool bExe)
{
	UVornicUIManager* UI = GetUIManager();
	if (UI == nullptr)
	{
		// This early return bypasses FinishExport, so it has to release the destination itself.
		ExportsUnderWay.Remove(Destination.ToLower());
		return;
	}
	UI->HideLoading(LoadingGuid);
	if (!bExe)
	{
		FinishExport(Destination, true);
		return;
	}
	const FGuid ExeOverlay = UI->ShowLoading(TEXT("CreatingExe"), false);
	TWeakObjectPtr<UVornicContentManager> WeakThis(this);
	// The same build step that ends a local export. FinishExport runs only after it, so the
	// destination stays reserved until the executable is done or has failed.
	Async(EAsyncExecution::TaskGraph, [WeakThis, Destination, ExeOverlay]() {
		const bool bBuilt = FVornicVRPackageManager::Get().VRPackageToExe(Destination, VornicContentManagerExport::ExePathOf(Destination));
		AsyncTask(ENamedThreads::GameThread, [WeakThis, Destination, ExeOverlay, bBuilt]() {
			if (UVornicContentManager* Manager = WeakThis.Get())
			{
				if (UVornicUIManager* UIManagerNow = Manager->GetUIManager())
				{
					UIManagerNow->HideLoading(ExeOverlay);
				}
				Manager->FinishExport(Destination, bBuilt);
			}
		});
	});
}
