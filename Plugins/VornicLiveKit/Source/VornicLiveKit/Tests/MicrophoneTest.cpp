// The voice microphone: any device format becomes 10 ms frames of 48 kHz mono 16-bit audio (the
// resampler's place carrying over between blocks, the 16-bit range kept symmetric), muting drops
// everything, a device is chosen by identifier or name, and the device watch moves a microphone whose
// device went away. The sound outputs as the mixer lists them and the choice among them.
#include "Containers/Ticker.h"
#include "LiveKitMicrophone.h"
#include "VirtualCaptureDevices.h"
#include "VirtualMicrophones.h"
#include "VornicVoiceDeviceProbe.h"
#include "VornicVoiceManager.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace
{
	// A microphone whose frames are kept (checking that each is whole).
	struct FRecordingMicrophone
	{
		FRecordingMicrophone()
		{
			Microphone.OnFrame = [this](const int16* Samples, int32 Count) {
				Sizes.push_back(Count);
				Samples16.insert(Samples16.end(), Samples, Samples + Count);
			};
		}
		// Engine frames of 10 ms: the capture streams deliver on the core ticker.
		void Run(double Seconds)
		{
			for (int32 Frame = 0; Frame < static_cast<int32>(Seconds * 100.0 + 0.5); ++Frame)
			{
				FTSTicker::GetCoreTicker().Tick(0.01f);
			}
		}
		double Frequency() const
		{
			int32 Rising = 0;
			for (size_t I = 1; I < Samples16.size(); ++I)
			{
				Rising += Samples16[I - 1] < 0 && Samples16[I] >= 0 ? 1 : 0;
			}
			return Samples16.empty() ? 0.0 : Rising * 48000.0 / static_cast<double>(Samples16.size());
		}
		FLiveKitMicrophone Microphone;
		std::vector<int32> Sizes;
		std::vector<int16> Samples16;
	};

	class Microphone : public ::testing::Test
	{
	protected:
		VornicTest::FVirtualMicrophones Microphones;
	};
}

TEST_F(Microphone, BlocksOfAnyFormatBecomeWholeFramesAtFortyEightKilohertz)
{
	FRecordingMicrophone Mic;
	// 44.1 kHz stereo in blocks of 1024 frames: 1114 or 1115 samples a block, the place carrying over.
	std::vector<float> Block(2048);
	for (size_t I = 0; I < Block.size(); ++I)
	{
		Block[I] = 0.25f * std::sin(static_cast<float>(I / 2) * 0.05f);
	}
	for (int32 Call = 0; Call < 20; ++Call)
	{
		Mic.Microphone.OnAudioCaptured(Block.data(), 1024, 2, 44100);
	}
	for (const int32 Size : Mic.Sizes)
	{
		EXPECT_EQ(Size, 480);
	}
	// One output sample for every place n * 44100 / 48000 that has a next input sample to blend
	// with, across all blocks: ceil(20479 * 48000 / 44100) = 22291 samples (about 1114.5 a block),
	// of which 46 whole frames have gone out.
	EXPECT_EQ(Mic.Samples16.size(), 46u * 480u);

	// The 16-bit range: -1 and below are -32767 (never -32768), 1 and above 32767, the rest truncated.
	struct FCase
	{
		float In;
		int16 Out;
	} Cases[] = {{-1.5f, -32767}, {-1.0f, -32767}, {1.0f, 32767}, {2.0f, 32767}, {0.5f, 16383}, {-0.5f, -16383}};
	for (const FCase& Case : Cases)
	{
		FRecordingMicrophone Level;
		std::vector<float> Flat(960, Case.In);
		Level.Microphone.OnAudioCaptured(Flat.data(), 960, 1, 48000);
		ASSERT_EQ(Level.Sizes.size(), 1u) << Case.In;
		EXPECT_EQ(Level.Samples16[0], Case.Out) << Case.In;
		EXPECT_EQ(Level.Samples16[479], Case.Out) << Case.In;
	}

	// Stereo is averaged and the gain applied after the downmix.
	FRecordingMicrophone Mixed;
	Mixed.Microphone.Gain = 2.0f;
	std::vector<float> Pair(2 * 482);
	for (size_t I = 0; I < Pair.size(); I += 2)
	{
		Pair[I] = 0.3f;
		Pair[I + 1] = 0.1f;
	}
	Mixed.Microphone.OnAudioCaptured(Pair.data(), 482, 2, 48000);
	ASSERT_EQ(Mixed.Sizes.size(), 1u);
	EXPECT_EQ(Mixed.Samples16[0], static_cast<int16>(0.4f * 32767.0f));
}

