// An HTTP request. Create it with FHttpModule::Get().CreateRequest(), set it up, bind the
// delegates and call ProcessRequest. Every delegate but the body stream runs on the game thread;
// completion is delivered exactly once for each processed request, also when it cannot start.
#pragma once

#include "Delegates/Delegate.h"
#include "Templates/Function.h"
#include "Templates/UniquePtr.h"
#include "HttpFwd.h"
#include "Interfaces/IHttpBase.h"

class IFileHandle;

class FArchive;

namespace EHttpRequestStatus
{
	enum Type
	{
		NotStarted,
		Processing,
		// Ended without a response (see GetFailureReason).
		Failed,
		// A response arrived, whatever its code.
		Succeeded
	};

	HTTP_API const TCHAR* ToString(Type Status);
	inline bool IsFinished(Type Status) { return Status == Failed || Status == Succeeded; }
}

enum class EHttpFailureReason : uint8
{
	None,
	ConnectionError,
	Cancelled,
	TimedOut,
	Other
};

HTTP_API const TCHAR* LexToString(EHttpFailureReason Reason);

// Request, response (null when no response arrived), whether a response arrived.
DECLARE_DELEGATE_ThreeParams(FHttpRequestCompleteDelegate, FHttpRequestPtr, FHttpResponsePtr, bool);
// Request, bytes sent so far, bytes received so far.
DECLARE_DELEGATE_ThreeParams(FHttpRequestProgressDelegate64, FHttpRequestPtr, uint64, uint64);
// Request, header name, header value.
DECLARE_DELEGATE_ThreeParams(FHttpRequestHeaderReceivedDelegate, FHttpRequestPtr, const FString&, const FString&);
DECLARE_DELEGATE_TwoParams(FHttpRequestStatusCodeReceivedDelegate, FHttpRequestPtr, int32);
// A piece of the response body as it arrives, on the HTTP thread; return false to cancel the request.
DECLARE_DELEGATE_RetVal_TwoParams(bool, FHttpRequestStreamDelegate, void*, int64);

// What a body stream that may hold pieces back did with one.
enum class EHttpBodyPiece : uint8
{
	Taken,
	// Not taken yet: the transfer pauses (the server's sending waits on the connection) and the same
	// piece is offered again after ResumeResponseBody.
	HeldBack,
	// The request is cancelled.
	Refused
};
DECLARE_DELEGATE_RetVal_TwoParams(EHttpBodyPiece, FHttpRequestHeldStreamDelegate, void*, int64);

class HTTP_API IHttpRequest : public IHttpBase
{
public:
	virtual FString GetVerb() const = 0;
	// Any method text ("GET", "POST", "PUT", "DELETE", "PATCH", "PROPFIND", ...). Default "GET".
	virtual void SetVerb(const FString& Verb) = 0;
	virtual void SetURL(const FString& URL) = 0;
	virtual void SetContent(const TArray<uint8>& ContentPayload) = 0;
	virtual void SetContent(TArray<uint8>&& ContentPayload) = 0;
	virtual void SetContentAsString(const FString& ContentString) = 0;
	// The body is streamed from the file, opened here once (only a regular file, and without waiting:
	// a FIFO is refused at once) and read from that open file when the request starts, whatever
	// stands at the path by then; false when it cannot be opened.
	virtual bool SetContentAsStreamedFile(const FString& Filename) = 0;
	// The same between a head and a tail sent before and after the file (the parts of a form around
	// the file's bytes). The file's length is taken as the request starts and that many of its bytes
	// are sent: a file that has shrunk by then fails the request instead of sending a short body.
	virtual bool SetContentAsStreamedFile(const FString& Filename, TArray<uint8> Head, TArray<uint8> Tail) = 0;
	// The same from a file the caller opened (the request keeps it, and reads it on the HTTP
	// thread); false, with the file closed, for a null one or while the request runs.
	virtual bool SetContentFromOpenFile(TUniquePtr<IFileHandle> File, TArray<uint8> Head, TArray<uint8> Tail) = 0;
	// Sets a header, replacing any earlier value of the same name (names compare without case).
	virtual void SetHeader(const FString& HeaderName, const FString& HeaderValue) = 0;
	// Adds to a header's value with ", ".
	virtual void AppendToHeader(const FString& HeaderName, const FString& AdditionalHeaderValue) = 0;
	// Total time allowed, in seconds (0 or unset: the module's default, or none at all when an
	// activity time-out is set).
	virtual void SetTimeout(float InTimeoutSecs) = 0;
	virtual void ClearTimeout() = 0;
	virtual float GetTimeout() const = 0;
	// Fails the request when no data moves for this long. A request with an activity time-out and no
	// total time-out of its own ends on a stall, never on its length (long downloads).
	virtual void SetActivityTimeout(float InTimeoutSecs) = 0;

	// Connects only to addresses the filter accepts: it gets the numeric text ("93.184.216.34",
	// "2606:2800::1") of each address the request is about to connect to, after the one name lookup
	// of each host, redirects included; a refused address fails the request as a connection error.
	// A filtered request uses no proxy, so that the address checked is the server's own. Set before
	// ProcessRequest; the filter runs on the HTTP thread.
	virtual void SetConnectAddressFilter(TFunction<bool(const FString& NumericAddress)> Filter) = 0;

	// The pool of connections the request uses (EHttpConnectionPool::User unless set). Set before
	// ProcessRequest; a running request keeps the pool it started in.
	virtual void SetConnectionPool(EHttpConnectionPool Pool) = 0;
	virtual EHttpConnectionPool GetConnectionPool() const = 0;

	// Starts the request. False when it cannot start (bad URL or scheme, already running); the
	// completion delegate is then still called, with failure.
	virtual bool ProcessRequest() = 0;
	// Stops a running request; it completes with failure, reason Cancelled.
	virtual void CancelRequest() = 0;

	virtual EHttpRequestStatus::Type GetStatus() const = 0;
	virtual EHttpFailureReason GetFailureReason() const = 0;
	virtual const FHttpResponsePtr GetResponse() const = 0;
	// Seconds since ProcessRequest (up to completion once finished).
	virtual float GetElapsedTime() const = 0;

	virtual FHttpRequestCompleteDelegate& OnProcessRequestComplete() = 0;
	virtual FHttpRequestProgressDelegate64& OnRequestProgress64() = 0;
	virtual FHttpRequestHeaderReceivedDelegate& OnHeaderReceived() = 0;
	virtual FHttpRequestStatusCodeReceivedDelegate& OnStatusCodeReceived() = 0;
	// With a stream delegate the body goes to it, piece by piece, and GetContent stays empty. The
	// delegate runs on the HTTP thread as the pieces arrive, so that nothing of the body queues up
	// for the game thread; it must be quick and safe off the game thread.
	virtual bool SetResponseBodyReceiveStreamDelegate(FHttpRequestStreamDelegate StreamDelegate) = 0;
	// The same with a stream that may hold a piece back (EHttpBodyPiece::HeldBack) until it has room.
	virtual bool SetResponseBodyReceiveHeldStreamDelegate(FHttpRequestHeldStreamDelegate StreamDelegate) = 0;
	// Any thread: a transfer whose body stream held a piece back goes on, offering that piece again
	// (nothing for a transfer that is not held back).
	virtual void ResumeResponseBody() = 0;
	// The same with an archive: each piece of the body is written into it (Serialize) on the HTTP
	// thread, so the archive must be safe to write there while others read it. An archive that
	// reports an error (IsError) cancels the request.
	virtual bool SetResponseBodyReceiveStream(TSharedRef<FArchive> Stream) = 0;
};
