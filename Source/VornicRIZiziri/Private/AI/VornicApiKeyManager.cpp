/*
 * Keeps the API keys a scene supplies, one for OpenAI and the rest in a map by URL, and can test a
 * key against its service before storing it. The validating path sends a request with the key,
 * stores the key only on a 200 answer, and then resumes the script run that is waiting under
 * RequestId. Failures are reported to that run on the next tick, success directly from the
 * response handler.
 */
#include "AI/VornicApiKeyManager.h"

#include "AI/VornicAiModels.h"
#include "CappedResponseBody.h"
#include "Engine/World.h"
#include "EventsSystems/Dynamic/VornicDynamicData.h"
#include "EventsSystems/Dynamic/VornicDynamicResponses.h"
#include "EventsSystems/Dynamic/VornicExecutionContext.h"
#include "EventsSystems/VornicEventManager.h"
#include "HttpModule.h"
#include "Interfaces/IHttpRequest.h"
#include "Interfaces/IHttpResponse.h"
#include "LuaHelpers/VornicLuaExecutionManager.h"
#include "System/VornicViewerGameState.h"
#include "TimerManager.h"

AVornicApiKeyManager::AVornicApiKeyManager()
{
	bReplicates = true;
	bAlwaysRelevant = true;
}

void AVornicApiKeyManager::BeginPlay()
{
	Super::BeginPlay();
	const UWorld* World = GetWorld();
	ViewerGameState = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
}

// Listeners receive the trimmed key on every call, even if it equals the previous one.
void AVornicApiKeyManager::SetOpenAIKey(const FString& Key)
{
	OpenAIKey = Key.TrimStartAndEnd();
	OnOpenAIKeyChanged.Broadcast(OpenAIKey);
}

void AVornicApiKeyManager::SetApiKeyForURL(const FString& URL, const FString& Key)
{
	// Any URL that contains the OpenAI host shares the one OpenAI key, whatever its path. Other
	// URLs are stored in lower case, which makes lookups ignore case.
	if (URL.Contains(VornicAi::OpenAiApiHost(), ESearchCase::IgnoreCase))
	{
		SetOpenAIKey(Key);
		return;
	}
	KeysByURL.Add(URL.TrimStartAndEnd().ToLower(), Key.TrimStartAndEnd());
}

// Reads the map only, so a key stored through SetOpenAIKey is not found here. An unknown URL gives
// an empty string.
FString AVornicApiKeyManager::GetApiKeyForURL(const FString& URL) const
{
	const FString* Found = KeysByURL.Find(URL.ToLower());
	return Found ? *Found : FString();
}

// Delays the result so that it never arrives inside the call that asked for it. This matters for
// empty input, where the answer is known before the caller has returned.
void AVornicApiKeyManager::ReportOnNextTick(int64 RequestId, bool bSuccess)
{
	UWorld* World = GetWorld();
	if (!World)
	{
		return;
	}
	const TWeakObjectPtr<AVornicApiKeyManager> Weak(this);
	World->GetTimerManager().SetTimerForNextTick([Weak, RequestId, bSuccess] {
		if (AVornicApiKeyManager* Self = Weak.Get())
		{
			Self->SetApiKey_Excution(RequestId, bSuccess);
		}
	});
}

void AVornicApiKeyManager::SetApiKeyForURL_WithValidation(const FString& URL, const FString& Key, int64 RequestId)
{
	if (URL.IsEmpty() || Key.IsEmpty())
	{
		ReportOnNextTick(RequestId, false);
		return;
	}
	ValidateURLWithKey(URL.TrimStartAndEnd(), Key.TrimStartAndEnd(), RequestId);
}

void AVornicApiKeyManager::ValidateURLWithKey(const FString& URL, const FString& Key, int64 RequestId)
{
	const FHttpRequestRef Request = FHttpModule::Get().CreateRequest();
	// Listing models tests the key without running a chat: a path of /v1/chat/completions becomes
	// /v1/models. A URL without that part is requested as it stands.
	Request->SetURL(URL.Replace(TEXT("/chat/completions"), TEXT("/models"), ESearchCase::IgnoreCase));
	Request->SetVerb(TEXT("GET"));
	// The key goes into this request's header and nowhere else. The scene named both, so the request
	// travels on the connections of what scenes compose.
	Request->SetHeader(TEXT("Authorization"), TEXT("Bearer ") + Key);
	Request->SetConnectionPool(EHttpConnectionPool::Composed);
	// Only the status counts: the list of models is kept no larger than a listing, and a longer one
	// fails the check.
	FCappedResponseBody::Attach(*Request, FCappedResponseBody::ListBytes);
	// Bound weakly, so the handler does not run if this actor is gone by then. It stores the key
	// under the original URL, not the rewritten one.
	Request->OnProcessRequestComplete().BindWeakLambda(this, [this, URL, Key, RequestId](FHttpRequestPtr, FHttpResponsePtr Response, bool bConnected) {
		if (!bConnected || !Response || Response->GetResponseCode() != 200)
		{
			ReportOnNextTick(RequestId, false);
			return;
		}
		if (URL.Contains(VornicAi::OpenAiApiHost(), ESearchCase::IgnoreCase))
		{
			SetOpenAIKey(Key);
		}
		else
		{
			KeysByURL.Add(URL.ToLower(), Key);
		}
		SetApiKey_Excution(RequestId, true);
	});
	Request->ProcessRequest();
}

void AVornicApiKeyManager::SetApiKey_Excution(int64 RequestId, bool bSuccess)
{
	// A negative id means that no script run is waiting for the result.
	if (RequestId < 0)
	{
		return;
	}
	const AVornicViewerGameState* State = ViewerGameState.Get();
	// The game state found in BeginPlay may be missing, for instance if it did not exist yet, so
	// the world is asked again.
	if (!State)
	{
		const UWorld* World = GetWorld();
		State = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	}
	const AVornicEventManager* Events = State ? State->EventManagerActor : nullptr;
	UVornicLuaExecutionManager* Executions = IsValid(Events) ? Events->LuaExecutionManager : nullptr;
	// Only a run that still waits, for a script response that is still there, is resumed.
	const FVornicExecutionContextPtr Context = IsValid(Executions) ? Executions->GetExecutionContext(RequestId) : nullptr;
	if (!Context || !IsValid(Context->OwningNode.Get()))
	{
		return;
	}
	// Resumes the run with two outputs in a fixed order, first the execution signal and then
	// whether the key was accepted.
	Executions->ServerFinishedExecutionContext(bSuccess, {MakeDynamicData<FExecutionData>(), MakeDynamicData<FBooleanData>(bSuccess)}, RequestId);
}
