/*
 * Runs a turn as separate HTTP requests: a recording is transcribed first, then the chat history
 * is sent for a reply, and the reply is spoken if wanted. Each step starts from the completion
 * handler of the one before, and typed turns enter at the chat step. The chat and speech managers
 * are created here, while the transcriber belongs to the agent. Handlers check bTurnActive first,
 * because an answer can arrive after its turn has ended.
 */
#include "AI/VornicAiRestConnection.h"
#include "UObject/UObjectGlobals.h"

#include "AI/VornicAiAgent.h"
#include "AI/VornicOpenAiChatHttpRequest.h"
#include "AI/VornicOpenAiSttHttpRequest.h"
#include "AI/VornicOpenAiTtsHttpRequest.h"

void UVornicAiRestConnection::Initialize(AVornicAiAgent* Agent)
{
	Super::Initialize(Agent);
	ChatManager = NewObject<UVornicOpenAiChatHttpRequest>(this, TEXT("ChatManager"));
	ChatManager->OnChatCompleted.AddUObject(this, &UVornicAiRestConnection::OnChatResponse);
	TextToSpeechManager = NewObject<UVornicOpenAiTtsHttpRequest>(this, TEXT("TextToSpeechManager"));
	TextToSpeechManager->OnAudioChunk.AddUObject(this, &UVornicAiRestConnection::OnTtsChunk);
	TextToSpeechManager->OnSpeechFinished.AddUObject(this, &UVornicAiRestConnection::OnTtsFinished);
	if (Agent && Agent->SpeechToTextManager)
	{
		Agent->SpeechToTextManager->OnTranscribed.AddUObject(this, &UVornicAiRestConnection::OnSttTranscription);
		Agent->SpeechToTextManager->OnTranscriptionFailed.AddUObject(this, &UVornicAiRestConnection::OnSttFailed);
	}
}

void UVornicAiRestConnection::AbortAll()
{
	// Requests in flight are not cancelled: their answers find no active turn.
	Super::AbortAll();
	// Cleared so that a late OnTtsFinished cannot complete a turn on behalf of aborted speech.
	bAwaitingSpeech = false;
}

// The transcriber is the agent's object, so its bindings to this connection are removed
// explicitly.
void UVornicAiRestConnection::Shutdown()
{
	AVornicAiAgent* Agent = Owner.Get();
	if (Agent && Agent->SpeechToTextManager)
	{
		Agent->SpeechToTextManager->OnTranscribed.RemoveAll(this);
		Agent->SpeechToTextManager->OnTranscriptionFailed.RemoveAll(this);
	}
	AbortAll();
}

void UVornicAiRestConnection::SetVoiceName(const FString& VoiceName)
{
	if (TextToSpeechManager)
	{
		TextToSpeechManager->SetVoiceName(VoiceName);
	}
}

void UVornicAiRestConnection::SetChatModel(const FString& Model)
{
	if (ChatManager)
	{
		ChatManager->SetModel(Model);
	}
}

void UVornicAiRestConnection::SetChatURL(const FString& URL)
{
	if (ChatManager)
	{
		ChatManager->SetURL(URL);
	}
}

void UVornicAiRestConnection::SetContextSize(int32 Size)
{
	if (ChatManager)
	{
		ChatManager->ContextSize = Size;
	}
}

// A turn that cannot proceed, for lack of an agent or a chat manager, is completed at once rather
// than left active.
void UVornicAiRestConnection::BeginNextTurn()
{
	AVornicAiAgent* Agent = Owner.Get();
	if (!Agent)
	{
		CompleteActiveTurn();
		return;
	}
	if (ActiveTurn.bHasAudio)
	{
		if (Agent->SpeechToTextManager)
		{
			Agent->SpeechToTextManager->TranscribeAudioFromData(ActiveTurn.Audio, ActiveTurn.SpeechId);
		}
		// Without one nothing answers: the watchdog ends the turn.
		return;
	}
	if (!ChatManager)
	{
		CompleteActiveTurn();
		return;
	}
	// The user's message must be in the history before the request, since the history is all that
	// is sent.
	Agent->AppendUserMessage(ActiveTurn.Text);
	ChatManager->SendChatRequest(Agent->ChatHistory);
}

// Second step of a voice turn. The transcript takes the place of typed text, and the path from
// here on is the same as for a typed turn.
void UVornicAiRestConnection::OnSttTranscription(const FString& Text)
{
	AVornicAiAgent* Agent = Owner.Get();
	if (!bTurnActive || !Agent)
	{
		return;
	}
	if (!ChatManager)
	{
		CompleteActiveTurn();
		return;
	}
	Agent->AppendUserMessage(Text);
	ChatManager->SendChatRequest(Agent->ChatHistory);
}

// The id is the SpeechId that BeginNextTurn passed to the transcriber, so a failure belonging to
// another recording leaves the current turn alone.
void UVornicAiRestConnection::OnSttFailed(int64 RequestId, const FString& Reason)
{
	// The voice turn waiting for this transcription fails at once.
	if (bTurnActive && ActiveTurn.bHasAudio && ActiveTurn.SpeechId == RequestId)
	{
		FailActiveTurn(Reason);
	}
}

void UVornicAiRestConnection::OnChatResponse(const FString& Reply, bool bSuccess)
{
	AVornicAiAgent* Agent = Owner.Get();
	if (!bTurnActive || !Agent)
	{
		return;
	}
	if (!bSuccess)
	{
		FailActiveTurn(TEXT("the chat request failed"));
		return;
	}
	OnAssistantText.Broadcast(Reply, ActiveTurn);
	if (!bTurnActive)
	{
		// A listener ended the turn (the agent was reset).
		return;
	}
	// Speech needs both the agent's setting and the turn's own wish. Otherwise the turn ends here,
	// still with an OnAudioFinished, so listeners get an end signal for silent replies too.
	if (Agent->bEnableTTS && ActiveTurn.bSpeakReply && TextToSpeechManager)
	{
		bAwaitingSpeech = true;
		TextToSpeechManager->SendTtsRequest(Reply);
		return;
	}
	OnAudioFinished.Broadcast(true, FString());
	CompleteActiveTurn();
}

void UVornicAiRestConnection::OnTtsChunk(const TArray<uint8>& Bytes)
{
	if (bTurnActive)
	{
		OnAudioChunk.Broadcast(Bytes);
	}
}

void UVornicAiRestConnection::OnTtsFinished(bool bOk, const FString& Message)
{
	if (!bTurnActive)
	{
		return;
	}
	OnAudioFinished.Broadcast(bOk, Message);
	// Tested after the broadcast because a listener may have called AbortAll, which clears the
	// flag; the turn is then not completed a second time.
	if (bAwaitingSpeech)
	{
		// A failed speech still completes the turn: its text was delivered.
		bAwaitingSpeech = false;
		CompleteActiveTurn();
	}
}
