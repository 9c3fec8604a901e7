// The VR package manager: opening local packages, downloading packages into its temporary folder,
// unpacking them in the background, claiming temporary entries shared between viewer processes,
// enterprise packages with protected entries, and the open scene's paths.
#pragma once

#include "CoreMinimal.h"
#include "Delegates/Delegate.h"
#include "HAL/CriticalSection.h"
#include "HttpFwd.h"
#include "Misc/Guid.h"
#include "Misc/Optional.h"
#include "Package/VRPackageTypes.h"
#include "Templates/Function.h"
#include "Templates/SharedPointer.h"

struct FDownloadLimits;
struct FVRPackageEnterpriseKey;
struct FProcessModelCommand;
struct FProcessVoiceModelCommand;
struct FVRPackageMetaData;

// A package's cover image for a collaboration lobby: its image id when that is an http(s) address,
// else the thumbnail address the local database keeps for the image id when that is one; else empty.
VORNICCORE_API FString CollabCoverUrl(const FVRPackageMetaData& Meta);

// The bounds of a package request; each left 0 (or empty) is the general one. A package another user
// chose for this machine (an avatar or hand model) comes with bounds of its own
// (FVornicVRPackageManager::GetPeerModelBounds).
struct VORNICCORE_API FVRPackageBounds
{
	// The addresses the download may connect to (IHttpRequest::SetConnectAddressFilter).
	TFunction<bool(const FString&)> ConnectFilter;
	// The connections it travels on: a scene's or another user's address is EHttpConnectionPool::Composed.
	EHttpConnectionPool Pool = EHttpConnectionPool::User;
	// The most the download may hold: a longer body stops the transfer and the request fails.
	int64 MaxDownloadBytes = 0;
	// The most the package may unpack to: bytes written and entries (a lower general setting holds).
	int64 MaxUnpackedBytes = 0;
	int64 MaxUnpackedEntries = 0;
	// A model another user chose: unpacked in the cache of such models (the temporary root's "Peers"
	// folder), so that it never replaces, joins or is handed out as a package this viewer holds
	// for its own user, whatever GUID its metadata names.
	bool bOtherUsersModel = false;
};

// (cache entry, progress): 0 when opening or downloading starts, 1..100 while downloading, -1 at
// the end with the finished entry, or with an empty entry when the request failed.
DECLARE_DELEGATE_TwoParams(FOnVRPackageRequestUpdate, TSharedPtr<FVRPackageCache>, int32);

class VORNICCORE_API FVornicVRPackageManager
{
public:
	static FVornicVRPackageManager& Get();

	// Once per process: sets the temporary package root (the user's temporary folder joined with
	// "VornicRIZiziri" and "Packages"), copies the data directory and removes entries that earlier runs
	// left in the root.
	void Init();
	// Removes the temporary entries of this run and releases its claims.
	void Shutdown();
	bool IsInitialized() const { return bInitialized; }

	static bool IsVRPackage(const FString& Path);
	static bool IsEnterpriseVRPackage(const FString& Path);

	const FString& GetSceneUrl() const { return SceneUrl; }
	void SetSceneUrl(const FString& Url) { SceneUrl = Url; }
	// "Save" inside "VornicRIZiziri" of the user's folder.
	static FString GetVRPackagesSaveDir();
	// True for an absolute path with no control character and no ".." element that lies inside the
	// data directory, the temporary package root or the package save folder.
	static bool IsInsideViewerFolders(const FString& Path);
	// The same test for the temporary package root only: the downloads and unpacked packages that this
	// manager made and may delete again.
	static bool IsInsideTempPackages(const FString& Path);
	const FString& GetLastSavedPackage() const { return LastSavedPackage; }
	void SetLastSavedPackage(const FString& Path) { LastSavedPackage = Path; }
	const FString& GetTempPackagesDir() const { return TempRoot; }
	const FString& GetDataDirectory() const { return DataDirectory; }

