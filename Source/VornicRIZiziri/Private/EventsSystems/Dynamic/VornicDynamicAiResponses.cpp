#include "AI/VornicApiKeyManager.h"
#include "EventsSystems/Dynamic/VornicDynamicResponses.h"
#include "HttpModule.h"
#include "Interfaces/IHttpResponse.h"
#include "System/VornicViewerGameState.h"

void UVornicDynamicResponseValidAiKey::Execute(const FVornicExecutionContextPtr& Context)
{
	SendValidationRequest(Context);
}

void UVornicDynamicResponseValidAiKey::SendValidationRequest(const FVornicExecutionContextPtr& Context)
{
	const FHttpRequestRef Request = FHttpModule::Get().CreateRequest();
	Request->OnProcessRequestComplete().BindUObject(this, &UVornicDynamicResponseValidAiKey::OnValidationResponseReceived, Context);
	const AVornicApiKeyManager* Keys = IsValid(GameState) ? GameState->ApiKeyManagerActor : nullptr;
	// The key is the user's secret: it goes into this request's header and nowhere else.
	const FString Key = IsValid(Keys) ? Keys->GetOpenAIKey() : FString();
	Request->SetURL(AVornicViewerGameState::GetAiApiBaseUrl() + TEXT("/v1/models"));
	Request->SetVerb(TEXT("GET"));
	Request->SetHeader(TEXT("Authorization"), TEXT("Bearer ") + Key);
	Request->ProcessRequest();
}

void UVornicDynamicResponseValidAiKey::OnValidationResponseReceived(FHttpRequestPtr /*Request*/, FHttpResponsePtr Response, bool bConnectedSuccessfully,
	FVornicExecutionContextPtr Context)
{
	const bool bValid = bConnectedSuccessfully && Response && Response->GetResponseCode() == 200;
	const FVornicDynamicOutputPort* First = GetOutputPort(0);
	ContinueRun(Context, {First ? First->Data : nullptr, MakeDynamicData<FBooleanData>(bValid)}, 0);
}
