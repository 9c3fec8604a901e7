// The desktop root's library: the item caches per tab, organisation and catalog, the list the grid
// shows (search, sort, grouping, favourites), the selection, the item actions and the versions.
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopRoot.h"

#include "Components/WidgetSwitcher.h"
#include "Engine/World.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLoc.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopAuthModal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopCollabLobby.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopDetailModal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopEditModelModal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopInspector.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopJoinCollabModal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopLoadingOverlay.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopModelGrid.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopShareModal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopToolbar.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopTopBar.h"
#include "TimerManager.h"

namespace VornicNewPortalDesktopRootLibrary
{
	bool LibraryContainsGuid(const TSet<FString>& Set, const FString& Guid)
	{
		for (const FString& Entry : Set)
		{
			if (VornicNewPortalSameGuid(Entry, Guid))
			{
				return true;
			}
		}
		return false;
	}

	// Texts compare case-insensitively; equal keys fall back to the guid so the order is defined.
	int32 LibraryCompareForSort(const FVornicNewPortalItemData& A, const FVornicNewPortalItemData& B, int32 SortOrder)
	{
		int32 Result = 0;
		switch (SortOrder)
		{
		case 1:
			Result = B.Name.Compare(A.Name, ESearchCase::IgnoreCase);
			break;
		case 2:
			Result = A.ModifiedTicks < B.ModifiedTicks ? -1 : A.ModifiedTicks > B.ModifiedTicks ? 1 : 0;
			break;
		case 3:
			Result = A.ModifiedTicks > B.ModifiedTicks ? -1 : A.ModifiedTicks < B.ModifiedTicks ? 1 : 0;
			break;
		case 4:
			Result = A.Author.Compare(B.Author, ESearchCase::IgnoreCase);
			break;
		case 5:
			Result = B.Author.Compare(A.Author, ESearchCase::IgnoreCase);
			break;
		default:
			Result = A.Name.Compare(B.Name, ESearchCase::IgnoreCase);
			break;
		}
		return Result != 0 ? Result : A.Guid.Compare(B.Guid, ESearchCase::IgnoreCase);
	}

	const FVornicNewPortalItemData* LibraryFindByGuid(const TArray<FVornicNewPortalItemData>& List, const FString& Guid)
	{
		for (const FVornicNewPortalItemData& Item : List)
		{
			if (VornicNewPortalSameGuid(Item.Guid, Guid))
			{
				return &Item;
			}
		}
		return nullptr;
	}

	const TArray<FVornicNewPortalItemData>* LibraryFindList(const TMap<FString, TArray<FVornicNewPortalItemData>>& Map, const FString& Key)
	{
		for (const TPair<FString, TArray<FVornicNewPortalItemData>>& Pair : Map)
		{
			if (VornicNewPortalSameGuid(Pair.Key, Key))
			{
				return &Pair.Value;
			}
		}
		return nullptr;
	}

	TArray<FVornicNewPortalItemData>& LibraryFindOrAddList(TMap<FString, TArray<FVornicNewPortalItemData>>& Map, const FString& Key)
	{
		for (TPair<FString, TArray<FVornicNewPortalItemData>>& Pair : Map)
		{
			if (VornicNewPortalSameGuid(Pair.Key, Key))
			{
				return Pair.Value;
			}
		}
		return Map.Add(Key);
	}
}

using namespace VornicNewPortalDesktopRootLibrary;

const TArray<FVornicNewPortalItemData>* UVornicNewPortalDesktopRoot::CurrentSourceList() const
{
	if (!CatalogStack.IsEmpty())
	{
		return LibraryFindList(CatalogItems, CatalogStack.Last().Guid);
	}
	if (!ActiveOrgTabId.IsEmpty())
	{
		return LibraryFindList(OrgTabItems, ActiveOrgTabId);
	}
	return TabItems.Find(ActiveTab);
}

void UVornicNewPortalDesktopRoot::SetTabItems(EVornicNewPortalTab Tab, const TArray<FVornicNewPortalItemData>& Items)
{
	TabItems.Add(Tab, Items);
	if (Tab == EVornicNewPortalTab::MyModels)
	{
		UpdateCollabPickerModels();
	}
	if (Tab == ActiveTab && Grid)
	{
		RefreshGrid();
	}
}

void UVornicNewPortalDesktopRoot::SetOrganizationTabs(const TArray<FVornicNewPortalOrgTab>& Tabs)
{
	OrgTabs = Tabs;
	if (TopBar)
	{
		TopBar->SetOrganizationTabs(OrgTabs);
	}
	if (!ActiveOrgTabId.IsEmpty()
		&& !OrgTabs.ContainsByPredicate([this](const FVornicNewPortalOrgTab& Tab) { return VornicNewPortalSameGuid(Tab.OrganizationGuid, ActiveOrgTabId); }))
	{
		ActiveOrgTabId.Reset();
		if (Grid)
		{
			RefreshGrid();
		}
	}
	RefreshTabsUI();
}

