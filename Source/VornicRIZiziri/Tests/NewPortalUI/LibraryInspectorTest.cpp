// The library inspector's panel: what its preview, version dropdown, storage chip, offline card,
// tags and texts show for an item, and what a click on the star, a version or the offline switch
// asks of its owner.
#include "PortalScreenFixture.h"

#include "Components/Border.h"
#include "Components/Button.h"
#include "Components/TextBlock.h"
#include "Components/Image.h"
#include "Components/WidgetSwitcher.h"
#include "Components/WrapBox.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalGlyphIcon.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalMenuAnchor.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalToggle.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalTooltip.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalVersionDropdown.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopDetailModal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopInspector.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopModelGrid.h"

using namespace VornicNewPortalTests;

namespace
{
	// Tests here use either a panel on its own, with Item and bHasItem written straight into it,
	// or a whole root, where a click on a grid card selects the item first.
	class LibraryInspector : public FPortalScreenTest
	{
	protected:
		void TearDown() override
		{
			// The compact flag is static, so it outlives the test that sets it. Clearing it here,
			// not at the end of that test, also covers a run that an ASSERT ends early.
			FVornicNewPortalStyle::SetCompactShell(false);
			FPortalScreenTest::TearDown();
		}
		// bCompact has to be set before EnsureLayoutBuilt, because the build decides from it which
		// parts exist: a desktop panel ends up with no offline card at all. The panel comes back
		// without an item, so the caller fills it and calls ApplyItem.
		UVornicNewPortalDesktopInspector* MakePanel(bool bCompact) const
		{
			UVornicNewPortalDesktopInspector* Panel =
				CreateWidget<UVornicNewPortalDesktopInspector>(World(), UVornicNewPortalDesktopInspector::StaticClass());
			Panel->bCompact = bCompact;
			Panel->EnsureLayoutBuilt();
			return Panel;
		}
		// The base item that tests copy and then change. VersionNames and VersionSyncStates run in
		// parallel, index 0 being the original. Thumbnail, description, tags and sharer are left
		// unset, which the checks on placeholders rely on.
		static FVornicNewPortalItemData Versioned()
		{
			FVornicNewPortalItemData Item;
			Item.Guid = TEXT("item-v");
			Item.Name = TEXT("Pump house");
			Item.Author = TEXT("Ann");
			Item.bIsOwned = true;
			Item.SyncState = EVornicNewPortalSyncState::Synced;
			Item.bHasVersions = true;
			Item.VersionNames = {TEXT("Original"), TEXT("Version 1"), TEXT("Version 2")};
			Item.VersionSyncStates = {EVornicNewPortalSyncState::Synced, EVornicNewPortalSyncState::CloudOnly, EVornicNewPortalSyncState::CloudOnly};
			return Item;
		}
		// A missing widget counts as not shown, so a part that was not built and one that is
		// collapsed read the same. The check looks at the widget's own visibility, not at its
		// parents', and Hidden counts as shown.
		static bool Shown(const UWidget* Widget) { return Widget && Widget->GetVisibility() != ESlateVisibility::Collapsed; }
		// A missing block gives a marker text, so the comparison fails with a readable message
		// instead of a crash on null.
		static FString TextOf(const UTextBlock* Block) { return Block ? Block->GetText().ToString() : FString(TEXT("<none>")); }
	};
}

