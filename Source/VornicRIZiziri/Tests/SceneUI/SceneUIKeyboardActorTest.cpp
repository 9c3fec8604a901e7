// The in-world keyboard: placed in front of the user and carried along (re-placed after a jump),
// turned toward the eyes with a limited tilt, dragged by one pointer on its frame while other
// pointers do nothing, the frame's hover outline over several pointers (indices past 31 ignored),
// where the frame ends and the keys begin on the laid-out card, and a key pressed by a pointer.
#include "../Play/PlayTestWorld.h"
#include "RendererTestScene.h"
#include "SceneUIKeyboardTestCharacter.h"

#include "Components/Border.h"
#include "Components/Button.h"
#include "Components/Image.h"
#include "Components/HorizontalBox.h"
#include "Components/ScrollBox.h"
#include "Components/SizeBox.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"
#include "Components/WidgetComponent.h"
#include "Engine/TextureRenderTarget2D.h"
#include "Engine/World.h"
#include "Framework/Application/SlateApplication.h"
#include "GUI/SceneUI/VornicSceneUIKeyboard.h"
#include "GUI/SceneUI/VornicSceneUIKeyboardActor.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalTextButton.h"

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
			// The pawn is possessed before the keyboard is spawned, and the controller is passed
			// as owner in the spawn parameters, so the keyboard has its player and that player's
			// pawn from the start.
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
			// Only the yaw of the view counts, so looking up or down does not raise or lower the
			// place. With the eyes at (0, 0, 160) and a yaw of 90 this gives (0, 75, 118).
			View.Pitch = 0.0;
			return Eyes + 75.0 * View.Vector() + FVector(0.0, 0.0, -42.0);
		}
		// The card's outline is the visible sign of the frame's state: accent while dragged, a
		// stronger or weaker border while hovered or not. It needs a built card.
		FLinearColor Outline() const { return Keyboard->KeyboardWidget->Card->Background.OutlineSettings.Color.GetSpecifiedColor(); }

		std::unique_ptr<FPlayWorld> Play;
		ASceneUIKeyboardTestCharacter* User = nullptr;
		AVornicSceneUIKeyboardActor* Keyboard = nullptr;
		UWidgetComponent* Component = nullptr;
	};

	// The key of a label in the keyboard's key rows (the keys' size boxes hold them).
	UVornicNewPortalTextButton* FindKey(const UVornicSceneUIKeyboard& Keyboard, const FString& Label)
	{
		// Walks row, size box and button, and passes over whatever does not fit that shape. The
		// result is null if no key has the label, which callers have to check.
		for (UWidget* Row : Keyboard.KeyRows->GetAllChildren())
		{
			const UPanelWidget* Panel = Cast<UPanelWidget>(Row);
			for (UWidget* Box : Panel ? Panel->GetAllChildren() : TArray<UWidget*>())
			{
				const USizeBox* Size = Cast<USizeBox>(Box);
				UVornicNewPortalTextButton* Key = Size ? Cast<UVornicNewPortalTextButton>(Size->GetContent()) : nullptr;
				// FString's == ignores letter case, so "q" would find a key labelled "Q" too; the
				// first match in row order is returned.
				if (Key && Key->LabelText == Label)
				{
					return Key;
				}
			}
		}
		return nullptr;
	}

	FVector2D Centre(const FGeometry& Geometry)
	{
		// In absolute space, so the middles of two widgets with different parents can be compared.
		return Geometry.LocalToAbsolute(Geometry.GetLocalSize() * 0.5);
	}

	void KeyboardActorExpectNear(const FVector& Actual, const FVector& Expected, const char* What)
	{
		// Each axis is checked on its own without stopping, so a failure names every axis that is
		// off.
		EXPECT_NEAR(Actual.X, Expected.X, 1e-3) << What;
		EXPECT_NEAR(Actual.Y, Expected.Y, 1e-3) << What;
		EXPECT_NEAR(Actual.Z, Expected.Z, 1e-3) << What;
	}
}

