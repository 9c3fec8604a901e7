#include "LuaHelpers/VornicLuaHttpRequest.h"

#include "Async/Async.h"
#include "CappedResponseBody.h"
#include "Characters/VornicController.h"
#include "Engine/World.h"
#include "GenericPlatform/GenericPlatformFile.h"
#include "GenericPlatform/GenericPlatformHttp.h"
#include "EventsSystems/Dynamic/VornicDynamicData.h"
#include "EventsSystems/VornicEventManager.h"
#include "HttpForbiddenHeaders.h"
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
#include "LuaHelpers/VornicScriptObject.h"
#include "Async/GameThreadInbox.h"
#include "HAL/PlatformTime.h"
#include "Misc/LimitSetting.h"
#include "Misc/ShownText.h"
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

	// Refused requests: one log line a burst, for each reason.
	FQuietBurst RefusedRequests;
	FQuietBurst RefusedForHeaders;
	FQuietBurst RefusedForForbiddenHeaders;
}

namespace VornicLuaHttpLimits
{
	const FDownloadLimitSettings Answer(TEXT("VornicScripts"), {.MaxBytes = 16ll * 1024 * 1024}, {.MaxBytes = TEXT("HttpAnswerMaxBytes")});
	// Far more names than any service reads (servers refuse about a hundred), so that a script's
	// request costs its headers once, bounded.
	const TLimitSetting<int32> MaxHeaders(TEXT("VornicScripts"), TEXT("MaxRequestHeaders"), 256, 1, 1 << 20);
}

int32 UVornicLuaHttpRequest::GetMaxHeaders()
{
	return VornicLuaHttpLimits::MaxHeaders.Get();
}

FDownloadLimits UVornicLuaHttpRequest::GetAnswerLimits()
{
	return VornicLuaHttpLimits::Answer.Get();
}

TSharedPtr<FVornicScriptAnswer, ESPMode::ThreadSafe> UVornicLuaHttpRequest::CapAnswer(const FHttpRequestRef& Request) const
{
	TSharedPtr<FVornicRequestSlot> Slot = FVornicSceneAllowance::For(this)->TryStartRequest();
	if (!Slot.IsValid())
	{
		return nullptr;
	}
	return StreamAnswer(Request, MoveTemp(Slot));
}

TSharedRef<FVornicScriptAnswer, ESPMode::ThreadSafe> UVornicLuaHttpRequest::StreamAnswer(const FHttpRequestRef& Request, TSharedPtr<FVornicRequestSlot> Slot) const
{
	const TSharedRef<FVornicScriptAnswer, ESPMode::ThreadSafe> Answer =
		MakeShared<FVornicScriptAnswer, ESPMode::ThreadSafe>(GetAnswerLimits(), FVornicSceneAllowance::For(this)->NewHold(), MoveTemp(Slot));
	FVornicScriptAnswer::StreamInto(Request, Answer);
	return Answer;
}

bool UVornicLuaHttpRequest::KeepAnswer(FVornicScriptAnswer& Answer, FString* Text)
{
	// The text of an answer made here costs at most two bytes a byte; one made before was charged
	// before it was made.
	if (!Text && !Answer.GetHold()->ChargeMakingRoom(Answer.Num() * int64(sizeof(TCHAR))))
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
	// The wrapper lives on (with what its JSON holds) while a script still refers to it.
	RequestData.JsonResponse = nullptr;
	ResponseHeld.Reset();
	PreparedJson.Reset();
	PreparedJsonHold.Reset();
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

void UVornicLuaHttpRequest::RefuseForScene(const TObjectHold<UVornicLuaHttpRequest>& Held, int64 ContextID)
{
	if (RefusedRequests.Note(FPlatformTime::Seconds()))
	{
		UE_LOG(LogVornicScriptHttp, Warning, TEXT("Script requests refused: the scene has %d in flight and %d waiting"), FVornicSceneAllowance::GetMaxRequests(),
			FVornicSceneAllowance::GetMaxWaitingRequests());
	}
	TellScene(FString::Printf(TEXT("The request to %s was not sent: the scene has %d requests in flight and %d waiting"),
		*FGenericPlatformHttp::GetUrlDomain(RequestData.Endpoint), FVornicSceneAllowance::GetMaxRequests(), FVornicSceneAllowance::GetMaxWaitingRequests()));
	FailAfterTheCall(Held, ContextID);
}

void UVornicLuaHttpRequest::FailAfterTheCall(const TObjectHold<UVornicLuaHttpRequest>& Held, int64 ContextID)
{
	// Told after the call that started it, as every outcome is, the request held until then by the
	// hold its start took.
	AsyncTask(ENamedThreads::GameThread, [Held, ContextID]() {
		if (UVornicLuaHttpRequest* This = Held.Get())
		{
			This->SetResponseCode(nullptr);
			This->OnRequestFailed_Internal(ContextID);
		}
	});
}

TSharedPtr<FJsonObject> UVornicLuaHttpRequest::ReadJson(const FString& Text, FVornicAnswerHold& Hold, bool bMakeRoom, int64* OutCharged)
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
	if (!(bMakeRoom ? Hold.ChargeMakingRoom(Estimate) : Hold.Charge(Estimate)))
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
	if (OutCharged)
	{
		*OutCharged = Estimate;
	}
	return Parsed;
}

