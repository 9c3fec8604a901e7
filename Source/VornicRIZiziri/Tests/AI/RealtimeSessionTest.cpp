// The realtime road: the session's reading of the service's events (answers, transcripts, failed
// responses, errors), its voices and audio input events, and the connection's PCM from WAV files
// resampled from 16 to 24 kHz.
#include "AI/VornicAiRealtimeConnection.h"
#include "AI/VornicOpenAiChatHttpRequest.h"
#include "AI/VornicOpenAiRealtimeSession.h"
#include "Async/TaskGraphInterfaces.h"
#include "Tests/EngineTestFixture.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

namespace
{
	class RealtimeSession : public ::testing::Test
	{
	protected:
		RealtimeSession()
		{
			Session = NewObject<UVornicOpenAiRealtimeSession>(GetTransientPackage());
			Session->OnResponseText.AddLambda([this](const FString& Text) { Reports.Add(TEXT("text ") + Text); });
			Session->OnAudioFinished.AddLambda([this](bool bOk, const FString& Message) { Reports.Add(FString::Printf(TEXT("done %d %s"), bOk ? 1 : 0, *Message)); });
			Session->OnError.AddLambda([this](const FString& Error) { Reports.Add(TEXT("error ") + Error); });
			Session->OnUserTranscript.AddLambda([this](FString Text, int64 Id) { Reports.Add(FString::Printf(TEXT("heard %lld %s"), static_cast<long long>(Id), *Text)); });
			Session->OnAudioChunk.AddLambda([this](const TArray<uint8>& Bytes) { Reports.Add(FString::Printf(TEXT("audio %d"), Bytes.Num())); });
		}

		// The session reads the events; its reports come on the game thread afterwards.
		TArray<FString> Read(std::initializer_list<const TCHAR*> Events)
		{
			Reports.Reset();
			for (const TCHAR* Event : Events)
			{
				Session->OnWsMessage(Event);
			}
			EXPECT_TRUE(Reports.IsEmpty()) << "nothing is told inside the socket's callback";
			FGameThreadQueue::Drain();
			return Reports;
		}

		FTestWorld World;
		UVornicOpenAiRealtimeSession* Session = nullptr;
		TArray<FString> Reports;
	};

	TArray<uint8> Le16(std::initializer_list<int16> Samples)
	{
		TArray<uint8> Out;
		for (const int16 Sample : Samples)
		{
			Out.Add(static_cast<uint8>(static_cast<uint16>(Sample) & 0xff));
			Out.Add(static_cast<uint8>(static_cast<uint16>(Sample) >> 8));
		}
		return Out;
	}

	void Append(TArray<uint8>& Out, const char* Id, uint32 Size)
	{
		Out.Append(reinterpret_cast<const uint8*>(Id), 4);
		for (int32 Shift = 0; Shift < 32; Shift += 8)
		{
			Out.Add(static_cast<uint8>(Size >> Shift));
		}
	}
}

TEST_F(RealtimeSession, ServiceEventsBecomeReportsInOrder)
{
	struct FCase
	{
		const char* What;
		std::initializer_list<const TCHAR*> Events;
		TArray<FString> Expected;
	};
	Session->ActiveSpeechId = 12;
	const FCase Cases[] = {
		{"joined text deltas win over the done text",
			{TEXT("{\"type\":\"response.output_text.delta\",\"delta\":\"Hel\"}"), TEXT("{\"type\":\"response.output_text.delta\",\"delta\":\"lo\"}"),
				TEXT("{\"type\":\"response.output_text.done\",\"text\":\"other\"}"), TEXT("{\"type\":\"RESPONSE.DONE\",\"response\":{\"status\":\"completed\"}}")},
			{TEXT("text Hello"), TEXT("done 1 Response complete")}},
		{"a spoken answer's text is its first part's transcript",
			{TEXT("{\"type\":\"response.output_audio.delta\",\"delta\":\"AAEC\"}"),
				TEXT("{\"type\":\"response.done\",\"response\":{\"output\":[{\"content\":[{\"transcript\":\"Said\"}]}]}}")},
			{TEXT("audio 3"), TEXT("text Said"), TEXT("done 1 Response complete")}},
		{"a failed response with an error message",
			{TEXT("{\"type\":\"response.done\",\"response\":{\"status\":\"failed\",\"status_details\":{\"reason\":\"r\",\"error\":{\"message\":\"quota\"}}}}")},
			{TEXT("error the response failed: quota")}},
		{"a cancelled response", {TEXT("{\"type\":\"response.done\",\"response\":{\"status\":\"cancelled\"}}")}, {TEXT("error the response cancelled")}},
		{"transcripts carry the active speech id",
			{TEXT("{\"type\":\"conversation.item.input_audio_transcription.completed\",\"transcript\":\"hi\"}"),
				TEXT("{\"type\":\"conversation.item.input_audio_transcription.failed\"}")},
			{TEXT("heard 12 hi"), TEXT("heard 12 ")}},
		{"errors",
			{TEXT("{\"type\":\"error\",\"error\":{\"message\":\"bad\"}}"), TEXT("{\"type\":\"error\"}"), TEXT("{\"type\":\"error\",\"error\":{\"message\":null}}")},
			{TEXT("error bad"), TEXT("error Unknown error"), TEXT("error Unknown error")}},
		{"what is not an event is ignored", {TEXT("[1]"), TEXT("{\"type\":5}"), TEXT("not json"), TEXT("{\"type\":\"session.updated\"}")}, {}},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(Read(Case.Events), Case.Expected) << Case.What;
	}
}

