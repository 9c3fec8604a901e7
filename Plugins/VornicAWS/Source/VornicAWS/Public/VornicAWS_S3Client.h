// The object-store client: credentials granted by the web service, the store's address, and one
// transfer object per file. Transfers run on threads of their own; their callbacks run on the game
// thread.
#pragma once

#include "CoreMinimal.h"
#include "HAL/CriticalSection.h"
#include "Templates/Function.h"
#include "Templates/SharedPointer.h"

#include <atomic>

class FVornicAWS_S3Client;

// One object and the local file it is transferred from or to.
class VORNICAWS_API FVornicTransferS3 : public TSharedFromThis<FVornicTransferS3>
{
public:
	using FOnProgress = TFunction<void(int32 Percent)>;
	using FOnFinished = TFunction<void()>;
	using FOnError = TFunction<void(const FString& Message)>;

	// Downloads the object into the local file (written beside it and renamed when complete).
	void DownloadFile(FOnProgress OnProgress, FOnFinished OnFinished, FOnError OnError);
	// Uploads the local file as the object.
	void UploadFile(FOnProgress OnProgress, FOnFinished OnFinished, FOnError OnError);
	// Stops a running transfer; it ends with an error.
	void Cancel() { bCancel = true; }

	const FString& GetBucket() const { return Bucket; }
	const FString& GetObjectKey() const { return ObjectKey; }
	const FString& GetLocalFile() const { return LocalFile; }

private:
	friend class FVornicAWS_S3Client;
	void Start(bool bUpload, FOnProgress OnProgress, FOnFinished OnFinished, FOnError OnError);

	FString Bucket;
	FString ObjectKey;
	FString LocalFile;
	std::atomic<bool> bCancel{false};
	std::atomic<bool> bRunning{false};
};

class VORNICAWS_API FVornicAWS_S3Client
{
public:
	static FVornicAWS_S3Client* Get();

	// (Re)creates the client with these credentials and region.
	void Internal_InitS3ClientSDK(const FString& AccessKeyId, const FString& SecretKey, const FString& Region,
		const FString& SessionToken = FString());
	// The store's address, "http(s)://host[:port]"; by default the setting Endpoint of section
	// [VornicObjectStore] in the engine configuration.
	void SetEndpoint(const FString& InEndpoint);
	FString GetEndpoint() const;

	TSharedPtr<FVornicTransferS3> CreateFileTransferRequest(const FString& Bucket, const FString& ObjectKey, const FString& LocalFile);

	struct FSnapshot
	{
		FString Endpoint;
		FString AccessKeyId;
		FString SecretKey;
		FString SessionToken;
		FString Region;
	};
	FSnapshot Snapshot() const;

private:
	mutable FCriticalSection Lock;
	FString Endpoint;
	bool bEndpointSet = false;
	FString AccessKeyId;
	FString SecretKey;
	FString SessionToken;
	FString Region;
};
