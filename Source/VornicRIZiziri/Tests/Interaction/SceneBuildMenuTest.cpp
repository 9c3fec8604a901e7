// The scene-building button bar: where its discs stand for each bar and unfold amount, the glyphs
// it shows, a disc clicked through the user's widget pointer reaching the mode, and catalog
// placeholders that offer only their answers.
#include "InteractionTestWorld.h"

#include "Components/WidgetComponent.h"
#include "Components/WidgetInteractionComponent.h"
#include "GUI/SceneUI/VornicSceneBuildMenu.h"
#include "GUI/VornicMoveablesGUIActor.h"
#include "InputCoreTypes.h"
#include "Framework/Application/SlateApplication.h"
#include "Interaction/VornicSceneBuildingMode.h"
#include "Tools/VornicMoveTransformActor.h"

#include <gtest/gtest.h>

namespace
{
	class SceneBuildMenuTest : public VornicInteractionTests::FDesktopInteractionTest
	{
	protected:
		UVornicSceneBuildMenu* NewMenu()
		{
			UVornicSceneBuildMenu* Menu = CreateWidget<UVornicSceneBuildMenu>(Player);
			EXPECT_NE(Menu, nullptr);
			if (Menu)
			{
				EXPECT_TRUE(Menu->EnsureLayoutBuilt());
				EXPECT_EQ(Menu->Discs.Num(), 9);
			}
			return Menu;
		}

		// Selects the node in scene building with a click at it.
		UVornicSceneBuildingMode* Select(AVornicTransformNode* Node)
		{
			Handler->SetSceneBuildingActive(true);
			UVornicSceneBuildingMode* Mode = Handler->GetActiveModeAs<UVornicSceneBuildingMode>();
			EXPECT_NE(Mode, nullptr);
			Play->Tick();
			Handler->BeginInteraction(0, 0, TriggerChannel::Channel_Null);
			Handler->EndInteraction(0);
			EXPECT_EQ(Handler->GetSceneBuildingTarget(), Node);
			return Mode;
		}
	};

	// With the Slate application that widget pointers click through.
	class SceneBuildMenuClickTest : public SceneBuildMenuTest
	{
	protected:
		void SetUp() override
		{
			FSlateApplication::Create();
			SceneBuildMenuTest::SetUp();
		}
		void TearDown() override
		{
			SceneBuildMenuTest::TearDown();
			FSlateApplication::Shutdown();
		}
	};

	FString Face(const UVornicSceneBuildMenu* Menu, ESceneBuildDisc Disc)
	{
		return Menu->GetDisc(Disc)->GlyphName.ToString();
	}
}

