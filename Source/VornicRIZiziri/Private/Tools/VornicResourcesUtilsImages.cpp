// Pictures of the resource utilities: blended textures, screenshots and camera captures.
#include "Tools/VornicResourcesUtils.h"

#include "Async/Async.h"
#include "Async/GameThreadInbox.h"
#include "Characters/VornicController.h"
#include "Characters/VornicGlobalRpcCaller.h"
#include "Data/VornicData.h"
#include "DocumentWriter/VornicWriterConvert.h"
#include "Engine/Texture2D.h"
#include "Engine/World.h"
#include "EventsSystems/VornicEventManager.h"
#include "HAL/FileManager.h"
#include "IImageWrapper.h"
#include "IImageWrapperModule.h"
#include "ImageWrapperLimits.h"
#include "LuaHelpers/VornicLuaExecutionManager.h"
#include "Managers/VornicViewerSceneManager.h"
#include "Misc/CappedFile.h"
#include "Misc/LimitSetting.h"
#include "Misc/Paths.h"
#include "Modules/ModuleManager.h"
#include "SceneNodes/VornicVRCamera.h"
#include "System/VornicViewerGameState.h"
#include "TimerManager.h"
#include "UnrealClient.h"

#include <atomic>
#include <cstring>
#include <string>

DEFINE_LOG_CATEGORY_STATIC(LogVornicResourceImages, Log, All);

// Whether a scene's blends may still place their files: closed when the scene ends, so that a blend
// running then leaves no file that the next scene of the same folder would find.
struct FVornicBlendGate
{
	FCriticalSection Lock;
	bool bOpen = true;
};

namespace
{
	template <typename T, typename... ArgTypes>
	FVornicDynamicDataPtr MakeValue(ArgTypes&&... Args)
	{
		return MakeShared<T, ESPMode::ThreadSafe>(Forward<ArgTypes>(Args)...);
	}

	IImageWrapperModule& ImageWrappers()
	{
		return FModuleManager::LoadModuleChecked<IImageWrapperModule>(FName(TEXT("ImageWrapper")));
	}

	FString NewImageName()
	{
		return FGuid::NewGuid().ToString(EGuidFormats::Digits) + TEXT(".png");
	}

	constexpr int32 ScreenshotChecks = 100;
	constexpr float ScreenshotCheckSeconds = 0.1f;
	const FIntRect CameraRect(FIntPoint(0, 0), FIntPoint(1920, 1080));

	bool IsWrittenFile(const FString& Path)
	{
		return FPaths::FileExists(Path) && IFileManager::Get().FileSize(*Path) > 0;
	}

	// The screenshot's answer, through the user's relay.
	void AnswerScreenshot(AVornicController* Controller, const FString& FileName, bool bWritten, int64 InContextID)
	{
		UVornicGlobalRpcCaller* Relay = IsValid(Controller) ? Controller->GetGlobalRpcCaller() : nullptr;
		if (Relay)
		{
			Relay->Server_AfterScreenshot(Controller, FileName, bWritten, InContextID);
		}
	}
}

// Blending ----------------------------------------------------------------------------------------

FColor AVornicResourcesUtils::BlendPixel(const FColor& Base, const FColor& Overlay)
{
	const float A = float(Overlay.A) / 255.0f;
	auto Mix = [A](uint8 O, uint8 B) {
		const float Value = float(O) * A + float(B) * (1.0f - A);
		return uint8(FMath::Clamp(int32(Value), 0, 255));
	};
	FColor Out;
	Out.B = Mix(Overlay.B, Base.B);
	Out.G = Mix(Overlay.G, Base.G);
	Out.R = Mix(Overlay.R, Base.R);
	Out.A = Base.A;
	return Out;
}

namespace VornicBlendLimits
{
	// The pixels of each picture a blend takes (4096 x 4096, 64 MiB of pixels), counted from the
	// picture's header before anything is decoded, and the blends of a scene waiting for the one
	// that runs.
	const TLimitSetting<int64> MaxPixels(TEXT("VornicScripts"), TEXT("MaxBlendPixels"), 4096ll * 4096, 1);
	const TLimitSetting<int32> MaxWaiting(TEXT("VornicScripts"), TEXT("MaxWaitingBlends"), 16, 1);
}

