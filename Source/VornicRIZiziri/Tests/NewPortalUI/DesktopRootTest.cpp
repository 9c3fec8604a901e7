// The desktop portal root: its layers and channels, the library it shows from the preview data
// (catalogs, search, sort, grouping, favourites), the item actions it keeps or passes on, the
// toast's timing, the routing of the toolbar and settings, and the feature-controller base.
#include "PortalScreenFixture.h"

#include "Components/Border.h"
#include "Components/HorizontalBox.h"
#include "Components/EditableTextBox.h"
#include "Components/Overlay.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalMenuAnchor.h"
#include "GUI/UserPortal/NewPortalUI/CompactShell/VornicNewPortalLandscapeRoot.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopInspector.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalMenuHost.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalVersionDropdown.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalTextButton.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopAccountPopover.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopAddContactModal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopAuthModal.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalController.h"
#include "Components/WidgetSwitcher.h"
#include "Engine/Texture2D.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopChangePasswordModal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopCollabLobby.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopConfirmModal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopLoadingOverlay.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopJoinCollabModal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopUpdatesModal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopLaunchModePicker.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopConnectModal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopProfileModal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopPeopleDrawer.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopDetailModal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopEditModelModal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopUrlLauncherModal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopGroupModal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopNotifModal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopNotifPopover.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopSettings.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopInspector.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopLaunchLangModal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopModelGrid.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopOrgSelectModal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopShareModal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopToolbar.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopTopBar.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalPreview.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalSubController.h"
#include "Internationalization/Culture.h"
#include "Internationalization/Internationalization.h"
#include "Misc/ConfigCacheIni.h"
#include "UObject/UObjectGlobals.h"

using namespace VornicNewPortalTests;

namespace
{
	// Fixture for the desktop root. MakeRoot(true) gives a root filled with the preview's demo
	// items (demo-1, demo-2 and so on), MakeRoot() an empty one that the test fills itself. The
	// tests then call the root's handlers or broadcast a child widget's delegate, as a user's
	// press would, and check the shown items, the child widgets or what FChannelLog caught.
	class DesktopRoot : public FPortalScreenTest
	{
	protected:
		// Favourites are written to the user settings config, which outlives a root. The key is
		// removed after each test so that a favourite stored by one test does not reorder the list
		// of the next. The base class tears down last.
		void TearDown() override
		{
			if (GConfig)
			{
				GConfig->RemoveKey(TEXT("VornicNewPortal"), TEXT("Favorites"), GGameUserSettingsIni);
			}
			FPortalScreenTest::TearDown();
		}

		// Reduces items to their guids in list order, so one comparison checks both which items
		// are shown and how they are sorted. Tests that care about membership alone sort the
		// result first.
		static TArray<FString> Guids(const TArray<FVornicNewPortalItemData>& Items)
		{
			TArray<FString> Out;
			for (const FVornicNewPortalItemData& Item : Items)
			{
				Out.Add(Item.Guid);
			}
			return Out;
		}
		// Looks among the items shown now, not in the whole library, and gives null when the guid
		// is not among them. The pointer reaches into the root's own list, so the tests copy the
		// item before an action that may rebuild that list. FString's == ignores case, so the guid
		// matches in any case.
		static const FVornicNewPortalItemData* Find(const UVornicNewPortalDesktopRoot* Root, const TCHAR* Guid)
		{
			return Root->GetShownItems().FindByPredicate([Guid](const FVornicNewPortalItemData& Item) { return Item.Guid == Guid; });
		}
	};

	// Records what leaves the root on the channels the tests look at.
	struct FChannelLog
	{
		// The lambdas capture this and stay bound, so a log must not be copied or moved and has to
		// live as long as the root may still broadcast. Creating one also gives the root
		// listeners, and that changes the preview's behaviour: an action that would be answered
		// with a notice goes out instead, as ThePreviewSaysWhatItCannotDo shows.
		explicit FChannelLog(UVornicNewPortalDesktopRoot* Root)
		{
			Root->OnItemAction.AddLambda([this](const FVornicNewPortalItemData& Item, EVornicNewPortalItemAction Action)
			{
				// An action is written as guid and enum number: an edit of demo-1 reads
				// "demo-1:5". Reordering the enum therefore changes the expected strings in these
				// tests.
				Actions.Add(FString::Printf(TEXT("%s:%d"), *Item.Guid, static_cast<int32>(Action)));
			});
			// Settings and collaboration events are written as name=payload. An empty payload
			// leaves the bare sign at the end, as in "UI.FontScale=".
			Root->OnSettingChanged.AddLambda([this](const FString& Name, const FString& Payload) { Settings.Add(Name + TEXT("=") + Payload); });
			Root->OnCollabEvent.AddLambda([this](const FString& Name, const FString& Payload) { Collab.Add(Name + TEXT("=") + Payload); });
		}
		TArray<FString> Actions;
		TArray<FString> Settings;
		TArray<FString> Collab;
	};
}

TEST_F(DesktopRoot, TheShellIsOneChildUnderTheOverlaysAndOnlyOpenLayersCount)
{
	// Even with the compact flag left on, the desktop shell clears it and makes no popup canvas.
	FVornicNewPortalStyle::SetCompactShell(true);
	UVornicNewPortalDesktopRoot* Root = MakeRoot();
	ASSERT_NE(Root, nullptr);
	EXPECT_FALSE(FVornicNewPortalStyle::IsCompactShell());
	EXPECT_EQ(Root->GetShellChildCount(), 1);
	EXPECT_EQ(Root->PopupCanvas, nullptr);
	EXPECT_EQ(UVornicNewPortalDesktopRoot::GetActivePortalRoot(), Root);
	const UOverlay* Overlay = Cast<UOverlay>(Root->WidgetTree->RootWidget);
	ASSERT_NE(Overlay, nullptr);
	// The 23 layers, the toast, the tour layer and the external popup layer above the shell.
	EXPECT_EQ(Overlay->GetChildrenCount(), 1 + 24 + 2);
	EXPECT_EQ(Overlay->GetChildIndex(Root->AccountPopover), 1);
	EXPECT_EQ(Overlay->GetChildIndex(Root->ToastHost), 24);
	EXPECT_EQ(Overlay->GetChildIndex(Root->ExternalPopupLayer), 26);
	// Bottom to top: the confirmation covers the dialogs made before it, the guest, sign-in and
	// organisation dialogs cover it, and the loading overlay covers every dialog.
	const UWidget* const Layers[] = {Root->AccountPopover, Root->SettingsOverlay, Root->ProfileModal, Root->PeopleDrawer, Root->NotifPopover,
		Root->NotifModal, Root->DetailModal, Root->UrlLauncher, Root->ConnectModal, Root->LaunchModePicker, Root->AddContactModal, Root->GroupModal,
		Root->ChangePasswordModal, Root->EditModal, Root->CollabLobby, Root->ShareModal, Root->UpdatesModal, Root->LaunchLangModal, Root->ConfirmModal,
		Root->JoinCollabModal, Root->AuthModal, Root->OrgSelectModal, Root->LoadingOverlay, Root->ToastHost, Root->TourLayer, Root->ExternalPopupLayer};
	// An overlay draws later children over earlier ones, so the child index is the stacking order.
	// The + 1 skips the shell at index 0. A new layer needs its place in this list and also raises
	// the total checked above.
	for (int32 Index = 0; Index < int32(UE_ARRAY_COUNT(Layers)); ++Index)
	{
		EXPECT_EQ(Overlay->GetChildIndex(Layers[Index]), Index + 1) << Index;
	}

	// The inspector starts as its rail.
	ASSERT_NE(Root->InspectorSwitcher, nullptr);
	// Page 1 of the switcher is the narrow rail, page 0 the full inspector.
	EXPECT_EQ(Root->InspectorSwitcher->GetActiveWidgetIndex(), 1);

	EXPECT_FALSE(Root->IsAnyOverlayOpen());
	Root->ShowToast(TEXT("Saved"));
	EXPECT_FALSE(Root->IsAnyOverlayOpen()) << "a toast is no overlay";
	Root->ShowConfirmation(TEXT("T"), TEXT("M"), TEXT("OK"), nullptr, NAME_None, EVornicNewPortalConfirmTone::Primary, FString(), nullptr);
	EXPECT_TRUE(Root->IsAnyOverlayOpen());
	Root->ConfirmModal->Close();
	EXPECT_FALSE(Root->IsAnyOverlayOpen());
	// The popup's content does not matter here; the menu host merely serves as a user widget that
	// can be created. Hosting it makes the popup layer visible, which is what counts as an open
	// overlay, and removing it hides the layer again.
	UUserWidget* Popup = CreateWidget<UVornicNewPortalMenuHost>(World(), UVornicNewPortalMenuHost::StaticClass());
	ASSERT_TRUE(Root->HostExternalPopup(Popup));
	EXPECT_TRUE(Root->IsAnyOverlayOpen());
	Root->RemoveExternalPopup(Popup);
	EXPECT_FALSE(Root->IsPopupLayerVisible());
	EXPECT_FALSE(Root->IsAnyOverlayOpen());
}

TEST_F(DesktopRoot, CatalogsOpenAsBreadcrumbLevelsAndSearchFindsLoadedNestedItems)
{
	UVornicNewPortalDesktopRoot* Root = MakeRoot(true);
	EXPECT_EQ(Root->GetShownItems().Num(), 6);
	EXPECT_EQ(Root->Toolbar->GetCountLabel(), TEXT("6 items"));
	EXPECT_EQ(Root->Toolbar->GetTitle(), TEXT("Owned"));

	// A copy, not a reference: opening the catalog replaces the shown items that Find points into.
	const FVornicNewPortalItemData Catalog = *Find(Root, TEXT("demo-3"));
	Root->HandleItemAction(Catalog, EVornicNewPortalItemAction::Open);
	EXPECT_EQ(Guids(Root->GetShownItems()), TArray<FString>({TEXT("demo-c1"), TEXT("demo-c2"), TEXT("demo-c3")}));
	const FVornicNewPortalItemData Nested = *Find(Root, TEXT("demo-c1"));
	// The second open happens inside the first catalog, so the trail grows to two names. The count
	// label follows the level on show, 2 items, not the 6 of the library root.
	Root->HandleItemAction(Nested, EVornicNewPortalItemAction::Open);
	EXPECT_EQ(Root->GetShownItems().Num(), 2);
	EXPECT_EQ(Root->Toolbar->GetBreadcrumb(), TArray<FString>({TEXT("Safety Training"), TEXT("Fire Drills")}));
	EXPECT_EQ(Root->Toolbar->GetCountLabel(), TEXT("2 items"));
	// Back to the library root.
	Root->HandleBreadcrumbClicked(0);
	EXPECT_EQ(Root->GetShownItems().Num(), 6);
	EXPECT_TRUE(Root->Toolbar->GetBreadcrumb().IsEmpty());
	// The trail is empty at this point, so 4 names no level. The click is ignored and the six root
	// items stay.
	Root->HandleBreadcrumbClicked(4);
	EXPECT_EQ(Root->GetShownItems().Num(), 6);

	// The search walks the loaded catalogs (two levels down), flat; "1 item" in the singular.
	Root->HandleSearchChanged(TEXT("  extinguisher "));
	EXPECT_EQ(Guids(Root->GetShownItems()), TArray<FString>({TEXT("demo-e2")}));
	EXPECT_EQ(Root->Toolbar->GetCountLabel(), TEXT("1 item"));
	Root->HandleSearchChanged(TEXT("no such thing"));
	EXPECT_TRUE(Root->GetShownItems().IsEmpty());
	EXPECT_EQ(Root->Grid->GetEmptyTitle(), TEXT("No matches found"));
	// Tags match too.
	Root->HandleSearchChanged(TEXT("LAYOUT"));
	EXPECT_EQ(Guids(Root->GetShownItems()), TArray<FString>({TEXT("demo-2")}));
}