TEST_F(RealtimeSession, AnAnswerPastTheAnswerCapFailsItsTurnAndKeepsNoMore)
{
	// Deltas of 1 MiB each (every frame within the socket's own cap) until the answer passes the
	// cap the HTTP answers have: one failure, the rest of that response dropped, the next answered.
	const FString Delta = TEXT("{\"type\":\"response.output_text.delta\",\"delta\":\"") + FString::ChrN(1 << 20, TCHAR('x')) + TEXT("\"}");
	const int32 Deltas = static_cast<int32>(UVornicOpenAiChatHttpRequest::MaxAnswerBytes >> 20) + 4;
	Reports.Reset();
	for (int32 Index = 0; Index < Deltas; ++Index)
	{
		Session->OnWsMessage(Delta);
		EXPECT_LE(Session->ResponseText.Len(), UVornicOpenAiChatHttpRequest::MaxAnswerBytes);
	}
	const FString Done = TEXT("{\"type\":\"response.done\",\"response\":{\"status\":\"completed\"}}");
	Session->OnWsMessage(Done);
	FGameThreadQueue::Drain();
	EXPECT_EQ(Reports, TArray<FString>({TEXT("error the response was larger than 8 MiB")}));
	EXPECT_TRUE(Session->ResponseText.IsEmpty());

	// A done text past the cap fails as well; an answer within it is told whole.
	const FString LongDone = TEXT("{\"type\":\"response.output_text.done\",\"text\":\"") +
		FString::ChrN(static_cast<int32>(UVornicOpenAiChatHttpRequest::MaxAnswerBytes) + 1, TCHAR('y')) + TEXT("\"}");
	Reports.Reset();
	Session->OnWsMessage(LongDone);
	Session->OnWsMessage(Done);
	FGameThreadQueue::Drain();
	EXPECT_EQ(Reports, TArray<FString>({TEXT("error the response was larger than 8 MiB")}));
	EXPECT_EQ(Read({TEXT("{\"type\":\"response.output_text.delta\",\"delta\":\"fine\"}"), *Done}),
		TArray<FString>({TEXT("text fine"), TEXT("done 1 Response complete")}));
}

TEST_F(RealtimeSession, VoicesAreDisplayNamesAndNothingIsSentUnconnected)
{
	EXPECT_EQ(Session->ResolveVoice(TEXT("female 1")), TEXT("marin"));
	EXPECT_EQ(Session->ResolveVoice(TEXT("Male 3")), TEXT("ash"));
	EXPECT_EQ(Session->ResolveVoice(TEXT("alloy")), TEXT("echo"));
	EXPECT_EQ(Session->ResolveVoice(TEXT("Robot")), TEXT("echo"));
	// Before the socket opens only the configuration and the voice are kept for the connect.
	Session->ConfigureSession(TEXT("Be brief."), TEXT("Male 1"), true);
	Session->UpdateVoice(TEXT("Female 2"));
	EXPECT_TRUE(Session->bConfigPending);
	EXPECT_EQ(Session->PendingInstructions, TEXT("Be brief."));
	EXPECT_EQ(Session->PendingVoiceName, TEXT("Female 2"));
	Session->AppendAudioInput(TArray<uint8>{1, 2});
	Session->SendTextMessage(TEXT("hi"), true);
	EXPECT_FALSE(Session->IsConnected());
	EXPECT_TRUE(UVornicOpenAiRealtimeSession::RealtimeUrl(TEXT("gpt-realtime-1.5")).EndsWith(TEXT("/v1/realtime?model=gpt-realtime-1.5")));
}

TEST(RealtimeConnectionAudio, RecordingsArePcmAtTwentyFourKilohertz)
{
	// A WAV file: only the samples of its "data" chunk, also past an odd-sized chunk before it, and
	// a data size past the end cut to what is there.
	TArray<uint8> Wav;
	Wav.Append(reinterpret_cast<const uint8*>("RIFF\0\0\0\0WAVE"), 12);
	Append(Wav, "LIST", 3);
	Wav.Append({7, 7, 7, 0});
	Append(Wav, "data", 100);
	Wav.Append(Le16({10, 20}));
	EXPECT_EQ(UVornicAiRealtimeConnection::ExtractPcm(Wav), Le16({10, 20}));
	// No data chunk, or too short: the whole file.
	TArray<uint8> NoData(Wav.GetData(), 24);
	EXPECT_EQ(UVornicAiRealtimeConnection::ExtractPcm(NoData), NoData);
	const TArray<uint8> Short(Wav.GetData(), 16);
	EXPECT_EQ(UVornicAiRealtimeConnection::ExtractPcm(Short), Short);

	// Two thirds of a sample per output sample; the end repeats the last sample.
	EXPECT_EQ(UVornicAiRealtimeConnection::Resample16kTo24k(Le16({0, 300})), Le16({0, 200, 300}));
	EXPECT_EQ(UVornicAiRealtimeConnection::Resample16kTo24k(Le16({-32768, 32767})), Le16({-32768, 10922, 32767}));
	TArray<uint8> Second;
	Second.SetNumZeroed(32000);
	EXPECT_EQ(UVornicAiRealtimeConnection::Resample16kTo24k(Second).Num(), 48000);
	EXPECT_EQ(UVornicAiRealtimeConnection::Resample16kTo24k({1, 2, 3}).Num(), 2);
	EXPECT_EQ(UVornicAiRealtimeConnection::Resample16kTo24k({9}), TArray<uint8>{9});
}
