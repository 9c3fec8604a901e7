#include "AudioDevice.h"

#include "AudioChannels.h"
#include "AudioLog.h"
#include "AudioMixerSettings.h"
#include "AudioOutput.h"
#include "AudioTick.h"
#include "Components/AudioComponent.h"
#include "Components/SynthComponent.h"
#include "DSP/Resampler.h"
#include "ISubmixBufferListener.h"
#include "Sound/SoundSubmix.h"
#include "Sound/SoundWave.h"
#include "Sound/SoundWaveProcedural.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"
#include "WaveFileWriter.h"

#include <cstring>

const FString& ISubmixBufferListener::GetListenerName() const
{
	static const FString Unnamed(TEXT("Unnamed Submix Buffer Listener"));
	return Unnamed;
}

void USoundSubmixWithParentBase::SetParentSubmix(USoundSubmixBase* InParent)
{
	if (ParentSubmix == InParent || InParent == this)
	{
		return;
	}
	if (ParentSubmix != nullptr)
	{
		ParentSubmix->ChildSubmixes.Remove(this);
	}
	ParentSubmix = InParent;
	if (InParent != nullptr)
	{
		InParent->ChildSubmixes.AddUnique(this);
	}
}

namespace Audio
{
	// The output of one submix for the chunk being rendered, and what waits to fill a listener buffer.
	struct FSubmixBus
	{
		TWeakObjectPtr<USoundSubmix> Submix;
		const USoundSubmix* Key = nullptr;
		TArray<float> Mix;
		TArray<float> Pending;
		double PendingClock = 0.0;
		int32 Depth = 0;
	};

	// One playback of an audio component's sound on a device.
	class FMixerSource
	{
	public:
		FMixerSource(UAudioComponent* InComponent, USoundBase* InSound, double StartTime)
			: Component(InComponent)
			, Key(InComponent)
			, Sound(InSound)
		{
			if (USynthSound* SynthSound = Cast<USynthSound>(InSound))
			{
				Kind = EKind::Synth;
				Synth = SynthSound->GetOwningSynthComponent();
			}
			else if (Cast<USoundWaveProcedural>(InSound) != nullptr)
			{
				Kind = EKind::Procedural;
			}
			else if (Cast<USoundWave>(InSound) != nullptr)
			{
				Kind = EKind::Wave;
			}
			if (const USoundWave* Wave = Cast<USoundWave>(InSound))
			{
				SourceRate = Wave->SampleRate;
				SourceChannels = Wave->NumChannels;
				if (Kind == EKind::Wave)
				{
					Cursor = static_cast<int64>(FMath::Max(StartTime, 0.0) * SourceRate);
					const int64 Frames = Wave->GetNumFrames();
					if (Wave->IsLooping() && Frames > 0)
					{
						Cursor %= Frames;
					}
				}
			}
			if (SourceRate <= 0 || SourceChannels <= 0)
			{
				bEnded = true;
			}
		}

		UAudioComponent* GetComponent() const { return Component.Get(); }
		const UAudioComponent* GetComponentKey() const { return Key; }

		USoundSubmixBase* GetSubmix() const
		{
			if (Kind == EKind::Synth)
			{
				if (USynthComponent* Owner = Synth.Get())
				{
					if (Owner->SoundSubmix != nullptr)
					{
						return Owner->SoundSubmix;
					}
				}
			}
			const USoundBase* S = Sound.Get();
			return S != nullptr ? S->SoundSubmixObject.Get() : nullptr;
		}

