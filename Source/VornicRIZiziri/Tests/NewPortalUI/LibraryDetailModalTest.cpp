// The item detail modal: hero picture, attempts, description, versions, owner actions, shared-with
// pills and the offline switch, for the item it shows.
#include "PortalScreenFixture.h"

#include "Components/Border.h"
#include "Components/Button.h"
#include "Components/Image.h"
#include "Components/TextBlock.h"
#include "Components/WrapBox.h"
#include "Engine/Texture2D.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalIconButton.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalRemovablePill.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalToggle.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalVersionDropdown.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopDetailModal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopConnectModal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopInspector.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopModelGrid.h"
#include "InputCoreTypes.h"

namespace
{
	// Checks the item detail modal, and further down the inspector rail, by giving them item data
	// and reading back visibility, texts and raised actions. This fixture builds a root for each
	// test, takes the modal from it and records each item action together with its item. Both
	// widgets are refreshed from a whole item, through Show or ApplyItem, so a test edits its own
	// copy and hands it over again for a change to appear. Clicks need the root shown and Slate
	// ticked first.
	class LibraryDetailModal : public VornicNewPortalTests::FPortalScreenTest
	{
	protected:
		void SetUp() override
		{
			// An override replaces the base's SetUp, so it has to be called by hand, before
			// MakeRoot is used.
			FPortalScreenTest::SetUp();
			Root = MakeRoot();
			Modal = Root->DetailModal;
			// A fatal failure in SetUp makes gtest skip the test body, so the tests can use Modal
			// without checking it again.
			ASSERT_NE(Modal, nullptr);
			Modal->OnItemAction.AddLambda([this](const FVornicNewPortalItemData& Item, EVornicNewPortalItemAction Action) { Actions.Add({Item, Action}); });
		}
		// The common starting item: owned and synced, with the other fields at their defaults.
		// Tests change just the fields they are about.
		static FVornicNewPortalItemData Owned()
		{
			FVornicNewPortalItemData Item;
			Item.Guid = TEXT("Item-9");
			Item.Name = TEXT("Pump house");
			Item.bIsOwned = true;
			Item.SyncState = EVornicNewPortalSyncState::Synced;
			return Item;
		}
		// A missing widget counts as not shown. The check looks at the widget's own visibility,
		// not at its parents, and treats everything but Collapsed as shown.
		static bool Shown(const UWidget* Widget) { return Widget && Widget->GetVisibility() != ESlateVisibility::Collapsed; }

		UVornicNewPortalDesktopRoot* Root = nullptr;
		UVornicNewPortalDesktopDetailModal* Modal = nullptr;
		// The item is stored with the action, so a test can see which state the listener was
		// given.
		TArray<TPair<FVornicNewPortalItemData, EVornicNewPortalItemAction>> Actions;
	};
}

