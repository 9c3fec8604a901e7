/*
 * Keeps the credentials and address of an object store and runs uploads and downloads on worker
 * threads. A caller sets the credentials on the single client, asks it for a transfer object and
 * starts that object in one direction. Start copies the client's state through Snapshot, so
 * credentials changed later don't reach a transfer already under way. The worker passes the copied
 * values to S3Signer, which does the request, and queues progress and the outcome for the game
 * thread. A transfer object runs one transfer at a time, guarded by bRunning, and can be started
 * again once it has ended.
 */
#include "VornicAWS_S3Client.h"

#include "Async/Async.h"
#include "Async/TaskGraphInterfaces.h"
#include "CappedDownload.h"
#include "Logging/LogMacros.h"
#include "Misc/ConfigCacheIni.h"
#include "Misc/LimitSetting.h"
#include "Misc/ScopeLock.h"
#include "S3Signer/S3Signer.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <climits>
#include <cmath>

DEFINE_LOG_CATEGORY_STATIC(LogVornicObjectStore, Log, All);

namespace VornicObjectStoreLimits
{
// Transfers with the object store (Engine.ini [VornicObjectStore]) keep the limits of every other
// download: a download's length (packages come this way too), the lowest rate and the stall of the
// package downloads, the time to connect, and the start of an error answer kept to explain it.
const FDownloadLimitSettings Transfer(TEXT("VornicObjectStore"),
	{.MaxBytes = 16ll * 1024 * 1024 * 1024, .LowestBytesPerSecond = 1024, .RateWindowSeconds = 60.0, .StallSeconds = 60.0},
	{TEXT("DownloadMaxBytes"), TEXT("TransferLowestBytesPerSecond"), TEXT("TransferRateWindowSeconds"), TEXT("TransferStallSeconds")});
const TLimitSetting<double> ConnectTimeoutSeconds(TEXT("VornicObjectStore"), TEXT("ConnectTimeoutSeconds"), 30.0, 1.0, 3600.0);
const TLimitSetting<int64> MaxErrorAnswerBytes(TEXT("VornicObjectStore"), TEXT("MaxErrorAnswerBytes"), 4096, 0, 1024 * 1024);

// Whole seconds for curl, at least one.
long Seconds(double Value)
{
	// Rounds up, so 2.1 gives 3 and 0.2 gives 1. The lower bound covers 0, which curl would take
	// as its default or as no limit.
	return std::max(1L, long(std::ceil(Value)));
}

S3Signer::FTransferOptions Options()
{
	// Read once per transfer, so the limits are fixed when the worker starts and a changed setting
	// counts from the next transfer on.
	const FDownloadLimits Limits = Transfer.Get();
	S3Signer::FTransferOptions Options;
	Options.ConnectTimeoutSeconds = Seconds(ConnectTimeoutSeconds.Get());
	Options.StallTimeoutSeconds = Seconds(Limits.StallSeconds);
	// long has 32 bits on some platforms; without the clamp a rate above LONG_MAX would wrap,
	// perhaps to a negative number.
	Options.LowestBytesPerSecond = long(std::min<int64>(Limits.LowestBytesPerSecond, LONG_MAX));
	Options.RateWindowSeconds = Seconds(Limits.RateWindowSeconds);
	Options.MaxBytes = uint64_t(Limits.MaxBytes);
	Options.MaxErrorBodyBytes = size_t(MaxErrorAnswerBytes.Get());
	return Options;
}
}

namespace
{
std::string ToStd(const FString& Text)
{
	return std::string(TCHAR_TO_UTF8(*Text));
}
} // namespace

FVornicAWS_S3Client* FVornicAWS_S3Client::Get()
{
	static FVornicAWS_S3Client Instance;
	return &Instance;
}

void FVornicAWS_S3Client::Internal_InitS3ClientSDK(const FString& InAccessKeyId, const FString& InSecretKey, const FString& InRegion,
	const FString& InSessionToken)
{
	// The four values change under one lock, so Snapshot can't pair a new key id with an old
	// secret. Leaving out the session token clears the earlier one.
	FScopeLock Guard(&Lock);
	AccessKeyId = InAccessKeyId;
	SecretKey = InSecretKey;
	Region = InRegion;
	SessionToken = InSessionToken;
}

void FVornicAWS_S3Client::SetEndpoint(const FString& InEndpoint)
{
	FScopeLock Guard(&Lock);
	Endpoint = InEndpoint;
	// A flag rather than a test for empty text: an empty address set here still takes precedence
	// over the configured one.
	bEndpointSet = true;
}

FString FVornicAWS_S3Client::GetEndpoint() const
{
	FScopeLock Guard(&Lock);
	if (bEndpointSet)
	{
		return Endpoint;
	}
	FString Configured;
	if (GConfig)
	{
		GConfig->GetString(TEXT("VornicObjectStore"), TEXT("Endpoint"), Configured, GEngineIni);
	}
	return Configured;
}

