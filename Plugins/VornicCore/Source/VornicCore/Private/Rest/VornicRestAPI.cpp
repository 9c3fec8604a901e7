/*
 * Sends JSON requests to the web service and hands each answer to the caller's delegates on the
 * game thread. RequestRestAPI checks the body and the address, adds the session token for the
 * service's own host and starts the request; OnRequestComplete then sorts the result. Good answers
 * are parsed on a background thread and released in completion order through ReadyAnswers, while
 * failures become small JSON records that skip this queue. Failures of the connection or the
 * status code are also written, redacted, to a daily log file. Host and token are shared state
 * behind Lock, and the delivery queue is touched on the game thread.
 */
#include "Rest/VornicRestAPI.h"

#include "Async/Async.h"
#include "CappedResponseBody.h"
#include "Engine/Engine.h"
#include "HAL/FileManager.h"
#include "HAL/PlatformMisc.h"
#include "HAL/PlatformProcess.h"
#include "HttpModule.h"
#include "Interfaces/IHttpRequest.h"
#include "Interfaces/IHttpResponse.h"
#include "Misc/ConfigCacheIni.h"
#include "Misc/DateTime.h"
#include "Misc/LimitSetting.h"
#include "Misc/Redaction.h"
#include "Policies/CondensedJsonPrintPolicy.h"
#include "Serialization/JsonReader.h"
#include "Serialization/JsonSerializer.h"
#include "Serialization/JsonWriter.h"

#include <cctype>
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

DEFINE_LOG_CATEGORY_STATIC(LogVornicRest, Log, All);

namespace VornicRestLogLimits
{
	// A failed answer in the log: the start of it that the filter reads, and the bytes written.
	const TLimitSetting<int32> FilteredResponseChars(TEXT("VornicRest"), TEXT("FilteredAnswerChars"), 64 * 1024, 1);
	// The default is 4096 bytes, and the setting is held between 1 byte and 1 MiB.
	const TLimitSetting<int64> MaxLoggedResponseBytes(TEXT("VornicRest"), TEXT("MaxLoggedAnswerBytes"), 4096, 1, 1024 * 1024);
}

namespace
{
	// Used when neither the override nor VORNIC_REST_API_HOST names a host; [VornicRest] DefaultHostURL
	// in the engine settings replaces it.
	const TCHAR* const BuiltInHostURL = TEXT("https://api.vornic.net");

	std::string ToUtf8(const FString& Text) { return std::string(FTCHARToUTF8(*Text).Get()); }
	FString FromUtf8(const std::string& Text) { return FString(UTF8_TO_TCHAR(Text.c_str())); }

	std::string Lower(std::string Text)
	{
		for (char& C : Text)
		{
			C = char(std::tolower((unsigned char)C));
		}
		return Text;
	}

	// Result of SplitUrl. Scheme and Host are in lower case so that they can be compared directly;
	// Port is empty when the address names none. The fields mean something only when bValid is
	// set.
	struct FUrlParts
	{
		std::string Scheme;
		std::string UserInfo;
		std::string Host; // without brackets for IPv6
		std::string Port;
		std::string Rest; // path, query and fragment
		bool bValid = false;
	};

