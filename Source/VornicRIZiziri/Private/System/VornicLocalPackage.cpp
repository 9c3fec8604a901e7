#include "System/VornicLocalPackage.h"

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
#include "Misc/Paths.h"
#include "Package/VRPackageMetaData.h"
#include "System/VornicGameInstance.h"
#include "System/VornicRIZiziriGlobals.h"
#include "TimerManager.h"

DEFINE_LOG_CATEGORY_STATIC(LogVornicLocalPackage, Log, All);

namespace
{
	struct FPendingKeep
	{
		FVornicLocalPackageInfo Info;
	};
	struct FFinishedDownload
	{
		FString PackageGuid;
		FString Folder;
	};
	// Keeps asked for and downloads finished in this run, by share key (game thread only).
	TMap<FString, FPendingKeep>& PendingKeeps()
	{
		static TMap<FString, FPendingKeep> Map;
		return Map;
	}
	TMap<FString, FFinishedDownload>& FinishedDownloads()
	{
		static TMap<FString, FFinishedDownload> Map;
		return Map;
	}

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
	if (Name.IsEmpty() || Name == TEXT(".") || Name.Contains(TEXT("..")))
	{
		return false;
	}
	for (const TCHAR C : Name)
	{
		if (C == TCHAR('/') || C == TCHAR('\\') || C == TCHAR('"') || C < TCHAR(0x20) || C == TCHAR(0x7f))
		{
			return false;
		}
	}
	return true;
}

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

TArray<FVornicKeptPackage> LoadKept()
{
	TArray<FVornicKeptPackage> Result;
	if (GConfig == nullptr)
	{
		return Result;
	}
	TArray<FString> Lines;
	GConfig->GetArray(KeptSection, KeptKey, Lines, GGameUserSettingsIni);
	for (const FString& Line : Lines)
	{
		FVornicKeptPackage Kept;
		if (!Line.Split(TEXT("|"), &Kept.PackageGuid, &Kept.ShareKey))
		{
			Kept.PackageGuid = Line;
		}
		Result.Add(Kept);
	}
	return Result;
}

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

FString FormatCreatedDate(const FString& Created)
{
	FDateTime Parsed;
	if (!Created.IsEmpty() && FDateTime::ParseIso8601(*Created, Parsed))
	{
		return Parsed.ToString(TEXT("%Y-%m-%d %H:%M:%S"));
	}
	return FString();
}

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
	if (!From.Equals(To, ESearchCase::IgnoreCase))
	{
		IPlatformFile& PlatformFile = FPlatformFileManager::Get().GetPlatformFile();
		PlatformFile.CreateDirectoryTree(*To);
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
	Lines.RemoveAll([&PackageGuid](const FString& Line) {
		FString Guid;
		if (!Line.Split(TEXT("|"), &Guid, nullptr))
		{
			Guid = Line;
		}
		return Guid.Equals(PackageGuid, ESearchCase::IgnoreCase);
	});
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

void Open(UGameInstance* InGameInstance, const FVornicLocalPackageInfo& Info, bool bKeep)
{
	UVornicGameInstance* GameInstance = Cast<UVornicGameInstance>(InGameInstance);
	if (GameInstance == nullptr)
	{
		return;
	}
	const bool bMayKeep = bKeep && Info.bCanKeep && !Info.Id.IsEmpty();
	if (bMayKeep)
	{
		for (const FVornicKeptPackage& Kept : LoadKept())
		{
			if (Kept.ShareKey == Info.Id && IsPlainName(Kept.PackageGuid) &&
				IFileManager::Get().DirectoryExists(*LibraryPackageDir(Kept.PackageGuid)))
			{
				OpenStored(GameInstance, Kept.PackageGuid);
				return;
			}
		}
		if (const FFinishedDownload* Finished = FinishedDownloads().Find(Info.Id))
		{
			const FFinishedDownload Download = *Finished;
			if (AddToLibrary(GameInstance, Download.PackageGuid, Download.Folder, Info, false))
			{
				OpenStored(GameInstance, Download.PackageGuid);
				return;
			}
		}
	}
	if (!IsHttpUrl(Info.PackageUrl) || !IsPlainName(Info.Id))
	{
		UE_LOG(LogVornicLocalPackage, Warning, TEXT("A shared package without a usable http(s) address was not opened"));
		return;
	}
	if (bMayKeep)
	{
		PendingKeeps().Add(Info.Id, FPendingKeep{Info});
	}
	GameInstance->LoadLevel(FString::Printf(TEXT("scene=\"%s\" localpkg=\"%s\""), *Info.PackageUrl, *Info.Id));
}

void OnPackageDownloaded(UGameInstance* InGameInstance, const FString& ShareKey, const FString& PackageGuid, const FString& Folder)
{
	FinishedDownloads().Add(ShareKey, FFinishedDownload{PackageGuid, Folder});
	FPendingKeep Pending;
	if (!PendingKeeps().RemoveAndCopyValue(ShareKey, Pending))
	{
		return;
	}
	// The scene is loading: the notice comes a moment later.
	AddToLibrary(Cast<UVornicGameInstance>(InGameInstance), PackageGuid, Folder, Pending.Info, true);
}
}

bool VornicLocalPackage::IsPrivateHost(const FString& Host)
{
	const FString Name = Host.ToLower();
	if (Name == TEXT("localhost") || (Name.EndsWith(TEXT(".local")) && Name.Len() > 6))
	{
		return true;
	}
	TArray<FString> Parts;
	Name.ParseIntoArray(Parts, TEXT("."), false);
	if (Parts.Num() != 4)
	{
		return false;
	}
	int32 Octets[4] = {0, 0, 0, 0};
	for (int32 Index = 0; Index < 4; ++Index)
	{
		const FString& Part = Parts[Index];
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
	if (Text.FindChar(TEXT(':'), Colon))
	{
		Host = Text.Left(Colon);
		const FString PortText = Text.Mid(Colon + 1);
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

bool VornicLocalPackage::HasPin(const FString& Address)
{
	return SessionTokens().Contains(Address.ToLower());
}

TMap<FString, FString> VornicLocalPackage::RequestHeaders(const FString& Url)
{
	TMap<FString, FString> Headers;
	Headers.Add(TEXT("X-Device-Name"), FPlatformProcess::ComputerName());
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

FString VornicLocalPackage::DownloadFailedMessage(const FString& Url, const FString& Error)
{
	if (Error.Equals(TEXT("LocalAccessDenied"), ESearchCase::IgnoreCase))
	{
		const FString Address = HostPortOf(Url);
		if (!Address.IsEmpty())
		{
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
