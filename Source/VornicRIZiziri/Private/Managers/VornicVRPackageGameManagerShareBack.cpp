// Share-back: the running scene, with the changes made in it, saved as a new version of the open
// library item, uploaded to the object store and registered as a version with the web service. Each
// share-back ends with one of four events and one report to the server.
#include "Managers/VornicVRPackageGameManager.h"

#include "Characters/VornicController.h"
#include "Characters/VornicGlobalRpcCaller.h"
#include "Data/VornicData.h"
#include "Engine/World.h"
#include "HAL/FileManager.h"
#include "Managers/VornicDatabaseManager.h"
#include "Managers/VornicVRPackageManager.h"
#include "Misc/Paths.h"
#include "Package/VRPackageMetaData.h"
#include "Package/VornicTransferCommands.h"
#include "Rest/VornicRestCommands.h"
#include "Rest/VornicRestManager.h"
#include "System/VornicViewerGameMode.h"
#include "System/VornicViewerGameState.h"
#include "VornicCoreEnums.h"

DEFINE_LOG_CATEGORY_STATIC(LogVornicShareBack, Log, All);

namespace
{
	// The library item the scene was opened from; empty without a viewer game mode or item.
	FString ContentGuidOf(UWorld* World)
	{
		// The game mode exists only on the server side, so on a network client the result is empty
		// and a share-back is refused.
		const AVornicViewerGameMode* GameMode = World ? World->GetAuthGameMode<AVornicViewerGameMode>() : nullptr;
		return GameMode ? GameMode->GetContentGUID() : FString();
	}

	void ReportShareBack(AVornicController* Controller, bool bSuccess, int64 RequestId)
	{
		// Without a controller there is no caller object, and the report is dropped; the events
		// still reach local listeners.
		if (UVornicGlobalRpcCaller* Rpc = Controller ? Controller->GetGlobalRpcCaller() : nullptr)
		{
			Rpc->Server_ShareBackExecution(bSuccess, RequestId);
		}
	}
}

FString FVornicVRPackageGameManager::GetShareBackPackagePath() const
{
	// Must match the path SaveVRPackage builds from the folder and name given in
	// NewShareBackVersion, because the upload and the clean-up find the file through it.
	return FVornicVRPackageManager::Get().GetTempPackagesDir() / ShareBackGuid + TEXT(".vrpackage");
}

// Begins a chain of callbacks: save, upload, registration. Each step starts the next from its
// success callback, and RequestId travels along in the lambdas so that the final report answers
// the right request.
void FVornicVRPackageGameManager::NewShareBackVersion(UWorld* InWorld, int64 RequestId)
{
	AVornicController* Controller = FirstVornicController(InWorld);
	// The later steps use the one ShareBackGuid: a second share-back would take the running one's.
	// A refused request leaves World alone: the running save finishes and reports in its own world.
	if (bSaving || bShareBackRunning)
	{
		UE_LOG(LogVornicShareBack, Warning, TEXT("Share-back refused: a save or another share-back is running"));
		ReportShareBack(Controller, false, RequestId);
		return;
	}
	World = InWorld;
	if (ContentGuidOf(InWorld).IsEmpty())
	{
		UE_LOG(LogVornicShareBack, Warning, TEXT("Share-back refused: no library item is open"));
		OnShareBackVersionFailed.Broadcast(ShareBackNoContentKey);
		ReportShareBack(Controller, false, RequestId);
		return;
	}
	bShareBackRunning = true;
	// One GUID serves as file name, package id and version id. Since the name parses as a GUID,
	// Pack takes it as the package's id.
	ShareBackGuid = FGuid::NewGuid().ToString(EGuidFormats::DigitsWithHyphensLower);
	HoldUser(Controller, true);
	FVRPackageSaveData Data;
	Data.World = InWorld;
	Data.Folder = FVornicVRPackageManager::Get().GetTempPackagesDir();
	Data.Name = ShareBackGuid;
	Data.bCapturePreview = true;
	Data.PreviewTransform = Controller ? Controller->GetCharacterPreviewTransform() : FTransform::Identity;
	Data.bMakeExe = false;
	Data.OnSaved.BindLambda([this, RequestId](bool bSuccess, const FString& Path) { OnVRVersionFinished(bSuccess, Path, RequestId); });
	// Covers only the save, while bShareBackRunning covers the whole chain up to EndShareBack. It
	// has to be set before SaveVRPackage, whose last task reads it to leave LastSavedPackage
	// unchanged.
	bShareBackInProgress = true;
	SaveVRPackage(Data);
}

// Every ending of a started share-back comes through here before its event is broadcast, so a
// listener may begin a new one straight away.
void FVornicVRPackageGameManager::EndShareBack(AVornicController* Controller)
{
	bShareBackRunning = false;
	HoldUser(Controller, false);
}

