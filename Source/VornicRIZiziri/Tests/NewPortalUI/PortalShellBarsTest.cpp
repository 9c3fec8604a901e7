// The desktop shell's bars and the compact library header: the toolbar's density stages, title,
// breadcrumb, view toggle, search and its sort/grouping menus in both variants; the top bar's tabs,
// account chip, logo, badge, signed-in state and window buttons; the compact tab pills and breadcrumb
// row, and the compact shell's drag strip.
#include "Components/Border.h"
#include "Components/Button.h"
#include "Components/EditableTextBox.h"
#include "Components/HorizontalBox.h"
#include "Components/Image.h"
#include "Components/Overlay.h"
#include "Components/ScrollBox.h"
#include "Components/SizeBox.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"
#include "Engine/Engine.h"
#include "Engine/Texture2D.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalGlyphIcon.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalIconButton.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalMenuHost.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalTextButton.h"
#include "GUI/UserPortal/NewPortalUI/CompactShell/VornicNewPortalLandscapeRoot.h"
#include "Components/MultiLineEditableTextBox.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopAddContactModal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopAuthModal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopChangePasswordModal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopConnectModal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopEditModelModal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopGroupModal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopJoinCollabModal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopNotifPopover.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopPeopleDrawer.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopSettings.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopToolbar.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopTopBar.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopUrlLauncherModal.h"
#include "PortalScreenFixture.h"
#include "PortalDesktopWindow.h"

namespace
{
	using FToolbar = UVornicNewPortalDesktopToolbar;
	using FTopBar = UVornicNewPortalDesktopTopBar;

	// Adds builders for single bars to the screen fixture. A bar made here is laid out but not in
	// the viewport, so most tests drive it through its fields and delegates; a test that reads
	// geometry or sends real input must first put the widget on screen and tick Slate.
	class ShellBars : public VornicNewPortalTests::FPortalScreenTest
	{
	protected:
		// Returns null when the widget cannot be created, so callers assert on the result before
		// using it.
		FToolbar* MakeToolbar(bool bCompact) const
		{
			FToolbar* Toolbar = CreateWidget<FToolbar>(World(), FToolbar::StaticClass());
			if (Toolbar)
			{
				// The variant has to be chosen before the layout is built, because the build
				// decides which widgets exist: a compact toolbar ends up without title, sort
				// button and add button.
				Toolbar->bCompactLayout = bCompact;
				Toolbar->EnsureLayoutBuilt();
			}
			return Toolbar;
		}
		FTopBar* MakeTopBar() const
		{
			FTopBar* Bar = CreateWidget<FTopBar>(World(), FTopBar::StaticClass());
			if (Bar)
			{
				Bar->EnsureLayoutBuilt();
			}
			return Bar;
		}
		// A null widget counts as not shown. Just Collapsed counts as gone, so a Hidden or
		// HitTestInvisible widget passes as shown, and the visibility of the parents is not looked
		// at.
		static bool Shown(const UWidget* Widget) { return Widget && Widget->GetVisibility() != ESlateVisibility::Collapsed; }
	};

	// Every widget under Root, parents first, that is of class T.
	template <typename T>
	void CollectAll(UWidget* Root, TArray<T*>& Out)
	{
		// Ends the recursion for an empty slot or a menu host without content, so callers need not
		// check for null.
		if (!Root)
		{
			return;
		}
		// A match does not end the descent: an overlay inside another overlay is collected as
		// well, after its parent.
		if (T* Typed = Cast<T>(Root))
		{
			Out.Add(Typed);
		}
		// What a menu host holds is reached through its Content field; the panel branch below
		// walks panel children and is not relied on for it.
		if (UVornicNewPortalMenuHost* Host = Cast<UVornicNewPortalMenuHost>(Root))
		{
			CollectAll(Host->Content, Out);
		}
		if (UPanelWidget* Panel = Cast<UPanelWidget>(Root))
		{
			for (int32 Index = 0; Index < Panel->GetChildrenCount(); ++Index)
			{
				CollectAll(Panel->GetChildAt(Index), Out);
			}
		}
	}

	// The texts of a menu's rows in order, and their click targets.
	struct FMenuRows
	{
		// Both arrays are filled in the same step, so one index names the same row in Texts and
		// Buttons.
		TArray<FString> Texts;
		TArray<UVornicNewPortalTextButton*> Buttons;
	};
	// Each choice row: one label-less click surface under one label.
	FMenuRows RowsOf(UWidget* Menu)
	{
		// Rows are recognised by shape, not by name: an overlay counts when exactly one text
		// button and exactly one real label lie under it. An overlay that wraps several rows finds
		// several buttons and is passed over.
		FMenuRows Rows;
		TArray<UOverlay*> Overlays;
		CollectAll(Menu, Overlays);
		for (UOverlay* Row : Overlays)
		{
			TArray<UVornicNewPortalTextButton*> Buttons;
			TArray<UTextBlock*> Texts;
			CollectAll(Row, Buttons);
			CollectAll(Row, Texts);
			// Glyph icons are text blocks too. Left in, the check mark of a chosen row would raise
			// its count to two texts and the row would drop out of the result, shifting the
			// indexes the tests use.
			Texts.RemoveAll([](const UTextBlock* Text) { return Text->IsA<UVornicNewPortalGlyphIcon>() || Text->GetText().IsEmpty(); });
			if (Buttons.Num() == 1 && Texts.Num() == 1)
			{
				// These expectations record a failure but do not stop the helper, so the row is
				// still returned and the indexes stay right.
				EXPECT_TRUE(Buttons[0]->LabelText.IsEmpty());
				EXPECT_EQ(Buttons[0]->Variant, EVornicNewPortalTextButtonVariant::Ghost);
				Rows.Buttons.Add(Buttons[0]);
				Rows.Texts.Add(Texts[0]->GetText().ToString());
			}
		}
		return Rows;
	}

	// The pixels are not filled in; the tests use the texture's size or merely its presence.
	UTexture2D* MakeTexture(int32 Width, int32 Height)
	{
		return UTexture2D::CreateTransient(Width, Height);
	}
}

// The stage depends on the width and on the stage held before. At 850 a toolbar at stage 0 goes to
// 1 while one at stage 2 stays at 2; at 990 the first stays at 0 and the second stops at 1.
// Widening therefore needs more room than narrowing gave up, and a width near a limit does not
// flicker between stages.
TEST_F(ShellBars, TheToolbarNarrowsInStagesWithHysteresis)
{
	// From stage 0 and from stage 2, for 839, 850, 900, 990 and 1000.
	const float Widths[] = {839.f, 850.f, 900.f, 990.f, 1000.f};
	// Both rows are read with the index of Widths: index 2 is 900, where either start ends at
	// stage 1.
	const int32 FromZero[] = {2, 1, 1, 0, 0};
	const int32 FromTwo[] = {2, 2, 1, 1, 0};
	for (int32 Index = 0; Index < 5; ++Index)
	{
		EXPECT_EQ(FToolbar::DensityStageFor(Widths[Index], 0), FromZero[Index]) << Widths[Index];
		EXPECT_EQ(FToolbar::DensityStageFor(Widths[Index], 2), FromTwo[Index]) << Widths[Index];
	}

	FToolbar* Toolbar = MakeToolbar(false);
	ASSERT_NE(Toolbar, nullptr);
	EXPECT_EQ(Toolbar->GetAddModelLabel(), TEXT("Add Model"));
	Toolbar->UpdateDensityForWidth(1200.f);
	EXPECT_EQ(Toolbar->DensityStage, 0);
	Toolbar->UpdateDensityForWidth(800.f);
	EXPECT_EQ(Toolbar->DensityStage, 2);
	// The narrowest stage blanks both button labels and sets the search frame to 160 units.
	EXPECT_TRUE(Toolbar->GetAddModelLabel().IsEmpty());
	EXPECT_TRUE(Toolbar->GetSortButtonLabel().IsEmpty());
	EXPECT_EQ(Toolbar->SearchFrameSize->WidthOverride, 160.f);
	// A change of half a unit or less is no change.
	Toolbar->UpdateDensityForWidth(1000.f);
	// Going from 800 to 1000 leaves stage 2 for 0 at once, without stopping at 1, as the last
	// entry of FromTwo says.
	EXPECT_EQ(Toolbar->DensityStage, 0);
	Toolbar->UpdateDensityForWidth(959.5f);
	EXPECT_EQ(Toolbar->DensityStage, 1);
	Toolbar->UpdateDensityForWidth(959.8f);
	Toolbar->UpdateDensityForWidth(960.f);
	EXPECT_EQ(Toolbar->DensityStage, 1) << "959.5 -> 960 is 0.5: not re-evaluated, and 1 holds up to 1000 anyway";
	EXPECT_EQ(Toolbar->GetSortButtonLabel(), TEXT("Title: A\u2013Z"));
	EXPECT_TRUE(Toolbar->GetAddModelLabel().IsEmpty());

	// Sort orders are clamped and raise nothing; at stage 2 the sort button keeps its empty label.
	int32 SortEvents = 0;
	Toolbar->OnSortOrderChanged.AddLambda([&SortEvents](int32) { ++SortEvents; });
	// Six orders exist, 0 to 5, so 9 becomes 5 and -3 becomes 0. The handler above is bound first
	// to show that the setter stays silent, unlike a pick from the menu.
	Toolbar->SetSortOrder(9);
	EXPECT_EQ(Toolbar->GetSortOrder(), 5);
	Toolbar->SetSortOrder(-3);
	EXPECT_EQ(Toolbar->GetSortOrder(), 0);
	// Sets the stage directly, without a width, so that the next change of order has to refresh
	// the label while the narrow stage is in force.
	Toolbar->ApplyDensityStage(2);
	Toolbar->SetSortOrder(3);
	EXPECT_TRUE(Toolbar->GetSortButtonLabel().IsEmpty());
	EXPECT_EQ(SortEvents, 0);
	// SortLabel does not clamp as SetSortOrder does: 7 gives the label of order 0, not that of
	// order 5.
	EXPECT_EQ(FToolbar::SortLabel(7), TEXT("Title: A\u2013Z"));
}

