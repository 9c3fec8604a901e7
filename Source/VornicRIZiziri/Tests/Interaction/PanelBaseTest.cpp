// The panel base: how each draw mode sets up a widget component (channel, blend, material, overlay),
// the brightness compensation of true-colour pages, and which hits on a panel's widget count (a hit
// on a widget, not on the bare window behind the widgets).
#include "InteractionTestWorld.h"

#include "CollisionQueryParams.h"
#include "Components/WidgetComponent.h"
#include "Framework/Application/SlateApplication.h"
#include "GUI/SceneUI/VornicSceneBuildMenu.h"
#include "GUI/VornicHUD.h"
#include "GUI/VornicMoveablesGUIActor.h"
#include "Interaction/VornicSceneBuildingMode.h"
#include "Layout/WidgetPath.h"
#include "Settings/VornicRenderInfo.h"
#include "VornicTrueColorUI.h"
#include "VornicTrueColorViewExtension.h"
#include "Widgets/SWindow.h"

#include <gtest/gtest.h>

namespace
{
	class PanelBaseTest : public VornicInteractionTests::FDesktopInteractionTest
	{
	protected:
		void SetUp() override
		{
			FSlateApplication::Create();
			FDesktopInteractionTest::SetUp();
		}
		void TearDown() override
		{
			FVornicSceneExposure::Publish(1.0f);
			FDesktopInteractionTest::TearDown();
			FSlateApplication::Shutdown();
		}

		// A panel of the local player (or of nobody) with one widget component.
		AVornicGUIActor* SpawnPanel(bool bOwned, UWidgetComponent*& OutComponent)
		{
			FActorSpawnParameters Params;
			Params.Owner = bOwned ? Player : nullptr;
			AVornicGUIActor* Panel = Play->GetWorld()->SpawnActor<AVornicGUIActor>(AVornicGUIActor::StaticClass(), FTransform::Identity, Params);
			OutComponent = NewObject<UWidgetComponent>(Panel);
			Panel->SetRootComponent(OutComponent);
			OutComponent->RegisterComponent();
			return Panel;
		}
	};
}

