#include "Components/AudioComponent.h"

#include "AudioDevice.h"
#include "AudioLog.h"
#include "Engine/World.h"
#include "GameFramework/PlayerController.h"
#include "Sound/SoundWave.h"
#include "Sound/SoundWaveProcedural.h"

UAudioComponent::UAudioComponent()
	: bAllowSpatialization(true)
	, bOverrideAttenuation(false)
	, bAutoDestroy(false)
	, bStopWhenOwnerDestroyed(true)
	, bIsUISound(false)
	, bAlwaysPlay(false)
{
	PrimaryComponentTick.bCanEverTick = true;
	PrimaryComponentTick.bStartWithTickEnabled = false;
	PrimaryComponentTick.SetTickGroup(TG_DuringPhysics);
	bAutoActivate = true;
}

void UAudioComponent::Activate(bool bReset)
{
	if (bReset || ShouldActivate())
	{
		Play();
	}
}

void UAudioComponent::Deactivate()
{
	if (IsActive())
	{
		Stop();
	}
}

void UAudioComponent::SetSound(USoundBase* NewSound)
{
	const bool bWasPlaying = IsPlaying();
	if (bWasPlaying || GetPaused())
	{
		FinishPlayback(false);
	}
	Sound = NewSound;
	if (bWasPlaying && Sound != nullptr)
	{
		Play();
	}
}

void UAudioComponent::SetPitchMultiplier(float NewPitchMultiplier)
{
	PitchMultiplier = FMath::Max(NewPitchMultiplier, 0.f);
}

void UAudioComponent::Play(float StartTime)
{
	if (IsPlaying() || GetPaused())
	{
		FinishPlayback(false);
	}
	FadeFrom = FadeTo = 1.f;
	FadeDuration = FadeElapsed = 0.f;
	bStopAtFadeEnd = false;
	StartPlayback(StartTime);
}

void UAudioComponent::StartPlayback(float StartTime)
{
	if (Sound == nullptr || !IsValid(Sound))
	{
		UE_LOG(LogAudio, Verbose, TEXT("%s: nothing to play"), *GetName());
		return;
	}
	const double Length = Sound->GetDuration();
	double Start = FMath::IsFinite(StartTime) ? FMath::Max<double>(StartTime, 0.0) : 0.0;
	if (Sound->IsLooping() && Length > 0.0)
	{
		Start = FMath::Fmod(Start, Length);
	}
	Position = Start;
	ProceduralFraction = 0.0;
	Sound->AddPlayingSource();
	bCountedSource = true;
	// The world's audio device renders the sound from here on (none on dedicated servers).
	if (FAudioDevice* Device = GetAudioDevice())
	{
		Device->StartSource(this, Sound, Start);
		bHasDeviceSource = true;
	}
	UActorComponent::Activate(true);
	SetPlayState(FadeDuration > 0.f ? EAudioComponentPlayState::FadingIn : EAudioComponentPlayState::Playing);
	if (!Sound->IsLooping() && Position >= Length)
	{
		if (Sound->WaitsForMoreData())
		{
			// Holds at the end of what there is until more comes.
			Position = Length;
			return;
		}
		// Started past its end: it is over at once.
		FinishPlayback(true);
	}
}

void UAudioComponent::Stop()
{
	if (IsPlaying() || GetPaused())
	{
		FinishPlayback(true);
	}
	else
	{
		UActorComponent::Deactivate();
	}
}

void UAudioComponent::SetPaused(bool bPause)
{
	if (bPause && IsPlaying())
	{
		SetPlayState(EAudioComponentPlayState::Paused);
	}
	else if (!bPause && GetPaused())
	{
		SetPlayState(FadeElapsed < FadeDuration ? (FadeTo >= FadeFrom ? EAudioComponentPlayState::FadingIn : EAudioComponentPlayState::FadingOut) : EAudioComponentPlayState::Playing);
	}
}

void UAudioComponent::FadeIn(float FadeInDuration, float FadeVolumeLevel, float StartTime, const EAudioFaderCurve InFadeCurve)
{
	Play(StartTime);
	if (!IsPlaying())
	{
		return;
	}
	FadeFrom = 0.f;
	FadeTo = FMath::Max(FadeVolumeLevel, 0.f);
	FadeDuration = FMath::Max(FadeInDuration, 0.f);
	FadeElapsed = 0.f;
	FadeCurve = InFadeCurve;
	SetPlayState(FadeDuration > 0.f ? EAudioComponentPlayState::FadingIn : EAudioComponentPlayState::Playing);
}