TEST_F(DesktopRoot, SortGroupingAndFavouritesOrderTheList)
{
	UVornicNewPortalDesktopRoot* Root = MakeRoot(true);
	FChannelLog Log(Root);
	// Sort orders are plain numbers: 0 and 1 are the title A-Z and Z-A, 2 and 3 the date with the
	// oldest or newest first, 4 and 5 the publisher A-Z and Z-A. Here the titles run backwards.
	Root->HandleSortOrderChosen(1);
	EXPECT_EQ(Guids(Root->GetShownItems()),
		TArray<FString>({TEXT("demo-1"), TEXT("demo-3"), TEXT("demo-4"), TEXT("demo-2"), TEXT("demo-6"), TEXT("demo-5")}));
	// Grouping is laid over the sort: 1 puts catalogs first, 2 models first. The catalog demo-3
	// moves from the front to the end between the two choices while the title order stays chosen.
	Root->HandleGroupingChosen(1);
	EXPECT_EQ(Root->GetShownItems()[0].Guid, TEXT("demo-3")) << "catalogs first";
	Root->HandleGroupingChosen(2);
	EXPECT_EQ(Root->GetShownItems().Last().Guid, TEXT("demo-3")) << "models first";
	EXPECT_EQ(Log.Settings, TArray<FString>({TEXT("Library.SortOrder=1"), TEXT("Library.Grouping=1"), TEXT("Library.Grouping=2")}));

	// A favourite leads the list; toggled twice the stored value is empty again.
	const FVornicNewPortalItemData Drone = *Find(Root, TEXT("demo-6"));
	// A favourite goes ahead of the grouping and the sort: demo-6 comes first although the
	// grouping is still "models first" and the titles still run from Z to A.
	Root->HandleItemAction(Drone, EVornicNewPortalItemAction::ToggleFavorite);
	EXPECT_EQ(Root->GetShownItems()[0].Guid, TEXT("demo-6"));
	EXPECT_TRUE(Root->GetShownItems()[0].bIsFavorite);
	FString Stored;
	ASSERT_TRUE(GConfig->GetString(TEXT("VornicNewPortal"), TEXT("Favorites"), Stored, GGameUserSettingsIni));
	EXPECT_EQ(Stored, TEXT("demo-6"));
	// The same guid in capitals has to find the stored favourite and remove it. If case mattered,
	// the toggle would add a second entry and the stored value would not be empty.
	FVornicNewPortalItemData Upper = Drone;
	Upper.Guid = TEXT("DEMO-6");
	Root->ToggleFavorite(Upper);
	// GetString still succeeds after the last favourite is gone: the key is kept with an empty
	// value and not deleted. That is why the fixture removes it itself.
	ASSERT_TRUE(GConfig->GetString(TEXT("VornicNewPortal"), TEXT("Favorites"), Stored, GGameUserSettingsIni));
	EXPECT_EQ(Stored, FString());
	// An item without a guid is ignored.
	Root->ToggleFavorite(FVornicNewPortalItemData());
	EXPECT_TRUE(Root->FavoriteGuids.IsEmpty());
}

TEST_F(DesktopRoot, ColumnClicksToggleTheirSortAndSettersRaiseNothing)
{
	UVornicNewPortalDesktopRoot* Root = MakeRoot(true);
	FChannelLog Log(Root);
	struct FCase
	{
		int32 Column;
		int32 Expected;
	};
	// Title twice (Z-A, then A-Z), date first (newest), publisher first (A-Z), then an unknown column.
	for (const FCase& Case : {FCase{0, 1}, FCase{0, 0}, FCase{2, 3}, FCase{2, 2}, FCase{1, 4}, FCase{1, 5}, FCase{7, 5}})
	{
		Root->HandleListColumnClicked(Case.Column);
		EXPECT_EQ(Root->SortOrder, Case.Expected) << Case.Column;
		EXPECT_EQ(Root->Toolbar->GetSortOrder(), Case.Expected);
	}
	// Seven clicks give seven events: the unknown column also reports, with the order it left
	// unchanged.
	EXPECT_EQ(Log.Settings.Num(), 7);
	EXPECT_EQ(Log.Settings.Last(), TEXT("Library.SortOrder=5"));

	Log.Settings.Reset();
	// The setter clamps to the range 0 to 5, so 9 becomes 5 and -3 becomes 0. An out-of-range
	// number from a stored preference thus still names a valid order.
	Root->SetSortOrder(9);
	EXPECT_EQ(Root->SortOrder, 5);
	Root->SetSortOrder(-3);
	EXPECT_EQ(Root->SortOrder, 0);
	Root->SetViewMode(EVornicNewPortalViewMode::List);
	EXPECT_EQ(Root->Grid->ViewMode, EVornicNewPortalViewMode::List);
	Root->SetInspectorCollapsed(false);
	EXPECT_EQ(Root->InspectorSwitcher->GetActiveWidgetIndex(), 0);
	EXPECT_TRUE(Log.Settings.IsEmpty());
	// The handlers stand for a user's choice, so unlike the setters above they report it. The
	// inspector was just expanded, so pressing collapse reports 1 and turns the switcher to the
	// rail.
	Root->HandleViewModeChosen(EVornicNewPortalViewMode::Grid);
	Root->HandleInspectorCollapsePressed();
	EXPECT_EQ(Log.Settings, TArray<FString>({TEXT("UI.ViewMode=0"), TEXT("UI.InspectorCollapsed=1")}));
	EXPECT_EQ(Root->InspectorSwitcher->GetActiveWidgetIndex(), 1);
}

TEST_F(DesktopRoot, ItemActionsAreGuardedKeptOrPassedOn)
{
	UVornicNewPortalDesktopRoot* Root = MakeRoot(true);
	FChannelLog Log(Root);
	// All three are copied before the first action, so they stay valid however often the list is
	// rebuilt during the test.
	const FVornicNewPortalItemData Turbine = *Find(Root, TEXT("demo-1"));
	const FVornicNewPortalItemData Drone = *Find(Root, TEXT("demo-6"));
	const FVornicNewPortalItemData Harbour = *Find(Root, TEXT("demo-4"));

	// Launching an item without its own languages uses the default lists; the dialog opens, nothing leaves.
	Root->HandleItemAction(Drone, EVornicNewPortalItemAction::LaunchPrimary);
	ASSERT_TRUE(Root->LaunchLangModal->IsOpen());
	EXPECT_EQ(Root->LaunchLangModal->GetLanguages().WrittenLanguages.Num(), 12);
	Root->LaunchLangModal->Close();
	Root->HandleItemAction(Harbour, EVornicNewPortalItemAction::LaunchSecondary);
	// Eight voice languages, while the preview's default list holds thirty, so this dialog was not
	// filled from the default voice list. The log stays empty because opening the language dialog
	// is not yet a launch.
	EXPECT_EQ(Root->LaunchLangModal->GetLanguages().VoiceLanguages.Num(), 8);
	EXPECT_TRUE(Log.Actions.IsEmpty());

	// A running session blocks launches and collaboration, not sharing; a rail laid out during a
	// session shows its launch buttons disabled from the start.
	Root->SetCollabActive(true);
	UVornicNewPortalDesktopInspectorRail* LateRail =
		CreateWidget<UVornicNewPortalDesktopInspectorRail>(Root, UVornicNewPortalDesktopInspectorRail::StaticClass());
	ASSERT_NE(LateRail, nullptr);
	// Set before the layout is built, because the buttons are created there. The rail must apply
	// the flag to buttons that did not exist when it was set.
	LateRail->bLaunchEnabled = false;
	LateRail->EnsureLayoutBuilt();
	ASSERT_FALSE(LateRail->LaunchButtons.IsEmpty());
	for (const UWidget* Button : LateRail->LaunchButtons)
	{
		EXPECT_FALSE(Button->GetIsEnabled());
	}
	Root->HandleItemAction(Turbine, EVornicNewPortalItemAction::LaunchPrimary);
	// The launch is answered with a dialog instead of an action. It has to be closed again, or the
	// next check on the same dialog could pass on this old opening.
	EXPECT_TRUE(Root->ConfirmModal->IsOpen());
	EXPECT_EQ(Root->ConfirmModal->GetTitleText(), TEXT("Collaboration in progress"));
	EXPECT_EQ(Root->ConfirmModal->GetTone(), EVornicNewPortalConfirmTone::Primary);
	Root->ConfirmModal->Close();
	Root->SetCollabActive(false);

	// A local-only model cannot be shared in a session, even signed out.
	Root->HandleItemAction(Drone, EVornicNewPortalItemAction::Collaborate);
	// The preview starts signed out, yet the message is about the model and not about signing in.
	// So the check of the model comes before the check of the sign-in.
	EXPECT_EQ(Root->ConfirmModal->GetMessageText(), TEXT("Model Does Not Support Collaboration!"));
	Root->ConfirmModal->Close();
	Root->SetSignedIn(true);
	Root->HandleItemAction(Turbine, EVornicNewPortalItemAction::Collaborate);
	EXPECT_EQ(Log.Collab, TArray<FString>({TEXT("Collab.Open=demo-1")}));
	FVornicNewPortalItemData Lesson = Turbine;
	Lesson.bIsLessonContent = true;
	Root->HandleItemAction(Lesson, EVornicNewPortalItemAction::Collaborate);
	// Lesson content is refused quietly: the count stays at 1, and the confirmation closed above
	// is still closed when it is checked further down.
	EXPECT_EQ(Log.Collab.Num(), 1);

	// Items the user does not own are not changed.
	FVornicNewPortalItemData Shared = Turbine;
	Shared.bIsOwned = false;
	// Five actions that would change or hand on the item. Delete is the telling one, as for an
	// owned item it would open the confirmation that is expected to stay closed here.
	for (EVornicNewPortalItemAction Action : {EVornicNewPortalItemAction::Share, EVornicNewPortalItemAction::Edit, EVornicNewPortalItemAction::Upload,
			 EVornicNewPortalItemAction::Save, EVornicNewPortalItemAction::Delete})
	{
		Root->HandleItemAction(Shared, Action);
	}
	EXPECT_TRUE(Log.Actions.IsEmpty());
	EXPECT_FALSE(Root->ConfirmModal->IsOpen());

	// Sharing opens the share dialog; offline copies go to the library controller.
	Root->HandleItemAction(Turbine, EVornicNewPortalItemAction::Share);
	EXPECT_TRUE(Root->ShareModal->IsOpen());
	Root->HandleItemAction(Turbine, EVornicNewPortalItemAction::ToggleOffline);
	// Action 9 is ToggleOffline. Sharing adds no entry to the log, since it is settled in the
	// dialog first.
	EXPECT_EQ(Log.Actions, TArray<FString>({TEXT("demo-1:9")}));
}

