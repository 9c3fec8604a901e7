// Voice chat between two clients of the local voice room server: the viewer (the voice manager, its
// room and the voice library's stand-in) and a peer. A tone the peer sends is heard on the viewer's
// main output at its frequency and level; the viewer's microphone sends nothing while muted and its
// tone once unmuted; the peer's decoded frames are played from the library's buffers, each held until
// played; speaking, leaving and the joins' edge cases are told as the records say.
#include "AudioDevice.h"
#include "AudioDeviceManager.h"
#include "HAL/PlatformProcess.h"
#include "LiveKitFfi.h"
#include "LiveKitMicrophone.h"
#include "LiveKitRoom.h"
#include "Misc/ConfigCacheIni.h"
#include "Misc/CoreDelegates.h"
#include "Sound/SoundWaveProcedural.h"
#include "Tests/EngineTestFixture.h"
#include "VirtualMicrophones.h"
#include "VoiceTestSupport.h"
#include "VoiceRoomStandIn.h"
#include "VornicVoiceManager.h"
#include "VornicVoiceSpeaker.h"
#include "WebServiceStandIn.h"
#include "livekit_ffi.pb.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace VoiceRoomTests
{
	const TCHAR* const Section = FVornicVoiceManager::SettingsSection;

	using namespace VoiceTestSupport;

	std::vector<float> Tail(const std::vector<int16>& Samples, size_t Count)
	{
		std::vector<float> Out;
		for (size_t I = Samples.size() > Count ? Samples.size() - Count : 0; I < Samples.size(); ++I)
		{
			Out.push_back(Samples[I] / 32768.0f);
		}
		return Out;
	}

	class VoiceRoom : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			Microphones.AddTone(TEXT("Desk microphone"), TEXT("desk"), 660.0f);
			Server.Grant("tok-ada", "ada", "Ada");
			Server.Grant("tok-bob", "bob", "Bob");
			AnswerToken("tok-ada");
			GConfig->SetString(Section, TEXT("ServiceUrl"), UTF8_TO_TCHAR(Tokens.Origin().c_str()), GEngineIni);
			// The far end is the peer's tone itself here: echo cancelling has its own tests.
			GConfig->SetBool(Section, TEXT("bEchoCancellation"), false, GEngineIni);
			FVornicVoiceManager& Voice = FVornicVoiceManager::Get();
			Voice.Init(false);
			Voice.PreferredInputDeviceId = TEXT("desk");
			Notices = Voice.OnParticipantChanged.AddLambda([this](const FVornicVoiceParticipant& P) { Told.push_back(P); });
		}
		void TearDown() override
		{
			FVornicVoiceManager& Voice = FVornicVoiceManager::Get();
			Voice.OnParticipantChanged.Remove(Notices);
			Voice.LogoutVoice();
			Voice.ToggleMuteSelfInput(true);
			Voice.Shutdown();
			GConfig->EmptySection(Section, GEngineIni);
		}
		void AnswerToken(const std::string& Token)
		{
			Tokens.SetAnswer("POST", "/api/token", 200, R"({"token":")" + Token + R"(","url":")" + Server.Url() + R"(","identity":"ada"})");
		}

		FTestWorld Engine;
		VornicTest::FVirtualMicrophones Microphones;
		VornicTest::FVoiceRoomStandIn Server;
		VornicTest::FWebServiceStandIn Tokens;
		std::vector<FVornicVoiceParticipant> Told;
		FDelegateHandle Notices;
	};
}

using namespace VoiceRoomTests;

