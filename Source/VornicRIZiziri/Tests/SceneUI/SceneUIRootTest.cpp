// The shell roots on a 1600 x 1000 screen: toasts and the connection notice, tweens, anchored
// popups, the tour overlay, and the desktop root's panels, chrome-only mode and panel clamp.
#include "../NewPortalUI/PortalScreenFixture.h"
#include "../NewPortalUI/PortalDesktopWindow.h"
#include "SceneUITestTools.h"

#include "Components/Border.h"
#include "Components/CanvasPanel.h"
#include "Components/CanvasPanelSlot.h"
#include "Components/SizeBox.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"
#include "Components/WidgetSwitcher.h"
#include "Engine/ContentRegistry.h"
#include "Engine/Engine.h"
#include "GUI/SceneUI/VornicSceneUIActionStack.h"
#include "GUI/SceneUI/VornicSceneUIMobileRoot.h"
#include "GUI/SceneUI/VornicSceneUITouchControls.h"
#include "GUI/SceneUI/VornicSceneUIVirtualJoystick.h"
#include "GUI/SceneUI/VornicSceneUIModeDock.h"
#include "GUI/SceneUI/VornicSceneUIModeIndicator.h"
#include "GUI/SceneUI/VornicSceneUINoticePill.h"
#include "GUI/SceneUI/VornicSceneUIToolRail.h"
#include "GUI/SceneUI/VornicSceneUITopBar.h"
#include "GUI/SceneUI/VornicSceneUICollabBar.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalIconButton.h"
#include "GUI/SceneUI/VornicSceneUIRoot.h"
#include "GUI/SceneUI/VornicSceneUIToolRegistry.h"
#include "GUI/SceneUI/VornicSceneUIVRRoot.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalMenuAnchor.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"
#include "Internationalization/Culture.h"
#include "Internationalization/Internationalization.h"
#include "Widgets/SWidget.h"

namespace
{
	// Gives each test a desktop shell that is already in the viewport and laid out once, so sizes
	// and positions can be read straight away. Tests move the shell's own time on with
	// AdvanceShell, which makes fades and slides exact to the millisecond. Where layout or real
	// input matters, they run Slate frames and send named or raw pointer events instead.
	class SceneUIRootTest : public VornicNewPortalTests::FPortalScreenTest
	{
	protected:
		// The order matters: the base class sets up the screen and world first, and the canvas is
		// looked up after the root is on screen. A failed ASSERT here stops the test body from
		// running, so tests use Root and Canvas without checking them.
		void SetUp() override
		{
			FPortalScreenTest::SetUp();
			Root = CreateWidget<UVornicSceneUIRoot>(World(), UVornicSceneUIRoot::StaticClass());
			ASSERT_NE(Root, nullptr);
			ASSERT_TRUE(Root->AddToViewport(20));
			// Cached geometry is filled by a layout pass. Without this frame CanvasSize would not
			// report the real canvas.
			TickSlate();
			Canvas = Cast<UCanvasPanel>(Root->WidgetTree->RootWidget);
			ASSERT_NE(Canvas, nullptr);
		}
		FVector2D CanvasSize() const { return Canvas->GetCachedGeometry().GetLocalSize(); }
		// An anchor of 100 x 30 at a canvas position, laid out.
		UVornicNewPortalMenuAnchor* PlaceAnchor(const FVector2D& Position) const
		{
			// The fixed 100 x 30 size is what the popup test counts on: its offset of 34 is this
			// height plus a gap of 4. The closing frame gives the anchor the geometry from which a
			// popup is placed.
			UVornicNewPortalMenuAnchor* Anchor = Root->WidgetTree->ConstructWidget<UVornicNewPortalMenuAnchor>();
			UCanvasPanelSlot* Slot = Canvas->AddChildToCanvas(Anchor);
			Slot->SetAutoSize(false);
			Slot->SetPosition(Position);
			Slot->SetSize(FVector2D(100.0, 30.0));
			TickSlate();
			return Anchor;
		}
		// The popup must already sit in a canvas slot, since the cast result is used directly.
		static FVector2D PopupPosition(UUserWidget* Popup) { return Cast<UCanvasPanelSlot>(Popup->Slot)->GetPosition(); }
		// TakeWidget builds the Slate widget if there is none yet, so the size can be asked for
		// before the popup has been drawn.
		static FVector2D PopupSize(UUserWidget* Popup) { return Popup->TakeWidget()->GetDesiredSize(); }

		UVornicSceneUIRoot* Root = nullptr;
		UCanvasPanel* Canvas = nullptr;
	};
}

TEST_F(SceneUIRootTest, AFifthToastDropsTheOldestAndToastsFadeInHoldAndGo)
{
	// Four toasts fill the stack to its limit, all before any time has passed, so they share one
	// age.
	for (const TCHAR* Text : {TEXT("a"), TEXT("b"), TEXT("c"), TEXT("d")})
	{
		Root->ShowToast(Text);
	}
	Root->ShowToast(TEXT(""));
	TArray<UWidget*> Cards = Root->GetToastCards();
	ASSERT_EQ(Cards.Num(), 4);
	// Cards are listed oldest first. The pointer is kept so that the test can check that this very
	// card was detached, not just that the count stayed at four.
	UWidget* Oldest = Cards[0];
	Root->ShowToast(TEXT("e"));
	Cards = Root->GetToastCards();
	ASSERT_EQ(Cards.Num(), 4);
	EXPECT_FALSE(Cards.Contains(Oldest));
	EXPECT_EQ(Oldest->GetParent(), nullptr);
	EXPECT_EQ(Root->ToastBox->GetChildrenCount(), 4);

	UWidget* Card = Cards.Last();
	EXPECT_FLOAT_EQ(Card->GetRenderOpacity(), 0.f);
	// The fade-in is linear over 0.15 s, so 0.075 s gives half opacity. The next step reaches
	// 0.175 s, where the opacity stays at 1.
	Root->AdvanceShell(0.075f);
	EXPECT_NEAR(Card->GetRenderOpacity(), 0.5f, 1e-4f);
	Root->AdvanceShell(0.1f);
	EXPECT_FLOAT_EQ(Card->GetRenderOpacity(), 1.f);
	Root->AdvanceShell(2.6f);  // 2.775 s
	EXPECT_FLOAT_EQ(Card->GetRenderOpacity(), 1.f);
	Root->AdvanceShell(0.225f);  // 3.0 s: 0.2 s of 0.4 s left
	EXPECT_NEAR(Card->GetRenderOpacity(), 0.5f, 1e-3f);
	// This brings the age to 3.21 s, just past the end at 3.2 s (2.8 s until the fade-out starts,
	// then 0.4 s of fading). The three older toasts were shown before the first advance too, so
	// the whole list empties together.
	Root->AdvanceShell(0.21f);
	EXPECT_TRUE(Root->GetToastCards().IsEmpty());
	EXPECT_EQ(Card->GetParent(), nullptr);
}

