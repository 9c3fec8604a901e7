#include "Tools/VornicResourcesUtils.h"

#include "Async/Async.h"
#include "CappedResponseBody.h"
#include "Characters/VornicController.h"
#include "Characters/VornicGlobalRpcCaller.h"
#include "Characters/VornicLocalPlayer.h"
#include "DocumentWriter/VornicWriterConvert.h"
#include "Engine/World.h"
#include "EventsSystems/VornicEventManager.h"
#include "GenericPlatform/GenericPlatformFile.h"
#include "GenericPlatform/GenericPlatformHttp.h"
#include "HAL/FileManager.h"
#include "HttpModule.h"
#include "Interfaces/IHttpRequest.h"
#include "Interfaces/IHttpResponse.h"
#include "LuaHelpers/VornicLuaExecutionManager.h"
#include "LuaHelpers/VornicLuaHttpRequest.h"
#include "LuaHelpers/VornicScriptAnswer.h"
#include "LuaHelpers/VornicScriptObject.h"
#include "Managers/VornicCollabSceneSession.h"
#include "Materials/VornicMaterialUtils.h"
#include "Misc/CappedFile.h"
#include "Misc/Paths.h"
#include "Networking/VornicAddressFilter.h"
#include "Readers/VornicFileSystemReader.h"
#include "Readers/VornicReaderPackage.h"
#include "System/VornicViewerGameState.h"
#include "TimerManager.h"
#include "Misc/Redaction.h"
#include "Misc/ShownText.h"

#include <atomic>
#include <cstdio>
#include <string>

DEFINE_LOG_CATEGORY_STATIC(LogVornicResources, Log, All);

namespace
{
	const TCHAR* const UserAgent = TEXT("UnrealEngine/5.0");

	template <typename T, typename... ArgTypes>
	FVornicDynamicDataPtr MakeValue(ArgTypes&&... Args)
	{
		return MakeShared<T, ESPMode::ThreadSafe>(Forward<ArgTypes>(Args)...);
	}

	// A name from the network or a script as a bare file name: no folder, no "..", no control
	// character; empty when nothing acceptable is left.
	FString BareFileName(const FString& Name)
	{
		const FString Clean = FPaths::GetCleanFilename(Name.Replace(TEXT("\\"), TEXT("/"))).TrimStartAndEnd();
		if (Clean.IsEmpty() || Clean == TEXT(".") || Clean == TEXT(".."))
		{
			return FString();
		}
		for (TCHAR C : Clean)
		{
			if (C < 0x20 || C == 0x7f)
			{
				return FString();
			}
		}
		return Clean;
	}

	bool IsStoredCode(int32 Code)
	{
		return Code >= 200 && Code <= 206;
	}

	bool ExchangeSucceeded(const FHttpRequestPtr& Request, const FHttpResponsePtr& Response, bool bConnected)
	{
		return bConnected && Request.IsValid() && Request->GetStatus() == EHttpRequestStatus::Succeeded && Response.IsValid()
			&& IsStoredCode(Response->GetResponseCode());
	}

	// The headers a scene's request may give an upload from the user's own machine: the form's type
	// and what the file services read (the project's upload key, the dashboard's write key, the
	// answer's type). None that routes the request (Host, Forwarded), speaks for the user
	// (Authorization, Cookie) or frames the body (Content-Length, Transfer-Encoding, Connection):
	// those are this machine's own.
	const TCHAR* const UserUploadHeaders[] = {TEXT("Content-Type"), TEXT("Accept"), TEXT("X-Api-Key"), TEXT("X-DA-Key")};

	bool IsUserUploadHeader(const FString& Name)
	{
		for (const TCHAR* Allowed : UserUploadHeaders)
		{
			if (Name.Equals(Allowed, ESearchCase::IgnoreCase))
			{
				return true;
			}
		}
		return false;
	}

	std::string AsBytes(const TArray<uint8>& Data)
	{
		return Data.Num() > 0 ? std::string(reinterpret_cast<const char*>(Data.GetData()), size_t(Data.Num())) : std::string();
	}
}

// A resource download's body, streamed into a hidden file beside the resources as it arrives: moved
// to its name once the download succeeded, removed otherwise (whoever lets go of it last).
struct FVornicResourcePart
{
	TSharedPtr<FCappedFileDownload, ESPMode::ThreadSafe> File;
	std::atomic<bool> bPlaced{false};

	~FVornicResourcePart()
	{
		if (File.IsValid() && !bPlaced)
		{
			File->Close();
			IFileManager::Get().Delete(*File->GetPath(), false, true, true);
		}
	}

	// Worker: the body moved to Path, whole; false (the part stays to be removed) when it cannot be.
	bool PlaceAt(const FString& Path)
	{
		if (!File.IsValid() || !File->Close() || std::rename(TCHAR_TO_UTF8(*File->GetPath()), TCHAR_TO_UTF8(*Path)) != 0)
		{
			return false;
		}
		bPlaced = true;
		return true;
	}
};

