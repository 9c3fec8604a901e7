/*
 * Answers where the project's directories are and offers path operations on FString. The work is
 * done by the UE::Files::Private functions: calls that touch the disk pass UTF-8 to them, while
 * pure path editing goes through std::u16string and back. Directory getters ask for the project or
 * saved directory on each call instead of caching it here. The fixed subdirectories are appended
 * as plain text, which relies on those base directories ending in a slash.
 */
#include "Misc/Paths.h"

#include "HAL/PlatformProcess.h"

#include "Files/PathAlgebra.h"
#include "Files/PathsState.h"
#include "Files/PosixFileSystem.h"
#include "Files/StringBridge.h"
#include "Internationalization/Text.h"

#include <atomic>
#include <cstdio>
#include <unistd.h>

namespace Files = UE::Files::Private;

namespace
{
	// Relative is joined without a separator and should end in a slash itself, as the callers'
	// literals do.
	FString Sub(const char* Relative)
	{
		return Files::FromUtf8(Files::ResolveSavedDir() + Relative);
	}
}

FString FPaths::ProjectDir() { return Files::FromUtf8(Files::ResolveProjectDir()); }
void FPaths::SetProjectDir(const FString& Dir) { Files::SetProjectDirOverride(Files::ToUtf8(Dir)); }
FString FPaths::ProjectConfigDir() { return ProjectDir() + TEXT("Config/"); }
FString FPaths::ProjectContentDir() { return ProjectDir() + TEXT("Content/"); }
FString FPaths::ProjectIntermediateDir() { return ProjectDir() + TEXT("Intermediate/"); }
FString FPaths::ProjectPluginsDir() { return ProjectDir() + TEXT("Plugins/"); }
FString FPaths::ProjectSavedDir() { return Files::FromUtf8(Files::ResolveSavedDir()); }
void FPaths::SetProjectSavedDir(const FString& Dir) { Files::SetSavedDirOverride(Files::ToUtf8(Dir)); }
FString FPaths::ProjectLogDir() { return Sub("Logs/"); }
FString FPaths::ProjectUserDir() { return ProjectDir(); }
FString FPaths::ProjectPersistentDownloadDir() { return Sub("PersistentDownloadDir/"); }
FString FPaths::ScreenShotDir() { return Sub("Screenshots/Linux/"); }
FString FPaths::GeneratedConfigDir() { return Sub("Config/"); }
FString FPaths::DiffDir() { return Sub("Diff/"); }
// Built on RootDir, which here is the project directory: for a project in /work/Game/ this gives
// /work/Game/Engine/.
FString FPaths::EngineDir() { return RootDir() + TEXT("Engine/"); }
// Engine and project share one saved directory, so an override set through SetProjectSavedDir
// moves both.
FString FPaths::EngineSavedDir() { return ProjectSavedDir(); }
FString FPaths::EngineConfigDir() { return EngineDir() + TEXT("Config/"); }
FString FPaths::LaunchDir() { return Files::FromUtf8(Files::LaunchDirectory()); }
FString FPaths::RootDir() { return ProjectDir(); }

FString FPaths::GetProjectFilePath()
{
	const std::string Dir = Files::ResolveProjectDir();
	std::string Found;
	Files::IterateDirectory(Dir, [&Found](const std::string& Child, bool bIsDir)
	{
		// The suffix is nine characters long. Asking for more than nine keeps the start position
		// of compare in range and turns down a name made of the suffix alone.
		if (!bIsDir && Child.size() > 9 && Child.compare(Child.size() - 9, 9, ".uproject") == 0)
		{
			Found = Child;
			return false;
		}
		return true;
	});
	if (!Found.empty())
	{
		return Files::FromUtf8(Found);
	}
	// With no project file found, a path is made up from the directory's own name. The result may
	// therefore name a file that does not exist.
	const FString Leaf = GetPathLeaf(ProjectDir());
	return ProjectDir() + Leaf + TEXT(".uproject");
}