TEST_F(SceneBuildMenuTest, DiscsStandOnTheBarAndTheRowUnfoldsAboveTheMenuDisc)
{
	UVornicSceneBuildMenu* Menu = NewMenu();
	ASSERT_NE(Menu, nullptr);
	EXPECT_NEAR(UVornicSceneBuildMenu::Pivot().Y, 0.768041, 1e-6);
	const auto Collapsed = [&](ESceneBuildDisc Disc) { return Menu->GetDisc(Disc)->GetVisibility() == ESlateVisibility::Collapsed; };
	const auto X = [&](ESceneBuildDisc Disc) { return Menu->GetDisc(Disc)->RenderTransform.Translation.X; };

	struct FBarCase
	{
		bool bMenu, bCancel, bConfirm;
		float Open;
		// Expected X of cancel, menu and confirm (NaN: collapsed), and whether the row shows.
		double Cancel, MenuX, Confirm;
		bool bRow;
	};
	const double Off = std::numeric_limits<double>::quiet_NaN();
	const FBarCase Cases[] = {
		{true, false, false, 0.0f, Off, 0.0, Off, false},
		{true, true, true, 0.0f, -166.4, 0.0, 166.4, false},
		{false, true, true, 1.0f, -83.2, Off, 83.2, false},
		{true, false, true, 0.005f, Off, -83.2, 83.2, false},
		{true, true, false, 1.0f, -83.2, 83.2, Off, true},
	};
	for (const FBarCase& C : Cases)
	{
		Menu->SetBar(C.bMenu, C.bCancel, C.bConfirm);
		Menu->SetOpenAmount(C.Open);
		const double Expected[] = {C.Cancel, C.MenuX, C.Confirm};
		const ESceneBuildDisc Bar[] = {ESceneBuildDisc::Cancel, ESceneBuildDisc::Menu, ESceneBuildDisc::Confirm};
		for (int32 Index = 0; Index < 3; ++Index)
		{
			if (FMath::IsNaN(Expected[Index]))
			{
				EXPECT_TRUE(Collapsed(Bar[Index])) << Index;
			}
			else
			{
				EXPECT_FALSE(Collapsed(Bar[Index])) << Index;
				EXPECT_NEAR(X(Bar[Index]), Expected[Index], 1e-3) << Index;
			}
		}
		EXPECT_EQ(!Collapsed(ESceneBuildDisc::Visibility), C.bRow) << C.Open;
	}
	// The last case's row is centred on the menu disc at 83.2.
	EXPECT_NEAR(X(ESceneBuildDisc::Visibility), 83.2 - 2 * 166.4, 1e-3);

	// Fully open with the menu disc alone: five discs one step up, full size and opaque.
	Menu->SetBar(true, false, false);
	Menu->SetOpenAmount(1.5f);
	EXPECT_EQ(Menu->GetOpenAmount(), 1.0f);
	const ESceneBuildDisc Row[] = {ESceneBuildDisc::Visibility, ESceneBuildDisc::Delete, ESceneBuildDisc::Copy, ESceneBuildDisc::ResetScale,
		ESceneBuildDisc::Replace, ESceneBuildDisc::Anchor};
	const double Plain[] = {-332.8, -166.4, 0.0, 166.4, 332.8};
	for (int32 J = 0; J < 5; ++J)
	{
		const UVornicSceneBuildDiscButton* Disc = Menu->GetDisc(Row[J]);
		EXPECT_NEAR(Disc->RenderTransform.Translation.X, Plain[J], 1e-3) << J;
		EXPECT_NEAR(Disc->RenderTransform.Translation.Y, -166.4, 1e-3) << J;
		EXPECT_FLOAT_EQ(Disc->RenderTransform.Scale.X, 1.0f);
		EXPECT_FLOAT_EQ(Disc->GetRenderOpacity(), 1.0f);
	}
	EXPECT_TRUE(Collapsed(ESceneBuildDisc::Anchor));
	Menu->SetAnchorShown(true);
	const double WithAnchor[] = {-416.0, -249.6, -83.2, 83.2, 249.6, 416.0};
	for (int32 J = 0; J < 6; ++J)
	{
		EXPECT_NEAR(X(Row[J]), WithAnchor[J], 1e-3) << J;
	}
	// Half open: half the spread, a smaller and fainter row.
	Menu->SetOpenAmount(0.5f);
	EXPECT_NEAR(Menu->GetDisc(ESceneBuildDisc::Visibility)->RenderTransform.Translation.Y, -83.2, 1e-3);
	EXPECT_FLOAT_EQ(Menu->GetDisc(ESceneBuildDisc::Visibility)->RenderTransform.Scale.X, 0.6f);
	EXPECT_FLOAT_EQ(Menu->GetDisc(ESceneBuildDisc::Visibility)->GetRenderOpacity(), 0.5f);

	// Glyphs.
	EXPECT_EQ(Face(Menu, ESceneBuildDisc::Menu), TEXT("align-justify"));
	Menu->SetMenuOpenFace(true);
	Menu->SetVisibilityFace(false);
	Menu->SetAnchorFace(true);
	EXPECT_EQ(Face(Menu, ESceneBuildDisc::Menu), TEXT("chevron-down"));
	EXPECT_EQ(Face(Menu, ESceneBuildDisc::Visibility), TEXT("eye"));
	EXPECT_EQ(Face(Menu, ESceneBuildDisc::Anchor), TEXT("map-pin-minus"));
	EXPECT_EQ(Face(Menu, ESceneBuildDisc::Replace), TEXT("replace"));
}