TEST_F(SceneUIKeyboardActorTest, StartsHiddenWithoutCollisionAndMadeForTheOwningPlayer)
{
	EXPECT_FALSE(Component->IsVisible());
	EXPECT_EQ(Component->GetCollisionEnabled(), ECollisionEnabled::NoCollision);
	// At the scale of 0.1 below, the 620 x 360 panel is 62 x 36 units in the world.
	EXPECT_EQ(Component->GetDrawSize(), FVector2D(620.0, 360.0));
	EXPECT_EQ(Component->GetRelativeScale3D(), FVector(0.1, 0.1, 0.1));
	ASSERT_NE(Keyboard->KeyboardWidget, nullptr);
	EXPECT_EQ(Component->GetWidget(), Keyboard->KeyboardWidget);
	EXPECT_FALSE(Keyboard->IsActorTickEnabled());
}

TEST_F(SceneUIKeyboardActorTest, FollowsSmallMovesOfThePawnAndIsPlacedAgainAfterAJump)
{
	User->SetActorLocation(FVector(0.0, 0.0, 0.0));
	// Looking up by 20 degrees must not show in the result: the keyboard still goes 42 below the
	// eyes, at 160 - 42 = 118.
	User->ViewRotation = FRotator(20.0, 90.0, 0.0);
	Keyboard->UpdateWithView();
	KeyboardActorExpectNear(Where(), FVector(0.0, 75.0, 118.0), "in front of the eyes, level");
	// The yaw is the view's 90 turned back by 180. The pitch of 35 is a tilt of its own for
	// placing, not the aim at the eyes that FaceUser takes, which would be atan(42 / 75), about 29
	// degrees.
	EXPECT_TRUE(Facing().Equals(FRotator(35.0, -90.0, 0.0), 1e-3)) << TCHAR_TO_UTF8(*Facing().ToString());

	// A walk of 50 carries the keyboard along with its pose.
	User->SetActorLocation(FVector(50.0, 0.0, 0.0));
	// The move is measured from where the pawn was when the keyboard was placed, and the same (50,
	// 0, 0) is added to the keyboard.
	Keyboard->FollowAnchor();
	KeyboardActorExpectNear(Where(), FVector(50.0, 75.0, 118.0), "walked");
	EXPECT_TRUE(Facing().Equals(FRotator(35.0, -90.0, 0.0), 1e-3));

	// A jump of 200 places it in front of the user again, now looking the other way.
	User->ViewRotation = FRotator(0.0, 0.0, 0.0);
	User->SetActorLocation(FVector(250.0, 0.0, 0.0));
	// From 50 to 250 is the jump of 200. Merely carried along, the keyboard would be at (250, 75,
	// 118); placed anew along the yaw of 0 it is at (325, 0, 118).
	Keyboard->FollowAnchor();
	KeyboardActorExpectNear(Where(), InFrontOfEyes(), "teleported");
	EXPECT_TRUE(Facing().Equals(FRotator(35.0, 180.0, 0.0), 1e-3)) << TCHAR_TO_UTF8(*Facing().ToString());
}

TEST_F(SceneUIKeyboardActorTest, FacingTheUserTiltsAtMostSixtyDegrees)
{
	struct FCase
	{
		FVector KeyboardAt;
		// The angle up to the eyes, limited to 60 either way. 100 below at 100 away gives 45; 1000
		// below at 10 away would be 89.4 and becomes 60; 1000 above at 100 away would be -84.3 and
		// becomes -60.
		double Pitch;
		double Yaw;
	};
	// The eyes are at (0, 0, 160).
	for (const FCase& Case : {FCase{FVector(100.0, 0.0, 160.0), 0.0, 180.0}, FCase{FVector(100.0, 0.0, 60.0), 45.0, 180.0},
			 FCase{FVector(10.0, 0.0, -840.0), 60.0, 180.0}, FCase{FVector(0.0, 100.0, 1160.0), -60.0, 270.0}})
	{
		Component->SetWorldLocation(Case.KeyboardAt);
		Keyboard->FaceUser();
		// Equals compares normalized angles, so an expected yaw of 270 also matches a reported
		// -90.
		EXPECT_TRUE(Facing().Equals(FRotator(Case.Pitch, Case.Yaw, 0.0), 1e-3)) << TCHAR_TO_UTF8(*Facing().ToString());
	}
}