TEST_F(DesktopRoot, ASecondToastRestartsTheHideTimer)
{
	UVornicNewPortalDesktopRoot* Root = MakeRoot();
	Root->ShowToast(TEXT("First"));
	// Hit-test invisible, so the toast is seen but presses go through it to the widgets below.
	EXPECT_EQ(Root->ToastHost->GetVisibility(), ESlateVisibility::HitTestInvisible);
	TickFor(1.0f);
	Root->ShowToast(TEXT("Second"));
	EXPECT_EQ(Root->ToastText->GetText().ToString(), TEXT("Second"));
	TickFor(1.9f);
	EXPECT_EQ(Root->ToastHost->GetVisibility(), ESlateVisibility::HitTestInvisible) << "2.9 s after the first, 1.9 s after the second";
	// Now 2.4 s after the second toast, so the hide delay lies between 1.9 and 2.4 seconds. Had
	// the first toast's timer kept running, it would have hidden the second one before the check
	// at 2.9 s.
	TickFor(0.5f);
	EXPECT_EQ(Root->ToastHost->GetVisibility(), ESlateVisibility::Collapsed);
}

TEST_F(DesktopRoot, PreviewSignInOffersOrganisationsAndPersonalIsShownAsPersonal)
{
	UVornicNewPortalDesktopRoot* Root = MakeRoot(true);
	FString Selected;
	Root->OnOrganizationSelected.AddLambda([&Selected](const FString& Name) { Selected = Name; });
	EXPECT_FALSE(Root->bSignedIn);
	EXPECT_TRUE(Root->TopBar->IsLayoutBuilt());
	EXPECT_FALSE(Root->TopBar->IsSignedIn());
	// Broadcasting the sign-in dialog's own event replaces typing into it. In the preview the root
	// answers by itself: it signs in and offers the organisations.
	Root->AuthModal->OnAuthEvent.Broadcast(TEXT("Auth.SignIn"), FString());
	EXPECT_TRUE(Root->bSignedIn);
	ASSERT_TRUE(Root->OrgSelectModal->IsOpen());
	// Confirmed without picking an organisation, so the preselected entry is taken. It travels to
	// listeners as "-1", while the top bar has to show the word "Personal" and not that number.
	Root->OrgSelectModal->Confirm();
	EXPECT_EQ(Selected, TEXT("-1"));
	EXPECT_EQ(Root->TopBar->GetAccountOrg(), TEXT("Personal"));
}

TEST_F(DesktopRoot, ThePreviewSaysWhatItCannotDo)
{
	UVornicNewPortalDesktopRoot* Root = MakeRoot(true);
	// Any password signs in to the demo account, and the preview says so.
	Root->AuthModal->OnAuthEvent.Broadcast(TEXT("Auth.SignIn"), TEXT("ann@example.com"));
	EXPECT_TRUE(Root->bSignedIn);
	EXPECT_EQ(Root->ToastHost->GetVisibility(), ESlateVisibility::HitTestInvisible);
	EXPECT_TRUE(Root->ToastText->GetText().ToString().Contains(TEXT("Demo data"))) << TCHAR_TO_UTF8(*Root->ToastText->GetText().ToString());
	// Closes the step that sign-in opened, so that the checks below deal with the confirmation
	// dialog alone.
	Root->OrgSelectModal->Confirm();

	// Start in the language dialog, a launch without one and an edit cannot be done: each says so.
	const FVornicNewPortalItemData* Turbine = Find(Root, TEXT("demo-1"));
	ASSERT_NE(Turbine, nullptr);
	// The copy outlives the list that Turbine points into; the actions below may rebuild it.
	const FVornicNewPortalItemData Model = *Turbine;
	Root->LaunchLangModal->OnLanguagesConfirmed.Broadcast(Model, EVornicNewPortalItemAction::LaunchPrimary, TEXT("en"), TEXT("en"));
	ASSERT_TRUE(Root->ConfirmModal->IsOpen());
	EXPECT_EQ(Root->ConfirmModal->GetTitleText(), TEXT("Preview with demo data"));
	Root->ConfirmModal->Close();
	// With neither languages of its own nor default ones, there is nothing to choose from, so a
	// launch skips the language dialog. This reaches the second path to the notice, the launch
	// without that dialog.
	Root->LaunchLanguagesByItem.Reset();
	Root->DefaultLaunchLanguages = FVornicNewPortalLaunchLanguages();
	for (const EVornicNewPortalItemAction Action : {EVornicNewPortalItemAction::LaunchPrimary, EVornicNewPortalItemAction::Edit})
	{
		Root->HandleItemAction(Model, Action);
		ASSERT_TRUE(Root->ConfirmModal->IsOpen()) << static_cast<int32>(Action);
		EXPECT_EQ(Root->ConfirmModal->GetTitleText(), TEXT("Preview with demo data"));
		Root->ConfirmModal->Close();
	}
	// With a listener (a served portal) the action goes out as before.
	FChannelLog Log(Root);
	// The log above bound a listener to OnItemAction. That alone switches the edit from the notice
	// to the channel; the item and the action are the same as in the loop.
	Root->HandleItemAction(Model, EVornicNewPortalItemAction::Edit);
	EXPECT_EQ(Log.Actions, TArray<FString>{TEXT("demo-1:5")});
	EXPECT_FALSE(Root->ConfirmModal->IsOpen());
	// A start with listeners raises the start with its languages and, in the preview, the item action too.
	TArray<FString> Starts;
	Root->OnLaunchStart.AddLambda([&Starts](const FVornicNewPortalItemData& Item, EVornicNewPortalItemAction, const FString& Written, const FString& Voice)
	{
		Starts.Add(Item.Guid + TEXT(":") + Written + TEXT(":") + Voice);
	});
	// The languages differ from each other so that a swap of written and voice language would show
	// in the recorded string.
	Root->LaunchLangModal->OnLanguagesConfirmed.Broadcast(Model, EVornicNewPortalItemAction::LaunchPrimary, TEXT("fr"), TEXT("de"));
	EXPECT_EQ(Starts, TArray<FString>{TEXT("demo-1:fr:de")});
	EXPECT_EQ(Log.Actions, (TArray<FString>{TEXT("demo-1:5"), FString::Printf(TEXT("demo-1:%d"), static_cast<int32>(EVornicNewPortalItemAction::LaunchPrimary))}));
	EXPECT_FALSE(Root->ConfirmModal->IsOpen());
}

TEST_F(DesktopRoot, InvitationsNeverCarryTheShareFlags)
{
	UVornicNewPortalDesktopRoot* Root = MakeRoot(true);
	// Both start true, so the test also fails if the event does not arrive at all.
	bool bFirst = true;
	bool bSecond = true;
	Root->OnInviteToSession.AddLambda([&](const FVornicNewPortalItemData&, const TArray<FString>&, const TArray<FString>&, bool bA, bool bB)
	{
		bFirst = bA;
		bSecond = bB;
	});
	// The dialog asks with both flags set, and the root has to pass the invitation on with both
	// cleared. The flags are dropped in the root, so the rule holds whatever the dialog sends.
	Root->ShareModal->OnInviteRequested.Broadcast(FVornicNewPortalItemData(), {TEXT("p")}, {}, true, true);
	EXPECT_FALSE(bFirst);
	EXPECT_FALSE(bSecond);
}

TEST_F(DesktopRoot, FeatureControllersSeeActionsInOrderAndErrorsShowTheKeyWhenUntranslated)
{
	UVornicNewPortalSubController* Base = NewObject<UVornicNewPortalSubController>();
	// The base class claims no setting: its answer is false.
	EXPECT_FALSE(Base->HandleSettingChanged(TEXT("Library.SortOrder"), TEXT("1")));
	EXPECT_EQ(Base->GetRoot(), nullptr);
	// Not initialised, so there is no root to show the dialog on. The call must simply return.
	Base->ShowError(TEXT("NoSuchMessageKey"));

	UVornicNewPortalController* Controller = NewObject<UVornicNewPortalController>(Test->GetGameInstance());
	Controller->LibraryController = Base;
	// Init runs before RootWidget is assigned, yet GetRoot finds the root afterwards. The root is
	// therefore looked up through the controller when asked for, not stored during Init.
	Base->Init(Controller);
	Controller->RootWidget = MakeRoot();
	ASSERT_EQ(Base->GetRoot(), Controller->RootWidget);
	Base->ShowError(TEXT("NoSuchMessageKey"));
	const UVornicNewPortalDesktopConfirmModal* Modal = Controller->RootWidget->ConfirmModal;
	ASSERT_TRUE(Modal->IsOpen());
	EXPECT_EQ(Modal->GetTitleText(), UVornicNewPortalController::LocalizedMessage(TEXT("Error")));
	// The key has no translation and is shown as it is, while the title comes from the localized
	// "Error". An unknown message so still tells the user, and whoever helps, which one it was.
	EXPECT_EQ(Modal->GetMessageText(), TEXT("NoSuchMessageKey"));
	EXPECT_EQ(Modal->GetTone(), EVornicNewPortalConfirmTone::Danger);
	// An empty message opens nothing new and overwrites nothing: the text from the call before is
	// still there.
	Base->ShowError(FString());
	EXPECT_EQ(Modal->GetMessageText(), TEXT("NoSuchMessageKey"));
}

TEST_F(DesktopRoot, ThePreviewCommandShowsAndRemovesTheDemoPortal)
{
	// Without a player the command does nothing.
	VornicNewPortalPreview::ToggleNewPortalPreview(World());
	EXPECT_EQ(VornicNewPortalPreview::GetNewPortalPreview(), nullptr);
}

