// The headset shell's card: panels roll down from the rail and give way to the mode and actions
// section again, the connection notice line, the dragged outline and the card folding away.
#include "../Play/PlayTestWorld.h"

#include "Components/Border.h"
#include "Components/SizeBox.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"
#include "GUI/SceneUI/VornicSceneUIActionStack.h"
#include "GUI/SceneUI/VornicSceneUIModeDock.h"
#include "GUI/SceneUI/VornicSceneUIVRRoot.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"

#include <gtest/gtest.h>

using namespace VornicPlayTests;

namespace
{
	class SceneUIVRRootTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			Play = std::make_unique<FPlayWorld>();
			Root = CreateWidget<UVornicSceneUIVRRoot>(Play->LocalController);
			ASSERT_TRUE(Root->EnsureLayoutBuilt());
			ASSERT_NE(Root->PanelSlide, nullptr);
		}
		// One frame of the root: its tweens and its panel timer.
		void Tick(float Delta) { Root->TickFromSlate(FGeometry(), Delta); }

		std::unique_ptr<FPlayWorld> Play;
		UVornicSceneUIVRRoot* Root = nullptr;
	};
}

TEST_F(SceneUIVRRootTest, APanelRollsDownOverTheDefaultSectionWhichReturnsAfterTheClose)
{
	EXPECT_EQ(Root->ModeDock->Layout, EVornicSceneUILayout::Inline);
	EXPECT_EQ(Root->ActionStack->Layout, EVornicSceneUILayout::Inline);
	Root->ShowPanel(EVornicSceneUITool::Catalog, true);
	EXPECT_EQ(Root->DefaultSection->GetVisibility(), ESlateVisibility::Collapsed) << "hidden at once";
	EXPECT_EQ(Root->PanelHost->GetVisibility(), ESlateVisibility::Visible);
	EXPECT_EQ(Root->PanelSlide->RenderTransform.Translation, UVornicSceneUIVRRoot::VRPanelRolledUp);
	EXPECT_TRUE(Root->IsTweening(Root->PanelSlide));
	Root->AdvanceShell(0.33f);
	EXPECT_TRUE(Root->IsTweening(Root->PanelSlide)) << "0.34 s from the rail";
	Root->AdvanceShell(0.02f);
	EXPECT_FALSE(Root->IsTweening(Root->PanelSlide));

	// Switching slides in from the side, in 0.24 s.
	Root->ShowPanel(EVornicSceneUITool::Search, true);
	EXPECT_EQ(Root->PanelSlide->RenderTransform.Translation, FVector2D(-14.0, 0.0));
	Root->AdvanceShell(0.25f);
	EXPECT_FALSE(Root->IsTweening(Root->PanelSlide));

	// Closing: the section stays away for 0.22 s, then slides up from 14 below.
	Root->ShowPanel(EVornicSceneUITool::None, true);
	Tick(0.2f);
	EXPECT_EQ(Root->DefaultSection->GetVisibility(), ESlateVisibility::Collapsed);
	Tick(0.03f);
	EXPECT_NE(Root->DefaultSection->GetVisibility(), ESlateVisibility::Collapsed);
	EXPECT_EQ(Root->PanelHost->GetVisibility(), ESlateVisibility::Collapsed);
	EXPECT_EQ(Root->DefaultSection->RenderTransform.Translation, UVornicSceneUIVRRoot::VRSectionBelow);

	// Without animation the section is back at once.
	Root->ShowPanel(EVornicSceneUITool::Notes, false);
	Root->ShowPanel(EVornicSceneUITool::None, false);
	EXPECT_NE(Root->DefaultSection->GetVisibility(), ESlateVisibility::Collapsed);
	EXPECT_EQ(Root->DefaultSection->RenderTransform.Translation, FVector2D::ZeroVector);
	EXPECT_FLOAT_EQ(Root->DefaultSection->GetRenderOpacity(), 1.f);
}

TEST_F(SceneUIVRRootTest, TheNoticeLineTheDraggedOutlineAndTheFoldingCard)
{
	Root->SetConnectionNotice(TEXT("Reconnecting to the room"));
	EXPECT_EQ(Root->NoticeLine->GetVisibility(), ESlateVisibility::HitTestInvisible);
	EXPECT_EQ(Root->NoticeLine->GetText().ToString(), TEXT("Reconnecting to the room"));
	Root->SetConnectionNotice(FString());
	EXPECT_EQ(Root->NoticeLine->GetVisibility(), ESlateVisibility::Collapsed);

	const FSlateBrush Before = Root->Card->Background;
	Root->SetDragActive(true);
	EXPECT_EQ(Root->Card->Background.OutlineSettings.Color.GetSpecifiedColor(), FVornicNewPortalStyle::Accent());
	EXPECT_EQ(Root->Card->Background.TintColor.GetSpecifiedColor(), Before.TintColor.GetSpecifiedColor());
	Root->SetDragActive(false);
	EXPECT_EQ(Root->Card->Background.OutlineSettings.Color.GetSpecifiedColor(), FVornicNewPortalStyle::Border(0.12f));

	// Closing folds the card up around its top edge, then collapses it.
	Root->SetUIVisible(false, true);
	Root->AdvanceShell(0.31f);
	EXPECT_EQ(Root->Card->GetVisibility(), ESlateVisibility::Collapsed);
	EXPECT_DOUBLE_EQ(Root->Card->RenderTransform.Scale.Y, 0.0);
	EXPECT_EQ(Root->Card->RenderTransformPivot, FVector2D(0.5, 0.0));
}
