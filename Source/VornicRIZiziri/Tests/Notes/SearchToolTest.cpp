// The search tool in a played scene: the capped tree of the searchable nodes, which nodes are roots,
// the five actions through the player's relay and an isolation that restores only what it hid; and
// the panel's query filter, folding branches and selection.
#include "../Play/PlayTestWorld.h"

#include "Blueprint/WidgetTree.h"
#include "Styling/SlateTypes.h"
#include "Framework/Application/SlateApplication.h"
#include "GUI/SceneUI/Tools/VornicSceneUISearchController.h"
#include "GUI/SceneUI/Tools/VornicSceneUISearchPanel.h"
#include "GUI/SceneUI/VornicSceneUIController.h"
#include "GUI/SceneUI/VornicSceneUIRoot.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalIconButton.h"
#include "GUI/VornicHUD.h"
#include "SceneNodes/VornicDocumentNode.h"
#include "SceneNodes/VornicTransformNode.h"
#include "Components/TextBlock.h"

#include <gtest/gtest.h>

using namespace VornicPlayTests;

namespace
{
	// Wires a shell controller, root, search panel and search tool together by hand inside a
	// played world. The tests speak to the tool through the panel's delegates, then read back the
	// panel's rows, the button states and the nodes themselves.
	class SearchTool : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			// The Slate application is one per process, so it is created only when nobody has done
			// so yet, and bOwnSlate remembers that this fixture must shut it down again.
			if (!FSlateApplication::IsInitialized())
			{
				FSlateApplication::Create();
				bOwnSlate = true;
			}
			World = std::make_unique<FPlayWorld>();
			ASSERT_NE(World->LocalController, nullptr);
			AVornicHUD* Hud = World->LocalController->GetHUD<AVornicHUD>();
			ASSERT_NE(Hud, nullptr);
			Shell = NewObject<UVornicSceneUIController>(Hud);
			Shell->Hud = Hud;
			Shell->Root = CreateWidget<UVornicSceneUIRoot>(World->LocalController);
			Panel = CreateWidget<UVornicSceneUISearchPanel>(World->LocalController, UVornicSceneUISearchPanel::StaticClass());
			ASSERT_TRUE(Panel->EnsureLayoutBuilt());
			Shell->Root->SearchPanel = Panel;
			Tool = NewObject<UVornicSceneUISearchController>(Shell);
			Tool->Owner = Shell;
			Shell->SearchController = Tool;
			// Bound last, when the root already holds the panel and the tool knows its owner. From
			// here on the panel's broadcasts drive the tool.
			Tool->BindRoot(Shell->Root);
			Document = World->MakeMainDocument();
			Data = World->GameState->GetVornicData();
			ASSERT_NE(Data, nullptr);
		}
		void TearDown() override
		{
			// The world goes before Slate, because the panel and root were created for its player
			// and are drawn through Slate.
			World.reset();
			if (bOwnSlate)
			{
				FSlateApplication::Shutdown();
			}
		}

		// Spawns a named node below Parent, or below the main document when Parent is null.
		// bSearchable lists only this node; its descendants reach the tree through it.
		AVornicTransformNode* Node(const TCHAR* Name, AVornicTransformNode* Parent, bool bSearchable = false)
		{
			AVornicTransformNode* Made = World->GetWorld()->SpawnActor<AVornicTransformNode>();
			// Unreal refuses to attach a static component below a movable one, so every node is
			// made movable before it is parented.
			Made->GetRootComponent()->SetMobility(EComponentMobility::Movable);
			Made->SetNodeName(Name);
			// Seed rises before use, so the first node's GUID ends in 1, the next in 2, and no two
			// nodes of a test share one.
			Made->SetEntityGuid(FVornicGUID(UVornicData::MainPackageID, FGuid(0xA0, 0, 0, ++Seed)));
			Made->SetParent_Internal(Parent ? Parent : Document, FAttachmentTransformRules::KeepWorldTransform);
			if (bSearchable)
			{
				Data->SearchableNodes.Add(Made);
			}
			return Made;
		}
		// The tool names its rows by the node's unique object ID in decimal, so a test can select
		// a node without looking up its row.
		FString IdOf(const AVornicTransformNode* Node) const { return FString::FromInt(Node->GetUniqueID()); }
		// Sends the tool a complete selection, as the panel does after a click. It replaces the
		// previous selection and does not add to it.
		void Select(std::initializer_list<const AVornicTransformNode*> Nodes)
		{
			TArray<FString> Ids;
			for (const AVornicTransformNode* N : Nodes)
			{
				Ids.Add(IdOf(N));
			}
			Panel->OnSelectionChanged.Broadcast(Ids);
		}
		bool Active(const TCHAR* Action) const { return Panel->ActionButtons[Action]->IsActive(); }

		bool bOwnSlate = false;
		uint32 Seed = 0;
		std::unique_ptr<FPlayWorld> World;
		// These raw pointers do not keep their objects alive; they are good only until TearDown
		// resets World.
		UVornicSceneUIController* Shell = nullptr;
		UVornicSceneUISearchPanel* Panel = nullptr;
		UVornicSceneUISearchController* Tool = nullptr;
		AVornicDocumentNode* Document = nullptr;
		UVornicData* Data = nullptr;
	};
}

