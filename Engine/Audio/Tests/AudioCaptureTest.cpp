// Virtual microphones fed by speech that espeak-ng made: the blocks a capture stream delivers on the
// engine clock, their samples against the file and against other resamplers, device lists, and
// files and requests that are refused.

#include "AudioCapture.h"
#include "AudioCaptureCore.h"
#include "AudioTestHelpers.h"
#include "Misc/ConfigCacheIni.h"
#include "Sound/SoundWave.h"
#include "Tests/EngineTestFixture.h"
#include "Tests/ScopedSetting.h"
#include "Tests/ScratchFolder.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"
#include "VirtualCaptureDevices.h"

#include <gtest/gtest.h>

#include "Tests/ScopedSetting.h"

#include <samplerate.h>

using namespace AudioTests;

namespace
{
	class VirtualMicrophone : public ::testing::Test
	{
	protected:
		static void SetUpTestSuite()
		{
			Folder = new VornicTests::FScratchFolder("vornic-capture");
			ASSERT_TRUE(Folder->IsValid());
			// espeak-ng speaks at 22050 Hz, 16-bit mono; sox makes the 48 kHz copy and its own
			// conversions as references.
			ASSERT_TRUE(Folder->Run("espeak-ng -w voice.wav 'The quick brown fox jumps over the lazy dog'"));
			ASSERT_TRUE(Folder->Run("sox voice.wav voice48.wav rate 48000"));
			ASSERT_TRUE(Folder->Run("sox voice.wav -t f32 voice48.f32 rate 48000"));
			ASSERT_TRUE(Folder->Run("sox voice.wav -c 2 stereo.wav"));
		}
		static void TearDownTestSuite()
		{
			delete Folder;
			Folder = nullptr;
		}
		void SetUp() override
		{
			Audio::FVirtualCaptureDevices::Get().RemoveAllDevices();
			World = MakeUnique<FTestWorld>();
		}
		void TearDown() override
		{
			World.Reset();
			Audio::FVirtualCaptureDevices::Get().RemoveAllDevices();
		}

		static FString File(const char* Name) { return ToFString(Folder->Path(Name)); }

		static Audio::FVirtualCaptureDeviceDesc Desc(const TCHAR* Name, const TCHAR* Id)
		{
			Audio::FVirtualCaptureDeviceDesc D;
			D.Name = Name;
			D.Id = Id;
			return D;
		}

		// The samples of a sound file as the engine reads them (16-bit values / 32768).
		static TArray<float> SamplesOf(const char* Name)
		{
			USoundWave* Wave = NewObject<USoundWave>(GetTransientPackage());
			TArray<float> Out;
			if (Wave->ImportFromFile(File(Name)))
			{
				for (int16 S : Wave->GetPCM())
				{
					Out.Add(float(S) / 32768.f);
				}
			}
			return Out;
		}

		// Everything a stream delivers while the engine clock runs for Seconds.
		struct FCaptured
		{
			TArray<float> Samples;
			TArray<int32> Frames;
			TArray<double> StreamTimes;
			int32 Channels = 0;
			int32 Rate = 0;
		};
		bool Capture(const Audio::FAudioCaptureDeviceParams& Params, float Seconds, FCaptured& Out)
		{
			Audio::FAudioCapture Capture;
			const bool bOpened = Capture.OpenAudioCaptureStream(Params,
				[&Out](const void* InAudio, int32 NumFrames, int32 NumChannels, int32 SampleRate, double StreamTime, bool)
				{
					Out.Samples.Append(static_cast<const float*>(InAudio), NumFrames * NumChannels);
					Out.Frames.Add(NumFrames);
					Out.StreamTimes.Add(StreamTime);
					Out.Channels = NumChannels;
					Out.Rate = SampleRate;
				},
				1024);
			if (!bOpened || !Capture.StartStream())
			{
				return false;
			}
			World->TickFor(Seconds);
			Capture.CloseStream();
			return true;
		}

		static VornicTests::FScratchFolder* Folder;
		TUniquePtr<FTestWorld> World;
	};
	VornicTests::FScratchFolder* VirtualMicrophone::Folder = nullptr;
}

