/*
 * Bounds the body of an HTTP transfer while it arrives. StreamInto hooks a download to a request,
 * whose pieces then go one by one through Offer: it checks the size cap, then the lowest rate,
 * then passes the piece on, and counts it only when it was taken. A tripped limit is final, and
 * DescribeStop words the reason. The file variant opens its file in the constructor, writes the
 * pieces in Keep and reports through Close whether storing worked. One recursive lock guards the
 * counters, flags and descriptor, since pieces and queries may come from different threads.
 */
#include "CappedDownload.h"

#include "Interfaces/IHttpRequest.h"
#include "Logging/LogMacros.h"

#include <cerrno>
#include <chrono>

#include <fcntl.h>
#include <unistd.h>

DEFINE_LOG_CATEGORY_STATIC(LogHttpDownload, Log, All);

namespace CappedDownloadSettings
{
	// Bytes: a whole number of at least 1. Seconds: above 0 (a thousandth at least).
	TUniquePtr<const TLimitSetting<int64>> Bytes(const TCHAR* Section, const TCHAR* Key, int64 Default)
	{
		// No key means no setting object, which FDownloadLimitSettings::Get reads as "keep the
		// default".
		return Key ? MakeUnique<const TLimitSetting<int64>>(Section, Key, Default, int64(1)) : nullptr;
	}

	TUniquePtr<const TLimitSetting<double>> Seconds(const TCHAR* Section, const TCHAR* Key, double Default)
	{
		return Key ? MakeUnique<const TLimitSetting<double>>(Section, Key, Default, 0.001) : nullptr;
	}
}

FDownloadLimitSettings::FDownloadLimitSettings(const TCHAR* Section, const FDownloadLimits& InDefaults, const FKeys& Keys)
	: Defaults(InDefaults)
	, MaxBytes(CappedDownloadSettings::Bytes(Section, Keys.MaxBytes, InDefaults.MaxBytes))
	, LowestBytesPerSecond(CappedDownloadSettings::Bytes(Section, Keys.LowestBytesPerSecond, InDefaults.LowestBytesPerSecond))
	, RateWindowSeconds(CappedDownloadSettings::Seconds(Section, Keys.RateWindowSeconds, InDefaults.RateWindowSeconds))
	, StallSeconds(CappedDownloadSettings::Seconds(Section, Keys.StallSeconds, InDefaults.StallSeconds))
{
}

FDownloadLimitSettings::~FDownloadLimitSettings() = default;

FDownloadLimits FDownloadLimitSettings::Get() const
{
	// Starting from the defaults gives a limit without a setting its default value.
	FDownloadLimits Limits = Defaults;
	Limits.MaxBytes = MaxBytes ? MaxBytes->Get() : Limits.MaxBytes;
	Limits.LowestBytesPerSecond = LowestBytesPerSecond ? LowestBytesPerSecond->Get() : Limits.LowestBytesPerSecond;
	Limits.RateWindowSeconds = RateWindowSeconds ? RateWindowSeconds->Get() : Limits.RateWindowSeconds;
	Limits.StallSeconds = StallSeconds ? StallSeconds->Get() : Limits.StallSeconds;
	return Limits;
}

FCappedDownload::FCappedDownload(const FDownloadLimits& InLimits) : Limits(InLimits)
{
}

void FCappedDownload::StreamInto(IHttpRequest& Request, const TSharedRef<FCappedDownload, ESPMode::ThreadSafe>& Download)
{
	if (Download->Limits.StallSeconds > 0.0)
	{
		// With StallSeconds at 0 or below, the request keeps the activity time-out it already had.
		Request.SetActivityTimeout(float(Download->Limits.StallSeconds));
	}
	// The lambda holds a shared reference, so the download lives as long as the delegate does,
	// even when the caller drops its own.
	Request.SetResponseBodyReceiveHeldStreamDelegate(
		FHttpRequestHeldStreamDelegate::CreateLambda([Download](void* Data, int64 Length) { return Download->Offer(Data, Length); }));
}

