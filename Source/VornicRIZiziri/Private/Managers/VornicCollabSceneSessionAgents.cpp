// The room's AI agent traffic over its "ev" channel: a speaker's recorded PCM to the host in chunks,
// the host agent's compressed answer audio to everybody, and the answer's end. Speech the host
// cannot hand to an agent, or whose speaker leaves first, answers its awaited transcript with an
// empty text, so that waiting logic goes on.
#include "Managers/VornicCollabSceneSession.h"
#include "AI/VornicAiLimits.h"
#include "Misc/LimitSetting.h"

#include "AI/VornicAiAgent.h"
#include "Engine/World.h"
#include "Collab/VornicCollab.h"
#include "Misc/Base64.h"
#include "System/VornicViewerGameState.h"

namespace
{
	// Clamps before the cast, because converting a double outside the int32 range is undefined:
	// 1e12 gives 2147483647, and 2.9 is cut to 2. NaN and infinity give Default.
	int32 WholeField(const TSharedRef<FJsonObject>& Ev, const TCHAR* Field, int32 Default)
	{
		const double Value = VornicCollab::JsonNumber(Ev, Field, Default);
		return FMath::IsFinite(Value) ? static_cast<int32>(FMath::Clamp(Value, double(MIN_int32), double(MAX_int32))) : Default;
	}

	AVornicViewerGameState* GameStateOf(const UObject* Context)
	{
		const UWorld* World = Context->GetWorld();
		return World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	}
}

void UVornicCollabSceneSession::SendAgentEv(const FString& Kind, const TSharedRef<FJsonObject>& Ev)
{
	if (!bActive || bLeft || !IsSocketOpen() || MyPeerId == -1)
	{
		// Nothing is queued for later.
		return;
	}
	// The message is sent at apply depth zero even when room input is being applied at that
	// moment; the guard puts the old depth back on return.
	TGuardValue<int32> Depth(RemoteApplyDepth, 0);
	SendEv(Kind, Ev);
}

void UVornicCollabSceneSession::SendAgentAudio(const FString& Agent, const TArray<uint8>& Chunk)
{
	if (Chunk.IsEmpty())
	{
		return;
	}
	const TSharedRef<FJsonObject> Ev = MakeShared<FJsonObject>();
	Ev->SetStringField(TEXT("agent"), Agent);
	Ev->SetStringField(TEXT("b"), FBase64::Encode(Chunk));
	SendAgentEv(TEXT("aiaud"), Ev);
}

void UVornicCollabSceneSession::SendAgentAudioEnd(const FString& Agent, bool bOk, const FString& Msg)
{
	const TSharedRef<FJsonObject> Ev = MakeShared<FJsonObject>();
	Ev->SetStringField(TEXT("agent"), Agent);
	Ev->SetBoolField(TEXT("ok"), bOk);
	Ev->SetStringField(TEXT("msg"), Msg);
	SendAgentEv(TEXT("aiend"), Ev);
}

// Cuts a recording into numbered chunks, which ApplyAgentSpeech on the host joins again by sender
// and id. Only chunk 0 carries the key and the turn flag. An empty recording that has a key or is
// a turn still sends one empty chunk, so that the host can answer it.
void UVornicCollabSceneSession::SendAgentSpeech(const FString& Agent, const FString& Key, bool bTurn, const TArray<uint8>& Pcm)
{
	if (Pcm.IsEmpty() && Key.IsEmpty() && !bTurn)
	{
		return;
	}
	// Tested here as well as in SendAgentEv, so that a speech that cannot go out uses up no id and
	// encodes nothing.
	if (!bActive || bLeft || !IsSocketOpen() || MyPeerId == -1)
	{
		return;
	}
	const int32 Id = ++SpeechesSent;
	// Rounds up: one byte more than a full chunk gives two chunks, the second holding a single
	// byte. Max keeps one chunk for an empty recording.
	const int32 Count = FMath::Max(1, (Pcm.Num() + AgentSpeechChunkBytes - 1) / AgentSpeechChunkBytes);
	for (int32 Index = 0; Index < Count; ++Index)
	{
		const int32 Start = Index * AgentSpeechChunkBytes;
		const int32 Size = FMath::Max(0, FMath::Min(Pcm.Num(), Start + AgentSpeechChunkBytes) - Start);
		const TSharedRef<FJsonObject> Ev = MakeShared<FJsonObject>();
		Ev->SetStringField(TEXT("agent"), Agent);
		Ev->SetNumberField(TEXT("id"), Id);
		Ev->SetNumberField(TEXT("i"), Index);
		Ev->SetNumberField(TEXT("n"), Count);
		if (Index == 0)
		{
			Ev->SetStringField(TEXT("key"), Key);
			Ev->SetNumberField(TEXT("turn"), bTurn ? 1 : 0);
		}
		Ev->SetStringField(TEXT("b"), Size > 0 ? FBase64::Encode(Pcm.GetData() + Start, static_cast<uint32>(Size)) : FString());
		SendAgentEv(TEXT("aipcm"), Ev);
	}
}

