// The desktop root's reactions to the shell's controls, its preference setters, the favourites
// store, the settings-window and people channels.
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopRoot.h"

#include "Components/WidgetSwitcher.h"
#include "Engine/World.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLoc.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopAddContactModal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopAuthModal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopChangePasswordModal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopCollabLobby.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopDetailModal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopGroupModal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopInspector.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopModelGrid.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopNotifModal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopNotifPopover.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopPeopleDrawer.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopSettings.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopShareModal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopToolbar.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopTopBar.h"
#include "Misc/ConfigCacheIni.h"
#include "TimerManager.h"

namespace VornicNewPortalDesktopRootRouting
{
	const TCHAR* const PrefsSection = TEXT("VornicNewPortal");
	const TCHAR* const FavoritesKey = TEXT("Favorites");

	// Unblocked contact names, in the root's order.
	TArray<FString> UnblockedContactNames(const TArray<FVornicNewPortalContact>& Contacts)
	{
		TArray<FString> Names;
		for (const FVornicNewPortalContact& Contact : Contacts)
		{
			if (!Contact.bBlocked)
			{
				Names.Add(Contact.Name);
			}
		}
		return Names;
	}
}

// The user's own pick of a built-in tab. ActiveOrgTabId is emptied because LibraryRootTitle gives
// an organization tab precedence over ActiveTab, and an old id would keep its title. The state is
// settled first and RefreshGrid comes last, so the grid is refreshed once, against the new tab,
// the empty catalog path and the empty search.
void UVornicNewPortalDesktopRoot::HandleTabChanged(EVornicNewPortalTab Tab)
{
	bTabChosenByUser = true;
	ActiveTab = Tab;
	ActiveOrgTabId.Reset();
	CatalogStack.Reset();
	bHasSelection = false;
	if (Grid)
	{
		Grid->ClearSelection();
	}
	// SelectedItem keeps its old value here; the cleared bHasSelection and the false argument are
	// what mark it as no longer selected.
	ApplySelectionToInspector(SelectedItem, false);
	if (Toolbar)
	{
		Toolbar->ClearSearch();
	}
	SearchQuery.Reset();
	RefreshGrid();
}

// ActiveTab keeps its value underneath, so emptying ActiveOrgTabId later brings the previous
// built-in tab back. In contrast to HandleTabChanged, SearchQuery is left alone and still applies
// in the organization's tab.
void UVornicNewPortalDesktopRoot::HandleOrgTabChanged(const FString& Id)
{
	bTabChosenByUser = true;
	ActiveOrgTabId = Id;
	CatalogStack.Reset();
	bHasSelection = false;
	if (Grid)
	{
		Grid->ClearSelection();
	}
	ApplySelectionToInspector(SelectedItem, false);
	RefreshGrid();
}

void UVornicNewPortalDesktopRoot::HandleSearchChanged(const FString& Text)
{
	// Trimming turns a query of blanks into an empty one, and stray spaces around a word do not
	// take part in the search.
	SearchQuery = Text.TrimStartAndEnd();
	RefreshGrid();
}

void UVornicNewPortalDesktopRoot::HandleBreadcrumbClicked(int32 Index)
{
	// An index equal to the depth would keep the whole path, so it is turned away along with
	// negative and larger ones, and the selection survives such a click.
	if (Index < 0 || Index >= CatalogStack.Num())
	{
		return;
	}
	ClearItemSelection();
	// Keeps the entries before Index and drops the rest. With three catalogs open, index 0 empties
	// the stack and returns to the library root, while index 2 leaves the first two.
	CatalogStack.SetNum(Index);
	bHasSelection = false;
	if (Grid)
	{
		Grid->ClearSelection();
	}
	ApplySelectionToInspector(SelectedItem, false);
	RefreshGrid();
}

// Handles a choice made by the user and reports it through OnSettingChanged. SetViewMode is the
// counterpart for a value supplied from outside: it updates the toolbar and broadcasts nothing.
void UVornicNewPortalDesktopRoot::HandleViewModeChosen(EVornicNewPortalViewMode Mode)
{
	ViewMode = Mode;
	// Rebuilding the cards is skipped when the grid already has this mode. A grid with neither
	// cards nor a layout just stores the mode.
	if (Grid && Grid->ViewMode != Mode)
	{
		Grid->ViewMode = Mode;
		if (Grid->HasCards() || Grid->IsLayoutBuilt())
		{
			Grid->RebuildCards();
		}
	}
	OnSettingChanged.Broadcast(TEXT("UI.ViewMode"), Mode == EVornicNewPortalViewMode::List ? TEXT("1") : TEXT("0"));
}

