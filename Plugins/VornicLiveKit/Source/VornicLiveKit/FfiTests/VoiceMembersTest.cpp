// Two machines in one voice room, each a process with its own voice manager and its own copy of the
// library's stand-in: Ada (a member process whose virtual microphone plays 440 Hz) and Bob (this test
// process). Ada's tone leaves Bob's main output from Ada's speaker at its frequency and level; while
// Ada is muted no frame of hers arrives; her leaving is told on Bob with her flags cleared; and both
// processes end with every library handle released once.
#include "Misc/ConfigCacheIni.h"
#include "Sound/SoundWaveProcedural.h"
#include "Tests/EngineTestFixture.h"
#include "VirtualCaptureDevices.h"
#include "VoiceMemberProcess.h"
#include "VoiceRoomStandIn.h"
#include "VoiceTestSupport.h"
#include "VornicVoiceManager.h"
#include "VornicVoiceSpeaker.h"
#include "WebServiceStandIn.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace VoiceTestSupport;

namespace VoiceMembersTests
{
	std::string TokenAnswer(const std::string& Token, const std::string& Url, const std::string& Identity)
	{
		return R"({"token":")" + Token + R"(","url":")" + Url + R"(","identity":")" + Identity + R"("})";
	}

	const FVornicVoiceParticipant* FindRecord(const TArray<FVornicVoiceParticipant>& Records, const TCHAR* Identity)
	{
		return Records.FindByPredicate([Identity](const FVornicVoiceParticipant& P) { return P.Identity == Identity; });
	}
}

using namespace VoiceMembersTests;

