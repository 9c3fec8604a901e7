// The compact shell: its rail for a signed-out and a signed-in user, the areas, the add button and
// its menu in every context, the rail's safe-zone inset, and the account drawer's texts, buttons and
// log-out confirmation.
#include "Components/Border.h"
#include "Components/Button.h"
#include "Components/SizeBox.h"
#include "Components/CanvasPanel.h"
#include "Components/CanvasPanelSlot.h"
#include "Components/Overlay.h"
#include "Components/OverlaySlot.h"
#include "GUI/SceneUI/VornicSceneUINoticePill.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalMenuAnchor.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"
#include "Components/WidgetSwitcher.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalIconButton.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalTextButton.h"
#include "GUI/UserPortal/NewPortalUI/CompactShell/VornicNewPortalLandscapeAccountDrawer.h"
#include "GUI/UserPortal/NewPortalUI/CompactShell/VornicNewPortalLandscapeNotifications.h"
#include "GUI/UserPortal/NewPortalUI/CompactShell/VornicNewPortalLandscapeRoot.h"
#include "PortalScreenFixture.h"

namespace
{
	using FLandscape = UVornicNewPortalLandscapeRoot;

	// Fixture for the compact shell: a test builds its own root with MakeCompact and reads the
	// root's widgets directly. Tests that click, lay out popups or wait for an animation also call
	// Show and tick Slate; the rest call handlers or broadcast a button's delegate and then read
	// state, which needs no shown window.
	class CompactShell : public VornicNewPortalTests::FPortalScreenTest
	{
	protected:
		// Builds the layout at once, so members such as RailLibraryBtn can be read without showing
		// the root first. The result is null when CreateWidget fails, which is why the tests
		// assert it before using it.
		FLandscape* MakeCompact() const
		{
			FLandscape* Root = CreateWidget<FLandscape>(World(), FLandscape::StaticClass());
			if (Root)
			{
				Root->EnsureLayoutBuilt();
			}
			return Root;
		}
		// Null counts as not shown, so an EXPECT_FALSE on it also passes for a widget that was not
		// made. Collapsed is the one state tested: Hidden and hit-test-invisible widgets count as
		// shown, and a collapsed parent is not looked at.
		static bool Shown(const UWidget* Widget) { return Widget && Widget->GetVisibility() != ESlateVisibility::Collapsed; }
	};
}

TEST_F(CompactShell, TheRailFollowsTheSignInAndTheAreasSwitchPages)
{
	FLandscape* Root = MakeCompact();
	ASSERT_NE(Root, nullptr);
	// The flag is static on the style, not a member of the root. Making the compact root turns it
	// on, and it stays on until something clears it.
	EXPECT_TRUE(FVornicNewPortalStyle::IsCompactShell());
	EXPECT_EQ(Root->TopBar, nullptr);
	// Signed out: library, settings and sign-in only.
	EXPECT_TRUE(Shown(Root->RailLibraryBtn));
	EXPECT_TRUE(Shown(Root->RailSignedOutStack));
	EXPECT_FALSE(Shown(Root->RailAccountStack));
	EXPECT_FALSE(Shown(Root->RailPeopleBtn));
	EXPECT_FALSE(Shown(Root->RailBellBtn));
	EXPECT_FALSE(Shown(Root->AcctDrawer));
	// Under the logo, the toolkit's divider: 32 wide, in the border token of weight 0.07.
	const UPanelWidget* Rail = Root->RailLibraryBtn ? Root->RailLibraryBtn->GetParent() : nullptr;
	ASSERT_NE(Rail, nullptr);
	// The divider is found by its place: child 0 of the rail is the logo, child 1 the divider. A
	// widget inserted between them breaks this cast before any width is compared.
	const USizeBox* Divider = Cast<USizeBox>(Rail->GetChildAt(1));
	ASSERT_NE(Divider, nullptr);
	EXPECT_FLOAT_EQ(Divider->WidthOverride, 32.f);
	const UBorder* Fill = Cast<UBorder>(Divider->GetChildAt(0));
	ASSERT_NE(Fill, nullptr);
	EXPECT_EQ(Fill->Background.TintColor.GetSpecifiedColor(), FVornicNewPortalStyle::Border(0.07f));

	Root->SetSignedIn(true);
	EXPECT_TRUE(Shown(Root->RailAccountStack));
	EXPECT_FALSE(Shown(Root->RailSignedOutStack));
	Root->ShowArea(FLandscape::EArea::Notifications);
	// Notifications is page 2 of the switcher. The add button and the inspector both give way
	// there, while People brings the add button back.
	EXPECT_EQ(Root->MainSwitcher->GetActiveWidgetIndex(), 2);
	EXPECT_FALSE(Shown(Root->Fab));
	EXPECT_FALSE(Shown(Root->InspectorSwitcher));
	Root->ShowArea(FLandscape::EArea::People);
	EXPECT_TRUE(Shown(Root->Fab));
	// Signing out returns to the library and closes the drawer.
	Root->ToggleAccountDrawer();
	EXPECT_TRUE(Shown(Root->AcctDrawer));
	Root->SetSignedIn(false);
	// The test signs out while on People. A signed-out rail has no People button, as checked at
	// the start, so the area has to change along with the sign-in state; the inspector returns
	// with the library.
	EXPECT_EQ(Root->GetArea(), FLandscape::EArea::Library);
	EXPECT_FALSE(Shown(Root->AcctDrawer));
	EXPECT_TRUE(Shown(Root->InspectorSwitcher));
}