TEST_F(LibraryInspector, TheRegionsFollowTheItemsKindStorageVersionsAndAttempts)
{
	struct FCase
	{
		const TCHAR* Label;
		EVornicNewPortalItemKind Kind;
		EVornicNewPortalSyncState Sync;
		bool bNamedVersions;
		int32 Attempts;  // below -1: no attempts line
		const TCHAR* KindText;
		bool bDropdown;
		const TCHAR* Chip;  // empty: no chip
		const TCHAR* ChipGlyph;
		const TCHAR* AttemptsText;
		bool bOfflineCard;  // compact shell, offline use offered
	};
	const FCase Cases[] = {
		{TEXT("synced model"), EVornicNewPortalItemKind::Model, EVornicNewPortalSyncState::Synced, true, -1, TEXT("MODEL"), true, TEXT("Downloaded"),
			TEXT("cloud-download"), TEXT("Unlimited"), true},
		{TEXT("local tutorial"), EVornicNewPortalItemKind::Tutorial, EVornicNewPortalSyncState::LocalOnly, true, 0, TEXT("TUTORIAL"), true, TEXT("Local"),
			TEXT("cloud"), TEXT("0"), true},
		// Versions flagged without names: no dropdown.
		{TEXT("cloud model"), EVornicNewPortalItemKind::Model, EVornicNewPortalSyncState::CloudOnly, false, -2, TEXT("MODEL"), false, TEXT("Cloud"),
			TEXT("cloud"), nullptr, true},
		// A catalog has neither versions, storage nor offline use here.
		{TEXT("catalog"), EVornicNewPortalItemKind::Catalog, EVornicNewPortalSyncState::Synced, true, -2, TEXT("CATALOG"), false, TEXT(""), nullptr,
			nullptr, false},
	};
	// Both panels are reused for all the cases, so each ApplyItem must also take away what the
	// case before it showed. The dropdown of the local tutorial, for example, has to be gone again
	// for the cloud model.
	UVornicNewPortalDesktopInspector* Desktop = MakePanel(false);
	UVornicNewPortalDesktopInspector* Compact = MakePanel(true);
	EXPECT_EQ(Desktop->OfflineCard, nullptr) << "the offline card is the compact shell's";
	ASSERT_NE(Compact->OfflineCard, nullptr);
	for (const FCase& Case : Cases)
	{
		const std::string Label = TCHAR_TO_UTF8(Case.Label);
		FVornicNewPortalItemData Item = Versioned();
		Item.Kind = Case.Kind;
		Item.SyncState = Case.Sync;
		Item.bOfflineAvailable = true;
		// An attempts value of -1 still has a line and reads Unlimited, 0 has a line and reads 0,
		// and -2 clears the flag so that the row collapses.
		Item.bHasAttempts = Case.Attempts >= -1;
		Item.RemainingAttempts = Case.Attempts;
		if (!Case.bNamedVersions)
		{
			// bHasVersions and the sync states stay set, so the names alone decide here that the
			// dropdown is hidden.
			Item.VersionNames.Reset();
		}
		for (UVornicNewPortalDesktopInspector* Panel : {Desktop, Compact})
		{
			// ApplyItem redraws from these two fields, so both are written before it is called.
			Panel->Item = Item;
			Panel->bHasItem = true;
			Panel->ApplyItem();
			EXPECT_EQ(TextOf(Panel->KindPillText), Case.KindText) << Label;
			EXPECT_EQ(Shown(Panel->VersionDropdown), Case.bDropdown) << Label;
			EXPECT_EQ(Shown(Panel->MetaChip), *Case.Chip != 0) << Label;
			// The catalog case has a null glyph, so text and icon are compared only where a chip
			// is expected.
			if (*Case.Chip)
			{
				EXPECT_EQ(TextOf(Panel->MetaChipText), Case.Chip) << Label;
				EXPECT_EQ(Panel->MetaChipIcon->GetGlyph(), FName(Case.ChipGlyph)) << Label;
			}
			EXPECT_EQ(Shown(Panel->AttemptsRow), Case.AttemptsText != nullptr) << Label;
			if (Case.AttemptsText)
			{
				EXPECT_EQ(TextOf(Panel->AttemptsValueText), Case.AttemptsText) << Label;
			}
		}
		EXPECT_EQ(Shown(Compact->OfflineCard), Case.bOfflineCard) << Label;
	}
	// The dropdown lists the names and shows the first; the author line, the shared-from line, an
	// empty description and the tags.
	FVornicNewPortalItemData Item = Versioned();
	Item.SharedFrom = TEXT("Omar");
	Item.Tags = {TEXT("water"), TEXT("pumps")};
	// bHasItem is still true from the loop. The panel last drew a catalog, so this draw has to
	// bring the versions back as well.
	Desktop->Item = Item;
	Desktop->ApplyItem();
	EXPECT_EQ(TextOf(Desktop->VersionDropdown->ChipText), TEXT("Original"));
	EXPECT_EQ(TextOf(Desktop->AuthorText), TEXT("By Ann"));
	EXPECT_TRUE(Shown(Desktop->SharedFromRow));
	EXPECT_EQ(TextOf(Desktop->SharedFromNameText), TEXT("Omar"));
	EXPECT_EQ(TextOf(Desktop->DescriptionText), TEXT("No description added."));
	EXPECT_EQ(Desktop->TagsBox->GetChildrenCount(), 2);
	EXPECT_TRUE(Shown(Desktop->TagsBox));
	EXPECT_TRUE(Shown(Desktop->PreviewPlaceholder)) << "no thumbnail: the logo";
	EXPECT_FALSE(Shown(Desktop->PreviewImage));
	// The same panel is drawn again with both fields emptied, to show that the rows collapse and
	// do not keep Omar and the two tags.
	Item.SharedFrom.Reset();
	Item.Tags.Reset();
	Desktop->Item = Item;
	Desktop->ApplyItem();
	EXPECT_FALSE(Shown(Desktop->SharedFromRow));
	EXPECT_FALSE(Shown(Desktop->TagsBox));
}

