// Two machines in one voice room, each a process with its own voice manager and its own copy of the
// library's stand-in: Ada (a member process whose virtual microphone plays a tone or a spoken phrase)
// and Bob (this test process). Ada's tone leaves Bob's main output from Ada's speaker at its frequency
// and level, and her phrase reaches Bob with its loudness rising and falling as she spoke it; while
// Ada is muted no frame of hers arrives; her leaving is told on Bob with her flags cleared; and both
// processes end with every library handle released once. An installed member program also shows
// where the voice library is looked for first.
#include "Misc/ConfigCacheIni.h"
#include "Sound/SoundWaveProcedural.h"
#include "Tests/EngineTestFixture.h"
#include "Tests/ScratchFolder.h"
#include "VirtualCaptureDevices.h"
#include "VirtualMicrophones.h"
#include "VoiceMemberProcess.h"
#include "VoiceRoomStandIn.h"
#include "VoiceTestSupport.h"
#include "VornicVoiceManager.h"
#include "VornicVoiceSpeaker.h"
#include "WebServiceStandIn.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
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

	// Speech rendered by espeak-ng into a WAV file; empty when espeak-ng is not installed.
	std::string RenderSpeech(const VornicTests::FScratchFolder& Folder, const std::string& Phrase)
	{
		if (std::system("command -v espeak-ng >/dev/null 2>&1") != 0 || !Folder.Run("espeak-ng -w phrase.wav '" + Phrase + "'"))
		{
			return std::string();
		}
		const std::string File = Folder.Path("phrase.wav");
		return std::filesystem::file_size(File) > 44 ? File : std::string();
	}

	// A sound file as the virtual microphones deliver it: 48 kHz mono floats.
	std::vector<float> MicrophoneSamples(const std::string& File)
	{
		Audio::FVirtualCaptureDevices& Devices = Audio::FVirtualCaptureDevices::Get();
		std::vector<float> Samples;
		if (VornicTest::FVirtualMicrophones::AddFile(TEXT("Reading"), TEXT(""), UTF8_TO_TCHAR(File.c_str()), false, 48000, 1))
		{
			const auto Source = Devices.FindDevice(Devices.GetDevices().IndexOfByPredicate([](const Audio::FCaptureDeviceInfo& Info) { return Info.DeviceName == TEXT("Reading"); }));
			if (Source)
			{
				Samples.assign(Source->Samples.GetData(), Source->Samples.GetData() + Source->Samples.Num());
			}
			Devices.RemoveDevice(TEXT("Reading"));
		}
		return Samples;
	}

	constexpr int EnvelopeStep = 480; // 10 ms at 48 kHz

	// Loudness in 10 ms steps: each step's RMS.
	std::vector<double> Envelope(const std::vector<float>& Samples, size_t Begin, size_t Steps)
	{
		std::vector<double> Out;
		for (size_t K = 0; K < Steps; ++K)
		{
			double Sum = 0.0;
			for (size_t I = 0; I < EnvelopeStep; ++I)
			{
				const double X = Samples[Begin + K * EnvelopeStep + I];
				Sum += X * X;
			}
			Out.push_back(std::sqrt(Sum / EnvelopeStep));
		}
		return Out;
	}

	double Correlation(const std::vector<double>& A, const std::vector<double>& B)
	{
		const size_t N = std::min(A.size(), B.size());
		double MeanA = 0.0, MeanB = 0.0;
		for (size_t I = 0; I < N; ++I)
		{
			MeanA += A[I];
			MeanB += B[I];
		}
		MeanA /= N;
		MeanB /= N;
		double Cross = 0.0, VarA = 0.0, VarB = 0.0;
		for (size_t I = 0; I < N; ++I)
		{
			Cross += (A[I] - MeanA) * (B[I] - MeanB);
			VarA += (A[I] - MeanA) * (A[I] - MeanA);
			VarB += (B[I] - MeanB) * (B[I] - MeanB);
		}
		return VarA > 0.0 && VarB > 0.0 ? Cross / std::sqrt(VarA * VarB) : 0.0;
	}

	// How closely one period of Heard follows the looped Spoken, at the best of every 1 ms shift.
	double BestEnvelopeMatch(const std::vector<float>& Spoken, const std::vector<float>& Heard)
	{
		const size_t Steps = Spoken.size() / EnvelopeStep;
		const std::vector<double> HeardEnvelope = Envelope(Heard, 0, Steps);
		std::vector<float> Twice(Spoken);
		Twice.insert(Twice.end(), Spoken.begin(), Spoken.end());
		double Best = -1.0;
		for (size_t Shift = 0; Shift < Spoken.size(); Shift += 48)
		{
			Best = std::max(Best, Correlation(Envelope(Twice, Shift, Steps), HeardEnvelope));
		}
		return Best;
	}
}