TEST_F(LibraryDetailModal, TheHeroFollowsThePictureAndTheTextsFollowTheItem)
{
	FVornicNewPortalItemData Item = Owned();
	Item.bHasAttempts = true;
	// A negative count stands for no limit and reads "Unlimited"; the 0 further down is a real
	// count and reads "0".
	Item.RemainingAttempts = -1;
	Item.bHasVersions = true;
	Modal->Show(Item);
	EXPECT_TRUE(Shown(Modal->HeroPlaceholder));
	EXPECT_FALSE(Shown(Modal->HeroImage));
	// No picture yet, so a null one keeps the placeholder.
	Modal->SetFullImage(nullptr);
	EXPECT_TRUE(Shown(Modal->HeroPlaceholder));
	Modal->SetFullImage(UTexture2D::CreateTransient(4, 4, PF_B8G8R8A8));
	EXPECT_FALSE(Shown(Modal->HeroPlaceholder));
	EXPECT_TRUE(Shown(Modal->HeroImage));
	// A null after a picture keeps the picture: it must not bring the placeholder back while the
	// same item is shown.
	Modal->SetFullImage(nullptr);
	EXPECT_TRUE(Shown(Modal->HeroImage));

	EXPECT_EQ(Modal->TitleText->GetText().ToString(), TEXT("Pump house"));
	// The author line takes the meta line only: an empty one stays empty, the date is not put in.
	Item.Author = TEXT("Ann");
	Item.Modified = TEXT("May 1, 2024");
	Modal->Show(Item);
	EXPECT_EQ(Modal->AuthorMetaText->GetText().ToString(), TEXT("By Ann  \u00B7  "));
	Item.MetaLine = TEXT("48 MB");
	Modal->Show(Item);
	EXPECT_EQ(Modal->AuthorMetaText->GetText().ToString(), TEXT("By Ann  \u00B7  48 MB"));
	EXPECT_EQ(Modal->AttemptsValueText->GetText().ToString(), TEXT("Unlimited"));
	EXPECT_EQ(Modal->DescriptionText->GetText().ToString(), TEXT("No description added."));
	// Versions flagged but none named: the badge shows, the choice does not.
	EXPECT_TRUE(Shown(Modal->BadgeVersions));
	// The badge follows the flag, while the dropdown needs names to offer, so it appears once
	// VersionNames is filled below.
	EXPECT_FALSE(Shown(Modal->VersionDropdown));
	EXPECT_FALSE(Shown(Modal->TagsBox));

	Item.RemainingAttempts = 0;
	Item.Description = TEXT("Two pumps.");
	Item.Tags = {TEXT("water")};
	Item.VersionNames = {TEXT("Original"), TEXT("Version 1")};
	Modal->Show(Item);
	EXPECT_EQ(Modal->AttemptsValueText->GetText().ToString(), TEXT("0"));
	EXPECT_EQ(Modal->DescriptionText->GetText().ToString(), TEXT("Two pumps."));
	EXPECT_TRUE(Shown(Modal->VersionDropdown));
	EXPECT_TRUE(Shown(Modal->TagsBox));
	TArray<int32> Picked;
	Modal->OnVersionSelected.AddLambda([&Picked](const FVornicNewPortalItemData&, int32 Index) { Picked.Add(Index); });
	// Index 1 is the second name, "Version 1". The listener gets the position in the list, not the
	// text.
	Modal->ChooseVersion(1);
	EXPECT_EQ(Picked, TArray<int32>({1}));

	// The shown item, in any letter case, only while open; a favourite of another item changes nothing.
	EXPECT_TRUE(Modal->IsShowingItem(TEXT("item-9")));
	FVornicNewPortalItemData Other = Owned();
	Other.Guid = TEXT("other");
	Other.bIsFavorite = true;
	// The update carries a different GUID, so the shown item keeps its own favourite state.
	Modal->UpdateFavorite(Other);
	EXPECT_FALSE(Modal->Item.bIsFavorite);
	Modal->Close();
	// The GUID still matches here; it is the closed modal that makes the answer false.
	EXPECT_FALSE(Modal->IsShowingItem(TEXT("Item-9")));
}