TEST_F(VirtualMicrophone, AFileAtTheEngineRateDeliversItsOwnSamplesInBlocksOnTheClock)
{
	ASSERT_TRUE(Audio::FVirtualCaptureDevices::Get().AddFileDevice(Desc(TEXT("Speech"), TEXT("speech-48")), File("voice48.wav")));
	const TArray<float> Expected = SamplesOf("voice48.wav");
	ASSERT_GT(Expected.Num(), 100000);

	FCaptured Got;
	ASSERT_TRUE(Capture(Audio::FAudioCaptureDeviceParams(), 3.5f, Got));
	EXPECT_EQ(Got.Rate, 48000);
	EXPECT_EQ(Got.Channels, 1);
	// 3.5 s at 48000 Hz in blocks of 1024 frames, each stamped with the audio before it.
	EXPECT_EQ(Got.Frames.Num(), static_cast<int32>(3.5 * 48000 / 1024));
	for (int32 I = 0; I < Got.Frames.Num(); ++I)
	{
		EXPECT_EQ(Got.Frames[I], 1024);
		EXPECT_DOUBLE_EQ(Got.StreamTimes[I], I * 1024.0 / 48000.0);
	}
	// The very samples of the file, then silence (the device does not loop).
	ASSERT_GT(Got.Samples.Num(), Expected.Num());
	EXPECT_EQ(MaxAbsDifference(Got.Samples, Expected, Expected.Num()), 0.f);
	float After = 0.f;
	for (int32 I = Expected.Num(); I < Got.Samples.Num(); ++I)
	{
		After = FMath::Max(After, FMath::Abs(Got.Samples[I]));
	}
	EXPECT_EQ(After, 0.f);
}

TEST_F(VirtualMicrophone, AFileAtAnotherRateIsResampledToTheEngineRate)
{
	ASSERT_TRUE(Audio::FVirtualCaptureDevices::Get().AddFileDevice(Desc(TEXT("Speech 22 kHz"), TEXT("speech-22")), File("voice.wav")));
	TArray<Audio::FCaptureDeviceInfo> Devices = Audio::FVirtualCaptureDevices::Get().GetDevices();
	ASSERT_EQ(Devices.Num(), 1);
	EXPECT_EQ(Devices[0].PreferredSampleRate, 48000);

	FCaptured Got;
	ASSERT_TRUE(Capture(Audio::FAudioCaptureDeviceParams(), 3.0f, Got));
	EXPECT_EQ(Got.Rate, 48000);
	// sox's own conversion of the same file: the same speech at the same times.
	const TArray<float> Sox = FloatsOf(Folder->Read("voice48.f32"));
	ASSERT_GT(Sox.Num(), 100000);
	ASSERT_GE(Got.Samples.Num(), Sox.Num());
	EXPECT_LT(RelativeError(Got.Samples, Sox, Sox.Num()), 0.01);
}

TEST_F(VirtualMicrophone, AStreamAskingForItsOwnFormatIsConvertedAsItGoes)
{
	// A stereo device; the stream asks for mono at 16 kHz, as speech recognisers want it.
	ASSERT_TRUE(Audio::FVirtualCaptureDevices::Get().AddFileDevice(Desc(TEXT("Stereo speech"), TEXT("stereo")), File("stereo.wav")));
	EXPECT_EQ(Audio::FVirtualCaptureDevices::Get().GetDevices()[0].InputChannels, 2);
	Audio::FAudioCaptureDeviceParams Params;
	Params.SampleRate = 16000;
	Params.NumInputChannels = 1;
	FCaptured Got;
	ASSERT_TRUE(Capture(Params, 3.0f, Got));
	EXPECT_EQ(Got.Rate, 16000);
	EXPECT_EQ(Got.Channels, 1);
	EXPECT_EQ(Got.Frames.Num(), 3 * 16000 / 1024);

	// libsamplerate's one-call conversion of the device's 48 kHz signal, against the stream's
	// block-by-block conversion.
	TArray<float> Device48;
	{
		FCaptured Whole;
		ASSERT_TRUE(Capture(Audio::FAudioCaptureDeviceParams(), 3.0f, Whole));
		Device48 = Channel(Whole.Samples, 2, 0);
	}
	TArray<float> Reference;
	Reference.SetNumZeroed(Device48.Num() / 3 + 16);
	SRC_DATA Data{};
	Data.data_in = Device48.GetData();
	Data.input_frames = Device48.Num();
	Data.data_out = Reference.GetData();
	Data.output_frames = Reference.Num();
	Data.src_ratio = 16000.0 / 48000.0;
	ASSERT_EQ(src_simple(&Data, SRC_SINC_MEDIUM_QUALITY, 1), 0);
	const int32 Count = FMath::Min<int32>(Got.Samples.Num(), static_cast<int32>(Data.output_frames_gen)) - 64;
	ASSERT_GT(Count, 40000);
	EXPECT_LT(RelativeError(Got.Samples, Reference, Count), 1e-4);
}

