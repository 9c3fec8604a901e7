// The in-world panels of scene nodes drawn from their layouts, for looking at by hand
// (VORNIC_RENDER_TEST_OUTPUT): a message box with its title and text, the scene-state lister's
// page and a variable writer's text. Each shows its own texts. The 360 back menu's home prompt is
// drawn in the portal's style, the 360 menu button as the rail's plate, and the frame-rate pill in
// its corner; the touch controls while an object is held; the panels' colour wheel; the headset
// card with the edition's logo and a panel rolling down inside its frame.
#include "../Play/PlayTestWorld.h"
#include "WidgetPicture.h"

#include "Framework/Application/SlateApplication.h"
#include "GUI/SceneUI/VornicMessageBoxGUIActor.h"
#include "GUI/SceneUI/VornicSceneStateListerGUIActor.h"
#include "GUI/SceneUI/Tools/VornicSceneUIColorWheel.h"
#include "GUI/SceneUI/VornicSceneUI360MenuButton.h"
#include "GUI/SceneUI/VornicSceneUIFpsCounter.h"
#include "GUI/SceneUI/VornicSceneUIHomePrompt.h"
#include "GUI/SceneUI/VornicSceneUITouchControls.h"
#include "GUI/SceneUI/VornicSceneUIVRRoot.h"
#include "GUI/SceneUI/VornicVariableWriterGUIActor.h"
#include "Components/SizeBox.h"
#include "Components/VerticalBox.h"
#include "Components/Border.h"
#include "Engine/Texture2D.h"
#include "Managers/VornicVRBranding.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalIconButton.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalTextButton.h"

#include <gtest/gtest.h>
#include <memory>

namespace
{
	// A play world with the UI application, for drawing; skipped where no EGL device opens.
	class InWorldPanelPictures : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			if (!RendererTest::EnsureHeadlessRenderer())
			{
				GTEST_SKIP() << "No EGL device can be opened in this environment";
			}
			Slate = std::make_unique<VornicWidgetPicture::FSlateScope>();
			Play = std::make_unique<VornicPlayTests::FPlayWorld>();
		}
		void TearDown() override
		{
			Play.reset();
			Slate.reset();
		}
		std::unique_ptr<VornicWidgetPicture::FSlateScope> Slate;
		std::unique_ptr<VornicPlayTests::FPlayWorld> Play;
	};
}

TEST_F(InWorldPanelPictures, MessageBoxListerAndWriterAreDrawnWithTheirTexts)
{
	{
		UWorld* World = Play->GetWorld();
		FActorSpawnParameters Params;
		Params.Owner = Play->LocalController;
		// Anything drawn that is not the empty background.
		const auto Drawn = [](const FRenderedImage& Picture) {
			return RendererTest::Fraction(Picture, 0.f, 0.f, 1.f, 1.f, [](const FLinearColor& C) { return C.A > 0.5f; });
		};

		AVornicMessageBoxGUIActor* Box = World->SpawnActor<AVornicMessageBoxGUIActor>(AVornicMessageBoxGUIActor::StaticClass(), FTransform::Identity, Params);
		ASSERT_NE(Box, nullptr);
		UVornicMessageBoxWidget* Message = Box->GetMessageBoxWidget();
		ASSERT_NE(Message, nullptr);
		Message->SetTitle(TEXT("Safety first"));
		Message->SetText(TEXT("Wear gloves before you open the valve."));
		const FRenderedImage BoxPicture = VornicWidgetPicture::Draw(Message, FVector2D(1024.0, 1024.0));
		RendererTest::Dump(BoxPicture, TEXT("in_world_message_box"));
		EXPECT_GT(Drawn(BoxPicture), 0.01f);

		AVornicSceneStateListerGUIActor* Lister =
			World->SpawnActor<AVornicSceneStateListerGUIActor>(AVornicSceneStateListerGUIActor::StaticClass(), FTransform::Identity, Params);
		ASSERT_NE(Lister, nullptr);
		UVornicSceneStateListerWidget* List = Lister->GetSceneStateListerWidget();
		ASSERT_NE(List, nullptr);
		List->SceneStatesNames = {TEXT("Hall"), TEXT("Kitchen"), TEXT("Roof")};
		List->OldStartIndex = 0;
		List->OldEndIndex = 2;
		List->NewTitle = TEXT("States");
		List->NewTitleColor = FLinearColor::White;
		List->ListBackgroundColor = FLinearColor(0.1f, 0.1f, 0.12f);
		List->SceneStateFontColor = FLinearColor::White;
		List->FixWidget();
		const FRenderedImage ListPicture = VornicWidgetPicture::Draw(List, FVector2D(512.0, 512.0));
		RendererTest::Dump(ListPicture, TEXT("in_world_scene_state_lister"));
		EXPECT_GT(Drawn(ListPicture), 0.01f);

		AVornicVariableWriterGUIActor* Writer =
			World->SpawnActor<AVornicVariableWriterGUIActor>(AVornicVariableWriterGUIActor::StaticClass(), FTransform::Identity, Params);
		ASSERT_NE(Writer, nullptr);
		UVornicVariableWriterWidget* Text = Writer->GetVariableWriterWidget();
		ASSERT_NE(Text, nullptr);
		Text->NewString = TEXT("Pressure 4.2 bar");
		Text->OnValueChanged();
		Text->NewColor = FLinearColor::White;
		Text->OnColorChanged();
		const FRenderedImage WriterPicture = VornicWidgetPicture::Draw(Text, FVector2D(512.0, 128.0));
		RendererTest::Dump(WriterPicture, TEXT("in_world_variable_writer"));
		EXPECT_GT(Drawn(WriterPicture), 0.001f);
	}
}

