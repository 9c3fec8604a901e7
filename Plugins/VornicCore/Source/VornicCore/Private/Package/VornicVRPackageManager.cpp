#include "Managers/VornicVRPackageManager.h"

#include "Async/Async.h"
#include "Async/TaskGraphInterfaces.h"
#include "CappedDownload.h"
#include "HAL/FileManager.h"
#include "HAL/PlatformProcess.h"
#include "HttpModule.h"
#include "Interfaces/IHttpRequest.h"
#include "Interfaces/IHttpResponse.h"
#include "Logging/LogMacros.h"
#include "Managers/VornicDatabaseManager.h"
#include "Managers/VornicPathsManager.h"
#include "Misc/ConfigCacheIni.h"
#include "Misc/ConfinedPath.h"
#include "Misc/FileHelper.h"
#include "Misc/Guid.h"
#include "Misc/LimitSetting.h"
#include "Misc/Paths.h"
#include "VornicZipInside.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

DEFINE_LOG_CATEGORY_STATIC(LogVornicPackages, Log, All);

namespace fs = std::filesystem;

namespace VornicPackageLimits
{
// Settings of downloads and unpacking (Engine.ini [VornicPackages]) and their defaults. The largest
// package download accepted, the lowest rate it keeps over each minute, and the seconds it may go
// without a byte.
const FDownloadLimitSettings PackageDownloadSettings(TEXT("VornicPackages"),
	{.MaxBytes = 16ll * 1024 * 1024 * 1024, .LowestBytesPerSecond = 1024, .RateWindowSeconds = 60.0, .StallSeconds = 60.0},
	{TEXT("DownloadMaxBytes"), TEXT("DownloadLowestBytesPerSecond"), TEXT("DownloadRateWindowSeconds"), TEXT("DownloadStallTimeout")});
const TLimitSetting<int64> MaxPeerModelBytes(TEXT("VornicPackages"), TEXT("MaxPeerModelBytes"), 64ll * 1024 * 1024, 1);
const TLimitSetting<int64> MaxPeerModelUnpackedBytes(TEXT("VornicPackages"), TEXT("MaxPeerModelUnpackedBytes"), 512ll * 1024 * 1024, 1);
const TLimitSetting<int64> MaxPeerModelUnpackedEntries(TEXT("VornicPackages"), TEXT("MaxPeerModelUnpackedEntries"), 10000, 1);
const TLimitSetting<int64> MaxPeerModelCacheBytes(TEXT("VornicPackages"), TEXT("MaxPeerModelCacheBytes"), 2048ll * 1024 * 1024, 1);
const TLimitSetting<int64> MaxUnpackedBytes(TEXT("VornicPackages"), TEXT("MaxUnpackedBytes"), 32ll * 1024 * 1024 * 1024, 1);
const TLimitSetting<int64> MaxUnpackedEntries(TEXT("VornicPackages"), TEXT("MaxUnpackedEntries"), 100000, 1);
}

namespace
{
const TCHAR* const ClaimSuffix = TEXT(".claim");
// The folder of the temporary root where other users' models unpack.
const TCHAR* const PeerModelsFolder = TEXT("Peers");

std::string ToStd(const FString& Text)
{
	return std::string(TCHAR_TO_UTF8(*Text));
}

FString FromStd(const std::string& Text)
{
	return FString(UTF8_TO_TCHAR(Text.c_str()));
}

FString LowerExtension(const FString& Path)
{
	return FPaths::GetExtension(Path).ToLower();
}

// A GUID text usable as one folder level.
bool IsGuidText(const FString& Text)
{
	FGuid Parsed;
	return FConfinedPath::IsGuidText(Text) && FGuid::Parse(Text, Parsed) && Parsed.IsValid();
}

bool IsHttpUrl(const FString& Url)
{
	return Url.StartsWith(TEXT("http://"), ESearchCase::IgnoreCase) || Url.StartsWith(TEXT("https://"), ESearchCase::IgnoreCase);
}

// "Sun, 06 Nov 1994 08:49:37 GMT" of a file's modification time; empty when the file is missing.
FString HttpDateOfFile(const FString& Path)
{
	struct stat Stat{};
	if (::stat(TCHAR_TO_UTF8(*Path), &Stat) != 0)
	{
		return FString();
	}
	std::tm Utc{};
	const time_t Time = Stat.st_mtime;
	gmtime_r(&Time, &Utc);
	static const char* const Days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
	static const char* const Months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
	char Buffer[64];
	std::snprintf(Buffer, sizeof(Buffer), "%s, %02d %s %04d %02d:%02d:%02d GMT", Days[Utc.tm_wday % 7], Utc.tm_mday, Months[Utc.tm_mon % 12],
		Utc.tm_year + 1900, Utc.tm_hour, Utc.tm_min, Utc.tm_sec);
	return FString(UTF8_TO_TCHAR(Buffer));
}

// The unpacking of a package: the folder it goes to (its root and GUID) and where it came from.
// Requests share an unpacking only when all three agree.
FString UnpackKey(const FString& Root, const FString& Guid, const FString& Source)
{
	// Root and GUID hold no line break, so the first one ends the folder.
	return FPaths::Combine(Root, Guid) + TEXT("\n") + Source;
}

// The scene file of an unpacked package: the document resource's file, by its identifier.
void FindSceneFile(const FString& PackageDir, const FVRPackageMetaData& Meta, FVRPackageCache& Cache)
{
	const FString Kind = Meta.GetMetaType();
	const FVRPackageResourcesData* Resource = Meta.Resources.Find(Kind);
	if (!Resource || Resource->Id.IsEmpty() || !FVornicZipInside::IsSafeEntryName(Resource->Id))
	{
		return;
	}
	Cache.SceneName = FPaths::GetBaseFilename(Resource->Id);
	Cache.SceneExtension = Kind;
	std::error_code Error;
	// The file may carry another extension than the resource kind ("vrzim" is read as "vrsim").
	for (fs::directory_iterator It(fs::path(ToStd(PackageDir)), Error), End; !Error && It != End; It.increment(Error))
	{
		const FString Name = FromStd(It->path().filename().string());
		if (It->is_regular_file(Error) && FPaths::GetBaseFilename(Name) == Cache.SceneName)
		{
			Cache.SceneExtension = FPaths::GetExtension(Name);
			if (Cache.SceneExtension.Equals(Kind, ESearchCase::IgnoreCase))
			{
				break;
			}
		}
	}
}
} // namespace

struct FVornicVRPackageManager::FClaim
{
	int Fd = -1;
	FString EntryPath;
	// For a package folder: the address or file its package came from.
	FString Source;
	~FClaim()
	{
		if (Fd >= 0)
		{
			::close(Fd);
		}
	}
};

