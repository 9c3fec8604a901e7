// The GPU's time of whole frames: a timestamp query is written where a frame's drawing starts and
// one where it ends, and a pair is read once the GPU has passed both, so the CPU never waits for it.
#pragma once

#include "CoreMinimal.h"
#include "GLIncludes.h"

class FGLFrameTimer
{
public:
	FGLFrameTimer() = default;
	// Deletes the queries; the context that made them must be current.
	~FGLFrameTimer();
	FGLFrameTimer(const FGLFrameTimer&) = delete;
	FGLFrameTimer& operator=(const FGLFrameTimer&) = delete;

	// Marks the start and the end of a frame's drawing (a frame whose queries are all still in
	// flight is not timed).
	void BeginFrame();
	void EndFrame();
	// The GPU's time of the newest frame whose queries have arrived, in FPlatformTime::Cycles units;
	// 0 until one has.
	uint32 GetLastFrameCycles() const { return LastCycles; }

private:
	struct FQueryPair
	{
		GLuint Begin = 0;
		GLuint End = 0;
		bool bPending = false;
	};
	static constexpr int32 NumPairs = 4;

	// Reads every pair whose end the GPU has passed, oldest first.
	void Collect();

	FQueryPair Pairs[NumPairs];
	int32 Next = 0;
	bool bOpen = false;
	uint32 LastCycles = 0;
};
