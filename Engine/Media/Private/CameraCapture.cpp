/*
 * Turns a virtual camera, either a video or a set of still images, into numbered frames paced by
 * the media clock. Open picks the device and the output size, and Start then registers a sink
 * through which the clock calls Fetch. Fetch adds up the elapsed time, works out which frame
 * numbers are due, and has MakeFrame build each one into Latest before the callback sees it. Stop
 * detaches the sink but keeps the position, so a later Start carries on from there; Close also
 * drops the source and its decoder.
 */
#include "CameraCapture.h"

#include "CameraPictures.h"
#include "HAL/PlatformTime.h"
#include "IMediaModule.h"
#include "MediaDecoder.h"
#include "MediaLimits.h"
#include "MediaLog.h"
#include "Modules/ModuleManager.h"
#include "VirtualCameraDevices.h"

namespace
{
	// At most this many frames are made in one fetch; after a longer jump of the clock only the
	// newest is made.
	constexpr int64 MaxFramesPerFetch = 16;

	// Null when the module cannot be loaded: Start then fails, and Stop skips the removal.
	IMediaClock* GetMediaClock()
	{
		IMediaModule* Module = FModuleManager::LoadModulePtr<IMediaModule>(TEXT("Media"));
		return Module != nullptr ? &Module->GetClock() : nullptr;
	}
}

// What one opened device needs between frames; Close discards it whole, and Open builds a fresh
// one.
struct FCameraCapture::FState
{
	TUniquePtr<FMediaDecoder> Decoder;
	// The video position last asked for, in seconds. Starting at -1 makes the first request, at 0,
	// decode forward instead of seeking.
	double DecodedTo = -1.0;
	SwsContext* Scaler = nullptr;

	~FState() { CameraPictures::FreeScaler(Scaler); }
};

class FCameraCapture::FSink final : public IMediaClockSink
{
public:
	explicit FSink(FCameraCapture* InOwner) : Owner(InOwner) {}
	void TickFetch(FTimespan DeltaTime, FTimespan) override
	{
		if (Owner != nullptr)
		{
			Owner->Fetch(DeltaTime.GetTotalSeconds());
		}
	}
	// Not owning. Stop clears it, so a sink the clock still holds does nothing when ticked.
	FCameraCapture* Owner;
};

FCameraCapture::FCameraCapture() = default;

FCameraCapture::~FCameraCapture()
{
	Close();
}

TArray<FCameraDeviceInfo> FCameraCapture::GetCaptureDevicesAvailable()
{
	TArray<FCameraDeviceInfo> Out;
	for (const TSharedPtr<const FVirtualCameraSource, ESPMode::ThreadSafe>& Device : FVirtualCameraDevices::Get().GetDevices())
	{
		FCameraDeviceInfo& Info = Out.AddDefaulted_GetRef();
		Info.Name = Device->Desc.Name;
		Info.Id = Device->GetId();
		Info.Type = Device->Desc.Type;
		Info.Width = Device->Width;
		Info.Height = Device->Height;
		Info.FrameRate = static_cast<float>(Device->FrameRate);
		Info.Url = FString(MediaCaptureSupport::GetVideoCaptureScheme()) + Info.Id;
	}
	return Out;
}