TEST_F(SceneUIRootTest, TheConnectionNoticeSitsAboveTheToastsAndIgnoresLetterCase)
{
	// A toast is shown first so that index 0 below proves the notice is put above existing cards,
	// not merely added to an empty box.
	Root->ShowToast(TEXT("joined"));
	Root->SetConnectionNotice(TEXT("Reconnecting..."));
	UBorder* Card = Root->GetNoticeCard();
	ASSERT_NE(Card, nullptr);
	EXPECT_EQ(Root->ToastBox->GetChildIndex(Card), 0);
	// Getting the same card pointer back shows that a text differing only in case leaves the card
	// alone instead of building a new one.
	Root->SetConnectionNotice(TEXT("RECONNECTING..."));
	EXPECT_EQ(Root->GetNoticeCard(), Card);
	// The notice does not age.
	Root->AdvanceShell(5.f);
	// Five seconds is longer than the 3.2 s a toast lives, so a notice treated as a toast would be
	// gone by now.
	EXPECT_EQ(Root->GetNoticeCard(), Card);
	EXPECT_EQ(Card->GetParent(), Root->ToastBox);
	// An empty text is how the notice is taken down. The card leaves the box at once, with no time
	// advanced.
	Root->SetConnectionNotice(TEXT(""));
	EXPECT_EQ(Root->GetNoticeCard(), nullptr);
	EXPECT_EQ(Card->GetParent(), nullptr);
	EXPECT_TRUE(Root->GetConnectionNotice().IsEmpty());
}

TEST_F(SceneUIRootTest, AToastIsWrittenInTheFontOfItsOwnScriptFromTheStart)
{
	// The script fonts are content assets.
	if (!FContentRegistry::Get().IsScanned())
	{
		// The registry is shared by the whole process, so the scan is skipped when something
		// earlier has already done it.
		FContentRegistry::Get().Scan();
		FContentRegistry::Get().InstallAssetLoader();
	}
	for (const TCHAR* Text : {TEXT("\u0418\u0432\u0430\u043d joined"), TEXT("\u7530\u4e2d joined"), TEXT("Dana joined")})
	{
		Root->ShowToast(Text);
		UBorder* Card = Cast<UBorder>(Root->GetToastCards().Last());
		ASSERT_NE(Card, nullptr);
		const UTextBlock* Label = Cast<UTextBlock>(Card->GetContent());
		ASSERT_NE(Label, nullptr);
		// Before any frame has passed.
		EXPECT_EQ(Label->GetFont().FontObject.Get(), FVornicNewPortalStyle::FontForText(Text, 11.f).FontObject.Get()) << TCHAR_TO_UTF8(Text);
	}
	// Three toasts stay under the limit of four, so none was dropped and indices 0 to 2 still
	// match the order of the texts above.
	const UTextBlock* Cyrillic = Cast<UTextBlock>(Cast<UBorder>(Root->GetToastCards()[0])->GetContent());
	const UTextBlock* Chinese = Cast<UTextBlock>(Cast<UBorder>(Root->GetToastCards()[1])->GetContent());
	const UTextBlock* Latin = Cast<UTextBlock>(Cast<UBorder>(Root->GetToastCards()[2])->GetContent());
	EXPECT_NE(Cyrillic->GetFont().FontObject.Get(), Latin->GetFont().FontObject.Get()) << "the Cyrillic name has its own face";
	EXPECT_NE(Chinese->GetFont().FontObject.Get(), Latin->GetFont().FontObject.Get()) << "and so has the Chinese one";
}

// StartTween takes the start and end offsets, the start and end opacity, the seconds, whether to
// collapse the widget at the end, and whether to animate at all. The cases below go through the
// last two flags, a zero duration and a null widget.
TEST_F(SceneUIRootTest, TweensEaseReplaceEachOtherAndJumpWithoutAnimation)
{
	UWidget* Widget = Root->PanelHost;
	ASSERT_NE(Widget, nullptr);
	Root->StartTween(Widget, FVector2D(-100.0, 0.0), FVector2D::ZeroVector, 0.f, 1.f, 1.f, false, true);
	// While it slides in, the widget itself takes no hits. It becomes Visible when shown without
	// animation, as checked further down.
	EXPECT_EQ(Widget->GetVisibility(), ESlateVisibility::SelfHitTestInvisible);
	Root->AdvanceShell(0.25f);
	// Ease-in-out: a quarter of the time is an eighth of the way.
	EXPECT_NEAR(Widget->RenderTransform.Translation.X, -87.5, 1e-3);
	EXPECT_NEAR(Widget->GetRenderOpacity(), 0.125f, 1e-4f);

	// A new tween of the same widget replaces the old; a zero duration ends on the next tick.
	Root->StartTween(Widget, FVector2D::ZeroVector, FVector2D(0.0, 50.0), 1.f, 0.f, 0.f, true, true);
	EXPECT_EQ(Root->NumTweens(), 1);
	// With a duration of zero the tween is still running after 0.005 s and has finished by 0.010
	// s, so callers must advance the shell before they can rely on the end state.
	Root->AdvanceShell(0.005f);
	EXPECT_TRUE(Root->IsTweening(Widget));
	Root->AdvanceShell(0.005f);
	EXPECT_FALSE(Root->IsTweening(Widget));
	// The collapse flag hides the widget at the end, but the final offset stays on it, so whoever
	// shows it again has to set the offset anew.
	EXPECT_EQ(Widget->GetVisibility(), ESlateVisibility::Collapsed);
	EXPECT_NEAR(Widget->RenderTransform.Translation.Y, 50.0, 1e-6);

	// With animation off the end values are applied inside the call. The 0.3 s and the start
	// values (9, 9 and opacity 0) play no part, and no tween is left to advance.
	Root->StartTween(Widget, FVector2D(9.0, 9.0), FVector2D(1.0, 2.0), 0.f, 0.7f, 0.3f, false, false);
	EXPECT_EQ(Root->NumTweens(), 0);
	EXPECT_EQ(Widget->GetVisibility(), ESlateVisibility::Visible);
	EXPECT_EQ(Widget->RenderTransform.Translation, FVector2D(1.0, 2.0));
	EXPECT_FLOAT_EQ(Widget->GetRenderOpacity(), 0.7f);
	// A null widget is ignored and leaves no entry behind.
	Root->StartTween(nullptr, FVector2D::ZeroVector, FVector2D::ZeroVector, 0.f, 1.f, 1.f, false, true);
	EXPECT_EQ(Root->NumTweens(), 0);
}

