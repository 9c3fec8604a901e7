#include "AndroidCamera2Subsystem.h"

#include "AndroidCamera2Settings.h"
#include "CameraCapture.h"
#include "Engine/TextureRenderTarget2D.h"
#include "HAL/PlatformTime.h"
#include "IMediaClockSink.h"
#include "IMediaModule.h"
#include "Misc/ScopeLock.h"
#include "Modules/ModuleManager.h"
#include "UObject/UObjectGlobals.h"
#include "Templates/Casts.h"
#include "UObject/WeakObjectPtr.h"
#include "VirtualCameraDevices.h"

DEFINE_LOG_CATEGORY_STATIC(LogAndroidCamera2, Log, All);

namespace
{
	IMediaClock* GetMediaClock()
	{
		IMediaModule* Module = FModuleManager::LoadModulePtr<IMediaModule>(TEXT("Media"));
		return Module ? &Module->GetClock() : nullptr;
	}

	// How long the game-thread fetch step takes, kept for inspection.
	FRollingSpikeCounter& GameThreadCounter()
	{
		static FRollingSpikeCounter Counter(1.0, 10);
		return Counter;
	}

	UTextureRenderTarget2D* LoadTarget(const FAndroidCamera2OutputDataSettings& Setting)
	{
		if (Setting.RenderTarget2D.IsEmpty())
		{
			return nullptr;
		}
		return Cast<UTextureRenderTarget2D>(LoadObject<UObject>(nullptr, *Setting.RenderTarget2D, nullptr, LOAD_NoWarn));
	}
}

FRollingSpikeCounter::FRollingSpikeCounter(double InWindowSeconds, int32 InNumBuckets)
	: WindowSeconds(InWindowSeconds), NumBuckets(FMath::Max(1, InNumBuckets))
{
	const double Cycles = InWindowSeconds / FPlatformTime::GetSecondsPerCycle64();
	CyclesPerBucket = FMath::Max<uint64>(1, static_cast<uint64>(Cycles / FMath::Max(1, InNumBuckets)));
	Counts.Init(0, NumBuckets);
	Spikes.Init(0, NumBuckets);
}

void FRollingSpikeCounter::Add(double Seconds, uint64 NowCycles)
{
	const uint64 Bucket = NowCycles / CyclesPerBucket;
	// Buckets passed since the last call start again from zero.
	if (!bStarted || Bucket - LastBucket >= static_cast<uint64>(NumBuckets))
	{
		Counts.Init(0, NumBuckets);
		Spikes.Init(0, NumBuckets);
	}
	else
	{
		for (uint64 Passed = LastBucket + 1; Passed <= Bucket; ++Passed)
		{
			Counts[Passed % NumBuckets] = 0;
			Spikes[Passed % NumBuckets] = 0;
		}
	}
	bStarted = true;
	LastBucket = Bucket;
	++Counts[Bucket % NumBuckets];
	if (Seconds > 0.002)
	{
		++Spikes[Bucket % NumBuckets];
	}
}

int32 FRollingSpikeCounter::GetCount() const
{
	int32 Sum = 0;
	for (int32 Count : Counts)
	{
		Sum += Count;
	}
	return Sum;
}

int32 FRollingSpikeCounter::GetSpikes() const
{
	int32 Sum = 0;
	for (int32 Count : Spikes)
	{
		Sum += Count;
	}
	return Sum;
}

// Drives the fetch step from the media clock while a camera runs.
class UAndroidCamera2Subsystem::FClockSink final : public IMediaClockSink
{
public:
	explicit FClockSink(UAndroidCamera2Subsystem* InOwner) : Owner(InOwner) {}
	void TickFetch(FTimespan DeltaTime, FTimespan) override
	{
		if (UAndroidCamera2Subsystem* Subsystem = Owner.Get())
		{
			Subsystem->TickFetch(static_cast<float>(DeltaTime.GetTotalSeconds()));
		}
	}
	TWeakObjectPtr<UAndroidCamera2Subsystem> Owner;
};

