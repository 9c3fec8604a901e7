// A developer's view of how long each step of an AI turn takes (speech to text, chat, text to
// speech, and for speech the time to its first audio), with the last successful time of each step
// on both model stacks for comparison. The requests report their steps; the table is the process's
// and is drawn on the screen (vornic.ai.ShowTimings) and written to the log as a turn runs.
#pragma once

#include "CoreMinimal.h"

namespace VornicAi
{
	enum class EAiStep : uint8
	{
		SpeechToText = 0,
		Chat = 1,
		TextToSpeech = 2,
	};

	// A step begins; Label names what it uses (normally the model). A step not later than the one
	// begun last starts a new turn.
	VORNICRIZIZIRI_API void BeginStep(EAiStep Step, const FString& Label);
	// The step ends; a step that is not running is ignored.
	VORNICRIZIZIRI_API void EndStep(EAiStep Step, bool bOk);
	// The speech step produced its first audio (later calls change nothing).
	VORNICRIZIZIRI_API void NoteFirstAudio();
	// Clears the table and the comparison figures (vornic.ai.ResetTimings).
	VORNICRIZIZIRI_API void ResetTimings();
	// The table's lines as they stand.
	VORNICRIZIZIRI_API TArray<FString> CurrentTimingLines();
}
