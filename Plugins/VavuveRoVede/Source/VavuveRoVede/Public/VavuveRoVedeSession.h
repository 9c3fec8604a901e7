// A recognition session: one speech recogniser running on a thread of its own. Audio chunks come in
// through a queue from the audio threads; batches of results go out through a second queue to the
// game thread. A recogniser supplies the subclass that runs one pass of recognition, and registers
// itself (IVavuveRoVedeRecognizerInterface) with the plug-in's module by name.
#pragma once

#include "CoreMinimal.h"
#include "Containers/Queue.h"
#include "HAL/CriticalSection.h"
#include "HAL/Runnable.h"
#include "Templates/SharedPointer.h"
#include "Templates/UniquePtr.h"
#include "VavuveRoVedeResult.h"

#include <atomic>

class FEvent;
class FRunnableThread;

// One chunk of captured audio as it arrives.
struct VAVUVEROVEDE_API FSessionAudioBuffer
{
	// Sample values in -1..1.
	TArray<float> Samples;
	uint32 SampleRate = 0;
	int32 NumChannels = 0;
	// Channels alternate sample by sample.
	bool bInterleaved = true;
};

// One batch of results parsed from one recogniser answer.
struct VAVUVEROVEDE_API FSessionRecognitionResult
{
	TArray<FSTLSpeechResult> Results;
};

DECLARE_DELEGATE(FOnVavuveRoVedeResultsAvailable);
DECLARE_MULTICAST_DELEGATE_OneParam(FOnVavuveRoVedeModelLoadingComplete, FName /*ModelName*/);

class VAVUVEROVEDE_API FVavuveRoVedeSession : public FRunnable
{
public:
	explicit FVavuveRoVedeSession(const FName& InRecognizerName);
	~FVavuveRoVedeSession() override;
	FVavuveRoVedeSession(const FVavuveRoVedeSession&) = delete;
	FVavuveRoVedeSession& operator=(const FVavuveRoVedeSession&) = delete;

	// Starts the session thread ("VavuveRoVedeSession_<n>", n counting sessions of the process from
	// 0); nothing when it runs already.
	void StartSession();
	// The thread body: passes of RunRecognition until stopped or it returns false, then
	// CleanupRecognition.
	uint32 Run() override;
	// Ends the loop after the current pass.
	void Stop() override;
	// Stops the thread, waits for it to end and discards what is queued. Done before destruction.
	void StopAndWait();

	// Stores the model to use; the recogniser rebuilds before the next chunk. Any thread.
	void SetModel(const FName& InModelName, const FString& InModelPath);

	// Game thread: appends the results of every queued batch, in order (nothing when none waits).
	void FetchResults(TArray<FSTLSpeechResult>& Out) const;
	// Game thread: drops every undelivered batch.
	void DiscardResults();
	// Any thread: whether undelivered batches wait (an atomic count, not the queue's nodes).
	bool HasPendingResults() const { return PendingBatches.load(std::memory_order_acquire) > 0; }

	// Producer side (one producer at a time): queues a chunk and wakes the session thread. Audio that
	// would make more than the engine ini's [Audio] MaxRecognitionQueueSeconds (30 s, read as the
	// session is made) wait for a recogniser that does not keep up is not queued (one log line a
	// session); whether the chunk was queued.
	bool EnqueueAudio(FSessionAudioBuffer&& Buffer);
	// Seconds of audio waiting for the recogniser.
	double GetQueuedSeconds() const { return double(QueuedMicroseconds.load(std::memory_order_acquire)) / 1.0e6; }
	static constexpr double DefaultMaxQueuedSeconds = 30.0;
	// Whether producers may queue audio; clearing it tells the recogniser the user stopped speaking.
	void SetListening(bool bInListening);
	bool IsListening() const { return bListening.load() != 0; }
	// The recogniser must be rebuilt before the next chunk (a fresh utterance).
	void MarkModelChanged();

	// A copy of the first result of the most recent batch queued while recognising.
	FSTLSpeechResult GetLastResult() const;

	// Called on the session thread after each batch the main loop queues; may be unbound.
	FOnVavuveRoVedeResultsAvailable OnResultsAvailable;

	FName GetRecognizerName() const { return RecognizerName; }
	bool IsStarted() const { return Thread != nullptr; }

	// Broadcast on the game thread when a recogniser has loaded a model from disk.
	static FOnVavuveRoVedeModelLoadingComplete ModelLoadingComplete;
	// Numbers the session threads.
	static std::atomic<uint32> SessionIncrementingID;

protected:
	// One pass of recognition; whether to keep running.
	virtual bool RunRecognition() = 0;
	// Releases the recogniser's resources, on the session thread, as its last step.
	virtual void CleanupRecognition() = 0;

	// Session thread: waits up to Seconds for new audio, a change of listening or model, or a stop.
	void WaitForWork(double Seconds);
	// Session thread: queues a batch for the game thread.
	void QueueResults(FSessionRecognitionResult&& Batch);
	bool TakeAudio(FSessionAudioBuffer& Out);

	FSTLSpeechResult LastResult;
	FRunnableThread* Thread = nullptr;
	TUniquePtr<TQueue<FSessionAudioBuffer, EQueueMode::Spsc>> AudioQueue;
	TUniquePtr<TQueue<FSessionRecognitionResult, EQueueMode::Spsc>> ResultQueue;
	std::atomic<int32> bRunning{0};
	std::atomic<int32> bListening{0};
	FName ModelName;
	FName RecognizerName;
	FString ModelPath;
	mutable FCriticalSection ModelLock;
	std::atomic<int32> bModelChanged{0};

private:
	mutable std::atomic<int32> PendingBatches{0};
	// Audio queued and not taken yet, and the most that may wait.
	std::atomic<int64> QueuedMicroseconds{0};
	int64 MaxQueuedMicroseconds = 0;
	std::atomic<bool> bSaidQueueFull{false};
	FEvent* WakeEvent = nullptr;
};

// A speech recogniser, registered with the plug-in's module under its name.
class VAVUVEROVEDE_API IVavuveRoVedeRecognizerInterface
{
public:
	virtual ~IVavuveRoVedeRecognizerInterface() = default;
	virtual FName GetRecognizerName() const = 0;
	// A session (not started) for the locale's model, or null.
	virtual TUniquePtr<FVavuveRoVedeSession> CreateSession(const FName& Locale, const FString& ModelPath) = 0;
};