void UVornicCollabSceneSession::ApplyAgentAudio(const TSharedRef<FJsonObject>& Ev, bool bIsEnd)
{
	AVornicViewerGameState* GameState = GameStateOf(this);
	AVornicAiAgent* Agent = GameState ? GameState->GetAiAgent(VornicCollab::JsonString(Ev, TEXT("agent"), FString())) : nullptr;
	if (!IsValid(Agent))
	{
		return;
	}
	if (bIsEnd)
	{
		// An end message without an "ok" field counts as a success.
		Agent->LocalFinalizeAudio(VornicCollab::JsonBool(Ev, TEXT("ok"), true), VornicCollab::JsonString(Ev, TEXT("msg"), FString()));
		return;
	}
	TArray<uint8> Bytes;
	if (FBase64::Decode(VornicCollab::JsonString(Ev, TEXT("b"), FString()), Bytes))
	{
		Agent->ClientReceiveCompressedAudio(Bytes);
	}
}

// Collects chunks under "peer|id", for example "3|7". Chunk 0 opens the entry, later chunks are
// appended in the order they arrive, and the chunk with the last index closes the entry and hands
// the speech over. A later chunk whose entry was never opened, or was dropped, has no effect.
void UVornicCollabSceneSession::ApplyAgentSpeech(const TSharedRef<FJsonObject>& Ev, int32 From)
{
	if (!bIsRoomHost)
	{
		return;
	}
	const FString SpeechKey = FString::Printf(TEXT("%d|%d"), From, WholeField(Ev, TEXT("id"), 0));
	const int32 Index = WholeField(Ev, TEXT("i"), 0);
	const int32 Count = WholeField(Ev, TEXT("n"), 1);
	const FString Encoded = VornicCollab::JsonString(Ev, TEXT("b"), FString());
	TArray<uint8> Bytes;
	if (!Encoded.IsEmpty() && !FBase64::Decode(Encoded, Bytes))
	{
		// The whole speech is dropped.
		SpeechInFlight.Remove(SpeechKey);
		return;
	}
	static const TLimitSetting<int32> MaxSpeeches(TEXT("/Script/VornicRIZiziri.Collab"), TEXT("MaxSpeechesInFlight"), MaxSpeechesInFlight, 1, 1 << 20);
	if (Index == 0 && !SpeechInFlight.Contains(SpeechKey) && !TableCaps.HasRoom(TEXT("speeches in flight"), SpeechInFlight.Num(), MaxSpeeches.Get()))
	{
		// A speech that cannot be taken still answers its transcript, so no wait hangs.
		const FString Key = VornicCollab::JsonString(Ev, TEXT("key"), FString());
		// Settled keys are stored in lower case, so every test and insertion has to convert the
		// key first.
		if (!Key.IsEmpty() && !SettledSpeechKeys.Contains(Key.ToLower()))
		{
			SettledSpeechKeys.Add(Key.ToLower());
			ResolveResult(Key, [](FJsonObject& Result) { Result.SetStringField(TEXT("text"), FString()); });
		}
		return;
	}
	if (Index == 0)
	{
		FSpeechInFlight Speech;
		Speech.Agent = VornicCollab::JsonString(Ev, TEXT("agent"), FString());
		Speech.Key = VornicCollab::JsonString(Ev, TEXT("key"), FString());
		Speech.bTurn = VornicCollab::JsonNumber(Ev, TEXT("turn"), 1) != 0;
		Speech.Pcm = MoveTemp(Bytes);
		// Add overwrites, so a repeated chunk 0 starts the speech again from its own bytes.
		SpeechInFlight.Add(SpeechKey, MoveTemp(Speech));
	}
	else if (FSpeechInFlight* Speech = SpeechInFlight.Find(SpeechKey))
	{
		if (!Bytes.IsEmpty())
		{
			// A speech is as long as an agent takes it; the rest is not kept.
			const int32 Room = FMath::Max(0, VornicAiLimits::MaxSpeechBytes() - Speech->Pcm.Num());
			Speech->Pcm.Append(Bytes.GetData(), FMath::Min(Bytes.Num(), Room));
		}
	}
	FSpeechInFlight Done;
	// With Count 3, indexes 0 and 1 return here and index 2 goes on, provided that the entry still
	// exists.
	if (Index < Count - 1 || !SpeechInFlight.RemoveAndCopyValue(SpeechKey, Done))
	{
		return;
	}
	AVornicViewerGameState* GameState = GameStateOf(this);
	AVornicAiAgent* Agent = GameState ? GameState->GetAiAgent(Done.Agent) : nullptr;
	// Only a speech that is no turn may fall back to the scene's first agent. A turn whose agent
	// is not found reaches nobody, and its key gets the empty text below.
	if (!IsValid(Agent) && !Done.bTurn && GameState)
	{
		const TArray<AVornicAiAgent*> Agents = GameState->GetAiAgents();
		Agent = Agents.IsEmpty() ? nullptr : Agents[0];
	}
	if (IsValid(Agent))
	{
		Agent->ServerReceiveRoomSpeech(GetUserByPeerId(From), Done.Key, Done.bTurn, Done.Pcm);
	}
	else if (!Done.Key.IsEmpty())
	{
		ResolveResult(Done.Key, [](FJsonObject& Result) { Result.SetStringField(TEXT("text"), FString()); });
	}
	if (!Done.Key.IsEmpty())
	{
		// Marked also when an agent took the speech: if the speaker then leaves,
		// SettleLeaverSpeech does not put an empty text in place of the agent's answer.
		SettledSpeechKeys.Add(Done.Key.ToLower());
	}
}

