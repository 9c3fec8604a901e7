// The scene's keys for AI services: one for the default (official) service and one per other
// service address, kept on the machine where they were set (only the side that runs the agents'
// turns sends requests; a key never travels to other users' machines). Every AI request of the
// agent asks it for the key to send. Keys are secrets: never logged or shown.
#pragma once

#include "CoreMinimal.h"
#include "GameFramework/Actor.h"
#include "VornicApiKeyManager.generated.h"

class AVornicViewerGameState;

DECLARE_MULTICAST_DELEGATE_OneParam(FVornicOnOpenAIKeyChanged, const FString& /*Key*/);

UCLASS(meta = (ServerReplicated))
class VORNICRIZIZIRI_API AVornicApiKeyManager : public AActor
{
	GENERATED_BODY()
public:
	AVornicApiKeyManager();
	void BeginPlay() override;

	// Fired where the official key is set.
	FVornicOnOpenAIKeyChanged OnOpenAIKeyChanged;
	// Not replicated: the key stays on the machine that runs the turns (the host hands its own over
	// by a server call only), so it never reaches other users' machines.
	UPROPERTY()
	FString OpenAIKey;

	// Trimmed; tells the listeners.
	void SetOpenAIKey(const FString& Key);
	FString GetOpenAIKey() const { return OpenAIKey; }
	// An address of the official service sets the official key; any other keeps its own (trimmed).
	void SetApiKeyForURL(const FString& URL, const FString& Key);
	// The key stored under the address as passed (ignoring case); the official key is not returned.
	FString GetApiKeyForURL(const FString& URL) const;
	// Checks the key with a request to the service (its model list for a chat completions address);
	// a key the service accepts is stored, and the script run waiting under the request id resumes
	// with whether it was (a negative id: nobody waits).
	void SetApiKeyForURL_WithValidation(const FString& URL, const FString& Key, int64 RequestId);
	// Resumes the run kept under the request id with the outcome; nothing when no run waits under it
	// or its script response is gone.
	void SetApiKey_Excution(int64 RequestId, bool bSuccess);

private:
	void ValidateURLWithKey(const FString& URL, const FString& Key, int64 RequestId);
	void ReportOnNextTick(int64 RequestId, bool bSuccess);
	// Lower-case address -> key.
	TMap<FString, FString> KeysByURL;
	TWeakObjectPtr<AVornicViewerGameState> ViewerGameState;
};