	// Opens a local package: metadata read and unpacking on a background task, reports on the game
	// thread (0, then -1 with the entry, or an empty entry on failure).
	void RequestFromFile(const FString& Path, FOnVRPackageRequestUpdate OnUpdate);
	// Downloads the package by HTTP GET with the headers into the temporary downloads, unpacks it in
	// the background and reports on the game thread. With a keep-newest rule naming an existing file
	// the request asks for a newer copy only and opens the local one when the server has none. False
	// (with the failure still reported) when the request cannot be made. The download and the
	// unpacking keep within the bounds.
	bool RequestFromUrl(const FString& Url, FOnVRPackageRequestUpdate OnUpdate, const FVRPackageKeepNewest& KeepNewest,
		const TMap<FString, FString>& Headers, const FVRPackageBounds& Bounds = FVRPackageBounds());
	// Downloads an enterprise package; the final entry's metadata is an FEnterpriseVRPackageMetaData
	// with the file's path and the key found for it. An address a scene named travels on the
	// composed pool's connections.
	void RequestEnterprisePackageFromUrl(const FString& Url, FOnVRPackageRequestUpdate OnUpdate, EHttpConnectionPool Pool = EHttpConnectionPool::User);
	// Seconds without a byte after which a package download fails (Engine.ini [VornicPackages]
	// DownloadStallTimeout, 60 unless a number above 0). A download never ends on its length.
	static float GetDownloadStallTimeout();
	// The limits of every package download (Engine.ini [VornicPackages], each unless a positive
	// number; bytes whole): DownloadMaxBytes (16 GiB; a peer's model: the lower of it and its own), a lowest rate of DownloadLowestBytesPerSecond (1024) over
	// each stretch of DownloadRateWindowSeconds (60) from the first byte, so that a server that
	// trickles cannot hold a download for ever, and the stall time-out above. A download past either
	// stops and fails with the reason.
	static FDownloadLimits GetDownloadLimits();
	// The bounds of a model another user makes this machine fetch (an avatar or hand model), from
	// Engine.ini [VornicPackages], each unless a positive whole number: MaxPeerModelBytes downloaded
	// (64 MiB), MaxPeerModelUnpackedBytes (512 MiB) and MaxPeerModelUnpackedEntries (10,000). Real
	// models hold a scene and a few dozen textures, mostly compressed already, and unpack to a few
	// times their download at most. They unpack apart from the user's own packages
	// (bOtherUsersModel). No connect filter: the caller adds it. Their cache keeps within
	// MaxPeerModelCacheBytes in all (2 GiB): a new model first makes room by removing the models
	// whose entries no request holds any longer, the longest unused first, and is refused when the
	// room left is too small for it. Its download file goes once it is unpacked.
	static FVRPackageBounds GetPeerModelBounds();
	// Returns and removes the error text of a finished request of that address.
	FString TakeRequestError(const FString& Url);

	// Reads the package's first "json" entry (and its "lang" entry) into a new record.
	static bool ExtractMetaDataFromPackage(const FString& Path, TSharedPtr<FVRPackageMetaData>& OutMeta,
		FVRPackageJsonData* OutJson = nullptr);

	// Enterprise packages: a zip with a plain "keyname" entry, and "proof" and "vrpackage" entries
	// protected with the key's secret.
	TOptional<FVRPackageEnterpriseKey> GetEnterprisePackageKey(const FString& PackagePath);
	// Tries the candidate keys in order against the package's proof entry.
	static TOptional<FVRPackageEnterpriseKey> FindOpeningKey(const FString& PackagePath, const TArray<FVRPackageEnterpriseKey>& Keys);
	static bool ReadEnterpriseKeyName(const FString& PackagePath, FString& OutName);
	// Extracts the inner "vrpackage" with the key into a claimed temporary file. Safe off the game
	// thread.
	bool DecryptEnterprisePackage(const FString& PackagePath, const FString& Key, FString& OutPath);

	// Claims a temporary entry for this process (a lock held until release or exit). False when
	// another live process holds it.
	bool ClaimTempEntry(const FString& EntryPath);
	void ReleaseTempEntry(const FString& EntryPath);
	// Removes claimable entries of the temporary root: bThisRun those this process claimed, otherwise
	// those that no live process holds. Only entries that carry the manager's claim file are touched.
	void CleanTempEntries(bool bThisRun);

	// Writes the package JSON text ("Package" object and "Resources"); the resource whose GUID is
	// MetaData's carries MetaData's bounds as "MetaData"."BoundingBox".
	static bool SerializeVRPackageJson(const FString& PackageGuid, const FPackageData& Package, const FVRPackageMetaData& MetaData,
		FString* OutJson);