	// Splits by hand into scheme, authority and rest. The authority "me@[::1]:8080" gives UserInfo
	// "me", Host "::1" and Port "8080". An address without "://", with an unclosed bracket or with
	// an empty host comes back with bValid false.
	FUrlParts SplitUrl(const std::string& Url)
	{
		FUrlParts Parts;
		const size_t SchemeEnd = Url.find("://");
		if (SchemeEnd == std::string::npos || SchemeEnd == 0)
		{
			return Parts;
		}
		Parts.Scheme = Lower(Url.substr(0, SchemeEnd));
		const size_t AuthorityStart = SchemeEnd + 3;
		// The authority ends at the first slash, question mark or hash, so an "@" or ":" in the
		// path or query is not taken for part of the host.
		size_t AuthorityEnd = Url.find_first_of("/?#", AuthorityStart);
		if (AuthorityEnd == std::string::npos)
		{
			AuthorityEnd = Url.size();
		}
		std::string Authority = Url.substr(AuthorityStart, AuthorityEnd - AuthorityStart);
		Parts.Rest = Url.substr(AuthorityEnd);
		// The last "@" separates the user part, so one inside a password does not cut the host
		// short.
		const size_t At = Authority.rfind('@');
		if (At != std::string::npos)
		{
			Parts.UserInfo = Authority.substr(0, At);
			Authority = Authority.substr(At + 1);
		}
		// An IPv6 address contains colons itself, so its port is looked for after the closing
		// bracket and not at the last colon.
		if (!Authority.empty() && Authority[0] == '[')
		{
			const size_t Close = Authority.find(']');
			if (Close == std::string::npos)
			{
				return Parts;
			}
			Parts.Host = Authority.substr(1, Close - 1);
			if (Close + 1 < Authority.size() && Authority[Close + 1] == ':')
			{
				Parts.Port = Authority.substr(Close + 2);
			}
		}
		else
		{
			const size_t Colon = Authority.rfind(':');
			// Without a colon the position is npos, and substr then takes the whole authority as
			// the host.
			Parts.Host = Authority.substr(0, Colon);
			if (Colon != std::string::npos)
			{
				Parts.Port = Authority.substr(Colon + 1);
			}
		}
		Parts.Host = Lower(Parts.Host);
		Parts.bValid = !Parts.Host.empty();
		return Parts;
	}

	std::string DefaultPort(const std::string& Scheme)
	{
		return Scheme == "https" || Scheme == "wss" ? "443" : "80";
	}

	bool IsLoopbackHost(const std::string& Host)
	{
		return Host == "localhost" || Host == "::1" || Host.rfind("127.", 0) == 0;
	}

	// Builds the JSON that a caller gets in place of a server answer. "status" is false in each
	// record, while "connection", "internal_failure" and "response_code" appear just when asked
	// for, so readers must expect them to be absent.
	TSharedPtr<FJsonObject> MakeFailureRecord(const TCHAR* Message, bool bHasConnection, bool bConnection, bool bInternal, int32 ResponseCode, bool bHasResponseCode)
	{
		TSharedPtr<FJsonObject> Record = MakeShared<FJsonObject>();
		Record->SetBoolField(TEXT("status"), false);
		if (bHasConnection)
		{
			Record->SetBoolField(TEXT("connection"), bConnection);
		}
		if (bInternal)
		{
			Record->SetBoolField(TEXT("internal_failure"), true);
		}
		if (bHasResponseCode)
		{
			Record->SetNumberField(TEXT("response_code"), ResponseCode);
		}
		Record->SetStringField(TEXT("message"), Message);
		return Record;
	}

	// A request's address as the failed-request log and its screen copy show it: the credential
	// filter's form, with every query and fragment value left out as well (names stay): the values
	// of the service's queries are the user's identifiers and search texts.
	FString AddressForLog(const FString& Url)
	{
		const FString Filtered = FRedaction::Address(Url);
		int32 Query = INDEX_NONE;
		// A failed FindChar leaves INDEX_NONE in Query, and the second search then overwrites it
		// with the position of the hash. Past this check Query is a valid index.
		if (!Filtered.FindChar(TCHAR('?'), Query) && !Filtered.FindChar(TCHAR('#'), Query))
		{
			return Filtered;
		}
		FString Shown = Filtered.Left(Query);
		bool bInValue = false;
		// Copies characters until an "=" and then skips up to the next separator. If the filter
		// changes nothing, "/items?q=abc&page=2#top" becomes "/items?q=&page=#top".
		for (int32 Index = Query; Index < Filtered.Len(); ++Index)
		{
			const TCHAR Ch = Filtered[Index];
			if (Ch == TCHAR('?') || Ch == TCHAR('&') || Ch == TCHAR('#'))
			{
				bInValue = false;
			}
			if (!bInValue)
			{
				Shown.AppendChar(Ch);
			}
			// Set after the character was copied, so the "=" itself still shows and marks where a
			// value stood.
			bInValue = bInValue || Ch == TCHAR('=');
		}
		return Shown;
	}

