// The common base of the agent's requests to its AI service. Each request binds one of the two
// answer forms to its HTTP completion and overrides it; the base bodies drop the answer.
#pragma once

#include "CoreMinimal.h"
#include "Interfaces/IHttpRequest.h"
#include "UObject/Object.h"
#include "VornicOpenAiHttpRequest.generated.h"

UCLASS()
class VORNICRIZIZIRI_API UVornicOpenAiHttpRequest : public UObject
{
	GENERATED_BODY()

public:
	UVornicOpenAiHttpRequest();

	// The environment's OPENAI_API_KEY (empty when unset). A secret: kept out of the reflected and
	// script-visible properties, never logged.
	const FString& GetEnvironmentApiKey() const { return ApiKey; }

	// The answer of a request made under a request id.
	virtual void OnResponseReceived(FHttpRequestPtr Request, FHttpResponsePtr Response, bool bConnectedSuccessfully, int64 RequestId);
	virtual void OnResponseReceived(FHttpRequestPtr Request, FHttpResponsePtr Response, bool bConnectedSuccessfully);

	// The game state's key manager's OpenAI key for the request's world (empty without one).
	FString GetSceneOpenAIKey() const;
	// The default service's address with the path ("https://<host>/v1/...").
	static FString OfficialUrl(const TCHAR* Path);

private:
	FString ApiKey;
};
