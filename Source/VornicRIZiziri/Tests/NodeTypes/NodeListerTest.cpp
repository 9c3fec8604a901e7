// Scene-state lister nodes: the panel on the node, the listed states (the package's first state
// left out) sorted by name, truncation and padding of the title, page sizes that shrink to the
// list, a page size of zero listing nothing, and copies that carry the settings and the scale.

#include "../SceneNodes/NodeTestWorld.h"

#include "Components/WidgetComponent.h"
#include "GUI/SceneUI/VornicSceneStateListerGUIActor.h"
#include "SceneNodes/Components/VornicSceneState.h"
#include "SceneNodes/VornicSceneStateListerNode.h"

using namespace VornicNodeTests;

namespace
{
	class NodeListerTest : public FNodeTest
	{
	protected:
		// The package's scene states in this order; the first is never listed.
		void States(const TArray<FString>& Names)
		{
			for (const FString& Name : Names)
			{
				AVornicSceneState* State = World->GetWorld()->SpawnActor<AVornicSceneState>();
				State->SetEntityGuid(FVornicGUID::Generate(UVornicData::MainPackageID));
				State->SequenceName = Name;
				Package->AddSceneState(State);
			}
		}

		AVornicSceneStateListerNode* Lister(const FString& Title, int32 PerPage, bool bMaxLength, int32 MaxLength = 0)
		{
			AVornicSceneStateListerNode* Node = Spawn<AVornicSceneStateListerNode>(TEXT("Lister"));
			Node->SetTitle(Title);
			Node->SetSceneStatesPerPage(PerPage);
			Node->SetIsMaxStringLengthEnabled(bMaxLength);
			Node->SetMaxStringLength(MaxLength);
			Node->SetTitleFontColor(FLinearColor(1, 0, 0, 1));
			Node->FinalizeLoad();
			return Node;
		}
	};
}

TEST_F(NodeListerTest, TheStatesAreListedByNameUnderTheTitle)
{
	// Letter case plays no part in the order: Delta comes after beta.
	States({TEXT("Initial"), TEXT("beta"), TEXT("Delta"), TEXT("Alpha"), TEXT("gamma")});
	AVornicSceneStateListerNode* Node = Lister(TEXT("States"), 10, false);
	EXPECT_EQ(Node->GetEntityType(), 12);
	ASSERT_NE(Node->SceneStateListerGUIActor, nullptr);
	EXPECT_EQ(Node->SceneStateListerGUIActor->GetAttachParentActor(), Node);
	EXPECT_TRUE(Node->SceneStateListerGUIActor->IsSceneStateListerShown());
	UVornicSceneStateListerWidget* Widget = Node->GetWidget();
	ASSERT_NE(Widget, nullptr);
	EXPECT_EQ(Widget->SceneStatesNames, TArray<FString>({TEXT("Alpha"), TEXT("beta"), TEXT("Delta"), TEXT("gamma")}));
	ASSERT_EQ(Widget->SortedSceneStates.Num(), 4);
	EXPECT_EQ(Widget->SortedSceneStates[0]->GetSceneStateName(), TEXT("Alpha"));
	EXPECT_EQ(Widget->NewTitle, TEXT("States"));
	EXPECT_EQ(Widget->NewTitleColor, FLinearColor(1, 0, 0, 1));
	// Without a list background colour the list is opaque black.
	EXPECT_EQ(Widget->ListBackgroundColor, FLinearColor(0, 0, 0, 1));
	// P = 10 stays with five states; padding (1000 div 10 + 20 x 1 / 10 / 1) x 0.65.
	EXPECT_EQ(Widget->SceneStatesPerPage, 10);
	EXPECT_EQ(Widget->OldEndIndex, 9);
	EXPECT_NEAR(Widget->TopBottomPadding, (100.0 + 2.0) * 0.65, 1e-4);
	EXPECT_EQ(Widget->ShownNames.Num(), 4);
	EXPECT_GE(Widget->NumFixes, 1);
	// Its load finishes as every node's does: replicated properties apply to it from then on.
	EXPECT_TRUE(Node->IsLoadFinalized());
}