TEST_F(VoiceRoom, ATonePassesBothWaysAndAMutedMicrophoneSendsNothing)
{
	VornicTest::FVoiceRoomPeer Bob;
	ASSERT_TRUE(Bob.Join(Server.Url(), "tok-bob"));
	Bob.Publish();

	FVornicVoiceManager& Voice = FVornicVoiceManager::Get();
	ASSERT_TRUE(Voice.LoginVoice(TEXT("ada")));
	ASSERT_TRUE(Voice.JoinVoiceRoom(TEXT("Studio"), TEXT("Ada"), 0)) << TCHAR_TO_UTF8(*Voice.GetLastError());
	EXPECT_EQ(Voice.GetState(), EVornicVoiceState::Connecting);
	ASSERT_TRUE(TickUntil(Engine, [&] { return Voice.GetState() == EVornicVoiceState::Connected && Voice.FindSpeaker(TEXT("bob")); }))
		<< TCHAR_TO_UTF8(*Voice.GetLastError());
	ASSERT_TRUE(Bob.WaitFor("muted:ada:1", 5.0)) << "the microphone track starts muted";
	const TArray<FVornicVoiceParticipant> Present = Voice.GetParticipants();
	const FVornicVoiceParticipant* Local = Present.FindByPredicate([](const FVornicVoiceParticipant& P) { return P.bIsLocal; });
	ASSERT_NE(Local, nullptr);
	EXPECT_EQ(Local->Identity, TEXT("ada"));
	EXPECT_TRUE(Local->bIsMuted);
	const FVornicVoiceParticipant* Remote = Present.FindByPredicate([](const FVornicVoiceParticipant& P) { return P.Identity == TEXT("bob"); });
	ASSERT_NE(Remote, nullptr);
	EXPECT_EQ(Remote->DisplayName, TEXT("Bob"));
	EXPECT_TRUE(Remote->bHasAudio);
	EXPECT_FALSE(Remote->bIsLocal);

	// Muted: the microphone captures (it runs), but nothing reaches the peer.
	TickUntil(Engine, [] { return false; }, 0.4);
	EXPECT_TRUE(Voice.GetMicrophone()->IsCapturing());
	EXPECT_EQ(Bob.PacketsFrom("ada"), 0);

	// Bob's 440 Hz tone: queued whole, then heard on the main output at its frequency and level.
	UVornicVoiceSpeaker* Speaker = Voice.FindSpeaker(TEXT("bob"));
	ASSERT_NE(Speaker, nullptr);
	const int HandlesBeforeTone = OpenHandles();
	Bob.SendTone(440.0, 0.45, 0.5f);
	ASSERT_TRUE(WaitUntil([&] { return Speaker->GetWave()->GetAvailableAudioByteCount() >= 40 * 960; }))
		<< Speaker->GetWave()->GetAvailableAudioByteCount();
	// Each waiting 10 ms block is the library's own frame buffer, held until it has been played.
	const int WaitingBlocks = Speaker->GetWave()->GetAvailableAudioByteCount() / 960;
	EXPECT_GE(OpenHandles() - HandlesBeforeTone, WaitingBlocks);
	Engine.TickFor(0.35f, 0.01f);
	EXPECT_LE(OpenHandles() - HandlesBeforeTone, 45 - 34) << "the played blocks' buffers are released";
	const std::vector<float> Heard = RecentOutput(0.2);
	ASSERT_GT(Heard.size(), 4800u);
	EXPECT_NEAR(VornicTest::ToneFrequency(Heard), 440.0, 2.0);
	const double Level = 20.0 * std::log10(VornicTest::Rms(Heard) / (0.5 / std::sqrt(2.0)));
	EXPECT_NEAR(Level, 0.0, 3.0) << "dB against the sent tone";
	// The server found Bob speaking while his voice came.
	EXPECT_TRUE(TickUntil(Engine, [&] {
		return std::any_of(Told.begin(), Told.end(), [](const FVornicVoiceParticipant& P) { return P.Identity == TEXT("bob") && P.bIsSpeaking; });
	}));

	// Unmuted: Ada's 660 Hz microphone reaches Bob at its frequency and level.
	Voice.ToggleMuteSelfInput(false);
	ASSERT_TRUE(Bob.WaitFor("muted:ada:0", 5.0));
	ASSERT_TRUE(TickUntil(Engine, [&] { return Bob.PacketsFrom("ada") >= 40; }));
	const std::vector<float> Sent = Tail(Bob.Heard("ada"), 14400);
	EXPECT_NEAR(VornicTest::ToneFrequency(Sent), 660.0, 2.0);
	EXPECT_NEAR(20.0 * std::log10(VornicTest::Rms(Sent) / (0.5 / std::sqrt(2.0))), 0.0, 3.0);
	// Muted again: the flow stops.
	Voice.ToggleMuteSelfInput(true);
	ASSERT_TRUE(Bob.WaitFor("muted:ada:1", 5.0));
	TickUntil(Engine, [] { return false; }, 0.1);
	const int Packets = Bob.PacketsFrom("ada");
	TickUntil(Engine, [] { return false; }, 0.3);
	EXPECT_EQ(Bob.PacketsFrom("ada"), Packets);

	// Bob leaves: his speaker goes (told with its flags cleared), then his record (told once more).
	Told.clear();
	Bob.Leave();
	ASSERT_TRUE(TickUntil(Engine, [&] { return Voice.GetParticipants().Num() == 1; }));
	EXPECT_EQ(Voice.FindSpeaker(TEXT("bob")), nullptr);
	std::vector<FVornicVoiceParticipant> AboutBob;
	std::copy_if(Told.begin(), Told.end(), std::back_inserter(AboutBob), [](const FVornicVoiceParticipant& P) { return P.Identity == TEXT("bob"); });
	ASSERT_EQ(AboutBob.size(), 2u);
	for (const FVornicVoiceParticipant& P : AboutBob)
	{
		EXPECT_FALSE(P.bIsSpeaking);
		EXPECT_FALSE(P.bHasAudio);
	}

	// Leaving lets every handle of the room go.
	Voice.LeaveVoiceChannels();
	EXPECT_EQ(Voice.GetState(), EVornicVoiceState::Disconnected);
	EXPECT_TRUE(Voice.GetCurrentRoom().IsEmpty());
	EXPECT_TRUE(WaitUntil([&] { return Server.ParticipantCount() == 0; }));
	EXPECT_EQ(OpenHandles(), 0);
	EXPECT_EQ(UnknownDrops(), 0) << "a handle released twice";
}

