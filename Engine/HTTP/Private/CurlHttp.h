// libcurl implementation of the request and response classes.
#pragma once

#include "Interfaces/IHttpRequest.h"
#include "Interfaces/IHttpResponse.h"
#include "GenericPlatform/GenericPlatformFile.h"
#include "Containers/Map.h"
#include "Templates/Function.h"
#include "Templates/Tuple.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>

typedef void CURL;
typedef void CURLSH;
struct curl_slist;

class FCurlHttpResponse final : public IHttpResponse
{
public:
	FString GetURL() const override { return URL; }
	FString GetHeader(const FString& HeaderName) const override;
	TArray<FString> GetAllHeaders() const override;
	FString GetContentType() const override { return GetHeader(TEXT("Content-Type")); }
	uint64 GetContentLength() const override;
	const TArray<uint8>& GetContent() const override { return Content; }
	int32 GetResponseCode() const override { return ResponseCode; }
	FString GetContentAsString() const override;

	FString URL;
	int32 ResponseCode = 0;
	TArray<TPair<FString, FString>> Headers;
	TArray<uint8> Content;
	bool bBodyStreamed = false;
};

class FCurlHttpRequest final : public IHttpRequest, public TSharedFromThis<FCurlHttpRequest, ESPMode::ThreadSafe>
{
public:
	FCurlHttpRequest();
	~FCurlHttpRequest() override;

	// IHttpBase
	FString GetURL() const override { return URL; }
	FString GetHeader(const FString& HeaderName) const override;
	TArray<FString> GetAllHeaders() const override;
	FString GetContentType() const override { return GetHeader(TEXT("Content-Type")); }
	uint64 GetContentLength() const override { return uint64(Payload.Num()); }
	const TArray<uint8>& GetContent() const override { return Payload; }

	// IHttpRequest
	FString GetVerb() const override { return Verb; }
	void SetVerb(const FString& InVerb) override;
	void SetURL(const FString& InURL) override;
	void SetContent(const TArray<uint8>& ContentPayload) override;
	void SetContent(TArray<uint8>&& ContentPayload) override;
	void SetContentAsString(const FString& ContentString) override;
	bool SetContentAsStreamedFile(const FString& Filename) override;
	bool SetContentAsStreamedFile(const FString& Filename, TArray<uint8> Head, TArray<uint8> Tail) override;
	bool SetContentFromOpenFile(TUniquePtr<IFileHandle> File, TArray<uint8> Head, TArray<uint8> Tail) override;
	void SetHeader(const FString& HeaderName, const FString& HeaderValue) override;
	void AppendToHeader(const FString& HeaderName, const FString& AdditionalHeaderValue) override;
	void SetTimeout(float InTimeoutSecs) override;
	void ClearTimeout() override { TimeoutSecs = 0.0f; }
	float GetTimeout() const override { return TimeoutSecs; }
	void SetActivityTimeout(float InTimeoutSecs) override;
	bool ProcessRequest() override;
	void CancelRequest() override;
	EHttpRequestStatus::Type GetStatus() const override { return Status.load(); }
	EHttpFailureReason GetFailureReason() const override { return FailureReason.load(); }
	const FHttpResponsePtr GetResponse() const override { return Response; }
	float GetElapsedTime() const override;
	FHttpRequestCompleteDelegate& OnProcessRequestComplete() override { return CompleteDelegate; }
	FHttpRequestProgressDelegate64& OnRequestProgress64() override { return ProgressDelegate; }
	FHttpRequestHeaderReceivedDelegate& OnHeaderReceived() override { return HeaderDelegate; }
	FHttpRequestStatusCodeReceivedDelegate& OnStatusCodeReceived() override { return StatusCodeDelegate; }
	bool SetResponseBodyReceiveStreamDelegate(FHttpRequestStreamDelegate StreamDelegate) override;
	bool SetResponseBodyReceiveHeldStreamDelegate(FHttpRequestHeldStreamDelegate StreamDelegate) override;
	void ResumeResponseBody() override;
	void SetConnectAddressFilter(TFunction<bool(const FString& NumericAddress)> Filter) override;
	void SetConnectionPool(EHttpConnectionPool InPool) override;
	EHttpConnectionPool GetConnectionPool() const override { return Pool; }
	bool SetResponseBodyReceiveStream(TSharedRef<FArchive> Stream) override;