namespace
{
	bool ImageFormatOf(const FString& Path, EImageFormat& OutFormat)
	{
		const FString Extension = FPaths::GetExtension(Path).ToLower();
		if (Extension == TEXT("png"))
		{
			OutFormat = EImageFormat::PNG;
			return true;
		}
		if (Extension == TEXT("jpg") || Extension == TEXT("jpeg"))
		{
			OutFormat = EImageFormat::JPEG;
			return true;
		}
		return false;
	}

	// A png or jpeg file's pixels as BGRA bytes, when it holds at most MaxPixels (counted from its
	// header, before anything is decoded). The file itself is read only up to the bytes such a
	// picture can take (8 a pixel, 16-bit colour stored uncompressed, and 1 MiB besides), and no
	// copy of it or of its pixels is kept past the decode.
	bool DecodeBgra(const FString& Path, int64 MaxPixels, TArray64<uint8>& OutBgra, int64& OutWidth, int64& OutHeight)
	{
		EImageFormat Format;
		if (!ImageFormatOf(Path, Format))
		{
			return false;
		}
		const int64 MaxFileBytes = FMath::Min(ImageWrapperLimits::MaxPictureBytes(), MaxPixels > (MAX_int64 >> 4) ? MAX_int64 : MaxPixels * 8 + (int64(1) << 20));
		TArray<uint8> Bytes;
		if (FCappedFile::LoadBytes(Path, MaxFileBytes, Bytes) != ECappedFileRead::Read)
		{
			return false;
		}
		TSharedPtr<IImageWrapper> Wrapper = ImageWrappers().CreateImageWrapper(Format);
		if (!Wrapper.IsValid() || !Wrapper->SetCompressed(Bytes.GetData(), Bytes.Num()))
		{
			return false;
		}
		Bytes.Empty();
		OutWidth = Wrapper->GetWidth();
		OutHeight = Wrapper->GetHeight();
		if (OutWidth <= 0 || OutHeight <= 0 || OutWidth > MaxPixels / OutHeight)
		{
			UE_LOG(LogVornicResourceImages, Warning, TEXT("%s is not blended: %lld x %lld pixels is more than %lld"), *FPaths::GetCleanFilename(Path),
				static_cast<long long>(OutWidth), static_cast<long long>(OutHeight), static_cast<long long>(MaxPixels));
			return false;
		}
		return Wrapper->GetRaw(ERGBFormat::BGRA, 8, OutBgra) && OutBgra.Num() == OutWidth * OutHeight * 4;
	}

	bool EncodePng(const uint8* Bgra, int64 Bytes, int32 Width, int32 Height, TArray64<uint8>& OutEncoded)
	{
		TSharedPtr<IImageWrapper> Png = ImageWrappers().CreateImageWrapper(EImageFormat::PNG);
		if (!Png.IsValid() || Width <= 0 || Height <= 0 || Bytes != int64(Width) * Height * 4 || !Png->SetRaw(Bgra, Bytes, Width, Height, ERGBFormat::BGRA, 8))
		{
			return false;
		}
		OutEncoded = Png->GetCompressed();
		return OutEncoded.Num() > 0;
	}

	std::string AsText(const TArray64<uint8>& Bytes)
	{
		return std::string(reinterpret_cast<const char*>(Bytes.GetData()), size_t(Bytes.Num()));
	}

	bool SaveBgra(const FString& Path, const uint8* Bgra, int64 Bytes, int32 Width, int32 Height)
	{
		TArray64<uint8> Encoded;
		return EncodePng(Bgra, Bytes, Width, Height, Encoded) && VornicWriterConvert::WriteFileAtomically(Path, AsText(Encoded));
	}

	// The file of a blend under its new name: written whole beside it under a hidden name, then moved
	// to the name while the scene's gate is open and nothing stands there (what a script put there
	// meanwhile stays). A gate closed before the move leaves nothing.
	bool PlaceNewBgra(const FString& Path, const uint8* Bgra, int64 Bytes, int32 Width, int32 Height, FVornicBlendGate& Gate)
	{
		TArray64<uint8> Encoded;
		if (!EncodePng(Bgra, Bytes, Width, Height, Encoded))
		{
			return false;
		}
		const FString Part = FPaths::Combine(FPaths::GetPath(Path), TEXT(".vornic-blend-") + FGuid::NewGuid().ToString(EGuidFormats::Digits));
		bool bPlaced = false;
		if (VornicWriterConvert::WriteFileAtomically(Part, AsText(Encoded)))
		{
			FScopeLock Open(&Gate.Lock);
			bPlaced = Gate.bOpen && !FPaths::FileExists(Path) && IFileManager::Get().Move(*Path, *Part, false, false, false, true);
		}
		if (!bPlaced)
		{
			IFileManager::Get().Delete(*Part, false, false, true);
		}
		return bPlaced;
	}

