// Where a relay connection's frames are read, and what they may cost this machine together. A frame
// is taken on the game thread only to be queued; a thread of the intake's own reads it; the game
// thread gets the read frames back in the order they were taken, and each frame of the engine hands
// over only what its time budget pays for, the rest waiting for the frames after it. What waits to
// be read or handed over, from every sender together, is capped: a frame past the cap is shed
// unread. It knows nothing of senders or message types.
#pragma once

#include "CoreMinimal.h"
#include "Dom/JsonObject.h"
#include "Templates/Function.h"
#include "Templates/SharedPointer.h"
#include "Templates/UniquePtr.h"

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

	// Game thread: queues the frame to be read, or sheds it (false) when it would take what waits
	// past the cap.
	bool Take(const FString& Text);
	// Game thread: Work runs on the game thread once everything taken before it has been handed over.
	void Post(TUniqueFunction<void()> Work);
	// Game thread: what waits (frames and posted work) is dropped and never handed over.
	void Reset();

	// Called on the game thread with each frame, in the order frames were taken.
	TFunction<void(FVornicRelayFrame&)> OnFrame;

	// What may wait to be read or handed over, in characters: three of the longest frames; small
	// frames (presence, poses, the relay's own) have a reserve beyond it, so that they still pass
	// while long ones fill the rest.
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
	// Frames shed at the cap.
	int32 NumShed = 0;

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
	// Game thread only: the budget of the current engine frame.
	uint64 WindowFrame = 0;
	double WindowSpent = 0.0;
	// When the budget last ran out.
	double SpentAt = 0.0;
	bool bWindowStarted = false;
	bool bShedding = false;
};
