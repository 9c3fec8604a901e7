#include "VirtualCameraDevices.h"

#include "CameraCapture.h"
#include "CameraPictures.h"
#include "MediaDecoder.h"
#include "MediaLimits.h"
#include "MediaLog.h"
#include "Misc/CommandLine.h"
#include "Misc/ConfigCacheIni.h"
#include "Misc/Parse.h"
#include "Misc/Paths.h"
#include "Misc/ScopeLock.h"
#include "Misc/CommandLineOptions.h"

// The command-line options read here (listed for --help and the unknown-option check).
static const FCommandLineOptions::FRegistration GCameraOptions(TEXT("Devices"), 120,
	{
		{TEXT("CameraVideo"), TEXT("<file>"), TEXT("a video that stands in for the device camera")},
		{TEXT("CameraImage"), TEXT("<file>"), TEXT("a picture that stands in for the device camera")},
	});

namespace
{
	bool CheckDesc(const FVirtualCameraDesc& Desc)
	{
		if (Desc.Name.IsEmpty())
		{
			UE_LOG(LogMediaPlayer, Warning, TEXT("A camera needs a name"));
			return false;
		}
		if (!FMath::IsFinite(Desc.FrameRate) || Desc.FrameRate < 0.f || Desc.FrameRate > MediaLimits::MaxCameraFrameRate())
		{
			UE_LOG(LogMediaPlayer, Warning, TEXT("Camera %s: a frame rate of %f refused"), *Desc.Name, Desc.FrameRate);
			return false;
		}
		if (!FMath::IsFinite(Desc.SecondsPerImage) || Desc.SecondsPerImage <= 0.f)
		{
			UE_LOG(LogMediaPlayer, Warning, TEXT("Camera %s: images must be shown for some time"), *Desc.Name);
			return false;
		}
		return true;
	}
}

FVirtualCameraDevices& FVirtualCameraDevices::Get()
{
	static FVirtualCameraDevices* Instance = []()
	{
		FVirtualCameraDevices* Made = new FVirtualCameraDevices();
		Made->LoadFromConfig();
		return Made;
	}();
	return *Instance;
}

bool FVirtualCameraDevices::AddImageDevice(const FVirtualCameraDesc& Desc, const TArray<FString>& ImageFiles)
{
	if (!CheckDesc(Desc))
	{
		return false;
	}
	const int32 MaxCameraImages = MediaLimits::MaxCameraImages();
	if (ImageFiles.Num() == 0 || ImageFiles.Num() > MaxCameraImages)
	{
		UE_LOG(LogMediaPlayer, Warning, TEXT("Camera %s: %d images (1 to %d)"), *Desc.Name, ImageFiles.Num(), MaxCameraImages);
		return false;
	}
	TSharedPtr<FVirtualCameraSource, ESPMode::ThreadSafe> Device = MakeShared<FVirtualCameraSource, ESPMode::ThreadSafe>();
	Device->Desc = Desc;
	Device->FrameRate = Desc.FrameRate > 0.f ? Desc.FrameRate : 30.0;
	SwsContext* Scaler = nullptr;
	for (const FString& File : ImageFiles)
	{
		int32 W = 0;
		int32 H = 0;
		TArray<uint8> Pixels;
		FString Error;
		if (!CameraPictures::DecodeImageFile(File, MediaLimits::MaxDimension(), W, H, Pixels, Error))
		{
			UE_LOG(LogMediaPlayer, Warning, TEXT("Camera %s: %s: %s"), *Desc.Name, *File, *Error);
			CameraPictures::FreeScaler(Scaler);
			return false;
		}
		if (Device->Images.Num() == 0)
		{
			Device->Width = W;
			Device->Height = H;
		}
		// Every picture of a camera has the camera's size (the first image's).
		TArray<uint8>& Image = Device->Images.AddDefaulted_GetRef();
		if (!CameraPictures::Convert(Pixels.GetData(), W, H, Device->Width, Device->Height, false, Scaler, Image))
		{
			CameraPictures::FreeScaler(Scaler);
			return false;
		}
	}
	CameraPictures::FreeScaler(Scaler);
	return Add(Device);
}

bool FVirtualCameraDevices::AddVideoDevice(const FVirtualCameraDesc& Desc, const FString& VideoFile)
{
	if (!CheckDesc(Desc))
	{
		return false;
	}
	FString Error;
	TUniquePtr<FMediaDecoder> Decoder = FMediaDecoder::Open(VideoFile, Error);
	if (!Decoder || !Decoder->HasVideo() || Decoder->GetWidth() <= 0 || Decoder->GetHeight() <= 0)
	{
		UE_LOG(LogMediaPlayer, Warning, TEXT("Camera %s: %s has no pictures to show: %s"), *Desc.Name, *VideoFile, Error.IsEmpty() ? TEXT("no video") : *Error);
		return false;
	}
	TSharedPtr<FVirtualCameraSource, ESPMode::ThreadSafe> Device = MakeShared<FVirtualCameraSource, ESPMode::ThreadSafe>();
	Device->Desc = Desc;
	Device->VideoPath = VideoFile;
	Device->VideoDuration = Decoder->GetDuration();
	Device->Width = Decoder->GetWidth();
	Device->Height = Decoder->GetHeight();
	Device->FrameRate = Desc.FrameRate > 0.f ? Desc.FrameRate : (Decoder->GetFrameRate() > 0.0 ? FMath::Min(Decoder->GetFrameRate(), MediaLimits::MaxCameraFrameRate()) : 30.0);
	return Add(Device);
}