	// Object-store transfers. Every callback of the command runs on the game thread.
	// Downloads the command's package: a demo item with the demo access of the configuration, any
	// other after the web service granted it; unless bDownloadOnly, unpacks it into the library
	// (DATA/Packages/<GUID>) and records it in the settings database.
	void DownloadModel(TSharedPtr<FProcessModelCommand> Command);
	// Asks the web service for upload rights and uploads the command's source file.
	void UploadModel(TSharedPtr<FProcessModelCommand> Command);
	// Fetches the speech model archive of the command's locale and unpacks it into
	// DATA/VavuveRoVede/vosk/models/<locale>. A request for a locale whose download runs joins it:
	// one download, whose progress, success or failure reaches every request.
	void DownloadVoiceCommandModel(TSharedPtr<FProcessVoiceModelCommand> Command);
	// The requests waiting for the locale's running download (0 when none runs).
	int32 NumVoiceModelRequests(const FString& Locale) const;
	// Runs the desktop showroom program with "-g <package> <output>" and waits; true when it succeeded.
	bool VRPackageToExe(const FString& PackagePath, const FString& ExePath);
	// Transfers running now (a command is registered under a fresh id while it runs).
	int32 NumActiveTransfers() const;

	// Paths of the open document: the full path of the package or scene file open (empty when none),
	// and the main document's path.
	FString CurrentPackagePath;
	FString MainDocumentPath;
	// True while a package is being saved.
	bool bSavingPackage = false;

	FVornicVRPackageManager();
	~FVornicVRPackageManager();

	// Unpacks an archive into Folder within the unpacking limits (Engine.ini [VornicPackages]
	// MaxUnpackedBytes, MaxUnpackedEntries, and the bounds' own where lower) and the free space of
	// its disk. Safe off the game thread.
	static bool UnpackArchive(const FString& Archive, const FString& Folder, FString& OutError);
	static bool UnpackArchive(const FString& Archive, const FString& Folder, const FVRPackageBounds& Bounds, FString& OutError);
	// Puts the Staged folder in Folder's place in one step (an exchange where the file system has
	// one), so that a reader sees either tree whole and a failure leaves Folder as it was. On
	// success Staged holds the earlier tree, if there was one, for the caller to remove.
	static bool SwapFolderInto(const FString& Staged, const FString& Folder);

private:
	struct FClaim;
	struct FUnpackJob;
	struct FPeerModel;
	// What the unpacking threads share with the manager (see the .cpp file); each holds it.
	struct FWorkState;
	using FWorkStateRef = TSharedRef<FWorkState, ESPMode::ThreadSafe>;
	static void Report(FOnVRPackageRequestUpdate OnUpdate, TSharedPtr<FVRPackageCache> Cache, int32 Progress);
	// Background: reads the metadata (and, for an unpacked package's JSON file, finds its folder and
	// scene); bOutNeedsUnpack when the package is an archive whose GUID names its folder.
	static bool ReadPackageFile(const FString& PackagePath, FVRPackageCache& Cache, bool& bOutNeedsUnpack, FString& OutError);
	static void StartUnpack(const FWorkStateRef& Shared, TSharedPtr<FVRPackageCache> Cache, FOnVRPackageRequestUpdate OnUpdate,
		const FVRPackageBounds& Bounds = FVRPackageBounds());
	// Downloads into a claimed file of the temporary downloads; OnDownloaded runs on the game thread
	// after a complete download.
	bool StartDownload(const FString& Url, const TMap<FString, FString>& Headers, const FVRPackageKeepNewest& KeepNewest,
		FOnVRPackageRequestUpdate OnUpdate, TFunction<void(TSharedPtr<FVRPackageCache>, bool)> OnDownloaded,
		const FVRPackageBounds& Bounds = FVRPackageBounds());

	bool bInitialized = false;
	FString TempRoot;
	FString DataDirectory;
	FString SceneUrl;
	FString LastSavedPackage;

	const FWorkStateRef Work;
	mutable FCriticalSection TransferLock;
	TMap<FGuid, TSharedPtr<FProcessModelCommand>> ActiveTransfers;
	// Speech model downloads running, by locale: the requests that wait for each.
	TMap<FString, TArray<TSharedPtr<FProcessVoiceModelCommand>>> VoiceModelRequests;
	// The requests of the locale (the download ended: they are forgotten when bEnd).
	TArray<TSharedPtr<FProcessVoiceModelCommand>> VoiceModelWaiters(const FString& Locale, bool bEnd);
	FGuid RegisterTransfer(TSharedPtr<FProcessModelCommand> Command);
	void EndTransfer(const FGuid& Id);
	void StartModelDownload(const FGuid& Id, TSharedPtr<FProcessModelCommand> Command);
};
