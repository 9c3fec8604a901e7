// The in-world keyboard: placed in front of the user and carried along (re-placed after a jump),
// turned toward the eyes with a limited tilt, dragged by one pointer on its frame while other
// pointers do nothing, and the frame's hover outline over several pointers (indices past 31 ignored).
#include "../Play/PlayTestWorld.h"
#include "SceneUIKeyboardTestCharacter.h"

#include "Components/Border.h"
#include "Components/Button.h"
#include "Components/WidgetComponent.h"
#include "Engine/World.h"
#include "GUI/SceneUI/VornicSceneUIKeyboard.h"
#include "GUI/SceneUI/VornicSceneUIKeyboardActor.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"

#include <gtest/gtest.h>

using namespace VornicPlayTests;

namespace
{
	class SceneUIKeyboardActorTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			Play = std::make_unique<FPlayWorld>();
			UWorld* World = Play->GetWorld();
			User = World->SpawnActor<ASceneUIKeyboardTestCharacter>();
			ASSERT_NE(User, nullptr);
			Play->LocalController->Possess(User);
			FActorSpawnParameters Params;
			Params.Owner = Play->LocalController;
			Keyboard = World->SpawnActor<AVornicSceneUIKeyboardActor>(Params);
			ASSERT_NE(Keyboard, nullptr);
			Component = Keyboard->KeyboardWidgetComponent;
		}
		FVector Where() const { return Component->GetComponentLocation(); }
		FRotator Facing() const { return Component->GetComponentRotation(); }
		// The place in front of the user's eyes, 75 ahead and 42 below.
		FVector InFrontOfEyes() const
		{
			FVector Eyes;
			FRotator View;
			User->GetView(Eyes, View);
			View.Pitch = 0.0;
			return Eyes + 75.0 * View.Vector() + FVector(0.0, 0.0, -42.0);
		}
		FLinearColor Outline() const { return Keyboard->KeyboardWidget->Card->Background.OutlineSettings.Color.GetSpecifiedColor(); }

		std::unique_ptr<FPlayWorld> Play;
		ASceneUIKeyboardTestCharacter* User = nullptr;
		AVornicSceneUIKeyboardActor* Keyboard = nullptr;
		UWidgetComponent* Component = nullptr;
	};

	void KeyboardActorExpectNear(const FVector& Actual, const FVector& Expected, const char* What)
	{
		EXPECT_NEAR(Actual.X, Expected.X, 1e-3) << What;
		EXPECT_NEAR(Actual.Y, Expected.Y, 1e-3) << What;
		EXPECT_NEAR(Actual.Z, Expected.Z, 1e-3) << What;
	}
}

TEST_F(SceneUIKeyboardActorTest, StartsHiddenWithoutCollisionAndMadeForTheOwningPlayer)
{
	EXPECT_FALSE(Component->IsVisible());
	EXPECT_EQ(Component->GetCollisionEnabled(), ECollisionEnabled::NoCollision);
	EXPECT_EQ(Component->GetDrawSize(), FVector2D(620.0, 360.0));
	EXPECT_EQ(Component->GetRelativeScale3D(), FVector(0.1, 0.1, 0.1));
	ASSERT_NE(Keyboard->KeyboardWidget, nullptr);
	EXPECT_EQ(Component->GetWidget(), Keyboard->KeyboardWidget);
	EXPECT_FALSE(Keyboard->IsActorTickEnabled());
}

TEST_F(SceneUIKeyboardActorTest, FollowsSmallMovesOfThePawnAndIsPlacedAgainAfterAJump)
{
	User->SetActorLocation(FVector(0.0, 0.0, 0.0));
	User->ViewRotation = FRotator(20.0, 90.0, 0.0);
	Keyboard->UpdateWithView();
	KeyboardActorExpectNear(Where(), FVector(0.0, 75.0, 118.0), "in front of the eyes, level");
	EXPECT_TRUE(Facing().Equals(FRotator(35.0, -90.0, 0.0), 1e-3)) << TCHAR_TO_UTF8(*Facing().ToString());

	// A walk of 50 carries the keyboard along with its pose.
	User->SetActorLocation(FVector(50.0, 0.0, 0.0));
	Keyboard->FollowAnchor();
	KeyboardActorExpectNear(Where(), FVector(50.0, 75.0, 118.0), "walked");
	EXPECT_TRUE(Facing().Equals(FRotator(35.0, -90.0, 0.0), 1e-3));

	// A jump of 200 places it in front of the user again, now looking the other way.
	User->ViewRotation = FRotator(0.0, 0.0, 0.0);
	User->SetActorLocation(FVector(250.0, 0.0, 0.0));
	Keyboard->FollowAnchor();
	KeyboardActorExpectNear(Where(), InFrontOfEyes(), "teleported");
	EXPECT_TRUE(Facing().Equals(FRotator(35.0, 180.0, 0.0), 1e-3)) << TCHAR_TO_UTF8(*Facing().ToString());
}