void UVornicNewPortalDesktopRoot::HandleSortOrderChosen(int32 Code)
{
	// The clamped value is both applied and broadcast, so a code of -2 is reported as 0 and
	// listeners never receive one out of range.
	SortOrder = FMath::Clamp(Code, 0, VornicNewPortalSort::MaxSortOrder);
	RefreshGrid();
	OnSettingChanged.Broadcast(TEXT("Library.SortOrder"), FString::FromInt(SortOrder));
}

void UVornicNewPortalDesktopRoot::HandleGroupingChosen(int32 Code)
{
	Grouping = FMath::Clamp(Code, 0, VornicNewPortalSort::MaxGrouping);
	RefreshGrid();
	OnSettingChanged.Broadcast(TEXT("Library.Grouping"), FString::FromInt(Grouping));
}

// Each of the three columns owns a pair of sort codes, and a click on the column already in use
// flips to the other code of its pair. Coming from another column, the first click on column 0
// gives 0, on column 1 gives 4 and on column 2 gives 3; the second click gives 1, 5 and 2. An
// unknown column leaves the order as it was.
void UVornicNewPortalDesktopRoot::HandleListColumnClicked(int32 Column)
{
	int32 Code = SortOrder;
	switch (Column)
	{
	case 0:
		Code = SortOrder == 0 ? 1 : 0;
		break;
	case 1:
		Code = SortOrder == 4 ? 5 : 4;
		break;
	case 2:
		Code = SortOrder == 3 ? 2 : 3;
		break;
	default:
		break;
	}
	SortOrder = Code;
	if (Toolbar)
	{
		// The click came from the list and not from the toolbar, so the toolbar has to be told the
		// new order to keep showing the one in use.
		Toolbar->SetSortOrder(Code);
	}
	RefreshGrid();
	OnSettingChanged.Broadcast(TEXT("Library.SortOrder"), FString::FromInt(SortOrder));
}

void UVornicNewPortalDesktopRoot::HandleInspectorCollapsePressed()
{
	bInspectorCollapsed = true;
	ApplyInspectorSwitch();
	OnSettingChanged.Broadcast(TEXT("UI.InspectorCollapsed"), TEXT("1"));
}

void UVornicNewPortalDesktopRoot::HandleRailExpandPressed()
{
	bInspectorCollapsed = false;
	ApplyInspectorSwitch();
	OnSettingChanged.Broadcast(TEXT("UI.InspectorCollapsed"), TEXT("0"));
}

void UVornicNewPortalDesktopRoot::SetViewMode(EVornicNewPortalViewMode Mode)
{
	ViewMode = Mode;
	if (Toolbar)
	{
		Toolbar->SetViewMode(Mode);
	}
	if (Grid && Grid->ViewMode != Mode)
	{
		Grid->ViewMode = Mode;
		// Before the layout exists, storing the mode is enough and there is nothing to rebuild.
		if (Grid->IsLayoutBuilt())
		{
			Grid->RebuildCards();
		}
	}
}

// Can be called before the grid exists: the order is then only remembered in SortOrder and the
// refresh is left out. SetGrouping follows the same pattern.
void UVornicNewPortalDesktopRoot::SetSortOrder(int32 Code)
{
	SortOrder = FMath::Clamp(Code, 0, VornicNewPortalSort::MaxSortOrder);
	if (Toolbar)
	{
		Toolbar->SetSortOrder(SortOrder);
	}
	if (Grid)
	{
		RefreshGrid();
	}
}

void UVornicNewPortalDesktopRoot::SetGrouping(int32 Code)
{
	Grouping = FMath::Clamp(Code, 0, VornicNewPortalSort::MaxGrouping);
	if (Toolbar)
	{
		Toolbar->SetGrouping(Grouping);
	}
	if (Grid)
	{
		RefreshGrid();
	}
}

void UVornicNewPortalDesktopRoot::SetInspectorCollapsed(bool bCollapsed)
{
	bInspectorCollapsed = bCollapsed;
	ApplyInspectorSwitch();
}

void UVornicNewPortalDesktopRoot::SetCourseMode(bool bEnabled)
{
	// Setting the same mode again must change nothing, since the steps below would throw the user
	// back to the first tab and close the open catalog.
	if (bEnabled == bCourseMode)
	{
		return;
	}
	bCourseMode = bEnabled;
	ActiveTab = EVornicNewPortalTab::MyModels;
	ActiveOrgTabId.Reset();
	CatalogStack.Reset();
	if (TopBar)
	{
		TopBar->SetCourseMode(bEnabled);
	}
	// Pushes ActiveTab to the top bar, so it has to follow the reset of ActiveTab above.
	RefreshTabsUI();
	if (Grid)
	{
		RefreshGrid();
	}
}

void UVornicNewPortalDesktopRoot::RefreshTabsUI()
{
	if (TopBar)
	{
		TopBar->SetActiveTab(ActiveTab);
	}
}

