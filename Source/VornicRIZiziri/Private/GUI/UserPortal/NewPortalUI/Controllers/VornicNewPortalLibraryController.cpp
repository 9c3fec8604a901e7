// The library controller's items, tabs, refresh scheduling, settings, catalogs and organisation tabs.
#include "GUI/UserPortal/NewPortalUI/Controllers/VornicNewPortalLibraryController.h"

#include "Engine/GameInstance.h"
#include "Engine/Texture2D.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLoc.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopRoot.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalController.h"
#include "HAL/PlatformTime.h"
#include "Internationalization/Text.h"
#include "Managers/VornicContentManager.h"
#include "Managers/VornicDatabaseManager.h"
#include "Managers/VornicLoginManager.h"
#include "Misc/ConfigCacheIni.h"
#include "Misc/Paths.h"
#include "Package/VRPackageMetaData.h"
#include "Rest/UserInfo.h"
#include "TimerManager.h"

// Turns the package records of the database into the items the portal window shows, and keeps its
// tabs up to date. ConvertPackage builds one item; RefreshLibrary rebuilds the main tabs with it
// and then has the catalogs and organisation tabs filled. Content manager events mostly arrive
// through RequestLibraryRefresh, which gathers bursts into one delayed rebuild. SelectedVersions,
// OrgTabs and PendingSelectGuid are the state that survives between rebuilds, so they must be
// changed before a refresh that should show the change. OnInit and Shutdown belong together, since
// one adds the subscriptions and the other removes them.
DEFINE_LOG_CATEGORY_STATIC(LogVornicPortalLibrary, Log, All);

namespace VornicNewPortalLibraryController
{
	const TCHAR* const PrefsSection = TEXT("VornicNewPortal");

	bool HasBit(int32 Value, int32 Bit) { return (Value & Bit) != 0; }
	bool IsLessonOrCourse(int32 Type)
	{
		return HasBit(Type, int32(EVRModelTypes::e_LESSON)) || HasBit(Type, int32(EVRModelTypes::e_COURSE));
	}

	// Empty, "None", "Empty" and zero dates (year 0000, "00-00...") are not dates.
	bool IsUsableDate(const FString& Text)
	{
		return !Text.IsEmpty() && !Text.Equals(TEXT("None"), ESearchCase::CaseSensitive) && !Text.Equals(TEXT("Empty"), ESearchCase::CaseSensitive)
			&& !Text.StartsWith(TEXT("0000")) && !Text.StartsWith(TEXT("00-00"));
	}

	// The leading decimal digits of a text (an optional sign first); 0 without any.
	int32 LeadingInteger(const FString& Text)
	{
		const FString Trimmed = Text.TrimStartAndEnd();
		int32 Index = 0;
		bool bNegative = false;
		if (Index < Trimmed.Len() && (Trimmed[Index] == TEXT('-') || Trimmed[Index] == TEXT('+')))
		{
			bNegative = Trimmed[Index] == TEXT('-');
			++Index;
		}
		int64 Value = 0;
		for (; Index < Trimmed.Len() && Trimmed[Index] >= TEXT('0') && Trimmed[Index] <= TEXT('9'); ++Index)
		{
			// Capping at every digit keeps the product far inside 64 bits however long the text
			// is. "99999999999" gives 2147483647, "12px" gives 12, "-5" gives -5 and a lone sign
			// gives 0.
			Value = FMath::Min<int64>(Value * 10 + (Trimmed[Index] - TEXT('0')), MAX_int32);
		}
		return int32(bNegative ? -Value : Value);
	}

	// The library tab of a category; false for categories no tab shows.
	bool TabOfCategory(EModelCategory Category, EVornicNewPortalTab& OutTab)
	{
		switch (Category)
		{
		case EModelCategory::eUSER:
		// Demo models share the tab with the user's own models, although ConvertPackage marks only
		// eUSER as owned.
		case EModelCategory::eVORNIC_DEMO:
			OutTab = EVornicNewPortalTab::MyModels;
			return true;
		case EModelCategory::eSHARED:
		case EModelCategory::ePURCHASED:
			OutTab = EVornicNewPortalTab::SharedWithMe;
			return true;
		case EModelCategory::eVORNIC_MODELS:
			OutTab = EVornicNewPortalTab::VornicModels;
			return true;
		default:
			return false;
		}
	}

