#include "CappedResponseBody.h"

#include "Interfaces/IHttpRequest.h"
#include "Logging/LogMacros.h"
#include "Math/UnrealMathUtility.h"

#include <climits>
#include <cstring>
#include <string_view>

DEFINE_LOG_CATEGORY_STATIC(LogHttpCappedBody, Log, All);

FCappedResponseBody::FCappedResponseBody(int64 InMaxBytes) : MaxBytes(FMath::Clamp<int64>(InMaxBytes, 0, int64(INT32_MAX) - 1))
{
}

TSharedRef<FCappedResponseBody, ESPMode::ThreadSafe> FCappedResponseBody::Attach(IHttpRequest& Request, int64 MaxBytes)
{
	const TSharedRef<FCappedResponseBody, ESPMode::ThreadSafe> Body = MakeShared<FCappedResponseBody, ESPMode::ThreadSafe>(MaxBytes);
	StreamInto(Request, Body);
	return Body;
}

void FCappedResponseBody::StreamInto(IHttpRequest& Request, const TSharedRef<FCappedResponseBody, ESPMode::ThreadSafe>& Body)
{
	Request.SetResponseBodyReceiveStreamDelegate(FHttpRequestStreamDelegate::CreateLambda([Body](void* Data, int64 Length) { return Body->Append(Data, Length); }));
}

bool FCappedResponseBody::Append(const void* Data, int64 Length)
{
	std::lock_guard<std::recursive_mutex> Guard(Lock);
	if (bOverCap)
	{
		return false;
	}
	if (Data == nullptr || Length < 1)
	{
		return true;
	}
	if (Length > MaxBytes - int64(Bytes.Num()))
	{
		bOverCap = true;
		UE_LOG(LogHttpCappedBody, Warning, TEXT("A response body larger than %lld bytes was stopped"), static_cast<long long>(MaxBytes));
		return false;
	}
	Bytes.Append(static_cast<const uint8*>(Data), int32(Length));
	return true;
}

int64 FCappedResponseBody::Num() const
{
	std::lock_guard<std::recursive_mutex> Guard(Lock);
	return Bytes.Num();
}

bool FCappedResponseBody::IsOverCap() const
{
	std::lock_guard<std::recursive_mutex> Guard(Lock);
	return bOverCap;
}

int64 FCappedResponseBody::Read(int64 Position, int64 Count, TArray<uint8>& Out) const
{
	std::lock_guard<std::recursive_mutex> Guard(Lock);
	Position = FMath::Max<int64>(Position, 0);
	if (Count < 1 || Position >= Bytes.Num())
	{
		return 0;
	}
	const int64 Taken = FMath::Min<int64>(Count, Bytes.Num() - Position);
	Out.SetNumUninitialized(int32(Taken));
	std::memcpy(Out.GetData(), Bytes.GetData() + Position, size_t(Taken));
	return Taken;
}

FString FCappedResponseBody::GetText() const
{
	std::lock_guard<std::recursive_mutex> Guard(Lock);
	return FString(std::string_view(reinterpret_cast<const char*>(Bytes.GetData()), size_t(Bytes.Num())));
}

TArray<uint8> FCappedResponseBody::GetBytes() const
{
	std::lock_guard<std::recursive_mutex> Guard(Lock);
	return Bytes;
}
