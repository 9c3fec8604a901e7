#include "MediaPlayer.h"

#include "CameraCapture.h"
#include "MediaCaptureSupport.h"
#include "MediaDecoder.h"
#include "MediaDownload.h"
#include "MediaLog.h"
#include "MediaSource.h"
#include "GenericPlatform/GenericPlatformHttp.h"
#include "HAL/FileManager.h"
#include "Misc/Paths.h"
#include "VirtualCameraDevices.h"
#include "Misc/Redaction.h"

namespace
{
	constexpr const TCHAR* FilePrefix = TEXT("file://");

	// Addresses in log lines carry no credentials, query or fragment.
	FString ForLog(const FString& Url)
	{
		return FPlatformHttp::GetUrlForLogging(Url);
	}

	bool IsWebAddress(const FString& Url)
	{
		return Url.StartsWith(TEXT("http://"), ESearchCase::IgnoreCase) || Url.StartsWith(TEXT("https://"), ESearchCase::IgnoreCase);
	}
}

UMediaPlayer::UMediaPlayer() = default;
UMediaPlayer::~UMediaPlayer() = default;

void UMediaPlayer::BeginDestroy()
{
	Decoder.Reset();
	Download.Reset();
	Camera.Reset();
	State = EState::Closed;
	PendingEvents.Reset();
	Super::BeginDestroy();
}

bool UMediaPlayer::OpenFile(const FString& FilePath)
{
	if (FilePath.IsEmpty())
	{
		UE_LOG(LogMediaPlayer, Warning, TEXT("%s: no file to open"), *GetName());
		return false;
	}
	return OpenUrl(FString(FilePrefix) + FPaths::ConvertRelativePathToFull(FilePath));
}

bool UMediaPlayer::OpenUrl(const FString& InUrl)
{
	const FString CameraScheme = MediaCaptureSupport::GetVideoCaptureScheme();
	if (InUrl.StartsWith(CameraScheme, ESearchCase::IgnoreCase))
	{
		const FString Id = InUrl.RightChop(CameraScheme.Len());
		if (Id.IsEmpty() || !FVirtualCameraDevices::Get().FindDevice(Id).IsValid())
		{
			UE_LOG(LogMediaPlayer, Warning, TEXT("%s: there is no camera %s"), *GetName(), *ForLog(InUrl));
			return false;
		}
		Close();
		PendingEvents.Reset();
		Url = InUrl;
		Path.Reset();
		CameraId = Id;
		State = EState::Preparing;
		return true;
	}
	if (IsWebAddress(InUrl))
	{
		Close();
		PendingEvents.Reset();
		FString Error;
		Download = FMediaDownload::Start(InUrl, Error);
		if (!Download)
		{
			UE_LOG(LogMediaPlayer, Warning, TEXT("%s: %s cannot be fetched: %s"), *GetName(), *ForLog(InUrl), *FRedaction::Text(Error));
			return false;
		}
		Url = InUrl;
		Path.Reset();
		CameraId.Reset();
		State = EState::Preparing;
		return true;
	}
	FString FilePath;
	if (InUrl.StartsWith(FilePrefix, ESearchCase::IgnoreCase))
	{
		FilePath = InUrl.RightChop(FCString::Strlen(FilePrefix));
	}
	else if (!InUrl.Contains(TEXT("://")))
	{
		FilePath = InUrl;
	}
	else
	{
		UE_LOG(LogMediaPlayer, Warning, TEXT("%s: %s is neither a local file nor an http(s) address"), *GetName(), *ForLog(InUrl));
		return false;
	}
	if (FilePath.IsEmpty() || !IFileManager::Get().FileExists(*FilePath))
	{
		UE_LOG(LogMediaPlayer, Warning, TEXT("%s: the media file %s does not exist"), *GetName(), *FilePath);
		return false;
	}
	Close();
	PendingEvents.Reset();
	Url = InUrl.StartsWith(FilePrefix, ESearchCase::IgnoreCase) ? InUrl : FString(FilePrefix) + FilePath;
	Path = FilePath;
	CameraId.Reset();
	State = EState::Preparing;
	return true;
}

bool UMediaPlayer::OpenSource(UMediaSource* MediaSource)
{
	if (MediaSource == nullptr || !MediaSource->Validate())
	{
		UE_LOG(LogMediaPlayer, Warning, TEXT("%s: the media source %s cannot be opened"), *GetName(), MediaSource ? *MediaSource->GetName() : TEXT("(none)"));
		return false;
	}
	return OpenUrl(MediaSource->GetUrl());
}

bool UMediaPlayer::Reopen()
{
	const FString Previous = Url;
	return !Previous.IsEmpty() && OpenUrl(Previous);
}

void UMediaPlayer::Close()
{
	if (State == EState::Closed)
	{
		return;
	}
	Decoder.Reset();
	Download.Reset();
	Camera.Reset();
	State = EState::Closed;
	Position = FTimespan::Zero();
	Duration = FTimespan::Zero();
	CurrentFrame = FMediaTextureFrame();
	Queue(EEvent::Closed);
}

