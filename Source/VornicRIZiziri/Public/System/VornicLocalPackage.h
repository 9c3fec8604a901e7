// Packages shared by a computer on the local network: opening them, keeping a copy in the local
// library and opening the kept copy afterwards.
#pragma once

#include "CoreMinimal.h"

class UGameInstance;
class UVornicGameInstance;

// A share's description from its info.json.
struct FVornicLocalPackageInfo
{
	// Share key (already sanitised).
	FString Id;
	FString Title;
	// ISO 8601 creation date.
	FString Created;
	// Where the package is downloaded from.
	FString PackageUrl;
	// The share allows keeping a copy.
	bool bCanKeep = false;
};

// One line of the kept list.
struct FVornicKeptPackage
{
	FString PackageGuid;
	FString ShareKey;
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
	// The kept list of the game user settings.
	VORNICRIZIZIRI_API TArray<FVornicKeptPackage> LoadKept();

	// Starts a package that is already in the library.
	VORNICRIZIZIRI_API void OpenStored(UVornicGameInstance* GameInstance, const FString& PackageGuid);
	// Moves a finished download into the library, records it and remembers it in the kept list.
	VORNICRIZIZIRI_API bool AddToLibrary(UVornicGameInstance* GameInstance, const FString& PackageGuid, const FString& DownloadedFolder,
		const FVornicLocalPackageInfo& Info, bool bDeferNotice);
	// Tells the user the package was saved.
	VORNICRIZIZIRI_API void ShowSavedNotice(UVornicGameInstance* GameInstance);
	// Opens a shared package: a kept copy (found by its share key) or a finished download of this
	// run opens from the library; anything else opens the share's http(s) address as a scene with
	// the option localpkg. With bKeep and a share that allows it, the download is kept when it ends.
	VORNICRIZIZIRI_API void Open(UGameInstance* GameInstance, const FVornicLocalPackageInfo& Info, bool bKeep);
	// Called when the download of a share has finished into Folder: keeps it when a keep is pending.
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
