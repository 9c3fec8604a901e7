// What the host changes on a user's controller reaches that user's machine: the permission flags
// with their events, the microphone muted there (never on the host), the room's navigation option,
// the view the host gives the user's character, and the vibration the host asks of the user.
#include "../Play/ViewerRoomFixture.h"
#include "HapticHeadset.h"

#include "Characters/VornicCommonCharacter.h"
#include "Characters/VornicController.h"
#include "System/VornicViewerGameState.h"
#include "VornicVoiceManager.h"

#include <gtest/gtest.h>

using namespace VornicPlayTests;

namespace
{
	constexpr int32 Ada = 1;

	class ControllerRoom : public FViewerRoomTest
	{
	protected:
		void SetUp() override
		{
			OpenRoom(2);
			SavedMuted = FVornicVoiceManager::Get().bInputMuted;
		}
		void TearDown() override
		{
			FVornicVoiceManager::Get().bInputMuted = SavedMuted;
			FViewerRoomTest::TearDown();
		}
		bool SavedMuted = true;
	};
}

TEST_F(ControllerRoom, PermissionChangesReachTheUsersMachineAndAWithdrawnMicrophoneMutesOnlyThere)
{
	ASSERT_TRUE(Session->ConnectClient(Ada, TEXT("?Name=Ada")));
	AVornicController* AdaOnHost = ServerPlayer(Ada);
	AVornicController* AdaHere = ClientPlayer(Ada);
	ASSERT_NE(AdaOnHost, nullptr);
	ASSERT_NE(AdaHere, nullptr);
	// Let the join settle (a late joiner's own muting belongs to its join).
	Session->TickFrames(5);
	int32 Interaction = 0;
	int32 HubMenu = 0;
	int32 Mic = 0;
	AdaHere->InteractionPermissionChangedEvent.AddLambda([&] { ++Interaction; });
	AdaHere->HubMenuPermissionChangedEvent.AddLambda([&] { ++HubMenu; });
	AdaHere->MicPermissionChangedEvent.AddLambda([&] { ++Mic; });
	FVornicVoiceManager& Voice = FVornicVoiceManager::Get();

	AdaOnHost->Server_SetEnableInteract(!AdaOnHost->GetEnableInteract());
	AdaOnHost->Server_SetEnableHubMenu(!AdaOnHost->IsHubMenuEnabled());
	EXPECT_TRUE(Session->TickUntil([&] { return Interaction == 1 && HubMenu == 1; }));
	EXPECT_EQ(AdaHere->GetEnableInteract(), AdaOnHost->GetEnableInteract());
	EXPECT_EQ(AdaHere->IsHubMenuEnabled(), AdaOnHost->IsHubMenuEnabled());

	if (!AdaOnHost->GetEnableMic())
	{
		AdaOnHost->Server_SetEnableMic(true);
		ASSERT_TRUE(Session->TickUntil([&] { return Mic == 1; }));
		Mic = 0;
	}
	Voice.bInputMuted = false;
	AdaOnHost->Server_SetEnableMic(false);
	// The host's copy of Ada's controller mutes nobody on the host.
	EXPECT_FALSE(Voice.bInputMuted);
	EXPECT_TRUE(Session->TickUntil([&] { return Mic == 1; }));
	EXPECT_FALSE(AdaHere->GetEnableMic());
	EXPECT_TRUE(Voice.bInputMuted);
	// Allowed again, the microphone stays muted until the user unmutes it.
	AdaOnHost->Server_SetEnableMic(true);
	EXPECT_TRUE(Session->TickUntil([&] { return Mic == 2; }));
	EXPECT_TRUE(Voice.bInputMuted);

	// The room's navigation option reaches the start data of Ada's game state.
	AdaOnHost->SetMultiPlayerNavigationModeOption(ENavigationMode::eMechanical);
	const AVornicViewerGameState* AdaGameState = Session->GetClientWorld(Ada)->GetGameState<AVornicViewerGameState>();
	ASSERT_NE(AdaGameState, nullptr);
	EXPECT_TRUE(Session->TickUntil([&] { return AdaGameState->StartData.NavigationType == ENavigationMode::eMechanical; }));
}

TEST_F(ControllerRoom, AViewSetOnTheHostTurnsTheUserOnTheirOwnMachine)
{
	ASSERT_TRUE(Session->ConnectClient(Ada, TEXT("?Name=Ada")));
	AVornicCommonCharacter* AdaOnAda = nullptr;
	AVornicCommonCharacter* AdaPawn = GiveDesktopPawn(Ada, AdaOnAda);
	ASSERT_TRUE(AdaPawn && AdaOnAda);
	AVornicController* AdaHere = ClientPlayer(Ada);
	ASSERT_NE(AdaHere, nullptr);

	// Ada's view is hers to drive: the host's call turns her controller on her machine, to the view
	// as given (looking down as well).
	AdaPawn->SetCharacterView(FRotator(25.0, 75.0, 0.0));
	EXPECT_TRUE(Session->TickUntil([&] { return FMath::IsNearlyEqual(FRotator::NormalizeAxis(AdaHere->GetControlRotation().Yaw), 75.0, 1e-3); }));
	EXPECT_NEAR(FRotator::NormalizeAxis(AdaHere->GetControlRotation().Pitch), 25.0, 1e-3);
	EXPECT_NEAR(FRotator::NormalizeAxis(AdaOnAda->GetActorRotation().Yaw), 75.0, 1e-3);
}

TEST_F(ControllerRoom, AVibrationAskedOnTheHostRunsOnTheUsersMachine)
{
	// One scripted headset serves every machine of the process; only a local player reaches it.
	FHapticHeadset Headset;
	ASSERT_TRUE(Headset.System.IsValid());
	ASSERT_TRUE(Session->ConnectClient(Ada, TEXT("?Name=Ada")));
	AVornicController* AdaOnHost = ServerPlayer(Ada);
	AVornicController* AdaHere = ClientPlayer(Ada);
	ASSERT_TRUE(AdaOnHost && AdaHere);
	Session->TickFrames(5);
	Headset.Clear();
	const TArray<FScriptedXRHapticEvent>& Log = Headset.Log();

	AdaOnHost->EnableControllerVibration(TEXT("Right"), TEXT("Medium"), TEXT("High"), 0.0f);
	EXPECT_TRUE(Session->TickUntil([&] { return AdaHere->GetWorld()->GetTimerManager().IsTimerActive(AdaHere->RightVibrationTimer); }));
	EXPECT_TRUE(Session->TickUntil([&] { return !Log.IsEmpty(); }));
	ASSERT_FALSE(Log.IsEmpty());
	EXPECT_EQ(Log[0].Hand, EControllerHand::Right);
	EXPECT_FLOAT_EQ(Log[0].Amplitude, 1.0f);

	AdaOnHost->DisableControllerVibration(TEXT("Right"));
	EXPECT_TRUE(Session->TickUntil([&] { return !AdaHere->GetWorld()->GetTimerManager().IsTimerActive(AdaHere->RightVibrationTimer); }));
	EXPECT_FLOAT_EQ(Log.Last().Amplitude, 0.0f);
	// The host's own player was never asked.
	EXPECT_FALSE(Host->GetTimerManager().IsTimerActive(HostPlayer->RightVibrationTimer));
}
