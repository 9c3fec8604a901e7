// The game state's AI agents and their provider key, the WebSockets scene scripts open, and the
// Lua validity test and file runner.
#include "System/VornicViewerGameState.h"
#include "AI/VornicAiModels.h"

#include "AI/VornicAiAgent.h"
#include "EventsSystems/VornicEventManager.h"
#include "GenericPlatform/GenericPlatformHttp.h"
#include "Managers/VornicUIManager.h"
#include "Misc/FileHelper.h"
#include "Rest/VornicWebSocket.h"
#include "System/VornicRIZiziriGlobals.h"
#include "System/VornicSceneAllowance.h"
#include "UnLua.h"

DEFINE_LOG_CATEGORY_STATIC(LogVornicSceneSockets, Log, All);

// Both follow the setting OpenAiApiHost of the AI agent (a host with an optional port, over TLS).
FString AVornicViewerGameState::GetChatEndpoint()
{
	return VornicAi::DefaultChatURL();
}

FString AVornicViewerGameState::GetAiApiBaseUrl()
{
	return VornicAi::OpenAiBaseUrl();
}

void AVornicViewerGameState::AddAiAgent(const FString& Name, AVornicAiAgent* Agent)
{
	if (!IsValid(Agent))
	{
		return;
	}
	if (!AIKey.IsEmpty())
	{
		Agent->SetApiKey(AIKey, VornicAi::DefaultChatURL());
	}
	// The keys compare ignoring case: an agent of the same name in any spelling is replaced, and the
	// newer spelling is kept.
	AiAgents.Remove(Name);
	AiAgents.Add(Name, Agent);
}

AVornicAiAgent* AVornicViewerGameState::GetAiAgent(const FString& Name) const
{
	const TWeakObjectPtr<AVornicAiAgent>* Found = AiAgents.Find(Name);
	return Found ? Found->Get() : nullptr;
}

TArray<AVornicAiAgent*> AVornicViewerGameState::GetAiAgents() const
{
	TArray<AVornicAiAgent*> Out;
	for (const TPair<FString, TWeakObjectPtr<AVornicAiAgent>>& Entry : AiAgents)
	{
		if (AVornicAiAgent* Agent = Entry.Value.Get())
		{
			Out.Add(Agent);
		}
	}
	return Out;
}

void AVornicViewerGameState::SetApiKey_Implementation(const FString& Key)
{
	AIKey = Key;
}

void AVornicViewerGameState::OnRep_AIKey()
{
	const FString Endpoint = VornicAi::DefaultChatURL();
	for (AVornicAiAgent* Agent : GetAiAgents())
	{
		Agent->SetApiKey(AIKey, Endpoint);
	}
}

void AVornicViewerGameState::Clients_SetApiKey_Implementation(const FString& Key)
{
	const FString Endpoint = VornicAi::DefaultChatURL();
	for (AVornicAiAgent* Agent : GetAiAgents())
	{
		Agent->SetApiKey(Key, Endpoint);
	}
}

void AVornicViewerGameState::AIAgentSendMessage(const FString& AgentName, const FString& Message)
{
	if (AVornicAiAgent* Agent = GetAiAgent(AgentName))
	{
		Agent->SendMessage(Message, true);
	}
}

void AVornicViewerGameState::Clients_AIAudioChunk_Implementation(const FString& AIAgentName, const TArray<uint8>& AudioData)
{
	AVornicAiAgent* Agent = GetAiAgent(AIAgentName);
	if (Agent && !Agent->IsServerSide())
	{
		Agent->ClientReceiveCompressedAudio(AudioData);
	}
}

void AVornicViewerGameState::Clients_AIAudioFinished_Implementation(const FString& AIAgentName, bool bWasSuccessful, const FString& InMessage)
{
	AVornicAiAgent* Agent = GetAiAgent(AIAgentName);
	if (Agent && !Agent->IsServerSide())
	{
		Agent->LocalFinalizeAudio(bWasSuccessful, InMessage);
	}
}

