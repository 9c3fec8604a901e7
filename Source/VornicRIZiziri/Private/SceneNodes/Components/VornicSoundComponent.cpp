/*
 * Plays sounds imported from files at run time, and drives a media player for video through a
 * queue of commands. An import ends in OnSoundReadDone, which installs the wave; Play then starts
 * it, or polls once per tick until the wave is quiet before restarting it. The video component
 * works through its queue until a command ends the run, and a later call, such as the one from the
 * Wait timer, picks up the rest.
 */
#include "SceneNodes/Components/VornicSoundComponent.h"

#include "Engine/World.h"
#include "HAL/PlatformTime.h"
#include "MediaPlayer.h"
#include "Misc/Paths.h"
#include "Sound/ImportedSoundWave.h"
#include "Sound/SoundAttenuation.h"
#include "System/VornicViewerGameState.h"
#include "UObject/UObjectGlobals.h"

// Sound component ----------------------------------------------------------------------------------

void UVornicSoundComponent::SetFilePath(const FString& Path)
{
	FilePath = Path;
	const UWorld* World = GetWorld();
	if (World && World->GetNetMode() == NM_DedicatedServer)
	{
		// A dedicated server plays nothing: only whether the file is there matters.
		OnFileLoaded.ExecuteIfBound(FPaths::FileExists(Path));
		return;
	}
	// The member marks which import is current: a newer path replaces it, and OnSoundReadDone
	// compares the sender with it.
	Importer = URuntimeAudioImporterLibrary::CreateRuntimeAudioImporter();
	Importer->OnResult.AddDynamic(this, &UVornicSoundComponent::OnSoundReadDone);
	Importer->ImportAudioFromFile(Path, ERuntimeAudioFormat::Auto);
}

void UVornicSoundComponent::OnSoundReadDone(URuntimeAudioImporterLibrary* From, UImportedSoundWave* Wave, ERuntimeImportStatus Status)
{
	// Only the newest import counts: an older one that answers late is ignored.
	if (From != Importer)
	{
		return;
	}
	// Cleared before the delegate runs, so that a listener can call SetFilePath again without
	// losing the new importer.
	Importer = nullptr;
	const bool bSuccess = Status == ERuntimeImportStatus::SuccessfulImport && Wave;
	if (bSuccess)
	{
		// A failed import leaves the former wave in place.
		SetSoundWave(Wave);
	}
	OnFileLoaded.ExecuteIfBound(bSuccess);
}

void UVornicSoundComponent::SetSoundWave(UImportedSoundWave* Wave)
{
	SetSound(nullptr);
	SoundWave = Wave;
	if (SoundWave)
	{
		SoundWave->bLooping = bLoop;
		SoundWave->VirtualizationMode = EVirtualizationMode::PlayWhenSilent;
	}
	SetSound(SoundWave);
}

void UVornicSoundComponent::SetLoop(bool bInLoop)
{
	bLoop = bInLoop;
	if (SoundWave)
	{
		SoundWave->bLooping = bLoop;
	}
}

float UVornicSoundComponent::GetDuration() const
{
	return SoundWave ? SoundWave->GetDuration() : 0.f;
}

bool UVornicSoundComponent::IsLoaded() const
{
	// The disk is asked on each call, so a wave already in memory counts as not loaded once its
	// file is gone.
	return IsValid(SoundWave) && SoundWave->GetDuration() > 0.0001f && FPaths::FileExists(FilePath);
}

bool UVornicSoundComponent::IsPlayingOrStarting() const
{
	return bStarting || IsPlaying();
}

bool UVornicSoundComponent::IsBusy() const
{
	// Another component playing the same wave counts too: a restart never plays over it.
	return GetActiveCount() > 0 || (IsValid(SoundWave) && SoundWave->GetNumPlayingSources() > 0);
}

void UVornicSoundComponent::Play(float StartTime)
{
	UWorld* World = GetWorld();
	// Without a world there is no timer to wait with, so the sound starts directly.
	if (!World || !IsBusy())
	{
		bStarting = false;
		UAudioComponent::Play(StartTime);
		return;
	}
	// The base Stop is called because this class's own would clear bStarting, which the next check
	// still needs.
	UAudioComponent::Stop();
	PendingStartTime = StartTime;
	if (bStarting)
	{
		// The waiting restart takes the newer start time.
		return;
	}
	bStarting = true;
	// Set by the first request only, so repeated calls to Play do not extend the wait.
	StartRequestTime = FPlatformTime::Seconds();
	World->GetTimerManager().ClearTimer(QuietCheckTimer);
	QuietCheckTimer = World->GetTimerManager().SetTimerForNextTick(this, &UVornicSoundComponent::StartWhenQuiet);
}

void UVornicSoundComponent::StartWhenQuiet()
{
	UWorld* World = GetWorld();
	if (!World || !bStarting)
	{
		return;
	}
	if (IsBusy())
	{
		// Measured in real time from the first request. When the limit is reached the restart is
		// given up and nothing plays.
		if (FPlatformTime::Seconds() - StartRequestTime < MaxQuietWaitSeconds)
		{
			QuietCheckTimer = World->GetTimerManager().SetTimerForNextTick(this, &UVornicSoundComponent::StartWhenQuiet);
		}
		else
		{
			bStarting = false;
		}
		return;
	}
	bStarting = false;
	UAudioComponent::Play(PendingStartTime);
}