// One modal shows all the cases in turn, so Show must also switch off buttons that the case before
// had enabled.
TEST_F(LibraryDetailModal, OwnerActionsAndRemovableSharesNeedOwnership)
{
	struct FCase
	{
		const TCHAR* Label;
		bool bOwned;
		EVornicNewPortalItemKind Kind;
		EVornicNewPortalSyncState Sync;
		// Whether each of the five owner actions should be enabled, in the order in which they are
		// checked below.
		bool bShare, bEdit, bUpload, bSave, bDelete;
	};
	// The first case is local only, the state that lets an owner upload, so ownership alone must
	// block it. Between the two owned models only the sync state differs, and only Upload changes
	// with it.
	const FCase Cases[] = {
		{TEXT("not owned"), false, EVornicNewPortalItemKind::Model, EVornicNewPortalSyncState::LocalOnly, false, false, false, false, false},
		{TEXT("owned, synced"), true, EVornicNewPortalItemKind::Model, EVornicNewPortalSyncState::Synced, true, true, false, true, true},
		{TEXT("owned, local only"), true, EVornicNewPortalItemKind::Model, EVornicNewPortalSyncState::LocalOnly, true, true, true, true, true},
		// A catalog cannot be saved to a file.
		{TEXT("owned catalog"), true, EVornicNewPortalItemKind::Catalog, EVornicNewPortalSyncState::LocalOnly, true, true, true, false, true},
	};
	for (const FCase& Case : Cases)
	{
		FVornicNewPortalItemData Item = Owned();
		Item.bIsOwned = Case.bOwned;
		Item.Kind = Case.Kind;
		Item.SyncState = Case.Sync;
		Modal->Show(Item);
		EXPECT_EQ(Modal->IsOwnerActionEnabled(EVornicNewPortalItemAction::Share), Case.bShare) << TCHAR_TO_UTF8(Case.Label);
		EXPECT_EQ(Modal->IsOwnerActionEnabled(EVornicNewPortalItemAction::Edit), Case.bEdit) << TCHAR_TO_UTF8(Case.Label);
		EXPECT_EQ(Modal->IsOwnerActionEnabled(EVornicNewPortalItemAction::Upload), Case.bUpload) << TCHAR_TO_UTF8(Case.Label);
		EXPECT_EQ(Modal->IsOwnerActionEnabled(EVornicNewPortalItemAction::Save), Case.bSave) << TCHAR_TO_UTF8(Case.Label);
		EXPECT_EQ(Modal->IsOwnerActionEnabled(EVornicNewPortalItemAction::Delete), Case.bDelete) << TCHAR_TO_UTF8(Case.Label);
		// Entries without a GUID (or past the GUID list) are plain pills.
		Modal->SetSharedWith({TEXT("Ann"), TEXT("No guid"), TEXT("Past the end")}, {TEXT("c-ann"), TEXT("")}, {});
		// Three names meet two GUIDs: Ann has one, the second is empty and the third is past the
		// end. That leaves one removable share for an owner and none for anyone else.
		EXPECT_EQ(Modal->NumRemovableShares(), Case.bOwned ? 1 : 0) << TCHAR_TO_UTF8(Case.Label);
		// The section stays visible without ownership; just the removing is withheld.
		EXPECT_TRUE(Shown(Modal->SharedSection));
	}

	FVornicNewPortalItemData Item = Owned();
	Modal->Show(Item);
	// The third list marks groups by position. The loop above passes it empty, so a missing mark
	// must be accepted too.
	Modal->SetSharedWith({TEXT("Team")}, {TEXT("g-team")}, {true});
	TArray<FString> Unshared;
	// Joins the four arguments into one string, so a single comparison checks their values and
	// their order.
	Modal->OnUnshareRequested.AddLambda([&Unshared](const FString& ItemGuid, const FString& Guid, const FString& Name, bool bGroup) {
		Unshared.Add(FString::Printf(TEXT("%s|%s|%s|%d"), *ItemGuid, *Guid, *Name, bGroup ? 1 : 0));
	});
	// The owner's pill is the toolkit's removable pill, naming the group.
	UVornicNewPortalRemovablePill* Remove = nullptr;
	// The pill is created from the list at run time and has no member to reach it by, so it is
	// looked up by its name, which ends in its position.
	Modal->WidgetTree->ForEachWidget([&Remove](UWidget* Widget) {
		if (Widget->GetFName() == FName(TEXT("DetailUnshare0")))
		{
			// The cast gives null for a widget of another class, so the check below covers the
			// name and the type together.
			Remove = Cast<UVornicNewPortalRemovablePill>(Widget);
		}
	});
	ASSERT_NE(Remove, nullptr);
	EXPECT_EQ(Remove->ContactName, TEXT("Team"));
	EXPECT_TRUE(Remove->bIsGroup);
	Remove->OnRemove.Broadcast();
	EXPECT_EQ(Unshared, TArray<FString>({TEXT("Item-9|g-team|Team|1")}));
}