TEST_F(NodeListerTest, MaximumLengthsTruncateAndPadAndShrinkThePage)
{
	States({TEXT("Initial"), TEXT("Kitchen"), TEXT("Hall")});
	AVornicSceneStateListerNode* Node = Lister(TEXT("Go"), 5, true, 4);
	UVornicSceneStateListerWidget* Widget = Node->GetWidget();
	ASSERT_NE(Widget, nullptr);
	// trunc(1.85 x 4 - 2) = 5 spaces after a two-letter title; names keep four letters.
	EXPECT_EQ(Widget->NewTitle, TEXT("Go     "));
	EXPECT_EQ(Widget->SceneStatesNames, TArray<FString>({TEXT("Hall"), TEXT("Kitc")}));
	// Five per page for two states: the page shrinks to two, the padding scales with it.
	EXPECT_EQ(Node->SceneStatesPerPage, 2);
	EXPECT_EQ(Widget->SceneStatesPerPage, 2);
	EXPECT_NEAR(Widget->TopBottomPadding, (200.0 + 20.0 / 5.0) * 5.0 / 2.0, 1e-3);
	// A long title is cut.
	AVornicSceneStateListerNode* Long = Lister(TEXT("Scene states"), 5, true, 4);
	EXPECT_EQ(Long->GetWidget()->NewTitle, TEXT("Scen"));
	// A document asking for an absurd length pads the title a bounded amount.
	AVornicSceneStateListerNode* Huge = Lister(TEXT("T"), 5, true, MAX_int32);
	EXPECT_EQ(Huge->GetWidget()->NewTitle.Len(), 1 + 4096);
}

TEST_F(NodeListerTest, NoStatesOrNoPageSizeListNothingWithoutDividingByZero)
{
	States({TEXT("Initial")});
	// One state only: none listed; with the length enabled P = 3 becomes 0.
	AVornicSceneStateListerNode* Node = Lister(TEXT("T"), 3, true, 8);
	UVornicSceneStateListerWidget* Widget = Node->GetWidget();
	ASSERT_NE(Widget, nullptr);
	EXPECT_EQ(Node->SceneStatesPerPage, 0);
	EXPECT_TRUE(Widget->SceneStatesNames.IsEmpty());
	EXPECT_TRUE(FMath::IsFinite(Widget->TopBottomPadding));
	EXPECT_EQ(Widget->TopBottomPadding, 0.f);
	// A page size of zero from the document.
	States({TEXT("One"), TEXT("Two")});
	AVornicSceneStateListerNode* Zero = Lister(TEXT("T"), 0, false);
	EXPECT_EQ(Zero->GetWidget()->TopBottomPadding, 0.f);
	EXPECT_TRUE(Zero->GetWidget()->ShownNames.IsEmpty());
	EXPECT_EQ(Zero->GetWidget()->SceneStatesNames.Num(), 2);
	// A node flattened to nothing along X or Y: the padding keeps only its page term.
	for (const FVector Scale : {FVector(0, 1, 1), FVector(1, 0, 1)})
	{
		AVornicSceneStateListerNode* Flat = Spawn<AVornicSceneStateListerNode>(TEXT("Flat"));
		Flat->SetSceneStatesPerPage(10);
		Flat->LastNodeTransform.SetScale3D(Scale);
		Flat->FinalizeLoad();
		EXPECT_NEAR(Flat->GetWidget()->TopBottomPadding, 100.0 * 0.65, 1e-4) << TCHAR_TO_UTF8(*Scale.ToString());
	}
}

