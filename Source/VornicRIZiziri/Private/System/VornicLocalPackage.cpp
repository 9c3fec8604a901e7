/*
 * Lets the viewer find a computer that shares an experience over plain http, start that experience
 * and keep a copy in the library. ParseAddress brings what the user typed to a lower-case
 * host:port form; FetchInfo then reads the share's description, CheckPin trades a PIN for a
 * session token, and Open builds the text the level is loaded with. Once the package has been
 * downloaded, OnPackageDownloaded records it and completes a keep that Open left pending. Kept
 * packages, the newest download and the last address live in the game user settings, while tokens
 * and the pending keep exist in memory only. Tokens are stored and looked up by the host:port
 * form, so addresses have to be passed in it.
 */
#include "System/VornicLocalPackage.h"

#include "CappedResponseBody.h"
#include "GenericPlatform/GenericPlatformFile.h"
#include "HAL/FileManager.h"
#include "HAL/PlatformFileManager.h"
#include "HAL/PlatformProcess.h"
#include "Managers/VornicContentManager.h"
#include "Managers/VornicDatabaseManager.h"
#include "Managers/VornicHardwareManager.h"
#include "Managers/VornicUIManager.h"
#include "Managers/VornicVRPackageManager.h"
#include "Misc/ConfigCacheIni.h"
#include "Misc/DateTime.h"
#include "Misc/LimitSetting.h"
#include "Misc/Paths.h"
#include "Package/VRPackageMetaData.h"
#include "System/VornicGameInstance.h"
#include "System/VornicRIZiziriGlobals.h"
#include "Dom/JsonObject.h"
#include "HttpModule.h"
#include "ImageUtils.h"
#include "Interfaces/IHttpRequest.h"
#include "Interfaces/IHttpResponse.h"
#include "Misc/ConfinedPath.h"
#include "Serialization/JsonReader.h"
#include "Serialization/JsonSerializer.h"
#include "TimerManager.h"

// The socket headers define PF_MAX, which the pixel formats also name: this file builds alone in
// unity builds.
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>

DEFINE_LOG_CATEGORY_STATIC(LogVornicLocalPackage, Log, All);

namespace
{
	// The share whose download is kept when it ends (game thread only).
	FVornicLocalPackageInfo GPendingKeep;
	// GPendingKeep means something only while this is true. Open sets both together, and
	// OnPackageDownloaded clears the flag once the matching share arrives.
	bool bHasPendingKeep = false;

	// Session tokens by normalised share address (game thread only; never stored on disk).
	TMap<FString, FString>& SessionTokens()
	{
		static TMap<FString, FString> Map;
		return Map;
	}

	// An http(s) address that stays one quoted option value.
	bool IsHttpUrl(const FString& Url)
	{
		if (!Url.StartsWith(TEXT("http://"), ESearchCase::IgnoreCase) && !Url.StartsWith(TEXT("https://"), ESearchCase::IgnoreCase))
		{
			return false;
		}
		for (const TCHAR C : Url)
		{
			if (C <= TCHAR(' ') || C == TCHAR('"') || C == TCHAR(0x7f))
			{
				return false;
			}
		}
		return true;
	}
}

