// The frame's pictures: due scene captures, the game viewport (mono or through the stereo device),
// screenshots and high-resolution screenshots written as PNG files.
#include "Camera/PlayerCameraManager.h"
#include "Components/SceneCaptureComponent.h"
#include "Engine/Engine.h"
#include "Engine/GameEngine.h"
#include "Engine/GameInstance.h"
#include "Engine/GameViewportClient.h"
#include "Engine/World.h"
#include "GameFramework/PlayerController.h"
#include "HAL/FileManager.h"
#include "HAL/IConsoleManager.h"
#include "HAL/PlatformTime.h"
#include "IImageWrapper.h"
#include "IImageWrapperModule.h"
#include "Misc/FileHelper.h"
#include "Misc/OutputDevice.h"
#include "Misc/Paths.h"
#include "Modules/ModuleManager.h"
#include "Rendering/RenderGraph.h"
#include "RenderCore.h"
#include "SceneRendering.h"
#include "StereoRendering.h"
#include "UnrealClient.h"
#include "Widgets/SWindow.h"

DEFINE_LOG_CATEGORY_STATIC(LogViewportRendering, Log, All);

uint32 GScreenshotResolutionX = 0;
uint32 GScreenshotResolutionY = 0;
bool GIsHighResScreenshot = false;

bool FScreenshotRequest::bIsScreenshotRequested = false;
bool FScreenshotRequest::bShowUI = false;
bool FScreenshotRequest::bHDR = false;
FString FScreenshotRequest::Filename;

namespace
{
	constexpr int32 MaxScreenshotSide = 16384;

	FString WithPngExtension(const FString& Path)
	{
		return FPaths::GetExtension(Path).IsEmpty() ? Path + TEXT(".png") : Path;
	}

	// 8-bit sRGB pixels, opaque, of a picture.
	TArray<FColor> ToOpaqueColors(const FRenderedImage& Image)
	{
		TArray<FColor> Colors = Image.ToColors(true);
		for (FColor& C : Colors)
		{
			C.A = 255;
		}
		return Colors;
	}

	// Writes the PNG next to its final name first, then moves it there, so a reader never sees half a file.
	bool WritePng(const FString& Path, const TArray<FColor>& Colors, FIntPoint Size)
	{
		IImageWrapperModule& Wrappers = FModuleManager::LoadModuleChecked<IImageWrapperModule>(FName(TEXT("ImageWrapper")));
		TSharedPtr<IImageWrapper> Png = Wrappers.CreateImageWrapper(EImageFormat::PNG);
		if (!Png.IsValid() || !Png->SetRaw(Colors.GetData(), int64(Colors.Num()) * 4, Size.X, Size.Y, ERGBFormat::BGRA, 8))
		{
			return false;
		}
		const TArray64<uint8> Bytes = Png->GetCompressed();
		if (Bytes.Num() == 0)
		{
			return false;
		}
		IFileManager::Get().MakeDirectory(*FPaths::GetPath(Path), true);
		const FString Temp = Path + TEXT(".part");
		if (!FFileHelper::SaveArrayToFile(TArrayView<const uint8>(Bytes.GetData(), int32(Bytes.Num())), *Temp))
		{
			return false;
		}
		if (!IFileManager::Get().Move(*Path, *Temp, true))
		{
			IFileManager::Get().Delete(*Temp);
			return false;
		}
		return true;
	}

	// Writes a taken picture to the path and tells the listeners.
	void SaveScreenshot(const FString& Path, const FRenderedImage& Image)
	{
		const TArray<FColor> Colors = ToOpaqueColors(Image);
		UGameViewportClient::OnScreenshotCaptured().Broadcast(Image.Size.X, Image.Size.Y, Colors);
		if (WritePng(Path, Colors, Image.Size))
		{
			UE_LOG(LogViewportRendering, Log, TEXT("Screenshot written: %s (%d x %d)"), *Path, Image.Size.X, Image.Size.Y);
		}
		else
		{
			UE_LOG(LogViewportRendering, Warning, TEXT("Screenshot could not be written: %s"), *Path);
		}
	}

