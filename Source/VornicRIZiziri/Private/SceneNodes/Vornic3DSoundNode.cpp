#include "SceneNodes/Vornic3DSoundNode.h"

#include "HAL/PlatformTime.h"

#include "Engine/World.h"
#include "EventsSystems/Dynamic/VornicDynamicData.h"
#include "System/VornicViewerGameState.h"
#include "Tools/VornicResourcesUtils.h"
#include "EventsSystems/VornicRoomClock.h"
#include "Managers/VornicCollabSceneSession.h"
#include "SceneNodes/Components/VornicSoundComponent.h"
#include "Sound/ImportedSoundWave.h"

AVornic3DSoundNode::AVornic3DSoundNode()
{
	PrimaryActorTick.bCanEverTick = true;
	PrimaryActorTick.TickGroup = TG_PostUpdateWork;
}

void AVornic3DSoundNode::PostActorCreated()
{
	Super::PostActorCreated();
	if (USceneComponent* Root = GetRootComponent())
	{
		Root->SetMobility(EComponentMobility::Movable);
	}
}

void AVornic3DSoundNode::BeginPlay()
{
	// The base subscribes OnSceneStarted to the scene start; only the authority acts on it.
	Super::BeginPlay();
}

void AVornic3DSoundNode::OnSceneStarted()
{
	Super::OnSceneStarted();
	if (HasAuthority() && bPlayOnStart && GetWorld())
	{
		// Clients play through the multicast.
		GetWorld()->GetTimerManager().SetTimerForNextTick(this, &AVornic3DSoundNode::PlayAtSceneStart);
	}
}

void AVornic3DSoundNode::PlayAtSceneStart()
{
	Play();
}

AVornicTransformNode* AVornic3DSoundNode::CreateNodeType()
{
	UWorld* World = GetWorld();
	return World ? World->SpawnActor<AVornic3DSoundNode>() : nullptr;
}

AVornicTransformNode* AVornic3DSoundNode::CopyNode(bool bCopyActions)
{
	AVornic3DSoundNode* Copy = Cast<AVornic3DSoundNode>(Super::CopyNode(bCopyActions));
	if (!Copy)
	{
		return nullptr;
	}
	Copy->SetFileName(FileName);
	Copy->SetLoop(bLoop);
	Copy->bPlayOnStart = bPlayOnStart;
	Copy->bEnableOcclusion = bEnableOcclusion;
	Copy->Range = Range;
	const FSoundAttenuationSettings* Settings = SoundComponent ? SoundComponent->GetAttenuationSettingsToApply() : nullptr;
	if (Copy->SoundComponent)
	{
		if (Settings)
		{
			Copy->SoundComponent->AdjustAttenuation(*Settings);
		}
		else
		{
			Copy->SoundComponent->bAllowSpatialization = false;
		}
	}
	return Copy;
}

// Setters and getters -------------------------------------------------------------------------------

UVornicSoundComponent* AVornic3DSoundNode::EnsureSoundComponent()
{
	if (IsValid(SoundComponent))
	{
		return SoundComponent;
	}
	SoundComponent = NewObject<UVornicSoundComponent>(this, TEXT("SoundComponent"));
	if (USceneComponent* Root = GetRootComponent())
	{
		SoundComponent->AttachToComponent(Root, FAttachmentTransformRules(EAttachmentRule::KeepRelative, true));
	}
	SoundComponent->SetRelativeTransform(FTransform::Identity);
	// A loop flag set before the file reaches the component made for it.
	SoundComponent->SetLoop(bLoop);
	SoundComponent->RegisterComponent();
	return SoundComponent;
}

void AVornic3DSoundNode::SetFileName(const FString& Path)
{
	FileName = Path;
	EnsureSoundComponent()->SetFilePath(Path);
}

void AVornic3DSoundNode::SetLoop(bool bInLoop)
{
	bLoop = bInLoop;
	if (SoundComponent)
	{
		SoundComponent->SetLoop(bInLoop);
	}
}

void AVornic3DSoundNode::SetSoundAttenuationSettings(const FSoundAttenuationSettings* Settings)
{
	if (!SoundComponent)
	{
		return;
	}
	if (Settings)
	{
		SoundComponent->AdjustAttenuation(*Settings);
	}
	else
	{
		SoundComponent->bAllowSpatialization = false;
	}
}