namespace VornicResourcesLimits
{
	// A resource download's length, and the lowest rate and stall of every other download in place
	// of the module's total time-out, so that a slow but steady download completes.
	const FDownloadLimitSettings Download(TEXT("VornicScripts"),
		{.MaxBytes = 1024ll * 1024 * 1024, .LowestBytesPerSecond = 1024, .RateWindowSeconds = 60.0, .StallSeconds = 30.0},
		{TEXT("ResourceDownloadMaxBytes"), TEXT("ResourceDownloadLowestBytesPerSecond"), TEXT("ResourceDownloadRateWindowSeconds"),
			TEXT("ResourceDownloadStallSeconds")});
}

FDownloadLimits AVornicResourcesUtils::GetResourceDownloadLimits()
{
	return VornicResourcesLimits::Download.Get();
}

AVornicResourcesUtils::AVornicResourcesUtils()
{
	bReplicates = true;
	bAlwaysRelevant = true;
}

void AVornicResourcesUtils::BeginPlay()
{
	Super::BeginPlay();
	EnsureLuaExecutionManager();
}

void AVornicResourcesUtils::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
	EndBlends();
	Super::EndPlay(EndPlayReason);
}

bool AVornicResourcesUtils::EnsureLuaExecutionManager()
{
	if (IsValid(CachedLuaExecutionManager))
	{
		return true;
	}
	const UWorld* World = GetWorld();
	const AVornicViewerGameState* State = World ? Cast<AVornicViewerGameState>(World->GetGameState()) : nullptr;
	CachedEventManager = State ? State->EventManagerActor : nullptr;
	CachedLuaExecutionManager = IsValid(CachedEventManager) ? UVornicLuaExecutionManager::Get(CachedEventManager) : nullptr;
	return IsValid(CachedLuaExecutionManager);
}

UVornicGlobalRpcCaller* AVornicResourcesUtils::GetLocalRelay() const
{
	const UWorld* World = GetWorld();
	AVornicController* Local = Cast<AVornicController>(VornicLocalPlayer::GetController(World));
	return IsValid(Local) ? Local->GetGlobalRpcCaller() : nullptr;
}

void AVornicResourcesUtils::NextTick(TFunction<void()> Function)
{
	UWorld* World = GetWorld();
	if (!World)
	{
		return;
	}
	TWeakObjectPtr<AVornicResourcesUtils> WeakThis(this);
	World->GetTimerManager().SetTimerForNextTick([WeakThis, Function = MoveTemp(Function)]() {
		if (WeakThis.IsValid())
		{
			Function();
		}
	});
}

void AVornicResourcesUtils::AnswerContext(bool bSuccess, TArray<FVornicDynamicDataPtr> Outputs, bool bClientSuccess, int64 InContextID)
{
	if (InContextID < 0)
	{
		return;
	}
	if (HasAuthority())
	{
		if (EnsureLuaExecutionManager())
		{
			CachedLuaExecutionManager->ServerFinishedExecutionContext(bSuccess, MoveTemp(Outputs), InContextID);
		}
		return;
	}
	if (UVornicGlobalRpcCaller* Relay = GetLocalRelay())
	{
		Relay->Server_ClientFinishedExecutionContext(Relay->GetOwningController(), bClientSuccess, InContextID);
	}
}

// The resources folder ----------------------------------------------------------------------------

FString AVornicResourcesUtils::GetResourcesDirectory()
{
	FString Folder = FVornicMaterialUtils::GetSceneResourceFolder();
	FPaths::NormalizeDirectoryName(Folder);
	return Folder;
}

FString AVornicResourcesUtils::GetResourcePath(const FString& FileName)
{
	const FString Folder = GetResourcesDirectory();
	FString Path;
	if (Folder.IsEmpty() || !FVornicReaderPackageManager::ResolveInside(Folder, FileName, Path))
	{
		return FString();
	}
	return Path;
}

int64 AVornicResourcesUtils::GetResourceSize(const FString& FileName)
{
	const FString Path = GetResourcePath(FileName);
	return Path.IsEmpty() || !FPaths::FileExists(Path) ? -1 : IFileManager::Get().FileSize(*Path);
}

bool AVornicResourcesUtils::DeleteResource(const FString& FileName)
{
	const FString Path = GetResourcePath(FileName);
	return !Path.IsEmpty() && FPaths::FileExists(Path) && VornicFileSystemReader::DeleteFile(Path);
}

// Downloads ---------------------------------------------------------------------------------------

void AVornicResourcesUtils::DownloadResource(const FString& URL, int64 InContextID)
{
	Clients_DownloadResourceFromURL(URL, InContextID);
}

