#include "LuaHelpers/VornicLuaHttpRequest.h"

#include "Async/Async.h"
#include "CappedResponseBody.h"
#include "Characters/VornicController.h"
#include "Engine/World.h"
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
#include "System/VornicViewerGameState.h"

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

	// An answer this long or longer is made into text on a worker (a few milliseconds of work, or
	// tens at the cap), so that its completion does not hold the frame.
	constexpr int64 TextOnWorkerBytes = 256 * 1024;
}

namespace VornicLuaHttpLimits
{
	const FDownloadLimitSettings Answer(TEXT("VornicScripts"), {.MaxBytes = 16ll * 1024 * 1024}, {.MaxBytes = TEXT("HttpAnswerMaxBytes")});
}

FDownloadLimits UVornicLuaHttpRequest::GetAnswerLimits()
{
	return VornicLuaHttpLimits::Answer.Get();
}

TSharedRef<FCappedResponseBody, ESPMode::ThreadSafe> UVornicLuaHttpRequest::CapAnswer(IHttpRequest& Request)
{
	return FCappedResponseBody::Attach(Request, GetAnswerLimits());
}

void UVornicLuaHttpRequest::KeepAnswer(FVornicLuaHttpRequestData& Data, FCappedResponseBody& Answer, FString* Text)
{
	Data.ResponseContent = Answer.TakeBytes();
	Data.ResponseContentAsString = Text ? MoveTemp(*Text)
		: FString(std::string_view(reinterpret_cast<const char*>(Data.ResponseContent.GetData()), size_t(Data.ResponseContent.Num())));
}

void UVornicLuaHttpRequest::ReportStoppedAnswer(const FCappedResponseBody& Answer) const
{
	const FString Error = FString::Printf(TEXT("The answer of %s was not taken: %s"), *FGenericPlatformHttp::GetUrlDomain(RequestData.Endpoint), *Answer.DescribeStop());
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

void UVornicLuaHttpRequest::BindCompletion(IHttpRequest& Request, int64 ContextID, AVornicController* Controller)
{
	const TSharedRef<FCappedResponseBody, ESPMode::ThreadSafe> Answer = CapAnswer(Request);
	const TWeakObjectPtr<AVornicController> WeakController(Controller);
	const bool bForUser = Controller != nullptr;
	// Held weakly: an answer that arrives after the request object is gone is dropped.
	Request.OnProcessRequestComplete().BindWeakLambda(this, [this, Answer, ContextID, WeakController, bForUser](FHttpRequestPtr Done, FHttpResponsePtr Response, bool bConnected) {
		if (!bConnected || Answer->WasStopped() || Answer->Num() < TextOnWorkerBytes)
		{
			CompleteWithAnswer(Done, Response, bConnected, ContextID, bForUser, WeakController.Get(), Answer, nullptr);
			return;
		}
		Async(EAsyncExecution::TaskGraph, [Weak = TWeakObjectPtr<UVornicLuaHttpRequest>(this), Answer, Done, Response, ContextID, WeakController, bForUser]() {
			const TSharedPtr<FString, ESPMode::ThreadSafe> Text = MakeShared<FString, ESPMode::ThreadSafe>(Answer->GetText());
			AsyncTask(ENamedThreads::GameThread, [Weak, Answer, Done, Response, ContextID, WeakController, bForUser, Text]() {
				if (UVornicLuaHttpRequest* This = Weak.Get())
				{
					This->CompleteWithAnswer(Done, Response, true, ContextID, bForUser, WeakController.Get(), Answer, Text);
				}
			});
		});
	});
}

void UVornicLuaHttpRequest::CompleteWithAnswer(FHttpRequestPtr Request, FHttpResponsePtr Response, bool bConnected, int64 ContextID, bool bForUser,
	AVornicController* Controller, const TSharedRef<FCappedResponseBody, ESPMode::ThreadSafe>& Answer, TSharedPtr<FString, ESPMode::ThreadSafe> Text)
{
	ArrivedAnswer = Answer;
	ArrivedText = MoveTemp(Text);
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
	BindCompletion(*Request, InContextID, nullptr);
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
	AVornicController* Controller = Cast<AVornicController>(PlayerController);
	BindCompletion(*Request, InContextID, IsValid(Controller) ? Controller : nullptr);
	Request->ProcessRequest();
}

void UVornicLuaHttpRequest::ProcessRequestWithFile(const FString& Path, TArray<uint8> Head, TArray<uint8> Tail, int64 InContextID, AVornicController* Controller)
{
	FHttpRequestRef Request = CreateRequest();
	for (const FVornicHTTPHeader& Header : RequestData.HeadersMap)
	{
		Request->SetHeader(Header.Key, Header.Value);
	}
	if (!IsGet(RequestData.Verb) && !Request->SetContentAsStreamedFile(Path, MoveTemp(Head), MoveTemp(Tail)))
	{
		UE_LOG(LogVornicScriptHttp, Warning, TEXT("The upload to %s was not sent: its file cannot be read"), *FGenericPlatformHttp::GetUrlDomain(RequestData.Endpoint));
		OnRequestFailed_Internal(InContextID);
		return;
	}
	BindCompletion(*Request, InContextID, IsValid(Controller) ? Controller : nullptr);
	Request->ProcessRequest();
}

UVornicLuaJsonObject* UVornicLuaHttpRequest::GetResponse()
{
	if (!IsValid(RequestData.JsonResponse))
	{
		RequestData.JsonResponse = UVornicLuaJsonObject::FromString(RequestData.ResponseContentAsString);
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
	const TSharedPtr<FCappedResponseBody, ESPMode::ThreadSafe> Answer = MoveTemp(ArrivedAnswer);
	const TSharedPtr<FString, ESPMode::ThreadSafe> AnswerText = MoveTemp(ArrivedText);
	if (Answer.IsValid() && Answer->WasStopped())
	{
		// Past the answer's cap: a failure the script is told of, however the transfer ended.
		ReportStoppedAnswer(*Answer);
		OnRequestFailed_Internal(ContextID);
		return false;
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
		OnRequestFailed_Internal(ContextID);
		return false;
	}
	const int32 Code = RequestData.ResponseCode;
	if (!Request.IsValid() || Request->GetStatus() != EHttpRequestStatus::Succeeded || !Response.IsValid() || Code < 200 || Code > 206)
	{
		OnRequestFailed_Internal(ContextID);
		return false;
	}
	if (Answer.IsValid())
	{
		KeepAnswer(RequestData, *Answer, AnswerText.Get());
	}
	else
	{
		RequestData.ResponseContent = Response->GetContent();
		RequestData.ResponseContentAsString = Response->GetContentAsString();
	}
	RequestData.JsonResponse = nullptr;
	RequestData.bSuccessful = true;
	Announce(true);
	return ContextID >= 0;
}

void UVornicLuaHttpRequest::OnRequestFailed_Internal(int64 ContextID)
{
	RequestData.bSuccessful = false;
	RequestData.JsonResponse = nullptr;
	RequestData.ResponseContentAsString.Reset();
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
	RequestData.ResponseContentAsString = VornicCollab::JsonString(Object, TEXT("body"), FString());
	const FTCHARToUTF8 Utf8(*RequestData.ResponseContentAsString);
	RequestData.ResponseContent = TArray<uint8>(reinterpret_cast<const uint8*>(Utf8.Get()), Utf8.Length());
	RequestData.JsonResponse = nullptr;
	RequestData.bSuccessful = true;
	Announce(true);
	FinishLuaContext(true, ContextID);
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
