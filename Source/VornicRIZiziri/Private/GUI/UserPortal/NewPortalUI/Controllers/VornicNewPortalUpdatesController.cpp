/*
 * Fetches a JSON feed of releases and news, turns it into rows and a changelog for the desktop
 * root, and downloads the installer the feed names. A fetch begins from the daily check or from
 * the user opening the page, and both end in OnUpdatesJson, which fills the state the other
 * methods read. The feed's first release supplies the version, installer key and checksum, so a
 * download needs a loaded feed. The installer goes to a temporary file and moves to its chosen
 * name after its checksum matches. Callbacks hold the controller weakly, since it may be gone when
 * they arrive.
 */
#include "GUI/UserPortal/NewPortalUI/Controllers/VornicNewPortalUpdatesController.h"

#include "Dom/JsonObject.h"
#include "Dom/JsonValue.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLoc.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopConfirmModal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopRoot.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalController.h"
#include "HAL/FileManager.h"
#include "HAL/PlatformProcess.h"
#include "Managers/VornicDatabaseManager.h"
#include "Managers/VornicHardwareManager.h"
#include "Managers/VornicVRBranding.h"
#include "Misc/ConfigCacheIni.h"
#include "Misc/DateTime.h"
#include "Misc/Paths.h"
#include "Rest/VornicRestAPI.h"
#include "S3Signer/S3Signer.h"
#include "System/VornicFileDialog.h"
#include "System/VornicGameInstance.h"
#include "VornicAWS_S3Client.h"
#include "Misc/Redaction.h"

DEFINE_LOG_CATEGORY_STATIC(LogVornicPortalUpdates, Log, All);

namespace VornicNewPortalUpdatesControllerImpl
{
	const TCHAR* const Section = TEXT("VornicUpdates");
	const TCHAR* const InstallerBucket = TEXT("vornicriziziri");
	const TCHAR* const InstallerRegion = TEXT("us-east-1");

	// Working form of a feed entry. SortTicks exists to order releases and news together and is
	// dropped when the rows are copied for the root.
	struct FFeedRow
	{
		int64 SortTicks = 0;
		FString Title;
		FString Date;
		FString Description;
		bool bIsNews = false;
	};

	// A service date as the portal shows every date, and its ticks; empty text and 0 when unreadable.
	FString FormatFeedDate(const FString& Text, int64& OutTicks)
	{
		FDateTime Parsed;
		const FString Shown = UVornicNewPortalController::FormatServerDate(Text, &Parsed);
		// Parsed is read only when a text came back, because after a failed parse it may hold no
		// meaningful date.
		OutTicks = Shown.IsEmpty() ? 0 : Parsed.GetTicks();
		return Shown;
	}

	// A null object or a missing key gives an empty string, so callers can read optional feed
	// fields without checking first.
	FString StringField(const TSharedPtr<FJsonObject>& Object, const TCHAR* Key)
	{
		FString Value;
		if (Object.IsValid())
		{
			Object->TryGetStringField(Key, Value);
		}
		return Value;
	}

	// Gives an empty array when the object is null or the key holds no array; null entries are
	// left out.
	TArray<FString> StringArray(const TSharedPtr<FJsonObject>& Object, const TCHAR* Key)
	{
		TArray<FString> Out;
		const TArray<TSharedPtr<FJsonValue>>* Values = nullptr;
		if (Object.IsValid() && Object->TryGetArrayField(Key, Values) && Values)
		{
			for (const TSharedPtr<FJsonValue>& Value : *Values)
			{
				if (Value.IsValid())
				{
					Out.Add(Value->AsString());
				}
			}
		}
		return Out;
	}

	// The leading base-10 integer of a version part ("10", " 2b" -> 2, "x" -> 0).
	int64 LeadingNumber(const FString& Part)
	{
		int32 Index = 0;
		while (Index < Part.Len() && FChar::IsWhitespace(Part[Index]))
		{
			++Index;
		}
		bool bNegative = false;
		if (Index < Part.Len() && (Part[Index] == TEXT('-') || Part[Index] == TEXT('+')))
		{
			bNegative = Part[Index] == TEXT('-');
			++Index;
		}
		int64 Value = 0;
		// The limit of 2^40 stops reading long digit runs before they overflow: the last accepted
		// step multiplies a value below 2^40 by ten and adds a digit, which fits easily in 64
		// bits.
		for (; Index < Part.Len() && Part[Index] >= TEXT('0') && Part[Index] <= TEXT('9') && Value < (int64(1) << 40); ++Index)
		{
			Value = Value * 10 + (Part[Index] - TEXT('0'));
		}
		return bNegative ? -Value : Value;
	}

}