void UVornicNewPortalDesktopRoot::SetSignedIn(bool bInSignedIn)
{
	bSignedIn = bInSignedIn;
	// The credentials typed into the sign-in form are dropped once the user is signed in, so they
	// do not linger in the hidden modal.
	if (bInSignedIn && AuthModal)
	{
		AuthModal->ClearCredentialFields();
	}
	if (TopBar)
	{
		TopBar->SetSignedIn(bInSignedIn);
	}
	RefreshSignedInUI();
	if (SettingsOverlay)
	{
		SettingsOverlay->SetSignedIn(bInSignedIn);
	}
	// What follows is the teardown for signing out: layers tied to the account are hidden, and the
	// selection, the chosen versions and the detail modal are cleared so that they do not carry
	// over to the next user.
	if (bInSignedIn)
	{
		return;
	}
	// The casts give the braced list one element type; pointers to different widget classes could
	// not be deduced as a single list.
	for (UWidget* Layer : {static_cast<UWidget*>(PeopleDrawer), static_cast<UWidget*>(NotifPopover), static_cast<UWidget*>(NotifModal)})
	{
		if (Layer)
		{
			Layer->SetVisibility(ESlateVisibility::Collapsed);
		}
	}
	bHasSelection = false;
	VersionSelections.Reset();
	if (Grid)
	{
		Grid->ClearSelection();
	}
	ApplySelectionToInspector(SelectedItem, false);
	if (DetailModal)
	{
		DetailModal->Close();
	}
}

FString UVornicNewPortalDesktopRoot::TabTitle(EVornicNewPortalTab Tab) const
{
	switch (Tab)
	{
	case EVornicNewPortalTab::SharedWithMe:
		return VornicNewPortalLoc(TEXT("Obtained"), TEXT("Obtained"));
	case EVornicNewPortalTab::VornicModels:
		return VornicNewPortalLoc(TEXT("Vornic"), TEXT("Vornic"));
	default:
		return VornicNewPortalLoc(TEXT("Owned"), TEXT("Owned"));
	}
}

// The title is decided in order: organization tab, then course mode, then built-in tab. An
// ActiveOrgTabId that matches no entry in OrgTabs falls through to the later two, so the title is
// not left blank.
FString UVornicNewPortalDesktopRoot::LibraryRootTitle() const
{
	if (!ActiveOrgTabId.IsEmpty())
	{
		for (const FVornicNewPortalOrgTab& Tab : OrgTabs)
		{
			if (VornicNewPortalSameGuid(Tab.OrganizationGuid, ActiveOrgTabId))
			{
				return Tab.OrganizationName;
			}
		}
	}
	if (bCourseMode)
	{
		return VornicNewPortalLoc(TEXT("MyCourses"), TEXT("My Courses"));
	}
	return TabTitle(ActiveTab);
}

void UVornicNewPortalDesktopRoot::OpenSettingsGeneral()
{
	if (SettingsOverlay)
	{
		SettingsOverlay->Open(0);
	}
}

void UVornicNewPortalDesktopRoot::OpenSettingsUserInterface()
{
	if (SettingsOverlay)
	{
		SettingsOverlay->Open(3);
	}
}

bool UVornicNewPortalDesktopRoot::IsSettingsOpen() const
{
	// Only the exact Visible state counts as open; a missing overlay reads as closed.
	return SettingsOverlay && SettingsOverlay->GetVisibility() == ESlateVisibility::Visible;
}

// Passes every setting on to OnSettingChanged and acts on three names itself. A password change is
// a request sent through the same channel, which opens its modal. Font scale and light mode update
// the shared style before the broadcast, so listeners already see the new look, and then cause a
// restyle.
void UVornicNewPortalDesktopRoot::HandleSettingChanged(const FString& Name, const FString& Value)
{
	if (Name == TEXT("User.ChangePassword") && ChangePasswordModal)
	{
		ChangePasswordModal->Open();
	}
	const bool bFontScale = Name == TEXT("UI.FontScale");
	const bool bLightMode = Name == TEXT("UI.LightMode");
	if (bFontScale)
	{
		// Text that is not a number also ends up as 0, because Atof returns 0 for it.
		FVornicNewPortalStyle::SetUserFontScale(Value.IsEmpty() ? 0.f : FCString::Atof(*Value));
	}
	else if (bLightMode)
	{
		// Only "1" turns light mode on; any other text, "true" included, turns it off.
		FVornicNewPortalStyle::SetLightMode(Value.Equals(TEXT("1"), ESearchCase::IgnoreCase));
	}
	OnSettingChanged.Broadcast(Name, Value);
	if (!bFontScale && !bLightMode)
	{
		return;
	}
	// The restyle rebuilds the portal: it runs on the next tick, after this event has finished.
	if (UWorld* World = GetWorld())
	{
		// The root may be destroyed before the next tick. The weak pointer then resolves to null
		// and the callback does nothing.
		TWeakObjectPtr<UVornicNewPortalDesktopRoot> WeakThis(this);
		World->GetTimerManager().SetTimerForNextTick([WeakThis]()
		{
			if (UVornicNewPortalDesktopRoot* Self = WeakThis.Get())
			{
				Self->OnUIRestyle.Broadcast();
			}
		});
	}
}

