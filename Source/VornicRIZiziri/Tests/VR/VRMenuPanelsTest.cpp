// The headset's menu panels. The popup panel: where it parks and when it follows the view, the
// blackout (sphere, the scene's render state, hands drawn through it) and which laser hits it takes.
// The hub menu: where it opens with and without the shell, the delayed hide, the disabled menu and
// the drag by one hand.
#include "VRSessionFixture.h"
#include "../Play/PanelPointerHit.h"

#include "Blueprint/UserWidget.h"
#include "Blueprint/WidgetTree.h"
#include "Components/Button.h"
#include "Components/StaticMeshComponent.h"
#include "Components/WidgetComponent.h"
#include "Components/WidgetInteractionComponent.h"
#include "Engine/StaticMesh.h"
#include "Framework/Application/SlateApplication.h"
#include "Layout/WidgetPath.h"
#include "GUI/SceneUI/VornicSceneUIScrim.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalWidget.h"
#include "GUI/SceneUI/VornicSceneUIVRRoot.h"
#include "GUI/Vornic360GUIActor.h"
#include "GUI/VornicFreeInteractionGUIActor.h"
#include "GUI/VornicHUD.h"
#include "GUI/VornicHubMenuGUIActor.h"
#include "GUI/VornicMoveGUIComponent.h"
#include "Managers/VornicFeatureManager.h"
#include "GUI/VornicVRPopupGUIActor.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "Materials/MaterialInterface.h"
#include "System/VornicViewerGameState.h"

using namespace VornicVRTests;

namespace
{
	class VRMenuPanelsTest : public FVRSessionTest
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
			FActorSpawnParameters Params;
			Params.Owner = Player;
			Popup = Play->GetWorld()->SpawnActor<AVornicVRPopupGUIActor>(AVornicVRPopupGUIActor::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator, Params);
			ASSERT_NE(Popup, nullptr);
			Character->GetView(View, ViewRotation);
		}
		void TearDown() override
		{
			// The render state is the process's: leave it shown for the next test.
			if (Play && Play->GameState)
			{
				Play->GameState->SetRenderStateVisibility(true);
			}
			FVRSessionTest::TearDown();
			if (bOwnSlate)
			{
				FSlateApplication::Shutdown();
			}
		}

		UUserWidget* NewPage() { return CreateWidget<UVornicSceneUIScrim>(Player); }

		// A hub menu of the player's, with the headset shell in the VR modes only.
		AVornicHubMenuGUIActor* SpawnHub(ENavigationMode HudMode)
		{
			AVornicHUD* Hud = Cast<AVornicHUD>(Player->GetHUD());
			EXPECT_NE(Hud, nullptr);
			if (Hud)
			{
				Hud->ShowWidget(HudMode);
			}
			FActorSpawnParameters Params;
			Params.Owner = Player;
			return Play->GetWorld()->SpawnActor<AVornicHubMenuGUIActor>(AVornicHubMenuGUIActor::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator, Params);
		}

		// Horizontal view direction, turned by Degrees of yaw.
		FVector Ahead(double Degrees = 0.0) const { return FRotator(0.0, ViewRotation.Yaw + Degrees, 0.0).Vector(); }

		AVornicVRCharacter* Character = nullptr;
		AVornicVRPopupGUIActor* Popup = nullptr;
		FVector View;
		FRotator ViewRotation;
		bool bOwnSlate = false;
	};
}