// Returns a name that was unused when checked but does not create the file; that is left to the
// caller. An empty Path selects the user's temporary directory.
FString FPaths::CreateTempFilename(const TCHAR* Path, const TCHAR* Prefix, const TCHAR* Extension)
{
	static std::atomic<uint32> Counter{0};
	std::u16string Dir = Files::ToStd(Path);
	if (Dir.empty())
	{
		Dir = Files::ToStd(FPlatformProcess::UserTempDir());
	}
	for (;;)
	{
		char Unique[64];
		// The process id separates processes, and the atomic counter separates calls and threads.
		// Multiplying by an odd number modulo 2^32 maps different counts to different values, so
		// none repeats until the counter wraps. For process 4660 the first two names contain
		// 0000123400000000 and 000012349E3779B1.
		std::snprintf(Unique, sizeof(Unique), "%08X%08X", unsigned(::getpid()), unsigned(Counter.fetch_add(1) * 2654435761u));
		const std::u16string Name = Files::ToStd(Prefix) + Files::Utf8ToUtf16(Unique) + Files::ToStd(Extension);
		const std::u16string Full = Files::CombinePaths({Dir, Name});
		// A name already taken, perhaps left by an earlier process with the same id, sends the
		// loop on to the next count.
		if (!Files::StatPath(Files::Utf16ToUtf8(Full)).bExists)
		{
			return Files::ToFString(Full);
		}
	}
}

bool FPaths::FileExists(const FString& Path) { return Files::FileExists(Files::ToUtf8(Path)); }
bool FPaths::DirectoryExists(const FString& Path) { return Files::DirectoryExists(Files::ToUtf8(Path)); }
bool FPaths::IsRelative(const FString& Path) { return Files::IsRelative(Files::ToStd(Path)); }
bool FPaths::IsDrive(const FString& Path) { return Files::IsDrive(Files::ToStd(Path)); }

bool FPaths::IsSamePath(const FString& PathA, const FString& PathB)
{
	// Both sides are made absolute first, so a relative and a full spelling of one place can
	// match. The comparison ignores case: /tmp/A and /tmp/a count as the same path. It works on
	// the text and does not ask the disk whether the two are one file.
	std::u16string A = Files::ToStd(ConvertRelativePathToFull(PathA));
	std::u16string B = Files::ToStd(ConvertRelativePathToFull(PathB));
	Files::NormalizeDirectoryName(A);
	Files::NormalizeDirectoryName(B);
	return Files::EqualsIgnoreCase(A, B);
}

bool FPaths::IsUnderDirectory(const FString& InPath, const FString& InDirectory)
{
	// Made absolute against the current directory before the test, so the answer for a relative
	// path changes when that directory does.
	std::u16string Path = Files::ToStd(ConvertRelativePathToFull(InPath));
	std::u16string Dir = Files::ToStd(ConvertRelativePathToFull(InDirectory));
	return Files::IsUnderDirectory(Path, Dir);
}

bool FPaths::ValidatePath(const FString& InPath, FText* OutReason)
{
	std::u16string Reason;
	const bool bValid = Files::ValidatePath(Files::ToStd(InPath), Reason);
	// OutReason may be null, and on success it keeps whatever it held.
	if (!bValid && OutReason)
	{
		*OutReason = FText::FromString(Files::ToFString(Reason));
	}
	return bValid;
}

// Like the other in-place functions below, this edits a UTF-16 copy and then writes it back over
// the argument.
void FPaths::NormalizeFilename(FString& InPath)
{
	std::u16string P = Files::ToStd(InPath);
	Files::NormalizeFilename(P);
	InPath = Files::ToFString(P);
}

void FPaths::NormalizeDirectoryName(FString& InPath)
{
	std::u16string P = Files::ToStd(InPath);
	Files::NormalizeDirectoryName(P);
	InPath = Files::ToFString(P);
}

