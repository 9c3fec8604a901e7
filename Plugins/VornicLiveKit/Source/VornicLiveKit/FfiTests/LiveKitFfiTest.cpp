// The voice library's binding against its stand-in (found by the loader's search path): it is
// initialised once until shut down, requests are answered and their response handles released,
// handle 0 is never released, and events reach each listener once, except log batches (which go to
// the log), panics and unreadable bytes. The event parser the dispatch keeps between events reads
// every event as a fresh parse would, whatever event came before it.
#include "HAL/PlatformProcess.h"
#include "LiveKitFfi.h"
#include "Misc/ConfigCacheIni.h"
#include "livekit_ffi.pb.h"

#include <google/protobuf/stubs/logging.h>
#include <gtest/gtest.h>
#include <atomic>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace
{
	// The stand-in's test hooks, from the library the binding opened.
	template <typename T>
	T Hook(const TCHAR* Name)
	{
		void* Library = FPlatformProcess::GetDllHandle(FLiveKitFfi::LibraryFileName);
		return reinterpret_cast<T>(FPlatformProcess::GetDllExport(Library, Name));
	}

	struct FRecorder : ILiveKitFfiListener
	{
		void OnFfiEvent(const livekit::proto::FfiEvent& Event) override { Cases.push_back(Event.message_case()); }
		std::vector<int> Cases;
	};

	bool EmitBytes(const std::string& Bytes)
	{
		return Hook<bool (*)(const uint8*, size_t)>(TEXT("vornic_ffi_double_emit"))(reinterpret_cast<const uint8*>(Bytes.data()), Bytes.size());
	}

	bool Emit(const livekit::proto::FfiEvent& Event)
	{
		return EmitBytes(Event.SerializeAsString());
	}

	// One decoded frame of a stream, as the library announces it.
	livekit::proto::FfiEvent ParserTestFrame(uint64 Stream, uint64 Buffer, uint64 DataPtr, uint32 Samples)
	{
		livekit::proto::FfiEvent Event;
		livekit::proto::AudioStreamEvent* Audio = Event.mutable_audio_stream_event();
		Audio->set_stream_handle(Stream);
		livekit::proto::OwnedAudioFrameBuffer* Frame = Audio->mutable_frame_received()->mutable_frame();
		Frame->mutable_handle()->set_id(Buffer);
		livekit::proto::AudioFrameBufferInfo* Info = Frame->mutable_info();
		Info->set_data_ptr(DataPtr);
		Info->set_num_channels(1);
		Info->set_sample_rate(48000);
		Info->set_samples_per_channel(Samples);
		return Event;
	}

	// Partial: some cases leave out a required field on purpose.
	std::string ParserTestBytes(const livekit::proto::FfiEvent& Event) { return Event.SerializePartialAsString(); }

	// Protobuf's own log lines (a parse that lacks required fields writes one).
	int ParserTestLogLines = 0;
	void ParserTestCountLogLine(google::protobuf::LogLevel, const char*, int, const std::string&) { ++ParserTestLogLines; }

	// Listens for frames; on the first one it has the library announce another event on the same
	// thread, then reads the frame it is being called with once more.
	struct FNestingListener : ILiveKitFfiListener
	{
		void OnFfiEvent(const livekit::proto::FfiEvent& Event) override
		{
			if (!Event.has_audio_stream_event())
			{
				Cases.push_back(Event.message_case());
				return;
			}
			const uint64 Before = Event.audio_stream_event().stream_handle();
			if (!bNested)
			{
				bNested = true;
				Emit(ParserTestFrame(Before + 100, 9, 0x2000, 240));
			}
			Frames.push_back({Before, Event.audio_stream_event().stream_handle(), Event.audio_stream_event().frame_received().frame().info().samples_per_channel()});
		}
		struct FSeen
		{
			uint64 Before = 0;
			uint64 After = 0;
			uint32 Samples = 0;
		};
		bool bNested = false;
		std::vector<FSeen> Frames;
		std::vector<int> Cases;
	};
}