// One transfer's outcome on its way to the request: the HTTP module's, then the answer's text and
// JSON as they are made. The request is held until the outcome is told.
struct UVornicLuaHttpRequest::FTransferOutcome
{
	FHttpRequestPtr Request;
	FHttpResponsePtr Response;
	bool bConnected = false;
	int64 ContextID = -1;
	bool bForUser = false;
	TWeakObjectPtr<AVornicController> Controller;
	TSharedPtr<FVornicScriptAnswer, ESPMode::ThreadSafe> Answer;
	TSharedPtr<FVornicSceneAllowance, ESPMode::ThreadSafe> Allowance;
	TObjectHold<UVornicLuaHttpRequest> Flight;
	TSharedPtr<FString, ESPMode::ThreadSafe> Text;
	TSharedPtr<FJsonObject> Json;
	TSharedPtr<FVornicAnswerHold> JsonHold;
};

void UVornicLuaHttpRequest::Send(const FHttpRequestRef& Request, int64 ContextID, AVornicController* Controller)
{
	// Sent once the scene has a slot for it, in the order sent. The request is held from here until
	// it is told: while it waits and is in flight, or, refused, until its failure is told after the
	// call (one that nothing else holds would otherwise be let go as the refused start is dropped).
	const TObjectHold<UVornicLuaHttpRequest> Held(this);
	const TWeakObjectPtr<AVornicController> WeakController(Controller);
	const bool bForUser = Controller != nullptr;
	const bool bTaken = FVornicSceneAllowance::For(this)->StartRequest(
		[Held, Request, ContextID, WeakController, bForUser](TSharedPtr<FVornicRequestSlot> Slot) {
			UVornicLuaHttpRequest* This = Held.Get();
			if (!This)
			{
				return;
			}
			if (!Slot.IsValid())
			{
				// The scene ended while it waited: never sent.
				This->FailAfterTheCall(Held, ContextID);
				return;
			}
			This->BindCompletion(*Request, This->StreamAnswer(Request, MoveTemp(Slot)), ContextID, bForUser, WeakController);
			// The HTTP module refuses addresses other than http(s) and delivers that as a
			// completion without connection.
			Request->ProcessRequest();
		});
	if (!bTaken)
	{
		RefuseForScene(Held, ContextID);
	}
}

void UVornicLuaHttpRequest::BindCompletion(IHttpRequest& Request, const TSharedRef<FVornicScriptAnswer, ESPMode::ThreadSafe>& Answer, int64 ContextID,
	bool bForUser, TWeakObjectPtr<AVornicController> Controller)
{
	const TSharedRef<FTransferOutcome, ESPMode::ThreadSafe> Outcome = MakeShared<FTransferOutcome, ESPMode::ThreadSafe>();
	Outcome->ContextID = ContextID;
	Outcome->bForUser = bForUser;
	Outcome->Controller = Controller;
	Outcome->Answer = Answer;
	Outcome->Allowance = FVornicSceneAllowance::For(this);
	Outcome->Flight = this;
	Request.OnProcessRequestComplete().BindLambda([Outcome](FHttpRequestPtr Done, FHttpResponsePtr Response, bool bConnected) {
		Outcome->Request = Done;
		Outcome->Response = Response;
		Outcome->bConnected = bConnected;
		ContinueTransfer(Outcome);
	});
}

void UVornicLuaHttpRequest::ContinueTransfer(const TSharedRef<FTransferOutcome, ESPMode::ThreadSafe>& Outcome)
{
	if (UVornicLuaHttpRequest* This = Outcome->Flight.Get())
	{
		This->FinishTransfer(Outcome);
		return;
	}
	// The request is gone: its answer goes with it.
	Outcome->Answer->Drop();
	Outcome->Answer->EndFlight();
	Outcome->Request.Reset();
	Outcome->Response.Reset();
}

