// FCameraCapture: one stream of pictures from a camera of this machine (VirtualCameraDevices.h).
// While capturing, the media clock's fetch step takes the frames that are due: one per 1/FrameRate
// seconds of the engine clock, each with its number, the picture's time in its source and the time
// on the engine clock at which it was taken, as BGRA8 or as I420 planes, at the camera's size or a
// requested one.
#pragma once

#include "CoreMinimal.h"
#include "MediaCaptureSupport.h"
#include "Misc/Timespan.h"
#include "Templates/Function.h"
#include "Templates/SharedPointer.h"
#include "Templates/UniquePtr.h"

class FVirtualCameraSource;

enum class ECameraFrameFormat : uint8
{
	// Four bytes a pixel, blue first, rows top to bottom.
	BGRA8,
	// A full-size luminance plane Y, then chroma planes U and V of half the width and half the
	// height (halves rounded down), each tightly packed.
	I420,
};

struct MEDIA_API FCameraFrame
{
	int32 Width = 0;
	int32 Height = 0;
	ECameraFrameFormat Format = ECameraFrameFormat::BGRA8;
	TArray<uint8> Data;
	// Grows by one with every frame time of the camera (frames skipped after a jump of the clock
	// leave gaps); 0 before the first frame.
	uint64 FrameNumber = 0;
	// The picture's time in its source (video time, or time since the images began).
	FTimespan SourceTime;
	// FPlatformTime::Seconds when the frame was taken.
	FTimespan Timestamp;

	int32 GetChromaWidth() const { return Width / 2; }
	int32 GetChromaHeight() const { return Height / 2; }
	const uint8* GetPlaneY() const { return Data.GetData(); }
	const uint8* GetPlaneU() const { return Data.GetData() + int64(Width) * Height; }
	const uint8* GetPlaneV() const { return GetPlaneU() + int64(GetChromaWidth()) * GetChromaHeight(); }
};

struct FCameraCaptureParams
{
	// 0: the camera's own size (both 0) or kept in proportion (one 0).
	int32 Width = 0;
	int32 Height = 0;
	ECameraFrameFormat Format = ECameraFrameFormat::BGRA8;
};

struct FCameraDeviceInfo
{
	FString Name;
	FString Id;
	EMediaCaptureDeviceType Type = EMediaCaptureDeviceType::Webcam;
	int32 Width = 0;
	int32 Height = 0;
	float FrameRate = 0.f;
	FString Url;
};

class MEDIA_API FCameraCapture
{
public:
	using FOnFrame = TFunction<void(const FCameraFrame&)>;
	// The default of the largest side of a camera's pictures (Engine.ini [Media] MaxDimension).
	static constexpr int32 MaxDimension = 8192;

	FCameraCapture();
	~FCameraCapture();
	FCameraCapture(const FCameraCapture&) = delete;
	FCameraCapture& operator=(const FCameraCapture&) = delete;

	static TArray<FCameraDeviceInfo> GetCaptureDevicesAvailable();

	// Opens a camera by id or name (empty: the first), closing one that is open. False (logged) when
	// there is no such camera, its video cannot be decoded, or the size asked for is out of range.
	bool Open(const FString& DeviceIdOrName, const FCameraCaptureParams& Params, FOnFrame InOnFrame = nullptr);
	void Close();
	// Frames follow from the camera's time at the last stop (its first picture after an open).
	bool Start();
	void Stop();
	bool IsOpen() const { return Source.IsValid(); }
	bool IsCapturing() const;
	const FCameraDeviceInfo& GetDeviceInfo() const { return Info; }
	int32 GetWidth() const { return OutWidth; }
	int32 GetHeight() const { return OutHeight; }

	// The newest frame; false before the first one.
	bool GetLatestFrame(FCameraFrame& OutFrame) const;
	const FCameraFrame& GetLatestFrameRef() const { return Latest; }
	uint64 GetLatestFrameNumber() const { return Latest.FrameNumber; }

	// Takes the frames due after DeltaSeconds more of the camera's time (the media clock calls this).
	void Fetch(double DeltaSeconds);

private:
	struct FState;
	class FSink;

	bool MakeFrame(int64 FrameIndex);

	TSharedPtr<const FVirtualCameraSource, ESPMode::ThreadSafe> Source;
	FCameraDeviceInfo Info;
	FCameraCaptureParams Params;
	FOnFrame OnFrame;
	int32 OutWidth = 0;
	int32 OutHeight = 0;
	double CameraTime = 0.0;
	int64 NextFrame = 0;
	bool bCapturing = false;
	FCameraFrame Latest;
	TUniquePtr<FState> State;
	TSharedPtr<FSink, ESPMode::ThreadSafe> Sink;
};
