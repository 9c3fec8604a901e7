// Starting packages as the game sees them: launch arguments from package metadata and links; and
// saving the running scene as a package.
#pragma once

#include "CoreMinimal.h"
#include "Delegates/Delegate.h"

class UWorld;

// The end of a package save: whether the package was written, and its path.
DECLARE_DELEGATE_TwoParams(FVornicOnVRPackageSaved, bool /*bSuccess*/, const FString& /*PackagePath*/);

// A request to save the running scene as the package "<Directory>/<Name>.vrpackage".
struct FVRPackageSaveData
{
	UWorld* World = nullptr;
	FString Directory;
	// The package's file name without extension; a GUID text here becomes the package's GUID.
	FString Name;
	// Called on the game thread when the save ends.
	FVornicOnVRPackageSaved OnFinished;
	// A thumbnail of 850 x 460 pixels seen from ThumbnailTransform.
	bool bCaptureThumbnail = false;
	FTransform ThumbnailTransform = FTransform::Identity;
	bool bMakeExecutable = false;
};

class VORNICRIZIZIRI_API FVornicVRPackageGameManager
{
public:
	static FVornicVRPackageGameManager& Get();
	// Once: remembers the data directory.
	void Init();
	void Shutdown();
	bool IsInitialized() const { return bInitialized; }
	const FString& GetDataDirectory() const { return DataDirectory; }

	// Writes the scene document into "<Directory>/<Name>_Temp", packs it with its description
	// (and thumbnail) on a worker thread into the package, removes the folder and reports on the
	// game thread. Game thread only.
	void SaveVRPackage(const FVRPackageSaveData& Data);
	bool bSaving = false;
	FString LastSavedPackage;
	// The thumbnail's size.
	static constexpr int32 ThumbnailWidth = 850;
	static constexpr int32 ThumbnailHeight = 460;

private:
	bool bInitialized = false;
	FString DataDirectory;
};