void AVornicResourcesUtils::DownloadResourceByName(const FString& URL, const FString& FileName, int64 InContextID)
{
	Clients_DownloadResourceByName(URL, FileName, InContextID);
}

void AVornicResourcesUtils::Clients_DownloadResourceFromURL_Implementation(const FString& URL, int64 InContextID)
{
	DownloadFromURL_Internal(URL, InContextID);
}

void AVornicResourcesUtils::Clients_DownloadResourceByName_Implementation(const FString& URL, const FString& FileName, int64 InContextID)
{
	const FString Target = GetResourcePath(BareFileName(FileName));
	if (Target.IsEmpty() || BareFileName(FileName) != FileName.TrimStartAndEnd())
	{
		UE_LOG(LogVornicResources, Warning, TEXT("Download refused: %s is not a plain file name of the scene's resources"), *FileName);
		NextTick([this, InContextID]() { OnDownloadResourceComplete(FString(), false, InContextID); });
		return;
	}
	if (IsNameOfABlendNotDone(Target))
	{
		UE_LOG(LogVornicResources, Warning, TEXT("Download refused: %s is the name of a blend not done yet"), *FileName);
		NextTick([this, InContextID]() { OnDownloadResourceComplete(FString(), false, InContextID); });
		return;
	}
	if (FPaths::FileExists(Target))
	{
		NextTick([this, Target, InContextID]() { OnDownloadResourceComplete(Target, true, InContextID); });
		return;
	}
	StartDownload(URL, InContextID, [Target](AVornicResourcesUtils& Self, FHttpRequestPtr Req, FHttpResponsePtr Response, bool bConnected, int64 ContextID) {
		if (ExchangeSucceeded(Req, Response, bConnected))
		{
			Self.ProcessUrlResourceThreaded(Req, Target, ContextID);
		}
		else
		{
			Self.OnDownloadResourceComplete(FString(), false, ContextID);
		}
	});
}

void AVornicResourcesUtils::StartDownload(const FString& URL, int64 InContextID, FDownloadCompletion Completion)
{
	// On a client the address comes from the room's server: it is fetched from the public internet
	// only, never from this machine or its network (checked again on each address connected to).
	const bool bFromServer = GetNetMode() == NM_Client;
	FString Refusal;
	if (bFromServer && !VornicAddressFilter::IsAcceptableUrl(URL, &Refusal))
	{
		UE_LOG(LogVornicResources, Warning, TEXT("Download refused: the room's server named an address outside the public internet (%s)"), *Refusal);
		NextTick([this, InContextID]() { OnDownloadResourceComplete(FString(), false, InContextID); });
		return;
	}
	FHttpRequestRef Request = FHttpModule::Get().CreateRequest();
	// The address is the scene's (or its server's): fetched on connections apart from the user's.
	Request->SetConnectionPool(EHttpConnectionPool::Composed);
	Request->SetVerb(TEXT("GET"));
	Request->SetURL(URL);
	Request->SetHeader(TEXT("User-Agent"), UserAgent);
	if (bFromServer)
	{
		Request->SetConnectAddressFilter(VornicAddressFilter::PublicAddressesOnly());
	}
	// The body goes to a hidden file of the resources folder as it arrives, within its cap.
	const FString Folder = GetResourcesDirectory();
	const TSharedPtr<FVornicResourcePart> Part = MakeShared<FVornicResourcePart>();
	if (!Folder.IsEmpty() && IFileManager::Get().MakeDirectory(*Folder, true))
	{
		const FString PartPath = FPaths::Combine(Folder, TEXT(".vornic-download-") + FGuid::NewGuid().ToString(EGuidFormats::Digits));
		Part->File = MakeShared<FCappedFileDownload, ESPMode::ThreadSafe>(GetResourceDownloadLimits(), PartPath);
	}
	if (!Part->File.IsValid() || !Part->File->IsOpen())
	{
		UE_LOG(LogVornicResources, Warning, TEXT("Download refused: the scene's resources folder cannot take it"));
		NextTick([this, InContextID]() { OnDownloadResourceComplete(FString(), false, InContextID); });
		return;
	}
	FCappedDownload::StreamInto(*Request, Part->File.ToSharedRef());
	DownloadParts.Add(&Request.Get(), Part);
	TWeakObjectPtr<AVornicResourcesUtils> WeakThis(this);
	// A part the completion did not hand on to be placed goes with it (or with this actor).
	Request->OnProcessRequestComplete().BindLambda(
		[WeakThis, InContextID, Completion = MoveTemp(Completion)](FHttpRequestPtr Req, FHttpResponsePtr Response, bool bConnected) {
			if (AVornicResourcesUtils* Self = WeakThis.Get())
			{
				Completion(*Self, Req, Response, bConnected, InContextID);
				Self->DownloadParts.Remove(Req.Get());
			}
		});
	if (!Request->ProcessRequest())
	{
		Request->OnProcessRequestComplete().Unbind();
		DownloadParts.Remove(&Request.Get());
		NextTick([this, InContextID]() { OnDownloadResourceComplete(FString(), false, InContextID); });
	}
}