		// Renders NumFrames device frames (volume applied) into Out; false once the source is over.
		bool Render(float* Out, int32 NumFrames, int32 DeviceRate, int32 DeviceChannels)
		{
			std::memset(Out, 0, sizeof(float) * size_t(NumFrames) * size_t(DeviceChannels));
			UAudioComponent* C = Component.Get();
			USoundBase* S = Sound.Get();
			if (bEnded || C == nullptr || S == nullptr || C->GetSound() != S)
			{
				return false;
			}
			if (C->GetPaused())
			{
				return true;
			}
			float Volume = LastVolume;
			if (C->IsPlaying())
			{
				Volume = LastVolume = C->GetAudibleVolume();
			}
			else if (Kind != EKind::Wave)
			{
				// Only sounds with an end play out their last frames after their component stopped.
				return false;
			}
			if (Kind == EKind::Synth && !bBegun)
			{
				bBegun = true;
				if (USynthComponent* Owner = Synth.Get())
				{
					Owner->GenerateBegin();
				}
			}
			const USoundWave* Wave = Cast<USoundWave>(S);
			const double Pitch = double(FMath::Max(C->PitchMultiplier, 0.f)) * (Wave != nullptr ? Wave->Pitch : 1.f);
			const double Ratio = Pitch > 0.0 ? double(DeviceRate) / (double(SourceRate) * Pitch) : 0.0;
			if (Ratio <= 0.0)
			{
				return true;
			}
			SourceFrames.SetNumUninitialized(NumFrames * SourceChannels);
			int32 Made = 0;
			if (Ratio == 1.0 && !Resampler.IsValid())
			{
				Made = Read(SourceFrames.GetData(), NumFrames);
				std::memset(SourceFrames.GetData() + int64(Made) * SourceChannels, 0, sizeof(float) * size_t(NumFrames - Made) * size_t(SourceChannels));
			}
			else
			{
				if (!Resampler.IsValid())
				{
					Resampler = MakeUnique<FPullResampler>();
					if (!Resampler->Init(EResamplingMethod::ModerateSinc, SourceChannels, [this](float* InOut, int32 MaxFrames) { return Read(InOut, MaxFrames); }))
					{
						bEnded = true;
						return false;
					}
				}
				Made = Resampler->Read(SourceFrames.GetData(), NumFrames, Ratio);
			}
			DeviceFrames.SetNumUninitialized(NumFrames * DeviceChannels);
			ConvertChannels(SourceFrames.GetData(), NumFrames, SourceChannels, DeviceFrames.GetData(), DeviceChannels);
			for (int32 I = 0; I < DeviceFrames.Num(); ++I)
			{
				Out[I] = DeviceFrames[I] * Volume;
			}
			if (Made < NumFrames)
			{
				bEnded = true;
			}
			return !bEnded;
		}

		void End()
		{
			if (bBegun)
			{
				bBegun = false;
				if (USynthComponent* Owner = Synth.Get())
				{
					Owner->GenerateEnd();
				}
			}
		}

	private:
		enum class EKind : uint8
		{
			None,
			Wave,
			Procedural,
			Synth,
		};

		// Source frames from the sound; fewer than asked only at the end of a sound that ends.
		int32 Read(float* Out, int32 Frames)
		{
			USoundBase* S = Sound.Get();
			if (S == nullptr || Frames <= 0)
			{
				return 0;
			}
			const int32 Samples = Frames * SourceChannels;
			if (Kind == EKind::Synth)
			{
				std::memset(Out, 0, sizeof(float) * size_t(Samples));
				if (USynthComponent* Owner = Synth.Get())
				{
					Owner->Generate(Out, Samples);
				}
				return Frames;
			}
			if (Kind == EKind::Procedural)
			{
				// A procedural wave never ends: silence where its queue runs dry.
				USoundWaveProcedural* Procedural = static_cast<USoundWaveProcedural*>(S);
				Bytes.Reset();
				const int32 Got = Procedural->GeneratePCMData(Bytes, Samples * 2) / 2;
				const int16* Pcm = reinterpret_cast<const int16*>(Bytes.GetData());
				for (int32 I = 0; I < Samples; ++I)
				{
					Out[I] = I < Got ? float(Pcm[I]) / 32768.f : 0.f;
				}
				return Frames;
			}
			const USoundWave* Wave = static_cast<const USoundWave*>(S);
			const TArray<int16>& Pcm = Wave->GetPCM();
			const int64 Total = Wave->GetNumFrames();
			int32 Made = 0;
			while (Made < Frames)
			{
				if (Cursor >= Total)
				{
					if (!Wave->IsLooping() && Wave->WaitsForMoreData())
					{
						// A wave still growing: silence until its next data, read from here.
						std::memset(Out + int64(Made) * SourceChannels, 0, sizeof(float) * size_t(Frames - Made) * size_t(SourceChannels));
						Made = Frames;
						break;
					}
					if (!Wave->IsLooping() || Total == 0)
					{
						break;
					}
					Cursor = 0;
				}
				const int32 Run = static_cast<int32>(FMath::Min<int64>(Frames - Made, Total - Cursor));
				const int16* Src = Pcm.GetData() + Cursor * SourceChannels;
				float* Dst = Out + int64(Made) * SourceChannels;
				for (int32 I = 0; I < Run * SourceChannels; ++I)
				{
					Dst[I] = float(Src[I]) / 32768.f;
				}
				Made += Run;
				Cursor += Run;
			}
			return Made;
		}

