// One .vrpackage (or enterprise package) file, read as the package manager reads a user's package:
// the zip directory listed (zip64 records included), the package description and languages read,
// the scene entry found and read, an enterprise package's key name read and its protected proof
// tried with a key, and the whole archive unpacked into an empty folder within the unpacking limits.
// Nothing is written outside that folder, and what is unpacked is no more than the archive's bytes
// can make.
#include "HAL/PlatformMisc.h"
#include "Managers/VornicDatabaseManager.h"
#include "Managers/VornicVRPackageManager.h"
#include "Misc/ConfigCacheIni.h"
#include "Package/VRPackageTypes.h"
#include "VornicZipInside.h"

#include "FuzzFiles.h"


namespace
{
// The unpacking limits of this run (Engine.ini [VornicPackages]): an input of at most a few dozen
// kilobytes has no business unpacking to more.
constexpr int64 MaxUnpackedBytes = 64ll * 1024 * 1024;
constexpr int64 MaxUnpackedEntries = 4096;

FString F(const std::string& Path)
{
	return UTF8_TO_TCHAR(Path.c_str());
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
	FConfigCacheIni::InitializeConfigSystem();
	GConfig->SetInt64(TEXT("VornicPackages"), TEXT("MaxUnpackedBytes"), MaxUnpackedBytes, GEngineIni);
	GConfig->SetInt64(TEXT("VornicPackages"), TEXT("MaxUnpackedEntries"), MaxUnpackedEntries, GEngineIni);
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	const std::string Path = VornicFuzz::WriteInput("input.vrpackage", Data, Size);
	const FString Package = F(Path);
	TArray<FString> Names;
	if (!FVornicZipInside::ListEntries(Package, Names))
	{
		return 0;
	}
	for (const FString& Name : Names)
	{
		FVornicZipInside::IsSafeEntryName(Name);
	}
	TSharedPtr<FVRPackageMetaData> Meta;
	FVRPackageJsonData Json;
	FVornicVRPackageManager::ExtractMetaDataFromPackage(Package, Meta, &Json);
	FString Scene;
	if (FVornicZipInside::FindFirstEntryWithExtension(Package, TEXT("vrsim"), Scene))
	{
		TArray<uint8> Bytes;
		FVornicZipInside::ReadEntry(Package, Scene, Bytes);
	}
	FString KeyName;
	if (FVornicVRPackageManager::ReadEnterpriseKeyName(Package, KeyName))
	{
		TArray<FVRPackageEnterpriseKey> Keys;
		Keys.Add({1, KeyName, TEXT("k-1")});
		FVornicVRPackageManager::FindOpeningKey(Package, Keys);
	}
	const VornicFuzz::FUnpackFolders Folders = VornicFuzz::EmptyUnpackFolders();
	FString Error;
	FVornicVRPackageManager::UnpackArchive(Package, F(Folders.Target), Error);
	VornicFuzz::CheckUnpacked(Folders, Size);
	return 0;
}