namespace VornicLocalPackage
{
bool IsPlainName(const FString& Name)
{
	return FConfinedPath::IsPlainName(Name);
}

// Builds the library folder as data directory / "Packages" / guid. The guid becomes a path
// component, so a name that is not plain gives an empty result, as does a missing data directory;
// callers have to test for empty.
FString LibraryPackageDir(const FString& PackageGuid)
{
	if (!IsPlainName(PackageGuid))
	{
		return FString();
	}
	FVornicVRPackageManager& Packages = FVornicVRPackageManager::Get();
	const FString Root = Packages.GetDataDirectory();
	if (Root.IsEmpty())
	{
		return FString();
	}
	return FPaths::Combine(Root, TEXT("Packages"), PackageGuid);
}

// Reads the lines that AddToLibrary writes, each "guid|share id". Lines without a separator or
// with an empty first field are skipped, and a missing config gives an empty list.
TArray<FKeptEntry> LoadKept()
{
	TArray<FKeptEntry> Result;
	if (GConfig == nullptr)
	{
		return Result;
	}
	TArray<FString> Lines;
	GConfig->GetArray(KeptSection, KeptKey, Lines, GGameUserSettingsIni);
	for (const FString& Line : Lines)
	{
		TArray<FString> Parts;
		// Passing false keeps empty fields, so "|id" stays two parts with an empty first one and
		// is dropped below. With culling, the id would move into the first place.
		Line.ParseIntoArray(Parts, TEXT("|"), false);
		if (Parts.Num() >= 2 && !Parts[0].IsEmpty())
		{
			Result.Add(FKeptEntry{Parts[0], Parts[1]});
		}
	}
	return Result;
}

// A line in the settings is not enough to count as kept: the database must still have the row and
// the package's file must still be on disk. Entries that fail are passed over, not removed, and
// the first usable one wins. OutGuid is written only on success.
bool FindKept(const FString& Id, FString& OutGuid)
{
	for (const FKeptEntry& Kept : LoadKept())
	{
		if (!Kept.Id.Equals(Id, ESearchCase::IgnoreCase) || !IsPlainName(Kept.Guid))
		{
			continue;
		}
		TSharedPtr<FVRPackageMetaData> Row;
		if (!FVornicDatabaseManager::Get()->GetVRPackage(Kept.Guid, Row, EModelCategory::eNONE, TEXT("")) || !Row.IsValid())
		{
			continue;
		}
		// The row has to be a user package with the lowest status bit set. "/" binds tighter than
		// "+", so the file tested is <library folder>/<guid>.json.
		if (Row->Category == EModelCategory::eUSER && (Row->Status & 1) != 0 &&
			FPaths::FileExists(LibraryPackageDir(Kept.Guid) / Kept.Guid + TEXT(".json")))
		{
			OutGuid = Kept.Guid;
			return true;
		}
	}
	return false;
}

// Looks up the single newest download that OnPackageDownloaded recorded. Each new download
// overwrites that record, so an older share is not found here even if its folder still exists.
bool FindTemporary(const FString& Id, FString& OutGuid, FString& OutDir)
{
	if (GConfig == nullptr)
	{
		return false;
	}
	FString Key, Guid, Dir;
	GConfig->GetString(LastSection, TEXT("Key"), Key, GGameUserSettingsIni);
	GConfig->GetString(LastSection, TEXT("Guid"), Guid, GGameUserSettingsIni);
	GConfig->GetString(LastSection, TEXT("Dir"), Dir, GGameUserSettingsIni);
	// The folder is tested as well because the record in the settings can outlive the files it
	// points to.
	if (Key.IsEmpty() || !Key.Equals(Id, ESearchCase::IgnoreCase) || Guid.IsEmpty() || Dir.IsEmpty() ||
		!IFileManager::Get().DirectoryExists(*Dir))
	{
		return false;
	}
	OutGuid = Guid;
	OutDir = Dir;
	return true;
}

// False means a known shortage. True also covers the cases where nothing can be judged: an unknown
// size, no data directory or a disk that can't be queried. The two MB values are filled in only
// when the result is false and are 0 otherwise.
bool HasSpace(const FVornicLocalPackageInfo& Info, int64& OutNeededMB, int64& OutFreeMB)
{
	OutNeededMB = 0;
	OutFreeMB = 0;
	FString Guid, Dir;
	// A share that is already kept or still in its download folder is not counted as needing more
	// room.
	if (!Info.Id.IsEmpty() && (FindKept(Info.Id, Guid) || FindTemporary(Info.Id, Guid, Dir)))
	{
		return true;
	}
	const int64 Size = FMath::Max<int64>(Info.Size, 0);
	if (Size == 0)
	{
		return true;
	}
	uint64 Total = 0;
	uint64 Free = 0;
	const FString Root = FVornicVRPackageManager::Get().GetDataDirectory();
	if (Root.IsEmpty() || !IFileManager::Get().GetDiskTotalAndFreeSpace(*Root, Total, Free))
	{
		return true;
	}
	constexpr int64 MiB = 1024 * 1024;
	// AddToLibrary copies the download and does not move it, so both can exist at once. FetchInfo
	// accepts sizes below 9.0e18, and twice that, 1.8e19, still fits in uint64 (about 1.84e19).
	const uint64 Needed = uint64(Size) * 2;
	if (Needed <= Free)
	{
		return true;
	}
	// The need is rounded up and the free space down, so the shown numbers don't hide a small
	// shortage. A size of 600 MiB with 1000.5 MiB free reports 1200 needed and 1000 free.
	OutNeededMB = int64((Needed + MiB - 1) / MiB);
	OutFreeMB = int64(Free / MiB);
	return false;
}

// Picks the launch switch for the device's category; any category other than the two named,
// including an uninitialised one, gets the desktop switch.
FString StoredPackageSwitch(uint8 DeviceCategory)
{
	switch (static_cast<EDeviceCategory>(DeviceCategory))
	{
	case EDeviceCategory::eStandaloneHMD:
		return TEXT("-VROculusMobile");
	case EDeviceCategory::eTouchScreen:
		return TEXT("-Mobile");
	default:
		return TEXT("-Desktop");
	}
}

// Text that is empty or not ISO 8601 gives an empty date, so the raw text from the network is
// never passed on.
FString FormatCreatedDate(const FString& Created)
{
	FDateTime Parsed;
	if (!Created.IsEmpty() && FDateTime::ParseIso8601(*Created, Parsed))
	{
		return Parsed.ToString(TEXT("%Y-%m-%d %H:%M:%S"));
	}
	return FString();
}

// Starts a package through its database record, so the package must already be in the library.
// Without a content manager or a record it returns without starting anything or reporting back.
void OpenStored(UVornicGameInstance* GameInstance, const FString& PackageGuid)
{
	UVornicContentManager* Content = GameInstance ? GameInstance->GetContentManager() : nullptr;
	if (Content == nullptr)
	{
		return;
	}
	TSharedPtr<FVRPackageMetaData> Record;
	if (!FVornicDatabaseManager::Get()->GetVRPackage(PackageGuid, Record, EModelCategory::eNONE, TEXT("")) || !Record.IsValid())
	{
		return;
	}
	const FString Switch = StoredPackageSwitch(static_cast<uint8>(FVornicHardwareManager::Get()->GetDeviceCategory()));
	Content->StartVRPackage(Record, Switch, false, TEXT(""), TEXT(""), TEXT(""), TEXT(""));
}

// Copies the package, registers it with the content manager and then lists it as kept, in that
// order. FindKept needs the results of the first two steps, so a failure in either returns false
// before the list is touched.
bool AddToLibrary(UVornicGameInstance* GameInstance, const FString& PackageGuid, const FString& DownloadedFolder,
	const FVornicLocalPackageInfo& Info, bool bDeferNotice)
{
	UVornicContentManager* Content = GameInstance ? GameInstance->GetContentManager() : nullptr;
	if (Content == nullptr)
	{
		return false;
	}
	const FString LibraryFolder = LibraryPackageDir(PackageGuid);
	if (LibraryFolder.IsEmpty())
	{
		UE_LOG(LogVornicLocalPackage, Warning, TEXT("A shared package whose identifier is not a plain name was not kept"));
		return false;
	}
	const FString From = FPaths::ConvertRelativePathToFull(DownloadedFolder);
	const FString To = FPaths::ConvertRelativePathToFull(LibraryFolder);
	// Both paths are made absolute first, so that two spellings of one folder compare equal. A
	// package that already stands in its library folder is then not copied onto itself.
	if (!From.Equals(To, ESearchCase::IgnoreCase))
	{
		IPlatformFile& PlatformFile = FPlatformFileManager::Get().GetPlatformFile();
		PlatformFile.CreateDirectoryTree(*To);
		// The target comes first and the source second; true overwrites files left by an earlier
		// copy.
		if (!PlatformFile.CopyDirectoryTree(*To, *From, true))
		{
			UE_LOG(LogVornicLocalPackage, Warning, TEXT("Copying shared package %s into the library failed"), *PackageGuid);
			return false;
		}
	}
	if (!Content->AddDownloadedPackageToLibrary(PackageGuid, Info.Title, FormatCreatedDate(Info.Created)))
	{
		return false;
	}

	if (GConfig == nullptr)
	{
		return false;
	}
	TArray<FString> Lines;
	GConfig->GetArray(KeptSection, KeptKey, Lines, GGameUserSettingsIni);
	// Drops earlier lines for this guid so that keeping a package again replaces its entry and
	// adds no duplicate. A line without "|" is compared whole, as a bare guid.
	Lines.RemoveAll([&PackageGuid](const FString& Line) {
		FString Guid;
		if (!Line.Split(TEXT("|"), &Guid, nullptr))
		{
			Guid = Line;
		}
		return Guid.Equals(PackageGuid, ESearchCase::IgnoreCase);
	});
	// The guid goes first and the share id second; LoadKept and the removal above both depend on
	// that order.
	Lines.Add(PackageGuid + TEXT("|") + Info.Id);
	GConfig->SetArray(KeptSection, KeptKey, Lines, GGameUserSettingsIni);
	GConfig->Flush(false, GGameUserSettingsIni);

	if (!bDeferNotice)
	{
		ShowSavedNotice(GameInstance);
	}
	else
	{
		FTimerHandle Handle;
		// The game instance may be gone when the timer fires, so the callback holds it weakly and
		// does nothing in that case. The timer runs once.
		TWeakObjectPtr<UVornicGameInstance> Weak(GameInstance);
		GameInstance->GetTimerManager().SetTimer(Handle, FTimerDelegate::CreateLambda([Weak]() {
			if (UVornicGameInstance* Alive = Weak.Get())
			{
				ShowSavedNotice(Alive);
			}
		}), DeferredNoticeSeconds, false);
	}
	return true;
}

void ShowSavedNotice(UVornicGameInstance* GameInstance)
{
	UVornicUIManager* UI = GameInstance ? GameInstance->GetUIManager() : nullptr;
	if (UI == nullptr)
	{
		return;
	}
	UI->ShowScreenMessage(
		VornicNewPortalLoc(TEXT("LocalPackageSaved"), TEXT("Saved to this device. You can open it any time from your library.")),
		BACKGROUND_MAIN_COLOR);
}

// When a copy is wanted and the share allows it, the kept package is tried first, then the newest
// download, and only then the network. Without that wish the share is loaded from the network even
// if a copy exists.
void Open(UGameInstance* InGameInstance, const FVornicLocalPackageInfo& Info, bool bKeepCopy)
{
	UVornicGameInstance* GameInstance = Cast<UVornicGameInstance>(InGameInstance);
	if (GameInstance == nullptr)
	{
		return;
	}
	// A new open cancels the keep left by an earlier one, so a late download from that earlier
	// share is recorded but not added to the library.
	bHasPendingKeep = false;
	if (bKeepCopy && Info.bKeep && !Info.Id.IsEmpty())
	{
		FString Guid, Dir;
		if (FindKept(Info.Id, Guid))
		{
			OpenStored(GameInstance, Guid);
			return;
		}
		// The notice is deferred because the stored package is started right after. If adding to
		// the library fails, control falls through to a fresh download with the keep pending.
		if (FindTemporary(Info.Id, Guid, Dir) && AddToLibrary(GameInstance, Guid, Dir, Info, true))
		{
			OpenStored(GameInstance, Guid);
			return;
		}
		GPendingKeep = Info;
		bHasPendingKeep = true;
	}
	// The address and paths come from the network: they must stay one quoted launch value each.
	FString Address;
	const FString Url = TEXT("http://") + Info.Address + Info.File;
	// The address must already carry its port: "pc.local" parses to "pc.local:8080" and is refused
	// for the difference, while "PC.local:8080" passes because case is ignored. An empty File,
	// which FetchInfo leaves for an unusable path, fails the test for a leading "/".
	if (!ParseAddress(Info.Address, Address) || Address != Info.Address.ToLower() || !IsHttpUrl(Url) || !Info.File.StartsWith(TEXT("/")) ||
		(!Info.Id.IsEmpty() && !IsPlainName(Info.Id)))
	{
		// The download never starts, so the keep must not stay armed for a later download with the
		// same id.
		bHasPendingKeep = false;
		UE_LOG(LogVornicLocalPackage, Warning, TEXT("A shared package without a usable address was not opened"));
		return;
	}
	const FString Switch = StoredPackageSwitch(static_cast<uint8>(FVornicHardwareManager::Get()->GetDeviceCategory()));
	FString Launch = FString::Printf(TEXT("scene=\"%s\" %s"), *Url, *Switch);
	if (!Info.Id.IsEmpty())
	{
		Launch += FString::Printf(TEXT(" -localpkg=\"%s\""), *Info.Id);
	}
	GameInstance->LoadLevel(Launch);
	if (UVornicUIManager* UI = GameInstance->GetUIManager())
	{
		UI->SetUIMode(EUIMode::eSCENE);
	}
}

// Does two separate jobs: it records the download for FindTemporary, whether or not a copy was
// asked for, and then completes a pending keep if the share matches.
void OnPackageDownloaded(UGameInstance* InGameInstance, const FString& ShareId, const FString& Guid, const FString& Dir)
{
	// The newest download of a share, so that opening the share again keeps or opens it. The
	// package manager keeps no record of it: it is written here, where the loading flow reports it.
	if (GConfig != nullptr && !ShareId.IsEmpty() && !Guid.IsEmpty())
	{
		GConfig->SetString(LastSection, TEXT("Key"), *ShareId, GGameUserSettingsIni);
		GConfig->SetString(LastSection, TEXT("Guid"), *Guid, GGameUserSettingsIni);
		GConfig->SetString(LastSection, TEXT("Dir"), *Dir, GGameUserSettingsIni);
		GConfig->Flush(false, GGameUserSettingsIni);
	}
	// A download of some other share leaves the pending keep armed, so the awaited one can still
	// complete it.
	if (!bHasPendingKeep || ShareId.IsEmpty() || !ShareId.Equals(GPendingKeep.Id, ESearchCase::IgnoreCase) || Guid.IsEmpty())
	{
		return;
	}
	// Cleared before the attempt, so a repeated report of the same download does not add it again
	// and a failed attempt is not retried.
	bHasPendingKeep = false;
	AddToLibrary(Cast<UVornicGameInstance>(InGameInstance), Guid, Dir, GPendingKeep, false);
}
}

