// The game viewport's widgets: a window of the viewport's size holding, at the viewport's UI scale,
// an overlay of the widgets added to the viewport; the scene viewport and its resized event.
#include "Engine/GameViewportClient.h"

#include "DynamicRHI.h"
#include "Engine/UserInterfaceSettings.h"
#include "Framework/Application/SlateApplication.h"
#include "HAL/PlatformTime.h"
#include "Misc/CommandLine.h"
#include "Misc/Parse.h"
#include "Slate/SceneViewport.h"
#include "UObject/Class.h"
#include "Widgets/SOverlay.h"
#include "Widgets/SWindow.h"

#include <cmath>
#include "Misc/CommandLineOptions.h"

// The command-line options read here (listed for --help and the unknown-option check).
static const FCommandLineOptions::FRegistration GViewportOptions(TEXT("Pictures"), 110,
	{
		{TEXT("DPIScale"), TEXT("<0-16>"), TEXT("scale of the user interface")},
	});

DEFINE_LOG_CATEGORY_STATIC(LogGameViewport, Log, All);

FViewport::FOnViewportResized FViewport::ViewportResizedEvent;

void FViewport::SetSizeXY(FIntPoint InSize)
{
	if (InSize == Size)
	{
		return;
	}
	Size = InSize;
	if (ViewportRHI)
	{
		ViewportRHI->Resize(Size);
	}
	ViewportResizedEvent.Broadcast(this, 0);
}

const FViewportRHIRef& FViewport::GetViewportRHI() const
{
	if (!ViewportRHI && GDynamicRHI)
	{
		ViewportRHI = new FRHIViewport(Size);
	}
	return ViewportRHI;
}

FSceneViewport::FSceneViewport(UGameViewportClient* InClient) : Client(InClient) {}

TSharedPtr<SWindow> FSceneViewport::FindWindow() const
{
	const UGameViewportClient* C = Client.Get();
	return C ? C->GetWindow() : TSharedPtr<SWindow>();
}

namespace
{
	// The viewport window's DPI factor from "-DPIScale=<factor>" (the desktop's scale; 1 without).
	float DesktopDPIScale()
	{
		float Scale = 1.f;
		if (FParse::Value(FCommandLine::Get(), TEXT("-DPIScale="), Scale) && !(FMath::IsFinite(Scale) && Scale > 0.f && Scale <= 16.f))
		{
			UE_LOG(LogGameViewport, Warning, TEXT("-DPIScale=%f is not a scale (above 0, at most 16); 1 is used"), Scale);
			Scale = 1.f;
		}
		return Scale;
	}
}

void UGameViewportClient::CreateViewportWindow()
{
	if (!SceneViewport)
	{
		SceneViewport = MakeShared<FSceneViewport>(this);
		Viewport = SceneViewport.Get();
		Viewport->SetSizeXY(FIntPoint(int32(ViewportSize.X), int32(ViewportSize.Y)));
	}
	if (ViewportWindow)
	{
		return;
	}
	TWeakObjectPtr<UGameViewportClient> WeakThis(this);
	ViewportWindow = SNew(SWindow).ClientSize(ViewportSize).Title(FText::FromString(TEXT("Game")))[SAssignNew(ViewportOverlay, SOverlay)];
	ViewportWindow->SetDPIScaleFactor(DesktopDPIScale());
	// The widgets are laid out at the viewport's UI scale (times a picture's own scale while one is
	// painted), whatever the window's DPI factor.
	ViewportWindow->SetContentLayoutScale(TAttribute<float>::CreateLambda([WeakThis]() {
		const UGameViewportClient* Client = WeakThis.Get();
		return Client ? Client->GetDPIScale() * Client->PictureUIScale : 1.f;
	}));
	if (FSlateApplication::IsInitialized())
	{
		FSlateApplication::Get().AddWindow(ViewportWindow.ToSharedRef());
	}
}

float UGameViewportClient::GetDPIScale() const
{
	const UUserInterfaceSettings* Settings = ::GetDefault<UUserInterfaceSettings>();
	const FIntPoint Size(int32(std::lround(ViewportSize.X)), int32(std::lround(ViewportSize.Y)));
	return Settings ? Settings->GetDPIScaleBasedOnSize(Size) : 1.f;
}