TEST_F(Microphone, MutingKeepsNothingAndARateChangeDropsTheUnresampledPart)
{
	FRecordingMicrophone Mic;
	std::vector<float> Loud(300, 0.5f);
	std::vector<float> Quiet(300, -0.25f);
	// 300 samples wait for a frame; muting drops them, so the first frame after it is all new audio.
	Mic.Microphone.OnAudioCaptured(Loud.data(), 300, 1, 48000);
	Mic.Microphone.bMuted = true;
	Mic.Microphone.OnAudioCaptured(Loud.data(), 300, 1, 48000);
	EXPECT_TRUE(Mic.Sizes.empty());
	Mic.Microphone.bMuted = false;
	Mic.Microphone.OnAudioCaptured(Quiet.data(), 300, 1, 48000);
	Mic.Microphone.OnAudioCaptured(Quiet.data(), 300, 1, 48000);
	ASSERT_EQ(Mic.Sizes.size(), 1u);
	EXPECT_EQ(Mic.Samples16.front(), static_cast<int16>(-0.25f * 32767.0f));
	EXPECT_EQ(Mic.Samples16.back(), static_cast<int16>(-0.25f * 32767.0f));

	// Nothing at all for empty or malformed blocks, or without a sink.
	const size_t Before = Mic.Samples16.size();
	Mic.Microphone.OnAudioCaptured(nullptr, 300, 1, 48000);
	Mic.Microphone.OnAudioCaptured(Quiet.data(), 0, 1, 48000);
	Mic.Microphone.OnAudioCaptured(Quiet.data(), 300, 0, 48000);
	Mic.Microphone.OnAudioCaptured(Quiet.data(), 300, 1, -1);
	FLiveKitMicrophone NoSink;
	NoSink.OnAudioCaptured(Quiet.data(), 300, 1, 48000);
	EXPECT_EQ(Mic.Samples16.size(), Before);

	// A new device rate: the sample left over from the old rate is dropped, not blended in.
	FRecordingMicrophone Switched;
	std::vector<float> High(481, 0.5f);
	std::vector<float> Low(200, -0.25f);
	Switched.Microphone.OnAudioCaptured(High.data(), 481, 1, 48000);
	ASSERT_EQ(Switched.Sizes.size(), 1u);
	Switched.Microphone.OnAudioCaptured(Low.data(), 200, 1, 16000);
	ASSERT_EQ(Switched.Sizes.size(), 2u);
	EXPECT_EQ(Switched.Samples16[480], static_cast<int16>(-0.25f * 32767.0f));
}

TEST_F(Microphone, ADeviceIsOpenedByIdentifierOrNameAndAnUnknownOneMeansTheDefault)
{
	ASSERT_TRUE(Microphones.AddTone(TEXT("Desk microphone"), TEXT("desk"), 440.f, 44100, 2));
	ASSERT_TRUE(Microphones.AddTone(TEXT("Headset microphone"), TEXT("head"), 1000.f, 16000, 1));
	ASSERT_TRUE(Audio::FVirtualCaptureDevices::Get().SetDefaultDevice(TEXT("desk")));
	EXPECT_EQ(FLiveKitMicrophone::GetDefaultDeviceId(), TEXT("desk"));
	ASSERT_EQ(FLiveKitMicrophone::EnumerateDevices().Num(), 2);

	FRecordingMicrophone Mic;
	ASSERT_TRUE(Mic.Microphone.Start(TEXT("HEAD")));
	EXPECT_EQ(Mic.Microphone.GetCurrentDeviceId(), TEXT("HEAD"));
	Mic.Run(0.5);
	EXPECT_NEAR(Mic.Frequency(), 1000.0, 10.0);
	// The device delivers in blocks of 1024 of its frames (3072 samples at 48 kHz).
	EXPECT_NEAR(static_cast<double>(Mic.Samples16.size()), 24000.0, 3072.0 + 480.0);
	for (const int32 Size : Mic.Sizes)
	{
		ASSERT_EQ(Size, 480);
	}
	// The device being captured is kept as it is (no reopening, nothing lost).
	const size_t Before = Mic.Samples16.size();
	EXPECT_TRUE(Mic.Microphone.Start(TEXT("head")));
	Mic.Run(0.5);
	EXPECT_NEAR(static_cast<double>(Mic.Samples16.size() - Before), 24000.0, 3072.0 + 480.0);

	// By name the same device is opened again; an unknown device is the default's 440 Hz tone.
	EXPECT_TRUE(Mic.Microphone.Start(TEXT("Headset microphone")));
	EXPECT_EQ(Mic.Microphone.GetCurrentDeviceId(), TEXT("Headset microphone"));
	Mic.Samples16.clear();
	ASSERT_TRUE(Mic.Microphone.Start(TEXT("nowhere")));
	Mic.Run(0.5);
	EXPECT_NEAR(Mic.Frequency(), 440.0, 10.0);
	Mic.Microphone.Stop();
	EXPECT_FALSE(Mic.Microphone.IsCapturing());
	EXPECT_FALSE(Mic.Microphone.IsStarted());
	// Without any device nothing opens.
	Audio::FVirtualCaptureDevices::Get().RemoveAllDevices();
	EXPECT_FALSE(Mic.Microphone.Start(FString()));
	EXPECT_FALSE(Mic.Microphone.IsStarted());
}