void AVornicViewerGameState::CreateWebSocket(const FString& Url, bool bAutoHandleLua)
{
	// A scene has a few sockets at once, each with its share of what they may have waiting for the
	// game thread together; closed and failed ones hold nothing and make room.
	WebSockets.RemoveAll([](const TSharedPtr<FVornicWebSocket>& Socket) { return !Socket || !Socket->IsOpenOrOpening(); });
	const int32 MaxSockets = FVornicSceneAllowance::GetMaxSockets();
	if (WebSockets.Num() >= MaxSockets)
	{
		UE_LOG(LogVornicSceneSockets, Warning, TEXT("A socket to %s was not opened: the scene has %d open"), *FGenericPlatformHttp::GetUrlDomain(Url), MaxSockets);
		if (IsValid(EventManagerActor))
		{
			EventManagerActor->OnScriptError.Broadcast(
				FString::Printf(TEXT("Error Connecting to Socket: %s, Error: the scene has %d sockets open"), *Url, MaxSockets));
		}
		return;
	}
	const TSharedPtr<FVornicWebSocket> Socket = MakeShared<FVornicWebSocket>();
	Socket->CreateSocket(Url, bAutoHandleLua);
	Socket->LimitReceiving(FVornicSceneAllowance::GetSocketWaitingShare(), 10000, FVornicSceneAllowance::GetSocketMaxMessageBytes());
	// The callbacks hold the socket weakly (the list owns it) and the game state as an engine object.
	const TWeakPtr<FVornicWebSocket> WeakSocket = Socket;
	Socket->ConnectionDelegate.BindWeakLambda(this, [this, WeakSocket](bool bSuccess, const FString& Error) {
		OnSocketConnected(bSuccess, Error, WeakSocket.Pin());
	});
	Socket->ConnectSocket();
	WebSockets.Add(Socket);
}

void AVornicViewerGameState::SendWebSocketMessage(const FString& Url, const FString& Message)
{
	bool bSent = false;
	for (const TSharedPtr<FVornicWebSocket>& Socket : WebSockets)
	{
		if (Socket && Socket->GetUrl().Len() == Url.Len() && Socket->GetUrl().Equals(Url, ESearchCase::IgnoreCase))
		{
			Socket->SendMessage(Message);
			bSent = true;
		}
	}
	if (!bSent)
	{
		if (UVornicUIManager* UI = GetUIManager())
		{
			UI->ShowScreenMessage(FString::Printf(TEXT("Error Sending to Socket: %s. Create Socket Before Sending to it!"), *Url), ERROR_COLOR);
		}
	}
}

void AVornicViewerGameState::OnSocketConnected(bool bSuccess, const FString& Error, TSharedPtr<FVornicWebSocket> Socket)
{
	if (!Socket)
	{
		return;
	}
	if (bSuccess)
	{
		Socket->MessageDelegate.BindWeakLambda(this, [this](const FString& Message, const FString& Url, bool bAutoHandleLua) {
			OnSocketMessageReceived(Message, Url, bAutoHandleLua);
		});
		return;
	}
	if (IsValid(EventManagerActor))
	{
		EventManagerActor->OnScriptError.Broadcast(FString::Printf(TEXT("Error Connecting to Socket: %s, Error: %s"), *Socket->GetUrl(), *Error));
	}
}

void AVornicViewerGameState::OnSocketMessageReceived(const FString& Message, const FString& Url, bool bAutoHandleLua)
{
	// Texts of a socket opened for scripts run in the scene's own (sandboxed) Lua state; the run is
	// logged without the text.
	if (bAutoHandleLua && IsValidLuaScript(Message) && IsValid(EventManagerActor))
	{
		UE_LOG(LogVornicSceneSockets, Log, TEXT("Running a script received on a socket of %s"), *FGenericPlatformHttp::GetUrlDomain(Url));
		EventManagerActor->RunLuaScript(Message);
		return;
	}
	OnSocketMessageRecieved.Broadcast(Message);
}

bool AVornicViewerGameState::IsValidLuaScript(const FString& Script) const
{
	// Compiled in the binding's state as a text chunk only (Lua's loader does not check binary
	// chunks, and these texts come from sockets); what compiling pushed is popped again. False
	// without a state.
	return UnLua::CompileChunk(UnLua::GetState(), Script);
}

void AVornicViewerGameState::RunLuaScript(FString ScriptPath)
{
	FString Script;
	if (FFileHelper::LoadFileToString(Script, *ScriptPath) && IsValid(EventManagerActor))
	{
		EventManagerActor->RunLuaScript(Script);
	}
}