void UVornicNewPortalDesktopRoot::SetOrgTabItems(const FString& OrgTabId, const TArray<FVornicNewPortalItemData>& Items)
{
	LibraryFindOrAddList(OrgTabItems, OrgTabId) = Items;
	if (Grid && VornicNewPortalSameGuid(OrgTabId, ActiveOrgTabId) && !ActiveOrgTabId.IsEmpty())
	{
		RefreshGrid();
	}
}

void UVornicNewPortalDesktopRoot::SetCatalogItems(const FString& CatalogGuid, const TArray<FVornicNewPortalItemData>& Items)
{
	LibraryFindOrAddList(CatalogItems, CatalogGuid) = Items;
	UpdateCollabPickerModels();
	if (Grid && !CatalogStack.IsEmpty() && VornicNewPortalSameGuid(CatalogStack.Last().Guid, CatalogGuid))
	{
		RefreshGrid();
	}
}

void UVornicNewPortalDesktopRoot::ClearLibraryCaches()
{
	TabItems.Reset();
	OrgTabItems.Reset();
	CatalogItems.Reset();
	CatalogStack.Reset();
	ActiveOrgTabId.Reset();
	UpdateCollabPickerModels();
}

void UVornicNewPortalDesktopRoot::UpdateThumbnailForImage(const FString& ImageId, UTexture2D* Texture)
{
	if (!Texture || ImageId.IsEmpty())
	{
		return;
	}
	auto Update = [&ImageId, Texture](TArray<FVornicNewPortalItemData>& List)
	{
		for (FVornicNewPortalItemData& Item : List)
		{
			if (Item.ImageID.Equals(ImageId, ESearchCase::IgnoreCase))
			{
				Item.Thumbnail = Texture;
			}
		}
	};
	for (TPair<EVornicNewPortalTab, TArray<FVornicNewPortalItemData>>& Pair : TabItems)
	{
		Update(Pair.Value);
	}
	for (TPair<FString, TArray<FVornicNewPortalItemData>>& Pair : OrgTabItems)
	{
		Update(Pair.Value);
	}
	for (TPair<FString, TArray<FVornicNewPortalItemData>>& Pair : CatalogItems)
	{
		Update(Pair.Value);
	}
	if (Grid)
	{
		Grid->UpdateThumbnailForImage(ImageId, Texture);
	}
}

void UVornicNewPortalDesktopRoot::UpdateCollabPickerModels()
{
	TArray<FVornicNewPortalItemData> CatalogList;
	TArray<FVornicNewPortalItemData> ModelList;
	TSet<FString> SeenCatalogs;
	TSet<FString> SeenModels;
	auto TakeCatalogs = [&](const TArray<FVornicNewPortalItemData>& List)
	{
		for (const FVornicNewPortalItemData& Item : List)
		{
			if (Item.IsCatalog() && !SeenCatalogs.Contains(Item.Guid.ToLower()))
			{
				SeenCatalogs.Add(Item.Guid.ToLower());
				CatalogList.Add(Item);
			}
		}
	};
	auto TakeModels = [&](const TArray<FVornicNewPortalItemData>& List)
	{
		for (const FVornicNewPortalItemData& Item : List)
		{
			if (!Item.IsCatalog() && !Item.bIs360 && Item.SyncState != EVornicNewPortalSyncState::LocalOnly && !SeenModels.Contains(Item.Guid.ToLower()))
			{
				SeenModels.Add(Item.Guid.ToLower());
				ModelList.Add(Item);
			}
		}
	};
	if (const TArray<FVornicNewPortalItemData>* Mine = TabItems.Find(EVornicNewPortalTab::MyModels))
	{
		TakeCatalogs(*Mine);
	}
	for (const TPair<FString, TArray<FVornicNewPortalItemData>>& Pair : CatalogItems)
	{
		TakeCatalogs(Pair.Value);
	}
	for (const TPair<EVornicNewPortalTab, TArray<FVornicNewPortalItemData>>& Pair : TabItems)
	{
		TakeModels(Pair.Value);
	}
	for (const TPair<FString, TArray<FVornicNewPortalItemData>>& Pair : OrgTabItems)
	{
		TakeModels(Pair.Value);
	}
	for (const TPair<FString, TArray<FVornicNewPortalItemData>>& Pair : CatalogItems)
	{
		TakeModels(Pair.Value);
	}
	if (CollabLobby)
	{
		CollabLobby->SetPickerModels(ModelList);
	}
	if (EditModal)
	{
		EditModal->CatalogItems = CatalogList;
		EditModal->RebuildCatalogRows();
	}
}

