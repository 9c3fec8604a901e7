#include "LuaHelpers/VornicLuaHttpRequest.h"

#include "Async/Async.h"
#include "CappedResponseBody.h"
#include "Characters/VornicController.h"
#include "Engine/World.h"
#include "GenericPlatform/GenericPlatformFile.h"
#include "GenericPlatform/GenericPlatformHttp.h"
#include "EventsSystems/Dynamic/VornicDynamicData.h"
#include "EventsSystems/VornicEventManager.h"
#include "HttpModule.h"
#include "Interfaces/IHttpRequest.h"
#include "Interfaces/IHttpResponse.h"
#include "LuaHelpers/VornicLuaExecutionManager.h"
#include "LuaHelpers/VornicLuaJsonObject.h"
#include "Collab/VornicCollab.h"
#include "Managers/VornicCollabSceneSession.h"
#include "Managers/VornicUIManager.h"
#include "System/VornicGameInstance.h"
#include "System/VornicRIZiziriGlobals.h"
#include "System/VornicSceneAllowance.h"
#include "System/VornicViewerGameState.h"
#include "LuaHelpers/VornicScriptAnswer.h"
#include "Async/GameThreadInbox.h"
#include "HAL/PlatformTime.h"
#include "Serialization/JsonReader.h"
#include "Serialization/JsonSerializer.h"
#include "UObject/Package.h"

#include <string_view>

DEFINE_LOG_CATEGORY_STATIC(LogVornicScriptHttp, Log, All);

const TArray<FString> UVornicLuaHttpRequest::AllVerbs = {
	TEXT("GET"), TEXT("POST"), TEXT("DELETE"), TEXT("PUT"), TEXT("REQUEST"), TEXT("PATCH")};

namespace
{
	bool IsGet(const FString& Verb)
	{
		return Verb.Equals(TEXT("GET"), ESearchCase::IgnoreCase);
	}

	template <typename T, typename... ArgTypes>
	FVornicDynamicDataPtr MakeValue(ArgTypes&&... Args)
	{
		return MakeShared<T, ESPMode::ThreadSafe>(Forward<ArgTypes>(Args)...);
	}

	// An answer this long or longer is made into text, and read as JSON, on a worker (a few
	// milliseconds of work, or a second at the cap), so that neither holds the frame.
	constexpr int64 TextOnWorkerBytes = 256 * 1024;

	// Refused requests: one log line a burst.
	FQuietBurst RefusedRequests;
}

namespace VornicLuaHttpLimits
{
	const FDownloadLimitSettings Answer(TEXT("VornicScripts"), {.MaxBytes = 16ll * 1024 * 1024}, {.MaxBytes = TEXT("HttpAnswerMaxBytes")});
}

FDownloadLimits UVornicLuaHttpRequest::GetAnswerLimits()
{
	return VornicLuaHttpLimits::Answer.Get();
}

TSharedPtr<FVornicScriptAnswer, ESPMode::ThreadSafe> UVornicLuaHttpRequest::CapAnswer(IHttpRequest& Request) const
{
	const TSharedRef<FVornicSceneAllowance, ESPMode::ThreadSafe> Allowance = FVornicSceneAllowance::For(this);
	TSharedPtr<FVornicRequestSlot> Slot = Allowance->TryStartRequest();
	if (!Slot.IsValid())
	{
		return nullptr;
	}
	const TSharedRef<FVornicScriptAnswer, ESPMode::ThreadSafe> Answer = MakeShared<FVornicScriptAnswer, ESPMode::ThreadSafe>(GetAnswerLimits(), Allowance->NewHold(), MoveTemp(Slot));
	FCappedResponseBody::StreamInto(Request, Answer);
	return Answer;
}

bool UVornicLuaHttpRequest::KeepAnswer(FVornicScriptAnswer& Answer, FString* Text)
{
	// The text of an answer made here costs at most two bytes a byte; one made on a worker was
	// charged before it was made.
	if (!Text && !Answer.GetHold()->Charge(Answer.Num() * int64(sizeof(TCHAR))))
	{
		Answer.MarkOverSceneTotal();
		return false;
	}
	ForgetAnswer();
	RequestData.ResponseContent = Answer.TakeBytes();
	RequestData.ResponseContentAsString = Text ? MoveTemp(*Text)
		: FString(std::string_view(reinterpret_cast<const char*>(RequestData.ResponseContent.GetData()), size_t(RequestData.ResponseContent.Num())));
	KeptHold = Answer.GetHold();
	return true;
}

