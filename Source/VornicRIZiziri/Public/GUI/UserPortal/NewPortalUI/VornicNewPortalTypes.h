// The records and enumerations the desktop portal's root, its shell and its screens exchange:
// library items and tabs, people, notifications, collaboration, settings and updates data.
#pragma once

#include "CoreMinimal.h"
#include "GUI/UserPortal/NewPortalUI/People/VornicNewPortalPeopleTypes.h"
#include "Math/Color.h"

class UTexture2D;

enum class EVornicNewPortalTab : uint8
{
	MyModels = 0,
	SharedWithMe = 1,
	VornicModels = 2,
};

enum class EVornicNewPortalViewMode : uint8
{
	Grid = 0,
	List = 1,
};

enum class EVornicNewPortalItemKind : uint8
{
	Model = 0,
	Catalog = 1,
	Tutorial = 2,
};

enum class EVornicNewPortalSyncState : uint8
{
	Synced = 0,
	CloudOnly = 1,
	LocalOnly = 2,
};

enum class EVornicNewPortalItemAction : uint8
{
	Open = 0,
	LaunchDesktop = 1,
	LaunchVR = 2,
	Collaborate = 3,
	Share = 4,
	Edit = 5,
	Upload = 6,
	Export = 7,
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

// One library item (a model, a catalog or a tutorial).
struct FVornicNewPortalItemData
{
	// Empty means no item.
	FString Guid;
	FString Name;
	FString Author;
	FString SharedFrom;
	FString MetaLine;
	FString Modified;
	int64 ModifiedTicks = 0;
	FString Description;
	TArray<FString> Tags;
	TArray<FString> SharedWith;
	TArray<FString> SharedWithGuids;
	TArray<bool> SharedWithIsGroup;
	EVornicNewPortalItemKind Kind = EVornicNewPortalItemKind::Model;
	EVornicNewPortalSyncState SyncState = EVornicNewPortalSyncState::Synced;
	bool bIsVideo = false;
	bool bIs360 = false;
	bool bIsFavorite = false;
	bool bHasVersions = false;
	TArray<FString> VersionNames;
	TArray<FString> VersionGuids;
	TArray<uint8> VersionSyncStates;
	bool bOfflineEnabled = false;
	bool bOfflineAvailable = false;
	bool bIsCollabLive = false;
	bool bIsOwned = true;
	bool bIsLessonContent = false;
	bool bHasAttempts = false;
	int32 RemainingAttempts = -1;
	UTexture2D* Thumbnail = nullptr;
	FString ImageID;

	bool IsCatalog() const { return Kind == EVornicNewPortalItemKind::Catalog; }
};

struct FVornicNewPortalOrgTab
{
	FString Id;
	FString Label;
};

struct FVornicNewPortalKeyValue
{
	FString Key;
	FString Value;
};

struct FVornicNewPortalPairedDevice
{
	FString Name;
	FString TypeLabel;
	bool bFlag = false;
};

struct FVornicNewPortalAvatarOption
{
	FString Id;
	FString Name;
	UTexture2D* Image = nullptr;
};

struct FVornicNewPortalLanguageOption
{
	FString Code;
	FString Name;
};

struct FVornicNewPortalAudioDevice
{
	FString Id;
	FString Name;
	// The device in use.
	bool bSelected = false;
};

struct FVornicNewPortalUpdateItem
{
	// An article rather than a release.
	bool bArticle = false;
	FString Title;
	FString Date;
	FString Description;
};

struct FVornicNewPortalUpdateChangelog
{
	FString Version;
	FString SecondVersion;
	FString Date;
	TArray<FString> Fixes;
	TArray<FString> NewFeatures;
};

struct FVornicNewPortalGeneralSettings
{
	bool bQuickActions = true;
	bool bLightMode = false;
	float FontScale = 1.f;
	FString Language;
	FString Microphone;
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
	bool bNewCatalog = false;
	bool bUploadToCloud = false;
	// The "Main" row is ticked, or no catalog is.
	bool bInMainLibrary = true;
};

// Library guids and cache keys compare without regard to letter case.
inline bool VornicNewPortalSameGuid(const FString& A, const FString& B)
{
	return A.Equals(B, ESearchCase::IgnoreCase);
}