TEST_F(VoiceRoom, JoinsNameTheirRoomsKeepOneConnectionAndFailuresSayWhy)
{
	FVornicVoiceManager& Voice = FVornicVoiceManager::Get();
	EXPECT_FALSE(Voice.JoinVoiceRoom(TEXT("Studio"), TEXT("Ada"), 0)) << "no identity";
	ASSERT_TRUE(Voice.LoginVoice(TEXT("ada")));
	EXPECT_FALSE(Voice.JoinVoiceRoom(FString(), TEXT("Ada"), 0));

	// The party room: "TN<team>_<lobby>", or a new upper-case GUID without a lobby.
	ASSERT_TRUE(Voice.JoinVoiceChannels(3, FString()));
	EXPECT_TRUE(std::regex_match(std::string(TCHAR_TO_UTF8(*Voice.GetCurrentRoom())), std::regex("TN3_G_[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}")))
		<< TCHAR_TO_UTF8(*Voice.GetCurrentRoom());
	// A party join leaves the connected room first.
	ASSERT_TRUE(TickUntil(Engine, [&] { return Voice.IsInVoiceChannel(); }));
	ASSERT_TRUE(Voice.JoinVoiceChannels(3, TEXT("L1")));
	EXPECT_FALSE(Voice.IsInVoiceChannel());
	EXPECT_EQ(Voice.GetCurrentRoom(), TEXT("TN3_L1"));
	ASSERT_TRUE(TickUntil(Engine, [&] { return Voice.GetState() == EVornicVoiceState::Connected; }));
	EXPECT_EQ(Server.ParticipantCount(), 1);

	// The room already joined, in another letter case: nothing new.
	EXPECT_TRUE(Voice.JoinVoiceRoom(TEXT("tn3_l1"), TEXT("Ada"), 0));
	EXPECT_EQ(Voice.GetState(), EVornicVoiceState::Connected);
	EXPECT_EQ(Voice.GetCurrentRoom(), TEXT("TN3_L1"));

	// A token answer that arrives after the user left changes nothing.
	ASSERT_TRUE(Voice.JoinVoiceRoom(TEXT("Other"), TEXT("Ada"), 0));
	EXPECT_EQ(Voice.GetState(), EVornicVoiceState::Connecting);
	Voice.LeaveVoiceChannels();
	TickUntil(Engine, [] { return false; }, 0.5);
	EXPECT_EQ(Voice.GetState(), EVornicVoiceState::Disconnected);
	EXPECT_FALSE(Voice.IsInVoiceChannel());
	EXPECT_TRUE(WaitUntil([&] { return Server.ParticipantCount() == 0; }));

	// A join while another is still connecting leaves that one first: one connection, to the last.
	ASSERT_TRUE(Voice.JoinVoiceRoom(TEXT("Other"), TEXT("Ada"), 0));
	ASSERT_TRUE(Voice.JoinVoiceRoom(TEXT("Third"), TEXT("Ada"), 0));
	ASSERT_TRUE(TickUntil(Engine, [&] { return Voice.GetState() == EVornicVoiceState::Connected; }));
	TickUntil(Engine, [] { return false; }, 0.3);
	EXPECT_EQ(Voice.GetCurrentRoom(), TEXT("Third"));
	EXPECT_EQ(Voice.GetState(), EVornicVoiceState::Connected);
	EXPECT_EQ(Server.ParticipantCount(), 1);
	Voice.LeaveVoiceChannels();
	EXPECT_TRUE(WaitUntil([&] { return Server.ParticipantCount() == 0; }));

	// The room refuses the token; then the token service refuses the join.
	AnswerToken("tok-nobody");
	ASSERT_TRUE(Voice.JoinVoiceRoom(TEXT("Studio"), TEXT("Ada"), 0));
	ASSERT_TRUE(TickUntil(Engine, [&] { return Voice.GetState() == EVornicVoiceState::Failed; }));
	EXPECT_EQ(Voice.GetLastError(), TEXT("the room refused the token"));
	EXPECT_EQ(Voice.GetCurrentRoom(), TEXT("Studio")) << "a failure keeps its room name";
	Tokens.SetAnswer("POST", "/api/token", 403, "{}");
	ASSERT_TRUE(Voice.JoinVoiceRoom(TEXT("Studio"), TEXT("Ada"), 0));
	ASSERT_TRUE(TickUntil(Engine, [&] { return Voice.GetState() == EVornicVoiceState::Failed; }));
	EXPECT_TRUE(Voice.GetLastError().Contains(TEXT("403"))) << TCHAR_TO_UTF8(*Voice.GetLastError());
	Voice.LeaveVoiceChannels();
	EXPECT_EQ(Voice.GetState(), EVornicVoiceState::Disconnected);
	// Rooms left while connecting or publishing let everything of theirs go.
	EXPECT_TRUE(TickUntil(Engine, [] { return OpenHandles() == 0; }, 5.0)) << OpenHandles();
	EXPECT_EQ(UnknownDrops(), 0) << "a handle released twice";
}

