// Which model each AI request of the agent uses. Every choice can be overridden from the engine
// console (vornic.ai.*), and the whole agent switches between the current and the retiring model
// stack; retired chat models are kept away from the default service. The requests ask each time
// they are built, so a console change takes effect on the next request. Also: local endpoints, and
// a failed chat request as a sentence for the user with a short code.
#pragma once

#include "CoreMinimal.h"

namespace VornicAi
{
	// A failed chat request as the user is told of it.
	struct FChatFailure
	{
		FString Message;
		// "AI-404", "AI-000", ...
		FString Code;
		// A usage limit or an unavailable service: it may pass.
		bool bTransient = false;
	};

	// The shipped default chat model and the retiring stack's.
	VORNICRIZIZIRI_API extern const TCHAR* const DefaultChatModel;
	VORNICRIZIZIRI_API extern const TCHAR* const RetiringChatModel;

	// The default service's host with an optional port: the setting OpenAiApiHost of
	// [/Script/VornicRIZiziri.VornicAiAgent] (Game ini), "api.openai.com" when unset or not a host.
	VORNICRIZIZIRI_API FString OpenAiApiHost();
	// "https://<OpenAiApiHost>": requests go over TLS only, trusting the system store and the
	// configured CA file.
	VORNICRIZIZIRI_API FString OpenAiBaseUrl();
	// The default service's chat completions address.
	VORNICRIZIZIRI_API FString DefaultChatURL();
	// The chat model a request sends; empty when none can be chosen (with a notice on the screen).
	VORNICRIZIZIRI_API FString ResolveChatModel(const FString& SceneModel, const FString& ChatURL);
	// The reasoning effort a chat request sends; empty: do not send it.
	VORNICRIZIZIRI_API FString ResolveReasoningEffort(const FString& Current);
	// The model of the transcription and speech requests and of a realtime session's transcription.
	VORNICRIZIZIRI_API FString ResolveSttModel();
	VORNICRIZIZIRI_API FString ResolveSpeechModel(const FString& Current);
	VORNICRIZIZIRI_API FString ResolveRealtimeTranscribeModel();
	// The console fixes the chat model (a missing model is then not retried with the default).
	VORNICRIZIZIRI_API bool IsChatModelPinned();
	VORNICRIZIZIRI_API bool IsRetiredChatModel(const FString& Model);
	// The URL names this machine.
	VORNICRIZIZIRI_API bool IsLocalEndpoint(const FString& URL);
	// Status: the HTTP status, 0 or negative when no answer came.
	VORNICRIZIZIRI_API FChatFailure DescribeChatFailure(int32 Status, const FString& Body);
	// The lines vornic.ai.ShowModels shows (also on the screen and in the log when it runs).
	VORNICRIZIZIRI_API TArray<FString> ActiveModelLines();
}