void UVornicNewPortalDesktopRoot::RefreshGrid()
{
	if (!Grid || !Toolbar)
	{
		return;
	}
	const TArray<FVornicNewPortalItemData>* Source = CurrentSourceList();
	Toolbar->SetAddEnabled(!bCourseMode, !bCourseMode);
	OnLibraryContextRefreshed();

	TArray<FVornicNewPortalItemData> Working;
	if (Source)
	{
		if (SearchQuery.IsEmpty())
		{
			Working = *Source;
		}
		else
		{
			// Breadth first through the list and the loaded contents of the catalogs in it; a
			// catalog reached twice (or containing itself) is walked once.
			TArray<const TArray<FVornicNewPortalItemData>*> Queue;
			Queue.Add(Source);
			TSet<FString> Visited;
			for (int32 QueueIndex = 0; QueueIndex < Queue.Num(); ++QueueIndex)
			{
				for (const FVornicNewPortalItemData& Item : *Queue[QueueIndex])
				{
					const FString Key = Item.Guid.ToLower();
					if (Visited.Contains(Key))
					{
						continue;
					}
					Visited.Add(Key);
					const bool bMatch = Item.Name.Contains(SearchQuery, ESearchCase::IgnoreCase)
						|| Item.Tags.ContainsByPredicate([this](const FString& Tag) { return Tag.Contains(SearchQuery, ESearchCase::IgnoreCase); });
					if (bMatch)
					{
						Working.Add(Item);
					}
					if (Item.IsCatalog())
					{
						if (const TArray<FVornicNewPortalItemData>* Contents = LibraryFindList(CatalogItems, Item.Guid))
						{
							Queue.Add(Contents);
						}
					}
				}
			}
		}
	}

	EnsureFavoritesLoaded();
	if (!FavoriteGuids.IsEmpty())
	{
		for (FVornicNewPortalItemData& Item : Working)
		{
			Item.bIsFavorite = LibraryContainsGuid(FavoriteGuids, Item.Guid);
		}
	}
	const int32 Order = SortOrder;
	Working.StableSort([Order](const FVornicNewPortalItemData& A, const FVornicNewPortalItemData& B) { return LibraryCompareForSort(A, B, Order) < 0; });
	if (Grouping == 1 || Grouping == 2)
	{
		const bool bCatalogsFirst = Grouping == 1;
		Working.StableSort([bCatalogsFirst](const FVornicNewPortalItemData& A, const FVornicNewPortalItemData& B)
		{
			const bool bA = A.IsCatalog() == bCatalogsFirst;
			const bool bB = B.IsCatalog() == bCatalogsFirst;
			return bA && !bB;
		});
	}
	if (!FavoriteGuids.IsEmpty())
	{
		Working.StableSort([](const FVornicNewPortalItemData& A, const FVornicNewPortalItemData& B) { return A.bIsFavorite && !B.bIsFavorite; });
	}
	Grid->SortOrder = SortOrder;
	Grid->ApplySortIndicator();

	// Empty-state texts, by precedence.
	const bool bCompact = FVornicNewPortalStyle::IsCompactShell();
	FString Title;
	FString Body;
	if (!SearchQuery.IsEmpty())
	{
		Title = VornicNewPortalLoc(TEXT("NoMatchesFound"), TEXT("No matches found"));
		Body = VornicNewPortalLoc(TEXT("TryADifferentSearch"), TEXT("Try a different search."));
	}
	else if (!CatalogStack.IsEmpty())
	{
		Title = VornicNewPortalLoc(TEXT("ThisCatalogIsEmpty"), TEXT("This catalog is empty"));
		Body = VornicNewPortalLoc(TEXT("ItemsAddedToThisCatalogWillAppearHere"), TEXT("Items added to this catalog will appear here."));
	}
	else if (!ActiveOrgTabId.IsEmpty())
	{
		Title = VornicNewPortalLoc(TEXT("NothingHereYet"), TEXT("Nothing here yet"));
		Body = VornicNewPortalLoc(TEXT("ContentFromYourOrganizationWillAppearHere"), TEXT("Content from your organization will appear here."));
	}
	else if (bCourseMode)
	{
		Title = VornicNewPortalLoc(TEXT("NoCoursesYet"), TEXT("No courses yet"));
		Body = VornicNewPortalLoc(TEXT("YourOrganizationsCoursesWillAppearHere"), TEXT("Your organization's courses will appear here."));
	}
	else if (ActiveTab == EVornicNewPortalTab::MyModels && bSignedIn)
	{
		Title = VornicNewPortalLoc(TEXT("NoModelsYet"), TEXT("No models yet"));
		Body = bCompact ? VornicNewPortalLoc(TEXT("AddYourFirstModelWithThePlusButton"), TEXT("Add your first model with the + button."))
						: VornicNewPortalLoc(TEXT("AddYourFirstModelWithTheAddModelButton"), TEXT("Add your first model with the Add Model button."));
	}
	else if (ActiveTab == EVornicNewPortalTab::MyModels)
	{
		Title = VornicNewPortalLoc(TEXT("YourModelsLiveHere"), TEXT("Your models live here"));
		Body = bCompact ? VornicNewPortalLoc(TEXT("SignInToViewYourModelsOrAddOneWithThePlusButton"), TEXT("Sign in to view your models, or add one with the + button."))
						: VornicNewPortalLoc(TEXT("SignInToViewYourModelsOrAddOneWithTheAddModelButton"),
							TEXT("Sign in to view your models, or add one with the Add Model button."));
	}
	else if (ActiveTab == EVornicNewPortalTab::SharedWithMe)
	{
		Title = VornicNewPortalLoc(TEXT("NothingSharedYet"), TEXT("Nothing shared yet"));
		Body = bSignedIn ? VornicNewPortalLoc(TEXT("ModelsOthersShareWithYouWillAppearHere"), TEXT("Models others share with you will appear here."))
						 : VornicNewPortalLoc(TEXT("SignInToViewModelsSharedWithYou"), TEXT("Sign in to view models others have shared with you."));
	}
	else
	{
		Title = VornicNewPortalLoc(TEXT("NoVornicModelsYet"), TEXT("No Vornic models yet"));
		Body = VornicNewPortalLoc(TEXT("VornicModelsWillAppearHere"), TEXT("Vornic models will appear here."));
	}
	Grid->SetEmptyState(Title, Body);
	ShownItems = Working;
	Grid->SetItems(Working, false, TEXT("Upload to your library"));

	if (!CatalogStack.IsEmpty())
	{
		TArray<FString> Names;
		for (const FVornicNewPortalItemData& Catalog : CatalogStack)
		{
			Names.Add(Catalog.Name);
		}
		Toolbar->SetBreadcrumb(Names, LibraryRootTitle());
		RefreshBreadcrumbUI(Names);
	}
	else
	{
		Toolbar->SetBreadcrumb(TArray<FString>(), FString());
		RefreshBreadcrumbUI(TArray<FString>());
		Toolbar->SetTitle(LibraryRootTitle());
	}
	Toolbar->SetCountLabel(VornicNewPortalLocCount(TEXT("ItemsCount"), TEXT("{0} {0}|plural(one=item,other=items)"), Working.Num()));

	if (bHasSelection && Source)
	{
		if (const FVornicNewPortalItemData* Found = LibraryFindByGuid(*Source, SelectedItem.Guid))
		{
			SelectedItem = *Found;
			SelectedItem.bIsFavorite = LibraryContainsGuid(FavoriteGuids, SelectedItem.Guid);
			ApplySelectionToInspector(SelectedItem, true);
		}
		else
		{
			const FString Gone = SelectedItem.Guid;
			HandleItemRemoved(Gone);
			ClearItemSelection();
		}
	}
}

