/*
 * Runs AI turns over one long-lived realtime session, which carries typed text or recorded speech
 * out and brings transcript, reply text and audio back. EnsureReady creates the session and
 * schedules a connect for the next tick; OnRtConnected then starts the waiting turn or fails the
 * pending ones. BeginNextTurn sends the active turn, and the OnRt handlers pass the session's
 * events to this object's delegates until the turn completes or fails. bConnectScheduled spans the
 * time from scheduling to the connect result, so EnsureReady does not schedule twice. AccumAudio
 * holds reply audio not yet broadcast and is emptied whenever a turn begins, fails, times out or
 * is aborted.
 */
#include "AI/VornicAiRealtimeConnection.h"

#include "AI/VornicAiAgent.h"
#include "AI/VornicApiKeyManager.h"
#include "AI/VornicOpenAiRealtimeSession.h"
#include "AI/VornicOpenAiSttHttpRequest.h"
#include "Engine/World.h"
#include "IWebSocket.h"
#include "Managers/VornicCollabSceneSession.h"
#include "System/VornicViewerGameState.h"
#include "TimerManager.h"
#include "UObject/UObjectGlobals.h"

#include <cmath>
#include <cstring>

namespace
{
	// Reads a little-endian value, as RIFF stores its sizes. The caller must make sure that four
	// bytes exist from At on.
	uint32 ReadU32(const TArray<uint8>& Bytes, int64 At)
	{
		return uint32(Bytes[At]) | (uint32(Bytes[At + 1]) << 8) | (uint32(Bytes[At + 2]) << 16) | (uint32(Bytes[At + 3]) << 24);
	}

	bool IdIs(const TArray<uint8>& Bytes, int64 At, const char* Id)
	{
		return std::memcmp(Bytes.GetData() + At, Id, 4) == 0;
	}
}

// Walks the RIFF chunks to the samples of the data chunk. A recording without a RIFF/WAVE header
// is returned unchanged, as is one under 20 bytes, which has no room for the 12-byte file header
// and one 8-byte chunk header. The format fields are not read, so the caller must already know the
// sample rate and width.
TArray<uint8> UVornicAiRealtimeConnection::ExtractPcm(const TArray<uint8>& Recording)
{
	const int64 L = Recording.Num();
	if (L < 12 || !IdIs(Recording, 0, "RIFF") || !IdIs(Recording, 8, "WAVE") || L < 20)
	{
		return Recording;
	}
	int64 At = 12;
	while (L - At >= 8)
	{
		const int64 Size = ReadU32(Recording, At + 4);
		if (IdIs(Recording, At, "data"))
		{
			// The declared size is capped at the bytes really present, so a cut-off recording
			// still yields what it holds.
			const int64 Count = FMath::Min<int64>(Size, L - At - 8);
			return Count < 1 ? TArray<uint8>() : TArray<uint8>(Recording.GetData() + At + 8, static_cast<int32>(Count));
		}
		// Chunks are padded to an even length, and the pad byte is not part of Size. From 12, a
		// 16-byte chunk leads to 12 + 8 + 16 = 36; a 15-byte one leads there too.
		At += 8 + Size + (Size & 1);
	}
	// No data chunk: the whole file is sent.
	return Recording;
}

// Linear interpolation on little-endian 16-bit mono samples, three out for every two in. Samples 0
// and 300 become 0, 200 and 300: output 1 lies two thirds of the way between them, and output 2
// falls past the last sample, so it repeats that one. An odd trailing byte is dropped.
TArray<uint8> UVornicAiRealtimeConnection::Resample16kTo24k(const TArray<uint8>& Pcm)
{
	if (Pcm.Num() < 2)
	{
		return Pcm;
	}
	const int64 N = Pcm.Num() / 2;
	const int64 M = N * 24000 / 16000;
	auto Sample = [&Pcm](int64 Index) { return static_cast<int16>(uint16(Pcm[Index * 2]) | (uint16(Pcm[Index * 2 + 1]) << 8)); };
	TArray<uint8> Out;
	Out.SetNumUninitialized(static_cast<int32>(M * 2));
	for (int64 I = 0; I < M; ++I)
	{
		const double P = static_cast<double>(I) * 0.6666666666666666;
		const int64 K = static_cast<int64>(std::floor(P));
		const double A = Sample(FMath::Min(K, N - 1));
		const double B = Sample(FMath::Min(K + 1, N - 1));
		// Adding 0.5 before the floor rounds to the nearest integer, for negative values too.
		const double Value = std::floor(A + (B - A) * (P - static_cast<double>(K)) + 0.5);
		const int16 Rounded = static_cast<int16>(FMath::Clamp(Value, -32768.0, 32767.0));
		Out[I * 2] = static_cast<uint8>(static_cast<uint16>(Rounded) & 0xff);
		Out[I * 2 + 1] = static_cast<uint8>(static_cast<uint16>(Rounded) >> 8);
	}
	return Out;
}

