// The records and enumerations the desktop portal's root, its shell and its screens exchange:
// library items and tabs, people, notifications, collaboration, settings and updates data.
#pragma once

#include "CoreMinimal.h"
#include "GUI/UserPortal/NewPortalUI/People/VornicNewPortalPeopleTypes.h"
#include "Math/Color.h"
#include "VornicNewPortalTypes.generated.h"

class UTexture2D;

UENUM()
enum class EVornicNewPortalTab : uint8
{
	MyModels = 0,
	SharedWithMe = 1,
	VornicModels = 2,
};

UENUM()
enum class EVornicNewPortalViewMode : uint8
{
	Grid = 0,
	List = 1,
};

UENUM()
enum class EVornicNewPortalItemKind : uint8
{
	Model = 0,
	Catalog = 1,
	Tutorial = 2,
};

UENUM()
enum class EVornicNewPortalSyncState : uint8
{
	Synced = 0,
	CloudOnly = 1,
	LocalOnly = 2,
};

enum class EVornicNewPortalItemAction : uint8
{
	Open = 0,
	LaunchPrimary = 1,
	LaunchSecondary = 2,
	Collaborate = 3,
	Share = 4,
	Edit = 5,
	Upload = 6,
	Save = 7,
	Delete = 8,
	ToggleOffline = 9,
	ToggleFavorite = 10,
};

enum class EVornicNewPortalShareMode : uint8
{
	Share = 0,
	Invite = 1,
	NewMessage = 2,
};

// Sort codes 0..5 and grouping codes 0..2 of the library.
namespace VornicNewPortalSort
{
	inline constexpr int32 MaxSortOrder = 5;
	inline constexpr int32 MaxGrouping = 2;
}

// One library item (a model, a catalog or a tutorial). Reflected, so that the thumbnail is a
// reference the engine sees.
USTRUCT()
struct VORNICRIZIZIRI_API FVornicNewPortalItemData
{
	GENERATED_BODY()

	// Empty means no item.
	UPROPERTY()
	FString Guid;
	UPROPERTY()
	FString Name;
	UPROPERTY()
	FString Author;
	UPROPERTY()
	FString SharedFrom;
	UPROPERTY()
	FString MetaLine;
	UPROPERTY()
	FString Modified;
	UPROPERTY()
	int64 ModifiedTicks = 0;
	UPROPERTY()
	FString Description;
	UPROPERTY()
	TArray<FString> Tags;
	UPROPERTY()
	TArray<FString> SharedWith;
	UPROPERTY()
	TArray<FString> SharedWithGuids;
	UPROPERTY()
	TArray<bool> SharedWithIsGroup;
	UPROPERTY()
	EVornicNewPortalItemKind Kind = EVornicNewPortalItemKind::Model;
	UPROPERTY()
	EVornicNewPortalSyncState SyncState = EVornicNewPortalSyncState::Synced;
	UPROPERTY()
	bool bIsVideo = false;
	UPROPERTY()
	bool bIs360 = false;
	UPROPERTY()
	bool bIsFavorite = false;
	UPROPERTY()
	bool bHasVersions = false;
	UPROPERTY()
	TArray<FString> VersionNames;
	UPROPERTY()
	TArray<FString> VersionGuids;
	// Index-parallel to VersionNames (not reflected).
	TArray<EVornicNewPortalSyncState> VersionSyncStates;
	UPROPERTY()
	bool bOfflineEnabled = false;
	UPROPERTY()
	bool bOfflineAvailable = false;
	UPROPERTY()
	bool bIsCollabLive = false;
	UPROPERTY()
	bool bIsOwned = true;
	UPROPERTY()
	bool bIsLessonContent = false;
	UPROPERTY()
	bool bHasAttempts = false;
	UPROPERTY()
	int32 RemainingAttempts = -1;
	UPROPERTY()
	UTexture2D* Thumbnail = nullptr;
	UPROPERTY()
	FString ImageID;

	bool IsCatalog() const { return Kind == EVornicNewPortalItemKind::Catalog; }
};

struct FVornicNewPortalOrgTab
{
	// The organisation's id: the tab's key.
	FString OrganizationGuid;
	// The tab's text.
	FString OrganizationName;
};

// One name/value row: an enterprise key (Id is its stored id, 0 when not stored yet) or a device
// attribute (Id always 0). An empty Key marks a row that is not stored.
struct FVornicNewPortalKeyValue
{
	int32 Id = 0;
	FString Key;
	FString Value;
};

// One display device paired with the account.
struct FVornicNewPortalPairedDevice
{
	FString Name;
	// The web service's guid of the device; rename and remove name the device by it.
	FString DeviceId;
	// The line under the name ("{0} · Signed in").
	FString Detail;
	bool bIsHeadset = false;
};

struct FVornicNewPortalAvatarOption
{
	FString Id;
	FString Name;
	// The option's picture (null while none is loaded).
	UTexture2D* Thumbnail = nullptr;
	// The option the account uses now.
	bool bSelected = false;
};

struct FVornicNewPortalLanguageOption
{
	// The culture or locale code, and the text shown for it.
	FString Code;
	FString Label;
};

