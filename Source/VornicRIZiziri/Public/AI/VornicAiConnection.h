// The common base of the agent's connections to its AI service: a first-in-first-out queue of
// turns with at most one in progress, a watchdog that fails a turn still running after 60 s, the
// five reports through which the agent hears of answers and failures, and the settings every
// connection kind takes (a kind keeps what it has no use for). A kind adds how the active turn is
// sent and whether it can start one now. Everything runs on the game thread.
#pragma once

#include "CoreMinimal.h"
#include "Delegates/Delegate.h"
#include "TimerManager.h"
#include "UObject/Object.h"
#include "UObject/WeakObjectPtr.h"
#include "VornicAiConnection.generated.h"

class AVornicAiAgent;
class AVornicController;

// One request to the AI: a typed or scripted text, or a user's recording.
struct FAiTurn
{
	// The user whose push-to-talk recording made the turn; empty for a text turn.
	TWeakObjectPtr<AVornicController> Requester;
	// The recording's speech id (-1 when there is none); its transcript is reported under it.
	int64 SpeechId = -1;
	// False asks for a text-only answer.
	bool bSpeakReply = true;
	bool bHasAudio = false;
	FString Text;
	// A WAV file or raw 16-bit PCM, 16 kHz mono.
	TArray<uint8> Audio;
};

namespace VornicAi
{
	// Takes the whole 16-bit samples from the front of Buffer (an odd last byte stays for the next
	// piece); empty when fewer than two bytes are held.
	VORNICRIZIZIRI_API TArray<uint8> TakeWholeSamples(TArray<uint8>& Buffer);
}

DECLARE_MULTICAST_DELEGATE_TwoParams(FVornicAiOnAssistantText, const FString& /*Text*/, const FAiTurn& /*Turn*/);
DECLARE_MULTICAST_DELEGATE_OneParam(FVornicAiOnAudioChunk, const TArray<uint8>& /*Pcm*/);
DECLARE_MULTICAST_DELEGATE_TwoParams(FVornicAiOnAudioFinished, bool /*bOk*/, const FString& /*Message*/);
DECLARE_MULTICAST_DELEGATE_OneParam(FVornicAiOnConnectionError, const FString& /*Error*/);
DECLARE_MULTICAST_DELEGATE_TwoParams(FVornicAiOnTurnFailed, const FAiTurn& /*Turn*/, const FString& /*Reason*/);

UCLASS(Abstract)
class VORNICRIZIZIRI_API UVornicAiConnection : public UObject
{
	GENERATED_BODY()

public:
	// The answer's text for a turn.
	FVornicAiOnAssistantText OnAssistantText;
	// A piece of the spoken answer: 16-bit signed little-endian PCM, 24 kHz mono.
	FVornicAiOnAudioChunk OnAudioChunk;
	// The spoken answer is complete.
	FVornicAiOnAudioFinished OnAudioFinished;
	// An error while no turn was in progress.
	FVornicAiOnConnectionError OnConnectionError;
	// A turn ended without an answer.
	FVornicAiOnTurnFailed OnTurnFailed;

	// The agent that owns the connection (its world gives the timers).
	TWeakObjectPtr<AVornicAiAgent> Owner;
	// Turns waiting to start, oldest first; the agent appends and then calls TryStartNext.
	TArray<FAiTurn> PendingTurns;
	FAiTurn ActiveTurn;
	bool bTurnActive = false;
	FTimerHandle WatchdogHandle;
	static constexpr float WatchdogSeconds = 60.0f;

	virtual void Initialize(AVornicAiAgent* Agent);
	// Drops every queued turn and the active one; nobody is told.
	virtual void AbortAll();
	virtual void Shutdown();
	virtual void DropSilentlyForTest() {}
	virtual void ResetSession() {}
	// Whether a turn can be sent now.
	virtual bool EnsureReady() { return true; }
	virtual void SetInstructions(const FString& /*Instructions*/) {}
	virtual void SetVoiceName(const FString& /*VoiceName*/) {}
	virtual void SetChatModel(const FString& /*Model*/) {}
	virtual void SetChatURL(const FString& /*URL*/) {}
	virtual void SetContextSize(int32 /*Size*/) {}
	virtual void SetEnableTTS(bool /*bEnable*/) {}
	virtual void SetRealtimeModel(const FString& /*Model*/) {}
	virtual void SetApiKey(const FString& /*ApiKey*/, const FString& /*URL*/) {}
	// Sends the turn just made active; every kind has its own (the base can send nothing and fails
	// the turn).
	virtual void BeginNextTurn();
	// The kind's clean-up before a timed-out turn fails.
	virtual void OnTurnTimedOut() {}

	// Starts the oldest queued turn when idle and ready.
	void TryStartNext();
	// The active turn was answered (the kind has reported the answer); the next one starts.
	void CompleteActiveTurn();
	// The active turn failed: OnTurnFailed hears of it, then the next one starts.
	void FailActiveTurn(const FString& Reason);
	// Every queued turn fails, oldest first; the active one is left alone.
	void FailPendingTurns(const FString& Reason);

private:
	void ArmWatchdog();
	void ClearWatchdog();
	void OnWatchdog();
};