void AVornicResourcesUtils::DownloadFromURL_Internal(const FString& URL, int64 InContextID)
{
	FString Decoded = FGenericPlatformHttp::UrlDecode(URL);
	int32 Query = INDEX_NONE;
	if (Decoded.FindChar(TEXT('?'), Query))
	{
		Decoded.LeftInline(Query);
	}
	const FString Name = BareFileName(Decoded);
	const FString Present = Name.IsEmpty() ? FString() : GetResourcePath(Name);
	if (!Present.IsEmpty() && FPaths::FileExists(Present))
	{
		NextTick([this, Present, InContextID]() { OnDownloadResourceComplete(Present, true, InContextID); });
		return;
	}
	StartDownload(URL, InContextID, [](AVornicResourcesUtils& Self, FHttpRequestPtr Req, FHttpResponsePtr Response, bool bConnected, int64 ContextID) {
		Self.OnResourceDownloadComplete_Internal(Req, Response, bConnected, ContextID);
	});
}

FString AVornicResourcesUtils::GetFileNameFromContentDisposition(const FString& Header)
{
	// "attachment; filename=\"a.png\"; filename*=UTF-8''a%20b.png": the extended form wins. Each
	// parameter is read by its key: taking a name only from a header with exactly one parameter would
	// give none, and fail the download, for the common header that carries both forms.
	FString Plain;
	FString Extended;
	TArray<FString> Params;
	Header.ParseIntoArray(Params, TEXT(";"), true);
	for (const FString& Raw : Params)
	{
		const FString Param = Raw.TrimStartAndEnd();
		FString Key, Value;
		if (!Param.Split(TEXT("="), &Key, &Value))
		{
			continue;
		}
		Key = Key.TrimStartAndEnd().ToLower();
		Value = Value.TrimStartAndEnd();
		if (Key == TEXT("filename*"))
		{
			// charset'language'percent-encoded
			int32 Quote = INDEX_NONE;
			if (Value.FindLastChar(TEXT('\''), Quote))
			{
				Value.RightChopInline(Quote + 1);
			}
			Extended = FGenericPlatformHttp::UrlDecode(Value);
		}
		else if (Key == TEXT("filename"))
		{
			Plain = Value;
		}
	}
	return Extended.IsEmpty() ? Plain : Extended;
}

FString AVornicResourcesUtils::GetContentTypeExtension(const FString& ContentType)
{
	// The subtype is the extension: image/png gives png, text/html; charset=utf-8 gives html,
	// image/svg+xml gives svg+xml. Parameters never become part of it: kept, they would carry
	// blanks, ';' and '=' into the name of the file stored in the resources folder.
	TArray<FString> Parts;
	ContentType.ParseIntoArray(Parts, TEXT("/"), true);
	if (Parts.Num() != 2)
	{
		return FString();
	}
	FString Subtype = Parts[1];
	int32 Semicolon = INDEX_NONE;
	if (Subtype.FindChar(TEXT(';'), Semicolon))
	{
		Subtype.LeftInline(Semicolon);
	}
	return Subtype.TrimStartAndEnd();
}

FString AVornicResourcesUtils::ChooseDownloadFileName(const FString& EffectiveURL, const FString& ContentDisposition, const FString& ContentType)
{
	FString Decoded = FGenericPlatformHttp::UrlDecode(EffectiveURL);
	int32 Query = INDEX_NONE;
	if (Decoded.FindChar(TEXT('?'), Query))
	{
		Decoded.LeftInline(Query);
	}
	const FString FromURL = BareFileName(Decoded);
	if (!FromURL.IsEmpty() && !FPaths::GetExtension(FromURL).IsEmpty())
	{
		return FromURL;
	}
	if (!ContentDisposition.IsEmpty())
	{
		// Whatever the header names, only its bare file name is kept.
		return BareFileName(GetFileNameFromContentDisposition(ContentDisposition).Replace(TEXT("\""), TEXT("")));
	}
	const FString Base = BareFileName(FPaths::GetBaseFilename(Decoded));
	const FString Extension = GetContentTypeExtension(ContentType);
	// A content type that names no subtype leaves the name without an extension.
	return Base.IsEmpty() || Extension.IsEmpty() ? Base : Base + TEXT(".") + Extension;
}