	// The code is 0 when no response exists, so "response_code" is present in each connection
	// error.
	TSharedPtr<FJsonObject> ConnectionErrorRecord(const FHttpResponsePtr& Response)
	{
		return MakeFailureRecord(TEXT("Connection Error"), true, false, true, Response.IsValid() ? Response->GetResponseCode() : 0, true);
	}

	// A logged answer keeps its shape: secret fields read "***", and text values pass the
	// credential filter (an address or a header in a message).
	void RedactValue(TSharedPtr<FJsonValue>& Value, int32 Depth);

	// Works in place on the parsed tree, in turn with RedactValue for nested values. A field with
	// a secret name is replaced as a whole, even if it holds an object or an array, so nothing
	// below it is kept.
	void RedactObject(const TSharedPtr<FJsonObject>& Object, int32 Depth)
	{
		if (!Object.IsValid() || Depth > 64)
		{
			return;
		}
		for (auto& Pair : Object->Values)
		{
			if (FRedaction::IsSecretName(Pair.Key))
			{
				Pair.Value = MakeShared<FJsonValueString>(FString(TEXT("***")));
			}
			else
			{
				RedactValue(Pair.Value, Depth + 1);
			}
		}
	}

	// Takes the pointer by reference because a string is replaced by a new value object. Arrays
	// and objects are edited where they are; numbers, booleans and null stay as they came.
	void RedactValue(TSharedPtr<FJsonValue>& Value, int32 Depth)
	{
		if (!Value.IsValid() || Depth > 64)
		{
			return;
		}
		TArray<TSharedPtr<FJsonValue>>* Array = nullptr;
		TSharedPtr<FJsonObject>* Object = nullptr;
		if (Value->Type == EJson::String)
		{
			FString Text;
			Value->TryGetString(Text);
			Value = MakeShared<FJsonValueString>(FRedaction::Text(Text));
		}
		else if (Value->TryGetArray(Array) && Array)
		{
			for (TSharedPtr<FJsonValue>& Element : *Array)
			{
				RedactValue(Element, Depth + 1);
			}
		}
		else if (Value->TryGetObject(Object) && Object)
		{
			RedactObject(*Object, Depth + 1);
		}
	}

	// Cuts UTF-8 text to at most MaxBytes without splitting a character.
	std::string CutUtf8(std::string Text, size_t MaxBytes)
	{
		if (Text.size() <= MaxBytes)
		{
			return Text;
		}
		size_t End = MaxBytes;
		// Bytes of the form 10xxxxxx continue a character. In a text of the bytes 61 C3 A9 cut to
		// 2, the byte at index 2 is a continuation, so End goes back to 1 and just the "a"
		// remains.
		while (End > 0 && (((unsigned char)Text[End]) & 0xC0) == 0x80)
		{
			--End;
		}
		Text.resize(End);
		return Text;
	}

	// Codes 200 to 206 count as success; 207 and above, redirects included, are treated as a
	// failed answer.
	bool IsOkCode(int32 Code) { return Code >= 200 && Code <= 206; }
}

FVornicRestAPI& FVornicRestAPI::Get()
{
	static FVornicRestAPI Instance;
	return Instance;
}

// The first source that is not empty wins: the host set at run time, the environment variable, the
// engine settings, the built-in address. It is worked out on each call, so a change takes effect
// with the next request.
FString FVornicRestAPI::GetHostURL() const
{
	{
		FScopeLock Guard(&Lock);
		if (!ServerHostURL.IsEmpty())
		{
			return ServerHostURL;
		}
	}
	const FString FromEnvironment = FPlatformMisc::GetEnvironmentVariable(TEXT("VORNIC_REST_API_HOST"));
	if (!FromEnvironment.IsEmpty())
	{
		return FromEnvironment;
	}
	FString Configured;
	if (GConfig && GConfig->GetString(TEXT("VornicRest"), TEXT("DefaultHostURL"), Configured, GEngineIni) && !Configured.IsEmpty())
	{
		return Configured;
	}
	return BuiltInHostURL;
}

// An empty Host removes the override, and GetHostURL goes back to its other sources.
void FVornicRestAPI::SetServerHostURL(const FString& Host)
{
	FScopeLock Guard(&Lock);
	ServerHostURL = Host;
}

