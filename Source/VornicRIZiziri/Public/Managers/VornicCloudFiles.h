// The project's cloud files: byte buffers and local files stored in the maker's cloud file service.
// An upload reserves a storage address, stores the bytes there and confirms them; a failure after
// the reservation releases it. Every outcome reaches the caller's callback exactly once.
#pragma once

#include "CoreMinimal.h"
#include "Misc/LimitSetting.h"
#include "Templates/Function.h"

struct VORNICRIZIZIRI_API FVornicCloudFilesResult
{
	// True only when the service confirmed the upload and named the stored file.
	bool bOk = false;
	FString FileGuid;
	FString FileName;
	FString PublicUrl;
	// The sentence that explains a failure; empty on success.
	FString Error;
	// The service's status code of the answer that decided the outcome, when there was one.
	FString StatusCode;
};

class VORNICRIZIZIRI_API FVornicCloudFiles
{
public:
	using FOnUploaded = TFunction<void(const FVornicCloudFilesResult&)>;

	// Uploads the file at Path under FileName (the file's own name when empty).
	static void UploadFile(const FString& Server, const FString& ApiKey, const FString& Path, const FString& FileName, FOnUploaded OnDone);
	// Uploads the bytes under FileName (trimmed, directory part removed).
	static void UploadBytes(const FString& Server, const FString& ApiKey, TArray<uint8> Bytes, const FString& FileName, FOnUploaded OnDone);

	// (whether the file came, its content, the sentence that explains a failure).
	using FOnDownloaded = TFunction<void(bool, const TArray<uint8>&, const FString&)>;
	// Fetches the stored file: the service names its storage address, which is then read whole, at
	// most MaxBytes of it (a larger file fails).
	static void DownloadFile(const FString& Server, const FString& ApiKey, const FString& FileGuid, FOnDownloaded OnDone, int64 MaxBytes = MaxFileBytes.Get());

	// The largest file read or fetched whole (Engine.ini [VornicCloudFiles] MaxFileBytes, 256 MiB).
	static const TLimitSetting<int64> MaxFileBytes;
	// Storage addresses named by the service are used only when they are http or https.
	static bool IsStorageUrl(const FString& Url);
};