void AVornicResourcesUtils::OnResourceDownloadComplete_Internal(FHttpRequestPtr Request, FHttpResponsePtr Response, bool bConnected, int64 InContextID)
{
	if (!ExchangeSucceeded(Request, Response, bConnected))
	{
		OnDownloadResourceComplete(FString(), false, InContextID);
		return;
	}
	const FString Name = ChooseDownloadFileName(Response->GetURL(), Response->GetHeader(TEXT("Content-Disposition")), Response->GetContentType());
	const FString Target = Name.IsEmpty() ? FString() : GetResourcePath(Name);
	if (Target.IsEmpty())
	{
		UE_LOG(LogVornicResources, Warning, TEXT("Download of %s not stored: the answer names no plain file of the scene's resources"), *FRedaction::Address(Request->GetURL()));
		OnDownloadResourceComplete(FString(), false, InContextID);
		return;
	}
	ProcessUrlResourceThreaded(Request, Target, InContextID);
}

void AVornicResourcesUtils::ProcessUrlResourceThreaded(FHttpRequestPtr Request, const FString& Path, int64 InContextID)
{
	TWeakObjectPtr<AVornicResourcesUtils> WeakThis(this);
	TSharedPtr<FVornicResourcePart> Part;
	DownloadParts.RemoveAndCopyValue(Request.Get(), Part);
	// A blend's name is its own until its file is written.
	if (IsNameOfABlendNotDone(Path))
	{
		UE_LOG(LogVornicResources, Warning, TEXT("Download of %s not stored: %s is the name of a blend not done yet"), *FRedaction::Address(Request->GetURL()),
			*FPaths::GetCleanFilename(Path));
		OnDownloadResourceComplete(FString(), false, InContextID);
		return;
	}
	Async(EAsyncExecution::TaskGraph, [WeakThis, Request, Part, Path, InContextID]() mutable {
		const FHttpResponsePtr Response = Request.IsValid() ? Request->GetResponse() : nullptr;
		bool bStored = false;
		if (Part.IsValid())
		{
			// Streamed beside the target: renamed into place whole, or removed before the answer.
			bStored = Response.IsValid() && Part->PlaceAt(Path);
			Part.Reset();
		}
		else if (Response.IsValid())
		{
			IFileManager::Get().MakeDirectory(*FPaths::GetPath(Path), true);
			// Written beside the target and renamed: a failed write leaves no partial file.
			bStored = VornicWriterConvert::WriteFileAtomically(Path, AsBytes(Response->GetContent()));
		}
		if (!bStored)
		{
			UE_LOG(LogVornicResources, Warning, TEXT("The download could not be written to %s"), *Path);
		}
		AsyncTask(ENamedThreads::GameThread, [WeakThis, Request, Path, bStored, InContextID]() {
			if (AVornicResourcesUtils* Self = WeakThis.Get())
			{
				Self->FinishImageRequest(Request, Path, bStored, InContextID);
			}
		});
	});
}

void AVornicResourcesUtils::FinishImageRequest(FHttpRequestPtr Request, const FString& Path, bool bStored, int64 InContextID)
{
	const bool bSucceeded = Request.IsValid() && Request->GetStatus() == EHttpRequestStatus::Succeeded;
	OnDownloadResourceComplete(bStored ? Path : FString(), bSucceeded && bStored, InContextID);
}

void AVornicResourcesUtils::OnDownloadResourceComplete(const FString& Dir, bool bSuccess, int64 InContextID)
{
	const FString Name = bSuccess ? FPaths::GetCleanFilename(Dir) : FString();
	AnswerContext(bSuccess, {MakeValue<FExecutionData>(), MakeValue<FStringData>(Name), MakeValue<FBooleanData>(bSuccess)}, bSuccess, InContextID);
}

// Uploads -----------------------------------------------------------------------------------------

namespace VornicResourcesLimits
{
	// The longest resource file a script may upload; the body is streamed from the file.
	const TLimitSetting<int64> UploadMaxBytes(TEXT("VornicScripts"), TEXT("ResourceUploadMaxBytes"), 1024ll * 1024 * 1024, 1);
	// A server's upload orders in flight at once on this machine, from their arrival until their
	// answer is sent (past the scene's requests in flight, so that the scene's own cap is met first).
	const TLimitSetting<int32> MaxUserUploadOrders(TEXT("VornicScripts"), TEXT("MaxUserUploadOrders"), 32, 1);
}

struct FVornicUserUploadOrders
{
	std::atomic<int32> InFlight{0};
	// Game thread: whether the refusals of the present burst were said, and those refused unsaid.
	bool bRefusalSaid = false;
	int32 RefusedUnsaid = 0;
};

// An order's place among those in flight, given back when the last holder of the order lets go.
struct FVornicUserUploadPlace
{
	explicit FVornicUserUploadPlace(TSharedRef<FVornicUserUploadOrders, ESPMode::ThreadSafe> InOrders) : Orders(MoveTemp(InOrders)) { ++Orders->InFlight; }
	~FVornicUserUploadPlace() { --Orders->InFlight; }
	FVornicUserUploadPlace(const FVornicUserUploadPlace&) = delete;
	FVornicUserUploadPlace& operator=(const FVornicUserUploadPlace&) = delete;