void FVornicRestAPI::SetAccessToken(const FString& Token)
{
	FScopeLock Guard(&Lock);
	AccessToken = Token;
}

FString FVornicRestAPI::GetAccessToken() const
{
	FScopeLock Guard(&Lock);
	return AccessToken;
}

bool FVornicRestAPI::HasAccessToken() const
{
	FScopeLock Guard(&Lock);
	return !AccessToken.IsEmpty();
}

// An unlisted value is sent as POST, so a new verb needs its own case here.
const TCHAR* FVornicRestAPI::VerbToString(RequestVerb Verb)
{
	switch (Verb)
	{
	case RequestVerb::GET: return TEXT("GET");
	case RequestVerb::REQUEST: return TEXT("REQUEST");
	case RequestVerb::DELETE: return TEXT("DELETE");
	case RequestVerb::PUT: return TEXT("PUT");
	case RequestVerb::PATCH: return TEXT("PATCH");
	default: return TEXT("POST");
	}
}

// Reduces an address to scheme, host and port for comparison. The default port is written out, so
// an https address without a port equals the same one with 443. User part, path and query are
// dropped, and an invalid address gives an empty string.
FString FVornicRestAPI::OriginOf(const FString& Url)
{
	const FUrlParts Parts = SplitUrl(ToUtf8(Url));
	if (!Parts.bValid)
	{
		return FString();
	}
	const std::string Port = Parts.Port.empty() ? DefaultPort(Parts.Scheme) : Parts.Port;
	return FromUtf8(Parts.Scheme + "://" + Parts.Host + ":" + Port);
}

bool FVornicRestAPI::IsOwnHost(const FString& Url) const
{
	const FString Origin = OriginOf(Url);
	// The emptiness test matters: without it an invalid address would equal an invalid host
	// setting, since both origins are empty.
	return !Origin.IsEmpty() && Origin.Equals(OriginOf(GetHostURL()), ESearchCase::CaseSensitive);
}

// Accepts https to any host and http to a loopback host. An http host set through SetServerHostURL
// or the engine settings is not enough by itself; its origin must equal that of the environment
// variable.
bool FVornicRestAPI::IsAllowedUrl(const FString& Url) const
{
	const FUrlParts Parts = SplitUrl(ToUtf8(Url));
	if (!Parts.bValid || (Parts.Scheme != "http" && Parts.Scheme != "https"))
	{
		return false;
	}
	if (Parts.Scheme == "https" || IsLoopbackHost(Parts.Host))
	{
		return true;
	}
	// Plain http only to the host that the environment names explicitly.
	const FString FromEnvironment = FPlatformMisc::GetEnvironmentVariable(TEXT("VORNIC_REST_API_HOST"));
	return !FromEnvironment.IsEmpty() && OriginOf(Url).Equals(OriginOf(FromEnvironment), ESearchCase::CaseSensitive);
}