TEST_F(VoiceRoom, CaptureStopsInTheBackgroundAndResumesASecondAfterComingBack)
{
	FVornicVoiceManager& Voice = FVornicVoiceManager::Get();
	ASSERT_TRUE(Voice.LoginVoice(TEXT("ada")));
	ASSERT_TRUE(Voice.JoinVoiceRoom(TEXT("Studio"), TEXT("Ada"), 0));
	ASSERT_TRUE(TickUntil(Engine, [&] { return Voice.GetState() == EVornicVoiceState::Connected; }));
	FLiveKitMicrophone* Mic = Voice.GetMicrophone();
	ASSERT_TRUE(Mic && Mic->IsCapturing());

	FCoreDelegates::ApplicationWillEnterBackgroundDelegate.Broadcast();
	EXPECT_FALSE(Mic->IsCapturing());
	FCoreDelegates::ApplicationHasEnteredForegroundDelegate.Broadcast();
	Engine.TickFor(0.9f, 0.01f);
	EXPECT_FALSE(Mic->IsCapturing()) << "not before a second";
	Engine.TickFor(0.2f, 0.01f);
	EXPECT_TRUE(Mic->IsCapturing());

	// Back in the background before the second is over: capture stays stopped.
	FCoreDelegates::ApplicationWillEnterBackgroundDelegate.Broadcast();
	FCoreDelegates::ApplicationHasEnteredForegroundDelegate.Broadcast();
	Engine.TickFor(0.5f, 0.01f);
	FCoreDelegates::ApplicationWillEnterBackgroundDelegate.Broadcast();
	Engine.TickFor(1.5f, 0.01f);
	EXPECT_FALSE(Mic->IsCapturing());
	FCoreDelegates::ApplicationHasEnteredForegroundDelegate.Broadcast();
	Engine.TickFor(1.1f, 0.01f);
	EXPECT_TRUE(Mic->IsCapturing());
	EXPECT_EQ(Voice.GetState(), EVornicVoiceState::Connected) << "the room stays connected throughout";
}

