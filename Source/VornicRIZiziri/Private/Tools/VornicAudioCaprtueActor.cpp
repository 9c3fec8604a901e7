#include "Tools/VornicAudioCaprtueActor.h"

#include "AudioCaptureCore.h"
#include "Engine/World.h"
#include "Tools/VornicWaveManager.h"

DEFINE_LOG_CATEGORY_STATIC(LogVornicAudioCapture, Log, All);

namespace
{
	// More than this is never kept (the capture stops after 30 s; a fast device may deliver more).
	constexpr int64 MaxCapturedSamples = int64(48000) * 8 * 40;
}

AVornicAudioCaprtueActor::AVornicAudioCaprtueActor()
{
	PrimaryActorTick.bCanEverTick = false;
	bReplicates = false;
}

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

void AVornicAudioCaprtueActor::BeginPlay()
{
	Super::BeginPlay();
	DeviceNames = ListInputDevices();
}

void AVornicAudioCaprtueActor::EndPlay(const EEndPlayReason::Type Reason)
{
	CloseCapture();
	Super::EndPlay(Reason);
}

void AVornicAudioCaprtueActor::CloseCapture()
{
	if (UWorld* World = GetWorld())
	{
		World->GetTimerManager().ClearTimer(StopTimer);
	}
	if (Capture)
	{
		Capture->AbortStream();
		Capture.Reset();
	}
	bCapturing = false;
}

void AVornicAudioCaprtueActor::StartRecording(const FString& DeviceName, int64 Id)
{
	if (DeviceNames.Num() == 0)
	{
		DeviceNames = ListInputDevices();
	}
	CloseCapture();
	Captured.Reset();
	Audio::FAudioCaptureDeviceParams Params;
	Params.DeviceIndex = DeviceNames.IndexOfByPredicate([&DeviceName](const FString& Name) { return Name.Equals(DeviceName, ESearchCase::IgnoreCase); });
	Params.PCMAudioEncoding = Audio::EPCMAudioEncoding::FLOATING_POINT_32;
	Capture = MakeUnique<Audio::FAudioCapture>();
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
			if (Self->Captured.Num() + Count > MaxCapturedSamples)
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
		CapturedChannels = Capture->GetNumChannels();
		CapturedRate = Capture->GetSampleRate();
		World->GetTimerManager().SetTimer(StopTimer, [WeakThis, Id]() {
			if (AVornicAudioCaprtueActor* Self = WeakThis.Get())
			{
				Self->StopRecording(Id);
			}
		}, MaxRecordingSeconds, false);
	}
	const FVornicOnCaptureStarted Started = OnCaptureStarted;
	Started.ExecuteIfBound(bCapturing, Id);
}

void AVornicAudioCaprtueActor::StopRecording(int64 Id)
{
	if (!bCapturing)
	{
		// A copy: the handler may rebind the delegate.
		const FVornicOnRecordingDone Done = OnRecordingDone;
		Done.ExecuteIfBound(TArray<uint8>(), false, Id);
		return;
	}
	CloseCapture();
	TArray<uint8> Wav;
	const bool bExported = FVornicWaveManager::EncodeNormalised(Captured, CapturedChannels, CapturedRate, Wav) && Captured.Num() > 0;
	Captured.Reset();
	if (!bExported)
	{
		Wav.Reset();
	}
	const FVornicOnRecordingDone Done = OnRecordingDone;
	Done.ExecuteIfBound(Wav, bExported, Id);
}