// True only when a turn can be sent right now. A false answer may mean that a connect is under
// way, in which case OnRtConnected starts the turn later. Network clients and players who are not
// the room host get false before a session is created.
bool UVornicAiRealtimeConnection::EnsureReady()
{
	AVornicAiAgent* Agent = Owner.Get();
	UWorld* World = Agent ? Agent->GetWorld() : nullptr;
	if (!World || World->GetNetMode() == NM_Client || !UVornicCollabSceneSession::IsRoomHostOrSolo(Agent))
	{
		return false;
	}
	if (!RealtimeSession)
	{
		RealtimeSession = NewObject<UVornicOpenAiRealtimeSession>(this, TEXT("RealtimeSession"));
		RealtimeSession->OnConnected.AddUObject(this, &UVornicAiRealtimeConnection::OnRtConnected);
		RealtimeSession->OnUserTranscript.AddUObject(this, &UVornicAiRealtimeConnection::OnRtStt);
		RealtimeSession->OnResponseText.AddUObject(this, &UVornicAiRealtimeConnection::OnRtText);
		RealtimeSession->OnAudioChunk.AddUObject(this, &UVornicAiRealtimeConnection::OnRtAudioChunk);
		RealtimeSession->OnAudioFinished.AddUObject(this, &UVornicAiRealtimeConnection::OnRtAudioFinished);
		RealtimeSession->OnError.AddUObject(this, &UVornicAiRealtimeConnection::OnRtError);
		RealtimeSession->Label = Agent->AiName;
	}
	if (RealtimeSession->IsConnected())
	{
		return true;
	}
	if (!bConnectScheduled)
	{
		ConnectNextTick();
	}
	return false;
}

void UVornicAiRealtimeConnection::ConnectNextTick()
{
	AVornicAiAgent* Agent = Owner.Get();
	UWorld* World = Agent ? Agent->GetWorld() : nullptr;
	if (!World)
	{
		return;
	}
	bConnectScheduled = true;
	const TWeakObjectPtr<UVornicAiRealtimeConnection> Weak(this);
	// The weak pointer covers this object being destroyed before the tick comes.
	World->GetTimerManager().SetTimerForNextTick([Weak] {
		UVornicAiRealtimeConnection* Self = Weak.Get();
		if (!Self)
		{
			return;
		}
		if (!Self->RealtimeSession || Self->RealtimeSession->IsConnected())
		{
			Self->bConnectScheduled = false;
			return;
		}
		// On success the flag stays set until OnRtConnected clears it. Without a key it drops back
		// to false, so a later EnsureReady tries again.
		Self->bConnectScheduled = Self->ConnectSession();
	});
}

bool UVornicAiRealtimeConnection::ConnectSession()
{
	AVornicAiAgent* Agent = Owner.Get();
	if (!Agent || !RealtimeSession)
	{
		return false;
	}
	const UWorld* World = Agent->GetWorld();
	const AVornicViewerGameState* GameState = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	const FString Key = GameState && IsValid(GameState->ApiKeyManagerActor) ? GameState->ApiKeyManagerActor->GetOpenAIKey() : FString();
	if (Key.IsEmpty())
	{
		// The turns wait for a key.
		return false;
	}
	RealtimeSession->Connect(Key, RealtimeModel);
	RealtimeSession->ConfigureSession(Instructions, VoiceName, bEnableTTS);
	return true;
}

void UVornicAiRealtimeConnection::SetRealtimeModel(const FString& Model)
{
	RealtimeModel = Model;
}

// The stored text is what ConnectSession configures a new session with; a session already
// connected is updated as well.
void UVornicAiRealtimeConnection::SetInstructions(const FString& InInstructions)
{
	Instructions = InInstructions;
	if (RealtimeSession && RealtimeSession->IsConnected())
	{
		RealtimeSession->UpdateInstructions(InInstructions);
	}
}

void UVornicAiRealtimeConnection::SetVoiceName(const FString& InVoiceName)
{
	VoiceName = InVoiceName;
	if (RealtimeSession)
	{
		RealtimeSession->UpdateVoice(InVoiceName);
	}
}

void UVornicAiRealtimeConnection::SetEnableTTS(bool bEnable)
{
	bEnableTTS = bEnable;
	if (RealtimeSession && RealtimeSession->IsConnected())
	{
		RealtimeSession->UpdateModalities(bEnable);
	}
}

void UVornicAiRealtimeConnection::SetApiKey(const FString& /*ApiKey*/, const FString& /*URL*/)
{
	// The key is read from the scene when the session connects.
	EnsureReady();
}