		TWeakObjectPtr<UAudioComponent> Component;
		// Identifies the component's sources after it is gone.
		const UAudioComponent* Key = nullptr;
		TWeakObjectPtr<USoundBase> Sound;
		TWeakObjectPtr<USynthComponent> Synth;
		EKind Kind = EKind::None;
		int32 SourceRate = 0;
		int32 SourceChannels = 0;
		int64 Cursor = 0;
		float LastVolume = 0.f;
		bool bBegun = false;
		bool bEnded = false;
		TUniquePtr<FPullResampler> Resampler;
		TArray<float> SourceFrames;
		TArray<float> DeviceFrames;
		TArray<uint8> Bytes;
	};
}

struct FAudioDevice::FListenerEntry
{
	TSharedPtr<ISubmixBufferListener, ESPMode::ThreadSafe> Shared;
	ISubmixBufferListener* Listener = nullptr;
	const USoundSubmix* SubmixKey = nullptr;
};

class FAudioDevice::FTickable final : public Audio::IAudioTickable
{
public:
	explicit FTickable(FAudioDevice* InOwner) : Owner(InOwner) { Audio::AddAudioTickable(this, Audio::EAudioTickPhase::Render); }
	~FTickable() override { Audio::RemoveAudioTickable(this); }
	void AudioTick(double DeltaSeconds) override { Owner->Update(DeltaSeconds); }

private:
	FAudioDevice* Owner;
};

FAudioDevice::FAudioDevice(Audio::FDeviceId InDeviceId, const FAudioDeviceParams& Params)
	: DeviceID(InDeviceId)
	, DeviceName(Params.Name.IsEmpty() ? FString(TEXT("Mixer")) : Params.Name)
	, SampleRate(Params.SampleRate >= 8000 && Params.SampleRate <= 192000 ? Params.SampleRate : Audio::GetMixerSampleRate())
	, CallbackFrames(Audio::GetMixerCallbackFrames())
	, OutputBufferSeconds(Params.OutputBufferSeconds)
	, NullOutputHistorySeconds(Params.NullOutputHistorySeconds)
{
	MainSubmix = NewObject<USoundSubmix>(GetTransientPackage(), FName(*FString::Printf(TEXT("MainSubmix_%u"), DeviceID)));
	MainSubmix->AddToRoot();
	OpenOutput(Params.Output, Params.OutputDeviceId);
	if (!Params.RecordFile.IsEmpty())
	{
		StartRecording(Params.RecordFile);
	}
	Tickable = MakeUnique<FTickable>(this);
}

FAudioDevice::~FAudioDevice()
{
	Tickable.Reset();
	StopRecording();
	Output.Reset();
	for (TUniquePtr<Audio::FMixerSource>& Source : Sources)
	{
		Source->End();
	}
	Sources.Reset();
	if (MainSubmix != nullptr && IsValid(MainSubmix))
	{
		MainSubmix->RemoveFromRoot();
	}
}

int32 FAudioDevice::GetDeviceOutputChannels() const
{
	return Audio::MixerNumChannels;
}

USoundSubmix& FAudioDevice::GetMainSubmixObject() const
{
	return *MainSubmix;
}

void FAudioDevice::RegisterSubmixBufferListener(TSharedRef<ISubmixBufferListener, ESPMode::ThreadSafe> InListener, USoundSubmix& SubmixToTrack)
{
	ISubmixBufferListener* Raw = &InListener.Get();
	for (const TUniquePtr<FListenerEntry>& Entry : Listeners)
	{
		if (Entry->Listener == Raw && Entry->SubmixKey == &SubmixToTrack)
		{
			return;
		}
	}
	TUniquePtr<FListenerEntry> Entry = MakeUnique<FListenerEntry>();
	Entry->Shared = InListener;
	Entry->Listener = Raw;
	Entry->SubmixKey = &SubmixToTrack;
	AddListener(MoveTemp(Entry));
}