// Judges the text alone, without a name lookup. The host must come without a port, since a
// trailing ":8080" would fail the digit test of the last part.
bool VornicLocalPackage::IsPrivateHost(const FString& Host)
{
	const FString Name = Host.ToLower();
	if (Name == TEXT("localhost") || (Name.EndsWith(TEXT(".local")) && Name.Len() > 6))
	{
		return true;
	}
	TArray<FString> Parts;
	// Empty parts are kept, so "1..2.3.4" counts five parts and is refused instead of collapsing
	// to four.
	Name.ParseIntoArray(Parts, TEXT("."), false);
	if (Parts.Num() != 4)
	{
		return false;
	}
	int32 Octets[4] = {0, 0, 0, 0};
	for (int32 Index = 0; Index < 4; ++Index)
	{
		const FString& Part = Parts[Index];
		// At most three digits reach the conversion, which keeps it far from overflow; the range
		// test below then refuses 256 to 999.
		if (Part.IsEmpty() || Part.Len() > 3)
		{
			return false;
		}
		for (const TCHAR C : Part)
		{
			if (C < TEXT('0') || C > TEXT('9'))
			{
				return false;
			}
		}
		Octets[Index] = FCString::Atoi(*Part);
		if (Octets[Index] > 255)
		{
			return false;
		}
	}
	// The private IPv4 ranges and loopback. In the 172 block only second parts 16 to 31 are
	// private, so 172.15 and 172.32 fall outside.
	return Octets[0] == 10 || Octets[0] == 127 || (Octets[0] == 172 && Octets[1] >= 16 && Octets[1] <= 31)
		|| (Octets[0] == 192 && Octets[1] == 168);
}