TEST_F(SearchTool, TheTreeStopsAtTwoThousandRowsAndNineLevels)
{
	// A chain twelve deep: rows 0..8, the last still marked as having children.
	AVornicTransformNode* Chain = Node(TEXT("Chain"), nullptr, true);
	// Each pass hangs the new link below the last one. Only the first node is searchable, so Link1
	// to Link11 enter the tree through it.
	for (int32 Depth = 1; Depth < 12; ++Depth)
	{
		Chain = Node(*FString::Printf(TEXT("Link%d"), Depth), Chain);
	}
	Tool->RefreshSearchTree();
	// Chain at depth 0 and Link1 to Link8 make nine rows. Link8 still says it has children
	// although Link9 gets no row.
	ASSERT_EQ(Panel->Nodes.Num(), 9);
	EXPECT_EQ(Panel->Nodes.Last().Depth, 8);
	EXPECT_TRUE(Panel->Nodes.Last().bHasChildren);
	EXPECT_EQ(Panel->Nodes[3].ParentId, Panel->Nodes[2].Id);

	// A second root with 2,000 children: 2,001 nodes give 2,000 rows with the first ones in pre-order.
	AVornicTransformNode* Wide = Node(TEXT(""), nullptr, true);
	for (int32 Index = 0; Index < 2000; ++Index)
	{
		Node(*FString::Printf(TEXT("Part%d"), Index), Wide);
	}
	Tool->RefreshSearchTree();
	// The chain keeps its 9 rows and the unnamed root takes index 9, which leaves 1,990 rows for
	// its children: Part0 at index 10 up to Part1989 at index 1999.
	ASSERT_EQ(Panel->Nodes.Num(), 2000);
	EXPECT_EQ(Panel->Nodes[9].Name, Wide->GetEntityGuid().Guid.ToString(EGuidFormats::DigitsWithHyphens).ToLower()) << "an unnamed node shows its GUID";
	EXPECT_EQ(Panel->Nodes[10].Name, TEXT("Part0"));
	EXPECT_EQ(Panel->Nodes.Last().Name, TEXT("Part1989"));
	EXPECT_FALSE(Panel->Nodes.ContainsByPredicate([](const FVornicSceneUITreeNode& Row) { return Row.Depth > 8; }));
	// The lookup by id holds just the nodes that got a row, so a part cut off by the cap cannot be
	// found through it.
	EXPECT_EQ(Tool->NodeById.Num(), 2000);
}

