/*
 * Shows a widget at a fixed place in front of the viewer, in one of four corners. Present chooses
 * at each call between a stereo layer, where the device offers layers, and a world-space panel
 * attached to the camera. The two paths share bPlaced and LastCorner, so each one hides the
 * other's component and clears bPlaced before it places its own. The actor doesn't tick, and the
 * layer's picture is redrawn just when Present is called.
 */
#include "GUI/SceneUI/VornicSceneUIFpsCounterActor.h"

#include "Blueprint/UserWidget.h"
#include "Camera/CameraComponent.h"
#include "Components/SceneComponent.h"
#include "Components/StereoLayerComponent.h"
#include "Components/WidgetComponent.h"
#include "Engine/TextureRenderTarget2D.h"
#include "Misc/App.h"
#include "RenderDeferredCleanup.h"
#include "Slate/WidgetRenderer.h"
#include "StereoRendering.h"
#include "Widgets/SWidget.h"

namespace VornicFpsCounterActor
{
	bool IsRight(EVornicFpsCorner Corner) { return Corner == EVornicFpsCorner::TopRight || Corner == EVornicFpsCorner::BottomRight; }
	bool IsBottom(EVornicFpsCorner Corner) { return Corner == EVornicFpsCorner::BottomRight || Corner == EVornicFpsCorner::BottomLeft; }

	// The place of the quad in front of the camera for a corner: Side to the right or left, Height up
	// or down.
	FVector CornerPlace(EVornicFpsCorner Corner, double Ahead, double Side, double Height)
	{
		// X points ahead, Y to the right and Z up. BottomLeft with 100, 36 and 25 gives (100, -36,
		// -25).
		return FVector(Ahead, IsRight(Corner) ? Side : -Side, IsBottom(Corner) ? -Height : Height);
	}

	// The layer quad is drawn at twice the widget's size, and 0.11 world units per widget unit.
	constexpr float LayerDrawScale = 2.f;
	constexpr double LayerUnitsPerPixel = 0.11;
}

AVornicSceneUIFpsCounterActor::AVornicSceneUIFpsCounterActor()
{
	PrimaryActorTick.bCanEverTick = false;
	SetActorEnableCollision(false);

	Root = CreateDefaultSubobject<USceneComponent>(TEXT("Root"));
	SetRootComponent(Root);

	StereoLayer = CreateDefaultSubobject<UStereoLayerComponent>(TEXT("FpsLayer"));
	StereoLayer->SetupAttachment(Root);
	StereoLayer->bLiveTexture = true;
	StereoLayer->bSupportsDepth = false;
	StereoLayer->bNoAlphaChannel = false;
	// The quad takes exactly the size set in PresentOnLayer, whatever the proportions of the
	// texture, whose sides are rounded up to whole pixels.
	StereoLayer->bQuadPreserveTextureRatio = false;
	StereoLayer->SetPriority(1000);
	// Both presentations start hidden.
	StereoLayer->SetVisibility(false);

	WidgetComponent = CreateDefaultSubobject<UWidgetComponent>(TEXT("FpsWidget"));
	WidgetComponent->SetupAttachment(Root);
	WidgetComponent->SetWidgetSpace(EWidgetSpace::World);
	// The panel follows the widget's own size, so it grows and shrinks with the text.
	WidgetComponent->SetDrawAtDesiredSize(true);
	WidgetComponent->SetBlendMode(EWidgetBlendMode::Transparent);
	WidgetComponent->SetTwoSided(false);
	WidgetComponent->SetCollisionEnabled(ECollisionEnabled::NoCollision);
	WidgetComponent->SetGenerateOverlapEvents(false);
	WidgetComponent->SetCastShadow(false);
	WidgetComponent->SetWindowFocusable(false);
	WidgetComponent->SetRelativeScale3D(FVector(0.065));
	WidgetComponent->SetVisibility(false);
}

AVornicSceneUIFpsCounterActor::~AVornicSceneUIFpsCounterActor()
{
	ReleaseRenderer();
}

// The render thread may still be using the renderer, so it is handed to deferred cleanup and not
// deleted at once. Release empties the pointer, which makes repeated calls from EndPlay,
// BeginDestroy and the destructor harmless.
void AVornicSceneUIFpsCounterActor::ReleaseRenderer()
{
	if (Renderer)
	{
		BeginCleanup(Renderer.Release());
	}
}

void AVornicSceneUIFpsCounterActor::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
	ReleaseRenderer();
	Super::EndPlay(EndPlayReason);
}

void AVornicSceneUIFpsCounterActor::BeginDestroy()
{
	// An actor that never began play gets no EndPlay, so the renderer is released here too.
	ReleaseRenderer();
	Super::BeginDestroy();
}

