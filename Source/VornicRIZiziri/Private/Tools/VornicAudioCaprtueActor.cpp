/*
 * Records the microphone into memory, hands the result over as WAV bytes, and plays such
 * recordings back. StartRecording opens a capture stream whose callback collects samples until
 * StopRecording, the time limit or the end of play closes it; the outcome is reported through
 * delegates together with the caller's id. Playback imports the bytes asynchronously, and
 * PendingImport marks the one import whose result may still be played. A screen message follows
 * the capture state whenever the notice has been asked for.
 */
#include "Tools/VornicAudioCaprtueActor.h"
#include "Misc/LimitSetting.h"

#include "AudioCaptureCore.h"
#include "Components/AudioComponent.h"
#include "Tools/VornicNote.h"
#include "Engine/World.h"
#include "Managers/VornicUIManager.h"
#include "RuntimeAudioImporterLibrary.h"
#include "SceneNodes/Components/VornicSoundComponent.h"
#include "Sound/ImportedSoundWave.h"
#include "System/VornicGameInstance.h"
#include "System/VornicRIZiziriGlobals.h"
#include "Tools/VornicWaveManager.h"

DEFINE_LOG_CATEGORY_STATIC(LogVornicAudioCapture, Log, All);

namespace VornicAudioCaptureLimits
{
	const TLimitSetting<double> RecordingSeconds(TEXT("VornicRecording"), TEXT("MaxRecordingSeconds"), AVornicAudioCaprtueActor::MaxRecordingSeconds, 0.1,
		3600.0, ELimitIni::Game);
	// The upper bound is MAX_int32 because the stream callback appends with an int32 count.
	const TLimitSetting<int64> RecordedSamples(TEXT("VornicRecording"), TEXT("MaxRecordedSamples"), AVornicAudioCaprtueActor::MaxCapturedSamples, 1,
		MAX_int32, ELimitIni::Game);
}

AVornicAudioCaprtueActor::AVornicAudioCaprtueActor()
{
	PrimaryActorTick.bCanEverTick = true;
	PrimaryActorTick.TickGroup = TG_PostUpdateWork;
	bReplicates = false;
	SetRootComponent(CreateDefaultSubobject<USceneComponent>(TEXT("Root")));
	AudioComponent = CreateDefaultSubobject<UAudioComponent>(TEXT("VoiceCaptureAudioComponent"));
	AudioComponent->SetupAttachment(GetRootComponent());
	AudioComponent->bAutoActivate = true;
	AudioComponent->bAlwaysPlay = true;
	AudioComponent->VolumeMultiplier = 3.0f;
}

// Defined here because deleting the capture object needs its complete type, which
// AudioCaptureCore.h provides.
AVornicAudioCaprtueActor::~AVornicAudioCaprtueActor() = default;

TArray<FString> AVornicAudioCaprtueActor::ListInputDevices()
{
	Audio::FAudioCapture Probe;
	TArray<Audio::FCaptureDeviceInfo> Devices;
	Probe.GetCaptureDevicesAvailable(Devices);
	TArray<FString> Names;
	for (const Audio::FCaptureDeviceInfo& Device : Devices)
	{
		Names.Add(Device.DeviceName);
	}
	return Names;
}

TArray<FString> AVornicAudioCaprtueActor::GetInputDeviceNames() const
{
	// Holds the devices found by the latest StartRecording, so it is empty before the first one;
	// ListInputDevices asks the system directly.
	TArray<FString> Names;
	InputDevices.GetKeys(Names);
	return Names;
}

void AVornicAudioCaprtueActor::BeginPlay()
{
	Super::BeginPlay();
	if (AudioComponent)
	{
		// Tests for any binding at all, so OnPlayingFinished is not added when something else is
		// already bound; the native delegate below tests for this object alone.
		if (!AudioComponent->OnAudioFinished.IsBound())
		{
			AudioComponent->OnAudioFinished.AddDynamic(this, &AVornicAudioCaprtueActor::OnPlayingFinished);
		}
		if (!AudioComponent->OnAudioFinishedNative.IsBoundToObject(this))
		{
			AudioComponent->OnAudioFinishedNative.AddUObject(this, &AVornicAudioCaprtueActor::AudioFinishedNativeCall);
		}
	}
}

void AVornicAudioCaprtueActor::EndPlay(const EEndPlayReason::Type Reason)
{
	// Runs before the base class ends play, so the microphone is let go and the notice removed
	// even when the actor goes away in mid-recording.
	CloseCapture();
	Super::EndPlay(Reason);
}

