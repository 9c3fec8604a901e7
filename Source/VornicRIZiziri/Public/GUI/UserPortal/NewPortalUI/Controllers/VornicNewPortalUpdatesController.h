// The portal's updates-and-news sub-controller: reads the feed of viewer releases and news at most
// once a day (or when the user asks before one was read), turns it into the rows and the newest
// release's changelog of the updates modal, opens news links in the browser and downloads the newest
// installer, checked against the feed's checksum before it is kept.
#pragma once

#include "CoreMinimal.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalSubController.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalTypes.h"
#include "Templates/SharedPointer.h"
#include "VornicNewPortalUpdatesController.generated.h"

class FJsonObject;

UCLASS()
class VORNICRIZIZIRI_API UVornicNewPortalUpdatesController : public UVornicNewPortalSubController
{
	GENERATED_BODY()

public:
	void BindRoot(UVornicNewPortalDesktopRoot* Root) override;

	void HandleUpdatesEvent(const FString& Action, const FString& Payload);
	// Passes the last feed read to the root.
	void PushDataToRoot();
	// The automatic check: once per run, and at most once a day by the stored last_update.
	void CheckForUpdates();
	// The user's request to see the modal; fetches the feed when none was read yet.
	void ShowUpdatesAndNews();
	void OnUpdatesJson(TSharedPtr<FJsonObject> Json);
	// Dotted versions part by part; parts either side lacks count as 0, so 3.2.1 is newer than 3.2.
	static bool IsVersionNewer(const FString& Latest, const FString& Current);

	// The installer of this platform: ".exe" with its dialog filter on Windows, ".pkg" on macOS;
	// false elsewhere, where nothing is downloaded.
	static bool InstallerKind(FString& OutExtension, FString& OutFilter);
	// The installer of this platform (nothing without one), as StartInstallerDownload.
	void StartUpdateDownload();
	// Asks for the destination, then downloads the newest installer with that extension into a
	// temporary file beside it, kept only when it matches the feed's checksum.
	void StartInstallerDownload(const FString& Extension, const FString& Filter);
	void OnUpdateDownloadProgress(int32 Percent);
	void OnUpdateDownloadCompleted();
	void OnUpdateDownloadError(const FString& Message);

	// The feed's address: [VornicUpdates] FeedUrl of the game ini, else the object store's
	// public "vornicriziziri" bucket.
	static FString FeedUrl();

	bool bCheckedThisRun = false;
	bool bFeedLoaded = false;
	bool bOpenWhenLoaded = false;
	bool bRequestInFlight = false;
	TArray<FVornicNewPortalUpdateItem> FeedRows;
	FVornicNewPortalUpdateChangelog Changelog;
	// News title to link (titles compare without regard to case).
	TMap<FString, FString> NewsUrls;
	// Object key of the newest installer without extension, and the hex SHA-256 the feed gives for it.
	FString InstallerKey;
	FString InstallerSha256;
	// The file the user chose, and the temporary file the transfer writes.
	FString DownloadPath;
	FString DownloadTempPath;
	bool bDownloadRunning = false;

private:
	void RequestFeed();
	// Removes the temporary file and reports the failure.
	void FailDownload();
};
