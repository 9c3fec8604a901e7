// The headset's scene tour: it waits for two quiet seconds like the other shells, and while the
// viewer is in a relay room no tour starts and a running one is stopped.
#include "VRSessionFixture.h"

#include "Collab/VornicCollabManager.h"
#include "GUI/Tour/VornicSceneTourSubsystem.h"
#include "GUI/Tour/VornicTourRunner.h"
#include "GUI/Tour/VornicTourStore.h"
#include "System/VornicViewerGameState.h"

using namespace VornicVRTests;

namespace
{
	class VRSceneTourTest : public FVRSessionTest
	{
	protected:
		void SetUp() override
		{
			FVornicTourStore::ResetAll();
			ASSERT_NE(Start(StandingScript()), nullptr);
			Player->SetNavigationType(ENavigationMode::eVR, FVector(0.0, 0.0, 100.0), FQuat::Identity);
			ASSERT_TRUE(Player->IsVRMode());
			Play->GameState->bIsSceneStarted = true;
			Tours = Play->GetWorld()->GetSubsystem<UVornicSceneTourSubsystem>();
			ASSERT_NE(Tours, nullptr);
			Collab = UVornicCollabManager::Get(Play->GetWorld());
			ASSERT_NE(Collab, nullptr);
		}
		void TearDown() override
		{
			// TearDown also runs when SetUp stopped at a failed assertion, so Collab can still be
			// null here. The launch is cleared before the base TearDown destroys the world the
			// manager was taken from.
			if (Collab)
			{
				Collab->CurrentLaunch.Reset();
			}
			FVornicTourStore::ResetAll();
			FVRSessionTest::TearDown();
		}
		bool Running() const { return Tours->GetRunner() && Tours->GetRunner()->IsRunning(); }

		UVornicSceneTourSubsystem* Tours = nullptr;
		UVornicCollabManager* Collab = nullptr;
	};
}

TEST_F(VRSceneTourTest, InARelayRoomNoTourStartsAndARunningOneStops)
{
	// An engaged ticket, even a default one, is what counts as being in a room. Three seconds is
	// longer than the two quiet seconds, so a tour would have started by now without it.
	Collab->CurrentLaunch = FVornicCollabSceneTicket();
	RunFor(3.0);
	EXPECT_EQ(Tours->GetQuietTime(), 0.f) << "a room keeps the scene from counting as quiet";
	EXPECT_FALSE(Running());
	EXPECT_FALSE(FVornicTourStore::IsDone(FVornicTourStore::SceneVR));

	Collab->CurrentLaunch.Reset();
	// The quiet time was still 0 here, so 2.5 s (125 frames of 1/50 s) leaves half a second to
	// spare.
	RunFor(2.5);
	ASSERT_TRUE(Running()) << "two quiet seconds after the room is left";
	EXPECT_EQ(Tours->GetRunner()->GetTourId(), FVornicTourStore::SceneVR);

	Collab->CurrentLaunch = FVornicCollabSceneTicket();
	// Five frames are enough, as leaving the quiet state needs no waiting time.
	RunFor(0.1);
	EXPECT_FALSE(Running()) << "joining a room stops it";
	EXPECT_EQ(Tours->GetRunningKind(), UVornicSceneTourSubsystem::ETourKind::None);
}