bool AVornic3DSoundNode::GetIsSpatialSound() const
{
	return SoundComponent ? bool(SoundComponent->bAllowSpatialization) : true;
}

// Playback ------------------------------------------------------------------------------------------

int64 AVornic3DSoundNode::SecondsToTicks(double Seconds)
{
	return int64(FMath::FloorToDouble(Seconds * 10000000.0 + 0.5));
}

float AVornic3DSoundNode::VolumeMultiplier(double Volume)
{
	return float(Volume <= 1.0 ? Volume : 1.0 + 2.0 * (Volume - 1.0));
}

bool AVornic3DSoundNode::HasLoadedSound() const
{
	return IsValid(SoundComponent) && SoundComponent->IsLoaded();
}

void AVornic3DSoundNode::Enqueue(EVornicSoundCommand Command, double Value)
{
	CommandQueue.Enqueue(FVornicSoundCommand{Command, Value});
}

void AVornic3DSoundNode::ForwardCue(int32 Kind, double Value) const
{
	UVornicCollabSceneSession::ForwardCue(this, TEXT("sound"), UVornicRoomClock::Key(GetEntityGuid()), Kind, Value);
}

void AVornic3DSoundNode::SetSoundFile_Implementation(const FString& InShortFileName, int64 InContextID)
{
	AVornicViewerGameState* GameState = GetWorld() ? GetWorld()->GetGameState<AVornicViewerGameState>() : nullptr;
	if (!GameState || !GameState->GetResourcesUtils())
	{
		return;
	}
	UVornicSoundComponent* Component = EnsureSoundComponent();
	TWeakObjectPtr<AVornic3DSoundNode> Weak(this);
	Component->OnFileLoaded.BindLambda([Weak, InContextID](bool bSuccess)
	{
		if (AVornic3DSoundNode* Self = Weak.Get())
		{
			Self->OnSoundFileLoaded(bSuccess, InContextID);
		}
	});
	// The name stays inside the resources folder; one that leaves it names no file.
	SetFileName(AVornicResourcesUtils::GetResourcePath(InShortFileName));
}

void AVornic3DSoundNode::OnSoundFileLoaded(bool bSuccess, int64 ContextID)
{
	UWorld* World = GetWorld();
	if (!World)
	{
		return;
	}
	// The report goes out on the next game-thread tick, whatever context the import answered from.
	TWeakObjectPtr<AVornic3DSoundNode> Weak(this);
	World->GetTimerManager().SetTimerForNextTick([Weak, bSuccess, ContextID]()
	{
		AVornic3DSoundNode* Self = Weak.Get();
		AVornicViewerGameState* GameState = Self && Self->GetWorld() ? Self->GetWorld()->GetGameState<AVornicViewerGameState>() : nullptr;
		if (AVornicResourcesUtils* Utils = GameState ? GameState->GetResourcesUtils() : nullptr)
		{
			Utils->AnswerContext(bSuccess, {MakeDynamicData<FExecutionData>(), MakeDynamicData<FBooleanData>(bSuccess)}, bSuccess, ContextID);
		}
	});
}

void AVornic3DSoundNode::SetSoundVolume_Implementation(double InVolume)
{
	if (SoundComponent)
	{
		SoundComponent->SetVolumeMultiplier(VolumeMultiplier(InVolume));
	}
}

void AVornic3DSoundNode::PlayDuration_Implementation(double InDuration)
{
	if (!HasLoadedSound())
	{
		return;
	}
	ForwardCue(5, InDuration);
	Enqueue(EVornicSoundCommand::Pause);
	Enqueue(EVornicSoundCommand::Play);
	Enqueue(EVornicSoundCommand::PauseAfter, InDuration);
	ExecuteCommandQue();
}

void AVornic3DSoundNode::Seek_Implementation(double InTime)
{
	if (!HasLoadedSound())
	{
		return;
	}
	ForwardCue(4, InTime);
	Enqueue(EVornicSoundCommand::Seek, InTime);
	ExecuteCommandQue();
}

void AVornic3DSoundNode::Stop_Implementation()
{
	if (!HasLoadedSound())
	{
		return;
	}
	ForwardCue(3, 0.0);
	Enqueue(EVornicSoundCommand::Pause);
	ExecuteCommandQue();
}

void AVornic3DSoundNode::Play_Implementation()
{
	if (!HasLoadedSound())
	{
		return;
	}
	ForwardCue(2, 0.0);
	Enqueue(EVornicSoundCommand::Play);
	ExecuteCommandQue();
}