TEST_F(LibraryDetailModal, TheToolkitButtonsRaiseTheirActionsByClick)
{
	// The count is asserted first because index 4, the Delete button, is read next.
	ASSERT_EQ(Modal->OwnerActionButtons.Num(), 5);
	const UVornicNewPortalIconButton* Delete = Cast<UVornicNewPortalIconButton>(Modal->OwnerActionButtons[4]);
	ASSERT_NE(Delete, nullptr);
	EXPECT_EQ(Delete->Variant, EVornicNewPortalIconButtonVariant::Danger);
	EXPECT_EQ(Delete->GetTooltip(), TEXT("Delete"));

	// Each on a fresh portal: what the root opens for an action would cover the next button.
	const TPair<const TCHAR*, EVornicNewPortalItemAction> Cases[] = {{TEXT("DetailLaunchPrimary"), EVornicNewPortalItemAction::LaunchPrimary},
		{TEXT("DetailLaunchSecondary"), EVornicNewPortalItemAction::LaunchSecondary}, {TEXT("DetailCollaborate"), EVornicNewPortalItemAction::Collaborate},
		{TEXT("DetailShare"), EVornicNewPortalItemAction::Share}, {TEXT("DetailDelete"), EVornicNewPortalItemAction::Delete},
		{TEXT("DetailFavorite"), EVornicNewPortalItemAction::ToggleFavorite}};
	for (const TPair<const TCHAR*, EVornicNewPortalItemAction>& Case : Cases)
	{
		UVornicNewPortalDesktopRoot* Fresh = MakeRoot();
		// Declared inside the loop, so each button is compared with its own click alone.
		TArray<EVornicNewPortalItemAction> Raised;
		Fresh->DetailModal->OnItemAction.AddLambda([&Raised](const FVornicNewPortalItemData&, EVornicNewPortalItemAction Action) {
			// The offline action is kept out of the list, so the comparison is about the clicked
			// button.
			if (Action != EVornicNewPortalItemAction::ToggleOffline)
			{
				Raised.Add(Action);
			}
		});
		Show(Fresh);
		Fresh->DetailModal->Show(Owned());
		TickSlate();
		// A failed click is noted without leaving the test, so the root is still taken down and
		// the remaining buttons are tried.
		EXPECT_TRUE(FWidgetAutomation::Click(Case.Key)) << TCHAR_TO_UTF8(Case.Key);
		EXPECT_EQ(Raised, TArray<EVornicNewPortalItemAction>({Case.Value})) << TCHAR_TO_UTF8(Case.Key);
		Fresh->RemoveFromParent();
	}

	// The hero's close button closes the card and says so.
	UVornicNewPortalDesktopRoot* Fresh = MakeRoot();
	int32 Closed = 0;
	Fresh->DetailModal->OnClosed.AddLambda([&Closed]() { ++Closed; });
	Show(Fresh);
	Fresh->DetailModal->Show(Owned());
	TickSlate();
	EXPECT_TRUE(FWidgetAutomation::Click(TEXT("DetailClose")));
	EXPECT_FALSE(Fresh->DetailModal->IsOpen());
	EXPECT_EQ(Closed, 1);
	Fresh->RemoveFromParent();
}

// The switch changes its own display at once, but the item belongs to the caller: showing an
// unchanged item puts the switch back.
TEST_F(LibraryDetailModal, TheOfflineSwitchAsksWithTheShownItemAndAReopenRestoresIt)
{
	FVornicNewPortalItemData Item = Owned();
	// Available decides whether the row is shown at all; enabled decides the position of the
	// switch and its text.
	Item.bOfflineAvailable = true;
	Item.bOfflineEnabled = false;
	Modal->Show(Item);
	ASSERT_TRUE(Shown(Modal->OfflineRow));
	EXPECT_EQ(Modal->OfflineStateText->GetText().ToString(), TEXT("Cloud Only"));
	Modal->OfflineToggle->Flip();
	// Asserted because the next lines read the first entry.
	ASSERT_EQ(Actions.Num(), 1);
	EXPECT_EQ(Actions[0].Value, EVornicNewPortalItemAction::ToggleOffline);
	// The action carries the item as it was shown, so the flag still holds the state before the
	// flip. A listener must not take it for the new one.
	EXPECT_FALSE(Actions[0].Key.bOfflineEnabled);
	EXPECT_EQ(Modal->OfflineStateText->GetText().ToString(), TEXT("Available on this device"));
	// The item still says the offline copy is off, so showing it again undoes the flip.
	Modal->Show(Item);
	EXPECT_FALSE(Modal->OfflineToggle->IsChecked());
	EXPECT_EQ(Modal->OfflineStateText->GetText().ToString(), TEXT("Cloud Only"));
	Item.bOfflineAvailable = false;
	Modal->Show(Item);
	EXPECT_FALSE(Shown(Modal->OfflineRow));
}

namespace
{
	// A suite of its own for the rail; unlike the fixture above, it leaves building the root to
	// each test.
	class LibraryInspectorRail : public VornicNewPortalTests::FPortalScreenTest
	{
	};
}

