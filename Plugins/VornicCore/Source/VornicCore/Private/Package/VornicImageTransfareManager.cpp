/*
 * Downloads pictures over HTTP into a temporary folder and hands back the local path, and uploads
 * a thumbnail to S3 once the REST manager has granted access. A download runs Init itself, names
 * the file after the last part of the URL and, once saved, records it in StoredFiles under Lock;
 * Shutdown deletes what is recorded there. An upload takes two steps: the grant's answer brings
 * the keys, bucket and object key, then the transfer reports through the delegates of the caller's
 * command.
 */
#include "Managers/VornicImageTransfareManager.h"

#include "Async/TaskGraphInterfaces.h"
#include "CappedResponseBody.h"
#include "HAL/FileManager.h"
#include "HAL/PlatformProcess.h"
#include "HttpModule.h"
#include "Interfaces/IHttpRequest.h"
#include "Interfaces/IHttpResponse.h"
#include "Logging/LogMacros.h"
#include "Misc/FileHelper.h"
#include "Misc/Paths.h"
#include "Misc/ScopeLock.h"
#include "Package/VornicTransferCommands.h"
#include "Rest/VornicRestCommands.h"
#include "Rest/VornicRestManager.h"
#include "VornicAWS_S3Client.h"
#include "Misc/Redaction.h"

#include <filesystem>
#include <system_error>

#include <sys/stat.h>

DEFINE_LOG_CATEGORY_STATIC(LogVornicImages, Log, All);

namespace
{
// The last path element of an http(s) URL when it is a plain file name.
bool PlainFileNameOfUrl(const FString& Url, FString& OutName)
{
	if (!Url.StartsWith(TEXT("http://"), ESearchCase::IgnoreCase) && !Url.StartsWith(TEXT("https://"), ESearchCase::IgnoreCase))
	{
		return false;
	}
	FString Path = Url;
	int32 Cut = INDEX_NONE;
	if (Path.FindChar(TEXT('?'), Cut))
	{
		Path.LeftInline(Cut);
	}
	if (Path.FindChar(TEXT('#'), Cut))
	{
		Path.LeftInline(Cut);
	}
	int32 Slash = INDEX_NONE;
	if (!Path.FindLastChar(TEXT('/'), Slash))
	{
		return false;
	}
	const FString Name = Path.Mid(Slash + 1);
	if (Name.IsEmpty() || Name == TEXT(".") || Name == TEXT("..") || Name.Len() > 200 || Path.Left(Slash).EndsWith(TEXT("/")))
	{
		return false;
	}
	for (int32 Index = 0; Index < Name.Len(); ++Index)
	{
		const TCHAR Ch = Name[Index];
		// Names are not percent-decoded, so any "%" is refused: "a%2Fb.png" fails here instead of
		// carrying an encoded separator into the file name.
		if (Ch < 0x20 || Ch == 0x7F || Ch == TEXT('\\') || Ch == TEXT('%') || Ch == TEXT(':'))
		{
			return false;
		}
	}
	OutName = Name;
	return true;
}
} // namespace

FVornicImageTransfareManager* FVornicImageTransfareManager::Get()
{
	static FVornicImageTransfareManager Instance;
	return &Instance;
}

void FVornicImageTransfareManager::Init()
{
	if (bInitialized)
	{
		return;
	}
	bInitialized = true;
	CacheDir = FPaths::Combine(FString(FPlatformProcess::UserTempDir()), TEXT("VornicRIZiziri"), TEXT("Images"));
	IFileManager::Get().MakePrivateDirectory(*CacheDir, true);
}

void FVornicImageTransfareManager::Shutdown()
{
	if (!bInitialized)
	{
		return;
	}
	TSet<FString> Files;
	{
		// The set is moved out under Lock so that the slow deletions run without holding it.
		FScopeLock Guard(&Lock);
		Files = MoveTemp(StoredFiles);
		StoredFiles.Reset();
	}
	std::error_code Error;
	for (const FString& File : Files)
	{
		std::filesystem::remove(std::filesystem::path(TCHAR_TO_UTF8(*File)), Error);
	}
	// Removes the folder only when it is empty (another viewer may still use it).
	std::filesystem::remove(std::filesystem::path(TCHAR_TO_UTF8(*CacheDir)), Error);
	// Lets a later request run Init again and recreate the folder.
	bInitialized = false;
}