void FVornicVRPackageGameManager::OnVRVersionFinished(bool bSuccess, const FString& Path, int64 RequestId)
{
	bShareBackInProgress = false;
	UWorld* SavedWorld = World.Get();
	AVornicController* Controller = FirstVornicController(SavedWorld);
	if (!bSuccess)
	{
		// A failed save can leave an unfinished archive under this name.
		DeleteShareBackPackage();
		EndShareBack(Controller);
		OnShareBackSaveFailed.Broadcast(false, Path);
		ReportShareBack(Controller, false, RequestId);
		return;
	}
	const FString ContentGuid = ContentGuidOf(SavedWorld);
	// Stays null without a database or a matching record; the upload then gets empty metadata. If
	// the metadata comes back without a GUID, OnAWSCompleted ends the share-back as failed.
	TSharedPtr<FVRPackageMetaData> Row;
	if (FVornicDatabaseManager* Database = FVornicDatabaseManager::Get())
	{
		Database->GetVRPackage(ContentGuid, Row, EModelCategory::eNONE, FString());
	}
	TSharedPtr<FProcessModelCommand> Upload = MakeShared<FProcessModelCommand>();
	Upload->PackageMetaData = Row.IsValid() ? Row : MakeShared<FVRPackageMetaData>();
	Upload->bIsVersion = true;
	Upload->VersionGuid = ShareBackGuid;
	Upload->FileSize = IFileManager::Get().FileSize(*Path);
	Upload->SourcePath = GetShareBackPackagePath();
	Upload->OnSuccess.BindLambda([this, RequestId](TSharedPtr<FVRPackageMetaData> MetaData) { OnAWSCompleted(MetaData, RequestId); });
	Upload->OnError.BindLambda([this, RequestId](const FString& Error) { OnAWSError(Error, RequestId); });
	// The package has to stay on disk until the upload answers; OnAWSCompleted and OnAWSError
	// delete it.
	FVornicVRPackageManager::Get().UploadModel(Upload);
}

void FVornicVRPackageGameManager::OnAWSCompleted(TSharedPtr<FVRPackageMetaData> MetaData, int64 RequestId)
{
	// Removes only the local file. ShareBackGuid keeps its value, because the registration below
	// still needs it.
	DeleteShareBackPackage();
	UWorld* SavedWorld = World.Get();
	const FString ContentGuid = MetaData.IsValid() ? MetaData->Guid : FString();
	if (ContentGuid.IsEmpty())
	{
		// A version of no item would be stored under "" and reported as added.
		UE_LOG(LogVornicShareBack, Warning, TEXT("The uploaded version names no library item; it is not registered"));
		// Called directly, so that this ending also releases the user, clears the running flag,
		// raises one event and sends one report.
		OnAddVersionFailed(ShareBackNoContentKey, RequestId);
		return;
	}
	// The user can move again while the web service is still working. bShareBackRunning stays set,
	// so another save-back request is refused until the answer arrives.
	HoldUser(FirstVornicController(SavedWorld), false);
	// The save's temporary gadget nodes go only once the version is stored.
	const AVornicViewerGameState* GameState = SavedWorld ? SavedWorld->GetGameState<AVornicViewerGameState>() : nullptr;
	if (UVornicData* Data = GameState ? GameState->GetVornicData() : nullptr)
	{
		Data->FinishSavingGadgets();
	}
	TSharedPtr<FAddModelVersionCommand> Version = MakeShared<FAddModelVersionCommand>();
	Version->ContentGuid = ContentGuid;
	Version->Name = TEXT("untitled");
	// Names the file without a folder; the local path means nothing to the web service.
	Version->ResourceFile = ShareBackGuid + TEXT(".vrpackage");
	Version->ResourceType = TEXT("vrpackage");
	Version->VersionGuid = ShareBackGuid;
	Version->OnSuccess.BindLambda([this, RequestId]() { OnAddVersionSuccess(RequestId); });
	Version->OnFailure.BindLambda([this, RequestId](const FString& Error) { OnAddVersionFailed(Error, RequestId); });
	FVornicRestManager::Get().AddModelVersion(Version);
}

void FVornicVRPackageGameManager::OnAWSError(const FString& Error, int64 RequestId)
{
	DeleteShareBackPackage();
	AVornicController* Controller = FirstVornicController(World.Get());
	EndShareBack(Controller);
	OnShareBackUploadFailed.Broadcast(Error);
	ReportShareBack(Controller, false, RequestId);
}

void FVornicVRPackageGameManager::OnAddVersionSuccess(int64 RequestId)
{
	AVornicController* Controller = FirstVornicController(World.Get());
	EndShareBack(Controller);
	OnShareBackVersionAdded.Broadcast();
	ReportShareBack(Controller, true, RequestId);
}

// Reached from the web service's failure and from an upload whose metadata names no item. The
// package has been deleted by then in both cases.
void FVornicVRPackageGameManager::OnAddVersionFailed(const FString& Error, int64 RequestId)
{
	AVornicController* Controller = FirstVornicController(World.Get());
	EndShareBack(Controller);
	OnShareBackVersionFailed.Broadcast(Error);
	ReportShareBack(Controller, false, RequestId);
}

void FVornicVRPackageGameManager::DeleteShareBackPackage()
{
	// With an empty GUID the path would be a bare ".vrpackage" in the temporary folder, a file no
	// share-back made.
	if (ShareBackGuid.IsEmpty())
	{
		return;
	}
	const FString Path = GetShareBackPackagePath();
	if (FPaths::FileExists(Path))
	{
		// The flags mean that a missing file is no error, a read-only file is deleted as well, and
		// nothing is logged on failure.
		IFileManager::Get().Delete(*Path, false, true, true);
	}
}