TEST_F(CompactShell, TheAddButtonOpensItsMenuOnlyWhereTheOwnTabCanShowAndTurnsItsGlyph)
{
	FLandscape* Root = MakeCompact();
	ASSERT_NE(Root, nullptr);
	Show(Root);
	Root->HandleFabClicked();
	EXPECT_TRUE(Root->IsFabMenuOpen());
	EXPECT_TRUE(Shown(Root->FabMenu));
	EXPECT_TRUE(Shown(Root->FabScrim));
	TickFor(0.5f);
	// The glyph turns over several frames. The comparison below is exact, so the turn has to land
	// on 45 and not merely come close to it within these ticks.
	for (int32 Frame = 0; Frame < 30; ++Frame)
	{
		TickSlate();
	}
	EXPECT_EQ(Root->FabIconAngle, 45.f);
	Root->HandleFabScrimClicked();
	EXPECT_FALSE(Shown(Root->FabMenu));
	for (int32 Frame = 0; Frame < 30; ++Frame)
	{
		TickSlate();
	}
	EXPECT_EQ(Root->FabIconAngle, 0.f);

	// In course mode the button is hidden and a press opens nothing.
	Root->SetCourseMode(true);
	Root->RefreshFabForContext();
	EXPECT_FALSE(Shown(Root->Fab));
	// The handler is called directly, past the hidden button, so hiding the button is not enough:
	// the handler itself has to refuse in course mode.
	Root->HandleFabClicked();
	EXPECT_FALSE(Root->IsFabMenuOpen());
}

TEST_F(CompactShell, TheAddMenuOffersCatalogsOnlyWhenTheBrandingAllowsThem)
{
	for (const bool bCatalogs : {true, false})
	{
		// The switches are static on the style and have to be set before the root builds its menu.
		// The second one, catalogs, is the one that varies here.
		FVornicNewPortalStyle::SetFeatureSwitches(true, bCatalogs, true);
		FLandscape* Root = MakeCompact();
		ASSERT_NE(Root, nullptr);
		UVerticalBox* Menu = Cast<UVerticalBox>(Root->FabMenu);
		ASSERT_EQ(Menu->GetChildrenCount(), bCatalogs ? 2 : 1);
		// Each entry is the toolkit's outlined text button in the accent: radius 12, 16-point glyph, 13-point label.
		UVornicNewPortalTextButton* AddModel = Cast<UVornicNewPortalTextButton>(Menu->GetChildAt(Menu->GetChildrenCount() - 1));
		ASSERT_NE(AddModel, nullptr);
		EXPECT_EQ(AddModel->LabelText, TEXT("Add Model"));
		EXPECT_EQ(AddModel->Icon, FName(TEXT("box")));
		EXPECT_EQ(AddModel->Variant, EVornicNewPortalTextButtonVariant::Outlined);
		EXPECT_EQ(AddModel->CornerRadiusOverride.Get(0.f), 12.f);
		EXPECT_EQ(AddModel->IconSize, 16.f);
		EXPECT_EQ(AddModel->FontSize, 13);
		EXPECT_EQ(AddModel->Padding, FMargin(13.f, 9.f, 13.f, 9.f));
		EXPECT_EQ(AddModel->LabelColorOverride.Get(FLinearColor::Black), FVornicNewPortalStyle::Accent());
		// A pick closes the menu before its action runs.
		Root->HandleFabClicked();
		ASSERT_TRUE(Root->IsFabMenuOpen());
		AddModel->OnClicked.Broadcast();
		EXPECT_FALSE(Root->IsFabMenuOpen());
		EXPECT_FALSE(Shown(Root->FabScrim));
	}
	// The last pass left catalogs off; the static switches are put back so that later tests start
	// with all three on.
	FVornicNewPortalStyle::SetFeatureSwitches(true, true, true);
}

