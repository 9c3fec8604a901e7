/*
 * Runs speech recognition on a thread of its own. Audio enters through EnqueueAudio and is taken
 * out by TakeAudio, while result batches travel back through QueueResults to FetchResults or
 * DiscardResults. Each queue has one producer and one consumer, so both result readers belong on
 * the same thread. Control calls set an atomic flag and then trigger WakeEvent, which ends a wait
 * in WaitForWork.
 */
#include "VavuveRoVedeSession.h"

#include "HAL/Event.h"
#include "HAL/PlatformProcess.h"
#include "HAL/RunnableThread.h"
#include "Misc/LimitSetting.h"
#include "Misc/ScopeLock.h"

FOnVavuveRoVedeModelLoadingComplete FVavuveRoVedeSession::ModelLoadingComplete;
std::atomic<uint32> FVavuveRoVedeSession::SessionIncrementingID{0};

FVavuveRoVedeSession::FVavuveRoVedeSession(const FName& InRecognizerName)
	: AudioQueue(MakeUnique<TQueue<FSessionAudioBuffer, EQueueMode::Spsc>>())
	, ResultQueue(MakeUnique<TQueue<FSessionRecognitionResult, EQueueMode::Spsc>>())
	, RecognizerName(InRecognizerName)
	, WakeEvent(FPlatformProcess::GetSynchEventFromPool(false))
{
	LastResult.Clear();
	static const TLimitSetting<double> MaxQueuedSeconds(TEXT("Audio"), TEXT("MaxRecognitionQueueSeconds"), DefaultMaxQueuedSeconds, 0.01, 3600.0);
	MaxQueuedMicroseconds = static_cast<int64>(MaxQueuedSeconds.Get() * 1.0e6);
}

FVavuveRoVedeSession::~FVavuveRoVedeSession()
{
	// A subclass stops its session before its own members go (its CleanupRecognition must run while
	// they exist); this is the last guard.
	StopAndWait();
	FPlatformProcess::ReturnSynchEventToPool(WakeEvent);
}

void FVavuveRoVedeSession::StartSession()
{
	// The exchange lets one caller through. The flag stays set when RunRecognition ends the loop
	// by itself, so a restart needs StopAndWait first.
	if (bRunning.exchange(1) != 0)
	{
		return;
	}
	const uint32 Id = SessionIncrementingID.fetch_add(1);
	Thread = FRunnableThread::Create(this, *FString::Printf(TEXT("VavuveRoVedeSession_%u"), Id), 0, TPri_Normal);
	if (!Thread)
	{
		bRunning.store(0);
	}
}

uint32 FVavuveRoVedeSession::Run()
{
	// Either exit, a cleared flag or false from RunRecognition, leads to CleanupRecognition on
	// this same thread.
	while (bRunning.load() != 0 && RunRecognition())
	{
	}
	CleanupRecognition();
	return 0;
}

void FVavuveRoVedeSession::Stop()
{
	bRunning.exchange(0);
	WakeEvent->Trigger();
}

void FVavuveRoVedeSession::StopAndWait()
{
	// The flags are cleared before the trigger, so a thread woken by it already sees that it must
	// end.
	bRunning.exchange(0);
	bListening.exchange(0);
	bModelChanged.exchange(0);
	WakeEvent->Trigger();
	if (Thread)
	{
		Thread->WaitForCompletion();
		delete Thread;
		Thread = nullptr;
	}
	// The thread has ended: nothing dequeues any more.
	AudioQueue->Empty();
	QueuedMicroseconds.store(0);
	ResultQueue->Empty();
	PendingBatches.store(0);
}

void FVavuveRoVedeSession::SetModel(const FName& InModelName, const FString& InModelPath)
{
	{
		// Name and path change under one lock, so a reader holding ModelLock can't pair a new name
		// with an old path.
		FScopeLock Lock(&ModelLock);
		ModelName = InModelName;
		ModelPath = InModelPath;
		bModelChanged.exchange(1);
	}
	WakeEvent->Trigger();
}

