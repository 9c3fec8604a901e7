// The world voice chat plays in: the first game (or play-in-editor) world of the engine.
#pragma once

class UWorld;

namespace VornicVoice
{
	// Null when there is none (between levels, on a process without worlds).
	UWorld* FirstGameWorld();
}