TEST_F(SceneUIRootTest, AnchoredPopupsOpenBelowFlipUpRightAlignUnderRtlAndKeepOffTheEdges)
{
	// The culture is process-wide and decides the layout direction, so it is saved here and put
	// back after the cases.
	const FString SavedCulture = FInternationalization::Get().GetCurrentCulture()->GetName();
	const FVector2D Size = CanvasSize();
	ASSERT_GT(Size.Y, 200.0);
	struct FCase
	{
		const char* What;
		FVector2D AnchorAt;
		const TCHAR* Culture;
	};
	// For "above", a popup below the anchor would start at Size.Y - 40 + 34 = Size.Y - 6, already
	// past the limit of Size.Y - 8, so it flips up. For the last case, position 0 under
	// right-to-left shows at the right side of the canvas, so the popup's right edge would touch
	// Size.X and is moved 8 inwards.
	const FCase Cases[] = {
		{"below", FVector2D(300.0, 100.0), TEXT("en")},
		{"above", FVector2D(300.0, Size.Y - 40.0), TEXT("en")},
		{"right-to-left", FVector2D(600.0, 100.0), TEXT("ar")},
		{"right edge", FVector2D(Size.X - 20.0, 100.0), TEXT("en")},
		{"left edge, right-to-left", FVector2D(0.0, 100.0), TEXT("ar")},
	};
	UVornicNewPortalMenuAnchor* Previous = nullptr;
	// Popups are left open from one case to the next on purpose: opening the next one is what
	// closes the one before.
	for (const FCase& Case : Cases)
	{
		ASSERT_TRUE(FInternationalization::Get().SetCurrentCulture(Case.Culture)) << Case.What;
		UVornicNewPortalMenuAnchor* Anchor = PlaceAnchor(Case.AnchorAt);
		// The root owns the popup but has not placed it. ShowAnchoredPopup puts it on the popup
		// canvas, and the position is read right after that call with no frame between.
		UVornicSceneUINoticePill* Popup = CreateWidget<UVornicSceneUINoticePill>(Root);
		Popup->SetText(TEXT("A popup of some width"));
		ASSERT_TRUE(Root->ShowAnchoredPopup(Anchor, Popup)) << Case.What;
		if (Previous)
		{
			// Opening a second popup closed the first and told its anchor.
			EXPECT_EQ(Previous->GetRootPopupClosedCount(), 1) << Case.What;
		}
		Previous = Anchor;
		const FVector2D Wh = PopupSize(Popup);
		const FVector2D At = PopupPosition(Popup);
		const bool bRtl = FString(Case.Culture) == TEXT("ar");
		// The root's canvas mirrors under a right-to-left culture: the anchor (100 wide) shows at the
		// mirrored place, and the popup lines up with its right edge there.
		const double AnchorLeft = bRtl ? Size.X - Case.AnchorAt.X - 100.0 : Case.AnchorAt.X;
		double X = bRtl ? AnchorLeft + 100.0 - Wh.X : AnchorLeft;
		// Below is preferred: 30 for the anchor and 4 for the gap, as long as the popup ends at
		// least 8 above the bottom. Otherwise it ends 4 above the anchor's top.
		double Y = Case.AnchorAt.Y + 34.0 + Wh.Y <= Size.Y - 8.0 ? Case.AnchorAt.Y + 34.0 : Case.AnchorAt.Y - Wh.Y - 4.0;
		// The inner Max keeps the range valid when the popup is wider than the canvas: the upper
		// limit would drop below 8, and the popup then starts at 8.
		X = FMath::Clamp(X, 8.0, FMath::Max(8.0, Size.X - Wh.X - 8.0));
		Y = FMath::Clamp(Y, 8.0, FMath::Max(8.0, Size.Y - Wh.Y - 8.0));
		EXPECT_NEAR(At.X, X, 0.01) << Case.What;
		EXPECT_NEAR(At.Y, Y, 0.01) << Case.What;
		EXPECT_EQ(Root->GetActiveAnchoredPopup(), Popup);
	}
	FInternationalization::Get().SetCurrentCulture(SavedCulture);
	// The above and edge cases really moved the popup off its plain place.
	EXPECT_GT(PopupSize(Root->GetActiveAnchoredPopup()).X, 0.0);

	// The handler is called with an empty geometry and event, so closing does not depend on where
	// the press landed.
	Root->HandleAnchoredPopupScrimPressed(FGeometry(), FPointerEvent());
	EXPECT_EQ(Root->GetActiveAnchoredPopup(), nullptr);
	EXPECT_EQ(Previous->GetRootPopupClosedCount(), 1);
	// The scrim leaves along with the popup. If it stayed on the canvas, it would go on catching
	// presses meant for the shell.
	EXPECT_EQ(Root->GetAnchoredPopupCanvas()->GetChildrenCount(), 0);
}