void AVornicSceneUIFpsCounterActor::Present(UUserWidget* Widget, UCameraComponent* Camera, EVornicFpsCorner Corner)
{
	if (!Widget)
	{
		return;
	}
	PresentedWidget = Widget;
	AskedCorner = Corner;
	const TSharedPtr<IStereoRendering, ESPMode::ThreadSafe>& Device = GetEngineStereoRenderingDevice();
	// Asked anew at each call, so the presentation can switch when the device changes. The camera
	// matters just for the world panel.
	if (Device && Device->GetStereoLayers())
	{
		PresentOnLayer(Widget, Corner);
	}
	else
	{
		PresentInWorld(Widget, Camera, Corner);
	}
}

void AVornicSceneUIFpsCounterActor::PresentOnLayer(UUserWidget* Widget, EVornicFpsCorner Corner)
{
	using namespace VornicFpsCounterActor;
	if (WidgetComponent && WidgetComponent->GetWidget())
	{
		// Takes the widget off the panel, so that it is shown in one place at a time.
		WidgetComponent->SetWidget(nullptr);
		WidgetComponent->SetVisibility(false, true);
		// The placement was the world panel's: the layer is placed anew.
		bPlaced = false;
	}
	if (!StereoLayer || !FApp::CanEverRender())
	{
		return;
	}
	const TSharedRef<SWidget> Slate = Widget->TakeWidget();
	// The widget is in no window here, so its desired size has to be computed by hand before it is
	// read.
	Slate->SlatePrepass(1.f);
	const FVector2D Desired = Slate->GetDesiredSize();
	// Written as a negated comparison so that a NaN size is turned away along with sizes under one
	// unit.
	if (!(Desired.X >= 1.0) || !(Desired.Y >= 1.0))
	{
		return;
	}
	if (!Renderer)
	{
		Renderer = MakeUnique<FWidgetRenderer>(false, true);
	}
	// Rounded up so that no edge is cut off: a width of 100.3 is doubled to 200.6 and gets 201
	// pixels.
	const FIntPoint Pixels(int32(FMath::CeilToDouble(LayerDrawScale * Desired.X)), int32(FMath::CeilToDouble(LayerDrawScale * Desired.Y)));
	bool bResized = false;
	if (!LayerTarget)
	{
		LayerTarget = FWidgetRenderer::CreateTargetFor(FVector2D(Pixels.X, Pixels.Y), TF_Bilinear, false);
		StereoLayer->SetTexture(LayerTarget);
		bResized = true;
	}
	else if (LayerTarget->SizeX != Pixels.X || LayerTarget->SizeY != Pixels.Y)
	{
		// Resized in place, so the layer keeps its texture and SetTexture is not needed again.
		LayerTarget->ResizeTarget(uint32(Pixels.X), uint32(Pixels.Y));
		bResized = true;
	}
	LayerSize = FIntPoint(LayerTarget->SizeX, LayerTarget->SizeY);
	Renderer->DrawWidget(LayerTarget, Slate, LayerDrawScale, FVector2D(Pixels.X, Pixels.Y), 0.f);
	if (bResized)
	{
		// The quad is sized from the unrounded widget size. 200 by 40 units give 22 by 4.4 world
		// units on a texture of 400 by 80.
		StereoLayer->SetQuadSize(FVector2D(Desired.X * LayerUnitsPerPixel, Desired.Y * LayerUnitsPerPixel));
		StereoLayer->MarkStereoLayerDirty();
	}
	if (!bPlaced || Corner != LastCorner)
	{
		StereoLayer->SetRelativeLocationAndRotation(CornerPlace(Corner, 100.0, 36.0, 25.0), FRotator::ZeroRotator);
		LastCorner = Corner;
		bPlaced = true;
	}
	StereoLayer->SetVisibility(true, true);
	// Has to follow DrawWidget, since it tells the layer that the texture has new content.
	StereoLayer->MarkTextureForUpdate();
}

void AVornicSceneUIFpsCounterActor::PresentInWorld(UUserWidget* Widget, UCameraComponent* Camera, EVornicFpsCorner Corner)
{
	using namespace VornicFpsCounterActor;
	if (StereoLayer && StereoLayer->IsVisible())
	{
		StereoLayer->SetVisibility(false, true);
		// The placement was the layer's: the panel is placed anew.
		bPlaced = false;
	}
	// Checked after the layer has been hidden, so a call without a camera still takes the old
	// picture away.
	if (!Camera || !WidgetComponent)
	{
		return;
	}
	if (WidgetComponent->GetWidget() != Widget)
	{
		WidgetComponent->SetWidget(Widget);
	}
	if (WidgetComponent->GetAttachParent() != Camera)
	{
		// Attached to the camera, the panel follows the view without a tick. A new parent calls
		// for a new placement.
		WidgetComponent->AttachToComponent(Camera, FAttachmentTransformRules::KeepRelativeTransform);
		bPlaced = false;
	}
	if (!bPlaced || Corner != LastCorner)
	{
		// Yaw 180 turns the panel's face (+X) back towards the camera.
		WidgetComponent->SetRelativeLocationAndRotation(CornerPlace(Corner, 60.0, 22.0, 15.0), FRotator(0.0, 180.0, 0.0));
		LastCorner = Corner;
		bPlaced = true;
	}
	WidgetComponent->SetVisibility(true, true);
}
