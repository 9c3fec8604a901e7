/*
 * Moves files to and from cloud storage through a file server that hands out storage addresses. An
 * upload runs as a chain of requests: init reserves a place and names an address, a PUT sends the
 * bytes there, and complete confirms them. A shared FUpload carries the state through the
 * callbacks, and Refuse ends a failed chain by aborting any reservation held and reporting the
 * error. A download asks the server for the address and then fetches the body under a size cap.
 * Results arrive through the caller's callback, which can run before the call returns when the
 * input is refused at once.
 */
#include "Managers/VornicCloudFiles.h"

#include "CappedResponseBody.h"
#include "Dom/JsonObject.h"
#include "HttpModule.h"
#include "Interfaces/IHttpRequest.h"
#include "Interfaces/IHttpResponse.h"
#include "GenericPlatform/GenericPlatformHttp.h"
#include "HAL/FileManager.h"
#include "Misc/CappedFile.h"
#include "Misc/FileHelper.h"
#include "Serialization/JsonReader.h"
#include "Serialization/JsonSerializer.h"
#include "Serialization/JsonWriter.h"

// The default works out to 268435456 bytes. The last argument, 2147483646, stays within the 32-bit
// element count of a TArray, which holds the whole file in memory.
const TLimitSetting<int64> FVornicCloudFiles::MaxFileBytes(TEXT("VornicCloudFiles"), TEXT("MaxFileBytes"), 256ll * 1024 * 1024, 1, int64(MAX_int32) - 1);

namespace VornicCloudFilesDetail
{
	// One upload, alive while any of its requests is pending.
	struct FUpload
	{
		FString Server;
		FString ApiKey;
		FString FileName;
		// The reservation held; empty while none is.
		FString UploadGuid;
		// Held until storage has accepted them, then emptied, so the memory is not kept through
		// the confirmation.
		TArray<uint8> Bytes;
		FVornicCloudFiles::FOnUploaded OnDone;
		// Set by the first delivery; later ones are ignored.
		bool bDone = false;
	};
	using FUploadRef = TSharedRef<FUpload, ESPMode::ThreadSafe>;

	// Keeps what follows the last slash or backslash, whichever comes later. The text
	// "docs/old\plan.pdf " gives "plan.pdf", while "docs/" gives an empty name, which UploadBytes
	// refuses.
	FString CleanName(const FString& Name)
	{
		const FString Trimmed = Name.TrimStartAndEnd();
		int32 Cut = INDEX_NONE;
		for (int32 Index = Trimmed.Len() - 1; Index >= 0; --Index)
		{
			if (Trimmed[Index] == TEXT('/') || Trimmed[Index] == TEXT('\\'))
			{
				Cut = Index;
				break;
			}
		}
		return Cut == INDEX_NONE ? Trimmed : Trimmed.Mid(Cut + 1);
	}

	// Lets paths that begin with a slash be appended without doubling it. A server given as "/"
	// becomes empty and so counts as missing.
	FString WithoutTrailingSlashes(FString Text)
	{
		while (Text.EndsWith(TEXT("/")))
		{
			Text.LeftChopInline(1);
		}
		return Text;
	}

	// The words that name what the network said, for the failure sentences.
	FString NetworkDetail(const FHttpResponsePtr& Response)
	{
		return Response ? FString::Printf(TEXT("the file server answered HTTP %d"), Response->GetResponseCode()) : FString(TEXT("the file server did not answer"));
	}

	bool IsStorageSuccess(bool bCompleted, const FHttpResponsePtr& Response)
	{
		// Accepts 200 to 206 inclusive, so a redirect such as 304 or an error such as 404 is a
		// failure, as is an exchange that did not complete.
		return bCompleted && Response && Response->GetResponseCode() >= 200 && Response->GetResponseCode() <= 206;
	}

	// The file server's answers are records: kept up to a record's cap as they arrive.
	using FAnswerBody = TSharedRef<FCappedResponseBody, ESPMode::ThreadSafe>;
	FAnswerBody ReceiveRecord(const FHttpRequestRef& Request)
	{
		return FCappedResponseBody::Attach(*Request, FCappedResponseBody::RecordBytes);
	}

