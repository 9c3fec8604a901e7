// The voice library's binding against its stand-in (found by the loader's search path): it is
// initialised once until shut down, requests are answered and their response handles released,
// handle 0 is never released, and events reach each listener once, except log batches (which go to
// the log), panics and unreadable bytes.
#include "HAL/PlatformProcess.h"
#include "LiveKitFfi.h"
#include "livekit_ffi.pb.h"

#include <gtest/gtest.h>
#include <string>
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

	bool Emit(const livekit::proto::FfiEvent& Event)
	{
		const std::string Bytes = Event.SerializeAsString();
		return Hook<bool (*)(const uint8*, size_t)>(TEXT("vornic_ffi_double_emit"))(reinterpret_cast<const uint8*>(Bytes.data()), Bytes.size());
	}
}

TEST(LiveKitFfi, TheLibraryIsInitialisedOnceUntilShutDownAndAnswersRequests)
{
	FLiveKitFfi& Ffi = FLiveKitFfi::Get();
	ASSERT_TRUE(Ffi.Initialize()) << TCHAR_TO_UTF8(*Ffi.GetLastError());
	EXPECT_TRUE(Ffi.GetLastError().IsEmpty());
	const auto Initialisations = Hook<int (*)()>(TEXT("vornic_ffi_double_initialisations"));
	ASSERT_NE(Initialisations, nullptr);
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

	// Shut down: disposed, and the next start initialises again without reloading.
	Ffi.Shutdown();
	EXPECT_FALSE(Ffi.IsInitialized());
	EXPECT_EQ(Hook<int (*)()>(TEXT("vornic_ffi_double_disposals"))(), 1);
	ASSERT_TRUE(Ffi.Initialize());
	EXPECT_EQ(Initialisations(), 2);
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