// Two dropdowns, one in the inspector and one in the detail modal, stand for a single choice per
// item. The test picks in one, reads the other, then goes the opposite way, while the root reports
// each pick through OnVersionSelected.
TEST_F(LibraryInspector, AVersionPickedInEitherDropdownIsTheItemsVersionEverywhere)
{
	UVornicNewPortalDesktopRoot* Root = MakeRoot();
	TArray<FVornicNewPortalItemData> Items = {Versioned()};
	Root->Grid->bQuickActions = false;
	Root->SetTabItems(EVornicNewPortalTab::MyModels, Items);
	Root->SetInspectorCollapsed(false);
	TArray<FString> Picked;
	// Each pick is stored as id and index, such as item-v=2. Comparing the whole list later also
	// catches a pick that is reported twice.
	Root->OnVersionSelected.AddLambda([&Picked](const FVornicNewPortalItemData& Item, int32 Index) {
		Picked.Add(FString::Printf(TEXT("%s=%d"), *Item.Guid, Index));
	});
	Show(Root);
	// The cards take their places once the grid has measured its rows, a frame later.
	TickSlate();
	// The click selects the item, which is what fills the inspector. The steps below need it,
	// hence the ASSERT.
	ASSERT_TRUE(FWidgetAutomation::Click(TEXT("GridCard0")));
	TickSlate();
	UVornicNewPortalVersionDropdown* Inspector = Root->Inspector->VersionDropdown;
	ASSERT_TRUE(Shown(Inspector));

	// The inspector's chip opens the list; a row picks that version.
	ASSERT_TRUE(FWidgetAutomation::Click(Inspector->Chip->GetName()));
	// The menu needs a frame to open and lay out its rows before one of them can be clicked.
	TickSlate();
	ASSERT_TRUE(Inspector->MenuAnchor->IsOpen());
	// Option numbers start at 0 with Original, so Option2 is Version 2. The detail's rows carry
	// another prefix, which keeps the two lists apart when a widget is looked up by name.
	ASSERT_TRUE(FWidgetAutomation::Click(TEXT("InspectorVersionsOption2")));
	TickSlate();
	EXPECT_FALSE(Inspector->MenuAnchor->IsOpen());
	EXPECT_EQ(Picked, TArray<FString>({TEXT("item-v=2")}));
	EXPECT_EQ(TextOf(Inspector->ChipText), TEXT("Version 2"));
	// The grid redraws the selection: the pick stays.
	Root->SetTabItems(EVornicNewPortalTab::MyModels, Items);
	TickSlate();
	// Items was never changed and holds no chosen version, so index 2 can only have survived from
	// the pick.
	EXPECT_EQ(Inspector->GetSelectedIndex(), 2);

	// The detail opens on that version; a pick there comes back to the inspector.
	Root->ShowItemDetails(Items[0]);
	TickSlate();
	UVornicNewPortalVersionDropdown* Detail = Root->DetailModal->VersionDropdown;
	ASSERT_TRUE(Shown(Detail));
	// ShowItemDetails was given the unchanged item, so this text has to come from the pick made in
	// the inspector.
	EXPECT_EQ(TextOf(Detail->ChipText), TEXT("Version 2"));
	ASSERT_TRUE(FWidgetAutomation::Click(Detail->Chip->GetName()));
	TickSlate();
	ASSERT_TRUE(FWidgetAutomation::Click(TEXT("DetailVersionsOption1")));
	TickSlate();
	// Still one entry per click: neither the grid's redraw nor opening the detail reported a pick
	// of its own.
	EXPECT_EQ(Picked, TArray<FString>({TEXT("item-v=2"), TEXT("item-v=1")}));
	EXPECT_EQ(Inspector->GetSelectedIndex(), 1);
	EXPECT_EQ(TextOf(Inspector->ChipText), TEXT("Version 1"));
	Root->RemoveFromParent();
}

