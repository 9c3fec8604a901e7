#include "AI/VornicStreamingTTSComponent.h"

UVornicStreamingTTSComponent::UVornicStreamingTTSComponent()
{
	PrimaryComponentTick.bCanEverTick = false;
	AudioComponent = CreateDefaultSubobject<UAudioComponent>(TEXT("AudioComponent"));
	if (AudioComponent)
	{
		AudioComponent->bAutoActivate = false;
		AudioComponent->OnAudioFinished.AddDynamic(this, &UVornicStreamingTTSComponent::OnAudioFinished);
		AudioComponent->OnAudioPlayStateChanged.AddDynamic(this, &UVornicStreamingTTSComponent::OnAudioPlayStateChanged);
	}
}

void UVornicStreamingTTSComponent::OnRegister()
{
	Super::OnRegister();
	if (AudioComponent && !AudioComponent->IsRegistered() && GetOwner())
	{
		AudioComponent->RegisterComponent();
	}
}

void UVornicStreamingTTSComponent::OnAudioFinished()
{
	if (bIsStreaming)
	{
		return;
	}
	Cleanup();
	OnPlaybackFinished.Broadcast();
}

void UVornicStreamingTTSComponent::OnAudioPlayStateChanged(EAudioComponentPlayState PlayState)
{
	if (PlayState == EAudioComponentPlayState::Playing)
	{
		bHasPlaybackStarted = true;
		OnPlaybackStarted.Broadcast();
	}
}

void UVornicStreamingTTSComponent::Cleanup()
{
	bIsStreaming = false;
	bHasPlaybackStarted = false;
	if (AudioComponent && AudioComponent->IsPlaying())
	{
		AudioComponent->Stop();
	}
}