// One unpacking of a package's folder. Requests for the same package from the same source that
// arrive while it runs, or before it has been reported, get its result instead of unpacking into
// the same folder again.
struct FVornicVRPackageManager::FUnpackJob
{
	// Set once, before bDone; read only after bDone (both under the manager's lock).
	bool bDone = false;
	bool bOk = false;
	FString Error;
	FString PackageDir;
	FString SceneName;
	FString SceneExtension;
	TArray<TPair<TSharedPtr<FVRPackageCache>, FOnVRPackageRequestUpdate>> Waiters;
};

// One folder of the cache of other users' models.
struct FVornicVRPackageManager::FPeerModel
{
	FString Folder;
	// What the folder holds, and while it unpacks the most the unpacking may add.
	int64 Bytes = 0;
	int64 Reserved = 0;
	bool bUnpacking = false;
	// The order of its last hand-out: the lowest has waited longest.
	uint64 LastHandOut = 0;
	// The entries of the requests it was handed to.
	TArray<TWeakPtr<FVRPackageCache>> Holders;

	bool IsInUse() const
	{
		return bUnpacking || Holders.ContainsByPredicate([](const TWeakPtr<FVRPackageCache>& Holder) { return Holder.IsValid(); });
	}
};

// What the manager shares with its unpacking threads, under one lock: the claims of its
// temporary entries, the unpackings under way, the cache of other users' models and the errors of
// failed requests. Each unpacking holds the state itself, so that one that ends after its manager
// is gone still finishes and answers, touching nothing but this.
struct FVornicVRPackageManager::FWorkState
{
	FCriticalSection Lock;
	// The manager's temporary root, set at its start.
	FString TempRoot;
	TMap<FString, FString> RequestErrors;
	TMap<FString, TSharedPtr<FClaim>> Claims;
	// Unpackings running or not yet reported, by the package's root, GUID and source.
	TMap<FString, TSharedPtr<FUnpackJob>> Unpacking;
	// The folders of other users' models this viewer made, and a count of hand-outs for their order.
	TArray<TSharedPtr<FPeerModel>> PeerModels;
	uint64 PeerModelHandOuts = 0;

	bool ClaimTempEntry(const FString& EntryPath);
	void ReleaseTempEntry(const FString& EntryPath);
	// Notes the request's error and reports its failure from the game-thread queue.
	void Fail(const FString& Url, const FString& Error, FOnVRPackageRequestUpdate OnUpdate);
	// Background: unpacks into the package's claimed folder under the root; nothing stays behind
	// when it fails. A folder this viewer holds is replaced, whole or not at all, only by a package
	// from the same source (address or file); a package of the same GUID from another source takes
	// a folder of its own.
	bool UnpackPackageFile(const FString& PackagePath, const FString& TargetRoot, const FString& Source, FVRPackageCache& Cache,
		const FVRPackageBounds& Bounds, FString& OutError);
	// Claims Folder for the package of Source: true when it was free (bOutHeld false) or this
	// viewer holds it for the same source (bOutHeld true); false when it is held for another
	// source or another viewer holds it.
	bool ClaimPackageFolder(const FString& Folder, const FString& Source, bool& bOutHeld);
	bool ReplaceHeldFolder(const FString& PackagePath, const FString& PackageDir, const FVRPackageBounds& Bounds, FString& OutError);
	// The cache of other users' models. ReservePeerModelRoom: the room Folder may take (at most
	// Bound), after removing the models that must go to make it; 0 when the models in use leave
	// none. The folder is in use from then until EndPeerModelUnpack, and while a request's entry it
	// was handed out with (HandOutPeerModel) lives. SettlePeerModel counts what the folder holds
	// after its unpacking (and forgets a folder that is gone).
	int64 ReservePeerModelRoom(const FString& Folder, int64 Bound);
	void SettlePeerModel(const FString& Folder);
	void HandOutPeerModel(const FString& Folder, const TSharedPtr<FVRPackageCache>& Cache);
	void EndPeerModelUnpack(const FString& Folder);
	// Removes a download file this viewer claimed in the temporary downloads, with its claim.
	void DropDownload(const FString& Path);
	void DeliverUnpacked(const FUnpackJob& Job, TSharedPtr<FVRPackageCache> Cache, FOnVRPackageRequestUpdate OnUpdate);
};

FVornicVRPackageManager& FVornicVRPackageManager::Get()
{
	static FVornicVRPackageManager Instance;
	return Instance;
}

FVornicVRPackageManager::FVornicVRPackageManager() : Work(MakeShared<FWorkState, ESPMode::ThreadSafe>())
{
}

FVornicVRPackageManager::~FVornicVRPackageManager() = default;

void FVornicVRPackageManager::Init()
{
	if (bInitialized)
	{
		return;
	}
	bInitialized = true;
	TempRoot = FPaths::Combine(FString(FPlatformProcess::UserTempDir()), TEXT("VornicRIZiziri"), TEXT("Packages"));
	{
		FScopeLock Guard(&Work->Lock);
		Work->TempRoot = TempRoot;
	}
	IFileManager& Files = IFileManager::Get();
	Files.MakePrivateDirectory(*FPaths::GetPath(TempRoot), true);
	Files.MakePrivateDirectory(*TempRoot);
	Files.MakeDirectory(*FPaths::Combine(TempRoot, TEXT("Downloads")));
	Files.MakeDirectory(*FPaths::Combine(TempRoot, PeerModelsFolder));
	DataDirectory = FVornicPathsManager::Get()->GetDataDirectory();
	CleanTempEntries(false);
}

void FVornicVRPackageManager::Shutdown()
{
	if (!bInitialized)
	{
		return;
	}
	CleanTempEntries(true);
	{
		FScopeLock Guard(&Work->Lock);
		Work->PeerModels.Reset();
	}
	bInitialized = false;
}

bool FVornicVRPackageManager::IsVRPackage(const FString& Path)
{
	const FString Extension = LowerExtension(Path);
	return Extension == TEXT("json") || Extension == TEXT("vrpackage") || Extension == TEXT("vrzim") || Extension == TEXT("360zim");
}

bool FVornicVRPackageManager::IsEnterpriseVRPackage(const FString& Path)
{
	return LowerExtension(Path) == TEXT("evrpackage");
}

FString FVornicVRPackageManager::GetVRPackagesSaveDir()
{
	return FPaths::Combine(FString(FPlatformProcess::UserHomeDir()), TEXT("VornicRIZiziri"), TEXT("Save"));
}

