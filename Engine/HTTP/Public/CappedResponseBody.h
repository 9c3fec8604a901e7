// A response body kept in memory under a size cap (a capped download, CappedDownload.h): an answer
// of any size, from a service the caller does not control, holds at most the cap in memory and ends
// as a failure the caller can tell apart (IsOverCap).
#pragma once

#include "CappedDownload.h"
#include "Containers/Array.h"

class HTTP_API FCappedResponseBody : public FCappedDownload
{
public:
	// Caps of the kinds of answer that are read whole: one JSON record (a sign-in, a grant, a token, a
	// store's receipt; Engine.ini [HTTP] MaxRecordAnswerBytes, 1 MiB), a JSON listing (the content of
	// a library, catalogs, lessons, messages; MaxListAnswerBytes, 16 MiB), and a picture (a
	// thumbnail, a logo).
	static const TLimitSetting<int64> RecordBytes;
	static const TLimitSetting<int64> ListBytes;
	static constexpr int64 PictureBytes = 10 * 1024 * 1024;
	// The cap of a picture fetched from the network, every door's (Engine.ini [HTTP] MaxPictureBytes,
	// PictureBytes by default).
	static int64 GetPictureBytes();

	// The cap is clamped to what one byte array can hold.
	explicit FCappedResponseBody(int64 InMaxBytes);
	explicit FCappedResponseBody(const FDownloadLimits& InLimits);

	// Makes the request stream its body into a new capped body (shared with the HTTP thread, so it
	// outlives whichever side lets go first); the response's own content then stays empty.
	static TSharedRef<FCappedResponseBody, ESPMode::ThreadSafe> Attach(IHttpRequest& Request, int64 MaxBytes);
	static TSharedRef<FCappedResponseBody, ESPMode::ThreadSafe> Attach(IHttpRequest& Request, const FDownloadLimits& Limits);
	// Capped by the setting as it is now (one of the kinds above, or a door's own).
	static TSharedRef<FCappedResponseBody, ESPMode::ThreadSafe> Attach(IHttpRequest& Request, const TLimitSetting<int64>& MaxBytes);
	// The same with a body the caller made (a subclass).
	static void StreamInto(IHttpRequest& Request, const TSharedRef<FCappedResponseBody, ESPMode::ThreadSafe>& Body);

	// Copies up to Count bytes from Position into Out (resized); the number copied.
	int64 Read(int64 Position, int64 Count, TArray<uint8>& Out) const;
	// All bytes kept, as UTF-8 text.
	FString GetText() const;
	// A copy of all bytes kept.
	TArray<uint8> GetBytes() const;
	// All bytes kept, moved out (the body is empty after, and keeps nothing more).
	TArray<uint8> TakeBytes();

protected:
	bool Keep(const void* Data, int64 Length) override;

private:
	TArray<uint8> Bytes;
	bool bTaken = false;
};
