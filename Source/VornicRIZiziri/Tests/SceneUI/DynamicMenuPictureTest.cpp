// A node's dynamic menu as drawn: the root row of buttons with an open sub-row above it.
#include "../Play/PlayTestWorld.h"
#include "WidgetPicture.h"

#include "GUI/DynamicMenu/VornicDynamicMenuGUIActor.h"
#include "GUI/DynamicMenu/VornicDynamicMenuWidgets.h"
#include "SceneNodes/VornicTransformNode.h"

#include <gtest/gtest.h>

// Draws a node's menu without a window and checks its layout from the pixels alone. The menu comes
// from JSON stored as a node attribute, and a click on the item that has children opens the second
// row. The picture is then reduced to button counts per row of buttons, read from the bottom up.
TEST(DynamicMenuPicture, TheRootRowSitsAtTheBottomWithItsOpenSubRowAbove)
{
	if (!RendererTest::EnsureHeadlessRenderer())
	{
		GTEST_SKIP() << "No EGL device can be opened in this environment";
	}
	// Declared before the play world, so it is destroyed after it.
	const VornicWidgetPicture::FSlateScope Slate;
	VornicPlayTests::FPlayWorld Play;
	AVornicTransformNode* Node = Play.GetWorld()->SpawnActor<AVornicTransformNode>();
	ASSERT_NE(Node, nullptr);
	Node->SetNodeAttributeInCategory(TEXT("DynamicMenu"), TEXT("MenuData"),
		TEXT(R"JSON({"children":[{"id":"lights","name":"Lights","children":[{"id":"on","name":"On"},{"id":"off","name":"Off"}]},{"id":"doors","name":"Doors"},{"id":"reset","name":"Reset"}]})JSON"));
	Node->ShowDynamicMenu();
	AVornicDynamicMenuGUIActor* Actor = Node->GetDynamicMenuGUIActor();
	ASSERT_NE(Actor, nullptr);
	Actor->OnItemClicked(Actor->FindItemByID(TEXT("lights")), Play.LocalController);
	UVornicDynamicMenuWidget* Menu = Actor->GetDynamicMenuWidget();
	ASSERT_NE(Menu, nullptr);
	ASSERT_EQ(Menu->GetNumberOfLogicalRows(), 2);
	const FRenderedImage Picture = VornicWidgetPicture::Draw(Menu, FVector2D(1920.0, 1080.0), 3, 0.5f);
	ASSERT_TRUE(Picture.IsValid());
	// For looking at by hand: over a dark grey scene.
	FRenderedImage OverScene = Picture;
	for (FLinearColor& Pixel : OverScene.Pixels)
	{
		// Blends by alpha over a grey of 0.05: a clear pixel becomes that grey, an opaque one
		// keeps its colour.
		Pixel = FLinearColor(Pixel.R * Pixel.A + 0.05f * (1.f - Pixel.A), Pixel.G * Pixel.A + 0.05f * (1.f - Pixel.A), Pixel.B * Pixel.A + 0.05f * (1.f - Pixel.A), 1.f);
	}
	RendererTest::Dump(OverScene, TEXT("dynamic_menu_open_row"));

	// Scanning up from the bottom: the root row's three buttons, a gap, then the sub-row's two.
	const auto Buttons = [&Picture](int32 Y) {
		int32 Count = 0;
		bool bInside = false;
		for (int32 X = 0; X < Picture.Size.X; ++X)
		{
			const bool bOpaque = Picture.At(X, Y).A > 0.5f;
			// Counts only the left edge of each opaque run, so a button adds one however wide it
			// is.
			Count += bOpaque && !bInside ? 1 : 0;
			bInside = bOpaque;
		}
		return Count;
	};
	TArray<int32> Bands;
	int32 Last = 0;
	for (int32 Y = Picture.Size.Y - 1; Y >= 0; --Y)
	{
		const int32 Count = Buttons(Y);
		// A band takes its count from its lowest line, the first with buttons after an empty one;
		// lines higher in the same band are ignored. Without an empty line between the rows, they
		// would merge into one band.
		if (Count > 0 && Last == 0)
		{
			Bands.Add(Count);
		}
		Last = Count;
	}
	EXPECT_EQ(Bands, (TArray<int32>{3, 2}));
	EXPECT_EQ(Buttons(Picture.Size.Y / 2), 0) << "the upper half stays clear";
}