// Starts a request and returns whether it could be started. A false from the body or address check
// does not mean silence: the callback still gets a failure record, so the caller must not report
// the same error a second time. An unbound callback is allowed, and the answer is then dropped at
// delivery.
bool FVornicRestAPI::RequestRestAPI(const FString& Url, const FVornicRestResponseDelegate& Callback, RequestVerb Verb,
	const TSharedPtr<FJsonObject>& Body, const TMap<FString, FString>& ExtraHeaders, bool bSkipAuthorization, ERestAnswer Answer)
{
	TSharedPtr<FRestRequest> Pending = MakeShared<FRestRequest>();
	Pending->Url = Url;
	// Remembered for the answer: a rejected token that the caller supplied says nothing about the
	// session, so ProcessThreadedRequest does not report it as expired.
	Pending->bOwnBearer = ExtraHeaders.Contains(TEXT("Authorization"));
	if (Callback.IsBound())
	{
		Pending->Callbacks.Add(Callback);
	}

	// A body that cannot be written fails the request once and nothing is sent.
	FString Content;
	if (Body.IsValid() && !JSONToString(Body, Content, true))
	{
		// Delivered through the task queue and not at once, so the callback does not run inside
		// the caller's own call.
		DeliverFailure(Pending, MakeFailureRecord(TEXT("Unable To Execute Json Data!"), false, false, true, 0, false), false);
		return false;
	}

	if (!IsAllowedUrl(Url))
	{
		UE_LOG(LogVornicRest, Warning, TEXT("Refused request to %s: only https, or http to a loopback or configured host"), *FRedaction::Address(Url));
		WriteFailureLog(Url, nullptr, TEXT("Connection Error"));
		DeliverFailure(Pending, ConnectionErrorRecord(nullptr), false);
		return false;
	}

	FHttpRequestRef Request = FHttpModule::Get().CreateRequest();
	Request->SetURL(Url);
	Request->SetVerb(VerbToString(Verb));
	if (Verb != RequestVerb::GET)
	{
		Request->SetHeader(TEXT("Content-Type"), TEXT("application/json"));
	}
	for (const auto& Header : ExtraHeaders)
	{
		Request->SetHeader(Header.Key, Header.Value);
	}
	// A bearer the caller gives is the request's own (a record read before its token is the session's).
	if (!bSkipAuthorization && IsOwnHost(Url) && !ExtraHeaders.Contains(TEXT("Authorization")))
	{
		const FString Token = GetAccessToken();
		if (!Token.IsEmpty())
		{
			Request->SetHeader(TEXT("Authorization"), FString(TEXT("Bearer ")) + Token);
		}
	}
	if (!Content.IsEmpty())
	{
		Request->SetContentAsString(Content);
	}
	// The answer grows with the bytes that arrive, up to the cap of its kind, whatever length it states.
	const FAnswerBody Received = FCappedResponseBody::Attach(*Request, Answer == ERestAnswer::List ? FCappedResponseBody::ListBytes : FCappedResponseBody::RecordBytes);
	Request->OnProcessRequestComplete().BindLambda([Pending, Received](FHttpRequestPtr InRequest, FHttpResponsePtr InResponse, bool bConnected) {
		FVornicRestAPI::Get().OnRequestComplete(InRequest, InResponse, bConnected, Pending, Received);
	});
	// The HTTP module completes a request that cannot start with a failure, so it is answered too.
	return Request->ProcessRequest();
}

// Hands out a failure through a copy of the request, so Pending itself stays unchanged. Failures
// take no sequence number and can therefore reach their callback before an earlier good answer
// that is still being parsed. With bNow on the game thread the callbacks run before this returns.
void FVornicRestAPI::DeliverFailure(const TSharedPtr<FRestRequest>& Pending, TSharedPtr<FJsonObject> Record, bool bNow)
{
	TSharedPtr<FRestRequest> Copy = MakeShared<FRestRequest>();
	Copy->Url = Pending->Url;
	Copy->Callbacks = Pending->Callbacks;
	Copy->ResponseJson = Record;
	if (bNow && IsInGameThread())
	{
		InvokeRequest(Copy);
	}
	else
	{
		AsyncTask(ENamedThreads::GameThread, [Copy] { FVornicRestAPI::Get().InvokeRequest(Copy); });
	}
}

namespace
{
// The on-screen copy of a failed answer, in development builds only, with the same redaction as
// the failed-request log. Shown on the game thread, where the engine keeps its messages.
void ShowFailedAnswerOnScreen(const FString& Url, int32 Code, const FString& Body)
{
#if !UE_BUILD_SHIPPING
	const FString Heading = AddressForLog(Url) + TEXT(" -> ") + FString::Printf(TEXT("%d"), Code);
	// Heading and body are redacted before the lambda is made, so the queued task carries no raw
	// answer text.
	const FString Shown = FVornicRestAPI::RedactForLog(Body);
	auto Show = [Heading, Shown] {
		if (GEngine)
		{
			// The key -1 adds a new message each time instead of replacing an older one; both
			// lines stay for 20 seconds.
			GEngine->AddOnScreenDebugMessage(-1, 20.0f, FColor::Red, Heading, true);
			GEngine->AddOnScreenDebugMessage(-1, 20.0f, FColor::Red, Shown, true);
		}
	};
	if (IsInGameThread())
	{
		Show();
	}
	else
	{
		AsyncTask(ENamedThreads::GameThread, MoveTemp(Show));
	}
#else
	(void)Url;
	(void)Code;
	(void)Body;
#endif
}
} // namespace