using namespace VoiceMembersTests;

// Bob's side: the voice room, one token service for both (the request names its identity), and Bob's
// voice manager, which goes before his engine however a test ends.
class VoiceMembers : public ::testing::Test
{
protected:
	VoiceMembers()
	{
		Server.Grant("tok-ada", "ada", "Ada");
		Server.Grant("tok-bob", "bob", "Bob");
		Tokens.SetAnswerWhenBodyHas("POST", "/api/token", "\"ada\"", 200, TokenAnswer("tok-ada", Server.Url(), "ada"));
		Tokens.SetAnswerWhenBodyHas("POST", "/api/token", "\"bob\"", 200, TokenAnswer("tok-bob", Server.Url(), "bob"));
	}

	~VoiceMembers() override
	{
		FVornicVoiceManager& Voice = FVornicVoiceManager::Get();
		Voice.OnParticipantChanged.Remove(Notices);
		Voice.LogoutVoice();
		Voice.Shutdown();
		GConfig->EmptySection(FVornicVoiceManager::SettingsSection, GEngineIni);
	}

	// Bob, with a silent microphone, joins the room "Studio"; every participant notice is kept in Told.
	FVornicVoiceManager& JoinAsBob()
	{
		Audio::FVirtualCaptureDevices::Get().RemoveAllDevices();
		Microphones.AddSilence(TEXT("Quiet microphone"), TEXT("quiet"));
		const TCHAR* Section = FVornicVoiceManager::SettingsSection;
		GConfig->SetString(Section, TEXT("ServiceUrl"), UTF8_TO_TCHAR(Tokens.Origin().c_str()), GEngineIni);
		GConfig->SetBool(Section, TEXT("bEchoCancellation"), false, GEngineIni);
		FVornicVoiceManager& Voice = FVornicVoiceManager::Get();
		Voice.Init(false);
		Voice.PreferredInputDeviceId = TEXT("quiet");
		Notices = Voice.OnParticipantChanged.AddLambda([this](const FVornicVoiceParticipant& P) { Told.push_back(P); });
		EXPECT_TRUE(Voice.LoginVoice(TEXT("bob")));
		EXPECT_TRUE(Voice.JoinVoiceRoom(TEXT("Studio"), TEXT("Bob"), 0));
		return Voice;
	}

	VornicTest::FVoiceRoomStandIn Server;
	VornicTest::FWebServiceStandIn Tokens;
	FTestWorld Engine;
	VornicTest::FVirtualMicrophones Microphones;
	std::vector<FVornicVoiceParticipant> Told;
	FDelegateHandle Notices;
};

TEST_F(VoiceMembers, OneProcessesToneIsHeardInTheOtherUntilMutedAndItsLeavingIsTold)
{
	VornicTest::FVoiceMemberProcess Ada(VORNIC_VOICE_MEMBER_EXE, {Tokens.Origin(), "ada", "Ada", "Studio", "440"});
	ASSERT_TRUE(Ada.IsStarted());
	ASSERT_EQ(Ada.WaitForLine("connected", 60.0), "connected") << Ada.Output();

	FVornicVoiceManager& Voice = JoinAsBob();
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

	Voice.LeaveVoiceChannels();
	EXPECT_TRUE(WaitUntil([&] { return Server.ParticipantCount() == 0; }));
	EXPECT_TRUE(TickUntil(Engine, [] { return OpenHandles() == 0; }, 5.0)) << OpenHandles();
	EXPECT_EQ(UnknownDrops(), 0);
}

