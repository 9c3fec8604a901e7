// The in-world panels of scene nodes drawn from their layouts, for looking at by hand
// (VORNIC_RENDER_TEST_OUTPUT): a message box with its title and text, the scene-state lister's
// page and a variable writer's text. Each shows its own texts.
#include "../Play/PlayTestWorld.h"
#include "WidgetPicture.h"

#include "Framework/Application/SlateApplication.h"
#include "GUI/SceneUI/VornicMessageBoxGUIActor.h"
#include "GUI/SceneUI/VornicSceneStateListerGUIActor.h"
#include "GUI/SceneUI/VornicVariableWriterGUIActor.h"

#include <gtest/gtest.h>

TEST(InWorldPanelPictures, MessageBoxListerAndWriterAreDrawnWithTheirTexts)
{
	if (!RendererTest::EnsureHeadlessRenderer())
	{
		GTEST_SKIP() << "No EGL device can be opened in this environment";
	}
	const bool bOwnSlate = !FSlateApplication::IsInitialized();
	if (bOwnSlate)
	{
		FSlateApplication::Create();
	}
	{
		VornicPlayTests::FPlayWorld Play;
		UWorld* World = Play.GetWorld();
		FActorSpawnParameters Params;
		Params.Owner = Play.LocalController;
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
	if (bOwnSlate)
	{
		FSlateApplication::Shutdown();
	}
}