// Can be called at any time, also when nothing is open. It exports nothing: samples stay in
// Captured for StopRecording to encode or StartRecording to discard.
void AVornicAudioCaprtueActor::CloseCapture()
{
	if (UWorld* World = GetWorld())
	{
		// A time limit left over from this recording would otherwise cut the next one short.
		World->GetTimerManager().ClearTimer(StopTimer);
	}
	if (Capture)
	{
		// The stream is stopped before its object is destroyed, so the callback does not run on a
		// capture that is being deleted.
		Capture->AbortStream();
		Capture.Reset();
	}
	bCapturing = false;
	// Comes after bCapturing is cleared, because the notice is decided from that flag.
	UpdateCaptureNotice();
}

void AVornicAudioCaprtueActor::ShowWhileCapturing()
{
	// Also works during a recording: the notice then appears at once, and it stays enabled for
	// later recordings.
	bShowCapture = true;
	UpdateCaptureNotice();
}

// Brings the message in line with the two flags and can be called repeatedly: a valid
// CaptureNotice means the message is already up, so no second one is shown.
void AVornicAudioCaprtueActor::UpdateCaptureNotice()
{
	const UWorld* World = GetWorld();
	const UVornicGameInstance* Game = World ? Cast<UVornicGameInstance>(World->GetGameInstance()) : nullptr;
	UVornicUIManager* UI = Game ? Game->GetUIManager() : nullptr;
	if (!bCapturing || !bShowCapture)
	{
		if (CaptureNotice.IsValid() && UI)
		{
			UI->RemoveScreenMessage(CaptureNotice);
		}
		// Reset even when there is no UI to remove the message from, so the next capture can show
		// a new one.
		CaptureNotice.Invalidate();
		return;
	}
	if (!CaptureNotice.IsValid() && UI)
	{
		CaptureNotice = UI->ShowKeptScreenMessage(
			VornicNewPortalLoc(TEXT("SceneRecordsMicrophone"), TEXT("Recording: the scene is recording your microphone")), ERROR_COLOR);
	}
}

void AVornicAudioCaprtueActor::StartRecording(const FString& DeviceName, int64 Id)
{
	// The list is asked for on every start: devices come and go while the viewer runs.
	const TArray<FString> Names = ListInputDevices();
	InputDevices.Reset();
	for (int32 Index = 0; Index < Names.Num(); ++Index)
	{
		// A later device of the same name replaces the earlier one.
		InputDevices.Add(Names[Index], Index);
	}
	// A recording still running is dropped here without an export call; its samples are cleared on
	// the next line.
	CloseCapture();
	Captured.Reset();
	RecordingId = Id;
	// The microphone is read through the engine's audio capture and the file is written by the WAV
	// writer every recorder shares: the audio kit here imports sounds but has no capturable wave,
	// and what notes and peers read is the same mono 16 kHz WAV file either way.
	Audio::FAudioCaptureDeviceParams Params;
	const int32* Known = InputDevices.Find(DeviceName);
	// A name that is not in the list gives -1, which selects the system's default input device.
	Params.DeviceIndex = Known ? *Known : -1;
	Params.PCMAudioEncoding = Audio::EPCMAudioEncoding::FLOATING_POINT_32;
	Capture = MakeUnique<Audio::FAudioCapture>();
	// Read once per recording, so the limit stays the same for its whole length.
	CaptureCap = VornicAudioCaptureLimits::RecordedSamples.Get();
	TWeakObjectPtr<AVornicAudioCaprtueActor> WeakThis(this);
	const bool bOpened = Capture->OpenAudioCaptureStream(
		Params,
		[WeakThis](const void* InAudio, int32 NumFrames, int32 NumChannels, int32 SampleRate, double, bool) {
			AVornicAudioCaprtueActor* Self = WeakThis.Get();
			if (!Self || !Self->bCapturing || !InAudio || NumFrames <= 0 || NumChannels <= 0)
			{
				return;
			}
			const int64 Count = int64(NumFrames) * NumChannels;
			// A buffer that would pass the cap is dropped whole. With a cap of 10000 and 9000
			// samples held, 1024 stereo frames are 2048 samples and are left out. The int64
			// product cannot overflow.
			if (Self->Captured.Num() + Count > Self->CaptureCap)
			{
				return;
			}
			Self->CapturedChannels = NumChannels;
			Self->CapturedRate = SampleRate;
			Self->Captured.Append(static_cast<const float*>(InAudio), int32(Count));
		},
		1024);
	bCapturing = bOpened && Capture->StartStream();
	if (!bCapturing)
	{
		UE_LOG(LogVornicAudioCapture, Warning, TEXT("No capture from the input device \"%s\""), *DeviceName);
		Capture.Reset();
	}
	else if (UWorld* World = GetWorld())
	{
		// Starting values from the stream; each accepted buffer overwrites them with its own.
		CapturedChannels = Capture->GetNumChannels();
		CapturedRate = Capture->GetSampleRate();
		// Reaching the limit is an ordinary stop: the samples so far are encoded and exported
		// under the same id.
		World->GetTimerManager().SetTimer(StopTimer, [WeakThis, Id]() {
			if (AVornicAudioCaprtueActor* Self = WeakThis.Get())
			{
				Self->StopRecording(Id);
			}
		}, static_cast<float>(VornicAudioCaptureLimits::RecordingSeconds.Get()), false);
	}
	UpdateCaptureNotice();
	const FVornicOnRecordingStarted Started = OnRecordingStarted;
	// Called after success and failure alike, with bCapturing telling which, so the caller does
	// not have to wait for a timeout.
	Started.ExecuteIfBound(bCapturing, Id);
}