TEST_F(SceneUIKeyboardActorTest, OnePointerDragsByTheFrameWhileOtherPointersDoNothing)
{
	Component->SetWorldLocation(FVector(100.0, 0.0, 100.0));
	// A ray is an origin and a direction, keyed by pointer index. Pointer 1 gets none yet, which
	// is what its first press is about.
	User->Rays.Add(0, {FVector(0.0, 0.0, 100.0), FVector(1.0, 0.0, 0.0)});
	// The component and mask entries that pointing at the frame would leave behind are written by
	// hand, so the test starts at the press itself.
	Keyboard->PointerComponents.Add(0, Component);
	Keyboard->PointerComponents.Add(1, Component);
	Keyboard->FramePointerMask = 0b11;

	// A pointer on the frame without a ray presses the widget instead.
	Keyboard->OnPress(1);
	EXPECT_FALSE(Keyboard->bDragging);

	Keyboard->OnPress(0);
	ASSERT_TRUE(Keyboard->bDragging);
	EXPECT_EQ(Keyboard->DragPointer, 0);
	// The tick is off for an idle keyboard; the drag needs it to follow the ray and turns it on.
	EXPECT_TRUE(Keyboard->IsActorTickEnabled());
	EXPECT_EQ(Outline(), FVornicNewPortalStyle::Accent()) << "grabbed";

	// The keyboard keeps its place along the turning ray.
	User->Rays[0].Value = FVector(0.0, 1.0, 0.0);
	Keyboard->Tick(0.016f);
	// The keyboard was 100 along the ray when grabbed, so with the ray from (0, 0, 100) now
	// pointing along +Y it has to be 100 out on that axis.
	KeyboardActorExpectNear(Where(), FVector(0.0, 100.0, 100.0), "dragged");

	// With a ray of its own, pointer 1 could start a drag now, so its press is refused only
	// because pointer 0 already holds the keyboard.
	User->Rays.Add(1, {FVector::ZeroVector, FVector(1.0, 0.0, 0.0)});
	Keyboard->OnPress(1);
	Keyboard->OnRelease(1);
	Keyboard->EndGUIHit(1);
	EXPECT_TRUE(Keyboard->bDragging) << "only the dragging pointer ends the drag";
	EXPECT_EQ(Keyboard->DragPointer, 0);

	Keyboard->OnRelease(0);
	EXPECT_FALSE(Keyboard->bDragging);
	// -1 stands for no pointer, since 0 is a valid index.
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
	// Nothing is drawn in this test, so the layout is built by hand; Outline reads the card's
	// brush.
	ASSERT_TRUE(Widget->EnsureLayoutBuilt());
	// Bit 8 is set on purpose: 40 is 32 + 8, and a 32-bit shift by 40 can wrap round to bit 8 on
	// common processors. An unchecked index would then clear pointer 8's bit.
	Keyboard->FramePointerMask = (1u << 0) | (1u << 1) | (1u << 8);
	// Index 40 is no bit of the mask: leaving with it clears nothing (not bit 8 either).
	Keyboard->EndGUIHit(40);
	EXPECT_EQ(Keyboard->FramePointerMask, (1u << 0) | (1u << 1) | (1u << 8));
	Keyboard->FramePointerMask = (1u << 0) | (1u << 1);

	Keyboard->PointerHits.Add(0, FHitResult());
	// The mask goes from 0b11 to 0b10, so one pointer is still on the frame. The mask was written
	// directly, so the widget learns of the hover only through EndGUIHit.
	Keyboard->EndGUIHit(0);
	EXPECT_TRUE(Widget->bFrameHovered);
	EXPECT_EQ(Outline(), FVornicNewPortalStyle::Border(0.35f));
	EXPECT_FALSE(Keyboard->PointerHits.Contains(0));
	// The last bit goes and the mask is 0, which ends the hover and brings the weaker outline
	// back.
	Keyboard->EndGUIHit(1);
	EXPECT_FALSE(Widget->bFrameHovered);
	EXPECT_EQ(Outline(), FVornicNewPortalStyle::Border(0.12f));

	// A pointer that last touched something else loses its record only.
	UWidgetComponent* Elsewhere = NewObject<UWidgetComponent>(Keyboard);
	// The record names another component, so leaving must drop pointer 1's entries without
	// treating it as a departure from this keyboard.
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
	// Turned by 180, the panel's front looks along -X, from x = 100 back to the user at the
	// origin.
	Component->SetWorldRotation(FRotator(0.0, 180.0, 0.0));
	Component->SetVisibility(true, true);
	Component->SetCollisionEnabled(ECollisionEnabled::QueryOnly);
	// Cached geometry is filled in by drawing, so this has to come before any position is read
	// below.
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
	// The card's and the panel's local units differ, so the point goes through absolute space. It
	// lies 6 units inside the card's edge at half height, in the margin beside the keys.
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
		// The normal points at the user, so the ray starts 50 in front of the panel and ends 50
		// behind it: from x = 50 to x = 150 through the panel at 100.
		const FVector Normal = Component->GetForwardVector();
		FHitResult Hit;
		ASSERT_TRUE(World->LineTraceSingleByChannel(Hit, Point + 50.0 * Normal, Point - 50.0 * Normal, ECC_GameTraceChannel1)) << Case.What;
		ASSERT_EQ(Hit.GetComponent(), Component) << Case.What;
		FVector2D Back;
		// The way back from the world hit to panel units has to give the point the ray was aimed
		// at; otherwise the frame check below would be asked about another spot.
		Component->GetLocalHitLocation(Hit.ImpactPoint, Back);
		EXPECT_NEAR(Back.X, Case.Local.X, 0.5) << Case.What;
		EXPECT_NEAR(Back.Y, Case.Local.Y, 0.5) << Case.What;

		// The bit starts as the opposite of what is expected, so OnGUIHit has to change it in
		// every case: set it on the card's sides, clear it on the shift key.
		Keyboard->FramePointerMask = Case.bFrame ? 0u : 1u;
		Keyboard->OnGUIHit(Hit, 0);
		EXPECT_EQ((Keyboard->FramePointerMask & 1u) != 0, Case.bFrame) << Case.What;
		EXPECT_EQ(Widget->bFrameHovered, Case.bFrame) << Case.What;
	}
}