void FAudioDevice::UnregisterSubmixBufferListener(TSharedRef<ISubmixBufferListener, ESPMode::ThreadSafe> InListener, USoundSubmix& SubmixToTrack)
{
	UnregisterSubmixBufferListener(&InListener.Get(), &SubmixToTrack);
}

void FAudioDevice::RegisterSubmixBufferListener(ISubmixBufferListener* InListener, USoundSubmix* SubmixToTrack)
{
	if (InListener == nullptr)
	{
		return;
	}
	USoundSubmix* Submix = SubmixToTrack != nullptr ? SubmixToTrack : MainSubmix;
	for (const TUniquePtr<FListenerEntry>& Entry : Listeners)
	{
		if (Entry->Listener == InListener && Entry->SubmixKey == Submix)
		{
			return;
		}
	}
	TUniquePtr<FListenerEntry> Entry = MakeUnique<FListenerEntry>();
	Entry->Listener = InListener;
	Entry->SubmixKey = Submix;
	AddListener(MoveTemp(Entry));
}

void FAudioDevice::AddListener(TUniquePtr<FListenerEntry> Entry)
{
	// The first listener of a submix starts with the next buffer rendered.
	const USoundSubmix* Key = Entry->SubmixKey;
	if (!Listeners.ContainsByPredicate([Key](const TUniquePtr<FListenerEntry>& Other) { return Other->SubmixKey == Key; }))
	{
		BusOf(const_cast<USoundSubmix*>(Key)).Pending.Reset();
	}
	Listeners.Add(MoveTemp(Entry));
}

void FAudioDevice::UnregisterSubmixBufferListener(ISubmixBufferListener* InListener, USoundSubmix* SubmixToTrack)
{
	const USoundSubmix* Submix = SubmixToTrack != nullptr ? SubmixToTrack : MainSubmix;
	for (int32 Index = Listeners.Num() - 1; Index >= 0; --Index)
	{
		if (Listeners[Index]->Listener == InListener && Listeners[Index]->SubmixKey == Submix)
		{
			Listeners.RemoveAt(Index);
		}
	}
}

int32 FAudioDevice::GetNumSubmixBufferListeners() const
{
	return Listeners.Num();
}

void FAudioDevice::StartSource(UAudioComponent* Component, USoundBase* Sound, double StartTime)
{
	if (Component == nullptr || Sound == nullptr)
	{
		return;
	}
	StopSources(Component);
	Sources.Add(MakeUnique<Audio::FMixerSource>(Component, Sound, StartTime));
}

void FAudioDevice::StopSources(const UAudioComponent* Component)
{
	for (int32 Index = Sources.Num() - 1; Index >= 0; --Index)
	{
		if (Sources[Index]->GetComponentKey() == Component)
		{
			TUniquePtr<Audio::FMixerSource> Source = MoveTemp(Sources[Index]);
			Sources.RemoveAt(Index);
			Source->End();
		}
	}
}

int32 FAudioDevice::GetNumActiveSources() const
{
	return Sources.Num();
}

Audio::FSubmixBus& FAudioDevice::BusOf(USoundSubmixBase* Submix)
{
	USoundSubmix* Key = Cast<USoundSubmix>(Submix);
	if (Key == nullptr)
	{
		Key = MainSubmix;
	}
	for (TUniquePtr<Audio::FSubmixBus>& Bus : Buses)
	{
		if (Bus->Key == Key)
		{
			return *Bus;
		}
	}
	TUniquePtr<Audio::FSubmixBus> Bus = MakeUnique<Audio::FSubmixBus>();
	Bus->Submix = Key;
	Bus->Key = Key;
	Buses.Add(MoveTemp(Bus));
	return *Buses.Last();
}