bool FCameraCapture::Open(const FString& DeviceIdOrName, const FCameraCaptureParams& InParams, FOnFrame InOnFrame)
{
	// Comes before the checks, so a refused Open still ends the previous capture.
	Close();
	TSharedPtr<const FVirtualCameraSource, ESPMode::ThreadSafe> Found = FVirtualCameraDevices::Get().FindDevice(DeviceIdOrName);
	if (!Found.IsValid())
	{
		UE_LOG(LogMediaPlayer, Warning, TEXT("Camera capture: no camera %s"), *DeviceIdOrName);
		return false;
	}
	int32 W = InParams.Width;
	int32 H = InParams.Height;
	const int32 MaxSide = MediaLimits::MaxDimension();
	if (W < 0 || H < 0 || W > MaxSide || H > MaxSide)
	{
		UE_LOG(LogMediaPlayer, Warning, TEXT("Camera capture: %d x %d pictures refused"), W, H);
		return false;
	}
	// A side left at 0 follows the camera's shape: height 240 from a 640 x 480 camera gives width
	// 320. With both at 0 the camera's own size is used.
	if (W == 0 && H == 0)
	{
		W = Found->Width;
		H = Found->Height;
	}
	else if (W == 0)
	{
		W = FMath::Max(1, static_cast<int32>(FMath::RoundToDouble(double(H) * Found->Width / Found->Height)));
	}
	else if (H == 0)
	{
		H = FMath::Max(1, static_cast<int32>(FMath::RoundToDouble(double(W) * Found->Height / Found->Width)));
	}
	TUniquePtr<FState> NewState = MakeUnique<FState>();
	if (Found->IsVideo())
	{
		FString Error;
		NewState->Decoder = FMediaDecoder::Open(Found->VideoPath, Error);
		if (!NewState->Decoder || !NewState->Decoder->HasVideo())
		{
			UE_LOG(LogMediaPlayer, Warning, TEXT("Camera capture: %s cannot be decoded: %s"), *Found->VideoPath, *Error);
			return false;
		}
	}
	Source = Found;
	Params = InParams;
	OnFrame = MoveTemp(InOnFrame);
	OutWidth = W;
	OutHeight = H;
	State = MoveTemp(NewState);
	CameraTime = 0.0;
	NextFrame = 0;
	Latest = FCameraFrame();
	Info = FCameraDeviceInfo();
	Info.Name = Found->Desc.Name;
	Info.Id = Found->GetId();
	Info.Type = Found->Desc.Type;
	Info.Width = Found->Width;
	Info.Height = Found->Height;
	Info.FrameRate = static_cast<float>(Found->FrameRate);
	Info.Url = FString(MediaCaptureSupport::GetVideoCaptureScheme()) + Info.Id;
	return true;
}

void FCameraCapture::Close()
{
	Stop();
	Source.Reset();
	State.Reset();
	OnFrame = nullptr;
	OutWidth = OutHeight = 0;
}

bool FCameraCapture::Start()
{
	if (!Source.IsValid() || !FVirtualCameraDevices::Get().IsPresent(Source))
	{
		return false;
	}
	// A second Start while capturing succeeds without adding another sink.
	if (!bCapturing)
	{
		IMediaClock* Clock = GetMediaClock();
		if (Clock == nullptr)
		{
			UE_LOG(LogMediaPlayer, Warning, TEXT("Camera capture: there is no media clock"));
			return false;
		}
		Sink = MakeShared<FSink, ESPMode::ThreadSafe>(this);
		Clock->AddSink(Sink.ToSharedRef());
		bCapturing = true;
	}
	return true;
}

void FCameraCapture::Stop()
{
	if (Sink.IsValid())
	{
		Sink->Owner = nullptr;
		if (IMediaClock* Clock = GetMediaClock())
		{
			Clock->RemoveSink(Sink.ToSharedRef());
		}
		Sink.Reset();
	}
	bCapturing = false;
}

bool FCameraCapture::IsCapturing() const
{
	return bCapturing && Source.IsValid();
}

// Frame numbers start at 1, so 0 means that no frame has been made since Open.
bool FCameraCapture::GetLatestFrame(FCameraFrame& OutFrame) const
{
	if (Latest.FrameNumber == 0)
	{
		return false;
	}
	OutFrame = Latest;
	return true;
}

