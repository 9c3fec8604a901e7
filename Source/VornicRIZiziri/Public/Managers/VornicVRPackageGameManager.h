// Starting packages as the game sees them: launch arguments from package metadata and links; and
// saving the running scene as a package.
#pragma once

#include "CoreMinimal.h"
#include "Delegates/Delegate.h"
#include "Engine/EngineTypes.h"
#include "System/VornicRIZiziriEnums.h"
#include "UObject/WeakObjectPtr.h"

class AVornicController;
struct FExternalModelData;
struct FPackageData;
class UWorld;
struct FStartSavedModelCommand;
struct FVRPackageMetaData;

// The end of a package save: whether the package was written, and its path.
DECLARE_DELEGATE_TwoParams(FVornicOnVRPackageSaved, bool /*bSuccess*/, const FString& /*PackagePath*/);

// A request to save the running scene as the package "<Folder>/<Name>.vrpackage".
struct FVRPackageSaveData
{
	UWorld* World = nullptr;
	FString Folder;
	// The package's file name without extension; a GUID text here becomes the package's GUID.
	FString Name;
	// Called on the game thread when the save ends.
	FVornicOnVRPackageSaved OnSaved;
	// A preview image of 850 x 460 pixels seen from PreviewTransform.
	bool bCapturePreview = false;
	FTransform PreviewTransform = FTransform::Identity;
	bool bMakeExe = false;
};

class VORNICRIZIZIRI_API FVornicVRPackageGameManager
{
public:
	static FVornicVRPackageGameManager& Get();

	// A "vornicvr://" link as the record that opens its package: the target (percent-decoded, a
	// scheme that lost its colon repaired) or, with tcapi, an http(s) "vrpackage" parameter as the
	// scene, the learning-record parameters only with tcapi, and the raw query. False when the
	// scene holds a quote or a control character (it would break the launch text).
	static bool ParseBrowserVRLink(const FString& Link, FExternalModelData& OutData);
	// Opens the package of a "vornicvr://" link through the world's viewer game state.
	void HandleBrowserVRProtocol(FString Link, UWorld* InWorld);
	// Once: remembers the data directory.
	void Init();
	void Shutdown();
	bool IsInitialized() const { return bInitialized; }
	const FString& GetDataDirectory() const { return DataDirectory; }

	// The scene file extension of a scene kind: "vrsim" for a 3D scene, "360sim" for a 360 scene,
	// empty for any other value.
	static FString SceneTypeToExt(EVornicSceneType Type);

	// Starts a saved library package (or stored version): builds its launch line and has the
	// world's game instance load the scene level. False with the command's Result set when it does
	// not start (a choice to make, an unreadable package, a store package while signed out, no
	// scene file); false with nothing set for a null command.
	bool StartSavedModel(TSharedPtr<FStartSavedModelCommand> Command);

	// Writes the scene document into a fresh working folder of its own (in this user's temporary
	// package folder, never a folder that was there before), packs it with its description (and
	// thumbnail) on a worker thread into the package, removes that folder and reports on the game
	// thread. Game thread only. Fails (nothing packed) without a written scene document.
	void SaveVRPackage(const FVRPackageSaveData& Data);
	// The thumbnail step of a save: writes "<image GUID>.png" (BGRA pixels, Width x Height) into
	// Folder and only then names it in the description ("ImageID" and its "png" resource). False,
	// the description unchanged, when the pixels fall short or the file is not written. Any thread
	// once the image module is loaded.
	static bool AddThumbnail(FPackageData& Package, const TArray<FColor>& Pixels, int32 Width, int32 Height, const FString& Folder);
	bool bSaving = false;
	FString LastSavedPackage;

	// The user's save: to Path ("<folder>/<name>.vrpackage"), or with an empty Path to the next
	// numbered package in this run's date-time folder of the save folder. The user's character is
	// held still while it runs; the end is raised as OnPackageSaved and reported to the server
	// under RequestId. A save while another runs fails at once for that request.
	void SaveScene(bool bMakeExecutable, int64 RequestId, UWorld* InWorld, const FString& Path);
	// The end of SaveScene.
	void OnSavingFinished(bool bSuccess, const FString& Path, int64 RequestId);
	// Raised at the end of every SaveScene: whether it was written, and the package's path.
	DECLARE_MULTICAST_DELEGATE_TwoParams(FOnPackageSaved, bool, const FString&);
	FOnPackageSaved OnPackageSaved;
	// False while a headset shows the scene in stereo: no dialog can be seen there.
	static bool CanAskSaveLocation();
	// Asks the user where to save (the platform's save dialog); false when cancelled. The chosen
	// file comes back with the extension "vrpackage", bOutMakeExecutable when it was an ".exe".
	static bool AskSaveLocation(FString& OutPath, bool& bOutMakeExecutable);

	// Share-back: saves the running scene as a new version of the open library item
	// ("<package root>/<ShareBackGuid>.vrpackage"), uploads it to the object store and registers the
	// version with the web service; the end is reported to the server under RequestId. One at a time:
	// while a save or another share-back runs (until one of its four events) it is refused with a
	// failure report; without an open library item it fails at once with
	// OnShareBackVersionFailed and its report.
	void NewShareBackVersion(UWorld* InWorld, int64 RequestId);
	bool IsShareBackRunning() const { return bShareBackRunning; }
	// The message keys of the two refusals.
	static constexpr const TCHAR* ShareBackRunningKey = TEXT("ShareBackInProgress");
	static constexpr const TCHAR* ShareBackNoContentKey = TEXT("ShareBackNoContent");
	void OnVRVersionFinished(bool bSuccess, const FString& Path, int64 RequestId);
	void OnAWSCompleted(TSharedPtr<FVRPackageMetaData> MetaData, int64 RequestId);
	void OnAWSError(const FString& Error, int64 RequestId);
	void OnAddVersionSuccess(int64 RequestId);
	void OnAddVersionFailed(const FString& Error, int64 RequestId);
	// Deletes the version's package file (read-only or not).
	void DeleteShareBackPackage();
	FString GetShareBackPackagePath() const;
	// The version's GUID (lower case, hyphenated): also its package's file name and GUID.
	FString ShareBackGuid;
	DECLARE_MULTICAST_DELEGATE_TwoParams(FOnShareBackSaveFailed, bool, const FString&);
	DECLARE_MULTICAST_DELEGATE_OneParam(FOnShareBackFailed, const FString&);
	FOnShareBackSaveFailed OnShareBackSaveFailed;
	FOnShareBackFailed OnShareBackUploadFailed;
	FOnShareBackFailed OnShareBackVersionFailed;
	FSimpleMulticastDelegate OnShareBackVersionAdded;

	// The world of the save that runs, the movement mode the user's character had before the save
	// held it still, and whether a share-back (which keeps LastSavedPackage) runs.
	TWeakObjectPtr<UWorld> World;
	TEnumAsByte<EMovementMode> SavedMovementMode = MOVE_Walking;
	bool bShareBackInProgress = false;
	// The thumbnail's size.
	static constexpr int32 ThumbnailWidth = 850;
	static constexpr int32 ThumbnailHeight = 460;

private:
	// The world's first player controller when it is a live viewer controller.
	static AVornicController* FirstVornicController(UWorld* InWorld);
	// Holds the user's character still while a save runs (input blocked, no movement), or lets it go.
	void HoldUser(AVornicController* Controller, bool bHold);
	// The end of a share-back: the user moves again and the next one may start.
	void EndShareBack(AVornicController* Controller);

	// From the start of a share-back until one of its four events.
	bool bShareBackRunning = false;

	bool bInitialized = false;
	FString DataDirectory;
};
