/*
 * Collects a capped response body in one memory array, on top of the limits and lock of
 * FCappedDownload. Attach makes a body and streams the request into it; Keep appends each piece on
 * the delivering thread. Readers take the lock and get a copy of the bytes so far, or move them
 * out once with TakeBytes, after which no more pieces are accepted.
 */
#include "CappedResponseBody.h"

#include "Math/UnrealMathUtility.h"
#include "Misc/LimitSetting.h"

#include <climits>
#include <cstring>
#include <string_view>

namespace
{
	FDownloadLimits WithinOneArray(FDownloadLimits Limits)
	{
		// Array sizes are int32. A cap below INT32_MAX also keeps the narrowing of Length in Keep
		// exact, as Offer lets no piece past the cap.
		Limits.MaxBytes = FMath::Clamp<int64>(Limits.MaxBytes, 0, int64(INT32_MAX) - 1);
		return Limits;
	}

	FDownloadLimits OfSize(int64 MaxBytes)
	{
		FDownloadLimits Limits;
		Limits.MaxBytes = MaxBytes;
		return Limits;
	}
}

const TLimitSetting<int64> FCappedResponseBody::RecordBytes(TEXT("HTTP"), TEXT("MaxRecordAnswerBytes"), 1024 * 1024, 1, int64(INT32_MAX) - 1);
const TLimitSetting<int64> FCappedResponseBody::ListBytes(TEXT("HTTP"), TEXT("MaxListAnswerBytes"), 16 * 1024 * 1024, 1, int64(INT32_MAX) - 1);

namespace CappedResponseBodySettings
{
	const TLimitSetting<int64> MaxPictureBytes(TEXT("HTTP"), TEXT("MaxPictureBytes"), FCappedResponseBody::PictureBytes, 1, int64(INT32_MAX) - 1);
}

int64 FCappedResponseBody::GetPictureBytes()
{
	return CappedResponseBodySettings::MaxPictureBytes.Get();
}

FCappedResponseBody::FCappedResponseBody(int64 InMaxBytes) : FCappedDownload(WithinOneArray(OfSize(InMaxBytes)))
{
}

FCappedResponseBody::FCappedResponseBody(const FDownloadLimits& InLimits) : FCappedDownload(WithinOneArray(InLimits))
{
}

TSharedRef<FCappedResponseBody, ESPMode::ThreadSafe> FCappedResponseBody::Attach(IHttpRequest& Request, int64 MaxBytes)
{
	// Only the size is set here; the other limits stay as a default FDownloadLimits has them.
	return Attach(Request, OfSize(MaxBytes));
}

TSharedRef<FCappedResponseBody, ESPMode::ThreadSafe> FCappedResponseBody::Attach(IHttpRequest& Request, const FDownloadLimits& Limits)
{
	const TSharedRef<FCappedResponseBody, ESPMode::ThreadSafe> Body = MakeShared<FCappedResponseBody, ESPMode::ThreadSafe>(Limits);
	StreamInto(Request, Body);
	return Body;
}

TSharedRef<FCappedResponseBody, ESPMode::ThreadSafe> FCappedResponseBody::Attach(IHttpRequest& Request, const TLimitSetting<int64>& MaxBytes)
{
	return Attach(Request, MaxBytes.Get());
}

void FCappedResponseBody::StreamInto(IHttpRequest& Request, const TSharedRef<FCappedResponseBody, ESPMode::ThreadSafe>& Body)
{
	FCappedDownload::StreamInto(Request, Body);
}

bool FCappedResponseBody::Keep(const void* Data, int64 Length)
{
	// After TakeBytes the array no longer holds the start of the body, so a later piece would pass
	// for its beginning.
	if (bTaken)
	{
		return false;
	}
	Bytes.Append(static_cast<const uint8*>(Data), int32(Length));
	return true;
}

int64 FCappedResponseBody::Read(int64 Position, int64 Count, TArray<uint8>& Out) const
{
	std::lock_guard<std::recursive_mutex> Guard(Lock);
	// A negative position reads from the start. At or past the end the result is 0 and Out is left
	// as it was.
	Position = FMath::Max<int64>(Position, 0);
	if (Count < 1 || Position >= Bytes.Num())
	{
		return 0;
	}
	// With 10 bytes held, asking for 8 from position 6 gives 4, and Out is resized to those 4.
	const int64 Taken = FMath::Min<int64>(Count, Bytes.Num() - Position);
	Out.SetNumUninitialized(int32(Taken));
	std::memcpy(Out.GetData(), Bytes.GetData() + Position, size_t(Taken));
	return Taken;
}

FString FCappedResponseBody::GetText() const
{
	std::lock_guard<std::recursive_mutex> Guard(Lock);
	// The length is passed along, so a zero byte in the body does not cut the text short.
	return FString(std::string_view(reinterpret_cast<const char*>(Bytes.GetData()), size_t(Bytes.Num())));
}

TArray<uint8> FCappedResponseBody::GetBytes() const
{
	std::lock_guard<std::recursive_mutex> Guard(Lock);
	return Bytes;
}

TArray<uint8> FCappedResponseBody::TakeBytes()
{
	std::lock_guard<std::recursive_mutex> Guard(Lock);
	// Set under the same lock as the move, so no piece can slip in between.
	bTaken = true;
	return MoveTemp(Bytes);
}