// A keyboard shown on its component and laid out, with the application routing pointer events.
class SceneUIKeyboardOnScreenTest : public SceneUIKeyboardActorTest
{
protected:
	void SetUp() override
	{
		// Slate has to exist before the base SetUp spawns the keyboard and its widget, and only an
		// application made here is shut down again.
		if (!FSlateApplication::IsInitialized())
		{
			FSlateApplication::Create();
			bMadeSlate = true;
		}
		SceneUIKeyboardActorTest::SetUp();
		Component->SetWorldLocation(FVector(100.0, 0.0, 100.0));
		Component->SetWorldRotation(FRotator(0.0, 180.0, 0.0));
		Component->SetVisibility(true, true);
		Component->SetCollisionEnabled(ECollisionEnabled::QueryOnly);
		Widget = Keyboard->KeyboardWidget;
		ASSERT_NE(Widget, nullptr);
		// Collects what the keys type. The lambda holds the fixture's pointer, which is fine as
		// TearDown destroys the world and its widget while the fixture still lives.
		Widget->OnCharacterTyped.AddLambda([this](TCHAR Character) { Typed.AppendChar(Character); });
		Redraw();
	}
	void TearDown() override
	{
		// The world is released here and not left to the fixture's destructor, which would run
		// after Slate is already shut down.
		Play.reset();
		if (bMadeSlate)
		{
			FSlateApplication::Shutdown();
		}
	}
	// Call it after each change to the widget and before reading geometry or pixels; until then
	// both still show the previous state.
	void Redraw()
	{
		Component->DrawWidgetToRenderTarget(0.f);
		Component->DrawWidgetToRenderTarget(0.f);
	}
	// A point of the card (its own units) in the panel's units.
	FVector2D OnPanel(const FVector2D& InCard) const
	{
		return Widget->GetCachedGeometry().AbsoluteToLocal(Widget->Card->GetCachedGeometry().LocalToAbsolute(InCard));
	}
	FVector2D OnPanel(const UWidget& Part, const FVector2D& Local) const
	{
		// The same conversion for a part at any depth of the widget tree, with Local in that
		// part's own units.
		return Widget->GetCachedGeometry().AbsoluteToLocal(Part.GetCachedGeometry().LocalToAbsolute(Local));
	}
	// A pointer ray from the user's side straight through that point of the panel.
	bool Trace(const FVector2D& Local, FHitResult& Hit) const
	{
		const FVector Point = Component->GetWorldLocationOfLocalPoint(Local);
		const FVector Normal = Component->GetForwardVector();
		// Returns false if nothing blocks the ray; callers assert on it before they use Hit.
		return Play->GetWorld()->LineTraceSingleByChannel(Hit, Point + 50.0 * Normal, Point - 50.0 * Normal, ECC_GameTraceChannel1);
	}