TEST_F(CompactShell, TheRailInsetIsRoundedAndCapped)
{
	// The first argument is divided by the second, rounded and capped at 48: 100 / 2 = 50 becomes
	// 48, and 41 / 2 = 20.5 becomes 21.
	EXPECT_EQ(FLandscape::RailInsetFor(100.f, 2.f), 48.f);
	EXPECT_EQ(FLandscape::RailInsetFor(41.f, 2.f), 21.f);
	EXPECT_EQ(FLandscape::RailInsetFor(0.f, 1.f), 0.f);
	// A scale of 0 gives a negative number, which a caller can tell apart from a real inset of 0.
	EXPECT_LT(FLandscape::RailInsetFor(100.f, 0.f), 0.f);
}

TEST_F(CompactShell, TheDrawerShowsTheAccountClosesBeforeItsEventsAndLogsOutAfterConfirming)
{
	FLandscape* Root = MakeCompact();
	ASSERT_NE(Root, nullptr);
	UVornicNewPortalLandscapeAccountDrawer* Drawer = Root->AcctDrawer;
	ASSERT_NE(Drawer, nullptr);
	EXPECT_EQ(UVornicNewPortalLandscapeAccountDrawer::InitialOf(TEXT("ada")), TEXT("A"));
	EXPECT_EQ(UVornicNewPortalLandscapeAccountDrawer::InitialOf(FString()), TEXT(""));
	Drawer->SetAccount(TEXT("User"), FString());
	EXPECT_EQ(Drawer->AvatarInitialText->GetText().ToString(), TEXT("U"));
	Root->SetSignedIn(true);
	Root->SetAccount(TEXT("ada"), TEXT("Acme"));
	EXPECT_EQ(Drawer->NameText->GetText().ToString(), TEXT("ada"));
	EXPECT_EQ(Drawer->PlanText->GetText().ToString(), TEXT("Acme"));
	EXPECT_EQ(Root->RailInitialText->GetText().ToString(), TEXT("A"));

	// Each button closes the drawer before its event arrives.
	bool bClosedFirst = false;
	// The visibility is sampled inside the event. Reading it after the broadcast could not tell
	// whether the drawer closed before or after the event went out.
	Drawer->OnLogOutClicked.AddLambda([&bClosedFirst, Drawer]() { bClosedFirst = Drawer->GetVisibility() == ESlateVisibility::Collapsed; });
	TArray<FString> AuthEvents;
	Root->OnAuthEvent.AddLambda([&AuthEvents](const FString& Name, const FString&) { AuthEvents.Add(Name); });
	Root->ToggleAccountDrawer();
	ASSERT_TRUE(Shown(Drawer));
	Drawer->LogOutButton->OnClicked.Broadcast();
	EXPECT_TRUE(bClosedFirst);
	ASSERT_TRUE(Root->ConfirmModal->IsOpen());
	EXPECT_EQ(Root->ConfirmModal->GetTone(), EVornicNewPortalConfirmTone::Danger);
	// Pressing log out only opens the confirmation. Auth.Logout goes out, and bSignedIn falls,
	// once the confirm button is pressed.
	EXPECT_TRUE(AuthEvents.IsEmpty());
	Root->ConfirmModal->GetConfirmButton()->OnClicked.Broadcast();
	EXPECT_EQ(AuthEvents, TArray<FString>({TEXT("Auth.Logout")}));
	EXPECT_FALSE(Root->bSignedIn);
}