void UGameViewportClient::SetViewportSize(const FVector2D& InViewportSize)
{
	if (InViewportSize.ContainsNaN() || !FMath::IsFinite(InViewportSize.X) || !FMath::IsFinite(InViewportSize.Y))
	{
		static bool bTold = false;
		if (!bTold)
		{
			bTold = true;
			UE_LOG(LogGameViewport, Warning, TEXT("A viewport size that is not finite was refused"));
		}
		return;
	}
	// Sizes are whole, non-negative pixel counts.
	ViewportSize = FVector2D(FMath::Clamp(std::floor(InViewportSize.X), 0.0, 1.0e6), FMath::Clamp(std::floor(InViewportSize.Y), 0.0, 1.0e6));
	if (ViewportWindow)
	{
		ViewportWindow->Resize(ViewportSize);
	}
	if (Viewport)
	{
		Viewport->SetSizeXY(FIntPoint(int32(ViewportSize.X), int32(ViewportSize.Y)));
	}
}

void UGameViewportClient::AddViewportWidgetContent(TSharedRef<SWidget> ViewportContent, const int32 ZOrder)
{
	CreateViewportWindow();
	// A Slate application made after the client shows the window from its first widget on.
	if (FSlateApplication::IsInitialized() && !FSlateApplication::Get().GetTopLevelWindows().Contains(ViewportWindow.ToSharedRef()))
	{
		FSlateApplication::Get().AddWindow(ViewportWindow.ToSharedRef());
	}
	// A widget is shown once: adding it again moves it to the new z-order.
	ViewportOverlay->RemoveSlot(ViewportContent);
	ViewportOverlay->AddSlot(ZOrder)[ViewportContent];
}

void UGameViewportClient::RemoveViewportWidgetContent(TSharedRef<SWidget> ViewportContent)
{
	if (ViewportOverlay)
	{
		ViewportOverlay->RemoveSlot(ViewportContent);
	}
}

void UGameViewportClient::RemoveAllViewportWidgets()
{
	if (ViewportOverlay)
	{
		ViewportOverlay->ClearChildren();
	}
}

const FSlateWindowElementList* UGameViewportClient::PaintUIForPicture(FIntPoint PictureSize)
{
	if (!ViewportWindow || !ViewportOverlay || ViewportOverlay->GetChildren()->Num() == 0 || PictureSize.X <= 0 || PictureSize.Y <= 0)
	{
		return nullptr;
	}
	// A picture of another size shows the screen's layout scaled to its width.
	const FVector2D Picture(PictureSize.X, PictureSize.Y);
	PictureUIScale = ViewportSize.X > 0.0 ? float(Picture.X / ViewportSize.X) : 1.f;
	bPaintedForPicture = true;
	ViewportWindow->Resize(Picture);
	ViewportWindow->PaintWindow(FPlatformTime::Seconds(), 0.f, false);
	return &ViewportWindow->GetElementList();
}

void UGameViewportClient::RestoreUIAfterPicture()
{
	if (!bPaintedForPicture || !ViewportWindow)
	{
		return;
	}
	bPaintedForPicture = false;
	const bool bOtherSize = PictureUIScale != 1.f || ViewportWindow->GetClientSizeInScreen() != ViewportSize;
	PictureUIScale = 1.f;
	ViewportWindow->Resize(ViewportSize);
	// Geometry and hit-testing follow the screen again.
	if (bOtherSize)
	{
		ViewportWindow->PaintWindow(FPlatformTime::Seconds(), 0.f, false);
	}
}

void UGameViewportClient::BeginDestroy()
{
	if (ViewportWindow && FSlateApplication::IsInitialized())
	{
		FSlateApplication::Get().RequestDestroyWindow(ViewportWindow.ToSharedRef());
	}
	ViewportOverlay.Reset();
	ViewportWindow.Reset();
	Viewport = nullptr;
	SceneViewport.Reset();
	Super::BeginDestroy();
}