bool FPaths::CollapseRelativeDirectories(FString& InPath)
{
	std::u16string P = Files::ToStd(InPath);
	// On failure the caller's string is left as it was, since the copy alone was edited.
	if (!Files::CollapseRelativeDirectories(P))
	{
		return false;
	}
	InPath = Files::ToFString(P);
	return true;
}

void FPaths::RemoveDuplicateSlashes(FString& InPath)
{
	std::u16string P = Files::ToStd(InPath);
	Files::RemoveDuplicateSlashes(P);
	InPath = Files::ToFString(P);
}

FString FPaths::ConvertRelativePathToFull(const FString& InPath)
{
	// Relative paths are taken against the current directory, which is also what the platform
	// file opens them against.
	const std::u16string Base = Files::Utf8ToUtf16(Files::GetCurrentDirectory());
	return Files::ToFString(Files::ConvertRelativePathToFull(Base, Files::ToStd(InPath)));
}

// Resolves against the given base and does not look at the current directory, unlike the overload
// above.
FString FPaths::ConvertRelativePathToFull(const FString& BasePath, const FString& InPath)
{
	return Files::ToFString(Files::ConvertRelativePathToFull(Files::ToStd(BasePath), Files::ToStd(InPath)));
}

bool FPaths::MakePathRelativeTo(FString& InPath, const TCHAR* InRelativeTo)
{
	std::u16string P = Files::ToStd(InPath);
	// As with CollapseRelativeDirectories, a false result leaves InPath unchanged.
	if (!Files::MakePathRelativeTo(P, Files::ToStd(InRelativeTo)))
	{
		return false;
	}
	InPath = Files::ToFString(P);
	return true;
}

void FPaths::MakeStandardFilename(FString& InPath)
{
	// The standard form here is simply the full path; nothing is made relative to the engine or
	// project.
	InPath = ConvertRelativePathToFull(InPath);
}

FString FPaths::GetCleanFilename(const FString& InPath) { return Files::ToFString(Files::GetCleanFilename(Files::ToStd(InPath))); }
FString FPaths::GetBaseFilename(const FString& InPath, bool bRemovePath) { return Files::ToFString(Files::GetBaseFilename(Files::ToStd(InPath), bRemovePath)); }
FString FPaths::GetExtension(const FString& InPath, bool bIncludeDot) { return Files::ToFString(Files::GetExtension(Files::ToStd(InPath), bIncludeDot)); }
FString FPaths::GetPath(const FString& InPath) { return Files::ToFString(Files::GetPath(Files::ToStd(InPath))); }
FString FPaths::GetPathLeaf(const FString& InPath) { return Files::ToFString(Files::GetPathLeaf(Files::ToStd(InPath))); }
FString FPaths::ChangeExtension(const FString& InPath, const FString& InNewExtension) { return Files::ToFString(Files::ChangeExtension(Files::ToStd(InPath), Files::ToStd(InNewExtension))); }
FString FPaths::SetExtension(const FString& InPath, const FString& InNewExtension) { return Files::ToFString(Files::SetExtension(Files::ToStd(InPath), Files::ToStd(InNewExtension))); }

void FPaths::Split(const FString& InPath, FString& PathPart, FString& FilenamePart, FString& ExtensionPart)
{
	std::u16string P, F, E;
	// InPath is read completely before the outputs are written, so one of them may be the same
	// string as InPath.
	Files::Split(Files::ToStd(InPath), P, F, E);
	PathPart = Files::ToFString(P);
	FilenamePart = Files::ToFString(F);
	ExtensionPart = Files::ToFString(E);
}

FString FPaths::CombineInternal(const FString* Parts, int32 Count)
{
	std::u16string Out;
	for (int32 I = 0; I < Count; ++I)
	{
		const std::u16string Part = Files::ToStd(Parts[I]);
		// Joins from the left: for a, b, c it combines a with b, then that result with c. The
		// first part is taken as it is, so no join with an empty string takes place. A Count of
		// zero returns an empty string.
		Out = I == 0 ? Part : Files::CombinePaths({Out, Part});
	}
	return Files::ToFString(Out);
}