namespace VoiceRoomTests
{
	// The stream handle of the latest decoded frame the library delivered, and how many came.
	struct FFrameWatch : ILiveKitFfiListener
	{
		void OnFfiEvent(const livekit::proto::FfiEvent& Event) override
		{
			if (Event.has_audio_stream_event() && Event.audio_stream_event().has_frame_received())
			{
				Stream = Event.audio_stream_event().stream_handle();
				++Frames;
			}
		}
		std::atomic<uint64> Stream{0};
		std::atomic<int> Frames{0};
	};

	// A library thread of its own: one stream's 10 ms frames, each in a buffer the library lends,
	// delivered one after another until stopped.
	class FFrameSource
	{
	public:
		explicit FFrameSource(uint64 Stream)
		{
			void* Library = FPlatformProcess::GetDllHandle(FLiveKitFfi::LibraryFileName);
			const auto Lend = reinterpret_cast<uint64 (*)(const uint8*, size_t, const uint8**)>(FPlatformProcess::GetDllExport(Library, TEXT("vornic_ffi_double_lend")));
			const auto Emit = reinterpret_cast<bool (*)(const uint8*, size_t)>(FPlatformProcess::GetDllExport(Library, TEXT("vornic_ffi_double_emit")));
			Thread = std::thread([this, Stream, Lend, Emit] {
				const std::vector<int16> Samples(480, 1000);
				livekit::proto::FfiEvent Event;
				Event.mutable_audio_stream_event()->set_stream_handle(Stream);
				livekit::proto::AudioFrameBufferInfo* Info = Event.mutable_audio_stream_event()->mutable_frame_received()->mutable_frame()->mutable_info();
				Info->set_num_channels(1);
				Info->set_sample_rate(48000);
				Info->set_samples_per_channel(480);
				std::string Bytes;
				while (!bStop.load())
				{
					const uint8* Kept = nullptr;
					const uint64 Buffer = Lend(reinterpret_cast<const uint8*>(Samples.data()), Samples.size() * sizeof(int16), &Kept);
					Event.mutable_audio_stream_event()->mutable_frame_received()->mutable_frame()->mutable_handle()->set_id(Buffer);
					Info->set_data_ptr(reinterpret_cast<uint64>(Kept));
					Event.SerializeToString(&Bytes);
					Emit(reinterpret_cast<const uint8*>(Bytes.data()), Bytes.size());
					++Sent;
					std::this_thread::yield();
				}
			});
		}
		~FFrameSource() { Stop(); }
		void Stop()
		{
			bStop = true;
			if (Thread.joinable())
			{
				Thread.join();
			}
		}
		// Until Count more frames were delivered.
		bool WaitFrames(int Count) const
		{
			const int64 Target = Sent.load() + Count;
			return WaitUntil([&] { return Sent.load() >= Target; });
		}