void FCameraCapture::Fetch(double DeltaSeconds)
{
	if (!bCapturing || !Source.IsValid())
	{
		return;
	}
	if (!FVirtualCameraDevices::Get().IsPresent(Source))
	{
		UE_LOG(LogMediaPlayer, Log, TEXT("Camera capture: %s was removed; capture stops"), *Info.Name);
		Stop();
		return;
	}
	// A negative step counts as zero, so camera time never runs backwards.
	CameraTime += FMath::Max(DeltaSeconds, 0.0);
	// The frames whose times have come (a hair of tolerance for times computed two ways).
	const int64 LastDue = static_cast<int64>(FMath::FloorToDouble(CameraTime * Source->FrameRate + 1e-6));
	if (LastDue < NextFrame)
	{
		return;
	}
	// With frame 0 next, 15 as the last due makes 16 frames, while 16 skips straight to frame 16.
	if (LastDue - NextFrame >= MaxFramesPerFetch)
	{
		NextFrame = LastDue;
	}
	// The callback may stop or close the capture, or open another camera. Holding the source keeps
	// it alive for the comparison, and the loop ends once it is no longer the current one.
	const TSharedPtr<const FVirtualCameraSource, ESPMode::ThreadSafe> Held = Source;
	while (NextFrame <= LastDue && bCapturing && Source == Held)
	{
		// Advanced before the callback runs, so the frame is already counted by then.
		const int64 Index = NextFrame++;
		if (!MakeFrame(Index))
		{
			UE_LOG(LogMediaPlayer, Warning, TEXT("Camera capture: %s gave no picture; capture stops"), *Info.Name);
			Stop();
			return;
		}
		if (OnFrame)
		{
			OnFrame(Latest);
		}
	}
}

bool FCameraCapture::MakeFrame(int64 FrameIndex)
{
	const FVirtualCameraSource& Camera = *Source;
	const double Time = double(FrameIndex) / Camera.FrameRate;
	const uint8* Pixels = nullptr;
	double PictureTime = Time;
	if (Camera.IsVideo())
	{
		FMediaDecoder& Decoder = *State->Decoder;
		const double Length = Camera.VideoDuration;
		double At = Time;
		if (Length > 0.0)
		{
			// In a 10 second video, time 12 plays second 2 when looping and otherwise stays at 10,
			// the end.
			At = Camera.Desc.bLoop ? FMath::Fmod(Time, Length) : FMath::Min(Time, Length);
		}
		// Forward in the video; back to its start when it loops.
		if (At < State->DecodedTo)
		{
			Decoder.Seek(At + 1e-6);
		}
		else
		{
			Decoder.DecodeTo(At + 1e-6);
		}
		State->DecodedTo = At;
		if (!Decoder.HasPicture())
		{
			return false;
		}
		Pixels = Decoder.GetPixels().GetData();
		PictureTime = Decoder.GetPictureTime();
	}
	else
	{
		const int32 Count = Camera.Images.Num();
		// At 2 seconds an image, time 7 gives image 3; with three images that wraps to 0 when
		// looping and otherwise holds at 2. The small addition keeps a quotient just under a whole
		// number from picking the image before.
		int64 Image = static_cast<int64>(Time / Camera.Desc.SecondsPerImage + 1e-6);
		Image = Camera.Desc.bLoop ? Image % Count : FMath::Min<int64>(Image, Count - 1);
		Pixels = Camera.Images[static_cast<int32>(Image)].GetData();
	}
	const bool bI420 = Params.Format == ECameraFrameFormat::I420;
	// The scaler lives in the state, so it carries over from frame to frame and is freed with it.
	if (!CameraPictures::Convert(Pixels, Camera.Width, Camera.Height, OutWidth, OutHeight, bI420, State->Scaler, Latest.Data))
	{
		return false;
	}
	Latest.Width = OutWidth;
	Latest.Height = OutHeight;
	Latest.Format = Params.Format;
	Latest.FrameNumber = uint64(FrameIndex) + 1;
	// For a video this is the decoder's picture time, which starts again with each loop; for
	// images it is the running camera time.
	Latest.SourceTime = FTimespan::FromSeconds(PictureTime);
	Latest.Timestamp = FTimespan::FromSeconds(FPlatformTime::Seconds());
	return true;
}