void UVornicNewPortalUpdatesController::BindRoot(UVornicNewPortalDesktopRoot* Root)
{
	if (Root)
	{
		Root->OnUpdatesEvent.AddUObject(this, &UVornicNewPortalUpdatesController::HandleUpdatesEvent);
	}
}

// For news, Payload is the item's title, which OnUpdatesJson used as the key for its link. An
// empty or unknown title finds no link and does nothing.
void UVornicNewPortalUpdatesController::HandleUpdatesEvent(const FString& Action, const FString& Payload)
{
	if (Action == TEXT("Updates.OpenNews"))
	{
		const FString* Url = Payload.IsEmpty() ? nullptr : NewsUrls.Find(Payload);
		// Feed links are web pages: anything but http(s) would reach the desktop's link handler.
		if (Url && (Url->StartsWith(TEXT("https://"), ESearchCase::IgnoreCase) || Url->StartsWith(TEXT("http://"), ESearchCase::IgnoreCase)))
		{
			FPlatformProcess::LaunchURL(**Url, nullptr, nullptr);
		}
		else if (Url)
		{
			UE_LOG(LogVornicPortalUpdates, Warning, TEXT("News link ignored: it is not a web address"));
		}
	}
	else if (Action == TEXT("Updates.Download"))
	{
		StartUpdateDownload();
	}
}

// Hands feed data that is already loaded to the current root, for instance one created after the
// answer came. Before that it does nothing, because OnUpdatesJson pushes the data itself.
void UVornicNewPortalUpdatesController::PushDataToRoot()
{
	if (UVornicNewPortalDesktopRoot* Root = GetRoot(); Root && bFeedLoaded)
	{
		Root->SetUpdatesData(FeedRows, Changelog);
	}
}

// A non-empty FeedUrl in the game config wins; otherwise the address is put together from the
// storage endpoint and bucket. An empty result means there is no feed, and RequestFeed then sends
// nothing.
FString UVornicNewPortalUpdatesController::FeedUrl()
{
	FString Url;
	if (GConfig && GConfig->GetString(VornicNewPortalUpdatesControllerImpl::Section, TEXT("FeedUrl"), Url, GGameIni) && !Url.IsEmpty())
	{
		return Url;
	}
	const FString Endpoint = FVornicAWS_S3Client::Get()->GetEndpoint();
	return Endpoint.IsEmpty() ? FString() : Endpoint / VornicNewPortalUpdatesControllerImpl::InstallerBucket / TEXT("viewer_updates_and_news.json");
}

void UVornicNewPortalUpdatesController::RequestFeed()
{
	const FString Url = FeedUrl();
	// Set before the request goes out, so an answer delivered during the call can clear it.
	// Setting it afterwards could leave the flag stuck on true and block later requests from
	// ShowUpdatesAndNews.
	bRequestInFlight = true;
	TWeakObjectPtr<UVornicNewPortalUpdatesController> Weak(this);
	// The feed lists the updates and news: a listing's cap.
	const bool bStarted = !Url.IsEmpty()
		&& FVornicRestAPI::Get().RequestRestAPI(Url, FVornicRestResponseDelegate::CreateLambda([Weak](TSharedPtr<FJsonObject> Json)
			{
				if (UVornicNewPortalUpdatesController* Self = Weak.Get())
				{
					Self->OnUpdatesJson(Json);
				}
			}),
			RequestVerb::GET, nullptr, TMap<FString, FString>(), true, ERestAnswer::List);
	// No answer will come for a request that didn't start, so the flag is cleared here instead of
	// in OnUpdatesJson.
	if (!bStarted)
	{
		bRequestInFlight = false;
	}
}

