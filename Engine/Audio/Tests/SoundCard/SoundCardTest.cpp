// The mix on a sound card through SDL2: its disk driver's file, Debian's PulseAudio with a null sink
// recorded by parec, the bounded buffer's underruns and dropped frames, the outputs listed and
// swapped through the audio mixer library, and the null output where no card opens. SDL's driver
// is chosen for each test through the environment this test sets.

#include "AudioDevice.h"
#include "AudioDeviceManager.h"
#include "AudioMixerBlueprintLibrary.h"
#include "AudioOutputDevices.h"
#include "AudioTestHelpers.h"
#include "Components/AudioComponent.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "Misc/OutputDeviceMemory.h"
#include "AudioTestTypes.h"
#include "Sound/SoundWave.h"
#include "Tests/EngineTestFixture.h"
#include "Tests/ScratchFolder.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <cstdlib>
#include <functional>
#include <thread>

using namespace AudioTests;

namespace
{
	// The mono left channel of raw 32-bit float stereo.
	TArray<float> LeftOfStereo(const std::string& Bytes)
	{
		return Channel(FloatsOf(Bytes), 2, 0);
	}

	// The first Seconds of sound after the first sample above a tenth of full scale; empty when the
	// samples do not hold that much.
	TArray<float> SoundAfterSilence(const TArray<float>& Mono, double Seconds, int32 Rate)
	{
		for (int32 I = 0; I < Mono.Num(); ++I)
		{
			if (FMath::Abs(Mono[I]) > 0.1f)
			{
				const int32 Count = static_cast<int32>(Seconds * Rate);
				// Skip the first few milliseconds: the start of the sine.
				const int32 From = I + Rate / 100;
				TArray<float> Out;
				if (From + Count <= Mono.Num())
				{
					Out.Append(Mono.GetData() + From, Count);
				}
				return Out;
			}
		}
		return TArray<float>();
	}

	class SoundCard : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			ASSERT_TRUE(Folder.IsValid());
			World = MakeUnique<FTestWorld>();
			Actor = World->GetWorld()->SpawnActor<AActor>();
			Probe = NewObject<UTestOutputProbe>(GetTransientPackage());
			Probe->AddToRoot();
		}
		void TearDown() override
		{
			if (Card.IsValid())
			{
				FAudioDeviceManager::Get()->ShutdownAudioDevice(Card.GetDeviceID());
			}
			World.Reset();
			Probe->RemoveFromRoot();
			// The next test starts SDL's audio again with the driver it chooses.
			SDL_QuitSubSystem(SDL_INIT_AUDIO);
			for (const char* Name : {"SDL_AUDIODRIVER", "SDL_DISKAUDIOFILE", "PULSE_SERVER"})
			{
				unsetenv(Name);
			}
		}

		// A device on SDL's default output, played by the world.
		void OpenCard(double BufferSeconds)
		{
			FAudioDeviceParams Params;
			Params.Output = Audio::EAudioOutputChoice::Device;
			Params.OutputBufferSeconds = BufferSeconds;
			Card = FAudioDeviceManager::Get()->RequestAudioDevice(Params);
			ASSERT_TRUE(Card.IsValid());
			World->GetWorld()->SetAudioDevice(Card);
		}

		void PlaySine(float Frequency, float Seconds, float Amplitude)
		{
			USoundWave* Wave = MakeSine(48000, Frequency, Seconds, Amplitude);
			UAudioComponent* Audio = NewObject<UAudioComponent>(Actor);
			Audio->bAutoActivate = false;
			Audio->SetSound(Wave);
			Audio->RegisterComponent();
			Audio->Play();
		}

		// The sound card plays in real time: waits (ticking the world) until Done holds.
		bool WaitFor(const std::function<bool()>& Done, double Seconds = 15.0)
		{
			const auto Deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(Seconds);
			while (!Done())
			{
				if (std::chrono::steady_clock::now() > Deadline)
				{
					return false;
				}
				std::this_thread::sleep_for(std::chrono::milliseconds(20));
				World->Tick(0.f);
			}
			return true;
		}

		void ListOutputs()
		{
			FOnAudioOutputDevicesObtained Delegate;
			Delegate.BindUFunction(Probe, TEXT("OnDevicesObtained"));
			const int32 Before = Probe->DeviceAnswers;
			UAudioMixerBlueprintLibrary::GetAvailableAudioOutputDevices(World->GetWorld(), Delegate);
			// The answer comes on a later frame.
			EXPECT_EQ(Probe->DeviceAnswers, Before);
			World->Tick(0.f);
			EXPECT_EQ(Probe->DeviceAnswers, Before + 1);
		}

		void Swap(const FString& DeviceId)
		{
			FOnCompletedDeviceSwap Delegate;
			Delegate.BindUFunction(Probe, TEXT("OnSwapCompleted"));
			const int32 Before = Probe->SwapAnswers;
			UAudioMixerBlueprintLibrary::SwapAudioOutputDevice(World->GetWorld(), DeviceId, Delegate);
			World->Tick(0.f);
			EXPECT_EQ(Probe->SwapAnswers, Before + 1);
		}

		VornicTests::FScratchFolder Folder{"vornic-soundcard"};
		TUniquePtr<FTestWorld> World;
		AActor* Actor = nullptr;
		UTestOutputProbe* Probe = nullptr;
		FAudioDeviceHandle Card;
	};
}