// Opens the modal that belongs to the event, then broadcasts the event in any case, including
// names not handled here and events whose modal is missing.
void UVornicNewPortalDesktopRoot::RoutePeopleEvent(const FString& Name, const FString& Payload)
{
	using namespace VornicNewPortalDesktopRootRouting;
	if (Name == TEXT("Messages.New") && ShareModal)
	{
		ShareModal->Open(FVornicNewPortalItemData(), EVornicNewPortalShareMode::NewMessage);
	}
	else if (Name == TEXT("Contacts.Add") && AddContactModal)
	{
		TArray<FString> GroupNames;
		for (const FVornicNewPortalGroup& Group : Groups)
		{
			GroupNames.Add(Group.Name);
		}
		AddContactModal->Open(GroupNames);
	}
	else if (Name == TEXT("Groups.New") && GroupModal)
	{
		GroupModal->OpenForAdd(UnblockedContactNames(Contacts));
	}
	else if (Name == TEXT("Groups.Edit") && GroupModal)
	{
		const TArray<FString> Unblocked = UnblockedContactNames(Contacts);
		TArray<FString> Members;
		// The payload is the group's key: of two groups of one name, the one whose row was pressed.
		const FVornicNewPortalGroup* Found = Groups.FindByPredicate([&Payload](const FVornicNewPortalGroup& Group)
		{
			return !Payload.IsEmpty() && Group.Key == Payload;
		});
		// A group without member names opens with nobody ticked: the first contacts standing in for
		// its count would be saved as its members by their keys, people the group never had.
		if (Found)
		{
			Members = Found->Members;
		}
		GroupModal->OpenForEdit(Payload, Members, Unblocked);
	}
	OnPeopleEvent.Broadcast(Name, Payload);
}

void UVornicNewPortalDesktopRoot::EnsureFavoritesLoaded()
{
	using namespace VornicNewPortalDesktopRootRouting;
	if (bFavoritesLoaded)
	{
		return;
	}
	// Set before reading, so a missing config or key counts as loaded with no favourites and is
	// not tried again.
	bFavoritesLoaded = true;
	FString Stored;
	if (GConfig && GConfig->GetString(PrefsSection, FavoritesKey, Stored, GGameUserSettingsIni))
	{
		TArray<FString> Pieces;
		// The last argument drops empty pieces, so "a,,b" yields two entries.
		Stored.ParseIntoArray(Pieces, TEXT(","), true);
		for (const FString& Piece : Pieces)
		{
			FavoriteGuids.Add(Piece);
		}
	}
}

void UVornicNewPortalDesktopRoot::SaveFavorites() const
{
	using namespace VornicNewPortalDesktopRootRouting;
	if (!GConfig)
	{
		return;
	}
	GConfig->SetString(PrefsSection, FavoritesKey, *FString::Join(FavoriteGuids.Array(), TEXT(",")), GGameUserSettingsIni);
	// SetString changes only the cached config; the flush writes it to disk at once, and false
	// keeps the file in the cache afterwards.
	GConfig->Flush(false, GGameUserSettingsIni);
}

void UVornicNewPortalDesktopRoot::ToggleFavorite(const FVornicNewPortalItemData& Item)
{
	if (Item.Guid.IsEmpty())
	{
		return;
	}
	// The stored list must be in memory before the change, because SaveFavorites writes the whole
	// set and would otherwise replace earlier favourites with this one.
	EnsureFavoritesLoaded();
	// Guids compare without regard to case: an entry of other case is the same favourite.
	bool bRemoved = false;
	// The walk goes on after a match so that several spellings of one guid are removed together;
	// one left behind would keep the item a favourite.
	for (auto It = FavoriteGuids.CreateIterator(); It; ++It)
	{
		if (VornicNewPortalSameGuid(*It, Item.Guid))
		{
			It.RemoveCurrent();
			bRemoved = true;
		}
	}
	if (!bRemoved)
	{
		FavoriteGuids.Add(Item.Guid);
	}
	SaveFavorites();
	RefreshGrid();
	if (DetailModal && DetailModal->GetVisibility() != ESlateVisibility::Collapsed)
	{
		// Item is const and still carries the flag from before the toggle, so the open modal is
		// given a copy with the new one: removed means false, added means true.
		FVornicNewPortalItemData Copy = Item;
		Copy.bIsFavorite = !bRemoved;
		DetailModal->UpdateFavorite(Copy);
	}
}