void UVornicNewPortalDesktopRoot::ApplySelectionToInspector(const FVornicNewPortalItemData& Item, bool bHas)
{
	const int32* Version = VersionSelections.Find(Item.Guid);
	if (Inspector)
	{
		if (bHas)
		{
			Inspector->Item = Item;
		}
		Inspector->bHasItem = bHas;
		Inspector->SetSelectedVersionIndex(bHas && Version ? *Version : 0);
		Inspector->ApplyItem();
	}
	if (InspectorRail)
	{
		if (bHas)
		{
			InspectorRail->Item = Item;
		}
		InspectorRail->bHasItem = bHas;
		InspectorRail->ApplyItem();
	}
}

void UVornicNewPortalDesktopRoot::HandleSelectionChanged(const FVornicNewPortalItemData& Item)
{
	SelectedItem = Item;
	bHasSelection = true;
	ApplySelectionToInspector(Item, true);
	OnItemSelected.Broadcast(Item);
}

void UVornicNewPortalDesktopRoot::HandleSelectionCleared()
{
	bHasSelection = false;
	ApplySelectionToInspector(SelectedItem, false);
}

void UVornicNewPortalDesktopRoot::ClearItemSelection()
{
	bHasSelection = false;
	SelectedItem = FVornicNewPortalItemData();
	if (Grid)
	{
		Grid->ClearSelection();
	}
	ApplySelectionToInspector(SelectedItem, false);
}

void UVornicNewPortalDesktopRoot::ShowItemDetails(const FVornicNewPortalItemData& Item)
{
	if (!DetailModal)
	{
		return;
	}
	DetailModal->Show(Item);
	const int32* Version = VersionSelections.Find(Item.Guid);
	DetailModal->SetSelectedVersion(Version ? *Version : 0);
	if (ResolveItemImage)
	{
		DetailModal->SetFullImage(ResolveItemImage(Item.ImageID));
	}
}