TEST_F(SoundCard, WithoutASoundServerTheNullOutputTakesOverWithOneLogLine)
{
	setenv("SDL_AUDIODRIVER", "vornic-no-such-driver", 1);
	FScopedLogCapture Log;
	OpenCard(0.2);
	EXPECT_TRUE(Card->IsNullOutput());
	EXPECT_EQ(Log.CountMatching(TEXT("no sound card opens")), 1);
	PlaySine(440.f, 1.f, 0.5f);
	World->TickFor(0.5f);
	EXPECT_EQ(Log.CountMatching(TEXT("no sound card opens")), 1);
	EXPECT_NEAR(ToneAmplitude(Channel(Card->GetRecentOutput(0.25), 2, 0), 440.0, 48000), 0.5, 0.01);
	// Nothing to list, nothing to swap to: the device stays on the null output.
	ListOutputs();
	EXPECT_EQ(Probe->Devices.Num(), 0);
	Swap(FString());
	EXPECT_EQ(Probe->Swap.Result, ESwapAudioOutputDeviceResultState::Failure);
	EXPECT_TRUE(Card->IsNullOutput());
}

TEST_F(SoundCard, ALSAsOwnErrorLinesGoToTheLogNotToTheTerminal)
{
	// ALSA's library reports to the terminal when it finds no card, and to its handler when one is set.
	setenv("SDL_AUDIODRIVER", "alsa", 1);
	const std::string Terminal = Folder.Path("stderr.txt");
	std::fflush(stderr);
	const int Saved = dup(STDERR_FILENO);
	const int File = open(Terminal.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
	ASSERT_GE(File, 0);
	dup2(File, STDERR_FILENO);
	close(File);
	OpenCard(0.2);
	std::fflush(stderr);
	dup2(Saved, STDERR_FILENO);
	close(Saved);
	const std::string Written = Folder.Read("stderr.txt");
	EXPECT_EQ(Written.find("ALSA lib"), std::string::npos) << Written;
}

TEST_F(SoundCard, TheDiskDriverWritesTheToneAndUnderrunsAreCountedOnceTheMixRunsOut)
{
	const std::string File = Folder.Path("sdl.raw");
	setenv("SDL_AUDIODRIVER", "disk", 1);
	setenv("SDL_DISKAUDIOFILE", File.c_str(), 1);
	OpenCard(3.0);
	ASSERT_FALSE(Card->IsNullOutput());
	// The whole tone goes into the buffer in one frame; SDL plays it in real time.
	PlaySine(440.f, 1.f, 0.5f);
	World->Tick(1.2f);
	EXPECT_EQ(Card->GetOutputDroppedFrames(), 0);
	EXPECT_EQ(Card->GetOutputUnderruns(), 0);

	TArray<float> Tone;
	ASSERT_TRUE(WaitFor([&] {
		Tone = SoundAfterSilence(LeftOfStereo(Folder.Read("sdl.raw")), 0.9, 48000);
		return Tone.Num() > 0;
	}));
	EXPECT_NEAR(StrongestFrequency(Tone, 48000, 400.0, 480.0), 440.0, 0.5);
	EXPECT_NEAR(ToneAmplitude(Tone, 440.0, 48000), 0.5, 0.01);
	// Once the buffered mix has played, the card asks for more than there is.
	EXPECT_TRUE(WaitFor([&] { return Card->GetOutputUnderruns() > 0; }));
}

TEST_F(SoundCard, AFullBufferDropsWhatDoesNotFit)
{
	setenv("SDL_AUDIODRIVER", "disk", 1);
	setenv("SDL_DISKAUDIOFILE", Folder.Path("sdl.raw").c_str(), 1);
	OpenCard(0.1);
	ASSERT_FALSE(Card->IsNullOutput());
	World->TickFor(1.0f);
	// A second rendered at once into a tenth of a second of buffer; the card took little of it.
	EXPECT_GE(Card->GetOutputDroppedFrames(), 48000 - 4800 - 12000);
	EXPECT_LE(Card->GetOutputDroppedFrames(), 48000 - 4800);
}

TEST_F(SoundCard, OutputsAreListedAndSwappedThroughTheMixerLibrary)
{
	setenv("SDL_AUDIODRIVER", "disk", 1);
	setenv("SDL_DISKAUDIOFILE", Folder.Path("sdl.raw").c_str(), 1);
	FAudioDeviceParams Params;
	Card = FAudioDeviceManager::Get()->RequestAudioDevice(Params);
	ASSERT_TRUE(Card->IsNullOutput());
	World->GetWorld()->SetAudioDevice(Card);
	TArray<FString> Switched;
	const FDelegateHandle Notice = FAudioOutputDeviceNotices::DeviceSwitched.AddLambda([&](uint32 Id, const FString& To) {
		if (Id == Card.GetDeviceID())
		{
			Switched.Add(To);
		}
	});

	ListOutputs();
	ASSERT_EQ(Probe->Devices.Num(), 1);
	const FAudioOutputDeviceInfo Disk = Probe->Devices[0];
	EXPECT_FALSE(Disk.DeviceId.IsEmpty());
	EXPECT_EQ(Disk.Format, EAudioMixerStreamDataFormat::Float);
	EXPECT_FALSE(Disk.bIsCurrentDevice);

	Swap(Disk.DeviceId);
	EXPECT_EQ(Probe->Swap.Result, ESwapAudioOutputDeviceResultState::Success);
	EXPECT_EQ(Probe->Swap.RequestedDeviceId, Disk.DeviceId);
	EXPECT_EQ(Probe->Swap.CurrentDeviceId, Disk.DeviceId);
	EXPECT_FALSE(Card->IsNullOutput());
	ListOutputs();
	ASSERT_EQ(Probe->Devices.Num(), 1);
	EXPECT_TRUE(Probe->Devices[0].bIsCurrentDevice);

	Card->UseNullOutput();
	EXPECT_TRUE(Card->IsNullOutput());
	EXPECT_EQ(Switched, (TArray<FString>{Disk.DeviceId, FString()}));
	FAudioOutputDeviceNotices::DeviceSwitched.Remove(Notice);
}

namespace
{
	// Debian's PulseAudio with one null sink, on a socket of its own in the scratch folder, and
	// parec recording that sink's monitor. Both are stopped by their process ids.
	class FPulseServer
	{
	public:
		explicit FPulseServer(const VornicTests::FScratchFolder& InFolder) : Folder(InFolder)
		{
			Socket = Folder.Path("native");
			const std::string Env = "HOME='" + Folder.Path("") + "' XDG_RUNTIME_DIR='" + Folder.Path("") + "' PULSE_RUNTIME_PATH='" + Folder.Path("run") +
				"' PULSE_STATE_PATH='" + Folder.Path("state") + "' ";
			bStarted = Folder.Run("(" + Env +
				"pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no -F /dev/null --log-target=file:pulse.log"
				" --load='module-null-sink sink_name=vornic_null rate=48000 channels=2'"
				" --load='module-native-protocol-unix auth-anonymous=1 socket=" + Socket + "' & echo $! > pulse.pid)");
		}
		~FPulseServer()
		{
			StopRecording();
			Folder.Run("kill $(cat pulse.pid)");
		}

		bool WaitUntilUp() const
		{
			for (int32 Try = 0; Try < 100 && bStarted; ++Try)
			{
				if (Pactl("info"))
				{
					return true;
				}
				std::this_thread::sleep_for(std::chrono::milliseconds(100));
			}
			return false;
		}
		bool Pactl(const std::string& Command) const { return Folder.Run("(pactl -s unix:" + Socket + " " + Command + ")"); }
		std::string Server() const { return "unix:" + Socket; }

		bool StartRecording() const
		{
			return Folder.Run("(parec -s unix:" + Socket + " -d vornic_null.monitor --format=float32le --rate=48000 --channels=2 --raw > parec.raw & echo $! > parec.pid)");
		}
		void StopRecording() const { Folder.Run("test -f parec.pid && kill $(cat parec.pid) && rm parec.pid"); }

	private:
		const VornicTests::FScratchFolder& Folder;
		std::string Socket;
		bool bStarted = false;
	};
}

TEST_F(SoundCard, PulseAudiosNullSinkCarriesTheToneAndOutputsComeAndGoWithNotices)
{
	FPulseServer Pulse(Folder);
	ASSERT_TRUE(Pulse.WaitUntilUp()) << Folder.Read("pulse.log");
	setenv("SDL_AUDIODRIVER", "pulseaudio", 1);
	setenv("PULSE_SERVER", Pulse.Server().c_str(), 1);

	FAudioDeviceParams Params;
	Params.OutputBufferSeconds = 3.0;
	Card = FAudioDeviceManager::Get()->RequestAudioDevice(Params);
	World->GetWorld()->SetAudioDevice(Card);
	ListOutputs();
	const FAudioOutputDeviceInfo* Found = Probe->Devices.FindByPredicate([](const FAudioOutputDeviceInfo& Info) { return Info.Name.Contains(TEXT("Null Output")); });
	ASSERT_NE(Found, nullptr);
	const FAudioOutputDeviceInfo Sink = *Found;
	EXPECT_TRUE(Sink.bIsSystemDefault);
	EXPECT_EQ(Sink.NumChannels, 2);
	EXPECT_EQ(Sink.SampleRate, 48000);
	Swap(Sink.DeviceId);
	ASSERT_EQ(Probe->Swap.Result, ESwapAudioOutputDeviceResultState::Success);
	// A card that is not there: the device stays where it plays.
	Swap(TEXT("No such card"));
	EXPECT_EQ(Probe->Swap.Result, ESwapAudioOutputDeviceResultState::Failure);
	EXPECT_EQ(Probe->Swap.CurrentDeviceId, Sink.DeviceId);
	EXPECT_EQ(Card->GetOutputDeviceId(), Sink.DeviceId);

	ASSERT_TRUE(Pulse.StartRecording());
	PlaySine(440.f, 1.f, 0.5f);
	World->Tick(1.2f);
	TArray<float> Tone;
	ASSERT_TRUE(WaitFor([&] {
		Tone = SoundAfterSilence(LeftOfStereo(Folder.Read("parec.raw")), 0.9, 48000);
		return Tone.Num() > 0;
	})) << Folder.Read("parec.raw").size() << " bytes recorded, RMS " << Rms(LeftOfStereo(Folder.Read("parec.raw")), LeftOfStereo(Folder.Read("parec.raw")).Num()) << " underruns " << Card->GetOutputUnderruns() << " dropped " << Card->GetOutputDroppedFrames();
	Pulse.StopRecording();
	EXPECT_NEAR(StrongestFrequency(Tone, 48000, 400.0, 480.0), 440.0, 0.5);
	EXPECT_NEAR(ToneAmplitude(Tone, 440.0, 48000), 0.5, 0.02);

	// A second sink appears and goes: the watch tells of both.
	TArray<FString> Added;
	TArray<FString> Removed;
	const FDelegateHandle OnAdded = FAudioOutputDeviceNotices::DeviceAdded.AddLambda([&](const FString& Id) { Added.Add(Id); });
	const FDelegateHandle OnRemoved = FAudioOutputDeviceNotices::DeviceRemoved.AddLambda([&](const FString& Id) { Removed.Add(Id); });
	World->TickFor(2.5f);
	ASSERT_TRUE(Pulse.Pactl("load-module module-null-sink sink_name=vornic_second sink_properties=device.description=Second > second.id"));
	EXPECT_TRUE(WaitFor([&] {
		World->TickFor(0.5f);
		return Added.Num() > 0;
	}));
	ASSERT_EQ(Added.Num(), 1);
	EXPECT_EQ(Added[0], FString(TEXT("Second")));
	ASSERT_TRUE(Pulse.Pactl("unload-module $(cat second.id)"));
	EXPECT_TRUE(WaitFor([&] {
		World->TickFor(0.5f);
		return Removed.Num() > 0;
	}));
	ASSERT_EQ(Removed.Num(), 1);
	EXPECT_EQ(Removed[0], FString(TEXT("Second")));
	FAudioOutputDeviceNotices::DeviceAdded.Remove(OnAdded);
	FAudioOutputDeviceNotices::DeviceRemoved.Remove(OnRemoved);

	// The sink the device plays on goes away: the device leaves it, with a notice.
	TArray<FString> Switched;
	const FDelegateHandle OnSwitched = FAudioOutputDeviceNotices::DeviceSwitched.AddLambda([&](uint32, const FString& To) { Switched.Add(To); });
	ASSERT_TRUE(Pulse.Pactl("unload-module module-null-sink"));
	EXPECT_TRUE(WaitFor([&] { return Switched.Num() > 0; }));
	EXPECT_NE(Card->GetOutputDeviceId(), Sink.DeviceId);
	FAudioOutputDeviceNotices::DeviceSwitched.Remove(OnSwitched);
}