	bool bMadeSlate = false;
	UVornicSceneUIKeyboard* Widget = nullptr;
	FString Typed;
};

TEST_F(SceneUIKeyboardOnScreenTest, TheFrameIsTheCardsMarginsAndBesideShortRowsNotThePreviewOrTheGapsBetweenKeys)
{
	UVornicNewPortalTextButton* One = FindKey(*Widget, TEXT("1"));
	UVornicNewPortalTextButton* Two = FindKey(*Widget, TEXT("2"));
	// The 2 key is only needed to exist: the gap is measured from the 1 key, and is a gap between
	// keys only with a neighbour on its right.
	ASSERT_TRUE(One && Two);
	const FVector2D CardSize = Widget->Card->GetCachedGeometry().GetLocalSize();
	const FGeometry& OneBox = One->GetCachedGeometry();
	const FVector2D OneLeft = OnPanel(*One, FVector2D(0.0, OneBox.GetLocalSize().Y * 0.5));
	// 2.5 units past the key's right edge, at half its height, which is in the space before the
	// next key.
	const FVector2D Gap = OnPanel(*One, FVector2D(OneBox.GetLocalSize().X + 2.5, OneBox.GetLocalSize().Y * 0.5));
	const FVector2D Row1Left = OnPanel(*FindKey(*Widget, TEXT("q")), FVector2D(0.0, 0.0));
	// Makes sure there is room beside the digits: the point tested there lies 12 left of the 1
	// key, so with more than 20 free it is still within the width of the row below.
	ASSERT_GT(OneLeft.X - Row1Left.X, 20.0) << "the digit row is narrower than the row below it";

	struct FCase
	{
		const char* What;
		FVector2D Local;
		bool bFrame;
	};
	// Points in panel units. The margin points lie 6 inside the card's edges; the last three lie
	// within the content, where the keyboard must not be grabbed.
	const FCase Cases[] = {
		{"the card's top margin", OnPanel(FVector2D(CardSize.X * 0.5, 6.0)), true},
		{"the card's bottom margin", OnPanel(FVector2D(CardSize.X * 0.5, CardSize.Y - 6.0)), true},
		{"the card's left margin", OnPanel(FVector2D(6.0, CardSize.Y * 0.5)), true},
		{"beside the digit row", OneLeft - FVector2D(12.0, 0.0), true},
		{"the preview", OnPanel(*Widget->PreviewBox, Widget->PreviewBox->GetCachedGeometry().GetLocalSize() * 0.5), false},
		{"between the 1 and 2 keys", Gap, false},
		{"the 1 key", OnPanel(*One, OneBox.GetLocalSize() * 0.5), false},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(Widget->IsOnFrame(Case.Local), Case.bFrame) << Case.What;
	}
	// Through a trace, the gap between keys (nothing interactive) asks the card and is no frame.
	FHitResult Hit;
	ASSERT_TRUE(Trace(Gap, Hit));
	// Set beforehand, so that the hit on the gap has to clear it.
	Keyboard->FramePointerMask = 1u;
	Keyboard->OnGUIHit(Hit, 0);
	EXPECT_EQ(Keyboard->FramePointerMask & 1u, 0u);
}

