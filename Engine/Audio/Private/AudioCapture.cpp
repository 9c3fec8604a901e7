#include "AudioCapture.h"

#include "AudioLog.h"
#include "Misc/ScopeLock.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"

// UAudioGenerator ---------------------------------------------------------------------------------

FAudioGeneratorHandle UAudioGenerator::AddGeneratorDelegate(FOnAudioGenerate InFunction)
{
	FAudioGeneratorHandle Handle;
	if (!InFunction)
	{
		return Handle;
	}
	FScopeLock Guard(&DelegatesLock);
	Handle.Id = NextId++;
	Delegates.Add(TPair<int32, FOnAudioGenerate>(Handle.Id, MoveTemp(InFunction)));
	return Handle;
}

void UAudioGenerator::RemoveGeneratorDelegate(FAudioGeneratorHandle InHandle)
{
	FScopeLock Guard(&DelegatesLock);
	for (int32 Index = Delegates.Num() - 1; Index >= 0; --Index)
	{
		if (Delegates[Index].Key == InHandle.Id)
		{
			Delegates.RemoveAt(Index);
		}
	}
}

int32 UAudioGenerator::GetNumGeneratorDelegates() const
{
	FScopeLock Guard(&DelegatesLock);
	return Delegates.Num();
}

void UAudioGenerator::Init(int32 InSampleRate, int32 InNumChannels)
{
	SampleRate = InSampleRate;
	NumChannels = InNumChannels;
}

void UAudioGenerator::OnGeneratedAudio(const float* InAudio, int32 NumSamples)
{
	if (InAudio == nullptr || NumSamples <= 0)
	{
		return;
	}
	// The lock is held while the functions run, so a removal from another thread returns only once
	// no call is going on; a function may remove itself (each runs from a copy).
	FScopeLock Guard(&DelegatesLock);
	for (int32 Index = 0; Index < Delegates.Num(); ++Index)
	{
		const int32 Id = Delegates[Index].Key;
		FOnAudioGenerate Function = Delegates[Index].Value;
		Function(InAudio, NumSamples);
		if (!Delegates.IsValidIndex(Index) || Delegates[Index].Key != Id)
		{
			--Index; // it removed itself
		}
	}
}

// UAudioCapture -----------------------------------------------------------------------------------

UAudioCapture::UAudioCapture() = default;

UAudioCapture::~UAudioCapture()
{
	AudioCapture.AbortStream();
}

bool UAudioCapture::OpenDefaultAudioStream()
{
	if (AudioCapture.IsStreamOpen())
	{
		return true;
	}
	Audio::FAudioCaptureDeviceParams Params;
	Params.bUseHardwareAEC = false;
	const bool bOpened = AudioCapture.OpenAudioCaptureStream(Params,
		[this](const void* InAudio, int32 NumFrames, int32 InNumChannels, int32, double, bool)
		{
			OnGeneratedAudio(static_cast<const float*>(InAudio), NumFrames * InNumChannels);
		},
		1024);
	if (bOpened)
	{
		Init(AudioCapture.GetSampleRate(), AudioCapture.GetNumChannels());
	}
	return bOpened;
}

bool UAudioCapture::GetAudioCaptureDeviceInfo(FAudioCaptureDeviceInfo& OutInfo)
{
	Audio::FCaptureDeviceInfo Info;
	if (!AudioCapture.GetCaptureDeviceInfo(Info, INDEX_NONE))
	{
		return false;
	}
	OutInfo.DeviceName = FName(*Info.DeviceName);
	OutInfo.NumInputChannels = Info.InputChannels;
	OutInfo.SampleRate = Info.PreferredSampleRate;
	return true;
}

void UAudioCapture::StartCapturingAudio()
{
	if (AudioCapture.IsStreamOpen() && !AudioCapture.IsCapturing())
	{
		AudioCapture.StartStream();
	}
}

void UAudioCapture::StopCapturingAudio()
{
	if (AudioCapture.IsCapturing())
	{
		AudioCapture.StopStream();
	}
}

bool UAudioCapture::IsCapturingAudio()
{
	return AudioCapture.IsCapturing();
}

void UAudioCapture::BeginDestroy()
{
	AudioCapture.AbortStream();
	Super::BeginDestroy();
}

UAudioCapture* UAudioCaptureFunctionLibrary::CreateAudioCapture()
{
	UAudioCapture* Capture = NewObject<UAudioCapture>(GetTransientPackage());
	if (!Capture->OpenDefaultAudioStream())
	{
		UE_LOG(LogAudio, Warning, TEXT("CreateAudioCapture: the default capture device cannot be opened"));
		return nullptr;
	}
	return Capture;
}