void UVornicAiRealtimeConnection::BeginNextTurn()
{
	if (!RealtimeSession || !RealtimeSession->IsConnected())
	{
		FailActiveTurn(TEXT("the AI connection is closed"));
		return;
	}
	// Set before anything is sent, so the transcript can be matched to this turn when OnRtStt
	// receives it with a speech id.
	RealtimeSession->ActiveSpeechId = ActiveTurn.SpeechId;
	AccumAudio.Empty();
	if (!ActiveTurn.bHasAudio)
	{
		if (AVornicAiAgent* Agent = Owner.Get())
		{
			Agent->AppendUserMessage(ActiveTurn.Text);
		}
		RealtimeSession->SendTextMessage(ActiveTurn.Text, ActiveTurn.bSpeakReply);
		return;
	}
	// The history gets the user's words later, from the transcript.
	const TArray<uint8> Pcm24 = Resample16kTo24k(ExtractPcm(ActiveTurn.Audio));
	// The order matters: leftover input is cleared first, then the recording is appended and
	// committed as one user message, and only then is a reply requested.
	RealtimeSession->ClearAudioInput();
	RealtimeSession->AppendAudioInput(Pcm24);
	RealtimeSession->CommitAudioInput();
	// RequestResponse takes the opposite sense of SendTextMessage's flag, hence the negation.
	RealtimeSession->RequestResponse(!ActiveTurn.bSpeakReply);
}

void UVornicAiRealtimeConnection::OnTurnTimedOut()
{
	AccumAudio.Empty();
	if (RealtimeSession)
	{
		// The next turn connects a new socket.
		RealtimeSession->CloseSocket();
	}
}

// Does nothing before EnsureReady has created a session. Otherwise it drops all turns and
// reconnects, which makes ConnectSession read the key, model, voice and instructions afresh.
void UVornicAiRealtimeConnection::ResetSession()
{
	if (!RealtimeSession)
	{
		return;
	}
	AbortAll();
	RealtimeSession->CloseSocket();
	ConnectNextTick();
}

void UVornicAiRealtimeConnection::Shutdown()
{
	if (RealtimeSession)
	{
		RealtimeSession->CloseSocket();
	}
	bConnectScheduled = false;
	AbortAll();
}

void UVornicAiRealtimeConnection::AbortAll()
{
	Super::AbortAll();
	AccumAudio.Empty();
}

void UVornicAiRealtimeConnection::DropSilentlyForTest()
{
	if (RealtimeSession)
	{
		RealtimeSession->DropSilentlyForTest();
	}
}

void UVornicAiRealtimeConnection::FlushAccumAudio()
{
	const TArray<uint8> Piece = VornicAi::TakeWholeSamples(AccumAudio);
	if (!Piece.IsEmpty())
	{
		OnAudioChunk.Broadcast(Piece);
	}
}

void UVornicAiRealtimeConnection::OnRtConnected(bool bConnected)
{
	bConnectScheduled = false;
	if (bConnected)
	{
		TryStartNext();
	}
	else
	{
		FailPendingTurns(TEXT("could not connect to the AI service"));
	}
}

void UVornicAiRealtimeConnection::OnRtStt(FString Transcript, int64 SpeechId)
{
	// Reported as a finished transcription of that id would be.
	AVornicAiAgent* Agent = Owner.Get();
	if (Agent && Agent->SpeechToTextManager)
	{
		Agent->SpeechToTextManager->OnTranscribedForRequest.Broadcast(Transcript, SpeechId);
	}
}

void UVornicAiRealtimeConnection::OnRtText(const FString& Text)
{
	if (bTurnActive)
	{
		OnAssistantText.Broadcast(Text, ActiveTurn);
	}
}

void UVornicAiRealtimeConnection::OnRtAudioChunk(const TArray<uint8>& Bytes)
{
	if (!bTurnActive)
	{
		return;
	}
	// Small pieces are gathered until AccumChunkBytes is reached, so listeners get fewer, larger
	// chunks. What remains is sent by OnRtAudioFinished.
	AccumAudio.Append(Bytes);
	if (AccumAudio.Num() >= AccumChunkBytes)
	{
		FlushAccumAudio();
	}
}

void UVornicAiRealtimeConnection::OnRtAudioFinished(bool bOk, const FString& Message)
{
	// The remainder goes out before the finish is announced, so listeners have the tail of the
	// speech before they hear that it ended.
	FlushAccumAudio();
	OnAudioFinished.Broadcast(bOk, Message);
	CompleteActiveTurn();
}

// An error during a turn fails that turn and discards its unsent audio. Outside a turn there is
// nothing to fail, so it is reported as a connection error.
void UVornicAiRealtimeConnection::OnRtError(const FString& Error)
{
	if (bTurnActive)
	{
		AccumAudio.Empty();
		FailActiveTurn(Error);
		return;
	}
	OnConnectionError.Broadcast(Error);
}
