// The user's package library as the game instance sees it: the running package, the home scene
// and starting or adding library packages.
#pragma once

#include "CoreMinimal.h"
#include "Subsystems/GameInstanceSubsystem.h"
#include "VornicCoreEnums.h"
#include "VornicContentManager.generated.h"

struct FVRPackageMetaData;

// A package opened from an outside link.
struct FExternalModelData
{
	FString TcApi;
	FString ScenePath;
	FString Endpoint;
	FString Auth;
	FString Actor;
	FString Registration;
	FString Context;
	FString PackageGuid;
	FString LessonGuid;
	FString LaunchUrl;
};

UCLASS()
class VORNICRIZIZIRI_API UVornicContentManager : public UGameInstanceSubsystem
{
	GENERATED_BODY()

public:
	void Initialize(FSubsystemCollectionBase& Collection) override;
	void Deinitialize() override;

	// Copies the launch's seamless_scene value.
	void OnPostParsingLaunchData();
	// Records a downloaded package folder in the library database, replacing an older entry.
	bool AddDownloadedPackageToLibrary(const FString& PackageGuid, const FString& Title, const FString& Date);
	// Adds a package file to the local library: reads its metadata, unpacks it into the data
	// folder's "Packages/<GUID>" (within the unpacking limits) and records it in the library
	// database. False (one log line) when any step fails. The library images, the metadata file's
	// rewrite, the loading overlay and the upload are not made here.
	bool AddContentFromVRPackage_Internal(const FString& PackagePath, const FString& ImagePath, bool bUpload,
		TSharedPtr<FVRPackageMetaData> EditedMetaData, bool bShowLoading);
	// Starts a library package: an installed one opens at once; one that is not installed is left
	// to the library's download (false). The first two blank-separated tokens of RunArguments and the
	// locales (when not empty) reach the scene's launch line.
	bool StartVRPackage(TSharedPtr<FVRPackageMetaData> Package, FString RunArguments, bool bUseVersion, FString VersionGuid, FString LessonGuid,
		FString VoiceLocale, FString WrittenLocale);
	// Whether a library package may be used in a multi-user session: a package of the library
	// (not a lesson, demo or store item) in the user's cloud, and no 360 scene.
	bool ModelSupportsMultiUser(const FString& Guid, EModelCategory Category) const;

	// The first scene opened after start (scripts return to it); empty when none.
	FString HomeScenePath;
	// The package being run; empty when none.
	FString RunningPackageGUID;
	FString SeamlessScene;

private:
	void OnAppEnterBackground();
	void OnAppEnteredForeground();
};
