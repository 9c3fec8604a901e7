/*
 * Sends a list of chat messages to a chat service as a JSON POST and broadcasts the reply or a
 * failure. SendChatRequest builds the payload and keeps it in PendingPayload, DispatchPayload adds
 * the reasoning effort and the key and sends it, and HandleAnswer reads what comes back. When the
 * official host says that the model is missing, TryRecoverFromMissingModel changes the model in
 * the kept payload and dispatches it again, so OnChatCompleted waits for the second outcome.
 * Failures pass through ReportChatFailure, which logs them and limits how often they reach the
 * screen.
 */
#include "AI/VornicOpenAiChatHttpRequest.h"
#include "AI/VornicAiLimits.h"
#include "AI/VornicAiModels.h"

#include "AI/VornicAiTimings.h"
#include "AI/VornicApiKeyManager.h"
#include "CappedResponseBody.h"
#include "Dom/JsonObject.h"
#include "Dom/JsonValue.h"
#include "Engine/Engine.h"
#include "Engine/World.h"
#include "HAL/PlatformTime.h"
#include "HttpModule.h"
#include "Interfaces/IHttpResponse.h"
#include "Managers/VornicUIManager.h"
#include "Serialization/JsonReader.h"
#include "Serialization/JsonSerializer.h"
#include "Serialization/JsonWriter.h"
#include "System/VornicGameInstance.h"
#include "System/VornicRIZiziriGlobals.h"
#include "System/VornicViewerGameState.h"
#include "Misc/Redaction.h"

DEFINE_LOG_CATEGORY_STATIC(LogVornicChat, Log, All);

namespace
{
	// Both the model that TryRecoverFromMissingModel switches to and the mark by which it knows
	// that it has already switched.
	const TCHAR* const FallbackModel = TEXT("gpt-6-luna");
	const FColor NoticeColour(243, 156, 18);

	// The host part of an address: scheme, path, query and fragment taken off.
	FString HostOf(const FString& Url)
	{
		FString Host = Url;
		const int32 Scheme = Host.Find(TEXT("://"));
		if (Scheme != INDEX_NONE)
		{
			Host.RightChopInline(Scheme + 3);
		}
		// The cuts work in whatever order the marks stand: "host/v1?x#y" becomes "host" at the
		// first one. A port or user part is kept, so an address with either does not equal the
		// bare host in ResolveKey.
		for (const TCHAR Stop : {TEXT('/'), TEXT('?'), TEXT('#')})
		{
			int32 At = INDEX_NONE;
			if (Host.FindChar(Stop, At))
			{
				Host.LeftInline(At);
			}
		}
		return Host;
	}
}

UVornicOpenAiChatHttpRequest::UVornicOpenAiChatHttpRequest()
{
	URL = VornicAi::DefaultChatURL();
}

void UVornicOpenAiChatHttpRequest::SetModel(const FString& InModel)
{
	Model = InModel.TrimStartAndEnd();
}

void UVornicOpenAiChatHttpRequest::SetURL(const FString& InURL)
{
	const FString Trimmed = InURL.TrimStartAndEnd();
	// A blank address means the default service, so URL is not left empty by a cleared setting.
	URL = Trimmed.IsEmpty() ? VornicAi::DefaultChatURL() : Trimmed;
}

void UVornicOpenAiChatHttpRequest::SendChatRequest(const TArray<FOpenAiChatMessage>& Messages)
{
	const TSharedRef<FJsonObject> Payload = MakeShared<FJsonObject>();
	Payload->SetStringField(TEXT("model"), VornicAi::ResolveChatModel(Model, URL));
	TArray<TSharedPtr<FJsonValue>> Items;
	for (const FOpenAiChatMessage& Message : Messages)
	{
		const TSharedRef<FJsonObject> Item = MakeShared<FJsonObject>();
		Item->SetStringField(TEXT("role"), Message.Role);
		// The service refuses empty contents.
		Item->SetStringField(TEXT("content"), Message.Content.IsEmpty() ? FString(TEXT("a")) : Message.Content);
		Items.Add(MakeShared<FJsonValueObject>(Item));
	}
	Payload->SetArrayField(TEXT("messages"), Items);
	// Kept after sending, because a recovery sends the same messages again with only the model
	// changed.
	PendingPayload = Payload;
	DispatchPayload();
}

// A key registered for this address comes first. The result is empty when the world, the game
// state or the key manager is not there; DispatchPayload accepts that only for a local endpoint.
FString UVornicOpenAiChatHttpRequest::ResolveKey() const
{
	const UWorld* World = GetWorld();
	const AVornicViewerGameState* GameState = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	const AVornicApiKeyManager* Keys = GameState ? GameState->ApiKeyManagerActor : nullptr;
	if (!IsValid(Keys))
	{
		return FString();
	}
	FString Key = Keys->GetApiKeyForURL(URL);
	// The official key goes only to the official host over TLS, not to an address that merely names
	// it nor over plain http.
	if (Key.IsEmpty() && URL.StartsWith(TEXT("https://"), ESearchCase::IgnoreCase)
		&& HostOf(URL).Equals(VornicAi::OpenAiApiHost(), ESearchCase::IgnoreCase))
	{
		Key = Keys->GetOpenAIKey();
	}
	return Key;
}

