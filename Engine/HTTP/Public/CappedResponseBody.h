// A response body kept under a size cap. The request hands its body over as it arrives (on the HTTP
// thread) rather than keeping it whole, and the transfer stops the moment the cap would be passed:
// an answer of any size, from a service the caller does not control, holds at most the cap in
// memory and ends as a failure the caller can tell apart (IsOverCap). One helper for every caller
// of that kind, so the check lives in one place.
#pragma once

#include "Containers/Array.h"
#include "Containers/UnrealString.h"
#include "HttpFwd.h"
#include "Templates/SharedPointer.h"

#include <mutex>

class HTTP_API FCappedResponseBody
{
public:
	// Caps of the kinds of answer that are read whole: one JSON record (a sign-in, a grant, a token, a
	// store's receipt), a JSON listing (the content of a library, catalogs, lessons, messages), and a
	// picture (a thumbnail, a logo).
	static constexpr int64 RecordBytes = 1024 * 1024;
	static constexpr int64 ListBytes = 16 * 1024 * 1024;
	static constexpr int64 PictureBytes = 10 * 1024 * 1024;

	// The cap is clamped to what one byte array can hold.
	explicit FCappedResponseBody(int64 InMaxBytes);
	virtual ~FCappedResponseBody() = default;
	FCappedResponseBody(const FCappedResponseBody&) = delete;
	FCappedResponseBody& operator=(const FCappedResponseBody&) = delete;

	// Makes the request stream its body into a new capped body (shared with the HTTP thread, so it
	// outlives whichever side lets go first); the response's own content then stays empty.
	static TSharedRef<FCappedResponseBody, ESPMode::ThreadSafe> Attach(IHttpRequest& Request, int64 MaxBytes);
	// The same with a body the caller made (a subclass).
	static void StreamInto(IHttpRequest& Request, const TSharedRef<FCappedResponseBody, ESPMode::ThreadSafe>& Body);

	// Keeps the bytes; false, keeping nothing more, once they would pass the cap.
	bool Append(const void* Data, int64 Length);
	// The bytes kept so far.
	int64 Num() const;
	int64 GetMaxBytes() const { return MaxBytes; }
	// The answer was larger than the cap (the transfer was stopped).
	bool IsOverCap() const;
	// Copies up to Count bytes from Position into Out (resized); the number copied.
	int64 Read(int64 Position, int64 Count, TArray<uint8>& Out) const;
	// All bytes kept, as UTF-8 text.
	FString GetText() const;
	// A copy of all bytes kept.
	TArray<uint8> GetBytes() const;

private:
	mutable std::recursive_mutex Lock;
	TArray<uint8> Bytes;
	const int64 MaxBytes;
	bool bOverCap = false;
};
