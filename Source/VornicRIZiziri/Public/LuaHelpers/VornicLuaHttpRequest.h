// An HTTP request made by a script: the script sets verb, endpoint, headers and a JSON body, starts
// it with the id of its execution context, and resumes with the request and a success flag once the
// answer is in. Its data record travels whole between machines.
#pragma once

#include "CoreMinimal.h"
#include "Dom/JsonObject.h"
#include "GameFramework/PlayerController.h"
#include "HttpFwd.h"
#include "LuaHelpers/VornicLuaJsonObject.h"
#include "UObject/Object.h"
#include "UObject/ObjectHold.h"
#include "UObject/ScriptDelegates.h"
#include "VornicLuaHttpRequest.generated.h"

class AVornicController;
class FVornicAnswerHold;
class FVornicRequestSlot;
class IFileHandle;
class FVornicScriptAnswer;
class UVornicLuaHttpRequest;
class UVornicLuaJsonObject;
struct FDownloadLimits;

USTRUCT()
struct VORNICRIZIZIRI_API FVornicHTTPHeader
{
	GENERATED_BODY()

	UPROPERTY()
	FString Key;
	UPROPERTY()
	FString Value;
};

USTRUCT()
struct VORNICRIZIZIRI_API FVornicLuaHttpRequestData
{
	GENERATED_BODY()

	UPROPERTY()
	FString ResponseContentAsString;
	UPROPERTY()
	TArray<uint8> ResponseContent;
	// -1 while there was no response.
	UPROPERTY()
	int32 ResponseCode = -1;
	// Headers to send, in the order first added, each name once (letter case aside: AddHeader gives
	// a name set again its new value). A record from another machine may name one twice: the later
	// value is sent.
	UPROPERTY()
	TArray<FVornicHTTPHeader> HeadersMap;
	UPROPERTY()
	FString Verb = TEXT("GET");
	UPROPERTY()
	FString Endpoint;
	UPROPERTY()
	bool bSuccessful = false;
	UPROPERTY()
	UVornicLuaJsonObject* JsonRequest = nullptr;
	// The last body parsed as a JSON object; made by GetResponse, dropped on every new outcome (the
	// wrapper lives on while a script still refers to it).
	UPROPERTY()
	UVornicLuaJsonObject* JsonResponse = nullptr;
};

DECLARE_DYNAMIC_MULTICAST_DELEGATE(FOnLuaHttpRequestResponse);
DECLARE_DYNAMIC_MULTICAST_DELEGATE_TwoParams(FOnLuaHttpRequestResponseV2, UVornicLuaHttpRequest*, Request, bool, bSucess);
DECLARE_MULTICAST_DELEGATE_ThreeParams(FOnLuaHttpRequestResponseWithUser, UVornicLuaHttpRequest*, bool, AVornicController*);

UCLASS()
class VORNICRIZIZIRI_API UVornicLuaHttpRequest : public UObject
{
	GENERATED_BODY()

public:
	// Gives back what its answer holds of the scene's total.
	void BeginDestroy() override;
	// A script's request that nothing refers to any more (VornicScriptObject.h): its answer goes.
	void OnLetGo() { ForgetAnswer(); }

