// AI agents and their keys, script web sockets, the signed-in user's service addresses and named
// keys resolved for the room. Secrets handed to scripts are never written to a log or a room message.
#include "LuaHelpers/VornicLuaManager.h"

#include "AI/VornicApiKeyManager.h"
#include "Data/VornicData.h"
#include "Engine/World.h"
#include "EventsSystems/Dynamic/VornicDynamicData.h"
#include "EventsSystems/VornicEventManager.h"
#include "LuaHelpers/VornicLuaExecutionManager.h"
#include "Collab/VornicCollab.h"
#include "Managers/VornicCollabSceneSession.h"
#include "Managers/VornicLoginManager.h"
#include "Rest/VornicRestAPI.h"
#include "System/VornicGameInstance.h"
#include "System/VornicViewerGameState.h"
#include "TimerManager.h"

namespace
{
	template <typename T, typename... ArgTypes>
	FVornicDynamicDataPtr MakeValue(ArgTypes&&... Args)
	{
		return MakeShared<T, ESPMode::ThreadSafe>(Forward<ArgTypes>(Args)...);
	}

	// The login manager while a user is signed in, else null.
	const UVornicLoginManager* SignedInLogin(const UObject* Object)
	{
		const UWorld* World = Object->GetWorld();
		const UVornicGameInstance* GameInstance = World ? Cast<UVornicGameInstance>(World->GetGameInstance()) : nullptr;
		const UVornicLoginManager* Login = GameInstance ? GameInstance->GetLoginManager() : nullptr;
		return Login && Login->IsLoggedIn() ? Login : nullptr;
	}

	bool IsSignedIn(const UObject* Object) { return SignedInLogin(Object) != nullptr; }
}

void UVornicLuaManager::SetAIModelApiKey(const FString& InAIURL, const FString& InApiKey)
{
	AVornicViewerGameState* State = GameState.Get();
	if (AVornicApiKeyManager* Keys = State ? State->ApiKeyManagerActor : nullptr)
	{
		Keys->SetApiKeyForURL(InAIURL, InApiKey);
	}
}

void UVornicLuaManager::SetAIModelApiKeyAsync(const FString& InAIURL, const FString& InApiKey, int64 InContextID)
{
	AVornicViewerGameState* State = GameState.Get();
	if (AVornicApiKeyManager* Keys = State ? State->ApiKeyManagerActor : nullptr)
	{
		Keys->SetApiKeyForURL_WithValidation(InAIURL, InApiKey, InContextID);
	}
}

void UVornicLuaManager::SetAIModel(const FString& InAIURL, const FString& InAIModel, const FString& InAgentName)
{
	AVornicAiAgent* Agent = GetAiAgent(InAgentName);
	if (IsValid(Agent) && !Agent->IsActorBeingDestroyed())
	{
		Agent->SetChatModel(InAIModel);
		Agent->SetChatURL(InAIURL);
	}
}

AVornicAiAgent* UVornicLuaManager::GetAiAgent(const FString& AiAgentName)
{
	const AVornicViewerGameState* State = GameState.Get();
	return State ? State->GetAiAgent(AiAgentName) : nullptr;
}

void UVornicLuaManager::ConnectSocket(const FString& URL, bool bAutoHandleLua)
{
	AVornicViewerGameState* State = GetGameState();
	// A room's peers share the host's socket: only the host (or a machine in no room) opens it.
	if (!State || !UVornicCollabSceneSession::IsRoomHostOrSolo(this))
	{
		return;
	}
	State->CreateWebSocket(URL, bAutoHandleLua);
	State->OnSocketMessageRecieved.AddUniqueDynamic(this, &UVornicLuaManager::OnLuaSocketMessageReceived);
}

void UVornicLuaManager::SendSocketMessage(const FString& URL, const FString& Message)
{
	AVornicViewerGameState* State = GetGameState();
	if (State && UVornicCollabSceneSession::IsRoomHostOrSolo(this))
	{
		State->SendWebSocketMessage(URL, Message);
	}
}

void UVornicLuaManager::OnLuaSocketMessageReceived(FString OutputString)
{
	OnSocketMessage.Broadcast(OutputString);
	OnLuaSocketMessage.Broadcast(OutputString);
}