TEST_F(LibraryInspectorRail, TheRailFollowsTheItemKindOwnershipAndSyncState)
{
	UVornicNewPortalDesktopRoot* Root = MakeRoot();
	UVornicNewPortalDesktopInspectorRail* Rail = Root->InspectorRail;
	ASSERT_NE(Rail, nullptr);
	// ApplyItem is called directly below and the sections are read right after it, so the widgets
	// have to exist first.
	Rail->EnsureLayoutBuilt();
	Rail->bHasItem = false;
	Rail->ApplyItem();
	EXPECT_EQ(Rail->ItemSection->GetVisibility(), ESlateVisibility::Collapsed);

	FVornicNewPortalItemData Item;
	Item.Guid = TEXT("m1");
	Item.bIsOwned = true;
	Item.SyncState = EVornicNewPortalSyncState::LocalOnly;
	// The rail works on its own copy, so each change to the local item has to be assigned again
	// and followed by ApplyItem.
	Rail->Item = Item;
	Rail->bHasItem = true;
	Rail->ApplyItem();
	EXPECT_NE(Rail->ItemSection->GetVisibility(), ESlateVisibility::Collapsed);
	EXPECT_NE(Rail->LaunchSection->GetVisibility(), ESlateVisibility::Collapsed);
	EXPECT_EQ(Rail->CatalogSection->GetVisibility(), ESlateVisibility::Collapsed);
	// Local only: no collaboration, but upload.
	ASSERT_NE(Rail->CollabLaunchButton, nullptr);
	// Collaboration is hidden for an item that exists only locally, while Upload is enabled for
	// the same reason.
	EXPECT_EQ(Rail->CollabLaunchButton->GetVisibility(), ESlateVisibility::Collapsed);
	EXPECT_TRUE(Rail->IsOwnerActionEnabled(EVornicNewPortalItemAction::Upload));
	EXPECT_EQ(Rail->LaunchButtons.Num(), 3);
	// The toolkit's icon buttons: Delete in the danger look, the launch buttons in theirs.
	ASSERT_EQ(Rail->OwnerActionButtons.Num(), 5);
	EXPECT_EQ(CastChecked<UVornicNewPortalIconButton>(Rail->OwnerActionButtons[4])->Variant, EVornicNewPortalIconButtonVariant::Danger);
	EXPECT_EQ(CastChecked<UVornicNewPortalIconButton>(Rail->LaunchButtons[0])->Variant, EVornicNewPortalIconButtonVariant::Primary);
	EXPECT_EQ(CastChecked<UVornicNewPortalIconButton>(Rail->LaunchButtons[1])->Variant, EVornicNewPortalIconButtonVariant::VRBlue);
	// The expand button opens the panel by a click.
	Show(Root);
	// The panel is collapsed first, so the click on the rail's expand button has a state to
	// change.
	Root->SetInspectorCollapsed(true);
	TickSlate();
	ASSERT_TRUE(FWidgetAutomation::Click(TEXT("InspectorRailExpand")));
	EXPECT_FALSE(Root->bInspectorCollapsed);

	// A catalog swaps the launch section for the catalog section.
	Item.Kind = EVornicNewPortalItemKind::Catalog;
	Item.SyncState = EVornicNewPortalSyncState::Synced;
	Rail->Item = Item;
	Rail->ApplyItem();
	EXPECT_EQ(Rail->LaunchSection->GetVisibility(), ESlateVisibility::Collapsed);
	EXPECT_NE(Rail->CatalogSection->GetVisibility(), ESlateVisibility::Collapsed);
	// Save and Upload are off for different reasons: a catalog cannot be saved to a file, and a
	// synced item has nothing left to upload. Delete depends on neither.
	EXPECT_FALSE(Rail->IsOwnerActionEnabled(EVornicNewPortalItemAction::Save));
	EXPECT_FALSE(Rail->IsOwnerActionEnabled(EVornicNewPortalItemAction::Upload));
	EXPECT_TRUE(Rail->IsOwnerActionEnabled(EVornicNewPortalItemAction::Delete));

	Item.bIsOwned = false;
	Rail->Item = Item;
	Rail->ApplyItem();
	// Ownership is the one thing changed since the last step, so the loss of Delete comes from
	// that alone.
	for (EVornicNewPortalItemAction Action : {EVornicNewPortalItemAction::Share, EVornicNewPortalItemAction::Edit, EVornicNewPortalItemAction::Delete})
	{
		EXPECT_FALSE(Rail->IsOwnerActionEnabled(Action));
	}
}