TEST_F(NodeListerTest, ACopyShowsTheSameSettingsAndTheSourcesWidgetScale)
{
	States({TEXT("Initial"), TEXT("A")});
	AVornicSceneStateListerNode* Node = Lister(TEXT("Title"), 4, false);
	Node->SetListBackgroundColor(FLinearColor(0, 1, 0, 1));
	Node->SetIsListBackgroundEnabled(true);
	// The page is the panel's root and takes the node's mobility: a static page keeps its scale.
	Node->SceneStateListerGUIActor->SceneStateListerWidgetComponent->SetMobility(EComponentMobility::Movable);
	Node->SceneStateListerGUIActor->SceneStateListerWidgetComponent->SetRelativeScale3D(FVector(1, 2, 3));
	AVornicSceneStateListerNode* Copy = Cast<AVornicSceneStateListerNode>(Node->CopyNode(false));
	ASSERT_NE(Copy, nullptr);
	EXPECT_EQ(Copy->Title, TEXT("Title"));
	EXPECT_EQ(Copy->SceneStatesPerPage, 4);
	EXPECT_EQ(Copy->ListBackgroundColor, FLinearColor(0, 1, 0, 1));
	EXPECT_EQ(Copy->CopiedScale3D, FVector(1, 2, 3));
	Copy->FinalizeLoad();
	EXPECT_EQ(Copy->SceneStateListerGUIActor->SceneStateListerWidgetComponent->GetRelativeScale3D(), FVector(1, 2, 3));
	EXPECT_EQ(Copy->GetWidget()->ListBackgroundColor, FLinearColor(0, 1, 0, 1));
	// Hiding the node hides its panel.
	Copy->SetVisibility(false, true);
	EXPECT_FALSE(Copy->SceneStateListerGUIActor->GetRootComponent()->IsVisible());
}

TEST_F(NodeListerTest, AStaticPanelIsMovableOnlyWhileItIsPlaced)
{
	States({TEXT("Initial"), TEXT("A")});
	AVornicSceneStateListerNode* Node = Lister(TEXT("Title"), 4, false);
	USceneComponent* Panel = Node->SceneStateListerGUIActor->GetRootComponent();
	ASSERT_NE(Panel, nullptr);
	// A static node gives its panel its mobility; the first placement moved it and left it static.
	EXPECT_EQ(Node->GetRootComponent()->Mobility, EComponentMobility::Static);
	EXPECT_EQ(Panel->Mobility, EComponentMobility::Static);
	// Its page spans the node: 1000 pixels at 0.001 of the node's unit scale.
	EXPECT_NEAR(Panel->GetComponentScale().Y, 0.001, 1e-9);
	// Moved, the node's panel is placed again, and is static again afterwards.
	Node->SetNodeMobility(EComponentMobility::Movable);
	Node->SetActorLocation(FVector(100, 200, 300));
	Panel->SetMobility(EComponentMobility::Static);
	Node->SetVisibility(true, true);
	EXPECT_TRUE(Panel->GetComponentLocation().Equals(FVector(100, 200, 300), 1e-6));
	EXPECT_EQ(Panel->Mobility, EComponentMobility::Static);
	// A movable panel stays movable.
	Panel->SetMobility(EComponentMobility::Movable);
	Node->FixSceneStateListerTransform();
	EXPECT_EQ(Panel->Mobility, EComponentMobility::Movable);
}

TEST_F(NodeListerTest, ANodeTooThinForAPixelLaysOutNoPageInsteadOfDividingByZero)
{
	States({TEXT("Initial"), TEXT("A")});
	AVornicSceneStateListerNode* Node = Lister(TEXT("Title"), 4, false);
	Node->SetNodeMobility(EComponentMobility::Movable);
	// A page 1000 pixels wide would be less than one pixel high.
	Node->SetActorScale3D(FVector(1000.0, 0.5, 1.0));
	Node->FixSceneStateListerTransform();
	const FVector Scale = Node->SceneStateListerGUIActor->GetRootComponent()->GetComponentScale();
	EXPECT_TRUE(FMath::IsFinite(Scale.X) && FMath::IsFinite(Scale.Y) && FMath::IsFinite(Scale.Z)) << TCHAR_TO_UTF8(*Scale.ToString());
	EXPECT_EQ(Node->SceneStateListerGUIActor->SceneStateListerWidgetComponent->GetDrawSize(), FVector2D(1000, 0));
}

// The node shows and hides the page itself with its own visibility.
TEST_F(NodeListerTest, HidingTheNodeHidesItsPanelsPage)
{
	States({TEXT("Initial"), TEXT("A")});
	AVornicSceneStateListerNode* Node = Lister(TEXT("Title"), 4, false);
	UWidgetComponent* Page = Node->SceneStateListerGUIActor->SceneStateListerWidgetComponent;
	ASSERT_NE(Page, nullptr);
	EXPECT_TRUE(Page->IsVisible());
	Node->SetVisibility(false, false);
	EXPECT_FALSE(Page->IsVisible());
	Node->SetVisibility(true, false);
	EXPECT_TRUE(Page->IsVisible());
}