// A click on the star raises ToggleFavorite from the panel, the root changes FavoriteGuids, and
// the panel is redrawn with the other glyph and tip. The same action serves for adding and for
// removing.
TEST_F(LibraryInspector, TheStarTogglesTheShellsFavouriteAndAnEmptyPanelRaisesNothing)
{
	UVornicNewPortalDesktopRoot* Root = MakeRoot();
	FVornicNewPortalItemData Item = Versioned();
	// A new id cannot already be among the favourites, which the first star-plus check depends on.
	Item.Guid = FGuid::NewGuid().ToString();
	Root->Grid->bQuickActions = false;
	Root->SetTabItems(EVornicNewPortalTab::MyModels, {Item});
	Root->SetInspectorCollapsed(false);
	Show(Root);
	// The cards take their places once the grid has measured its rows, a frame later.
	TickSlate();
	ASSERT_TRUE(FWidgetAutomation::Click(TEXT("GridCard0")));
	TickSlate();
	UVornicNewPortalDesktopInspector* Panel = Root->Inspector;
	TArray<EVornicNewPortalItemAction> Raised;
	// This listener is added next to those already bound, so the root still reacts to the click as
	// well.
	Panel->OnItemAction.AddLambda([&Raised](const FVornicNewPortalItemData&, EVornicNewPortalItemAction Action) { Raised.Add(Action); });
	EXPECT_EQ(Panel->FavoriteIcon->GetGlyph(), FName(TEXT("star-plus")));
	// The pointer is kept across the click, so that the later check can tell a changed text from a
	// replaced tooltip.
	const UVornicNewPortalTooltip* Tip = Cast<UVornicNewPortalTooltip>(Panel->FavoriteButton->GetToolTip());
	ASSERT_NE(Tip, nullptr);
	EXPECT_EQ(Tip->GetTipText(), TEXT("Add to favorites"));

	ASSERT_TRUE(FWidgetAutomation::Click(TEXT("InspectorFavorite")));
	TickSlate();
	EXPECT_EQ(Raised, TArray<EVornicNewPortalItemAction>({EVornicNewPortalItemAction::ToggleFavorite}));
	EXPECT_TRUE(Root->FavoriteGuids.Contains(Item.Guid));
	EXPECT_EQ(Panel->FavoriteIcon->GetGlyph(), FName(TEXT("star-minus")));
	// Every redraw retells the one tooltip.
	EXPECT_EQ(Panel->FavoriteButton->GetToolTip(), Tip);
	EXPECT_EQ(Tip->GetTipText(), TEXT("Remove from favorites"));
	ASSERT_TRUE(FWidgetAutomation::Click(TEXT("InspectorFavorite")));
	TickSlate();
	EXPECT_FALSE(Root->FavoriteGuids.Contains(Item.Guid));
	EXPECT_EQ(Panel->FavoriteIcon->GetGlyph(), FName(TEXT("star-plus")));

	// Without a selection the panel shows its empty page and the star asks for nothing.
	Root->ClearItemSelection();
	TickSlate();
	EXPECT_EQ(Panel->Switcher->GetActiveWidgetIndex(), 0);
	// The two clicks above left two entries, which would hide whether the next call adds one.
	Raised.Reset();
	// Calling the handler directly goes round the button, so the handler itself must notice that
	// there is no item.
	Panel->HandleFavoriteClicked();
	EXPECT_TRUE(Raised.IsEmpty());
	Root->RemoveFromParent();
}