// Sorts a finished request into three outcomes: a good code goes on to parsing, another code gives
// "Something Went Wrong!", and all else gives "Connection Error". The last two are answered and
// logged right here.
void FVornicRestAPI::OnRequestComplete(FHttpRequestPtr Request, FHttpResponsePtr Response, bool bConnectedSuccessfully, TSharedPtr<FRestRequest> Pending,
	const FAnswerBody& Received)
{
	if (!Request.IsValid() || !Pending.IsValid())
	{
		return;
	}
	const EHttpRequestStatus::Type Status = Request->GetStatus();
	const bool bSucceeded = bConnectedSuccessfully && Status == EHttpRequestStatus::Succeeded;
	// An answer stopped at its cap was still the service's answer.
	NoteServiceAnswer(Pending->Url, (bSucceeded && Response.IsValid()) || Received->IsOverCap());
	if (bSucceeded && Response.IsValid() && IsOkCode(Response->GetResponseCode()))
	{
		ProcessThreadedRequest(Pending, Received);
		return;
	}
	if (bSucceeded)
	{
		const int32 Code = Response.IsValid() ? Response->GetResponseCode() : 0;
		const FString Text = Received->GetText();
		ShowFailedAnswerOnScreen(Pending->Url, Code, Text);
		// For a 404 the caller gets status false, connection false, internal_failure true and
		// response_code 404. The server's own text goes to the log and not to the caller.
		DeliverFailure(Pending, MakeFailureRecord(TEXT("Something Went Wrong!"), true, false, true, Code, Response.IsValid()), true);
		WriteFailureLog(Pending->Url, Response, Text);
		return;
	}
	// Failed, or ended in any other state: every request still gets its answer. Only a failure
	// has a server response to log.
	const bool bFailed = Status == EHttpRequestStatus::Failed || Request->GetFailureReason() == EHttpFailureReason::ConnectionError;
	DeliverFailure(Pending, ConnectionErrorRecord(Response), true);
	WriteFailureLog(Pending->Url, Response, bFailed ? FString(TEXT("Connection Error")) : FString());
}

// Reports changes and not single answers: ten failures in a row cause one warning and one
// broadcast.
void FVornicRestAPI::NoteServiceAnswer(const FString& Url, bool bAnswered)
{
	// Only the service's own host tells whether the service is there.
	if (!IsOwnHost(Url) || bServiceReachable.exchange(bAnswered) == bAnswered)
	{
		return;
	}
	if (bAnswered)
	{
		UE_LOG(LogVornicRest, Log, TEXT("The web service at %s answers again"), *FRedaction::Address(GetHostURL()));
	}
	else
	{
		UE_LOG(LogVornicRest, Warning, TEXT("The web service at %s cannot be reached"), *FRedaction::Address(GetHostURL()));
	}
	OnServiceReachabilityChanged.Broadcast(bAnswered);
}

void FVornicRestAPI::ProcessThreadedRequest(TSharedPtr<FRestRequest> Pending, const FAnswerBody& Received)
{
	// The number is drawn here, before the background task starts, so it reflects completion order
	// and not parsing time. Each number drawn must reach FinishRequest, because a gap would hold
	// back every later answer.
	const uint64 Sequence = NextCompletion++;
	AsyncTask(ENamedThreads::AnyBackgroundThreadNormalTask, [Received, Pending, Sequence] {
		TSharedPtr<FJsonObject> Parsed;
		bool bSessionExpired = false;
		if (StringToJSON(Received->GetText(), Parsed))
		{
			Pending->ResponseJson = Parsed;
			for (const TCHAR* Flag : {TEXT("token_expired"), TEXT("invalid_token"), TEXT("token_unauthorized")})
			{
				bool bValue = false;
				// A flag counts when it is present and true. One is enough, and the answer itself
				// is still delivered with its flags.
				if (Parsed->TryGetBoolField(Flag, bValue) && bValue && !Pending->bOwnBearer)
				{
					bSessionExpired = true;
				}
			}
		}
		else
		{
			// The server answered but the text was not a JSON object, so connection is true here
			// and no response code is given.
			Pending->ResponseJson = MakeFailureRecord(TEXT("E_000001"), true, true, false, 0, false);
		}
		FVornicRestAPI::Get().FinishRequest(Pending, Sequence, bSessionExpired);
	});
}