	private:
		std::atomic<bool> bStop{false};
		std::atomic<int64> Sent{0};
		std::thread Thread;
	};
}

TEST_F(VoiceRoom, FramesArrivingWhileSpeakersGoAndStreamsCloseNeverReachARemovedSpeakerAndEachBufferIsReleasedOnce)
{
	VornicTest::FVoiceRoomPeer Bob;
	ASSERT_TRUE(Bob.Join(Server.Url(), "tok-bob"));
	Bob.Publish();
	FVornicVoiceManager& Voice = FVornicVoiceManager::Get();
	ASSERT_TRUE(Voice.LoginVoice(TEXT("ada")));
	ASSERT_TRUE(Voice.JoinVoiceRoom(TEXT("Studio"), TEXT("Ada"), 0));
	ASSERT_TRUE(TickUntil(Engine, [&] { return Voice.GetState() == EVornicVoiceState::Connected && Voice.FindSpeaker(TEXT("bob")); }));
	// A short tone from Bob names his stream's handle.
	FFrameWatch Watch;
	FLiveKitFfi::Get().AddListener(&Watch);
	Bob.SendTone(440.0, 0.05, 0.3f);
	ASSERT_TRUE(WaitUntil([&] { return Watch.Frames.load() >= 5; }));
	FLiveKitFfi::Get().RemoveListener(&Watch);

	FFrameSource Source(Watch.Stream.load());
	constexpr int32 Frame = 960;
	for (int Round = 0; Round < 5; ++Round)
	{
		// The speaker goes while its stream stays open: the frames after it reach no speaker.
		UVornicVoiceSpeaker* Removed = Voice.FindSpeaker(TEXT("bob"));
		ASSERT_NE(Removed, nullptr);
		Voice.RemoveSpeaker(TEXT("bob"));
		ASSERT_TRUE(Source.WaitFrames(20));
		EXPECT_EQ(Removed->GetWave()->GetAvailableAudioByteCount(), 0) << "round " << Round;
		// A speaker made again receives the stream's next frames (more than the tone had).
		UVornicVoiceSpeaker* Again = Voice.EnsureSpeaker(TEXT("bob"));
		ASSERT_NE(Again, Removed);
		EXPECT_TRUE(WaitUntil([&] { return Again->GetWave()->GetAvailableAudioByteCount() >= 20 * Frame; })) << "round " << Round;
		EXPECT_EQ(Removed->GetWave()->GetAvailableAudioByteCount(), 0) << "round " << Round;
	}
	// Bob leaves: his stream closes and his speaker goes while frames still arrive for the handle.
	// The ticks below collect the gone speaker; its wave is held so that it can still be read.
	USoundWaveProcedural* LastWave = Voice.FindSpeaker(TEXT("bob"))->GetWave();
	LastWave->AddToRoot();
	Bob.Leave();
	ASSERT_TRUE(TickUntil(Engine, [&] { return Voice.FindSpeaker(TEXT("bob")) == nullptr; }));
	ASSERT_TRUE(Source.WaitFrames(20));
	EXPECT_EQ(LastWave->GetAvailableAudioByteCount(), 0);
	LastWave->RemoveFromRoot();
	Source.Stop();

	Voice.LeaveVoiceChannels();
	EXPECT_TRUE(WaitUntil([&] { return Server.ParticipantCount() == 0; }));
	EXPECT_EQ(OpenHandles(), 0) << "a frame buffer kept";
	EXPECT_EQ(UnknownDrops(), 0) << "a frame buffer released twice";
}
