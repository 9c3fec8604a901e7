/*
 * Opens an input device through the engine's audio capture and passes its blocks of float samples
 * to the OnCapturedAudio listeners and to OnGeneratedAudio. An open stream and bCapturing are
 * separate states: stopping only clears the flag, and blocks are dropped until the next start,
 * while closing or changing the device aborts the stream. On the way through, an envelope follower
 * can measure the level and note when sound last reached the threshold. DetectorLock guards that
 * follower and its silence marks, which the block callback shares with the reset and the amplitude
 * query.
 */
#include "AudioCaptureExtended.h"

DEFINE_LOG_CATEGORY_STATIC(LogAudioCaptureExtended, Log, All);

UAudioCaptureExtended::~UAudioCaptureExtended()
{
	// The stream's callback holds a bare this pointer, so the stream must end before the members
	// go.
	AudioCapture.AbortStream();
}

void UAudioCaptureExtended::BeginDestroy()
{
	// No block may reach this object once it goes.
	CloseCapturingAudio();
	Super::BeginDestroy();
}

// An open stream changes device at once; otherwise the name is only remembered, and the next
// StartCapturingAudio opens it.
void UAudioCaptureExtended::SetCapturingDevice(FName DeviceName)
{
	if (AudioCapture.IsStreamOpen())
	{
		EnsureOpenAudioStream(DeviceName);
	}
	else
	{
		ChosenDeviceName = DeviceName;
	}
}

bool UAudioCaptureExtended::EnsureOpenAudioStream(FName DeviceName)
{
	if (AudioCapture.IsStreamOpen())
	{
		if (DeviceName == ChosenDeviceName)
		{
			return true;
		}
		// bCapturing is left alone here, so a change of device during capture resumes on the new
		// stream further down.
		AudioCapture.AbortStream();
		ResetMicrophoneDetection();
	}
	ChosenDeviceName = DeviceName;
	Audio::FAudioCaptureDeviceParams Params;
	Params.bUseHardwareAEC = false;
	Params.DeviceIndex = INDEX_NONE;
	Params.NumInputChannels = INDEX_NONE;
	Params.SampleRate = INDEX_NONE;
	// OnAudioBlock receives the raw block cast to float, so the encoding has to stay 32-bit float.
	Params.PCMAudioEncoding = Audio::EPCMAudioEncoding::FLOATING_POINT_32;
	Audio::FCaptureDeviceInfo Info;
	AudioCapture.GetCaptureDeviceInfo(Info, INDEX_NONE);
	if (!DeviceName.IsNone())
	{
		TArray<Audio::FCaptureDeviceInfo> Devices;
		AudioCapture.GetCaptureDevicesAvailable(Devices);
		// FName comparison ignores case. A name that is not in the list leaves DeviceIndex at
		// INDEX_NONE and Info describing the default device.
		const int32 Found = Devices.IndexOfByPredicate([&DeviceName](const Audio::FCaptureDeviceInfo& Device) { return FName(*Device.DeviceName) == DeviceName; });
		if (Found == INDEX_NONE)
		{
			ChosenDeviceName = NAME_None;
		}
		else
		{
			Params.DeviceIndex = Found;
			Info = Devices[Found];
		}
	}
	const bool bOpened = AudioCapture.OpenAudioCaptureStream(Params,
		[this](const void* InAudio, int32 NumFrames, int32 InNumChannels, int32 InSampleRate, double StreamTime, bool /*bOverFlow*/) {
			OnAudioBlock(static_cast<const float*>(InAudio), NumFrames, InNumChannels, InSampleRate, StreamTime);
		},
		1024);
	if (!bOpened)
	{
		UE_LOG(LogAudioCaptureExtended, Warning, TEXT("No capture from the input device \"%s\""), *DeviceName.ToString());
		bCapturing = false;
		return false;
	}
	// A rate or channel count of zero in the device's description is replaced by what the opened
	// stream reports.
	Init(Info.PreferredSampleRate > 0 ? Info.PreferredSampleRate : AudioCapture.GetSampleRate(),
		Info.InputChannels > 0 ? Info.InputChannels : AudioCapture.GetNumChannels());
	if (bCapturing)
	{
		// A failed start clears the flag, yet the function still returns true, because its result
		// tells only whether the stream is open.
		bCapturing = AudioCapture.StartStream();
	}
	return true;
}