	// The pattern refers to the arguments by position: "{0} - Version {1}" with "Editor" and 2
	// becomes "Editor - Version 2". A pattern without {1} simply leaves the number unused, which
	// the name of the original version relies on.
	FString FormatText(const FString& Pattern, const FString& First, int32 Second)
	{
		FFormatOrderedArguments Arguments;
		Arguments.Add(FFormatArgumentValue(FText::FromString(First)));
		Arguments.Add(FFormatArgumentValue(Second));
		return FText::Format(FText::FromString(Pattern), Arguments).ToString();
	}
}

using namespace VornicNewPortalLibraryController;

// Items ------------------------------------------------------------------------------------------------

FVornicNewPortalItemData UVornicNewPortalLibraryController::ConvertPackage(TSharedPtr<FVRPackageMetaData> Package)
{
	FVornicNewPortalItemData Item;
	// These defaults are what a null package returns: an item with no GUID, which callers avoid by
	// testing the pointer first.
	Item.bIsOwned = true;
	Item.RemainingAttempts = -1;
	Item.SyncState = EVornicNewPortalSyncState::CloudOnly;
	if (!Package.IsValid())
	{
		return Item;
	}
	const FVRPackageMetaData& Meta = *Package;
	FVornicDatabaseManager* Database = FVornicDatabaseManager::Get();

	Item.Guid = Meta.Guid;
	Item.Name = Meta.Title;
	// The text "-1" marks a missing sender and must not appear as a name. The cleaned value also
	// serves as the author when no publisher is given.
	Item.SharedFrom = Meta.SharedFromName.Equals(TEXT("-1"), ESearchCase::IgnoreCase) ? FString() : Meta.SharedFromName;
	Item.Author = Meta.Publisher.IsEmpty() ? Item.SharedFrom : Meta.Publisher;
	Item.Description = Meta.Description;

	Item.bIsOwned = Meta.Category == EModelCategory::eUSER;
	Item.bIsLessonContent = IsLessonOrCourse(Meta.ModelType);
	// Lessons and courses never count as owned, not even in the user's own category.
	if (Item.bIsLessonContent)
	{
		Item.bIsOwned = false;
	}
	int32 Remaining = 0;
	// Attempts are counted only for lessons shared with the user. Everything else, a shared course
	// included, keeps bHasAttempts unset and the count at -1.
	if (HasBit(Meta.ModelType, int32(EVRModelTypes::e_LESSON)) && Meta.Category == EModelCategory::eSHARED && Database
		&& Database->GetLessonRemainingAttempts(Meta.Guid, Remaining))
	{
		Item.bHasAttempts = true;
		Item.RemainingAttempts = Remaining;
	}

	Item.Tags = Meta.Tags;
	TArray<FString> StoredTags;
	// Tags stored in the database replace those of the package, but an empty stored list leaves
	// the package's own tags in place.
	if (Database && Database->GetItemTags(Meta.Guid, StoredTags) && StoredTags.Num() > 0)
	{
		Item.Tags = StoredTags;
	}

	const bool bSaved = HasBit(Meta.Status, int32(EModelStatus::eSAVED));
	const bool bCloud = HasBit(Meta.Status, int32(EModelStatus::eCLOUD));
	// Saved and in the cloud is Synced, saved alone is LocalOnly, and anything not saved is
	// CloudOnly even if the cloud bit is missing.
	Item.SyncState = !bSaved ? EVornicNewPortalSyncState::CloudOnly : (bCloud ? EVornicNewPortalSyncState::Synced : EVornicNewPortalSyncState::LocalOnly);

	Item.bHasVersions = Meta.bHasVersion;
	if (Item.bHasVersions)
	{
		TArray<TSharedPtr<FVersionInfo>> Versions;
		// The flag alone is not enough: without version records there is nothing to choose from,
		// so the item is shown as having no versions.
		if (!Database || !Database->GetItemVersions(Meta.Guid, Versions) || Versions.Num() == 0)
		{
			Item.bHasVersions = false;
		}
		else
		{
			// Names, GUIDs and sync states are parallel arrays and must grow together. Index 0 is
			// the original under the item's own GUID, a rule that HandleVersionSelected depends
			// on.
			Item.VersionNames.Add(FormatText(VornicNewPortalLoc(TEXT("OriginalVersionName"), TEXT("{0} - Original Version")), Meta.Title, 0));
			Item.VersionGuids.Add(Meta.Guid);
			Item.VersionSyncStates.Add(Item.SyncState);
			const FString EditorPattern = VornicNewPortalLoc(TEXT("EditorVersionName"), TEXT("{0} - Version {1}"));
			int32 Number = 0;
			for (const TSharedPtr<FVersionInfo>& Version : Versions)
			{
				if (!Version.IsValid())
				{
					continue;
				}
				// Only valid records are counted, so the numbers have no gaps: valid, null, valid
				// gives versions 1 and 2.
				++Number;
				Item.VersionNames.Add(FormatText(EditorPattern, Version->EditorName, Number));
				Item.VersionGuids.Add(Version->Guid);
				const FString Folder = UVornicContentManager::GetPackageFolder(Version->Guid);
				// A version is judged by its folder on disk rather than by status bits, so it is
				// either Synced or CloudOnly and never LocalOnly.
				const bool bStored = !Folder.IsEmpty() && FPaths::DirectoryExists(Folder);
				Item.VersionSyncStates.Add(bStored ? EVornicNewPortalSyncState::Synced : EVornicNewPortalSyncState::CloudOnly);
			}
		}
	}

	UVornicNewPortalDesktopRoot* Root = GetRoot();
	if (Item.bHasVersions && Root)
	{
		const FString* Picked = SelectedVersions.Find(Meta.Guid);
		if (Picked && !Picked->IsEmpty())
		{
			const int32 Index = Item.VersionGuids.IndexOfByPredicate([Picked](const FString& Guid) { return VornicNewPortalSameGuid(Guid, *Picked); });
			// A pick that is no longer in the list gives index -1, which is raised to 0 and so
			// shows the original version.
			Root->SetItemVersionSelection(Item.Guid, FMath::Max(Index, 0));
		}
	}

	Item.bOfflineEnabled = Meta.bIsOffline;
	const UVornicLoginManager* Login = GetLoginManager();
	const bool bSignedIn = Login && Login->IsLoggedIn();
	// Availability says whether the user may switch offline use, while bOfflineEnabled is the
	// stored setting. Own models need only a sign-in; shared and purchased ones also need the
	// permission carried by the package.
	switch (Meta.Category)
	{
	case EModelCategory::eUSER:
		Item.bOfflineAvailable = bSignedIn;
		break;
	case EModelCategory::eSHARED:
	case EModelCategory::ePURCHASED:
		Item.bOfflineAvailable = bSignedIn && Meta.bCloudOfflineEnabled;
		break;
	default:
		Item.bOfflineAvailable = false;
		break;
	}

	// The catalog bit is tested first, so it wins over the lesson and course bits when several are
	// set.
	if (HasBit(Meta.ModelType, int32(EVRModelTypes::e_Catalog)))
	{
		Item.Kind = EVornicNewPortalItemKind::Catalog;
	}
	else
	{
		Item.Kind = Item.bIsLessonContent ? EVornicNewPortalItemKind::Tutorial : EVornicNewPortalItemKind::Model;
	}

	// The date of the resources is preferred, then the package's own date. If neither is usable,
	// Modified stays empty, and RefreshCatalogContents can fill in the date of the catalog.
	const FString DateText = IsUsableDate(Meta.ResourceUpdatedDate) ? Meta.ResourceUpdatedDate : (IsUsableDate(Meta.Date) ? Meta.Date : FString());
	FDateTime Date;
	const FString Formatted = UVornicNewPortalController::FormatServerDate(DateText, &Date);
	if (!Formatted.IsEmpty())
	{
		Item.Modified = Formatted;
		Item.ModifiedTicks = Date.GetTicks();
	}

	FString Marker;
	Item.bIs360 = Database && Database->Has_360sim(Meta.Guid, Marker)
		&& (Marker.Equals(TEXT("SM"), ESearchCase::CaseSensitive) || Marker.Equals(TEXT("360sim"), ESearchCase::CaseSensitive)
			|| Marker.Equals(TEXT("vr360"), ESearchCase::CaseSensitive));

	Item.ImageID = Meta.ImageID;
	Item.Thumbnail = LoadThumbnail(Package);
	// The fallback picture depends on Kind, so Kind has to be settled before this point.
	if (!Item.Thumbnail)
	{
		Item.Thumbnail = GetBrandingItemThumbnail(Item.Kind == EVornicNewPortalItemKind::Catalog);
	}
	return Item;
}