void UVornicLuaHttpRequest::ForgetAnswer()
{
	RequestData.ResponseContent.Empty();
	RequestData.ResponseContentAsString.Empty();
	RequestData.JsonResponse = nullptr;
	PreparedJson.Reset();
	// Given back now, whoever else still refers to the hold (the finished transfer may live on a
	// while).
	if (KeptHold.IsValid())
	{
		KeptHold->Release(KeptHold->GetBytes());
		KeptHold.Reset();
	}
}

void UVornicLuaHttpRequest::TellScene(const FString& Error) const
{
	const UWorld* World = GetWorld();
	const UVornicGameInstance* GameInstance = World ? World->GetGameInstance<UVornicGameInstance>() : nullptr;
	if (UVornicUIManager* UI = GameInstance ? GameInstance->GetUIManager() : nullptr)
	{
		UI->ShowScreenMessage(TEXT("Http Failure Reason: ") + Error, ERROR_COLOR);
	}
	const AVornicViewerGameState* State = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	if (State && IsValid(State->EventManagerActor))
	{
		State->EventManagerActor->OnScriptError.Broadcast(Error);
	}
}

void UVornicLuaHttpRequest::ReportStoppedAnswer(const FVornicScriptAnswer& Answer) const
{
	TellScene(FString::Printf(TEXT("The answer of %s was not taken: %s"), *FGenericPlatformHttp::GetUrlDomain(RequestData.Endpoint), *Answer.DescribeRefusal()));
}

void UVornicLuaHttpRequest::RefuseForScene(int64 ContextID)
{
	if (RefusedRequests.Note(FPlatformTime::Seconds()))
	{
		UE_LOG(LogVornicScriptHttp, Warning, TEXT("Script requests refused: the scene has %d in flight"), FVornicSceneAllowance::GetMaxRequests());
	}
	TellScene(FString::Printf(TEXT("The request to %s was not sent: the scene has %d requests in flight"), *FGenericPlatformHttp::GetUrlDomain(RequestData.Endpoint),
		FVornicSceneAllowance::GetMaxRequests()));
	// Told after the call that started it, as every outcome is.
	AsyncTask(ENamedThreads::GameThread, [Weak = TWeakObjectPtr<UVornicLuaHttpRequest>(this), ContextID]() {
		if (UVornicLuaHttpRequest* This = Weak.Get())
		{
			This->SetResponseCode(nullptr);
			This->OnRequestFailed_Internal(ContextID);
		}
	});
}

TSharedPtr<FJsonObject> UVornicLuaHttpRequest::ReadJson(const FString& Text, FVornicAnswerHold& Hold)
{
	// Only an object is read (GetResponse gives nothing else); what it would hold is charged first.
	int32 First = 0;
	while (First < Text.Len() && FChar::IsWhitespace(Text[First]))
	{
		++First;
	}
	if (First == Text.Len() || Text[First] != TCHAR('{'))
	{
		return nullptr;
	}
	const int64 Estimate = VornicLuaJson::EstimateReadBytes(Text);
	if (!Hold.Charge(Estimate))
	{
		UE_LOG(LogVornicScriptHttp, Warning, TEXT("An answer was not read as JSON: the scene's answers would hold more than %lld bytes"),
			static_cast<long long>(FVornicSceneAllowance::GetMaxHeldBytes()));
		return nullptr;
	}
	TSharedPtr<FJsonObject> Parsed;
	if (!FJsonSerializer::Deserialize(TJsonReaderFactory<TCHAR>::Create(Text), Parsed) || !Parsed.IsValid())
	{
		Hold.Release(Estimate);
		return nullptr;
	}
	return Parsed;
}