UAndroidCamera2Subsystem::UAndroidCamera2Subsystem() : FrameData(MakeShared<FAndroidCamera2ThreadSafe, ESPMode::ThreadSafe>())
{
}

UAndroidCamera2Subsystem::~UAndroidCamera2Subsystem()
{
	StopCamera();
}

void UAndroidCamera2Subsystem::Initialize(FSubsystemCollectionBase& Collection)
{
	Super::Initialize(Collection);
	const UAndroidCamera2Settings& Settings = UAndroidCamera2Settings::Get();
	FrameData = MakeShared<FAndroidCamera2ThreadSafe, ESPMode::ThreadSafe>();
	y_RT2D = LoadTarget(Settings.RenderTargetDataYPlane);
	u_RT2D = LoadTarget(Settings.RenderTargetDataUPlane);
	v_RT2D = LoadTarget(Settings.RenderTargetDataVPlane);
	FrameData->bCaptureY = Settings.RenderTargetDataYPlane.bCaptureBuffer;
	FrameData->bCaptureU = Settings.RenderTargetDataUPlane.bCaptureBuffer;
	FrameData->bCaptureV = Settings.RenderTargetDataVPlane.bCaptureBuffer;
	FrameData->bRenderY = Settings.RenderTargetDataYPlane.bRender && y_RT2D;
	FrameData->bRenderU = Settings.RenderTargetDataUPlane.bRender && u_RT2D;
	FrameData->bRenderV = Settings.RenderTargetDataVPlane.bRender && v_RT2D;
	CameraTimeOut = Settings.CameraTimeOut;
	InitTimeLeft = CameraTimeOut;
}

void UAndroidCamera2Subsystem::Deinitialize()
{
	StopCamera();
	Super::Deinitialize();
}

TArray<FString> UAndroidCamera2Subsystem::GetCameraIdList() const
{
	TArray<FString> Ids;
	for (const FCameraDeviceInfo& Device : FCameraCapture::GetCaptureDevicesAvailable())
	{
		Ids.Add(Device.Id.IsEmpty() ? Device.Name : Device.Id);
	}
	return Ids;
}

bool UAndroidCamera2Subsystem::InitializeCamera(const FString& CameraId, EAndroidCamera2AEMode /*AEMode*/, EAndroidCamera2AFMode /*AFMode*/,
	EAndroidCamera2AWBMode /*AWBMode*/, EAndroidCamera2ControlMode /*ControlMode*/, EAndroidCamera2RotationMode /*RotMode*/, int32 previewWidth,
	int32 previewHeight, int32 /*targetFPS*/)
{
	StopCamera();
	RequestedCameraId = CameraId;
	InitTimeLeft = CameraTimeOut;
	FCameraCaptureParams Params;
	Params.Format = ECameraFrameFormat::I420;
	Params.Width = FMath::Clamp(previewWidth, 0, FCameraCapture::MaxDimension);
	Params.Height = FMath::Clamp(previewHeight, 0, FCameraCapture::MaxDimension);
	Capture = MakeUnique<FCameraCapture>();
	TSharedRef<FAndroidCamera2ThreadSafe, ESPMode::ThreadSafe> Frame = FrameData;
	const bool bOpened = Capture->Open(CameraId, Params, [Frame](const FCameraFrame& Picture)
		{
			// The camera layer's side of the exchange: the planes of the newest picture.
			if (Picture.Format != ECameraFrameFormat::I420 || Picture.Width <= 0 || Picture.Height <= 0)
			{
				return;
			}
			const int64 LumaSize = int64(Picture.Width) * Picture.Height;
			const int64 ChromaSize = int64(Picture.GetChromaWidth()) * Picture.GetChromaHeight();
			if (Picture.Data.Num() < LumaSize + 2 * ChromaSize)
			{
				return;
			}
			FScopeLock Guard(&Frame->Lock);
			Frame->Width = Picture.Width;
			Frame->Height = Picture.Height;
			if (Frame->bCaptureY)
			{
				Frame->CapturedY = TArray<uint8>(Picture.GetPlaneY(), static_cast<int32>(LumaSize));
			}
			if (Frame->bCaptureU)
			{
				Frame->CapturedU = TArray<uint8>(Picture.GetPlaneU(), static_cast<int32>(ChromaSize));
			}
			if (Frame->bCaptureV)
			{
				Frame->CapturedV = TArray<uint8>(Picture.GetPlaneV(), static_cast<int32>(ChromaSize));
			}
			// Shown planes that are not captured keep their newest data for the upload.
			if (Frame->bRenderY && !Frame->bCaptureY)
			{
				Frame->PlaneY = TArray<uint8>(Picture.GetPlaneY(), static_cast<int32>(LumaSize));
			}
			if (Frame->bRenderU && !Frame->bCaptureU)
			{
				Frame->PlaneU = TArray<uint8>(Picture.GetPlaneU(), static_cast<int32>(ChromaSize));
			}
			if (Frame->bRenderV && !Frame->bCaptureV)
			{
				Frame->PlaneV = TArray<uint8>(Picture.GetPlaneV(), static_cast<int32>(ChromaSize));
			}
			++Frame->FrameCounter;
		});
	if (!bOpened || !Capture->Start())
	{
		UE_LOG(LogAndroidCamera2, Warning, TEXT("The camera \"%s\" cannot be started"), *CameraId);
		Capture.Reset();
		CameraState = EAndroidCamera2State::FAIL_INIT;
		return false;
	}
	CameraState = EAndroidCamera2State::WAITING_INIT;
	if (IMediaClock* Clock = GetMediaClock())
	{
		ClockSink = MakeShared<FClockSink, ESPMode::ThreadSafe>(this);
		Clock->AddSink(ClockSink.ToSharedRef());
	}
	return CameraState == EAndroidCamera2State::INITIALIZED;
}