TSharedPtr<FVRPackageMetaData> UVornicNewPortalLibraryController::FindPackage(const FString& Guid)
{
	// Shows the error message itself when the package is missing or the GUID is empty, so callers
	// only need to return on null.
	FVornicDatabaseManager* Database = FVornicDatabaseManager::Get();
	TSharedPtr<FVRPackageMetaData> Package;
	if (!Guid.IsEmpty() && Database && Database->GetVRPackage(Guid, Package, EModelCategory::eNONE, FString()) && Package.IsValid())
	{
		return Package;
	}
	if (UVornicNewPortalDesktopRoot* Root = GetRoot())
	{
		Root->ShowInfo(LocalizedMessage(TEXT("Error")), LocalizedMessage(TEXT("PackageNotExist")), VornicNewPortalLoc(TEXT("OK"), TEXT("OK")),
			EVornicNewPortalConfirmTone::Danger, nullptr, NAME_None);
	}
	return nullptr;
}

FString UVornicNewPortalLibraryController::SelectedVersionGuid(const FString& ItemGuid) const
{
	const FString* Picked = SelectedVersions.Find(ItemGuid);
	if (!Picked || Picked->IsEmpty())
	{
		return FString();
	}
	FVornicDatabaseManager* Database = FVornicDatabaseManager::Get();
	TSharedPtr<FVersionInfo> Version = MakeShared<FVersionInfo>();
	// The pick is checked against the database at the moment of use. If the version no longer
	// exists the result is empty, and callers then act on the item itself.
	if (Database && Database->GetVersion(*Picked, Version) && !Version->Guid.IsEmpty())
	{
		return Version->Guid;
	}
	return FString();
}