void UAudioComponent::FadeOut(float FadeOutDuration, float FadeVolumeLevel, const EAudioFaderCurve InFadeCurve)
{
	if (!IsPlaying() && !GetPaused())
	{
		return;
	}
	FadeFrom = CurrentFadeVolume();
	FadeTo = FMath::Max(FadeVolumeLevel, 0.f);
	FadeDuration = FMath::Max(FadeOutDuration, 0.f);
	FadeElapsed = 0.f;
	FadeCurve = InFadeCurve;
	bStopAtFadeEnd = FadeTo <= 0.f;
	if (FadeDuration <= 0.f)
	{
		if (bStopAtFadeEnd)
		{
			Stop();
		}
		return;
	}
	if (IsPlaying())
	{
		SetPlayState(EAudioComponentPlayState::FadingOut);
	}
}

void UAudioComponent::AdjustVolume(float AdjustVolumeDuration, float AdjustVolumeLevel, const EAudioFaderCurve InFadeCurve)
{
	if (!IsPlaying() && !GetPaused())
	{
		return;
	}
	FadeFrom = CurrentFadeVolume();
	FadeTo = FMath::Max(AdjustVolumeLevel, 0.f);
	FadeDuration = FMath::Max(AdjustVolumeDuration, 0.f);
	FadeElapsed = 0.f;
	FadeCurve = InFadeCurve;
	bStopAtFadeEnd = false;
}

float UAudioComponent::CurrentFadeVolume() const
{
	if (FadeDuration <= 0.f || FadeElapsed >= FadeDuration)
	{
		return FadeTo;
	}
	const float A = FadeElapsed / FadeDuration;
	float Shaped = A;
	switch (FadeCurve)
	{
	case EAudioFaderCurve::Logarithmic: Shaped = FMath::Loge(1.f + A * (UE_EULERS_NUMBER - 1.f)); break;
	case EAudioFaderCurve::SCurve: Shaped = A * A * (3.f - 2.f * A); break;
	case EAudioFaderCurve::Sin: Shaped = FMath::Sin(A * UE_HALF_PI); break;
	case EAudioFaderCurve::Linear:
	default: break;
	}
	return FadeFrom + (FadeTo - FadeFrom) * Shaped;
}

void UAudioComponent::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
	Super::TickComponent(DeltaTime, TickType, ThisTickFunction);
	if (IsPlaying())
	{
		Advance(DeltaTime);
	}
}

void UAudioComponent::Advance(float DeltaTime)
{
	if (Sound == nullptr || !IsValid(Sound))
	{
		FinishPlayback(true);
		return;
	}
	const USoundWave* Wave = Cast<USoundWave>(Sound);
	const double Rate = double(PitchMultiplier) * (Wave != nullptr ? Wave->Pitch : 1.f);
	const double Step = FMath::Max<double>(DeltaTime, 0.0) * Rate;
	USoundWaveProcedural* Procedural = Cast<USoundWaveProcedural>(Sound);
	if (Procedural != nullptr && !bHasDeviceSource)
	{
		// Takes the queued bytes that this step plays; silence where the queue runs dry.
		const double BytesPerSecond = double(FMath::Max(Procedural->SampleRate, 0)) * FMath::Max(Procedural->NumChannels, 0) * 2.0;
		const double Wanted = Step * BytesPerSecond + ProceduralFraction;
		int32 Bytes = static_cast<int32>(FMath::Min(Wanted, double(MAX_int32)));
		Bytes -= Bytes % 2;
		ProceduralFraction = Wanted - Bytes;
		TArray<uint8> Played;
		Procedural->GeneratePCMData(Played, Bytes);
	}
	Position += Step;
	if (FadeDuration > 0.f && FadeElapsed < FadeDuration)
	{
		FadeElapsed = FMath::Min(FadeElapsed + DeltaTime, FadeDuration);
		if (FadeElapsed >= FadeDuration)
		{
			if (bStopAtFadeEnd)
			{
				FinishPlayback(true);
				return;
			}
			SetPlayState(EAudioComponentPlayState::Playing);
		}
	}
	const double Length = Sound->GetDuration();
	if (Position >= Length)
	{
		if (Sound->IsLooping() && Length > 0.0)
		{
			Position = FMath::Fmod(Position, Length);
		}
		else if (Sound->WaitsForMoreData())
		{
			// The data ran out before the sound's end: playback waits, silent, where it is.
			Position = Length;
			return;
		}
		else
		{
			Position = Length;
			if (Wave != nullptr)
			{
				OnAudioPlaybackPercent.Broadcast(Wave, 1.f);
			}
			FinishPlayback(true, true);
			return;
		}
	}
	if (Wave != nullptr)
	{
		OnAudioPlaybackPercent.Broadcast(Wave, GetPlaybackPercent());
	}
}

