/*
 * Holds the size, count and time limits that the AI agent and its connection work within. Each
 * file-local setting ties a key in the agent's section of the game ini to a built-in constant and
 * a pair of bounds, and a small function hands out its value. The agent asks for these values
 * while it trims, assembles and expires recordings, and the connection asks for the turn time when
 * it arms its watchdog.
 */
#include "AI/VornicAiLimits.h"

#include "AI/VornicAiAgent.h"
#include "AI/VornicAiConnection.h"
#include "AI/VornicOpenAiChatHttpRequest.h"
#include "AI/VornicOpenAiSttHttpRequest.h"
#include "AI/VornicOpenAiTtsHttpRequest.h"
#include "Misc/LimitSetting.h"

namespace VornicAiLimits
{
	namespace
	{
		const TLimitSetting<int64> ChatAnswerBytes(TEXT("/Script/VornicRIZiziri.VornicAiAgent"), TEXT("MaxChatAnswerBytes"),
			UVornicOpenAiChatHttpRequest::MaxAnswerBytes, 1, MAX_int64, ELimitIni::Game);
		// Shares its default with the chat answer limit, but this one counts characters and is
		// bounded by MAX_int32.
		const TLimitSetting<int64> RealtimeAnswerChars(TEXT("/Script/VornicRIZiziri.VornicAiAgent"), TEXT("MaxRealtimeAnswerChars"),
			UVornicOpenAiChatHttpRequest::MaxAnswerBytes, 1, MAX_int32, ELimitIni::Game);
		const TLimitSetting<int64> TranscriptionAnswerBytes(TEXT("/Script/VornicRIZiziri.VornicAiAgent"), TEXT("MaxTranscriptionAnswerBytes"),
			UVornicOpenAiSttHttpRequest::MaxAnswerBytes, 1, MAX_int64, ELimitIni::Game);
		const TLimitSetting<int64> SpeechAnswerBytes(TEXT("/Script/VornicRIZiziri.VornicAiAgent"), TEXT("MaxSpeechAnswerBytes"),
			FVornicTtsReceiveStream::MaxBytes, 1, MAX_int64, ELimitIni::Game);
		// An int32 because it is compared with array sizes. The lower bound of 1 keeps a non-empty
		// recording from being trimmed to nothing.
		const TLimitSetting<int32> SpeechBytes(TEXT("/Script/VornicRIZiziri.VornicAiAgent"), TEXT("MaxSpeechBytes"), AVornicAiAgent::MaxSpeechBytes, 1,
			MAX_int32, ELimitIni::Game);
		// The lower bound of 1 matters: with 0, the eviction loop in ServerReceiveAudioChunk would
		// index one past the end of its list.
		const TLimitSetting<int32> AssembliesPerController(TEXT("/Script/VornicRIZiziri.VornicAiAgent"), TEXT("MaxRecordingsPerController"),
			AVornicAiAgent::MaxAssembliesPerController, 1, 1024, ELimitIni::Game);
		const TLimitSetting<double> IncomingAudioLifetime(TEXT("/Script/VornicRIZiziri.VornicAiAgent"), TEXT("RecordingLifetimeSeconds"),
			AVornicAiAgent::IncomingAudioLifetimeSeconds, 0.1, 3600.0, ELimitIni::Game);
		// The lower bound keeps the watchdog's timer rate above zero; a rate of zero would set no
		// timer, and a stuck turn would block the queue.
		const TLimitSetting<double> Turn(TEXT("/Script/VornicRIZiziri.VornicAiAgent"), TEXT("TurnTimeoutSeconds"), UVornicAiConnection::WatchdogSeconds,
			0.1, 3600.0, ELimitIni::Game);
		const TLimitSetting<double> PendingSpeech(TEXT("/Script/VornicRIZiziri.VornicAiAgent"), TEXT("RoomSpeechWaitSeconds"),
			AVornicAiAgent::PendingSpeechSeconds, 0.1, 3600.0, ELimitIni::Game);
		const TLimitSetting<double> ExpectedTranscript(TEXT("/Script/VornicRIZiziri.VornicAiAgent"), TEXT("RoomTranscriptWaitSeconds"),
			AVornicAiAgent::ExpectedTranscriptSeconds, 0.1, 3600.0, ELimitIni::Game);
		const TLimitSetting<int64> HistoryChars(TEXT("/Script/VornicRIZiziri.VornicAiAgent"), TEXT("MaxHistoryChars"), AVornicAiAgent::MaxHistoryChars, 1,
			MAX_int32, ELimitIni::Game);
	}

	// The settings behind these functions are built during static initialisation, so another
	// file's static initialisers must not call them.
	int64 MaxChatAnswerBytes() { return ChatAnswerBytes.Get(); }
	int64 MaxRealtimeAnswerChars() { return RealtimeAnswerChars.Get(); }
	int64 MaxTranscriptionAnswerBytes() { return TranscriptionAnswerBytes.Get(); }
	int64 MaxSpeechAnswerBytes() { return SpeechAnswerBytes.Get(); }
	int32 MaxSpeechBytes() { return SpeechBytes.Get(); }
	int32 MaxAssembliesPerController() { return AssembliesPerController.Get(); }
	double IncomingAudioLifetimeSeconds() { return IncomingAudioLifetime.Get(); }
	double TurnSeconds() { return Turn.Get(); }
	double PendingSpeechSeconds() { return PendingSpeech.Get(); }
	double ExpectedTranscriptSeconds() { return ExpectedTranscript.Get(); }
	int64 MaxHistoryChars() { return HistoryChars.Get(); }
}