TEST_F(SearchTool, OnlySearchableNodesWithoutASearchableAncestorAreRoots)
{
	AVornicTransformNode* Top = Node(TEXT("Top"), nullptr, true);
	AVornicTransformNode* Plain = Node(TEXT("Plain"), Top);
	// Deep is searchable itself, but two plain levels separate it from Top. It is kept out of the
	// roots only if the whole chain of ancestors is checked, not just the direct parent.
	Node(TEXT("Deep"), Node(TEXT("Plain2"), Plain), true);
	AVornicTransformNode* Dying = Node(TEXT("Dying"), nullptr);
	AVornicTransformNode* Orphan = Node(TEXT("Orphan"), Dying, true);
	// Orphan loses its parent after it was listed as searchable, and must still come out as a
	// root.
	Dying->Destroy();
	TArray<AVornicTransformNode*> Roots;
	UVornicSceneUISearchController::GetSearchRoots(Data, Roots);
	// Array equality also compares order, so the roots have to come in the order in which they
	// were added to SearchableNodes.
	EXPECT_EQ(Roots, (TArray<AVornicTransformNode*>{Top, Orphan}));
	Tool->RefreshSearchTree();
	EXPECT_EQ(Panel->Nodes.FilterByPredicate([](const FVornicSceneUITreeNode& R) { return R.Name == TEXT("Deep"); }).Num(), 1)
		<< "listed once, inside its root";
}

TEST_F(SearchTool, ActionsFollowTheSelectionAndIsolatingTwiceRestoresOnlyWhatItHid)
{
	AVornicTransformNode* Root = Node(TEXT("Room"), nullptr, true);
	AVornicTransformNode* Chair = Node(TEXT("Chair"), Root);
	AVornicTransformNode* Leg = Node(TEXT("Leg"), Chair);
	AVornicTransformNode* Table = Node(TEXT("Table"), Root);
	AVornicTransformNode* Lamp = Node(TEXT("Lamp"), Root);
	AVornicTransformNode* Rug = Node(TEXT("Rug"), Root);
	AVornicTransformNode* Outside = Node(TEXT("Outside"), nullptr);
	// The lamp is hidden before any action, as the case that isolating must neither record nor
	// bring back.
	Lamp->SetViewerVisibility(false, false, false);
	Tool->RefreshSearchTree();

	// Nothing selected: actions do nothing.
	Panel->OnObjectAction.Broadcast(TEXT("Glow"));
	EXPECT_FALSE(Chair->GetGlowing());

	// A mixed selection glows; only when all glow does Glow take it away.
	Chair->SetNodeGlowState(true);
	Select({Chair, Table});
	// Chair glows and Table does not, so the button is off and the next press turns both on. The
	// press after that finds both glowing and turns them off.
	EXPECT_FALSE(Active(TEXT("Glow")));
	Panel->OnObjectAction.Broadcast(TEXT("Glow"));
	EXPECT_TRUE(Chair->GetGlowing());
	EXPECT_TRUE(Table->GetGlowing());
	EXPECT_TRUE(Active(TEXT("Glow")));
	Panel->OnObjectAction.Broadcast(TEXT("Glow"));
	EXPECT_FALSE(Table->GetGlowing());

	// Hide hides a partly visible selection with its descendants, then shows it again.
	Panel->OnObjectAction.Broadcast(TEXT("Hide"));
	EXPECT_FALSE(Chair->IsViewerVisible());
	// Leg was never selected; it is hidden because it hangs below Chair.
	EXPECT_FALSE(Leg->IsViewerVisible());
	EXPECT_TRUE(Active(TEXT("Hide")));
	Panel->OnObjectAction.Broadcast(TEXT("Hide"));
	EXPECT_TRUE(Chair->IsViewerVisible());
	EXPECT_FALSE(Active(TEXT("Hide")));
	// Choosing nodes shows Hide on only when none of them is visible.
	Select({Lamp});
	EXPECT_TRUE(Active(TEXT("Hide")));
	Select({Lamp, Table});
	EXPECT_FALSE(Active(TEXT("Hide")));
	// Two nodes again, so that Transform below is refused for their number and not for lack of a
	// selection.
	Select({Chair, Table});

	// Transform needs exactly one node.
	Panel->OnObjectAction.Broadcast(TEXT("Transform"));
	EXPECT_FALSE(Active(TEXT("Transform")));

	// Isolate the chair: the rest of the searchable scene that was visible goes, the lamp (hidden
	// before) is not recorded, nothing outside is touched.
	Select({Chair});
	Panel->OnObjectAction.Broadcast(TEXT("Isolate"));
	EXPECT_TRUE(Tool->bIsolated);
	EXPECT_TRUE(Active(TEXT("Isolate")));
	EXPECT_TRUE(Chair->IsVisible(true));
	EXPECT_TRUE(Leg->IsVisible(true));
	EXPECT_TRUE(Root->IsVisible(true)) << "ancestors stay";
	EXPECT_FALSE(Table->IsViewerVisible());
	EXPECT_FALSE(Rug->IsViewerVisible());
	EXPECT_TRUE(Outside->IsViewerVisible());
	// Table and Rug. Chair, its child Leg and its ancestor Root stay visible, and Lamp was hidden
	// already.
	ASSERT_EQ(Tool->IsolatedNodes.Num(), 2);
	// Destroyed while it is still recorded as hidden, so the restore has to pass over a dead entry
	// and still reach Table.
	Rug->Destroy();
	Panel->OnObjectAction.Broadcast(TEXT("Isolate"));
	EXPECT_FALSE(Tool->bIsolated);
	EXPECT_FALSE(Active(TEXT("Isolate")));
	EXPECT_TRUE(Table->IsViewerVisible());
	EXPECT_FALSE(Lamp->IsViewerVisible()) << "hidden before, hidden after";
	EXPECT_TRUE(Tool->IsolatedNodes.IsEmpty());

	// A selected id whose node left the tree stays selected but is skipped.
	Select({Chair, Table});
	Table->Destroy();
	EXPECT_EQ(Tool->GetSelectedSearchNodes(), TArray<AVornicTransformNode*>{Chair});
	EXPECT_EQ(Tool->SelectedIds.Num(), 2);

	// The selection view: flat rows of the live selected nodes.
	Panel->OnShowSelected.Broadcast();
	// In the tree Chair sits at depth 1 below Room; here it is a row of its own at depth 0 with no
	// parent.
	ASSERT_EQ(Panel->Nodes.Num(), 1);
	EXPECT_EQ(Panel->Nodes[0].Name, TEXT("Chair"));
	EXPECT_EQ(Panel->Nodes[0].Depth, 0);
	EXPECT_TRUE(Panel->Nodes[0].ParentId.IsEmpty());
}

