// A download of outside bytes kept within limits of size and of time. The request hands its body over
// as it arrives (on the HTTP thread); the transfer stops the moment the body would pass its cap, or
// once it arrives slower than its lowest rate, and the download says which (WasStopped,
// DescribeStop). Where the bytes go is the subclass's: memory (FCappedResponseBody) or a file
// (FCappedFileDownload). One helper for every door that takes a server's body, so the limits are
// checked in one place: answers read whole, scripts' answers, resources, packages and videos.
#pragma once

#include "Containers/UnrealString.h"
#include "HttpFwd.h"
#include "Interfaces/IHttpRequest.h"
#include "Misc/LimitSetting.h"
#include "Templates/UniquePtr.h"
#include "Templates/SharedPointer.h"

#include <mutex>

struct HTTP_API FDownloadLimits
{
	// The most bytes the body may hold; a longer one stops the transfer.
	int64 MaxBytes = 0;
	// The lowest rate the body must keep, in bytes a second (0: none). It is measured from the body's
	// first byte over stretches of at least RateWindowSeconds, each as it ends with the first piece
	// that arrives after it: a stretch that brought less than this rate times its length stops the
	// transfer. A body that stops arriving altogether ends on the request's time-outs (StallSeconds).
	int64 LowestBytesPerSecond = 0;
	double RateWindowSeconds = 60.0;
	// Seconds without a byte after which the request fails (IHttpRequest::SetActivityTimeout, which
	// also lifts the module's total time-out); 0: the request keeps its own time-outs.
	double StallSeconds = 0.0;
};

// The settings of one door's download limits, declared once beside the door (an object that lives
// for the program). Each limit the door names a key for is a TLimitSetting of Engine.ini's Section
// (a whole number of bytes of at least 1; seconds above 0); a limit without a key keeps its default.
class HTTP_API FDownloadLimitSettings
{
public:
	struct FKeys
	{
		const TCHAR* MaxBytes = nullptr;
		const TCHAR* LowestBytesPerSecond = nullptr;
		const TCHAR* RateWindowSeconds = nullptr;
		const TCHAR* StallSeconds = nullptr;
	};

	FDownloadLimitSettings(const TCHAR* Section, const FDownloadLimits& InDefaults, const FKeys& Keys);
	~FDownloadLimitSettings();
	FDownloadLimitSettings(const FDownloadLimitSettings&) = delete;
	FDownloadLimitSettings& operator=(const FDownloadLimitSettings&) = delete;

	// The limits as the settings give them now.
	FDownloadLimits Get() const;
	const FDownloadLimits& GetDefaults() const { return Defaults; }

private:
	const FDownloadLimits Defaults;
	TUniquePtr<const TLimitSetting<int64>> MaxBytes;
	TUniquePtr<const TLimitSetting<int64>> LowestBytesPerSecond;
	TUniquePtr<const TLimitSetting<double>> RateWindowSeconds;
	TUniquePtr<const TLimitSetting<double>> StallSeconds;
};

class HTTP_API FCappedDownload
{
public:
	explicit FCappedDownload(const FDownloadLimits& InLimits);
	virtual ~FCappedDownload() = default;
	FCappedDownload(const FCappedDownload&) = delete;
	FCappedDownload& operator=(const FCappedDownload&) = delete;

	// Makes the request stream its body into the download (shared with the HTTP thread, so it outlives
	// whichever side lets go first) and sets its stall time-out; the response's own content stays
	// empty. Call before ProcessRequest.
	static void StreamInto(IHttpRequest& Request, const TSharedRef<FCappedDownload, ESPMode::ThreadSafe>& Download);

	// HTTP thread: keeps the piece; false, keeping nothing more, once the body would pass its cap,
	// arrives slower than its lowest rate, or cannot be kept.
	bool Append(const void* Data, int64 Length) { return Offer(Data, Length) == EHttpBodyPiece::Taken; }
	// The same, where a subclass may also hold the piece back (KeepOrHoldBack): the transfer then
	// pauses until the subclass resumes it, and the rate is measured again from the next piece kept.
	EHttpBodyPiece Offer(const void* Data, int64 Length);

	// Bytes kept so far.
	int64 Num() const;
	const FDownloadLimits& GetLimits() const { return Limits; }
	int64 GetMaxBytes() const { return Limits.MaxBytes; }
	// The body was larger than the cap (the transfer was stopped).
	bool IsOverCap() const;
	// The body arrived slower than the lowest rate (the transfer was stopped).
	bool IsBelowLowestRate() const;
	bool WasStopped() const { return IsOverCap() || IsBelowLowestRate(); }
	// Why the transfer was stopped, to end a sentence about the download ("it is larger than 1024
	// bytes"); empty when it was not.
	FString DescribeStop() const;

protected:
	// Keeps a piece within the cap, under Lock; false when it cannot (the transfer stops).
	virtual bool Keep(const void* Data, int64 Length) = 0;
	// Keeps the piece, holds it back, or refuses it (the transfer stops), under Lock; a subclass that
	// holds pieces back resumes its request's transfer itself once it has room.
	virtual EHttpBodyPiece KeepOrHoldBack(const void* Data, int64 Length) { return Keep(Data, Length) ? EHttpBodyPiece::Taken : EHttpBodyPiece::Refused; }

	mutable std::recursive_mutex Lock;

private:
	const FDownloadLimits Limits;
	int64 Kept = 0;
	bool bOverCap = false;
	bool bBelowLowestRate = false;
	// The stretch the rate is measured over: its start on the monotonic clock (below 0 before the
	// first byte) and the bytes it brought.
	double StretchStart = -1.0;
	bool bHeldBack = false;
	int64 StretchBytes = 0;
	double SlowRate = 0.0;
	double SlowSeconds = 0.0;
};

// A download stored in a file as it arrives: the file is made for this user only (mode 0600, a link in
// its place refused), and is complete once the request succeeded and Close says so.
class HTTP_API FCappedFileDownload final : public FCappedDownload
{
public:
	// Creates Path (or empties it); IsOpen says whether that worked.
	FCappedFileDownload(const FDownloadLimits& InLimits, const FString& InPath);
	~FCappedFileDownload() override;

	bool IsOpen() const;
	const FString& GetPath() const { return Path; }
	// A piece could not be written (the transfer was stopped).
	bool IsWriteFailed() const;
	// Closes the file once the request has completed: false when any of it failed to be written or to
	// close. Nothing is written after.
	bool Close();

protected:
	bool Keep(const void* Data, int64 Length) override;

private:
	const FString Path;
	int File = -1;
	bool bOpened = false;
	bool bWriteFailed = false;
};