bool VornicLocalPackage::IsLocalPackageLink(const FString& Link)
{
	const FString Text = Link.TrimStartAndEnd();
	if (!Text.StartsWith(TEXT("http://"), ESearchCase::IgnoreCase))
	{
		return false;
	}
	const FString Rest = Text.Mid(7);
	int32 End = Rest.Len();
	for (int32 Index = 0; Index < Rest.Len(); ++Index)
	{
		if (Rest[Index] == TEXT('/') || Rest[Index] == TEXT('?') || Rest[Index] == TEXT('#'))
		{
			End = Index;
			break;
		}
	}
	const FString Path = Rest.Mid(End);
	FString Address;
	if (!(Path.IsEmpty() || Path == TEXT("/")) || !ParseAddress(Text, Address))
	{
		return false;
	}
	FString Host = Address;
	int32 Colon = INDEX_NONE;
	// ParseAddress has added a port if the link had none, so it is cut off here before the host is
	// judged.
	if (Address.FindLastChar(TEXT(':'), Colon))
	{
		Host = Address.Left(Colon);
	}
	return IsPrivateHost(Host);
}

bool VornicLocalPackage::ParseAddress(const FString& Input, FString& OutAddress)
{
	FString Text = Input.TrimStartAndEnd();
	if (Text.StartsWith(TEXT("http://"), ESearchCase::IgnoreCase))
	{
		Text.RightChopInline(7);
	}
	else if (Text.Contains(TEXT("://")))
	{
		return false;
	}
	for (int32 Index = 0; Index < Text.Len(); ++Index)
	{
		if (Text[Index] == TEXT('/') || Text[Index] == TEXT('?') || Text[Index] == TEXT('#'))
		{
			Text.LeftInline(Index);
			break;
		}
	}
	FString Host = Text;
	int32 Port = 8080;
	int32 Colon = INDEX_NONE;
	// Splitting at the first colon leaves a second one in the port text, where the digit test
	// refuses it. IPv6 addresses are therefore not accepted.
	if (Text.FindChar(TEXT(':'), Colon))
	{
		Host = Text.Left(Colon);
		const FString PortText = Text.Mid(Colon + 1);
		// The length limit bounds the number at 99999 before it is converted, so only the range
		// check remains to be done.
		if (PortText.IsEmpty() || PortText.Len() > 5)
		{
			return false;
		}
		for (const TCHAR C : PortText)
		{
			if (C < TEXT('0') || C > TEXT('9'))
			{
				return false;
			}
		}
		Port = FCString::Atoi(*PortText);
		if (Port < 1 || Port > 65535)
		{
			return false;
		}
	}
	if (Host.IsEmpty() || Host.EndsWith(TEXT(".")))
	{
		return false;
	}
	for (const TCHAR C : Host)
	{
		const bool bLetter = (C >= TEXT('a') && C <= TEXT('z')) || (C >= TEXT('A') && C <= TEXT('Z'));
		if (!bLetter && !(C >= TEXT('0') && C <= TEXT('9')) && C != TEXT('-') && C != TEXT('.'))
		{
			return false;
		}
	}
	OutAddress = FString::Printf(TEXT("%s:%d"), *Host.ToLower(), Port);
	return true;
}

