// Standard folders of the project and engine, and path string helpers.
// Folders are returned with a trailing '/'; paths use '/' as separator.
#pragma once

#include "CoreTypes.h"
#include "Containers/UnrealString.h"

#include <initializer_list>

class CORE_API FPaths
{
public:
	// The project folder. Chosen, in this order, by SetProjectDir, the environment variable
	// VORNIC_PROJECT_DIR, the first folder above the executable that holds
	// Config/DefaultEngine.ini or a ProjectDir.txt naming such a folder (the build writes one at
	// the root of its tree), and the current directory.
	static FString ProjectDir();
	static void SetProjectDir(const FString& Dir);
	static FString ProjectConfigDir();
	static FString ProjectContentDir();
	static FString ProjectIntermediateDir();
	static FString ProjectPluginsDir();
	// Saved/ under the project folder, unless SetProjectSavedDir or VORNIC_SAVED_DIR names another.
	static FString ProjectSavedDir();
	static void SetProjectSavedDir(const FString& Dir);
	static FString ProjectLogDir();
	static FString ProjectUserDir();
	static FString ProjectPersistentDownloadDir();
	static FString ScreenShotDir();
	static FString GeneratedConfigDir();
	static FString DiffDir();
	static FString EngineDir();
	static FString EngineSavedDir();
	static FString EngineConfigDir();
	// The current directory when the process started.
	static FString LaunchDir();
	// The folder that holds the project and the Engine/ folder (here the project folder itself).
	static FString RootDir();
	// The project's descriptor file (<Project>/<Name>.uproject when one exists, else the
	// folder name with that extension).
	static FString GetProjectFilePath();
	// A file name in Path (the system temporary folder when empty) that does not exist yet.
	static FString CreateTempFilename(const TCHAR* Path, const TCHAR* Prefix = TEXT(""), const TCHAR* Extension = TEXT(".tmp"));

	static bool FileExists(const FString& Path);
	static bool DirectoryExists(const FString& Path);
	static bool IsRelative(const FString& Path);
	static bool IsDrive(const FString& Path);
	static bool IsSamePath(const FString& PathA, const FString& PathB);
	static bool IsUnderDirectory(const FString& InPath, const FString& InDirectory);
	static bool ValidatePath(const FString& InPath, FText* OutReason = nullptr);

	static void NormalizeFilename(FString& InPath);
	static void NormalizeDirectoryName(FString& InPath);
	static bool CollapseRelativeDirectories(FString& InPath);
	static void RemoveDuplicateSlashes(FString& InPath);
	static FString ConvertRelativePathToFull(const FString& InPath);
	static FString ConvertRelativePathToFull(const FString& BasePath, const FString& InPath);
	static bool MakePathRelativeTo(FString& InPath, const TCHAR* InRelativeTo);
	static void MakeStandardFilename(FString& InPath);

	static FString GetCleanFilename(const FString& InPath);
	static FString GetBaseFilename(const FString& InPath, bool bRemovePath = true);
	static FString GetExtension(const FString& InPath, bool bIncludeDot = false);
	static FString GetPath(const FString& InPath);
	static FString GetPathLeaf(const FString& InPath);
	static FString ChangeExtension(const FString& InPath, const FString& InNewExtension);
	static FString SetExtension(const FString& InPath, const FString& InNewExtension);
	static void Split(const FString& InPath, FString& PathPart, FString& FilenamePart, FString& ExtensionPart);

	// Joins the parts with a single '/' between them.
	template <typename... PathTypes>
	static FString Combine(const PathTypes&... InPaths)
	{
		const FString Parts[] = {FString(InPaths)...};
		return CombineInternal(Parts, int32(sizeof...(InPaths)));
	}

private:
	static FString CombineInternal(const FString* Parts, int32 Count);
};