TEST_F(CompactShell, AnchoredPopupsOpenBelowOrAboveTheirAnchorAndOneAtATime)
{
	FLandscape* Root = MakeCompact();
	ASSERT_TRUE(Root && Root->PopupCanvas && Root->TourLayer);
	Show(Root);
	// Anchors on a canvas of their own above the shell (the popup canvas holds only the popup).
	UCanvasPanel* Canvas = Root->WidgetTree->ConstructWidget<UCanvasPanel>();
	Root->TourLayer->AddChild(Canvas);
	if (UOverlaySlot* Slot = Cast<UOverlaySlot>(Canvas->Slot))
	{
		Slot->SetHorizontalAlignment(HAlign_Fill);
		Slot->SetVerticalAlignment(VAlign_Fill);
	}
	// Places a 100 by 30 anchor at X 300 and the given Y. The canvas fills its layer, so these
	// numbers can be compared with positions on the popup canvas. The tick lays the anchor out,
	// since a popup is placed from its geometry.
	auto PlaceAnchor = [Root, Canvas](double Y)
	{
		UVornicNewPortalMenuAnchor* Anchor = Root->WidgetTree->ConstructWidget<UVornicNewPortalMenuAnchor>();
		UCanvasPanelSlot* Slot = Canvas->AddChildToCanvas(Anchor);
		Slot->SetAutoSize(false);
		Slot->SetPosition(FVector2D(300.0, Y));
		Slot->SetSize(FVector2D(100.0, 30.0));
		TickSlate();
		return Anchor;
	};
	auto PopupAt = [](UUserWidget* Popup) { return Cast<UCanvasPanelSlot>(Popup->Slot)->GetPosition(); };
	const double CanvasHeight = Root->PopupCanvas->GetCachedGeometry().GetLocalSize().Y;
	ASSERT_GT(CanvasHeight, 200.0);

	// Room below: 4 units under the anchor, left edges lined up.
	UVornicNewPortalMenuAnchor* Upper = PlaceAnchor(100.0);
	UVornicSceneUINoticePill* First = CreateWidget<UVornicSceneUINoticePill>(Root);
	First->SetText(TEXT("A popup of some width"));
	Root->ShowAnchoredPopup(Upper, First);
	EXPECT_EQ(Root->ActivePopupContent, First);
	EXPECT_TRUE(Upper->IsRootPopupOpen());
	EXPECT_NEAR(PopupAt(First).X, 300.0, 0.5);
	// Anchor top 100 + height 30 + gap 4 = 134.
	EXPECT_NEAR(PopupAt(First).Y, 134.0, 0.5);
	EXPECT_TRUE(Root->IsAnyOverlayOpen()) << "an anchored popup counts as open";

	// No room below the anchor: above it; the first popup's anchor is told it closed.
	UVornicNewPortalMenuAnchor* Lower = PlaceAnchor(CanvasHeight - 40.0);
	UVornicSceneUINoticePill* Second = CreateWidget<UVornicSceneUINoticePill>(Root);
	Second->SetText(TEXT("Another popup"));
	Root->ShowAnchoredPopup(Lower, Second);
	const double Height = Second->TakeWidget()->GetDesiredSize().Y;
	EXPECT_NEAR(PopupAt(Second).Y, CanvasHeight - 40.0 - Height - 4.0, 0.5);
	EXPECT_EQ(Upper->GetRootPopupClosedCount(), 1);
	EXPECT_EQ(First->GetParent(), nullptr);

	// A press on the scrim closes the popup and tells its anchor.
	TickSlate();
	ASSERT_TRUE(FWidgetAutomation::Click(TEXT("PortalPopupScrim")));
	EXPECT_EQ(Root->ActivePopupContent, nullptr);
	EXPECT_EQ(Root->PopupCanvas->GetChildrenCount(), 0);
	EXPECT_EQ(Lower->GetRootPopupClosedCount(), 1);
	Root->RemoveFromParent();
}