// Ends a turn for a reason found in this class: the failure is reported first, then
// OnChatCompleted tells the waiting caller with an empty text and false.
void UVornicOpenAiChatHttpRequest::Fail(const FString& Message, const FString& Code)
{
	VornicAi::FChatFailure Failure;
	Failure.Message = Message;
	Failure.Code = Code;
	ReportChatFailure(Failure, FString());
	OnChatCompleted.Broadcast(FString(), false);
}

void UVornicOpenAiChatHttpRequest::DispatchPayload()
{
	if (!PendingPayload.IsValid())
	{
		return;
	}
	FString UsedModel;
	PendingPayload->TryGetStringField(TEXT("model"), UsedModel);
	const FString Effort = VornicAi::ResolveReasoningEffort(ReasoningEffort);
	// The effort goes only to the official host and not to models whose names start with "gpt-3"
	// or "gpt-4", so "gpt-4o" gets none. The field is removed, not just left unset, because a
	// payload dispatched a second time may still carry it from the first.
	if (Effort.IsEmpty() || !URL.Contains(VornicAi::OpenAiApiHost(), ESearchCase::IgnoreCase) ||
		UsedModel.StartsWith(TEXT("gpt-3"), ESearchCase::IgnoreCase) || UsedModel.StartsWith(TEXT("gpt-4"), ESearchCase::IgnoreCase))
	{
		PendingPayload->RemoveField(TEXT("reasoning_effort"));
	}
	else
	{
		PendingPayload->SetStringField(TEXT("reasoning_effort"), Effort);
	}

	// The key is a secret: it goes into this request's header and nowhere else.
	const FString Key = ResolveKey();
	// A local endpoint may run without a key. Any other address fails here, before BeginStep, so
	// no timing step is left open.
	if (Key.IsEmpty() && !VornicAi::IsLocalEndpoint(URL))
	{
		Fail(TEXT("The AI assistant has no access key configured."), TEXT("AI-KEY"));
		return;
	}
	FString Body;
	const TSharedRef<TJsonWriter<>> Writer = TJsonWriterFactory<>::Create(&Body);
	FJsonSerializer::Serialize(PendingPayload.ToSharedRef(), Writer);

	const FHttpRequestRef Request = FHttpModule::Get().CreateRequest();
	// The answer is kept only up to its cap: a service that sends more has failed.
	const TSharedRef<FCappedResponseBody, ESPMode::ThreadSafe> Answer = FCappedResponseBody::Attach(*Request, VornicAiLimits::MaxChatAnswerBytes());
	// The lambda shares ownership of Answer, which keeps the capped text alive until the request
	// completes. The weak binding drops the call if this object is gone by then.
	Request->OnProcessRequestComplete().BindWeakLambda(this, [this, Answer](FHttpRequestPtr, FHttpResponsePtr Response, bool bConnected) {
		// This path ends the timing step itself, because HandleAnswer, which does so otherwise, is
		// not reached. The shift by 20 turns bytes into MiB: 8388608 becomes 8.
		if (Answer->IsOverCap())
		{
			VornicAi::EndStep(VornicAi::EAiStep::Chat, false);
			Fail(FString::Printf(TEXT("The AI assistant's answer was larger than %lld MiB."), static_cast<long long>(Answer->GetMaxBytes() >> 20)), TEXT("AI-SIZE"));
			return;
		}
		HandleAnswer(Response, bConnected, Answer->GetText());
	});
	Request->SetURL(URL);
	Request->SetVerb(TEXT("POST"));
	Request->SetHeader(TEXT("Content-Type"), TEXT("application/json"));
	if (!Key.IsEmpty())
	{
		Request->SetHeader(TEXT("Authorization"), TEXT("Bearer ") + Key);
	}
	Request->SetContentAsString(Body);
	VornicAi::BeginStep(VornicAi::EAiStep::Chat, UsedModel);
	Request->ProcessRequest();
}

void UVornicOpenAiChatHttpRequest::OnResponseReceived(FHttpRequestPtr /*Request*/, FHttpResponsePtr Response, bool bConnectedSuccessfully)
{
	HandleAnswer(Response, bConnectedSuccessfully, Response ? Response->GetContentAsString() : FString());
}