void UVornicLuaHttpRequest::BindCompletion(IHttpRequest& Request, const TSharedRef<FVornicScriptAnswer, ESPMode::ThreadSafe>& Answer, int64 ContextID,
	AVornicController* Controller)
{
	const TWeakObjectPtr<AVornicController> WeakController(Controller);
	const bool bForUser = Controller != nullptr;
	// Held weakly: an answer that arrives after the request object is gone is dropped.
	Request.OnProcessRequestComplete().BindWeakLambda(this, [this, Answer, ContextID, WeakController, bForUser](FHttpRequestPtr Done, FHttpResponsePtr Response, bool bConnected) {
		Answer->EndFlight();
		if (!bConnected || Answer->WasRefused() || Answer->Num() < TextOnWorkerBytes)
		{
			CompleteWithAnswer(Done, Response, bConnected, ContextID, bForUser, WeakController.Get(), Answer, nullptr, nullptr);
			return;
		}
		// A large answer's text and JSON are made on a worker, each charged to the scene first.
		const int64 TextBytes = Answer->Num() * int64(sizeof(TCHAR));
		if (!Answer->GetHold()->Charge(TextBytes))
		{
			Answer->MarkOverSceneTotal();
			CompleteWithAnswer(Done, Response, bConnected, ContextID, bForUser, WeakController.Get(), Answer, nullptr, nullptr);
			return;
		}
		Async(EAsyncExecution::TaskGraph, [Weak = TWeakObjectPtr<UVornicLuaHttpRequest>(this), Answer, Done, Response, ContextID, WeakController, bForUser, TextBytes]() {
			const TSharedPtr<FString, ESPMode::ThreadSafe> Text = MakeShared<FString, ESPMode::ThreadSafe>(Answer->GetText());
			Answer->GetHold()->Release(TextBytes - int64(Text->Len()) * int64(sizeof(TCHAR)));
			const TSharedPtr<FJsonObject> Json = ReadJson(*Text, *Answer->GetHold());
			AsyncTask(ENamedThreads::GameThread, [Weak, Answer, Done, Response, ContextID, WeakController, bForUser, Text, Json]() {
				if (UVornicLuaHttpRequest* This = Weak.Get())
				{
					This->CompleteWithAnswer(Done, Response, true, ContextID, bForUser, WeakController.Get(), Answer, Text, Json);
				}
			});
		});
	});
}

void UVornicLuaHttpRequest::CompleteWithAnswer(FHttpRequestPtr Request, FHttpResponsePtr Response, bool bConnected, int64 ContextID, bool bForUser,
	AVornicController* Controller, const TSharedRef<FVornicScriptAnswer, ESPMode::ThreadSafe>& Answer, TSharedPtr<FString, ESPMode::ThreadSafe> Text,
	TSharedPtr<FJsonObject> Json)
{
	ArrivedAnswer = Answer;
	ArrivedText = MoveTemp(Text);
	ArrivedJson = MoveTemp(Json);
	if (bForUser)
	{
		OnRequestCompleteWithUser_Internal(Request, Response, bConnected, ContextID, Controller);
	}
	else
	{
		OnRequestComplete_Internal(Request, Response, bConnected, ContextID);
	}
	ArrivedAnswer.Reset();
	ArrivedText.Reset();
	ArrivedJson.Reset();
}

void UVornicLuaHttpRequest::BeginDestroy()
{
	ForgetAnswer();
	Super::BeginDestroy();
}

void UVornicLuaHttpRequest::SetEndpoint(const FString& InEndpoint)
{
	RequestData.Endpoint = InEndpoint;
}

void UVornicLuaHttpRequest::SetVerb(const FString& InRequestVerb)
{
	for (const FString& Verb : AllVerbs)
	{
		if (Verb.Equals(InRequestVerb, ESearchCase::IgnoreCase))
		{
			RequestData.Verb = Verb;
			return;
		}
	}
	RequestData.Verb = TEXT("GET");
}

void UVornicLuaHttpRequest::AddHeader(const FString& FieldName, const FString& StringValue)
{
	RequestData.HeadersMap.Add(FVornicHTTPHeader{FieldName, StringValue});
}

void UVornicLuaHttpRequest::SetRequestBody(UVornicLuaJsonObject* InJsonBody)
{
	RequestData.JsonRequest = nullptr;
	if (IsValid(InJsonBody))
	{
		RequestData.JsonRequest = NewObject<UVornicLuaJsonObject>(this);
		RequestData.JsonRequest->Object = InJsonBody->Object;
	}
}

FHttpRequestRef UVornicLuaHttpRequest::CreateRequest() const
{
	FHttpRequestRef Request = FHttpModule::Get().CreateRequest();
	Request->SetVerb(RequestData.Verb);
	Request->SetURL(RequestData.Endpoint);
	return Request;
}