TEST_F(ShellBars, ATitleWithoutRoomInTheRowGoesAboveItAndComesBackOnlyWithFortyUnitsToSpare)
{
	FToolbar* Toolbar = MakeToolbar(false);
	ASSERT_NE(Toolbar, nullptr);
	ASSERT_NE(Toolbar->TitleBox, nullptr);
	// Taken before the first move, because the parent changes when the title is stacked; it is
	// needed later to prove that the title returns to the same panel.
	UWidget* InlineHost = Toolbar->TitleBox->GetParent();
	// The title needs 95 units; the row leaves 54 beside the buttons (a 1000 wide window).
	Toolbar->UpdateTitleStacking(54.f, 95.f);
	EXPECT_TRUE(Toolbar->bTitleStacked);
	EXPECT_EQ(Toolbar->TitleBox->GetParent(), Toolbar->TitleHostTop);
	EXPECT_EQ(Toolbar->TitleHostTop->GetVisibility(), ESlateVisibility::SelfHitTestInvisible);
	// Room for the title alone is not enough to bring it back.
	Toolbar->UpdateTitleStacking(120.f, 95.f);
	// 120 leaves 25 units beside a title of 95, short of the 40 asked for.
	EXPECT_TRUE(Toolbar->bTitleStacked);
	// The way back needs 95 + 40 = 135 units, so 136 is enough.
	Toolbar->UpdateTitleStacking(136.f, 95.f);
	EXPECT_FALSE(Toolbar->bTitleStacked);
	EXPECT_EQ(Toolbar->TitleBox->GetParent(), InlineHost);
	EXPECT_EQ(Toolbar->TitleHostTop->GetVisibility(), ESlateVisibility::Collapsed);
	// Without a measured width nothing moves; a title that just fits stays in the row.
	Toolbar->UpdateTitleStacking(0.f, 95.f);
	// A shortage of half a unit is tolerated: 94.5 for a title of 95 does not stack it.
	Toolbar->UpdateTitleStacking(94.5f, 95.f);
	EXPECT_FALSE(Toolbar->bTitleStacked);
}

TEST_F(ShellBars, BreadcrumbsViewToggleAndClearedSearch)
{
	FToolbar* Toolbar = MakeToolbar(false);
	ASSERT_NE(Toolbar, nullptr);
	// The handlers below hold references to these arrays, so the toolbar may raise its events only
	// while this test body runs.
	TArray<int32> Crumbs;
	TArray<EVornicNewPortalViewMode> Modes;
	TArray<FString> Searches;
	Toolbar->OnBreadcrumbClicked.AddLambda([&Crumbs](int32 Index) { Crumbs.Add(Index); });
	Toolbar->OnViewModeChanged.AddLambda([&Modes](EVornicNewPortalViewMode Mode) { Modes.Add(Mode); });
	Toolbar->OnSearchChanged.AddLambda([&Searches](const FString& Text) { Searches.Add(Text); });

	Toolbar->SetBreadcrumb({TEXT("Safety"), TEXT("Drills")}, FString());
	EXPECT_FALSE(Shown(Toolbar->TitleText));
	EXPECT_TRUE(Shown(Toolbar->BreadcrumbBox));
	// "Owned" (clickable), chevron, "Safety" (clickable), chevron, "Drills" (bold accent text).
	ASSERT_EQ(Toolbar->BreadcrumbBox->GetChildrenCount(), 5);
	// Clickable crumbs are the toolkit's ghost text buttons: 13-point label, 4 units of padding.
	UVornicNewPortalTextButton* Root = Cast<UVornicNewPortalTextButton>(Toolbar->BreadcrumbBox->GetChildAt(0));
	UVornicNewPortalTextButton* First = Cast<UVornicNewPortalTextButton>(Toolbar->BreadcrumbBox->GetChildAt(2));
	ASSERT_NE(Root, nullptr);
	ASSERT_NE(First, nullptr);
	EXPECT_EQ(Root->LabelText, TEXT("Owned"));
	EXPECT_EQ(First->LabelText, TEXT("Safety"));
	for (const UVornicNewPortalTextButton* Crumb : {Root, First})
	{
		EXPECT_EQ(Crumb->Variant, EVornicNewPortalTextButtonVariant::Ghost);
		EXPECT_EQ(Crumb->FontSize, 13);
		EXPECT_EQ(Crumb->Padding, FMargin(4.f));
		EXPECT_TRUE(Crumb->Icon.IsNone());
	}
	const UTextBlock* Current = Cast<UTextBlock>(Toolbar->BreadcrumbBox->GetChildAt(4));
	ASSERT_NE(Current, nullptr) << "the current crumb is a text, not a button";
	EXPECT_EQ(Current->GetText().ToString(), TEXT("Drills"));
	// Broadcasting the button's own event takes the place of a mouse click, so the toolbar need
	// not be on screen.
	Root->OnClicked.Broadcast();
	First->OnClicked.Broadcast();
	// The index counts from the root: 0 is "Owned" and 1 is the first name of the path.
	EXPECT_EQ(Crumbs, TArray<int32>({0, 1}));
	// An empty path means the top level, where the title takes the place of the breadcrumb again.
	Toolbar->SetBreadcrumb({}, FString());
	EXPECT_TRUE(Shown(Toolbar->TitleText));
	EXPECT_FALSE(Shown(Toolbar->BreadcrumbBox));

	// Either segment flips the view; the setter raises nothing.
	Toolbar->SetViewMode(EVornicNewPortalViewMode::Grid);
	// The grid segment is pressed while the grid is already shown, and that still flips to the
	// list; the second press of the same segment flips back.
	Toolbar->GridButton->OnClicked.Broadcast();
	EXPECT_EQ(Toolbar->GetViewMode(), EVornicNewPortalViewMode::List);
	Toolbar->GridButton->OnClicked.Broadcast();
	EXPECT_EQ(Modes, TArray<EVornicNewPortalViewMode>({EVornicNewPortalViewMode::List, EVornicNewPortalViewMode::Grid}));

	// Clearing the search always tells, once, with an empty text.
	Toolbar->ClearSearch();
	Toolbar->ClearSearch();
	// Two calls give two events, although the search was empty before the first: clearing does not
	// compare with the old text.
	EXPECT_EQ(Searches, TArray<FString>({FString(), FString()}));
}