TEST_F(PanelBaseTest, EachDrawModeSetsTheChannelBlendAndMaterialOfTheComponent)
{
	const AVornicHUD* HUD = Cast<AVornicHUD>(Player->GetHUD());
	ASSERT_NE(HUD, nullptr);
	ASSERT_NE(HUD->WidgetMaskedMaterial, nullptr);
	ASSERT_NE(HUD->WidgetMaskedSRGBMaterial, nullptr);
	ASSERT_NE(HUD->WidgetOpacitySRGBMaterial, nullptr);
	struct FCase
	{
		EVornicWidgetDrawMode Mode;
		bool bOnTop;
		EWidgetBlendMode Blend;
		UMaterialInterface* Material;
	};
	const FCase Cases[] = {
		{EVornicWidgetDrawMode::None, false, EWidgetBlendMode::Masked, nullptr},
		{EVornicWidgetDrawMode::DrawOnTop, true, EWidgetBlendMode::Transparent, HUD->WidgetDrawOnTopMaterial},
		{EVornicWidgetDrawMode::Masked, false, EWidgetBlendMode::Masked, HUD->WidgetMaskedMaterial},
		{EVornicWidgetDrawMode::MaskedSRGB, false, EWidgetBlendMode::Masked, HUD->WidgetMaskedSRGBMaterial},
		{EVornicWidgetDrawMode::OpacitySRGB, true, EWidgetBlendMode::Transparent, HUD->WidgetOpacitySRGBMaterial},
		{EVornicWidgetDrawMode::TrueColor, false, EWidgetBlendMode::Masked, nullptr},
	};
	for (const FCase& Case : Cases)
	{
		const int32 Mode = int32(Case.Mode);
		UWidgetComponent* Component = nullptr;
		AVornicGUIActor* Panel = SpawnPanel(true, Component);
		ASSERT_EQ(Panel->GetOwningController().Get(), Player);
		Panel->ConfigureGuiWidgetComp(Case.Mode, Component);
		EXPECT_EQ(Component->GetCollisionObjectType(), ECC_GameTraceChannel1) << Mode;
		EXPECT_FALSE(Component->CastShadow) << Mode;
		EXPECT_EQ(Component->GetCollisionResponseToChannel(ECC_GameTraceChannel1), Case.bOnTop ? ECR_Block : ECR_Ignore) << Mode;
		EXPECT_EQ(Component->GetCollisionResponseToChannel(ECC_WorldStatic), Case.bOnTop ? ECR_Ignore : ECR_Block) << Mode;
		EXPECT_EQ(Component->GetCollisionResponseToChannel(ECC_Visibility), ECR_Ignore) << Mode;
		EXPECT_EQ(Component->TranslucencySortPriority, Case.bOnTop ? 100 : 0) << Mode;
		EXPECT_EQ(Component->CustomDepthStencilValue, Case.bOnTop ? FVornicTrueColorUI::OverlayStencilValue : 0) << Mode;
		EXPECT_EQ(Component->GetBlendMode(), Case.Blend) << Mode;
		EXPECT_EQ(Component->GetMaterial(0), Case.Material) << Mode;
	}

	// A panel without a local owner only gets its collision and the on-top blend.
	UWidgetComponent* Component = nullptr;
	AVornicGUIActor* Stray = SpawnPanel(false, Component);
	Stray->ConfigureGuiWidgetComp(EVornicWidgetDrawMode::DrawOnTop, Component);
	EXPECT_EQ(Component->GetCollisionResponseToChannel(ECC_GameTraceChannel1), ECR_Block);
	EXPECT_EQ(Component->GetBlendMode(), EWidgetBlendMode::Transparent);
	EXPECT_EQ(Component->GetMaterial(0), nullptr);
	Stray->ConfigureGuiWidgetComp(EVornicWidgetDrawMode::TrueColor, Component);
	FVornicSceneExposure::Publish(2.0f);
	Play->Tick();
	EXPECT_EQ(Component->GetTintColorAndOpacity(), FLinearColor::White) << "no compensation without an owner";
}

TEST_F(PanelBaseTest, TrueColourPagesFollowTheInverseOfTheSceneExposure)
{
	UWidgetComponent* Page = nullptr;
	AVornicGUIActor* Panel = SpawnPanel(true, Page);
	FVornicSceneExposure::Publish(2.0f);
	// Twice: one entry, one timer; the first run applies the factor at once.
	const int32 RegisteredBefore = FVornicTrueColorViewExtension::GetRegistered().Num();
	Panel->ConfigureGuiWidgetComp(EVornicWidgetDrawMode::TrueColor, Page);
	Panel->ConfigureGuiWidgetComp(EVornicWidgetDrawMode::TrueColor, Page);
	// The page is redrawn after the tonemapper: registered once.
	EXPECT_EQ(FVornicTrueColorViewExtension::GetRegistered().Num(), RegisteredBefore + 1);
	EXPECT_TRUE(FVornicTrueColorViewExtension::GetRegistered().Contains(TWeakObjectPtr<UWidgetComponent>(Page)));
	Play->Tick();
	EXPECT_EQ(Page->GetTintColorAndOpacity(), FLinearColor(0.5f, 0.5f, 0.5f, 1.0f));

	struct FCase
	{
		float Exposure;
		float Tint;
	};
	const FCase Steps[] = {
		// Within 1 % of the factor applied last: unchanged.
		{1.0f / 0.504f, 0.5f},
		{1.0f / 0.51f, 0.51f},
		{1000.0f, 0.01f},
		// Clamped to 100.
		{0.00001f, 100.0f},
		{1.0e6f, 0.01f},
	};
	for (const FCase& Step : Steps)
	{
		FVornicSceneExposure::Publish(Step.Exposure);
		Panel->UpdateExposureCompensation();
		EXPECT_NEAR(Page->GetTintColorAndOpacity().R, Step.Tint, 1e-5) << Step.Exposure;
		EXPECT_FLOAT_EQ(Page->GetTintColorAndOpacity().A, 1.0f) << Step.Exposure;
	}

	// A page destroyed while registered is dropped on the next run; the others still follow.
	UWidgetComponent* Other = NewObject<UWidgetComponent>(Panel);
	Other->SetupAttachment(Page);
	Other->RegisterComponent();
	Panel->ConfigureGuiWidgetComp(EVornicWidgetDrawMode::TrueColor, Other);
	Other->DestroyComponent();
	FVornicSceneExposure::Publish(4.0f);
	Play->TickFor(2 * AVornicGUIActor::ExposureUpdateSeconds);
	EXPECT_NEAR(Page->GetTintColorAndOpacity().G, 0.25f, 1e-6);
	EXPECT_NEAR(Panel->GetLastExposureCompensation(), 0.25f, 1e-6);
}