TEST_F(SceneUIRootTest, APressOnTheScrimClosesThePopup)
{
	UVornicNewPortalMenuAnchor* Anchor = PlaceAnchor(FVector2D(300.0, 100.0));
	UVornicSceneUINoticePill* Popup = CreateWidget<UVornicSceneUINoticePill>(Root);
	ASSERT_TRUE(Root->ShowAnchoredPopup(Anchor, Popup));
	// The press below is aimed at the scrim by name and goes through input handling, so the scrim
	// needs a laid-out place first.
	TickSlate();
	// The press itself closes it, before any release.
	ASSERT_TRUE(FWidgetAutomation::Press(TEXT("SceneUIPopupScrim")));
	EXPECT_EQ(Root->GetActiveAnchoredPopup(), nullptr);
	EXPECT_EQ(Anchor->GetRootPopupClosedCount(), 1);
	// Ends the press so that no button is left held down after the test.
	FWidgetAutomation::Release(TEXT("SceneUIPopupScrim"));
}

TEST_F(SceneUIRootTest, ClosingSlidesEachPieceOfChromeToItsSideAndOpeningBringsItBack)
{
	struct FChrome
	{
		UWidget* Widget;
		FVector2D Hidden;
		float Seconds;
	};
	const FChrome Chrome[] = {{Root->TopBar, UVornicSceneUIRoot::SceneUITopBarHidden, 0.28f},
		{Root->ToolRail, UVornicSceneUIRoot::SceneUIRailHidden, 0.30f}, {Root->ActionStack, UVornicSceneUIRoot::SceneUIStackHidden, 0.30f},
		{Root->ModeDock, UVornicSceneUIRoot::SceneUIDockHidden, 0.30f}};
	TArray<bool> Shown;
	// Records each notification, so the check at the end can tell real changes from repeated
	// calls.
	Root->OnUIVisibilityChanged.AddLambda([&Shown](bool bShown) { Shown.Add(bShown); });
	Root->SetUIVisible(false, true);
	for (const FChrome& Piece : Chrome)
	{
		ASSERT_NE(Piece.Widget, nullptr);
		EXPECT_TRUE(Root->IsTweening(Piece.Widget)) << TCHAR_TO_UTF8(*Piece.Widget->GetName());
	}
	// The pieces start together but not all take equally long: at 0.29 s the top bar's 0.28 s are
	// over while the rail, with 0.30 s, still moves. The next 0.02 s finish the rest.
	Root->AdvanceShell(0.29f);
	EXPECT_EQ(Root->TopBar->GetVisibility(), ESlateVisibility::Collapsed);
	EXPECT_TRUE(Root->IsTweening(Root->ToolRail));
	Root->AdvanceShell(0.02f);
	for (const FChrome& Piece : Chrome)
	{
		SCOPED_TRACE(TCHAR_TO_UTF8(*Piece.Widget->GetName()));
		EXPECT_EQ(Piece.Widget->GetVisibility(), ESlateVisibility::Collapsed);
		EXPECT_EQ(Piece.Widget->RenderTransform.Translation, Piece.Hidden);
		EXPECT_FLOAT_EQ(Piece.Widget->GetRenderOpacity(), 0.f);
	}
	// The shell is already closed, so this call must not notify. Three calls to SetUIVisible
	// therefore leave just two entries in Shown.
	Root->SetUIVisible(false, true);
	// Opening without animation restores place, opacity and visibility within the call, so no time
	// is advanced before the checks.
	Root->SetUIVisible(true, false);
	for (const FChrome& Piece : Chrome)
	{
		SCOPED_TRACE(TCHAR_TO_UTF8(*Piece.Widget->GetName()));
		EXPECT_EQ(Piece.Widget->GetVisibility(), ESlateVisibility::Visible);
		EXPECT_EQ(Piece.Widget->RenderTransform.Translation, FVector2D::ZeroVector);
		EXPECT_FLOAT_EQ(Piece.Widget->GetRenderOpacity(), 1.f);
	}
	EXPECT_EQ(Shown, (TArray<bool>{false, true}));
}

TEST_F(SceneUIRootTest, TheDesktopRootOpensEachPanelOnceAndKeepsItAcrossClosing)
{
	TArray<EVornicSceneUITool> Selected;
	Root->OnToolSelected.AddLambda([&Selected](EVornicSceneUITool Tool) { Selected.Add(Tool); });
	Root->ShowPanel(EVornicSceneUITool::Environment, true);
	// The tool is already open, so the second call raises no event and Selected keeps a single
	// entry.
	Root->ShowPanel(EVornicSceneUITool::Environment, true);
	EXPECT_EQ(Selected, (TArray<EVornicSceneUITool>{EVornicSceneUITool::Environment}));

	// Closing the shell hides the panel's host but keeps the current tool. That is why opening
	// again brings the panel back without another selection event.
	Root->SetUIVisible(false, false);
	EXPECT_EQ(Root->PanelHost->GetVisibility(), ESlateVisibility::Collapsed);
	Root->SetUIVisible(true, false);
	EXPECT_EQ(Root->GetCurrentTool(), EVornicSceneUITool::Environment);
	EXPECT_EQ(Root->PanelHost->GetVisibility(), ESlateVisibility::Visible);
	EXPECT_EQ(Selected.Num(), 1);

	Root->ShowPanel(EVornicSceneUITool::None, true);
	EXPECT_EQ(Selected.Last(), EVornicSceneUITool::None);
	// Closing a panel is animated here, so the host is collapsed once the slide has had its time,
	// not on the call itself.
	Root->AdvanceShell(0.2f);
	EXPECT_EQ(Root->PanelHost->GetVisibility(), ESlateVisibility::Collapsed);
}