bool FVirtualCameraDevices::Add(const TSharedPtr<FVirtualCameraSource, ESPMode::ThreadSafe>& Device)
{
	FScopeLock Guard(&Lock);
	if (IndexOf(Device->Desc.Name) != INDEX_NONE || IndexOf(Device->GetId()) != INDEX_NONE)
	{
		UE_LOG(LogMediaPlayer, Warning, TEXT("Camera %s (%s): the name or id is taken"), *Device->Desc.Name, *Device->Desc.Id);
		return false;
	}
	Devices.Add(Device);
	UE_LOG(LogMediaPlayer, Log, TEXT("Camera %s: %d x %d at %.2f pictures a second"), *Device->Desc.Name, Device->Width, Device->Height, Device->FrameRate);
	return true;
}

int32 FVirtualCameraDevices::IndexOf(const FString& IdOrName) const
{
	if (IdOrName.IsEmpty())
	{
		return Devices.Num() > 0 ? 0 : INDEX_NONE;
	}
	for (int32 Index = 0; Index < Devices.Num(); ++Index)
	{
		if (Devices[Index]->GetId().Equals(IdOrName, ESearchCase::IgnoreCase))
		{
			return Index;
		}
	}
	for (int32 Index = 0; Index < Devices.Num(); ++Index)
	{
		if (Devices[Index]->Desc.Name.Equals(IdOrName, ESearchCase::IgnoreCase))
		{
			return Index;
		}
	}
	return INDEX_NONE;
}

bool FVirtualCameraDevices::RemoveDevice(const FString& IdOrName)
{
	FScopeLock Guard(&Lock);
	const int32 Index = IdOrName.IsEmpty() ? INDEX_NONE : IndexOf(IdOrName);
	if (Index == INDEX_NONE)
	{
		return false;
	}
	Devices.RemoveAt(Index);
	return true;
}

void FVirtualCameraDevices::RemoveAllDevices()
{
	FScopeLock Guard(&Lock);
	Devices.Reset();
}

TArray<TSharedPtr<const FVirtualCameraSource, ESPMode::ThreadSafe>> FVirtualCameraDevices::GetDevices() const
{
	FScopeLock Guard(&Lock);
	return Devices;
}

TSharedPtr<const FVirtualCameraSource, ESPMode::ThreadSafe> FVirtualCameraDevices::FindDevice(const FString& IdOrName) const
{
	FScopeLock Guard(&Lock);
	const int32 Index = IndexOf(IdOrName);
	return Index != INDEX_NONE ? Devices[Index] : nullptr;
}

bool FVirtualCameraDevices::IsPresent(const TSharedPtr<const FVirtualCameraSource, ESPMode::ThreadSafe>& Device) const
{
	FScopeLock Guard(&Lock);
	return Device.IsValid() && Devices.Contains(Device);
}

void FVirtualCameraDevices::LoadFromConfig()
{
	auto Resolve = [](FString Path)
	{
		return FPaths::IsRelative(Path) ? FPaths::Combine(FPaths::ProjectDir(), Path) : Path;
	};
	TArray<FString> Lines;
	if (GConfig != nullptr)
	{
		GConfig->GetArray(TEXT("Media.VirtualCameras"), TEXT("Cameras"), Lines, GEngineIni);
	}
	for (const FString& Line : Lines)
	{
		FVirtualCameraDesc Desc;
		FParse::Value(*Line, TEXT("Name="), Desc.Name);
		FParse::Value(*Line, TEXT("Id="), Desc.Id);
		FParse::Value(*Line, TEXT("FrameRate="), Desc.FrameRate);
		FParse::Value(*Line, TEXT("SecondsPerImage="), Desc.SecondsPerImage);
		FParse::Bool(*Line, TEXT("Loop="), Desc.bLoop);
		FString Video;
		FString Images;
		if (FParse::Value(*Line, TEXT("Video="), Video))
		{
			AddVideoDevice(Desc, Resolve(Video));
		}
		else if (FParse::Value(*Line, TEXT("Images="), Images))
		{
			TArray<FString> Files;
			Images.ParseIntoArray(Files, TEXT(";"));
			for (FString& File : Files)
			{
				File = Resolve(File);
			}
			AddImageDevice(Desc, Files);
		}
		else
		{
			UE_LOG(LogMediaPlayer, Warning, TEXT("Camera line without Video= or Images=: %s"), *Line);
		}
	}
	FVirtualCameraDesc CommandLineCamera;
	CommandLineCamera.Name = TEXT("Virtual camera");
	CommandLineCamera.Id = TEXT("virtual-camera");
	FString File;
	if (FParse::Value(FCommandLine::Get(), TEXT("-CameraVideo="), File))
	{
		AddVideoDevice(CommandLineCamera, File);
	}
	else if (FParse::Value(FCommandLine::Get(), TEXT("-CameraImage="), File))
	{
		AddImageDevice(CommandLineCamera, {File});
	}
}