bool FVornicVRPackageManager::FWorkState::ClaimTempEntry(const FString& EntryPath)
{
	FScopeLock Guard(&Lock);
	if (Claims.Contains(EntryPath))
	{
		return true;
	}
	const std::string LockPath = ToStd(EntryPath + ClaimSuffix);
	// Another process may remove a stale claim file between our open and our lock; the lock only
	// counts while the name still refers to the locked file.
	for (int Attempt = 0; Attempt < 3; ++Attempt)
	{
		const int Fd = ::open(LockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
		if (Fd < 0)
		{
			return false;
		}
		if (::flock(Fd, LOCK_EX | LOCK_NB) != 0)
		{
			::close(Fd);
			return false;
		}
		struct stat Locked{};
		struct stat Named{};
		if (::fstat(Fd, &Locked) == 0 && ::stat(LockPath.c_str(), &Named) == 0 && Locked.st_ino == Named.st_ino && Locked.st_dev == Named.st_dev)
		{
			const std::string Pid = std::to_string(static_cast<long long>(::getpid())) + "\n";
			if (::ftruncate(Fd, 0) != 0 || ::write(Fd, Pid.data(), Pid.size()) < 0)
			{
				UE_LOG(LogVornicPackages, Verbose, TEXT("Cannot record the claim owner of %s"), *EntryPath);
			}
			TSharedPtr<FClaim> Claim = MakeShared<FClaim>();
			Claim->Fd = Fd;
			Claim->EntryPath = EntryPath;
			Claims.Add(EntryPath, Claim);
			return true;
		}
		::close(Fd);
	}
	return false;
}

void FVornicVRPackageManager::FWorkState::ReleaseTempEntry(const FString& EntryPath)
{
	FScopeLock Guard(&Lock);
	Claims.Remove(EntryPath);
}

bool FVornicVRPackageManager::ClaimTempEntry(const FString& EntryPath)
{
	return Work->ClaimTempEntry(EntryPath);
}

void FVornicVRPackageManager::ReleaseTempEntry(const FString& EntryPath)
{
	Work->ReleaseTempEntry(EntryPath);
}

void FVornicVRPackageManager::CleanTempEntries(bool bThisRun)
{
	if (TempRoot.IsEmpty())
	{
		return;
	}
	std::error_code Error;
	auto RemoveEntry = [&](const FString& EntryPath) {
		fs::remove_all(fs::path(ToStd(EntryPath)), Error);
		fs::remove(fs::path(ToStd(EntryPath + ClaimSuffix)), Error);
	};
	if (bThisRun)
	{
		TArray<FString> Mine;
		{
			FScopeLock Guard(&Work->Lock);
			Work->Claims.GetKeys(Mine);
		}
		for (const FString& EntryPath : Mine)
		{
			// The claim file goes while the lock is still held, so that nobody takes it over half-removed.
			RemoveEntry(EntryPath);
			ReleaseTempEntry(EntryPath);
		}
		return;
	}
	// Entries of earlier runs: every claim file that no live process holds marks an entry to remove.
	const fs::path Root(ToStd(TempRoot));
	for (const fs::path& Folder : {Root, Root / "Downloads", Root / ToStd(PeerModelsFolder)})
	{
		std::vector<fs::path> ClaimFiles;
		for (fs::directory_iterator It(Folder, Error), End; !Error && It != End; It.increment(Error))
		{
			if (It->path().extension() == ".claim" && It->is_regular_file(Error) && !It->is_symlink(Error))
			{
				ClaimFiles.push_back(It->path());
			}
		}
		for (const fs::path& ClaimFile : ClaimFiles)
		{
			FString EntryPath = FromStd(ClaimFile.string());
			EntryPath.LeftChopInline(FCString::Strlen(ClaimSuffix));
			{
				FScopeLock Guard(&Work->Lock);
				if (Work->Claims.Contains(EntryPath))
				{
					continue;
				}
			}
			const int Fd = ::open(ClaimFile.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
			if (Fd < 0)
			{
				continue;
			}
			if (::flock(Fd, LOCK_EX | LOCK_NB) == 0)
			{
				RemoveEntry(EntryPath);
			}
			::close(Fd);
		}
	}
}

float FVornicVRPackageManager::GetDownloadStallTimeout()
{
	return static_cast<float>(VornicPackageLimits::PackageDownloadSettings.Get().StallSeconds);
}

FDownloadLimits FVornicVRPackageManager::GetDownloadLimits()
{
	return VornicPackageLimits::PackageDownloadSettings.Get();
}

FVRPackageBounds FVornicVRPackageManager::GetPeerModelBounds()
{
	FVRPackageBounds Bounds;
	Bounds.MaxDownloadBytes = VornicPackageLimits::MaxPeerModelBytes.Get();
	Bounds.MaxUnpackedBytes = VornicPackageLimits::MaxPeerModelUnpackedBytes.Get();
	Bounds.MaxUnpackedEntries = VornicPackageLimits::MaxPeerModelUnpackedEntries.Get();
	Bounds.bOtherUsersModel = true;
	return Bounds;
}

bool FVornicVRPackageManager::UnpackArchive(const FString& Archive, const FString& Folder, FString& OutError)
{
	return UnpackArchive(Archive, Folder, FVRPackageBounds(), OutError);
}

bool FVornicVRPackageManager::UnpackArchive(const FString& Archive, const FString& Folder, const FVRPackageBounds& Bounds, FString& OutError)
{
	auto Lower = [](int64 General, int64 Own) { return Own > 0 ? FMath::Min(General, Own) : General; };
	FVornicZipLimits Limits;
	Limits.MaxTotalBytes = Lower(VornicPackageLimits::MaxUnpackedBytes.Get(), Bounds.MaxUnpackedBytes);
	Limits.MaxEntries = Lower(VornicPackageLimits::MaxUnpackedEntries.Get(), Bounds.MaxUnpackedEntries);
	Limits.bCheckFreeSpace = true;
	return FVornicZipInside::Extract(Archive, Folder, Limits, OutError);
}

FString FVornicVRPackageManager::TakeRequestError(const FString& Url)
{
	FScopeLock Guard(&Work->Lock);
	FString Error;
	Work->RequestErrors.RemoveAndCopyValue(Url, Error);
	return Error;
}

void FVornicVRPackageManager::Report(FOnVRPackageRequestUpdate OnUpdate, TSharedPtr<FVRPackageCache> Cache, int32 Progress)
{
	if (IsInGameThread())
	{
		OnUpdate.ExecuteIfBound(Cache, Progress);
		return;
	}
	FGameThreadQueue::Enqueue([OnUpdate, Cache, Progress]() { OnUpdate.ExecuteIfBound(Cache, Progress); });
}

void FVornicVRPackageManager::FWorkState::Fail(const FString& Url, const FString& Error, FOnVRPackageRequestUpdate OnUpdate)
{
	UE_LOG(LogVornicPackages, Warning, TEXT("Package request failed: %s"), *Error);
	{
		FScopeLock Guard(&Lock);
		RequestErrors.Add(Url, Error);
	}
	// Failures are always reported from the queue, never from inside the caller's own call.
	FGameThreadQueue::Enqueue([OnUpdate]() { OnUpdate.ExecuteIfBound(TSharedPtr<FVRPackageCache>(), -1); });
}

bool FVornicVRPackageManager::ExtractMetaDataFromPackage(const FString& Path, TSharedPtr<FVRPackageMetaData>& OutMeta, FVRPackageJsonData* OutJson)
{
	OutMeta.Reset();
	FString JsonEntry;
	if (!FVornicZipInside::FindFirstEntryWithExtension(Path, TEXT("json"), JsonEntry))
	{
		return false;
	}
	FString JsonText;
	if (!FVornicZipInside::ReadEntryAsString(Path, JsonEntry, JsonText))
	{
		return false;
	}
	FString LangEntry;
	FString LangText;
	if (FVornicZipInside::FindFirstEntryWithExtension(Path, TEXT("lang"), LangEntry))
	{
		FVornicZipInside::ReadEntryAsString(Path, LangEntry, LangText);
	}
	TSharedPtr<FVRPackageMetaData> Meta = MakeShared<FVRPackageMetaData>();
	if (!DeserializeVRPackageMetaData(*Meta, OutJson, JsonText, LangText))
	{
		return false;
	}
	OutMeta = Meta;
	return true;
}

bool FVornicVRPackageManager::ReadPackageFile(const FString& PackagePath, FVRPackageCache& Cache, bool& bOutNeedsUnpack, FString& OutError)
{
	bOutNeedsUnpack = false;
	Cache.PackagePath = PackagePath;
	if (LowerExtension(PackagePath) == TEXT("json"))
	{
		// An unpacked package: its metadata file beside the scene and resources.
		FString JsonText;
		FString LangText;
		TSharedPtr<FVRPackageMetaData> Meta = MakeShared<FVRPackageMetaData>();
		if (!FFileHelper::LoadFileToString(JsonText, *PackagePath))
		{
			OutError = TEXT("The package cannot be opened");
			return false;
		}
		FFileHelper::LoadFileToString(LangText, *FPaths::ChangeExtension(PackagePath, TEXT("lang")));
		if (!DeserializeVRPackageMetaData(*Meta, &Cache.Json, JsonText, LangText))
		{
			OutError = TEXT("The package holds no readable metadata");
			return false;
		}
		Cache.MetaData = Meta;
		Cache.PackageDir = FPaths::GetPath(PackagePath);
		FindSceneFile(Cache.PackageDir, *Meta, Cache);
		return true;
	}
	TSharedPtr<FVRPackageMetaData> Meta;
	FString Why;
	if (!FVornicZipInside::Check(PackagePath, Why))
	{
		OutError = TEXT("The package cannot be opened: ") + Why;
		return false;
	}
	if (!ExtractMetaDataFromPackage(PackagePath, Meta, &Cache.Json))
	{
		OutError = TEXT("The package holds no readable metadata");
		return false;
	}
	if (!IsGuidText(Meta->Guid))
	{
		OutError = TEXT("The package's identifier is not a GUID");
		return false;
	}
	Cache.MetaData = Meta;
	bOutNeedsUnpack = true;
	return true;
}

bool FVornicVRPackageManager::FWorkState::ClaimPackageFolder(const FString& Folder, const FString& Source, bool& bOutHeld)
{
	FScopeLock Guard(&Lock);
	if (const TSharedPtr<FClaim>* Held = Claims.Find(Folder))
	{
		// Handed out to an earlier request: only a package from the same source may replace it.
		bOutHeld = true;
		return (*Held)->Source == Source;
	}
	bOutHeld = false;
	if (!ClaimTempEntry(Folder))
	{
		return false;
	}
	Claims.FindChecked(Folder)->Source = Source;
	return true;
}

bool FVornicVRPackageManager::FWorkState::UnpackPackageFile(const FString& PackagePath, const FString& TargetRoot, const FString& Source, FVRPackageCache& Cache,
	const FVRPackageBounds& Bounds, FString& OutError)
{
	const FString& Guid = Cache.MetaData->Guid;
	// The package folder is claimed before unpacking; when another viewer holds it, or this one
	// holds it for a package from elsewhere that names the same GUID, a numbered sibling is used.
	FString PackageDir;
	bool bHeldBefore = false;
	for (int32 Index = 0; Index < 100 && PackageDir.IsEmpty(); ++Index)
	{
		const FString Candidate = FPaths::Combine(TargetRoot, Index == 0 ? Guid : FString::Printf(TEXT("%s_%d"), *Guid, Index));
		if (ClaimPackageFolder(Candidate, Source, bHeldBefore))
		{
			PackageDir = Candidate;
		}
	}
	if (PackageDir.IsEmpty())
	{
		OutError = TEXT("No package folder is free");
		return false;
	}
	std::error_code Error;
	// Nothing of a refused or failed unpacking into a fresh claim stays: neither the folder nor its claim.
	auto DropFreshFolder = [&]() {
		fs::remove_all(fs::path(ToStd(PackageDir)), Error);
		fs::remove(fs::path(ToStd(PackageDir + ClaimSuffix)), Error);
		ReleaseTempEntry(PackageDir);
	};
	FVRPackageBounds Within = Bounds;
	const int64 Bound = Bounds.MaxUnpackedBytes > 0 ? Bounds.MaxUnpackedBytes : VornicPackageLimits::MaxUnpackedBytes.Get();
	if (Bounds.bOtherUsersModel)
	{
		Within.MaxUnpackedBytes = ReservePeerModelRoom(PackageDir, Bound);
		if (Within.MaxUnpackedBytes <= 0)
		{
			if (!bHeldBefore)
			{
				DropFreshFolder();
			}
			EndPeerModelUnpack(PackageDir);
			OutError = TEXT("The cache of other users' models is full: the models in use leave no room");
			return false;
		}
	}
	// A failure inside a cache with less room than the model's own bound says so.
	auto Failed = [&](const FString& Why) {
		const bool bCacheFull = Bounds.bOtherUsersModel && Within.MaxUnpackedBytes < Bound;
		OutError = (bCacheFull ? TEXT("The package cannot be unpacked in the room the cache of other users' models has left: ")
							   : TEXT("The package cannot be unpacked: ")) + Why;
	};
	bool bUnpacked = true;
	if (!bHeldBefore || !fs::is_directory(fs::path(ToStd(PackageDir)), Error))
	{
		// A fresh claim: whatever the folder holds is left by a viewer that is gone.
		fs::remove_all(fs::path(ToStd(PackageDir)), Error);
		FString Why;
		if (!UnpackArchive(PackagePath, PackageDir, Within, Why))
		{
			DropFreshFolder();
			Failed(Why);
			bUnpacked = false;
		}
	}
	else
	{
		FString Why;
		bUnpacked = ReplaceHeldFolder(PackagePath, PackageDir, Within, Why);
		if (!bUnpacked)
		{
			Failed(Why);
		}
	}
	if (Bounds.bOtherUsersModel)
	{
		SettlePeerModel(PackageDir);
		if (!bUnpacked)
		{
			EndPeerModelUnpack(PackageDir);
		}
	}
	if (!bUnpacked)
	{
		return false;
	}
	Cache.PackageDir = PackageDir;
	FindSceneFile(PackageDir, *Cache.MetaData, Cache);
	return true;
}

bool FVornicVRPackageManager::FWorkState::ReplaceHeldFolder(const FString& PackagePath, const FString& PackageDir, const FVRPackageBounds& Bounds, FString& OutError)
{
	// The folder may be in use by the scene of an earlier request: the package is unpacked beside it
	// and the two are swapped in one step, so that a reader sees either tree whole and a failed
	// unpacking leaves the earlier tree as it was.
	FString Staging;
	for (int32 Attempt = 0; Attempt < 8 && Staging.IsEmpty(); ++Attempt)
	{
		const FString Candidate = PackageDir + TEXT(".staging-") + FGuid::NewGuid().ToString();
		if (ClaimTempEntry(Candidate))
		{
			Staging = Candidate;
		}
	}
	if (Staging.IsEmpty())
	{
		OutError = TEXT("no package folder is free");
		return false;
	}
	std::error_code Error;
	const fs::path StagingPath(ToStd(Staging));
	auto DropStaging = [&]() {
		fs::remove_all(StagingPath, Error);
		fs::remove(fs::path(ToStd(Staging + ClaimSuffix)), Error);
		ReleaseTempEntry(Staging);
	};
	fs::remove_all(StagingPath, Error);
	if (!UnpackArchive(PackagePath, Staging, Bounds, OutError))
	{
		DropStaging();
		return false;
	}
	if (!SwapFolderInto(Staging, PackageDir))
	{
		DropStaging();
		OutError = TEXT("the package folder cannot be replaced");
		return false;
	}
	// The staging name now holds the earlier tree (or nothing).
	DropStaging();
	return true;
}

bool FVornicVRPackageManager::SwapFolderInto(const FString& Staged, const FString& Folder)
{
	const std::string From = ToStd(Staged);
	const std::string To = ToStd(Folder);
	if (::renameat2(AT_FDCWD, From.c_str(), AT_FDCWD, To.c_str(), RENAME_EXCHANGE) == 0)
	{
		return true;
	}
	std::error_code Error;
	if (!fs::exists(fs::path(To), Error))
	{
		return ::rename(From.c_str(), To.c_str()) == 0;
	}
	// A file system without an atomic exchange: the earlier tree steps aside until the new one is in.
	const std::string Aside = To + ".replaced-" + ToStd(FGuid::NewGuid().ToString(EGuidFormats::Digits));
	if (::rename(To.c_str(), Aside.c_str()) != 0)
	{
		return false;
	}
	if (::rename(From.c_str(), To.c_str()) != 0)
	{
		::rename(Aside.c_str(), To.c_str());
		return false;
	}
	::rename(Aside.c_str(), From.c_str());
	return true;
}

void FVornicVRPackageManager::FWorkState::DeliverUnpacked(const FUnpackJob& Job, TSharedPtr<FVRPackageCache> Cache, FOnVRPackageRequestUpdate OnUpdate)
{
	if (!Job.bOk)
	{
		Fail(Cache->Url.IsEmpty() ? Cache->PackagePath : Cache->Url, Job.Error, OnUpdate);
		return;
	}
	Cache->PackageDir = Job.PackageDir;
	Cache->SceneName = Job.SceneName;
	Cache->SceneExtension = Job.SceneExtension;
	HandOutPeerModel(Job.PackageDir, Cache);
	Report(OnUpdate, Cache, -1);
}

int64 FVornicVRPackageManager::FWorkState::ReservePeerModelRoom(const FString& Folder, int64 Bound)
{
	const int64 Total = VornicPackageLimits::MaxPeerModelCacheBytes.Get();
	TArray<FString> Removed;
	int64 Room = 0;
	{
		FScopeLock Guard(&Lock);
		TSharedPtr<FPeerModel> Own;
		int64 Used = 0;
		for (const TSharedPtr<FPeerModel>& Model : PeerModels)
		{
			Used += Model->Bytes + Model->Reserved;
			if (Model->Folder == Folder)
			{
				Own = Model;
			}
		}
		// The longest unused models that nothing holds go until the model's bound fits.
		while (Total - Used < Bound)
		{
			TSharedPtr<FPeerModel> Oldest;
			for (const TSharedPtr<FPeerModel>& Model : PeerModels)
			{
				if (Model != Own && !Model->IsInUse() && (!Oldest || Model->LastHandOut < Oldest->LastHandOut))
				{
					Oldest = Model;
				}
			}
			if (!Oldest)
			{
				break;
			}
			Used -= Oldest->Bytes + Oldest->Reserved;
			Removed.Add(Oldest->Folder);
			PeerModels.Remove(Oldest);
		}
		Room = FMath::Min(Bound, Total - Used);
		if (Room > 0)
		{
			if (!Own)
			{
				Own = MakeShared<FPeerModel>();
				Own->Folder = Folder;
				PeerModels.Add(Own);
			}
			Own->Reserved = Room;
			Own->bUnpacking = true;
		}
		else if (Own)
		{
			Own->bUnpacking = true;
		}
	}
	for (const FString& Gone : Removed)
	{
		std::error_code Error;
		fs::remove_all(fs::path(ToStd(Gone)), Error);
		fs::remove(fs::path(ToStd(Gone + ClaimSuffix)), Error);
		ReleaseTempEntry(Gone);
	}
	if (Room <= 0)
	{
		UE_LOG(LogVornicPackages, Warning, TEXT("The cache of other users' models is full (%lld bytes) with models in use: another one is refused"), Total);
	}
	return FMath::Max<int64>(Room, 0);
}

void FVornicVRPackageManager::FWorkState::SettlePeerModel(const FString& Folder)
{
	std::error_code Error;
	int64 Bytes = 0;
	const bool bExists = fs::is_directory(fs::path(ToStd(Folder)), Error);
	for (fs::recursive_directory_iterator It(fs::path(ToStd(Folder)), Error), End; bExists && !Error && It != End; It.increment(Error))
	{
		std::error_code SizeError;
		if (It->is_regular_file(SizeError) && !It->is_symlink(SizeError))
		{
			Bytes += static_cast<int64>(It->file_size(SizeError));
		}
	}
	FScopeLock Guard(&Lock);
	for (int32 Index = 0; Index < PeerModels.Num(); ++Index)
	{
		if (PeerModels[Index]->Folder != Folder)
		{
			continue;
		}
		if (!bExists)
		{
			PeerModels.RemoveAt(Index);
			return;
		}
		PeerModels[Index]->Bytes = Bytes;
		PeerModels[Index]->Reserved = 0;
		return;
	}
}

void FVornicVRPackageManager::FWorkState::HandOutPeerModel(const FString& Folder, const TSharedPtr<FVRPackageCache>& Cache)
{
	FScopeLock Guard(&Lock);
	for (const TSharedPtr<FPeerModel>& Model : PeerModels)
	{
		if (Model->Folder == Folder)
		{
			Model->Holders.RemoveAll([](const TWeakPtr<FVRPackageCache>& Holder) { return !Holder.IsValid(); });
			Model->Holders.Add(Cache);
			Model->LastHandOut = ++PeerModelHandOuts;
			return;
		}
	}
}

void FVornicVRPackageManager::FWorkState::EndPeerModelUnpack(const FString& Folder)
{
	FScopeLock Guard(&Lock);
	for (const TSharedPtr<FPeerModel>& Model : PeerModels)
	{
		if (Model->Folder == Folder)
		{
			Model->bUnpacking = false;
			return;
		}
	}
}

void FVornicVRPackageManager::FWorkState::DropDownload(const FString& Path)
{
	{
		FScopeLock Guard(&Lock);
		if (!Claims.Contains(Path) || !FPaths::IsUnderDirectory(Path, FPaths::Combine(TempRoot, TEXT("Downloads"))))
		{
			return;
		}
	}
	std::error_code Error;
	fs::remove(fs::path(ToStd(Path)), Error);
	fs::remove(fs::path(ToStd(Path + ClaimSuffix)), Error);
	ReleaseTempEntry(Path);
}

void FVornicVRPackageManager::StartUnpack(const FWorkStateRef& Shared, TSharedPtr<FVRPackageCache> Cache, FOnVRPackageRequestUpdate OnUpdate,
	const FVRPackageBounds& Bounds)
{
	FString TempRoot;
	{
		FScopeLock Guard(&Shared->Lock);
		TempRoot = Shared->TempRoot;
	}
	// Other users' models unpack in a cache of their own, never into a folder of the user's packages.
	const FString Root = Bounds.bOtherUsersModel ? FPaths::Combine(TempRoot, PeerModelsFolder) : TempRoot;
	// The worker fills a cache of its own: the game thread may still read the request's cache it was
	// given with the progress, so the result reaches it whole, as a new object, once it is ready.
	const TSharedPtr<FVRPackageCache> Copy = MakeShared<FVRPackageCache>(*Cache);
	// The worker's own copy of the cache is taken out of the callable, so that it goes when the work
	// ends: the thread's callable lives on until the thread is joined, and a cache still held there
	// would keep another user's model in use after every request that got it let it go. The shared
	// state goes the same way, and is all of the manager that the work touches.
	Async(EAsyncExecution::Thread, [Held = Shared, Taken = Copy, OnUpdate, Root, Bounds]() mutable {
		const TSharedPtr<FVRPackageCache> Cache = MoveTemp(Taken);
		const FWorkStateRef State = MoveTemp(Held);
		// Another user's model is kept unpacked only: its download goes whatever became of it.
		struct FDownloadDrop
		{
			FWorkState& Owner;
			FString Path;
			~FDownloadDrop()
			{
				if (!Path.IsEmpty())
				{
					Owner.DropDownload(Path);
				}
			}
		} const DownloadDrop{*State, Bounds.bOtherUsersModel && !Cache->Url.IsEmpty() ? Cache->PackagePath : FString()};
		FString Error;
		bool bNeedsUnpack = false;
		if (!ReadPackageFile(Cache->PackagePath, *Cache, bNeedsUnpack, Error))
		{
			State->Fail(Cache->Url.IsEmpty() ? Cache->PackagePath : Cache->Url, Error, OnUpdate);
			return;
		}
		if (!bNeedsUnpack)
		{
			Report(OnUpdate, Cache, -1);
			return;
		}
		// Where the package came from: its address, or the file it was opened from.
		const FString Source = Cache->Url.IsEmpty() ? Cache->PackagePath : Cache->Url;
		const FString Key = UnpackKey(Root, Cache->MetaData->Guid, Source);
		TSharedPtr<FUnpackJob> Other;
		TSharedPtr<FUnpackJob> Mine;
		{
			FScopeLock Guard(&State->Lock);
			TSharedPtr<FUnpackJob>& Slot = State->Unpacking.FindOrAdd(Key);
			if (!Slot.IsValid())
			{
				Slot = MakeShared<FUnpackJob>();
				Mine = Slot;
			}
			else if (!Slot->bDone)
			{
				// Another request unpacks this package from the same source: this one waits for its result.
				Slot->Waiters.Add(TPair<TSharedPtr<FVRPackageCache>, FOnVRPackageRequestUpdate>(Cache, OnUpdate));
				return;
			}
			else
			{
				Other = Slot;
			}
		}
		if (Other.IsValid())
		{
			State->DeliverUnpacked(*Other, Cache, OnUpdate);
			return;
		}
		Mine->bOk = State->UnpackPackageFile(Cache->PackagePath, Root, Source, *Cache, Bounds, Mine->Error);
		Mine->PackageDir = Cache->PackageDir;
		Mine->SceneName = Cache->SceneName;
		Mine->SceneExtension = Cache->SceneExtension;
		TArray<TPair<TSharedPtr<FVRPackageCache>, FOnVRPackageRequestUpdate>> Waiting;
		{
			FScopeLock Guard(&State->Lock);
			Mine->bDone = true;
			Waiting = MoveTemp(Mine->Waiters);
		}
		// The job ends on the game thread, when its result is reported: a request that arrives before
		// then still gets this result rather than unpacking over the folder being handed out.
		FGameThreadQueue::Enqueue([State, Mine, Key, Cache, OnUpdate, Waiting]() {
			{
				FScopeLock Guard(&State->Lock);
				if (State->Unpacking.FindRef(Key) == Mine)
				{
					State->Unpacking.Remove(Key);
				}
			}
			State->DeliverUnpacked(*Mine, Cache, OnUpdate);
			for (const auto& Waiter : Waiting)
			{
				State->DeliverUnpacked(*Mine, Waiter.Key, Waiter.Value);
			}
			if (Mine->bOk)
			{
				State->EndPeerModelUnpack(Mine->PackageDir);
			}
		});
	});
}

void FVornicVRPackageManager::RequestFromFile(const FString& Path, FOnVRPackageRequestUpdate OnUpdate)
{
	TSharedPtr<FVRPackageCache> Cache = MakeShared<FVRPackageCache>();
	Cache->PackagePath = Path;
	if (!bInitialized)
	{
		Init();
	}
	if (!FPaths::FileExists(Path))
	{
		Work->Fail(Path, TEXT("The package cannot be opened"), OnUpdate);
		return;
	}
	FGameThreadQueue::Enqueue([OnUpdate, Cache]() { OnUpdate.ExecuteIfBound(Cache, 0); });
	StartUnpack(Work, Cache, OnUpdate);
}

namespace
{
// State of one download, shared by the request's delegates. The body goes to the capped file on the
// HTTP thread; everything else belongs to the game thread.
struct FDownloadState
{
	TSharedPtr<FVRPackageCache> Cache;
	TSharedPtr<FCappedFileDownload, ESPMode::ThreadSafe> File;
	// The length the current answer announces; a redirect's own length is forgotten at the next answer.
	int64 Expected = -1;
	int32 LastPercent = 0;
};
} // namespace

bool FVornicVRPackageManager::StartDownload(const FString& Url, const TMap<FString, FString>& Headers, const FVRPackageKeepNewest& KeepNewest,
	FOnVRPackageRequestUpdate OnUpdate, TFunction<void(TSharedPtr<FVRPackageCache>, bool)> OnDownloaded, const FVRPackageBounds& Bounds)
{
	if (!bInitialized)
	{
		Init();
	}
	if (!IsHttpUrl(Url))
	{
		Work->Fail(Url, TEXT("Not a package address"), OnUpdate);
		return false;
	}
	FString Extension = LowerExtension(FPaths::GetCleanFilename(Url.Left(Url.Find(TEXT("?")) < 0 ? Url.Len() : Url.Find(TEXT("?")))));
	if (!IsVRPackage(TEXT("x.") + Extension) && !IsEnterpriseVRPackage(TEXT("x.") + Extension))
	{
		Extension = TEXT("vrpackage");
	}
	const FString Target = FPaths::Combine(TempRoot, TEXT("Downloads"), FGuid::NewGuid().ToString() + TEXT(".") + Extension);
	if (!ClaimTempEntry(Target))
	{
		Work->Fail(Url, TEXT("The download folder cannot be used"), OnUpdate);
		return false;
	}
	TSharedPtr<FDownloadState> State = MakeShared<FDownloadState>();
	FDownloadLimits Limits = GetDownloadLimits();
	Limits.MaxBytes = Bounds.MaxDownloadBytes > 0 ? FMath::Min(Bounds.MaxDownloadBytes, Limits.MaxBytes) : Limits.MaxBytes;
	State->Cache = MakeShared<FVRPackageCache>();
	State->Cache->Url = Url;
	State->Cache->PackagePath = Target;
	State->File = MakeShared<FCappedFileDownload, ESPMode::ThreadSafe>(Limits, Target);
	if (!State->File->IsOpen())
	{
		std::error_code Error;
		fs::remove(fs::path(ToStd(Target + ClaimSuffix)), Error);
		ReleaseTempEntry(Target);
		Work->Fail(Url, TEXT("The download folder cannot be used"), OnUpdate);
		return false;
	}

	const float StallSeconds = float(Limits.StallSeconds);
	FHttpRequestRef Request = FHttpModule::Get().CreateRequest();
	Request->SetConnectionPool(Bounds.Pool);
	Request->SetVerb(TEXT("GET"));
	Request->SetURL(Url);
	if (Bounds.ConnectFilter)
	{
		Request->SetConnectAddressFilter(Bounds.ConnectFilter);
	}
	// No total time-out: a large package over a slow line may take hours, but never stalls for long
	// or trickles below the lowest rate. The body goes to the file as it arrives, off the game
	// thread; nothing of it is queued.
	FCappedDownload::StreamInto(*Request, State->File.ToSharedRef());
	for (const auto& Pair : Headers)
	{
		Request->SetHeader(Pair.Key, Pair.Value);
	}
	const FString LocalDate = KeepNewest.IsEmpty() ? FString() : HttpDateOfFile(KeepNewest.LocalPath);
	if (!LocalDate.IsEmpty())
	{
		Request->SetHeader(TEXT("If-Modified-Since"), LocalDate);
	}
	// A status line starts an answer (a redirect's, then the final one's): only its own length counts.
	Request->OnStatusCodeReceived().BindLambda([State](FHttpRequestPtr, int32) {
		State->Expected = -1;
		State->Cache->TotalKB = 0;
	});
	Request->OnHeaderReceived().BindLambda([State](FHttpRequestPtr, const FString& Name, const FString& Value) {
		if (Name.Equals(TEXT("Content-Length"), ESearchCase::IgnoreCase))
		{
			const int64 Length = FCString::Atoi64(*Value);
			State->Expected = Length >= 0 ? Length : -1;
			State->Cache->TotalKB = State->Expected > 0 ? (State->Expected + 1023) / 1024 : 0;
		}
	});
	// Progress reaches the game thread as one update at a time, however many pieces arrived.
	Request->OnRequestProgress64().BindLambda([State, OnUpdate](FHttpRequestPtr, uint64, uint64) {
		const int64 Received = State->File->Num();
		State->Cache->ReceivedKB = Received / 1024;
		if (State->Expected > 0 && Received > 0)
		{
			const int32 Percent = FMath::Clamp(static_cast<int32>((Received * 100) / State->Expected), 1, 100);
			if (Percent > State->LastPercent)
			{
				State->LastPercent = Percent;
				OnUpdate.ExecuteIfBound(State->Cache, Percent);
			}
		}
	});
	Request->OnProcessRequestComplete().BindLambda([Shared = Work, State, OnUpdate, OnDownloaded, Url, KeepNewest, Target, StallSeconds](
													   FHttpRequestPtr Finished, FHttpResponsePtr Response, bool bConnected) {
		const bool bClosed = State->File->Close();
		const int32 Code = Response ? Response->GetResponseCode() : 0;
		auto Discard = [&]() {
			std::error_code Error;
			fs::remove(fs::path(ToStd(Target)), Error);
			fs::remove(fs::path(ToStd(Target + ClaimSuffix)), Error);
			Shared->ReleaseTempEntry(Target);
		};
		if (bConnected && Code == 304 && !KeepNewest.IsEmpty())
		{
			// The server has nothing newer: the local package is opened.
			Discard();
			State->Cache->PackagePath = KeepNewest.LocalPath;
			OnDownloaded(State->Cache, true);
			return;
		}
		// The final answer's own length, whatever earlier hops announced.
		const FString Length = Response ? Response->GetHeader(TEXT("Content-Length")) : FString();
		const int64 Expected = Length.IsEmpty() ? -1 : FCString::Atoi64(*Length);
		const int64 Received = State->File->Num();
		FString Error;
		if (State->File->WasStopped())
		{
			Error = TEXT("The package download stopped: ") + State->File->DescribeStop();
		}
		else if (State->File->IsWriteFailed())
		{
			Error = TEXT("The package download could not be stored");
		}
		else if (!bConnected || !Response)
		{
			const EHttpFailureReason Reason = Finished ? Finished->GetFailureReason() : EHttpFailureReason::Other;
			Error = Reason == EHttpFailureReason::TimedOut
				? FString::Printf(TEXT("The package download stopped: no data arrived for %.0f seconds"), StallSeconds)
				: FString::Printf(TEXT("The package could not be downloaded (%s)"), Finished ? LexToString(Reason) : TEXT("no request"));
		}
		else if (Code < 200 || Code > 206)
		{
			Error = FString::Printf(TEXT("The package could not be downloaded (HTTP %d)"), Code);
		}
		else if (!bClosed || (Expected >= 0 && Received != Expected))
		{
			Error = TEXT("The package download was incomplete");
		}
		if (!Error.IsEmpty())
		{
			Discard();
			Shared->Fail(Url, Error, OnUpdate);
			return;
		}
		State->Cache->ReceivedKB = Received / 1024;
		if (State->Cache->TotalKB == 0)
		{
			State->Cache->TotalKB = (Received + 1023) / 1024;
		}
		if (State->LastPercent != 100)
		{
			OnUpdate.ExecuteIfBound(State->Cache, 100);
		}
		OnDownloaded(State->Cache, true);
	});
	OnUpdate.ExecuteIfBound(State->Cache, 0);
	// A request that cannot start still completes, with failure, through the delegate above.
	Request->ProcessRequest();
	return true;
}

bool FVornicVRPackageManager::RequestFromUrl(const FString& Url, FOnVRPackageRequestUpdate OnUpdate, const FVRPackageKeepNewest& KeepNewest,
	const TMap<FString, FString>& Headers, const FVRPackageBounds& Bounds)
{
	return StartDownload(
		Url, Headers, KeepNewest, OnUpdate, [Shared = Work, OnUpdate, Bounds](TSharedPtr<FVRPackageCache> Cache, bool) { StartUnpack(Shared, Cache, OnUpdate, Bounds); },
		Bounds);
}

void FVornicVRPackageManager::RequestEnterprisePackageFromUrl(const FString& Url, FOnVRPackageRequestUpdate OnUpdate, EHttpConnectionPool Pool)
{
	FVRPackageBounds Bounds;
	Bounds.Pool = Pool;
	StartDownload(Url, TMap<FString, FString>(), FVRPackageKeepNewest(), OnUpdate, [this, OnUpdate](TSharedPtr<FVRPackageCache> Downloaded, bool) {
		// Filled off the game thread in a cache of its own (see StartUnpack).
		Async(EAsyncExecution::Thread, [this, Cache = MakeShared<FVRPackageCache>(*Downloaded), OnUpdate]() {
			FString KeyName;
			if (ReadEnterpriseKeyName(Cache->PackagePath, KeyName))
			{
				TSharedPtr<FEnterpriseVRPackageMetaData> Meta = MakeShared<FEnterpriseVRPackageMetaData>();
				Meta->LocalPath = Cache->PackagePath;
				if (TOptional<FVRPackageEnterpriseKey> Key = GetEnterprisePackageKey(Cache->PackagePath))
				{
					Meta->Key = Key->Secret;
				}
				Cache->MetaData = Meta;
			}
			else
			{
				TSharedPtr<FVRPackageMetaData> Meta;
				if (ExtractMetaDataFromPackage(Cache->PackagePath, Meta, &Cache->Json))
				{
					Cache->MetaData = Meta;
				}
			}
			Report(OnUpdate, Cache, -1);
		});
	}, Bounds);
}

bool FVornicVRPackageManager::ReadEnterpriseKeyName(const FString& PackagePath, FString& OutName)
{
	FString Name;
	if (!FVornicZipInside::ReadEntryAsString(PackagePath, TEXT("keyname"), Name))
	{
		return false;
	}
	Name.TrimStartAndEndInline();
	if (Name.IsEmpty() || Name.Len() > 256)
	{
		return false;
	}
	OutName = Name;
	return true;
}

TOptional<FVRPackageEnterpriseKey> FVornicVRPackageManager::FindOpeningKey(const FString& PackagePath, const TArray<FVRPackageEnterpriseKey>& Keys)
{
	for (const FVRPackageEnterpriseKey& Key : Keys)
	{
		TArray<uint8> Proof;
		if (!Key.Secret.IsEmpty() && FVornicZipInside::ReadEntry(PackagePath, TEXT("proof"), Proof, Key.Secret))
		{
			return Key;
		}
	}
	return TOptional<FVRPackageEnterpriseKey>();
}

TOptional<FVRPackageEnterpriseKey> FVornicVRPackageManager::GetEnterprisePackageKey(const FString& PackagePath)
{
	FString KeyName;
	if (!IsEnterpriseVRPackage(PackagePath) || !ReadEnterpriseKeyName(PackagePath, KeyName))
	{
		return TOptional<FVRPackageEnterpriseKey>();
	}
	TArray<FVRPackageEnterpriseKey> Keys;
	FVornicDatabaseManager* Database = FVornicDatabaseManager::Get();
	if (!Database || !Database->IsDBInitialized() || !Database->GetEnterpriseKeys(KeyName, Keys))
	{
		return TOptional<FVRPackageEnterpriseKey>();
	}
	return FindOpeningKey(PackagePath, Keys);
}

bool FVornicVRPackageManager::DecryptEnterprisePackage(const FString& PackagePath, const FString& Key, FString& OutPath)
{
	if (!IsEnterpriseVRPackage(PackagePath) || Key.IsEmpty())
	{
		return false;
	}
	if (!bInitialized)
	{
		Init();
	}
	const FString Target = FPaths::Combine(TempRoot, TEXT("Downloads"), FGuid::NewGuid().ToString() + TEXT(".vrpackage"));
	if (!ClaimTempEntry(Target))
	{
		return false;
	}
	if (!FVornicZipInside::ExtractEntryToFile(PackagePath, TEXT("vrpackage"), Target, Key))
	{
		std::error_code Error;
		fs::remove(fs::path(ToStd(Target + ClaimSuffix)), Error);
		ReleaseTempEntry(Target);
		UE_LOG(LogVornicPackages, Warning, TEXT("The enterprise package %s could not be opened with the key"), *PackagePath);
		return false;
	}
	OutPath = Target;
	return true;
}