void UVornicLuaHttpRequest::FinishTransfer(const TSharedRef<FTransferOutcome, ESPMode::ThreadSafe>& Outcome)
{
	FVornicScriptAnswer& Answer = *Outcome->Answer;
	if (!Outcome->bConnected || Answer.WasRefused() || Outcome->Text.IsValid())
	{
		Complete(Outcome);
		return;
	}
	// Its text is charged before it is made, in the line of the scene's answers: it waits while the
	// line has no room for it, and fails once the answer is first and the scene has none.
	const int64 TextBytes = Answer.Num() * int64(sizeof(TCHAR));
	const EVornicCharge Charged = Answer.GetHold()->ChargeOrWait(TextBytes, [Outcome]() {
		AsyncTask(ENamedThreads::GameThread, [Outcome]() { ContinueTransfer(Outcome); });
	});
	if (Charged == EVornicCharge::HeldBack)
	{
		return;
	}
	if (Charged == EVornicCharge::Refused)
	{
		Answer.MarkOverSceneTotal();
		Complete(Outcome);
		return;
	}
	if (Answer.Num() < TextOnWorkerBytes)
	{
		Outcome->Text = MakeShared<FString, ESPMode::ThreadSafe>(Answer.GetText());
		Answer.GetHold()->Release(TextBytes - int64(Outcome->Text->Len()) * int64(sizeof(TCHAR)));
		Complete(Outcome);
		return;
	}
	// A large answer's text and JSON are made on a worker, so that they do not hold a frame; its
	// JSON is read when it fits the line now (else GetResponse reads it later).
	Async(EAsyncExecution::TaskGraph, [Outcome, TextBytes]() {
		FVornicAnswerHold& Hold = *Outcome->Answer->GetHold();
		Outcome->Text = MakeShared<FString, ESPMode::ThreadSafe>(Outcome->Answer->GetText());
		Hold.Release(TextBytes - int64(Outcome->Text->Len()) * int64(sizeof(TCHAR)));
		int64 JsonBytes = 0;
		Outcome->Json = ReadJson(*Outcome->Text, Hold, false, &JsonBytes);
		if (Outcome->Json.IsValid())
		{
			Outcome->JsonHold = Outcome->Allowance->NewHold();
			Hold.MoveTo(*Outcome->JsonHold, JsonBytes);
		}
		AsyncTask(ENamedThreads::GameThread, [Outcome]() { ContinueTransfer(Outcome); });
	});
}

void UVornicLuaHttpRequest::Complete(const TSharedRef<FTransferOutcome, ESPMode::ThreadSafe>& Outcome)
{
	// Complete with its text: the answer leaves the line, and its slot is the scene's next request's.
	Outcome->Answer->EndFlight();
	ArrivedAnswer = Outcome->Answer;
	ArrivedText = MoveTemp(Outcome->Text);
	ArrivedJson = MoveTemp(Outcome->Json);
	ArrivedJsonHold = MoveTemp(Outcome->JsonHold);
	if (Outcome->bForUser)
	{
		OnRequestCompleteWithUser_Internal(Outcome->Request, Outcome->Response, Outcome->bConnected, Outcome->ContextID, Outcome->Controller.Get());
	}
	else
	{
		OnRequestComplete_Internal(Outcome->Request, Outcome->Response, Outcome->bConnected, Outcome->ContextID);
	}
	ArrivedAnswer.Reset();
	ArrivedText.Reset();
	ArrivedJson.Reset();
	ArrivedJsonHold.Reset();
	// Told: the request lives on only while something else refers to it. The HTTP request's
	// completion holds the outcome, so the outcome lets go of the request and its response.
	Outcome->Flight.Reset();
	Outcome->Request.Reset();
	Outcome->Response.Reset();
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
	TArray<FVornicHTTPHeader>& Headers = RequestData.HeadersMap;
	if (const int32 Index = FindHeader(FieldName); Index != INDEX_NONE)
	{
		Headers[Index].Value = StringValue;
		return;
	}
	if (Headers.Num() - OwnHeaders >= GetMaxHeaders())
	{
		bHeadersPastCap = true;
		return;
	}
	HeaderIndex.Add(FieldName, Headers.Num());
	Headers.Add(FVornicHTTPHeader{FieldName, StringValue});
	IndexedHeaders = Headers.Num();
}