	FString HighResScreenshotPath()
	{
		const FHighResScreenshotConfig& Config = GetHighResScreenshotConfig();
		if (!Config.FilenameOverride.IsEmpty())
		{
			return WithPngExtension(Config.FilenameOverride);
		}
		FString Path = FPaths::ScreenShotDir() / TEXT("HighresScreenshot");
		FScreenshotRequest::CreateViewportScreenShotFilename(Path);
		return Path;
	}

	// Finishes the pending requests that no picture answers (no renderer, nothing to draw).
	void GiveUpPendingScreenshots(const TCHAR* Why)
	{
		if (GIsHighResScreenshot)
		{
			UE_LOG(LogViewportRendering, Warning, TEXT("High-resolution screenshot not taken: %s"), Why);
			GIsHighResScreenshot = false;
		}
		if (FScreenshotRequest::IsScreenshotRequested())
		{
			UE_LOG(LogViewportRendering, Warning, TEXT("Screenshot not taken: %s"), Why);
			FScreenshotRequest::Reset();
			FScreenshotRequest::OnScreenshotRequestProcessed().Broadcast();
		}
	}

	// Both eyes side by side, then the stereo device's pass onto a back buffer of the same size.
	bool RenderStereo(ISceneRenderer& Renderer, IStereoRendering& Stereo, FSceneViewFamily& Family, const FSceneView& Mono, FRenderedImage& OutShown)
	{
		const FIntPoint Size = Family.TargetSize;
		for (int32 Eye = 0; Eye < 2; ++Eye)
		{
			FSceneView View = Mono;
			int32 X = 0;
			int32 Y = 0;
			uint32 W = uint32(Size.X);
			uint32 H = uint32(Size.Y);
			Stereo.AdjustViewRect(Eye, X, Y, W, H);
			FRotator Rotation = Mono.ViewRotation;
			FVector Location = Mono.ViewLocation;
			Stereo.CalculateStereoViewOffset(Eye, Rotation, 100.f, Location);
			View.ViewLocation = Location;
			View.ViewRotation = Rotation;
			View.ProjectionMatrix = Stereo.GetStereoProjectionMatrix(Eye);
			View.ViewRect = FIntRect(X, Y, X + int32(W), Y + int32(H));
			View.StereoViewIndex = Eye;
			Family.Views.Add(View);
		}
		FRenderedImage Eyes;
		if (!Renderer.RenderToImage(Family, Eyes))
		{
			return false;
		}
		FRDGBuilder Graph;
		const FRDGTextureDesc Desc = FRDGTextureDesc::Create2D(Size, PF_FloatRGBA, FClearValueBinding::Black,
			ETextureCreateFlags::RenderTargetable | ETextureCreateFlags::ShaderResource);
		FRDGTextureRef Source = Graph.CreateTexture(Desc, TEXT("StereoViews"));
		FRDGTextureRef Back = Graph.CreateTexture(Desc, TEXT("BackBuffer"));
		for (int32 PY = 0; PY < Size.Y; ++PY)
		{
			for (int32 PX = 0; PX < Size.X; ++PX)
			{
				Source->SetPixel(PX, PY, Eyes.At(PX, PY));
			}
		}
		Stereo.RenderTexture_RenderThread(Graph, Back, Source, FVector2D(Size.X, Size.Y));
		Graph.Execute();
		OutShown.Size = Size;
		OutShown.Pixels.SetNumUninitialized(Size.X * Size.Y);
		for (int32 PY = 0; PY < Size.Y; ++PY)
		{
			for (int32 PX = 0; PX < Size.X; ++PX)
			{
				OutShown.Pixels[PY * Size.X + PX] = Back->GetPixel(PX, PY);
			}
		}
		return true;
	}

	FAutoConsoleCommand GHighResShotCommand(TEXT("HighResShot"),
		TEXT("HighResShot <width>x<height> | <multiplier> [filename=<path>]: a picture of the game view at that size"),
		FConsoleCommandWithWorldArgsAndOutputDeviceDelegate::CreateLambda([](const TArray<FString>& Args, UWorld*, FOutputDevice& Ar) {
			GetHighResScreenshotConfig().ParseConsoleCommand(FString::Join(Args, TEXT(" ")), Ar);
		}));