	// ---- worker side (FCurlHttpThread) ----
	// Builds the easy handle; false (with Error set) when curl refuses an option.
	bool SetupEasyHandle(FString& Error);
	// Whether the address filter (none: every address) takes the numeric address.
	bool AcceptsAddress(const FString& NumericAddress) const { return !AddressFilter || AddressFilter(NumericAddress); }
	CURL* GetEasyHandle() const { return EasyHandle; }
	// Ends the transfer and posts the completion to the game thread.
	void FinishOnWorker(int CurlResult);
	bool IsCancelRequested() const { return bCancelRequested.load(); }

private:
	// Posts Work to the game thread with this request kept alive.
	void PostToGameThread(TUniqueFunction<void(FCurlHttpRequest&)> Work);
	// Fails the request without starting it (completion posted).
	void FailWithoutStart(EHttpFailureReason Reason, const FString& Why);
	// Why a composed request may not go as it is (a forbidden method or header), empty when it may.
	FString ComposedRefusal() const;
	void DeliverCompletion(FHttpResponsePtr InResponse, EHttpFailureReason Reason);
	void ReleaseEasyHandle();
	bool IsSettable() const;

	static size_t OnCurlHeader(char* Data, size_t Size, size_t Count, void* User);
	static size_t OnCurlWrite(char* Data, size_t Size, size_t Count, void* User);
	static size_t OnCurlRead(char* Buffer, size_t Size, size_t Count, void* User);
	static int OnCurlProgress(void* User, long long DlTotal, long long DlNow, long long UlTotal, long long UlNow);

	// Set up on the game thread before ProcessRequest; read by the worker while running.
	FString URL;
	FString Verb = TEXT("GET");
	// In the order first set, each name once; HeaderIndex finds a name's place (names compare
	// ignoring case, under the keyed hash of texts).
	TArray<TPair<FString, FString>> Headers;
	TMap<FString, int32> HeaderIndex;
	TArray<uint8> Payload;
	// The streamed body's file, open since it was set: the HTTP thread reads it, never the path.
	TUniquePtr<IFileHandle> StreamedFile;
	// Sent before and after the streamed file.
	TArray<uint8> StreamedHead;
	TArray<uint8> StreamedTail;
	float TimeoutSecs = 0.0f;
	float ActivityTimeoutSecs = 0.0f;
	TFunction<bool(const FString&)> AddressFilter;
	EHttpConnectionPool Pool = EHttpConnectionPool::User;
	// The pool whose worker runs the request, as ProcessRequest handed it over (cancels and resumes
	// go there, from any thread).
	std::atomic<EHttpConnectionPool> StartedPool{EHttpConnectionPool::User};

	// Game thread only.
	FHttpRequestCompleteDelegate CompleteDelegate;
	FHttpRequestProgressDelegate64 ProgressDelegate;
	FHttpRequestHeaderReceivedDelegate HeaderDelegate;
	FHttpRequestStatusCodeReceivedDelegate StatusCodeDelegate;
	FHttpRequestStreamDelegate StreamDelegate;
	FHttpRequestHeldStreamDelegate HeldStreamDelegate;
	FHttpResponsePtr Response;
	bool bCompletionDelivered = false;

	std::atomic<EHttpRequestStatus::Type> Status{EHttpRequestStatus::NotStarted};
	std::atomic<EHttpFailureReason> FailureReason{EHttpFailureReason::None};
	std::atomic<bool> bCancelRequested{false};
	std::atomic<bool> bStreaming{false};
	std::chrono::steady_clock::time_point StartTime;
	std::atomic<double> FinishedElapsed{-1.0};

	// Worker only.
	CURL* EasyHandle = nullptr;
	// A filtered request's own connection cache (see SetupEasyHandle).
	CURLSH* OwnConnections = nullptr;
	curl_slist* HeaderList = nullptr;
	// The streamed body's parts: the file's length as the request started, and how much of the
	// head, the file and the tail went out.
	int64 UploadFileBytes = 0;
	int64 UploadSent = 0;
	TSharedPtr<FCurlHttpResponse, ESPMode::ThreadSafe> Building;
	char ErrorBuffer[256] = {};
	std::string UrlUtf8;
	std::string VerbUtf8;
	std::string CaFileUtf8;
	uint64 LastSent = 0;
	uint64 LastReceived = 0;
	bool bBodyOverflow = false;
	// The answer's status line and header lines so far (a new status line starts them again), within
	// the caps read as the transfer starts; header lines not yet handed to the game thread, which gets
	// them all at once when the answer's headers end.
	int64 HeaderBytes = 0;
	int32 HeaderLines = 0;
	int64 MaxHeaderBytes = 0;
	int32 MaxHeaderLines = 0;
	bool bHeaderOverflow = false;
	TArray<TPair<FString, FString>> PendingHeaders;
	// Hands PendingHeaders to the game thread as one item (nothing when there are none).
	void PostPendingHeaders();
	// Latest progress, handed to the game thread by one posted update at a time.
	std::atomic<uint64> ProgressSent{0};
	std::atomic<uint64> ProgressReceived{0};
	std::atomic<bool> bProgressPosted{false};
};