void UAndroidCamera2Subsystem::StopCamera()
{
	CameraState = EAndroidCamera2State::OFF;
	if (ClockSink)
	{
		if (IMediaClock* Clock = GetMediaClock())
		{
			Clock->RemoveSink(ClockSink.ToSharedRef());
		}
		ClockSink->Owner = nullptr;
		ClockSink.Reset();
	}
	if (Capture)
	{
		Capture->Close();
		Capture.Reset();
	}
}

bool UAndroidCamera2Subsystem::GetCameraIntrinsics(const FString& /*CameraId*/, FAndroidCamera2Intrinsics& OutIntrinsics) const
{
	OutIntrinsics = FAndroidCamera2Intrinsics();
	return false;
}

bool UAndroidCamera2Subsystem::GetCameraLensPose(const FString& /*CameraId*/, FAndroidCamera2LensPose& OutLensPose) const
{
	OutLensPose = FAndroidCamera2LensPose();
	return false;
}

bool UAndroidCamera2Subsystem::GetLuminanceBufferPtr(const uint8*& OutData, int32& OutWidth, int32& OutHeight, uint64& OutFrameId) const
{
	FScopeLock Guard(&FrameData->Lock);
	if (FrameData->Width <= 0 || FrameData->Height <= 0 || FrameData->CapturedY.Num() < FrameData->Width * FrameData->Height)
	{
		OutData = nullptr;
		return false;
	}
	OutData = FrameData->CapturedY.GetData();
	OutWidth = FrameData->Width;
	OutHeight = FrameData->Height;
	OutFrameId = FrameData->FrameCounter;
	return true;
}

void UAndroidCamera2Subsystem::TickFetch(float DeltaTime)
{
	const double Started = FPlatformTime::Seconds();
	if (CameraState == EAndroidCamera2State::WAITING_INIT)
	{
		bool bDelivered = false;
		{
			FScopeLock Guard(&FrameData->Lock);
			bDelivered = FrameData->FrameCounter > 0;
		}
		if (bDelivered)
		{
			CameraState = EAndroidCamera2State::INITIALIZED;
		}
		else
		{
			// A start fails only once its time is used up.
			InitTimeLeft -= DeltaTime;
			if (InitTimeLeft <= 0.f)
			{
				UE_LOG(LogAndroidCamera2, Warning, TEXT("The camera \"%s\" delivered nothing within %.1f s"), *RequestedCameraId, CameraTimeOut);
				CameraState = EAndroidCamera2State::FAIL_INIT;
			}
		}
	}
	if (CameraState == EAndroidCamera2State::INITIALIZED)
	{
		UpdateRenderTextures();
	}
	GameThreadCounter().Add(FPlatformTime::Seconds() - Started, FPlatformTime::Cycles64());
}

