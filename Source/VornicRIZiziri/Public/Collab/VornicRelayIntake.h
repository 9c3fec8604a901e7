// Where a relay connection's frames are taken and read, and what they may cost this machine. A frame
// is taken on the socket's network thread as it arrives: its sender is found, the sender's budget
// pays for it (bytes that refill with time; a frame its budget cannot pay is dropped unread) and it
// waits for a thread of the intake's own to read it. The game thread gets the read frames back in
// the order they were taken, and each frame of the engine hands over only what its time budget pays
// for, the rest waiting for the frames after it. What waits, from every sender together, is capped
// wherever it waits: past the cap the sender holding the most gives way (its newest frame is shed)
// unless the newcomer's sender would then hold as much, when the newcomer is shed instead. So a
// sender under its fair share of the cap is never shed while another above it has frames waiting.
// It knows nothing of message types.
#pragma once

#include "CoreMinimal.h"
#include "Dom/JsonObject.h"
#include "Templates/Function.h"
#include "Templates/SharedPointer.h"
#include "Templates/UniquePtr.h"

#include <atomic>

// A frame as the intake hands it over.
struct FVornicRelayFrame
{
	// The frame as it came (kept for a raw look before its message).
	FString Text;
	// The JSON object it holds (VornicCollab::FromRelayText); null for anything else.
	TSharedPtr<FJsonObject> Message;
	// It has no message because it names a field twice.
	bool bNamedTwice = false;
};

class VORNICRIZIZIRI_API FVornicRelayIntake : public TSharedFromThis<FVornicRelayIntake, ESPMode::ThreadSafe>
{
public:
	explicit FVornicRelayIntake(const FString& InLabel);
	// Stops the reading thread (after the frame it reads); hands nothing over any more.
	~FVornicRelayIntake();
	FVornicRelayIntake(const FVornicRelayIntake&) = delete;
	FVornicRelayIntake& operator=(const FVornicRelayIntake&) = delete;

	// Any thread (the socket's network thread): a whole text frame as it came. False when it is
	// dropped (no JSON object, a "from" named twice, past its sender's budget) or shed at the cap.
	bool Take(FString&& Text);
	// Game thread: Work runs on the game thread once everything taken before it has been handed over.
	void Post(TUniqueFunction<void()> Work);
	// Game thread: what waits (frames and posted work) is dropped and never handed over.
	void Reset();
	// Any thread: a frame naming a field twice was dropped (said once).
	void NoteNamedTwice();

	// Frames taken and not yet handed over, their characters as the cap counts them, and the most
	// characters that ever waited.
	int32 NumWaiting() const;
	int64 GetWaitingChars() const;
	int64 GetPeakWaitingChars() const;

	// Called on the game thread with each frame, in the order frames were taken.
	TFunction<void(FVornicRelayFrame&)> OnFrame;

	// A sender's budget: it refills at this rate up to the burst (two of the longest frames, so a
	// snapshot and its retry pass at once); each frame costs its length, at least MinFrameCost.
	// The relay's own frames (no sender) cost nothing.
	static constexpr double SenderBytesPerSecond = 2.0 * 1024 * 1024;
	static constexpr double SenderBurstBytes = 2.0 * 8 * 1024 * 1024;
	static constexpr double MinFrameCost = 256.0;
	// What may wait to be read or handed over, in characters: three of the longest frames; small
	// frames (presence, poses, the relay's own) have a reserve beyond it, so that they still pass
	// while long ones fill the rest. Each frame counts its length, at least MinFrameCost (what keeping
	// any frame costs).
	static constexpr int64 MaxWaitingChars = 3ll * 8 * 1024 * 1024;
	static constexpr int64 SmallFrameChars = 64 * 1024;
	static constexpr int64 SmallFrameReserveChars = 8ll * 1024 * 1024;
	// The reading stays at most this far ahead of what is handed over.
	static constexpr int64 MaxReadAheadChars = 8ll * 1024 * 1024;
	// What one frame of the engine spends handing frames over (checked after each), and the time
	// after the budget ran out when, without a new engine frame, it is given again.
	static constexpr double FrameBudgetSeconds = 0.008;
	static constexpr double FrameGapSeconds = 1.0 / 60.0;

	const FString Label;
	// Frames shed at the cap, whether on arrival or waiting.
	std::atomic<int32> NumShed{0};
	// Frames dropped because their sender's budget could not pay them.
	std::atomic<int32> NumOverBudget{0};

private:
	struct FState;
	class FReader;

	void StartReader();
	// The reading thread's loop.
	void ReadFrames();
	// Game thread: hands over the read frames this engine frame's budget pays for.
	void HandOver();
	void PostHandOver();

	TUniquePtr<FState> State;
	std::atomic<bool> bDuplicateLogged{false};
	// Game thread only: the budget of the current engine frame.
	uint64 WindowFrame = 0;
	double WindowSpent = 0.0;
	// When the budget last ran out.
	double SpentAt = 0.0;
	bool bWindowStarted = false;
};