	// The answer's JSON object; null when it has none.
	TSharedPtr<FJsonObject> BodyOf(const FHttpResponsePtr& Response, const FCappedResponseBody& Received)
	{
		TSharedPtr<FJsonObject> Body;
		// The response only shows that there was an answer; the text parsed is the capped copy
		// collected by Received.
		if (!Response || !FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(Received.GetText()), Body))
		{
			return nullptr;
		}
		return Body;
	}

	// A missing body, a missing field and an empty field all give an empty string, so callers can
	// read from a null answer and need only one test.
	FString StringOf(const TSharedPtr<FJsonObject>& Body, const TCHAR* Key)
	{
		FString Value;
		if (Body.IsValid())
		{
			Body->TryGetStringField(Key, Value);
		}
		return Value;
	}

	// OnAnswer gets whether the exchange completed, the response and its JSON object (null when none).
	void Post(const FString& Url, const FString& ApiKey, const TSharedRef<FJsonObject>& Body,
		TFunction<void(bool, FHttpResponsePtr, const TSharedPtr<FJsonObject>&)> OnAnswer)
	{
		// The key is written into the caller's object as well as the header below, so Body is
		// changed by this call.
		Body->SetStringField(TEXT("api_key"), ApiKey);
		FString Text;
		FJsonSerializer::Serialize(Body, TJsonWriterFactory<>::Create(&Text));
		const FHttpRequestRef Request = FHttpModule::Get().CreateRequest();
		Request->SetVerb(TEXT("POST"));
		Request->SetURL(Url);
		Request->SetHeader(TEXT("Content-Type"), TEXT("application/json"));
		Request->SetHeader(TEXT("X-Api-Key"), ApiKey);
		Request->SetContentAsString(Text);
		const FAnswerBody Received = ReceiveRecord(Request);
		// The lambda holds Received, which keeps the collected body alive until the answer is
		// parsed.
		Request->OnProcessRequestComplete().BindLambda([Received, OnAnswer = MoveTemp(OnAnswer)](FHttpRequestPtr, FHttpResponsePtr Response, bool bCompleted) {
			OnAnswer(bCompleted, Response, BodyOf(Response, *Received));
		});
		Request->ProcessRequest();
	}

	void Deliver(const FUploadRef& Upload, const FVornicCloudFilesResult& Result)
	{
		if (Upload->bDone)
		{
			return;
		}
		// Set before the callback runs, so a delivery caused from inside the callback is stopped
		// by the test above.
		Upload->bDone = true;
		if (Upload->OnDone)
		{
			Upload->OnDone(Result);
		}
	}

	void ReleaseReservation(const FUploadRef& Upload)
	{
		// An empty guid means nothing is reserved, so failures before init has answered send no
		// abort.
		if (Upload->UploadGuid.IsEmpty())
		{
			return;
		}
		const TSharedRef<FJsonObject> Body = MakeShared<FJsonObject>();
		Body->SetStringField(TEXT("upload_guid"), Upload->UploadGuid);
		// The abort's answer changes nothing.
		Post(Upload->Server + TEXT("/cloud_files/upload/abort"), Upload->ApiKey, Body, [](bool, FHttpResponsePtr, const TSharedPtr<FJsonObject>&) {});
		Upload->UploadGuid.Empty();
	}

	// The common end of a failed upload. The reservation is released before the caller hears of
	// the error, so the abort has already been issued if the callback starts another upload.
	void Refuse(const FUploadRef& Upload, const FString& Error, const FString& StatusCode)
	{
		ReleaseReservation(Upload);
		FVornicCloudFilesResult Result;
		Result.Error = Error;
		Result.StatusCode = StatusCode;
		Deliver(Upload, Result);
	}

	void Confirm(const FUploadRef& Upload)
	{
		const TSharedRef<FJsonObject> Body = MakeShared<FJsonObject>();
		Body->SetStringField(TEXT("upload_guid"), Upload->UploadGuid);
		Post(Upload->Server + TEXT("/cloud_files/upload/complete"), Upload->ApiKey, Body, [Upload](bool bCompleted, FHttpResponsePtr Response, const TSharedPtr<FJsonObject>& Answer) {
			const FString Code = StringOf(Answer, TEXT("status_code"));
			// Acceptance is judged by the status code in the JSON body and not by the HTTP status.
			// An unreadable answer gives an empty code and therefore fails here too, which is why
			// Answer can be used without a null test further down.
			if (!bCompleted || !Code.Equals(TEXT("S_013005"), ESearchCase::IgnoreCase))
			{
				const FString Message = StringOf(Answer, TEXT("message"));
				// The guid is still set at this point, so Refuse also aborts the reservation. The
				// server's own message is preferred over the general sentence.
				Refuse(Upload, !Message.IsEmpty() ? Message : FString::Printf(TEXT("the upload was not accepted (%s)"), *NetworkDetail(Response)), Code);
				return;
			}
			FVornicCloudFilesResult Result;
			Result.StatusCode = Code;
			const TSharedPtr<FJsonObject>* File = nullptr;
			if (Answer->TryGetObjectField(TEXT("file"), File) && File && File->IsValid())
			{
				Result.FileGuid = StringOf(*File, TEXT("guid"));
				Result.FileName = StringOf(*File, TEXT("filename"));
				Result.PublicUrl = StringOf(*File, TEXT("public_url"));
			}
			// Confirmed: the reservation is the stored file now and is never aborted.
			Upload->UploadGuid.Empty();
			// The guid was cleared just before, so this Refuse reports the error without aborting
			// the file that is now stored.
			if (Result.FileGuid.IsEmpty())
			{
				Refuse(Upload, TEXT("the file was stored but the server named no file"), Code);
				return;
			}
			Result.bOk = true;
			Deliver(Upload, Result);
		});
	}

	// Sends the raw bytes to the address named by init. That address belongs to storage and not to
	// the file server, so the api key is not attached.
	void SendBytes(const FUploadRef& Upload, const FString& StorageUrl)
	{
		const FHttpRequestRef Request = FHttpModule::Get().CreateRequest();
		Request->SetVerb(TEXT("PUT"));
		Request->SetURL(StorageUrl);
		Request->SetContent(Upload->Bytes);
		// Only the status counts; the storage's answer is kept no larger than a record.
		const FAnswerBody Received = ReceiveRecord(Request);
		Request->OnProcessRequestComplete().BindLambda([Upload, Received](FHttpRequestPtr, FHttpResponsePtr Response, bool bCompleted) {
			if (!IsStorageSuccess(bCompleted, Response))
			{
				Refuse(Upload, FString::Printf(TEXT("the file could not be sent to storage (%s)"), *NetworkDetail(Response)), FString());
				return;
			}
			Upload->Bytes.Empty();
			// Confirmation follows only a successful PUT; until then the server has a reservation
			// and no finished file.
			Confirm(Upload);
		});
		Request->ProcessRequest();
	}
}