void FVavuveRoVedeSession::FetchResults(TArray<FSTLSpeechResult>& Out) const
{
	FSessionRecognitionResult Batch;
	while (ResultQueue->Dequeue(Batch))
	{
		PendingBatches.fetch_sub(1, std::memory_order_acq_rel);
		Out.Append(MoveTemp(Batch.Results));
		Batch.Results.Reset();
	}
}

void FVavuveRoVedeSession::DiscardResults()
{
	FSessionRecognitionResult Batch;
	while (ResultQueue->Dequeue(Batch))
	{
		PendingBatches.fetch_sub(1, std::memory_order_acq_rel);
	}
}

namespace
{
	int64 MicrosecondsOf(const FSessionAudioBuffer& Buffer)
	{
		// For example, 960 samples in 2 channels are 480 frames, which at 48000 Hz last 10000
		// microseconds. Zero channels or a zero rate count as no length.
		const int64 Frames = Buffer.NumChannels > 0 ? Buffer.Samples.Num() / Buffer.NumChannels : 0;
		return Buffer.SampleRate > 0 ? Frames * 1000000 / Buffer.SampleRate : 0;
	}
}

bool FVavuveRoVedeSession::EnqueueAudio(FSessionAudioBuffer&& Buffer)
{
	const int64 Length = MicrosecondsOf(Buffer);
	// Reaching the limit exactly is still accepted. With a limit of 2 s, 1995000 queued plus 10000
	// is refused.
	if (QueuedMicroseconds.load(std::memory_order_acquire) + Length > MaxQueuedMicroseconds)
	{
		if (!bSaidQueueFull.exchange(true))
		{
			UE_LOG(LogTemp, Warning, TEXT("The %s recogniser does not keep up: audio past %.1f s waiting for it is dropped"), *RecognizerName.ToString(),
				double(MaxQueuedMicroseconds) / 1.0e6);
		}
		return false;
	}
	// Counted before it becomes visible, so the count never falls below what the queue holds.
	QueuedMicroseconds.fetch_add(Length, std::memory_order_acq_rel);
	AudioQueue->Enqueue(MoveTemp(Buffer));
	WakeEvent->Trigger();
	return true;
}

void FVavuveRoVedeSession::SetListening(bool bInListening)
{
	bListening.exchange(bInListening ? 1 : 0);
	WakeEvent->Trigger();
}

void FVavuveRoVedeSession::MarkModelChanged()
{
	bModelChanged.exchange(1);
	WakeEvent->Trigger();
}

FSTLSpeechResult FVavuveRoVedeSession::GetLastResult() const
{
	FScopeLock Lock(&ModelLock);
	return LastResult;
}

void FVavuveRoVedeSession::WaitForWork(double Seconds)
{
	if (bRunning.load() == 0)
	{
		return;
	}
	// The event resets itself: a trigger sent before the wait still ends it, but several may merge
	// into one, so the caller must recheck all its work.
	WakeEvent->Wait(static_cast<uint32>(Seconds * 1000.0));
}

void FVavuveRoVedeSession::QueueResults(FSessionRecognitionResult&& Batch)
{
	// Counted before it becomes visible, so the count never falls below the batches in the queue.
	PendingBatches.fetch_add(1, std::memory_order_acq_rel);
	ResultQueue->Enqueue(MoveTemp(Batch));
}

bool FVavuveRoVedeSession::TakeAudio(FSessionAudioBuffer& Out)
{
	if (!AudioQueue->Dequeue(Out))
	{
		return false;
	}
	// The length is recomputed from the same buffer, so it cancels exactly what EnqueueAudio
	// added.
	QueuedMicroseconds.fetch_sub(MicrosecondsOf(Out), std::memory_order_acq_rel);
	return true;
}