void UVornicNewPortalLibraryController::HandleVersionSelected(const FVornicNewPortalItemData& Item, int32 Index)
{
	// Only a real version is remembered. With three GUIDs, index 1 or 2 is stored, while 0, 3 or a
	// negative index clears the pick and returns to the original.
	if (Index > 0 && Index < Item.VersionGuids.Num() && !VornicNewPortalSameGuid(Item.VersionGuids[Index], Item.Guid))
	{
		SelectedVersions.Add(Item.Guid, Item.VersionGuids[Index]);
		return;
	}
	SelectedVersions.Remove(Item.Guid);
}

// Subscriptions, bindings and settings ----------------------------------------------------------------

UVornicContentManager* UVornicNewPortalLibraryController::GetContentManager() const
{
	UGameInstance* GameInstance = GetGameInstance();
	return GameInstance ? GameInstance->GetSubsystem<UVornicContentManager>() : nullptr;
}

void UVornicNewPortalLibraryController::OnInit()
{
	UVornicContentManager* Content = GetContentManager();
	if (!Content)
	{
		return;
	}
	// Each delegate bound here is released in Shutdown, so a new subscription needs a matching
	// line there.
	Content->OnCloudContentChanged.AddUObject(this, &UVornicNewPortalLibraryController::HandleContentChanged);
	Content->OnLocalContentChanged.AddUObject(this, &UVornicNewPortalLibraryController::HandleContentChanged);
	Content->OnContentAdded.AddUObject(this, &UVornicNewPortalLibraryController::HandleContentAdded);
	Content->OnContentDeleted.AddUObject(this, &UVornicNewPortalLibraryController::HandleContentDeleted);
	Content->OnOrgAdded.AddUObject(this, &UVornicNewPortalLibraryController::HandleOrgAdded);
}

void UVornicNewPortalLibraryController::BindRoot(UVornicNewPortalDesktopRoot* Root)
{
	if (!Root)
	{
		return;
	}
	// ResolveItemImage is a plain function that does not follow the lifetime of this object, so it
	// holds a weak pointer and returns no picture once the controller is gone.
	TWeakObjectPtr<UVornicNewPortalLibraryController> WeakThis(this);
	Root->ResolveItemImage = [WeakThis](const FString& ImageId) -> UTexture2D* {
		UVornicNewPortalLibraryController* Self = WeakThis.Get();
		return Self ? Self->LoadFullImage(ImageId) : nullptr;
	};
	// These bindings add up: binding the same root a second time would run every handler twice for
	// one event.
	Root->OnVersionSelected.AddUObject(this, &UVornicNewPortalLibraryController::HandleVersionSelected);
	Root->OnModelEdited.AddUObject(this, &UVornicNewPortalLibraryController::HandleModelEdited);
	Root->OnEditEvent.AddUObject(this, &UVornicNewPortalLibraryController::HandleEditEvent);
	Root->OnItemAction.AddUObject(this, &UVornicNewPortalLibraryController::HandleItemAction);
	Root->OnAddModelRequested.AddUObject(this, &UVornicNewPortalLibraryController::HandleAddModelRequested);
	Root->OnNewCatalogRequested.AddUObject(this, &UVornicNewPortalLibraryController::HandleNewCatalogRequested);
	Root->OnShareRequested.AddUObject(this, &UVornicNewPortalLibraryController::HandleShareRequested);
	Root->OnUnshareRequested.AddUObject(this, &UVornicNewPortalLibraryController::HandleUnshareRequested);
	Root->OnShareOpened.AddUObject(this, &UVornicNewPortalLibraryController::HandleShareOpened);
	Root->OnItemSelected.AddUObject(this, &UVornicNewPortalLibraryController::HandleItemSelected);
}