// The 360 back menu's prompt: a rounded card with the question over a dimmed backdrop, Home as the
// accent (primary) button beside an outlined Cancel.
TEST_F(InWorldPanelPictures, TheHomePromptIsACardWithAPrimaryHomeButton)
{
	{
		UVornicSceneUIHomePrompt* Prompt = CreateWidget<UVornicSceneUIHomePrompt>(Play->GetWorld());
		ASSERT_NE(Prompt, nullptr);
		ASSERT_TRUE(Prompt->EnsureLayoutBuilt());
		ASSERT_NE(Prompt->HomeButton, nullptr);
		const FVector2D Size(900.0, 400.0);
		const FRenderedImage Picture = VornicWidgetPicture::Draw(Prompt, Size);
		RendererTest::Dump(Picture, TEXT("scene_ui_home_prompt"));
		const FGeometry& Home = Prompt->HomeButton->GetCachedGeometry();
		const FVector2D TopLeft = Home.GetAbsolutePosition() / Size;
		const FVector2D BottomRight = (Home.GetAbsolutePosition() + Home.GetAbsoluteSize()) / Size;
		ASSERT_GT(Home.GetAbsoluteSize().X, 40.0) << "the button was laid out";
		const FLinearColor Accent = FVornicNewPortalStyle::Accent();
		EXPECT_GT(RendererTest::Fraction(Picture, float(TopLeft.X), float(TopLeft.Y), float(BottomRight.X), float(BottomRight.Y),
					  [&Accent](const FLinearColor& C) {
						  return FMath::Abs(C.R - Accent.R) < 0.1f && FMath::Abs(C.G - Accent.G) < 0.1f && FMath::Abs(C.B - Accent.B) < 0.1f;
					  }),
			0.4f)
			<< "the Home button is filled with the accent";
	}
}

// For looking at by hand: the frame-rate pill in the top right corner of a 640 x 360 view.
TEST_F(InWorldPanelPictures, TheFrameRatePillSitsInItsCorner)
{
	UVornicSceneUIFpsCounter* Counter = CreateWidget<UVornicSceneUIFpsCounter>(Play->GetWorld());
	ASSERT_NE(Counter, nullptr);
	ASSERT_TRUE(Counter->EnsureLayoutBuilt());
	Counter->SetFps(72);
	Counter->SetDetail(TEXT("13.9 ms"));
	const FRenderedImage Picture = VornicWidgetPicture::Draw(Counter, FVector2D(640.0, 360.0));
	RendererTest::Dump(Picture, TEXT("scene_ui_fps_counter"));
	const auto Drawn = [](const FLinearColor& C) { return C.A > 0.3f; };
	EXPECT_GT(RendererTest::Fraction(Picture, 0.8f, 0.04f, 0.97f, 0.1f, Drawn), 0.5f) << "the pill, 14 from the top right";
	EXPECT_EQ(RendererTest::Fraction(Picture, 0.f, 0.f, 0.5f, 1.f, Drawn), 0.f) << "nothing on the left";
}