	UFUNCTION()
	void SetEndpoint(const FString& InEndpoint);
	// One of "GET", "POST", "DELETE", "PUT", "REQUEST", "PATCH" in any case; anything else is "GET".
	UFUNCTION()
	void SetVerb(const FString& InRequestVerb);
	// Sets a header: a name already set (ignoring letter case) gets the new value in its place. Past
	// the scene scripts' cap of names (the engine ini's [VornicScripts] MaxRequestHeaders) nothing
	// more is kept, and the request is refused when it is sent; so is one that names a header this
	// machine sets itself (Content-Length, Transfer-Encoding, Host, Connection, Cookie, Proxy-*,
	// Sec-*, ...: the Fetch standard's forbidden request-header names).
	UFUNCTION()
	void AddHeader(const FString& FieldName, const FString& StringValue);
	// The cap of a request's header names ([VornicScripts] MaxRequestHeaders).
	static int32 GetMaxHeaders();
	// Sets a header this machine gives the request itself (an upload's form type): in the place of
	// one the record names so (ignoring letter case), else added, at the cap too, and never counted
	// against it.
	void SetOwnHeader(const FString& FieldName, const FString& StringValue);
	// True when the record names more headers than the cap (set past it by the scene, or given whole
	// by a room's server): said in one log line a burst and to the scene; the caller fails it.
	bool SayIfTooManyHeaders();
	// The body shares the given object, so changes made before the request starts are sent.
	UFUNCTION()
	void SetRequestBody(UVornicLuaJsonObject* InJsonBody);
	// Sends the request and continues the execution context when it ends (none for a negative id).
	UFUNCTION()
	void ProcessRequest(int64 InContextID);
	// Sends the bytes as body at once; a live viewer controller is told of a success instead of the
	// context. (Declared with the engine's controller type: the viewer's controller header reaches
	// this one through its relay.)
	UFUNCTION()
	void ProcessRequestWithContent(const TArray<uint8>& Payload, int64 InContextID, APlayerController* controller);
	// Sends the open file as the body, streamed from it between Head and Tail (a form's parts around
	// it), so that nothing of the file is held in memory; the outcome is told as
	// ProcessRequestWithContent tells it. A file that cannot be read fails the request at once.
	void ProcessRequestWithFile(TUniquePtr<IFileHandle> File, TArray<uint8> Head, TArray<uint8> Tail, int64 InContextID, AVornicController* Controller);
	UFUNCTION()
	int32 GetResponseCode() const { return RequestData.ResponseCode; }
	UFUNCTION()
	FString GetResponseContentAsString() const { return RequestData.ResponseContentAsString; }
	// The body as a JSON object (parsed once per outcome), none when it is not one.
	UFUNCTION()
	UVornicLuaJsonObject* GetResponse();
	UFUNCTION()
	bool IsSuccessful() const { return RequestData.bSuccessful; }

	// Fired on every outcome, V2 first.
	UPROPERTY(BlueprintAssignable)
	FOnLuaHttpRequestResponse OnResponse;
	UPROPERTY(BlueprintAssignable)
	FOnLuaHttpRequestResponseV2 OnResponseV2;
	// Fired by a successful ProcessRequestWithContent that was given a controller.
	FOnLuaHttpRequestResponseWithUser OnResponseWithUser;

	// The room-result key this machine owes or awaits; empty otherwise.
	FString ResultKey;
	UPROPERTY()
	FVornicLuaHttpRequestData RequestData;

	static const TArray<FString> AllVerbs;

	// What a script's answer may hold (Engine.ini [VornicScripts], a positive number each):
	// HttpAnswerMaxBytes (16 MiB), so that a server cannot make the viewer hold its answer several
	// times over; past it the request fails and the script is told why. Beside it, the scene's
	// allowance (FVornicSceneAllowance) bounds the requests in flight (the others wait their turn)
	// and the bytes all the scene's answers hold (as they arrive, and their bytes, text and JSON
	// while requests keep them): answers that cannot all fit are held back while earlier ones
	// complete.
	static FDownloadLimits GetAnswerLimits();
	// Makes the request keep its answer within GetAnswerLimits and the scene's allowance, as it
	// arrives; null, with nothing attached, when the scene has no request slot free now.
	TSharedPtr<FVornicScriptAnswer, ESPMode::ThreadSafe> CapAnswer(const FHttpRequestRef& Request) const;
	// The answer's bytes moved into the record (ResponseContent, and as UTF-8 text
	// ResponseContentAsString, or Text when it was made and charged already), copied no more than
	// that and kept within the scene's total; false, keeping nothing, past it.
	bool KeepAnswer(FVornicScriptAnswer& Answer, FString* Text = nullptr);
	// Tells the script's scene (its screen and its error listeners) that the answer was stopped.
	void ReportStoppedAnswer(const FVornicScriptAnswer& Answer) const;

	// Completion of the HTTP module's request (also used when a request could not start).
	void OnRequestComplete_Internal(FHttpRequestPtr Request, FHttpResponsePtr Response, bool bConnected, int64 ContextID);
	void OnRequestCompleteWithUser_Internal(FHttpRequestPtr Request, FHttpResponsePtr Response, bool bConnected, int64 ContextID,
		AVornicController* Controller);

private:
	struct FTransferOutcome;