EHttpBodyPiece FCappedDownload::Offer(const void* Data, int64 Length)
{
	std::lock_guard<std::recursive_mutex> Guard(Lock);
	if (bOverCap || bBelowLowestRate)
	{
		return EHttpBodyPiece::Refused;
	}
	if (Data == nullptr || Length < 1)
	{
		// An empty piece neither counts nor starts the rate clock.
		return EHttpBodyPiece::Taken;
	}
	// Compared by subtraction because Kept + Length could overflow. With a cap of 100 and 90 kept,
	// a piece of 10 passes and one of 11 is refused whole, so Kept stays within the cap.
	if (Length > Limits.MaxBytes - Kept)
	{
		bOverCap = true;
		UE_LOG(LogHttpDownload, Warning, TEXT("A download larger than %lld bytes was stopped"), static_cast<long long>(Limits.MaxBytes));
		return EHttpBodyPiece::Refused;
	}
	// The network's own time, which a test's engine clock does not stop.
	const double Now = Limits.LowestBytesPerSecond > 0 ? std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count() : 0.0;
	if (Limits.LowestBytesPerSecond > 0)
	{
		// A transfer held back was not slow: its rate is measured again from here.
		if (StretchStart < 0.0 || bHeldBack)
		{
			StretchStart = Now;
			StretchBytes = 0;
		}
		const double Elapsed = Now - StretchStart;
		if (Elapsed >= Limits.RateWindowSeconds)
		{
			// The piece in hand is not counted yet; it falls into the next stretch. With a lowest
			// rate of 1000 and a window of 10 seconds, 8000 bytes in 10 seconds (800 a second)
			// stop the download, while 12000 start a new stretch.
			if (double(StretchBytes) < double(Limits.LowestBytesPerSecond) * Elapsed)
			{
				bBelowLowestRate = true;
				SlowRate = double(StretchBytes) / Elapsed;
				SlowSeconds = Elapsed;
				UE_LOG(LogHttpDownload, Warning, TEXT("A download slower than %lld bytes a second was stopped: %.0f bytes a second over %.0f seconds"),
					static_cast<long long>(Limits.LowestBytesPerSecond), SlowRate, SlowSeconds);
				return EHttpBodyPiece::Refused;
			}
			StretchStart = Now;
			StretchBytes = 0;
		}
	}
	const EHttpBodyPiece Taken = KeepOrHoldBack(Data, Length);
	bHeldBack = Taken == EHttpBodyPiece::HeldBack;
	// A held-back piece is offered again later, so counting it now would count it twice.
	if (Taken != EHttpBodyPiece::Taken)
	{
		return Taken;
	}
	StretchBytes += Length;
	Kept += Length;
	return EHttpBodyPiece::Taken;
}

int64 FCappedDownload::Num() const
{
	std::lock_guard<std::recursive_mutex> Guard(Lock);
	return Kept;
}

bool FCappedDownload::IsOverCap() const
{
	std::lock_guard<std::recursive_mutex> Guard(Lock);
	return bOverCap;
}

bool FCappedDownload::IsBelowLowestRate() const
{
	std::lock_guard<std::recursive_mutex> Guard(Lock);
	return bBelowLowestRate;
}

// Empty when neither limit stopped the download.
FString FCappedDownload::DescribeStop() const
{
	std::lock_guard<std::recursive_mutex> Guard(Lock);
	if (bOverCap)
	{
		return FString::Printf(TEXT("it is larger than %lld bytes"), static_cast<long long>(Limits.MaxBytes));
	}
	if (bBelowLowestRate)
	{
		return FString::Printf(TEXT("it arrived slower than %lld bytes a second (%.0f bytes a second over %.0f seconds)"),
			static_cast<long long>(Limits.LowestBytesPerSecond), SlowRate, SlowSeconds);
	}
	return FString();
}

// ---- file ----

FCappedFileDownload::FCappedFileDownload(const FDownloadLimits& InLimits, const FString& InPath) : FCappedDownload(InLimits), Path(InPath)
{
	// An existing file is emptied, a symbolic link as the last path component fails the open, and
	// a newly created file is readable by its owner only.
	File = ::open(TCHAR_TO_UTF8(*Path), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
	// Kept apart from File, which Close sets to -1, so that Close can still tell a file that never
	// opened.
	bOpened = File >= 0;
	if (!bOpened)
	{
		UE_LOG(LogHttpDownload, Warning, TEXT("A download cannot be stored in %s"), *Path);
	}
}

FCappedFileDownload::~FCappedFileDownload()
{
	Close();
}

bool FCappedFileDownload::IsOpen() const
{
	std::lock_guard<std::recursive_mutex> Guard(Lock);
	return File >= 0;
}

bool FCappedFileDownload::IsWriteFailed() const
{
	std::lock_guard<std::recursive_mutex> Guard(Lock);
	return bWriteFailed;
}

bool FCappedFileDownload::Keep(const void* Data, int64 Length)
{
	const uint8* Bytes = static_cast<const uint8*>(Data);
	while (Length > 0 && File >= 0)
	{
		const ssize_t Written = ::write(File, Bytes, size_t(Length));
		// A signal interrupted the call before it wrote anything: the same bytes are tried again.
		if (Written < 0 && errno == EINTR)
		{
			continue;
		}
		if (Written <= 0)
		{
			break;
		}
		// write may take fewer bytes than asked; the loop goes on with the rest.
		Bytes += Written;
		Length -= Written;
	}
	// Also reached when the file never opened or is already closed: bytes left over count as a
	// failed write.
	if (Length > 0)
	{
		bWriteFailed = true;
		UE_LOG(LogHttpDownload, Warning, TEXT("A download could not be written to %s"), *Path);
		return false;
	}
	return true;
}

bool FCappedFileDownload::Close()
{
	std::lock_guard<std::recursive_mutex> Guard(Lock);
	if (File >= 0)
	{
		// close can report an error that earlier writes did not, so its result counts too. The
		// descriptor is given up either way and not closed twice.
		const bool bClosed = ::close(File) == 0;
		File = -1;
		bWriteFailed = bWriteFailed || !bClosed;
	}
	return bOpened && !bWriteFailed;
}