FString VornicLocalPackage::HostPortOf(const FString& Text)
{
	FString Address;
	return ParseAddress(Text, Address) ? Address : FString();
}

// An empty token removes the entry. The address should include its port, because RequestHeaders
// looks tokens up under host:port; one stored under a bare host would not be found.
void VornicLocalPackage::SetSessionToken(const FString& Address, const FString& Token)
{
	const FString Key = Address.ToLower();
	if (Token.IsEmpty())
	{
		SessionTokens().Remove(Key);
	}
	else
	{
		SessionTokens().Add(Key, Token);
	}
}

// Tells whether a token is held for the address. The computer may have stopped honouring it, which
// shows only when a request is denied.
bool VornicLocalPackage::HasPin(const FString& Address)
{
	return SessionTokens().Contains(Address.ToLower());
}

TMap<FString, FString> VornicLocalPackage::RequestHeaders(const FString& Url)
{
	TMap<FString, FString> Headers;
	// Printable ASCII only, at most 80 characters.
	FString Name;
	// Characters outside the range are dropped, not replaced, before trimming and cutting, so a
	// name written wholly in another script gives an empty header value.
	for (const TCHAR C : DeviceName())
	{
		if (C >= 32 && C <= 126)
		{
			Name.AppendChar(C);
		}
	}
	Headers.Add(TEXT("X-Device-Name"), Name.TrimStartAndEnd().Left(80));
	const FVornicHardwareManager* Hardware = FVornicHardwareManager::Get();
	const EDeviceCategory Category = Hardware ? Hardware->GetDeviceCategory() : EDeviceCategory::eUnitialized;
	Headers.Add(TEXT("X-Device-Kind"), Category == EDeviceCategory::eStandaloneHMD ? TEXT("headset")
		: Category == EDeviceCategory::eTouchScreen                             ? TEXT("phone")
																				: TEXT("desktop"));
	// The token goes only to the desktop that granted it: it is kept under that desktop's address.
	const FString Address = HostPortOf(Url);
	if (const FString* Token = Address.IsEmpty() ? nullptr : SessionTokens().Find(Address))
	{
		Headers.Add(TEXT("X-Session-Token"), *Token);
	}
	return Headers;
}

// Turns a loading error into text for the user. An empty result means the error has no wording of
// its own here and the caller must supply one.
FString VornicLocalPackage::DownloadFailedMessage(const FString& Url, const FString& Error)
{
	if (Error.Equals(TEXT("LocalAccessDenied"), ESearchCase::IgnoreCase))
	{
		const FString Address = HostPortOf(Url);
		if (!Address.IsEmpty())
		{
			// The computer no longer accepts the token, so it is forgotten; HasPin then reports
			// false and later requests go out without it.
			SessionTokens().Remove(Address);
		}
		return VornicNewPortalLoc(TEXT("LocalPackageAccessDenied"),
			TEXT("The computer no longer lets this device in. Connect again from Connect to Computer."));
	}
	static const TCHAR* const Stopped[] = {TEXT("NetworkError"), TEXT("FileNotFoundError"), TEXT("PackageDownloadFailed"), TEXT("PackageRequestFailed")};
	for (const TCHAR* Key : Stopped)
	{
		if (Error.Equals(Key, ESearchCase::IgnoreCase))
		{
			return VornicNewPortalLoc(TEXT("LocalPackageSharingStopped"),
				TEXT("Sharing stopped. The computer stopped sharing before the download finished. Ask the person sharing to start again."));
		}
	}
	return FString();
}