// Checks the input, then starts the chain with init. The callbacks hold the shared Upload, so it
// lives as long as a request needs it and the caller has nothing to keep.
void FVornicCloudFiles::UploadBytes(const FString& Server, const FString& ApiKey, TArray<uint8> Bytes, const FString& FileName, FOnUploaded OnDone)
{
	using namespace VornicCloudFilesDetail;
	const FUploadRef Upload = MakeShared<FUpload, ESPMode::ThreadSafe>();
	Upload->Server = WithoutTrailingSlashes(Server);
	Upload->ApiKey = ApiKey;
	Upload->FileName = CleanName(FileName);
	Upload->Bytes = MoveTemp(Bytes);
	Upload->OnDone = MoveTemp(OnDone);
	if (Upload->Server.IsEmpty() || Upload->ApiKey.IsEmpty() || Upload->FileName.IsEmpty())
	{
		Refuse(Upload, TEXT("an upload needs a server, an api key and a file name"), FString());
		return;
	}
	if (Upload->Bytes.IsEmpty())
	{
		Refuse(Upload, FString::Printf(TEXT("%s is empty - there is nothing to upload"), *Upload->FileName), FString());
		return;
	}
	const TSharedRef<FJsonObject> Body = MakeShared<FJsonObject>();
	Body->SetStringField(TEXT("filename"), Upload->FileName);
	// The size travels as a decimal string, not as a JSON number.
	Body->SetStringField(TEXT("size"), FString::Printf(TEXT("%lld"), static_cast<long long>(Upload->Bytes.Num())));
	Post(Upload->Server + TEXT("/cloud_files/upload/init"), Upload->ApiKey, Body, [Upload](bool bCompleted, FHttpResponsePtr Response, const TSharedPtr<FJsonObject>& Answer) {
		const FString StorageUrl = StringOf(Answer, TEXT("url"));
		// Kept whatever follows, so that a reservation made is always released.
		Upload->UploadGuid = StringOf(Answer, TEXT("upload_guid"));
		// Both the address and the guid are required. If the answer has a guid but no address,
		// control falls through to Refuse, which aborts that guid and passes on the server's
		// message.
		if (bCompleted && !StorageUrl.IsEmpty() && !Upload->UploadGuid.IsEmpty())
		{
			if (!FVornicCloudFiles::IsStorageUrl(StorageUrl))
			{
				Refuse(Upload, TEXT("the file server named a storage address that is not http or https"), StringOf(Answer, TEXT("status_code")));
				return;
			}
			SendBytes(Upload, StorageUrl);
			return;
		}
		const FString Message = StringOf(Answer, TEXT("message"));
		Refuse(Upload, !Message.IsEmpty() ? Message : FString::Printf(TEXT("the upload could not be started (%s)"), *NetworkDetail(Response)),
			StringOf(Answer, TEXT("status_code")));
	});
}