void UAudioComponent::FinishPlayback(bool bNotify, bool bReachedEnd)
{
	// A sound that reached its end plays out the device's last frames; otherwise it stops at once.
	const bool bLetSourceFinish = bReachedEnd && Cast<USoundWaveProcedural>(Sound) == nullptr;
	if (bHasDeviceSource && !bLetSourceFinish)
	{
		if (FAudioDevice* Device = GetAudioDevice())
		{
			Device->StopSources(this);
		}
	}
	bHasDeviceSource = false;
	if (bCountedSource && Sound != nullptr)
	{
		Sound->RemovePlayingSource();
	}
	bCountedSource = false;
	Position = 0.0;
	SetPlayState(EAudioComponentPlayState::Stopped);
	UActorComponent::Deactivate();
	if (bNotify)
	{
		OnAudioFinished.Broadcast();
		OnAudioFinishedNative.Broadcast(this);
		if (bAutoDestroy && !IsBeingDestroyed())
		{
			DestroyComponent();
		}
	}
}

void UAudioComponent::SetPlayState(EAudioComponentPlayState NewState)
{
	if (PlayState != NewState)
	{
		PlayState = NewState;
		OnAudioPlayStateChanged.Broadcast(NewState);
		OnAudioPlayStateChangedNative.Broadcast(this, NewState);
	}
}

float UAudioComponent::GetPlaybackTime() const
{
	return (IsPlaying() || GetPaused()) ? static_cast<float>(Position) : 0.f;
}

float UAudioComponent::GetPlaybackPercent() const
{
	const float Length = Sound != nullptr ? Sound->GetDuration() : 0.f;
	return Length > 0.f ? FMath::Clamp(GetPlaybackTime() / Length, 0.f, 1.f) : 0.f;
}

const FSoundAttenuationSettings* UAudioComponent::GetAttenuationSettingsToApply() const
{
	if (bOverrideAttenuation)
	{
		return &AttenuationOverrides;
	}
	if (AttenuationSettings != nullptr)
	{
		return &AttenuationSettings->Attenuation;
	}
	if (Sound != nullptr && Sound->AttenuationSettings != nullptr)
	{
		return &Sound->AttenuationSettings->Attenuation;
	}
	return nullptr;
}

bool UAudioComponent::GetWorldListener(const UWorld* World, FVector& OutLocation)
{
	OutLocation = FVector::ZeroVector;
	if (World == nullptr)
	{
		return false;
	}
	for (const TWeakObjectPtr<AActor>& Weak : World->GetPlayerControllerActors())
	{
		const APlayerController* PC = Cast<APlayerController>(Weak.Get());
		if (PC != nullptr && IsValid(PC) && PC->IsLocalController())
		{
			FVector Front;
			FVector Right;
			PC->GetAudioListenerPosition(OutLocation, Front, Right);
			return true;
		}
	}
	return false;
}

float UAudioComponent::GetAttenuationFactor() const
{
	const FSoundAttenuationSettings* Settings = GetAttenuationSettingsToApply();
	if (Settings == nullptr || bIsUISound)
	{
		return 1.f;
	}
	FVector Listener;
	GetWorldListener(GetWorld(), Listener);
	return Settings->Evaluate(GetComponentTransform(), Listener);
}

float UAudioComponent::GetAudibleVolume() const
{
	if (!IsPlaying() || Sound == nullptr)
	{
		return 0.f;
	}
	const USoundWave* Wave = Cast<USoundWave>(Sound);
	return FMath::Max(VolumeMultiplier, 0.f) * (Wave != nullptr ? Wave->Volume : 1.f) * CurrentFadeVolume() * GetAttenuationFactor();
}

void UAudioComponent::OnUnregister()
{
	if (IsPlaying() || GetPaused())
	{
		FinishPlayback(false);
	}
	Super::OnUnregister();
}

FAudioDevice* UAudioComponent::GetAudioDevice() const
{
	const UWorld* World = GetWorld();
	return World != nullptr ? World->GetAudioDeviceRaw() : nullptr;
}

void UAudioComponent::BeginDestroy()
{
	if (bHasDeviceSource)
	{
		if (FAudioDevice* Device = GetAudioDevice())
		{
			Device->StopSources(this);
		}
		bHasDeviceSource = false;
	}
	if (bCountedSource && Sound != nullptr)
	{
		Sound->RemovePlayingSource();
		bCountedSource = false;
	}
	Super::BeginDestroy();
}
