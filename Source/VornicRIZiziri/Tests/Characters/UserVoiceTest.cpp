// Voice chat around the characters: the local user's talking state and voice identity reach the
// host, a remote user's voice plays from their character until it leaves, and the positional
// listener follows the local user.
#include "../Play/ViewerRoomFixture.h"

#include "Characters/VornicCommonCharacter.h"
#include "Characters/VornicPlayerState.h"
#include "Components/CapsuleComponent.h"
#include "VornicVoiceManager.h"

#include <gtest/gtest.h>

using namespace VornicPlayTests;

namespace
{
	constexpr int32 Ada = 1;

	// The voice manager is one for the process: each test starts and ends with a clean one.
	void ResetVoice()
	{
		FVornicVoiceManager& Voice = FVornicVoiceManager::Get();
		for (const FVornicVoiceParticipant& Participant : Voice.GetParticipants())
		{
			Voice.RemoveParticipant(Participant.Identity);
		}
		Voice.ClearSpeakerActor(TEXT("ada-voice"));
		Voice.LocalIdentity.Reset();
		Voice.ToggleMuteSelfInput(false);
		Voice.Set3DPositionalLocation(FVector::ZeroVector, FVector::ZeroVector, FVector::ZeroVector, FVector::ZeroVector);
	}

	class UserVoiceRoom : public FViewerRoomTest
	{
	protected:
		void SetUp() override
		{
			ResetVoice();
			OpenRoom(2);
		}
		void TearDown() override
		{
			FViewerRoomTest::TearDown();
			ResetVoice();
		}
	};
}

TEST_F(UserVoiceRoom, TheLocalUsersVoiceReachesTheHostAndARemoteVoicePlaysFromItsCharacterUntilItLeaves)
{
	ASSERT_TRUE(Session->ConnectClient(Ada, TEXT("?Name=Ada")));
	AVornicController* AdaOnHost = ServerPlayer(Ada);
	ASSERT_NE(AdaOnHost, nullptr);
	AVornicCommonCharacter* AdaOnAda = nullptr;
	AVornicCommonCharacter* AdaPawn = GiveDesktopPawn(Ada, AdaOnAda);
	ASSERT_TRUE(AdaPawn && AdaOnAda);

	// Positional voice (the scene's default): the listener goes with Ada's own character.
	Session->TickFrames(2);
	FVornicVoiceManager& Voice = FVornicVoiceManager::Get();
	EXPECT_TRUE(Voice.bPositional);
	// (as of the last frame: the character may still settle on the floor)
	EXPECT_TRUE(Voice.ListenerLocation.Equals(AdaOnAda->GetCapsuleComponent()->GetComponentLocation(), 1.0));
	EXPECT_TRUE(Voice.ListenerUp.Equals(FVector::UpVector));

	// Ada logs in to voice and starts speaking: the host learns her identity and that she talks,
	// and its copy of her character is where her voice plays from.
	Voice.LocalIdentity = TEXT("ada-voice");
	FVornicVoiceParticipant Speaking;
	Speaking.Identity = TEXT("ada-voice");
	Speaking.bIsLocal = true;
	Speaking.bIsSpeaking = true;
	Voice.UpdateParticipant(Speaking);
	const AVornicPlayerState* AdaState = AdaOnHost->GetPlayerState<AVornicPlayerState>();
	ASSERT_NE(AdaState, nullptr);
	ASSERT_TRUE(Session->TickUntil([&] { return AdaState->VoiceIdentity == TEXT("ada-voice") && AdaPawn->bIsTalking; }));
	// Host and Ada share one voice manager here, and a user's own voice never plays from a
	// character: the host's side binds again as a host without Ada's identity.
	Voice.LocalIdentity.Reset();
	const_cast<AVornicPlayerState*>(AdaState)->OnRep_VoiceIdentity();
	EXPECT_EQ(Voice.GetSpeakerActor(TEXT("ADA-VOICE")), AdaPawn);
	Speaking.bIsSpeaking = false;
	Voice.UpdateParticipant(Speaking);
	EXPECT_TRUE(Session->TickUntil([&] { return !AdaPawn->bIsTalking; }));
	// A remote participant's change leaves the talking state alone.
	FVornicVoiceParticipant Other;
	Other.Identity = TEXT("someone-else");
	Other.bIsSpeaking = true;
	Voice.UpdateParticipant(Other);
	Session->TickFrames(5);
	EXPECT_FALSE(AdaPawn->bIsTalking);

	// Ada's character leaves: her voice no longer plays from it, and the listener is put back.
	AdaOnHost->Server_SetNavigationType(ENavigationMode::eMechanical, FVector(0, 0, 92), FQuat::Identity);
	EXPECT_EQ(Voice.GetSpeakerActor(TEXT("ada-voice")), nullptr);
}