	// Quiet refusals: one log line a burst.
	FQuietBurst RefusedBlends;

	std::atomic<int32> BlendWorkersRunning{0};
}

bool AVornicResourcesUtils::LoadImagePixels(const FString& Path, TArray<FColor>& OutPixels, int32& OutWidth, int32& OutHeight)
{
	TArray64<uint8> Bgra;
	int64 Width = 0, Height = 0;
	if (!DecodeBgra(Path, MAX_int32, Bgra, Width, Height))
	{
		return false;
	}
	OutWidth = int32(Width);
	OutHeight = int32(Height);
	OutPixels.SetNumUninitialized(int32(Width * Height));
	std::memcpy(OutPixels.GetData(), Bgra.GetData(), size_t(Bgra.Num()));
	return true;
}

FString AVornicResourcesUtils::BlendAndSaveTextures_Internal(const FString& BasePath, const FString& OverlayPath, const FString& OutPath)
{
	return BlendAndSaveTextures_Internal(BasePath, OverlayPath, OutPath, GetMaxBlendPixels());
}

// The blend of the overlay into the base, saved as a png at OutPath (replacing what is there),
// or, with a gate, placed there as a new file; its name, the base's name when there is no
// overlay, or empty.
static FString BlendIntoFile(const FString& BasePath, const FString& OverlayPath, const FString& OutPath, int64 MaxPixels, FVornicBlendGate* Gate)
{
	if (BasePath.IsEmpty() || OverlayPath.IsEmpty() || OutPath.IsEmpty())
	{
		return FString();
	}
	if (FPaths::FileExists(BasePath) && !FPaths::FileExists(OverlayPath))
	{
		return FPaths::GetCleanFilename(BasePath);
	}
	// The overlay is blended into the base's own bytes: two pictures' pixels at most, and the
	// encoder's copy once the overlay has gone.
	TArray64<uint8> Base;
	int64 Width = 0, Height = 0, OverlayWidth = 0, OverlayHeight = 0;
	if (!DecodeBgra(BasePath, MaxPixels, Base, Width, Height))
	{
		return FString();
	}
	{
		TArray64<uint8> Overlay;
		if (!DecodeBgra(OverlayPath, MaxPixels, Overlay, OverlayWidth, OverlayHeight) || Width != OverlayWidth || Height != OverlayHeight)
		{
			return FString();
		}
		FColor* Out = reinterpret_cast<FColor*>(Base.GetData());
		const FColor* Over = reinterpret_cast<const FColor*>(Overlay.GetData());
		for (int64 Index = 0; Index < Width * Height; ++Index)
		{
			Out[Index] = AVornicResourcesUtils::BlendPixel(Out[Index], Over[Index]);
		}
	}
	const bool bWritten = Gate ? PlaceNewBgra(OutPath, Base.GetData(), Base.Num(), int32(Width), int32(Height), *Gate)
							   : SaveBgra(OutPath, Base.GetData(), Base.Num(), int32(Width), int32(Height));
	if (!bWritten)
	{
		UE_LOG(LogVornicResourceImages, Warning, TEXT("The blended image could not be written to %s"), *OutPath);
		return FString();
	}
	return FPaths::GetCleanFilename(OutPath);
}

FString AVornicResourcesUtils::BlendAndSaveTextures_Internal(const FString& BasePath, const FString& OverlayPath, const FString& OutPath, int64 MaxPixels)
{
	return BlendIntoFile(BasePath, OverlayPath, OutPath, MaxPixels, nullptr);
}

bool AVornicResourcesUtils::SaveImagePixels(const FString& Path, const TArray<FColor>& Pixels, int32 Width, int32 Height)
{
	return int64(Pixels.Num()) == int64(Width) * Height && SaveBgra(Path, reinterpret_cast<const uint8*>(Pixels.GetData()), int64(Pixels.Num()) * 4, Width, Height);
}

int64 AVornicResourcesUtils::GetMaxBlendPixels()
{
	return VornicBlendLimits::MaxPixels.Get();
}

FString AVornicResourcesUtils::BlendTextures(const FString& Base, const FString& Overlay, const FString& Output) const
{
	return BlendAndSaveTextures_Internal(GetResourcePath(Base), GetResourcePath(Overlay), GetResourcePath(Output));
}

