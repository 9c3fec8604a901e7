// Scene building's pointer indicator: a headset user's pointer hides while a node is being moved,
// a desktop user's stays.
#include "VRSessionFixture.h"

#include "Interaction/VornicInteractionHandler.h"
#include "Interaction/VornicSceneBuildingMode.h"

using namespace VornicVRTests;

TEST_F(FVRSessionTest, SceneBuildingHidesTheHeadsetPointerWhileAMoveRunsButNotTheDesktopOne)
{
	ASSERT_NE(Start(StandingScript()), nullptr);
	AVornicTransformNode* Chair = GrabbableNodeAt(FVector(200, 0, 100));
	struct FCase
	{
		ENavigationMode Mode;
		bool bShownWhileMoving;
	};
	// Both cases run in one session on the same player and chair, so the second pass starts from
	// whatever the first left behind.
	for (const FCase& Case : {FCase{ENavigationMode::eVR, false}, FCase{ENavigationMode::eDesktop, true}})
	{
		Player->SetNavigationType(Case.Mode, FVector(0, 0, 100), FQuat::Identity);
		Play->Tick(Frame);
		ASSERT_EQ(Player->GetViewerMode(), Case.Mode);
		// Looked up afresh in each pass, from the pawn the player has after the switch.
		UVornicInteractionHandler* Handler = Player->GetPawn() ? Player->GetPawn()->FindComponentByClass<UVornicInteractionHandler>() : nullptr;
		ASSERT_NE(Handler, nullptr) << int(Case.Mode);
		Handler->SetSceneBuildingActive(true);
		UVornicSceneBuildingMode* Mode = Handler->GetActiveModeAs<UVornicSceneBuildingMode>();
		ASSERT_NE(Mode, nullptr) << int(Case.Mode);
		Play->Tick(Frame);
		const auto Shown = [&] {
			EVornicIndicator Kind = -1;
			// Starts false, so a call that leaves it unset fails the shown check before the move.
			bool bShow = false;
			EXPECT_TRUE(Mode->GetInteractionIndicator(0, Kind, bShow));
			EXPECT_EQ(Kind, 3);
			return bShow;
		};
		// Without this check, the headset case would also pass if its pointer never showed at all.
		EXPECT_TRUE(Shown()) << int(Case.Mode) << ": nothing moves yet";
		FVornicSetTargetInfo Carry;
		// The same id that Shown asks about, so the move and the indicator belong to one pointer.
		Carry.InteractionID = 0;
		Mode->SetSceneBuildingTarget(Chair, Carry);
		ASSERT_TRUE(Mode->IsInteracting()) << int(Case.Mode);
		EXPECT_EQ(Shown(), Case.bShownWhileMoving) << int(Case.Mode);
		Handler->SetSceneBuildingActive(false);
	}
}