void UMediaPlayer::FinishOpen()
{
	if (!CameraId.IsEmpty())
	{
		Camera = MakeUnique<FCameraCapture>();
		if (!Camera->Open(CameraId, FCameraCaptureParams()))
		{
			Camera.Reset();
			State = EState::Error;
			Queue(EEvent::OpenFailed);
			return;
		}
		Duration = FTimespan::Zero();
		Position = FTimespan::Zero();
		LastCameraFrame = 0;
		State = EState::Stopped;
		Queue(EEvent::Opened);
		if (PlayOnOpen)
		{
			Play();
		}
		return;
	}
	FString Error;
	Decoder = FMediaDecoder::Open(Path, Error);
	if (!Decoder)
	{
		UE_LOG(LogMediaPlayer, Warning, TEXT("%s: %s cannot be played: %s"), *GetName(), *ForLog(Url), *FRedaction::Text(Error));
		Download.Reset();
		State = EState::Error;
		Queue(EEvent::OpenFailed);
		return;
	}
	Duration = FTimespan::FromSeconds(Decoder->GetDuration());
	Position = FTimespan::Zero();
	State = EState::Stopped;
	ShowPictureAtPosition(false);
	Queue(EEvent::Opened);
	if (PlayOnOpen)
	{
		Play();
	}
}

void UMediaPlayer::FinishDownload()
{
	switch (Download->GetState())
	{
	case FMediaDownload::EState::Running:
		return;
	case FMediaDownload::EState::Failed:
		UE_LOG(LogMediaPlayer, Warning, TEXT("%s: %s cannot be fetched: %s"), *GetName(), *ForLog(Url), *FRedaction::Text(Download->GetError()));
		Download.Reset();
		State = EState::Error;
		Queue(EEvent::OpenFailed);
		return;
	case FMediaDownload::EState::Succeeded:
		Path = Download->GetFilePath();
		FinishOpen();
		return;
	}
}

bool UMediaPlayer::IsConnecting() const
{
	return State == EState::Preparing && Download && Download->GetState() == FMediaDownload::EState::Running && Download->GetReceivedBytes() == 0;
}

bool UMediaPlayer::IsBuffering() const
{
	return State == EState::Preparing && Download && Download->GetState() == FMediaDownload::EState::Running && Download->GetReceivedBytes() > 0;
}

bool UMediaPlayer::GetDownloadProgress(int64& OutReceived, int64& OutTotal) const
{
	OutReceived = 0;
	OutTotal = 0;
	if (State != EState::Preparing || !Download)
	{
		return false;
	}
	OutReceived = Download->GetReceivedBytes();
	OutTotal = Download->GetTotalBytes();
	return true;
}

void UMediaPlayer::ShowCameraPicture()
{
	const FCameraFrame& Frame = Camera->GetLatestFrameRef();
	if (Frame.FrameNumber == 0 || Frame.FrameNumber == LastCameraFrame)
	{
		return;
	}
	LastCameraFrame = Frame.FrameNumber;
	CurrentFrame.Width = Frame.Width;
	CurrentFrame.Height = Frame.Height;
	CurrentFrame.Pixels = Frame.Data;
	CurrentFrame.Time = Frame.SourceTime;
	CurrentFrame.Serial = NextSerial++;
}

void UMediaPlayer::ShowPictureAtPosition(bool bAfterSeek)
{
	if (!Decoder || !Decoder->HasVideo())
	{
		return;
	}
	const double Seconds = Position.GetTotalSeconds();
	const bool bNew = bAfterSeek ? Decoder->Seek(Seconds) : Decoder->DecodeTo(Seconds);
	if ((bNew || CurrentFrame.Serial == 0) && Decoder->HasPicture())
	{
		CurrentFrame.Width = Decoder->GetWidth();
		CurrentFrame.Height = Decoder->GetHeight();
		CurrentFrame.Pixels = Decoder->GetPixels();
		CurrentFrame.Time = FTimespan::FromSeconds(Decoder->GetPictureTime());
		CurrentFrame.Serial = NextSerial++;
	}
}

bool UMediaPlayer::Play()
{
	if (!IsReady())
	{
		return false;
	}
	if (Camera && !Camera->Start())
	{
		return false;
	}
	if (State != EState::Playing)
	{
		State = EState::Playing;
		Queue(EEvent::Resumed);
	}
	if (PlayRate <= 0.f)
	{
		PlayRate = 1.f;
	}
	return true;
}

bool UMediaPlayer::Pause()
{
	if (!IsReady())
	{
		return false;
	}
	if (Camera)
	{
		Camera->Stop();
	}
	if (State == EState::Playing)
	{
		State = EState::Paused;
		Queue(EEvent::Suspended);
	}
	return true;
}

bool UMediaPlayer::Rewind()
{
	return Seek(FTimespan::Zero());
}