void FVornicImageTransfareManager::RequestImageFromUrl(const FString& Url, FOnImageTransferComplete Callback, EHttpConnectionPool Pool)
{
	Init();
	FString Name;
	if (!PlainFileNameOfUrl(Url, Name))
	{
		UE_LOG(LogVornicImages, Warning, TEXT("Refused image address %s"), *FRedaction::Address(Url));
		// A refusal reports code 0 and an empty path through the queue, so the caller is not
		// called back from within its own call.
		FGameThreadQueue::Enqueue([Callback]() { Callback.ExecuteIfBound(0, FString()); });
		return;
	}
	const FString Target = FPaths::Combine(CacheDir, Name);
	FHttpRequestRef Request = FHttpModule::Get().CreateRequest();
	Request->SetConnectionPool(Pool);
	Request->SetVerb(TEXT("GET"));
	Request->SetURL(Url);
	// The body is collected piece by piece, so that a body over the cap is cancelled before it is
	// held whole.
	const int64 MaxImageBytes = FCappedResponseBody::GetPictureBytes();
	const TSharedRef<FCappedResponseBody, ESPMode::ThreadSafe> Body = FCappedResponseBody::Attach(*Request, MaxImageBytes);
	Request->OnProcessRequestComplete().BindLambda([this, Callback, Target, Body, MaxImageBytes](FHttpRequestPtr, FHttpResponsePtr Response, bool bConnected) {
		const int32 Code = Response ? Response->GetResponseCode() : 0;
		const bool bTooLarge = Body->IsOverCap();
		const TArray<uint8> Content = bTooLarge ? TArray<uint8>() : Body->GetBytes();
		if (bTooLarge)
		{
			UE_LOG(LogVornicImages, Warning, TEXT("Image larger than %lld bytes refused: %s"), static_cast<long long>(Body->GetMaxBytes()), *FPaths::GetCleanFilename(Target));
		}
		// An empty body counts as failure even with status 200. The callback then gets Code 200
		// and an empty path, so success must be judged by the path, not by the code.
		if (bTooLarge || !bConnected || !Response || !EHttpResponseCodes::IsOk(Code) || Content.Num() == 0)
		{
			Callback.ExecuteIfBound(Code, FString());
			return;
		}
		// Saved whole or not at all, so that a reader never sees half an image.
		if (!FFileHelper::SaveArrayToFile(Content, *Target))
		{
			UE_LOG(LogVornicImages, Warning, TEXT("Cannot store image %s"), *Target);
			Callback.ExecuteIfBound(Code, FString());
			return;
		}
		{
			// Added only after the save succeeded; being a set, it lists a file fetched twice
			// once.
			FScopeLock Guard(&Lock);
			StoredFiles.Add(Target);
		}
		Callback.ExecuteIfBound(Code, Target);
	});
	Request->ProcessRequest();
}

void FVornicImageTransfareManager::UploadThumbnail(TSharedPtr<FProcessThumbnailCommand> Command)
{
	if (!Command.IsValid())
	{
		return;
	}
	if (Command->FilePath.IsEmpty() || !FPaths::FileExists(Command->FilePath))
	{
		FGameThreadQueue::Enqueue([Command]() { Command->OnError.ExecuteIfBound(TEXT("InvalidData")); });
		return;
	}
	TSharedPtr<FCanUploadThumbnailCommand> Grant = MakeShared<FCanUploadThumbnailCommand>();
	const int64 Size = IFileManager::Get().FileSize(*Command->FilePath);
	// A file size of zero or less, as when the size cannot be read, falls back to the size given
	// in the command.
	Grant->FileSize = Size > 0 ? Size : int64(Command->FileSize);
	Grant->ThumbnailName = Command->ThumbGuid;
	// The handlers capture Command as a shared pointer, which keeps it alive until the answer
	// arrives.
	Grant->OnSuccess.BindLambda([Command](const FString& Key, const FString& Secret, const FString& Region, const FString& Bucket, const FString& ObjectKey) {
		Command->AccessKeyId = Key;
		Command->SecretAccessKey = Secret;
		Command->Region = Region;
		Command->BucketName = Bucket;
		Command->ObjectKey = ObjectKey;
		FVornicAWS_S3Client* Client = FVornicAWS_S3Client::Get();
		// The client must have the granted keys and region before the transfer is created from it.
		Client->Internal_InitS3ClientSDK(Key, Secret, Region);
		TSharedPtr<FVornicTransferS3> Transfer = Client->CreateFileTransferRequest(Bucket, ObjectKey, Command->FilePath);
		if (!Transfer.IsValid())
		{
			Command->OnError.ExecuteIfBound(TEXT("The upload cannot start"));
			return;
		}
		// The success callback also captures Transfer, so the transfer object lives at least as
		// long as that callback.
		Transfer->UploadFile([Command](int32 Percent) { Command->OnProgress.ExecuteIfBound(Percent); },
			[Command, Transfer]() { Command->OnSuccess.ExecuteIfBound(Command->ThumbGuid); },
			[Command](const FString& Message) { Command->OnError.ExecuteIfBound(Message); });
	});
	Grant->OnFailure.BindLambda([Command](const FString& ErrorCode) {
		Command->OnError.ExecuteIfBound(ErrorCode.IsEmpty() ? FString(TEXT("The upload was not granted")) : ErrorCode);
	});
	FVornicRestManager::Get().CanUploadThumbnail(Grant);
}