	FHttpRequestRef CreateRequest() const;
	// The answer of a request with a slot, streamed within the limits as it arrives.
	TSharedRef<FVornicScriptAnswer, ESPMode::ThreadSafe> StreamAnswer(const FHttpRequestRef& Request, TSharedPtr<FVornicRequestSlot> Slot) const;
	// Sends the request once the scene has a slot for it (this object held while it waits and while
	// it is in flight); a request the scene has no place for fails after the call.
	void Send(const FHttpRequestRef& Request, int64 ContextID, AVornicController* Controller);
	// Binds the completion, with the answer it brings, to the transfer's outcome.
	void BindCompletion(IHttpRequest& Request, const TSharedRef<FVornicScriptAnswer, ESPMode::ThreadSafe>& Answer, int64 ContextID, bool bForUser,
		TWeakObjectPtr<AVornicController> Controller);
	// The outcome's next step on the request that is still held; its answer dropped when it is not.
	static void ContinueTransfer(const TSharedRef<FTransferOutcome, ESPMode::ThreadSafe>& Outcome);
	// The answer's text is charged (waiting in the line for room) and made, a large one's with its
	// JSON on a worker, then the outcome is told.
	void FinishTransfer(const TSharedRef<FTransferOutcome, ESPMode::ThreadSafe>& Outcome);
	void Complete(const TSharedRef<FTransferOutcome, ESPMode::ThreadSafe>& Outcome);
	// A request the scene has no slot for: not sent, failed after the call (held until then by the
	// hold its start took), and said on screen.
	void RefuseForScene(const TObjectHold<UVornicLuaHttpRequest>& Held, int64 ContextID);
	void FailAfterTheCall(const TObjectHold<UVornicLuaHttpRequest>& Held, int64 ContextID);
	// A request that names more headers than the cap, or one that only this machine sets (the Fetch
	// standard's forbidden names: HttpForbiddenHeaders.h), is refused at once, as one the scene has no
	// slot for is (true: refused, said in one log line a burst and on screen, failed after the call).
	bool RefuseIfHeadersRefused(int64 ContextID);
	// True when the record names a forbidden header: said in one log line a burst and to the scene.
	bool SayIfForbiddenHeader() const;
	// Where HeadersMap holds a name (ignoring case), INDEX_NONE when nowhere; made again from the
	// record whenever it was given anew.
	int32 FindHeader(const FString& Name);
	void SetHeadersOn(IHttpRequest& Request) const;
	// Text read as a JSON object, when it is one and what it would hold fits the scene's total
	// (charged to Hold, which is given in OutCharged; on the game thread the scripts may first be
	// asked for room); any thread.
	static TSharedPtr<FJsonObject> ReadJson(const FString& Text, FVornicAnswerHold& Hold, bool bMakeRoom, int64* OutCharged = nullptr);
	// Drops the answer the record keeps and what it holds of the scene's total.
	void ForgetAnswer();
	// The scene's screen and error listeners are told Error.
	void TellScene(const FString& Error) const;
	bool CheckResponseValidation(FHttpRequestPtr Request, FHttpResponsePtr Response, bool bConnected, int64 ContextID);
	void OnRequestFailed_Internal(int64 ContextID);
	void Announce(bool bSuccess);
	void ShareRoomResult(bool bSuccess);
	// The host's outcome, applied on a machine of the room that awaited it.
	void ApplyRoomResult(const TSharedRef<FJsonObject>& Result, int64 ContextID);
	void FinishLuaContext(bool bSuccess, int64 ContextID);
	void SetResponseCode(const FHttpResponsePtr& Response);

	// The answer of the completion being handled (set just before it, taken by the validation), and
	// its text and JSON when they were made on a worker.
	TSharedPtr<FVornicScriptAnswer, ESPMode::ThreadSafe> ArrivedAnswer;
	TSharedPtr<FString, ESPMode::ThreadSafe> ArrivedText;
	TSharedPtr<FJsonObject> ArrivedJson;
	TSharedPtr<FVornicAnswerHold> ArrivedJsonHold;
	// The kept answer's JSON read on a worker, and what it holds of the scene's total, until
	// GetResponse wraps them; what the kept answer's bytes and text hold; the wrapper GetResponse made
	// (this request refers to it until the next outcome).
	// The place of each header name in HeadersMap, for as many as it had when indexed; and whether a
	// name past the cap was left out.
	// OwnHeaders of them were set by SetOwnHeader since.
	TMap<FString, int32> HeaderIndex;
	int32 IndexedHeaders = 0;
	int32 OwnHeaders = 0;
	bool bHeadersPastCap = false;
	// Indexes HeadersMap again when it was given anew (none of its names then counts as this machine's).
	void IndexHeaders();
	TSharedPtr<FJsonObject> PreparedJson;
	TSharedPtr<FVornicAnswerHold> PreparedJsonHold;
	TSharedPtr<FVornicAnswerHold> KeptHold;
	TObjectHold<UVornicLuaJsonObject> ResponseHeld;
};