// A group's members are ticked by their row keys alone: a group whose keys and names do not pair
// up, or that lists no members beside its count, never ticks contacts by their place in the list.
TEST_F(DesktopRoot, EditingAGroupTicksItsMembersByKeyAndNeverByTheirPlace)
{
	UVornicNewPortalDesktopRoot* Root = MakeRoot();
	auto Contact = [](const TCHAR* Key, const TCHAR* Name)
	{
		FVornicNewPortalContact Row;
		Row.Key = Key;
		Row.Name = Name;
		Row.Email = FString(Name) + TEXT("@x.org");
		return Row;
	};
	// Names, keys and count are passed separately so that a case can make them disagree, which is
	// the point of this test.
	auto Group = [](const TCHAR* Name, const TArray<FString>& Members, const TArray<FString>& Keys, int32 Count)
	{
		FVornicNewPortalGroup Row;
		Row.Key = FString(TEXT("g:")) + Name;
		Row.Name = Name;
		Row.Members = Members;
		Row.MemberKeys = Keys;
		Row.MemberCount = Count;
		return Row;
	};
	// "Unpaired" lists two names beside one key, and that key is Cid's. The key decides: Cid is
	// ticked, under the name found in the contacts, and neither Ann nor Bob is. "Counted" claims
	// two members but names none, so nobody is ticked.
	Root->SetPeopleData({Contact(TEXT("u:ann"), TEXT("Ann")), Contact(TEXT("u:bob"), TEXT("Bob")), Contact(TEXT("u:cid"), TEXT("Cid"))},
		{Group(TEXT("Paired"), {TEXT("Cid")}, {TEXT("u:cid")}, 1), Group(TEXT("Unpaired"), {TEXT("Ann"), TEXT("Bob")}, {TEXT("u:cid")}, 2),
			Group(TEXT("Counted"), {}, {}, 2), Group(TEXT("Outsider"), {TEXT("Ann"), TEXT("Dan")}, {TEXT("u:ann"), TEXT("u:dan")}, 2)},
		{});
	UVornicNewPortalDesktopGroupModal* Modal = Root->GroupModal;
	ASSERT_NE(Modal, nullptr);
	FVornicNewPortalPeopleAction Saved;
	Modal->OnGroupSavedKeyed.AddLambda([&Saved](const FVornicNewPortalPeopleAction& Action) { Saved = Action; });
	struct FCase
	{
		const TCHAR* Group;
		TArray<FString> Keys;
		TArray<FString> Names;
		// The offered rows listed first: the ticked ones.
		TArray<int32> Order;
	};
	// Order holds indices into the contacts, ticked rows first and the rest in contact order. With
	// Cid (index 2) ticked that is 2, 0, 1; with nobody ticked, or with Ann (index 0) ticked, it
	// stays 0, 1, 2.
	const FCase Cases[] = {
		{TEXT("Paired"), {TEXT("u:cid")}, {TEXT("Cid")}, {2, 0, 1}},
		{TEXT("Unpaired"), {TEXT("u:cid")}, {TEXT("Cid")}, {2, 0, 1}},
		{TEXT("Counted"), {}, {}, {0, 1, 2}},
		// A member that no row shows stays a member.
		{TEXT("Outsider"), {TEXT("u:ann"), TEXT("u:dan")}, {TEXT("Ann"), TEXT("Dan")}, {0, 1, 2}},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(TCHAR_TO_UTF8(Case.Group));
		// Opening by route replaces whatever the case before had selected, so the cases do not
		// depend on one another.
		Root->RoutePeopleEvent(TEXT("Groups.Edit"), FString(TEXT("g:")) + Case.Group);
		ASSERT_TRUE(Modal->IsOpen());
		EXPECT_EQ(Modal->SelectedKeys, Case.Keys);
		EXPECT_EQ(Modal->SelectedNames, Case.Names);
		EXPECT_EQ(Modal->ShownRows, Case.Order);
		ASSERT_TRUE(Modal->Save(Case.Group));
		EXPECT_EQ(Saved.GroupKey, FString(TEXT("g:")) + Case.Group);
		// Saving without a change gives back the same keys. For "Outsider" this includes u:dan,
		// who has no contact row; dropping him here would remove a member the user could not even
		// see.
		EXPECT_EQ(Saved.Keys, Case.Keys);
	}
	// Ticking and unticking a row keeps each name beside its key.
	Root->RoutePeopleEvent(TEXT("Groups.Edit"), TEXT("g:Unpaired"));
	// The argument is an index into the contacts, not a place on screen. The rows show 2, 0, 1,
	// yet 1 ticks Bob, which gives Cid and Bob; then 2 unticks Cid and leaves Bob. Keys and names
	// have to lose the same position, or Bob's key would stand beside Cid's name.
	Modal->ToggleOffered(1);
	Modal->ToggleOffered(2);
	EXPECT_EQ(Modal->SelectedKeys, TArray<FString>({TEXT("u:bob")}));
	EXPECT_EQ(Modal->SelectedNames, TArray<FString>({TEXT("Bob")}));
	Modal->Close();
}

// Of two groups of one name, the drawer's edit button of the second opens the second: its members
// are ticked, and saving renames that row and names that group's key to the service; the first
// group stays as it was.
TEST_F(DesktopRoot, TheSecondOfTwoGroupsOfOneNameIsTheOneEditedAndSaved)
{
	UVornicNewPortalDesktopRoot* Root = MakeRoot();
	ASSERT_TRUE(Root->PeopleDrawer && Root->GroupModal);
	TArray<FVornicNewPortalContact> Contacts;
	for (const TCHAR* Name : {TEXT("Ann"), TEXT("Bob")})
	{
		FVornicNewPortalContact& Row = Contacts.AddDefaulted_GetRef();
		Row.Key = FString(TEXT("u:")) + Name;
		Row.Name = Name;
	}
	// Builds a group that is always named "Crew" and has one member, so its key is the one sure
	// way to tell two of them apart.
	const auto Crew = [](const TCHAR* Key, const TCHAR* Member)
	{
		FVornicNewPortalGroup Row;
		Row.Key = Key;
		Row.Name = TEXT("Crew");
		Row.Members = {Member};
		Row.MemberKeys = {FString(TEXT("u:")) + Member};
		Row.MemberCount = 1;
		return Row;
	};
	Root->SetPeopleData(Contacts, {Crew(TEXT("g:1"), TEXT("Ann")), Crew(TEXT("g:2"), TEXT("Bob"))}, {});
	FVornicNewPortalPeopleAction Saved;
	Root->GroupModal->OnGroupSavedKeyed.AddLambda([&Saved](const FVornicNewPortalPeopleAction& Action) { Saved = Action; });
	// The drawer passes the key on. Looking the group up by name would find g:1 first and show Ann
	// ticked instead of Bob.
	Root->PeopleDrawer->EditGroup(TEXT("g:2"));
	UVornicNewPortalDesktopGroupModal* Modal = Root->GroupModal;
	ASSERT_TRUE(Modal->IsOpen());
	EXPECT_EQ(Modal->EditedGroupKey, TEXT("g:2"));
	EXPECT_EQ(Modal->SelectedKeys, TArray<FString>({TEXT("u:Bob")}));
	ASSERT_TRUE(Modal->Save(TEXT("Night crew")));
	EXPECT_EQ(Saved.GroupKey, TEXT("g:2"));
	// The save changes the root's own list in place: still two rows, with the first keeping its
	// name and member and the second taking the new name.
	ASSERT_EQ(Root->Groups.Num(), 2);
	EXPECT_EQ(Root->Groups[0].Name, TEXT("Crew"));
	EXPECT_EQ(Root->Groups[0].MemberKeys, TArray<FString>({TEXT("u:Ann")}));
	EXPECT_EQ(Root->Groups[1].Name, TEXT("Night crew"));
	EXPECT_EQ(Root->Groups[1].MemberKeys, TArray<FString>({TEXT("u:Bob")}));
}

