// What the AI agents take from the AI services and from the players they talk with: settings of the
// game ini ([/Script/VornicRIZiziri.VornicAiAgent]) whose defaults are the constants of the classes
// they bound.
#pragma once

#include "CoreMinimal.h"

namespace VornicAiLimits
{
	// Bytes of a chat answer, characters of a realtime answer's text, bytes of a transcription and
	// of a speech answer; an answer past its cap fails its turn.
	VORNICRIZIZIRI_API int64 MaxChatAnswerBytes();
	VORNICRIZIZIRI_API int64 MaxRealtimeAnswerChars();
	VORNICRIZIZIRI_API int64 MaxTranscriptionAnswerBytes();
	VORNICRIZIZIRI_API int64 MaxSpeechAnswerBytes();
	// Bytes of a recording a player sends an agent (cut to it), recordings of one controller being
	// assembled at once, and seconds an unfinished one lives after its last chunk.
	VORNICRIZIZIRI_API int32 MaxSpeechBytes();
	VORNICRIZIZIRI_API int32 MaxAssembliesPerController();
	VORNICRIZIZIRI_API double IncomingAudioLifetimeSeconds();
	// Seconds one turn may take.
	VORNICRIZIZIRI_API double TurnSeconds();
	// Seconds a room waits for an agent's speech and for its transcript.
	VORNICRIZIZIRI_API double PendingSpeechSeconds();
	VORNICRIZIZIRI_API double ExpectedTranscriptSeconds();
	// Characters of the conversation an agent keeps (its system message apart): the oldest messages
	// give way, the newest is always kept.
	VORNICRIZIZIRI_API int64 MaxHistoryChars();
}