TEST_F(ShellBars, TheSortDropdownAppliesOnlyANewChoice)
{
	FToolbar* Toolbar = MakeToolbar(false);
	ASSERT_NE(Toolbar, nullptr);
	TArray<int32> Sorts;
	TArray<int32> Groupings;
	Toolbar->OnSortOrderChanged.AddLambda([&Sorts](int32 Order) { Sorts.Add(Order); });
	Toolbar->OnGroupingChanged.AddLambda([&Groupings](int32 Value) { Groupings.Add(Value); });

	// Calling the handler gives the menu's widget tree without opening a popup. Its nine rows are
	// the six sort orders followed by three groupings.
	FMenuRows Rows = RowsOf(Toolbar->HandleGetSortMenu());
	ASSERT_EQ(Rows.Texts.Num(), 9);
	EXPECT_EQ(Rows.Texts[3], TEXT("Date: Newest"));
	EXPECT_EQ(Rows.Texts[8], TEXT("Models first"));
	// The selected row again: nothing.
	Rows.Buttons[0]->OnClicked.Broadcast();
	EXPECT_TRUE(Sorts.IsEmpty());
	// The rows come from the menu built above, which stays usable after a pick because Rows keeps
	// the button pointers and nothing replaces them here.
	Rows.Buttons[3]->OnClicked.Broadcast();
	EXPECT_EQ(Sorts, TArray<int32>({3}));
	EXPECT_EQ(Toolbar->GetSortButtonLabel(), TEXT("Date: Newest"));
	// Row 8 lies behind the six sort rows, so it is grouping 8 - 6 = 2.
	Rows.Buttons[8]->OnClicked.Broadcast();
	EXPECT_EQ(Groupings, TArray<int32>({2}));
	// A fresh menu shows the new choices: one check mark per section.
	TArray<UVornicNewPortalGlyphIcon*> Checks;
	CollectAll(Toolbar->HandleGetSortMenu(), Checks);
	// Counting every glyph icon works because the check marks are the menu's only ones: one at the
	// chosen order and one at the chosen grouping.
	EXPECT_EQ(Checks.Num(), 2);
	// In the narrowest stage the sort button keeps its empty label whatever is picked.
	Toolbar->UpdateDensityForWidth(700.f);
	ASSERT_EQ(Toolbar->DensityStage, 2);
	// The menu is built again so that the pick starts from the current choice, order 3; row 1 is
	// then a new choice and raises its event.
	RowsOf(Toolbar->HandleGetSortMenu()).Buttons[1]->OnClicked.Broadcast();
	EXPECT_EQ(Sorts.Last(), 1);
	EXPECT_TRUE(Toolbar->GetSortButtonLabel().IsEmpty());
}

TEST_F(ShellBars, BothMenusBoundTheirListsInPortalUnitsOfTheViewport)
{
	ASSERT_NE(GEngine, nullptr);
	// GEngine is shared by the whole process, so its viewport is kept here and put back at the
	// end.
	UGameViewportClient* const Saved = GEngine->GameViewport;
	GEngine->GameViewport = Viewport;
	// 2160 pixels high at portal scale 2: 1080 units, less each menu's reserve.
	Viewport->SetViewportSize(FVector2D(3840, 2160));
	// Finds the first size box that has a maximum height set. A menu without one gives -1, which
	// matches neither expected limit, so a missing bound fails the test.
	const auto ListLimit = [](UWidget* Menu)
	{
		TArray<USizeBox*> Boxes;
		CollectAll(Menu, Boxes);
		const USizeBox* const* Limit = Boxes.FindByPredicate([](const USizeBox* Box) { return Box->bOverride_MaxDesiredHeight; });
		return Limit ? (*Limit)->MaxDesiredHeight : -1.f;
	};
	FToolbar* Normal = MakeToolbar(false);
	FToolbar* Compact = MakeToolbar(true);
	ASSERT_NE(Normal, nullptr);
	ASSERT_NE(Compact, nullptr);
	// 1080 - 160 = 920 units for the sort menu and 1080 - 200 = 880 for the compact popup.
	EXPECT_FLOAT_EQ(ListLimit(Normal->HandleGetSortMenu()), 1080.f - 160.f);
	EXPECT_FLOAT_EQ(ListLimit(Compact->HandleGetSearchMenu()), 1080.f - 200.f);
	// The fixture's viewport belongs to the test world and goes with it, so the engine must not
	// keep pointing at it.
	GEngine->GameViewport = Saved;
}

TEST_F(ShellBars, TheCompactToolbarSearchesInAPopupThatKeepsItsQuery)
{
	FToolbar* Toolbar = MakeToolbar(true);
	ASSERT_NE(Toolbar, nullptr);
	EXPECT_EQ(Toolbar->TitleText, nullptr);
	EXPECT_EQ(Toolbar->SortButton, nullptr);
	EXPECT_EQ(Toolbar->AddModelButton, nullptr);
	EXPECT_NE(Toolbar->SearchToggleButton, nullptr);
	// The next calls address widgets the compact variant does not build. They have to return
	// without touching the null pointers, and no event or value is checked for them.
	Toolbar->SetTitle(TEXT("Ignored"));
	Toolbar->SetBreadcrumb({TEXT("A")}, FString());
	Toolbar->SetAddEnabled(false, false);
	// 500 would put the normal toolbar at stage 2, since 839 already does.
	Toolbar->UpdateDensityForWidth(500.f);
	EXPECT_EQ(Toolbar->DensityStage, 0) << "the compact variant has no density stages";

	TArray<FString> Searches;
	TArray<int32> Sorts;
	Toolbar->OnSearchChanged.AddLambda([&Searches](const FString& Text) { Searches.Add(Text); });
	Toolbar->OnSortOrderChanged.AddLambda([&Sorts](int32 Order) { Sorts.Add(Order); });
	// The popup's content is built by this call, so the search box is checked and used after it,
	// not before.
	UWidget* Popup = Toolbar->HandleGetSearchMenu();
	ASSERT_NE(Toolbar->SearchBox, nullptr);
	// The broadcast reports a text without typing it into the field. When "pump" shows up in the
	// reopened popup it therefore comes from the query the toolbar keeps, not from the old field.
	Toolbar->SearchBox->OnTextChanged.Broadcast(FText::FromString(TEXT("pump")));
	EXPECT_EQ(Searches, TArray<FString>({TEXT("pump")}));

	// Reopening restores the query without telling anyone.
	Toolbar->HandleGetSearchMenu();
	EXPECT_EQ(Toolbar->SearchBox->GetText().ToString(), TEXT("pump"));
	EXPECT_EQ(Searches.Num(), 1);
	Toolbar->ClearSearch();
	Toolbar->HandleGetSearchMenu();
	// Clearing resets the kept query as well, otherwise the popup just built would bring "pump"
	// back.
	EXPECT_TRUE(Toolbar->SearchBox->GetText().IsEmpty());

	// The popup's sort toggle unfolds the rows; a pick folds them and the popup stays; the next
	// unfolding shows the new choice.
	Popup = Toolbar->HandleGetSearchMenu();
	TArray<UVornicNewPortalIconButton*> Toggles;
	CollectAll(Popup, Toggles);
	// With a single icon button in the popup, it can be taken as the sort toggle without looking
	// at its glyph.
	ASSERT_EQ(Toggles.Num(), 1);
	TArray<UVerticalBox*> Boxes;
	CollectAll(Popup, Boxes);
	UVerticalBox* Section = nullptr;
	// Picks the sort section by its state: the last vertical box that is itself collapsed. If none
	// is, Section stays null and the assertion below stops the test.
	for (UVerticalBox* Box : Boxes)
	{
		Section = Box->GetVisibility() == ESlateVisibility::Collapsed ? Box : Section;
	}
	ASSERT_NE(Section, nullptr) << "the sort section starts folded";
	Toggles[0]->OnClicked.Broadcast();
	EXPECT_EQ(Section->GetVisibility(), ESlateVisibility::Visible);
	EXPECT_TRUE(Toggles[0]->IsActive());
	FMenuRows Picks = RowsOf(Section);
	// The section offers the same nine rows as the normal toolbar's sort menu.
	ASSERT_EQ(Picks.Buttons.Num(), 9);
	// Row 4 is sort order 4; the pick raises the order once and collapses the section, while the
	// search box of the same popup stays in use.
	Picks.Buttons[4]->OnClicked.Broadcast();
	EXPECT_EQ(Sorts, TArray<int32>({4}));
	EXPECT_EQ(Section->GetVisibility(), ESlateVisibility::Collapsed);
	EXPECT_EQ(Toolbar->SearchBox->GetText().ToString(), FString()) << "the field keeps its (empty) text";
	Toggles[0]->OnClicked.Broadcast();
	TArray<UVornicNewPortalGlyphIcon*> Checks;
	CollectAll(Section, Checks);
	// The chosen order and the chosen grouping carry a mark each, so two is the least.
	ASSERT_GE(Checks.Num(), 2);
	// Unfolding has rebuilt the rows, so the buttons are collected again; those in the old Picks
	// belong to the rows before the pick.
	Picks = RowsOf(Section);
	Picks.Buttons[4]->OnClicked.Broadcast();
	EXPECT_EQ(Sorts.Num(), 1) << "the rebuilt rows mark 4 as chosen";
	// A null first argument has to be tolerated; the test ends here and passes if the call
	// returns.
	Toolbar->RebuildPopupSortRows(nullptr, Section);
}

