/*
 * Makes a short click from two bursts of filtered noise and plays it as a sound without position
 * in the caller's world. Play first rules out switched-off sound and dedicated servers, then
 * synthesises the samples once and keeps them in ClickSamples. Each play gets a new component and
 * wave, and a timer stops it. The cache has no lock and Play creates engine objects, so it belongs
 * on the game thread.
 */
#include "Tools/VornicShutterSound.h"

#include "Components/AudioComponent.h"
#include "Engine/Engine.h"
#include "Engine/World.h"
#include "Misc/CommandLine.h"
#include "Misc/Parse.h"
#include "Sound/SoundWaveProcedural.h"
#include "TimerManager.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"
#include "UObject/WeakObjectPtr.h"

#include <cstring>
#include <mutex>
#include "Misc/CommandLineOptions.h"

// The command-line options read here (listed for --help and the unknown-option check).
static const FCommandLineOptions::FRegistration GShutterSoundOptions(TEXT("Devices"), 120,
	{
		{TEXT("enablesound"), nullptr, TEXT("play sound even with -nosound")},
		{TEXT("benchmark"), nullptr, TEXT("a benchmark run: no sound")},
	});

namespace
{
	// Must outlast the click: the second burst ends at sample 3360 + 2880 = 6240, which is 0.13 s
	// at 48 kHz.
	constexpr float StopAfterSeconds = 0.24f;

	// Start and Length count samples. A1 and A2 carry their sign already and are added in the
	// filter. The envelope falls to EnvelopeBase Tau seconds after the 2 ms attack: for the first
	// burst at 0.002 + 0.028 = 0.03 s, exactly its 1440 samples.
	struct FBurst
	{
		int32 Start;
		int32 Length;
		float B0;
		float A1;
		float A2;
		float Gain;
		float EnvelopeBase;
		float Tau;
	};

	// Band-pass biquads (constant 0 dB peak gain) at 3200 Hz and 2000 Hz, Q 0.9, at 48 kHz.
	const FBurst Bursts[] = {
		{0, 1440, 0.1843159f, 1.490329f, -0.6313682f, 0.5f, 0.0002f, 0.028f},
		{3360, 2880, 0.1257124f, 1.688994f, -0.7485753f, 0.35f, 0.0002f / 0.7f, 0.058f},
	};

	// The engine's random stream: a linear congruential step, the top 23 bits as the mantissa of a
	// float in [1, 2).
	struct FClickRandom
	{
		uint32 State;
		float Unit()
		{
			State = State * 196314165u + 907633515u;
			// The fixed exponent bits stand for 1.0. A State of 0x80000000 sets only the top
			// mantissa bit, giving 1.5, so Unit returns 0.5.
			const uint32 Bits = 0x3f800000u | (State >> 9);
			float Value;
			std::memcpy(&Value, &Bits, sizeof(Value));
			return Value - 1.0f;
		}
	};

	TArray<uint8> ClickSamples;

	bool IsSoundSwitchedOff()
	{
		static const bool bOff = [] {
			const TCHAR* Line = FCommandLine::Get();
			// The static is worked out once, on the first call, and -enablesound wins over
			// -nosound.
			return FParse::Param(Line, TEXT("nosound")) && !FParse::Param(Line, TEXT("enablesound"));
		}();
		return bOff;
	}

	bool IsAudioUnavailable()
	{
		// Benchmark runs play nothing; this engine has no commandlets.
		static const bool bUnavailable = FParse::Param(FCommandLine::Get(), TEXT("benchmark"));
		return bUnavailable;
	}
}

int16 FVornicShutterSound::ToSample(float Value)
{
	// Limits the value before the cast, which cuts toward zero: 0.5 gives 16383, and -2 gives
	// -32767.
	const float Clamped = FMath::Min(Value, 1.0f);
	return Clamped > -1.0f ? int16(Clamped * 32767.0f) : int16(-32767);
}

