// UMediaPlayer: opens a media file or an http(s) address and plays it on the engine clock (the
// engine's frame time, also while the game is paused). An address is fetched whole into a temporary
// file first (the player is preparing meanwhile, its progress readable), so that playing never waits
// on the network. The picture for the current time is decoded when the play head moves;
// media textures fed by the player show it. Opening, and the events of every change, happen on the
// player's next tick, as with the engine's asynchronous players.
#pragma once

#include "CoreMinimal.h"
#include "Tickable.h"
#include "UObject/Object.h"
#include "UObject/ScriptDelegates.h"
#include "MediaPlayer.generated.h"

class FCameraCapture;
class FMediaDecoder;
class FMediaDownload;
class UMediaSource;

DECLARE_DYNAMIC_MULTICAST_DELEGATE(FOnMediaPlayerMediaEvent);
DECLARE_DYNAMIC_MULTICAST_DELEGATE_OneParam(FOnMediaPlayerMediaOpened, FString, OpenedUrl);
DECLARE_DYNAMIC_MULTICAST_DELEGATE_OneParam(FOnMediaPlayerMediaOpenFailed, FString, FailedUrl);

// One decoded picture: BGRA8 rows, top row first; Serial grows with every new picture.
struct MEDIA_API FMediaTextureFrame
{
	int32 Width = 0;
	int32 Height = 0;
	TArray<uint8> Pixels;
	FTimespan Time;
	uint64 Serial = 0;
};

UCLASS(BlueprintType)
class MEDIA_API UMediaPlayer : public UObject, public FTickableGameObject
{
	GENERATED_BODY()
public:
	UMediaPlayer();
	~UMediaPlayer() override;

	// Start playing as soon as the media is open.
	UPROPERTY(EditAnywhere)
	bool PlayOnOpen = true;
	UPROPERTY(EditAnywhere)
	bool Shuffle = false;

	UPROPERTY(BlueprintAssignable)
	FOnMediaPlayerMediaOpened OnMediaOpened;
	UPROPERTY(BlueprintAssignable)
	FOnMediaPlayerMediaOpenFailed OnMediaOpenFailed;
	UPROPERTY(BlueprintAssignable)
	FOnMediaPlayerMediaEvent OnMediaClosed;
	UPROPERTY(BlueprintAssignable)
	FOnMediaPlayerMediaEvent OnPlaybackResumed;
	UPROPERTY(BlueprintAssignable)
	FOnMediaPlayerMediaEvent OnPlaybackSuspended;
	UPROPERTY(BlueprintAssignable)
	FOnMediaPlayerMediaEvent OnEndReached;
	UPROPERTY(BlueprintAssignable)
	FOnMediaPlayerMediaEvent OnSeekCompleted;

	// Opening. False at once for what cannot be opened at all (missing file, an address this player
	// does not read); otherwise the media opens on a later tick (the next one for files, the one after
	// the download for http(s) addresses), with OnMediaOpened or OnMediaOpenFailed. Cameras open by their address ("vidcap://<id>", MediaCaptureSupport.h):
	// playing shows their newest picture; they have no duration and do not seek.
	bool OpenFile(const FString& FilePath);
	bool OpenUrl(const FString& Url);
	bool OpenSource(UMediaSource* MediaSource);
	void Close();
	bool Reopen();

	// Playback. False when the player is not ready (or cannot do it).
	bool Play();
	bool Pause();
	bool Rewind();
	bool Seek(const FTimespan& Time);
	bool SetRate(float Rate);
	float GetRate() const;
	bool SetLooping(bool Looping);
	bool IsLooping() const { return bLooping; }
	bool SupportsSeeking() const { return IsReady() && Duration > FTimespan::Zero(); }
	bool SupportsRate(float Rate, bool Unthinned) const;

	// State.
	bool IsReady() const { return State == EState::Stopped || State == EState::Playing || State == EState::Paused; }
	bool IsPlaying() const { return State == EState::Playing; }
	bool IsPaused() const { return State == EState::Paused; }
	bool IsPreparing() const { return State == EState::Preparing; }
	// While an address is being fetched: connecting until its first bytes, buffering after them.
	bool IsBuffering() const;
	bool IsConnecting() const;
	// Bytes of the address fetched so far and its announced size (0 while unknown); false when no
	// download is under way.
	bool GetDownloadProgress(int64& OutReceived, int64& OutTotal) const;
	bool IsClosed() const { return State == EState::Closed; }
	bool HasError() const { return State == EState::Error; }
	FString GetUrl() const { return Url; }
	FTimespan GetTime() const { return Position; }
	// The start time of the picture being shown.
	FTimespan GetDisplayTime() const;
	FTimespan GetDuration() const { return Duration; }
	int32 GetNumTracks(int32 TrackType) const;
	// Size of the video (TrackIndex and FormatIndex -1: the selected ones); (0, 0) without video.
	FIntPoint GetVideoTrackDimensions(int32 TrackIndex = -1, int32 FormatIndex = -1) const;
	float GetVideoTrackFrameRate(int32 TrackIndex = -1, int32 FormatIndex = -1) const;
	bool HasAudio() const;

	// The picture for the current time; Serial 0 before the first one.
	const FMediaTextureFrame& GetCurrentFrame() const { return CurrentFrame; }

	// FTickableGameObject
	void Tick(float DeltaTime) override;
	bool IsTickable() const override { return State != EState::Closed || PendingEvents.Num() > 0; }
	bool IsTickableWhenPaused() const override { return true; }
	ETickableTickType GetTickableTickType() const override { return ETickableTickType::Conditional; }
	TStatId GetStatId() const override { return TStatId(); }

	void BeginDestroy() override;

private:
	enum class EState : uint8
	{
		Closed,
		Preparing,
		Stopped,
		Playing,
		Paused,
		Error,
	};
	enum class EEvent : uint8
	{
		Opened,
		OpenFailed,
		Closed,
		Resumed,
		Suspended,
		EndReached,
		SeekCompleted,
	};

	void FinishOpen();
	// Opens the fetched file once the download has ended (or fails the open).
	void FinishDownload();
	void Queue(EEvent Event) { PendingEvents.Add(Event); }
	void FireEvents();
	void Advance(float DeltaTime);
	void ShowPictureAtPosition(bool bAfterSeek);
	void ShowCameraPicture();

	TUniquePtr<FMediaDecoder> Decoder;
	// The fetch of an http(s) address, kept with its file while the decoder reads it.
	TUniquePtr<FMediaDownload> Download;
	// A camera being played, and the id it was opened by.
	TUniquePtr<FCameraCapture> Camera;
	FString CameraId;
	EState State = EState::Closed;
	FString Url;
	FString Path;
	FTimespan Position;
	FTimespan Duration;
	float PlayRate = 1.f;
	bool bLooping = false;
	FMediaTextureFrame CurrentFrame;
	TArray<EEvent> PendingEvents;
	uint64 NextSerial = 1;
	uint64 LastCameraFrame = 0;
};