void UVornicCollabSceneSession::SettleLeaverSpeech(int32 Peer)
{
	// The bar ends the peer number, so peer 1 does not match "12|3", which belongs to peer 12.
	const FString Prefix = FString::Printf(TEXT("%d|"), Peer);
	TArray<FString> Gone;
	for (const TPair<FString, FSpeechInFlight>& Entry : SpeechInFlight)
	{
		if (Entry.Key.StartsWith(Prefix))
		{
			Gone.Add(Entry.Key);
		}
	}
	// Removed in a second pass, because a map must not lose entries while a range loop walks it.
	for (const FString& Key : Gone)
	{
		SpeechInFlight.Remove(Key);
	}
	// The speaker's transcript keys, with or without the input they were asked in ("@peer.input"): a
	// wait for a key made inside an input would otherwise hang until the session ends.
	const FString Awaited = FString::Printf(TEXT("aistt|%d"), Peer);
	TArray<FString> Unanswered;
	for (const FString& Key : Results.AwaitedKeys())
	{
		// The character after the number has to be '#' or '@': for peer 1, "aistt|1#4" matches and
		// "aistt|12#4" does not.
		const bool bSpeakers = Key.StartsWith(Awaited, ESearchCase::IgnoreCase) && Key.Len() > Awaited.Len()
			&& (Key[Awaited.Len()] == TEXT('#') || Key[Awaited.Len()] == TEXT('@'));
		if (bSpeakers && !SettledSpeechKeys.Contains(Key.ToLower()))
		{
			Unanswered.Add(Key);
		}
	}
	for (const FString& Key : Unanswered)
	{
		ResolveResult(Key, [](FJsonObject& Result) { Result.SetStringField(TEXT("text"), FString()); });
	}
}

// Both tables are cleared together: a settled key left over would keep SettleLeaverSpeech from
// answering the same key later.
void UVornicCollabSceneSession::ClearAgentSpeech()
{
	SpeechInFlight.Reset();
	SettledSpeechKeys.Reset();
}