void UAudioCaptureExtended::StartCapturingAudio()
{
	if (!EnsureOpenAudioStream(ChosenDeviceName))
	{
		return;
	}
	// After StopCapturingAudio the stream is still running, so raising the flag is enough to let
	// blocks through again.
	if (AudioCapture.IsCapturing())
	{
		bCapturing = true;
	}
	else
	{
		bCapturing = AudioCapture.StartStream();
	}
}

void UAudioCaptureExtended::StopCapturingAudio()
{
	bCapturing = false;
	ResetMicrophoneDetection();
}

bool UAudioCaptureExtended::IsCapturingAudio() const
{
	return AudioCapture.IsStreamOpen() && AudioCapture.IsCapturing() && bCapturing;
}

float UAudioCaptureExtended::GetCurrentAmplitude() const
{
	FScopeLock Lock(&DetectorLock);
	const TArray<float>& Values = EnvelopeFollower.GetEnvelopeValues();
	return Values.Num() > 0 ? Values[0] : 0.0f;
}

void UAudioCaptureExtended::ResetMicrophoneDetection()
{
	FScopeLock Lock(&DetectorLock);
	LastCapturedBeyondSilenceStreamTime = 0.0f;
	HasCapturedBeyondSilenceSamples = false;
	EnvelopeFollower.Reset();
}

void UAudioCaptureExtended::CloseCapturingAudio()
{
	if (AudioCapture.IsStreamOpen())
	{
		AudioCapture.AbortStream();
	}
	bCapturing = false;
	ResetMicrophoneDetection();
}

void UAudioCaptureExtended::OnAudioBlock(const float* Samples, int32 NumFrames, int32 InNumChannels, int32 InSampleRate, double StreamTime)
{
	if (!bCapturing || !Samples || NumFrames <= 0 || InNumChannels <= 0)
	{
		return;
	}
	if (bUseMicrophoneLevelDetector)
	{
		FScopeLock Lock(&DetectorLock);
		// The follower is set up on the first block because the sample rate arrives with it.
		if (!bEnvelopeReady)
		{
			Audio::FEnvelopeFollowerInitParams Params;
			Params.SampleRate = static_cast<float>(InSampleRate);
			Params.NumChannels = 1;
			Params.AttackTimeMsec = SilenceDetectionAttackTime;
			Params.ReleaseTimeMsec = 100.0f;
			Params.Mode = Audio::EPeakMode::Peak;
			Params.bIsAnalog = false;
			Params.AnalogTimeConstant = 5.0f;
			EnvelopeFollower.Init(Params);
			bEnvelopeReady = true;
		}
		// The first frame-count samples, followed as one channel.
		EnvelopeFollower.ProcessAudio(Samples, NumFrames);
		const TArray<float>& Values = EnvelopeFollower.GetEnvelopeValues();
		if ((Values.Num() > 0 ? Values[0] : 0.0f) >= SilenceAmplitudeThreshold)
		{
			HasCapturedBeyondSilenceSamples = true;
			LastCapturedBeyondSilenceStreamTime = static_cast<float>(StreamTime);
		}
	}
	// The pointer is to bytes but the count is in frames: 1024 stereo frames are 8192 bytes here
	// and 2048 samples for OnGeneratedAudio. DetectorLock is already released, so listeners do not
	// run under it.
	OnCapturedAudio.Broadcast(reinterpret_cast<const uint8*>(Samples), NumFrames, InNumChannels, InSampleRate, true);
	OnGeneratedAudio(Samples, NumFrames * InNumChannels);
}