	TSharedRef<FVornicUserUploadOrders, ESPMode::ThreadSafe> Orders;
};

namespace
{
	// A boundary of its own per upload: a fixed one could occur in the file and cut the form.
	FString MakeBoundary()
	{
		return TEXT("----VornicFormBoundary") + FGuid::NewGuid().ToString(EGuidFormats::Digits);
	}

	// The resource an upload sends, opened once: a regular file of the scene's resources no longer
	// than the upload's cap, reached without following a symbolic link inside the folder (a link to
	// a file elsewhere sends nothing) and without waiting (a FIFO is refused at once); null (with
	// one log line) otherwise. The body is streamed from this open file as the request goes out,
	// whatever is put at its name meanwhile.
	TUniquePtr<IFileHandle> OpenUploadFile(const FString& FileName)
	{
		const int64 MaxBytes = VornicResourcesLimits::UploadMaxBytes.Get();
		int64 Size = -1;
		ECappedFileRead Read = ECappedFileRead::Missing;
		const FString Folder = AVornicResourcesUtils::GetResourcesDirectory();
		TUniquePtr<IFileHandle> File = Folder.IsEmpty() ? nullptr : FCappedFile::OpenInside(Folder, FileName, MaxBytes, Size, Read);
		if (Read == ECappedFileRead::TooLarge)
		{
			UE_LOG(LogVornicResources, Warning, TEXT("Upload skipped: %s is larger than %lld bytes"), *FileName, static_cast<long long>(MaxBytes));
		}
		else if (!File)
		{
			UE_LOG(LogVornicResources, Warning, TEXT("Upload skipped: %s is no file of the scene's resources"), *FileName);
		}
		return File;
	}

	TArray<uint8> AsArray(const std::string& Text)
	{
		return TArray<uint8>(reinterpret_cast<const uint8*>(Text.data()), int32(Text.size()));
	}
}

void AVornicResourcesUtils::MakeMultipartParts(const FString& Boundary, const FString& FileName, TArray<uint8>& OutHead, TArray<uint8>& OutTail)
{
	// The name goes into a quoted header value: quotes and line breaks would end it.
	FString Name = FileName;
	for (const TCHAR* Cut : {TEXT("\""), TEXT("\r"), TEXT("\n")})
	{
		Name.ReplaceInline(Cut, TEXT("_"));
	}
	OutHead = AsArray(std::string("--") + TCHAR_TO_UTF8(*Boundary) + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"" + TCHAR_TO_UTF8(*Name)
		+ "\"\r\nContent-Type: application/octet-stream\r\n\r\n");
	OutTail = AsArray(std::string("\r\n--") + TCHAR_TO_UTF8(*Boundary) + "--\r\n");
}

int64 AVornicResourcesUtils::GetResourceUploadMaxBytes()
{
	return VornicResourcesLimits::UploadMaxBytes.Get();
}

void AVornicResourcesUtils::UploadResource(UVornicLuaHttpRequest* Request, const FString& FileName, int64 InContextID)
{
	TUniquePtr<IFileHandle> File = IsValid(Request) && UVornicCollabSceneSession::IsRoomHostOrSolo(this) ? OpenUploadFile(FileName) : nullptr;
	if (!File)
	{
		AnswerUploadSkipped(Request, InContextID);
		return;
	}
	UploadResourceToURL_Internal(Request, FileName, MoveTemp(File), InContextID, nullptr);
}

void AVornicResourcesUtils::UploadResourceRaw(UVornicLuaHttpRequest* Request, const FString& FileName, int64 InContextID)
{
	TUniquePtr<IFileHandle> File = IsValid(Request) && UVornicCollabSceneSession::IsRoomHostOrSolo(this) ? OpenUploadFile(FileName) : nullptr;
	if (!File)
	{
		AnswerUploadSkipped(Request, InContextID);
		return;
	}
	// The raw file, with the headers the script set.
	Request->SetVerb(TEXT("PUT"));
	Request->ProcessRequestWithFile(MoveTemp(File), TArray<uint8>(), TArray<uint8>(), InContextID, nullptr);
}

void AVornicResourcesUtils::UploadResourceToURL_Internal(UVornicLuaHttpRequest* Request, const FString& FileName, TUniquePtr<IFileHandle> File, int64 InContextID,
	AVornicController* Controller)
{
	if (!IsValid(Request))
	{
		return;
	}
	const FString Boundary = MakeBoundary();
	TArray<uint8> Head, Tail;
	MakeMultipartParts(Boundary, FileName, Head, Tail);
	Request->SetOwnHeader(TEXT("Content-Type"), TEXT("multipart/form-data; boundary=") + Boundary);
	Request->SetVerb(TEXT("POST"));
	Request->ProcessRequestWithFile(MoveTemp(File), MoveTemp(Head), MoveTemp(Tail), InContextID, Controller);
}