void AVornicAudioCaprtueActor::StopRecording(int64 Id)
{
	// A stop with nothing running still answers, with no bytes and false, so whoever waits for the
	// export is not left hanging.
	if (!bCapturing)
	{
		// A copy: the handler may rebind the delegate.
		const FVornicOnRecordingExported Done = OnRecordingExported;
		Done.ExecuteIfBound(TArray<uint8>(), false, Id);
		return;
	}
	// The stream is closed before encoding, so no further samples are appended while Captured is
	// being read.
	CloseCapture();
	TArray<uint8> Wav;
	// A recording without samples counts as failed even if the encoder accepts it.
	const bool bExported = FVornicWaveManager::EncodeNormalised(Captured, CapturedChannels, CapturedRate, Wav) && Captured.Num() > 0;
	Captured.Reset();
	if (!bExported)
	{
		Wav.Reset();
	}
	const FVornicOnRecordingExported Done = OnRecordingExported;
	Done.ExecuteIfBound(Wav, bExported, Id);
}

void AVornicAudioCaprtueActor::OnEndGenerateAction(TArray<float> /*GeneratedData*/)
{
	// Ending generation leaves nothing to capture: the recording ends here rather than at a later
	// stop that would find it gone.
	if (bCapturing)
	{
		StopRecording(RecordingId);
	}
}

void AVornicAudioCaprtueActor::PlayRecording(UVoiceRecordings* Recording)
{
	if (AudioComponent && AudioComponent->IsPlaying())
	{
		AudioComponent->Stop();
	}
	// Cleared before the checks, so a call with an invalid or empty recording still cancels an
	// import under way.
	PendingImport = nullptr;
	// The upper limit is there because the bytes are copied into an array with an int32 count.
	if (!IsValid(Recording) || Recording->SoundBytes.Num() == 0 || Recording->SoundBytes.Num() > MAX_int32)
	{
		return;
	}
	URuntimeAudioImporterLibrary* Importer = URuntimeAudioImporterLibrary::CreateRuntimeAudioImporter();
	if (!Importer)
	{
		return;
	}
	// Set before the import starts, so OnSoundReadDone recognises the result however early it
	// comes.
	PendingImport = Importer;
	Importer->OnResultNative.AddUObject(this, &AVornicAudioCaprtueActor::OnSoundReadDone);
	Importer->ImportAudioFromBuffer(TArray<uint8>(Recording->SoundBytes.GetData(), int32(Recording->SoundBytes.Num())), ERuntimeAudioFormat::Wav);
}

void AVornicAudioCaprtueActor::OnSoundReadDone(URuntimeAudioImporterLibrary* Importer, UImportedSoundWave* Wave, ERuntimeImportStatus Status)
{
	if (Importer != PendingImport)
	{
		// A later request (or a stop) replaced this import.
		return;
	}
	PendingImport = nullptr;
	if (Status != ERuntimeImportStatus::SuccessfulImport || !Wave || !AudioComponent)
	{
		return;
	}
	AudioComponent->SetSound(Wave);
	AudioComponent->Play(0.0f);
}

void AVornicAudioCaprtueActor::StopPlaying()
{
	// An import still running would start playing after the stop.
	PendingImport = nullptr;
	if (AudioComponent)
	{
		AudioComponent->Stop();
	}
}

// Returns false and leaves both outputs untouched unless an imported wave is playing at the
// moment.
bool AVornicAudioCaprtueActor::GetPlaybackProgress(float& Time, float& Duration) const
{
	const UImportedSoundWave* Wave = AudioComponent ? Cast<UImportedSoundWave>(AudioComponent->GetSound()) : nullptr;
	if (!Wave || !AudioComponent->IsPlaying())
	{
		return false;
	}
	Time = AudioComponent->GetPlaybackTime();
	Duration = Wave->GetDuration();
	return true;
}

void AVornicAudioCaprtueActor::AudioFinishedNativeCall(UAudioComponent* /*Component*/)
{
	OnPlaybackFinished.Broadcast();
}

void AVornicAudioCaprtueActor::SetCurrentNote(UVornicNote* Note)
{
	CurrentNote = Note;
}

void AVornicAudioCaprtueActor::DeleteNote(UVornicNote* /*Note*/)
{
	CurrentNote.Reset();
}

UVornicNote* AVornicAudioCaprtueActor::GetCurrentNote() const
{
	// Null while no note is set and after DeleteNote.
	return CurrentNote.Get();
}