// The automatic check, limited to one per run, to installations branded for the cloud, and to one
// per calendar day after a successful read.
void UVornicNewPortalUpdatesController::CheckForUpdates()
{
	if (bCheckedThisRun)
	{
		return;
	}
	// Set ahead of the remaining tests, so a run gets one attempt even if one of them ends the
	// check.
	bCheckedThisRun = true;
	const UVornicGameInstance* GameInstance = Cast<UVornicGameInstance>(GetGameInstance());
	const UVornicVRBranding* Branding = GameInstance ? GameInstance->GetBrandingManager() : nullptr;
	if (!Branding || !Branding->BRANDED_bVornicCloud)
	{
		return;
	}
	FVornicDatabaseManager* Database = FVornicDatabaseManager::Get();
	FRunSettings Row;
	FDateTime Last;
	const FDateTime Now = FDateTime::Now();
	// Whole-number division turns ticks into a day number, so calendar days are compared and not a
	// span of 24 hours: a read at 23:50 doesn't stop a check at 00:10. Missing settings or an
	// unreadable date lead to a fetch.
	if (Database && Database->Get_Settings(Row) && !Row.last_update.IsEmpty() && FDateTime::Parse(Row.last_update, Last)
		&& Last.GetTicks() / ETimespan::TicksPerDay == Now.GetTicks() / ETimespan::TicksPerDay)
	{
		return;
	}
	// last_update is stored when the feed was read (see OnUpdatesJson): a failed fetch tries again.
	RequestFeed();
}

// Opened at the user's request. A loaded feed is shown straight away without fetching again;
// otherwise the wish is remembered and OnUpdatesJson opens the page when valid data arrives.
void UVornicNewPortalUpdatesController::ShowUpdatesAndNews()
{
	if (Owner)
	{
		Owner->ShowPortal();
	}
	UVornicNewPortalDesktopRoot* Root = GetRoot();
	if (!Root)
	{
		return;
	}
	if (bFeedLoaded)
	{
		Root->ShowUpdatesAndNews(true);
		return;
	}
	bOpenWhenLoaded = true;
	// Counts as this run's check, so a later CheckForUpdates doesn't fetch the same feed again.
	bCheckedThisRun = true;
	// If the automatic check is already waiting for an answer, that answer serves this request
	// too.
	if (!bRequestInFlight)
	{
		RequestFeed();
	}
}

