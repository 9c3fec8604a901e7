// Image downloads into a cache folder of this process, for thumbnails and catalog images.
#pragma once

#include "CoreMinimal.h"
#include "Delegates/Delegate.h"
#include "HAL/CriticalSection.h"
#include "HttpFwd.h"

// (HTTP result code, local file path; empty when nothing was stored).
DECLARE_DELEGATE_TwoParams(FOnImageTransferComplete, int32, FString);

struct FProcessThumbnailCommand;

class VORNICCORE_API FVornicImageTransfareManager
{
public:
	static FVornicImageTransfareManager* Get();

	// Once: the cache folder "Images" beside the package manager's temporary root.
	void Init();
	// Deletes the files this process stored, and the folder when nothing else is left in it.
	void Shutdown();
	const FString& GetCacheDir() const { return CacheDir; }

	// The largest image body stored is the network's picture cap (FCappedResponseBody::GetPictureBytes);
	// a longer one is cancelled and nothing is stored.

	// Downloads the URL by HTTP GET and stores the body under the URL's last path element; calls back
	// on the game thread with the code and the stored file's path, or an empty path when nothing was
	// stored (also for an address without a plain file name, or a body over the picture cap). An
	// address a scene named travels on the composed pool's connections (EHttpConnectionPool).
	void RequestImageFromUrl(const FString& Url, FOnImageTransferComplete Callback, EHttpConnectionPool Pool = EHttpConnectionPool::User);

	// Asks the web service for thumbnail upload rights and uploads the command's file; OnError with
	// the error text when either step fails, OnSuccess with the thumbnail's id when the upload ends.
	// Callbacks run on the game thread.
	void UploadThumbnail(TSharedPtr<FProcessThumbnailCommand> Command);

private:
	bool bInitialized = false;
	FString CacheDir;
	FCriticalSection Lock;
	TSet<FString> StoredFiles;
};