TEST(LiveKitFfiEventParser, EveryEventReadsAsAFreshParseOfItsBytesWhateverCameBefore)
{
	namespace lk = livekit::proto;
	const std::string Frame = ParserTestBytes(ParserTestFrame(7, 11, 0x1000, 480));
	lk::FfiEvent EndOfStream;
	EndOfStream.mutable_audio_stream_event()->set_stream_handle(8);
	EndOfStream.mutable_audio_stream_event()->mutable_eos();
	lk::FfiEvent StreamOnly;
	StreamOnly.mutable_audio_stream_event()->set_stream_handle(9);
	lk::FfiEvent Disposed;
	Disposed.mutable_dispose()->set_async_id(5);
	lk::FfiEvent NoRate = ParserTestFrame(7, 12, 0x1000, 480);
	NoRate.mutable_audio_stream_event()->mutable_frame_received()->mutable_frame()->mutable_info()->clear_sample_rate();
	lk::FfiEvent ExtraInFrame = ParserTestFrame(7, 13, 0x1000, 480);
	ExtraInFrame.mutable_audio_stream_event()->mutable_frame_received()->mutable_frame()->mutable_info()->mutable_unknown_fields()->AddVarint(900, 3);
	lk::FfiEvent ExtraOutside = ParserTestFrame(7, 14, 0x1000, 480);
	ExtraOutside.mutable_unknown_fields()->AddVarint(900, 4);
	// Every field of the event before differs from the frame after it.
	const std::string OtherFrame = ParserTestBytes(ParserTestFrame(21, 22, 0x3000, 960));

	struct FCase
	{
		const char* Name;
		std::vector<std::string> Before;
		std::string Bytes;
	};
	const std::vector<FCase> Cases = {
		{"a first frame", {}, Frame},
		{"a frame after another stream's frame", {OtherFrame}, Frame},
		{"a frame after a frame with a field this build does not know", {ParserTestBytes(ExtraInFrame)}, Frame},
		{"a frame after an event with a field this build does not know", {ParserTestBytes(ExtraOutside)}, Frame},
		{"a frame with a field this build does not know, after a frame", {Frame}, ParserTestBytes(ExtraInFrame)},
		{"the end of a stream after a frame", {Frame}, ParserTestBytes(EndOfStream)},
		{"a stream event without its message after a frame", {Frame}, ParserTestBytes(StreamOnly)},
		{"another event after a frame", {Frame}, ParserTestBytes(Disposed)},
		{"an empty event after a frame", {Frame}, std::string()},
		{"a frame without its sample rate after a frame", {Frame}, ParserTestBytes(NoRate)},
		{"unreadable bytes after a frame", {Frame}, std::string("\xff\xff\xff", 3)},
		{"a frame after unreadable bytes", {Frame, std::string("\xff\xff\xff", 3)}, OtherFrame},
		{"a frame after a frame without its sample rate", {ParserTestBytes(NoRate)}, OtherFrame},
		{"a frame after another event", {Frame, ParserTestBytes(Disposed)}, OtherFrame},
	};
	google::protobuf::LogHandler* const OldLogHandler = google::protobuf::SetLogHandler(&ParserTestCountLogLine);
	for (const FCase& Case : Cases)
	{
		FLiveKitFfiEventParser Parser;
		for (const std::string& Before : Case.Before)
		{
			Parser.Parse(reinterpret_cast<const uint8*>(Before.data()), Before.size());
		}
		ParserTestLogLines = 0;
		lk::FfiEvent Fresh;
		const bool bFresh = Fresh.ParseFromArray(Case.Bytes.data(), static_cast<int>(Case.Bytes.size()));
		const int FreshLogLines = ParserTestLogLines;
		ParserTestLogLines = 0;
		// An empty event still needs somewhere to point at.
		const uint8 Empty = 0;
		const uint8* Data = Case.Bytes.empty() ? &Empty : reinterpret_cast<const uint8*>(Case.Bytes.data());
		const lk::FfiEvent* Parsed = Parser.Parse(Data, Case.Bytes.size());
		// No more complaints than a fresh parse makes (an empty event after a frame makes none).
		EXPECT_EQ(ParserTestLogLines, FreshLogLines) << Case.Name;
		EXPECT_EQ(Parsed != nullptr, bFresh) << Case.Name;
		if (Parsed && bFresh)
		{
			EXPECT_EQ(Parsed->DebugString(), Fresh.DebugString()) << Case.Name;
			EXPECT_EQ(Parsed->SerializeAsString(), Case.Bytes) << Case.Name;
			EXPECT_EQ(Parsed->audio_stream_event().has_frame_received(), Fresh.audio_stream_event().has_frame_received()) << Case.Name;
		}
	}
	google::protobuf::SetLogHandler(OldLogHandler);
	FLiveKitFfiEventParser Parser;
	EXPECT_EQ(Parser.Parse(nullptr, 0), nullptr);
}

