#include "MediaDownload.h"

#include "HAL/FileManager.h"
#include "HAL/PlatformProcess.h"
#include "HttpModule.h"
#include "Interfaces/IHttpRequest.h"
#include "Interfaces/IHttpResponse.h"
#include "Misc/LimitSetting.h"
#include "Misc/Paths.h"

#include <atomic>

struct FMediaDownload::FShared
{
	~FShared()
	{
		File.Reset();
		if (!FilePath.IsEmpty())
		{
			IFileManager::Get().Delete(*FilePath, false, true, true);
		}
	}

	// Written on the HTTP thread only, closed on the game thread once the request completed.
	TSharedPtr<FCappedFileDownload, ESPMode::ThreadSafe> File;
	FString FilePath;
	std::atomic<int64> Total{0};
	// Game thread.
	EState State = EState::Running;
	FString Error;
};

namespace VornicMediaDownloadLocal
{
	// The extension of the address's path when it is a short plain one (a hint for the demuxer).
	FString ExtensionOf(const FString& Url)
	{
		// The path alone: after the host, before the query or fragment.
		const int32 SchemeEnd = Url.Find(TEXT("://"));
		const int32 PathStart = SchemeEnd == INDEX_NONE ? INDEX_NONE : Url.Find(TEXT("/"), ESearchCase::CaseSensitive, ESearchDir::FromStart, SchemeEnd + 3);
		if (PathStart == INDEX_NONE)
		{
			return TEXT(".media");
		}
		FString Path = Url.RightChop(PathStart);
		int32 Cut = INDEX_NONE;
		if (Path.FindChar(TEXT('?'), Cut) || Path.FindChar(TEXT('#'), Cut))
		{
			Path = Path.Left(Cut);
		}
		int32 Slash = INDEX_NONE;
		int32 Dot = INDEX_NONE;
		Path.FindLastChar(TEXT('/'), Slash);
		if (!Path.FindLastChar(TEXT('.'), Dot) || Dot < Slash)
		{
			return TEXT(".media");
		}
		const FString Extension = Path.RightChop(Dot + 1);
		if (Extension.IsEmpty() || Extension.Len() > 8)
		{
			return TEXT(".media");
		}
		for (const TCHAR Char : Extension)
		{
			if (!FChar::IsAlnum(Char))
			{
				return TEXT(".media");
			}
		}
		return TEXT(".") + Extension.ToLower();
	}
}

namespace MediaDownloadSettings
{
	const FDownloadLimitSettings Download(TEXT("Media"),
		{.MaxBytes = 1024ll * 1024 * 1024, .LowestBytesPerSecond = 1024, .RateWindowSeconds = 60.0, .StallSeconds = 30.0},
		{TEXT("DownloadMaxBytes"), TEXT("DownloadLowestBytesPerSecond"), TEXT("DownloadRateWindowSeconds"), TEXT("DownloadStallSeconds")});
}

FDownloadLimits FMediaDownload::GetLimits()
{
	return MediaDownloadSettings::Download.Get();
}

TUniquePtr<FMediaDownload> FMediaDownload::Start(const FString& Url, FString& OutError)
{
	TSharedPtr<FShared> Shared = MakeShared<FShared>();
	// "vornic-media-" and the process id in eight hex digits begin the name.
	Shared->FilePath = FPaths::CreateTempFilename(FPlatformProcess::UserTempDir(), TEXT("vornic-media-"), *VornicMediaDownloadLocal::ExtensionOf(Url));
	Shared->File = MakeShared<FCappedFileDownload, ESPMode::ThreadSafe>(GetLimits(), Shared->FilePath);
	if (!Shared->File->IsOpen())
	{
		OutError = FString::Printf(TEXT("the temporary file %s cannot be written"), *Shared->FilePath);
		Shared->File.Reset();
		Shared->FilePath.Reset();
		return nullptr;
	}

	FHttpRequestRef Request = FHttpModule::Get().CreateRequest();
	// A media address comes with what is played (a scene's video), not from the viewer's services:
	// it is fetched on connections apart from the user's requests.
	Request->SetConnectionPool(EHttpConnectionPool::Composed);
	Request->SetVerb(TEXT("GET"));
	Request->SetURL(Url);
	FCappedDownload::StreamInto(*Request, Shared->File.ToSharedRef());
	Request->OnHeaderReceived().BindLambda([Shared](FHttpRequestPtr, const FString& Name, const FString& Value) {
		if (Name.Equals(TEXT("Content-Length"), ESearchCase::IgnoreCase))
		{
			Shared->Total = FCString::Atoi64(*Value);
		}
	});
	Request->OnProcessRequestComplete().BindLambda([Shared](FHttpRequestPtr Done, FHttpResponsePtr Response, bool bConnected) {
		const bool bWritten = Shared->File->Close();
		const int32 Code = Response ? Response->GetResponseCode() : 0;
		if (Shared->File->WasStopped())
		{
			Shared->Error = Shared->File->DescribeStop();
		}
		else if (!bConnected && Done && Done->GetFailureReason() == EHttpFailureReason::TimedOut)
		{
			Shared->Error = FString::Printf(TEXT("nothing arrived for %g s"), Shared->File->GetLimits().StallSeconds);
		}
		else if (!bConnected || !Response)
		{
			Shared->Error = TEXT("it could not be fetched");
		}
		else if (Code < 200 || Code > 299)
		{
			Shared->Error = FString::Printf(TEXT("the server answered %d"), Code);
		}
		else if (!bWritten)
		{
			Shared->Error = TEXT("it could not be stored");
		}
		else if (Shared->File->Num() == 0)
		{
			Shared->Error = TEXT("the server sent nothing");
		}
		Shared->State = Shared->Error.IsEmpty() ? EState::Succeeded : EState::Failed;
	});

	TUniquePtr<FMediaDownload> Download(new FMediaDownload());
	Download->Shared = Shared;
	Download->Request = Request;
	// A request that cannot start completes with failure at once, and the state says so.
	Request->ProcessRequest();
	return Download;
}

FMediaDownload::~FMediaDownload()
{
	if (!Shared)
	{
		return;
	}
	if (Request && Shared->State == EState::Running)
	{
		// The request still holds the file until it has ended; it goes with the request.
		Request->CancelRequest();
		return;
	}
	// The request is over (its writer closed): the file goes now, not whenever the HTTP module lets
	// go of the finished request.
	if (!Shared->FilePath.IsEmpty())
	{
		IFileManager::Get().Delete(*Shared->FilePath, false, true, true);
		Shared->FilePath.Reset();
	}
}

FMediaDownload::EState FMediaDownload::GetState() const { return Shared->State; }
FString FMediaDownload::GetError() const { return Shared->Error; }
FString FMediaDownload::GetFilePath() const { return Shared->FilePath; }
int64 FMediaDownload::GetReceivedBytes() const { return Shared->File ? Shared->File->Num() : 0; }
int64 FMediaDownload::GetTotalBytes() const { return Shared->Total.load(); }