void AVornicResourcesUtils::AnswerUploadSkipped(UVornicLuaHttpRequest* Request, int64 InContextID)
{
	const UWorld* World = GetWorld();
	AVornicController* First = Cast<AVornicController>(VornicLocalPlayer::GetController(World));
	UVornicGlobalRpcCaller* Relay = IsValid(First) ? First->GetGlobalRpcCaller() : nullptr;
	if (!Relay)
	{
		return;
	}
	// The answer comes back through that player's relay.
	UVornicLuaExecutionManager::ExpectResultFrom(First, InContextID);
	Relay->Server_AfterUploadMediaExecution(IsValid(Request) ? Request->RequestData : FVornicLuaHttpRequestData(), false, InContextID);
}

bool AVornicResourcesUtils::TakeUserUploadOrder(const FVornicLuaHttpRequestData& RequestData, const FString& FileName, int64 InContextID, AVornicController* Controller)
{
	if (!UserUploadOrders.IsValid())
	{
		UserUploadOrders = MakeShared<FVornicUserUploadOrders, ESPMode::ThreadSafe>();
	}
	FVornicUserUploadOrders& Orders = *UserUploadOrders;
	const int32 Max = VornicResourcesLimits::MaxUserUploadOrders.Get();
	if (Orders.InFlight.load() >= Max)
	{
		// One line a burst: the next line, once an order was taken again, counts those unsaid.
		if (!Orders.bRefusalSaid)
		{
			UE_LOG(LogVornicResources, Warning, TEXT("Upload orders refused: the server's %d orders in flight are the most this machine takes (%d more refused since the last line)"),
				Max, Orders.RefusedUnsaid);
			Orders.bRefusalSaid = true;
			Orders.RefusedUnsaid = 0;
		}
		else
		{
			++Orders.RefusedUnsaid;
		}
		return false;
	}
	Orders.bRefusalSaid = false;
	const TSharedPtr<FVornicUserUploadPlace, ESPMode::ThreadSafe> Place = MakeShared<FVornicUserUploadPlace, ESPMode::ThreadSafe>(UserUploadOrders.ToSharedRef());
	// The order's own request lives while something holds it (this call, the upload in flight) and
	// goes as the order ends; it never waits for its controller to go.
	UObject* Outer = IsValid(Controller) ? static_cast<UObject*>(Controller) : static_cast<UObject*>(this);
	const TObjectHold<UVornicLuaHttpRequest> Request = VornicScriptObject::Make<UVornicLuaHttpRequest>(Outer);
	Request->RequestData = RequestData;
	SendUserUpload(Request.Get(), FileName, InContextID, Controller, Place);
	return true;
}

int32 AVornicResourcesUtils::GetUserUploadOrdersInFlight() const
{
	return UserUploadOrders.IsValid() ? UserUploadOrders->InFlight.load() : 0;
}

void AVornicResourcesUtils::UserUploadResource(UVornicLuaHttpRequest* Request, const FString& FileName, int64 InContextID, AVornicController* Controller)
{
	SendUserUpload(Request, FileName, InContextID, Controller, nullptr);
}