// Handles the answer to either kind of fetch. The feed is checked before anything stored is
// replaced, so an unusable answer leaves the earlier rows, links and installer data as they were.
void UVornicNewPortalUpdatesController::OnUpdatesJson(TSharedPtr<FJsonObject> Json)
{
	using namespace VornicNewPortalUpdatesControllerImpl;
	// Both flags are taken and cleared before the early returns, so a failed answer neither blocks
	// the next request nor makes a later automatic one open the page.
	const bool bUserAsked = bOpenWhenLoaded;
	bOpenWhenLoaded = false;
	bRequestInFlight = false;
	bool bStatus = true;
	const TArray<TSharedPtr<FJsonValue>>* Updates = nullptr;
	UVornicGameInstance* GameInstance = Cast<UVornicGameInstance>(GetGameInstance());
	// A feed without a status field is accepted, because bStatus starts as true; an explicit false
	// rejects it. At least one update is required, since the first one describes the release on
	// offer.
	if (!Json.IsValid() || (Json->TryGetBoolField(TEXT("status"), bStatus) && !bStatus) || !Json->TryGetArrayField(TEXT("updates"), Updates) || !Updates
		|| Updates->IsEmpty() || !GameInstance)
	{
		return;
	}
	// The first entry is taken as the current release by its place in the feed, whatever its date.
	// The sorting further down affects the displayed rows and not this choice.
	const TSharedPtr<FJsonObject>* First = nullptr;
	if (!(*Updates)[0].IsValid() || !(*Updates)[0]->TryGetObject(First) || !First)
	{
		// Without a first release there is no changelog, version or installer to offer.
		return;
	}

	TArray<FFeedRow> Rows;
	NewsUrls.Reset();
	for (const TSharedPtr<FJsonValue>& Value : *Updates)
	{
		const TSharedPtr<FJsonObject>* Release = nullptr;
		if (!Value.IsValid() || !Value->TryGetObject(Release) || !Release)
		{
			continue;
		}
		FFeedRow Row;
		Row.Date = FormatFeedDate(StringField(*Release, TEXT("date")), Row.SortTicks);
		Row.Title = StringField(*Release, TEXT("title"));
		// A release without a title gets one made from its version: for 3.2 the English pattern
		// begins "Viewer 3.2", followed by the translated words for released and update.
		if (Row.Title.IsEmpty())
		{
			Row.Title = VornicNewPortalLoc(TEXT("ViewerVersionReleasedUpdate"), TEXT("Viewer {0} {1} ({2})"))
							.Replace(TEXT("{0}"), *StringField(*Release, TEXT("version")))
							.Replace(TEXT("{1}"), *LocalizedMessage(TEXT("Released")))
							.Replace(TEXT("{2}"), *LocalizedMessage(TEXT("Update")));
		}
		Row.Description = StringField(*Release, TEXT("description"));
		Rows.Add(MoveTemp(Row));
	}
	const TArray<TSharedPtr<FJsonValue>>* News = nullptr;
	if (Json->TryGetArrayField(TEXT("news"), News) && News)
	{
		for (const TSharedPtr<FJsonValue>& Value : *News)
		{
			const TSharedPtr<FJsonObject>* Item = nullptr;
			if (!Value.IsValid() || !Value->TryGetObject(Item) || !Item)
			{
				continue;
			}
			FFeedRow Row;
			Row.Date = FormatFeedDate(StringField(*Item, TEXT("date")), Row.SortTicks);
			Row.Title = StringField(*Item, TEXT("title"));
			Row.Description = StringField(*Item, TEXT("description"));
			Row.bIsNews = true;
			// The link is stored under the title, which HandleUpdatesEvent looks up. This has to
			// happen before the row is moved into Rows, as the move may empty its title.
			NewsUrls.Add(Row.Title, StringField(*Item, TEXT("url")));
			Rows.Add(MoveTemp(Row));
		}
	}
	// Newest first; rows whose date cannot be read (ticks 0) end up last.
	Rows.StableSort([](const FFeedRow& A, const FFeedRow& B) { return A.SortTicks > B.SortTicks; });
	FeedRows.Reset();
	for (const FFeedRow& Row : Rows)
	{
		FVornicNewPortalUpdateItem Item;
		Item.Title = Row.Title;
		Item.Date = Row.Date;
		Item.Description = Row.Description;
		Item.bIsNews = Row.bIsNews;
		FeedRows.Add(Item);
	}

	// Starting from an empty changelog keeps values of an earlier feed from lingering.
	Changelog = FVornicNewPortalUpdateChangelog();
	Changelog.LatestVersion = StringField(*First, TEXT("version"));
	// Line breaks are removed so the running version fits on one line and its last part holds just
	// the version text.
	Changelog.CurrentVersion = GameInstance->GetCurrentVersion().Replace(TEXT("\n"), TEXT("")).Replace(TEXT("\r"), TEXT(""));
	int64 Ticks = 0;
	Changelog.ReleaseDate = FormatFeedDate(StringField(*First, TEXT("date")), Ticks);
	Changelog.BugFixes = StringArray(*First, TEXT("fixes_log"));
	Changelog.NewFeatures = StringArray(*First, TEXT("features_log"));
	// Kept without a file extension; StartInstallerDownload adds the one for the platform.
	InstallerKey = StringField(*First, TEXT("url"));
	// Trimmed because stray whitespace would make the later comparison with the computed digest
	// fail.
	InstallerSha256 = StringField(*First, TEXT("sha256")).TrimStartAndEnd().ToLower();
	bFeedLoaded = true;
	if (FVornicDatabaseManager* Database = FVornicDatabaseManager::Get())
	{
		// Written after the feed has been accepted, in the text form CheckForUpdates parses back,
		// so a bad answer doesn't use up the day's check.
		Database->SetLastUpdate(FDateTime::Now().ToString());
	}

	if (UVornicNewPortalDesktopRoot* Root = GetRoot())
	{
		Root->SetUpdatesData(FeedRows, Changelog);
		// A user request opens the page whatever the version. Without one it opens just on a
		// computer outside the VR shell, and only for a newer release; elsewhere the data is still
		// handed to the root.
		if (bUserAsked
			|| (!FVornicNewPortalStyle::IsMobilePlatform() && !FVornicNewPortalStyle::IsVRShell() && IsVersionNewer(Changelog.LatestVersion, Changelog.CurrentVersion)))
		{
			Root->ShowUpdatesAndNews(true);
		}
	}
}