FVornicAWS_S3Client::FSnapshot FVornicAWS_S3Client::Snapshot() const
{
	FSnapshot Copy;
	Copy.Endpoint = GetEndpoint();
	FScopeLock Guard(&Lock);
	Copy.AccessKeyId = AccessKeyId;
	Copy.SecretKey = SecretKey;
	Copy.SessionToken = SessionToken;
	Copy.Region = Region;
	return Copy;
}

TSharedPtr<FVornicTransferS3> FVornicAWS_S3Client::CreateFileTransferRequest(const FString& Bucket, const FString& ObjectKey, const FString& LocalFile)
{
	// Nothing is checked or sent yet. The object has to live in a shared pointer, because Start
	// calls AsShared.
	TSharedPtr<FVornicTransferS3> Transfer = MakeShared<FVornicTransferS3>();
	Transfer->Bucket = Bucket;
	Transfer->ObjectKey = ObjectKey;
	Transfer->LocalFile = LocalFile;
	return Transfer;
}

void FVornicTransferS3::DownloadFile(FOnProgress OnProgress, FOnFinished OnFinished, FOnError OnError)
{
	Start(false, MoveTemp(OnProgress), MoveTemp(OnFinished), MoveTemp(OnError));
}

void FVornicTransferS3::UploadFile(FOnProgress OnProgress, FOnFinished OnFinished, FOnError OnError)
{
	Start(true, MoveTemp(OnProgress), MoveTemp(OnFinished), MoveTemp(OnError));
}

void FVornicTransferS3::Start(bool bUpload, FOnProgress OnProgress, FOnFinished OnFinished, FOnError OnError)
{
	// Callbacks are shared so that the worker can hand each report to the game thread.
	TSharedPtr<FOnProgress> Progress = MakeShared<FOnProgress>(MoveTemp(OnProgress));
	TSharedPtr<FOnFinished> Finished = MakeShared<FOnFinished>(MoveTemp(OnFinished));
	TSharedPtr<FOnError> Error = MakeShared<FOnError>(MoveTemp(OnError));
	auto ReportError = [Error](const FString& Message) {
		FGameThreadQueue::Enqueue([Error, Message]() {
			if (*Error)
			{
				(*Error)(Message);
			}
		});
	};
	// exchange tests and sets in one step, so of two racing calls one wins; the other reports its
	// error and leaves the running transfer alone.
	if (bRunning.exchange(true))
	{
		ReportError(TEXT("The transfer is already running"));
		return;
	}
	// Cleared after the run is won: a Cancel left from an earlier run would stop this one, and a
	// refused start must not undo a Cancel meant for the running one.
	bCancel = false;
	const FVornicAWS_S3Client::FSnapshot Client = FVornicAWS_S3Client::Get()->Snapshot();
	// The worker's reference keeps the object, and the cancel flag S3Signer points to, alive even
	// when the caller drops its own pointer.
	TSharedRef<FVornicTransferS3> Self = AsShared();
	Async(EAsyncExecution::Thread, [Self, bUpload, Client, Progress, Finished, ReportError]() {
		S3Signer::FCredentials Credentials;
		Credentials.AccessKeyId = ToStd(Client.AccessKeyId);
		Credentials.SecretAccessKey = ToStd(Client.SecretKey);
		Credentials.SessionToken = ToStd(Client.SessionToken);
		Credentials.Region = ToStd(Client.Region);
		const S3Signer::FObjectLocation Object{ToStd(Client.Endpoint), ToStd(Self->Bucket), ToStd(Self->ObjectKey)};
		S3Signer::FTransferOptions Options = VornicObjectStoreLimits::Options();
		Options.Cancel = &Self->bCancel;
		Options.OnProgress = [Progress](int Percent) {
			FGameThreadQueue::Enqueue([Progress, Percent]() {
				if (*Progress)
				{
					(*Progress)(Percent);
				}
			});
		};
		const S3Signer::FTransferResult Result = bUpload ? S3Signer::PutObject(Object, ToStd(Self->LocalFile), Credentials, Options)
														 : S3Signer::GetObject(Object, ToStd(Self->LocalFile), Credentials, Options);
		// This thread ends with the transfer: its OpenSSL state (error queue) is released before the
		// report, so nothing of it outlives the work that the game thread hears about.
		OPENSSL_thread_stop();
		// Cleared before the outcome is queued, so that a callback can start the same object again
		// without being refused.
		Self->bRunning = false;
		if (!Result.bOk)
		{
			const FString Message = FString(UTF8_TO_TCHAR(Result.Error.c_str()));
			UE_LOG(LogVornicObjectStore, Warning, TEXT("Object %s: %s"), *Self->ObjectKey, *Message);
			ReportError(Message);
			return;
		}
		FGameThreadQueue::Enqueue([Finished]() {
			if (*Finished)
			{
				(*Finished)();
			}
		});
	});
}