// Reads the whole file before returning, on the calling thread, and only the transfer is
// asynchronous. Read failures go straight to OnDone, since no upload exists yet that would need
// releasing.
void FVornicCloudFiles::UploadFile(const FString& Server, const FString& ApiKey, const FString& Path, const FString& FileName, FOnUploaded OnDone)
{
	TArray<uint8> Bytes;
	// Read once, so that the limit applied and the limit named in the error are the same number.
	const int64 MaxBytes = MaxFileBytes.Get();
	const ECappedFileRead Read = FCappedFile::LoadBytes(Path, MaxBytes, Bytes);
	if (Read == ECappedFileRead::TooLarge)
	{
		FVornicCloudFilesResult Result;
		Result.Error = FString::Printf(TEXT("the file is larger than %lld bytes - %s"), static_cast<long long>(MaxBytes), *Path);
		if (OnDone)
		{
			OnDone(Result);
		}
		return;
	}
	if (Read != ECappedFileRead::Read)
	{
		FVornicCloudFilesResult Result;
		Result.Error = FString::Printf(TEXT("the file could not be read - %s"), *Path);
		if (OnDone)
		{
			OnDone(Result);
		}
		return;
	}
	// Without a given name, the last part of the path is used.
	UploadBytes(Server, ApiKey, MoveTemp(Bytes), FileName.IsEmpty() ? VornicCloudFilesDetail::CleanName(Path) : FileName, MoveTemp(OnDone));
}

bool FVornicCloudFiles::IsStorageUrl(const FString& Url)
{
	return Url.StartsWith(TEXT("https://"), ESearchCase::IgnoreCase) || Url.StartsWith(TEXT("http://"), ESearchCase::IgnoreCase);
}

