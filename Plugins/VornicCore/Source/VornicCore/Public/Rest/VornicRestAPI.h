// The viewer's one HTTP client of the web service: sends a request with JSON content and the
// signed-in user's bearer token, turns every outcome into one JSON object and hands it to the
// answer delegate on the game thread. Answer bodies are parsed on a background task; failed
// requests are appended to a dated log file in the user's temporary folder.
#pragma once

#include "CoreMinimal.h"
#include "Delegates/Delegate.h"
#include "Dom/JsonObject.h"
#include "HAL/CriticalSection.h"
#include "HttpFwd.h"

#include <atomic>
#include <map>

class FCappedResponseBody;

DECLARE_DELEGATE_OneParam(FVornicRestResponseDelegate, TSharedPtr<FJsonObject>);
DECLARE_DELEGATE(FVornicSessionExpiredDelegate);

// HTTP method of a request; any value outside the list is sent as "POST".
enum class RequestVerb : int32
{
	POST = 0,
	GET = 1,
	REQUEST = 2,
	DELETE = 3,
	PUT = 4,
	PATCH = 5,
};

// The kind of answer a request expects, which sets how large its body may grow: a record is kept
// up to 1 MiB, a listing up to 16 MiB. A longer answer stops arriving at its cap and fails the request.
enum class ERestAnswer : uint8
{
	Record,
	List,
};

// One request in flight.
struct VORNICCORE_API FRestRequest
{
	FString Url;
	TSharedPtr<FJsonObject> ResponseJson;
	TArray<FVornicRestResponseDelegate> Callbacks;
	// The request carried a bearer of its own (its caller's, not the session's): a token problem its
	// answer reports is that token's, and the session goes on.
	bool bOwnBearer = false;
};

class VORNICCORE_API FVornicRestAPI
{
public:
	static FVornicRestAPI& Get();

	// Bound by the login manager; run on the game thread when an answer flags the token as expired.
	FVornicSessionExpiredDelegate SessionExpiredDelegate;

	// The service origin (scheme and host, no trailing "/"): the override, else
	// VORNIC_REST_API_HOST, else the configured default.
	FString GetHostURL() const;
	void SetServerHostURL(const FString& Host);

	void SetAccessToken(const FString& Token);
	FString GetAccessToken() const;
	bool HasAccessToken() const;

	// Whether the web service answered: false once a request to its host could not reach it, true
	// again at its next answer (any answer, an error code included). The event fires on each change,
	// on the game thread.
	bool IsServiceReachable() const { return bServiceReachable.load(); }
	TMulticastDelegate<void(bool)> OnServiceReachabilityChanged;

	// Cleared at game-instance shutdown: answers and session signals are then dropped.
	void SetCallbacksEnabled(bool bEnabled) { bCallbacksEnabled.store(bEnabled); }
	bool AreCallbacksEnabled() const { return bCallbacksEnabled.load(); }

	// Starts one request; true when the HTTP module started it. May be called from any thread.
	// The answer (or a failure record) reaches Callback exactly once, on the game thread.
	bool RequestRestAPI(const FString& Url, const FVornicRestResponseDelegate& Callback, RequestVerb Verb,
		const TSharedPtr<FJsonObject>& Body, const TMap<FString, FString>& ExtraHeaders, bool bSkipAuthorization,
		ERestAnswer Answer = ERestAnswer::Record);

	static bool JSONToString(const TSharedPtr<FJsonObject>& Object, FString& OutText, bool bCondensed);
	static bool StringToJSON(const FString& Text, TSharedPtr<FJsonObject>& OutObject);

	// Folder of the failure log ("<user temp>/VornicRIZiziri/Logs/") and today's file in it.
	static FString GetFailureLogFolder();
	static FString GetFailureLogFile();

	// What the failure log writes in place of a server response: secret fields and values hidden
	// (Misc/Redaction.h), at most 4 KiB.
	static FString RedactForLog(const FString& ServerResponse);

	// Whether a request to Url may go out (https, or http to a loopback or the configured host).
	bool IsAllowedUrl(const FString& Url) const;

	// "scheme://host[:port]" of a URL in lower case, empty when it has none.
	static FString OriginOf(const FString& Url);

	static const TCHAR* VerbToString(RequestVerb Verb);

private:
	FVornicRestAPI() = default;

	using FAnswerBody = TSharedRef<FCappedResponseBody, ESPMode::ThreadSafe>;
	void OnRequestComplete(FHttpRequestPtr Request, FHttpResponsePtr Response, bool bConnectedSuccessfully, TSharedPtr<FRestRequest> Pending,
		const FAnswerBody& Received);
	void ProcessThreadedRequest(TSharedPtr<FRestRequest> Pending, const FAnswerBody& Received);
	void FinishRequest(TSharedPtr<FRestRequest> Pending, uint64 Sequence, bool bSessionExpired);
	void InvokeRequest(TSharedPtr<FRestRequest> Pending);
	// Delivers a failure record on the game thread, on a copy of the pending request.
	void DeliverFailure(const TSharedPtr<FRestRequest>& Pending, TSharedPtr<FJsonObject> Record, bool bNow);
	void WriteFailureLog(const FString& Url, const FHttpResponsePtr& Response, const FString& ServerResponse);
	// Whether a request to Url may carry the bearer token.
	bool IsOwnHost(const FString& Url) const;
	// Notes how a request to Url ended (game thread).
	void NoteServiceAnswer(const FString& Url, bool bAnswered);

	mutable FCriticalSection Lock;
	FString AccessToken;
	FString ServerHostURL;
	std::atomic<bool> bCallbacksEnabled{true};
	std::atomic<bool> bServiceReachable{true};

	// Parsed answers are handed over in the order their requests completed (game thread only).
	uint64 NextCompletion = 0;
	uint64 NextDelivery = 0;
	std::map<uint64, std::pair<TSharedPtr<FRestRequest>, bool>> ReadyAnswers;
};