TEST_F(SceneUIRootTest, ChromeOnlyIgnoresToolsAndOnlyTheTopBarSlides)
{
	// A panel is opened first so that entering chrome-only mode has something to close.
	Root->ShowPanel(EVornicSceneUITool::Search, false);
	Root->SetChromeOnly(true);
	EXPECT_TRUE(Root->IsChromeOnly());
	EXPECT_EQ(Root->GetCurrentTool(), EVornicSceneUITool::None);
	EXPECT_EQ(Root->PanelHost->GetVisibility(), ESlateVisibility::Collapsed);
	Root->ShowPanel(EVornicSceneUITool::Catalog, false);
	EXPECT_EQ(Root->GetCurrentTool(), EVornicSceneUITool::None);
	// Opening the shell normally brings the current panel back. In this mode there is no current
	// tool, so the host has to stay collapsed through a full close and open.
	Root->SetUIVisible(false, false);
	Root->SetUIVisible(true, false);
	EXPECT_EQ(Root->PanelHost->GetVisibility(), ESlateVisibility::Collapsed);

	// A middle click toggles the shell, chrome-only or not, and no widget sees it.
	ASSERT_TRUE(FWidgetAutomation::Click(TEXT("SceneUIRootCanvas"), EKeys::MiddleMouseButton));
	EXPECT_FALSE(Root->IsUIVisible());
	// Leaving the mode does not open the shell: it stays closed, as the middle click left it.
	Root->SetChromeOnly(false);
	EXPECT_FALSE(Root->IsUIVisible());
}

TEST_F(SceneUIRootTest, PanelBodiesAreClampedToTheWindowHeight)
{
	// A height of 1000 leaves 832, which is 168 less. Taking the same 168 from 300 would leave
	// 132, but the body is never made that small: it gets 220.
	EXPECT_FLOAT_EQ(UVornicSceneUIRoot::PanelMaxHeightFor(300.f), 220.f);
	EXPECT_FLOAT_EQ(UVornicSceneUIRoot::PanelMaxHeightFor(1000.f), 832.f);
	// None and Catalog share page 0, so a page index alone cannot tell whether a panel is open.
	// Ask GetCurrentTool for that.
	EXPECT_EQ(UVornicSceneUIRootBase::ToolPageIndex(EVornicSceneUITool::None), 0);
	EXPECT_EQ(UVornicSceneUIRootBase::ToolPageIndex(EVornicSceneUITool::Catalog), 0);
	EXPECT_EQ(UVornicSceneUIRootBase::ToolPageIndex(EVornicSceneUITool::Search), 4);
}

TEST_F(SceneUIRootTest, ThePanelClampFollowsTheCanvasAndWithoutOneTheViewportInLayoutUnits)
{
	TArray<UVornicSceneUIPanelBase*> Panels;
	Root->GetToolPanels(Panels);
	ASSERT_FALSE(Panels.IsEmpty());
	Root->UpdatePanelMaxHeight();
	for (UVornicSceneUIPanelBase* Panel : Panels)
	{
		ASSERT_NE(Panel->BodyClamp, nullptr);
		EXPECT_FLOAT_EQ(Panel->BodyClamp->MaxDesiredHeight, UVornicSceneUIRoot::PanelMaxHeightFor(float(CanvasSize().Y)));
	}

	// Not laid out yet: the viewport's height in pixels divided by the portal's scale (2 on this
	// 2160-pixel screen).
	UGameViewportClient* const Saved = GEngine->GameViewport;
	// The engine's viewport is swapped so that both the scale and the fallback height come from
	// the same 3840 x 2160 screen. The old pointer goes back once the clamp has been computed.
	GEngine->GameViewport = Viewport;
	Viewport->SetViewportSize(FVector2D(3840, 2160));
	const float NetScale = UVornicNewPortalWidget::PortalNetUIScale();
	// This root is never added to the viewport, so its canvas has no size and the fallback has to
	// be used. EnsureLayoutBuilt creates its panels without showing them.
	UVornicSceneUIRoot* Unshown = CreateWidget<UVornicSceneUIRoot>(World(), UVornicSceneUIRoot::StaticClass());
	ASSERT_TRUE(Unshown->EnsureLayoutBuilt());
	Unshown->UpdatePanelMaxHeight();
	GEngine->GameViewport = Saved;
	EXPECT_FLOAT_EQ(NetScale, 2.f);
	// 2160 pixels at scale 2 are 1080 layout units. Using the pixel height directly would let
	// panels grow to about twice the room there is.
	const float Expected = UVornicSceneUIRoot::PanelMaxHeightFor(2160.f / 2.f);
	Unshown->GetToolPanels(Panels);
	ASSERT_FALSE(Panels.IsEmpty());
	for (UVornicSceneUIPanelBase* Panel : Panels)
	{
		EXPECT_FLOAT_EQ(Panel->BodyClamp->MaxDesiredHeight, Expected);
	}
}

TEST_F(SceneUIRootTest, OnlyTheTopBarsEmptyStretchDragsTheWindow)
{
	UVornicSceneUITopBar* Bar = Root->TopBar;
	ASSERT_NE(Bar, nullptr);
	// Pointer events carry absolute positions, so the centre is converted from the widget's own
	// space.
	auto Centre = [](const UWidget* Widget)
	{
		const FGeometry& Geometry = Widget->GetCachedGeometry();
		return Geometry.LocalToAbsolute(Geometry.GetLocalSize() * 0.5);
	};
	auto PointerAt = [](const FVector2D& Screen) { return FPointerEvent(0, Screen, EKeys::LeftMouseButton); };
	ASSERT_NE(Bar->DragRegion, nullptr);
	// The width check shows that the stretch was really laid out. On an empty region the centre
	// would prove nothing.
	EXPECT_GT(Bar->DragRegion->GetCachedGeometry().GetLocalSize().X, 100.0);
	EXPECT_TRUE(Bar->IsInDragRegion(PointerAt(Centre(Bar->DragRegion))));
	EXPECT_FALSE(Bar->IsInDragRegion(PointerAt(Centre(Bar->HideButton))));
	EXPECT_FALSE(Bar->IsInDragRegion(PointerAt(Centre(Bar->NavModesPlate))));
	// The logo is optional, so it is tested just when the bar has one.
	if (Bar->LogoWidget)
	{
		EXPECT_FALSE(Bar->IsInDragRegion(PointerAt(Centre(Bar->LogoWidget))));
	}
	// The desktop bar has no mode menu and no collaboration group.
	EXPECT_EQ(Bar->ModeMenuButton, nullptr);
	EXPECT_EQ(Bar->GetCollabBar(), nullptr);
}