	FAutoConsoleCommand GShotCommand(TEXT("Shot"), TEXT("Shot [showui]: a screenshot of the game view (with its widgets for showui) into the screenshot folder"),
		FConsoleCommandWithArgsDelegate::CreateLambda([](const TArray<FString>& Args) {
			const bool bShowUI = Args.ContainsByPredicate([](const FString& Arg) { return Arg.Equals(TEXT("showui"), ESearchCase::IgnoreCase); });
			FScreenshotRequest::RequestScreenshot(bShowUI);
		}));
}

// ---- FScreenshotRequest

void FScreenshotRequest::RequestScreenshot(bool bInShowUI)
{
	RequestScreenshot(FString(), bInShowUI, true);
}

void FScreenshotRequest::RequestScreenshot(const FString& InFilename, bool bInShowUI, bool bAddFilenameSuffix, bool bHDRScreenshot)
{
	FString Path = InFilename.IsEmpty() ? FPaths::ScreenShotDir() / TEXT("ScreenShot") : InFilename;
	if (bAddFilenameSuffix || InFilename.IsEmpty())
	{
		FString Base = FPaths::GetExtension(Path).IsEmpty() ? Path : FPaths::GetBaseFilename(Path, false);
		CreateViewportScreenShotFilename(Base);
		Path = Base;
	}
	Filename = WithPngExtension(Path);
	bShowUI = bInShowUI;
	bHDR = bHDRScreenshot;
	bIsScreenshotRequested = true;
}

void FScreenshotRequest::Reset()
{
	bIsScreenshotRequested = false;
	Filename.Empty();
	bShowUI = false;
	bHDR = false;
}

FScreenshotRequest::FOnScreenshotRequestProcessed& FScreenshotRequest::OnScreenshotRequestProcessed()
{
	static FOnScreenshotRequestProcessed Event;
	return Event;
}

void FScreenshotRequest::CreateViewportScreenShotFilename(FString& InOutFilename)
{
	for (int32 Index = 0; Index < 100000; ++Index)
	{
		const FString Candidate = FString::Printf(TEXT("%s%05d.png"), *InOutFilename, Index);
		if (!IFileManager::Get().FileExists(*Candidate))
		{
			InOutFilename = Candidate;
			return;
		}
	}
	InOutFilename = FString::Printf(TEXT("%s99999.png"), *InOutFilename);
}

// ---- FHighResScreenshotConfig

FHighResScreenshotConfig& GetHighResScreenshotConfig()
{
	static FHighResScreenshotConfig Config;
	return Config;
}

void FHighResScreenshotConfig::SetResolution(uint32 ResolutionX, uint32 ResolutionY, float ResolutionScale)
{
	GScreenshotResolutionX = uint32(FMath::Clamp(double(ResolutionX) * ResolutionScale, 1.0, double(MaxScreenshotSide)));
	GScreenshotResolutionY = uint32(FMath::Clamp(double(ResolutionY) * ResolutionScale, 1.0, double(MaxScreenshotSide)));
}

bool FHighResScreenshotConfig::ParseConsoleCommand(const FString& InCmd, FOutputDevice& Ar)
{
	TArray<FString> Words;
	InCmd.ParseIntoArrayWS(Words);
	uint32 X = 0;
	uint32 Y = 0;
	float Multiplier = 0.f;
	FString NewOverride;
	for (const FString& Word : Words)
	{
		FString Left;
		FString Right;
		if (Word.Split(TEXT("filename="), &Left, &Right, ESearchCase::IgnoreCase) && Left.IsEmpty())
		{
			NewOverride = Right;
		}
		else if (Word.Split(TEXT("x"), &Left, &Right, ESearchCase::IgnoreCase) && Left.IsNumeric() && Right.IsNumeric())
		{
			X = uint32(FCString::Atoi(*Left));
			Y = uint32(FCString::Atoi(*Right));
		}
		else if (Word.IsNumeric())
		{
			Multiplier = FCString::Atof(*Word);
		}
	}
	if ((X == 0 || Y == 0) && Multiplier <= 0.f)
	{
		Ar.Log(TEXT("HighResShot: give <width>x<height> or a multiplier"));
		return false;
	}
	if (X == 0 || Y == 0)
	{
		FVector2D ViewportSize(1280.0, 720.0);
		if (GEngine && GEngine->GameViewport)
		{
			GEngine->GameViewport->GetViewportSize(ViewportSize);
		}
		X = uint32(ViewportSize.X);
		Y = uint32(ViewportSize.Y);
		ResolutionMultiplier = FMath::Min(Multiplier, 10.f);
	}
	else
	{
		ResolutionMultiplier = 1.f;
	}
	FilenameOverride = NewOverride;
	SetResolution(X, Y, ResolutionMultiplier);
	GIsHighResScreenshot = true;
	return true;
}

