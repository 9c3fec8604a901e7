#include "AndroidCamera2Subsystem.h"

#include "AndroidCamera2Settings.h"
#include "CameraCapture.h"
#include "Engine/TextureRenderTarget2D.h"
#include "RHICommandList.h"
#include "RenderingThread.h"
#include "HAL/PlatformTime.h"
#include "IMediaClockSink.h"
#include "IMediaModule.h"
#include "Misc/ScopeLock.h"
#include "Modules/ModuleManager.h"
#include "UObject/UObjectGlobals.h"
#include "Templates/Casts.h"
#include "UObject/WeakObjectPtr.h"
#include "VirtualCameraDevices.h"

#include <array>

DEFINE_LOG_CATEGORY_STATIC(LogAndroidCamera2, Log, All);

namespace
{
	IMediaClock* GetMediaClock()
	{
		IMediaModule* Module = FModuleManager::LoadModulePtr<IMediaModule>(TEXT("Media"));
		return Module ? &Module->GetClock() : nullptr;
	}

	// The setting's render target: the object already loaded, else loaded now; null unless it is a
	// render target.
	UTextureRenderTarget2D* LoadTarget(const FAndroidCamera2OutputDataSettings& Setting)
	{
		if (Setting.RenderTarget2D.IsNull())
		{
			return nullptr;
		}
		UObject* Object = Setting.RenderTarget2D.Ptr.Get();
		if (!Object)
		{
			Object = LoadObject<UObject>(nullptr, *Setting.RenderTarget2D.ToString(), nullptr, LOAD_NoWarn);
		}
		return Cast<UTextureRenderTarget2D>(Object);
	}

	double SecondsSince(uint64 StartCycles)
	{
		return double(FPlatformTime::Cycles64() - StartCycles) * FPlatformTime::GetSecondsPerCycle64();
	}
}

FRollingSpikeCounter& UAndroidCamera2Subsystem::GT_W1s()
{
	static FRollingSpikeCounter Counter(1.0, 10);
	return Counter;
}

FRollingSpikeCounter& UAndroidCamera2Subsystem::RT_W1s()
{
	static FRollingSpikeCounter Counter(1.0, 10);
	return Counter;
}

const TArray<uint8>& FAndroidCamera2ThreadSafe::UploadData(int32 Plane) const
{
	switch (Plane)
	{
	case 0:
		return bCaptureY ? CapturedY : PlaneY;
	case 1:
		return bCaptureU ? CapturedU : PlaneU;
	default:
		return bCaptureV ? CapturedV : PlaneV;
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
	// A camera of this machine's camera layer is released with the game instance, not left running.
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
	// A camera started before is closed first: a new start never leaves an earlier device open.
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
	const uint64 Started = FPlatformTime::Cycles64();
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
	GT_W1s().Add(SecondsSince(Started), FPlatformTime::Cycles64());
}

void UAndroidCamera2Subsystem::UpdateRenderTextures()
{
	const TSharedRef<FAndroidCamera2ThreadSafe, ESPMode::ThreadSafe> Frame = FrameData;
	std::array<FTextureRenderTargetResource*, 3> Resources{};
	int32 Width = 0;
	int32 Height = 0;
	{
		FScopeLock Guard(&Frame->Lock);
		// At most one upload is queued at a time, and a frame is uploaded once.
		if (Frame->bUploadInFlight || Frame->UploadedFrame == Frame->FrameCounter)
		{
			return;
		}
		Width = Frame->Width;
		Height = Frame->Height;
		UTextureRenderTarget2D* const Targets[3] = {y_RT2D, u_RT2D, v_RT2D};
		const bool bRender[3] = {Frame->bRenderY, Frame->bRenderU, Frame->bRenderV};
		bool bAny = false;
		for (int32 Plane = 0; Plane < 3; ++Plane)
		{
			// Chroma planes are half the luminance plane's size (halves truncated).
			const int32 PlaneWidth = Plane == 0 ? Width : Width / 2;
			const int32 PlaneHeight = Plane == 0 ? Height : Height / 2;
			UTextureRenderTarget2D* Target = Targets[Plane];
			if (!IsValid(Target) || !bRender[Plane] || PlaneWidth <= 0 || PlaneHeight <= 0
				|| Frame->UploadData(Plane).Num() < int64(PlaneWidth) * PlaneHeight)
			{
				continue;
			}
			// A target changes only with the frame's size.
			if (Target->SizeX != PlaneWidth || Target->SizeY != PlaneHeight || Target->GetFormat() != PF_G8)
			{
				Target->InitCustomFormat(uint32(PlaneWidth), uint32(PlaneHeight), PF_G8, true);
			}
			Resources[Plane] = Target->GameThread_GetRenderTargetResource();
			bAny |= Resources[Plane] != nullptr;
		}
		if (!bAny)
		{
			Frame->bUploadInFlight = false;
			return;
		}
		Frame->bUploadInFlight = true;
		Frame->UploadedFrame = Frame->FrameCounter;
	}
	// The command reads the planes when it runs, under the record's lock: the camera layer may have
	// replaced their data meanwhile, never their storage under the upload.
	ENQUEUE_RENDER_COMMAND(UploadI420_All)([Frame, Resources, Width, Height](FRHICommandListImmediate& RHICmdList) {
		const uint64 Started = FPlatformTime::Cycles64();
		{
			FScopeLock Guard(&Frame->Lock);
			for (int32 Plane = 0; Plane < 3; ++Plane)
			{
				const int32 PlaneWidth = Plane == 0 ? Width : Width / 2;
				const int32 PlaneHeight = Plane == 0 ? Height : Height / 2;
				const TArray<uint8>& Data = Frame->UploadData(Plane);
				if (Resources[Plane] && Data.Num() >= int64(PlaneWidth) * PlaneHeight)
				{
					UpdatePlaneTexture_RenderThread(RHICmdList, Resources[Plane], Data.GetData(), PlaneWidth, PlaneHeight);
				}
			}
			Frame->bUploadInFlight = false;
		}
		RT_W1s().Add(SecondsSince(Started), FPlatformTime::Cycles64());
	});
}

void UAndroidCamera2Subsystem::UpdatePlaneTexture_RenderThread(FRHICommandListImmediate& RHICmdList, FTextureRenderTargetResource* Resource,
	const uint8* Data, int32 Width, int32 Height)
{
	FRHITexture* Texture = Resource && Data && Width > 0 && Height > 0 ? Resource->GetRenderTargetTexture() : nullptr;
	if (!Texture)
	{
		return;
	}
	RHICmdList.UpdateTexture2D(Texture, 0, FUpdateTextureRegion2D(0, 0, 0, 0, uint32(Width), uint32(Height)), uint32(Width), Data);
}
