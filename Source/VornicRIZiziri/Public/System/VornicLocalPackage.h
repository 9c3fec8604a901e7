// Packages shared by a computer on the local network: opening them, keeping a copy in the local
// library and opening the kept copy afterwards.
#pragma once

#include "CoreMinimal.h"

class UGameInstance;
class UVornicGameInstance;

class UTexture2D;

// A share's description from its info.json.
struct FVornicLocalPackageInfo
{
	// The normalised address (lower-case host, ":" and port) the description was read from.
	FString Address;
	// The share's identifier, letters, digits, "_" and "-" only; empty when missing.
	FString Id;
	FString Title;
	FString Publisher;
	// The sharing computer's name.
	FString Computer;
	// Server path of the package.
	FString File = TEXT("/package.vrpackage");
	// Server path of the thumbnail; empty when there is none.
	FString Thumbnail;
	int64 Size = 0;
	// Creation date as the computer wrote it (ISO 8601).
	FString Created;
	// The computer lets the device keep a copy.
	bool bKeep = false;
	// The computer asks for a PIN before it serves anything.
	bool bRequiresPin = false;

	// The computer's name, else the host part of the address (the whole address without a ":").
	FString GetComputerName() const
	{
		if (!Computer.IsEmpty())
		{
			return Computer;
		}
		int32 Colon = INDEX_NONE;
		return Address.FindChar(TEXT(':'), Colon) ? Address.Left(Colon) : Address;
	}
	// The size in MiB with one decimal; a negative size counts as 0.
	FString GetSizeMB() const { return FString::Printf(TEXT("%.1f"), static_cast<double>(FMath::Max<int64>(Size, 0)) / 1048576.0); }
};

// The outcome of a request to a sharing computer.
enum class EVornicLocalShareResult : uint8
{
	Ok = 0,
	// No connection, no answer or no status code.
	Unreachable = 1,
	// The PIN was refused (401).
	WrongPin = 2,
	// The computer refuses this device (403).
	Blocked = 3,
	// Any other failure; a message may come with it.
	Failed = 4,
};

// One line of the kept list: a package kept from a share.
struct FKeptEntry
{
	FString Guid;
	FString Id;
};

namespace VornicLocalPackage
{
	inline const TCHAR* KeptSection = TEXT("VornicLocalLibrary");
	inline const TCHAR* KeptKey = TEXT("Package");
	// Seconds between a deferred keep and its notice.
	inline constexpr float DeferredNoticeSeconds = 1.5f;

	// True for a name usable as one folder name: no separator, no "..", no control character.
	VORNICRIZIZIRI_API bool IsPlainName(const FString& Name);
	// The library folder of a package (empty for an identifier that is not a plain name).
	VORNICRIZIZIRI_API FString LibraryPackageDir(const FString& PackageGuid);
	inline const TCHAR* LastSection = TEXT("VornicLocalPackage");
	// The kept list of the game user settings, in file order; lines without a package are skipped.
	VORNICRIZIZIRI_API TArray<FKeptEntry> LoadKept();
	// A kept package of this share that is still in the library (a user row, saved, metadata present).
	VORNICRIZIZIRI_API bool FindKept(const FString& Id, FString& OutGuid);
	// The newest download of this share, as the downloads record it, when its folder still exists.
	VORNICRIZIZIRI_API bool FindTemporary(const FString& Id, FString& OutGuid, FString& OutDir);
	// Whether the package fits on the disk (a download needs twice its size); the numbers are set
	// only when it does not.
	VORNICRIZIZIRI_API bool HasSpace(const FVornicLocalPackageInfo& Info, int64& OutNeededMB, int64& OutFreeMB);