// Compares numerically part by part, so 3.10 is newer than 3.9, which a plain text comparison
// would get wrong. 3.2.0 against 3.2 is equal and gives false, as does an empty Latest.
bool UVornicNewPortalUpdatesController::IsVersionNewer(const FString& Latest, const FString& Current)
{
	// Parts that one side lacks count as 0 on both sides, so a release that adds a part (3.2.1
	// after 3.2) is offered; comparing only as far as the running version goes never would.
	using namespace VornicNewPortalUpdatesControllerImpl;
	TArray<FString> LatestParts;
	TArray<FString> CurrentParts;
	Latest.ParseIntoArray(LatestParts, TEXT("."), true);
	Current.ParseIntoArray(CurrentParts, TEXT("."), true);
	if (LatestParts.IsEmpty())
	{
		return false;
	}
	const int32 Count = FMath::Max(LatestParts.Num(), CurrentParts.Num());
	for (int32 Index = 0; Index < Count; ++Index)
	{
		const int64 A = LatestParts.IsValidIndex(Index) ? LeadingNumber(LatestParts[Index]) : 0;
		const int64 B = CurrentParts.IsValidIndex(Index) ? LeadingNumber(CurrentParts[Index]) : 0;
		// The first differing part decides and the rest is not looked at: 4.0 against 3.9 ends at
		// 4 > 3.
		if (A != B)
		{
			return A > B;
		}
	}
	return false;
}

// Returns false on other platforms and leaves both outputs untouched, so callers must check the
// result before using them.
bool UVornicNewPortalUpdatesController::InstallerKind(FString& OutExtension, FString& OutFilter)
{
	if (FVornicHardwareManager::IsWindows())
	{
		OutExtension = TEXT(".exe");
		OutFilter = TEXT("EXE|*.exe");
		return true;
	}
	if (FVornicHardwareManager::IsMacOS())
	{
		OutExtension = TEXT(".pkg");
		OutFilter = TEXT("PKG|*.pkg");
		return true;
	}
	return false;
}

void UVornicNewPortalUpdatesController::StartUpdateDownload()
{
	FString Extension;
	FString Filter;
	if (!InstallerKind(Extension, Filter))
	{
		// The feed's installers are for the other desktops: this one has nothing to download.
		UE_LOG(LogVornicPortalUpdates, Verbose, TEXT("No installer is offered for this platform"));
		return;
	}
	StartInstallerDownload(Extension, Filter);
}

// Asks where to save, then starts the transfer and returns; the result arrives through the
// callbacks. It does nothing without a root, without an installer key from the feed, or while a
// download runs, since the two path members describe a single download.
void UVornicNewPortalUpdatesController::StartInstallerDownload(const FString& Extension, const FString& Filter)
{
	using namespace VornicNewPortalUpdatesControllerImpl;
	UVornicNewPortalDesktopRoot* Root = GetRoot();
	if (!Root || InstallerKey.IsEmpty() || bDownloadRunning)
	{
		return;
	}
	const FString DefaultFolder = FPaths::Combine(FPlatformProcess::UserHomeDir(), TEXT("Downloads"));
	TArray<FString> Chosen;
	int32 FilterIndex = 0;
	// The suggested name is the last part of the key plus the extension: a key of "builds/viewer"
	// on Windows suggests "viewer.exe". Cancelling returns before any state has changed.
	if (!UVornicUtils::OpenFileDialog(true, TEXT("SelectDestination"), DefaultFolder, FPaths::GetCleanFilename(InstallerKey) + Extension, Filter, 0, Chosen, FilterIndex)
		|| Chosen.IsEmpty() || Chosen[0].IsEmpty())
	{
		return;
	}
	DownloadPath = UVornicUtils::FullPathOfChosenFile(Chosen[0]);
	// The data is written next to the target under a longer name, for example viewer.exe.download.
	// A file already at the chosen path stays in place until the new one has passed its check.
	DownloadTempPath = DownloadPath + TEXT(".download");
	// Removes what an earlier attempt may have left under the same temporary name; a missing file
	// is not an error here.
	IFileManager::Get().Delete(*DownloadTempPath, false, true, true);
	Root->ShowLoading(VornicNewPortalLoc(TEXT("DownloadingUpdate"), TEXT("Downloading update...")), true);
	Root->SetLoadingProgress(0.f);

	FString AccessKeyId;
	FString SecretKey;
	if (GConfig)
	{
		GConfig->GetString(Section, TEXT("AccessKeyId"), AccessKeyId, GGameIni);
		GConfig->GetString(Section, TEXT("SecretAccessKey"), SecretKey, GGameIni);
	}
	FVornicAWS_S3Client* Client = FVornicAWS_S3Client::Get();
	Client->Internal_InitS3ClientSDK(AccessKeyId, SecretKey, InstallerRegion);
	TSharedPtr<FVornicTransferS3> Transfer = Client->CreateFileTransferRequest(InstallerBucket, InstallerKey + Extension, DownloadTempPath);
	if (!Transfer.IsValid())
	{
		FailDownload();
		return;
	}
	// Set before the transfer starts, so a callback that fires during the call can still reset it.
	bDownloadRunning = true;
	TWeakObjectPtr<UVornicNewPortalUpdatesController> Weak(this);
	Transfer->DownloadFile(
		[Weak](int32 Percent)
		{
			if (UVornicNewPortalUpdatesController* Self = Weak.Get())
			{
				Self->OnUpdateDownloadProgress(Percent);
			}
		},
		[Weak]()
		{
			if (UVornicNewPortalUpdatesController* Self = Weak.Get())
			{
				Self->OnUpdateDownloadCompleted();
			}
		},
		[Weak](const FString& Message)
		{
			if (UVornicNewPortalUpdatesController* Self = Weak.Get())
			{
				Self->OnUpdateDownloadError(Message);
			}
		});
}

