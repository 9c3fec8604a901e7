// Echo cancelling through the library's audio processing module (the stand-in takes the far end's
// latest chunk off a microphone frame of the same size): the module's options and delay, the far end
// in 10 ms chunks at the rates the module takes, frames processed only while a room listens, and the
// module released with the canceller.
#include "Containers/Ticker.h"
#include "HAL/PlatformProcess.h"
#include "LiveKitEchoCanceller.h"
#include "LiveKitFfi.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace
{
	template <typename T>
	T Hook(const TCHAR* Name)
	{
		return reinterpret_cast<T>(FPlatformProcess::GetDllExport(FPlatformProcess::GetDllHandle(FLiveKitFfi::LibraryFileName), Name));
	}

	std::vector<uint32> ReverseSizes(std::vector<uint32>* Rates = nullptr)
	{
		std::vector<uint32> Sizes(4096);
		std::vector<uint32> Got(4096);
		const int Count = Hook<int (*)(uint32*, uint32*, int)>(TEXT("vornic_ffi_double_reverse_chunks"))(Sizes.data(), Got.data(), 4096);
		Sizes.resize(static_cast<size_t>(std::min(Count, 4096)));
		Got.resize(Sizes.size());
		if (Rates)
		{
			*Rates = Got;
		}
		return Sizes;
	}

	std::vector<int64> Delays()
	{
		std::vector<int64> Out(64);
		Out.resize(static_cast<size_t>(std::min(Hook<int (*)(int64*, int)>(TEXT("vornic_ffi_double_delays"))(Out.data(), 64), 64)));
		return Out;
	}

	int Processed() { return Hook<int (*)()>(TEXT("vornic_ffi_double_processed_frames"))(); }
}

TEST(EchoCanceller, TheModuleTakesTheFarEndInChunksAndProcessesFramesOnlyWhileARoomListens)
{
	EXPECT_EQ(FLiveKitEchoCanceller::Create(true, false, 60), nullptr) << "no canceller before the library starts";
	FLiveKitFfi& Ffi = FLiveKitFfi::Get();
	ASSERT_TRUE(Ffi.Initialize());
	// The delay is kept within 0..500 ms; the options as asked, with echo cancelling and the high-pass
	// filter always on.
	EXPECT_EQ(FLiveKitEchoCanceller::Create(false, true, -20)->GetDelayMs(), 0);
	EXPECT_EQ(Hook<int64 (*)()>(TEXT("vornic_ffi_double_last_apm_options"))(), 1 | 2 | 4);
	auto Canceller = FLiveKitEchoCanceller::Create(true, false, 900);
	ASSERT_NE(Canceller, nullptr);
	EXPECT_EQ(Canceller->GetDelayMs(), 500);
	EXPECT_EQ(Hook<int64 (*)()>(TEXT("vornic_ffi_double_last_apm_options"))(), 1 | 4 | 8);

	// 1024 stereo frames at 48 kHz: two chunks of 480 samples, 64 kept for the next buffer.
	std::vector<float> Stereo(2048, 0.25f);
	Canceller->OnNewSubmixBuffer(nullptr, Stereo.data(), 2048, 2, 48000, 0.0);
	std::vector<uint32> Rates;
	EXPECT_EQ(ReverseSizes(&Rates), (std::vector<uint32>{960, 960}));
	EXPECT_EQ(Rates, (std::vector<uint32>{48000, 48000}));
	Canceller->OnNewSubmixBuffer(nullptr, Stereo.data(), 832, 2, 48000, 0.0);
	EXPECT_EQ(ReverseSizes().size(), 3u) << "64 kept + 416 new make one more chunk";
	// Rates the module does not take pass by.
	Canceller->OnNewSubmixBuffer(nullptr, Stereo.data(), 2048, 2, 44100, 0.0);
	EXPECT_EQ(ReverseSizes().size(), 3u);

	// Before a room listens, frames are left as captured.
	std::vector<int16> Frame(480, 1000);
	Canceller->ProcessCaptureFrame(Frame.data(), 480, 48000, 1);
	EXPECT_EQ(Processed(), 0);

	// Listening: the delay is told, the main output feeds the far end, and a frame that is the far
	// end's echo comes back cancelled.
	Canceller->Start();
	ASSERT_TRUE(Canceller->IsListening());
	EXPECT_EQ(Delays(), (std::vector<int64>{500}));
	const size_t Before = ReverseSizes().size();
	for (int32 Tick = 0; Tick < 10; ++Tick)
	{
		FTSTicker::GetCoreTicker().Tick(0.01f);
	}
	EXPECT_GT(ReverseSizes().size(), Before) << "the main output's buffers reach the module";
	// The room is left and another joined (which starts the far end afresh): listening again, the
	// delay told again.
	Canceller->Stop();
	EXPECT_FALSE(Canceller->IsListening());
	Canceller->ProcessCaptureFrame(Frame.data(), 480, 48000, 1);
	EXPECT_EQ(Processed(), 0);
	const size_t Stopped = ReverseSizes().size();
	FTSTicker::GetCoreTicker().Tick(0.05f);
	EXPECT_EQ(ReverseSizes().size(), Stopped);
	Canceller->Start();
	EXPECT_EQ(Delays(), (std::vector<int64>{500, 500}));
	std::vector<float> Voice(480);
	std::vector<int16> Echo(480);
	for (int32 I = 0; I < 480; ++I)
	{
		Voice[I] = 0.5f * std::sin(2.0f * 3.14159265f * 440.0f * static_cast<float>(I) / 48000.0f);
		Echo[I] = static_cast<int16>(Voice[I] * 32767.0f);
	}
	Canceller->OnNewSubmixBuffer(nullptr, Voice.data(), 480, 1, 48000, 0.0);
	Canceller->ProcessCaptureFrame(Echo.data(), 480, 48000, 1);
	EXPECT_EQ(Processed(), 1);
	int32 Peak = 0;
	for (const int16 Sample : Echo)
	{
		Peak = FMath::Max(Peak, FMath::Abs(static_cast<int32>(Sample)));
	}
	EXPECT_LE(Peak, 1);
	Canceller->ProcessCaptureFrame(Frame.data(), 480, 44100, 1);
	EXPECT_EQ(Processed(), 1) << "a rate the module does not take";

	Canceller->Stop();

	// The modules are released with their cancellers.
	Canceller.Reset();
	EXPECT_EQ(Hook<int (*)()>(TEXT("vornic_ffi_double_open_handles"))(), 0);
	Ffi.Shutdown();
}