// Moves the parsed answer to the game thread, where ReadyAnswers and NextDelivery are used without
// a lock. If number 6 is parsed before number 5, it waits in the map; the arrival of 5 then
// releases both in order.
void FVornicRestAPI::FinishRequest(TSharedPtr<FRestRequest> Pending, uint64 Sequence, bool bSessionExpired)
{
	AsyncTask(ENamedThreads::GameThread, [Pending, Sequence, bSessionExpired] {
		FVornicRestAPI& Api = FVornicRestAPI::Get();
		Api.ReadyAnswers.emplace(Sequence, std::make_pair(Pending, bSessionExpired));
		// Answers go out in the order in which their requests completed.
		for (auto It = Api.ReadyAnswers.find(Api.NextDelivery); It != Api.ReadyAnswers.end(); It = Api.ReadyAnswers.find(Api.NextDelivery))
		{
			const TSharedPtr<FRestRequest> Ready = It->second.first;
			const bool bExpired = It->second.second;
			// The entry is copied out, erased and counted before any delegate runs, and the loop
			// looks up the next number afresh, so it does not depend on an iterator that a
			// callback could make stale.
			Api.ReadyAnswers.erase(It);
			++Api.NextDelivery;
			if (bExpired && Api.AreCallbacksEnabled())
			{
				// The session handler runs before the request's own callbacks, so they already see
				// whatever it changed.
				Api.SessionExpiredDelegate.ExecuteIfBound();
			}
			Api.InvokeRequest(Ready);
		}
	});
}

// With callbacks disabled an answer is dropped and not kept for later. FinishRequest has already
// advanced its counter by then, so the queue does not stall.
void FVornicRestAPI::InvokeRequest(TSharedPtr<FRestRequest> Pending)
{
	if (!Pending.IsValid() || Pending->Callbacks.Num() == 0 || !AreCallbacksEnabled())
	{
		return;
	}
	for (const FVornicRestResponseDelegate& Callback : Pending->Callbacks)
	{
		Callback.ExecuteIfBound(Pending->ResponseJson);
	}
}

// Writes to a local string first, so OutText keeps its old content when the function returns
// false. The condensed form leaves out line breaks and indentation and is the one used for request
// bodies and the log.
bool FVornicRestAPI::JSONToString(const TSharedPtr<FJsonObject>& Object, FString& OutText, bool bCondensed)
{
	if (!Object.IsValid())
	{
		return false;
	}
	FString Text;
	bool bOk = false;
	if (bCondensed)
	{
		const TSharedRef<TJsonWriter<TCHAR, TCondensedJsonPrintPolicy<TCHAR>>> Writer = TJsonWriterFactory<TCHAR, TCondensedJsonPrintPolicy<TCHAR>>::Create(&Text);
		bOk = FJsonSerializer::Serialize(Object.ToSharedRef(), Writer);
	}
	else
	{
		const TSharedRef<TJsonWriter<TCHAR>> Writer = TJsonWriterFactory<TCHAR>::Create(&Text);
		bOk = FJsonSerializer::Serialize(Object.ToSharedRef(), Writer);
	}
	if (!bOk || Text.IsEmpty())
	{
		return false;
	}
	OutText = MoveTemp(Text);
	return true;
}

// Accepts a JSON object at the top level; a bare array or an empty text fails. OutObject is
// assigned on success alone.
bool FVornicRestAPI::StringToJSON(const FString& Text, TSharedPtr<FJsonObject>& OutObject)
{
	TSharedPtr<FJsonObject> Parsed;
	if (!FJsonSerializer::Deserialize(TJsonReaderFactory<TCHAR>::Create(Text), Parsed) || !Parsed.IsValid())
	{
		return false;
	}
	OutObject = Parsed;
	return true;
}