void UVornicLuaHttpRequest::SetOwnHeader(const FString& FieldName, const FString& StringValue)
{
	TArray<FVornicHTTPHeader>& Headers = RequestData.HeadersMap;
	if (const int32 Index = FindHeader(FieldName); Index != INDEX_NONE)
	{
		Headers[Index].Value = StringValue;
		return;
	}
	HeaderIndex.Add(FieldName, Headers.Num());
	Headers.Add(FVornicHTTPHeader{FieldName, StringValue});
	IndexedHeaders = Headers.Num();
	++OwnHeaders;
}

void UVornicLuaHttpRequest::IndexHeaders()
{
	const TArray<FVornicHTTPHeader>& Headers = RequestData.HeadersMap;
	if (IndexedHeaders != Headers.Num())
	{
		// The record was given anew (a machine's outcome, a server's order): indexed once more, a
		// name at its last place.
		HeaderIndex.Reset();
		for (int32 Index = 0; Index < Headers.Num(); ++Index)
		{
			HeaderIndex.Add(Headers[Index].Key, Index);
		}
		IndexedHeaders = Headers.Num();
		OwnHeaders = 0;
	}
}

int32 UVornicLuaHttpRequest::FindHeader(const FString& Name)
{
	IndexHeaders();
	const TArray<FVornicHTTPHeader>& Headers = RequestData.HeadersMap;
	const int32* Found = HeaderIndex.Find(Name);
	return Found && Headers.IsValidIndex(*Found) && Headers[*Found].Key.Equals(Name, ESearchCase::IgnoreCase) ? *Found : INDEX_NONE;
}

void UVornicLuaHttpRequest::SetHeadersOn(IHttpRequest& Request) const
{
	for (const FVornicHTTPHeader& Header : RequestData.HeadersMap)
	{
		Request.SetHeader(Header.Key, Header.Value);
	}
}

bool UVornicLuaHttpRequest::RefuseIfHeadersRefused(int64 ContextID)
{
	if (!SayIfTooManyHeaders() && !SayIfForbiddenHeader())
	{
		return false;
	}
	FailAfterTheCall(TObjectHold<UVornicLuaHttpRequest>(this), ContextID);
	return true;
}

bool UVornicLuaHttpRequest::SayIfForbiddenHeader() const
{
	const FVornicHTTPHeader* Forbidden = RequestData.HeadersMap.FindByPredicate(
		[](const FVornicHTTPHeader& Header) { return HttpForbidden::IsForbiddenRequestHeader(Header.Key, Header.Value); });
	if (!Forbidden)
	{
		return false;
	}
	// The name is the script's text: shown plain and short.
	const FString Name = FShownText::Plain(Forbidden->Key, 64);
	if (RefusedForForbiddenHeaders.Note(FPlatformTime::Seconds()))
	{
		UE_LOG(LogVornicScriptHttp, Warning, TEXT("Script requests refused: they set %s, a header this machine sets itself (the framing, routing and browser headers)"), *Name);
	}
	TellScene(FString::Printf(TEXT("The request to %s was not sent: a scene's request may not set the header %s"), *FGenericPlatformHttp::GetUrlDomain(RequestData.Endpoint), *Name));
	return true;
}

bool UVornicLuaHttpRequest::SayIfTooManyHeaders()
{
	IndexHeaders();
	const int32 Cap = GetMaxHeaders();
	if (!bHeadersPastCap && RequestData.HeadersMap.Num() - OwnHeaders <= Cap)
	{
		return false;
	}
	if (RefusedForHeaders.Note(FPlatformTime::Seconds()))
	{
		UE_LOG(LogVornicScriptHttp, Warning, TEXT("Script requests refused: they name more than %d headers ([VornicScripts] MaxRequestHeaders)"), Cap);
	}
	TellScene(FString::Printf(TEXT("The request to %s was not sent: it names more than %d headers"), *FGenericPlatformHttp::GetUrlDomain(RequestData.Endpoint), Cap));
	return true;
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
	// The scene's request travels on connections of its own, never on one the viewer uses for the
	// user's requests.
	Request->SetConnectionPool(EHttpConnectionPool::Composed);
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
			// Held until the host's outcome comes.
			Session->AwaitResult(ResultKey, [Held = TObjectHold<UVornicLuaHttpRequest>(this), InContextID](const TSharedRef<FJsonObject>& Result) {
				if (UVornicLuaHttpRequest* This = Held.Get())
				{
					This->ApplyRoomResult(Result, InContextID);
				}
			});
			ResultKey.Reset();
			return;
		}
	}
	if (RefuseIfHeadersRefused(InContextID))
	{
		return;
	}
	FHttpRequestRef Request = CreateRequest();
	const UVornicLuaJsonObject* Body = IsValid(RequestData.JsonRequest) ? RequestData.JsonRequest : nullptr;
	if (Body && !IsGet(RequestData.Verb))
	{
		Request->SetHeader(TEXT("Content-Type"), TEXT("application/json"));
	}
	SetHeadersOn(*Request);
	// A GET never carries the body.
	if (Body && Body->Object.IsValid() && !IsGet(RequestData.Verb))
	{
		Request->SetContentAsString(Body->ToString());
	}
	Send(Request, InContextID, nullptr);
}

