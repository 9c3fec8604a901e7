// A headset user places a catalog item from the hub menu: the click on the item's card, delivered by
// the right hand's beam, places the item where that beam meets the menu, held at the beam's length.
#include "VRSessionFixture.h"
#include "../Play/PanelPointerHit.h"

#include "Components/Image.h"
#include "Components/WidgetComponent.h"
#include "Components/WidgetInteractionComponent.h"
#include "Data/VornicData.h"
#include "EngineUtils.h"
#include "Framework/Application/SlateApplication.h"
#include "GUI/SceneUI/Tools/VornicSceneUICatalogPanel.h"
#include "GUI/SceneUI/VornicSceneUIController.h"
#include "GUI/SceneUI/VornicSceneUIVRRoot.h"
#include "GUI/VornicHUD.h"
#include "GUI/VornicHubMenuGUIActor.h"
#include "Package/VornicCatalogItem.h"
#include "Readers/VornicPlacementActor.h"
#include "System/VornicViewerGameState.h"

using namespace VornicVRTests;

namespace
{
	class VRCatalogPlacementTest : public FVRSessionTest
	{
	protected:
		void SetUp() override
		{
			if (!FSlateApplication::IsInitialized())
			{
				FSlateApplication::Create();
				bOwnSlate = true;
			}
			Character = Start(StandingScript());
			ASSERT_NE(Character, nullptr);
		}
		void TearDown() override
		{
			FVRSessionTest::TearDown();
			if (bOwnSlate)
			{
				FSlateApplication::Shutdown();
			}
		}

		AVornicVRCharacter* Character = nullptr;
		bool bOwnSlate = false;
	};
}

TEST_F(VRCatalogPlacementTest, TheCardsClickPlacesTheItemWhereTheClickingBeamMeetsTheMenu)
{
	AVornicHUD* Hud = Cast<AVornicHUD>(Player->GetHUD());
	ASSERT_NE(Hud, nullptr);
	Hud->ShowWidget(ENavigationMode::eVR);
	FActorSpawnParameters Params;
	Params.Owner = Player;
	AVornicHubMenuGUIActor* Hub = Play->GetWorld()->SpawnActor<AVornicHubMenuGUIActor>(AVornicHubMenuGUIActor::StaticClass(), FVector::ZeroVector,
		FRotator::ZeroRotator, Params);
	ASSERT_NE(Hub, nullptr);
	ASSERT_NE(Hub->SceneUIRoot, nullptr);
	UVornicSceneUIController* Shell = Hud->SceneUIController;
	ASSERT_NE(Shell, nullptr);
	ASSERT_EQ(Shell->VRMenuActor.Get(), Hub);

	// One model in the catalogs, at an address nothing answers (the placement only starts loading it).
	UVornicCatalogItem* Root = Play->GameState->GetVornicData()->GetCatalogsRootNode();
	ASSERT_NE(Root, nullptr);
	UVornicCatalogItem* Chair = NewObject<UVornicCatalogItem>(Root);
	Chair->Name = TEXT("Chair");
	Chair->Url = TEXT("http://127.0.0.1:9/chair.glb");
	Chair->bIsItem = true;
	Chair->Parent = Root;
	Root->Children.Add(Chair);
	Hub->ShowMenu(true);
	Hub->SceneUIRoot->ShowPanel(EVornicSceneUITool::Catalog, false);
	RunFor(0.5);
	UVornicSceneUICatalogPanel* Catalog = Cast<UVornicSceneUICatalogPanel>(Hub->SceneUIRoot->CatalogPanel);
	ASSERT_NE(Catalog, nullptr);
	ASSERT_EQ(Catalog->Items.Num(), 1);
	ASSERT_TRUE(Catalog->CardPlaceholders.IsValidIndex(0));

	// The right beam on the card's middle, as the menu's page was last painted.
	UWidgetComponent* Panel = Hub->MenuWidgetComponent;
	Panel->DrawWidgetToRenderTarget(0.f);
	// The card's picture, or its placeholder while no thumbnail has arrived.
	UWidget* Card = nullptr;
	for (UWidget* Part : {static_cast<UWidget*>(Catalog->CardImages[0].Get()), Catalog->CardPlaceholders[0].Get()})
	{
		if (Part && Part->GetCachedGeometry().GetLocalSize().X > 0.0)
		{
			Card = Part;
			break;
		}
	}
	ASSERT_NE(Card, nullptr) << "the card is laid out";
	const FVector2D Pixel = Card->GetCachedGeometry().GetAbsolutePositionAtCoordinates(FVector2D(0.5, 0.5));
	FVector Eyes;
	FRotator View;
	Character->GetView(Eyes, View);
	const FHitResult Hit = VornicPlayTests::PanelPointerHit(Panel, Pixel, Eyes);
	ASSERT_TRUE(Hub->OnGUIHit(Hit, Right)) << Pixel.X << "," << Pixel.Y << " draw " << Panel->GetCurrentDrawSize().X << "x" << Panel->GetCurrentDrawSize().Y << " shown " << Hub->SceneUIRoot->IsPanelShown(EVornicSceneUITool::Catalog) << " vis " << Hub->SceneUIRoot->IsUIVisible()  << " size " << Card->GetCachedGeometry().GetLocalSize().X;
	ASSERT_FALSE(Hub->IsDragCandidate(Right)) << "the card is a button";
	FCharacterMoveTransformInfo Move;
	ASSERT_TRUE(Character->GetMoveTransformInfo(Move, -1));
	// The hand's widget pointer moves onto the card, as it does when it ticks.
	UWidgetInteractionComponent* Pointer = Character->GetWidgetInteraction(Right);
	ASSERT_NE(Pointer, nullptr);
	Pointer->SimulatePointerMovement();
	int32 Clicks = 0;
	Catalog->OnCatalogItemClicked.AddLambda([&Clicks](int32) { ++Clicks; });
	Hub->OnPress(Right);
	Hub->OnRelease(Right);
	ASSERT_EQ(Clicks, 1) << "the card heard the click";

	AVornicPlacementActor* Placed = nullptr;
	for (TActorIterator<AVornicPlacementActor> It(Play->GetWorld()); It; ++It)
	{
		Placed = *It;
	}
	ASSERT_NE(Placed, nullptr) << "the card's click placed the item";
	EXPECT_EQ(Placed->SourcePath, Chair->Url);
	EXPECT_NEAR(FVector::Dist(Placed->GetActorLocation(), Hit.Location), 0.0, 1e-3) << "where the beam meets the menu";
	EXPECT_NEAR(Placed->RequestedDistance, FVector::Dist(Move.MovePosition, Hit.Location), 1e-2) << "held at the beam's length";
	EXPECT_FALSE(Hub->SceneUIRoot->IsUIVisible()) << "the shell hides";
}