// One index runs over built-in and organisation tabs alike, and the bar turns it into one of two
// events: a built-in tab raises its enum value, an organisation its id. The test follows how that
// index shifts when tabs come and go.
TEST_F(ShellBars, TopBarTabsFollowOrganisationsCourseModeAndClicks)
{
	FTopBar* Bar = MakeTopBar();
	ASSERT_NE(Bar, nullptr);
	TArray<EVornicNewPortalTab> Tabs;
	TArray<FString> Orgs;
	Bar->OnTabChanged.AddLambda([&Tabs](EVornicNewPortalTab Tab) { Tabs.Add(Tab); });
	Bar->OnOrgTabChanged.AddLambda([&Orgs](const FString& Id) { Orgs.Add(Id); });
	Bar->SetOrganizationTabs({{TEXT("org-a"), TEXT("Acme")}, {TEXT("org-b"), TEXT("Beta")}});
	// Three built-in tabs come first, so "org-a" is tab 3 and "org-b" tab 4.
	EXPECT_EQ(Bar->GetTabTexts(), TArray<FString>({TEXT("Owned"), TEXT("Obtained"), TEXT("Vornic"), TEXT("Acme"), TEXT("Beta")}));
	Bar->ClickTab(3);
	EXPECT_EQ(Orgs, TArray<FString>({TEXT("org-a")}));
	EXPECT_TRUE(Tabs.IsEmpty());
	Bar->ClickTab(3);
	// There are five tabs, 0 to 4, so 9 is out of range and is ignored.
	Bar->ClickTab(9);
	EXPECT_EQ(Orgs.Num(), 1) << "the highlighted tab and an unknown index raise nothing";
	EXPECT_EQ(Bar->TabUnderlines[3]->GetVisibility(), ESlateVisibility::HitTestInvisible);
	// Hidden, not Collapsed: the underline keeps its space, so tabs do not change size when the
	// highlight moves.
	EXPECT_EQ(Bar->TabUnderlines[0]->GetVisibility(), ESlateVisibility::Hidden);

	// Losing the highlighted tab falls back to the first and says so.
	Bar->SetOrganizationTabs({});
	// Tab 3 is gone with the organisations. Here the event is needed, because the listener would
	// otherwise go on showing the content of "org-a".
	EXPECT_EQ(Bar->ActiveTabIndex, 0);
	EXPECT_EQ(Tabs, TArray<EVornicNewPortalTab>({EVornicNewPortalTab::MyModels}));

	// Course mode: one courses tab before the organisations, nothing raised.
	Bar->SetOrganizationTabs({{TEXT("org-a"), TEXT("Acme")}});
	Bar->ClickTab(1);
	Bar->SetCourseMode(true);
	EXPECT_EQ(Bar->GetTabTexts(), TArray<FString>({TEXT("My Courses"), TEXT("Acme")}));
	// Tab 1 was highlighted, yet course mode starts at 0 and raises no event.
	EXPECT_EQ(Bar->ActiveTabIndex, 0);
	Bar->ClickTab(0);
	// The two events are the fallback to the first tab and the click on tab 1. Tab 0 is already
	// highlighted in course mode, so clicking it adds nothing.
	EXPECT_EQ(Tabs.Num(), 2);
	// With one courses tab in front, the first organisation is tab 1 here instead of 3.
	Bar->ClickTab(1);
	EXPECT_EQ(Orgs.Last(), TEXT("org-a"));

	// A press on a tab's click target (the toolkit's ghost button under the label) picks it.
	Bar->SetCourseMode(false);
	// A tab is a panel whose first child is the click target, with the label above it.
	const UPanelWidget* Obtained = Cast<UPanelWidget>(Bar->TabsBox->GetChildAt(1));
	ASSERT_NE(Obtained, nullptr);
	UVornicNewPortalTextButton* Target = Cast<UVornicNewPortalTextButton>(Obtained->GetChildAt(0));
	ASSERT_NE(Target, nullptr);
	Target->OnClicked.Broadcast();
	EXPECT_EQ(Tabs.Last(), EVornicNewPortalTab::SharedWithMe);
	EXPECT_EQ(Bar->ActiveTabIndex, 1);

	// Without the vendor tab the first organisation is tab 2.
	FVornicNewPortalStyle::SetFeatureSwitches(true, true, false);
	// The switches are static, so a bar made after the change is needed to see it. SetUp turns all
	// three on again for the next test.
	FTopBar* Plain = MakeTopBar();
	Plain->SetOrganizationTabs({{TEXT("org-a"), TEXT("Acme")}});
	EXPECT_EQ(Plain->GetTabTexts(), TArray<FString>({TEXT("Owned"), TEXT("Obtained"), TEXT("Acme")}));
}

TEST_F(ShellBars, TopBarTabsThatDoNotFitScrollWithoutABarTakingTheirHeight)
{
	// Thirty organisations with long names and the three built-in tabs are far wider than the 1600
	// unit screen, which forces the row to scroll.
	FTopBar* Bar = MakeTopBar();
	ASSERT_NE(Bar, nullptr);
	TArray<FVornicNewPortalOrgTab> Many;
	for (int32 Index = 0; Index < 30; ++Index)
	{
		Many.Add({FString::Printf(TEXT("org-%d"), Index), FString::Printf(TEXT("Organisation number %d"), Index)});
	}
	Bar->SetOrganizationTabs(Many);
	ASSERT_TRUE(Bar->AddToViewport());
	// Cached geometry is filled when Slate lays out and paints, so frames have to pass before
	// sizes are read.
	TickSlate();
	TickSlate();
	ASSERT_GT(Bar->TabsBox->GetChildrenCount(), 0);
	const float Lane = Bar->TabsScroll->GetCachedGeometry().GetLocalSize().Y;
	const float Tab = Bar->TabsBox->GetChildAt(0)->GetCachedGeometry().GetLocalSize().Y;
	EXPECT_GT(Lane, 0.f);
	// A scroll bar laid under the tabs would take part of the lane and leave the tabs lower than
	// it.
	EXPECT_FLOAT_EQ(Tab, Lane) << "the tabs keep the whole height of their row";
	// Shows that the tabs really overflow; without that the equal heights would prove nothing
	// about a scroll bar.
	EXPECT_GT(Bar->TabsScroll->GetScrollOffsetOfEnd(), 0.f);
	EXPECT_FALSE(Bar->TabsScroll->AllowOverscroll) << "a pan stops at the first and the last tab";
	// The last organisation, clicked into view.
	Bar->ClickTab(Bar->TabKeys.Num() - 1);
	TickSlate();
	// Three built-in tabs and thirty organisations make 33 keys, so the last index is 32.
	EXPECT_EQ(Bar->ActiveTabIndex, Bar->TabKeys.Num() - 1);
}