TEST(VoiceMembers, OneProcessesToneIsHeardInTheOtherUntilMutedAndItsLeavingIsTold)
{
	VornicTest::FVoiceRoomStandIn Server;
	VornicTest::FWebServiceStandIn Tokens;
	Server.Grant("tok-ada", "ada", "Ada");
	Server.Grant("tok-bob", "bob", "Bob");
	// One token service for both: the request names its identity.
	Tokens.SetAnswerWhenBodyHas("POST", "/api/token", "\"ada\"", 200, TokenAnswer("tok-ada", Server.Url(), "ada"));
	Tokens.SetAnswerWhenBodyHas("POST", "/api/token", "\"bob\"", 200, TokenAnswer("tok-bob", Server.Url(), "bob"));

	VornicTest::FVoiceMemberProcess Ada(VORNIC_VOICE_MEMBER_EXE, {Tokens.Origin(), "ada", "Ada", "Studio", "440"});
	ASSERT_TRUE(Ada.IsStarted());
	ASSERT_EQ(Ada.WaitForLine("connected", 60.0), "connected") << Ada.Output();

	FTestWorld Engine;
	Audio::FVirtualCaptureDevices::Get().RemoveAllDevices();
	Audio::FVirtualCaptureDeviceDesc Desc;
	Desc.Name = TEXT("Quiet microphone");
	Desc.Id = TEXT("quiet");
	Desc.SampleRate = 48000;
	Desc.NumChannels = 1;
	Audio::FVirtualCaptureSignal Silence;
	Silence.Amplitude = 0.0f;
	Audio::FVirtualCaptureDevices::Get().AddSignalDevice(Desc, Silence);
	const TCHAR* Section = FVornicVoiceManager::SettingsSection;
	GConfig->SetString(Section, TEXT("ServiceUrl"), UTF8_TO_TCHAR(Tokens.Origin().c_str()), GEngineIni);
	GConfig->SetBool(Section, TEXT("bEchoCancellation"), false, GEngineIni);
	FVornicVoiceManager& Voice = FVornicVoiceManager::Get();
	Voice.Init(false);
	Voice.PreferredInputDeviceId = TEXT("quiet");
	std::vector<FVornicVoiceParticipant> Told;
	const FDelegateHandle Notices = Voice.OnParticipantChanged.AddLambda([&Told](const FVornicVoiceParticipant& P) { Told.push_back(P); });
	// Bob's voice goes before his engine, however the test ends.
	struct FBobLeaves
	{
		FDelegateHandle Notices;
		~FBobLeaves()
		{
			FVornicVoiceManager& Voice = FVornicVoiceManager::Get();
			Voice.OnParticipantChanged.Remove(Notices);
			Voice.LogoutVoice();
			Voice.Shutdown();
			GConfig->EmptySection(FVornicVoiceManager::SettingsSection, GEngineIni);
			Audio::FVirtualCaptureDevices::Get().RemoveAllDevices();
		}
	} Cleanup{Notices};

	ASSERT_TRUE(Voice.LoginVoice(TEXT("bob")));
	ASSERT_TRUE(Voice.JoinVoiceRoom(TEXT("Studio"), TEXT("Bob"), 0));
	ASSERT_TRUE(TickUntil(Engine, [&] { return Voice.GetState() == EVornicVoiceState::Connected && Voice.FindSpeaker(TEXT("ada")); }, 30.0))
		<< TCHAR_TO_UTF8(*Voice.GetLastError());
	const TArray<FVornicVoiceParticipant> Present = Voice.GetParticipants();
	const FVornicVoiceParticipant* Record = FindRecord(Present, TEXT("ada"));
	ASSERT_NE(Record, nullptr);
	EXPECT_EQ(Record->DisplayName, TEXT("Ada"));
	EXPECT_FALSE(Record->bIsLocal);
	USoundWaveProcedural* Wave = Voice.FindSpeaker(TEXT("ada"))->GetWave();
	ASSERT_NE(Wave, nullptr);
	const auto Received = [Wave] { return Wave->GetConsumedByteCount() + Wave->GetAvailableAudioByteCount(); };

	// Ada starts muted: her microphone runs, but not one frame of hers reaches Bob.
	TickUntil(Engine, [] { return false; }, 0.6);
	EXPECT_EQ(Received(), 0);

	// Unmuted: her tone queues up in her speaker on Bob's side (Bob's frames stand still meanwhile),
	// then plays on Bob's main output at 440 Hz and the level she sent.
	ASSERT_TRUE(Ada.Send("unmute"));
	ASSERT_EQ(Ada.WaitForLine("ok unmute", 15.0), "ok unmute") << Ada.Output();
	ASSERT_TRUE(WaitUntil([&] { return Wave->GetAvailableAudioByteCount() >= 40 * 960; }, 20.0)) << Wave->GetAvailableAudioByteCount();
	Engine.TickFor(0.3f, 0.01f);
	const std::vector<float> Heard = RecentOutput(0.2);
	ASSERT_GT(Heard.size(), 4800u);
	EXPECT_NEAR(VornicTest::ToneFrequency(Heard), 440.0, 2.0);
	EXPECT_NEAR(20.0 * std::log10(VornicTest::Rms(Heard) / (0.5 / std::sqrt(2.0))), 0.0, 3.0) << "dB against Ada's microphone";
	EXPECT_TRUE(TickUntil(Engine, [&] {
		return std::any_of(Told.begin(), Told.end(), [](const FVornicVoiceParticipant& P) { return P.Identity == TEXT("ada") && P.bIsSpeaking; });
	}));

	// Muted again: Bob is told, and her frames stop.
	ASSERT_TRUE(Ada.Send("mute"));
	ASSERT_EQ(Ada.WaitForLine("ok mute", 15.0), "ok mute") << Ada.Output();
	ASSERT_TRUE(TickUntil(Engine, [&] {
		const TArray<FVornicVoiceParticipant> Now = Voice.GetParticipants();
		const FVornicVoiceParticipant* AdaNow = FindRecord(Now, TEXT("ada"));
		return AdaNow && AdaNow->bIsMuted;
	}));
	TickUntil(Engine, [] { return false; }, 0.2);
	const int64 Before = Received();
	TickUntil(Engine, [] { return false; }, 0.5);
	EXPECT_EQ(Received(), Before);

	// Ada leaves: her speaker and her record go on Bob's side, told with her flags cleared; her own
	// process has released every handle, each once.
	Told.clear();
	ASSERT_TRUE(Ada.Send("leave"));
	EXPECT_EQ(Ada.WaitForLine("left", 20.0), "left handles=0 unknown=0") << Ada.Output();
	ASSERT_TRUE(TickUntil(Engine, [&] { return !FindRecord(Voice.GetParticipants(), TEXT("ada")); }));
	EXPECT_EQ(Voice.FindSpeaker(TEXT("ada")), nullptr);
	std::vector<FVornicVoiceParticipant> AboutAda;
	std::copy_if(Told.begin(), Told.end(), std::back_inserter(AboutAda), [](const FVornicVoiceParticipant& P) { return P.Identity == TEXT("ada"); });
	ASSERT_FALSE(AboutAda.empty());
	for (const FVornicVoiceParticipant& P : AboutAda)
	{
		EXPECT_FALSE(P.bIsSpeaking);
		EXPECT_FALSE(P.bHasAudio);
	}
	ASSERT_TRUE(Ada.Send("quit"));
	EXPECT_EQ(Ada.WaitForExit(20.0), 0) << Ada.Output();

	Voice.OnParticipantChanged.Remove(Notices);
	Voice.LeaveVoiceChannels();
	EXPECT_TRUE(WaitUntil([&] { return Server.ParticipantCount() == 0; }));
	EXPECT_TRUE(TickUntil(Engine, [] { return OpenHandles() == 0; }, 5.0)) << OpenHandles();
	EXPECT_EQ(UnknownDrops(), 0);
}