// Ada says a phrase (espeak-ng's speech, looped on her microphone): what reaches Bob rises and falls
// in loudness as she spoke, at her level; a tone or another voice's stream would not follow it.
TEST_F(VoiceMembers, OneProcessesSpeechReachesTheOtherWithItsLoudnessContour)
{
	VornicTests::FScratchFolder Scratch("vornic-voice-speech");
	ASSERT_TRUE(Scratch.IsValid());
	const std::string Phrase = RenderSpeech(Scratch, "Hello Bob, this is Ada. Can you hear me?");
	if (Phrase.empty())
	{
		GTEST_SKIP() << "espeak-ng is not installed";
	}
	const std::vector<float> Spoken = MicrophoneSamples(Phrase);
	ASSERT_GT(Spoken.size(), 48000u) << "a phrase of more than a second";

	VornicTest::FVoiceMemberProcess Ada(VORNIC_VOICE_MEMBER_EXE, {Tokens.Origin(), "ada", "Ada", "Studio", Phrase});
	ASSERT_TRUE(Ada.IsStarted());
	ASSERT_EQ(Ada.WaitForLine("connected", 60.0), "connected") << Ada.Output();
	FVornicVoiceManager& Voice = JoinAsBob();
	ASSERT_TRUE(TickUntil(Engine, [&] { return Voice.GetState() == EVornicVoiceState::Connected && Voice.FindSpeaker(TEXT("ada")); }, 30.0))
		<< TCHAR_TO_UTF8(*Voice.GetLastError());
	USoundWaveProcedural* Wave = Voice.FindSpeaker(TEXT("ada"))->GetWave();
	ASSERT_NE(Wave, nullptr);

	// Bob's frames stand still, so nothing but this reading takes Ada's voice out of her speaker:
	// every frame that arrives is kept, in order, for more than one pass of the phrase.
	ASSERT_TRUE(Ada.Send("unmute"));
	ASSERT_EQ(Ada.WaitForLine("ok unmute", 15.0), "ok unmute") << Ada.Output();
	std::vector<float> Heard;
	const size_t Skipped = 9600; // the first 200 ms, while the codec settles
	TArray<uint8> Bytes;
	ASSERT_TRUE(WaitUntil([&] {
		Bytes.Reset();
		if (Wave->GeneratePCMData(Bytes, Wave->GetAvailableAudioByteCount()) > 0)
		{
			const int16* Pcm = reinterpret_cast<const int16*>(Bytes.GetData());
			for (int32 I = 0; I < Bytes.Num() / 2; ++I)
			{
				Heard.push_back(Pcm[I] / 32768.0f);
			}
		}
		return Heard.size() >= Skipped + Spoken.size();
	}, 60.0)) << Heard.size();
	Heard.erase(Heard.begin(), Heard.begin() + Skipped);

	EXPECT_GT(BestEnvelopeMatch(Spoken, Heard), 0.9);
	const std::vector<float> Period(Heard.begin(), Heard.begin() + Spoken.size());
	EXPECT_NEAR(20.0 * std::log10(VornicTest::Rms(Period) / VornicTest::Rms(Spoken)), 0.0, 3.0) << "dB against Ada's microphone";

	ASSERT_TRUE(Ada.Send("quit"));
	EXPECT_EQ(Ada.WaitForExit(20.0), 0) << Ada.Output();
}