void UVornicNewPortalDesktopRoot::OpenSharedItem(const FVornicNewPortalItemData& Item)
{
	if (Item.IsCatalog())
	{
		HandleTabChanged(EVornicNewPortalTab::SharedWithMe);
		RefreshTabsUI();
		HandleItemAction(Item, EVornicNewPortalItemAction::Open);
		return;
	}
	ShowItemDetails(Item);
}

void UVornicNewPortalDesktopRoot::HandleItemAction(const FVornicNewPortalItemData& InItem, EVornicNewPortalItemAction Action)
{
	// A copy: the handlers below may replace the list the item came from.
	const FVornicNewPortalItemData Item = InItem;
	const bool bLaunch = Action == EVornicNewPortalItemAction::LaunchPrimary || Action == EVornicNewPortalItemAction::LaunchSecondary;
	if ((bLaunch || Action == EVornicNewPortalItemAction::Collaborate) && bCollabActive)
	{
		ShowInfo(VornicNewPortalLoc(TEXT("CollaborationInProgress"), TEXT("Collaboration in progress")),
			VornicNewPortalLoc(TEXT("LeaveTheActiveCollaborationSessionBeforeLaunchin"),
				TEXT("Leave the active collaboration session before launching a model or starting a new session.")),
			VornicNewPortalLoc(TEXT("OK"), TEXT("OK")), EVornicNewPortalConfirmTone::Primary, nullptr, TEXT("triangle-alert"));
		return;
	}
	// Changes to items the user does not own are dropped (the service checks again).
	if (!Item.bIsOwned
		&& (Action == EVornicNewPortalItemAction::Share || Action == EVornicNewPortalItemAction::Edit || Action == EVornicNewPortalItemAction::Upload
			|| Action == EVornicNewPortalItemAction::Save || Action == EVornicNewPortalItemAction::Delete))
	{
		return;
	}
	switch (Action)
	{
	case EVornicNewPortalItemAction::Open:
		if (Item.IsCatalog())
		{
			CatalogStack.Add(Item);
			ClearItemSelection();
			if (Toolbar)
			{
				Toolbar->ClearSearch();
			}
			SearchQuery.Reset();
			RefreshGrid();
		}
		else if (DetailModal)
		{
			ShowItemDetails(Item);
			OnItemSelected.Broadcast(Item);
		}
		return;
	case EVornicNewPortalItemAction::LaunchPrimary:
	case EVornicNewPortalItemAction::LaunchSecondary:
	{
		const FVornicNewPortalLaunchLanguages* ForItem = nullptr;
		for (const TPair<FString, FVornicNewPortalLaunchLanguages>& Pair : LaunchLanguagesByItem)
		{
			if (VornicNewPortalSameGuid(Pair.Key, Item.Guid))
			{
				ForItem = &Pair.Value;
				break;
			}
		}
		const FVornicNewPortalLaunchLanguages& Lists = ForItem ? *ForItem : DefaultLaunchLanguages;
		if (LaunchLangModal && (!Lists.WrittenLanguages.IsEmpty() || !Lists.VoiceLanguages.IsEmpty()))
		{
			LaunchLangModal->bSimulateDownloads = bPreviewData;
			LaunchLangModal->Open(Item, Action, Lists);
			return;
		}
		RaiseItemAction(Item, Action);
		return;
	}
	case EVornicNewPortalItemAction::Collaborate:
		if (!FVornicNewPortalStyle::CollaborationEnabled() || Item.bIsLessonContent)
		{
			return;
		}
		if (Item.SyncState == EVornicNewPortalSyncState::LocalOnly)
		{
			ShowInfo(VornicNewPortalLoc(TEXT("Failed"), TEXT("Failed")),
				VornicNewPortalLoc(TEXT("CollabNotSupportedModelError"), TEXT("Model Does Not Support Collaboration!")), FString(),
				EVornicNewPortalConfirmTone::Danger, nullptr, NAME_None);
			return;
		}
		if (!bSignedIn)
		{
			if (AuthModal)
			{
				AuthModal->Open();
			}
			return;
		}
		if (!FVornicNewPortalStyle::CollaborationReachable())
		{
			ShowInfo(VornicNewPortalLoc(TEXT("Failed"), TEXT("Failed")),
				VornicNewPortalLoc(TEXT("CollabServerUnreachable"),
					TEXT("Collaboration is not available: there is no connection to the collaboration server. Check your connection and try again.")),
				FString(), EVornicNewPortalConfirmTone::Danger, nullptr, NAME_None);
			return;
		}
		OnCollabEvent.Broadcast(TEXT("Collab.Open"), Item.Guid);
		return;
	case EVornicNewPortalItemAction::Share:
		if (!bSignedIn)
		{
			if (AuthModal)
			{
				AuthModal->Open();
			}
		}
		else if (ShareModal)
		{
			ShareModal->Open(Item, EVornicNewPortalShareMode::Share);
			OnShareOpened.Broadcast(Item);
			// The preview has no service that names the current recipients: there are none to wait for.
			if (bPreviewData)
			{
				ApplySharePreselection(Item.Guid, {}, {}, false);
			}
		}
		return;
	case EVornicNewPortalItemAction::Edit:
		if (Item.IsCatalog() && !FVornicNewPortalStyle::CatalogsEnabled())
		{
			return;
		}
		RaiseItemAction(Item, Action);
		return;
	case EVornicNewPortalItemAction::Upload:
		if (bPreviewData && LoadingOverlay)
		{
			StartPreviewUpload(Item);
		}
		OnItemAction.Broadcast(Item, Action);
		return;
	case EVornicNewPortalItemAction::Save:
		if (bPreviewData)
		{
			ShowSampleInvitation(Item);
		}
		OnItemAction.Broadcast(Item, Action);
		return;
	case EVornicNewPortalItemAction::Delete:
	{
		const FString Title = Item.IsCatalog() ? VornicNewPortalLoc(TEXT("DeleteCatalog"), TEXT("Delete catalog?"))
											   : VornicNewPortalLoc(TEXT("DeleteModel"), TEXT("Delete model?"));
		const FString Pattern = VornicNewPortalLoc(TEXT("PermanentlyRemoveFromLibrary"),
			TEXT("This will permanently remove \"{0}\" from your library. This action can't be undone."));
		const FString Body = Pattern.Replace(TEXT("{0}"), *Item.Name);
		TWeakObjectPtr<UVornicNewPortalDesktopRoot> WeakThis(this);
		ShowConfirmation(Title, Body, VornicNewPortalLoc(TEXT("Delete"), TEXT("Delete")), [WeakThis, Item]()
		{
			if (UVornicNewPortalDesktopRoot* Self = WeakThis.Get())
			{
				Self->RaiseItemAction(Item, EVornicNewPortalItemAction::Delete);
			}
		}, NAME_None, EVornicNewPortalConfirmTone::Danger, FString(), nullptr);
		return;
	}
	case EVornicNewPortalItemAction::ToggleFavorite:
		ToggleFavorite(Item);
		return;
	default:
		RaiseItemAction(Item, Action);
		return;
	}
}

