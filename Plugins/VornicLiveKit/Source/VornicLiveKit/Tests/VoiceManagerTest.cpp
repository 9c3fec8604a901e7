// The voice manager without the voice library: its settings, the library's absence (every join
// false, the places searched named in order, no second attempt), identities made safe, a dedicated
// server without voice, and the participant records and speakers it keeps from the room's reports.
#include "Components/AudioComponent.h"
#include "Components/SceneComponent.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "HAL/IConsoleManager.h"
#include "LiveKitFfi.h"
#include "Misc/OutputDevice.h"
#include "Misc/OutputDeviceRedirector.h"
#include "Sound/SoundWaveProcedural.h"
#include "UObject/UObjectGlobals.h"
#include "Misc/ConfigCacheIni.h"
#include "Tests/EngineTestFixture.h"
#include "VornicVoiceManager.h"
#include "VornicVoiceSpeaker.h"

#include <gtest/gtest.h>
#include <mutex>
#include <vector>

namespace VoiceManagerTests
{
	const TCHAR* const Section = FVornicVoiceManager::SettingsSection;

	class VoiceManager : public ::testing::Test
	{
	protected:
		// The engine (its settings and audio device) for every case.
		FTestWorld Engine;
		void TearDown() override
		{
			FVornicVoiceManager& Voice = FVornicVoiceManager::Get();
			Voice.LogoutVoice();
			Voice.Shutdown();
			Voice.DisplayName.Empty();
			GConfig->EmptySection(Section, GEngineIni);
		}
	};
}

using namespace VoiceManagerTests;

TEST_F(VoiceManager, TheServiceAddressIsTakenOnlyAsHttpAndTheOtherSettingsKeepTheirDefaults)
{
	struct FCase
	{
		const TCHAR* Ini;
		const TCHAR* Url;
	} Cases[] = {
		{TEXT("  \"https://voice.example.test/base\"  "), TEXT("https://voice.example.test/base")},
		{TEXT("HTTP://127.0.0.1:7880"), TEXT("HTTP://127.0.0.1:7880")},
		{TEXT("ftp://voice.example.test"), FVornicVoiceManager::DefaultServiceUrl},
		{TEXT("voice.example.test"), FVornicVoiceManager::DefaultServiceUrl},
		{TEXT("\""), FVornicVoiceManager::DefaultServiceUrl},
		{TEXT("\"\""), FVornicVoiceManager::DefaultServiceUrl},
	};
	FVornicVoiceManager& Voice = FVornicVoiceManager::Get();
	for (const FCase& Case : Cases)
	{
		GConfig->SetString(Section, TEXT("ServiceUrl"), Case.Ini, GEngineIni);
		Voice.LoadSettings();
		EXPECT_EQ(Voice.ServiceUrl, Case.Url) << TCHAR_TO_UTF8(Case.Ini);
	}
	// A previous limit does not outlive a missing key; the booleans and delay keep their defaults.
	GConfig->SetInt(Section, TEXT("MaxParticipants"), 8, GEngineIni);
	Voice.LoadSettings();
	EXPECT_EQ(Voice.MaxParticipants, 8);
	GConfig->EmptySection(Section, GEngineIni);
	Voice.LoadSettings();
	EXPECT_EQ(Voice.MaxParticipants, 0);
	EXPECT_EQ(Voice.ServiceUrl, FVornicVoiceManager::DefaultServiceUrl);
	EXPECT_TRUE(Voice.bEchoCancellation && Voice.bNoiseSuppression && Voice.bAutoGainControl);
	EXPECT_EQ(Voice.EchoCancellerDelayMs, 60);
	GConfig->SetBool(Section, TEXT("bPositionalByDefault"), false, GEngineIni);
	Voice.Init(false);
	EXPECT_FALSE(Voice.bPositional);
}