bool UVornicNewPortalLibraryController::HandleSettingChanged(const FString& Name, const FString& Payload)
{
	const bool bSort = Name.Equals(TEXT("Library.SortOrder"), ESearchCase::IgnoreCase);
	const bool bGrouping = Name.Equals(TEXT("Library.Grouping"), ESearchCase::IgnoreCase);
	if (!bSort && !bGrouping)
	{
		// False tells the caller that the setting does not belong to the library.
		return false;
	}
	// The parsed number, clamped to the toolbar's codes, is what both stores keep.
	const int32 Value = FMath::Clamp(LeadingInteger(Payload), 0, bSort ? VornicNewPortalSort::MaxSortOrder : VornicNewPortalSort::MaxGrouping);
	if (GConfig)
	{
		// A payload of "-3" is stored as 0, and one above the highest code as that code. The flush
		// writes the file at once instead of waiting for the engine to do it.
		GConfig->SetInt(PrefsSection, bSort ? TEXT("SortOrder") : TEXT("Grouping"), Value, GGameUserSettingsIni);
		GConfig->Flush(false, GGameUserSettingsIni);
	}
	// The sort order is also kept in the database settings; the grouping lives only in the
	// configuration file.
	if (bSort)
	{
		if (FVornicDatabaseManager* Database = FVornicDatabaseManager::Get())
		{
			Database->UpdateSettings(FString::FromInt(Value), TEXT("sort_order"));
		}
	}
	return true;
}

void UVornicNewPortalLibraryController::Shutdown()
{
	UGameInstance* GameInstance = GetGameInstance();
	if (UVornicContentManager* Content = GetContentManager())
	{
		Content->OnCloudContentChanged.RemoveAll(this);
		Content->OnLocalContentChanged.RemoveAll(this);
		Content->OnContentAdded.RemoveAll(this);
		Content->OnContentDeleted.RemoveAll(this);
		Content->OnOrgAdded.RemoveAll(this);
	}
	// A pending refresh must not fire after shutdown, so the timer is removed and its handle
	// invalidated.
	if (GameInstance && GameInstance->GetTimerManager().TimerExists(RefreshTimer))
	{
		GameInstance->GetTimerManager().ClearTimer(RefreshTimer);
	}
	RefreshTimer.Invalidate();
}

// Refresh -------------------------------------------------------------------------------------------------

void UVornicNewPortalLibraryController::HandleContentChanged()
{
	RequestLibraryRefresh();
}

void UVornicNewPortalLibraryController::HandleContentDeleted(const FString& Guid)
{
	// The pick goes with the item; otherwise an entry for a deleted GUID would stay in the map.
	SelectedVersions.Remove(Guid);
	if (UVornicNewPortalDesktopRoot* Root = GetRoot())
	{
		Root->HandleItemRemoved(Guid);
	}
}

void UVornicNewPortalLibraryController::RequestLibraryRefresh()
{
	UGameInstance* GameInstance = GetGameInstance();
	if (!GameInstance)
	{
		// Without a game instance there is no timer manager, so the rebuild happens at once.
		RefreshLibrary();
		return;
	}
	FTimerManager& Timers = GameInstance->GetTimerManager();
	const double Now = FPlatformTime::Seconds();
	// A running timer means that a burst is under way. Each further request restarts the delay
	// until the burst has lasted RefreshBurstLimitSeconds; from then on the timer is left to run
	// out, so steady events cannot put the refresh off forever. With a delay of 1 second and a
	// limit of 5, a request at 4.9 seconds would still restart it, and the refresh would come at
	// 5.9 seconds at the latest.
	if (Timers.TimerExists(RefreshTimer) && !Timers.IsTimerPaused(RefreshTimer))
	{
		if (Now - RefreshBurstStart >= RefreshBurstLimitSeconds)
		{
			return;
		}
	}
	else
	{
		RefreshBurstStart = Now;
	}
	TWeakObjectPtr<UVornicNewPortalLibraryController> WeakThis(this);
	// Setting a timer on the same handle replaces the earlier one, so at most one refresh is
	// waiting.
	Timers.SetTimer(RefreshTimer, FTimerDelegate::CreateLambda([WeakThis] {
		if (UVornicNewPortalLibraryController* Self = WeakThis.Get())
		{
			Self->OnRefreshTimer();
		}
	}), RefreshDelaySeconds, false);
}

