// The desktop preview toggles on and off and comes with its demo catalog and scene tree.
#include "../Play/PlayTestWorld.h"

#include "GUI/SceneUI/Tools/VornicSceneUICatalogPanel.h"
#include "GUI/SceneUI/Tools/VornicSceneUISearchPanel.h"
#include "GUI/SceneUI/VornicSceneUIPreview.h"
#include "GUI/SceneUI/VornicSceneUIRoot.h"

#include <gtest/gtest.h>

TEST(SceneUIPreview, TheDesktopPreviewTogglesAndFillsItsPanelsWithDemoContent)
{
	VornicPlayTests::FPlayWorld Play;
	VornicSceneUIPreview::ToggleSceneUIPreview(Play.GetWorld());
	UVornicSceneUIRoot* Root = VornicSceneUIPreview::GetSceneUIPreview();
	ASSERT_NE(Root, nullptr);
	EXPECT_TRUE(Root->IsInViewport());
	const UVornicSceneUICatalogPanel* Catalog = Cast<UVornicSceneUICatalogPanel>(Root->CatalogPanel);
	ASSERT_NE(Catalog, nullptr);
	ASSERT_EQ(Catalog->Items.Num(), 18);
	EXPECT_EQ(Catalog->Items[0].Name, TEXT("Vase"));
	EXPECT_TRUE(Catalog->Items.Last().bInFolder);
	const UVornicSceneUISearchPanel* Search = Cast<UVornicSceneUISearchPanel>(Root->SearchPanel);
	ASSERT_NE(Search, nullptr);
	ASSERT_EQ(Search->Nodes.Num(), 20);
	EXPECT_EQ(Search->Nodes[10].ParentId, TEXT("g5"));
	EXPECT_TRUE(Search->Nodes[16].ParentId.IsEmpty());

	VornicSceneUIPreview::ToggleSceneUIPreview(Play.GetWorld());
	EXPECT_EQ(VornicSceneUIPreview::GetSceneUIPreview(), nullptr);
	EXPECT_FALSE(Root->IsInViewport());
}
