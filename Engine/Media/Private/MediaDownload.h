// Fetches a media address over http(s) into a temporary file that the decoder then reads, so that
// playback never waits on the network. The body is written on the HTTP thread as it arrives (a
// capped download); the outcome is set on the game thread. The file (in the user's temporary
// folder, named "vornic-media-<process id in 8 hex digits>...") goes when the download and its
// request are gone.
//
// Limits (Engine.ini [Media]): DownloadMaxBytes (1 GiB),
// DownloadStallSeconds without a byte (30), and a lowest rate of DownloadLowestBytesPerSecond (1024)
// over each stretch of DownloadRateWindowSeconds (60), so that a server that trickles cannot hold a
// video for ever. A download past any of them fails, saying which.
#pragma once

#include "CoreMinimal.h"
#include "CappedDownload.h"
#include "HttpFwd.h"
#include "Templates/SharedPointer.h"

class FMediaDownload
{
public:
	enum class EState : uint8
	{
		Running,
		Succeeded,
		Failed,
	};

	// The limits every media download keeps, from the settings above.
	static FDownloadLimits GetLimits();

	// Starts fetching Url (http or https); null with OutError set when it cannot start.
	static TUniquePtr<FMediaDownload> Start(const FString& Url, FString& OutError);
	// Stops the transfer (a running download fails) and lets the file go.
	~FMediaDownload();

	EState GetState() const;
	FString GetError() const;
	// The temporary file holding the body (complete once succeeded).
	FString GetFilePath() const;
	// Bytes written so far, and the announced size (0 while not known).
	int64 GetReceivedBytes() const;
	int64 GetTotalBytes() const;

	struct FShared;

private:
	FMediaDownload() = default;

	TSharedPtr<FShared> Shared;
	FHttpRequestPtr Request;
};