// The switch shows its new position at once, but the panel does not write it into Item. It is up
// to the listener to change the flag; until then a redraw returns to the old state.
TEST_F(LibraryInspector, TheOfflineSwitchShowsTheNewStateAndAsksWithTheItemAsItWas)
{
	FVornicNewPortalStyle::SetCompactShell(true);
	UVornicNewPortalDesktopInspector* Panel = MakePanel(true);
	FVornicNewPortalItemData Item = Versioned();
	// The item is local, yet the card will read Cloud Only: its text follows bOfflineEnabled and
	// not the storage state.
	Item.SyncState = EVornicNewPortalSyncState::LocalOnly;
	Item.bOfflineAvailable = true;
	Item.bOfflineEnabled = false;
	Panel->Item = Item;
	Panel->bHasItem = true;
	Panel->ApplyItem();
	// The flag is copied at the moment of the call, so it shows what the listener was handed, not
	// what the item holds later.
	TArray<TPair<EVornicNewPortalItemAction, bool>> Raised;
	Panel->OnItemAction.AddLambda([&Raised](const FVornicNewPortalItemData& Asked, EVornicNewPortalItemAction Action) {
		Raised.Add({Action, Asked.bOfflineEnabled});
	});
	// With no root around it, the panel goes into the viewport by itself so that the click can
	// reach the toggle.
	ASSERT_TRUE(Panel->AddToViewport());
	TickSlate();
	ASSERT_TRUE(Shown(Panel->OfflineCard));
	EXPECT_EQ(TextOf(Panel->OfflineStateText), TEXT("Cloud Only"));
	ASSERT_TRUE(FWidgetAutomation::Click(Panel->OfflineToggle->Track->GetName()));
	TickSlate();
	ASSERT_EQ(Raised.Num(), 1);
	EXPECT_EQ(Raised[0].Key, EVornicNewPortalItemAction::ToggleOffline);
	EXPECT_FALSE(Raised[0].Value) << "the owner decides: the item keeps its flag";
	EXPECT_EQ(TextOf(Panel->OfflineStateText), TEXT("Available on this device"));
	EXPECT_TRUE(Panel->OfflineToggle->IsChecked());
	// Drawn again from the item, the card shows the item's state and raises nothing.
	Panel->ApplyItem();
	EXPECT_EQ(TextOf(Panel->OfflineStateText), TEXT("Cloud Only"));
	EXPECT_FALSE(Panel->OfflineToggle->IsChecked());
	// If setting the toggle from code raised the action, this would be 2, and an owner that
	// redraws in answer to a request would be asked again.
	EXPECT_EQ(Raised.Num(), 1);
	Panel->RemoveFromParent();
}