struct FVornicNewPortalAudioDevice
{
	FString Name;
	FString Id;
	// The device in use.
	bool bSelected = false;
};

// One row of the updates and news list.
struct FVornicNewPortalUpdateItem
{
	FString Title;
	FString Date;
	FString Description;
	// A news row rather than a release row.
	bool bIsNews = false;
};

// The changelog of the feed's first release.
struct FVornicNewPortalUpdateChangelog
{
	FString LatestVersion;
	// The running viewer's version, line breaks removed.
	FString CurrentVersion;
	FString ReleaseDate;
	TArray<FString> BugFixes;
	TArray<FString> NewFeatures;
};

// The settings of the settings window's General page. Plain values: readers clamp, the record does not.
struct FVornicNewPortalGeneralSettings
{
	// 0 Low, 1 Medium, 2 High, 3 Ultra.
	int32 GraphicsLevel = 1;
	// 0 Low, 1 Medium, 2 High.
	int32 SplatQuality = 2;
	bool bVRWalkEnabled = true;
	bool bTouchscreenEnabled = false;
	bool bTouchscreenAvailable = false;
	bool bShowFPS = false;
	// 0 top right, 1 top left, 2 bottom right, 3 bottom left.
	int32 FpsPosition = 0;
	// 0 scene based, 1 enabled, 2 disabled.
	int32 MobileShadow = 0;
	bool bMobileShadowAvailable = false;
	bool bDeviceGraphicsAvailable = false;
	bool bGraphicsAutomatic = true;
	int32 AutomaticGraphicsLevel = 1;
	FString AutomaticGraphicsReason;
	int32 CurrentMSAASamples = 1;
	int32 BaseMSAASamples = 1;
	int32 NextLaunchMSAASamples = 1;
	bool bCanRestartApp = false;
	FString UILanguage = TEXT("en");
	// Display name of the chosen microphone; empty when none is chosen.
	FString DefaultMic;
	FString BrandingId;
	// Fetch and apply the branding of BrandingId now (the branding Apply button or Enter in its field).
	bool bApplyBranding = false;
	bool bBrandingAvailable = false;
	bool bStereoscopicEnabled = false;
	bool bStereoscopicAvailable = false;
	FString StereoscopicNote;
	// 0 the stereo-camera output, 1 the second (quad-buffer) output.
	int32 StereoscopicOutput = 0;
	bool bStereoMirrorDoneByViewer = false;
	// 0 left, 1 right.
	int32 StereoMirroredPanel = 0;
};

// What the add and edit modal hands back when the user saves.
struct FVornicNewPortalModelEditResult
{
	// The edited item; empty when adding a model or creating a catalog.
	FString Guid;
	// Trimmed and never empty.
	FString Name;
	// Trimmed; may be empty.
	FString Publisher;
	FString Description;
	// Without duplicates (letter case aside).
	TArray<FString> Tags;
	// The catalogs ticked in the catalog picker.
	TArray<FString> CatalogGuids;
	// The modal was opened for a catalog (a new one when Guid is empty).
	bool bIsCatalog = false;
	bool bUploadToCloud = false;
	// The "Main" row is ticked, or no catalog is.
	bool bShowInMain = true;
};

// Library guids and cache keys compare without regard to letter case.
inline bool VornicNewPortalSameGuid(const FString& A, const FString& B)
{
	return A.Equals(B, ESearchCase::IgnoreCase);
}

// The events that carry items between the library widgets, the shell and the controllers.
// A card, row or grid selection (also the shell's share-opened notifications).
DECLARE_MULTICAST_DELEGATE_OneParam(FOnVornicNewPortalItemSelected, const FVornicNewPortalItemData&);
// An action on an item, from every item widget and the shell.
DECLARE_MULTICAST_DELEGATE_TwoParams(FOnVornicNewPortalItemAction, const FVornicNewPortalItemData&, EVornicNewPortalItemAction);
// An item starts with its chosen languages: the item, the launch action, the written and the voice
// language (display names; empty where the package offered none).
DECLARE_MULTICAST_DELEGATE_FourParams(FOnVornicNewPortalItemLaunchLanguages, const FVornicNewPortalItemData&, EVornicNewPortalItemAction, const FString&,
	const FString&);
// A share or session invitation: the item, the contacts and the groups, the share-back and offline flags.
DECLARE_MULTICAST_DELEGATE_FiveParams(FOnVornicNewPortalShareRequested, const FVornicNewPortalItemData&, const TArray<FString>&, const TArray<FString>&,
	bool, bool);
// A version chosen by its index in the item's version list.
DECLARE_MULTICAST_DELEGATE_TwoParams(FOnVornicNewPortalVersionSelected, const FVornicNewPortalItemData&, int32);
// The edit modal's result.
DECLARE_MULTICAST_DELEGATE_OneParam(FOnVornicNewPortalModelEdited, const FVornicNewPortalModelEditResult&);
// One recipient no longer to share with: the item id, the recipient id and display name, a group flag.
DECLARE_MULTICAST_DELEGATE_FourParams(FOnVornicNewPortalUnshareRequested, const FString&, const FString&, const FString&, bool);