// Talking to a sharing computer ----------------------------------------------------------------------

namespace VornicLocalPackageWire
{
	// Each request to a sharing computer on the local network (Engine.ini [VornicLocalPackage]).
	const TLimitSetting<double> TimeoutSeconds(TEXT("VornicLocalPackage"), TEXT("RequestTimeoutSeconds"), 5.0, 0.001, 3600.0);

	// Letters, digits, "_" and "-" only, at most 64 of them (the id names files of the copy).
	FString SanitizeId(const FString& Id)
	{
		static const TLimitSetting<int32> MaxIdChars(TEXT("VornicLinks"), TEXT("MaxSharingIdChars"), 64, 1, 128);
		const int32 Cap = MaxIdChars.Get();
		FString Out;
		for (const TCHAR C : Id)
		{
			if (Out.Len() >= Cap)
			{
				break;
			}
			if (FChar::IsAlnum(C) && C < 128)
			{
				Out.AppendChar(C);
			}
			else if (C == TEXT('_') || C == TEXT('-'))
			{
				Out.AppendChar(C);
			}
		}
		return Out;
	}

	// A server path the viewer may ask for: rooted, not protocol-relative, no "..", quote or blank.
	bool IsSharePath(const FString& Path)
	{
		return Path.StartsWith(TEXT("/")) && !Path.StartsWith(TEXT("//")) && !Path.Contains(TEXT("..")) && !Path.Contains(TEXT("\"")) &&
			   !Path.Contains(TEXT(" "));
	}

	// Takes the bare host:port, without a scheme; ParseAddress reads both forms, so the session
	// token is found either way.
	void ApplyHeaders(const FHttpRequestRef& Request, const FString& Address)
	{
		for (const TPair<FString, FString>& Header : VornicLocalPackage::RequestHeaders(Address))
		{
			Request->SetHeader(Header.Key, Header.Value);
		}
	}

	// Path is appended directly to the address and so must begin with "/". The request is returned
	// unsent, leaving the caller to attach its body and completion handler before ProcessRequest.
	FHttpRequestRef NewRequest(const FString& Verb, const FString& Address, const FString& Path)
	{
		const FHttpRequestRef Request = FHttpModule::Get().CreateRequest();
		Request->SetVerb(Verb);
		Request->SetURL(TEXT("http://") + Address + Path);
		Request->SetTimeout(float(TimeoutSeconds.Get()));
		ApplyHeaders(Request, Address);
		return Request;
	}

	bool IsSuccess(int32 Code) { return Code >= 200 && Code <= 206; }

	// A sharing computer's answer, kept as it arrives up to Cap; a longer one fails its request.
	using FAnswerBody = TSharedRef<FCappedResponseBody, ESPMode::ThreadSafe>;
	FAnswerBody Receive(const FHttpRequestRef& Request, int64 Cap = FCappedResponseBody::RecordBytes.Get())
	{
		return FCappedResponseBody::Attach(*Request, Cap);
	}

	// Reads the text from the capped body, not from the response. The result is null when there is
	// no response or its text is not a JSON object, so callers must test it.
	TSharedPtr<FJsonObject> ParseObject(const FHttpResponsePtr& Response, const FCappedResponseBody& Received)
	{
		TSharedPtr<FJsonObject> Object;
		if (Response.IsValid())
		{
			FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(Received.GetText()), Object);
		}
		return Object;
	}
}

