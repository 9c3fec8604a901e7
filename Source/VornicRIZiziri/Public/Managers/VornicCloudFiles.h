// The project's cloud files: byte buffers and local files stored in the maker's cloud file service.
// An upload reserves a storage address, stores the bytes there and confirms them; a failure after
// the reservation releases it. Every outcome reaches the caller's callback exactly once.
#pragma once

#include "CoreMinimal.h"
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
};