// The 360 menu button on touch screens: the rail's rounded plate, 16 from the top left, around a
// ghost button whose click raises the menu event.
TEST_F(InWorldPanelPictures, The360MenuButtonIsARoundedPlateWithTheMenuGlyph)
{
	UVornicSceneUI360MenuButton* Button = CreateWidget<UVornicSceneUI360MenuButton>(Play->GetWorld());
	ASSERT_NE(Button, nullptr);
	ASSERT_TRUE(Button->EnsureLayoutBuilt());
	int32 Clicks = 0;
	Button->OnMenuClicked.AddLambda([&Clicks] { ++Clicks; });
	ASSERT_NE(Button->MenuButton, nullptr);
	Button->MenuButton->OnClicked.Broadcast();
	EXPECT_EQ(Clicks, 1);
	const FRenderedImage Picture = VornicWidgetPicture::Draw(Button, FVector2D(200.0, 200.0));
	RendererTest::Dump(Picture, TEXT("scene_ui_360_menu_button"));
	// The plate spans 16..78 (8 + 46 + 8); its corner is cut by the radius of 18, its edge is not.
	const FLinearColor Corner = Picture.At(17, 17);
	const FLinearColor Edge = Picture.At(47, 18);
	EXPECT_LT(Corner.A, 0.2f) << "a rounded corner";
	EXPECT_GT(Edge.A, 0.5f) << "the plate";
	EXPECT_EQ(RendererTest::Fraction(Picture, 0.45f, 0.45f, 1.f, 1.f, [](const FLinearColor& C) { return C.A > 0.1f; }), 0.f) << "only the corner card";
}

// For looking at by hand: the touch controls' interaction button and grab slider over a 1280 x 720
// screen, holding an object (VORNIC_RENDER_TEST_OUTPUT).
TEST_F(InWorldPanelPictures, TheTouchControlsAreDrawnWhileHoldingAnObject)
{
	UVornicSceneUITouchControls* Controls = CreateWidget<UVornicSceneUITouchControls>(Play->LocalController);
	ASSERT_NE(Controls, nullptr);
	ASSERT_TRUE(Controls->EnsureLayoutBuilt());
	Controls->SetInteractionButtonType(ETouchInteractionButtonType::eTouchInteractionType_GrabRelease);
	const FRenderedImage Picture = VornicWidgetPicture::Draw(Controls, FVector2D(1280.0, 720.0));
	RendererTest::Dump(Picture, TEXT("scene_ui_touch_controls"));
	EXPECT_GT(RendererTest::Fraction(Picture, 0.f, 0.f, 1.f, 1.f, [](const FLinearColor& C) { return C.A > 0.5f; }), 0.f);
}

// The colour wheel at pure green: the saturation bar runs from the hue at the top to white, the
// value bar from the colour to black, and the disc has red at its top (hue 0).
TEST_F(InWorldPanelPictures, TheColourWheelShowsTheHueOnItsBarsAndRedAtTheTopOfItsDisc)
{
	UVornicSceneUIColorWheel* Wheel = CreateWidget<UVornicSceneUIColorWheel>(Play->GetWorld());
	ASSERT_NE(Wheel, nullptr);
	ASSERT_TRUE(Wheel->EnsureLayoutBuilt());
	Wheel->SetColor(FLinearColor(0.f, 1.f, 0.f, 1.f));
	// 16 + 10 + 140 + 10 + 16 wide, 140 high: the disc fills the middle.
	const FRenderedImage Picture = VornicWidgetPicture::Draw(Wheel, FVector2D(192.0, 140.0));
	RendererTest::Dump(Picture, TEXT("scene_ui_colour_wheel"));
	const auto Green = [](const FLinearColor& C) { return C.A > 0.5f && C.G > 0.5f && C.R < 0.3f && C.B < 0.3f; };
	const auto White = [](const FLinearColor& C) { return C.A > 0.5f && C.R > 0.8f && C.G > 0.8f && C.B > 0.8f; };
	const auto Black = [](const FLinearColor& C) { return C.A > 0.5f && C.R < 0.1f && C.G < 0.1f && C.B < 0.1f; };
	EXPECT_TRUE(Green(Picture.At(8, 14))) << "the saturation bar's top shows the hue";
	EXPECT_TRUE(White(Picture.At(8, 130))) << "and its bottom white";
	EXPECT_TRUE(Green(Picture.At(184, 14))) << "the value bar's top shows the colour";
	EXPECT_TRUE(Black(Picture.At(184, 130))) << "and its bottom black";
	EXPECT_TRUE(RendererTest::IsRed(Picture.At(96, 8))) << "hue 0 at the top of the disc";
	EXPECT_LT(Picture.At(21, 70).A, 0.1f) << "10 units between the saturation bar and the disc";
}