TEST_F(CompactShell, TheBellShowsEveryNotificationAndTheAddButtonSlidesBesideTheInspector)
{
	FLandscape* Root = MakeCompact();
	ASSERT_NE(Root, nullptr);
	Show(Root);
	Root->SetSignedIn(true);
	// The rail's areas are the toolkit's icon buttons; the shown area's is the active one.
	UVornicNewPortalIconButton* Bell = Cast<UVornicNewPortalIconButton>(Root->RailBellBtn);
	UVornicNewPortalIconButton* Library = Cast<UVornicNewPortalIconButton>(Root->RailLibraryBtn);
	ASSERT_NE(Bell, nullptr);
	ASSERT_NE(Library, nullptr);
	EXPECT_TRUE(Library->IsActive());

	// A filter left on "Unread" goes back to "All" when the bell is pressed.
	Root->MobileNotifications->SetFilter(1);
	Bell->OnClicked.Broadcast();
	EXPECT_EQ(Root->GetArea(), FLandscape::EArea::Notifications);
	EXPECT_EQ(Root->MobileNotifications->ActiveFilter, 0);
	EXPECT_TRUE(Bell->IsActive());
	EXPECT_FALSE(Library->IsActive());

	// The add button keeps clear of the inspector, then of its rail, and takes the corner elsewhere.
	auto Settle = [this]()
	{
		// Ninety ticks let the slide finish, since the offsets are compared exactly: 266 beside
		// the open inspector, 78 beside its rail, 18 where there is no inspector.
		for (int32 Frame = 0; Frame < 90; ++Frame)
		{
			TickSlate();
		}
	};
	Library->OnClicked.Broadcast();
	Root->SetInspectorCollapsed(false);
	Settle();
	EXPECT_EQ(Root->FabRightOffset, 266.f);
	Root->SetInspectorCollapsed(true);
	TickSlate();
	EXPECT_GT(Root->FabRightOffset, 78.f) << "it slides, it does not jump";
	Settle();
	EXPECT_EQ(Root->FabRightOffset, 78.f);
	Root->ShowArea(FLandscape::EArea::People);
	Settle();
	EXPECT_EQ(Root->FabRightOffset, 18.f);
	const UOverlaySlot* FabSlot = Cast<UOverlaySlot>(Root->Fab->Slot);
	ASSERT_NE(FabSlot, nullptr);
	EXPECT_EQ(FabSlot->Padding, FMargin(0.f, 0.f, 18.f, 18.f));
}

TEST_F(CompactShell, ANotificationRowShowsTheLibraryBeforeItIsHandled)
{
	FLandscape* Root = MakeCompact();
	ASSERT_NE(Root, nullptr);
	Root->SetSignedIn(true);
	FVornicNewPortalNotification Row;
	Row.Id = TEXT("n1");
	Row.bUnread = true;
	Root->SetNotifications({Row});
	Root->ShowArea(FLandscape::EArea::Notifications);
	TArray<TPair<FString, FLandscape::EArea>> Handled;
	// Stores the area at the moment the event arrives, which proves that the shell had already
	// left Notifications by then.
	Root->OnNotificationClicked.AddLambda([&Handled, Root](const FString& Id) { Handled.Emplace(Id, Root->GetArea()); });
	Root->MobileNotifications->ClickNotification(TEXT("n1"));
	ASSERT_EQ(Handled.Num(), 1);
	EXPECT_EQ(Handled[0].Key, TEXT("n1"));
	EXPECT_EQ(Handled[0].Value, FLandscape::EArea::Library);
}

TEST_F(CompactShell, ThePanelKeepsTheDrawerOpenAndThePressOnTheDimmedShellClosesIt)
{
	FLandscape* Root = MakeCompact();
	ASSERT_NE(Root, nullptr);
	Show(Root);
	Root->SetSignedIn(true);
	Root->ToggleAccountDrawer();
	TickSlate();
	ASSERT_TRUE(Shown(Root->AcctDrawer));
	ASSERT_TRUE(FWidgetAutomation::Click(TEXT("AccountDrawerPanel")));
	TickSlate();
	EXPECT_TRUE(Shown(Root->AcctDrawer)) << "a press on the panel keeps it open";
	ASSERT_TRUE(FWidgetAutomation::Click(TEXT("AccountDrawerScrim")));
	TickSlate();
	EXPECT_FALSE(Shown(Root->AcctDrawer));
	// The press that closes the drawer must not also reach the add button under the scrim.
	EXPECT_FALSE(Root->IsFabMenuOpen());
}