// The installed layout: a project folder with its configuration, the voice member program under
// Binaries/Linux; gives the program's folder and the plug-in's library folder.
static std::pair<std::filesystem::path, std::filesystem::path> InstalledLayout(VornicTests::FScratchFolder& Scratch)
{
	namespace fs = std::filesystem;
	const fs::path Project = Scratch.Path("Installed");
	const fs::path Programs = Project / "Binaries" / "Linux";
	const fs::path PluginLibraries = Project / "Plugins" / "VornicLiveKit" / "Binaries" / "ThirdParty" / "LiveKitFfi" / "Linux";
	fs::create_directories(Project / "Config");
	fs::create_directories(Programs);
	fs::create_directories(PluginLibraries);
	std::ofstream(Project / "Config" / "DefaultEngine.ini") << "[Voice]\n";
	fs::copy_file(VORNIC_VOICE_MEMBER_EXE, Programs / "VornicVoiceMember");
	return {Programs, PluginLibraries};
}

// An installed program looks for the voice library in its plug-in folder, then beside the executable,
// then by bare name on the loader's path (here: the build's stand-in); the first place that has it wins.
TEST(VoiceMembersInstalled, TheLibraryIsOpenedFromThePluginFolderThenTheExecutablesThenTheLoadersPath)
{
	namespace fs = std::filesystem;
	struct FCase
	{
		bool bInPluginFolder;
		bool bBesideExecutable;
		const char* Opened; // "plugin", "executable" or "loader"
	};
	for (const FCase& Case : {FCase{true, true, "plugin"}, FCase{false, true, "executable"}, FCase{false, false, "loader"}})
	{
		SCOPED_TRACE(Case.Opened);
		VornicTests::FScratchFolder Scratch("vornic-voice-installed");
		ASSERT_TRUE(Scratch.IsValid());
		const auto [Programs, PluginLibraries] = InstalledLayout(Scratch);
		if (Case.bInPluginFolder)
		{
			fs::copy_file(VORNIC_LIVEKIT_DOUBLE_PATH, PluginLibraries / "liblivekit_ffi.so");
		}
		if (Case.bBesideExecutable)
		{
			fs::copy_file(VORNIC_LIVEKIT_DOUBLE_PATH, Programs / "liblivekit_ffi.so");
		}
		// By the loader: the build's own stand-in, not a copy in the installed folders.
		const std::map<std::string, fs::path> Expected = {
			{"plugin", PluginLibraries / "liblivekit_ffi.so"},
			{"executable", Programs / "liblivekit_ffi.so"},
			{"loader", VORNIC_LIVEKIT_DOUBLE_PATH},
		};

		VornicTest::FVoiceMemberProcess Member((Programs / "VornicVoiceMember").string(), {"--library"});
		ASSERT_TRUE(Member.IsStarted());
		const std::string Line = Member.WaitForLine("library", 30.0);
		EXPECT_EQ(Member.WaitForExit(20.0), 0) << Member.Output();
		ASSERT_EQ(Line.rfind("library ", 0), 0u) << Member.Output();
		EXPECT_EQ(fs::weakly_canonical(Line.substr(8)), fs::weakly_canonical(Expected.at(Case.Opened))) << Line;
	}

	// A library that opens but lacks the entry points, under the voice library's name, fails voice with
	// the text for a wrong build; the places after it are not tried.
	VornicTests::FScratchFolder Scratch("vornic-voice-truncated");
	ASSERT_TRUE(Scratch.IsValid());
	const auto [Programs, PluginLibraries] = InstalledLayout(Scratch);
	fs::copy_file(VORNIC_VOICE_LIBRARY_WITHOUT_ENTRY_POINTS, PluginLibraries / "liblivekit_ffi.so");
	fs::copy_file(VORNIC_LIVEKIT_DOUBLE_PATH, Programs / "liblivekit_ffi.so");
	VornicTest::FVoiceMemberProcess Member((Programs / "VornicVoiceMember").string(), {"--library"});
	ASSERT_TRUE(Member.IsStarted());
	const std::string Line = Member.WaitForLine("failed", 30.0);
	EXPECT_EQ(Member.WaitForExit(20.0), 1) << Member.Output();
	EXPECT_EQ(Line, "failed the LiveKit library is missing its entry points -- wrong or truncated build") << Member.Output();
}