TEST_F(ShellBars, TopBarAccountLogoBadgeAndSignedInState)
{
	FTopBar* Bar = MakeTopBar();
	ASSERT_NE(Bar, nullptr);
	Bar->SetAccount(TEXT("ada"), FString());
	EXPECT_EQ(Bar->AccountNameText->GetText().ToString(), TEXT("ada"));
	// An empty organisation collapses its text. The initial is the first letter of the name as a
	// capital, "A" for "ada", and an empty name leaves it blank.
	EXPECT_FALSE(Shown(Bar->AccountOrgText));
	EXPECT_EQ(Bar->AvatarInitialText->GetText().ToString(), TEXT("A"));
	Bar->SetAccount(FString(), TEXT("Acme"));
	EXPECT_TRUE(Bar->AvatarInitialText->GetText().IsEmpty());
	EXPECT_TRUE(Shown(Bar->AccountOrgText));

	UTexture2D* Photo = MakeTexture(8, 8);
	Bar->SetUserPhoto(Photo);
	// Photo and initial exclude each other: a texture hides the letter, and null brings it back.
	EXPECT_TRUE(Shown(Bar->AvatarImage));
	EXPECT_FALSE(Shown(Bar->AvatarInitialText));
	Bar->SetUserPhoto(nullptr);
	EXPECT_FALSE(Shown(Bar->AvatarImage));
	EXPECT_TRUE(Shown(Bar->AvatarInitialText));

	Bar->SetLogo(MakeTexture(200, 50));
	// The logo keeps its proportions at a height of 38: 200 x 50 is scaled by 38 / 50 = 0.76,
	// which gives 152 x 38.
	EXPECT_EQ(Bar->LogoIcon->GetBrush().GetImageSize(), FVector2D(152.0, 38.0));
	Bar->SetLogo(nullptr);
	EXPECT_FALSE(Shown(Bar->LogoIcon));

	Bar->SetServerName(TEXT("staging"));
	// Hit-testable: its tooltip names the web service, and says when it cannot be reached.
	EXPECT_EQ(Bar->ServerBadge->GetVisibility(), ESlateVisibility::Visible);
	Bar->SetServerReachable(true, TEXT("https://staging.vornic.example"));
	EXPECT_EQ(Bar->ServerBadge->ToolTipText.ToString(), TEXT("The web service at https://staging.vornic.example"));
	Bar->SetServerReachable(false, TEXT("https://staging.vornic.example"));
	EXPECT_EQ(Bar->ServerBadge->ToolTipText.ToString(), TEXT("The web service at https://staging.vornic.example cannot be reached: check the network connection"));
	Bar->SetServerName(FString());
	EXPECT_FALSE(Shown(Bar->ServerBadge));

	// Signing out swaps the whole group: people, notifications and account chip go, and the
	// sign-in button takes over. Signing in must undo both halves.
	Bar->SetSignedIn(false);
	EXPECT_FALSE(Shown(Bar->PeopleActionWidget));
	EXPECT_FALSE(Shown(Bar->NotifActionWidget));
	EXPECT_FALSE(Shown(Bar->AccountChipWidget));
	EXPECT_TRUE(Shown(Bar->SignInButtonWidget));
	Bar->SetSignedIn(true);
	EXPECT_TRUE(Shown(Bar->AccountChipWidget));
	EXPECT_FALSE(Shown(Bar->SignInButtonWidget));
	// Nothing is unread until the root says so.
	EXPECT_FALSE(Shown(Bar->UnreadDot));
	EXPECT_FALSE(Shown(Bar->PeopleUnreadDot));
	// The two dots are separate: unread messages light the one at the people action.
	Bar->SetHasUnreadMessages(true);
	EXPECT_TRUE(Shown(Bar->PeopleUnreadDot));
}

TEST_F(ShellBars, SearchFieldsAndTheSignInButtonTakeThePortalLooks)
{
	using FStyle = FVornicNewPortalStyle;
	// The inline field (12) and the compact popup's (13): no brushes of their own, no padding, the
	// portal font, Text2 and Text1 when focused; nothing of the engine's white box is left.
	FToolbar* Inline = MakeToolbar(false);
	FToolbar* Compact = MakeToolbar(true);
	ASSERT_TRUE(Inline && Compact && Inline->SearchBox);
	// The compact field exists once its popup has been built, so the popup is requested before the
	// field's style is read.
	Compact->HandleGetSearchMenu();
	ASSERT_NE(Compact->SearchBox, nullptr);
	const struct
	{
		UEditableTextBox* Field;
		float Size;
	} Fields[] = {{Inline->SearchBox, 12.f}, {Compact->SearchBox, 13.f}};
	for (const auto& Case : Fields)
	{
		const FEditableTextBoxStyle& Look = Case.Field->WidgetStyle;
		// All four states are checked, because a state left out would bring the engine's white box
		// back just while hovered, focused or read-only.
		for (const FSlateBrush* Brush : {&Look.BackgroundImageNormal, &Look.BackgroundImageHovered, &Look.BackgroundImageFocused, &Look.BackgroundImageReadOnly})
		{
			EXPECT_EQ(Brush->DrawAs, FStyle::Empty().DrawAs) << Case.Size;
		}
		EXPECT_EQ(Look.Padding, FMargin(0.f));
		// The expected size is asked of the style instead of written as a number, so the test
		// holds for whatever size the style returns for 12 or 13.
		EXPECT_EQ(Look.TextStyle.Font.Size, FStyle::Font(Case.Size).Size);
		EXPECT_EQ(Look.TextStyle.Font.FontObject, FStyle::Font(Case.Size).FontObject);
		EXPECT_EQ(Look.ForegroundColor.GetSpecifiedColor(), FStyle::Text2());
		EXPECT_EQ(Look.FocusedForegroundColor.GetSpecifiedColor(), FStyle::Text1());
	}

	// The sign-in button is the toolkit's primary pill with the log-in glyph, and its click is the bar's.
	FTopBar* Bar = MakeTopBar();
	ASSERT_NE(Bar, nullptr);
	UVornicNewPortalTextButton* SignIn = Cast<UVornicNewPortalTextButton>(Bar->SignInButtonWidget);
	ASSERT_NE(SignIn, nullptr);
	EXPECT_EQ(SignIn->Variant, EVornicNewPortalTextButtonVariant::Primary);
	EXPECT_EQ(SignIn->Icon, FName(TEXT("log-in")));
	EXPECT_EQ(SignIn->FontSize, 15);
	EXPECT_EQ(SignIn->Padding, FMargin(38.f, 12.f, 38.f, 12.f));
	ASSERT_NE(SignIn->Button, nullptr);
	const FButtonStyle& Look = SignIn->Button->WidgetStyle;
	// The radius follows half the height, so the button stays a pill at any height.
	EXPECT_EQ(Look.Normal.OutlineSettings.RoundingType, ESlateBrushRoundingType::HalfHeightRadius);
	EXPECT_EQ(Look.Normal.TintColor.GetSpecifiedColor(), FStyle::Accent());
	int32 Clicks = 0;
	Bar->OnSignInClicked.AddLambda([&Clicks]() { ++Clicks; });
	// The click is raised at the inner button and counted at the bar, which proves that the bar
	// passes it on exactly once.
	SignIn->OnClicked.Broadcast();
	EXPECT_EQ(Clicks, 1);
}