void UVornicNewPortalLibraryController::OnRefreshTimer()
{
	// The textures of items that left the lists are freed by the engine loop's collection at the end
	// of this frame, a safe point; collecting here, inside the timer's tick, is not.
	RefreshLibrary();
}

// An empty result covers being signed out, having no user record and belonging to no organisation;
// RefreshLibrary then builds the ordinary tabs.
FString UVornicNewPortalLibraryController::CurrentUserOrg() const
{
	const UVornicLoginManager* Login = GetLoginManager();
	if (!Login || !Login->IsLoggedIn())
	{
		return FString();
	}
	const TSharedPtr<FUserInfo> User = Login->GetUserInfo();
	return User.IsValid() ? User->RefOrg : FString();
}

void UVornicNewPortalLibraryController::RefreshLibrary()
{
	UVornicNewPortalDesktopRoot* Root = GetRoot();
	if (!Root)
	{
		return;
	}
	// Counted after the test for a root, so only rebuilds that reach a window are included.
	++RebuildCount;
	FVornicDatabaseManager* Database = FVornicDatabaseManager::Get();
	const FString Org = CurrentUserOrg();
	TArray<TSharedPtr<FVRPackageMetaData>> Packages;
	// For a member of an organisation only its lessons and courses are listed, all of them in the
	// first tab.
	if (!Org.IsEmpty())
	{
		if (!Database || !Database->GetAllVRPackages(Packages, ESearchType::eCourse, true, EOrderType::eTitleDescending, FString(), Org))
		{
			// A failed query empties the list, so the tabs become empty instead of keeping old
			// items.
			Packages.Reset();
		}
		TArray<FVornicNewPortalItemData> Courses;
		for (const TSharedPtr<FVRPackageMetaData>& Package : Packages)
		{
			// Shared courses are left out here because RefreshOrgTabItems shows them in the tabs
			// of their organisations.
			if (Package.IsValid() && Package->Category != EModelCategory::eSHARED && IsLessonOrCourse(Package->ModelType))
			{
				Courses.Add(ConvertPackage(Package));
			}
		}
		Root->SetTabItems(EVornicNewPortalTab::MyModels, Courses);
		// The other two tabs are emptied explicitly, or they would keep the items of an earlier
		// rebuild without an organisation.
		Root->SetTabItems(EVornicNewPortalTab::VornicModels, {});
		Root->SetTabItems(EVornicNewPortalTab::SharedWithMe, {});
		RefreshCatalogContents();
		RefreshOrgTabItems();
		return;
	}

	if (!Database || !Database->GetAllVRPackages(Packages, ESearchType::eAll, true, EOrderType::eTitleDescending, FString(), FString()))
	{
		Packages.Reset();
	}
	TMap<EVornicNewPortalTab, TArray<FVornicNewPortalItemData>> Lists;
	for (const TSharedPtr<FVRPackageMetaData>& Package : Packages)
	{
		if (!Package.IsValid())
		{
			continue;
		}
		// Converted first, so that its picture is looked up or fetched even when no tab shows it.
		FVornicNewPortalItemData Item = ConvertPackage(Package);
		EVornicNewPortalTab Tab;
		// Lessons and courses have no place in these three tabs. Tab is only set when
		// TabOfCategory returns true, so it must not be read outside this branch.
		if (!IsLessonOrCourse(Package->ModelType) && TabOfCategory(Package->Category, Tab))
		{
			Lists.FindOrAdd(Tab).Add(MoveTemp(Item));
		}
	}
	for (EVornicNewPortalTab Tab : {EVornicNewPortalTab::MyModels, EVornicNewPortalTab::VornicModels, EVornicNewPortalTab::SharedWithMe})
	{
		// A tab without items gets an empty list through FindOrAdd, which clears what it showed
		// before.
		Root->SetTabItems(Tab, Lists.FindOrAdd(Tab));
	}
	Root->SelectDefaultTab();
	RefreshCatalogContents();
	RefreshOrgTabItems();
	// Selecting comes last, since the item has to be in the lists and the default tab choice would
	// otherwise come after it. The GUID is used once, whether or not the item is found.
	if (!PendingSelectGuid.IsEmpty())
	{
		Root->SelectItemByGuid(PendingSelectGuid);
		PendingSelectGuid.Reset();
	}
}