TEST_F(PanelBaseTest, APanelTakesOnlyHitsOnItsWidgetsNotOnTheBareWindow)
{
	// The scene-building panel, shown for a selected node.
	AVornicTransformNode* Chair = GrabbableNode(Eye + FVector(300, 0, 0));
	Handler->SetSceneBuildingActive(true);
	UVornicSceneBuildingMode* Mode = Handler->GetActiveModeAs<UVornicSceneBuildingMode>();
	ASSERT_NE(Mode, nullptr);
	Play->Tick();
	Handler->BeginInteraction(0, 0, TriggerChannel::Channel_Null);
	Handler->EndInteraction(0);
	ASSERT_EQ(Handler->GetSceneBuildingTarget(), Chair);
	AVornicMoveablesGUIActor* Panel = Mode->MoveablesGUI.Get();
	ASSERT_NE(Panel, nullptr);
	ASSERT_NE(Panel->MenuWidget, nullptr);
	UWidgetComponent* Component = Panel->MenuWidgetComponent;
	EXPECT_EQ(Component->GetCollisionResponseToChannel(ECC_GameTraceChannel1), ECR_Block) << "drawn over the scene";
	Panel->ShowMenu(true, false);
	Play->Tick();

	const auto HitAt = [&](const FVector2D& Pixel) {
		FHitResult Hit(Panel, Component, Component->GetWorldLocationOfLocalPoint(Pixel), Panel->GetActorForwardVector());
		Hit.bBlockingHit = true;
		return Hit;
	};
	// On a disc: its button is on the path.
	const FVector2D Disc = Panel->MenuWidget->GetDisc(ESceneBuildDisc::Copy)->GetCachedGeometry().GetAbsolutePositionAtCoordinates(FVector2D(0.5, 0.5));
	FWidgetPath Path;
	AVornicGUIActor::TraceWidgetPath(HitAt(Disc), Component, Path);
	ASSERT_TRUE(Path.IsValid());
	EXPECT_TRUE(Panel->IsValidHitOnWidget(Path));
	EXPECT_TRUE(AVornicGUIActor::IsInteractiveWidgetPath(Path));
	// Off every widget of the bar (outside its draw size): no path, the pointer is let go.
	const FVector2D Outside = Component->GetCurrentDrawSize() + FVector2D(50, 50);
	AVornicGUIActor::TraceWidgetPath(HitAt(Outside), Component, Path);
	EXPECT_FALSE(Panel->IsValidHitOnWidget(Path));
	EXPECT_FALSE(Panel->OnGUIHit(HitAt(Outside), 0));

	// A path that ends on its window is the bare background.
	const TSharedPtr<SWindow> Window = Component->GetSlateWindow();
	ASSERT_TRUE(Window.IsValid());
	const FWidgetPath OnWindow(StaticCastSharedPtr<SWidget>(Window));
	ASSERT_TRUE(OnWindow.IsValid());
	EXPECT_FALSE(Panel->IsValidHitOnWidget(OnWindow));
	EXPECT_FALSE(AVornicGUIActor::IsInteractiveWidgetPath(OnWindow));
	EXPECT_FALSE(Panel->IsValidHitOnWidget(FWidgetPath()));
}