TEST_F(Microphone, TheWatchMovesTheMicrophoneOffAnUnpluggedDeviceAndAChoiceMovesItAtOnce)
{
	ASSERT_TRUE(Microphones.AddTone(TEXT("Desk microphone"), TEXT("desk"), 440.f, 48000, 1));
	ASSERT_TRUE(Microphones.AddTone(TEXT("Headset microphone"), TEXT("head"), 1000.f, 48000, 1));
	ASSERT_TRUE(Audio::FVirtualCaptureDevices::Get().SetDefaultDevice(TEXT("desk")));
	FVornicVoiceManager& Voice = FVornicVoiceManager::Get();
	Voice.Init(false);
	FLiveKitMicrophone* Mic = Voice.GetMicrophone();
	ASSERT_NE(Mic, nullptr);
	EXPECT_TRUE(Mic->bMuted) << "it starts muted, as this user's input does";
	ASSERT_TRUE(Mic->Start(TEXT("head")));
	EXPECT_EQ(Voice.GetActiveAudioInputDeviceId(), TEXT("head"));

	// Choosing another device moves a started microphone at once.
	Voice.SetAudioInputDevice(TEXT("desk"));
	EXPECT_EQ(Mic->GetCurrentDeviceId(), TEXT("desk"));
	EXPECT_TRUE(Mic->IsCapturing());
	// Its device unplugged: the stream ends, and the next watch moves it to the default.
	Voice.SetAudioInputDevice(FString());
	ASSERT_TRUE(Mic->Start(TEXT("head")));
	ASSERT_TRUE(Audio::FVirtualCaptureDevices::Get().RemoveDevice(TEXT("head")));
	FTSTicker::GetCoreTicker().Tick(0.01f);
	EXPECT_FALSE(Mic->IsCapturing());
	Voice.TickDevices(3.0f);
	EXPECT_TRUE(Mic->IsCapturing());
	EXPECT_EQ(Mic->GetCurrentDeviceId(), TEXT("desk"));

	Voice.ToggleMuteSelfInput(false);
	EXPECT_FALSE(Mic->bMuted);
	Voice.ToggleMuteSelfInput(true);
	Voice.Shutdown();
	// The shut-down manager has let its microphone go (or stopped it).
	const FLiveKitMicrophone* After = Voice.GetMicrophone();
	EXPECT_TRUE(After == nullptr || !After->IsStarted());
}

TEST(VoiceOutputs, TheMixersListGivesTheCurrentOutputAndTheChoiceIsKept)
{
	FVornicVoiceManager& Voice = FVornicVoiceManager::Get();
	Voice.Init(false);
	UVornicVoiceDeviceProbe* Probe = Voice.GetDeviceProbe();
	ASSERT_NE(Probe, nullptr);
	EXPECT_EQ(Probe->GetCurrentDeviceId(), TEXT(""));
	auto Output = [](const TCHAR* Name, const TCHAR* Id, bool bDefault, bool bCurrent) {
		FAudioOutputDeviceInfo Info;
		Info.Name = Name;
		Info.DeviceId = Id;
		Info.bIsSystemDefault = bDefault;
		Info.bIsCurrentDevice = bCurrent;
		return Info;
	};
	struct FCase
	{
		TArray<FAudioOutputDeviceInfo> Devices;
		const TCHAR* Current;
	} Cases[] = {
		{{Output(TEXT("Speakers"), TEXT("spk"), true, false), Output(TEXT("Headphones"), TEXT("hp"), false, true)}, TEXT("hp")},
		{{Output(TEXT("Speakers"), TEXT("spk"), false, false), Output(TEXT("Headphones"), TEXT("hp"), true, false)}, TEXT("hp")},
		{{Output(TEXT("Speakers"), TEXT(""), false, false), Output(TEXT("Headphones"), TEXT("hp"), false, false)}, TEXT("Speakers")},
	};
	for (const FCase& Case : Cases)
	{
		Probe->OnDevicesObtained(Case.Devices);
		EXPECT_EQ(Probe->GetCurrentDeviceId(), Case.Current);
		EXPECT_EQ(Voice.GetActiveAudioOutputDeviceId(), Case.Current);
	}
	const TArray<FVornicAudioDevice> Listed = Voice.GetAudioOutputDevices();
	ASSERT_EQ(Listed.Num(), 2);
	EXPECT_EQ(Listed[0].Name, TEXT("Speakers"));
	EXPECT_EQ(Listed[0].Id, TEXT("Speakers"));
	EXPECT_EQ(Probe->FindDevice(TEXT("HP")), &Probe->Devices[1]);
	EXPECT_EQ(Probe->FindDevice(TEXT("")), nullptr);

	// A choice is kept (without a game world nothing is swapped); an empty one is ignored.
	Voice.SetAudioOutputDevice(TEXT("hp"));
	Voice.SetAudioOutputDevice(FString());
	EXPECT_EQ(Voice.GetActiveAudioOutputDeviceId(), TEXT("hp"));
	Voice.PreferredOutputDeviceId.Empty();
	Voice.Shutdown();
	EXPECT_EQ(Voice.GetDeviceProbe(), nullptr);
}