void UVornicNewPortalLibraryController::HandleContentAdded(TSharedPtr<FVRPackageMetaData> Package)
{
	// The flag applies to the first addition after an enterprise import and is cleared at once, so
	// later additions leave the selection alone. The GUID waits in PendingSelectGuid until the
	// delayed refresh has built the item.
	if (bSelectNextAddedContent)
	{
		bSelectNextAddedContent = false;
		PendingSelectGuid = Package.IsValid() ? Package->Guid : FString();
	}
	RequestLibraryRefresh();
}

void UVornicNewPortalLibraryController::HandleLoggedOut()
{
	OrgTabs.Reset();
	if (UVornicNewPortalDesktopRoot* Root = GetRoot())
	{
		Root->ClearLibraryCaches();
		Root->SetOrganizationTabs({});
		Root->ResetTabSelection();
	}
	// Picks of the previous user are dropped before the rebuild, because ConvertPackage reads
	// them.
	SelectedVersions.Reset();
	RefreshLibrary();
}

// Catalogs and organisation tabs ---------------------------------------------------------------------------

void UVornicNewPortalLibraryController::PushOrgTabsToRoot()
{
	if (UVornicNewPortalDesktopRoot* Root = GetRoot())
	{
		Root->SetOrganizationTabs(OrgTabs);
	}
}

void UVornicNewPortalLibraryController::HandleOrgAdded(FString Name, FString Guid)
{
	// An organisation may be announced more than once. The GUID decides, so a repeat under another
	// name is ignored and the first name stays.
	if (OrgTabs.ContainsByPredicate([&Guid](const FVornicNewPortalOrgTab& Tab) { return VornicNewPortalSameGuid(Tab.OrganizationGuid, Guid); }))
	{
		return;
	}
	FVornicNewPortalOrgTab Tab;
	Tab.OrganizationGuid = Guid;
	Tab.OrganizationName = Name;
	OrgTabs.Add(Tab);
	// The root has to know the tab before RefreshLibrary fills it through RefreshOrgTabItems.
	PushOrgTabsToRoot();
	RefreshLibrary();
}

void UVornicNewPortalLibraryController::RefreshOrgTabItems()
{
	UVornicNewPortalDesktopRoot* Root = GetRoot();
	if (!Root || OrgTabs.Num() == 0)
	{
		return;
	}
	FVornicDatabaseManager* Database = FVornicDatabaseManager::Get();
	// The loop runs over a copy, so a change to OrgTabs during the calls below cannot invalidate
	// it.
	for (const FVornicNewPortalOrgTab& Tab : TArray<FVornicNewPortalOrgTab>(OrgTabs))
	{
		TArray<TSharedPtr<FVRPackageMetaData>> Packages;
		if (!Database || !Database->GetAllVRPackages(Packages, ESearchType::eCourse, true, EOrderType::eTitleDescending, FString(), Tab.OrganizationGuid))
		{
			Packages.Reset();
		}
		TArray<FVornicNewPortalItemData> Items;
		for (const TSharedPtr<FVRPackageMetaData>& Package : Packages)
		{
			// Only packages shared with the user belong in an organisation tab; RefreshLibrary
			// lists the others for the user's own organisation.
			if (Package.IsValid() && Package->Category == EModelCategory::eSHARED)
			{
				Items.Add(ConvertPackage(Package));
			}
		}
		Root->SetOrgTabItems(Tab.OrganizationGuid, Items);
	}
}

