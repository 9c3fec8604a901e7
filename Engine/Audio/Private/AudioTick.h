// The module's clock: one core-ticker function that, every engine frame, first lets the capture
// streams deliver what their devices produced in the frame's time and then lets the audio devices
// render the frame's audio. There is no separate audio thread: both run on the game thread, in step
// with the engine clock that tests drive.
#pragma once

#include "CoreMinimal.h"

namespace Audio
{
	class IAudioTickable
	{
	public:
		virtual ~IAudioTickable() = default;
		virtual void AudioTick(double DeltaSeconds) = 0;
	};

	enum class EAudioTickPhase : uint8
	{
		Capture,
		Render,
	};

	// Safe from any thread; a tickable removed during a tick is not ticked again.
	void AddAudioTickable(IAudioTickable* Tickable, EAudioTickPhase Phase);
	void RemoveAudioTickable(IAudioTickable* Tickable);
}
