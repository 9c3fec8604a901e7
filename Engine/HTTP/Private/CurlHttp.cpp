/*
 * An HTTP client on libcurl. A request is set up on the game thread, and ProcessRequest hands it
 * to the worker of its connection pool, whose single thread drives all of that pool's transfers.
 * The curl callbacks run on that thread: they build the response or stream the body out, and post
 * status, headers and progress to the game thread. FinishOnWorker ends a transfer and posts
 * DeliverCompletion, which publishes the result and calls the completion delegate. Setters are
 * refused while a request runs, since the worker reads its fields without a lock; atomics carry
 * cancellation and progress across threads.
 */
#include "CurlHttp.h"

#include "Async/Async.h"
#include "GenericPlatform/GenericPlatformHttp.h"
#include "HAL/PlatformMisc.h"
#include "HttpForbiddenHeaders.h"
#include "HttpManager.h"
#include "HttpModule.h"
#include "Logging/LogMacros.h"
#include "Serialization/Archive.h"
#include "Misc/CappedFile.h"
#include "Misc/ConfigCacheIni.h"
#include "Misc/LimitSetting.h"
#include "Misc/Redaction.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <thread>
#include <unordered_map>
#include <vector>

DEFINE_LOG_CATEGORY_STATIC(LogHttp, Log, All);