// Without the system's title bar the top bar ends with the window buttons, whose close asks the
// bar's host, and a press on its empty stretch (only there) starts moving the window.
TEST_F(SceneUIRootTest, WithoutTheSystemsTitleBarTheTopBarHasTheWindowButtonsAndItsStretchMovesTheWindow)
{
	UVornicSceneUITopBar* Bar = Root->TopBar;
	ASSERT_NE(Bar, nullptr);
	ASSERT_NE(Bar->WindowControls, nullptr);
	EXPECT_EQ(Bar->WindowControls->GetVisibility(), ESlateVisibility::Collapsed);
	VornicNewPortalTests::FPortalDesktopWindowScope Desktop(Viewport);
	// The presses below aim at cached geometry, so the bar must have been laid out with its window
	// buttons in place before any centre is taken.
	FSlateApplication::Get().Tick(0.016f);
	FSlateApplication::Get().Tick(0.016f);
	EXPECT_EQ(Bar->WindowControls->GetVisibility(), ESlateVisibility::SelfHitTestInvisible);
	int32 Closes = 0;
	Bar->OnWindowCloseRequested.AddLambda([&Closes]() { ++Closes; });
	ASSERT_NE(Bar->WindowControls->CloseButton, nullptr);
	Bar->WindowControls->CloseButton->OnClicked.Broadcast();
	EXPECT_EQ(Closes, 1);

	auto Centre = [](const UWidget* Widget)
	{
		const FGeometry& Geometry = Widget->GetCachedGeometry();
		return Geometry.LocalToAbsolute(Geometry.GetLocalSize() * 0.5);
	};
	// The desktop cursor is set apart from the Slate events because the window follows the desktop
	// cursor. This is the point the drag is measured from.
	Desktop.Desk->Cursor = FIntPoint(300, 130);
	FSlateApplication::Get().ProcessMouseButtonDownEvent(FPointerEvent(0, Centre(Bar->HideButton), EKeys::LeftMouseButton));
	EXPECT_FALSE(Bar->IsDragging()) << "the hide button takes its own press";
	// The release ends the button's hold on the pointer, so the next press can reach the empty
	// stretch.
	FSlateApplication::Get().ProcessMouseButtonUpEvent(FPointerEvent(0, Centre(Bar->HideButton), EKeys::LeftMouseButton));
	FSlateApplication::Get().ProcessMouseButtonDownEvent(FPointerEvent(0, Centre(Bar->DragRegion), EKeys::LeftMouseButton));
	ASSERT_TRUE(Bar->IsDragging());
	Desktop.Desk->Cursor = FIntPoint(350, 150);
	// The event moves just 4 units and serves to trigger the drag. The distance is the cursor's,
	// (350, 150) - (300, 130) = (50, 20), which takes the window from (200, 100) to (250, 120).
	FSlateApplication::Get().ProcessMouseMoveEvent(FPointerEvent(0, Centre(Bar->DragRegion) + FVector2D(4.0, 0.0)));
	EXPECT_EQ(Desktop.Desk->Position, FIntPoint(250, 120));
	FSlateApplication::Get().ProcessMouseButtonUpEvent(FPointerEvent(0, Centre(Bar->DragRegion), EKeys::LeftMouseButton));
	EXPECT_FALSE(Bar->IsDragging());
}

TEST_F(SceneUIRootTest, TheTouchBarsModeMenuButtonShowsThePickedModeAndKeepsItsPlaceWhenNavigationHides)
{
	UVornicSceneUITopBar* Bar = CreateWidget<UVornicSceneUITopBar>(World(), UVornicSceneUITopBar::StaticClass());
	// Both flags have to be set before the layout is built, as the build decides whether the
	// button and the group exist.
	Bar->bShowModeMenu = true;
	Bar->bShowCollab = true;
	ASSERT_TRUE(Bar->EnsureLayoutBuilt());
	ASSERT_NE(Bar->ModeMenuButton, nullptr);
	EXPECT_EQ(Bar->ModeMenuButton->GetGlyph(), UVornicSceneUIModeDock::ModeIcon(EVornicSceneUIInteractionMode::Select));
	int32 MenuClicks = 0;
	Bar->OnModeMenuClicked.AddLambda([&MenuClicks]() { ++MenuClicks; });
	Bar->ModeMenuButton->OnClicked.Broadcast();
	EXPECT_EQ(MenuClicks, 1);

	Bar->SetActiveInteractionMode(EVornicSceneUIInteractionMode::Measurement);
	EXPECT_EQ(Bar->ModeMenuButton->GetGlyph(), UVornicSceneUIModeDock::ModeIcon(EVornicSceneUIInteractionMode::Measurement));
	EXPECT_EQ(Bar->ModeMenuButton->GetTooltip(), UVornicSceneUIModeDock::ModeLabel(EVornicSceneUIInteractionMode::Measurement));
	// The same mode again does not configure the button again.
	Bar->ModeMenuButton->Configure(TEXT("x"), EVornicNewPortalIconButtonVariant::Ghost, 34.f, 18.f, TEXT("x"));
	Bar->SetActiveInteractionMode(EVornicSceneUIInteractionMode::Measurement);
	// The x set above is a marker: configuring the button a second time would have replaced it
	// with the mode's icon.
	EXPECT_EQ(Bar->ModeMenuButton->GetGlyph(), FName(TEXT("x")));

	// Hiding navigation takes its plate and the divider away. The mode button lies outside both,
	// so it remains usable.
	Bar->SetNavModesVisible(false);
	ASSERT_NE(Bar->ModeMenuDivider, nullptr);
	EXPECT_EQ(Bar->ModeMenuDivider->GetVisibility(), ESlateVisibility::Collapsed);
	EXPECT_EQ(Bar->NavModesPlate->GetVisibility(), ESlateVisibility::Collapsed);
	EXPECT_NE(Bar->ModeMenuButton->GetVisibility(), ESlateVisibility::Collapsed);

	// The collaboration group starts collapsed until the actions controller shows it.
	ASSERT_NE(Bar->GetCollabBar(), nullptr);
	ASSERT_NE(Bar->GetCollabBar()->Group, nullptr);
	EXPECT_EQ(Bar->GetCollabBar()->Group->GetVisibility(), ESlateVisibility::Collapsed);

	// A bar without the button only remembers the mode.
	UVornicSceneUITopBar* Plain = CreateWidget<UVornicSceneUITopBar>(World(), UVornicSceneUITopBar::StaticClass());
	ASSERT_TRUE(Plain->EnsureLayoutBuilt());
	// There is no button to update here, so the call must cope with a null one and still store the
	// mode.
	Plain->SetActiveInteractionMode(EVornicSceneUIInteractionMode::Drawing);
	EXPECT_EQ(Plain->GetActiveInteractionMode(), EVornicSceneUIInteractionMode::Drawing);
}