// Blends of the scene, one at a time ------------------------------------------------------------

AVornicResourcesUtils::EBlendStart AVornicResourcesUtils::StartBlend(const FString& BaseTexture, const FString& OverlayTexture, const FString& ImageName,
	int64 InContextID, bool bAnswers)
{
	const FString BasePath = GetResourcePath(BaseTexture);
	const FString OverlayPath = GetResourcePath(OverlayTexture);
	const FString OutPath = GetResourcePath(ImageName);
	EImageFormat Format;
	if (BasePath.IsEmpty() || OverlayPath.IsEmpty() || OutPath.IsEmpty() || !FPaths::FileExists(BasePath))
	{
		return EBlendStart::Refused;
	}
	if (!FPaths::FileExists(OverlayPath))
	{
		return EBlendStart::BaseOnly;
	}
	if (!ImageFormatOf(BasePath, Format) || !ImageFormatOf(OverlayPath, Format))
	{
		return EBlendStart::Refused;
	}
	if (WaitingBlends.Num() >= VornicBlendLimits::MaxWaiting.Get())
	{
		if (RefusedBlends.Note(FPlatformTime::Seconds()))
		{
			UE_LOG(LogVornicResourceImages, Warning, TEXT("Blends refused: %d wait already for the scene's blend"), WaitingBlends.Num());
		}
		return EBlendStart::Refused;
	}
	// The codecs are loaded here, on the game thread; the worker only uses them.
	ImageWrappers();
	WaitingBlends.Add({BasePath, OverlayPath, OutPath, GetMaxBlendPixels(), InContextID, bAnswers});
	RunNextBlend();
	return EBlendStart::Queued;
}

void AVornicResourcesUtils::RunNextBlend()
{
	if (bBlendRunning || WaitingBlends.IsEmpty())
	{
		return;
	}
	if (!BlendGate.IsValid())
	{
		BlendGate = MakeShared<FVornicBlendGate, ESPMode::ThreadSafe>();
	}
	bBlendRunning = true;
	FVornicBlendJob Job = WaitingBlends[0];
	WaitingBlends.RemoveAt(0);
	RunningBlendOutPath = Job.OutPath;
	TWeakObjectPtr<AVornicResourcesUtils> WeakThis(this);
	++BlendWorkersRunning;
	Async(EAsyncExecution::ThreadPool, [WeakThis, Job, Gate = BlendGate.ToSharedRef()]() {
		const FString Result = BlendIntoFile(Job.BasePath, Job.OverlayPath, Job.OutPath, Job.MaxPixels, &Gate.Get());
		AsyncTask(ENamedThreads::GameThread, [WeakThis, Job, Result]() {
			if (AVornicResourcesUtils* Self = WeakThis.Get())
			{
				Self->bBlendRunning = false;
				Self->RunningBlendOutPath.Empty();
				if (Job.bAnswers)
				{
					Self->BlendTwoTexturesExec(Result, !Result.IsEmpty(), Job.ContextID);
				}
				Self->RunNextBlend();
			}
		});
		--BlendWorkersRunning;
	});
}

void AVornicResourcesUtils::EndBlends()
{
	WaitingBlends.Empty();
	if (BlendGate.IsValid())
	{
		// A blend placing its file now is waited for; any later one places nothing.
		FScopeLock Closing(&BlendGate->Lock);
		BlendGate->bOpen = false;
	}
}

bool AVornicResourcesUtils::IsNameOfABlendNotDone(const FString& Path) const
{
	if (Path.IsEmpty())
	{
		return false;
	}
	if (bBlendRunning && RunningBlendOutPath == Path)
	{
		return true;
	}
	return WaitingBlends.ContainsByPredicate([&Path](const FVornicBlendJob& Job) { return Job.OutPath == Path; });
}

int32 AVornicResourcesUtils::GetBlendWorkersRunning()
{
	return BlendWorkersRunning.load();
}

FString AVornicResourcesUtils::BlendTwoTextures(const FString& BaseTexture, const FString& OverlayTexture)
{
	const FString Name = NewImageName();
	if (GetNetMode() == NM_DedicatedServer)
	{
		Clients_BlendTextures(BaseTexture, OverlayTexture, Name);
		return Name;
	}
	// The blend runs on a worker: its name is given now, its file is written when its turn comes.
	// Decoding, blending and encoding pictures of millions of pixels takes far longer than a frame,
	// and a script could ask for one every frame; on the game thread the scene would stall.
	switch (StartBlend(BaseTexture, OverlayTexture, Name, -1, false))
	{
	case EBlendStart::Queued:
		return Name;
	case EBlendStart::BaseOnly:
		return FPaths::GetCleanFilename(GetResourcePath(BaseTexture));
	default:
		return FString();
	}
}