namespace VornicCloudFilesDetail
{
	// Second half of a download. OnDone is called without a test, which relies on DownloadFile
	// having replaced an unset callback.
	void Fetch(const FString& StorageUrl, int64 MaxBytes, FVornicCloudFiles::FOnDownloaded OnDone)
	{
		const FHttpRequestRef Request = FHttpModule::Get().CreateRequest();
		Request->SetVerb(TEXT("GET"));
		Request->SetURL(StorageUrl);
		// The body is counted as it comes, so a file above the cap is never held whole.
		const FAnswerBody Fetched = FCappedResponseBody::Attach(*Request, MaxBytes);
		Request->OnProcessRequestComplete().BindLambda([Fetched, MaxBytes, OnDone = MoveTemp(OnDone)](FHttpRequestPtr, FHttpResponsePtr Response, bool bCompleted) {
			// Tested before the status, so that an oversized file is reported as such whatever
			// else the exchange says.
			if (Fetched->IsOverCap())
			{
				OnDone(false, TArray<uint8>(), FString::Printf(TEXT("the stored file is larger than %lld bytes"), static_cast<long long>(MaxBytes)));
				return;
			}
			if (!IsStorageSuccess(bCompleted, Response))
			{
				OnDone(false, TArray<uint8>(), FString::Printf(TEXT("the file could not be fetched from storage (%s)"), *NetworkDetail(Response)));
				return;
			}
			OnDone(true, Fetched->GetBytes(), FString());
		});
		Request->ProcessRequest();
	}
}

// Asks the file server where the file is stored, then lets Fetch get it. Each way out calls OnDone
// once, with empty bytes and a message on failure.
void FVornicCloudFiles::DownloadFile(const FString& Server, const FString& ApiKey, const FString& FileGuid, FOnDownloaded OnDone, int64 MaxBytes)
{
	using namespace VornicCloudFilesDetail;
	if (!OnDone)
	{
		OnDone = [](bool, const TArray<uint8>&, const FString&) {};
	}
	// A caller can lower the configured limit but not raise it. With a limit of 100, requests for
	// -5, 60 and 500 become 0, 60 and 100.
	MaxBytes = FMath::Clamp<int64>(MaxBytes, 0, MaxFileBytes.Get());
	const FString Base = WithoutTrailingSlashes(Server);
	if (Base.IsEmpty() || ApiKey.IsEmpty() || FileGuid.IsEmpty())
	{
		OnDone(false, TArray<uint8>(), TEXT("a download needs a server, an api key and a file"));
		return;
	}
	const FHttpRequestRef Request = FHttpModule::Get().CreateRequest();
	Request->SetVerb(TEXT("GET"));
	// The guid is encoded so that characters such as & or # stay part of its value and do not
	// change the query.
	Request->SetURL(FString::Printf(TEXT("%s/cloud_files/file/download?file_guid=%s"), *Base, *FGenericPlatformHttp::UrlEncode(FileGuid)));
	Request->SetHeader(TEXT("X-Api-Key"), ApiKey);
	const FAnswerBody Received = ReceiveRecord(Request);
	// The lambda is mutable because it moves the captured OnDone on to Fetch, which a const
	// capture would not allow.
	Request->OnProcessRequestComplete().BindLambda([Received, MaxBytes, OnDone = MoveTemp(OnDone)](FHttpRequestPtr, FHttpResponsePtr Response, bool bCompleted) mutable {
		const TSharedPtr<FJsonObject> Answer = BodyOf(Response, *Received);
		const FString StorageUrl = StringOf(Answer, TEXT("url"));
		// The address alone decides here: no status code from the server's JSON is consulted,
		// unlike in Confirm.
		if (Answer.IsValid() && bCompleted && !StorageUrl.IsEmpty())
		{
			if (!FVornicCloudFiles::IsStorageUrl(StorageUrl))
			{
				OnDone(false, TArray<uint8>(), TEXT("the file server named a storage address that is not http or https"));
				return;
			}
			Fetch(StorageUrl, MaxBytes, MoveTemp(OnDone));
			return;
		}
		const FString Message = StringOf(Answer, TEXT("message"));
		OnDone(false, TArray<uint8>(), !Message.IsEmpty() ? Message : FString::Printf(TEXT("the file's address could not be had (%s)"), *NetworkDetail(Response)));
	});
	Request->ProcessRequest();
}