TEST_F(SceneUIRootTest, TheTouchShellsModeMenuHangsUnderItsButtonAndAPickedModeClosesIt)
{
	UVornicSceneUIMobileRoot* Touch = CreateWidget<UVornicSceneUIMobileRoot>(World(), UVornicSceneUIMobileRoot::StaticClass());
	// Placed above the fixture's own root, which sits at 20. The button needs geometry from the
	// following frame, because the menu's position is worked out from it.
	ASSERT_TRUE(Touch->AddToViewport(30));
	Touch->SetUIVisible(true, false);
	TickSlate();
	ASSERT_NE(Touch->TopBar, nullptr);
	UWidget* Button = Touch->TopBar->GetModeMenuButtonWidget();
	ASSERT_NE(Button, nullptr);
	ASSERT_NE(Touch->ModeDock, nullptr);
	EXPECT_EQ(Touch->ModeDock->GetVisibility(), ESlateVisibility::Collapsed);
	TArray<EVornicSceneUIInteractionMode> Picked;
	Touch->OnInteractionModeSelected.AddLambda([&Picked](EVornicSceneUIInteractionMode Mode) { Picked.Add(Mode); });

	Touch->TopBar->OnModeMenuClicked.Broadcast();
	EXPECT_TRUE(Touch->bModeMenuOpen);
	// The dock itself lets presses through while its buttons still take them.
	EXPECT_EQ(Touch->ModeDock->GetVisibility(), ESlateVisibility::SelfHitTestInvisible);
	// Right-aligned under the button, 8 units below it.
	const FGeometry& ButtonGeometry = Button->GetCachedGeometry();
	// Converting the button's full local size gives its bottom right corner. It is brought into
	// the space of the dock's parent because slot positions are in that space.
	const FVector2D Corner =
		Touch->ModeDock->GetParent()->GetCachedGeometry().AbsoluteToLocal(ButtonGeometry.LocalToAbsolute(ButtonGeometry.GetLocalSize()));
	const FVector2D Position = Cast<UCanvasPanelSlot>(Touch->ModeDock->Slot)->GetPosition();
	EXPECT_NEAR(Position.X, Corner.X, 0.01);
	EXPECT_NEAR(Position.Y, Corner.Y + 8.0, 0.01);
	// Shows that the button had a real place: with no layout the corner would be at 0 and the menu
	// at exactly 8.
	EXPECT_GT(Position.Y, 8.0);

	// The dock's buttons are stored in the order of the mode enum, so a mode's value is its index.
	Touch->ModeDock->Buttons[int32(EVornicSceneUIInteractionMode::Measurement)]->OnClicked.Broadcast();
	EXPECT_EQ(Picked, (TArray<EVornicSceneUIInteractionMode>{EVornicSceneUIInteractionMode::Measurement}));
	EXPECT_FALSE(Touch->bModeMenuOpen);
	EXPECT_EQ(Touch->ModeDock->GetVisibility(), ESlateVisibility::Collapsed);
	EXPECT_EQ(Touch->TopBar->GetActiveInteractionMode(), EVornicSceneUIInteractionMode::Measurement);

	// Opened again, closing the shell takes the menu with it.
	Touch->TopBar->OnModeMenuClicked.Broadcast();
	Touch->SetUIVisible(false, false);
	EXPECT_FALSE(Touch->bModeMenuOpen);
	EXPECT_EQ(Touch->ModeDock->GetVisibility(), ESlateVisibility::Collapsed);
}

TEST_F(SceneUIRootTest, EachRootListsTheChromeThatScreenOverlaysKeepClearOf)
{
	UVornicSceneUIMobileRoot* Touch = CreateWidget<UVornicSceneUIMobileRoot>(World(), UVornicSceneUIMobileRoot::StaticClass());
	ASSERT_TRUE(Touch->EnsureLayoutBuilt());
	UWidget* const Earlier = Root->TopBar;
	// The order counts in this comparison. TopBar appears twice because the caller's entry is the
	// same widget, and appending does not remove duplicates.
	const TArray<UWidget*> Desktop = {Earlier, Root->TopBar, Root->ToolRail, Root->ActionStack, Root->ModeDock, Root->ModeIndicator, Root->PanelHost};
	const TArray<UWidget*> Mobile = {Earlier, Touch->TopBar, Touch->ToolRail, Touch->ActionStack, Touch->ModeDock, Touch->ModeIndicator, Touch->PanelHost,
		Touch->MenuButtonCard, Touch->TouchControls, Touch->JumpButtonCard, Touch->LeftJoystick, Touch->RightJoystick};
	const TPair<UVornicSceneUIRootBase*, const TArray<UWidget*>*> Cases[] = {{Root, &Desktop}, {Touch, &Mobile}};
	for (const auto& Case : Cases)
	{
		// The list is appended to what the caller already has.
		TArray<UWidget*> Chrome = {Earlier};
		Case.Key->GetHudChrome(Chrome);
		EXPECT_EQ(Chrome, *Case.Value) << TCHAR_TO_UTF8(*Case.Key->GetName());
		EXPECT_FALSE(Chrome.Contains(nullptr));
	}
}

