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
#include "UObject/ScriptDelegates.h"
#include "VornicLuaHttpRequest.generated.h"

class AVornicController;
class FVornicAnswerHold;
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
	// Headers to send, in the order added; a name may occur twice (the later value is sent).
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
	// The last body parsed as a JSON object; made by GetResponse, dropped on every new outcome.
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

	UFUNCTION()
	void SetEndpoint(const FString& InEndpoint);
	// One of "GET", "POST", "DELETE", "PUT", "REQUEST", "PATCH" in any case; anything else is "GET".
	UFUNCTION()
	void SetVerb(const FString& InRequestVerb);
	UFUNCTION()
	void AddHeader(const FString& FieldName, const FString& StringValue);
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
	// allowance (FVornicSceneAllowance) bounds the requests in flight and the bytes all the scene's
	// answers hold (as they arrive, and their bytes, text and JSON while requests keep them).
	static FDownloadLimits GetAnswerLimits();
	// Makes the request keep its answer within GetAnswerLimits and the scene's allowance, as it
	// arrives; null, with nothing attached, when the scene has its most requests in flight.
	TSharedPtr<FVornicScriptAnswer, ESPMode::ThreadSafe> CapAnswer(IHttpRequest& Request) const;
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
	FHttpRequestRef CreateRequest() const;
	// Binds the completion (holding this object weakly) with the answer it brings. The text of a large
	// answer, and its JSON, are made on a worker first, so that they do not hold a frame.
	void BindCompletion(IHttpRequest& Request, const TSharedRef<FVornicScriptAnswer, ESPMode::ThreadSafe>& Answer, int64 ContextID,
		AVornicController* Controller);
	void CompleteWithAnswer(FHttpRequestPtr Request, FHttpResponsePtr Response, bool bConnected, int64 ContextID, bool bForUser,
		AVornicController* Controller, const TSharedRef<FVornicScriptAnswer, ESPMode::ThreadSafe>& Answer, TSharedPtr<FString, ESPMode::ThreadSafe> Text,
		TSharedPtr<FJsonObject> Json);
	// A request the scene has no slot for: not sent, failed after the call, and said on screen.
	void RefuseForScene(int64 ContextID);
	// Text read as a JSON object, when it is one and what it would hold fits the scene's total
	// (charged to Hold); any thread.
	static TSharedPtr<FJsonObject> ReadJson(const FString& Text, FVornicAnswerHold& Hold);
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
	// The kept answer's JSON read on a worker, until GetResponse wraps it; and what the kept answer
	// holds of the scene's total.
	TSharedPtr<FJsonObject> PreparedJson;
	TSharedPtr<FVornicAnswerHold> KeptHold;
};