// Checks the answer from the outside in: connection, refusal, sender, version, and only then the
// fields. Done is called once on every path of the handler, and Info carries the address even on
// failure.
void VornicLocalPackage::FetchInfo(const FString& Address,
	TFunction<void(EVornicLocalShareResult, const FVornicLocalPackageInfo&, const FString&)> Done)
{
	using namespace VornicLocalPackageWire;
	const FHttpRequestRef Request = NewRequest(TEXT("GET"), Address, TEXT("/info.json"));
	Request->SetHeader(TEXT("Accept"), TEXT("application/json"));
	const FAnswerBody Received = Receive(Request);
	// The lambda's copy of Received keeps the body alive until the request completes, after this
	// function has returned.
	Request->OnProcessRequestComplete().BindLambda([Address, Done, Received](FHttpRequestPtr, FHttpResponsePtr Response, bool bConnected) {
		FVornicLocalPackageInfo Info;
		Info.Address = Address;
		const int32 Code = Response.IsValid() ? Response->GetResponseCode() : 0;
		if (!bConnected || !Response.IsValid() || Code == 0)
		{
			Done(EVornicLocalShareResult::Unreachable, Info, FString());
			return;
		}
		if (Code == 403)
		{
			Done(EVornicLocalShareResult::Blocked, Info, FString());
			return;
		}
		const FString NotTessary = FString::Format(
			*VornicNewPortalLoc(TEXT("LocalPackageNotTessary"), TEXT("{0} answered, but it is not Vornic Tessary sharing an experience.")),
			{Address});
		const TSharedPtr<FJsonObject> Object = IsSuccess(Code) ? ParseObject(Response, *Received) : nullptr;
		FString App;
		if (!Object.IsValid() || !Object->TryGetStringField(TEXT("app"), App) || !App.Equals(TEXT("Vornic Tessary"), ESearchCase::IgnoreCase))
		{
			Done(EVornicLocalShareResult::Failed, Info, NotTessary);
			return;
		}
		int32 Version = 0;
		Object->TryGetNumberField(TEXT("version"), Version);
		if (Version != 1 && Version != 2)
		{
			Done(EVornicLocalShareResult::Failed, Info,
				VornicNewPortalLoc(TEXT("LocalPackageVersion"),
					TEXT("This version of Vornic Tessary shares experiences this viewer can't open. Update Vornic VR Viewer.")));
			return;
		}
		FString Text;
		Info.Id = Object->TryGetStringField(TEXT("id"), Text) ? SanitizeId(Text) : FString();
		Object->TryGetStringField(TEXT("title"), Info.Title);
		Object->TryGetStringField(TEXT("publisher"), Info.Publisher);
		Object->TryGetStringField(TEXT("computer"), Info.Computer);
		double Size = 0;
		// Converting a double beyond the int64 range (about 9.22e18) is undefined, so such sizes
		// and non-finite ones are ignored. Negative values pass here and are treated as unknown by
		// HasSpace.
		if (Object->TryGetNumberField(TEXT("size"), Size) && FMath::IsFinite(Size) && FMath::Abs(Size) < 9.0e18)
		{
			Info.Size = int64(Size);
		}
		Object->TryGetStringField(TEXT("created"), Info.Created);
		bool bFlag = false;
		// "save_copy" takes precedence even when it is false; "keep" is read only if the first is
		// absent or not a boolean. With neither, the default of Info stands.
		if (Object->TryGetBoolField(TEXT("save_copy"), bFlag))
		{
			Info.bKeep = bFlag;
		}
		else if (Object->TryGetBoolField(TEXT("keep"), bFlag))
		{
			Info.bKeep = bFlag;
		}
		// bFlag may still hold the value read above, so it counts only when this field was itself
		// found.
		Info.bRequiresPin = Object->TryGetBoolField(TEXT("requires_pin"), bFlag) && bFlag;
		// A path that fails the check is left out, yet the result is still Ok. Open is what
		// refuses a share without a file.
		if (Object->TryGetStringField(TEXT("file"), Text) && IsSharePath(Text))
		{
			Info.File = Text;
		}
		if (Object->TryGetStringField(TEXT("thumbnail"), Text) && IsSharePath(Text))
		{
			Info.Thumbnail = Text;
		}
		Done(EVornicLocalShareResult::Ok, Info, FString());
	});
	Request->ProcessRequest();
}

// The second argument of Done is the number of tries left. It has meaning only with WrongPin,
// where -1 stands for a count the computer did not give; the other results pass 0.
void VornicLocalPackage::CheckPin(const FString& Address, const FString& Pin, TFunction<void(EVornicLocalShareResult, int32)> Done)
{
	using namespace VornicLocalPackageWire;
	const FHttpRequestRef Request = NewRequest(TEXT("POST"), Address, TEXT("/auth"));
	Request->SetHeader(TEXT("Content-Type"), TEXT("application/json"));
	// The JSON writer escapes quotes and backslashes in the PIN, which joining strings by hand
	// would not.
	TSharedRef<FJsonObject> Body = MakeShared<FJsonObject>();
	Body->SetStringField(TEXT("pin"), Pin);
	FString Text;
	FJsonSerializer::Serialize(Body, TJsonWriterFactory<>::Create(&Text));
	Request->SetContentAsString(Text);
	const FAnswerBody Received = Receive(Request);
	Request->OnProcessRequestComplete().BindLambda([Address, Done, Received](FHttpRequestPtr, FHttpResponsePtr Response, bool bConnected) {
		const int32 Code = Response.IsValid() ? Response->GetResponseCode() : 0;
		// Any answer but a granted token ends the session with this computer.
		SetSessionToken(Address, FString());
		// The old token is already gone here, so a lost connection also means that the PIN has to
		// be entered again.
		if (!bConnected || !Response.IsValid() || Code == 0)
		{
			Done(EVornicLocalShareResult::Unreachable, 0);
			return;
		}
		// Parsed before the status is examined because a 401 answer carries "tries_left" in its
		// body. Object may be null for every status.
		const TSharedPtr<FJsonObject> Object = ParseObject(Response, *Received);
		if (IsSuccess(Code))
		{
			FString Token;
			if (Object.IsValid() && Object->TryGetStringField(TEXT("token"), Token) && !Token.IsEmpty())
			{
				SetSessionToken(Address, Token);
				Done(EVornicLocalShareResult::Ok, 0);
				return;
			}
			// A success status without a token grants nothing, so it is reported as a failure.
			Done(EVornicLocalShareResult::Failed, 0);
			return;
		}
		if (Code == 401)
		{
			int32 Tries = -1;
			if (!Object.IsValid() || !Object->TryGetNumberField(TEXT("tries_left"), Tries))
			{
				Tries = -1;
			}
			Done(EVornicLocalShareResult::WrongPin, Tries);
			return;
		}
		Done(Code == 403 ? EVornicLocalShareResult::Blocked : EVornicLocalShareResult::Failed, 0);
	});
	Request->ProcessRequest();
}