TEST_F(SceneUIKeyboardActorTest, FacingTheUserTiltsAtMostSixtyDegrees)
{
	struct FCase
	{
		FVector KeyboardAt;
		double Pitch;
		double Yaw;
	};
	// The eyes are at (0, 0, 160).
	for (const FCase& Case : {FCase{FVector(100.0, 0.0, 160.0), 0.0, 180.0}, FCase{FVector(100.0, 0.0, 60.0), 45.0, 180.0},
			 FCase{FVector(10.0, 0.0, -840.0), 60.0, 180.0}, FCase{FVector(0.0, 100.0, 1160.0), -60.0, 270.0}})
	{
		Component->SetWorldLocation(Case.KeyboardAt);
		Keyboard->FaceUser();
		EXPECT_TRUE(Facing().Equals(FRotator(Case.Pitch, Case.Yaw, 0.0), 1e-3)) << TCHAR_TO_UTF8(*Facing().ToString());
	}
}

TEST_F(SceneUIKeyboardActorTest, OnePointerDragsByTheFrameWhileOtherPointersDoNothing)
{
	Component->SetWorldLocation(FVector(100.0, 0.0, 100.0));
	User->Rays.Add(0, {FVector(0.0, 0.0, 100.0), FVector(1.0, 0.0, 0.0)});
	Keyboard->PointerComponents.Add(0, Component);
	Keyboard->PointerComponents.Add(1, Component);
	Keyboard->FramePointerMask = 0b11;

	// A pointer on the frame without a ray presses the widget instead.
	Keyboard->OnPress(1);
	EXPECT_FALSE(Keyboard->bDragging);

	Keyboard->OnPress(0);
	ASSERT_TRUE(Keyboard->bDragging);
	EXPECT_EQ(Keyboard->DragPointer, 0);
	EXPECT_TRUE(Keyboard->IsActorTickEnabled());
	EXPECT_EQ(Outline(), FVornicNewPortalStyle::Accent()) << "grabbed";

	// The keyboard keeps its place along the turning ray.
	User->Rays[0].Value = FVector(0.0, 1.0, 0.0);
	Keyboard->Tick(0.016f);
	KeyboardActorExpectNear(Where(), FVector(0.0, 100.0, 100.0), "dragged");

	User->Rays.Add(1, {FVector::ZeroVector, FVector(1.0, 0.0, 0.0)});
	Keyboard->OnPress(1);
	Keyboard->OnRelease(1);
	Keyboard->EndGUIHit(1);
	EXPECT_TRUE(Keyboard->bDragging) << "only the dragging pointer ends the drag";
	EXPECT_EQ(Keyboard->DragPointer, 0);

	Keyboard->OnRelease(0);
	EXPECT_FALSE(Keyboard->bDragging);
	EXPECT_EQ(Keyboard->DragPointer, -1);
	EXPECT_FALSE(Keyboard->IsActorTickEnabled()) << "not following the pawn";
	EXPECT_NE(Outline(), FVornicNewPortalStyle::Accent());
	// The dropped place is the new anchored one.
	EXPECT_EQ(Keyboard->AnchorComponent.Get(), User->GetRootComponent());
}