void FAudioDevice::Update(double DeltaSeconds)
{
	FramesDue += FMath::Max(DeltaSeconds, 0.0) * double(SampleRate);
	int64 Frames = static_cast<int64>(FramesDue);
	FramesDue -= double(Frames);
	CheckOutputLost();
	// A jump of the clock renders at most ten seconds; the rest passes in silence that neither the
	// output nor a recording receives.
	const int64 MaxFrames = int64(SampleRate) * 10;
	if (Frames > MaxFrames)
	{
		AudioClock += double(Frames - MaxFrames) / double(SampleRate);
		Frames = MaxFrames;
	}
	while (Frames > 0)
	{
		const int32 Chunk = static_cast<int32>(FMath::Min<int64>(Frames, CallbackFrames));
		if (Sources.Num() == 0 && Listeners.Num() == 0)
		{
			// Nothing plays and nobody listens: the output gets silence without a mix.
			SourceScratch.SetNumZeroed(Chunk * GetDeviceOutputChannels());
			std::memset(SourceScratch.GetData(), 0, sizeof(float) * size_t(Chunk) * size_t(GetDeviceOutputChannels()));
			SendToOutput(SourceScratch.GetData(), Chunk);
			AudioClock += double(Chunk) / double(SampleRate);
		}
		else
		{
			RenderChunk(Chunk);
		}
		Frames -= Chunk;
	}
}

void FAudioDevice::SendToOutput(const float* Mix, int32 NumFrames)
{
	if (Output.IsValid())
	{
		Output->Submit(Mix, NumFrames);
	}
	if (Recorder.IsValid())
	{
		Recorder->Write(Mix, NumFrames);
	}
}

void FAudioDevice::SetOutput(TUniquePtr<Audio::IAudioOutput> NewOutput)
{
	if (Output.IsValid())
	{
		EarlierUnderruns += Output->GetUnderruns();
		EarlierDropped += Output->GetDroppedFrames();
	}
	// The old stream closes before the new one plays.
	Output.Reset();
	Output = MoveTemp(NewOutput);
}

void FAudioDevice::OpenOutput(Audio::EAudioOutputChoice Choice, const FString& DeviceId)
{
	const bool bDevice = Choice == Audio::EAudioOutputChoice::Device || (Choice == Audio::EAudioOutputChoice::Auto && Audio::IsWindowOpen());
	if (bDevice)
	{
		FString Error;
		TUniquePtr<Audio::IAudioOutput> Card = Audio::OpenDeviceOutput(DeviceId, SampleRate, GetDeviceOutputChannels(), CallbackFrames, OutputBufferSeconds, Error);
		if (Card.IsValid())
		{
			SetOutput(MoveTemp(Card));
			return;
		}
		UE_LOG(LogAudio, Log, TEXT("Audio device %u: no sound card opens (%s); the mix goes to the null output"), DeviceID, *Error);
	}
	SetOutput(Audio::MakeNullOutput(SampleRate, GetDeviceOutputChannels(), NullOutputHistorySeconds));
}

void FAudioDevice::CheckOutputLost()
{
	if (!Output.IsValid() || !Output->IsLost())
	{
		return;
	}
	const FString Lost = Output->GetDeviceId();
	const FString LostName = Output->GetName();
	SetOutput(nullptr);
	// The system default when the lost card was another one, else the null output.
	if (!Lost.IsEmpty())
	{
		OpenOutput(Audio::EAudioOutputChoice::Device, FString());
	}
	else
	{
		SetOutput(Audio::MakeNullOutput(SampleRate, GetDeviceOutputChannels(), NullOutputHistorySeconds));
	}
	UE_LOG(LogAudio, Log, TEXT("Audio device %u lost its sound card %s and plays on %s"), DeviceID, *LostName, *GetOutputName());
	FAudioOutputDeviceNotices::DeviceSwitched.Broadcast(DeviceID, GetOutputDeviceId());
}

bool FAudioDevice::IsNullOutput() const
{
	return Output->IsNull();
}

FString FAudioDevice::GetOutputDeviceId() const
{
	return Output->GetDeviceId();
}

FString FAudioDevice::GetOutputName() const
{
	return Output->GetName();
}