void UVornicLuaHttpRequest::ProcessRequestWithContent(const TArray<uint8>& Payload, int64 InContextID, APlayerController* PlayerController)
{
	if (RefuseIfHeadersRefused(InContextID))
	{
		return;
	}
	FHttpRequestRef Request = CreateRequest();
	SetHeadersOn(*Request);
	if (!IsGet(RequestData.Verb))
	{
		Request->SetContent(Payload);
	}
	AVornicController* Controller = Cast<AVornicController>(PlayerController);
	Send(Request, InContextID, IsValid(Controller) ? Controller : nullptr);
}

void UVornicLuaHttpRequest::ProcessRequestWithFile(TUniquePtr<IFileHandle> File, TArray<uint8> Head, TArray<uint8> Tail, int64 InContextID, AVornicController* Controller)
{
	if (RefuseIfHeadersRefused(InContextID))
	{
		return;
	}
	FHttpRequestRef Request = CreateRequest();
	SetHeadersOn(*Request);
	if (!IsGet(RequestData.Verb) && !Request->SetContentFromOpenFile(MoveTemp(File), MoveTemp(Head), MoveTemp(Tail)))
	{
		UE_LOG(LogVornicScriptHttp, Warning, TEXT("The upload to %s was not sent: its file cannot be read"), *FGenericPlatformHttp::GetUrlDomain(RequestData.Endpoint));
		OnRequestFailed_Internal(InContextID);
		return;
	}
	Send(Request, InContextID, IsValid(Controller) ? Controller : nullptr);
}

UVornicLuaJsonObject* UVornicLuaHttpRequest::GetResponse()
{
	if (UVornicLuaJsonObject* Made = ResponseHeld.Get())
	{
		return Made;
	}
	// A large answer was read on a worker as it came; a small one is read now, within the scene's
	// total like every answer (the scripts asked for room first when it does not fit).
	TSharedPtr<FJsonObject> Parsed = MoveTemp(PreparedJson);
	TSharedPtr<FVornicAnswerHold> Charge = MoveTemp(PreparedJsonHold);
	if (!Parsed.IsValid() && !RequestData.ResponseContentAsString.IsEmpty())
	{
		Charge = FVornicSceneAllowance::For(this)->NewHold();
		Parsed = ReadJson(RequestData.ResponseContentAsString, *Charge, true);
	}
	if (!Parsed.IsValid())
	{
		return nullptr;
	}
	// The wrapper is the script's (under this request's outer, so that it outlives the request while
	// referred to) and carries what its JSON holds.
	UVornicLuaJsonObject* Wrapper = VornicScriptObject::Make<UVornicLuaJsonObject>(GetOuter());
	Wrapper->Object = MoveTemp(Parsed);
	Wrapper->Charge = MoveTemp(Charge);
	ResponseHeld = Wrapper;
	RequestData.JsonResponse = Wrapper;
	return Wrapper;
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
	TSharedPtr<FVornicAnswerHold> AnswerJsonHold = MoveTemp(ArrivedJsonHold);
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
		PreparedJsonHold = MoveTemp(AnswerJsonHold);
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
	if (!Hold->ChargeMakingRoom(int64(Body.Len()) * int64(sizeof(TCHAR)) + Utf8.Length()))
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
	const TSharedPtr<FVornicAnswerHold> JsonHold = FVornicSceneAllowance::For(this)->NewHold();
	Async(EAsyncExecution::TaskGraph, [Held = TObjectHold<UVornicLuaHttpRequest>(this), Text, JsonHold, ContextID]() {
		const TSharedPtr<FJsonObject> Json = ReadJson(*Text, *JsonHold, false);
		AsyncTask(ENamedThreads::GameThread, [Held, Text, Json, JsonHold, ContextID]() {
			if (UVornicLuaHttpRequest* This = Held.Get())
			{
				This->RequestData.ResponseContentAsString = MoveTemp(*Text);
				This->PreparedJson = Json;
				This->PreparedJsonHold = Json.IsValid() ? JsonHold : nullptr;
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