FString FVornicRestAPI::GetFailureLogFolder()
{
	FString Folder = FPlatformProcess::UserTempDir();
	if (!Folder.IsEmpty() && !Folder.EndsWith(TEXT("/")))
	{
		Folder += TEXT("/");
	}
	return Folder + TEXT("VornicRIZiziri/Logs/");
}

// Gives today's file by local time, so the name changes at midnight. WriteFailureLog puts the same
// path together by itself, so a new folder or name pattern has to be changed in both places.
FString FVornicRestAPI::GetFailureLogFile()
{
	return GetFailureLogFolder() + FDateTime::Now().ToString(TEXT("%Y-%m-%d")) + TEXT(".txt");
}

FString FVornicRestAPI::RedactForLog(const FString& ServerResponse)
{
	std::string Text;
	TSharedPtr<FJsonObject> Parsed;
	if (!ServerResponse.IsEmpty() && StringToJSON(ServerResponse, Parsed))
	{
		// Redaction comes before the cut to the byte limit. JSON cut first would no longer parse,
		// and its fields could not be recognized by name.
		RedactObject(Parsed, 0);
		FString Written;
		// If the redacted object cannot be written, the log gets an empty text and not the raw
		// answer.
		Text = JSONToString(Parsed, Written, true) ? ToUtf8(Written) : std::string();
	}
	else
	{
		// Only the start is shown: the filter reads no more of a large body than can reach it.
		Text = ToUtf8(FRedaction::Text(ServerResponse.Left(VornicRestLogLimits::FilteredResponseChars.Get())));
	}
	return FromUtf8(CutUtf8(Text, size_t(VornicRestLogLimits::MaxLoggedResponseBytes.Get())));
}

// Appends one record to the day's file. Each failure here is silent, so a full disk or a refused
// folder never disturbs the request whose error was to be logged.
void FVornicRestAPI::WriteFailureLog(const FString& Url, const FHttpResponsePtr& Response, const FString& ServerResponse)
{
	const std::string TempRoot = ToUtf8(FString(FPlatformProcess::UserTempDir()));
	const std::string AppFolder = (TempRoot.empty() || TempRoot.back() == '/' ? TempRoot : TempRoot + "/") + "VornicRIZiziri";
	const std::string LogFolder = AppFolder + "/Logs";
	// The two levels are created one after the other, so each one gets the private form and not
	// just the innermost.
	if (!IFileManager::Get().MakePrivateDirectory(*FromUtf8(AppFolder)) || !IFileManager::Get().MakePrivateDirectory(*FromUtf8(LogFolder)))
	{
		return;
	}
	// Read once for both the time in the record and the date in the file name, so a record written
	// around midnight lands in the file of its own day.
	const FDateTime Now = FDateTime::Now();
	const FString ResponseCode = Response.IsValid() ? FString::Printf(TEXT("%d"), Response->GetResponseCode()) : FString(TEXT("000"));
	const FString Record = FString::Printf(TEXT("Time : %s\nURL : %s\nResponse Code : %s\nServer Response : %s\n\n\n"),
		*Now.ToString(TEXT("%H:%M:%S")), *AddressForLog(Url), *ResponseCode, *RedactForLog(ServerResponse));
	const std::string Path = LogFolder + "/" + ToUtf8(Now.ToString(TEXT("%Y-%m-%d"))) + ".txt";
	// O_NOFOLLOW makes the open fail if the file name is a symbolic link, and a new file is
	// readable and writable by its owner alone. O_APPEND puts each write at the current end, and
	// O_CLOEXEC keeps the descriptor from programs started later.
	const int File = ::open(Path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
	if (File < 0)
	{
		return;
	}
	const std::string Bytes = ToUtf8(Record);
	size_t Written = 0;
	while (Written < Bytes.size())
	{
		// A write may take fewer bytes than offered, so the loop goes on from Written until all
		// are out. If it stops early, the record stays cut off and the descriptor is still closed.
		const ssize_t Step = ::write(File, Bytes.data() + Written, Bytes.size() - Written);
		if (Step <= 0)
		{
			break;
		}
		Written += size_t(Step);
	}
	::close(File);
}