TEST_F(PanelBaseTest, AClaimedTracePassesThroughPanelsThatLetThePointGoAtMostEightTimes)
{
	UWorld* World = Play->GetWorld();
	const FVector Start = Eye + FVector(0, 2000, 0);
	// Panels that pass their hit point, one behind the other along +X, then (optionally) a wall.
	const auto StackPanels = [&](int32 Count, double FirstX) {
		TArray<ACountingPanel*> Panels;
		for (int32 I = 0; I < Count; ++I)
		{
			ACountingPanel* Panel = World->SpawnActor<ACountingPanel>();
			AddBox(Panel, Start + FVector(FirstX + 50.0 * I, 0, 0), FVector(5, 50, 50));
			Panel->bClaims = false;
			Panels.Add(Panel);
		}
		return Panels;
	};
	AActor* Wall = World->SpawnActor<AActor>();
	AddBox(Wall, Start + FVector(1500, 0, 0), FVector(5, 50, 50));
	const FVector End = Start + FVector(3000, 0, 0);
	FHitResult Hit;

	TArray<ACountingPanel*> Five = StackPanels(5, 100.0);
	ASSERT_TRUE(AVornicGUIActor::LineTraceClaimed(World, Hit, Start, End, ECC_Visibility, FCollisionQueryParams()));
	EXPECT_EQ(Hit.GetActor(), Wall) << "five panels that pass the point reach the wall behind";
	// A panel that claims the point stops the trace on it.
	Five[2]->bClaims = true;
	ASSERT_TRUE(AVornicGUIActor::LineTraceClaimed(World, Hit, Start, End, ECC_Visibility, FCollisionQueryParams()));
	EXPECT_EQ(Hit.GetActor(), Five[2]);
	Five[2]->bClaims = false;

	// Three more: the eighth trace still lands on a panel, whose hit is kept.
	TArray<ACountingPanel*> Three = StackPanels(3, 100.0 + 50.0 * 5);
	ASSERT_TRUE(AVornicGUIActor::LineTraceClaimed(World, Hit, Start, End, ECC_Visibility, FCollisionQueryParams()));
	EXPECT_EQ(Hit.GetActor(), Three.Last()) << "the eighth panel's hit is returned";

	// Only passing panels and nothing behind: no hit.
	Wall->Destroy();
	for (ACountingPanel* Panel : Three)
	{
		Panel->Destroy();
	}
	Five[4]->Destroy();
	EXPECT_FALSE(AVornicGUIActor::LineTraceClaimed(World, Hit, Start, End, ECC_Visibility, FCollisionQueryParams()));
}

TEST_F(PanelBaseTest, TheBaseTakesNoHoverAndAPanelEndingPlayActiveLeavesTheCount)
{
	UVornicViewerSceneManager* Manager = Play->GameState->GetSceneManager();
	ASSERT_NE(Manager, nullptr);
	const int32 Before = Manager->GetActiveGUIActorCount();
	UWidgetComponent* Component = nullptr;
	AVornicGUIActor* Panel = SpawnPanel(true, Component);
	FHitResult Hit(Panel, Component, Panel->GetActorLocation(), FVector(1, 0, 0));
	EXPECT_FALSE(Panel->OnGUIHit(Hit, 0)) << "a panel says itself that it takes the pointer";
	EXPECT_TRUE(Panel->ClaimsHit(Hit));

	Panel->ActivateGUI();
	Panel->ActivateGUI();
	EXPECT_EQ(Manager->GetActiveGUIActorCount(), Before + 1) << "counted once";
	UPanelEndPlayWatch* Watch = NewObject<UPanelEndPlayWatch>(Panel);
	Watch->Manager = Manager;
	Watch->RegisterComponent();
	Panel->Destroy();
	EXPECT_EQ(Watch->ActivePanelsSeen, Before + 1) << "the panel's components end their play while it is still counted";
	EXPECT_EQ(Manager->GetActiveGUIActorCount(), Before) << "ending play active takes the count back";
}