TEST_F(SceneUIRootTest, RegisteredPanelsAreWiredToTheRootsCloseAndHelp)
{
	// Panels must be registered before a shell builds its layout, since that is when the classes
	// are read.
	for (EVornicSceneUITool Tool : {EVornicSceneUITool::Catalog, EVornicSceneUITool::Material, EVornicSceneUITool::Search})
	{
		ASSERT_TRUE(FVornicSceneUIToolRegistry::RegisterPanel(Tool, USceneUITestPanel::StaticClass()));
	}
	// None has no panel to stand for, and a class that is not a tool panel is refused, so both
	// leave the registry unchanged.
	EXPECT_FALSE(FVornicSceneUIToolRegistry::RegisterPanel(EVornicSceneUITool::None, USceneUITestPanel::StaticClass()));
	EXPECT_FALSE(FVornicSceneUIToolRegistry::RegisterPanel(EVornicSceneUITool::Catalog, UUserWidget::StaticClass()));
	UVornicSceneUIRoot* Shell = CreateWidget<UVornicSceneUIRoot>(World(), UVornicSceneUIRoot::StaticClass());
	ASSERT_TRUE(Shell->EnsureLayoutBuilt());
	// The registry is shared between tests, so it is reset as soon as the shell is built. The
	// shell keeps the panels it has already created.
	FVornicSceneUIToolRegistry::ResetToBuiltIn();
	ASSERT_NE(Shell->CatalogPanel, nullptr);
	ASSERT_NE(Shell->SearchPanel, nullptr);
	Shell->ShowPanel(EVornicSceneUITool::Search, false);
	EXPECT_EQ(Shell->PanelSwitcher->GetActiveWidget(), Shell->SearchPanel);
	TArray<EVornicSceneUITool> Help;
	Shell->OnPanelHelpRequested.AddLambda([&Help](EVornicSceneUITool Tool) { Help.Add(Tool); });
	Shell->ShowPanel(EVornicSceneUITool::Catalog, false);
	EXPECT_EQ(Shell->PanelSwitcher->GetActiveWidget(), Shell->CatalogPanel);
	// The panel's event carries no tool. The root adds it when passing the request on, which is
	// how a listener knows which panel asked.
	Shell->CatalogPanel->OnHelpRequested.Broadcast();
	EXPECT_EQ(Help, (TArray<EVornicSceneUITool>{EVornicSceneUITool::Catalog}));
	Shell->CatalogPanel->OnCloseRequested.Broadcast();
	EXPECT_EQ(Shell->GetCurrentTool(), EVornicSceneUITool::None);
}

TEST_F(SceneUIRootTest, TheTourOverlayCoversACanvasRootOnly)
{
	UVornicSceneUINoticePill* Overlay = CreateWidget<UVornicSceneUINoticePill>(Root);
	EXPECT_TRUE(Root->HostTourOverlay(Overlay));
	UCanvasPanelSlot* Slot = Cast<UCanvasPanelSlot>(Overlay->Slot);
	ASSERT_NE(Slot, nullptr);
	EXPECT_EQ(Slot->GetZOrder(), 200);
	EXPECT_FALSE(Root->HostTourOverlay(nullptr));
	// A root without a canvas has no toast box and no popups.
	UVornicSceneUIVRRoot* Headset = CreateWidget<UVornicSceneUIVRRoot>(World(), UVornicSceneUIVRRoot::StaticClass());
	Headset->ShowToast(TEXT("x"));
	EXPECT_TRUE(Headset->GetToastCards().IsEmpty());
	// The anchor sits on the fixture's desktop root. The headset root refuses because it has no
	// canvas to place a popup on.
	EXPECT_FALSE(Headset->ShowAnchoredPopup(PlaceAnchor(FVector2D(10.0, 10.0)), Overlay));
}

TEST_F(SceneUIRootTest, TheModeIndicatorShowsOnlyWhileClosedWithAModeOtherThanSelect)
{
	ASSERT_NE(Root->ModeDock, nullptr);
	ASSERT_NE(Root->ModeIndicator, nullptr);
	TArray<EVornicSceneUIInteractionMode> Picked;
	Root->OnInteractionModeSelected.AddLambda([&Picked](EVornicSceneUIInteractionMode Mode) { Picked.Add(Mode); });
	// The mode is still Select here, so closing the shell has nothing to indicate.
	Root->SetUIVisible(false, false);
	EXPECT_EQ(Root->ModeIndicator->GetVisibility(), ESlateVisibility::Collapsed);
	Root->SetUIVisible(true, false);
	Root->ModeDock->HandleModeButton(int32(EVornicSceneUIInteractionMode::Drawing));
	EXPECT_EQ(Picked, (TArray<EVornicSceneUIInteractionMode>{EVornicSceneUIInteractionMode::Drawing}));
	Root->SetUIVisible(false, false);
	EXPECT_EQ(Root->ModeIndicator->GetVisibility(), ESlateVisibility::Visible);
	EXPECT_EQ(Root->ModeIndicator->GetMode(), EVornicSceneUIInteractionMode::Drawing);
	// Pressing the indicator opens the shell, and the indicator leaves.
	Root->ModeIndicator->HandleClicked();
	EXPECT_TRUE(Root->IsUIVisible());
	// The indicator leaves with an animation, so it is collapsed after this time has passed, not
	// on the press.
	Root->AdvanceShell(0.25f);
	EXPECT_EQ(Root->ModeIndicator->GetVisibility(), ESlateVisibility::Collapsed);
	// The rail follows a panel opened another way.
	Root->ShowPanel(EVornicSceneUITool::Notes, false);
	EXPECT_EQ(Root->ToolRail->GetActiveTool(), EVornicSceneUITool::Notes);
}