	// Reads the share's description from an already normalised address; Done runs once on the game
	// thread with the result, the description and a message (empty unless a failure has one).
	VORNICRIZIZIRI_API void FetchInfo(const FString& Address,
		TFunction<void(EVornicLocalShareResult, const FVornicLocalPackageInfo&, const FString&)> Done);
	// Proves the PIN; a granted session token is kept for the address, any other answer drops it.
	// Done receives the result and the tries left (meaningful with WrongPin, -1 when unknown).
	VORNICRIZIZIRI_API void CheckPin(const FString& Address, const FString& Pin, TFunction<void(EVornicLocalShareResult, int32)> Done);
	// The share's thumbnail as a new texture, or null (at once when the share has none).
	VORNICRIZIZIRI_API void FetchThumbnail(const FVornicLocalPackageInfo& Info, TFunction<void(UTexture2D*)> Done);
	// The last address used, kept in the game user settings.
	VORNICRIZIZIRI_API FString LoadLastAddress();
	VORNICRIZIZIRI_API void SaveLastAddress(const FString& Address);
	// This device's private IPv4 address (not 127.*); empty when it has none.
	VORNICRIZIZIRI_API FString DeviceAddress();
	// DeviceAddress up to and including its last "."; empty without one.
	VORNICRIZIZIRI_API FString NetworkPrefix();
	// The wireless network's name; desktops cannot tell.
	VORNICRIZIZIRI_API FString WifiName();
	// The name this device gives a sharing computer.
	VORNICRIZIZIRI_API FString DeviceName();
	// The device name from the platform's "make|model" text, or Computer when it names no model.
	VORNICRIZIZIRI_API FString DeviceNameFromMakeAndModel(const FString& MakeAndModel, const FString& Computer);

	// Starts a package that is already in the library.
	VORNICRIZIZIRI_API void OpenStored(UVornicGameInstance* GameInstance, const FString& PackageGuid);
	// Moves a finished download into the library, records it and remembers it in the kept list.
	VORNICRIZIZIRI_API bool AddToLibrary(UVornicGameInstance* GameInstance, const FString& PackageGuid, const FString& DownloadedFolder,
		const FVornicLocalPackageInfo& Info, bool bDeferNotice);
	// Tells the user the package was saved.
	VORNICRIZIZIRI_API void ShowSavedNotice(UVornicGameInstance* GameInstance);
	// Opens a shared package: a kept copy or the newest download of the share opens from the library;
	// anything else downloads "http://<Address><File>" as a scene with the option localpkg. With
	// bKeepCopy and a share that allows it, the download is kept when it ends.
	VORNICRIZIZIRI_API void Open(UGameInstance* GameInstance, const FVornicLocalPackageInfo& Info, bool bKeepCopy);
	// Called when the download of a share has finished into Folder: records it as the share's newest
	// download and keeps it when a keep is pending for that share.
	VORNICRIZIZIRI_API void OnPackageDownloaded(UGameInstance* GameInstance, const FString& ShareKey, const FString& PackageGuid,
		const FString& Folder);
	// A desktop on the local network: "localhost", a ".local" name, or a dotted IPv4 address in
	// 10/8, 172.16/12, 192.168/16 or 127/8 (case-insensitive).
	VORNICRIZIZIRI_API bool IsPrivateHost(const FString& Host);
	// A share address ("host[:port]", optionally after "http://", anything from the first "/", "?" or
	// "#" dropped) as "host:port" in lower case, port 8080 when none is given. False for another
	// scheme, a port outside 1-65535 or a host with other characters than letters, digits, "-" and ".".
	VORNICRIZIZIRI_API bool ParseAddress(const FString& Input, FString& OutAddress);
	// A link to a desktop sharing packages on the local network: "http://", a private host, and no
	// path but "/" (no query either).
	VORNICRIZIZIRI_API bool IsLocalPackageLink(const FString& Link);
	// The normalised address of any text ParseAddress accepts (a package URL too), else empty. Session
	// tokens are kept under it.
	VORNICRIZIZIRI_API FString HostPortOf(const FString& Text);
	// The session token a sharing desktop granted after its PIN, kept in memory only (never written)
	// under the normalised address; an empty token removes it.
	VORNICRIZIZIRI_API void SetSessionToken(const FString& Address, const FString& Token);
	VORNICRIZIZIRI_API bool HasPin(const FString& Address);
	// The headers that identify this device to a sharing desktop ("X-Device-Name", "X-Device-Kind",
	// and "X-Session-Token" only when that very desktop granted one).
	VORNICRIZIZIRI_API TMap<FString, FString> RequestHeaders(const FString& Url);
	// The local-sharing message for a failed download from a sharing desktop; empty when it has none.
	// A refused access also forgets the desktop's session token.
	VORNICRIZIZIRI_API FString DownloadFailedMessage(const FString& Url, const FString& Error);
	// The navigation switch a stored package opens with on this kind of device.
	VORNICRIZIZIRI_API FString StoredPackageSwitch(uint8 DeviceCategory);
	// "%Y-%m-%d %H:%M:%S" of an ISO 8601 text; empty when it does not parse.
	VORNICRIZIZIRI_API FString FormatCreatedDate(const FString& Created);
}