void UVornicSoundComponent::Stop()
{
	// Cancels a waiting restart: a StartWhenQuiet that still fires finds the flag cleared and
	// returns.
	bStarting = false;
	UAudioComponent::Stop();
}

// Video sound ---------------------------------------------------------------------------------------

UVornicSoundVideo::UVornicSoundVideo()
{
	static USoundAttenuation* Attenuation = LoadObject<USoundAttenuation>(nullptr, TEXT("/Game/SoundFiles/VideoSoundAttenuation"));
	VideoSoundAttenuation = Attenuation;
}

void UVornicSoundVideo::BeginPlay()
{
	USceneComponent::BeginPlay();
	if (AVornicViewerGameState* GameState = GetWorld() ? GetWorld()->GetGameState<AVornicViewerGameState>() : nullptr)
	{
		GameState->SceneStartDelegate.AddUObject(this, &UVornicSoundVideo::OnSceneStarted);
	}
}

void UVornicSoundVideo::OnSceneStarted()
{
	if (bPlayOnStart && GetWorld())
	{
		GetWorld()->GetTimerManager().SetTimerForNextTick(this, &UVornicSoundVideo::Play);
	}
}

void UVornicSoundVideo::Enqueue(EVornicVideoCommand Command, double Value)
{
	// QueuedCommands counts the waiting entries and has to change with every Enqueue, Dequeue and
	// Empty of the queue.
	CommandQueue.Enqueue(FVornicVideoCommand{Command, Value});
	++QueuedCommands;
}

void UVornicSoundVideo::Play()
{
	if (!bIsFileLoaded)
	{
		Enqueue(EVornicVideoCommand::LoadFile);
		ExecuteCommandQue();
	}
	Enqueue(EVornicVideoCommand::Play);
	ExecuteCommandQue();
}

void UVornicSoundVideo::LoadFile()
{
	if (!bIsFileLoaded)
	{
		Enqueue(EVornicVideoCommand::LoadFile);
		ExecuteCommandQue();
	}
}

bool UVornicSoundVideo::IsUsable() const
{
	return IsValid(MediaPlayer) && MediaPlayer->GetDuration().GetTotalSeconds() > 0.0001;
}

void UVornicSoundVideo::ExecuteCommandQue()
{
	FVornicVideoCommand Command;
	// In the cases below, return ends this run and leaves later entries queued, while continue
	// takes the next entry at once. An entry has already left the queue when it is carried out.
	while (CommandQueue.Dequeue(Command))
	{
		--QueuedCommands;
		const bool bReady = IsUsable() && FPaths::FileExists(Filename);
		switch (Command.Command)
		{
		case EVornicVideoCommand::LoadFile:
			// True means that opening was requested, not that the media is ready; IsUsable judges
			// that by the duration.
			bIsFileLoaded = true;
			if (!IsValid(MediaPlayer) || !MediaPlayer->OpenFile(Filename))
			{
				bIsFileLoaded = false;
			}
			return;
		case EVornicVideoCommand::Play:
			if (!bReady)
			{
				return;
			}
			if (MediaPlayer->IsPlaying())
			{
				continue;
			}
			if (MediaPlayer->IsReady())
			{
				MediaPlayer->Play();
				return;
			}
			LoadFile();
			return;
		case EVornicVideoCommand::Seek:
			if (bReady)
			{
				// Seeks to whole seconds only: a Value of 12.9 goes to 12.
				MediaPlayer->Seek(FTimespan::FromSeconds(FMath::TruncToDouble(Command.Value)));
			}
			return;
		case EVornicVideoCommand::Pause:
			if (!bReady)
			{
				return;
			}
			if (MediaPlayer->IsPlaying())
			{
				MediaPlayer->Pause();
				return;
			}
			if (MediaPlayer->IsReady())
			{
				continue;
			}
			if (bIsFileLoaded)
			{
				return;
			}
			Enqueue(EVornicVideoCommand::LoadFile);
			continue;
		case EVornicVideoCommand::Wait:
			if (UWorld* World = TimerWorld.Get())
			{
				// A one-shot timer whose last argument, the first delay, takes the place of the
				// one second rate: a Value of 2.7 waits 2 seconds.
				World->GetTimerManager().SetTimer(CommandTimer, FTimerDelegate::CreateUObject(this, &UVornicSoundVideo::ExecuteCommandQue), 1.f, false,
					float(FMath::TruncToDouble(Command.Value)));
			}
			return;
		default:
			return;
		}
	}
}

void UVornicSoundVideo::ExecuteCommandQueNextFrame()
{
	if (UWorld* World = TimerWorld.Get())
	{
		World->GetTimerManager().SetTimerForNextTick(this, &UVornicSoundVideo::ExecuteCommandQue);
	}
}

void UVornicSoundVideo::ExecuteCommandQueueNextFrame(FString /*OpenedUrl*/)
{
	ExecuteCommandQueNextFrame();
}

void UVornicSoundVideo::OnFail(FString /*OpenedUrl*/)
{
	// With the flag cleared, the next Play or LoadFile opens the file again. The waiting commands
	// were meant for the file that failed, so they are dropped with it.
	bIsFileLoaded = false;
	CommandQueue.Empty();
	QueuedCommands = 0;
}
