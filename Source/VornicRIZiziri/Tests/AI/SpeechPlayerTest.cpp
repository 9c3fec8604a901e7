// The agent's spoken answers: the speech player plays a streamed answer while it still grows and
// tells when playback starts and ends; the voice-chunk codec frames 20 ms Opus packets that survive
// being cut anywhere; the side that runs the turn sends the framed answer in slices, one a frame,
// and another machine plays what it decodes.
#include "../Play/PlayTestWorld.h"
#include "AiTestSupport.h"
#include "AI/VornicAiAgent.h"
#include "AI/VornicOpusAudioCodec.h"
#include "AI/VornicStreamingTTSComponent.h"
#include "Components/AudioComponent.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace VornicPlayTests;

namespace
{
	constexpr int32 Rate = 24000;

	// Seconds of a 440 Hz tone as 16-bit little-endian mono PCM at the speech rate.
	TArray<uint8> Tone(float Seconds, int32 FirstFrame = 0)
	{
		TArray<uint8> Bytes;
		const int32 Frames = int32(std::lround(Rate * double(Seconds)));
		for (int32 I = FirstFrame; I < FirstFrame + Frames; ++I)
		{
			const int16 Sample = int16(std::lround(10000.0 * std::sin(2.0 * UE_DOUBLE_PI * 440.0 * I / Rate)));
			Bytes.Add(uint8(uint16(Sample) & 0xff));
			Bytes.Add(uint8(uint16(Sample) >> 8));
		}
		return Bytes;
	}

	double Rms(const TArray<uint8>& Pcm)
	{
		double Sum = 0.0;
		const int32 N = Pcm.Num() / 2;
		for (int32 I = 0; I < N; ++I)
		{
			const double V = double(int16(uint16(Pcm[2 * I]) | (uint16(Pcm[2 * I + 1]) << 8)));
			Sum += V * V;
		}
		return N > 0 ? std::sqrt(Sum / N) : 0.0;
	}

	// The packets of a framed stream: their lengths.
	TArray<int32> PacketLengths(const TArray<uint8>& Framed)
	{
		TArray<int32> Lengths;
		int32 At = 0;
		while (At + 2 <= Framed.Num())
		{
			const int32 Length = int32(Framed[At]) | (int32(Framed[At + 1]) << 8);
			Lengths.Add(Length);
			At += 2 + Length;
		}
		EXPECT_EQ(At, Framed.Num()) << "whole packets only";
		return Lengths;
	}

	class SpeechPlayer : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			Agent = World.GetWorld()->SpawnActor<AVornicAiAgent>();
			ASSERT_TRUE(Agent.IsValid());
			Player = Agent->StreamingTTSComponent;
			ASSERT_TRUE(Player.IsValid());
			Player->OnPlaybackStarted.AddLambda([this] { Log.Add(TEXT("started")); });
			Player->OnPlaybackFinished.AddLambda([this] { Log.Add(TEXT("finished")); });
			Player->OnStreamingReady.AddLambda([this](bool bOk) { Log.Add(bOk ? TEXT("ready") : TEXT("not ready")); });
		}

		float PlaybackTime() const { return Player->AudioComponent ? Player->AudioComponent->GetPlaybackTime() : -1.f; }
		bool IsPlaying() const { return Player->AudioComponent && Player->AudioComponent->IsPlaying(); }

		FPlayWorld World;
		TWeakObjectPtr<AVornicAiAgent> Agent;
		TWeakObjectPtr<UVornicStreamingTTSComponent> Player;
		TArray<FString> Log;
	};
}