void UVornicNewPortalDesktopRoot::RaiseItemAction(const FVornicNewPortalItemData& Item, EVornicNewPortalItemAction Action)
{
	// The preview has no services behind it: what only they can do is not silently dropped.
	if (bPreviewData && !OnItemAction.IsBound())
	{
		ShowPreviewOnly();
		return;
	}
	OnItemAction.Broadcast(Item, Action);
}

void UVornicNewPortalDesktopRoot::ShowPreviewOnly()
{
	ShowInfo(VornicNewPortalLoc(TEXT("PreviewOnlyTitle"), TEXT("Preview with demo data")),
		VornicNewPortalLoc(TEXT("PreviewOnlyMessage"),
			TEXT("This preview shows demo data and is not connected to your library, so it cannot open, start or change models.")),
		VornicNewPortalLoc(TEXT("OK"), TEXT("OK")), EVornicNewPortalConfirmTone::Primary, nullptr, TEXT("info"));
}

void UVornicNewPortalDesktopRoot::StartPreviewUpload(const FVornicNewPortalItemData& Item)
{
	ShowLoading(FString::Printf(TEXT("Uploading model \u00B7 %s"), *Item.Name), true);
	UWorld* World = GetWorld();
	if (!World)
	{
		return;
	}
	TSharedRef<float> Counter = MakeShared<float>(0.f);
	TWeakObjectPtr<UVornicNewPortalDesktopRoot> WeakThis(this);
	World->GetTimerManager().SetTimer(UploadPreviewTimer, [WeakThis, Counter]()
	{
		UVornicNewPortalDesktopRoot* Self = WeakThis.Get();
		if (!Self)
		{
			return;
		}
		*Counter += 0.03f;
		const float Fraction = *Counter / 3.6f;
		if (Fraction < 1.f)
		{
			Self->SetLoadingProgress(Fraction);
			return;
		}
		Self->HideLoading();
		Self->ShowInfo(VornicNewPortalLoc(TEXT("UploadComplete"), TEXT("Upload complete")),
			VornicNewPortalLoc(TEXT("TheModelWasUploadedSuccessfully"), TEXT("The model was uploaded successfully.")), FString(),
			EVornicNewPortalConfirmTone::Success, nullptr, NAME_None);
	}, 0.03f, true);
}