void UVornicNewPortalLibraryController::RefreshCatalogContents()
{
	UVornicNewPortalDesktopRoot* Root = GetRoot();
	FVornicDatabaseManager* Database = FVornicDatabaseManager::Get();
	if (!Root || !Database)
	{
		return;
	}
	TArray<FString> Orgs;
	auto AddOrg = [&Orgs](const FString& Org) {
		if (!Orgs.ContainsByPredicate([&Org](const FString& Known) { return VornicNewPortalSameGuid(Known, Org); }))
		{
			Orgs.Add(Org);
		}
	};
	// The empty name stands for content outside any organisation. With user organisation X and
	// tabs X and Y, the list becomes empty, X, Y, so no catalog query is repeated.
	AddOrg(FString());
	const FString UserOrg = CurrentUserOrg();
	if (!UserOrg.IsEmpty())
	{
		AddOrg(UserOrg);
	}
	for (const FVornicNewPortalOrgTab& Tab : OrgTabs)
	{
		AddOrg(Tab.OrganizationGuid);
	}
	for (const FString& Org : Orgs)
	{
		TArray<TSharedPtr<FVRPackageMetaData>> Catalogs;
		if (!Database->GetAllVRPackages(Catalogs, ESearchType::eCatalog, false, EOrderType::eTitleDescending, FString(), Org))
		{
			// When the catalogs cannot be read, their contents in the window stay as they were; a
			// catalog whose members cannot be read is shown empty instead.
			continue;
		}
		for (const TSharedPtr<FVRPackageMetaData>& Catalog : Catalogs)
		{
			if (!Catalog.IsValid())
			{
				continue;
			}
			TMap<FString, FString> Members;
			if (!Database->GetCatalogItems(Catalog->Guid, Members, EOrderType::eTitleDescending, FString(), Catalog->Category))
			{
				Members.Reset();
			}
			const FString Owner = Catalog->Publisher.IsEmpty() ? Catalog->SharedFromName : Catalog->Publisher;
			const FVornicNewPortalItemData CatalogItem = ConvertPackage(Catalog);
			TArray<FVornicNewPortalItemData> Items;
			for (const TPair<FString, FString>& Member : Members)
			{
				TSharedPtr<FVRPackageMetaData> Package;
				// The lookup goes from exact to loose and stops at the first hit: the member
				// within the category of the catalog, then its key in any category, then the
				// paired value taken as a GUID of its own. Members found by none of these are
				// skipped.
				const bool bFound = Database->GetVRPackage(Member.Key, Package, Catalog->Category, Member.Value)
					|| Database->GetVRPackage(Member.Key, Package, EModelCategory::eNONE, FString())
					|| (!Member.Value.IsEmpty() && Database->GetVRPackage(Member.Value, Package, EModelCategory::eNONE, FString()));
				if (!bFound || !Package.IsValid())
				{
					continue;
				}
				FVornicNewPortalItemData Item = ConvertPackage(Package);
				// A member without an author, or with the "-1" marker, takes over the owner of the
				// catalog.
				if (Item.Author.IsEmpty() || Item.Author.Equals(TEXT("-1"), ESearchCase::IgnoreCase))
				{
					Item.Author = Owner;
				}
				if (Item.Modified.IsEmpty())
				{
					// Text and ticks are copied together, so that the date shown and the date used
					// for ordering stay the same.
					Item.Modified = CatalogItem.Modified;
					Item.ModifiedTicks = CatalogItem.ModifiedTicks;
				}
				Items.Add(MoveTemp(Item));
			}
			Root->SetCatalogItems(Catalog->Guid, Items);
		}
	}
}

void UVornicNewPortalLibraryController::CollectCatalogDescendants(const FString& CatalogGuid, TSet<FString>& InOutGuids) const
{
	FVornicDatabaseManager* Database = FVornicDatabaseManager::Get();
	if (!Database)
	{
		return;
	}
	// A work list replaces recursion, so deep nesting cannot exhaust the stack. The starting GUID
	// is not added to the set here; a caller that wants it included adds it first, as OpenEditFor
	// does.
	TArray<FString> Pending = {CatalogGuid};
	while (Pending.Num() > 0)
	{
		const FString Current = Pending.Pop();
		TMap<FString, FString> Members;
		if (!Database->GetCatalogItems(Current, Members, EOrderType::eTitleDescending, FString(), EModelCategory::eNONE))
		{
			// A catalog that cannot be read counts as having no members, and the walk goes on with
			// the rest.
			continue;
		}
		for (const TPair<FString, FString>& Member : Members)
		{
			TSharedPtr<FVRPackageMetaData> Package;
			// Only members that are catalogs themselves can have anything below them, so models
			// and lessons are not collected.
			if (!Database->GetVRPackage(Member.Key, Package, EModelCategory::eNONE, Member.Value) || !Package.IsValid()
				|| !HasBit(Package->ModelType, int32(EVRModelTypes::e_Catalog)))
			{
				continue;
			}
			// The quick exact lookup comes first, then a comparison by VornicNewPortalSameGuid
			// with each known entry. Queuing a GUID only once is what ends the walk when catalogs
			// contain each other: with A holding B and B holding A, B is added, A is already
			// known, and the list runs empty.
			const bool bKnown = InOutGuids.Contains(Package->Guid)
				|| InOutGuids.Array().ContainsByPredicate([&Package](const FString& Guid) { return VornicNewPortalSameGuid(Guid, Package->Guid); });
			if (!bKnown)
			{
				InOutGuids.Add(Package->Guid);
				Pending.Add(Package->Guid);
			}
		}
	}
}
