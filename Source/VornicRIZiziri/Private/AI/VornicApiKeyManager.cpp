#include "AI/VornicApiKeyManager.h"

#include "Engine/World.h"
#include "EventsSystems/Dynamic/VornicDynamicData.h"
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
}

void AVornicApiKeyManager::SetApiKeyForURL_WithValidation(const FString& ServiceUrl, const FString& Key, int64 RequestId)
{
	UWorld* World = GetWorld();
	const TWeakObjectPtr<AVornicApiKeyManager> Weak(this);
	// Failures are reported on the next tick, successes as the answer comes.
	auto FailLater = [Weak, World, RequestId] {
		if (World)
		{
			World->GetTimerManager().SetTimerForNextTick([Weak, RequestId] {
				if (AVornicApiKeyManager* Self = Weak.Get())
				{
					Self->ReportKeySet(RequestId, false);
				}
			});
		}
	};
	if (ServiceUrl.IsEmpty() || Key.IsEmpty())
	{
		FailLater();
		return;
	}
	const FString Url = ServiceUrl.TrimStartAndEnd();
	const FString Trimmed = Key.TrimStartAndEnd();
	const FHttpRequestRef Request = FHttpModule::Get().CreateRequest();
	Request->SetURL(Url.Replace(TEXT("/chat/completions"), TEXT("/models"), ESearchCase::IgnoreCase));
	Request->SetVerb(TEXT("GET"));
	// The key goes into this request's header and nowhere else.
	Request->SetHeader(TEXT("Authorization"), TEXT("Bearer ") + Trimmed);
	Request->OnProcessRequestComplete().BindLambda(
		[Weak, Url, Trimmed, RequestId, FailLater](FHttpRequestPtr, FHttpResponsePtr Response, bool bConnected) {
			AVornicApiKeyManager* Self = Weak.Get();
			if (!Self)
			{
				return;
			}
			if (bConnected && Response && Response->GetResponseCode() == 200)
			{
				Self->SetApiKeyForURL(Url, Trimmed);
				Self->ReportKeySet(RequestId, true);
				return;
			}
			FailLater();
		});
	Request->ProcessRequest();
}

void AVornicApiKeyManager::ReportKeySet(int64 RequestId, bool bSuccess)
{
	if (RequestId < 0)
	{
		return;
	}
	const UWorld* World = GetWorld();
	const AVornicViewerGameState* State = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	const AVornicEventManager* Events = State ? State->EventManagerActor : nullptr;
	UVornicLuaExecutionManager* Executions = IsValid(Events) ? Events->LuaExecutionManager : nullptr;
	if (IsValid(Executions))
	{
		Executions->ServerFinishedExecutionContext(bSuccess, {MakeDynamicData<FExecutionData>(), MakeDynamicData<FBooleanData>(bSuccess)}, RequestId);
	}
}
