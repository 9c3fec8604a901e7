// A node's message box: shown with its title and text above the node, the body hidden for an empty
// text, replicated updates that change the text in place, a click that closes it (the close
// animation then hides the panel), reopening during the close, and the scale of the scene's boxes.
#include "InteractionTestWorld.h"

#include "Components/Button.h"
#include "Components/TextBlock.h"
#include "Components/WidgetComponent.h"
#include "Framework/Application/SlateApplication.h"
#include "GUI/SceneUI/VornicMessageBoxGUIActor.h"
#include "SceneNodes/VornicTransformNode.h"
#include "System/VornicViewerGameState.h"

#include <gtest/gtest.h>

namespace
{
	class MessageBoxTest : public VornicInteractionTests::FDesktopInteractionTest
	{
	protected:
		void SetUp() override
		{
			FSlateApplication::Create();
			FDesktopInteractionTest::SetUp();
			Node = Play->GetWorld()->SpawnActor<AVornicTransformNode>();
			ASSERT_NE(Node, nullptr);
		}
		void TearDown() override
		{
			FDesktopInteractionTest::TearDown();
			FSlateApplication::Shutdown();
		}
		AVornicTransformNode* Node = nullptr;
	};
}

TEST_F(MessageBoxTest, ShowsTitleAndTextAndAClickClosesIt)
{
	Node->ShowMessageBox(TEXT("Opening hours"), TEXT("Nine to five"));
	AVornicMessageBoxGUIActor* Box = Node->GetMessageBoxGUIActor();
	ASSERT_NE(Box, nullptr);
	UVornicMessageBoxWidget* Widget = Box->GetMessageBoxWidget();
	ASSERT_NE(Widget, nullptr);
	EXPECT_TRUE(Box->IsMessageBoxShown());
	EXPECT_TRUE(Box->GetMessageBoxWidgetComponent()->IsVisible());
	EXPECT_EQ(Widget->Title, TEXT("Opening hours"));
	ASSERT_NE(Widget->BodyText, nullptr);
	EXPECT_EQ(Widget->BodyText->GetText().ToString(), TEXT("Nine to five"));
	EXPECT_EQ(Widget->BodyButton->GetVisibility(), ESlateVisibility::Visible);

	// A replicated change of the text alone replaces it in place; an empty text hides the body.
	Box->RepProperties.Text = FString();
	Box->OnRep_MessageBoxProperties();
	EXPECT_TRUE(Box->IsMessageBoxShown());
	EXPECT_EQ(Widget->BodyButton->GetVisibility(), ESlateVisibility::Collapsed);

	// A click closes it: the close animation plays, then the panel hides.
	Widget->OnTitleClicked();
	EXPECT_FALSE(Box->RepProperties.bShow);
	EXPECT_FALSE(Box->IsMessageBoxShown());
	EXPECT_EQ(Widget->ShowHideState, 1);
	// Reopened during the close: the open animation plays from the start and the box stays.
	Box->ToggleView();
	EXPECT_TRUE(Box->IsMessageBoxShown());
	Play->TickFor(1.0f);
	EXPECT_TRUE(Box->GetMessageBoxWidgetComponent()->IsVisible());
	Widget->OnBodyClicked();
	Play->TickFor(1.0f);
	EXPECT_FALSE(Box->GetMessageBoxWidgetComponent()->IsVisible());
	EXPECT_EQ(Widget->GetVisibility(), ESlateVisibility::Collapsed);
}

TEST_F(MessageBoxTest, BoxesTakeTheScenesScaleUnlessItIsNoPositiveNumber)
{
	AVornicViewerGameState* GameState = Play->GetWorld()->GetGameState<AVornicViewerGameState>();
	ASSERT_NE(GameState, nullptr);
	auto SpawnedScale = [&](float Scale) {
		GameState->DocumentRenderInfo.MessageBoxesScale = Scale;
		AVornicMessageBoxGUIActor* Box = Play->GetWorld()->SpawnActor<AVornicMessageBoxGUIActor>();
		const double Result = Box ? Box->GetActorScale3D().X : -1.0;
		if (Box)
		{
			Box->Destroy();
		}
		return Result;
	};
	const double Plain = SpawnedScale(1.f);
	ASSERT_GT(Plain, 0.0);
	const struct
	{
		float Scale;
		double Factor;
	} Cases[] = {{2.f, 2.0}, {0.f, 1.0}, {-3.f, 1.0}, {std::numeric_limits<float>::quiet_NaN(), 1.0}, {std::numeric_limits<float>::infinity(), 1.0}};
	for (const auto& Case : Cases)
	{
		EXPECT_NEAR(SpawnedScale(Case.Scale), Plain * Case.Factor, 1e-6) << Case.Scale;
	}
	GameState->DocumentRenderInfo.MessageBoxesScale = 1.f;
}
