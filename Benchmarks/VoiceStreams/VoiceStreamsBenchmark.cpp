// Ten remote voices in one room: each stream's decoded 10 ms frame arrives as a serialised library
// event naming a frame buffer the library holds, and the voice binding dispatches it to the room,
// which finds the stream's participant and queues the buffer into that participant's speaker (read
// in place, released once played). The room is real (the voice manager joined the
// local voice room server through the library's stand-in, ten peers publish their microphones), so
// the streams, their speakers and their waves are the ones a call uses. Measured against parsing the
// same event bytes alone with the binding's event parser (the one reused message the dispatch itself
// parses into), in every iteration, the two taking turns going first; "ratio" is dispatching over
// parsing (the goal: within 1.3).
// Every round checks that each speaker received exactly its own stream's frames, that every frame
// buffer was released once when the speakers dropped them, and that the parser alone found every
// stream's handle.
#include "Engine/Engine.h"
#include "HAL/PlatformProcess.h"
#include "LiveKitFfi.h"
#include "Misc/ConfigCacheIni.h"
#include "Sound/SoundWaveProcedural.h"
#include "Tests/EngineTestFixture.h"
#include "VirtualCaptureDevices.h"
#include "VirtualMicrophones.h"
#include "VoiceRoomStandIn.h"
#include "VornicVoiceManager.h"
#include "VornicVoiceSpeaker.h"
#include "WebServiceStandIn.h"
#include "livekit_ffi.pb.h"
#include "../Common/PairedTimes.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace VoiceStreamsBench
{
	constexpr int NumStreams = 10;
	constexpr int SamplesPerFrame = 480;
	// Frames per stream between two checks: 200 ms, within the half second a speaker holds.
	constexpr int FramesPerRound = 20;

	using BenchPairs::ThreadSeconds;

	// The stream handles the library's audio events carry, seen by a listener beside the room.
	struct FStreamWatch : ILiveKitFfiListener
	{
		void OnFfiEvent(const livekit::proto::FfiEvent& Event) override
		{
			if (Event.has_audio_stream_event())
			{
				std::lock_guard<std::mutex> Lock(Mutex);
				Handles[Event.audio_stream_event().stream_handle()] += 1;
			}
		}
		size_t Count()
		{
			std::lock_guard<std::mutex> Lock(Mutex);
			return Handles.size();
		}
		int Total()
		{
			std::lock_guard<std::mutex> Lock(Mutex);
			int Sum = 0;
			for (const auto& Entry : Handles)
			{
				Sum += Entry.second;
			}
			return Sum;
		}
		std::vector<uint64> Take()
		{
			std::lock_guard<std::mutex> Lock(Mutex);
			std::vector<uint64> Out;
			for (const auto& Entry : Handles)
			{
				Out.push_back(Entry.first);
			}
			return Out;
		}
		std::mutex Mutex;
		std::map<uint64, int> Handles;
	};

	class FVoiceCall
	{
	public:
		FVoiceCall()
		{
			// The library's stand-in, loaded first so that the binding's search by bare name finds it.
			Library = dlopen(VORNIC_LIVEKIT_DOUBLE_PATH, RTLD_NOW | RTLD_GLOBAL);
			if (!Library)
			{
				Error = "the voice library's stand-in is not built";
				return;
			}
			FTestWorld::FOptions Options;
			Options.bScanContent = false;
			Engine = std::make_unique<FTestWorld>(Options);
			Audio::FVirtualCaptureDevices::Get().RemoveAllDevices();
			VornicTest::FVirtualMicrophones::AddSilence(TEXT("Quiet microphone"), TEXT("quiet"));

			Server.Grant("tok-host", "host", "Host");
			Tokens.SetAnswer("POST", "/api/token", 200, R"({"token":"tok-host","url":")" + Server.Url() + R"(","identity":"host"})");
			const TCHAR* Section = FVornicVoiceManager::SettingsSection;
			GConfig->SetString(Section, TEXT("ServiceUrl"), UTF8_TO_TCHAR(Tokens.Origin().c_str()), GEngineIni);
			GConfig->SetBool(Section, TEXT("bEchoCancellation"), false, GEngineIni);
			for (int Index = 0; Index < NumStreams; ++Index)
			{
				const std::string Identity = "peer" + std::to_string(Index);
				Server.Grant("tok-" + Identity, Identity, Identity);
				Peers.push_back(std::make_unique<VornicTest::FVoiceRoomPeer>());
				if (!Peers.back()->Join(Server.Url(), "tok-" + Identity))
				{
					Error = "a peer could not join";
					return;
				}
				Peers.back()->Publish();
			}

			FVornicVoiceManager& Voice = FVornicVoiceManager::Get();
			Voice.Init(false);
			Voice.PreferredInputDeviceId = TEXT("quiet");
			if (!Voice.LoginVoice(TEXT("host")) || !Voice.JoinVoiceRoom(TEXT("Bench"), TEXT("Host"), 0))
			{
				Error = "the voice room could not be joined";
				return;
			}
			if (!TickUntil([&] { return Voice.GetState() == EVornicVoiceState::Connected && AllSpeakers(); }))
			{
				Error = "the ten peers' speakers did not appear";
				return;
			}
			// One short tone from every peer shows each stream's handle.
			FLiveKitFfi::Get().AddListener(&Watch);
			for (const std::unique_ptr<VornicTest::FVoiceRoomPeer>& Peer : Peers)
			{
				Peer->SendTone(440.0, 0.05, 0.3f);
			}
			const bool bSeen = TickUntil([&] { return Watch.Count() >= size_t(NumStreams); });
			// Until the tones have ended: no frame for a quarter of a second.
			for (int Seen = -1; bSeen && Seen != Watch.Total();)
			{
				Seen = Watch.Total();
				TickUntil([] { return false; }, 0.25);
			}
			FLiveKitFfi::Get().RemoveListener(&Watch);
			if (!bSeen || Watch.Count() != size_t(NumStreams))
			{
				Error = "the peers' streams did not all deliver audio";
				return;
			}
			BuildEvents(Watch.Take());
			ResetWaves();
		}

		~FVoiceCall()
		{
			if (Library)
			{
				FVornicVoiceManager& Voice = FVornicVoiceManager::Get();
				Voice.LogoutVoice();
				Voice.Shutdown();
				for (std::unique_ptr<VornicTest::FVoiceRoomPeer>& Peer : Peers)
				{
					Peer->Leave();
				}
				GConfig->EmptySection(FVornicVoiceManager::SettingsSection, GEngineIni);
				Audio::FVirtualCaptureDevices::Get().RemoveAllDevices();
			}
		}

		bool TickUntil(const std::function<bool()>& Done, double Seconds = 15.0)
		{
			const auto Deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(Seconds);
			while (!Done())
			{
				if (std::chrono::steady_clock::now() > Deadline)
				{
					return false;
				}
				Engine->Tick(0.01f);
				std::this_thread::sleep_for(std::chrono::milliseconds(2));
			}
			return true;
		}

		bool AllSpeakers() const
		{
			for (int Index = 0; Index < NumStreams; ++Index)
			{
				if (!FVornicVoiceManager::Get().FindSpeaker(FString::Printf(TEXT("peer%d"), Index)))
				{
					return false;
				}
			}
			return true;
		}

		// One frame event per stream, each naming the stream and carrying that stream's own samples.
		void BuildEvents(const std::vector<uint64>& StreamHandles)
		{
			Samples.assign(StreamHandles.size(), std::vector<int16>(SamplesPerFrame));
			for (size_t Stream = 0; Stream < StreamHandles.size(); ++Stream)
			{
				for (int I = 0; I < SamplesPerFrame; ++I)
				{
					Samples[Stream][I] = int16(8000.0 * std::sin(2.0 * 3.14159265358979 * (300.0 + 40.0 * Stream) * I / 48000.0));
				}
				livekit::proto::FfiEvent Event;
				livekit::proto::AudioStreamEvent* Audio = Event.mutable_audio_stream_event();
				Audio->set_stream_handle(StreamHandles[Stream]);
				livekit::proto::AudioFrameBufferInfo* Info = Audio->mutable_frame_received()->mutable_frame()->mutable_info();
				Info->set_num_channels(1);
				Info->set_sample_rate(48000);
				Info->set_samples_per_channel(SamplesPerFrame);
				Templates.push_back(Event);
			}
			Lend = reinterpret_cast<uint64 (*)(const uint8*, size_t, const uint8**)>(dlsym(Library, "vornic_ffi_double_lend"));
			OpenHandles = reinterpret_cast<int (*)()>(dlsym(Library, "vornic_ffi_double_open_handles"));
			UnknownDrops = reinterpret_cast<int (*)()>(dlsym(Library, "vornic_ffi_double_unknown_drops"));
			Events.assign(FramesPerRound, std::vector<std::string>(StreamHandles.size()));
		}

		// A round's events, each frame in a buffer of its own the library lends (as decoded frames come).
		bool LendRound()
		{
			if (!Lend || !OpenHandles || !UnknownDrops)
			{
				return false;
			}
			HandlesBefore = OpenHandles();
			for (int Round = 0; Round < FramesPerRound; ++Round)
			{
				for (size_t Stream = 0; Stream < Templates.size(); ++Stream)
				{
					const uint8* Kept = nullptr;
					const uint64 Buffer = Lend(reinterpret_cast<const uint8*>(Samples[Stream].data()), SamplesPerFrame * sizeof(int16), &Kept);
					livekit::proto::OwnedAudioFrameBuffer* Frame = Templates[Stream].mutable_audio_stream_event()->mutable_frame_received()->mutable_frame();
					Frame->mutable_handle()->set_id(Buffer);
					Frame->mutable_info()->set_data_ptr(reinterpret_cast<uint64>(Kept));
					Templates[Stream].SerializeToString(&Events[Round][Stream]);
				}
			}
			return true;
		}

		// Every buffer of the round was released, each once.
		bool RoundReleased() const { return OpenHandles() == HandlesBefore && UnknownDrops() == 0; }

		void ResetWaves()
		{
			for (int Index = 0; Index < NumStreams; ++Index)
			{
				FVornicVoiceManager::Get().FindSpeaker(FString::Printf(TEXT("peer%d"), Index))->GetWave()->ResetAudio();
			}
		}

		// Every speaker holds one round of frames, and the samples of its own stream.
		bool CheckAndResetWaves()
		{
			const int32 Expected = FramesPerRound * SamplesPerFrame * 2;
			std::vector<bool> Matched(Samples.size(), false);
			for (int Index = 0; Index < NumStreams; ++Index)
			{
				USoundWaveProcedural* Wave = FVornicVoiceManager::Get().FindSpeaker(FString::Printf(TEXT("peer%d"), Index))->GetWave();
				if (Wave->GetAvailableAudioByteCount() != Expected)
				{
					return false;
				}
				TArray<uint8> Bytes;
				Wave->GeneratePCMData(Bytes, SamplesPerFrame * 2);
				for (size_t Stream = 0; Stream < Samples.size(); ++Stream)
				{
					if (Bytes.Num() == SamplesPerFrame * 2 && std::memcmp(Bytes.GetData(), Samples[Stream].data(), Bytes.Num()) == 0)
					{
						Matched[Stream] = true;
					}
				}
				Wave->ResetAudio();
			}
			for (bool bMatched : Matched)
			{
				if (!bMatched)
				{
					return false;
				}
			}
			return true;
		}

		void* Library = nullptr;
		std::string Error;
		std::unique_ptr<FTestWorld> Engine;
		VornicTest::FVoiceRoomStandIn Server;
		VornicTest::FWebServiceStandIn Tokens;
		std::vector<std::unique_ptr<VornicTest::FVoiceRoomPeer>> Peers;
		FStreamWatch Watch;
		std::vector<std::vector<int16>> Samples;
		std::vector<livekit::proto::FfiEvent> Templates;
		// By round, then stream.
		std::vector<std::vector<std::string>> Events;
		uint64 (*Lend)(const uint8*, size_t, const uint8**) = nullptr;
		int (*OpenHandles)() = nullptr;
		int (*UnknownDrops)() = nullptr;
		int HandlesBefore = 0;
	};

}

