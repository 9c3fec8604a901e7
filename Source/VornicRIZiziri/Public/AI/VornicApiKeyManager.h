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
	FString GetApiKeyForURL(const FString& ServiceUrl) const { const FString* Key = KeysByUrl.Find(ServiceUrl); return Key ? *Key : FString(); }

	// The scene's OpenAI key (may be empty). A secret: it goes to the provider only.
	FString GetOpenAIKey() const { return OpenAIKey; }
	FString OpenAIKey;

private:
	TMap<FString, FString> KeysByUrl;

};