void UAndroidCamera2Subsystem::UpdateRenderTextures()
{
	FScopeLock Guard(&FrameData->Lock);
	FAndroidCamera2ThreadSafe& Frame = *FrameData;
	if (Frame.bUploadInFlight || Frame.Width <= 0 || Frame.Height <= 0 || Frame.UploadedFrame == Frame.FrameCounter)
	{
		return;
	}
	const int32 HalfWidth = Frame.Width / 2;
	const int32 HalfHeight = Frame.Height / 2;
	struct FPlane
	{
		UTextureRenderTarget2D* Target;
		bool bRender;
		const TArray<uint8>& Data;
		int32 Width;
		int32 Height;
	};
	const FPlane Planes[] = {
		{y_RT2D, Frame.bRenderY, Frame.bCaptureY ? Frame.CapturedY : Frame.PlaneY, Frame.Width, Frame.Height},
		{u_RT2D, Frame.bRenderU, Frame.bCaptureU ? Frame.CapturedU : Frame.PlaneU, HalfWidth, HalfHeight},
		{v_RT2D, Frame.bRenderV, Frame.bCaptureV ? Frame.CapturedV : Frame.PlaneV, HalfWidth, HalfHeight},
	};
	// A plane is uploaded with a target, its render flag, its data and a size; a target changes
	// size only with the frame.
	bool bAny = false;
	for (const FPlane& Plane : Planes)
	{
		const bool bUpload = IsValid(Plane.Target) && Plane.bRender && Plane.Width > 0 && Plane.Height > 0 &&
			Plane.Data.Num() >= int64(Plane.Width) * Plane.Height;
		if (!bUpload)
		{
			continue;
		}
		if (Plane.Target->SizeX != Plane.Width || Plane.Target->SizeY != Plane.Height || Plane.Target->OverrideFormat != PF_G8)
		{
			Plane.Target->InitCustomFormat(uint32(Plane.Width), uint32(Plane.Height), PF_G8, true);
		}
		bAny = true;
	}
	if (!bAny)
	{
		return;
	}
	// There is no separate render thread: the upload of all three planes runs at once.
	Frame.bUploadInFlight = true;
	for (const FPlane& Plane : Planes)
	{
		if (IsValid(Plane.Target) && Plane.bRender && Plane.Width > 0 && Plane.Height > 0 && Plane.Data.Num() >= int64(Plane.Width) * Plane.Height)
		{
			UpdatePlaneTexture_RenderThread(Plane.Target, Plane.Data.GetData(), Plane.Width, Plane.Height);
		}
	}
	Frame.UploadedFrame = Frame.FrameCounter;
	Frame.bUploadInFlight = false;
}

void UAndroidCamera2Subsystem::UpdatePlaneTexture_RenderThread(UTextureRenderTarget2D* Target, const uint8* Data, int32 Width, int32 Height)
{
	if (!IsValid(Target) || !Data || Width <= 0 || Height <= 0)
	{
		return;
	}
	const int32 Columns = FMath::Min(Width, Target->SizeX);
	const int32 Rows = FMath::Min(Height, Target->SizeY);
	TArray<FLinearColor> Pixels = Target->GetPixels();
	if (Pixels.Num() != Target->SizeX * Target->SizeY)
	{
		return;
	}
	for (int32 Y = 0; Y < Rows; ++Y)
	{
		const uint8* Row = Data + int64(Y) * Width;
		for (int32 X = 0; X < Columns; ++X)
		{
			const float Value = float(Row[X]) / 255.0f;
			Pixels[Y * Target->SizeX + X] = FLinearColor(Value, Value, Value, 1.0f);
		}
	}
	Target->WritePixels(Pixels);
}