void UVornicNewPortalDesktopRoot::ShowSampleInvitation(const FVornicNewPortalItemData& Item)
{
	TWeakObjectPtr<UVornicNewPortalDesktopRoot> WeakThis(this);
	const FString Guid = Item.Guid;
	const FString Name = Item.Name;
	ShowConfirmation(VornicNewPortalLoc(TEXT("CollaborationInvite"), TEXT("Collaboration invite")),
		FString::Printf(TEXT("Maya invited you to collaborate on \"%s\"."), *Name), TEXT("Accept"), [WeakThis, Guid, Name]()
		{
			UVornicNewPortalDesktopRoot* Self = WeakThis.Get();
			if (!Self)
			{
				return;
			}
			if (!Self->bSignedIn && Self->JoinCollabModal)
			{
				Self->JoinCollabModal->Open(Name);
				return;
			}
			Self->OnCollabEvent.Broadcast(TEXT("Collab.InviteAccepted"), Guid);
		},
		TEXT("users-round"), EVornicNewPortalConfirmTone::Primary, TEXT("Decline"), nullptr);
}

void UVornicNewPortalDesktopRoot::HandleVersionSelected(const FVornicNewPortalItemData& Item, int32 Index)
{
	VersionSelections.Add(Item.Guid, Index);
	if (bHasSelection && VornicNewPortalSameGuid(SelectedItem.Guid, Item.Guid) && Inspector)
	{
		Inspector->SetSelectedVersionIndex(Index);
	}
	if (DetailModal)
	{
		DetailModal->SetSelectedVersion(Index);
	}
	OnVersionSelected.Broadcast(Item, Index);
}

void UVornicNewPortalDesktopRoot::SetItemVersionSelection(const FString& Guid, int32 Index)
{
	if (Guid.IsEmpty())
	{
		return;
	}
	if (Index > 0)
	{
		VersionSelections.Add(Guid, Index);
	}
	else
	{
		VersionSelections.Remove(Guid);
	}
	if (bHasSelection && VornicNewPortalSameGuid(SelectedItem.Guid, Guid) && Inspector)
	{
		Inspector->SetSelectedVersionIndex(Index);
	}
	if (DetailModal && DetailModal->IsShowingItem(Guid))
	{
		DetailModal->SetSelectedVersion(Index);
	}
}

void UVornicNewPortalDesktopRoot::HandleItemRemoved(const FString& Guid)
{
	if (Guid.IsEmpty())
	{
		return;
	}
	if (DetailModal && DetailModal->IsShowingItem(Guid))
	{
		DetailModal->Close();
	}
	VersionSelections.Remove(Guid);
	if (VornicNewPortalSameGuid(SelectedItem.Guid, Guid))
	{
		ClearItemSelection();
	}
	bool bOnScreenChanged = false;
	for (TPair<FString, TArray<FVornicNewPortalItemData>>& Pair : CatalogItems)
	{
		const int32 Removed = Pair.Value.RemoveAll([&Guid](const FVornicNewPortalItemData& Item) { return VornicNewPortalSameGuid(Item.Guid, Guid); });
		if (Removed > 0 && !CatalogStack.IsEmpty() && VornicNewPortalSameGuid(Pair.Key, CatalogStack.Last().Guid))
		{
			bOnScreenChanged = true;
		}
	}
	if (bOnScreenChanged && Grid)
	{
		RefreshGrid();
	}
}

void UVornicNewPortalDesktopRoot::OpenEditModal(const FVornicNewPortalItemData& Item, const TArray<FString>& ItemCatalogGuids, bool bShowInMain,
	const TArray<FString>& ExcludedCatalogGuids)
{
	if (!EditModal)
	{
		return;
	}
	EditModal->Item = Item;
	EditModal->Mode = Item.IsCatalog() ? EVornicNewPortalEditModalMode::EditCatalog : EVornicNewPortalEditModalMode::EditModel;
	EditModal->OpenInternal();
	EditModal->SelectedCatalogGuids = ItemCatalogGuids;
	EditModal->bShowInMain = bShowInMain;
	EditModal->ExcludedCatalogGuids = ExcludedCatalogGuids;
	EditModal->RebuildCatalogRows();
}

void UVornicNewPortalDesktopRoot::OpenAddModelModal(const FVornicNewPortalItemData& Item, UTexture2D* Preview)
{
	if (!EditModal)
	{
		return;
	}
	EditModal->Item = Item;
	EditModal->Mode = EVornicNewPortalEditModalMode::AddModel;
	EditModal->bShowInMain = true;
	EditModal->OpenInternal();
	EditModal->SetPreviewImage(Preview);
}

void UVornicNewPortalDesktopRoot::SetEditModalPreview(UTexture2D* Texture)
{
	if (EditModal)
	{
		EditModal->SetPreviewImage(Texture);
	}
}