TEST_F(SceneBuildMenuClickTest, ADiscClickedThroughAWidgetPointerReachesTheMode)
{
	TWeakObjectPtr<AVornicTransformNode> Chair = GrabbableNode(Eye + FVector(300, 0, 0));
	UVornicSceneBuildingMode* Mode = Select(Chair.Get());
	ASSERT_NE(Mode, nullptr);
	TWeakObjectPtr<AVornicMoveablesGUIActor> Panel = Mode->MoveablesGUI;
	ASSERT_TRUE(Panel.IsValid());
	UVornicSceneBuildMenu* Menu = Panel->MenuWidget;
	ASSERT_NE(Menu, nullptr) << "the panel carries the bar for its owner";
	EXPECT_EQ(Panel->MenuWidgetComponent->GetUserWidgetObject(), Menu);
	EXPECT_NEAR(Panel->MenuWidgetComponent->GetDrawSize().X, UVornicSceneBuildMenu::DrawSize().X, 1.0);
	EXPECT_NEAR(Panel->MenuWidgetComponent->GetDrawSize().Y, UVornicSceneBuildMenu::DrawSize().Y, 1.0);

	// Unfolding shows on the bar: the menu face and the eased amount.
	Panel->ShowMenu(true, false);
	Play->Tick();
	EXPECT_EQ(Face(Menu, ESceneBuildDisc::Menu), TEXT("chevron-down"));
	EXPECT_FLOAT_EQ(Menu->GetOpenAmount(), 1.0f);
	EXPECT_EQ(Face(Menu, ESceneBuildDisc::Visibility), TEXT("eye-off")) << "the target is visible";

	// A widget pointer on the copy disc: its press and release copy the target.
	AActor* Laser = Play->GetWorld()->SpawnActor<AActor>();
	UWidgetInteractionComponent* Pointer = NewObject<UWidgetInteractionComponent>(Laser);
	Laser->SetRootComponent(Pointer);
	Pointer->InteractionSource = EWidgetInteractionSource::Custom;
	Pointer->RegisterComponent();
	Pointer->Activate();
	const auto ClickDisc = [&](ESceneBuildDisc Disc) {
		Play->Tick();
		const FVector2D Pixel = Menu->GetDisc(Disc)->GetCachedGeometry().GetAbsolutePositionAtCoordinates(FVector2D(0.5, 0.5));
		const FVector At = Panel->MenuWidgetComponent->GetWorldLocationOfLocalPoint(Pixel);
		FHitResult Hit(Panel.Get(), Panel->MenuWidgetComponent, At, Panel->GetActorForwardVector());
		Hit.bBlockingHit = true;
		Pointer->SetCustomHitResult(Hit);
		Pointer->SimulatePointerMovement();
		EXPECT_TRUE(Pointer->PressPointerKey(EKeys::LeftMouseButton)) << int32(Disc);
		EXPECT_TRUE(Pointer->ReleasePointerKey(EKeys::LeftMouseButton)) << int32(Disc);
	};
	const int32 CopiesBefore = Chair->GetCopiesOfThisNode().Num();
	ClickDisc(ESceneBuildDisc::Copy);
	Play->Tick();
	EXPECT_EQ(Chair->GetCopiesOfThisNode().Num(), CopiesBefore + 1);
	EXPECT_FALSE(Panel->IsMenuOpen()) << "a copy folds the menu";

	// The visibility disc hides the target, and the bar shows it hidden.
	Mode->SetSceneBuildingTarget(Chair.Get(), FVornicSetTargetInfo());
	Panel->ShowMenu(true, false);
	ClickDisc(ESceneBuildDisc::Visibility);
	EXPECT_FALSE(Chair->IsVisible(true));
	Play->Tick();
	EXPECT_EQ(Face(Menu, ESceneBuildDisc::Visibility), TEXT("eye"));
	// A hit off the bar is refused and leaves the pointer.
	FHitResult Elsewhere;
	EXPECT_FALSE(Panel->OnGUIHit(Elsewhere, 0));
}

TEST_F(SceneBuildMenuTest, ACatalogPlaceholderFoldsTheMenuToItsAnswers)
{
	TWeakObjectPtr<AVornicTransformNode> Item = GrabbableNode(Eye + FVector(300, 0, 0));
	Item->bShowsSceneBuildMenu = false;
	UVornicSceneBuildingMode* Mode = Select(Item.Get());
	ASSERT_NE(Mode, nullptr);
	TWeakObjectPtr<AVornicMoveablesGUIActor> Panel = Mode->MoveablesGUI;
	ASSERT_TRUE(Panel.IsValid());
	EXPECT_FALSE(Panel->IsMenuButtonShown());
	EXPECT_FALSE(Panel->MenuWidgetComponent->IsVisible()) << "no disc to offer";
	Panel->ToggleMenu();
	EXPECT_FALSE(Panel->IsMenuOpen());

	// A confirm request shows only the confirm disc.
	FVornicSetTargetInfo Confirm;
	Confirm.bConfirmRequest = true;
	Mode->SetSceneBuildingTarget(Item.Get(), Confirm);
	EXPECT_TRUE(Panel->IsConfirmEnabled());
	EXPECT_TRUE(Panel->MenuWidgetComponent->IsVisible());
	ASSERT_NE(Panel->MenuWidget, nullptr);
	EXPECT_EQ(Panel->MenuWidget->GetDisc(ESceneBuildDisc::Menu)->GetVisibility(), ESlateVisibility::Collapsed);
	EXPECT_NE(Panel->MenuWidget->GetDisc(ESceneBuildDisc::Confirm)->GetVisibility(), ESlateVisibility::Collapsed);

	// An ordinary node offers the menu again.
	TWeakObjectPtr<AVornicTransformNode> Chair = GrabbableNode(Eye + FVector(300, 200, 0));
	Mode->SetSceneBuildingTarget(Chair.Get(), FVornicSetTargetInfo());
	EXPECT_TRUE(Panel->IsMenuButtonShown());
}