// The headset card: the edition's logo heads the card, and a panel rolling down from the rail stays
// inside its frame, so the header and the rail above it look as they do with the panel fully open.
TEST_F(InWorldPanelPictures, TheHeadsetCardHasTheLogoAndARollingPanelStaysInItsFrame)
{
	// A logo of a colour nothing else in the card has: 48 x 24 magenta.
	UTexture2D* Logo = UTexture2D::CreateTransient(48, 24, PF_B8G8R8A8);
	ASSERT_NE(Logo, nullptr);
	FColor* Texels = static_cast<FColor*>(Logo->GetPlatformData()->Mips[0].BulkData.Lock(LOCK_READ_WRITE));
	for (int32 I = 0; I < 48 * 24; ++I)
	{
		Texels[I] = FColor(255, 0, 255, 255);
	}
	Logo->GetPlatformData()->Mips[0].BulkData.Unlock();
	UVornicVRBranding* Branding = Play->GetWorld()->GetGameInstance()->GetSubsystem<UVornicVRBranding>();
	ASSERT_NE(Branding, nullptr);
	Branding->BRANDED_Logo = Logo;

	UVornicSceneUIVRRoot* Root = CreateWidget<UVornicSceneUIVRRoot>(Play->LocalController);
	ASSERT_TRUE(Root->EnsureLayoutBuilt());
	// The hub menu's draw size.
	const FVector2D Size(400.0, 700.0);
	const auto IsLogo = [](const FLinearColor& C) { return C.R > 0.8f && C.B > 0.8f && C.G < 0.2f; };

	const FRenderedImage Closed = VornicWidgetPicture::Draw(Root, Size);
	RendererTest::Dump(Closed, TEXT("vr_shell_root"));
	ASSERT_TRUE(Closed.IsValid());
	const FSlateRect CardBox = Root->Card->GetCachedGeometry().GetLayoutBoundingRect();
	ASSERT_GT(CardBox.Bottom - CardBox.Top, 100.0);
	// The logo sits at the header's left: 24 high, 48 wide.
	const float CardTop = float(CardBox.Top / Size.Y);
	const float HeaderBottom = float((CardBox.Top + 60.0) / Size.Y);
	const float LogoShare = RendererTest::Fraction(Closed, float(CardBox.Left / Size.X), CardTop, 0.5f, HeaderBottom, IsLogo);
	const float WholeCard = float((0.5 - CardBox.Left / Size.X) * (HeaderBottom - CardTop) * Size.X * Size.Y);
	EXPECT_NEAR(LogoShare * WholeCard, 48.0 * 24.0, 48.0 * 24.0 * 0.25) << "the logo's pixels in the header's left half";
	EXPECT_EQ(RendererTest::Fraction(Closed, 0.5f, 0.f, 1.f, 1.f, IsLogo), 0.f) << "nothing else is the logo's colour";

	// Part way through the roll from the rail (0.34 s), still 60 to 140 units above its place, and
	// then fully open.
	Root->ShowPanel(EVornicSceneUITool::Catalog, true);
	while (Root->IsTweening(Root->PanelSlide) && Root->PanelSlide->RenderTransform.Translation.Y < -140.0)
	{
		Root->AdvanceShell(0.01f);
	}
	ASSERT_TRUE(Root->IsTweening(Root->PanelSlide));
	ASSERT_LT(Root->PanelSlide->RenderTransform.Translation.Y, -60.0) << "still well above its place";
	const FRenderedImage Rolling = VornicWidgetPicture::Draw(Root, Size);
	RendererTest::Dump(Rolling, TEXT("vr_shell_root_panel_rolling"));
	const FSlateRect Frame = Root->PanelHost->GetCachedGeometry().GetLayoutBoundingRect();
	const FSlateRect OpenCard = Root->Card->GetCachedGeometry().GetLayoutBoundingRect();
	Root->AdvanceShell(0.4f);
	ASSERT_FALSE(Root->IsTweening(Root->PanelSlide));
	const FRenderedImage Open = VornicWidgetPicture::Draw(Root, Size);
	RendererTest::Dump(Open, TEXT("vr_shell_root_panel_open"));
	ASSERT_TRUE(Rolling.IsValid() && Open.IsValid());
	ASSERT_GT(Frame.Top, OpenCard.Top + 60.0);

	// Above the frame, from the card's top: the header and the rail, the same in both pictures.
	double Difference = 0.0;
	int32 Count = 0;
	for (int32 Y = int32(OpenCard.Top); Y < int32(Frame.Top) - 1; ++Y)
	{
		for (int32 X = int32(OpenCard.Left); X < int32(OpenCard.Right); ++X)
		{
			const FLinearColor A = Rolling.At(X, Y);
			const FLinearColor B = Open.At(X, Y);
			Difference += FMath::Abs(A.R - B.R) + FMath::Abs(A.G - B.G) + FMath::Abs(A.B - B.B);
			++Count;
		}
	}
	ASSERT_GT(Count, 0);
	EXPECT_LT(Difference / Count, 0.002) << "the rolling panel draws over the header or the rail";
	EXPECT_GT(RendererTest::Fraction(Rolling, float(OpenCard.Left / Size.X), float(OpenCard.Top / Size.Y), 0.5f, float((OpenCard.Top + 60.0) / Size.Y), IsLogo), 0.f)
		<< "the logo stays in view";
}