// Opens the modal the way a user does, through the grid, and checks that the press that closes it
// does not also select a card.
TEST_F(LibraryInspectorRail, ADoubleClickOpensTheDetailAndAScrimPressClosesItUnseenByTheGrid)
{
	UVornicNewPortalDesktopRoot* Root = MakeRoot();
	TArray<FVornicNewPortalItemData> Items;
	for (int32 Index = 0; Index < 2; ++Index)
	{
		FVornicNewPortalItemData Item;
		Item.Guid = FString::Printf(TEXT("item-%d"), Index);
		Item.Name = FString::Printf(TEXT("Item %d"), Index);
		Items.Add(Item);
	}
	Root->Grid->bQuickActions = false;
	Root->SetTabItems(EVornicNewPortalTab::MyModels, Items);
	Show(Root);
	TickSlate();
	// The single click selects the card. The next one, with its last argument set, is the double
	// click that opens the detail.
	ASSERT_TRUE(FWidgetAutomation::Click(TEXT("GridCard1")));
	TickSlate();
	ASSERT_TRUE(FWidgetAutomation::Click(TEXT("GridCard1"), EKeys::LeftMouseButton, true));
	TickSlate();
	// Asserted before the scrim is pressed; with no modal open, that click would reach the card.
	ASSERT_TRUE(Root->DetailModal->IsShowingItem(TEXT("item-1")));
	EXPECT_EQ(UVornicNewPortalDesktopConnectModal::TextOf(Root->DetailModal->TitleText), TEXT("Item 1"));
	// The first card lies under the scrim, left of the dialog.
	ASSERT_TRUE(FWidgetAutomation::Click(TEXT("GridCard0")));
	TickSlate();
	EXPECT_FALSE(Root->DetailModal->IsOpen());
	// The click was aimed at item-0, so a press passing through the scrim would have moved the
	// selection there.
	EXPECT_EQ(Root->Grid->GetSelectedGuid(), TEXT("item-1"));
	Root->RemoveFromParent();
}

// Fills the modal with far more text than fits and compares real screen positions, so it depends
// on a finished layout.
TEST_F(LibraryDetailModal, TheLaunchFooterStaysInViewUnderALongItem)
{
	FVornicNewPortalItemData Item = Owned();
	// Sixty repeats of the sentence make the description much taller than the dialog, so the
	// content has to give way to the footer.
	for (int32 Line = 0; Line < 60; ++Line)
	{
		Item.Description += TEXT("A long description line that wraps over the dialog's width. ");
	}
	Item.bHasVersions = true;
	Item.VersionNames = {TEXT("Original"), TEXT("Version 1")};
	Show(Root);
	Modal->Show(Item);
	// Wrapped text needs a first pass to learn its width and a second one to settle its height,
	// hence the two ticks.
	TickSlate();
	TickSlate();
	const FGeometry Frame = Modal->DialogFrame->GetCachedGeometry();
	const double FrameBottom = Frame.GetAbsolutePosition().Y + Frame.GetAbsoluteSize().Y;
	// Without a layout the sizes would be zero and the comparison below could pass with nothing on
	// screen. The same goes for the button's height.
	ASSERT_GT(Frame.GetAbsoluteSize().Y, 100.0);
	ASSERT_NE(Modal->SecondaryLaunchButton, nullptr);
	const FGeometry Launch = Modal->SecondaryLaunchButton->GetCachedGeometry();
	ASSERT_GT(Launch.GetAbsoluteSize().Y, 20.0);
	// Bottom edge against bottom edge, in absolute coordinates; the half unit allows for rounding
	// in the layout.
	EXPECT_LE(Launch.GetAbsolutePosition().Y + Launch.GetAbsoluteSize().Y, FrameBottom + 0.5) << "the launch buttons lie inside the dialog";
	Root->RemoveFromParent();
}