bool UMediaPlayer::Seek(const FTimespan& Time)
{
	if (!SupportsSeeking())
	{
		return false;
	}
	Position = FTimespan(FMath::Clamp(Time.GetTicks(), int64(0), Duration.GetTicks()));
	ShowPictureAtPosition(true);
	Queue(EEvent::SeekCompleted);
	return true;
}

bool UMediaPlayer::SupportsRate(float Rate, bool Unthinned) const
{
	(void)Unthinned;
	return Rate >= 0.f && Rate <= 16.f;
}

bool UMediaPlayer::SetRate(float Rate)
{
	if (!IsReady() || !SupportsRate(Rate, true))
	{
		return false;
	}
	if (Rate == 0.f)
	{
		return Pause();
	}
	PlayRate = Rate;
	return Play();
}

float UMediaPlayer::GetRate() const
{
	return IsPlaying() ? PlayRate : 0.f;
}

bool UMediaPlayer::SetLooping(bool Looping)
{
	bLooping = Looping;
	return true;
}

FTimespan UMediaPlayer::GetDisplayTime() const
{
	return CurrentFrame.Serial != 0 ? CurrentFrame.Time : Position;
}

int32 UMediaPlayer::GetNumTracks(int32 TrackType) const
{
	// Track types: 0 audio, 1 caption, 2 metadata, 3 script, 4 subtitle, 5 text, 6 video.
	if (Camera)
	{
		return TrackType == 6 ? 1 : 0;
	}
	if (!Decoder)
	{
		return 0;
	}
	if (TrackType == 0)
	{
		return Decoder->HasAudio() ? 1 : 0;
	}
	return TrackType == 6 && Decoder->HasVideo() ? 1 : 0;
}

FIntPoint UMediaPlayer::GetVideoTrackDimensions(int32 TrackIndex, int32 FormatIndex) const
{
	(void)FormatIndex;
	if (Camera && TrackIndex <= 0)
	{
		return FIntPoint(Camera->GetWidth(), Camera->GetHeight());
	}
	if (!Decoder || !Decoder->HasVideo() || TrackIndex > 0)
	{
		return FIntPoint(0, 0);
	}
	return FIntPoint(Decoder->GetWidth(), Decoder->GetHeight());
}

float UMediaPlayer::GetVideoTrackFrameRate(int32 TrackIndex, int32 FormatIndex) const
{
	(void)FormatIndex;
	if (Camera && TrackIndex <= 0)
	{
		return Camera->GetDeviceInfo().FrameRate;
	}
	return Decoder && Decoder->HasVideo() && TrackIndex <= 0 ? static_cast<float>(Decoder->GetFrameRate()) : 0.f;
}

bool UMediaPlayer::HasAudio() const
{
	return Decoder && Decoder->HasAudio();
}

void UMediaPlayer::Advance(float DeltaTime)
{
	if (State != EState::Playing || !FMath::IsFinite(DeltaTime) || DeltaTime <= 0.f)
	{
		return;
	}
	if (Camera)
	{
		// A camera has no end: the newest picture it took is shown.
		Position += FTimespan::FromSeconds(DeltaTime);
		if (!Camera->IsCapturing())
		{
			State = EState::Error;
			Queue(EEvent::Suspended);
			return;
		}
		ShowCameraPicture();
		return;
	}
	int64 Next = Position.GetTicks() + static_cast<int64>(FMath::RoundToDouble(double(DeltaTime) * PlayRate * ETimespan::TicksPerSecond));
	const int64 End = Duration.GetTicks();
	bool bSeekBack = false;
	if (End > 0 && Next >= End)
	{
		if (bLooping)
		{
			Next %= End;
			bSeekBack = true;
		}
		else
		{
			Next = End;
			State = EState::Paused;
			Queue(EEvent::EndReached);
			Queue(EEvent::Suspended);
		}
	}
	Position = FTimespan(Next);
	ShowPictureAtPosition(bSeekBack);
}

void UMediaPlayer::FireEvents()
{
	const TArray<EEvent> Events = MoveTemp(PendingEvents);
	PendingEvents.Reset();
	for (EEvent Event : Events)
	{
		switch (Event)
		{
		case EEvent::Opened: OnMediaOpened.Broadcast(Url); break;
		case EEvent::OpenFailed: OnMediaOpenFailed.Broadcast(Url); break;
		case EEvent::Closed: OnMediaClosed.Broadcast(); break;
		case EEvent::Resumed: OnPlaybackResumed.Broadcast(); break;
		case EEvent::Suspended: OnPlaybackSuspended.Broadcast(); break;
		case EEvent::EndReached: OnEndReached.Broadcast(); break;
		case EEvent::SeekCompleted: OnSeekCompleted.Broadcast(); break;
		}
	}
}

void UMediaPlayer::Tick(float DeltaTime)
{
	// Events of the last frame's calls first, then this frame's time.
	FireEvents();
	if (State == EState::Preparing)
	{
		if (Download)
		{
			FinishDownload();
		}
		else
		{
			FinishOpen();
		}
		FireEvents();
		return;
	}
	Advance(DeltaTime);
}