TEST_F(VirtualMicrophone, DevicesAreListedWithNamesIdsAndADefault)
{
	Audio::FVirtualCaptureDevices& Devices = Audio::FVirtualCaptureDevices::Get();
	Audio::FVirtualCaptureSignal Tone;
	Audio::FVirtualCaptureDeviceDesc Quiet = Desc(TEXT("Quiet room"), TEXT(""));
	Quiet.SampleRate = 16000;
	ASSERT_TRUE(Devices.AddFileDevice(Desc(TEXT("Speech"), TEXT("speech")), File("voice48.wav")));
	ASSERT_TRUE(Devices.AddSignalDevice(Desc(TEXT("Tone"), TEXT("tone")), Tone));
	ASSERT_TRUE(Devices.AddSignalDevice(Quiet, Audio::FVirtualCaptureSignal{Audio::EVirtualCaptureSignal::Silence}));

	Audio::FAudioCapture Capture;
	TArray<Audio::FCaptureDeviceInfo> Listed;
	ASSERT_EQ(Capture.GetCaptureDevicesAvailable(Listed), 3);
	EXPECT_EQ(Listed[0].DeviceName, TEXT("Speech"));
	EXPECT_EQ(Listed[1].DeviceId, TEXT("tone"));
	EXPECT_EQ(Listed[2].DeviceId, TEXT(""));
	EXPECT_EQ(Listed[2].PreferredSampleRate, 16000);

	// The first device is the default until another is chosen (by id or name, case ignored).
	Audio::FCaptureDeviceInfo Default;
	ASSERT_TRUE(Capture.GetCaptureDeviceInfo(Default));
	EXPECT_EQ(Default.DeviceId, TEXT("speech"));
	ASSERT_TRUE(Devices.SetDefaultDevice(TEXT("QUIET ROOM")));
	ASSERT_TRUE(Capture.GetCaptureDeviceInfo(Default));
	EXPECT_EQ(Default.DeviceName, TEXT("Quiet room"));
	EXPECT_FALSE(Devices.SetDefaultDevice(TEXT("nowhere")));
	Audio::FCaptureDeviceInfo Unknown;
	EXPECT_FALSE(Capture.GetCaptureDeviceInfo(Unknown, 7));

	// A stream on the tone; removing its device stops it.
	int32 Blocks = 0;
	Audio::FAudioCaptureDeviceParams Params;
	Params.DeviceIndex = 1;
	ASSERT_TRUE(Capture.OpenAudioCaptureStream(Params, [&Blocks](const void*, int32, int32, int32, double, bool) { ++Blocks; }, 480));
	ASSERT_TRUE(Capture.StartStream());
	World->TickFor(0.1f);
	EXPECT_EQ(Blocks, 10);
	ASSERT_TRUE(Devices.RemoveDevice(TEXT("tone")));
	World->TickFor(0.1f);
	EXPECT_EQ(Blocks, 10);
	EXPECT_FALSE(Capture.IsCapturing());
	EXPECT_FALSE(Capture.StartStream());
	EXPECT_EQ(Devices.Num(), 2);
}