TEST_F(VoiceManager, WithoutTheLibraryEveryJoinFailsNamingThePlacesSearchedOnce)
{
	FVornicVoiceManager& Voice = FVornicVoiceManager::Get();
	EXPECT_FALSE(Voice.EnsureVoiceEngine()) << "not initialised";
	Voice.Init(false);
	EXPECT_FALSE(Voice.LoginVoice(FString()));
	EXPECT_TRUE(Voice.LocalIdentity.IsEmpty());
	ASSERT_TRUE(Voice.LoginVoice(TEXT("ada lovelace@x")));
	EXPECT_EQ(Voice.LocalIdentity, TEXT("ada-lovelace-x"));
	EXPECT_EQ(Voice.DisplayName, TEXT("ada-lovelace-x"));

	EXPECT_FALSE(Voice.JoinVoiceRoom(TEXT("Studio"), TEXT("Ada"), 0));
	const FString Error = Voice.GetLastError();
	int32 At = -1;
	for (const FString& Candidate : FLiveKitFfi::GetLibraryCandidates())
	{
		const int32 Found = Error.Find(Candidate, ESearchCase::CaseSensitive, ESearchDir::FromStart, At + 1);
		EXPECT_GT(Found, At) << TCHAR_TO_UTF8(*Candidate) << " in " << TCHAR_TO_UTF8(*Error);
		At = Found;
	}
	EXPECT_EQ(Voice.GetState(), EVornicVoiceState::Disconnected);
	// No second attempt: a later join fails at once with the same text.
	Voice.Shutdown();
	Voice.Init(false);
	Voice.LoginVoice(TEXT("ada"));
	EXPECT_FALSE(Voice.JoinVoiceChannels(1, TEXT("L1")));
	EXPECT_FALSE(Voice.JoinVoiceChannels(1, TEXT("L1")));
	EXPECT_EQ(Voice.GetLastError(), Error);
	EXPECT_FALSE(Voice.IsInVoiceChannel());
	EXPECT_TRUE(Voice.GetCurrentRoom().IsEmpty());
}

TEST_F(VoiceManager, ADedicatedServerHasNoVoice)
{
	FVornicVoiceManager& Voice = FVornicVoiceManager::Get();
	Voice.Init(true);
	Voice.LoginVoice(TEXT("server"));
	EXPECT_FALSE(Voice.EnsureVoiceEngine());
	EXPECT_FALSE(Voice.JoinVoiceRoom(TEXT("Studio"), TEXT("S"), 0));
	EXPECT_EQ(Voice.GetMicrophone(), nullptr);
	EXPECT_EQ(Voice.GetDeviceProbe(), nullptr);
}

