// The device-camera interface: the camera's state and request, the latest frame as I420 planes
// (luminance Y at full size, chroma U and V at half width and height) shared with the camera layer,
// and the luminance plane handed to the QR scanner. Here the camera layer is the engine's capture of
// this machine's cameras (virtual cameras fed from image or video files, Media/VirtualCameraDevices).
#pragma once

#include "CoreMinimal.h"
#include "AndroidCamera2Types.h"
#include "HAL/CriticalSection.h"
#include "Subsystems/GameInstanceSubsystem.h"
#include "Templates/SharedPointer.h"
#include "AndroidCamera2Subsystem.generated.h"

class FCameraCapture;
class FRHICommandListImmediate;
class FTextureRenderTargetResource;
class UTextureRenderTarget2D;

// The frame shared between the subsystem and the camera layer.
struct ANDROIDCAMERA2UECORE_API FAndroidCamera2ThreadSafe
{
	FCriticalSection Lock;
	TArray<uint8> CapturedY;
	TArray<uint8> CapturedU;
	TArray<uint8> CapturedV;
	// The newest planes for the render targets of planes that are shown but not captured (a captured
	// plane is uploaded from its copy).
	TArray<uint8> PlaneY;
	TArray<uint8> PlaneU;
	TArray<uint8> PlaneV;
	// The data a plane (0 Y, 1 U, 2 V) is uploaded from: its copy when captured, else its newest data.
	const TArray<uint8>& UploadData(int32 Plane) const;
	bool bRenderY = false;
	bool bRenderU = false;
	bool bRenderV = false;
	bool bCaptureY = true;
	bool bCaptureU = true;
	bool bCaptureV = true;
	int32 Width = 0;
	int32 Height = 0;
	uint64 FrameCounter = 0;
	// The frame last uploaded into the render targets.
	uint64 UploadedFrame = 0;
	bool bUploadInFlight = false;
};

// Calls and spikes (calls longer than 2 ms) counted over a rolling window of time buckets. The
// counters change no behaviour; they are kept for inspection.
struct ANDROIDCAMERA2UECORE_API FRollingSpikeCounter
{
	FRollingSpikeCounter(double InWindowSeconds, int32 InNumBuckets);
	void Add(double Seconds, uint64 NowCycles);
	int32 GetCount() const;
	int32 GetSpikes() const;

	double WindowSeconds = 1.0;
	int32 NumBuckets = 1;
	uint64 CyclesPerBucket = 1;
	TArray<int32> Counts;
	TArray<int32> Spikes;
	uint64 LastBucket = 0;
	bool bStarted = false;
};

UCLASS()
class ANDROIDCAMERA2UECORE_API UAndroidCamera2Subsystem : public UGameInstanceSubsystem
{
	GENERATED_BODY()

public:
	UAndroidCamera2Subsystem();
	~UAndroidCamera2Subsystem() override;

	void Initialize(FSubsystemCollectionBase& Collection) override;
	void Deinitialize() override;

	// Starts the camera (true once it delivers); the state is WAITING_INIT until the first frame, or
	// FAIL_INIT when there is no such camera or it delivers nothing before the time-out.
	bool InitializeCamera(const FString& CameraId, EAndroidCamera2AEMode AEMode, EAndroidCamera2AFMode AFMode, EAndroidCamera2AWBMode AWBMode,
		EAndroidCamera2ControlMode ControlMode, EAndroidCamera2RotationMode RotMode, int32 previewWidth, int32 previewHeight, int32 targetFPS);
	void StopCamera();
	TArray<FString> GetCameraIdList() const;
	bool GetCameraIntrinsics(const FString& CameraId, FAndroidCamera2Intrinsics& OutIntrinsics) const;
	bool GetCameraLensPose(const FString& CameraId, FAndroidCamera2LensPose& OutLensPose) const;
	// The latest luminance plane: valid until the next fetch on the game thread.
	bool GetLuminanceBufferPtr(const uint8*& OutData, int32& OutWidth, int32& OutHeight, uint64& OutFrameId) const;
	// One step of the media clock: takes the camera's new frames, ends a start that timed out.
	void TickFetch(float DeltaTime);
	// Queues the upload of the newest frame's planes into the render targets of the planes that are
	// shown: one render command ("UploadI420_All") for all three, at most one queued at a time.
	void UpdateRenderTextures();
	// Writes Width x Height bytes of Data (row pitch Width) into mip 0 of the resource's texture from (0, 0).
	static void UpdatePlaneTexture_RenderThread(FRHICommandListImmediate& RHICmdList, FTextureRenderTargetResource* Resource, const uint8* Data,
		int32 Width, int32 Height);
	// The process-wide timings of the fetch step (game thread) and of the upload (render thread):
	// one-second windows of ten buckets.
	static FRollingSpikeCounter& GT_W1s();
	static FRollingSpikeCounter& RT_W1s();
	UTextureRenderTarget2D* GetPlaneTarget(int32 Plane) const { return Plane == 0 ? y_RT2D : Plane == 1 ? u_RT2D : v_RT2D; }

	EAndroidCamera2State GetCameraState() const { return CameraState; }
	void SetCameraState(EAndroidCamera2State State) { CameraState = State; }
	float GetCameraTimeOut() const { return CameraTimeOut; }
	const FString& GetRequestedCameraId() const { return RequestedCameraId; }
	TSharedRef<FAndroidCamera2ThreadSafe, ESPMode::ThreadSafe> GetFrameData() const { return FrameData; }

private:
	class FClockSink;
	void CopyFrame();

	EAndroidCamera2State CameraState = EAndroidCamera2State::OFF;
	float CameraTimeOut = 5.f;
	float InitTimeLeft = 5.f;
	UPROPERTY()
	UTextureRenderTarget2D* y_RT2D = nullptr;
	UPROPERTY()
	UTextureRenderTarget2D* u_RT2D = nullptr;
	UPROPERTY()
	UTextureRenderTarget2D* v_RT2D = nullptr;
	TSharedRef<FAndroidCamera2ThreadSafe, ESPMode::ThreadSafe> FrameData;
	TSharedPtr<FClockSink, ESPMode::ThreadSafe> ClockSink;
	TUniquePtr<FCameraCapture> Capture;
	FString RequestedCameraId;
};