void UVornicLuaHttpRequest::ProcessRequest(int64 InContextID)
{
	// In a room the host sends the request and shares its outcome; the other machines await it
	// under the key that the same request makes on every machine.
	if (UVornicCollabSceneSession* Session = UVornicCollabSceneSession::GetRoomResults(this))
	{
		const FString Verb = RequestData.Verb.Equals(TEXT("REQUEST"), ESearchCase::IgnoreCase) ? FString(TEXT("GET")) : RequestData.Verb;
		ResultKey = Session->NextResultKey(FString::Printf(TEXT("http|%s|%s"), *Verb, *RequestData.Endpoint));
		if (!Session->bIsRoomHost)
		{
			Session->AwaitResult(ResultKey, [Weak = TWeakObjectPtr<UVornicLuaHttpRequest>(this), InContextID](const TSharedRef<FJsonObject>& Result) {
				if (UVornicLuaHttpRequest* This = Weak.Get())
				{
					This->ApplyRoomResult(Result, InContextID);
				}
			});
			ResultKey.Reset();
			return;
		}
	}
	FHttpRequestRef Request = CreateRequest();
	const UVornicLuaJsonObject* Body = IsValid(RequestData.JsonRequest) ? RequestData.JsonRequest : nullptr;
	if (Body && !IsGet(RequestData.Verb))
	{
		Request->SetHeader(TEXT("Content-Type"), TEXT("application/json"));
	}
	for (const FVornicHTTPHeader& Header : RequestData.HeadersMap)
	{
		Request->SetHeader(Header.Key, Header.Value);
	}
	// A GET never carries the body.
	if (Body && Body->Object.IsValid() && !IsGet(RequestData.Verb))
	{
		Request->SetContentAsString(Body->ToString());
	}
	const TSharedPtr<FVornicScriptAnswer, ESPMode::ThreadSafe> Answer = CapAnswer(*Request);
	if (!Answer.IsValid())
	{
		RefuseForScene(InContextID);
		return;
	}
	BindCompletion(*Request, Answer.ToSharedRef(), InContextID, nullptr);
	// The HTTP module refuses addresses other than http(s) and delivers that as a completion
	// without connection.
	Request->ProcessRequest();
}

void UVornicLuaHttpRequest::ProcessRequestWithContent(const TArray<uint8>& Payload, int64 InContextID, APlayerController* PlayerController)
{
	FHttpRequestRef Request = CreateRequest();
	for (const FVornicHTTPHeader& Header : RequestData.HeadersMap)
	{
		Request->SetHeader(Header.Key, Header.Value);
	}
	if (!IsGet(RequestData.Verb))
	{
		Request->SetContent(Payload);
	}
	const TSharedPtr<FVornicScriptAnswer, ESPMode::ThreadSafe> Answer = CapAnswer(*Request);
	if (!Answer.IsValid())
	{
		RefuseForScene(InContextID);
		return;
	}
	AVornicController* Controller = Cast<AVornicController>(PlayerController);
	BindCompletion(*Request, Answer.ToSharedRef(), InContextID, IsValid(Controller) ? Controller : nullptr);
	Request->ProcessRequest();
}

void UVornicLuaHttpRequest::ProcessRequestWithFile(TUniquePtr<IFileHandle> File, TArray<uint8> Head, TArray<uint8> Tail, int64 InContextID, AVornicController* Controller)
{
	FHttpRequestRef Request = CreateRequest();
	for (const FVornicHTTPHeader& Header : RequestData.HeadersMap)
	{
		Request->SetHeader(Header.Key, Header.Value);
	}
	if (!IsGet(RequestData.Verb) && !Request->SetContentFromOpenFile(MoveTemp(File), MoveTemp(Head), MoveTemp(Tail)))
	{
		UE_LOG(LogVornicScriptHttp, Warning, TEXT("The upload to %s was not sent: its file cannot be read"), *FGenericPlatformHttp::GetUrlDomain(RequestData.Endpoint));
		OnRequestFailed_Internal(InContextID);
		return;
	}
	const TSharedPtr<FVornicScriptAnswer, ESPMode::ThreadSafe> Answer = CapAnswer(*Request);
	if (!Answer.IsValid())
	{
		RefuseForScene(InContextID);
		return;
	}
	BindCompletion(*Request, Answer.ToSharedRef(), InContextID, IsValid(Controller) ? Controller : nullptr);
	Request->ProcessRequest();
}