TEST_F(VoiceManager, RecordsAndSpeakersFollowTheRoomsReports)
{
	FVornicVoiceManager& Voice = FVornicVoiceManager::Get();
	Voice.Init(false);
	Voice.LoginVoice(TEXT("ada"));
	std::vector<FVornicVoiceParticipant> Told;
	const FDelegateHandle Notices = Voice.OnParticipantChanged.AddLambda([&Told](const FVornicVoiceParticipant& P) { Told.push_back(P); });

	Voice.HandleParticipantJoined(TEXT("bob"), TEXT("Bob"));
	Voice.HandleParticipantJoined(TEXT("cy"), TEXT("Cy"));
	ASSERT_EQ(Told.size(), 2u);
	EXPECT_FALSE(Told[0].bIsLocal);
	// Only the records whose speaking changes are told, names compared ignoring case.
	Told.clear();
	Voice.HandleActiveSpeakers({TEXT("BOB")});
	ASSERT_EQ(Told.size(), 1u);
	EXPECT_TRUE(Told[0].bIsSpeaking);
	Voice.HandleActiveSpeakers({TEXT("bob")});
	EXPECT_EQ(Told.size(), 1u);
	// A mute also ends speaking.
	Voice.HandleParticipantMuteChanged(TEXT("bob"), true);
	ASSERT_EQ(Told.size(), 2u);
	EXPECT_TRUE(Told[1].bIsMuted);
	EXPECT_FALSE(Told[1].bIsSpeaking);

	// Audio arrives: a speaker made with the manager's hearing, positional mode and volume.
	Voice.ToggleMuteSelfOutput(true);
	UVornicVoiceSpeaker* Speaker = Voice.EnsureSpeaker(TEXT("bob"));
	ASSERT_NE(Speaker, nullptr);
	EXPECT_EQ(Voice.EnsureSpeaker(TEXT("BOB")), Speaker);
	EXPECT_TRUE(Told.back().bHasAudio);
	ASSERT_NE(Speaker->GetAudioComponent(), nullptr);
	EXPECT_EQ(Speaker->GetAudioComponent()->VolumeMultiplier, 0.0f);
	Voice.ToggleMuteSelfOutput(false);
	EXPECT_EQ(Speaker->GetAudioComponent()->VolumeMultiplier, 1.0f);
	const uint8 Pcm[960] = {};
	Voice.HandleAudioFrame(1, TEXT("Bob"), Pcm, sizeof(Pcm));
	Voice.HandleAudioFrame(2, TEXT("nobody"), Pcm, sizeof(Pcm));
	EXPECT_EQ(Speaker->GetWave()->GetAvailableAudioByteCount(), 960);

	// Positional playback: zero locations switch it off for every speaker, anything else on.
	AActor* Avatar = Engine.GetWorld()->SpawnActor<AActor>();
	USceneComponent* Root = NewObject<USceneComponent>(Avatar);
	Avatar->SetRootComponent(Root);
	Root->RegisterComponent();
	Voice.SetSpeakerActor(TEXT("bob"), Avatar);
	EXPECT_EQ(Voice.GetSpeakerActor(TEXT("BOB")), Avatar);
	EXPECT_TRUE(Speaker->GetAudioComponent()->bAllowSpatialization);
	Voice.Set3DPositionalLocation(FVector::ZeroVector, FVector(0.00005, 0, 0), FVector::ForwardVector, FVector::UpVector);
	EXPECT_FALSE(Voice.bPositional);
	EXPECT_FALSE(Speaker->GetAudioComponent()->bAllowSpatialization);
	Voice.Set3DPositionalLocation(FVector::ZeroVector, FVector(0, 0, 0.001), FVector::ZeroVector, FVector::ZeroVector);
	EXPECT_TRUE(Voice.bPositional);
	EXPECT_TRUE(Speaker->GetAudioComponent()->bAllowSpatialization);
	// The local identity never gets a speaker; clearing never makes one.
	Voice.SetSpeakerActor(TEXT("ADA"), Avatar);
	EXPECT_EQ(Voice.FindSpeaker(TEXT("ada")), nullptr);
	Voice.ClearSpeakerActor(TEXT("cy"));
	EXPECT_EQ(Voice.FindSpeaker(TEXT("cy")), nullptr);
	Voice.ClearSpeakerActor(TEXT("bob"));
	EXPECT_EQ(Voice.GetSpeakerActor(TEXT("bob")), nullptr);

	// Leaving with a speaker: first told by the speaker's removal, then once more as removed.
	Told.clear();
	Voice.HandleParticipantLeft(TEXT("bob"));
	ASSERT_EQ(Told.size(), 2u);
	for (const FVornicVoiceParticipant& P : Told)
	{
		EXPECT_EQ(P.Identity, TEXT("bob"));
		EXPECT_FALSE(P.bHasAudio);
		EXPECT_FALSE(P.bIsSpeaking);
	}
	EXPECT_EQ(Voice.FindSpeaker(TEXT("bob")), nullptr);
	// Without a speaker: told once.
	Told.clear();
	Voice.HandleParticipantLeft(TEXT("cy"));
	EXPECT_EQ(Told.size(), 1u);
	Voice.HandleParticipantLeft(TEXT("cy"));
	EXPECT_EQ(Told.size(), 1u);
	Voice.OnParticipantChanged.Remove(Notices);
}