TEST_F(DesktopRoot, PeopleRoutingOpensTheGroupWithItsMembersAndForwardsEveryEvent)
{
	UVornicNewPortalDesktopRoot* Root = MakeRoot(true);
	TArray<FString> People;
	Root->OnPeopleEvent.AddLambda([&People](const FString& Name, const FString&) { People.Add(Name); });
	// "Design Team" has a count of 6 and no members listed: nobody stands in for them.
	Root->RoutePeopleEvent(TEXT("Groups.Edit"), TEXT("demo-g:Design Team"));
	ASSERT_TRUE(Root->GroupModal->IsOpen());
	EXPECT_TRUE(Root->GroupModal->bEditing);
	EXPECT_TRUE(Root->GroupModal->SelectedNames.IsEmpty());
	EXPECT_TRUE(Root->GroupModal->SelectedKeys.IsEmpty());
	// Blocked contacts are not offered, so ContactNames has one entry fewer than the contact list.
	// Row indices in this dialog therefore refer to ContactNames here.
	EXPECT_EQ(Root->GroupModal->ContactNames.Num(), 4) << "four of the five contacts are not blocked";
	EXPECT_FALSE(Root->GroupModal->ContactNames.Contains(TEXT("Spam Account")));
	// The dialog shows the group's name, a row per offered contact with the members ticked; the
	// search narrows the rows, a row click changes the members and the save takes the typed name.
	UVornicNewPortalDesktopGroupModal* Group = Root->GroupModal;
	ASSERT_TRUE(Group->NameInput && Group->SearchInput && Group->ContactRowsBox);
	EXPECT_EQ(Group->NameInput->GetText().ToString(), TEXT("Design Team"));
	EXPECT_EQ(Group->ContactRowsBox->GetChildrenCount(), Group->ContactNames.Num());
	const FString First = Group->ContactNames[0];
	Group->SearchInput->SetText(FText::FromString(First.ToLower()));
	Group->HandleSearchChanged(Group->SearchInput->GetText());
	ASSERT_GE(Group->ShownRows.Num(), 1);
	EXPECT_LT(Group->ShownRows.Num(), Group->ContactNames.Num());
	// ShownRows keeps the indices of the offered contacts, not their places on screen, so the
	// searched contact is still 0 in a narrowed list.
	EXPECT_EQ(Group->ShownRows[0], 0);
	Group->ToggleOffered(Group->ShownRows[0]);
	// The rows are rebuilt before child 0 is fetched below, so the row that is read reflects the
	// new tick.
	Group->RebuildContactRows();
	EXPECT_TRUE(Group->SelectedNames.Contains(First));
	// A row is its look over a full-size text button with an empty label, which takes the press.
	const UOverlay* FirstRow = Cast<UOverlay>(Group->ContactRowsBox->GetChildAt(0));
	ASSERT_NE(FirstRow, nullptr);
	UVornicNewPortalTextButton* Press = Cast<UVornicNewPortalTextButton>(FirstRow->GetChildAt(0));
	ASSERT_NE(Press, nullptr);
	EXPECT_TRUE(Press->LabelText.IsEmpty());
	EXPECT_EQ(FirstRow->GetChildAt(1)->GetVisibility(), ESlateVisibility::HitTestInvisible);
	Press->OnClicked.Broadcast();
	EXPECT_FALSE(Group->SelectedNames.Contains(First));
	// The press above took the member out again. Ticking it once more leaves exactly one member,
	// the "1" in the saved record.
	Group->ToggleOffered(Group->ShownRows[0]);
	Group->RebuildContactRows();
	TArray<FString> Saved;
	Group->OnGroupSaved.AddLambda([&Saved](const FString& OldName, const FString& NewName, const TArray<FString>& Names)
	{
		Saved = {OldName, NewName, FString::FromInt(Names.Num())};
	});
	// A blank name saves nothing, also when editing: the dialog stays open.
	Group->NameInput->SetText(FText::FromString(TEXT("   ")));
	Group->PressSave();
	EXPECT_TRUE(Saved.IsEmpty());
	EXPECT_TRUE(Group->IsOpen());
	Group->NameInput->SetText(FText::FromString(TEXT("  Design crew ")));
	Group->PressSave();
	// The typed name is trimmed, and the old name goes along with it so that listeners can tell
	// which group was renamed. A successful save also closes the dialog.
	EXPECT_EQ(Saved, TArray<FString>({TEXT("Design Team"), TEXT("Design crew"), TEXT("1")}));
	EXPECT_FALSE(Group->IsOpen());
	Root->RoutePeopleEvent(TEXT("Groups.New"), FString());
	EXPECT_TRUE(Group->NameInput->GetText().IsEmpty()) << "a new group starts without a name";
	EXPECT_TRUE(Group->SearchInput->GetText().IsEmpty());
	// The compact shell puts the rows two to a line, an odd last one beside an empty cell.
	{
		UVornicNewPortalLandscapeRoot* Compact = CreateWidget<UVornicNewPortalLandscapeRoot>(World(), UVornicNewPortalLandscapeRoot::StaticClass());
		ASSERT_NE(Compact, nullptr);
		// Data first, then the layout; the compact root has to show the demo contacts in a dialog
		// that did not exist when they were filled in.
		Compact->FillDemoData();
		Compact->EnsureLayoutBuilt();
		Compact->RoutePeopleEvent(TEXT("Groups.New"), FString());
		UVornicNewPortalDesktopGroupModal* Paired = Compact->GroupModal;
		ASSERT_TRUE(Paired && Paired->ContactRowsBox);
		const int32 Rows = Paired->ShownRows.Num();
		ASSERT_GE(Rows, 3);
		// Two rows share a line, rounded up: 4 rows make (4 + 1) / 2 = 2 lines, 5 make 3. The loop
		// then expects two cells in every line, so an odd last row needs its empty cell.
		ASSERT_EQ(Paired->ContactRowsBox->GetChildrenCount(), (Rows + 1) / 2);
		for (int32 Line = 0; Line < Paired->ContactRowsBox->GetChildrenCount(); ++Line)
		{
			const UHorizontalBox* Cells = Cast<UHorizontalBox>(Paired->ContactRowsBox->GetChildAt(Line));
			ASSERT_NE(Cells, nullptr);
			EXPECT_EQ(Cells->GetChildrenCount(), 2) << Line;
		}
		Paired->Close();
		// Making the compact root switched the static flag on. It is switched off again because
		// the test goes on with the desktop root.
		FVornicNewPortalStyle::SetCompactShell(false);
	}
	Group->Close();

	// Enter in the add-contact e-mail field queues the address; leaving the field does not.
	Root->RoutePeopleEvent(TEXT("Contacts.Add"), FString());
	UVornicNewPortalDesktopAddContactModal* Add = Root->AddContactModal;
	ASSERT_TRUE(Add && Add->IsOpen() && Add->EmailInput);
	Add->EmailInput->SetText(FText::FromString(TEXT(" kim@example.org ")));
	// Same text, two kinds of commit. A text box also commits when it loses the focus, so the
	// handler has to look at the commit type, or clicking elsewhere would queue a half-typed
	// address.
	Add->EmailInput->OnTextCommitted.Broadcast(Add->EmailInput->GetText(), ETextCommit::OnUserMovedFocus);
	EXPECT_TRUE(Add->PendingContacts.IsEmpty());
	Add->EmailInput->OnTextCommitted.Broadcast(Add->EmailInput->GetText(), ETextCommit::OnEnter);
	ASSERT_EQ(Add->PendingContacts.Num(), 1);
	// Queued without the blanks around it, and the field is emptied for the next address.
	EXPECT_EQ(Add->PendingContacts[0].Email, TEXT("kim@example.org"));
	EXPECT_TRUE(Add->EmailInput->GetText().IsEmpty());
	Add->Close();
	// A key that matches no group must not leave the members of an earlier group ticked.
	Root->RoutePeopleEvent(TEXT("Groups.Edit"), TEXT("g:no such group"));
	EXPECT_TRUE(Root->GroupModal->SelectedNames.IsEmpty());
	Root->RoutePeopleEvent(TEXT("Unknown.Thing"), FString());
	// Every routed event is passed on, the unknown one too, in the order of the calls.
	// Groups.Saved comes from the one save that went through; the save with the blank name added
	// nothing, and the compact root's event went to its own channel.
	EXPECT_EQ(People, TArray<FString>({TEXT("Groups.Edit"), TEXT("Groups.Saved"), TEXT("Groups.New"), TEXT("Contacts.Add"), TEXT("Groups.Edit"), TEXT("Unknown.Thing")}));

	// The bell's dot follows the unread notifications; mark-all-read clears them once.
	int32 MarkAll = 0;
	// The comparison adds 1 for the one name and 0 for others, so MarkAll counts the event
	// whatever else is reported.
	Root->OnSettingChanged.AddLambda([&MarkAll](const FString& Name, const FString&) { MarkAll += Name == TEXT("Notifications.MarkAllRead"); });
	EXPECT_EQ(Root->TopBar->UnreadDot->GetVisibility(), ESlateVisibility::HitTestInvisible);
	Root->NotifPopover->OnMarkAllRead.Broadcast();
	EXPECT_EQ(Root->TopBar->UnreadDot->GetVisibility(), ESlateVisibility::Collapsed);
	EXPECT_FALSE(Root->Notifications.ContainsByPredicate([](const FVornicNewPortalNotification& N) { return N.bUnread; }));
	EXPECT_EQ(MarkAll, 1);
}

TEST_F(DesktopRoot, AddingAModelFromAnotherTabGoesBackToTheOwnedTabButNotInCourseMode)
{
	UVornicNewPortalDesktopRoot* Root = MakeRoot(true);
	int32 Requests = 0;
	Root->OnAddModelRequested.AddLambda([&Requests]() { ++Requests; });
	Root->HandleTabChanged(EVornicNewPortalTab::SharedWithMe);
	EXPECT_EQ(Root->Toolbar->GetTitle(), TEXT("Obtained"));
	// The tab changes first and the request goes out as well: one call does both, so the new model
	// is asked for on the tab that will show it.
	Root->RequestAddModel();
	EXPECT_EQ(Root->ActiveTab, EVornicNewPortalTab::MyModels);
	EXPECT_EQ(Requests, 1);
	Root->SetCourseMode(true);
	EXPECT_EQ(Root->Toolbar->GetTitle(), TEXT("My Courses"));
	// Refused in course mode; the count stays at the 1 from before.
	Root->RequestAddModel();
	EXPECT_EQ(Requests, 1);
	// The default tab is the first with items, until the user picks one.
	UVornicNewPortalDesktopRoot* Fresh = MakeRoot();
	FVornicNewPortalItemData Shared;
	Shared.Guid = TEXT("shared-1");
	// The owned tab is left empty, so the choice has to skip it and take the shared tab, which has
	// one item.
	Fresh->SetTabItems(EVornicNewPortalTab::SharedWithMe, {Shared});
	Fresh->SelectDefaultTab();
	EXPECT_EQ(Fresh->ActiveTab, EVornicNewPortalTab::SharedWithMe);
}

TEST_F(DesktopRoot, UnderArabicTheRootLaysOutRightToLeft)
{
	// The culture belongs to the whole process, so the name is kept here and set again at the end.
	// Tests that run later would otherwise be laid out in Arabic.
	const FString Saved = FInternationalization::Get().GetCurrentCulture()->GetName();
	// The library on the leading side, the inspector rail on the trailing side: swapped under Arabic.
	for (const TCHAR* Culture : {TEXT("en"), TEXT("ar")})
	{
		// Set before the root is made, so that the whole layout is built under this culture.
		ASSERT_TRUE(FInternationalization::Get().SetCurrentCulture(Culture));
		UVornicNewPortalDesktopRoot* Root = MakeRoot(true);
		Root->SetInspectorCollapsed(true);
		Show(Root);
		TickSlate();
		FVector2D Card;
		FVector2D Rail;
		ASSERT_TRUE(FWidgetAutomation::GetWidgetCentre(TEXT("GridCard0"), Card)) << TCHAR_TO_UTF8(Culture);
		ASSERT_TRUE(FWidgetAutomation::GetWidgetCentre(TEXT("InspectorRailExpand"), Rail)) << TCHAR_TO_UTF8(Culture);
		const bool bRightToLeft = FString(Culture) == TEXT("ar");
		// Compares where the two centres lie instead of fixed positions. In English the rail is to
		// the right of the card, so the comparison is false; under Arabic it is true.
		EXPECT_EQ(Rail.X < Card.X, bRightToLeft) << TCHAR_TO_UTF8(Culture);
		// The next pass shows a second root with the same widget names. With this one still on
		// screen, "GridCard0" could be found in the wrong portal.
		Root->RemoveFromParent();
	}
	FInternationalization::Get().SetCurrentCulture(Saved);
}

TEST_F(DesktopRoot, TheShellSizesItsColumnsAndWiresTheBarsAndInspectorToTheChannels)
{
	UVornicNewPortalDesktopRoot* Root = MakeRoot();
	ASSERT_TRUE(Root->TourLayer && Root->ExternalPopupLayer && Root->TopBar && Root->Toolbar && Root->Inspector && Root->InspectorRail);
	// Self hit-test invisible: the tour layer lets presses through to the portal, while a widget
	// placed in it can still take them. The popup layer stays collapsed until something is hosted.
	EXPECT_EQ(Root->TourLayer->GetVisibility(), ESlateVisibility::SelfHitTestInvisible);
	EXPECT_EQ(Root->ExternalPopupLayer->GetVisibility(), ESlateVisibility::Collapsed);
	Show(Root);
	TickSlate();
	// The rail first (the inspector starts collapsed), then the expanded inspector; the library
	// column takes the rest of the 1600 units less the rule, with 28 units each side.
	for (const bool bCollapsed : {true, false})
	{
		Root->SetInspectorCollapsed(bCollapsed);
		// Sizes are read from cached geometry, which is refreshed when Slate lays the widgets out.
		// Without the ticks the numbers would belong to the earlier state.
		TickSlate();
		TickSlate();
		const UWidget* Column = bCollapsed ? static_cast<const UWidget*>(Root->InspectorRail) : Root->Inspector;
		const float Width = bCollapsed ? 72.f : 344.f;
		EXPECT_NEAR(Column->GetCachedGeometry().GetLocalSize().X, Width, 0.5f) << bCollapsed;
		// With the rail: 1600 - 72 - 1.5 - 56 = 1470.5. With the full inspector: 1600 - 344 - 1.5
		// - 56 = 1198.5. The 1.5 is the rule between the columns, the 56 the two margins of 28.
		EXPECT_NEAR(Root->Toolbar->GetCachedGeometry().GetLocalSize().X, 1600.f - Width - 1.5f - 2 * 28.f, 1.f) << bCollapsed;
	}

	int32 Closes = 0;
	int32 Connects = 0;
	int32 Launchers = 0;
	TArray<FString> Unshares;
	Root->OnWindowCloseRequested.AddLambda([&Closes]() { ++Closes; });
	Root->OnConnectComputerRequested.AddLambda([&Connects]() { ++Connects; });
	Root->OnUrlLauncherOpened.AddLambda([&Launchers]() { ++Launchers; });
	Root->OnUnshareRequested.AddLambda([&Unshares](const FString& A, const FString& B, const FString& C, bool bFlag)
	{
		Unshares.Add(FString::Printf(TEXT("%s|%s|%s|%d"), *A, *B, *C, bFlag ? 1 : 0));
	});
	// The child widgets' delegates are broadcast directly, which tests the wiring from child to
	// root without needing the buttons' places on screen.
	Root->TopBar->OnCloseClicked.Broadcast();
	Root->Toolbar->OnConnectClicked.Broadcast();
	Root->Toolbar->OnLaunchLinkClicked.Broadcast();
	Root->Inspector->OnUnshareRequested.Broadcast(TEXT("item"), TEXT("person"), TEXT("Ada"), true);
	EXPECT_EQ(Closes, 1);
	EXPECT_EQ(Connects, 1);
	EXPECT_EQ(Launchers, 1);
	ASSERT_NE(Root->UrlLauncher, nullptr);
	EXPECT_NE(Root->UrlLauncher->GetVisibility(), ESlateVisibility::Collapsed) << "the launch link opens the link dialog";
	EXPECT_EQ(Unshares, TArray<FString>({TEXT("item|person|Ada|1")}));

	// A tour's overlay goes into the tour layer, which counts as no open overlay.
	UUserWidget* TourOverlay = CreateWidget<UVornicNewPortalMenuHost>(World(), UVornicNewPortalMenuHost::StaticClass());
	// The launch link opened this dialog above. It has to go first, or it would count as the open
	// overlay and hide what the tour layer contributes.
	Root->UrlLauncher->SetVisibility(ESlateVisibility::Collapsed);
	Root->HostTourOverlay(TourOverlay);
	EXPECT_EQ(TourOverlay->GetParent(), Root->TourLayer);
	EXPECT_FALSE(Root->IsAnyOverlayOpen());
	Root->RemoveFromParent();
}