void AVornicResourcesUtils::Clients_BlendTextures_Implementation(const FString& BaseTexture, const FString& OverlayTexture, const FString& ImageGUID)
{
	StartBlend(BaseTexture, OverlayTexture, ImageGUID, -1, false);
}

void AVornicResourcesUtils::BlendTwoTexturesAsync(const FString& BaseTexture, const FString& OverlayTexture, int64 InContextID)
{
	const FString Name = NewImageName();
	if (GetNetMode() == NM_DedicatedServer)
	{
		const FString BasePath = GetResourcePath(BaseTexture);
		const FString OverlayPath = GetResourcePath(OverlayTexture);
		NextTick([this, BasePath, OverlayPath, Name, InContextID]() {
			const bool bBase = !BasePath.IsEmpty() && FPaths::FileExists(BasePath);
			const bool bOverlay = !OverlayPath.IsEmpty() && FPaths::FileExists(OverlayPath);
			if (bBase && bOverlay)
			{
				BlendTwoTexturesExec(Name, true, InContextID);
			}
			else if (bBase)
			{
				BlendTwoTexturesExec(FPaths::GetCleanFilename(BasePath), true, InContextID);
			}
			else
			{
				BlendTwoTexturesExec(FString(), false, InContextID);
			}
		});
	}
	Clients_BlendTexturesAsync(BaseTexture, OverlayTexture, Name, InContextID);
}

void AVornicResourcesUtils::Clients_BlendTexturesAsync_Implementation(const FString& BaseTexture, const FString& OverlayTexture, const FString& ImageGUID,
	int64 InContextID)
{
	if (GetNetMode() == NM_DedicatedServer)
	{
		return;
	}
	const EBlendStart Start = StartBlend(BaseTexture, OverlayTexture, ImageGUID, InContextID, true);
	if (Start == EBlendStart::Queued)
	{
		return;
	}
	// Answered on the next frame, as a blend's answer always comes after the call.
	const FString BaseName = Start == EBlendStart::BaseOnly ? FPaths::GetCleanFilename(GetResourcePath(BaseTexture)) : FString();
	NextTick([this, BaseName, InContextID]() { BlendTwoTexturesExec(BaseName, !BaseName.IsEmpty(), InContextID); });
}

void AVornicResourcesUtils::BlendTwoTexturesExec(const FString& ImageName, bool bSuccess, int64 InContextID)
{
	AnswerContext(bSuccess, {MakeValue<FExecutionData>(), MakeValue<FBooleanData>(bSuccess), MakeValue<FStringData>(ImageName)}, bSuccess, InContextID);
}

// Screenshots and camera captures -----------------------------------------------------------------

FString AVornicResourcesUtils::MakeCaptureFileName(const FString& Requested, const TCHAR* Prefix, const FDateTime& LocalNow)
{
	const FString Name = FPaths::GetCleanFilename(Requested.TrimStartAndEnd().Replace(TEXT("\\"), TEXT("/"))).TrimStartAndEnd();
	if (Name.IsEmpty() || Name == TEXT(".") || Name == TEXT(".."))
	{
		return FString::Printf(TEXT("%s%s.png"), Prefix, *LocalNow.ToString(TEXT("%Y%m%d_%H%M%S")));
	}
	return FPaths::GetExtension(Name).IsEmpty() ? Name + TEXT(".png") : Name;
}

void AVornicResourcesUtils::TakeScreenshotToFile(AVornicController* User, const FString& FileName, int64 InContextID)
{
	// The picture's result comes back through the user's relay.
	UVornicLuaExecutionManager::ExpectResultFrom(User, InContextID);
	const FString Name = MakeCaptureFileName(FileName, TEXT("screenshot_"), FDateTime::Now());
	const FString Path = GetResourcePath(Name);
	// The answer is success only for a file this capture writes: without a resources folder nothing is
	// taken (a file of that name in the working folder is not this capture's), and a file that stays at
	// the path after the delete (read-only ones go too) could not be told from the one the capture would
	// write, and where it cannot be removed the capture could not be written either.
	if (Path.IsEmpty())
	{
		UE_LOG(LogVornicResourceImages, Warning, TEXT("Screenshot not taken: no scene's resources folder for %s"), *Name);
		AnswerScreenshot(User, Name, false, InContextID);
		return;
	}
	IFileManager::Get().Delete(*Path, false, true, true);
	if (FPaths::FileExists(Path))
	{
		UE_LOG(LogVornicResourceImages, Warning, TEXT("Screenshot not taken: %s is there and cannot be replaced"), *Name);
		AnswerScreenshot(User, Name, false, InContextID);
		return;
	}
	IFileManager::Get().MakeDirectory(*FPaths::GetPath(Path), true);
	FScreenshotRequest::RequestScreenshot(Path, false, false, false);
	OnScreenshotWritten(User, Path, InContextID, 0);
}