TEST_F(SceneUIKeyboardOnScreenTest, APointerPressOnAKeyTypesItsCharacterAndTheLabelsSitInTheKeysMiddles)
{
	// With a custom source the interaction component works from the hit it is given and makes no
	// trace of its own, so the hit traced below decides what is under the pointer.
	User->Interactions[0]->InteractionSource = EWidgetInteractionSource::Custom;
	for (const TCHAR* Label : {TEXT("q"), TEXT("m")})
	{
		UVornicNewPortalTextButton* Key = FindKey(*Widget, Label);
		ASSERT_NE(Key, nullptr) << TCHAR_TO_UTF8(Label);
		ASSERT_NE(Key->Label, nullptr);
		// The label's box is centred on the key.
		const FVector2D KeyCentre = Centre(Key->GetCachedGeometry());
		const FVector2D LabelCentre = Centre(Key->Label->GetCachedGeometry());
		EXPECT_NEAR(LabelCentre.X, KeyCentre.X, 1.0) << TCHAR_TO_UTF8(Label);
		EXPECT_NEAR(LabelCentre.Y, KeyCentre.Y, 1.0) << TCHAR_TO_UTF8(Label);

		FHitResult Hit;
		ASSERT_TRUE(Trace(OnPanel(*Key, Key->GetCachedGeometry().GetLocalSize() * 0.5), Hit));
		// The order matters: the hit tells the keyboard and the interaction where the pointer is,
		// the simulated move brings the pointer onto the key, and only then can press and release
		// together make a click.
		ASSERT_TRUE(Keyboard->OnGUIHit(Hit, 0));
		EXPECT_EQ(Keyboard->FramePointerMask & 1u, 0u) << "a key is no frame";
		User->Interactions[0]->SimulatePointerMovement();
		Keyboard->OnPress(0);
		Keyboard->OnRelease(0);
	}
	// One character for each press, in the order of the presses.
	EXPECT_EQ(Typed, TEXT("qm"));
}

TEST_F(SceneUIKeyboardOnScreenTest, TheLanguagePickerHasKeyHighCellsThreeToARow)
{
	Widget->PressLanguage();
	// The picker has just been opened, so its cells have no size until it is drawn.
	Redraw();
	ASSERT_TRUE(Widget->LanguagePanel->IsVisible());
	const UPanelWidget* List = Cast<UPanelWidget>(Widget->LanguagePanel->GetContent());
	ASSERT_NE(List, nullptr);
	int32 Cells = 0;
	for (UWidget* Row : List->GetAllChildren())
	{
		const UPanelWidget* Panel = Cast<UPanelWidget>(Row);
		ASSERT_NE(Panel, nullptr);
		// Holds for the last row too, so a row short of languages has to be filled up to three
		// children.
		EXPECT_EQ(Panel->GetChildrenCount(), 3);
		for (UWidget* Cell : Panel->GetAllChildren())
		{
			const UVornicNewPortalTextButton* Button = Cast<UVornicNewPortalTextButton>(Cell);
			// Passes over children that are not buttons, and buttons without a laid-out height,
			// such as rows scrolled out of view.
			if (!Button || Button->GetCachedGeometry().GetLocalSize().Y <= 0.0)
			{
				continue;
			}
			++Cells;
			EXPECT_NEAR(Button->GetCachedGeometry().GetLocalSize().Y, 44.0, 0.5) << TCHAR_TO_UTF8(*Button->LabelText);
		}
	}
	// Three full rows of three; without this the height check could pass by never meeting a cell.
	EXPECT_GE(Cells, 9) << "at least the rows in view";
	// For looking at by hand: the picker drawn (VORNIC_RENDER_TEST_OUTPUT).
	if (RendererTest::EnsureHeadlessRenderer())
	{
		// Drawn again now that a renderer is there, so the target's pixels hold the picker.
		Redraw();
		FRenderedImage Picture;
		Picture.Size = FIntPoint(Component->GetRenderTarget()->SizeX, Component->GetRenderTarget()->SizeY);
		Picture.Pixels = Component->GetRenderTarget()->GetPixels();
		RendererTest::Dump(Picture, TEXT("scene_ui_keyboard_languages"));
	}
}