TEST_F(ShellBars, EveryScreensFieldsTakeThePortalFieldLookAndTheCompactRailItsIconButtons)
{
	using FStyle = FVornicNewPortalStyle;
	UVornicNewPortalDesktopRoot* Root = MakeRoot(true);
	// Every screen used below is checked first, since the table reads through these pointers.
	ASSERT_TRUE(Root && Root->UrlLauncher && Root->ConnectModal && Root->AddContactModal && Root->GroupModal && Root->EditModal && Root->ChangePasswordModal
		&& Root->SettingsOverlay && Root->AuthModal && Root->JoinCollabModal);
	for (UVornicNewPortalWidget* Screen : TArray<UVornicNewPortalWidget*>{Root->UrlLauncher, Root->ConnectModal, Root->AddContactModal, Root->GroupModal,
			 Root->EditModal, Root->ChangePasswordModal, Root->SettingsOverlay, Root->AuthModal, Root->JoinCollabModal})
	{
		// The input fields are created with a screen's layout, so each screen is built here even
		// though it has not been opened.
		Screen->EnsureLayoutBuilt();
	}
	Root->SettingsOverlay->Open(0);
	TickSlate();

	// One look everywhere: no brush of the engine's white box in any state, no padding, and the face,
	// size and colour each screen gives its text (monospace where digits must line up).
	const struct
	{
		// Names the field in a failure message, as all cases share the same checks.
		const TCHAR* What;
		// Null when the input was not built: the table tests the pointer before taking the style's
		// address, and the loop then fails with the field's name instead of crashing. Single-line
		// and multi-line boxes share this style type, so one loop serves both.
		const FEditableTextBoxStyle* Look;
		FSlateFontInfo Font;
		FLinearColor Colour;
	} Cases[] = {
		{TEXT("url"), Root->UrlLauncher->UrlInput ? &Root->UrlLauncher->UrlInput->WidgetStyle : nullptr, FStyle::MonoFont(12.f), FStyle::Text2()},
		{TEXT("address"), Root->ConnectModal->AddressInput ? &Root->ConnectModal->AddressInput->WidgetStyle : nullptr, FStyle::MonoFont(14.f), FStyle::Text2()},
		{TEXT("pin"), Root->ConnectModal->PinInput ? &Root->ConnectModal->PinInput->WidgetStyle : nullptr, FStyle::MonoFont(22.f), FStyle::Accent()},
		{TEXT("contact e-mail"), Root->AddContactModal->EmailInput ? &Root->AddContactModal->EmailInput->WidgetStyle : nullptr, FStyle::Font(13.f), FStyle::Text()},
		{TEXT("group name"), Root->GroupModal->NameInput ? &Root->GroupModal->NameInput->WidgetStyle : nullptr, FStyle::Font(13.f), FStyle::Text()},
		{TEXT("group search"), Root->GroupModal->SearchInput ? &Root->GroupModal->SearchInput->WidgetStyle : nullptr, FStyle::Font(13.f), FStyle::Text()},
		{TEXT("model name"), Root->EditModal->NameInput ? &Root->EditModal->NameInput->WidgetStyle : nullptr, FStyle::Font(13.f), FStyle::Text()},
		{TEXT("publisher"), Root->EditModal->PublisherInput ? &Root->EditModal->PublisherInput->WidgetStyle : nullptr, FStyle::Font(13.f), FStyle::Text()},
		{TEXT("tags"), Root->EditModal->TagsInput ? &Root->EditModal->TagsInput->WidgetStyle : nullptr, FStyle::Font(13.f), FStyle::Text()},
		{TEXT("description"), Root->EditModal->DescriptionInput ? &Root->EditModal->DescriptionInput->WidgetStyle : nullptr, FStyle::Font(12.f), FStyle::Text()},
		{TEXT("current password"), Root->ChangePasswordModal->CurrentInput ? &Root->ChangePasswordModal->CurrentInput->WidgetStyle : nullptr, FStyle::Font(13.f),
			FStyle::Text()},
		{TEXT("confirmation"), Root->ChangePasswordModal->ConfirmInput ? &Root->ChangePasswordModal->ConfirmInput->WidgetStyle : nullptr, FStyle::Font(13.f),
			FStyle::Text()},
		{TEXT("sign-in e-mail"), Root->AuthModal->SignInEmail ? &Root->AuthModal->SignInEmail->WidgetStyle : nullptr, FStyle::Font(13.f), FStyle::Text()},
		{TEXT("guest e-mail"), Root->JoinCollabModal->EmailInput ? &Root->JoinCollabModal->EmailInput->WidgetStyle : nullptr, FStyle::Font(13.f), FStyle::Text()},
		{TEXT("about me"), Root->SettingsOverlay->AboutMeInput ? &Root->SettingsOverlay->AboutMeInput->WidgetStyle : nullptr, FStyle::Font(12.f), FStyle::Text()},
		{TEXT("AI key"), Root->SettingsOverlay->OpenAIKeyInput ? &Root->SettingsOverlay->OpenAIKeyInput->WidgetStyle : nullptr, FStyle::MonoFont(12.f), FStyle::Text()},
		{TEXT("display name"),
			Root->SettingsOverlay->ProfilePanel && Root->SettingsOverlay->ProfilePanel->NameInput ? &Root->SettingsOverlay->ProfilePanel->NameInput->WidgetStyle : nullptr,
			FStyle::Font(13.f), FStyle::Text()},
		{TEXT("branding"), Root->SettingsOverlay->BrandingInput ? &Root->SettingsOverlay->BrandingInput->WidgetStyle : nullptr, FStyle::Font(12.f), FStyle::Text()},
	};
	for (const auto& Case : Cases)
	{
		// Stops the whole test at the first missing field, because the checks after it read
		// through the pointer.
		ASSERT_NE(Case.Look, nullptr) << TCHAR_TO_UTF8(Case.What);
		for (const FSlateBrush* Brush : {&Case.Look->BackgroundImageNormal, &Case.Look->BackgroundImageHovered, &Case.Look->BackgroundImageFocused,
				 &Case.Look->BackgroundImageReadOnly})
		{
			EXPECT_EQ(Brush->DrawAs, FStyle::Empty().DrawAs) << TCHAR_TO_UTF8(Case.What);
		}
		EXPECT_EQ(Case.Look->Padding, FMargin(0.f)) << TCHAR_TO_UTF8(Case.What);
		EXPECT_EQ(Case.Look->TextStyle.Font.FontObject, Case.Font.FontObject) << TCHAR_TO_UTF8(Case.What);
		EXPECT_EQ(Case.Look->TextStyle.Font.Size, Case.Font.Size) << TCHAR_TO_UTF8(Case.What);
		EXPECT_EQ(Case.Look->ForegroundColor.GetSpecifiedColor(), Case.Colour) << TCHAR_TO_UTF8(Case.What);
		// Here the colour stays the same when the field gets the focus, unlike the toolbar's
		// search, which goes from Text2 to Text1.
		EXPECT_EQ(Case.Look->FocusedForegroundColor.GetSpecifiedColor(), Case.Colour) << TCHAR_TO_UTF8(Case.What);
	}
	// The multi-line boxes draw their text in the font of their own text style.
	EXPECT_EQ(Root->EditModal->DescriptionInput->TextStyle.Font.Size, FStyle::Font(12.f).Size);
	EXPECT_EQ(Root->SettingsOverlay->AboutMeInput->TextStyle.Font.FontObject, FStyle::Font(12.f).FontObject);

	// The compact rail's signed-out pair: the toolkit's outlined settings and primary sign-in icon
	// buttons (42 square, glyph 20); the sign-in one opens the sign-in modal.
	UVornicNewPortalLandscapeRoot* Compact = CreateWidget<UVornicNewPortalLandscapeRoot>(World(), UVornicNewPortalLandscapeRoot::StaticClass());
	ASSERT_NE(Compact, nullptr);
	Compact->EnsureLayoutBuilt();
	ASSERT_TRUE(Compact->RailSignInBtn && Compact->RailSettingsBtn && Compact->AuthModal);
	const struct
	{
		UVornicNewPortalIconButton* Button;
		const TCHAR* Glyph;
		EVornicNewPortalIconButtonVariant Variant;
	} RailCases[] = {{Compact->RailSignInBtn, TEXT("log-in"), EVornicNewPortalIconButtonVariant::Primary},
		{Compact->RailSettingsBtn, TEXT("settings"), EVornicNewPortalIconButtonVariant::Outlined}};
	for (const auto& Case : RailCases)
	{
		// Glyph and variant are checked together with the sizes, so swapping the two rail buttons
		// would fail even though both are 42 square.
		EXPECT_EQ(Case.Button->GetGlyph(), FName(Case.Glyph));
		EXPECT_EQ(Case.Button->Variant, Case.Variant) << TCHAR_TO_UTF8(Case.Glyph);
		EXPECT_EQ(Case.Button->ButtonSize, 42.f) << TCHAR_TO_UTF8(Case.Glyph);
		EXPECT_EQ(Case.Button->IconSize, 20.f) << TCHAR_TO_UTF8(Case.Glyph);
	}
	ASSERT_NE(Compact->RailSignInBtn->GetButton(), nullptr);
	EXPECT_EQ(Compact->RailSignInBtn->GetButton()->WidgetStyle.Normal.TintColor.GetSpecifiedColor(), FStyle::Accent());
	// The modal must be closed beforehand, otherwise its being shown after the click would not
	// prove that the click opened it.
	EXPECT_FALSE(Shown(Compact->AuthModal));
	Compact->RailSignInBtn->OnClicked.Broadcast();
	EXPECT_TRUE(Shown(Compact->AuthModal));
}