void UVornicNewPortalUpdatesController::OnUpdateDownloadProgress(int32 Percent)
{
	if (UVornicNewPortalDesktopRoot* Root = GetRoot())
	{
		// The percentage is clamped before scaling to the 0 to 1 range: 45 gives 0.45 and 120
		// gives 1.
		Root->SetLoadingProgress(FMath::Clamp(Percent, 0, 100) / 100.f);
	}
}

// Finishes a transfer: check the file, move it into place, then tell the user. The order matters,
// because the chosen name should not appear with unchecked content.
void UVornicNewPortalUpdatesController::OnUpdateDownloadCompleted()
{
	bDownloadRunning = false;
	UVornicNewPortalDesktopRoot* Root = GetRoot();
	// With no root left to report to, the finished file is discarded instead of being put in place
	// silently.
	if (!Root)
	{
		IFileManager::Get().Delete(*DownloadTempPath, false, true, true);
		return;
	}
	// The installer is kept only when it is the one the feed describes.
	std::string Hex;
	// A missing checksum in the feed, a file that can't be hashed and a differing digest are
	// treated alike: the file is rejected. The feed must therefore carry a sha256 for a download
	// to succeed.
	if (InstallerSha256.IsEmpty() || !S3Signer::Sha256HexOfFile(TCHAR_TO_UTF8(*DownloadTempPath), Hex) || InstallerSha256 != UTF8_TO_TCHAR(Hex.c_str()))
	{
		UE_LOG(LogVornicPortalUpdates, Warning, TEXT("The downloaded installer does not match the feed's checksum; it was removed"));
		FailDownload();
		return;
	}
	// The old file at the target is removed after the checksum has matched, to make way for the
	// move.
	IFileManager::Get().Delete(*DownloadPath, false, true, true);
	if (!IFileManager::Get().Move(*DownloadPath, *DownloadTempPath, true, true))
	{
		FailDownload();
		return;
	}
	Root->HideLoading();
	// The user runs the saved package. (On Windows the viewer would offer to start the installer and
	// quit; that offer needs the Windows code-signature check and is not part of this build.)
	Root->ShowInfo(VornicNewPortalLoc(TEXT("DownloadComplete"), TEXT("Download complete")), LocalizedMessage(TEXT("DownloadedSuccess")), FString(),
		EVornicNewPortalConfirmTone::Success, nullptr, NAME_None);
}

void UVornicNewPortalUpdatesController::OnUpdateDownloadError(const FString& Message)
{
	// The message comes from the transfer, so it goes through redaction before it is logged; the
	// user sees the general text from FailDownload instead.
	UE_LOG(LogVornicPortalUpdates, Warning, TEXT("Installer download failed: %s"), *FRedaction::Text(Message));
	FailDownload();
}

// Shared ending for a transfer that couldn't be created, a transfer error, a checksum mismatch and
// a failed move. It clears the running flag so the user can try again and deletes the temporary
// file even when no root is left to show the message.
void UVornicNewPortalUpdatesController::FailDownload()
{
	bDownloadRunning = false;
	IFileManager::Get().Delete(*DownloadTempPath, false, true, true);
	if (UVornicNewPortalDesktopRoot* Root = GetRoot())
	{
		Root->HideLoading();
		Root->ShowInfo(VornicNewPortalLoc(TEXT("DownloadFailed"), TEXT("Download failed")),
			VornicNewPortalLoc(TEXT("TheUpdateCouldNotBeDownloadedPleaseTryAgain"), TEXT("The update could not be downloaded. Please try again.")),
			VornicNewPortalLoc(TEXT("OK"), TEXT("OK")), EVornicNewPortalConfirmTone::Danger, nullptr, NAME_None);
	}
}
