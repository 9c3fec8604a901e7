// Hands the AI service key to the machines that need it; spawned on the server.
#pragma once

#include "CoreMinimal.h"
#include "GameFramework/Actor.h"
#include "VornicApiKeyManager.generated.h"

UCLASS()
class VORNICRIZIZIRI_API AVornicApiKeyManager : public AActor
{
	GENERATED_BODY()
public:
	AVornicApiKeyManager();

	// Stores and applies the API key for that service address.
	void SetApiKeyForURL(const FString& ServiceUrl, const FString& Key) { KeysByUrl.Add(ServiceUrl, Key); }
	// Checks the key with a request to the service (its model list for a chat completions address);
	// a key the service accepts is stored, and the script run waiting under the request id resumes
	// with whether it was (a negative id: nobody waits).
	void SetApiKeyForURL_WithValidation(const FString& ServiceUrl, const FString& Key, int64 RequestId);
	FString GetApiKeyForURL(const FString& ServiceUrl) const { const FString* Key = KeysByUrl.Find(ServiceUrl); return Key ? *Key : FString(); }

	// The scene's OpenAI key (may be empty). A secret: it goes to the provider only.
	FString GetOpenAIKey() const { return OpenAIKey; }
	FString OpenAIKey;

private:
	void ReportKeySet(int64 RequestId, bool bSuccess);
	TMap<FString, FString> KeysByUrl;

};