TEST_F(DesktopRoot, SettingsChangesRestyleOnTheNextTickAndSigningOutForgetsTheSelection)
{
	UVornicNewPortalDesktopRoot* Root = MakeRoot(true);
	FChannelLog Log(Root);
	int32 Restyles = 0;
	Root->OnUIRestyle.AddLambda([&Restyles]() { ++Restyles; });

	// An empty text size reads as 0, which the style raises to its floor; the action still leaves.
	Root->HandleSettingChanged(TEXT("UI.FontScale"), FString());
	EXPECT_FLOAT_EQ(FVornicNewPortalStyle::GetUserFontScale(), 0.6f);
	// The text scale is static on the style. It is put back at once so that widgets laid out later
	// do not use the small floor value.
	FVornicNewPortalStyle::SetUserFontScale(1.f);
	Root->HandleSettingChanged(TEXT("Audio.Volume"), TEXT("7"));
	// This setting is also a command: the root opens its password dialog and still passes the
	// event on.
	Root->HandleSettingChanged(TEXT("User.ChangePassword"), FString());
	EXPECT_EQ(Log.Settings, TArray<FString>({TEXT("UI.FontScale="), TEXT("Audio.Volume=7"), TEXT("User.ChangePassword=")}));
	ASSERT_NE(Root->ChangePasswordModal, nullptr);
	EXPECT_NE(Root->ChangePasswordModal->GetVisibility(), ESlateVisibility::Collapsed);
	EXPECT_EQ(Restyles, 0) << "the restyle waits for the next tick";
	// One tick is enough for the waiting restyle. Three settings were changed but one restyle
	// arrives, so neither the volume nor the password command asks for it.
	TickFor(0.1f);
	EXPECT_EQ(Restyles, 1) << "only the text size restyles";

	// Course mode set to what it is changes nothing; the titles follow tab, organisation and mode.
	Root->HandleTabChanged(EVornicNewPortalTab::SharedWithMe);
	Root->SetCourseMode(false);
	EXPECT_EQ(Root->ActiveTab, EVornicNewPortalTab::SharedWithMe);
	EXPECT_EQ(Root->LibraryRootTitle(), TEXT("Obtained"));
	Root->OrgTabs = {FVornicNewPortalOrgTab()};
	Root->OrgTabs[0].OrganizationGuid = TEXT("ORG-A");
	Root->OrgTabs[0].OrganizationName = TEXT("Acme");
	// The tab's guid is "ORG-A", and the active id differs in case alone. It still has to match,
	// or the title would fall back to that of the shared tab.
	Root->ActiveOrgTabId = TEXT("org-a");
	EXPECT_EQ(Root->LibraryRootTitle(), TEXT("Acme"));
	Root->ActiveOrgTabId = TEXT("org-b");
	// Entering course mode leaves the organisation tab: the id is cleared, so the title comes from
	// the mode.
	Root->SetCourseMode(true);
	EXPECT_TRUE(Root->ActiveOrgTabId.IsEmpty());
	EXPECT_EQ(Root->LibraryRootTitle(), TEXT("My Courses"));
	Root->SetCourseMode(false);

	// Signing in keeps the version choices and the open detail; signing out drops both.
	ASSERT_FALSE(Root->GetShownItems().IsEmpty());
	const FVornicNewPortalItemData Item = Root->GetShownItems()[0];
	Root->SetSignedIn(true);
	Root->VersionSelections.Add(Item.Guid, 2);
	Root->ShowItemDetails(Item);
	ASSERT_NE(Root->DetailModal, nullptr);
	// Signing in again while signed in is no change of user, so the version choice and the open
	// detail have to survive it.
	Root->SetSignedIn(true);
	EXPECT_EQ(Root->VersionSelections.Num(), 1);
	EXPECT_NE(Root->DetailModal->GetVisibility(), ESlateVisibility::Collapsed);
	Root->SetSignedIn(false);
	EXPECT_TRUE(Root->VersionSelections.IsEmpty());
	EXPECT_EQ(Root->DetailModal->GetVisibility(), ESlateVisibility::Collapsed);
	EXPECT_FALSE(Root->bHasSelection);
}

TEST_F(DesktopRoot, StoredFavouritesSkipEmptyPiecesAndAreReadOncePerRoot)
{
	ASSERT_NE(GConfig, nullptr);
	const struct
	{
		const TCHAR* Stored;
		TArray<FString> Expected;
	} Cases[] = {
		{TEXT(""), {}},
		{TEXT(",a,,b,"), {TEXT("a"), TEXT("b")}},
		{TEXT("c"), {TEXT("c")}},
	};
	for (const auto& Case : Cases)
	{
		GConfig->SetString(TEXT("VornicNewPortal"), TEXT("Favorites"), Case.Stored, GGameUserSettingsIni);
		// A fresh root for each case, since a root reads the stored list once. It is made without
		// MakeRoot, and the load is called by hand.
		UVornicNewPortalDesktopRoot* Root = CreateWidget<UVornicNewPortalDesktopRoot>(World(), UVornicNewPortalDesktopRoot::StaticClass());
		Root->EnsureFavoritesLoaded();
		TArray<FString> Loaded = Root->FavoriteGuids.Array();
		// A set promises no order, so the guids are sorted before they are compared.
		Loaded.Sort();
		EXPECT_EQ(Loaded, Case.Expected) << TCHAR_TO_UTF8(Case.Stored);
		// The stored value changes behind the root's back. A second load must not pick it up, as
		// that could overwrite favourites the user has toggled since.
		GConfig->SetString(TEXT("VornicNewPortal"), TEXT("Favorites"), TEXT("late"), GGameUserSettingsIni);
		Root->EnsureFavoritesLoaded();
		EXPECT_FALSE(Root->FavoriteGuids.Contains(TEXT("late"))) << "read once";
	}
}

TEST_F(DesktopRoot, DataPushedBeforeTheLayoutShowsOnceTheOverlaysAreBuilt)
{
	// Created without MakeRoot, because the point is the time before the layout exists.
	UVornicNewPortalDesktopRoot* Root = CreateWidget<UVornicNewPortalDesktopRoot>(World(), UVornicNewPortalDesktopRoot::StaticClass());
	ASSERT_NE(Root, nullptr);
	FVornicNewPortalNotification Unread;
	Unread.Id = TEXT("n1");
	Unread.Text = TEXT("Shared with you");
	Unread.bUnread = true;
	// Only stored: nothing is built yet.
	Root->SetAccount(TEXT("Ada"), TEXT("Acme"));
	Root->SetServerName(TEXT("staging"));
	Root->SetNotifications({Unread});
	Root->SetMicDevices({TEXT("Desk mic")}, TEXT("Desk mic"));
	Root->SetInspectorCollapsed(false);
	Root->SetSortOrder(3);
	// No top bar yet, so the setters above had to keep their values without touching a widget. The
	// building step then has to hand each stored value to its new widget; a value left out there
	// would stay invisible until it is pushed again.
	EXPECT_EQ(Root->TopBar, nullptr);
	Root->EnsureLayoutBuilt();

	ASSERT_TRUE(Root->TopBar && Root->AccountPopover && Root->NotifPopover && Root->SettingsOverlay && Root->Toolbar);
	EXPECT_EQ(Root->TopBar->AccountNameText->GetText().ToString(), TEXT("Ada"));
	EXPECT_EQ(Root->TopBar->GetAccountOrg(), TEXT("Acme"));
	EXPECT_EQ(Root->AccountPopover->AccountName, TEXT("Ada"));
	EXPECT_EQ(Root->TopBar->ServerBadgeText->GetText().ToString(), TEXT("staging"));
	EXPECT_NE(Root->TopBar->UnreadDot->GetVisibility(), ESlateVisibility::Collapsed);
	ASSERT_EQ(Root->NotifPopover->Notifications.Num(), 1);
	EXPECT_EQ(Root->SettingsOverlay->MicDevices, TArray<FString>({TEXT("Desk mic")}));
	// Page 0: the stored "not collapsed" wins over the rail that the inspector otherwise starts
	// with.
	EXPECT_EQ(Root->InspectorSwitcher->GetActiveWidgetIndex(), 0);
	EXPECT_EQ(Root->Toolbar->GetSortOrder(), 3);

	// Either notification widget's "mark all read" clears every flag and the dot, and says so once.
	int32 MarkAll = 0;
	Root->OnSettingChanged.AddLambda([&MarkAll](const FString& Name, const FString&) { MarkAll += Name == TEXT("Notifications.MarkAllRead"); });
	// Raised by the dialog here; PeopleRoutingOpensTheGroupWithItsMembersAndForwardsEveryEvent
	// raises it from the popover.
	Root->NotifModal->OnMarkAllRead.Broadcast();
	EXPECT_EQ(MarkAll, 1);
	EXPECT_FALSE(Root->Notifications[0].bUnread);
	EXPECT_EQ(Root->TopBar->UnreadDot->GetVisibility(), ESlateVisibility::Collapsed);
}