void AVornicResourcesUtils::SendUserUpload(UVornicLuaHttpRequest* Request, const FString& FileName, int64 InContextID, AVornicController* Controller,
	const TSharedPtr<FVornicUserUploadPlace, ESPMode::ThreadSafe>& Place)
{
	if (!IsValid(Request))
	{
		return;
	}
	// The upload's answer comes back through the controller's relay.
	UVornicLuaExecutionManager::ExpectResultFrom(Controller, InContextID);
	TWeakObjectPtr<AVornicController> WeakController(Controller);
	// The cap of a script's request bounds the record a server gives whole too, before the form's
	// own type is set (which counts against nothing).
	TUniquePtr<IFileHandle> File = Request->SayIfTooManyHeaders() ? nullptr : OpenUploadFile(FileName);
	if (!File)
	{
		Request->RequestData.bSuccessful = false;
		AnswerUserUpload(Request, false, Controller, InContextID, Place);
		return;
	}
	// The form as every multipart upload sends it: named as the script named the file, in a POST
	// whatever verb the script chose. The request's record says so too, for the outcome sent on.
	const FString Boundary = MakeBoundary();
	TArray<uint8> Head, Tail;
	MakeMultipartParts(Boundary, FileName, Head, Tail);
	Request->SetOwnHeader(TEXT("Content-Type"), TEXT("multipart/form-data; boundary=") + Boundary);
	Request->SetVerb(TEXT("POST"));

	FHttpRequestRef Http = FHttpModule::Get().CreateRequest();
	// What the scene composed travels on connections apart from the user's.
	Http->SetConnectionPool(EHttpConnectionPool::Composed);
	Http->SetVerb(Request->RequestData.Verb);
	Http->SetURL(Request->RequestData.Endpoint);
	// Only the headers of the allow list go; the names of the others are said (never their values).
	// A server's call may name a hundred thousand of them: each is set aside in constant time.
	TSet<FString> LeftOut;
	for (const FVornicHTTPHeader& Header : Request->RequestData.HeadersMap)
	{
		if (IsUserUploadHeader(Header.Key))
		{
			Http->SetHeader(Header.Key, Header.Value);
		}
		else
		{
			LeftOut.Add(Header.Key);
		}
	}
	if (!LeftOut.IsEmpty())
	{
		UE_LOG(LogVornicResources, Warning, TEXT("Upload of %s: %d header(s) the scene set are not sent (%s)"), *FShownText::Plain(FileName, 128), LeftOut.Num(),
			*FShownText::Plain(FString::Join(LeftOut.Array(), TEXT(", ")), 256));
	}
	if (!Http->SetContentFromOpenFile(MoveTemp(File), MoveTemp(Head), MoveTemp(Tail)))
	{
		Request->RequestData.bSuccessful = false;
		AnswerUserUpload(Request, false, Controller, InContextID, Place);
		return;
	}
	// The upload's answer is a script's answer, within the same cap and the scene's allowance.
	const TSharedPtr<FVornicScriptAnswer, ESPMode::ThreadSafe> Answer = Request->CapAnswer(Http);
	if (!Answer.IsValid())
	{
		UE_LOG(LogVornicResources, Warning, TEXT("Upload of %s not sent: the scene has its most requests in flight"), *FileName);
		Request->RequestData.bSuccessful = false;
		AnswerUserUpload(Request, false, Controller, InContextID, Place);
		return;
	}
	TWeakObjectPtr<AVornicResourcesUtils> WeakThis(this);
	// The request is held while the upload is in flight, so that its answer is told even when the
	// script let go of it meanwhile.
	Http->OnProcessRequestComplete().BindLambda([WeakThis, Held = TObjectHold<UVornicLuaHttpRequest>(Request), WeakController, InContextID, Answer, Place](
		FHttpRequestPtr, FHttpResponsePtr Response, bool bConnected) {
		AVornicResourcesUtils* Self = WeakThis.Get();
		UVornicLuaHttpRequest* Script = Held.Get();
		if (!Self || !Script)
		{
			return;
		}
		Answer->EndFlight();
		FVornicLuaHttpRequestData& Data = Script->RequestData;
		Data.ResponseCode = Response.IsValid() ? Response->GetResponseCode() : 0;
		const bool bKept = !Answer->WasRefused() && Script->KeepAnswer(*Answer);
		Data.bSuccessful = bConnected && Response.IsValid() && IsStoredCode(Data.ResponseCode) && bKept;
		if (Answer->WasRefused())
		{
			Script->ReportStoppedAnswer(*Answer);
		}
		if (!bKept)
		{
			Answer->Drop();
		}
		Self->AnswerUserUpload(Script, Data.bSuccessful, WeakController.Get(), InContextID, Place);
	});
	if (!Http->ProcessRequest())
	{
		Http->OnProcessRequestComplete().Unbind();
		Request->RequestData.bSuccessful = false;
		AnswerUserUpload(Request, false, Controller, InContextID, Place);
	}
}

void AVornicResourcesUtils::OnHTTPResponsePostReceived(UVornicLuaHttpRequest* Request, bool bSuccess, AVornicController* Controller, int64 InContextID)
{
	AnswerUserUpload(Request, bSuccess, Controller, InContextID, nullptr);
}

void AVornicResourcesUtils::AnswerUserUpload(UVornicLuaHttpRequest* Request, bool bSuccess, AVornicController* Controller, int64 InContextID,
	TSharedPtr<FVornicUserUploadPlace, ESPMode::ThreadSafe> Place)
{
	const FVornicLuaHttpRequestData Data = IsValid(Request) ? Request->RequestData : FVornicLuaHttpRequestData();
	TWeakObjectPtr<AVornicController> WeakController(Controller);
	// The order is in flight until its answer is sent (its place goes with this function).
	NextTick([WeakController, Data, bSuccess, InContextID, Place = MoveTemp(Place)]() {
		// The answer can only travel through the controller that asked; without it there is none.
		AVornicController* Live = WeakController.Get();
		UVornicGlobalRpcCaller* Relay = IsValid(Live) ? Live->GetGlobalRpcCaller() : nullptr;
		if (Relay)
		{
			Relay->Server_AfterUploadMediaExecution(Data, bSuccess, InContextID);
		}
	});
}