// The panorama back menu and the free-interaction scenes panel face the view the same lazy way.
template <typename TPanel>
static void ExpectLazyFacing(UWorld* World, UWidgetComponent* TPanel::*Shown)
{
	TPanel* Panel = World->SpawnActor<TPanel>(TPanel::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
	ASSERT_NE(Panel, nullptr);
	UWidgetComponent* Widget = Panel->*Shown;
	const auto Yaw = [](double Degrees) { return FRotator(0.0, Degrees, 0.0).Quaternion(); };
	const auto PanelYaw = [Panel] { return Panel->GUITransformParent->GetComponentRotation().Yaw; };
	constexpr float Dt = 0.02f;

	// Shown, it snaps to the view at once, then sits still for head turns up to 78.5 degrees.
	Widget->SetVisibility(true);
	Panel->UpdateWithView(Yaw(30.0), Dt);
	EXPECT_NEAR(PanelYaw(), 30.0, 1e-3);
	Panel->UpdateWithView(Yaw(30.0 + 78.0), Dt);
	EXPECT_NEAR(PanelYaw(), 30.0, 1e-2);
	// Past it, it eases five times the frame time of the way per frame, and keeps going once back inside.
	Panel->UpdateWithView(Yaw(30.0 + 79.0), Dt);
	EXPECT_NEAR(PanelYaw(), 30.0 + 79.0 * 5.0 * Dt, 0.05);
	for (int32 Step = 0; Step < 200; ++Step)
	{
		Panel->UpdateWithView(Yaw(70.0), Dt);
	}
	EXPECT_NEAR(PanelYaw(), 109.0, 1e-2);
	// A long frame moves it at most the full way.
	Panel->UpdateWithView(Yaw(-120.0), 10.0f);
	EXPECT_NEAR(PanelYaw(), -120.0, 1e-2);

	// Hidden, it drifts after the view with no target, so it shows up in front.
	Widget->SetVisibility(false);
	Panel->UpdateWithView(Yaw(0.0), 1.0f);
	EXPECT_FALSE(Panel->bTurningToView);
	EXPECT_TRUE(Panel->TargetRotation.Equals(FQuat::Identity, 1e-6));
	EXPECT_NEAR(PanelYaw(), 0.0, 1e-2);
	Panel->Destroy();
}

TEST_F(VRMenuPanelsTest, TheBackMenuAndTheScenesPanelTurnOnlyPastSeventyEightAndAHalfDegrees)
{
	ExpectLazyFacing<AVornic360GUIActor>(Play->GetWorld(), &AVornic360GUIActor::MainWidget);
	ExpectLazyFacing<AVornicFreeInteractionGUIActor>(Play->GetWorld(), &AVornicFreeInteractionGUIActor::ScenesWidget);
}

TEST_F(VRMenuPanelsTest, SnapsInFrontWhenShownAndFollowsOnlyPastTwentyTwoDegrees)
{
	UWidgetComponent* Panel = Popup->PopupWidgetComponent;
	EXPECT_EQ(Panel->TranslucencySortPriority, 100);
	EXPECT_EQ(Popup->ScrimWidgetComponent->TranslucencySortPriority, 99);
	ASSERT_NE(Popup->ScrimWidget, nullptr);
	// The blackout sphere is 25 units in radius whatever the mesh's size.
	ASSERT_NE(Popup->BlackoutSphere->GetStaticMesh(), nullptr);
	EXPECT_NEAR(Popup->BlackoutSphere->GetRelativeScale3D().X * Popup->BlackoutSphere->GetStaticMesh()->GetBounds().SphereRadius, 25.0, 1e-3);

	UUserWidget* First = NewPage();
	Popup->ShowPopup(First, false);
	EXPECT_TRUE(Popup->bGUIActive);
	EXPECT_TRUE(Popup->IsActorTickEnabled());
	EXPECT_TRUE(Panel->GetComponentLocation().Equals(View + 150.0 * Ahead(), 1e-3));
	EXPECT_NEAR(FRotator::NormalizeAxis(Panel->GetComponentRotation().Yaw - (ViewRotation.Yaw + 180.0)), 0.0, 1e-3);
	EXPECT_TRUE(Popup->ScrimWidgetComponent->GetComponentLocation().Equals(Panel->GetComponentLocation() + 20.0 * Ahead(), 1e-3));
	EXPECT_FLOAT_EQ(Popup->GetScrimOpacity(), 0.6f);
	EXPECT_FALSE(Popup->IsBlackedOut());

	// Up to 22 degrees off the view the panel stays; past that it glides 4 x delta time of the way.
	Play->Tick(Frame);
	const double Alpha = 4.0 * Play->GetWorld()->GetDeltaSeconds();
	struct FOffCase
	{
		double Degrees;
		bool bMoves;
	};
	for (const FOffCase& Case : {FOffCase{10.0, false}, FOffCase{21.9, false}, FOffCase{23.0, true}, FOffCase{-60.0, true}})
	{
		const FVector Off = View + 150.0 * Ahead(Case.Degrees);
		Panel->SetWorldLocationAndRotation(Off, FRotator(0.0, ViewRotation.Yaw + 180.0 + Case.Degrees, 0.0));
		Popup->ParkInFrontOfView(false);
		const FVector Expected = Case.bMoves ? Off + (View + 150.0 * Ahead() - Off) * Alpha : Off;
		EXPECT_TRUE(Panel->GetComponentLocation().Equals(Expected, 1e-3)) << Case.Degrees;
		const double ExpectedYaw = ViewRotation.Yaw + 180.0 + (Case.bMoves ? (1.0 - Alpha) * Case.Degrees : Case.Degrees);
		EXPECT_NEAR(FRotator::NormalizeAxis(Panel->GetComponentRotation().Yaw - ExpectedYaw), 0.0, 1e-3) << Case.Degrees;
	}

	// A second popup replaces the first without snapping the panel back.
	const FVector Kept = View + 150.0 * Ahead(15.0);
	Panel->SetWorldLocation(Kept);
	UUserWidget* Second = NewPage();
	Popup->ShowPopup(Second, false);
	EXPECT_EQ(Popup->GetShownWidget(), Second);
	EXPECT_TRUE(Panel->GetComponentLocation().Equals(Kept, 1e-3));

	// Hidden: no widget, no ticking, inactive, panels without collision.
	Popup->HidePopup();
	EXPECT_EQ(Popup->GetShownWidget(), nullptr);
	EXPECT_EQ(Panel->GetWidget(), nullptr);
	EXPECT_FALSE(Popup->bGUIActive);
	EXPECT_FALSE(Popup->IsActorTickEnabled());
	EXPECT_FALSE(Panel->IsVisible());
	EXPECT_EQ(Popup->ScrimWidgetComponent->GetCollisionEnabled(), ECollisionEnabled::NoCollision);
	// Null widgets are ignored.
	Popup->ShowPopup(nullptr, true);
	EXPECT_FALSE(Popup->IsPopupShown());
}

TEST_F(VRMenuPanelsTest, BlackoutHidesTheSceneItOwnsAndDrawsTheHandsThrough)
{
	// A hand model under the left controller, a hidden part and a laser panel that keep their looks.
	ASSERT_NE(Character->LeftMotionControllerComp, nullptr);
	UMaterialInterface* HandLook = LoadObject<UMaterialInterface>(nullptr, TEXT("/Game/Material/Default"));
	ASSERT_NE(HandLook, nullptr);
	const auto AddHandPart = [&](bool bVisible) {
		UStaticMeshComponent* Part = NewObject<UStaticMeshComponent>(Character);
		Part->SetStaticMesh(LoadObject<UStaticMesh>(nullptr, TEXT("/Game/Props/Sphere")));
		Part->SetMaterial(0, HandLook);
		Part->SetTranslucentSortPriority(7);
		Part->SetupAttachment(Character->LeftMotionControllerComp);
		Part->RegisterComponent();
		Part->SetVisibility(bVisible);
		return Part;
	};
	UStaticMeshComponent* Hand = AddHandPart(true);
	UStaticMeshComponent* Hidden = AddHandPart(false);
	UWidgetComponent* Laser = NewObject<UWidgetComponent>(Character);
	Laser->SetupAttachment(Character->LeftMotionControllerComp);
	Laser->RegisterComponent();
	UMaterialInterface* LaserLook = Laser->GetMaterial(0);

	ASSERT_EQ(AVornicViewerGameState::GetRenderState(), EVornicSceneRenderState::Normal);
	Popup->ShowPopup(NewPage(), true);
	EXPECT_TRUE(Popup->IsBlackedOut());
	EXPECT_FLOAT_EQ(Popup->GetScrimOpacity(), 1.0f);
	EXPECT_EQ(AVornicViewerGameState::GetRenderState(), EVornicSceneRenderState::Ghost);
	EXPECT_TRUE(Popup->IsSceneHiddenForBlackout());
	ASSERT_NE(Popup->GetHandOverlayMaterial(), nullptr);
	EXPECT_EQ(Hand->GetMaterial(0), Popup->GetHandOverlayMaterial());
	EXPECT_EQ(Hand->TranslucencySortPriority, 101);
	EXPECT_EQ(Hidden->GetMaterial(0), HandLook);
	EXPECT_EQ(Laser->GetMaterial(0), LaserLook);
	const int32 Backups = Popup->NumHandMaterialBackups();
	EXPECT_GE(Backups, 1);
	// The sphere closes around the camera.
	Play->Tick(Frame);
	Character->GetView(View, ViewRotation);
	EXPECT_LT(FVector::Dist(Popup->BlackoutSphere->GetComponentLocation(), View), 1.0);

	// Applying the overlay again while it is on backs nothing up (the overlay would become the hand's).
	Popup->SetHandsVisibleThroughBlackout(true);
	EXPECT_EQ(Popup->NumHandMaterialBackups(), Backups);
	// A second modal popup keeps the blackout; a plain one lifts it.
	Popup->ShowPopup(NewPage(), true);
	EXPECT_EQ(Popup->NumHandMaterialBackups(), Backups);
	Popup->ShowPopup(NewPage(), false);
	EXPECT_FALSE(Popup->IsBlackedOut());
	EXPECT_EQ(AVornicViewerGameState::GetRenderState(), EVornicSceneRenderState::Normal);
	EXPECT_EQ(Hand->GetMaterial(0), HandLook);
	EXPECT_EQ(Hand->TranslucencySortPriority, 7);
	EXPECT_EQ(Popup->NumHandMaterialBackups(), 0);

	// Hands destroyed under the overlay are skipped when it comes off.
	Popup->ShowPopup(NewPage(), true);
	Hand->DestroyComponent();
	Popup->HidePopup();
	EXPECT_EQ(Popup->NumHandMaterialBackups(), 0);
	EXPECT_EQ(AVornicViewerGameState::GetRenderState(), EVornicSceneRenderState::Normal);

	// A scene hidden by someone else before the blackout stays hidden when the popup closes.
	Play->GameState->SetRenderStateVisibility(false);
	Popup->ShowPopup(NewPage(), true);
	EXPECT_FALSE(Popup->IsSceneHiddenForBlackout());
	Popup->HidePopup();
	EXPECT_EQ(AVornicViewerGameState::GetRenderState(), EVornicSceneRenderState::Ghost);

	// A panel that goes away during its blackout gives the scene back.
	Play->GameState->SetRenderStateVisibility(true);
	Popup->ShowPopup(NewPage(), true);
	ASSERT_EQ(AVornicViewerGameState::GetRenderState(), EVornicSceneRenderState::Ghost);
	Popup->Destroy();
	EXPECT_EQ(AVornicViewerGameState::GetRenderState(), EVornicSceneRenderState::Normal);
}

TEST_F(VRMenuPanelsTest, OnlyAShownPopupTakesLaserHitsAndTheScrimNeedsNoWidget)
{
	FHitResult OnScrim;
	OnScrim.Component = Popup->ScrimWidgetComponent;
	FHitResult OnSphere;
	OnSphere.Component = Popup->BlackoutSphere;
	EXPECT_FALSE(Popup->OnGUIHit(OnScrim, Right)) << "nothing is taken while hidden";

	Popup->ShowPopup(NewPage(), true);
	EXPECT_TRUE(Popup->OnGUIHit(OnScrim, Right)) << "the scrim swallows hits around the popup";
	EXPECT_FALSE(Popup->OnGUIHit(OnSphere, Left));
	Popup->EndGUIHit(Right);
	Popup->HidePopup();
	EXPECT_FALSE(Popup->OnGUIHit(OnScrim, Right));
}

TEST_F(VRMenuPanelsTest, TheLaserPressesAButtonOfThePopupButNotThroughTheScrim)
{
	UVornicNewPortalWidget* Page = CreateWidget<UVornicNewPortalWidget>(Player, UVornicNewPortalWidget::StaticClass());
	ASSERT_NE(Page, nullptr);
	Page->Initialize();
	UButton* Ok = Page->WidgetTree->ConstructWidget<UButton>(UButton::StaticClass());
	Page->WidgetTree->RootWidget = Ok;
	Popup->ShowPopup(Page, false);
	RunFor(0.2);
	UWidgetComponent* Panel = Popup->PopupWidgetComponent;
	const FHitResult OnOk = VornicPlayTests::PanelPointerHit(Panel, FVector2D(640.0, 360.0), View);
	UWidgetInteractionComponent* Pointer = Character->GetWidgetInteraction(Right);
	ASSERT_NE(Pointer, nullptr);
	ASSERT_TRUE(Popup->OnGUIHit(OnOk, Right));
	// The hand's pointer moves onto the hit, as its tick does.
	Pointer->SimulatePointerMovement();
	Popup->OnPress(Right);
	EXPECT_TRUE(Ok->IsPressed()) << "the press reaches the button under the laser";
	Popup->OnRelease(Right);
	EXPECT_FALSE(Ok->IsPressed());

	// The same hand moved onto the scrim: its press goes nowhere.
	ASSERT_TRUE(Popup->OnGUIHit(VornicPlayTests::PointerHitAt(Popup->ScrimWidgetComponent, Popup->ScrimWidgetComponent->GetComponentLocation(), View), Right));
	Pointer->SimulatePointerMovement();
	Popup->OnPress(Right);
	EXPECT_FALSE(Ok->IsPressed());
	Popup->OnRelease(Right);
	Popup->EndGUIHit(Right);
	Popup->HidePopup();
}

TEST_F(VRMenuPanelsTest, TheHubMenuOpensBelowTheViewWithTheShellOrOffToTheLeftWithout)
{
	AVornicHubMenuGUIActor* Hub = SpawnHub(ENavigationMode::eVR);
	ASSERT_NE(Hub, nullptr);
	ASSERT_NE(Hub->SceneUIRoot, nullptr);
	UWidgetComponent* Panel = Hub->MenuWidgetComponent;
	EXPECT_EQ(Panel->GetWidget(), Hub->SceneUIRoot);
	EXPECT_EQ(Panel->GetDrawSize(), FVector2D(400.0, 700.0));
	EXPECT_FALSE(Hub->MoveGUIComponent->IsMoving());
	EXPECT_TRUE(Hub->MoveGUIComponent->bConstrainToPlane);
	EXPECT_EQ(Hub->MoveGUIComponent->RotationOffset, FRotator(25.0, 180.0, 0.0));

	Hub->ShowMenu(true);
	EXPECT_TRUE(Hub->IsMenuShown());
	EXPECT_TRUE(Hub->bGUIActive);
	EXPECT_TRUE(Panel->IsVisible());
	EXPECT_TRUE(Panel->GetComponentLocation().Equals(View + 110.0 * Ahead() - FVector(0.0, 0.0, 35.0), 1e-3));
	EXPECT_NEAR(Panel->GetComponentRotation().Pitch, 0.3 * FMath::RadiansToDegrees(FMath::Atan2(35.0, 110.0)), 1e-3);
	EXPECT_NEAR(FRotator::NormalizeAxis(Panel->GetComponentRotation().Yaw - (ViewRotation.Yaw + 180.0)), 0.0, 1e-3);

	// Hidden and shown again within the shell's closing time: the panel never goes.
	Hub->ShowMenu(false);
	EXPECT_FALSE(Hub->IsMenuShown());
	EXPECT_TRUE(Hub->IsHideQueued());
	RunFor(0.2);
	EXPECT_TRUE(Panel->IsVisible());
	Hub->ShowMenu(true);
	EXPECT_FALSE(Hub->IsHideQueued());
	RunFor(0.5);
	EXPECT_TRUE(Panel->IsVisible());
	EXPECT_TRUE(Hub->bGUIActive);
	// The shell closing itself (its close button) takes the panel away after the animation.
	Hub->SceneUIRoot->SetUIVisible(false, true);
	EXPECT_FALSE(Hub->IsMenuShown());
	RunFor(0.2);
	EXPECT_TRUE(Panel->IsVisible());
	RunFor(0.2);
	EXPECT_FALSE(Panel->IsVisible());
	EXPECT_FALSE(Hub->bGUIActive);
	EXPECT_EQ(Panel->GetCollisionEnabled(), ECollisionEnabled::NoCollision);

	// Outside the VR modes there is no shell: the older menu opens 30 degrees to the left, 100
	// ahead and 45 below the view, tilted 25, and hides at once.
	AVornicHubMenuGUIActor* Older = SpawnHub(ENavigationMode::eNone);
	ASSERT_NE(Older, nullptr);
	EXPECT_EQ(Older->SceneUIRoot, nullptr);
	Older->ShowMenu(true);
	UWidgetComponent* OlderPanel = Older->MenuWidgetComponent;
	EXPECT_TRUE(OlderPanel->GetComponentLocation().Equals(View + 100.0 * Ahead(-30.0) - FVector(0.0, 0.0, 45.0), 1e-3));
	EXPECT_NEAR(OlderPanel->GetComponentRotation().Pitch, 25.0, 1e-3);
	EXPECT_NEAR(FRotator::NormalizeAxis(OlderPanel->GetComponentRotation().Yaw - (ViewRotation.Yaw - 30.0 + 180.0)), 0.0, 1e-3);
	Older->ShowMenu(false);
	EXPECT_FALSE(OlderPanel->IsVisible());
	EXPECT_FALSE(Older->bGUIActive);
}

TEST_F(VRMenuPanelsTest, ADisabledHubMenuDoesNotOpenAndAShownOneCloses)
{
	AVornicHubMenuGUIActor* Hub = SpawnHub(ENavigationMode::eNone);
	ASSERT_NE(Hub, nullptr);
	Hub->ShowMenu(true);
	ASSERT_TRUE(Hub->IsMenuShown());
	FVornicPermissionGUISettingData Permissions = Play->GameState->VornicFeatureManagerInstance->GetPermGUISettings();
	Permissions.bVRMenuEnabled = false;
	Play->GameState->VornicFeatureManagerInstance->SetPermGUISettings(Permissions);
	Hub->ShowMenu(true);
	EXPECT_FALSE(Hub->IsMenuShown());
	EXPECT_FALSE(Hub->MenuWidgetComponent->IsVisible());
	Hub->ToggleView();
	EXPECT_FALSE(Hub->IsMenuShown());
	EXPECT_FALSE(Hub->bGUIActive);
}

TEST_F(VRMenuPanelsTest, OnlyTheDraggingHandEndsTheHubMenusDrag)
{
	AVornicHubMenuGUIActor* Hub = SpawnHub(ENavigationMode::eVR);
	ASSERT_NE(Hub, nullptr);
	Hub->ShowMenu(true);
	FHitResult NoHit;
	Hub->MoveGUIComponent->BeginMove(Character, Right, NoHit);
	ASSERT_TRUE(Hub->IsMovingGUI());
	// While dragging every hit on the menu is taken, and the other hand's press and release do nothing.
	FHitResult Anywhere;
	EXPECT_TRUE(Hub->OnGUIHit(Anywhere, Left));
	Hub->OnPress(Left);
	Hub->OnRelease(Left);
	Hub->EndGUIHit(Left);
	EXPECT_TRUE(Hub->IsMovingGUI());
	EXPECT_EQ(Hub->MoveGUIComponent->MovingInteractor, Right);
	// The dragging hand leaving the panel ends the drag as its release does.
	Hub->EndGUIHit(Right);
	EXPECT_FALSE(Hub->IsMovingGUI());
	EXPECT_FALSE(Hub->SceneUIRoot->IsDragActive());
	Hub->MoveGUIComponent->BeginMove(Character, Right, NoHit);
	Hub->OnRelease(Right);
	EXPECT_FALSE(Hub->IsMovingGUI());
	EXPECT_EQ(Hub->GetReleasingInteractor(), -1);
	// Off the panel, and without a recorded hit, presses start nothing.
	EXPECT_FALSE(Hub->OnGUIHit(Anywhere, Right));
	Hub->OnPress(Right);
	EXPECT_FALSE(Hub->IsMovingGUI());
	EXPECT_FALSE(Hub->IsDragCandidate(Right));
}

TEST_F(VRMenuPanelsTest, APressOnTheShellsBackgroundDragsTheHubMenuAndOneOnAButtonClicks)
{
	AVornicHubMenuGUIActor* Hub = SpawnHub(ENavigationMode::eVR);
	ASSERT_NE(Hub, nullptr);
	ASSERT_NE(Hub->SceneUIRoot, nullptr);
	Hub->ShowMenu(true);
	RunFor(0.5);
	// A point of the panel on the card's background and one on a button, found by tracing.
	UWidgetComponent* Panel = Hub->MenuWidgetComponent;
	TOptional<FHitResult> Background;
	TOptional<FHitResult> OnButton;
	for (double Y = 5.0; Y < 700.0 && !(Background && OnButton); Y += 10.0)
	{
		for (double X = 5.0; X < 400.0; X += 10.0)
		{
			const FHitResult Hit = VornicPlayTests::PanelPointerHit(Panel, FVector2D(X, Y), View);
			FWidgetPath Path;
			AVornicGUIActor::TraceWidgetPath(Hit, Panel, Path);
			if (Hub->IsValidHitOnWidget(Path))
			{
				(AVornicGUIActor::IsInteractiveWidgetPath(Path) ? OnButton : Background).Emplace(Hit);
			}
		}
	}
	ASSERT_TRUE(Background.IsSet());
	ASSERT_TRUE(OnButton.IsSet());

	// Over a button the hand's press is a click, not a drag.
	EXPECT_TRUE(Hub->OnGUIHit(*OnButton, Right));
	EXPECT_FALSE(Hub->IsDragCandidate(Right));
	Hub->OnPress(Right);
	EXPECT_FALSE(Hub->IsMovingGUI());
	Hub->OnRelease(Right);
	// Over the background it drags, and the shell's outline shows it.
	EXPECT_TRUE(Hub->OnGUIHit(*Background, Right));
	EXPECT_TRUE(Hub->IsDragCandidate(Right));
	Hub->OnPress(Right);
	ASSERT_TRUE(Hub->IsMovingGUI());
	EXPECT_EQ(Hub->MoveGUIComponent->MovingInteractor, Right);
	EXPECT_TRUE(Hub->SceneUIRoot->IsDragActive());
	// The drag keeps the panel's height and its distance from the head.
	const FVector Start = Panel->GetComponentLocation();
	RunFor(0.5);
	EXPECT_NEAR(Panel->GetComponentLocation().Z, Start.Z, 1e-3);
	EXPECT_NEAR(FVector::Dist2D(Panel->GetComponentLocation(), View), FVector::Dist2D(Start, View), 1e-2);
	Hub->OnRelease(Right);
	EXPECT_FALSE(Hub->IsMovingGUI());
	EXPECT_FALSE(Hub->SceneUIRoot->IsDragActive());

	// A hidden menu opens no search panel; a shown one does.
	Hub->ShowMenu(false);
	Hub->ShowSearchPanel(true);
	EXPECT_FALSE(Hub->IsSearchPanelShown());
	Hub->ShowMenu(true);
	Hub->ShowSearchPanel(true);
	EXPECT_TRUE(Hub->IsSearchPanelShown());
}

TEST_F(VRMenuPanelsTest, TheShownHubMenuEasesAlongWithOrWithoutTheSceneUIRoot)
{
	struct FHubCase
	{
		ENavigationMode HudMode;
		bool bShell;
	};
	for (const FHubCase& Case : {FHubCase{ENavigationMode::eVR, true}, FHubCase{ENavigationMode::eNone, false}})
	{
		AVornicHUD* Hud = Cast<AVornicHUD>(Player->GetHUD());
		ASSERT_NE(Hud, nullptr);
		Hud->ShowWidget(Case.HudMode);
		Character->ToggleHubMenu();
		AVornicHubMenuGUIActor* Hub = Character->GetHubMenu();
		ASSERT_NE(Hub, nullptr);
		ASSERT_TRUE(Hub->IsMenuShown());
		ASSERT_EQ(Hub->SceneUIRoot != nullptr, Case.bShell);
		const FVector Opened = Hub->GetActorLocation();
		RunFor(0.5);
		// It eases towards 120 cm from a point 45 cm below the view and pitches 25 degrees.
		EXPECT_FALSE(Hub->GetActorLocation().Equals(Opened, 1.0));
		EXPECT_NEAR(Hub->GetActorRotation().Pitch, 25.0, 1e-3);
		Hub->Destroy();
		Play->Tick(Frame);
	}
}