TEST(LiveKitFfi, AnEventAListenerCausesOnItsOwnThreadLeavesTheEventBeingDeliveredIntact)
{
	FLiveKitFfi& Ffi = FLiveKitFfi::Get();
	ASSERT_TRUE(Ffi.Initialize());
	FNestingListener Listener;
	Ffi.AddListener(&Listener);
	ASSERT_TRUE(Emit(ParserTestFrame(7, 0, 0x1000, 480)));
	// The frames after it are read into the event kept from the first one.
	ASSERT_TRUE(Emit(ParserTestFrame(8, 0, 0x1000, 480)));
	livekit::proto::FfiEvent Disposed;
	Disposed.mutable_dispose()->set_async_id(5);
	ASSERT_TRUE(Emit(Disposed));
	ASSERT_TRUE(Emit(ParserTestFrame(10, 0, 0x1000, 480)));
	Ffi.RemoveListener(&Listener);
	Ffi.Shutdown();

	// The nested frame arrives (while the first is being delivered), then the first, unchanged.
	ASSERT_EQ(Listener.Frames.size(), 4u);
	EXPECT_EQ(Listener.Frames[0].Before, 107u);
	EXPECT_EQ(Listener.Frames[0].Samples, 240u);
	EXPECT_EQ(Listener.Frames[1].Before, 7u);
	EXPECT_EQ(Listener.Frames[1].After, 7u);
	EXPECT_EQ(Listener.Frames[1].Samples, 480u);
	EXPECT_EQ(Listener.Frames[2].After, 8u);
	EXPECT_EQ(Listener.Frames[3].After, 10u);
	EXPECT_EQ(Listener.Cases, (std::vector<int>{livekit::proto::FfiEvent::kDispose}));
}

// Frames announced on several library threads at once reach a listener one at a time, each as it was
// sent while the listener reads it (the dispatch parses every event into one kept message).
TEST(LiveKitFfi, EventsFromManyLibraryThreadsAreDeliveredOneAtATimeAndIntact)
{
	struct FOverlapListener : ILiveKitFfiListener
	{
		void OnFfiEvent(const livekit::proto::FfiEvent& Event) override
		{
			if (Inside.fetch_add(1) != 0)
			{
				Overlaps.fetch_add(1);
			}
			const uint64 Stream = Event.audio_stream_event().stream_handle();
			const uint32 Samples = Event.audio_stream_event().frame_received().frame().info().samples_per_channel();
			for (int Spin = 0; Spin < 20; ++Spin)
			{
				std::this_thread::yield();
			}
			const bool bIntact = Event.audio_stream_event().stream_handle() == Stream &&
				Event.audio_stream_event().frame_received().frame().info().samples_per_channel() == Samples && Samples == Stream % 1000 + 1;
			{
				std::lock_guard<std::mutex> Lock(Mutex);
				Changed += bIntact ? 0 : 1;
				Seen.insert(Stream);
			}
			Inside.fetch_sub(1);
		}
		std::atomic<int> Inside{0};
		std::atomic<int> Overlaps{0};
		std::mutex Mutex;
		int Changed = 0;
		std::set<uint64> Seen;
	};
	FLiveKitFfi& Ffi = FLiveKitFfi::Get();
	ASSERT_TRUE(Ffi.Initialize());
	FOverlapListener Listener;
	Ffi.AddListener(&Listener);
	constexpr int Threads = 4;
	constexpr int FramesEach = 300;
	std::atomic<int> Failed{0};
	std::vector<std::thread> Senders;
	for (int T = 0; T < Threads; ++T)
	{
		Senders.emplace_back([T, &Failed] {
			for (int I = 0; I < FramesEach; ++I)
			{
				const uint64 Stream = uint64(T + 1) * 1000 + uint64(I);
				Failed += Emit(ParserTestFrame(Stream, 0, 0x1000, uint32(I + 1))) ? 0 : 1;
			}
		});
	}
	for (std::thread& Sender : Senders)
	{
		Sender.join();
	}
	Ffi.RemoveListener(&Listener);
	Ffi.Shutdown();

	EXPECT_EQ(Failed.load(), 0);
	EXPECT_EQ(Listener.Overlaps.load(), 0);
	EXPECT_EQ(Listener.Changed, 0);
	EXPECT_EQ(Listener.Seen.size(), size_t(Threads * FramesEach));
}