TEST_F(SpeechPlayer, AStreamedAnswerPlaysWhileItStillGrowsAndEndsWhenPlayedOut)
{
	Player->InitializeStreaming();
	// Chunks that come before the buffer is ready wait for it.
	Player->ProcessAudioChunk(Tone(0.5f));
	EXPECT_FALSE(Player->bPreAllocated);
	World.Tick();
	EXPECT_EQ(Log, (TArray<FString>{TEXT("ready")}));

	// Half a second of 16-bit speech is 24000 bytes: playback starts at 73728 bytes, in the fourth.
	for (int32 Chunk = 1; Chunk < 3; ++Chunk)
	{
		Player->ProcessAudioChunk(Tone(0.5f, Chunk * Rate / 2));
	}
	EXPECT_FALSE(Player->HasPlaybackStarted());
	Player->ProcessAudioChunk(Tone(0.5f, 3 * Rate / 2));
	EXPECT_TRUE(Player->HasPlaybackStarted());
	EXPECT_TRUE(Player->IsStreaming());
	EXPECT_EQ(Log, (TArray<FString>{TEXT("ready"), TEXT("started")}));

	// Playing on while more arrives: past the two seconds there were at the start.
	for (int32 Chunk = 4; Chunk < 8; ++Chunk)
	{
		World.TickFor(0.5f);
		Player->ProcessAudioChunk(Tone(0.5f, Chunk * Rate / 2));
	}
	EXPECT_TRUE(IsPlaying());
	EXPECT_GT(PlaybackTime(), 1.9f);
	EXPECT_EQ(Log.Num(), 2);

	// The player catching up with the chunks is no end while the stream is open.
	World.TickFor(2.5f);
	EXPECT_TRUE(IsPlaying());
	EXPECT_NEAR(PlaybackTime(), 4.0f, 0.02f);
	EXPECT_EQ(Log.Num(), 2);

	// Finalised: the last chunk plays out, then the answer has ended once.
	Player->ProcessAudioChunk(Tone(0.5f, 8 * Rate / 2));
	Player->FinalizeStreaming();
	EXPECT_FALSE(Player->IsStreaming());
	World.TickFor(0.4f);
	EXPECT_EQ(Log.Num(), 2);
	World.TickFor(0.2f);
	EXPECT_EQ(Log, (TArray<FString>{TEXT("ready"), TEXT("started"), TEXT("finished")}));
	EXPECT_FALSE(IsPlaying());
	EXPECT_FALSE(Player->HasPlaybackStarted());
	EXPECT_EQ(Player->StreamingSoundWave, nullptr);
}

TEST_F(SpeechPlayer, ShortEmptyAndEarlyFinalisedAnswers)
{
	// Finalised before the buffer is ready: every queued chunk plays once it is, though short.
	Player->InitializeStreaming();
	Player->ProcessAudioChunk(Tone(0.1f));
	Player->ProcessAudioChunk(Tone(0.1f));
	Player->FinalizeStreaming();
	EXPECT_TRUE(Player->bFinalizePending);
	World.Tick();
	EXPECT_EQ(Log, (TArray<FString>{TEXT("started"), TEXT("ready")}));
	EXPECT_EQ(Player->AppendedBytes, 9600);
	World.TickFor(0.3f);
	EXPECT_EQ(Log.Last(), TEXT("finished"));

	// An answer without audio: no playback and no end.
	Log.Reset();
	Player->InitializeStreaming();
	World.Tick();
	Player->FinalizeStreaming();
	World.TickFor(0.5f);
	EXPECT_EQ(Log, (TArray<FString>{TEXT("ready")}));

	// A new stream stops the one that plays; stopping ends at once; chunks after it are ignored.
	Log.Reset();
	Player->InitializeStreaming();
	World.Tick();
	Player->ProcessAudioChunk(Tone(2.f));
	EXPECT_TRUE(IsPlaying());
	Player->InitializeStreaming();
	EXPECT_FALSE(IsPlaying());
	World.Tick();
	Player->ProcessAudioChunk(Tone(2.f));
	Player->StopStreaming();
	EXPECT_FALSE(IsPlaying());
	EXPECT_FALSE(Player->IsStreaming());
	Player->ProcessAudioChunk(Tone(2.f));
	EXPECT_EQ(Player->AppendedBytes, 0);
}