TEST_F(VoiceManager, AStreamsFramesFollowTheSpeakerOfTheIdentityItCarriesNow)
{
	FVornicVoiceManager& Voice = FVornicVoiceManager::Get();
	Voice.Init(false);
	const uint8 Frame[4] = {1, 2, 3, 4};
	const auto Waiting = [&Voice](const TCHAR* Identity) { return Voice.FindSpeaker(Identity)->GetWave()->GetAvailableAudioByteCount(); };
	// A stream without a speaker loses its frames until the speaker exists.
	Voice.HandleAudioFrame(7, TEXT("dee"), Frame, sizeof(Frame));
	Voice.EnsureSpeaker(TEXT("dee"));
	Voice.EnsureSpeaker(TEXT("eve"));
	Voice.HandleAudioFrame(7, TEXT("dee"), Frame, sizeof(Frame));
	Voice.HandleAudioFrame(7, TEXT("dee"), Frame, sizeof(Frame));
	EXPECT_EQ(Waiting(TEXT("dee")), 8);
	// The same handle carrying another identity (its stream closed and the handle came back).
	Voice.HandleAudioFrame(7, TEXT("eve"), Frame, sizeof(Frame));
	EXPECT_EQ(Waiting(TEXT("dee")), 8);
	EXPECT_EQ(Waiting(TEXT("eve")), 4);
	// A speaker made again for the identity receives the stream, not the one removed.
	UVornicVoiceSpeaker* Removed = Voice.FindSpeaker(TEXT("eve"));
	Voice.RemoveSpeaker(TEXT("eve"));
	Voice.HandleAudioFrame(7, TEXT("eve"), Frame, sizeof(Frame));
	EXPECT_EQ(Removed->GetWave()->GetAvailableAudioByteCount(), 0);
	UVornicVoiceSpeaker* Again = Voice.EnsureSpeaker(TEXT("EVE"));
	ASSERT_NE(Again, Removed);
	Voice.HandleAudioFrame(7, TEXT("eve"), Frame, sizeof(Frame));
	EXPECT_EQ(Again->GetWave()->GetAvailableAudioByteCount(), 4);
	EXPECT_EQ(Removed->GetWave()->GetAvailableAudioByteCount(), 0);
	// After every speaker goes, no frame reaches one.
	Voice.Shutdown();
	Voice.HandleAudioFrame(7, TEXT("eve"), Frame, sizeof(Frame));
	EXPECT_EQ(Again->GetWave()->GetAvailableAudioByteCount(), 0);
}

namespace VoiceManagerTests
{
	class FVoiceStatusLines : public FOutputDevice
	{
	public:
		FVoiceStatusLines() { GLog->AddOutputDevice(this); }
		~FVoiceStatusLines() override { GLog->RemoveOutputDevice(this); }
		void Serialize(const TCHAR* Message, ELogVerbosity::Type, const FName&) override
		{
			std::lock_guard<std::mutex> Guard(Mutex);
			Text += Message;
			Text += TEXT("\n");
		}
		FString Get()
		{
			std::lock_guard<std::mutex> Guard(Mutex);
			return Text;
		}

	private:
		std::mutex Mutex;
		FString Text;
	};
}

TEST_F(VoiceManager, TheStatusCommandLogsTheRoomItsParticipantsAndTheSpeakersActors)
{
	IConsoleObject* Command = IConsoleManager::Get().FindConsoleObject(TEXT("Vornic.Voice.Status"));
	ASSERT_NE(Command, nullptr);
	EXPECT_EQ(FString(Command->GetHelp()), TEXT("Print the state of the Vornic voice client: library, room, participants, devices."));
	FVornicVoiceManager& Voice = FVornicVoiceManager::Get();
	Voice.Init(false);
	Voice.LoginVoice(TEXT("ada"));
	Voice.HandleParticipantJoined(TEXT("bob"), TEXT("Bob"));
	Voice.EnsureSpeaker(TEXT("bob"));
	FVoiceStatusLines Lines;
	ASSERT_TRUE(IConsoleManager::Get().ProcessUserConsoleInput(TEXT("Vornic.Voice.Status"), *GLog, nullptr));
	const FString Logged = Lines.Get();
	EXPECT_TRUE(Logged.Contains(TEXT("state Disconnected"))) << TCHAR_TO_UTF8(*Logged);
	EXPECT_TRUE(Logged.Contains(TEXT("participant bob (Bob)"))) << TCHAR_TO_UTF8(*Logged);
	EXPECT_TRUE(Logged.Contains(TEXT("speaker bob follows none"))) << TCHAR_TO_UTF8(*Logged);
	Voice.HandleParticipantLeft(TEXT("bob"));
}