namespace
{
	// Pixels of a rectangle of the picture (in its pixels) that differ from Background by more than
	// a quarter in any channel, and the middle of their bounding box.
	struct FInk
	{
		// Zero means the rectangle shows nothing but background; Middle is then (0, 0) and tells
		// nothing, so check Count first.
		int32 Count = 0;
		FVector2D Middle = FVector2D::ZeroVector;
	};
	FInk InkIn(const FRenderedImage& Picture, const FVector2D& Min, const FVector2D& Max, const FLinearColor& Background)
	{
		FInk Ink;
		// Low starts above and High below any pixel position, so the first differing pixel sets
		// both.
		FVector2D Low(1e9, 1e9);
		FVector2D High(-1e9, -1e9);
		// Clamped to the picture, so a rectangle partly outside it is cut and not read out of
		// bounds. Max itself is not included.
		for (int32 Y = FMath::Max(0, int32(Min.Y)); Y < FMath::Min(Picture.Size.Y, int32(Max.Y)); ++Y)
		{
			for (int32 X = FMath::Max(0, int32(Min.X)); X < FMath::Min(Picture.Size.X, int32(Max.X)); ++X)
			{
				const FLinearColor C = Picture.Pixels[Y * Picture.Size.X + X];
				// The largest difference of the three colour channels decides; alpha is not looked
				// at.
				if (FMath::Max3(FMath::Abs(C.R - Background.R), FMath::Abs(C.G - Background.G), FMath::Abs(C.B - Background.B)) > 0.25f)
				{
					++Ink.Count;
					Low = FVector2D(FMath::Min(Low.X, double(X)), FMath::Min(Low.Y, double(Y)));
					// The far edge of the pixel, so that the box covers whole pixels: a single one
					// at x = 10 spans 10 to 11 with its middle at 10.5.
					High = FVector2D(FMath::Max(High.X, double(X + 1)), FMath::Max(High.Y, double(Y + 1)));
				}
			}
		}
		Ink.Middle = Ink.Count > 0 ? (Low + High) * 0.5 : FVector2D::ZeroVector;
		return Ink;
	}
}