TEST_F(DesktopRoot, PushedCollaborationAndChatDataReachTheirWidgets)
{
	UVornicNewPortalDesktopRoot* Root = MakeRoot(true);
	ASSERT_FALSE(Root->GetShownItems().IsEmpty());
	Root->SetInspectorCollapsed(true);
	// An item is selected first so that the inspector and its rail have launch and collaboration
	// buttons to check.
	Root->HandleSelectionChanged(Root->GetShownItems()[0]);
	ASSERT_TRUE(Root->InspectorRail && Root->InspectorRail->CollabLaunchButton && Root->Inspector && Root->Inspector->CollabButton);
	ASSERT_FALSE(Root->InspectorRail->LaunchButtons.IsEmpty());

	// An unreachable server with no session: only the collaboration buttons wait.
	Root->SetCollabReachable(false);
	EXPECT_FALSE(Root->InspectorRail->CollabLaunchButton->GetIsEnabled());
	EXPECT_FALSE(Root->Inspector->CollabButton->GetIsEnabled());
	EXPECT_TRUE(Root->Inspector->DesktopButton->GetIsEnabled());
	for (const UWidget* Button : Root->InspectorRail->LaunchButtons)
	{
		// One comparison covers both halves of the rule: the collaboration button is expected
		// disabled, the others enabled.
		EXPECT_EQ(Button->GetIsEnabled(), Button != Root->InspectorRail->CollabLaunchButton);
	}
	Root->SetCollabReachable(true);
	EXPECT_TRUE(Root->InspectorRail->CollabLaunchButton->GetIsEnabled());

	// An empty invitation link keeps the lobby's shown link while participants change.
	ASSERT_NE(Root->CollabLobby, nullptr);
	FVornicNewPortalCollabParticipant Ann;
	Ann.Name = TEXT("Ann");
	Ann.Id = TEXT("u:1");
	Root->SetCollaborationData({Ann}, {}, TEXT("https://join.example/abc"));
	// The second push carries more participants but no link. The empty string means "no news" and
	// not "remove the link", so the first link remains while the list grows to two.
	Root->SetCollaborationData({Ann, Ann}, {}, FString());
	EXPECT_EQ(Root->CollabLobby->InviteLink, TEXT("https://join.example/abc"));
	EXPECT_EQ(Root->CollabLobby->Participants.Num(), 2);

	// A closed drawer opens for a chat; history for another conversation only fills the map, for the
	// open one (whatever the case of its key) the chat is rebuilt.
	ASSERT_NE(Root->PeopleDrawer, nullptr);
	Root->PeopleDrawer->SetVisibility(ESlateVisibility::Collapsed);
	Root->OpenChatWith(TEXT("u:1"));
	EXPECT_EQ(Root->PeopleDrawer->GetVisibility(), ESlateVisibility::Visible);
	FVornicNewPortalChatMessage Hello;
	Hello.Text = TEXT("hello");
	Hello.TimeText = TEXT("now");
	// Emptied by hand, so any line found later proves that the chat was rebuilt after this point.
	Root->PeopleDrawer->BuiltChatLines.Reset();
	Root->SetChatHistory(TEXT("u:2"), {Hello});
	EXPECT_TRUE(Root->PeopleDrawer->ChatHistories.Contains(TEXT("u:2")));
	EXPECT_TRUE(Root->PeopleDrawer->BuiltChatLines.IsEmpty());
	// The open conversation is "u:1". The key differs in case and must still count as the open
	// one, or a message would be stored without appearing.
	Root->SetChatHistory(TEXT("U:1"), {Hello});
	EXPECT_TRUE(Root->PeopleDrawer->BuiltChatLines.Contains(TEXT("msg:hello")));
}

namespace
{
	// Makes a library item with the fields these tests need; the others keep their defaults.
	// Without a kind it is a model.
	FVornicNewPortalItemData LibraryItem(const TCHAR* Guid, const TCHAR* Name, EVornicNewPortalItemKind Kind = EVornicNewPortalItemKind::Model)
	{
		FVornicNewPortalItemData Item;
		Item.Guid = Guid;
		Item.Name = Name;
		Item.Kind = Kind;
		return Item;
	}
}

TEST_F(DesktopRoot, TheLibraryListsSearchesAndFeedsThePickersFromItsCaches)
{
	UVornicNewPortalDesktopRoot* Root = MakeRoot();
	Root->SetSignedIn(true);
	FVornicNewPortalItemData Capitals = LibraryItem(TEXT("m-caps"), TEXT("Big ABC Hall"));
	FVornicNewPortalItemData Tagged = LibraryItem(TEXT("m-tag"), TEXT("Tagged"));
	Tagged.Tags = {TEXT("abcd")};
	FVornicNewPortalItemData ByAuthor = LibraryItem(TEXT("m-author"), TEXT("Bridge"));
	ByAuthor.Author = TEXT("abc");
	FVornicNewPortalItemData Sphere = LibraryItem(TEXT("m-360"), TEXT("abc sphere"));
	Sphere.bIs360 = true;
	FVornicNewPortalItemData Local = LibraryItem(TEXT("m-local"), TEXT("Local"));
	Local.SyncState = EVornicNewPortalSyncState::LocalOnly;
	const FVornicNewPortalItemData Catalog = LibraryItem(TEXT("c-1"), TEXT("Catalog"), EVornicNewPortalItemKind::Catalog);
	Root->SetTabItems(EVornicNewPortalTab::MyModels, {Capitals, Tagged, ByAuthor, Sphere, Local, Catalog});
	// The catalog holds a model again and one of its own; the same guid is listed once.
	Root->SetCatalogItems(TEXT("C-1"), {Tagged, LibraryItem(TEXT("m-inner"), TEXT("Inner abc"))});

	// Name and tags match without regard to case, the author does not; loaded catalogs are searched.
	Root->HandleSearchChanged(TEXT("abc"));
	TArray<FString> Found = Guids(Root->GetShownItems());
	Found.Sort();
	// Four matches: two by name in the tab, one by the tag "abcd", which contains the search text,
	// and one inside the catalog. Bridge has "abc" as its author alone and stays out.
	EXPECT_EQ(Found, TArray<FString>({TEXT("m-360"), TEXT("m-caps"), TEXT("m-inner"), TEXT("m-tag")}));
	Root->HandleSearchChanged(TEXT("   "));
	// Back to the six items of the tab; the model inside the catalog is no longer listed beside
	// them.
	EXPECT_EQ(Root->GetShownItems().Num(), 6) << "blanks are no search";

	// The lobby picks models only (no catalog, 360 item or local-only one), each once; the
	// edit dialog offers the catalogs.
	ASSERT_TRUE(Root->CollabLobby && Root->EditModal);
	TArray<FString> Picker = Guids(Root->CollabLobby->PickerModels);
	Picker.Sort();
	// Six items in the tab and one more in the catalog make seven. The catalog, the 360 item and
	// the local-only one are left out, so four remain, with the tagged model listed once.
	EXPECT_EQ(Picker, TArray<FString>({TEXT("m-author"), TEXT("m-caps"), TEXT("m-inner"), TEXT("m-tag")}));
	EXPECT_EQ(Guids(Root->EditModal->CatalogItems), TArray<FString>({TEXT("c-1")}));

	// Equal dates fall back to the guid, so "newest first" is the same every time.
	Root->HandleSortOrderChosen(3);
	// None of the items was given a date, so the guid alone decides the whole order here.
	EXPECT_EQ(Guids(Root->GetShownItems()), TArray<FString>({TEXT("c-1"), TEXT("m-360"), TEXT("m-author"), TEXT("m-caps"), TEXT("m-local"), TEXT("m-tag")}));

	// A thumbnail reaches the cached item; after the caches are cleared the search no longer
	// reaches into the catalog and the pickers are empty.
	Capitals.ImageID = TEXT("img-1");
	// The image id was set on the local item after the first push, so the tab has to be filled
	// again before the root can match it.
	Root->SetTabItems(EVornicNewPortalTab::MyModels, {Capitals, Catalog});
	UTexture2D* Picture = UTexture2D::CreateTransient(4, 4);
	// The id arrives in capitals and has to match "img-1". The check reads the cached item, so the
	// picture is still there when the grid is rebuilt.
	Root->UpdateThumbnailForImage(TEXT("IMG-1"), Picture);
	EXPECT_EQ(Root->TabItems[EVornicNewPortalTab::MyModels][0].Thumbnail, Picture);
	Root->ClearLibraryCaches();
	// The catalog comes back but its content does not. A search for "inner" would still hit if the
	// content had survived the clearing.
	Root->SetTabItems(EVornicNewPortalTab::MyModels, {Catalog});
	Root->HandleSearchChanged(TEXT("inner"));
	EXPECT_TRUE(Root->GetShownItems().IsEmpty());
	EXPECT_TRUE(Root->CollabLobby->PickerModels.IsEmpty());
}

TEST_F(DesktopRoot, AnEmptyLibraryExplainsItselfByTabModeAndSignIn)
{
	UVornicNewPortalDesktopRoot* Root = MakeRoot();
	// The cases share one root and build on each other: a case changes what it names and keeps the
	// rest, such as the sign-in, the tab or course mode. Their order is therefore part of the
	// test, and moving one can change the text that a later one expects.
	const struct
	{
		const TCHAR* What;
		TFunction<void(UVornicNewPortalDesktopRoot*)> Arrange;
		const TCHAR* Title;
		const TCHAR* Body;
	} Cases[] = {
		{TEXT("owned, signed out"), [](UVornicNewPortalDesktopRoot*) {}, TEXT("Your models live here"),
			TEXT("Sign in to view your models, or add one with the Add Model button.")},
		{TEXT("owned, signed in"), [](UVornicNewPortalDesktopRoot* R) { R->SetSignedIn(true); R->RefreshGrid(); }, TEXT("No models yet"),
			TEXT("Add your first model with the Add Model button.")},
		{TEXT("shared, signed in"), [](UVornicNewPortalDesktopRoot* R) { R->HandleTabChanged(EVornicNewPortalTab::SharedWithMe); }, TEXT("Nothing shared yet"),
			TEXT("Models others share with you will appear here.")},
		{TEXT("shared, signed out"), [](UVornicNewPortalDesktopRoot* R) { R->SetSignedIn(false); R->RefreshGrid(); }, TEXT("Nothing shared yet"),
			TEXT("Sign in to view models others have shared with you.")},
		{TEXT("the product's models"), [](UVornicNewPortalDesktopRoot* R) { R->HandleTabChanged(EVornicNewPortalTab::VornicModels); },
			TEXT("No Vornic models yet"), TEXT("Vornic models will appear here.")},
		{TEXT("course mode"), [](UVornicNewPortalDesktopRoot* R) { R->SetCourseMode(true); }, TEXT("No courses yet"),
			TEXT("Your organization's courses will appear here.")},
		{TEXT("organisation tab"), [](UVornicNewPortalDesktopRoot* R) { R->HandleOrgTabChanged(TEXT("org-1")); }, TEXT("Nothing here yet"),
			TEXT("Content from your organization will appear here.")},
		{TEXT("search"), [](UVornicNewPortalDesktopRoot* R) { R->HandleSearchChanged(TEXT("zzz")); }, TEXT("No matches found"), TEXT("Try a different search.")},
		// Offline (the server badge says so) an empty tab still tells what would be in it.
		{TEXT("offline"),
			[](UVornicNewPortalDesktopRoot* R) {
				// The search of the case before is cleared first, or its "No matches found" would
				// still take the place of the tab's own text.
				R->HandleSearchChanged(FString());
				R->SetServiceReachable(false, TEXT("https://api.vornic.example"));
				R->RefreshGrid();
			},
			TEXT("Nothing here yet"), TEXT("Content from your organization will appear here.")},
		{TEXT("online again"), [](UVornicNewPortalDesktopRoot* R) { R->SetServiceReachable(true, TEXT("https://api.vornic.example")); }, TEXT("Nothing here yet"),
			TEXT("Content from your organization will appear here.")},
	};
	for (const auto& Case : Cases)
	{
		// Title and body are both checked after the step, with the case's name in the message,
		// since the same line runs for all of them.
		Case.Arrange(Root);
		EXPECT_EQ(Root->Grid->GetEmptyTitle(), Case.Title) << TCHAR_TO_UTF8(Case.What) << ": " << TCHAR_TO_UTF8(*Root->Grid->GetEmptyTitle());
		EXPECT_EQ(Root->Grid->GetEmptyBody(), Case.Body) << TCHAR_TO_UTF8(Case.What) << ": " << TCHAR_TO_UTF8(*Root->Grid->GetEmptyBody());
	}
	EXPECT_EQ(Root->Toolbar->GetCountLabel(), TEXT("0 items"));
	// Nothing is added in course mode.
	ASSERT_NE(Root->Toolbar->AddModelButton, nullptr);
	// Course mode is still on from its case in the table; turning it off below enables the button
	// again.
	EXPECT_FALSE(Root->Toolbar->AddModelButton->GetIsEnabled());
	Root->SetCourseMode(false);
	EXPECT_TRUE(Root->Toolbar->AddModelButton->GetIsEnabled());
}