using namespace VoiceStreamsBench;

static void BM_VoiceStreamDispatchAgainstParsing(benchmark::State& State)
{
	// One call for the whole run (a fixed number of iterations, so the function runs once).
	FVoiceCall Room;
	if (!Room.Error.empty())
	{
		State.SkipWithError(Room.Error.c_str());
		return;
	}
	FLiveKitFfi& Ffi = FLiveKitFfi::Get();
	FLiveKitFfiEventParser Parser;
	double DispatchSeconds = 0.0;
	double ParserSeconds = 0.0;
	uint64 ExpectedHandles = 0;
	for (const livekit::proto::FfiEvent& Template : Room.Templates)
	{
		ExpectedHandles += uint64(FramesPerRound) * Template.audio_stream_event().stream_handle();
	}
	int64 Frames = 0;
	int64 Turns = 0;
	for (auto _ : State)
	{
		State.PauseTiming();
		const bool bLent = Room.LendRound();
		State.ResumeTiming();
		if (!bLent)
		{
			State.SkipWithError("the library's stand-in lends no frame buffers");
			return;
		}
		const auto Dispatch = [&]() {
			const double DispatchStart = ThreadSeconds();
			for (const std::vector<std::string>& Round : Room.Events)
			{
				for (const std::string& Bytes : Round)
				{
					Ffi.DispatchEvent(reinterpret_cast<const uint8*>(Bytes.data()), Bytes.size());
				}
			}
			DispatchSeconds += ThreadSeconds() - DispatchStart;
		};
		// The same bytes through the parser the dispatch uses, which keeps one message for all events.
		uint64 Handles = 0;
		const auto ParseAlone = [&]() {
			const double ParserStart = ThreadSeconds();
			for (const std::vector<std::string>& Round : Room.Events)
			{
				for (const std::string& Bytes : Round)
				{
					const livekit::proto::FfiEvent* Event = Parser.Parse(reinterpret_cast<const uint8*>(Bytes.data()), Bytes.size());
					Handles += Event && Event->has_audio_stream_event() ? Event->audio_stream_event().stream_handle() : 0;
				}
			}
			ParserSeconds += ThreadSeconds() - ParserStart;
		};
		// The sides take turns going first, so that neither always finds the event bytes as the
		// other left them in the caches.
		if (Turns++ % 2 == 0)
		{
			Dispatch();
			ParseAlone();
		}
		else
		{
			ParseAlone();
			Dispatch();
		}
		benchmark::DoNotOptimize(Handles);
		if (Handles != ExpectedHandles)
		{
			State.SkipWithError("the parser did not give back every event's stream handle");
			return;
		}
		Frames += int64(FramesPerRound) * int64(Room.Templates.size());

		State.PauseTiming();
		const bool bQueued = Room.CheckAndResetWaves();
		const bool bReleased = Room.RoundReleased();
		State.ResumeTiming();
		if (!bQueued)
		{
			State.SkipWithError("a speaker did not receive exactly its stream's frames");
			return;
		}
		if (!bReleased)
		{
			State.SkipWithError("a frame buffer was not released, or released twice");
			return;
		}
	}
	State.counters["dispatch_ns_per_frame"] = Frames > 0 ? DispatchSeconds / Frames * 1e9 : 0.0;
	State.counters["parser_ns_per_frame"] = Frames > 0 ? ParserSeconds / Frames * 1e9 : 0.0;
	State.counters["ratio"] = ParserSeconds > 0.0 ? DispatchSeconds / ParserSeconds : 0.0;
	State.counters["streams"] = double(Room.Templates.size());
}
BENCHMARK(BM_VoiceStreamDispatchAgainstParsing)->Unit(benchmark::kMicrosecond)->Iterations(10000);