FString UVornicLuaManager::GetDynamicCloudAttributesURL()
{
	const UVornicLoginManager* Login = SignedInLogin(this);
	return Login ? Login->GetDynamicAttributesServerURL() : FString();
}

FString UVornicLuaManager::GetDynamicCloudAttributesToken()
{
	const UVornicLoginManager* Login = SignedInLogin(this);
	return Login ? Login->GetDynamicAttributesServerToken() : FString();
}

FString UVornicLuaManager::GetDynamicCloudAttributesKey()
{
	const AVornicViewerGameState* State = GameState.Get();
	const UVornicData* Data = State ? State->GetVornicData() : nullptr;
	return Data ? Data->GetDashboardAttributesKey() : FString();
}

FString UVornicLuaManager::GetTalvaneURL()
{
	return IsSignedIn(this) ? FVornicRestAPI::Get().GetHostURL() : FString();
}

void UVornicLuaManager::ResolveKey(const FString& KeyRef, int64 ExecutionContextID)
{
	if (ExecutionContextID < 0)
	{
		return;
	}
	// The room learns from its host whether the key resolved; the secret stays on the host.
	TWeakObjectPtr<UVornicLuaManager> WeakThis(this);
	if (UVornicCollabSceneSession* Session = UVornicCollabSceneSession::GetRoomResults(this))
	{
		const FString ResultKey = Session->NextResultKey(TEXT("key"));
		if (!Session->bIsRoomHost)
		{
			Session->AwaitResult(ResultKey, [WeakThis, ExecutionContextID](const TSharedRef<FJsonObject>& Result) {
				if (UVornicLuaManager* This = WeakThis.Get())
				{
					This->AnswerResolveKey(VornicCollab::JsonBool(Result, TEXT("ok"), false), FString(), FString(), ExecutionContextID);
				}
			});
			return;
		}
		Session->OweResult(ExecutionContextID, ResultKey);
	}
	const AVornicViewerGameState* State = GameState.Get();
	UVornicData* Data = State ? State->GetVornicData() : nullptr;
	if (!IsValid(Data))
	{
		AnswerResolveKey(false, FString(), FString(), ExecutionContextID);
		return;
	}
	Data->ResolveKey(KeyRef, [WeakThis, ExecutionContextID](bool bOk, const FString& Secret, const FString& BaseUrl) {
		if (UVornicLuaManager* This = WeakThis.Get())
		{
			This->AnswerResolveKey(bOk, Secret, BaseUrl, ExecutionContextID);
		}
	});
}

void UVornicLuaManager::AnswerResolveKey(bool bSuccess, const FString& Secret, const FString& BaseUrl, int64 ContextID)
{
	if (UVornicCollabSceneSession* Session = UVornicCollabSceneSession::GetRoomResults(this))
	{
		Session->SettleOwedResult(ContextID, [bSuccess](FJsonObject& Result) { Result.SetBoolField(TEXT("ok"), bSuccess); });
	}
	UWorld* World = GetWorld();
	if (World == nullptr)
	{
		return;
	}
	// Reported on the next tick, so that it never runs inside the Lua call that asked for the key.
	TWeakObjectPtr<UVornicLuaManager> WeakThis(this);
	World->GetTimerManager().SetTimerForNextTick([WeakThis, bSuccess, Secret, BaseUrl, ContextID]() {
		UVornicLuaManager* This = WeakThis.Get();
		AVornicEventManager* Events = This ? This->EventManager.Get() : nullptr;
		UVornicLuaExecutionManager* Manager = IsValid(Events) && !Events->IsActorBeingDestroyed() ? Events->LuaExecutionManager : nullptr;
		if (!IsValid(Manager))
		{
			return;
		}
		Manager->ServerFinishedExecutionContext(bSuccess,
			{MakeValue<FExecutionData>(), MakeValue<FStringData>(Secret), MakeValue<FBooleanData>(bSuccess),
				MakeValue<FDoubleData>(static_cast<double>(ContextID)), MakeValue<FStringData>(BaseUrl)},
			ContextID);
	});
}