TEST_F(SearchTool, ThePanelFiltersFoldsAndSelectsItsRows)
{
	auto Row = [](const TCHAR* Id, const TCHAR* Parent, const TCHAR* Name, int32 Depth, bool bChildren) {
		FVornicSceneUITreeNode Out;
		Out.Id = Id;
		Out.ParentId = Parent;
		Out.Name = Name;
		Out.Depth = Depth;
		Out.bHasChildren = bChildren;
		return Out;
	};
	// House holds Kitchen (with red kettle and Sink) and Garden; Street stands alone. Garden
	// claims children but has no rows for them, as a branch cut by the depth cap does, and still
	// gets an expander.
	const TArray<FVornicSceneUITreeNode> Rows = {Row(TEXT("1"), TEXT(""), TEXT("House"), 0, true), Row(TEXT("2"), TEXT("1"), TEXT("Kitchen"), 1, true),
		Row(TEXT("3"), TEXT("2"), TEXT("red kettle"), 2, false), Row(TEXT("4"), TEXT("2"), TEXT("Sink"), 2, false),
		Row(TEXT("5"), TEXT("1"), TEXT("Garden"), 1, true), Row(TEXT("6"), TEXT(""), TEXT("Street"), 0, false)};
	Panel->SetTree(Rows, {}, {});
	EXPECT_EQ(Panel->DrawnIds, (TArray<FString>{TEXT("1"), TEXT("6")})) << "everything starts closed";
	Panel->ClickExpander(TEXT("1"));
	// An open branch's chevron turns down; the closed ones point right.
	TArray<float> Angles;
	// Only rows with children carry this glyph, so Street adds no angle and the three values
	// belong to House, Kitchen and Garden in drawing order.
	Panel->WidgetTree->ForEachWidget([&Angles](UWidget* Widget) {
		if (const UVornicNewPortalIconButton* Button = Cast<UVornicNewPortalIconButton>(Widget); Button && Button->GetGlyph() == FName(TEXT("chevron-right")))
		{
			Angles.Add(Button->IconAngle);
		}
	});
	EXPECT_EQ(Angles, (TArray<float>{90.f, 0.f, 0.f})) << "House open, Kitchen and Garden closed";
	Panel->ClickExpander(TEXT("2"));
	EXPECT_EQ(Panel->DrawnIds, (TArray<FString>{TEXT("1"), TEXT("2"), TEXT("3"), TEXT("4"), TEXT("5"), TEXT("6")}));
	Panel->ClickExpander(TEXT("1"));
	EXPECT_EQ(Panel->DrawnIds, (TArray<FString>{TEXT("1"), TEXT("6")}));
	Panel->ClickExpander(TEXT("1"));
	EXPECT_EQ(Panel->DrawnIds.Num(), 6) << "the open sub-branch stays open";
	// House is closed again so that the search steps start from two drawn rows, which is what the
	// counts of 2 below rely on.
	Panel->ClickExpander(TEXT("1"));

	// Typing without Enter filters nothing; Enter applies a trimmed, case-blind query that opens
	// the way to a deep match and hides its non-matching siblings.
	Panel->HandleSearchChanged(FText::FromString(TEXT("  KETTLE ")));
	EXPECT_NE(Panel->ClearButton->GetVisibility(), ESlateVisibility::Collapsed);
	const UVornicNewPortalIconButton* ClearX = Cast<UVornicNewPortalIconButton>(Panel->ClearButton);
	ASSERT_NE(ClearX, nullptr);
	EXPECT_EQ(ClearX->MakeVariantStyle().Normal.TintColor.GetSpecifiedColor(), FVornicNewPortalStyle::Border(0.16f)) << "a faint disc over the field";
	EXPECT_EQ(Panel->DrawnIds.Num(), 2);
	// Slate also commits a text box when it loses focus, and that must not apply the query.
	Panel->HandleSearchCommitted(FText::FromString(TEXT("  KETTLE ")), ETextCommit::OnUserMovedFocus);
	EXPECT_EQ(Panel->DrawnIds.Num(), 2);
	Panel->HandleSearchCommitted(FText::FromString(TEXT("  KETTLE ")), ETextCommit::OnEnter);
	// The query matches inside "red kettle", and its ancestors House and Kitchen are drawn
	// although House is folded. Sink, Garden and Street drop out.
	EXPECT_EQ(Panel->DrawnIds, (TArray<FString>{TEXT("1"), TEXT("2"), TEXT("3")}));
	Panel->HandleSearchCommitted(FText::FromString(TEXT("piano")), ETextCommit::OnEnter);
	EXPECT_TRUE(Panel->DrawnIds.IsEmpty());
	EXPECT_NE(Panel->EmptyText->GetVisibility(), ESlateVisibility::Collapsed);
	Panel->ClearQuery();
	EXPECT_EQ(Panel->DrawnIds, (TArray<FString>{TEXT("1"), TEXT("6")})) << "clearing brings back the branches as they were";

	// Selection: each click reports the whole selection; the footer's Clear reports an empty one.
	TArray<TArray<FString>> Reports;
	Panel->OnSelectionChanged.AddLambda([&Reports](const TArray<FString>& Ids) { Reports.Add(Ids); });
	Panel->ClickRow(TEXT("6"));
	Panel->ClickRow(TEXT("1"));
	Panel->ClickRow(TEXT("6"));
	ASSERT_EQ(Reports.Num(), 3);
	// The clicks report {6}, then {1, 6}, then {1}: a second click on a row deselects it. Row 6
	// was clicked first, yet the ids do not come in click order.
	EXPECT_EQ(Reports[1], (TArray<FString>{TEXT("1"), TEXT("6")}));
	EXPECT_EQ(Reports[2], TArray<FString>{TEXT("1")});
	EXPECT_EQ(Panel->SelectedCountText->GetText().ToString(), TEXT("Selected Objects : 1"));
	Panel->ClearSelection();
	Panel->ClearSelection();
	// Three clicks and two clears: clearing an already empty selection is reported as well.
	ASSERT_EQ(Reports.Num(), 5);
	EXPECT_TRUE(Reports[4].IsEmpty());
}