TEST_F(VirtualMicrophone, StopKeepsThePlaceAndPcm16IsTheSameSignal)
{
	ASSERT_TRUE(Audio::FVirtualCaptureDevices::Get().AddFileDevice(Desc(TEXT("Speech"), TEXT("speech")), File("voice48.wav")));
	const TArray<float> Expected = SamplesOf("voice48.wav");
	TArray<int16> Got;
	Audio::FAudioCaptureDeviceParams Params;
	Params.PCMAudioEncoding = Audio::EPCMAudioEncoding::PCM_16;
	Audio::FAudioCapture Capture;
	ASSERT_TRUE(Capture.OpenAudioCaptureStream(Params,
		[&Got](const void* InAudio, int32 NumFrames, int32 NumChannels, int32, double, bool) { Got.Append(static_cast<const int16*>(InAudio), NumFrames * NumChannels); },
		1024));
	ASSERT_TRUE(Capture.StartStream());
	World->TickFor(0.5f);
	EXPECT_TRUE(Capture.StopStream());
	World->TickFor(1.0f); // stopped: nothing is delivered and the place is kept
	const int32 AtStop = Got.Num();
	EXPECT_EQ(AtStop, 23 * 1024);
	ASSERT_TRUE(Capture.StartStream());
	World->TickFor(1.0f);
	ASSERT_GT(Got.Num(), AtStop);
	for (int32 I = 0; I < Got.Num(); ++I)
	{
		ASSERT_EQ(Got[I], static_cast<int16>(FMath::RoundToInt(Expected[I] * 32768.f))) << I;
	}
	double Time = 0.0;
	EXPECT_TRUE(Capture.GetStreamTime(Time));
	EXPECT_DOUBLE_EQ(Time, Got.Num() / 48000.0);
}

TEST_F(VirtualMicrophone, BadFilesAndRequestsAreRefusedWithoutACrash)
{
	Audio::FVirtualCaptureDevices& Devices = Audio::FVirtualCaptureDevices::Get();
	const std::string Wav = Folder->Read("voice.wav");
	ASSERT_TRUE(Folder->Write("text.wav", "only words, no sound\n"));
	ASSERT_TRUE(Folder->Write("header.wav", Wav.substr(0, 30)));
	ASSERT_TRUE(Folder->Write("noise.wav", std::string(4096, '\x55')));
	for (const char* Name : {"text.wav", "header.wav", "noise.wav", "missing.wav"})
	{
		EXPECT_FALSE(Devices.AddFileDevice(Desc(TEXT("Bad"), TEXT("bad")), File(Name))) << Name;
	}
	// Descriptions that cannot be a device.
	Audio::FVirtualCaptureDeviceDesc NoName = Desc(TEXT(""), TEXT("x"));
	Audio::FVirtualCaptureDeviceDesc SlowRate = Desc(TEXT("Slow"), TEXT("slow"));
	SlowRate.SampleRate = 100;
	Audio::FVirtualCaptureDeviceDesc ManyChannels = Desc(TEXT("Many"), TEXT("many"));
	ManyChannels.NumChannels = 64;
	Audio::FVirtualCaptureSignal NotFinite;
	NotFinite.Frequency = std::numeric_limits<float>::quiet_NaN();
	EXPECT_FALSE(Devices.AddSignalDevice(NoName, Audio::FVirtualCaptureSignal()));
	EXPECT_FALSE(Devices.AddSignalDevice(SlowRate, Audio::FVirtualCaptureSignal()));
	EXPECT_FALSE(Devices.AddSignalDevice(ManyChannels, Audio::FVirtualCaptureSignal()));
	EXPECT_FALSE(Devices.AddSignalDevice(Desc(TEXT("NaN"), TEXT("nan")), NotFinite));
	EXPECT_EQ(Devices.Num(), 0);
	// A taken id or name.
	ASSERT_TRUE(Devices.AddSignalDevice(Desc(TEXT("Tone"), TEXT("tone")), Audio::FVirtualCaptureSignal()));
	EXPECT_FALSE(Devices.AddSignalDevice(Desc(TEXT("Other"), TEXT("TONE")), Audio::FVirtualCaptureSignal()));
	EXPECT_FALSE(Devices.AddSignalDevice(Desc(TEXT("tone"), TEXT("")), Audio::FVirtualCaptureSignal()));

	// Streams that cannot open.
	Audio::FAudioCapture Capture;
	Audio::FAudioCaptureDeviceParams Params;
	Params.DeviceIndex = 3;
	EXPECT_FALSE(Capture.OpenAudioCaptureStream(Params, nullptr, 1024));
	Params.DeviceIndex = INDEX_NONE;
	Params.PCMAudioEncoding = Audio::EPCMAudioEncoding::PCM_24;
	EXPECT_FALSE(Capture.OpenAudioCaptureStream(Params, nullptr, 1024));
	Params.PCMAudioEncoding = Audio::EPCMAudioEncoding::FLOATING_POINT_32;
	Params.SampleRate = 1000000;
	EXPECT_FALSE(Capture.OpenAudioCaptureStream(Params, nullptr, 1024));
	EXPECT_FALSE(Capture.IsStreamOpen());
	EXPECT_FALSE(Capture.StartStream());

	// With no device at all, nothing opens and the capture object says so.
	Devices.RemoveAllDevices();
	UAudioCapture* Object = NewObject<UAudioCapture>(GetTransientPackage());
	EXPECT_FALSE(Object->OpenDefaultAudioStream());
	Object->StartCapturingAudio();
	EXPECT_FALSE(Object->IsCapturingAudio());
	EXPECT_EQ(UAudioCaptureFunctionLibrary::CreateAudioCapture(), nullptr);
}

