// Sends the agent's whole conversation to an OpenAI-compatible chat completions endpoint and reports
// the assistant's reply, or a failure, through one event. The model is chosen by the model rules
// (the console may override it), the key comes from the scene's key manager, a model the default
// service does not know is retried once with the default model, and failures are shown to the user
// without flooding the screen.
#pragma once

#include "AI/VornicAiModels.h"
#include "AI/VornicOpenAiHttpRequest.h"
#include "CoreMinimal.h"
#include "VornicOpenAiChatHttpRequest.generated.h"

class FJsonObject;

// One message of a conversation: "system", "user" or "assistant".
USTRUCT()
struct VORNICRIZIZIRI_API FOpenAiChatMessage
{
	GENERATED_BODY()

	UPROPERTY()
	FString Role;
	UPROPERTY()
	FString Content;
};

// The reply (empty on failure) and whether the request succeeded.
DECLARE_MULTICAST_DELEGATE_TwoParams(FVornicOnChatCompleted, const FString& /*Reply*/, bool /*bSuccess*/);

UCLASS()
class VORNICRIZIZIRI_API UVornicOpenAiChatHttpRequest : public UVornicOpenAiHttpRequest
{
	GENERATED_BODY()

public:
	UVornicOpenAiChatHttpRequest();

	// Once per dispatched request (the missing-model retry reports for its first request).
	FVornicOnChatCompleted OnChatCompleted;
	FString LastFailureSignature;
	double LastFailureShownTime = 0.0;
	// The last request body, kept for a retry.
	TSharedPtr<FJsonObject> PendingPayload;
	int32 ContextSize = 1024;
	FString Model;
	FString ReasoningEffort = TEXT("none");
	FString URL;

	// Trimmed; empty lets the model rules choose.
	void SetModel(const FString& InModel);
	// Trimmed; empty restores the default chat address.
	void SetURL(const FString& InURL);
	void SendChatRequest(const TArray<FOpenAiChatMessage>& Messages);
	void DispatchPayload();
	using UVornicOpenAiHttpRequest::OnResponseReceived;
	void OnResponseReceived(FHttpRequestPtr Request, FHttpResponsePtr Response, bool bConnectedSuccessfully) override;
	// The one retry rule: the default service did not know the model, and the console does not pin it.
	bool TryRecoverFromMissingModel(int32 Code, const FString& Body);
	// Shows the failure as "message (code)"; a transient failure only when it repeats, a repeat at
	// most every 30 s. Detail (the service's answer) is never shown.
	void ReportChatFailure(const VornicAi::FChatFailure& Failure, const FString& Detail);
	static constexpr double RepeatShowSeconds = 30.0;
	// The largest answer taken; a larger one fails the turn ("AI-SIZE") as soon as it passes this.
	static constexpr int64 MaxAnswerBytes = 8ll * 1024 * 1024;

	// The key the request sends for the address: the one registered for it, or the scene's OpenAI
	// key for the default service's host.
	FString ResolveKey() const;

private:
	void Fail(const FString& Message, const FString& Code);
	// Reads one outcome: the reply, the missing-model retry, or the failure.
	void HandleAnswer(const FHttpResponsePtr& Response, bool bConnectedSuccessfully, const FString& Text);
};