void UVornicNewPortalDesktopRoot::SetEditModalDefaultThumbnails(UTexture2D* ModelThumbnail, UTexture2D* CatalogThumbnail)
{
	if (EditModal)
	{
		EditModal->DefaultModelThumbTex = ModelThumbnail;
		EditModal->DefaultCatalogThumbTex = CatalogThumbnail;
		EditModal->SetPreviewImage(EditModal->PreviewTexture);
	}
}

bool UVornicNewPortalDesktopRoot::ShowOwnedTab()
{
	if (bCourseMode)
	{
		return false;
	}
	if (ActiveTab != EVornicNewPortalTab::MyModels || !ActiveOrgTabId.IsEmpty())
	{
		HandleTabChanged(EVornicNewPortalTab::MyModels);
		RefreshTabsUI();
	}
	return true;
}

void UVornicNewPortalDesktopRoot::RequestAddModel()
{
	if (ShowOwnedTab())
	{
		OnAddModelRequested.Broadcast();
	}
}

void UVornicNewPortalDesktopRoot::RequestNewCatalog()
{
	if (!ShowOwnedTab())
	{
		return;
	}
	if (EditModal)
	{
		EditModal->Item = FVornicNewPortalItemData();
		EditModal->Mode = EVornicNewPortalEditModalMode::AddCatalog;
		EditModal->bShowInMain = true;
		EditModal->OpenInternal();
	}
	OnNewCatalogRequested.Broadcast();
}

void UVornicNewPortalDesktopRoot::SelectDefaultTab()
{
	if (!ActiveOrgTabId.IsEmpty() || !CatalogStack.IsEmpty() || bTabChosenByUser)
	{
		return;
	}
	TArray<EVornicNewPortalTab> Candidates = {EVornicNewPortalTab::MyModels, EVornicNewPortalTab::SharedWithMe};
	if (FVornicNewPortalStyle::VornicModelsEnabled())
	{
		Candidates.Add(EVornicNewPortalTab::VornicModels);
	}
	for (const EVornicNewPortalTab Tab : Candidates)
	{
		const TArray<FVornicNewPortalItemData>* Items = TabItems.Find(Tab);
		if (Items && !Items->IsEmpty())
		{
			if (Tab != ActiveTab)
			{
				ActiveTab = Tab;
				RefreshTabsUI();
				RefreshGrid();
			}
			return;
		}
	}
}

void UVornicNewPortalDesktopRoot::ResetTabSelection()
{
	bTabChosenByUser = false;
	CatalogStack.Reset();
}

bool UVornicNewPortalDesktopRoot::SelectItemByGuid(const FString& Guid)
{
	if (Guid.IsEmpty() || !Grid)
	{
		return false;
	}
	const TArray<FVornicNewPortalItemData>* Source = CurrentSourceList();
	const FVornicNewPortalItemData* Found = Source ? LibraryFindByGuid(*Source, Guid) : nullptr;
	if (!Found)
	{
		return false;
	}
	const FVornicNewPortalItemData Item = *Found;
	Grid->SelectItem(Guid);
	HandleSelectionChanged(Item);
	return true;
}

bool UVornicNewPortalDesktopRoot::EnsureTourSelection()
{
	if (!bHasSelection)
	{
		const TArray<FVornicNewPortalItemData>* Source = CurrentSourceList();
		if (Source && !Source->IsEmpty())
		{
			const FVornicNewPortalItemData* Pick = Source->FindByPredicate([](const FVornicNewPortalItemData& Item) { return !Item.IsCatalog(); });
			SelectItemByGuid((Pick ? *Pick : (*Source)[0]).Guid);
		}
	}
	if (bHasSelection && bInspectorCollapsed)
	{
		bInspectorCollapsed = false;
		ApplyInspectorSwitch();
	}
	return bHasSelection;
}

void UVornicNewPortalDesktopRoot::ApplySharePreselection(const FString& Guid, const TArray<FString>& PeopleIds, const TArray<FString>& GroupIds, bool bFlag)
{
	if (ShareModal)
	{
		ShareModal->SetPreselected(Guid, PeopleIds, GroupIds, bFlag);
	}
}

void UVornicNewPortalDesktopRoot::SetSelectedItemSharedWith(const FString& Guid, const TArray<FString>& Names, const TArray<FString>& Guids,
	const TArray<bool>& IsGroup)
{
	if (bHasSelection && VornicNewPortalSameGuid(SelectedItem.Guid, Guid))
	{
		SelectedItem.SharedWith = Names;
		SelectedItem.SharedWithGuids = Guids;
		SelectedItem.SharedWithIsGroup = IsGroup;
		ApplySelectionToInspector(SelectedItem, true);
	}
	if (DetailModal && DetailModal->IsShowingItem(Guid))
	{
		DetailModal->SetSharedWith(Names, Guids, IsGroup);
	}
}