UVornicLuaJsonObject* UVornicLuaHttpRequest::GetResponse()
{
	if (IsValid(RequestData.JsonResponse))
	{
		return RequestData.JsonResponse;
	}
	// A large answer was read on a worker as it came; a small one is read now, within the scene's
	// total like every answer.
	TSharedPtr<FJsonObject> Parsed = MoveTemp(PreparedJson);
	if (!Parsed.IsValid() && !RequestData.ResponseContentAsString.IsEmpty())
	{
		if (!KeptHold.IsValid())
		{
			KeptHold = FVornicSceneAllowance::For(this)->NewHold();
		}
		Parsed = ReadJson(RequestData.ResponseContentAsString, *KeptHold);
	}
	if (Parsed.IsValid())
	{
		// Kept with the request (the transient package is never freed): the parsed answer ends with
		// the request and its scene.
		RequestData.JsonResponse = NewObject<UVornicLuaJsonObject>(this);
		RequestData.JsonResponse->Object = MoveTemp(Parsed);
	}
	return RequestData.JsonResponse;
}

void UVornicLuaHttpRequest::SetResponseCode(const FHttpResponsePtr& Response)
{
	RequestData.ResponseCode = Response.IsValid() ? Response->GetResponseCode() : -1;
}

void UVornicLuaHttpRequest::OnRequestComplete_Internal(FHttpRequestPtr Request, FHttpResponsePtr Response, bool bConnected, int64 ContextID)
{
	SetResponseCode(Response);
	const bool bContinue = CheckResponseValidation(Request, Response, bConnected, ContextID);
	// The room is told of a success whether or not a script waits here (a failure has told it
	// already, and left nothing owed).
	ShareRoomResult(true);
	if (bContinue)
	{
		FinishLuaContext(true, ContextID);
	}
}

void UVornicLuaHttpRequest::OnRequestCompleteWithUser_Internal(FHttpRequestPtr Request, FHttpResponsePtr Response, bool bConnected,
	int64 ContextID, AVornicController* Controller)
{
	SetResponseCode(Response);
	if (CheckResponseValidation(Request, Response, bConnected, ContextID))
	{
		OnResponseWithUser.Broadcast(this, true, Controller);
	}
}

bool UVornicLuaHttpRequest::CheckResponseValidation(FHttpRequestPtr Request, FHttpResponsePtr Response, bool bConnected, int64 ContextID)
{
	SetResponseCode(Response);
	const TSharedPtr<FVornicScriptAnswer, ESPMode::ThreadSafe> Answer = MoveTemp(ArrivedAnswer);
	const TSharedPtr<FString, ESPMode::ThreadSafe> AnswerText = MoveTemp(ArrivedText);
	TSharedPtr<FJsonObject> AnswerJson = MoveTemp(ArrivedJson);
	// An answer that fails is not kept.
	const auto Fail = [this, &Answer, ContextID]() {
		if (Answer.IsValid())
		{
			Answer->Drop();
		}
		OnRequestFailed_Internal(ContextID);
		return false;
	};
	if (Answer.IsValid() && Answer->WasRefused())
	{
		// Past the answer's cap or the scene's total: a failure the script is told of, however the
		// transfer ended.
		ReportStoppedAnswer(*Answer);
		return Fail();
	}
	if (!bConnected)
	{
		const FString Reason = Request.IsValid() ? LexToString(Request->GetFailureReason()) : TEXT("Invalid");
		const UWorld* World = GetWorld();
		const UVornicGameInstance* GameInstance = World ? World->GetGameInstance<UVornicGameInstance>() : nullptr;
		if (UVornicUIManager* UI = GameInstance ? GameInstance->GetUIManager() : nullptr)
		{
			UI->ShowScreenMessage(TEXT("Http Failure Reason: ") + Reason, ERROR_COLOR);
		}
		return Fail();
	}
	const int32 Code = RequestData.ResponseCode;
	if (!Request.IsValid() || Request->GetStatus() != EHttpRequestStatus::Succeeded || !Response.IsValid() || Code < 200 || Code > 206)
	{
		return Fail();
	}
	if (Answer.IsValid())
	{
		if (!KeepAnswer(*Answer, AnswerText.Get()))
		{
			ReportStoppedAnswer(*Answer);
			return Fail();
		}
		PreparedJson = MoveTemp(AnswerJson);
	}
	else
	{
		ForgetAnswer();
		RequestData.ResponseContent = Response->GetContent();
		RequestData.ResponseContentAsString = Response->GetContentAsString();
	}
	RequestData.bSuccessful = true;
	Announce(true);
	return ContextID >= 0;
}

void UVornicLuaHttpRequest::OnRequestFailed_Internal(int64 ContextID)
{
	RequestData.bSuccessful = false;
	ForgetAnswer();
	ShareRoomResult(false);
	Announce(false);
	FinishLuaContext(false, ContextID);
}

