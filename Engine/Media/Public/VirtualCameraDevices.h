// Virtual cameras: the cameras of this machine. Each delivers pictures from image files (PNG, JPEG,
// BMP; shown one after another, SecondsPerImage each) or from a video file (its pictures at their
// times), at its frame rate on the engine clock. Cameras also come from the engine ini, section
// [Media.VirtualCameras]:
//   +Cameras=(Name="Desk camera",Id="desk",Video="Movies/Desk.mp4")
//   +Cameras=(Name="Badge",Id="badge",Images="Images/Code.png;Images/Blank.png",FrameRate=15)
// and from the command line: -CameraVideo=<path> or -CameraImage=<path> adds "Virtual camera".
#pragma once

#include "CoreMinimal.h"
#include "MediaCaptureSupport.h"
#include "Templates/SharedPointer.h"

struct FVirtualCameraDesc
{
	// Required.
	FString Name;
	// Empty: the name is the id.
	FString Id;
	EMediaCaptureDeviceType Type = EMediaCaptureDeviceType::Webcam;
	// Pictures a second; 0: the video's own rate, 30 for images.
	float FrameRate = 0.f;
	// Images: how long each image is seen.
	float SecondsPerImage = 1.f;
	// Start again after the last image or the video's end (otherwise the last picture stays).
	bool bLoop = true;
};

class MEDIA_API FVirtualCameraSource
{
public:
	FVirtualCameraDesc Desc;
	int32 Width = 0;
	int32 Height = 0;
	double FrameRate = 0.0;
	// Images as BGRA8 pictures of Width x Height, top row first.
	TArray<TArray<uint8>> Images;
	// Videos: the file and its length.
	FString VideoPath;
	double VideoDuration = 0.0;

	bool IsVideo() const { return !VideoPath.IsEmpty(); }
	const FString& GetId() const { return Desc.Id.IsEmpty() ? Desc.Name : Desc.Id; }
};

class MEDIA_API FVirtualCameraDevices
{
public:
	// The default of the images a camera may show (Engine.ini [Media] MaxCameraImages).
	static constexpr int32 MaxImages = 1024;

	static FVirtualCameraDevices& Get();

	// False (logged, nothing added) without a name, for a name or id already taken, for files that
	// are missing or are no picture this reader knows, or a frame rate out of 0..240.
	bool AddImageDevice(const FVirtualCameraDesc& Desc, const TArray<FString>& ImageFiles);
	bool AddVideoDevice(const FVirtualCameraDesc& Desc, const FString& VideoFile);
	// By id or name (case ignored); cameras open on it stop delivering.
	bool RemoveDevice(const FString& IdOrName);
	void RemoveAllDevices();

	TArray<TSharedPtr<const FVirtualCameraSource, ESPMode::ThreadSafe>> GetDevices() const;
	// By id or name; empty: the first camera. Null when there is none.
	TSharedPtr<const FVirtualCameraSource, ESPMode::ThreadSafe> FindDevice(const FString& IdOrName) const;
	bool IsPresent(const TSharedPtr<const FVirtualCameraSource, ESPMode::ThreadSafe>& Device) const;

	void LoadFromConfig();

private:
	FVirtualCameraDevices() = default;
	bool Add(const TSharedPtr<FVirtualCameraSource, ESPMode::ThreadSafe>& Device);
	int32 IndexOf(const FString& IdOrName) const;

	mutable FCriticalSection Lock;
	TArray<TSharedPtr<const FVirtualCameraSource, ESPMode::ThreadSafe>> Devices;
};