TEST(VoiceCodec, FramesSurviveBeingCutAnywhere)
{
	FVornicOpusAudioCodec Sender;
	TArray<uint8> Framed;
	// 1000 bytes: one 960-byte frame goes, 40 wait; the flush pads them to a second frame.
	Sender.EncodePcm(Tone(1000.f / 2 / Rate), Framed);
	EXPECT_EQ(PacketLengths(Framed).Num(), 1);
	EXPECT_EQ(Sender.NumPendingPcmBytes(), 40);
	Sender.FlushEncoder(Framed);
	EXPECT_EQ(PacketLengths(Framed).Num(), 2);
	EXPECT_EQ(Sender.NumPendingPcmBytes(), 0);
	Sender.FlushEncoder(Framed);
	EXPECT_EQ(PacketLengths(Framed).Num(), 2) << "nothing left to flush";

	// A second of tone in one go, decoded from pieces cut inside a length field and a packet.
	Sender.ResetEncoder();
	const TArray<uint8> Pcm = Tone(1.f);
	TArray<uint8> Second;
	Sender.EncodePcm(Pcm, Second);
	const TArray<int32> Lengths = PacketLengths(Second);
	ASSERT_EQ(Lengths.Num(), 50);
	for (int32 Length : Lengths)
	{
		EXPECT_GT(Length, 0);
		EXPECT_LE(Length, FVornicOpusAudioCodec::MaxPacketBytes);
	}
	EXPECT_LT(Second.Num(), Pcm.Num() / 8) << "24 kbit/s, not 384";

	FVornicOpusAudioCodec Receiver;
	TArray<uint8> Decoded;
	// Cut inside a length field, inside a packet, and one byte short of a whole packet.
	const int32 Cuts[] = {1, 2 + Lengths[0] / 2, 2 + Lengths[0] + 1, 2 + Lengths[0] + 2 + Lengths[1] - 1, Second.Num()};
	int32 From = 0;
	for (int32 Cut : Cuts)
	{
		const int32 Before = Decoded.Num();
		Receiver.DecodeFramed(TArray<uint8>(Second.GetData() + From, Cut - From), Decoded);
		EXPECT_EQ((Decoded.Num() - Before) % FVornicOpusAudioCodec::FrameBytes, 0);
		From = Cut;
	}
	EXPECT_EQ(Decoded.Num(), Pcm.Num());
	EXPECT_EQ(Receiver.NumPendingFramedBytes(), 0);
	EXPECT_NEAR(Rms(Decoded), Rms(Pcm), Rms(Pcm) * 0.25) << "the tone comes back";

	// A packet that does not decode is skipped; the next one still does.
	TArray<uint8> Broken{3, 0, 0xff, 0xff, 0xff};
	Broken.Append(TArray<uint8>(Second.GetData(), 2 + Lengths[0]));
	TArray<uint8> After;
	Receiver.ResetDecoder();
	Receiver.DecodeFramed(Broken, After);
	EXPECT_EQ(After.Num(), FVornicOpusAudioCodec::FrameBytes);
}