TEST_F(SceneUIKeyboardOnScreenTest, APictureOfTheKeyboardShowsItsLabelsInTheKeysMiddlesAndACaretBarAfterTheText)
{
	if (!RendererTest::EnsureHeadlessRenderer())
	{
		GTEST_SKIP() << "No EGL device can be opened in this environment";
	}
	Widget->CaretLine = 0;
	// Column 5 is the place after the last letter of "hello". Line and column are set before the
	// text, and the redraw then shows both.
	Widget->CaretColumn = 5;
	Widget->SetPreviewText(FText::FromString(TEXT("hello")));
	Redraw();
	const UTextureRenderTarget2D* Target = Component->GetRenderTarget();
	ASSERT_NE(Target, nullptr);
	FRenderedImage Picture;
	Picture.Size = FIntPoint(Target->SizeX, Target->SizeY);
	Picture.Pixels = Target->GetPixels();
	RendererTest::Dump(Picture, TEXT("scene_ui_keyboard"));
	ASSERT_EQ(Picture.Size, FIntPoint(620, 360));
	// Turns panel units into pixels. Every position from OnPanel has to be multiplied by it before
	// it is used on the picture.
	const FVector2D Scale(Picture.Size.X / Widget->GetCachedGeometry().GetLocalSize().X, Picture.Size.Y / Widget->GetCachedGeometry().GetLocalSize().Y);

	// Each key's label: ink around the key's middle, none in its corners' quarter.
	for (const TCHAR* Label : {TEXT("q"), TEXT("w"), TEXT("a"), TEXT("Shift"), TEXT("?123"), TEXT("EN")})
	{
		const UVornicNewPortalTextButton* Key = FindKey(*Widget, Label);
		ASSERT_NE(Key, nullptr) << TCHAR_TO_UTF8(Label);
		const FVector2D Size = Key->GetCachedGeometry().GetLocalSize();
		// 4 units in from every side, so the key's own edge is not counted as ink.
		const FVector2D Min = OnPanel(*Key, FVector2D(4.0, 4.0)) * Scale;
		const FVector2D Max = OnPanel(*Key, Size - FVector2D(4.0, 4.0)) * Scale;
		// The key's colour is taken from the picture, 2 pixels inside the corner of the rectangle
		// where the label does not reach, so the check does not depend on the style's colours.
		const FLinearColor Background = Picture.Pixels[int32(Min.Y + 2) * Picture.Size.X + int32(Min.X + 2)];
		const FInk Ink = InkIn(Picture, Min, Max, Background);
		const FVector2D Middle = (Min + Max) * 0.5;
		// A key without a drawn label fails here, before its meaningless middle is compared.
		EXPECT_GT(Ink.Count, 6) << TCHAR_TO_UTF8(Label);
		EXPECT_NEAR(Ink.Middle.X, Middle.X, 3.0) << TCHAR_TO_UTF8(Label);
		// Wider than across, because ink is not centred in its line: a q hangs below the baseline
		// and a w does not.
		EXPECT_NEAR(Ink.Middle.Y, Middle.Y, 4.0) << TCHAR_TO_UTF8(Label);
	}

	// The caret: a bar as tall as a line just after "hello", and no bar character in the text.
	EXPECT_EQ(Widget->PreviewText->GetText().ToString(), TEXT("hello"));
	// The caret is moved by its render transform, so its place is read from there, as an offset
	// within the preview text.
	const FVector2D CaretTop = OnPanel(*Widget->PreviewText, FVector2D(Widget->PreviewCaret->RenderTransform.Translation.X, 0.0)) * Scale;
	const FVector2D TextMin = OnPanel(*Widget->PreviewText, FVector2D(0.0, 0.0)) * Scale;
	// The background of the preview, sampled 12 pixels right of the caret, a stretch the last
	// check requires to be empty.
	const FLinearColor Well = Picture.Pixels[int32(TextMin.Y) * Picture.Size.X + int32(CaretTop.X + 12)];
	const double LineHeight = Widget->PreviewLineHeight() * FVornicNewPortalStyle::LineHeightPercent() * Scale.Y;
	// Four pixels wide, from one left of the caret to three right of it, which leaves room for
	// rounding of a two-pixel bar.
	const FInk Bar = InkIn(Picture, FVector2D(CaretTop.X - 1.0, CaretTop.Y), FVector2D(CaretTop.X + 3.0, CaretTop.Y + LineHeight), Well);
	EXPECT_GT(Bar.Count, int32(LineHeight * 1.5)) << "a two-pixel bar down the line";
	// Starts one pixel past the rectangle above, so the bar itself is not counted here.
	const FInk After = InkIn(Picture, FVector2D(CaretTop.X + 4.0, CaretTop.Y), FVector2D(CaretTop.X + 40.0, CaretTop.Y + LineHeight), Well);
	EXPECT_EQ(After.Count, 0) << "nothing is drawn after the caret";
}