TEST_F(ShellBars, CompactTabPillsThatDoNotFitScrollWithoutABarTakingTheirHeight)
{
	// Made directly because MakeRoot creates the desktop root. The compact root derives from it,
	// so Show accepts it as well.
	UVornicNewPortalLandscapeRoot* Root = CreateWidget<UVornicNewPortalLandscapeRoot>(World(), UVornicNewPortalLandscapeRoot::StaticClass());
	ASSERT_NE(Root, nullptr);
	Root->EnsureLayoutBuilt();
	TArray<FVornicNewPortalOrgTab> Many;
	for (int32 Index = 0; Index < 30; ++Index)
	{
		Many.Add({FString::Printf(TEXT("org-%d"), Index), FString::Printf(TEXT("Organisation number %d"), Index)});
	}
	Root->SetOrganizationTabs(Many);
	Show(Root);
	TickSlate();
	ASSERT_NE(Root->TabPillsBox, nullptr);
	// The scroll box is taken as the parent of the pills; if the pills sat in another kind of
	// panel the cast would give null and the test would stop.
	UScrollBox* Lane = Cast<UScrollBox>(Root->TabPillsBox->GetParent());
	ASSERT_NE(Lane, nullptr);
	ASSERT_GT(Root->TabPillsBox->GetChildrenCount(), 0);
	EXPECT_GT(Lane->GetScrollOffsetOfEnd(), 0.f) << "the pills overflow their lane";
	const float LaneHeight = Lane->GetCachedGeometry().GetLocalSize().Y;
	const float PillHeight = Root->TabPillsBox->GetCachedGeometry().GetLocalSize().Y;
	EXPECT_GT(PillHeight, 0.f);
	// The lane is exactly as high as its pills, so no height is left that a bar could occupy.
	EXPECT_FLOAT_EQ(LaneHeight, PillHeight) << "no scroll bar under the pills";
}

TEST_F(ShellBars, TypingInTheShownSearchFieldFiltersTheLibrary)
{
	UVornicNewPortalDesktopRoot* Root = MakeRoot(true);
	ASSERT_TRUE(Root && Root->Toolbar && Root->Toolbar->SearchBox);
	Show(Root);
	// Unlike the broadcasts elsewhere, this types into the field found by its name on screen, so
	// the path from input to field to toolbar to root is covered.
	ASSERT_TRUE(FWidgetAutomation::Type(TEXT("ToolbarSearchField"), TEXT("Tur")));
	TickSlate();
	EXPECT_EQ(Root->Toolbar->SearchBox->GetText().ToString(), TEXT("Tur"));
	// The root's own query is what the library is filtered by, so the text has to arrive there and
	// not just in the field.
	EXPECT_EQ(Root->SearchQuery, TEXT("Tur"));
}

TEST_F(ShellBars, CompactPillsAndBreadcrumbsDriveTheBaseLibrary)
{
	UVornicNewPortalLandscapeRoot* Root = CreateWidget<UVornicNewPortalLandscapeRoot>(World(), UVornicNewPortalLandscapeRoot::StaticClass());
	ASSERT_NE(Root, nullptr);
	Root->FillDemoData();
	Root->EnsureLayoutBuilt();
	ASSERT_NE(Root->Toolbar, nullptr);
	EXPECT_TRUE(Root->Toolbar->bCompactLayout);

	Root->SetOrganizationTabs({{TEXT("org-a"), TEXT("A")}, {TEXT("org-b"), TEXT("B")}});
	const TArray<FString> Pills = Root->GetTabPillTexts();
	ASSERT_EQ(Pills.Num(), 5);
	// The organisations follow the three built-in pills, as in the top bar.
	EXPECT_EQ(Pills[3], TEXT("A"));
	// The base root chose B: its pill is shown selected.
	Root->HandleOrgTabChanged(TEXT("org-b"));
	Root->RefreshTabPills();
	// "org-b" is the second organisation: 3 + 1 = 4.
	EXPECT_EQ(Root->GetSelectedTabPill(), 4);
	// Pills are the toolkit's text buttons: the selected one primary, the others ghost, radius 9.
	for (int32 Index = 0; Index < Root->TabPillsBox->GetChildrenCount(); ++Index)
	{
		const UVornicNewPortalTextButton* Pill = Cast<UVornicNewPortalTextButton>(Root->TabPillsBox->GetChildAt(Index));
		ASSERT_NE(Pill, nullptr);
		EXPECT_EQ(Pill->Variant, Index == 4 ? EVornicNewPortalTextButtonVariant::Primary : EVornicNewPortalTextButtonVariant::Ghost) << Index;
		// Without an override Get returns 0, so a pill that forgot its radius fails against 9.
		EXPECT_EQ(Pill->CornerRadiusOverride.Get(0.f), 9.f);
		EXPECT_EQ(Pill->FontSize, 12);
	}
	// A built-in pill clears the organisation selection.
	Root->ClickTabPill(1);
	// The active tab and the organisation id exclude each other: a built-in pill must clear the
	// id, or the library would still be that of "org-b".
	EXPECT_EQ(Root->ActiveTab, EVornicNewPortalTab::SharedWithMe);
	EXPECT_TRUE(Root->ActiveOrgTabId.IsEmpty());
	EXPECT_EQ(Root->GetSelectedTabPill(), 1);
	Root->ClickTabPill(3);
	EXPECT_EQ(Root->ActiveOrgTabId, TEXT("org-a"));
	EXPECT_EQ(Root->GetSelectedTabPill(), 3);

	// Course mode: one pill that cannot be clicked.
	Root->SetCourseMode(true);
	// Course mode leaves a single pill here, while the top bar keeps the organisations behind its
	// courses tab.
	EXPECT_EQ(Root->GetTabPillTexts(), TArray<FString>({TEXT("My Courses")}));
	// No value is checked after this click; it has to return without doing harm.
	Root->ClickTabPill(0);
	Root->SetCourseMode(false);

	// Breadcrumbs: back, root, chevron, first (clickable), chevron, second (text).
	Root->RefreshBreadcrumbUI({TEXT("One"), TEXT("Two")});
	ASSERT_NE(Root->BreadcrumbBox, nullptr);
	EXPECT_TRUE(Shown(Root->BreadcrumbBox));
	// Two fixed children, back and root, then a chevron and a crumb for each name: 2 + 2 * 2 = 6.
	// The first name is therefore at 3 and the last at 5.
	ASSERT_EQ(Root->BreadcrumbBox->GetChildrenCount(), 6);
	const UVornicNewPortalTextButton* Crumb = Cast<UVornicNewPortalTextButton>(Root->BreadcrumbBox->GetChildAt(3));
	ASSERT_NE(Crumb, nullptr);
	EXPECT_EQ(Crumb->LabelText, TEXT("One"));
	EXPECT_EQ(Crumb->Variant, EVornicNewPortalTextButtonVariant::Ghost);
	EXPECT_EQ(Crumb->FontSize, 12);
	EXPECT_NE(Cast<UTextBlock>(Root->BreadcrumbBox->GetChildAt(5)), nullptr);
	Root->RefreshBreadcrumbUI({});
	EXPECT_FALSE(Shown(Root->BreadcrumbBox));

	// The toolbar's sort reaches the base root clamped and as a setting.
	TArray<FString> Settings;
	Root->OnSettingChanged.AddLambda([&Settings](const FString& Name, const FString& Value) { Settings.Add(Name + TEXT("=") + Value); });
	// The events are raised directly, past the toolbar's own clamping, so the root has to limit
	// the values itself: order 9 becomes 5 and grouping 3 becomes 2. The list view is written as
	// 1.
	Root->Toolbar->OnSortOrderChanged.Broadcast(9);
	Root->Toolbar->OnGroupingChanged.Broadcast(3);
	Root->Toolbar->OnViewModeChanged.Broadcast(EVornicNewPortalViewMode::List);
	EXPECT_EQ(Settings, TArray<FString>({TEXT("Library.SortOrder=5"), TEXT("Library.Grouping=2"), TEXT("UI.ViewMode=1")}));
}