void UVornicLuaHttpRequest::Announce(bool bSuccess)
{
	OnResponseV2.Broadcast(this, bSuccess);
	OnResponse.Broadcast();
}

void UVornicLuaHttpRequest::ShareRoomResult(bool bSuccess)
{
	// A result is owed to the room at most once; nothing is owed outside a room.
	if (ResultKey.IsEmpty())
	{
		return;
	}
	const FString Key = MoveTemp(ResultKey);
	ResultKey.Reset();
	if (UVornicCollabSceneSession* Session = UVornicCollabSceneSession::GetRoomResults(this))
	{
		Session->SendResult(Key, [this, bSuccess](FJsonObject& Result) {
			Result.SetBoolField(TEXT("ok"), bSuccess);
			Result.SetNumberField(TEXT("code"), RequestData.ResponseCode);
			Result.SetStringField(TEXT("body"), RequestData.ResponseContentAsString);
		});
	}
}

void UVornicLuaHttpRequest::ApplyRoomResult(const TSharedRef<FJsonObject>& Result, int64 ContextID)
{
	const TSharedPtr<FJsonObject> Object = Result;
	const double Code = VornicCollab::JsonNumber(Object, TEXT("code"), -1.0);
	// Clamped before the cast: the number comes from the room.
	RequestData.ResponseCode = FMath::IsFinite(Code) ? int32(FMath::Clamp(Code, double(MIN_int32), double(MAX_int32))) : -1;
	if (!VornicCollab::JsonBool(Object, TEXT("ok"), false))
	{
		OnRequestFailed_Internal(ContextID);
		return;
	}
	// The host's answer is kept here as a request's own, within the scene's total.
	FString Body = VornicCollab::JsonString(Object, TEXT("body"), FString());
	const FTCHARToUTF8 Utf8(*Body);
	const TSharedRef<FVornicAnswerHold> Hold = FVornicSceneAllowance::For(this)->NewHold();
	if (!Hold->Charge(int64(Body.Len()) * int64(sizeof(TCHAR)) + Utf8.Length()))
	{
		TellScene(FString::Printf(TEXT("The room's answer of %s was not taken: the scene's answers would hold more than %lld bytes"),
			*FGenericPlatformHttp::GetUrlDomain(RequestData.Endpoint), static_cast<long long>(FVornicSceneAllowance::GetMaxHeldBytes())));
		OnRequestFailed_Internal(ContextID);
		return;
	}
	ForgetAnswer();
	RequestData.ResponseContent = TArray<uint8>(reinterpret_cast<const uint8*>(Utf8.Get()), Utf8.Length());
	KeptHold = Hold;
	RequestData.bSuccessful = true;
	if (Body.Len() < TextOnWorkerBytes)
	{
		RequestData.ResponseContentAsString = MoveTemp(Body);
		Announce(true);
		FinishLuaContext(true, ContextID);
		return;
	}
	// A large answer is read as JSON on a worker, as the host's own was.
	const TSharedPtr<FString, ESPMode::ThreadSafe> Text = MakeShared<FString, ESPMode::ThreadSafe>(MoveTemp(Body));
	Async(EAsyncExecution::TaskGraph, [Weak = TWeakObjectPtr<UVornicLuaHttpRequest>(this), Text, Hold, ContextID]() {
		const TSharedPtr<FJsonObject> Json = ReadJson(*Text, *Hold);
		AsyncTask(ENamedThreads::GameThread, [Weak, Text, Json, ContextID]() {
			if (UVornicLuaHttpRequest* This = Weak.Get())
			{
				This->RequestData.ResponseContentAsString = MoveTemp(*Text);
				This->PreparedJson = Json;
				This->Announce(true);
				This->FinishLuaContext(true, ContextID);
			}
		});
	});
}

void UVornicLuaHttpRequest::FinishLuaContext(bool bSuccess, int64 ContextID)
{
	if (ContextID < 0)
	{
		return;
	}
	const UWorld* World = GetWorld();
	const AVornicViewerGameState* State = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	AVornicEventManager* Events = State ? State->EventManagerActor : nullptr;
	if (UVornicLuaExecutionManager* Manager = IsValid(Events) ? UVornicLuaExecutionManager::Get(Events) : nullptr)
	{
		Manager->ServerFinishedExecutionContext(bSuccess,
			{MakeValue<FExecutionData>(), MakeValue<FGenericUObjectPointerData>(this), MakeValue<FBooleanData>(bSuccess)}, ContextID);
	}
}
