// Fetches a media address over http(s) into a temporary file that the decoder then reads, so that
// playback never waits on the network. The body is written on the HTTP thread as it arrives; the
// outcome is set on the game thread. The file (in the user's temporary folder, named
// "vornic-media-<process id in 8 hex digits>...") goes when the download and its request are gone.
#pragma once

#include "CoreMinimal.h"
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

	// Downloads larger than this are stopped and fail.
	static constexpr int64 MaxBytes = 1024ll * 1024 * 1024;
	// A download during which nothing arrives for this long fails.
	static constexpr float StallSeconds = 30.f;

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