TEST_F(SceneUIKeyboardActorTest, TheFrameStaysHoveredUntilTheLastPointerLeavesAndHighIndicesAreIgnored)
{
	UVornicSceneUIKeyboard* Widget = Keyboard->KeyboardWidget;
	ASSERT_NE(Widget, nullptr);
	ASSERT_TRUE(Widget->EnsureLayoutBuilt());
	Keyboard->FramePointerMask = (1u << 0) | (1u << 1) | (1u << 8);
	// Index 40 is no bit of the mask: leaving with it clears nothing (not bit 8 either).
	Keyboard->EndGUIHit(40);
	EXPECT_EQ(Keyboard->FramePointerMask, (1u << 0) | (1u << 1) | (1u << 8));
	Keyboard->FramePointerMask = (1u << 0) | (1u << 1);

	Keyboard->PointerHits.Add(0, FHitResult());
	Keyboard->EndGUIHit(0);
	EXPECT_TRUE(Widget->bFrameHovered);
	EXPECT_EQ(Outline(), FVornicNewPortalStyle::Border(0.35f));
	EXPECT_FALSE(Keyboard->PointerHits.Contains(0));
	Keyboard->EndGUIHit(1);
	EXPECT_FALSE(Widget->bFrameHovered);
	EXPECT_EQ(Outline(), FVornicNewPortalStyle::Border(0.12f));

	// A pointer that last touched something else loses its record only.
	UWidgetComponent* Elsewhere = NewObject<UWidgetComponent>(Keyboard);
	Keyboard->PointerComponents.Add(1, Elsewhere);
	Keyboard->PointerHits.Add(1, FHitResult());
	Keyboard->EndGUIHit(1);
	EXPECT_FALSE(Keyboard->PointerHits.Contains(1));
	EXPECT_FALSE(Keyboard->PointerComponents.Contains(1));
}

TEST_F(SceneUIKeyboardActorTest, ATraceIntoTheShownKeyboardFindsTheFrameAtTheCardsSidesAndNotOnAKey)
{
	UWorld* World = Play->GetWorld();
	Component->SetWorldLocation(FVector(100.0, 0.0, 100.0));
	Component->SetWorldRotation(FRotator(0.0, 180.0, 0.0));
	Component->SetVisibility(true, true);
	Component->SetCollisionEnabled(ECollisionEnabled::QueryOnly);
	Component->DrawWidgetToRenderTarget(0.f);
	Component->DrawWidgetToRenderTarget(0.f);
	UVornicSceneUIKeyboard* Widget = Keyboard->KeyboardWidget;
	ASSERT_NE(Widget, nullptr);
	ASSERT_NE(Widget->Card, nullptr);
	ASSERT_NE(Widget->ShiftKey, nullptr);
	const FGeometry& Panel = Widget->GetCachedGeometry();
	const FGeometry& Card = Widget->Card->GetCachedGeometry();
	const FVector2D CardSize = Card.GetLocalSize();
	ASSERT_GT(CardSize.X, 100.0);
	const FVector2D CardMiddleLeft = Panel.AbsoluteToLocal(Card.LocalToAbsolute(FVector2D(6.0, CardSize.Y * 0.5)));
	const FVector2D CardMiddleRight = Panel.AbsoluteToLocal(Card.LocalToAbsolute(FVector2D(CardSize.X - 6.0, CardSize.Y * 0.5)));
	const FGeometry& Shift = Widget->ShiftKey->GetCachedGeometry();
	const FVector2D OnShift = Panel.AbsoluteToLocal(Shift.LocalToAbsolute(Shift.GetLocalSize() * 0.5));

	struct FCase
	{
		const char* What;
		FVector2D Local;
		bool bFrame;
	};
	const FCase Cases[] = {{"the card's left side", CardMiddleLeft, true}, {"the shift key", OnShift, false}, {"the card's right side", CardMiddleRight, true}};
	for (const FCase& Case : Cases)
	{
		// A pointer ray from the user's side straight through that point of the panel.
		const FVector Point = Component->GetWorldLocationOfLocalPoint(Case.Local);
		const FVector Normal = Component->GetForwardVector();
		FHitResult Hit;
		ASSERT_TRUE(World->LineTraceSingleByChannel(Hit, Point + 50.0 * Normal, Point - 50.0 * Normal, ECC_GameTraceChannel1)) << Case.What;
		ASSERT_EQ(Hit.GetComponent(), Component) << Case.What;
		FVector2D Back;
		Component->GetLocalHitLocation(Hit.ImpactPoint, Back);
		EXPECT_NEAR(Back.X, Case.Local.X, 0.5) << Case.What;
		EXPECT_NEAR(Back.Y, Case.Local.Y, 0.5) << Case.What;

		Keyboard->FramePointerMask = Case.bFrame ? 0u : 1u;
		Keyboard->OnGUIHit(Hit, 0);
		EXPECT_EQ((Keyboard->FramePointerMask & 1u) != 0, Case.bFrame) << Case.What;
		EXPECT_EQ(Widget->bFrameHovered, Case.bFrame) << Case.What;
	}
}