TEST(LiveKitFfi, TheLibraryIsInitialisedOnceUntilShutDownAndAnswersRequests)
{
	// Counted from what earlier tests of this process did with the library.
	FLiveKitFfi& Ffi = FLiveKitFfi::Get();
	Ffi.Shutdown();
	const auto Count = [](const TCHAR* Name) {
		const auto Counter = Hook<int (*)()>(Name);
		return Counter ? Counter() : 0;
	};
	const int InitialisedBefore = Count(TEXT("vornic_ffi_double_initialisations"));
	const int DisposedBefore = Count(TEXT("vornic_ffi_double_disposals"));
	ASSERT_TRUE(Ffi.Initialize()) << TCHAR_TO_UTF8(*Ffi.GetLastError());
	EXPECT_TRUE(Ffi.GetLastError().IsEmpty());
	const auto Hooked = Hook<int (*)()>(TEXT("vornic_ffi_double_initialisations"));
	ASSERT_NE(Hooked, nullptr);
	const auto Initialisations = [&]() { return Hooked() - InitialisedBefore; };
	EXPECT_EQ(Initialisations(), 1);
	EXPECT_STREQ(Hook<const char* (*)()>(TEXT("vornic_ffi_double_sdk"))(), "unreal");
	EXPECT_STREQ(Hook<const char* (*)()>(TEXT("vornic_ffi_double_sdk_version"))(), "0.12.79");
	EXPECT_FALSE(Hook<bool (*)()>(TEXT("vornic_ffi_double_capture_logs"))());
	EXPECT_TRUE(Ffi.Initialize());
	EXPECT_EQ(Initialisations(), 1);

	// A request is answered and its response handle released; a refused one is false.
	livekit::proto::FfiRequest Dispose;
	Dispose.mutable_dispose()->set_async(true);
	livekit::proto::FfiResponse Response;
	ASSERT_TRUE(Ffi.Request(Dispose, Response));
	ASSERT_TRUE(Response.has_dispose());
	EXPECT_EQ(Response.dispose().async_id(), 77u);
	const auto OpenHandles = Hook<int (*)()>(TEXT("vornic_ffi_double_open_handles"));
	EXPECT_EQ(OpenHandles(), 0);
	livekit::proto::FfiRequest Rename;
	Rename.mutable_set_local_name()->set_local_participant_handle(1);
	Rename.mutable_set_local_name()->set_name("n");
	livekit::proto::FfiResponse Refused;
	EXPECT_FALSE(Ffi.Request(Rename, Refused));
	EXPECT_FALSE(Refused.has_set_local_name());
	// Handle 0 is nobody's: it is never released.
	Ffi.DropHandle(0);
	EXPECT_EQ(Hook<int (*)()>(TEXT("vornic_ffi_double_unknown_drops"))(), 0);

	// Shut down: disposed, and the next start initialises again without reloading, this time asking
	// for the library's own log records as the configuration says.
	Ffi.Shutdown();
	EXPECT_FALSE(Ffi.IsInitialized());
	EXPECT_EQ(Hook<int (*)()>(TEXT("vornic_ffi_double_disposals"))() - DisposedBefore, 1);
	if (GEngineIni.IsEmpty())
	{
		FConfigCacheIni::LoadGlobalIniFile(GEngineIni, TEXT("Engine"));
	}
	GConfig->SetBool(TEXT("/Script/VornicLiveKit.Voice"), TEXT("bLibraryLogs"), true, GEngineIni);
	ASSERT_TRUE(Ffi.Initialize());
	GConfig->EmptySection(TEXT("/Script/VornicLiveKit.Voice"), GEngineIni);
	EXPECT_EQ(Initialisations(), 2);
	EXPECT_TRUE(Hook<bool (*)()>(TEXT("vornic_ffi_double_capture_logs"))());
	Ffi.Shutdown();
}

TEST(LiveKitFfi, EventsReachEachListenerOnceButLogsPanicsAndNoiseReachNone)
{
	FLiveKitFfi& Ffi = FLiveKitFfi::Get();
	ASSERT_TRUE(Ffi.Initialize());
	FRecorder First;
	FRecorder Second;
	Ffi.AddListener(&First);
	Ffi.AddListener(&First);
	Ffi.AddListener(&Second);

	livekit::proto::FfiEvent Disposed;
	Disposed.mutable_dispose()->set_async_id(5);
	livekit::proto::FfiEvent Logs;
	livekit::proto::LogRecord* Record = Logs.mutable_logs()->add_records();
	Record->set_level(livekit::proto::LOG_INFO);
	Record->set_target("livekit");
	Record->set_message("connected");
	livekit::proto::FfiEvent Panic;
	Panic.mutable_panic()->set_message("boom");
	for (const livekit::proto::FfiEvent* Event : {&Disposed, &Logs, &Panic})
	{
		ASSERT_TRUE(Emit(*Event));
	}
	const uint8 Noise[] = {0xff, 0xff, 0xff};
	Hook<bool (*)(const uint8*, size_t)>(TEXT("vornic_ffi_double_emit"))(Noise, sizeof(Noise));
	EXPECT_EQ(First.Cases, (std::vector<int>{livekit::proto::FfiEvent::kDispose}));
	EXPECT_EQ(Second.Cases, (std::vector<int>{livekit::proto::FfiEvent::kDispose}));

	// A removed listener hears nothing more; the others keep their order.
	Ffi.RemoveListener(&First);
	ASSERT_TRUE(Emit(Disposed));
	EXPECT_EQ(First.Cases.size(), 1u);
	EXPECT_EQ(Second.Cases.size(), 2u);
	Ffi.Shutdown();
	// Shutting down lets every listener go.
	ASSERT_TRUE(Ffi.Initialize());
	ASSERT_TRUE(Emit(Disposed));
	EXPECT_EQ(Second.Cases.size(), 2u);
	Ffi.Shutdown();
}