bool FAudioDevice::SwapOutputDevice(const FString& DeviceId)
{
	if (Output.IsValid() && !Output->IsNull() && Output->GetDeviceId() == DeviceId)
	{
		return true;
	}
	// The new card opens before the old one closes, so a card that does not open changes nothing.
	FString Error;
	TUniquePtr<Audio::IAudioOutput> Card = Audio::OpenDeviceOutput(DeviceId, SampleRate, GetDeviceOutputChannels(), CallbackFrames, OutputBufferSeconds, Error);
	if (!Card.IsValid())
	{
		UE_LOG(LogAudio, Warning, TEXT("Audio device %u cannot move to the sound card '%s': %s"), DeviceID, *DeviceId, *Error);
		return false;
	}
	UE_LOG(LogAudio, Log, TEXT("Audio device %u plays on %s"), DeviceID, *Card->GetName());
	SetOutput(MoveTemp(Card));
	FAudioOutputDeviceNotices::DeviceSwitched.Broadcast(DeviceID, GetOutputDeviceId());
	return true;
}

void FAudioDevice::UseNullOutput()
{
	if (IsNullOutput())
	{
		return;
	}
	SetOutput(Audio::MakeNullOutput(SampleRate, GetDeviceOutputChannels(), NullOutputHistorySeconds));
	FAudioOutputDeviceNotices::DeviceSwitched.Broadcast(DeviceID, FString());
}

int64 FAudioDevice::GetOutputUnderruns() const
{
	return EarlierUnderruns + (Output.IsValid() ? Output->GetUnderruns() : 0);
}

int64 FAudioDevice::GetOutputDroppedFrames() const
{
	return EarlierDropped + (Output.IsValid() ? Output->GetDroppedFrames() : 0);
}

TArray<float> FAudioDevice::GetRecentOutput(double Seconds) const
{
	if (!Output.IsValid() || Seconds <= 0.0)
	{
		return TArray<float>();
	}
	return Output->CopyRecent(static_cast<int32>(FMath::Min(Seconds, 3600.0) * SampleRate));
}

bool FAudioDevice::StartRecording(const FString& Path)
{
	StopRecording();
	TUniquePtr<Audio::FWaveFileWriter> Writer = MakeUnique<Audio::FWaveFileWriter>();
	if (!Writer->Open(Path, SampleRate, GetDeviceOutputChannels()))
	{
		return false;
	}
	Recorder = MoveTemp(Writer);
	return true;
}

bool FAudioDevice::StopRecording()
{
	if (!Recorder.IsValid())
	{
		return false;
	}
	const bool bOk = Recorder->Close();
	Recorder.Reset();
	return bOk;
}

bool FAudioDevice::IsRecording() const
{
	return Recorder.IsValid();
}

