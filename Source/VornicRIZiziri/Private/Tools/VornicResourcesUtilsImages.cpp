// Pictures of the resource utilities: blended textures, screenshots and camera captures.
#include "Tools/VornicResourcesUtils.h"

#include "Async/Async.h"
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
#include "LuaHelpers/VornicLuaExecutionManager.h"
#include "Managers/VornicViewerSceneManager.h"
#include "Misc/FileHelper.h"
#include "Misc/Paths.h"
#include "Modules/ModuleManager.h"
#include "SceneNodes/VornicVRCamera.h"
#include "System/VornicViewerGameState.h"
#include "TimerManager.h"
#include "UnrealClient.h"

#include <cstring>
#include <string>

DEFINE_LOG_CATEGORY_STATIC(LogVornicResourceImages, Log, All);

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

bool AVornicResourcesUtils::LoadImagePixels(const FString& Path, TArray<FColor>& OutPixels, int32& OutWidth, int32& OutHeight)
{
	TArray<uint8> Bytes;
	if (!FFileHelper::LoadFileToArray(Bytes, *Path))
	{
		return false;
	}
	const FString Extension = FPaths::GetExtension(Path).ToLower();
	EImageFormat Format;
	if (Extension == TEXT("png"))
	{
		Format = EImageFormat::PNG;
	}
	else if (Extension == TEXT("jpg") || Extension == TEXT("jpeg"))
	{
		Format = EImageFormat::JPEG;
	}
	else
	{
		return false;
	}
	TSharedPtr<IImageWrapper> Wrapper = ImageWrappers().CreateImageWrapper(Format);
	TArray<uint8> Raw;
	if (!Wrapper.IsValid() || !Wrapper->SetCompressed(Bytes.GetData(), Bytes.Num()) || !Wrapper->GetRaw(ERGBFormat::BGRA, 8, Raw))
	{
		return false;
	}
	const int64 Width = Wrapper->GetWidth();
	const int64 Height = Wrapper->GetHeight();
	if (Width <= 0 || Height <= 0 || int64(Raw.Num()) != Width * Height * 4)
	{
		return false;
	}
	OutWidth = int32(Width);
	OutHeight = int32(Height);
	OutPixels.SetNumUninitialized(int32(Width * Height));
	std::memcpy(OutPixels.GetData(), Raw.GetData(), Raw.Num());
	return true;
}

FString AVornicResourcesUtils::BlendAndSaveTextures_Internal(const FString& BasePath, const FString& OverlayPath, const FString& OutPath)
{
	if (BasePath.IsEmpty() || OverlayPath.IsEmpty() || OutPath.IsEmpty())
	{
		return FString();
	}
	if (FPaths::FileExists(BasePath) && !FPaths::FileExists(OverlayPath))
	{
		return FPaths::GetCleanFilename(BasePath);
	}
	TArray<FColor> Base, Overlay;
	int32 Width = 0, Height = 0, OverlayWidth = 0, OverlayHeight = 0;
	if (!LoadImagePixels(BasePath, Base, Width, Height) || !LoadImagePixels(OverlayPath, Overlay, OverlayWidth, OverlayHeight) || Width != OverlayWidth
		|| Height != OverlayHeight)
	{
		return FString();
	}
	for (int32 Index = 0; Index < Base.Num(); ++Index)
	{
		Base[Index] = BlendPixel(Base[Index], Overlay[Index]);
	}
	if (!SaveImagePixels(OutPath, Base, Width, Height))
	{
		UE_LOG(LogVornicResourceImages, Warning, TEXT("The blended image could not be written to %s"), *OutPath);
		return FString();
	}
	return FPaths::GetCleanFilename(OutPath);
}

bool AVornicResourcesUtils::SaveImagePixels(const FString& Path, const TArray<FColor>& Pixels, int32 Width, int32 Height)
{
	TSharedPtr<IImageWrapper> Png = ImageWrappers().CreateImageWrapper(EImageFormat::PNG);
	if (!Png.IsValid() || Width <= 0 || Height <= 0 || int64(Pixels.Num()) != int64(Width) * Height
		|| !Png->SetRaw(Pixels.GetData(), int64(Pixels.Num()) * 4, Width, Height, ERGBFormat::BGRA, 8))
	{
		return false;
	}
	const TArray64<uint8> Encoded = Png->GetCompressed();
	return Encoded.Num() > 0
		&& VornicWriterConvert::WriteFileAtomically(Path, std::string(reinterpret_cast<const char*>(Encoded.GetData()), size_t(Encoded.Num())));
}

FString AVornicResourcesUtils::BlendTextures(const FString& Base, const FString& Overlay, const FString& Output) const
{
	return BlendAndSaveTextures_Internal(GetResourcePath(Base), GetResourcePath(Overlay), GetResourcePath(Output));
}

FString AVornicResourcesUtils::BlendTwoTextures(const FString& BaseTexture, const FString& OverlayTexture)
{
	const FString Name = NewImageName();
	if (GetNetMode() == NM_DedicatedServer)
	{
		Clients_BlendTextures(BaseTexture, OverlayTexture, Name);
		return Name;
	}
	return BlendTextures(BaseTexture, OverlayTexture, Name);
}

void AVornicResourcesUtils::Clients_BlendTextures_Implementation(const FString& BaseTexture, const FString& OverlayTexture, const FString& ImageGUID)
{
	BlendTextures(BaseTexture, OverlayTexture, ImageGUID);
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
	const FString BasePath = GetResourcePath(BaseTexture);
	const FString OverlayPath = GetResourcePath(OverlayTexture);
	const FString OutPath = GetResourcePath(ImageGUID);
	// The codecs are loaded here, on the game thread; the worker only uses them.
	ImageWrappers();
	TWeakObjectPtr<AVornicResourcesUtils> WeakThis(this);
	Async(EAsyncExecution::ThreadPool, [WeakThis, BasePath, OverlayPath, OutPath, InContextID]() {
		const FString Result = BlendAndSaveTextures_Internal(BasePath, OverlayPath, OutPath);
		AsyncTask(ENamedThreads::GameThread, [WeakThis, Result, InContextID]() {
			if (AVornicResourcesUtils* Self = WeakThis.Get())
			{
				Self->BlendTwoTexturesExec(Result, !Result.IsEmpty(), InContextID);
			}
		});
	});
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
	if (Path.IsEmpty())
	{
		UE_LOG(LogVornicResourceImages, Warning, TEXT("Screenshot not taken: no scene's resources folder for %s"), *Name);
		OnScreenshotWritten(User, Name, InContextID, ScreenshotChecks);
		return;
	}
	IFileManager::Get().Delete(*Path, false, false, true);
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
	UVornicGlobalRpcCaller* Relay = IsValid(Controller) ? Controller->GetGlobalRpcCaller() : nullptr;
	if (Relay)
	{
		Relay->Server_AfterScreenshot(Controller, FPaths::GetCleanFilename(Path), bWritten, InContextID);
	}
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
	UTexture2D* Texture = Scenes->CaptureSceneToTexture2D(View, CameraRect, FOV);
	Camera->SetActorHiddenInGame(bWasHidden);

	const FString Path = GetResourcePath(Name);
	bool bSuccess = false;
	if (!Path.IsEmpty())
	{
		IFileManager::Get().Delete(*Path, false, false, true);
		IFileManager::Get().MakeDirectory(*FPaths::GetPath(Path), true);
		bSuccess = Texture && UVornicData::SaveTextureToFile(Texture, Path) && IsWrittenFile(Path);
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
