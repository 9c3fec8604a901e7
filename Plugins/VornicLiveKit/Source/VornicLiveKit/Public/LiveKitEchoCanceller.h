// Echo cancelling for voice chat through the voice library's audio processing module: everything the
// user hears (the main output submix) goes to the module as the far end in 10 ms chunks, and each
// microphone frame is processed by it, in place, before it is sent.
#pragma once

#include "CoreMinimal.h"
#include "ISubmixBufferListener.h"
#include "Templates/SharedPointer.h"

#include <atomic>

class VORNICLIVEKIT_API FLiveKitEchoCanceller : public ISubmixBufferListener, public TSharedFromThis<FLiveKitEchoCanceller, ESPMode::ThreadSafe>
{
public:
	// Null when the voice library is not initialised or does not make a module.
	static TSharedPtr<FLiveKitEchoCanceller, ESPMode::ThreadSafe> Create(bool bNoiseSuppression, bool bAutoGainControl, int32 InDelayMs);
	~FLiveKitEchoCanceller() override;

	// Tells the module its delay and listens to the main output (nothing without a main audio device).
	void Start();
	// Stops listening; the module stays for the next room.
	void Stop();
	bool IsListening() const { return bListening.load(); }
	int32 GetDelayMs() const { return DelayMs; }
	uint64 GetApmHandle() const { return ApmHandle; }

	// Capture thread: processes a microphone frame in place (while listening, at 8, 16, 32 or 48 kHz).
	void ProcessCaptureFrame(int16* Samples, int32 Count, int32 SampleRate, int32 NumChannels);

	// Audio render thread: the far end.
	void OnNewSubmixBuffer(const USoundSubmix* OwningSubmix, float* AudioData, int32 NumSamples, int32 NumChannels, const int32 SampleRate, double AudioClock) override;
	const FString& GetListenerName() const override;

	static bool IsProcessedRate(int32 SampleRate);

private:
	FLiveKitEchoCanceller(uint64 InApmHandle, int32 InDelayMs);

	uint64 ApmHandle = 0;
	int32 DelayMs = 0;
	std::atomic<bool> bListening{false};
	TArray<int16> ReverseBuffer;
	int32 ReverseSampleRate = 0;
	int32 ChunkSamples = 0;
};