TEST_F(ShellBars, FreshBarsShowTheSignedInLayoutAndMyModelsAndEachControlRaisesItsOwnEvent)
{
	FTopBar* FreshBar = MakeTopBar();
	FToolbar* FreshToolbar = MakeToolbar(false);
	ASSERT_TRUE(FreshBar && FreshToolbar);
	EXPECT_TRUE(Shown(FreshBar->AccountChipWidget));
	EXPECT_FALSE(Shown(FreshBar->SignInButtonWidget));
	EXPECT_EQ(FreshToolbar->TitleText->GetText().ToString(), TEXT("My Models"));

	// No demo data is needed, as the test is about which event a control raises.
	UVornicNewPortalDesktopRoot* Root = CreateWidget<UVornicNewPortalDesktopRoot>(World(), UVornicNewPortalDesktopRoot::StaticClass());
	ASSERT_NE(Root, nullptr);
	Root->SetSignedIn(true);
	Show(Root);
	TickSlate();
	TMap<FString, int32> Raised;
	// Makes a handler that counts under the given name. Raised is held by reference and must
	// outlive the clicks; the name is a literal, so keeping its pointer is fine. The names are
	// those of the widgets to click, which lets the loop use one string for both.
	auto Count = [&Raised](const TCHAR* Name) { return [&Raised, Name]() { ++Raised.FindOrAdd(Name); }; };
	Root->TopBar->OnPeopleClicked.AddLambda(Count(TEXT("PeopleAction")));
	Root->TopBar->OnNotificationsClicked.AddLambda(Count(TEXT("NotificationsAction")));
	Root->TopBar->OnSettingsClicked.AddLambda(Count(TEXT("SettingsAction")));
	Root->TopBar->OnHelpClicked.AddLambda(Count(TEXT("HelpAction")));
	Root->Toolbar->OnLaunchLinkClicked.AddLambda(Count(TEXT("ToolbarLaunchUrl")));
	Root->Toolbar->OnConnectClicked.AddLambda(Count(TEXT("ToolbarConnect")));
	Root->Toolbar->OnNewCatalogClicked.AddLambda(Count(TEXT("ToolbarNewCatalog")));
	Root->Toolbar->OnAddModelClicked.AddLambda(Count(TEXT("ToolbarAddModel")));
	for (const TCHAR* Name : {TEXT("PeopleAction"), TEXT("NotificationsAction"), TEXT("SettingsAction"), TEXT("HelpAction"), TEXT("ToolbarLaunchUrl"),
			 TEXT("ToolbarConnect"), TEXT("ToolbarNewCatalog"), TEXT("ToolbarAddModel")})
	{
		// Whatever the previous click opened is closed again, so the next control is reachable.
		for (UWidget* Layer : {static_cast<UWidget*>(Root->PeopleDrawer), static_cast<UWidget*>(Root->NotifPopover),
				 static_cast<UWidget*>(Root->SettingsOverlay), static_cast<UWidget*>(Root->UrlLauncher), static_cast<UWidget*>(Root->ConnectModal),
				 static_cast<UWidget*>(Root->EditModal)})
		{
			// The layers are collapsed directly, whether or not the last click opened them; a
			// layer left open would cover the next control and take its click.
			Layer->SetVisibility(ESlateVisibility::Collapsed);
		}
		TickSlate();
		ASSERT_TRUE(FWidgetAutomation::Click(Name)) << TCHAR_TO_UTF8(Name);
		TickSlate();
		// FindRef gives 0 for an event that was not raised. Asking for exactly 1 also fails if an
		// earlier control had already raised this one.
		EXPECT_EQ(Raised.FindRef(Name), 1) << TCHAR_TO_UTF8(Name);
	}
	EXPECT_EQ(Raised.Num(), 8) << "no control raised another's event";
	Root->RemoveFromParent();
}

// The desktop top bar's window buttons and the compact shell's drag strip show only while the
// window has no title bar of the system's: not with one, and as soon as it goes (a start without
// decorations, full screen) without rebuilding. The top bar's close button asks the root to close
// the window.
TEST_F(ShellBars, TheWindowButtonsAndTheCompactDragStripShowOnlyWithoutTheSystemsTitleBar)
{
	UVornicNewPortalDesktopRoot* Root = CreateWidget<UVornicNewPortalDesktopRoot>(World(), UVornicNewPortalDesktopRoot::StaticClass());
	ASSERT_NE(Root, nullptr);
	Root->SetSignedIn(true);
	Show(Root);
	UVornicNewPortalWindowControls* Controls = Root->TopBar->WindowControls;
	ASSERT_NE(Controls, nullptr);
	EXPECT_FALSE(Shown(Controls));
	// Beyond being collapsed, the buttons have not been created yet; they come when the title bar
	// goes.
	EXPECT_EQ(Controls->CloseButton, nullptr) << "no buttons with the system's title bar";
	UVornicNewPortalLandscapeRoot* Compact = CreateWidget<UVornicNewPortalLandscapeRoot>(World(), UVornicNewPortalLandscapeRoot::StaticClass());
	ASSERT_NE(Compact, nullptr);
	Compact->EnsureLayoutBuilt();
	ASSERT_NE(Compact->DragStrip, nullptr);
	// The strip's parent is what is collapsed, so the parent is checked and not the strip.
	EXPECT_FALSE(Shown(Compact->DragStrip->GetParent()));
	int32 Closes = 0;
	Root->OnWindowCloseRequested.AddLambda([&Closes]() { ++Closes; });

	// The passes cover the two ways to lose the title bar. The first has no border in windowed
	// mode; the second keeps the border, so full screen alone must be reason enough to show the
	// buttons.
	for (const bool bFullScreen : {false, true})
	{
		SCOPED_TRACE(bFullScreen ? "full screen" : "borderless");
		// Made anew in each pass and destroyed at its end, so one pass does not hand its desktop
		// to the next.
		VornicNewPortalTests::FPortalDesktopWindowScope Desktop(Viewport);
		Desktop.Desk->bBorder = bFullScreen;
		FWindowMode::Set(bFullScreen ? EWindowMode::WindowedFullscreen : EWindowMode::Windowed);
		// The widgets learn of the change through this refresh; the same Controls pointer stays
		// valid, since nothing is rebuilt around it.
		FVornicNewPortalWindowChrome::RefreshTitleBarWidgets();
		TickSlate();
		TickSlate();
		EXPECT_TRUE(Shown(Controls));
		EXPECT_TRUE(Shown(Compact->DragStrip->GetParent()));
		const UPanelWidget* Actions = Controls->GetParent();
		ASSERT_NE(Actions, nullptr);
		// The divider is found as the sibling just before the controls in their panel.
		EXPECT_TRUE(Shown(Actions->GetChildAt(Actions->GetChildIndex(Controls) - 1))) << "the divider before the buttons comes with them";
		ASSERT_TRUE(FWidgetAutomation::Click(TEXT("WindowClose")));
		TickSlate();
	}
	// One close request from each pass; the handler merely counts, so the window stays for the
	// second pass.
	EXPECT_EQ(Closes, 2);
	// The desktop scopes have ended, so the system's title bar counts as present again, and one
	// refresh has to hide both the buttons and the strip.
	FVornicNewPortalWindowChrome::RefreshTitleBarWidgets();
	EXPECT_FALSE(Shown(Controls));
	EXPECT_FALSE(Shown(Compact->DragStrip->GetParent()));
	Root->RemoveFromParent();
}