void FAudioDevice::RenderChunk(int32 NumFrames)
{
	const int32 Channels = GetDeviceOutputChannels();
	const int32 Samples = NumFrames * Channels;

	// Buses of submixes that are gone are dropped with their listeners.
	for (int32 Index = Buses.Num() - 1; Index >= 0; --Index)
	{
		if (Buses[Index]->Key != MainSubmix && !Buses[Index]->Submix.IsValid())
		{
			const USoundSubmix* Gone = Buses[Index]->Key;
			Listeners.RemoveAll([Gone](const TUniquePtr<FListenerEntry>& Entry) { return Entry->SubmixKey == Gone; });
			Buses.RemoveAt(Index);
		}
	}
	BusOf(MainSubmix);
	for (TUniquePtr<Audio::FSubmixBus>& Bus : Buses)
	{
		Bus->Mix.SetNumZeroed(Samples);
		std::memset(Bus->Mix.GetData(), 0, sizeof(float) * Samples);
	}

	// Sources into their submixes. A source's submix may add a bus: look it up after rendering.
	SourceScratch.SetNumUninitialized(Samples);
	for (int32 Index = 0; Index < Sources.Num();)
	{
		Audio::FMixerSource& Source = *Sources[Index];
		const bool bGoesOn = Source.Render(SourceScratch.GetData(), NumFrames, SampleRate, Channels);
		Audio::FSubmixBus& Bus = BusOf(Source.GetSubmix());
		if (Bus.Mix.Num() != Samples)
		{
			Bus.Mix.SetNumZeroed(Samples);
		}
		for (int32 I = 0; I < Samples; ++I)
		{
			Bus.Mix[I] += SourceScratch[I];
		}
		if (bGoesOn)
		{
			++Index;
		}
		else
		{
			TUniquePtr<Audio::FMixerSource> Done = MoveTemp(Sources[Index]);
			Sources.RemoveAt(Index);
			Done->End();
		}
	}

	// Children into parents, deepest first; every submix ends in the main submix.
	auto ParentOf = [this](const USoundSubmix* Submix) -> USoundSubmix*
	{
		if (Submix == nullptr || Submix == MainSubmix)
		{
			return nullptr;
		}
		USoundSubmix* Parent = Cast<USoundSubmix>(Submix->ParentSubmix.Get());
		return Parent != nullptr ? Parent : MainSubmix;
	};
	for (int32 Index = 0; Index < Buses.Num(); ++Index)
	{
		int32 Depth = 0;
		for (const USoundSubmix* S = Buses[Index]->Key; S != nullptr && S != MainSubmix && Depth < 32; S = ParentOf(S))
		{
			++Depth;
			BusOf(ParentOf(S)).Mix.SetNumZeroed(Samples);
		}
		Buses[Index]->Depth = Depth;
	}
	TArray<Audio::FSubmixBus*> Order;
	for (TUniquePtr<Audio::FSubmixBus>& Bus : Buses)
	{
		Order.Add(Bus.Get());
	}
	Order.Sort([](const Audio::FSubmixBus& A, const Audio::FSubmixBus& B) { return A.Depth > B.Depth; });
	for (Audio::FSubmixBus* Bus : Order)
	{
		const USoundSubmix* Submix = Bus->Submix.Get();
		const float Gain = Submix != nullptr ? Submix->OutputVolume : 1.f;
		if (Gain != 1.f)
		{
			for (float& Sample : Bus->Mix)
			{
				Sample *= Gain;
			}
		}
		if (USoundSubmix* Parent = ParentOf(Bus->Key))
		{
			TArray<float>& Into = BusOf(Parent).Mix;
			for (int32 I = 0; I < Samples; ++I)
			{
				Into[I] += Bus->Mix[I];
			}
		}
	}

	// The main submix now holds the device's mix.
	SendToOutput(BusOf(MainSubmix).Mix.GetData(), NumFrames);

	// Listener buffers of CallbackFrames frames.
	const int32 BufferSamples = CallbackFrames * Channels;
	for (int32 BusIndex = 0; BusIndex < Buses.Num(); ++BusIndex)
	{
		Audio::FSubmixBus& Bus = *Buses[BusIndex];
		TArray<TPair<ISubmixBufferListener*, TSharedPtr<ISubmixBufferListener, ESPMode::ThreadSafe>>> Targets;
		for (const TUniquePtr<FListenerEntry>& Entry : Listeners)
		{
			if (Entry->SubmixKey == Bus.Key)
			{
				Targets.Add(TPair<ISubmixBufferListener*, TSharedPtr<ISubmixBufferListener, ESPMode::ThreadSafe>>(Entry->Listener, Entry->Shared));
			}
		}
		if (Targets.Num() == 0)
		{
			Bus.Pending.Reset();
			continue;
		}
		if (Bus.Pending.Num() == 0)
		{
			Bus.PendingClock = AudioClock;
		}
		Bus.Pending.Append(Bus.Mix);
		int32 Offset = 0;
		while (Bus.Pending.Num() - Offset >= BufferSamples)
		{
			const USoundSubmix* Submix = Bus.Submix.Get();
			for (const TPair<ISubmixBufferListener*, TSharedPtr<ISubmixBufferListener, ESPMode::ThreadSafe>>& Target : Targets)
			{
				// A listener unregistered by an earlier one in this buffer is left out.
				const bool bStillThere = Listeners.ContainsByPredicate([&](const TUniquePtr<FListenerEntry>& Entry) { return Entry->Listener == Target.Key && Entry->SubmixKey == Bus.Key; });
				if (!bStillThere)
				{
					continue;
				}
				TArray<float> Copy;
				Copy.Append(Bus.Pending.GetData() + Offset, BufferSamples);
				Target.Key->OnNewSubmixBuffer(Submix, Copy.GetData(), BufferSamples, Channels, SampleRate, Bus.PendingClock);
			}
			Offset += BufferSamples;
			Bus.PendingClock += double(CallbackFrames) / double(SampleRate);
		}
		if (Offset > 0)
		{
			Bus.Pending.RemoveAt(0, Offset);
		}
	}
	AudioClock += double(NumFrames) / double(SampleRate);
}
