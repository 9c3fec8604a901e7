// The tour-anchor registry on a laid-out portal: a look-up finds the newest live widget of a name
// that is inside the given root and on screen, and nothing once the root is hidden or another
// root is asked.
#include "PortalScreenFixture.h"

#include "Components/TextBlock.h"
#include "GUI/Tour/VornicTourAnchors.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopInspector.h"

namespace
{
	class TourAnchors : public VornicNewPortalTests::FPortalScreenTest
	{
	};
}

TEST(TourAnchorNames, ConstantsCarryTheirGroupAndShareOneValue)
{
	EXPECT_EQ(VornicTourAnchor::SignIn, FName(TEXT("Portal.SignIn")));
	EXPECT_EQ(VornicTourAnchor::ItemPanel, FName(TEXT("Item.Panel")));
	EXPECT_EQ(VornicTourAnchor::ARResetTransform, FName(TEXT("AR.ResetTransform")));
	EXPECT_EQ(VornicTourAnchor::PanelHelp, FName(TEXT("Panel.Help")));
	EXPECT_NE(VornicTourAnchor::Help, VornicTourAnchor::CollabHelp);
	EXPECT_EQ(VornicTourAnchor::NotesRecord.ToString(), TEXT("Notes.Record"));
}

TEST_F(TourAnchors, FindReturnsTheVisibleWidgetInsideTheRoot)
{
	UVornicNewPortalDesktopRoot* Root = MakeRoot(true);
	ASSERT_NE(Root, nullptr);
	Show(Root);
	// The root registers its library grid when it builds.
	UWidget* Grid = FVornicTourAnchors::Find(VornicTourAnchor::Library, Root);
	ASSERT_NE(Grid, nullptr);
	EXPECT_TRUE(FVornicTourAnchors::IsOnScreen(Grid));
	EXPECT_TRUE(FVornicTourAnchors::IsInside(Grid, Root));

	// Registering again keeps one entry; none names and null widgets are ignored.
	const int32 Before = FVornicTourAnchors::Find(FString(TEXT("Portal.Library"))).Num();
	FVornicTourAnchors::Register(VornicTourAnchor::Library, Grid);
	FVornicTourAnchors::Register(NAME_None, Grid);
	FVornicTourAnchors::Register(VornicTourAnchor::Library, nullptr);
	EXPECT_EQ(FVornicTourAnchors::Find(FString(TEXT("Portal.Library"))).Num(), Before);
	EXPECT_TRUE(FVornicTourAnchors::Find(FString(TEXT("None"))).IsEmpty());

	// A widget that was never laid out is not on screen and is not picked over the grid.
	UTextBlock* Loose = NewObject<UTextBlock>(Root);
	FVornicTourAnchors::Register(VornicTourAnchor::Library, Loose);
	EXPECT_FALSE(FVornicTourAnchors::IsOnScreen(Loose));
	EXPECT_EQ(FVornicTourAnchors::Find(VornicTourAnchor::Library, Root), Grid);

	// Another root does not hold the grid.
	UVornicNewPortalDesktopRoot* Other = MakeRoot();
	EXPECT_EQ(FVornicTourAnchors::Find(VornicTourAnchor::Library, Other), nullptr);

	// Hidden: nothing to point at.
	Root->SetVisibility(ESlateVisibility::Collapsed);
	TickSlate();
	EXPECT_FALSE(FVornicTourAnchors::IsOnScreen(Grid));
	EXPECT_EQ(FVornicTourAnchors::Find(VornicTourAnchor::Library, Root), nullptr);
}

TEST_F(TourAnchors, TheLaunchAnchorFollowsTheInspectorIntoItsRail)
{
	UVornicNewPortalDesktopRoot* Root = MakeRoot(true);
	ASSERT_NE(Root, nullptr);
	Show(Root);
	Root->SetInspectorCollapsed(true);
	ASSERT_TRUE(Root->SelectItemByGuid(TEXT("demo-1")));
	TickSlate();
	TickSlate();
	ASSERT_NE(Root->InspectorRail, nullptr);
	UWidget* Launch = FVornicTourAnchors::Find(VornicTourAnchor::Launch, Root);
	ASSERT_NE(Launch, nullptr);
	EXPECT_EQ(Launch, Root->InspectorRail->LaunchSection);
}