TArray<uint8> FVornicShutterSound::Synthesise()
{
	TArray<float> Mix;
	Mix.SetNumZeroed(NumSamples);
	// The fixed seed gives the same click on each run. Both bursts draw from this one stream, so
	// reordering them changes the sound.
	FClickRandom Random{5904359u};
	for (const FBurst& Burst : Bursts)
	{
		float X1 = 0.0f, X2 = 0.0f, Y1 = 0.0f, Y2 = 0.0f;
		for (int32 I = 0; I < Burst.Length && Burst.Start + I < NumSamples; ++I)
		{
			const float T = float(I) / float(SampleRate);
			const float X = float(2.0 * double(Random.Unit()) - 1.0);
			const float Y = Burst.B0 * (X - X2) + Burst.A1 * Y1 + Burst.A2 * Y2;
			X2 = X1;
			X1 = X;
			Y2 = Y1;
			Y1 = Y;
			// Rises linearly for 2 ms, so the factor is 0.5 at 1 ms, then decays exponentially
			// from 1.
			const float Envelope = T < 0.002f ? T / 0.002f : FMath::Pow(Burst.EnvelopeBase, (T - 0.002f) / Burst.Tau);
			Mix[Burst.Start + I] += Envelope * Burst.Gain * Y;
		}
	}
	TArray<uint8> Bytes;
	Bytes.SetNumUninitialized(NumSamples * 2);
	for (int32 I = 0; I < NumSamples; ++I)
	{
		const uint16 Sample = uint16(ToSample(Mix[I]));
		// Low byte first, the order of 16-bit PCM.
		Bytes[2 * I] = uint8(Sample & 0xff);
		Bytes[2 * I + 1] = uint8(Sample >> 8);
	}
	return Bytes;
}

// Does not synthesise: the array is empty until a Play has got past its checks.
const TArray<uint8>& FVornicShutterSound::GetClickSamples()
{
	return ClickSamples;
}

void FVornicShutterSound::Play(const UObject* WorldContext)
{
	if (!WorldContext || !GEngine)
	{
		return;
	}
	if (IsSoundSwitchedOff() || IsAudioUnavailable())
	{
		return;
	}
	UWorld* World = GEngine->GetWorldFromContextObject(WorldContext, EGetWorldErrorMode::ReturnNull);
	if (!World || World->GetNetMode() == NM_DedicatedServer)
	{
		return;
	}
	if (ClickSamples.Num() == 0)
	{
		ClickSamples = Synthesise();
	}
	if (ClickSamples.Num() == 0)
	{
		return;
	}
	// A 2D sound of the world, removed when it finishes, with its wave.
	UAudioComponent* Component = NewObject<UAudioComponent>(World);
	if (!Component)
	{
		return;
	}
	// The component is the wave's outer, which ties the wave to this one play.
	USoundWaveProcedural* Wave = NewObject<USoundWaveProcedural>(Component);
	Wave->SampleRate = SampleRate;
	Wave->NumChannels = 1;
	// A procedural wave has no length of its own, hence the timer below. Stopping also lets
	// bAutoDestroy remove the component.
	Wave->Duration = INDEFINITELY_LOOPING_DURATION;
	Wave->SoundGroup = SOUNDGROUP_Default;
	Wave->bLooping = false;
	Wave->QueueAudio(ClickSamples.GetData(), ClickSamples.Num());

	Component->bAllowSpatialization = false;
	Component->bIsUISound = true;
	Component->bAutoDestroy = true;
	Component->VolumeMultiplier = 1.0f;
	Component->PitchMultiplier = 1.0f;
	Component->SetSound(Wave);
	Component->RegisterComponentWithWorld(World);
	Component->Play(0.0f);

	FTimerHandle Handle;
	// The component may be destroyed before the timer fires, for instance with its world.
	TWeakObjectPtr<UAudioComponent> Weak(Component);
	World->GetTimerManager().SetTimer(
		Handle,
		[Weak]() {
			if (UAudioComponent* Live = Weak.Get())
			{
				Live->Stop();
			}
		},
		StopAfterSeconds, false);
}