TEST(AgentAnswerAudio, TheTurnSideSendsSlicesAndAnotherMachinePlaysWhatItDecodes)
{
	// A listen server's agent runs the turn and plays it itself, framing it for the others.
	FPlayOptions Options;
	Options.NetMode = NM_ListenServer;
	FPlayWorld World(Options);
	TWeakObjectPtr<AVornicAiAgent> Host = World.GetWorld()->SpawnActor<AVornicAiAgent>();
	TWeakObjectPtr<AVornicAiAgent> Other = World.GetWorld()->SpawnActor<AVornicAiAgent>();
	Host->SetAiName(TEXT("guide"));
	Host->SetEnableTTS(true);
	TArray<FString> Talk;
	Host->OnAgentTalkStart.AddLambda([&Talk](const FString& Name) { Talk.Add(TEXT("start ") + Name); });
	Host->OnAgentTalkEnd.AddLambda([&Talk](const FString& Name) { Talk.Add(TEXT("end ") + Name); });

	for (int32 Chunk = 0; Chunk < 6; ++Chunk)
	{
		Host->HandleAudioChunk(Tone(0.5f, Chunk * Rate / 2));
		World.Tick();
	}
	EXPECT_TRUE(Host->bTalking);
	EXPECT_TRUE(Host->StreamingTTSComponent->HasPlaybackStarted());
	EXPECT_EQ(Talk, (TArray<FString>{TEXT("start guide")}));
	Host->HandleAudioFinished(true, TEXT(""));
	EXPECT_FALSE(Host->bTalking);
	EXPECT_TRUE(Host->bOutgoingFinished);

	// What the others get: the framed answer in the slices the tick sends, decoded and played.
	const TArray<uint8> Framed = Host->OutgoingAudio;
	EXPECT_EQ(PacketLengths(Framed).Num(), 150);
	for (int32 At = 0; At < Framed.Num(); At += AVornicAiAgent::MaxAudioSliceBytes)
	{
		Other->ClientReceiveCompressedAudio(TArray<uint8>(Framed.GetData() + At, FMath::Min(AVornicAiAgent::MaxAudioSliceBytes, Framed.Num() - At)));
	}
	World.Tick();
	EXPECT_TRUE(Other->StreamingTTSComponent->IsStreaming());
	EXPECT_EQ(Other->StreamingTTSComponent->AppendedBytes, 3 * Rate * 2);
	Other->LocalFinalizeAudio(true, TEXT(""));
	EXPECT_TRUE(Other->bNewPlaybackStream);
	EXPECT_FALSE(Other->StreamingTTSComponent->IsStreaming());

	// The host's talking ends when its own playback has played out.
	World.TickFor(3.5f);
	EXPECT_EQ(Talk, (TArray<FString>{TEXT("start guide"), TEXT("end guide")}));
}

TEST(AgentAnswerAudio, AnAnswerLeavesInSlicesOfAtMost16KiBWithItsEndInTheLastFrame)
{
	FPlayWorld World;
	TWeakObjectPtr<AVornicAiAgent> Agent = World.GetWorld()->SpawnActor<AVornicAiAgent>();
	World.GameState->AddAiAgent(TEXT("Guide"), Agent.Get());

	// Not the side that runs turns (a room member): nothing leaves.
	VornicAiTests::FRoomRole Member(World.GameState, false);
	Agent->OutgoingAudio.SetNumZeroed(40000);
	Agent->bOutgoingFinished = true;
	Agent->Tick(0.1f);
	EXPECT_EQ(Agent->OutgoingSent, 0);

	Member.End();
	TArray<int32> Sent;
	for (int32 Frame = 0; Frame < 3; ++Frame)
	{
		const int32 Before = Agent->OutgoingSent;
		Agent->Tick(0.1f);
		Sent.Add(Agent->OutgoingSent == 0 ? 40000 - Before : Agent->OutgoingSent - Before);
		EXPECT_EQ(Agent->bOutgoingFinished, Frame < 2) << Frame;
	}
	EXPECT_EQ(Sent, (TArray<int32>{16384, 16384, 7232}));
	EXPECT_TRUE(Agent->OutgoingAudio.IsEmpty());

	// A connection error drops an answer in progress without an end notice.
	Agent->bTalking = true;
	Agent->OutgoingAudio.SetNumZeroed(100);
	Agent->bOutgoingFinished = true;
	TArray<FString> Ended;
	Agent->OnAgentTalkEnd.AddLambda([&Ended](const FString& Name) { Ended.Add(Name); });
	Agent->HandleConnError(TEXT("socket closed"));
	EXPECT_TRUE(Agent->OutgoingAudio.IsEmpty());
	EXPECT_FALSE(Agent->bOutgoingFinished);
	EXPECT_FALSE(Agent->bTalking);
	EXPECT_EQ(Ended.Num(), 1);
}