// ---- The game viewport

UGameViewportClient::FOnScreenshotCaptured& UGameViewportClient::OnScreenshotCaptured()
{
	static FOnScreenshotCaptured Event;
	return Event;
}

bool UGameViewportClient::CalcSceneView(FIntPoint Size, FSceneView& OutView) const
{
	UWorld* MyWorld = GetWorld();
	UGameInstance* GI = GetGameInstance();
	APlayerController* PC = GI ? GI->GetFirstLocalPlayerController(MyWorld) : nullptr;
	if (MyWorld == nullptr || PC == nullptr)
	{
		return false;
	}
	FVector Location;
	FRotator Rotation;
	float FOV = 90.f;
	if (const APlayerCameraManager* Camera = PC->PlayerCameraManager)
	{
		Location = Camera->GetCameraLocation();
		Rotation = Camera->GetCameraRotation();
		FOV = Camera->GetFOVAngle();
	}
	else
	{
		PC->GetPlayerViewPoint(Location, Rotation);
	}
	OutView = FSceneView::Make(Location, Rotation, FOV, Size);
	OutView.ViewActor = PC->GetViewTarget();
	return true;
}

void UGameViewportClient::Draw()
{
	ISceneRenderer* Renderer = GetSceneRenderer();
	UWorld* MyWorld = GetWorld();
	if (Renderer == nullptr || MyWorld == nullptr || bDisableWorldRendering || MyWorld->GetNetMode() == NM_DedicatedServer)
	{
		GiveUpPendingScreenshots(Renderer == nullptr ? TEXT("nothing is drawn (null renderer)") : TEXT("the world is not drawn"));
		return;
	}
	const bool bScreenshot = FScreenshotRequest::IsScreenshotRequested();
	const bool bOnlyMeasured = !Renderer->HasWindow() && !bScreenshot && !GIsHighResScreenshot;
	if (bOnlyMeasured && !FOffScreenFrameReaders::Any())
	{
		// Off screen, a frame is only drawn for someone who reads it.
		return;
	}
	FIntPoint Size(int32(ViewportSize.X), int32(ViewportSize.Y));
	if (Renderer->HasWindow())
	{
		Size = Renderer->GetWindowSize();
	}
	FSceneView Mono;
	if (Size.X <= 0 || Size.Y <= 0 || !CalcSceneView(Size, Mono))
	{
		GiveUpPendingScreenshots(TEXT("there is no player view"));
		return;
	}
	if (!PlayerViewState)
	{
		PlayerViewState = MakeShared<FSceneViewStateInterface>();
	}
	Mono.State = PlayerViewState.Get();
	FSceneViewFamily Family;
	Family.World = MyWorld;
	Family.TargetSize = Size;
	Family.EngineShowFlags = &EngineShowFlags;
	Family.Viewport = Viewport;
	if (bOnlyMeasured)
	{
		// A frame drawn for its cost: as the viewport would show it, not read back.
		Family.Views.Add(Mono);
		Renderer->DrawOffScreen(Family);
		return;
	}

	if (GIsHighResScreenshot)
	{
		// Its own picture at its own size, drawn off screen, with the viewport's widgets.
		GIsHighResScreenshot = false;
		const FIntPoint ShotSize(int32(FMath::Max(GScreenshotResolutionX, 1u)), int32(FMath::Max(GScreenshotResolutionY, 1u)));
		FSceneViewFamily Shot = Family;
		Shot.TargetSize = ShotSize;
		FSceneView View = Mono;
		View.ProjectionMatrix = FSceneView::MakePerspective(float(FMath::RadiansToDegrees(2.0 * std::atan(1.0 / Mono.ProjectionMatrix.M[0][0]))), ShotSize, GNearClippingPlane);
		View.ViewRect = FIntRect(FIntPoint(0, 0), ShotSize);
		Shot.Views.Add(View);
		Shot.UIOverlay = PaintUIForPicture(ShotSize);
		FRenderedImage Image;
		const bool bShotDrawn = Renderer->RenderToImage(Shot, Image);
		RestoreUIAfterPicture();
		if (bShotDrawn)
		{
			SaveScreenshot(HighResScreenshotPath(), Image);
		}
		else
		{
			UE_LOG(LogViewportRendering, Warning, TEXT("High-resolution screenshot of %d x %d could not be drawn"), ShotSize.X, ShotSize.Y);
		}
		if (!Renderer->HasWindow() && !bScreenshot)
		{
			// Off screen, the viewport's own picture would be read by no one.
			return;
		}
	}

	const TSharedPtr<IStereoRendering, ESPMode::ThreadSafe>& Stereo = GetEngineStereoRenderingDevice();
	FRenderedImage Shown;
	bool bDrawn = false;
	if (Stereo.IsValid() && Stereo->IsStereoEnabled())
	{
		bDrawn = RenderStereo(*Renderer, *Stereo, Family, Mono, Shown);
		if (bDrawn && Renderer->HasWindow())
		{
			Renderer->PresentImage(Shown);
		}
	}
	else
	{
		Family.Views.Add(Mono);
		const bool bShotUI = bScreenshot && FScreenshotRequest::ShouldShowUI();
		if (Renderer->HasWindow())
		{
			// The window shows the widgets painted this frame; a screenshot without UI is drawn again
			// without them.
			const bool bWindowShown = ViewportWindow && ViewportWindow->IsVisible() && !ViewportWindow->IsWindowMinimized();
			Family.UIOverlay = bWindowShown ? &ViewportWindow->GetElementList() : nullptr;
			bDrawn = Renderer->RenderToWindow(Family, bShotUI ? &Shown : nullptr);
			if (bDrawn && bScreenshot && !bShotUI)
			{
				Family.UIOverlay = nullptr;
				bDrawn = Renderer->RenderToImage(Family, Shown);
			}
		}
		else
		{
			Family.UIOverlay = bShotUI ? PaintUIForPicture(Size) : nullptr;
			bDrawn = Renderer->RenderToImage(Family, Shown);
			RestoreUIAfterPicture();
		}
	}
	if (bScreenshot)
	{
		const FString Path = FScreenshotRequest::GetFilename();
		FScreenshotRequest::Reset();
		if (bDrawn && Shown.IsValid())
		{
			SaveScreenshot(Path, Shown);
		}
		else
		{
			UE_LOG(LogViewportRendering, Warning, TEXT("Screenshot not taken: the frame could not be drawn"));
		}
		FScreenshotRequest::OnScreenshotRequestProcessed().Broadcast();
	}
}

void UGameEngine::RedrawViewports(bool bShouldPresent)
{
	ISceneRenderer* Renderer = GetSceneRenderer();
	const uint32 Start = FPlatformTime::Cycles();
	if (Renderer != nullptr)
	{
		Renderer->BeginFrameTiming();
		for (FWorldContext* Context : WorldList)
		{
			UWorld* World = Context ? Context->World() : nullptr;
			if (World != nullptr && World->GetNetMode() != NM_DedicatedServer)
			{
				USceneCaptureComponent::UpdateDeferredCaptures(World);
			}
		}
	}
	if (GameViewport != nullptr && bShouldPresent)
	{
		GameViewport->Draw();
	}
	else
	{
		GiveUpPendingScreenshots(TEXT("there is no game viewport"));
	}
	if (Renderer != nullptr)
	{
		Renderer->EndFrameTiming();
	}
	GRenderThreadTime = FPlatformTime::Cycles() - Start;
}