// Every failure, from a missing path to a picture that can't be decoded, ends in Done(nullptr).
// With no usable path, Done runs before this function returns, so callers must be ready for that.
void VornicLocalPackage::FetchThumbnail(const FVornicLocalPackageInfo& Info, TFunction<void(UTexture2D*)> Done)
{
	using namespace VornicLocalPackageWire;
	if (Info.Thumbnail.IsEmpty() || !IsSharePath(Info.Thumbnail))
	{
		Done(nullptr);
		return;
	}
	const FHttpRequestRef Request = NewRequest(TEXT("GET"), Info.Address, Info.Thumbnail);
	// Pictures get their own size cap in place of the default used for JSON answers.
	const FAnswerBody Received = Receive(Request, FCappedResponseBody::GetPictureBytes());
	Request->OnProcessRequestComplete().BindLambda([Done, Received](FHttpRequestPtr, FHttpResponsePtr Response, bool bConnected) {
		if (!bConnected || !Response.IsValid() || !IsSuccess(Response->GetResponseCode()) || Received->Num() == 0)
		{
			Done(nullptr);
			return;
		}
		Done(FImageUtils::ImportBufferAsTexture2D(Received->GetBytes()));
	});
	Request->ProcessRequest();
}

FString VornicLocalPackage::LoadLastAddress()
{
	FString Address;
	if (GConfig != nullptr)
	{
		GConfig->GetString(LastSection, TEXT("LastAddress"), Address, GGameUserSettingsIni);
	}
	return Address;
}

// Shares its section with the record of the newest download but uses a separate key, so neither
// overwrites the other. The flush writes it to disk at once.
void VornicLocalPackage::SaveLastAddress(const FString& Address)
{
	if (GConfig != nullptr)
	{
		GConfig->SetString(LastSection, TEXT("LastAddress"), *Address, GGameUserSettingsIni);
		GConfig->Flush(false, GGameUserSettingsIni);
	}
}

// Returns the first private IPv4 address among the network interfaces, or an empty string if there
// is none. With several suitable interfaces the system's order decides.
FString VornicLocalPackage::DeviceAddress()
{
	FString Found;
	ifaddrs* List = nullptr;
	if (getifaddrs(&List) != 0)
	{
		return Found;
	}
	for (ifaddrs* Entry = List; Entry != nullptr && Found.IsEmpty(); Entry = Entry->ifa_next)
	{
		// An interface can be listed without an address, so the pointer is tested before its
		// family is read. The family check also makes the cast to sockaddr_in below valid.
		if (Entry->ifa_addr == nullptr || Entry->ifa_addr->sa_family != AF_INET)
		{
			continue;
		}
		char Text[INET_ADDRSTRLEN] = {};
		const sockaddr_in* Address = reinterpret_cast<const sockaddr_in*>(Entry->ifa_addr);
		if (inet_ntop(AF_INET, &Address->sin_addr, Text, sizeof(Text)) == nullptr)
		{
			continue;
		}
		const FString Candidate = UTF8_TO_TCHAR(Text);
		// IsPrivateHost accepts loopback too, which other devices can't reach, so it is excluded
		// separately.
		if (!Candidate.StartsWith(TEXT("127.")) && IsPrivateHost(Candidate))
		{
			Found = Candidate;
		}
	}
	// The list belongs to this function after getifaddrs succeeds. The loop has no early return,
	// so this one call releases it on every path.
	freeifaddrs(List);
	return Found;
}

// Keeps the last dot, so a.b.c.d gives "a.b.c." and a final number can be appended directly.
// Without a device address the result is empty.
FString VornicLocalPackage::NetworkPrefix()
{
	const FString Address = DeviceAddress();
	int32 Dot = INDEX_NONE;
	return Address.FindLastChar(TEXT('.'), Dot) ? Address.Left(Dot + 1) : FString();
}

FString VornicLocalPackage::WifiName()
{
	return FString();
}

// Expects "make|model" and falls back to Computer when the separator or the model is missing. The
// make is left out if the model already starts with it: "Foo|Foo 3" and "Foo|3" both give "Foo 3".
FString VornicLocalPackage::DeviceNameFromMakeAndModel(const FString& MakeAndModel, const FString& Computer)
{
	FString Make, Model;
	if (!MakeAndModel.Split(TEXT("|"), &Make, &Model))
	{
		return Computer;
	}
	Make.TrimStartAndEndInline();
	Model.TrimStartAndEndInline();
	if (Model.IsEmpty())
	{
		return Computer;
	}
	if (Make.IsEmpty() || Model.StartsWith(Make, ESearchCase::IgnoreCase))
	{
		return Model;
	}
	return Make + TEXT(" ") + Model;
}

FString VornicLocalPackage::DeviceName()
{
	const FVornicHardwareManager* Hardware = FVornicHardwareManager::Get();
	// A standalone headset reports its own device name when it has one; otherwise the computer
	// name below is used.
	if (Hardware != nullptr && Hardware->GetDeviceCategory() == EDeviceCategory::eStandaloneHMD && !Hardware->GetDeviceData().VRDeviceName.IsEmpty())
	{
		return Hardware->GetDeviceData().VRDeviceName;
	}
	// A desktop names no make and model: the computer's network name.
	return DeviceNameFromMakeAndModel(FString(), FPlatformProcess::ComputerName());
}