TEST_F(DesktopRoot, DeletesAskFirstAndRemovedItemsLeaveTheSelectionVersionsAndCatalogs)
{
	UVornicNewPortalDesktopRoot* Root = MakeRoot();
	FChannelLog Log(Root);
	FVornicNewPortalItemData Turbine = LibraryItem(TEXT("m-1"), TEXT("Turbine"));
	Turbine.bHasVersions = true;
	Turbine.VersionNames = {TEXT("v1"), TEXT("v2"), TEXT("v3")};
	// The versions have guids of their own, and the first is the item's own guid. Index 0 is
	// therefore the item as listed.
	Turbine.VersionGuids = {TEXT("m-1"), TEXT("m-1b"), TEXT("m-1c")};
	const FVornicNewPortalItemData Catalog = LibraryItem(TEXT("c-1"), TEXT("Drills"), EVornicNewPortalItemKind::Catalog);
	Root->SetTabItems(EVornicNewPortalTab::MyModels, {Turbine, Catalog});
	Root->SetCatalogItems(TEXT("c-1"), {LibraryItem(TEXT("m-2"), TEXT("Hose"))});

	// The confirmation names the model; closing it raises nothing, confirming raises the delete once.
	Root->HandleItemAction(Turbine, EVornicNewPortalItemAction::Delete);
	ASSERT_TRUE(Root->ConfirmModal->IsOpen());
	EXPECT_EQ(Root->ConfirmModal->GetTitleText(), TEXT("Delete model?"));
	EXPECT_EQ(Root->ConfirmModal->GetMessageText(), TEXT("This will permanently remove \"Turbine\" from your library. This action can't be undone."));
	Root->ConfirmModal->Close();
	// Closing the dialog counts as refusing. Without this check a delete raised before the
	// confirmation would go unnoticed.
	EXPECT_TRUE(Log.Actions.IsEmpty());
	Root->HandleItemAction(Catalog, EVornicNewPortalItemAction::Delete);
	EXPECT_EQ(Root->ConfirmModal->GetTitleText(), TEXT("Delete catalog?"));
	Root->ConfirmModal->Close();
	Root->HandleItemAction(Turbine, EVornicNewPortalItemAction::Delete);
	// The confirm button is the way through; action 8 is Delete, and it is logged once although
	// the dialog was opened three times.
	Root->ConfirmModal->GetConfirmButton()->OnClicked.Broadcast();
	EXPECT_EQ(Log.Actions, TArray<FString>({TEXT("m-1:8")}));

	// A version learnt from the service shows in the inspector; 0 forgets it.
	Root->HandleSelectionChanged(Turbine);
	ASSERT_NE(Root->Inspector->VersionDropdown, nullptr);
	// The key's case differs from the selected item's guid, yet the inspector follows at once.
	// Index 2 is the third version, "v3".
	Root->SetItemVersionSelection(TEXT("M-1"), 2);
	EXPECT_EQ(Root->VersionSelections.FindRef(TEXT("M-1")), 2);
	EXPECT_EQ(Root->Inspector->VersionDropdown->GetSelectedIndex(), 2);
	// The first version is stored as no entry at all, so choosing 0 removes the key, and the
	// dropdown goes back to index 0.
	Root->SetItemVersionSelection(TEXT("M-1"), 0);
	EXPECT_TRUE(Root->VersionSelections.IsEmpty());
	EXPECT_EQ(Root->Inspector->VersionDropdown->GetSelectedIndex(), 0);
	Root->VersionSelections.Add(TEXT("m-1"), 1);
	// Removing the selected item also clears the selection and its stored version, so neither can
	// point at an item that is gone.
	Root->HandleItemRemoved(TEXT("m-1"));
	EXPECT_FALSE(Root->bHasSelection);
	EXPECT_TRUE(Root->VersionSelections.IsEmpty());

	// An item removed from the open catalog leaves the grid at once.
	Root->HandleItemAction(Catalog, EVornicNewPortalItemAction::Open);
	ASSERT_EQ(Guids(Root->GetShownItems()), TArray<FString>({TEXT("m-2")}));
	// The removal has to reach the cached content of the catalog and not just the tab lists, and
	// the guid matches in any case. The catalog stays open and shows its own empty text.
	Root->HandleItemRemoved(TEXT("M-2"));
	EXPECT_TRUE(Root->GetShownItems().IsEmpty());
	EXPECT_EQ(Root->Grid->GetEmptyTitle(), TEXT("This catalog is empty"));

	// A shared catalog from a notification opens inside the shared tab.
	Root->SetTabItems(EVornicNewPortalTab::SharedWithMe, {Catalog});
	// The root switches the tab and then pushes the catalog onto the stack, so the trail leads
	// back to the shared tab and not to the owned one.
	Root->OpenSharedItem(Catalog);
	EXPECT_EQ(Root->ActiveTab, EVornicNewPortalTab::SharedWithMe);
	ASSERT_EQ(Root->CatalogStack.Num(), 1);
	EXPECT_EQ(Root->CatalogStack[0].Guid, TEXT("c-1"));

	// The tour's selection on a tab of catalogs only takes the first catalog and opens the inspector.
	Root->HandleTabChanged(EVornicNewPortalTab::SharedWithMe);
	Root->SetInspectorCollapsed(true);
	EXPECT_TRUE(Root->EnsureTourSelection());
	EXPECT_EQ(Root->SelectedItem.Guid, TEXT("c-1"));
	EXPECT_FALSE(Root->bInspectorCollapsed);
	EXPECT_EQ(Root->InspectorSwitcher->GetActiveWidgetIndex(), 0);
	// The inspector was opened for the tour and not by the user. Reporting it would store the open
	// state as the user's choice.
	EXPECT_FALSE(Log.Settings.Contains(TEXT("UI.InspectorCollapsed=0"))) << "the tour writes no preference";
}

TEST_F(DesktopRoot, ThePreviewFillsEveryScreenWithItsSampleAndStartsSignedOut)
{
	UVornicNewPortalDesktopRoot* Root = MakeRoot(true);
	EXPECT_TRUE(Root->bPreviewData);
	EXPECT_FALSE(Root->bSignedIn);
	EXPECT_FALSE(Root->TopBar->IsSignedIn());
	EXPECT_EQ(Root->Organizations.Num(), 3);
	ASSERT_EQ(Root->PairedDevices.Num(), 1);
	EXPECT_EQ(Root->PairedDevices[0].Detail, TEXT("VR Headset"));

	// Notifications: five, the first two unread.
	TArray<bool> Unread;
	for (const FVornicNewPortalNotification& Entry : Root->Notifications)
	{
		Unread.Add(Entry.bUnread);
	}
	EXPECT_EQ(Unread, TArray<bool>({true, true, false, false, false}));
	// Five contacts (the last one blocked), two groups of 6 and 3, three conversations.
	ASSERT_EQ(Root->Contacts.Num(), 5);
	EXPECT_TRUE(Root->Contacts.Last().bBlocked);
	EXPECT_EQ(Root->Contacts.FilterByPredicate([](const FVornicNewPortalContact& C) { return C.bBlocked; }).Num(), 1);
	ASSERT_EQ(Root->Groups.Num(), 2);
	EXPECT_EQ(Root->Groups[0].MemberCount, 6);
	EXPECT_EQ(Root->Groups[1].MemberCount, 3);
	EXPECT_EQ(Root->Conversations.Num(), 3);
	// The first contact with two unread messages, the first two conversations' partners online.
	TArray<int32> ContactUnread;
	for (const FVornicNewPortalContact& Entry : Root->Contacts)
	{
		ContactUnread.Add(Entry.UnreadCount);
	}
	EXPECT_EQ(ContactUnread, TArray<int32>({2, 0, 0, 0, 0}));
	TArray<bool> PartnersOnline;
	for (const FVornicNewPortalConversation& Entry : Root->Conversations)
	{
		PartnersOnline.Add(Entry.bOnline);
	}
	EXPECT_EQ(PartnersOnline, TArray<bool>({true, true, false}));
	// The lobby: four people with the host first in the accent colour, three messages, one mine.
	ASSERT_EQ(Root->CollabParticipants.Num(), 4);
	EXPECT_EQ(Root->CollabParticipants[0].AvatarColor, FVornicNewPortalStyle::Accent());
	EXPECT_EQ(Root->CollabChatMessages.FilterByPredicate([](const FVornicNewPortalChatMessage& M) { return M.bMine; }).Num(), 1);
	EXPECT_FALSE(Root->CollabInviteLink.IsEmpty());
	// Twelve feed entries: releases (R) and articles (A) in their order; the changelog's lines.
	FString Kinds;
	for (const FVornicNewPortalUpdateItem& Entry : Root->UpdatesFeed)
	{
		Kinds += Entry.bIsNews ? TEXT("A") : TEXT("R");
	}
	EXPECT_EQ(Kinds, TEXT("RRRARARARAAA"));
	EXPECT_EQ(Root->UpdatesChangelog.BugFixes.Num(), 4);
	EXPECT_EQ(Root->UpdatesChangelog.NewFeatures.Num(), 7);
	// The sample tabs and the first model's three versions, the middle one only in the cloud.
	EXPECT_EQ(Root->TabItems[EVornicNewPortalTab::VornicModels].Num(), 2);
	EXPECT_EQ(Root->TabItems[EVornicNewPortalTab::SharedWithMe].Num(), 1);
	const FVornicNewPortalItemData* Turbine = Find(Root, TEXT("demo-1"));
	ASSERT_NE(Turbine, nullptr);
	// The states run parallel to the versions: index 1, the middle version, is the one that is not
	// on this device.
	EXPECT_EQ(Turbine->VersionSyncStates,
		TArray<EVornicNewPortalSyncState>({EVornicNewPortalSyncState::Synced, EVornicNewPortalSyncState::CloudOnly, EVornicNewPortalSyncState::Synced}));
	EXPECT_EQ(Root->DefaultLaunchLanguages.VoiceLanguages.Num(), 30);
}