namespace
{
	bool IsTokenChar(TCHAR C)
	{
		if ((C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || (C >= '0' && C <= '9'))
		{
			return true;
		}
		// Zero is ruled out first because strchr would match the string's own terminator. The last
		// test turns away characters beyond ASCII, which the cast to char could make look like one
		// of these.
		return C != 0 && std::strchr("!#$%&'*+-.^_`|~", char(C)) != nullptr && C < 128;
	}

	// Method and header names: RFC 7230 tokens only, so that nothing can break the request line.
	bool IsToken(const FString& Text)
	{
		if (Text.IsEmpty())
		{
			return false;
		}
		for (TCHAR C : Text)
		{
			if (!IsTokenChar(C))
			{
				return false;
			}
		}
		return true;
	}

	// A line break would end the header line and let the rest of the value pass for another
	// header.
	bool IsSafeHeaderValue(const FString& Text)
	{
		for (TCHAR C : Text)
		{
			if (C == '\r' || C == '\n' || C == 0)
			{
				return false;
			}
		}
		return true;
	}

	// Only http:// and https:// with a host are accepted.
	bool IsAcceptedUrl(const FString& Url)
	{
		int32 HostStart = 0;
		if (Url.StartsWith(TEXT("http://"), ESearchCase::IgnoreCase))
		{
			HostStart = 7;
		}
		else if (Url.StartsWith(TEXT("https://"), ESearchCase::IgnoreCase))
		{
			HostStart = 8;
		}
		else
		{
			return false;
		}
		if (Url.Len() <= HostStart || Url[HostStart] == '/' || Url[HostStart] == '?' || Url[HostStart] == '#')
		{
			return false;
		}
		for (TCHAR C : Url)
		{
			// The URL ends up on the request line, where a space or control character would split
			// it.
			if (C <= ' ' || C == 0x7f)
			{
				return false;
			}
		}
		return true;
	}

	// Joins repeated headers in their order: values "a" and "b" give "a, b". The flag, not the
	// text so far, decides on the separator, so an empty first value still counts: "" and "b" give
	// ", b".
	FString JoinHeaderValues(const TArray<TPair<FString, FString>>& Headers, const FString& Name)
	{
		FString Result;
		bool bFound = false;
		for (const TPair<FString, FString>& Header : Headers)
		{
			if (Header.Key.Equals(Name, ESearchCase::IgnoreCase))
			{
				if (bFound)
				{
					Result += TEXT(", ");
				}
				Result += Header.Value;
				bFound = true;
			}
		}
		return Result;
	}

	TArray<FString> FormatHeaders(const TArray<TPair<FString, FString>>& Headers)
	{
		TArray<FString> Result;
		for (const TPair<FString, FString>& Header : Headers)
		{
			Result.Add(Header.Key + TEXT(": ") + Header.Value);
		}
		return Result;
	}

	// The URL as a log line shows it: no credentials, query or fragment (they may carry keys).
	FString UrlForLog(const FString& Url)
	{
		return FPlatformHttp::GetUrlForLogging(Url);
	}

	// The steady clock does not jump when the system time is changed.
	double SecondsSince(std::chrono::steady_clock::time_point Start)
	{
		return std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
	}

	// Adds the extra CA file to the certificates curl already loaded from the system store.
	CURLcode AddExtraCaFile(CURL*, void* SslCtx, void* User)
	{
		const char* Path = static_cast<const char*>(User);
		if (Path && *Path && SslCtx)
		{
			if (SSL_CTX_load_verify_locations(static_cast<SSL_CTX*>(SslCtx), Path, nullptr) != 1)
			{
				// A CA file that was named but cannot be loaded fails the connection instead of
				// being passed over.
				return CURLE_SSL_CACERT_BADFILE;
			}
		}
		return CURLE_OK;
	}

	// AddExtraCaFile casts curl's context to OpenSSL's SSL_CTX, which holds only when curl is
	// built on OpenSSL. With another library, SetupEasyHandle uses CURLOPT_CAINFO instead.
	bool CurlUsesOpenSsl()
	{
		const curl_version_info_data* Info = curl_version_info(CURLVERSION_NOW);
		return Info && Info->ssl_version && std::strncmp(Info->ssl_version, "OpenSSL", 7) == 0;
	}

	// Rests on Admission being the last enumerator: a pool added after it would fall outside the
	// array and share the first worker.
	constexpr size_t ConnectionPoolCount = size_t(EHttpConnectionPool::Admission) + 1;

	// One curl multi handle on one thread, serving every running request of one pool of connections:
	// the multi handle keeps the pool's connections (and its cap of connections to one host, and the
	// turns of the requests waiting for one), so that no pool's request is sent on, or waits for, a
	// connection of another.
	class FCurlHttpThread
	{
	public:
		// The pool's worker, whose thread starts with its first request.
		static FCurlHttpThread& For(EHttpConnectionPool Pool)
		{
			// Built on the first call and destroyed at process exit, where each destructor stops
			// and joins its thread.
			static FCurlHttpThread Threads[ConnectionPoolCount];
			return Threads[size_t(Pool) < ConnectionPoolCount ? size_t(Pool) : 0];
		}

		// HostConnections: the connections to one host the requests may hold at once, as the
		// setting reads when the request starts; those past it wait for a turn, in order.
		void AddRequest(const TSharedRef<FCurlHttpRequest, ESPMode::ThreadSafe>& Request, long HostConnections)
		{
			{
				std::lock_guard<std::mutex> Lock(Mutex);
				StartThreadLocked();
				ToAdd.push_back(Request);
				// One value for the whole pool: the latest request to start decides it, for the
				// requests already running too.
				WantedHostConnections = HostConnections;
			}
			// Ends the worker's poll at once; without it a new request could wait up to a second.
			// This is a multi call that curl allows from another thread.
			curl_multi_wakeup(Multi);
		}

		// The raw pointer is only compared with the entries of Running, not followed, so it need
		// not keep the request alive.
		void CancelRequest(FCurlHttpRequest* Request)
		{
			{
				std::lock_guard<std::mutex> Lock(Mutex);
				ToCancel.push_back(Request);
			}
			curl_multi_wakeup(Multi);
		}

		// Unpaused after the transfer's current round (which may be the one pausing it).
		void ResumeRequest(FCurlHttpRequest* Request)
		{
			{
				std::lock_guard<std::mutex> Lock(Mutex);
				StartThreadLocked();
				ToResume.push_back(Request);
			}
			curl_multi_wakeup(Multi);
		}

	private:
		FCurlHttpThread()
		{
			// The game-thread queue must outlive this thread, which posts into it.
			FGameThreadQueue::Num();
			// curl counts these calls, so each worker pairs its own with a curl_global_cleanup in
			// the destructor.
			curl_global_init(CURL_GLOBAL_DEFAULT);
			Multi = curl_multi_init();
		}

		~FCurlHttpThread()
		{
			{
				std::lock_guard<std::mutex> Lock(Mutex);
				bStop = true;
			}
			if (Multi)
			{
				curl_multi_wakeup(Multi);
			}
			if (Thread.joinable())
			{
				// Multi and Running belong to the worker thread; only after the join may this
				// thread touch them.
				Thread.join();
			}
			for (auto& Entry : Running)
			{
				// Handles must leave the multi handle before Running lets go of the requests,
				// since a request's destructor cleans up its easy handle. No completion is
				// delivered for these.
				curl_multi_remove_handle(Multi, Entry.first);
			}
			Running.clear();
			ToAdd.clear();
			curl_multi_cleanup(Multi);
			curl_global_cleanup();
		}

		// The caller holds Mutex, so two first requests cannot both start a thread.
		void StartThreadLocked()
		{
			if (!Thread.joinable())
			{
				Thread = std::thread([this] { Run(); });
			}
		}

		void Run()
		{
			std::vector<TSharedRef<FCurlHttpRequest, ESPMode::ThreadSafe>> Adds;
			std::vector<FCurlHttpRequest*> Cancels;
			std::vector<FCurlHttpRequest*> Resumes;
			long HostConnections = 0;
			for (;;)
			{
				long Wanted = 0;
				{
					std::lock_guard<std::mutex> Lock(Mutex);
					if (bStop)
					{
						return;
					}
					// Swapping keeps the lock short. curl and the callbacks then run without it,
					// so a body delegate may itself cancel or resume a request without a deadlock.
					Adds.swap(ToAdd);
					Cancels.swap(ToCancel);
					Resumes.swap(ToResume);
					Wanted = WantedHostConnections;
				}
				if (Wanted != HostConnections)
				{
					HostConnections = Wanted;
					// Set here and not in AddRequest because a multi handle may not be used by two
					// threads at once.
					curl_multi_setopt(Multi, CURLMOPT_MAX_HOST_CONNECTIONS, HostConnections);
				}
				for (const TSharedRef<FCurlHttpRequest, ESPMode::ThreadSafe>& Request : Adds)
				{
					FString Error;
					// Cancelled before its turn came: it finishes without opening a connection.
					if (Request->IsCancelRequested())
					{
						Request->FinishOnWorker(CURLE_ABORTED_BY_CALLBACK);
					}
					else if (!Request->SetupEasyHandle(Error))
					{
						UE_LOG(LogHttp, Warning, TEXT("Could not set up request: %s"), *Error);
						Request->FinishOnWorker(CURLE_FAILED_INIT);
					}
					else if (curl_multi_add_handle(Multi, Request->GetEasyHandle()) != CURLM_OK)
					{
						Request->FinishOnWorker(CURLE_FAILED_INIT);
					}
					else
					{
						// From here on Running holds a reference, so the request outlives its
						// transfer even when the caller lets go of it.
						Running.emplace(Request->GetEasyHandle(), Request);
					}
				}
				Adds.clear();
				for (FCurlHttpRequest* Request : Cancels)
				{
					// Running is keyed by curl handle, so a request is found by a walk. One that
					// has already finished is not there, and its cancel does nothing.
					auto It = std::find_if(Running.begin(), Running.end(), [Request](const auto& Entry) { return &Entry.second.Get() == Request; });
					if (It != Running.end())
					{
						// Holds the request across the erase, which may drop the last other
						// reference. FinishOnWorker frees the easy handle, so the handle has to be
						// out of the multi handle before that.
						TSharedRef<FCurlHttpRequest, ESPMode::ThreadSafe> Keep = It->second;
						curl_multi_remove_handle(Multi, It->first);
						Running.erase(It);
						Keep->FinishOnWorker(CURLE_ABORTED_BY_CALLBACK);
					}
				}
				Cancels.clear();
				for (FCurlHttpRequest* Request : Resumes)
				{
					auto It = std::find_if(Running.begin(), Running.end(), [Request](const auto& Entry) { return &Entry.second.Get() == Request; });
					if (It != Running.end())
					{
						// The held piece may be offered again right here, and held back again.
						curl_easy_pause(It->first, CURLPAUSE_CONT);
					}
				}
				Resumes.clear();

				int StillRunning = 0;
				// Moves each transfer on as far as it can go without blocking; the header, body
				// and progress callbacks run inside this call.
				curl_multi_perform(Multi, &StillRunning);
				int MsgsLeft = 0;
				while (CURLMsg* Msg = curl_multi_info_read(Multi, &MsgsLeft))
				{
					if (Msg->msg != CURLMSG_DONE)
					{
						continue;
					}
					auto It = Running.find(Msg->easy_handle);
					// Copied now, because the message is no longer valid once its handle is
					// removed.
					const CURLcode Result = Msg->data.result;
					curl_multi_remove_handle(Multi, Msg->easy_handle);
					if (It != Running.end())
					{
						TSharedRef<FCurlHttpRequest, ESPMode::ThreadSafe> Keep = It->second;
						Running.erase(It);
						Keep->FinishOnWorker(Result);
					}
				}
				// Sleeps until a socket is ready, curl's own timer is due or a wakeup arrives.
				curl_multi_poll(Multi, nullptr, 0, 1000, nullptr);
			}
		}

		// Used by the worker thread alone between construction and the join, apart from the
		// wakeups.
		CURLM* Multi = nullptr;
		// Guards bStop, the three queues and WantedHostConnections. Running is not under it.
		std::mutex Mutex;
		bool bStop = false;
		std::vector<TSharedRef<FCurlHttpRequest, ESPMode::ThreadSafe>> ToAdd;
		std::vector<FCurlHttpRequest*> ToCancel;
		std::vector<FCurlHttpRequest*> ToResume;
		long WantedHostConnections = 0;
		// Owns a reference to each request in transfer; an entry goes just before its
		// FinishOnWorker.
		std::unordered_map<CURL*, TSharedRef<FCurlHttpRequest, ESPMode::ThreadSafe>> Running;
		std::thread Thread;
	};
}

namespace CurlHttpLimits
{
	const TLimitSetting<double> HttpTimeout(TEXT("HTTP"), TEXT("HttpTimeout"), 180.0, 0.001);
	const TLimitSetting<double> HttpConnectionTimeout(TEXT("HTTP"), TEXT("HttpConnectionTimeout"), 30.0, 0.001);
	// With 0, curl fails a transfer on its first redirect.
	const TLimitSetting<int32> MaxRedirects(TEXT("HTTP"), TEXT("MaxRedirects"), 10, 0, 50);
	// Connections to one host (name and port) open at once in each pool of connections
	// (EHttpConnectionPool); a request past them waits for one of its pool to be free, in the order
	// they came (a cancelled one leaves its place at once).
	const TLimitSetting<int32> MaxConnectionsPerHost(TEXT("HTTP"), TEXT("MaxConnectionsPerHost"), 16, 1, 1024);
	// One answer's status line and header lines (each answer of a redirect on its own), read as a
	// transfer starts.
	const TLimitSetting<int64> MaxAnswerHeaderBytes(TEXT("HTTP"), TEXT("MaxAnswerHeaderBytes"), 256 * 1024, 1);
	const TLimitSetting<int32> MaxAnswerHeaderLines(TEXT("HTTP"), TEXT("MaxAnswerHeaderLines"), 1000, 1);
}

// ---- enums ----

const TCHAR* EHttpRequestStatus::ToString(Type Status)
{
	switch (Status)
	{
	case NotStarted: return TEXT("NotStarted");
	case Processing: return TEXT("Processing");
	case Failed: return TEXT("Failed");
	case Succeeded: return TEXT("Succeeded");
	}
	return TEXT("Unknown");
}

const TCHAR* LexToString(EHttpFailureReason Reason)
{
	switch (Reason)
	{
	case EHttpFailureReason::None: return TEXT("None");
	case EHttpFailureReason::ConnectionError: return TEXT("ConnectionError");
	case EHttpFailureReason::Cancelled: return TEXT("Cancelled");
	case EHttpFailureReason::TimedOut: return TEXT("TimedOut");
	case EHttpFailureReason::Other: return TEXT("Other");
	}
	return TEXT("Other");
}

FString IHttpBase::GetURLParameter(const FString& ParameterName) const
{
	FString Value;
	FGenericPlatformHttp::GetUrlParameter(GetURL(), ParameterName, Value);
	return Value;
}

// ---- response ----

FString FCurlHttpResponse::GetHeader(const FString& HeaderName) const
{
	return JoinHeaderValues(Headers, HeaderName);
}

TArray<FString> FCurlHttpResponse::GetAllHeaders() const
{
	return FormatHeaders(Headers);
}

uint64 FCurlHttpResponse::GetContentLength() const
{
	// A streamed body was never stored, so its length comes from the header. A missing header
	// gives 0, and so does a repeated one: "5, 5" stops at the comma.
	if (bBodyStreamed)
	{
		const FString Length = GetHeader(TEXT("Content-Length"));
		uint64 Value = 0;
		for (TCHAR C : Length)
		{
			// Tested before the multiplication: a Value up to this bound still fits after times
			// ten plus nine. A longer number gives 0, not a wrapped one.
			if (C < '0' || C > '9' || Value > (UINT64_MAX - 9) / 10)
			{
				return 0;
			}
			Value = Value * 10 + uint64(C - '0');
		}
		return Value;
	}
	return uint64(Content.Num());
}

FString FCurlHttpResponse::GetContentAsString() const
{
	// The explicit length keeps zero bytes in the body from ending the text.
	return FString(std::string_view(reinterpret_cast<const char*>(Content.GetData()), size_t(Content.Num())));
}

// ---- request: game thread ----

FCurlHttpRequest::FCurlHttpRequest() = default;

FCurlHttpRequest::~FCurlHttpRequest()
{
	ReleaseEasyHandle();
}

// The worker reads the URL, headers and body without a lock, so the setters that change them ask
// here first. A finished request may be changed and sent again.
bool FCurlHttpRequest::IsSettable() const
{
	if (Status.load() == EHttpRequestStatus::Processing)
	{
		UE_LOG(LogHttp, Warning, TEXT("A running request cannot be changed (%s)"), *UrlForLog(URL));
		return false;
	}
	return true;
}

FString FCurlHttpRequest::GetHeader(const FString& HeaderName) const
{
	const int32* Index = HeaderIndex.Find(HeaderName);
	return Index ? Headers[*Index].Value : FString();
}

TArray<FString> FCurlHttpRequest::GetAllHeaders() const
{
	return FormatHeaders(Headers);
}

void FCurlHttpRequest::SetVerb(const FString& InVerb)
{
	if (IsSettable())
	{
		// SetupEasyHandle compares with upper-case names such as "GET", so the method is stored
		// that way.
		Verb = InVerb.ToUpper();
	}
}

void FCurlHttpRequest::SetURL(const FString& InURL)
{
	if (IsSettable())
	{
		URL = InURL;
	}
}

void FCurlHttpRequest::SetContent(const TArray<uint8>& ContentPayload)
{
	if (IsSettable())
	{
		Payload = ContentPayload;
		// A body has one source. SetupEasyHandle looks at the file first, so one left from an
		// earlier call would be sent in place of this payload.
		StreamedFile.Reset();
		StreamedHead.Empty();
		StreamedTail.Empty();
	}
}

void FCurlHttpRequest::SetContent(TArray<uint8>&& ContentPayload)
{
	if (IsSettable())
	{
		Payload = std::move(ContentPayload);
		StreamedFile.Reset();
		StreamedHead.Empty();
		StreamedTail.Empty();
	}
}

void FCurlHttpRequest::SetContentAsString(const FString& ContentString)
{
	if (IsSettable())
	{
		const FTCHARToUTF8 Utf8(*ContentString, ContentString.Len());
		Payload.Reset();
		Payload.Append(reinterpret_cast<const uint8*>(Utf8.Get()), Utf8.Length());
		StreamedFile.Reset();
		StreamedHead.Empty();
		StreamedTail.Empty();
	}
}

bool FCurlHttpRequest::SetContentAsStreamedFile(const FString& Filename)
{
	return SetContentAsStreamedFile(Filename, TArray<uint8>(), TArray<uint8>());
}

bool FCurlHttpRequest::SetContentAsStreamedFile(const FString& Filename, TArray<uint8> Head, TArray<uint8> Tail)
{
	if (!IsSettable())
	{
		return false;
	}
	int64 Size = -1;
	ECappedFileRead Read = ECappedFileRead::Missing;
	// Opened now and kept open: an unreadable file is reported to the caller at once, and the
	// transfer reads the very file that was opened here.
	TUniquePtr<IFileHandle> File = FCappedFile::Open(Filename, MAX_int64, Size, Read);
	if (!File)
	{
		UE_LOG(LogHttp, Warning, TEXT("Cannot read request body file %s"), *Filename);
		return false;
	}
	return SetContentFromOpenFile(MoveTemp(File), MoveTemp(Head), MoveTemp(Tail));
}

bool FCurlHttpRequest::SetContentFromOpenFile(TUniquePtr<IFileHandle> File, TArray<uint8> Head, TArray<uint8> Tail)
{
	// The file and both arrays are taken by value, so they are gone for the caller even when the
	// call is refused.
	if (!File.IsValid() || !IsSettable())
	{
		return false;
	}
	StreamedFile = MoveTemp(File);
	StreamedHead = MoveTemp(Head);
	StreamedTail = MoveTemp(Tail);
	Payload.Empty();
	return true;
}

void FCurlHttpRequest::SetHeader(const FString& HeaderName, const FString& HeaderValue)
{
	if (!IsSettable())
	{
		return;
	}
	if (!IsToken(HeaderName) || !IsSafeHeaderValue(HeaderValue))
	{
		UE_LOG(LogHttp, Warning, TEXT("Ignored a header with an invalid name or value"));
		return;
	}
	// Found through the index: setting many headers never scans those set before.
	if (const int32* Index = HeaderIndex.Find(HeaderName))
	{
		Headers[*Index].Value = HeaderValue;
		return;
	}
	// Headers.Num() before the Add is the place the new pair will take. Shown names are not
	// removed, so the stored places stay right.
	HeaderIndex.Add(HeaderName, Headers.Num());
	Headers.Add(TPair<FString, FString>(HeaderName, HeaderValue));
}

void FCurlHttpRequest::AppendToHeader(const FString& HeaderName, const FString& AdditionalHeaderValue)
{
	const int32* Index = HeaderIndex.Find(HeaderName);
	// An empty value is replaced, not extended, so that the result has no leading comma. Otherwise
	// "a" plus "b" gives "a, b".
	if (Index == nullptr || Headers[*Index].Value.IsEmpty())
	{
		SetHeader(HeaderName, AdditionalHeaderValue);
		return;
	}
	if (!IsSettable())
	{
		return;
	}
	if (!IsSafeHeaderValue(AdditionalHeaderValue))
	{
		UE_LOG(LogHttp, Warning, TEXT("Ignored a header with an invalid name or value"));
		return;
	}
	// Added in place, checking only what is added: many appends cost their own length once, never
	// the value so far again.
	FString& Value = Headers[*Index].Value;
	Value += TEXT(", ");
	Value += AdditionalHeaderValue;
}

void FCurlHttpRequest::SetTimeout(float InTimeoutSecs)
{
	// 0 stands for "not set": SetupEasyHandle then chooses between no limit and the module's
	// time-out.
	TimeoutSecs = InTimeoutSecs > 0.0f ? InTimeoutSecs : 0.0f;
}

void FCurlHttpRequest::SetActivityTimeout(float InTimeoutSecs)
{
	ActivityTimeoutSecs = InTimeoutSecs > 0.0f ? InTimeoutSecs : 0.0f;
}

void FCurlHttpRequest::SetConnectAddressFilter(TFunction<bool(const FString& NumericAddress)> Filter)
{
	if (IsSettable())
	{
		AddressFilter = MoveTemp(Filter);
	}
}

void FCurlHttpRequest::SetConnectionPool(EHttpConnectionPool InPool)
{
	if (IsSettable())
	{
		Pool = InPool;
	}
}

bool FCurlHttpRequest::SetResponseBodyReceiveStreamDelegate(FHttpRequestStreamDelegate InStreamDelegate)
{
	if (!IsSettable())
	{
		return false;
	}
	// The two stream delegates exclude each other, so OnCurlWrite has at most one to serve.
	// Passing an unbound delegate turns streaming off, and the body is collected in the response
	// again.
	HeldStreamDelegate.Unbind();
	StreamDelegate = std::move(InStreamDelegate);
	bStreaming = StreamDelegate.IsBound();
	return true;
}

bool FCurlHttpRequest::SetResponseBodyReceiveHeldStreamDelegate(FHttpRequestHeldStreamDelegate InStreamDelegate)
{
	if (!IsSettable())
	{
		return false;
	}
	StreamDelegate.Unbind();
	HeldStreamDelegate = std::move(InStreamDelegate);
	bStreaming = HeldStreamDelegate.IsBound();
	return true;
}

void FCurlHttpRequest::ResumeResponseBody()
{
	// Goes to the pool the request was started in. The worker ignores it when the transfer has
	// already ended.
	FCurlHttpThread::For(StartedPool.load()).ResumeRequest(this);
}

bool FCurlHttpRequest::SetResponseBodyReceiveStream(TSharedRef<FArchive> Stream)
{
	// The archive is written on the HTTP thread. An archive error makes the lambda return false,
	// which ends the transfer as cancelled.
	return SetResponseBodyReceiveStreamDelegate(FHttpRequestStreamDelegate::CreateLambda([Stream](void* Data, int64 Length) {
		Stream->Serialize(Data, Length);
		return !Stream->IsError();
	}));
}

float FCurlHttpRequest::GetElapsedTime() const
{
	const EHttpRequestStatus::Type Current = Status.load();
	if (Current == EHttpRequestStatus::NotStarted)
	{
		return 0.0f;
	}
	const double Finished = FinishedElapsed.load();
	// A negative FinishedElapsed means the request is still running, so the time is measured up to
	// now.
	return float(Finished >= 0.0 ? Finished : SecondsSince(StartTime));
}

void FCurlHttpRequest::PostToGameThread(TUniqueFunction<void(FCurlHttpRequest&)> Work)
{
	// The reference keeps the request alive until the queued work has run.
	TSharedRef<FCurlHttpRequest, ESPMode::ThreadSafe> Self = AsShared();
	AsyncTask(ENamedThreads::GameThread, [Self, Work = std::move(Work)]() mutable { Work(Self.Get()); });
}

void FCurlHttpRequest::DeliverCompletion(FHttpResponsePtr InResponse, EHttpFailureReason Reason)
{
	// Holds the completion delegate to one call per run; ProcessRequest clears the flag for the
	// next.
	if (bCompletionDelivered)
	{
		return;
	}
	bCompletionDelivered = true;
	// Dropping the manager's hold here cannot destroy the request: the task that runs this keeps
	// its own reference.
	FHttpModule::Get().GetHttpManager().RemoveRequest(this);
	// A cancel that raced with the end of the transfer still wins.
	if (bCancelRequested.load())
	{
		InResponse = nullptr;
		Reason = EHttpFailureReason::Cancelled;
	}
	const bool bSucceeded = InResponse.IsValid();
	Response = InResponse;
	FailureReason = bSucceeded ? EHttpFailureReason::None : Reason;
	if (FinishedElapsed.load() < 0.0)
	{
		FinishedElapsed = SecondsSince(StartTime);
	}
	// The state leaves Processing before the delegate is called, so the delegate can read the
	// outcome, change the request and send it again.
	Status = bSucceeded ? EHttpRequestStatus::Succeeded : EHttpRequestStatus::Failed;
	FHttpRequestPtr SelfPtr = AsShared();
	CompleteDelegate.ExecuteIfBound(SelfPtr, Response, bSucceeded);
}

void FCurlHttpRequest::FailWithoutStart(EHttpFailureReason Reason, const FString& Why)
{
	UE_LOG(LogHttp, Warning, TEXT("Request not started: %s"), *Why);
	StartTime = std::chrono::steady_clock::now();
	FinishedElapsed = 0.0;
	Status = EHttpRequestStatus::Failed;
	FailureReason = Reason;
	// A refused start still ends in a completion: the caller gets false from ProcessRequest, and
	// the delegate is called with no response through the game-thread queue.
	PostToGameThread([Reason](FCurlHttpRequest& Self) { Self.DeliverCompletion(nullptr, Reason); });
}

bool FCurlHttpRequest::ProcessRequest()
{
	const EHttpRequestStatus::Type Current = Status.load();
	if (Current == EHttpRequestStatus::Processing)
	{
		UE_LOG(LogHttp, Warning, TEXT("Request already running: %s"), *UrlForLog(URL));
		return false;
	}
	// A finished request may be sent again.
	bCompletionDelivered = false;
	bCancelRequested = false;
	Response = nullptr;
	// Negative marks a run without an end time, as GetElapsedTime and DeliverCompletion expect.
	FinishedElapsed = -1.0;
	if (!IsAcceptedUrl(URL))
	{
		FailWithoutStart(EHttpFailureReason::Other, TEXT("only http:// and https:// URLs with a host are accepted"));
		return false;
	}
	// SetVerb takes any text, so this is where a method with a space or line break is stopped.
	if (!IsToken(Verb))
	{
		FailWithoutStart(EHttpFailureReason::Other, TEXT("invalid method"));
		return false;
	}
	// Checked at the start and not in the setters, so the order in which pool, method and headers
	// were set does not matter.
	if (Pool == EHttpConnectionPool::Composed)
	{
		if (const FString Refusal = ComposedRefusal(); !Refusal.IsEmpty())
		{
			FailWithoutStart(EHttpFailureReason::Other, Refusal);
			return false;
		}
	}
	StartTime = std::chrono::steady_clock::now();
	FailureReason = EHttpFailureReason::None;
	Status = EHttpRequestStatus::Processing;
	// Remembered apart from Pool so that cancelling and resuming reach the worker that has this
	// run.
	StartedPool = Pool;
	// Registered before the worker gets the request, so that its completion finds an entry to
	// remove.
	FHttpModule::Get().GetHttpManager().AddRequest(AsShared());
	FCurlHttpThread::For(Pool).AddRequest(AsShared(), long(CurlHttpLimits::MaxConnectionsPerHost.Get()));
	return true;
}

// An empty result lets the request go. Otherwise the text names the method or the first refused
// header, without the header's value.
FString FCurlHttpRequest::ComposedRefusal() const
{
	// Names and methods are tokens (checked as they were set), so they are shown as they are, cut short.
	if (HttpForbidden::IsForbiddenMethod(Verb))
	{
		return FString::Printf(TEXT("a composed request may not use the method %s (%s)"), *Verb, *UrlForLog(URL));
	}
	for (const TPair<FString, FString>& Header : Headers)
	{
		if (HttpForbidden::IsForbiddenRequestHeader(Header.Key, Header.Value))
		{
			return FString::Printf(TEXT("a composed request may not set the header %s (%s)"), *Header.Key.Left(64), *UrlForLog(URL));
		}
	}
	return FString();
}

void FCurlHttpRequest::CancelRequest()
{
	const EHttpRequestStatus::Type Current = Status.load();
	// Cancelling twice, or after the end, changes nothing and brings no second completion.
	if (EHttpRequestStatus::IsFinished(Current) || bCancelRequested.load())
	{
		return;
	}
	// Set before the worker is told: the callbacks check the flag themselves and can stop the
	// transfer before the queued cancel is handled.
	bCancelRequested = true;
	if (Current == EHttpRequestStatus::NotStarted)
	{
		StartTime = std::chrono::steady_clock::now();
		FinishedElapsed = 0.0;
		// No worker has this request yet, so the completion is posted from here.
		PostToGameThread([](FCurlHttpRequest& Self) { Self.DeliverCompletion(nullptr, EHttpFailureReason::Cancelled); });
		return;
	}
	FCurlHttpThread::For(StartedPool.load()).CancelRequest(this);
}

// ---- request: worker thread ----

namespace
{
	// Opens the socket of one connection attempt when the request's address filter takes the address
	// curl resolved: the address checked is the one connected to.
	curl_socket_t OpenFilteredSocket(void* User, curlsocktype /*Purpose*/, curl_sockaddr* Address)
	{
		const FCurlHttpRequest* Request = static_cast<const FCurlHttpRequest*>(User);
		char Text[INET6_ADDRSTRLEN] = {};
		const void* Raw = nullptr;
		if (Address->family == AF_INET)
		{
			Raw = &reinterpret_cast<const sockaddr_in*>(&Address->addr)->sin_addr;
		}
		else if (Address->family == AF_INET6)
		{
			Raw = &reinterpret_cast<const sockaddr_in6*>(&Address->addr)->sin6_addr;
		}
		// Fails closed: an address of another family, or one that cannot be written as text, is
		// refused without asking the filter.
		if (!Raw || !::inet_ntop(Address->family, Raw, Text, sizeof(Text)) || !Request->AcceptsAddress(FString(UTF8_TO_TCHAR(Text))))
		{
			UE_LOG(LogHttp, Warning, TEXT("A connection to %s is refused by the request's address filter"), Raw ? UTF8_TO_TCHAR(Text) : TEXT("an address of an unknown kind"));
			// curl takes this as a failed attempt and may go on to the next resolved address,
			// which is then judged in turn.
			return CURL_SOCKET_BAD;
		}
		// This callback replaces curl's own socket call, so the flag that keeps the socket from
		// child processes is set here.
		return ::socket(Address->family, Address->socktype | SOCK_CLOEXEC, Address->protocol);
	}
}

// The easy handle goes first: the shared cache cannot be freed while a handle uses it, and the
// header list must outlive the handle that points to it. Each pointer is cleared, so a second call
// does nothing.
void FCurlHttpRequest::ReleaseEasyHandle()
{
	if (EasyHandle)
	{
		curl_easy_cleanup(EasyHandle);
		EasyHandle = nullptr;
	}
	if (OwnConnections)
	{
		curl_share_cleanup(OwnConnections);
		OwnConnections = nullptr;
	}
	if (HeaderList)
	{
		curl_slist_free_all(HeaderList);
		HeaderList = nullptr;
	}
}

bool FCurlHttpRequest::SetupEasyHandle(FString& Error)
{
	// A request sent again starts with a new handle and none of the options of its last run.
	ReleaseEasyHandle();
	EasyHandle = curl_easy_init();
	if (!EasyHandle)
	{
		Error = TEXT("curl_easy_init failed");
		return false;
	}
	Building = MakeShared<FCurlHttpResponse, ESPMode::ThreadSafe>();
	Building->URL = URL;
	Building->bBodyStreamed = bStreaming.load();
	bBodyOverflow = false;
	HeaderBytes = 0;
	HeaderLines = 0;
	// Read once per transfer, so a setting changed meanwhile does not move the cap of a running
	// one.
	MaxHeaderBytes = CurlHttpLimits::MaxAnswerHeaderBytes.Get();
	MaxHeaderLines = CurlHttpLimits::MaxAnswerHeaderLines.Get();
	bHeaderOverflow = false;
	PendingHeaders.Reset();
	LastSent = LastReceived = 0;
	ErrorBuffer[0] = 0;
	UrlUtf8 = FTCHARToUTF8(*URL).Get();
	VerbUtf8 = FTCHARToUTF8(*Verb).Get();

	FHttpModule& Module = FHttpModule::Get();
	// Without a total time-out of its own, a request with an activity time-out has none at all: it
	// ends when data stops moving (curl's low-speed check), whatever its length.
	const float Total = TimeoutSecs > 0.0f ? TimeoutSecs : (ActivityTimeoutSecs > 0.0f ? 0.0f : Module.GetHttpTimeout());
	// Connecting gets no more time than the whole request: a total of 10 seconds cuts a connection
	// limit of 30 to 10. With no total, the connection limit still applies.
	const float Connect = Total > 0.0f ? std::min(Total, Module.GetHttpConnectionTimeout()) : Module.GetHttpConnectionTimeout();
	CaFileUtf8 = FTCHARToUTF8(*Module.GetCaFile()).Get();

	CURL* E = EasyHandle;
	bool bOk = true;
	// One rejected option makes the whole setup fail, so a transfer does not start with, say, its
	// certificate checks or protocol limits missing.
	auto Set = [&bOk](CURLcode Code) { bOk = bOk && Code == CURLE_OK; };
	Set(curl_easy_setopt(E, CURLOPT_URL, UrlUtf8.c_str()));
	Set(curl_easy_setopt(E, CURLOPT_PROTOCOLS_STR, "http,https"));
	if (AddressFilter)
	{
		Set(curl_easy_setopt(E, CURLOPT_OPENSOCKETFUNCTION, &OpenFilteredSocket));
		Set(curl_easy_setopt(E, CURLOPT_OPENSOCKETDATA, this));
		// Through a proxy the filter would see the proxy's address and not the server's, so
		// proxies are switched off here.
		Set(curl_easy_setopt(E, CURLOPT_NOPROXY, "*"));
		// The filter judges the sockets it sees opened; a kept connection was judged for another
		// request or for none. So a filtered request keeps its connections in a cache of its own,
		// empty at its start (not even a redirect takes one of the shared cache), and closes each
		// when its transfer ends.
		OwnConnections = curl_share_init();
		Set(OwnConnections && curl_share_setopt(OwnConnections, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT) == CURLSHE_OK ? CURLE_OK : CURLE_OUT_OF_MEMORY);
		Set(curl_easy_setopt(E, CURLOPT_SHARE, OwnConnections));
		Set(curl_easy_setopt(E, CURLOPT_FRESH_CONNECT, 1L));
		Set(curl_easy_setopt(E, CURLOPT_FORBID_REUSE, 1L));
	}
	Set(curl_easy_setopt(E, CURLOPT_REDIR_PROTOCOLS_STR, "http,https"));
	Set(curl_easy_setopt(E, CURLOPT_FOLLOWLOCATION, 1L));
	Set(curl_easy_setopt(E, CURLOPT_MAXREDIRS, long(Module.GetMaxRedirects())));
	// curl may otherwise use signals for time-outs, which does not go with several threads.
	Set(curl_easy_setopt(E, CURLOPT_NOSIGNAL, 1L));
	Set(curl_easy_setopt(E, CURLOPT_ERRORBUFFER, ErrorBuffer));
	Set(curl_easy_setopt(E, CURLOPT_SSL_VERIFYPEER, 1L));
	// The value 2 demands that the certificate names the host asked for.
	Set(curl_easy_setopt(E, CURLOPT_SSL_VERIFYHOST, 2L));
	if (!CaFileUtf8.empty())
	{
		if (CurlUsesOpenSsl())
		{
			Set(curl_easy_setopt(E, CURLOPT_SSL_CTX_FUNCTION, &AddExtraCaFile));
			// curl keeps this pointer without copying the text, which is why the path lives in a
			// member.
			Set(curl_easy_setopt(E, CURLOPT_SSL_CTX_DATA, CaFileUtf8.c_str()));
		}
		else
		{
			// This replaces curl's default CA file, whereas the OpenSSL way above adds to it.
			Set(curl_easy_setopt(E, CURLOPT_CAINFO, CaFileUtf8.c_str()));
		}
	}
	// To curl 0 means no limit, which is what a request with only an activity time-out passes.
	Set(curl_easy_setopt(E, CURLOPT_TIMEOUT_MS, long(double(Total) * 1000.0)));
	Set(curl_easy_setopt(E, CURLOPT_CONNECTTIMEOUT_MS, long(double(Connect) * 1000.0)));
	if (ActivityTimeoutSecs > 0.0f)
	{
		// Together these end a transfer that stays under 1 byte a second for the given time.
		Set(curl_easy_setopt(E, CURLOPT_LOW_SPEED_LIMIT, 1L));
		// curl takes whole seconds, so fractions are rounded up: 2.5 becomes 3.499 and then 3,
		// while 2.0 stays 2. Nothing goes below 1, as 0 would switch the check off.
		Set(curl_easy_setopt(E, CURLOPT_LOW_SPEED_TIME, long(std::max(1.0f, ActivityTimeoutSecs + 0.999f))));
	}
	Set(curl_easy_setopt(E, CURLOPT_HEADERFUNCTION, &FCurlHttpRequest::OnCurlHeader));
	Set(curl_easy_setopt(E, CURLOPT_HEADERDATA, this));
	Set(curl_easy_setopt(E, CURLOPT_WRITEFUNCTION, &FCurlHttpRequest::OnCurlWrite));
	Set(curl_easy_setopt(E, CURLOPT_WRITEDATA, this));
	// curl leaves the progress callback off by default. It is needed for cancelling too, as it
	// runs even while no data moves.
	Set(curl_easy_setopt(E, CURLOPT_NOPROGRESS, 0L));
	Set(curl_easy_setopt(E, CURLOPT_XFERINFOFUNCTION, &FCurlHttpRequest::OnCurlProgress));
	Set(curl_easy_setopt(E, CURLOPT_XFERINFODATA, this));

	// Method and body.
	if (StreamedFile.IsValid())
	{
		// From the start of the open file (a request sent again sends it again).
		const int64 Size = StreamedFile->Size();
		if (Size < 0 || !StreamedFile->Seek(0))
		{
			Error = TEXT("cannot read the request body's file");
			return false;
		}
		// The length is fixed here: bytes added to the file later are not sent, and a file that
		// has shrunk aborts in OnCurlRead.
		UploadFileBytes = Size;
		UploadSent = 0;
		const int64 Total = int64(StreamedHead.Num()) + UploadFileBytes + int64(StreamedTail.Num());
		Set(curl_easy_setopt(E, CURLOPT_UPLOAD, 1L));
		Set(curl_easy_setopt(E, CURLOPT_READFUNCTION, &FCurlHttpRequest::OnCurlRead));
		Set(curl_easy_setopt(E, CURLOPT_READDATA, this));
		// The length announced to the server, for example 100 of head, 1000 of file and 20 of
		// tail: 1120. OnCurlRead has to deliver just as much.
		Set(curl_easy_setopt(E, CURLOPT_INFILESIZE_LARGE, curl_off_t(Total)));
		// An upload goes out as PUT unless the method is named.
		Set(curl_easy_setopt(E, CURLOPT_CUSTOMREQUEST, VerbUtf8.c_str()));
	}
	else if (VerbUtf8 == "GET" && Payload.Num() == 0)
	{
		Set(curl_easy_setopt(E, CURLOPT_HTTPGET, 1L));
	}
	else if (VerbUtf8 == "HEAD")
	{
		// curl then does not wait for a body. A payload set on a HEAD request is not sent.
		Set(curl_easy_setopt(E, CURLOPT_NOBODY, 1L));
	}
	else
	{
		// A GET with a payload comes here as well: the post fields turn it into a POST, and the
		// custom method below turns the name back into GET. A DELETE without a payload only gets
		// its name.
		if (Payload.Num() > 0 || VerbUtf8 == "POST")
		{
			// Set for an empty POST too, so that curl sends a length of 0 and does not look for a
			// body elsewhere.
			Set(curl_easy_setopt(E, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(Payload.Num())));
			// curl reads the payload in place without a copy; it must stay unchanged until the
			// transfer ends, which the IsSettable check in SetContent sees to.
			Set(curl_easy_setopt(E, CURLOPT_POSTFIELDS, Payload.Num() ? reinterpret_cast<const char*>(Payload.GetData()) : ""));
		}
		if (VerbUtf8 != "POST")
		{
			Set(curl_easy_setopt(E, CURLOPT_CUSTOMREQUEST, VerbUtf8.c_str()));
		}
	}

	// Headers: the caller's, then ours where the caller set none. curl_slist_append walks the list
	// to its end; each line is made a list of its own and linked after the last, so that the list
	// costs its headers once, in their order.
	curl_slist* Tail = HeaderList;
	while (Tail && Tail->next)
	{
		Tail = Tail->next;
	}
	// Tail follows the last node, so each line is added in one step. A failed allocation clears
	// bOk and so fails the setup.
	const auto Append = [this, &Tail, &bOk](const char* Line) {
		curl_slist* Node = curl_slist_append(nullptr, Line);
		if (!Node)
		{
			bOk = false;
			return;
		}
		(Tail ? Tail->next : HeaderList) = Node;
		Tail = Node;
	};
	bool bHasUserAgent = false;
	bool bHasContentType = false;
	for (const TPair<FString, FString>& Header : Headers)
	{
		const FString& Name = Header.Key;
		const FString& Value = Header.Value;
		bHasUserAgent |= Name.Equals(TEXT("User-Agent"), ESearchCase::IgnoreCase);
		bHasContentType |= Name.Equals(TEXT("Content-Type"), ESearchCase::IgnoreCase);
		// "Name;" is curl's way to send a header with an empty value.
		const FString Line = Value.IsEmpty() ? Name + TEXT(";") : Name + TEXT(": ") + Value;
		// curl copies the line into the node, so the temporary UTF-8 text may go.
		Append(FTCHARToUTF8(*Line).Get());
	}
	if (!bHasUserAgent)
	{
		Append("User-Agent: VornicHttp/1.0");
	}
	if (!bHasContentType && (Payload.Num() > 0 || StreamedFile.IsValid()))
	{
		// Without this line curl would label a body from post fields as form data.
		Append("Content-Type: application/octet-stream");
	}
	// A name with nothing after the colon removes a header curl adds by itself: larger bodies then
	// go out without first waiting for a 100 Continue.
	Append("Expect:");
	Set(curl_easy_setopt(E, CURLOPT_HTTPHEADER, HeaderList));
	if (!bOk)
	{
		Error = TEXT("curl rejected an option");
	}
	return bOk;
}

// curl calls this with one whole header line at a time, line ending included and without a closing
// zero. A return other than the line's size ends the transfer with a write error.
size_t FCurlHttpRequest::OnCurlHeader(char* Data, size_t Size, size_t Count, void* User)
{
	FCurlHttpRequest* Self = static_cast<FCurlHttpRequest*>(User);
	const size_t Bytes = Size * Count;
	std::string Line(Data, Bytes);
	while (!Line.empty() && (Line.back() == '\r' || Line.back() == '\n'))
	{
		Line.pop_back();
	}
	if (Line.empty())
	{
		// The end of one answer's headers: the game thread gets them in one item.
		Self->PostPendingHeaders();
		return Bytes;
	}
	const bool bStatusLine = Line.compare(0, 5, "HTTP/") == 0;
	if (bStatusLine)
	{
		// A new status line (after a redirect or a 100 Continue): headers start again.
		Self->HeaderBytes = 0;
		Self->HeaderLines = 0;
		Self->PendingHeaders.Reset();
		Self->Building->Headers.Reset();
	}
	// A server cannot make the headers of an answer, or what waits for the game thread, grow past
	// the caps: the request fails instead (curl stops at a short count).
	Self->HeaderBytes += int64(Bytes);
	++Self->HeaderLines;
	// The status line counts as well: under a cap of 1000 lines, 999 headers fit beside it. The
	// bytes include the line endings.
	if (Self->HeaderBytes > Self->MaxHeaderBytes || Self->HeaderLines > Self->MaxHeaderLines)
	{
		Self->bHeaderOverflow = true;
		Self->PendingHeaders.Reset();
		return 0;
	}
	if (bStatusLine)
	{
		const size_t Space = Line.find(' ');
		int32 Code = 0;
		if (Space != std::string::npos)
		{
			// Reads at most three digits after the first space: "HTTP/1.1 404 Not Found" goes 4,
			// 40, 404. Without digits there the code stays 0.
			for (size_t I = Space + 1; I < Line.size() && I < Space + 4 && Line[I] >= '0' && Line[I] <= '9'; ++I)
			{
				Code = Code * 10 + (Line[I] - '0');
			}
		}
		Self->Building->ResponseCode = Code;
		// Interim 1xx answers are not reported. Redirects are, so the delegate may be called
		// several times in one run.
		if (Code >= 200)
		{
			Self->PostToGameThread([Code](FCurlHttpRequest& Req) {
				// Asked again on the game thread, since a cancel may have come after the post.
				if (!Req.bCancelRequested.load())
				{
					FHttpRequestPtr Ptr = Req.AsShared();
					Req.StatusCodeDelegate.ExecuteIfBound(Ptr, Code);
				}
			});
		}
		return Bytes;
	}
	const size_t Colon = Line.find(':');
	// A line without a colon, or with nothing before it, is skipped and does not fail the answer.
	// It has still counted towards the caps.
	if (Colon == std::string::npos || Colon == 0)
	{
		return Bytes;
	}
	size_t ValueStart = Colon + 1;
	while (ValueStart < Line.size() && (Line[ValueStart] == ' ' || Line[ValueStart] == '\t'))
	{
		++ValueStart;
	}
	FString Name(std::string_view(Line.data(), Colon));
	FString Value(std::string_view(Line.data() + ValueStart, Line.size() - ValueStart));
	Self->Building->Headers.Add(TPair<FString, FString>(Name, Value));
	Self->PendingHeaders.Add(TPair<FString, FString>(std::move(Name), std::move(Value)));
	return Bytes;
}

void FCurlHttpRequest::PostPendingHeaders()
{
	if (PendingHeaders.IsEmpty())
	{
		return;
	}
	PostToGameThread([Lines = MoveTemp(PendingHeaders)](FCurlHttpRequest& Req) {
		for (const TPair<FString, FString>& Header : Lines)
		{
			// Checked before each header because the delegate may itself cancel the request.
			if (Req.bCancelRequested.load())
			{
				return;
			}
			FHttpRequestPtr Ptr = Req.AsShared();
			Req.HeaderDelegate.ExecuteIfBound(Ptr, Header.Key, Header.Value);
		}
	});
	// Brings the moved-from array back to a known empty state before the next lines are added.
	PendingHeaders.Reset();
}

size_t FCurlHttpRequest::OnCurlWrite(char* Data, size_t Size, size_t Count, void* User)
{
	FCurlHttpRequest* Self = static_cast<FCurlHttpRequest*>(User);
	const size_t Bytes = Size * Count;
	if (Self->bCancelRequested.load())
	{
		// A count short of the piece's size makes curl end the transfer with a write error.
		return 0;
	}
	if (Self->bStreaming.load())
	{
		// Handed over here, on the HTTP thread: the body never waits in the game-thread queue, so
		// memory stays bounded however slowly the game thread runs.
		if (Self->HeldStreamDelegate.IsBound())
		{
			switch (Self->HeldStreamDelegate.Execute(Data, int64(Bytes)))
			{
			case EHttpBodyPiece::Taken:
				return Bytes;
			case EHttpBodyPiece::HeldBack:
				// curl keeps the piece and offers it again once the transfer is unpaused.
				return CURL_WRITEFUNC_PAUSE;
			case EHttpBodyPiece::Refused:
				// Marked as cancelled so that FinishOnWorker reports the write error as Cancelled,
				// the same as a stop asked for by the caller.
				Self->bCancelRequested = true;
				return 0;
			}
		}
		if (Self->StreamDelegate.IsBound() && !Self->StreamDelegate.Execute(Data, int64(Bytes)))
		{
			Self->bCancelRequested = true;
			return 0;
		}
		return Bytes;
	}
	TArray<uint8>& Content = Self->Building->Content;
	// The room left is worked out by subtraction, so nothing can overflow, and the int32 cast
	// below is exact.
	if (Bytes > size_t(INT32_MAX) - size_t(Content.Num()))
	{
		Self->bBodyOverflow = true;
		return 0;
	}
	Content.Append(reinterpret_cast<const uint8*>(Data), int32(Bytes));
	return Bytes;
}

size_t FCurlHttpRequest::OnCurlRead(char* Buffer, size_t Size, size_t Count, void* User)
{
	FCurlHttpRequest* Self = static_cast<FCurlHttpRequest*>(User);
	if (!Self->StreamedFile.IsValid() || Self->bCancelRequested.load())
	{
		// Ends the transfer as aborted by a callback, where returning 0 would tell curl that the
		// body is complete.
		return CURL_READFUNC_ABORT;
	}
	// The head, then the file's bytes up to its length at the start, then the tail.
	const int64 Room = int64(Size * Count);
	const int64 HeadBytes = Self->StreamedHead.Num();
	const int64 FileEnd = HeadBytes + Self->UploadFileBytes;
	int64 Given = 0;
	// UploadSent is the place in the joined body and lasts between calls. With a head of 100, a
	// file of 1000, a tail of 20 and room for 600, the calls give 100 + 500, then 500 + 20, then
	// 0, which ends the body.
	while (Given < Room)
	{
		const int64 At = Self->UploadSent;
		int64 Piece = 0;
		if (At < HeadBytes)
		{
			Piece = FMath::Min(Room - Given, HeadBytes - At);
			std::memcpy(Buffer + Given, Self->StreamedHead.GetData() + At, size_t(Piece));
		}
		else if (At < FileEnd)
		{
			// There is no seek per piece: the reads run on from the Seek(0) in SetupEasyHandle.
			Piece = FMath::Min(Room - Given, FileEnd - At);
			if (!Self->StreamedFile->Read(reinterpret_cast<uint8*>(Buffer + Given), Piece))
			{
				// The file is shorter than it was: a short body must not pass for the whole one.
				return CURL_READFUNC_ABORT;
			}
		}
		else if (At < FileEnd + Self->StreamedTail.Num())
		{
			Piece = FMath::Min(Room - Given, FileEnd + Self->StreamedTail.Num() - At);
			std::memcpy(Buffer + Given, Self->StreamedTail.GetData() + (At - FileEnd), size_t(Piece));
		}
		else
		{
			break;
		}
		Given += Piece;
		Self->UploadSent += Piece;
	}
	return size_t(Given);
}

int FCurlHttpRequest::OnCurlProgress(void* User, long long, long long DlNow, long long, long long UlNow)
{
	FCurlHttpRequest* Self = static_cast<FCurlHttpRequest*>(User);
	if (Self->bCancelRequested.load())
	{
		// Any value but 0 makes curl abort, so a cancel takes effect here even when no body data
		// arrives.
		return 1;
	}
	const uint64 Sent = uint64(UlNow < 0 ? 0 : UlNow);
	const uint64 Received = uint64(DlNow < 0 ? 0 : DlNow);
	// curl calls this often without news; only changed counts go on.
	if (Sent == Self->LastSent && Received == Self->LastReceived)
	{
		return 0;
	}
	Self->LastSent = Sent;
	Self->LastReceived = Received;
	Self->ProgressSent = Sent;
	Self->ProgressReceived = Received;
	// One update in flight at a time; it reports the latest counts when it runs.
	if (!Self->bProgressPosted.exchange(true))
	{
		Self->PostToGameThread([](FCurlHttpRequest& Req) {
			// Cleared before the counts are read: a change that comes while the delegate runs
			// posts a new update and is not lost.
			Req.bProgressPosted = false;
			if (!Req.bCancelRequested.load() && !Req.bCompletionDelivered)
			{
				FHttpRequestPtr Ptr = Req.AsShared();
				Req.ProgressDelegate.ExecuteIfBound(Ptr, Req.ProgressSent.load(), Req.ProgressReceived.load());
			}
		});
	}
	return 0;
}

// Each run given to the worker ends here, whether finished, failed or cancelled, with the handle
// already out of the multi handle.
void FCurlHttpRequest::FinishOnWorker(int CurlResult)
{
	EHttpFailureReason Reason = EHttpFailureReason::None;
	FHttpResponsePtr Result;
	// Only curl's result decides: a 404 that arrived whole is a success with a response, and the
	// caller has to look at the code.
	if (CurlResult == CURLE_OK && Building.IsValid())
	{
		// Trailers of a chunked answer come after the body without an end of their own.
		PostPendingHeaders();
		if (EasyHandle)
		{
			char* Effective = nullptr;
			if (curl_easy_getinfo(EasyHandle, CURLINFO_EFFECTIVE_URL, &Effective) == CURLE_OK && Effective)
			{
				// After redirects this is the address that gave the answer, not the one asked for.
				Building->URL = FString(Effective);
			}
			long Code = 0;
			if (curl_easy_getinfo(EasyHandle, CURLINFO_RESPONSE_CODE, &Code) == CURLE_OK && Code > 0)
			{
				Building->ResponseCode = int32(Code);
			}
		}
		Result = Building;
	}
	else
	{
		switch (CurlResult)
		{
		case CURLE_OPERATION_TIMEDOUT:
			Reason = EHttpFailureReason::TimedOut;
			break;
		case CURLE_COULDNT_RESOLVE_HOST:
		case CURLE_COULDNT_RESOLVE_PROXY:
		case CURLE_COULDNT_CONNECT:
		case CURLE_SSL_CONNECT_ERROR:
		case CURLE_PEER_FAILED_VERIFICATION:
		case CURLE_SSL_CACERT_BADFILE:
		case CURLE_GOT_NOTHING:
		case CURLE_SEND_ERROR:
		case CURLE_RECV_ERROR:
		case CURLE_PARTIAL_FILE:
			Reason = EHttpFailureReason::ConnectionError;
			break;
		case CURLE_ABORTED_BY_CALLBACK:
			// The callbacks also abort on their own account, such as for a shortened upload file,
			// so the flag tells a cancel from other causes.
			Reason = bCancelRequested.load() ? EHttpFailureReason::Cancelled : EHttpFailureReason::Other;
			break;
		case CURLE_WRITE_ERROR:
			// A write error comes from a cancel, a refused piece, or a body or header cap. The
			// caps leave the cancel flag alone and so end as Other.
			Reason = bCancelRequested.load() ? EHttpFailureReason::Cancelled : EHttpFailureReason::Other;
			break;
		default:
			Reason = EHttpFailureReason::Other;
			break;
		}
		if (bBodyOverflow)
		{
			UE_LOG(LogHttp, Warning, TEXT("Response body too large: %s"), *UrlForLog(URL));
		}
		else if (bHeaderOverflow)
		{
			UE_LOG(LogHttp, Warning, TEXT("Response headers past the cap of %lld bytes or %d lines: %s"), MaxHeaderBytes, MaxHeaderLines, *UrlForLog(URL));
		}
		else if (Reason != EHttpFailureReason::Cancelled)
		{
			// The error buffer says more than the general text for the code but may be empty. The
			// message goes through FRedaction and the URL is shortened before they are logged.
			UE_LOG(LogHttp, Log, TEXT("Request failed (%s): %s"), *FRedaction::Text(UTF8_TO_TCHAR(ErrorBuffer[0] ? ErrorBuffer : curl_easy_strerror(CURLcode(CurlResult)))), *UrlForLog(URL));
		}
	}
	Building = nullptr;
	ReleaseEasyHandle();
	// Taken before the post, so the time waiting in the game-thread queue is not part of it.
	FinishedElapsed = SecondsSince(StartTime);
	PostToGameThread([Result, Reason](FCurlHttpRequest& Self) { Self.DeliverCompletion(Result, Reason); });
}

// ---- module ----

FHttpModule::FHttpModule() = default;

FHttpModule& FHttpModule::Get()
{
	static FHttpModule Module;
	if (!Module.bSettingsLoaded)
	{
		// Set before the load, so that a call back into Get while loading does not start another.
		Module.bSettingsLoaded = true;
		Module.LoadSettings();
	}
	return Module;
}

void FHttpModule::LoadSettings()
{
	// Without a configuration the CA file stays as it is, and so it does when the key is missing.
	if (!GConfig || GEngineIni.IsEmpty())
	{
		return;
	}
	FString File;
	if (GConfig->GetString(TEXT("HTTP"), TEXT("CaFile"), File, GEngineIni))
	{
		std::lock_guard<std::mutex> Lock(CaFileMutex);
		CaFile = File;
	}
}

void FHttpModule::StartupModule()
{
	LoadSettings();
}

void FHttpModule::ShutdownModule()
{
}

FHttpRequestRef FHttpModule::CreateRequest()
{
	return MakeShared<FCurlHttpRequest, ESPMode::ThreadSafe>();
}

FHttpManager& FHttpModule::GetHttpManager()
{
	// Kept until the process ends: requests finishing late still reach it.
	static FHttpManager* Manager = new FHttpManager();
	return *Manager;
}

float FHttpModule::GetHttpTimeout() const
{
	// 0 means that code set no time-out; the configured limit is then asked for at each call.
	const float Set = HttpTimeout.load(std::memory_order_relaxed);
	return Set > 0.0f ? Set : float(CurlHttpLimits::HttpTimeout.Get());
}

// 0 or less takes the override back and returns to the configured limit.
void FHttpModule::SetHttpTimeout(float TimeoutInSec) { HttpTimeout = TimeoutInSec > 0.0f ? TimeoutInSec : 0.0f; }

float FHttpModule::GetHttpConnectionTimeout() const
{
	const float Set = HttpConnectionTimeout.load(std::memory_order_relaxed);
	return Set > 0.0f ? Set : float(CurlHttpLimits::HttpConnectionTimeout.Get());
}

void FHttpModule::SetHttpConnectionTimeout(float TimeoutInSec) { HttpConnectionTimeout = TimeoutInSec > 0.0f ? TimeoutInSec : 0.0f; }
int32 FHttpModule::GetMaxRedirects() const { return CurlHttpLimits::MaxRedirects.Get(); }

FString FHttpModule::GetCaFile() const
{
	// The environment wins over both the configuration and SetCaFile, and is read at each call,
	// thus for each transfer being set up.
	const FString FromEnvironment = FPlatformMisc::GetEnvironmentVariable(TEXT("VORNIC_HTTP_CA_FILE"));
	if (!FromEnvironment.IsEmpty())
	{
		return FromEnvironment;
	}
	// Transfers are set up on worker threads while the path may be changed on another, so both
	// sides lock and the caller gets a copy.
	std::lock_guard<std::mutex> Lock(CaFileMutex);
	return CaFile;
}

void FHttpModule::SetCaFile(const FString& Path)
{
	std::lock_guard<std::mutex> Lock(CaFileMutex);
	// Transfers already set up keep the path they copied; the new one holds for later ones.
	CaFile = Path;
}