void AVornic3DSoundNode::ToggleState_Implementation()
{
	if (!HasLoadedSound())
	{
		return;
	}
	ForwardCue(1, 0.0);
	if (SoundComponent->IsPlayingOrStarting() && !SoundComponent->GetPaused())
	{
		Stop();
	}
	else
	{
		Play();
	}
}

void AVornic3DSoundNode::ExecuteCommandQue()
{
	if (!HasLoadedSound())
	{
		return;
	}
	UWorld* World = GetWorld();
	FVornicSoundCommand Command;
	while (CommandQueue.Dequeue(Command))
	{
		switch (Command.Command)
		{
		case EVornicSoundCommand::Play:
		{
			const int64 Duration = SecondsToTicks(SoundComponent->GetDuration());
			if (Duration > 0)
			{
				// A position at or past the end wraps into the sound.
				PlaybackPosition %= Duration;
				if (PlaybackPosition < 0)
				{
					PlaybackPosition += Duration;
				}
			}
			const float Start = float(TicksToSeconds(PlaybackPosition));
			SoundComponent->SetPaused(false);
			if (UImportedSoundWave* Wave = SoundComponent->GetSoundWave())
			{
				Wave->RewindPlaybackTime(Start);
			}
			SoundComponent->Play(Start);
			LastResumeSeconds = FPlatformTime::Seconds();
			break;
		}
		case EVornicSoundCommand::Seek:
			SeekTo(Command.Value);
			break;
		case EVornicSoundCommand::Pause:
			if (SoundComponent->IsPlayingOrStarting() && !SoundComponent->GetPaused())
			{
				SoundComponent->SetPaused(true);
				PlaybackPosition += SecondsToTicks(FPlatformTime::Seconds() - LastResumeSeconds);
			}
			break;
		case EVornicSoundCommand::PauseAfter:
			if (World)
			{
				World->GetTimerManager().SetTimer(PlayDurationTimer, FTimerDelegate::CreateUObject(this, &AVornic3DSoundNode::OnPlayDurationEnded), 1.f,
					false, float(Command.Value));
			}
			break;
		default:
			// Unknown commands are dropped.
			break;
		}
	}
}

void AVornic3DSoundNode::OnPlayDurationEnded()
{
	Enqueue(EVornicSoundCommand::Pause);
	ExecuteCommandQue();
}

void AVornic3DSoundNode::SeekTo(double Seconds)
{
	const EAudioComponentPlayState State = SoundComponent->GetPlayState();
	if (State == EAudioComponentPlayState::Paused || State == EAudioComponentPlayState::Stopped)
	{
		if (State == EAudioComponentPlayState::Stopped)
		{
			SoundComponent->Play(0.f);
		}
		FinishSeek(Seconds);
		SoundComponent->SetPaused(true);
		return;
	}
	TWeakObjectPtr<AVornic3DSoundNode> Weak(this);
	SoundComponent->OnAudioPlayStateChangedNative.Remove(SeekListener);
	SeekListener = SoundComponent->OnAudioPlayStateChangedNative.AddLambda([Weak, Seconds](const UAudioComponent* Component, EAudioComponentPlayState NewState)
	{
		AVornic3DSoundNode* Self = Weak.Get();
		if (!Self || (NewState != EAudioComponentPlayState::Stopped && NewState != EAudioComponentPlayState::Paused))
		{
			return;
		}
		Self->FinishSeek(Seconds);
		// Only this listener goes: others that watch the component's state stay.
		const_cast<UAudioComponent*>(Component)->OnAudioPlayStateChangedNative.Remove(Self->SeekListener);
		Self->SeekListener.Reset();
	});
	SoundComponent->SetPaused(true);
}

void AVornic3DSoundNode::FinishSeek(double Seconds)
{
	PlaybackPosition = SecondsToTicks(Seconds);
	if (UImportedSoundWave* Wave = SoundComponent ? SoundComponent->GetSoundWave() : nullptr)
	{
		Wave->RewindPlaybackTime(float(Seconds));
	}
	if (UWorld* World = GetWorld())
	{
		World->GetTimerManager().SetTimer(SeekTimer, FTimerDelegate::CreateUObject(this, &AVornic3DSoundNode::ExecuteCommandQue), 0.1f, false);
	}
}