void UVornicOpenAiChatHttpRequest::HandleAnswer(const FHttpResponsePtr& Response, bool bConnectedSuccessfully, const FString& Text)
{
	// Without a response the code is -1, which matches none of the statuses tested below.
	const int32 Code = Response ? Response->GetResponseCode() : -1;
	VornicAi::EndStep(VornicAi::EAiStep::Chat, bConnectedSuccessfully && Code == 200);
	if (bConnectedSuccessfully && Code == 200)
	{
		TSharedPtr<FJsonObject> Answer;
		const TArray<TSharedPtr<FJsonValue>>* Choices = nullptr;
		const TSharedPtr<FJsonObject>* First = nullptr;
		const TSharedPtr<FJsonObject>* Message = nullptr;
		FString Reply;
		// Reads choices[0].message.content and checks each level before going deeper. An empty
		// string there still counts as a reply; a missing or null content is a failure.
		if (FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(Text), Answer) && Answer.IsValid() &&
			Answer->TryGetArrayField(TEXT("choices"), Choices) && Choices && !Choices->IsEmpty() && (*Choices)[0].IsValid() &&
			(*Choices)[0]->TryGetObject(First) && First && First->IsValid() && (*First)->TryGetObjectField(TEXT("message"), Message) && Message &&
			Message->IsValid() && (*Message)->TryGetStringField(TEXT("content"), Reply))
		{
			OnChatCompleted.Broadcast(Reply, true);
			return;
		}
		Fail(TEXT("The AI assistant sent a reply that could not be read."), TEXT("AI-200"));
		return;
	}
	const FString& Body = Text;
	// Tried before anything is reported, so a refusal that the fallback model can cure is not
	// shown as a failure.
	if (TryRecoverFromMissingModel(Code, Body))
	{
		return;
	}
	const VornicAi::FChatFailure Failure = VornicAi::DescribeChatFailure(Code, Body);
	ReportChatFailure(Failure, Body);
	OnChatCompleted.Broadcast(FString(), false);
}

// True means that the payload was dispatched again and the outcome will come from there, so the
// caller must not broadcast one of its own.
bool UVornicOpenAiChatHttpRequest::TryRecoverFromMissingModel(int32 Code, const FString& Body)
{
	if (!PendingPayload.IsValid() || !URL.Contains(VornicAi::OpenAiApiHost(), ESearchCase::IgnoreCase))
	{
		return false;
	}
	// A 404 is enough alone, while a 400 must also speak of the model: "The model x does not
	// exist" counts, a complaint about the message length does not.
	const bool bModelMissing = Code == 404 ||
		(Code == 400 && (Body.Contains(TEXT("model_not_found"), ESearchCase::IgnoreCase) || Body.Contains(TEXT("must provide a model"), ESearchCase::IgnoreCase) ||
			(Body.Contains(TEXT("model"), ESearchCase::IgnoreCase) &&
				(Body.Contains(TEXT("does not exist"), ESearchCase::IgnoreCase) || Body.Contains(TEXT("is not supported"), ESearchCase::IgnoreCase)))));
	// A pinned model is a fixed choice and is not replaced; its failure goes on to the user.
	if (!bModelMissing || VornicAi::IsChatModelPinned())
	{
		return false;
	}
	FString Current;
	PendingPayload->TryGetStringField(TEXT("model"), Current);
	if (Current.Equals(FallbackModel, ESearchCase::IgnoreCase))
	{
		// The fallback is never retried: one turn makes at most two requests.
		return false;
	}
	if (GEngine)
	{
		// The fixed key makes a new notice replace the earlier one instead of adding a line.
		GEngine->AddOnScreenDebugMessage(uint64(9741), 20.f, NoticeColour,
			FString::Printf(TEXT("AI: chat model '%s' not available - using '%s'"), *Current, FallbackModel));
	}
	// Set on the object as well as in the payload, so later turns start from the fallback and do
	// not repeat the refused request.
	Model = FallbackModel;
	PendingPayload->SetStringField(TEXT("model"), FallbackModel);
	DispatchPayload();
	return true;
}

void UVornicOpenAiChatHttpRequest::ReportChatFailure(const VornicAi::FChatFailure& Failure, const FString& /*Detail*/)
{
	// Code, address and model together tell whether this is the same failure as the last one;
	// changing the model makes it a new one.
	const FString Signature = FString::Printf(TEXT("%s|%s|%s"), *Failure.Code, *URL, *Model);
	const bool bSame = Signature == LastFailureSignature;
	LastFailureSignature = Signature;
	UE_LOG(LogVornicChat, Warning, TEXT("AI chat request failed: %s (%s)"), *FRedaction::Text(Failure.Message), *Failure.Code);
	if (Failure.bTransient && !bSame)
	{
		// A usage limit or an outage may pass: shown only when it comes again.
		return;
	}
	const double Now = FPlatformTime::Seconds();
	// The time is that of the last message shown, whichever failure it was for. Zero means that
	// none was shown yet, so the first is not held back. A different failure that is not transient
	// is shown at once.
	if (bSame && LastFailureShownTime > 0.0 && Now - LastFailureShownTime < RepeatShowSeconds)
	{
		return;
	}
	LastFailureShownTime = Now;
	const UWorld* World = GetWorld();
	const UVornicGameInstance* Game = World ? Cast<UVornicGameInstance>(World->GetGameInstance()) : nullptr;
	if (UVornicUIManager* UI = Game ? Game->GetUIManager() : nullptr)
	{
		UI->ShowScreenMessage(FString::Printf(TEXT("%s (%s)"), *Failure.Message, *Failure.Code), ERROR_COLOR);
	}
}