void AVornicResourcesUtils::OnScreenshotWritten(AVornicController* Controller, const FString& Path, int64 InContextID, int32 Attempt)
{
	const bool bWritten = IsWrittenFile(Path);
	UWorld* World = GetWorld();
	if (!bWritten && Attempt < ScreenshotChecks && World)
	{
		TWeakObjectPtr<AVornicResourcesUtils> WeakThis(this);
		TWeakObjectPtr<AVornicController> WeakController(Controller);
		FTimerHandle Handle;
		World->GetTimerManager().SetTimer(
			Handle,
			[WeakThis, WeakController, Path, InContextID, Attempt]() {
				if (AVornicResourcesUtils* Self = WeakThis.Get())
				{
					Self->OnScreenshotWritten(WeakController.Get(), Path, InContextID, Attempt + 1);
				}
			},
			ScreenshotCheckSeconds, false);
		return;
	}
	AnswerScreenshot(Controller, FPaths::GetCleanFilename(Path), bWritten, InContextID);
}

void AVornicResourcesUtils::CaptureCameraToFile(AVornicVRCamera* Camera, const FString& FileName, int64 InContextID)
{
	const FString Name = MakeCaptureFileName(FileName, TEXT("camera_"), FDateTime::Now());
	UWorld* World = GetWorld();
	AVornicViewerGameState* State = World ? Cast<AVornicViewerGameState>(World->GetGameState()) : nullptr;
	UVornicViewerSceneManager* Scenes = State ? State->GetSceneManager() : nullptr;
	UVornicData* Data = State ? State->GetVornicData() : nullptr;
	if (!IsValid(Camera) || Camera->IsActorBeingDestroyed() || !Scenes || !Data)
	{
		AnswerFileNode(Name, false, InContextID);
		return;
	}
	const FTransform View(Camera->GetTeleportRotationUE().Quaternion(), Camera->GetTeleportLocationUE(), FVector::OneVector);
	const float CameraFOV = Camera->GetCameraFOV();
	const float FOV = CameraFOV >= 1.0f && CameraFOV < 170.0f ? CameraFOV : 90.0f;

	const bool bWasHidden = Camera->IsHidden();
	Camera->SetActorHiddenInGame(true);
	UTexture2D* Texture = Scenes->CaptureSceneToTexture2D(View, CameraRect, FOV, this);
	Camera->SetActorHiddenInGame(bWasHidden);

	const FString Path = GetResourcePath(Name);
	bool bSuccess = false;
	if (!Path.IsEmpty())
	{
		IFileManager::Get().Delete(*Path, false, false, true);
		IFileManager::Get().MakeDirectory(*FPaths::GetPath(Path), true);
		bSuccess = Texture && UVornicData::SaveTextureToFile(Texture, Path) && IsWrittenFile(Path);
	}
	// The picture is the file's: the texture ends with this call.
	if (Texture)
	{
		Texture->MarkAsGarbage();
	}
	AnswerFileNode(Name, bSuccess, InContextID);
}

void AVornicResourcesUtils::AnswerFileNode(const FString& FileName, bool bSuccess, int64 InContextID)
{
	const UWorld* World = GetWorld();
	const AVornicViewerGameState* State = World ? Cast<AVornicViewerGameState>(World->GetGameState()) : nullptr;
	AVornicEventManager* Events = State ? State->EventManagerActor : nullptr;
	if (UVornicLuaExecutionManager* Manager = IsValid(Events) ? UVornicLuaExecutionManager::Get(Events) : nullptr)
	{
		Manager->ServerFinishedExecutionContext(true, {MakeValue<FExecutionData>(), MakeValue<FStringData>(FileName), MakeValue<FBooleanData>(bSuccess)}, InContextID);
	}
}
