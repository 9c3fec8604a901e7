// A fixed-size ring of interleaved audio frames: the newest frames overwrite the oldest when it is
// full. Not locked: its owner guards it where two threads share it.
#pragma once

#include "CoreMinimal.h"

#include <cstring>

namespace Audio
{
	class FFrameRing
	{
	public:
		void Reset(int32 InCapacityFrames, int32 InChannels)
		{
			Channels = FMath::Max(InChannels, 1);
			Capacity = FMath::Max(InCapacityFrames, 0);
			Samples.SetNumZeroed(Capacity * Channels);
			Start = 0;
			Count = 0;
		}

		int32 GetCapacity() const { return Capacity; }
		int32 Num() const { return Count; }
		int32 GetFree() const { return Capacity - Count; }

		// Appends the frames; returns how many of the oldest frames were overwritten.
		int32 Push(const float* Frames, int32 NumFrames)
		{
			if (Capacity == 0 || NumFrames <= 0)
			{
				return NumFrames > 0 ? NumFrames : 0;
			}
			int32 Dropped = 0;
			if (NumFrames > Capacity)
			{
				Dropped += NumFrames - Capacity;
				Frames += int64(NumFrames - Capacity) * Channels;
				NumFrames = Capacity;
			}
			const int32 Over = FMath::Max(0, Count + NumFrames - Capacity);
			if (Over > 0)
			{
				Start = (Start + Over) % Capacity;
				Count -= Over;
				Dropped += Over;
			}
			int32 End = (Start + Count) % Capacity;
			int32 Left = NumFrames;
			while (Left > 0)
			{
				const int32 Run = FMath::Min(Left, Capacity - End);
				std::memcpy(Samples.GetData() + int64(End) * Channels, Frames, sizeof(float) * size_t(Run) * size_t(Channels));
				Frames += int64(Run) * Channels;
				Left -= Run;
				End = (End + Run) % Capacity;
			}
			Count += NumFrames;
			return Dropped;
		}

		// Takes up to NumFrames of the oldest frames out; returns how many were taken.
		int32 Pop(float* Out, int32 NumFrames)
		{
			const int32 Taken = FMath::Clamp(NumFrames, 0, Count);
			CopyFrom(Start, Out, Taken);
			if (Taken > 0)
			{
				Start = (Start + Taken) % Capacity;
				Count -= Taken;
			}
			return Taken;
		}

		// The newest NumFrames (at most what is held), oldest first.
		TArray<float> CopyNewest(int32 NumFrames) const
		{
			const int32 Taken = FMath::Clamp(NumFrames, 0, Count);
			TArray<float> Out;
			Out.SetNumUninitialized(Taken * Channels);
			if (Taken > 0)
			{
				CopyFrom((Start + Count - Taken) % Capacity, Out.GetData(), Taken);
			}
			return Out;
		}

	private:
		void CopyFrom(int32 From, float* Out, int32 NumFrames) const
		{
			int32 Left = NumFrames;
			while (Left > 0)
			{
				const int32 Run = FMath::Min(Left, Capacity - From);
				std::memcpy(Out, Samples.GetData() + int64(From) * Channels, sizeof(float) * size_t(Run) * size_t(Channels));
				Out += int64(Run) * Channels;
				Left -= Run;
				From = (From + Run) % Capacity;
			}
		}

		TArray<float> Samples;
		int32 Channels = 2;
		int32 Capacity = 0;
		int32 Start = 0;
		int32 Count = 0;
	};
}