TEST_F(VirtualMicrophone, TheCaptureObjectHandsBlocksToItsGeneratorFunctions)
{
	Audio::FVirtualCaptureDeviceDesc ToneDesc = Desc(TEXT("Tone"), TEXT("tone"));
	ToneDesc.NumChannels = 2;
	ToneDesc.SampleRate = 16000;
	ASSERT_TRUE(Audio::FVirtualCaptureDevices::Get().AddSignalDevice(ToneDesc, Audio::FVirtualCaptureSignal()));
	UAudioCapture* Capture = UAudioCaptureFunctionLibrary::CreateAudioCapture();
	ASSERT_NE(Capture, nullptr);
	EXPECT_EQ(Capture->GetSampleRate(), 16000);
	EXPECT_EQ(Capture->GetNumChannels(), 2);
	FAudioCaptureDeviceInfo Info;
	ASSERT_TRUE(Capture->GetAudioCaptureDeviceInfo(Info));
	EXPECT_EQ(Info.DeviceName, FName(TEXT("Tone")));

	int32 SamplesA = 0;
	int32 SamplesB = 0;
	const FAudioGeneratorHandle A = Capture->AddGeneratorDelegate([&SamplesA](const float*, int32 NumSamples) { SamplesA += NumSamples; });
	Capture->AddGeneratorDelegate([&SamplesB](const float*, int32 NumSamples) { SamplesB += NumSamples; });
	World->TickFor(0.5f);
	EXPECT_EQ(SamplesA, 0); // not capturing yet
	Capture->StartCapturingAudio();
	EXPECT_TRUE(Capture->IsCapturingAudio());
	World->TickFor(0.5f);
	EXPECT_EQ(SamplesA, 7 * 1024 * 2);
	Capture->RemoveGeneratorDelegate(A);
	World->TickFor(0.5f);
	EXPECT_EQ(SamplesA, 7 * 1024 * 2);
	EXPECT_EQ(SamplesB, 15 * 1024 * 2);
	Capture->StopCapturingAudio();
	EXPECT_FALSE(Capture->IsCapturingAudio());
}

TEST_F(VirtualMicrophone, TheCaptureQueueKeepsTheNewestSecondsOfItsSetting)
{
	Audio::FVirtualCaptureDeviceDesc ToneDesc = Desc(TEXT("Tone"), TEXT("tone"));
	ToneDesc.NumChannels = 1;
	ToneDesc.SampleRate = 16000;
	ASSERT_TRUE(Audio::FVirtualCaptureDevices::Get().AddSignalDevice(ToneDesc, Audio::FVirtualCaptureSignal()));
	Audio::FAudioCaptureSynth Synth;
	{
		// Read as the stream opens.
		const VornicTests::FScopedSetting QueueSeconds(TEXT("Audio"), TEXT("MaxCaptureQueueSeconds"), TEXT("0.5"));
		ASSERT_TRUE(Synth.OpenDefaultStream());
	}
	ASSERT_TRUE(Synth.StartCapturing());
	// A second of blocks arrives with nobody taking them: half a second of them waits.
	World->TickFor(1.0f);
	EXPECT_EQ(Synth.GetNumSamplesEnqueued(), 8000);
	Synth.AbortCapturing();
}
