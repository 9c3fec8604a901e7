/*
 * Shows a UMG or Slate widget on a flat or curved quad in the world by hosting it in a virtual
 * window, painting that window to an element list and turning the list into render target pixels
 * for the scene proxy. Control runs from UpdateWidget through DrawWidgetToRenderTarget to
 * GetRenderTarget. Two flags link the stages: bRedrawRequested asks the tick for a paint, and
 * bRenderTargetOutOfDate asks GetRenderTarget for new pixels. CurrentDrawSize is shared by the
 * window, target, quad, bounds and hit-testing, so a change to it touches them all. In screen
 * space, the tick and UpdateWidget hand over to UpdateScreenLayer instead.
 */
#include "Components/WidgetComponent.h"

#include "Blueprint/UserWidget.h"
#include "Engine/GameInstance.h"
#include "Engine/TextureRenderTarget2D.h"
#include "Engine/World.h"
#include "Framework/Application/SlateApplication.h"
#include "GameFramework/PlayerController.h"
#include "Input/HittestGrid.h"
#include "Materials/Material.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "UObject/Package.h"
#include "WidgetComponentSceneProxy.h"
#include "Rendering/SlateRenderer.h"
#include "UObject/UObjectGlobals.h"
#include "Widgets/SNullWidget.h"
#include "Widgets/SWidget.h"
#include "Widgets/SWindow.h"

DEFINE_LOG_CATEGORY_STATIC(LogWidgetComponent, Log, All);

namespace
{
	// Render targets are not made larger than the renderer draws.
	constexpr int32 MaxRenderTargetSide = 8192;
	// Draw sizes beyond this are refused (they would make windows no renderer can draw).
	constexpr double MaxDrawSide = 16384.0;
	// Half the thickness of the quad's collision box.
	constexpr double QuadHalfThickness = 0.5;
}

UWidgetComponent::UWidgetComponent()
{
	PrimaryComponentTick.bCanEverTick = true;
	// A page hung in the world throws no shadow.
	CastShadow = false;
}

void UWidgetComponent::OnRegister()
{
	Super::OnRegister();
	InitWidget();
	// InitWidget returns early when a widget is already set or there is no class, so content such
	// as a plain Slate widget gets its window from this call.
	UpdateWidget();
}

void UWidgetComponent::OnUnregister()
{
	RemoveScreenLayer();
	// Get() needs a live Slate application, and components can be torn down after Slate has shut
	// down.
	if (SlateWindow && FSlateApplication::IsInitialized())
	{
		FSlateApplication::Get().UnregisterVirtualWindow(SlateWindow.ToSharedRef());
	}
	Super::OnUnregister();
}

void UWidgetComponent::BeginDestroy()
{
	if (SlateWindow && FSlateApplication::IsInitialized())
	{
		FSlateApplication::Get().UnregisterVirtualWindow(SlateWindow.ToSharedRef());
	}
	RemoveScreenLayer();
	SlateWindow.Reset();
	SlateWidget.Reset();
	Super::BeginDestroy();
}

void UWidgetComponent::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
	Super::TickComponent(DeltaTime, TickType, ThisTickFunction);
	if (Space == EWidgetSpace::Screen)
	{
		UpdateScreenLayer();
		return;
	}
	// A negative or non-finite step counts as zero; a single NaN would otherwise stay in
	// TimeSinceRedraw and stop timed redraws.
	const float Step = FMath::IsFinite(DeltaTime) ? FMath::Max(0.f, DeltaTime) : 0.f;
	TimeSinceRedraw += Step;
	const bool bTimeToDraw = TimeSinceRedraw >= RedrawTime;
	// An explicit request paints even in manual mode; the timer counts only outside it. With
	// RedrawTime 0.1 and steps of 0.04, the sum reaches 0.12 on the third tick, which paints and
	// passes 0.12 on as the time since the last paint.
	if (bRedrawRequested || (!bManuallyRedraw && bTimeToDraw))
	{
		DrawWidgetToRenderTarget(TimeSinceRedraw);
	}
}

// What it shows -------------------------------------------------------------------------------------

void UWidgetComponent::SetWidget(UUserWidget* InWidget)
{
	if (Widget == InWidget)
	{
		return;
	}
	Widget = InWidget;
	UpdateWidget();
}

void UWidgetComponent::SetWidgetClass(TSubclassOf<UUserWidget> InWidgetClass)
{
	if (WidgetClass.Get() == InWidgetClass.Get())
	{
		return;
	}
	WidgetClass = InWidgetClass;
	// Before registration only the class is stored, and OnRegister creates the widget from it.
	if (IsRegistered())
	{
		// InitWidget does nothing while a widget is set, so the old one has to go first. With a
		// null class the component is then left without a UMG widget.
		SetWidget(nullptr);
		InitWidget();
	}
}

// Creates the widget from WidgetClass once. An existing widget is kept, whatever its class, and
// without a world nothing is made.
void UWidgetComponent::InitWidget()
{
	if (Widget || !WidgetClass.Get())
	{
		return;
	}
	UWorld* World = GetWorld();
	if (!World)
	{
		return;
	}
	// The first local player controller is preferred as owner; the world stands in when there is
	// no game instance or no such player.
	UObject* Owner = World;
	if (UGameInstance* GameInstance = World->GetGameInstance())
	{
		if (APlayerController* Player = GameInstance->GetFirstLocalPlayerController(World))
		{
			Owner = Player;
		}
	}
	SetWidget(UUserWidget::CreateWidgetInstance(Owner, WidgetClass, NAME_None));
}

void UWidgetComponent::SetSlateWidget(const TSharedPtr<SWidget>& InSlateWidget)
{
	SlateWidget = InSlateWidget;
	UpdateWidget();
}

// Brings the window's content in line with the current widget, creating the window the first time
// there is something to show. It can be called repeatedly, since unchanged content causes no
// redraw.
void UWidgetComponent::UpdateWidget()
{
	if (Space == EWidgetSpace::Screen)
	{
		UpdateScreenLayer();
		return;
	}
	// A Slate widget set directly wins over the UMG widget.
	TSharedPtr<SWidget> Content = SlateWidget;
	if (!Content && Widget)
	{
		Content = Widget->TakeWidget();
	}
	if (!SlateWindow)
	{
		if (!Content)
		{
			return;
		}
		// The window does not exist yet, so this yields DrawSize even when drawing at desired
		// size; the first paint then measures the content.
		UpdateCurrentDrawSize();
		SlateWindow = SNew(SVirtualWindow).Size(CurrentDrawSize).IsFocusable(bWindowFocusable);
		SlateWindow->SetVisibility(WindowVisibility == EWindowVisibility::Visible ? EVisibility::Visible : EVisibility::SelfHitTestInvisible);
		if (FSlateApplication::IsInitialized())
		{
			FSlateApplication::Get().RegisterVirtualWindow(SlateWindow.ToSharedRef());
		}
	}
	// An existing window is kept when the content goes away and is given the null widget, so that
	// the next paint clears the old page.
	const TSharedRef<SWidget> Wanted = Content ? Content.ToSharedRef() : SNullWidget::NullWidget;
	if (&SlateWindow->GetContent().Get() != &Wanted.Get())
	{
		SlateWindow->SetContent(Wanted);
		bRedrawRequested = true;
	}
}

// Size and shape ------------------------------------------------------------------------------------

void UWidgetComponent::SetDrawSize(FVector2D Size)
{
	// Checked before the casts below, because converting a NaN or infinity to int32 is undefined.
	if (!FMath::IsFinite(Size.X) || !FMath::IsFinite(Size.Y))
	{
		UE_LOG(LogWidgetComponent, Warning, TEXT("%s: draw size %s refused"), *GetName(), *Size.ToString());
		return;
	}
	// Fractions are cut off and each side is clamped by itself: (500.7, -20) becomes (500, 0), and
	// 20000 becomes 16384. A zero side is accepted, but then no scene proxy or collision box is
	// made.
	DrawSize = FIntPoint(int32(FMath::Clamp(Size.X, 0.0, MaxDrawSide)), int32(FMath::Clamp(Size.Y, 0.0, MaxDrawSide)));
	UpdateCurrentDrawSize();
	if (SlateWindow)
	{
		SlateWindow->Resize(CurrentDrawSize);
	}
	bRedrawRequested = true;
	UpdateBounds();
}

void UWidgetComponent::UpdateCurrentDrawSize()
{
	if (bDrawAtDesiredSize && SlateWindow)
	{
		// Desired sizes are computed by the prepass, so without it the value read next could be
		// from an earlier layout.
		SlateWindow->SlatePrepass();
		const FVector2D Desired = SlateWindow->GetContent()->GetDesiredSize();
		// Rounded up so that the last partial pixel of the content still fits: 120.3 gives 121.
		CurrentDrawSize = FVector2D(FMath::Clamp(std::ceil(Desired.X), 0.0, MaxDrawSide), FMath::Clamp(std::ceil(Desired.Y), 0.0, MaxDrawSide));
		return;
	}
	CurrentDrawSize = FVector2D(DrawSize.X, DrawSize.Y);
}

void UWidgetComponent::SetDrawAtDesiredSize(bool bInDrawAtDesiredSize)
{
	bDrawAtDesiredSize = bInDrawAtDesiredSize;
	// The size itself is worked out again in the next paint, which calls UpdateCurrentDrawSize.
	bRedrawRequested = true;
}

void UWidgetComponent::SetPivot(const FVector2D& InPivot)
{
	if (InPivot.ContainsNaN())
	{
		return;
	}
	Pivot = InPivot;
	// The pivot moves the quad and not the page's pixels, so the bounds change but no repaint is
	// needed.
	UpdateBounds();
}

UMaterialInterface* UWidgetComponent::GetMaterial(int32 ElementIndex) const
{
	// Null for element 0 means that there is no override; GetMaterialInstance then draws with a
	// default material.
	return ElementIndex == 0 ? OverrideMaterial : nullptr;
}

void UWidgetComponent::SetMaterial(int32 ElementIndex, UMaterialInterface* InMaterial)
{
	if (ElementIndex == 0)
	{
		// No instance is rebuilt here, as GetMaterialInstance notices the different parent on its
		// next call.
		OverrideMaterial = InMaterial;
	}
}

void UWidgetComponent::SetWindowFocusable(bool bInWindowFocusable)
{
	bWindowFocusable = bInWindowFocusable;
	if (SlateWindow)
	{
		SlateWindow->SetIsFocusable(bWindowFocusable);
	}
}

void UWidgetComponent::SetWindowVisibility(EWindowVisibility InVisibility)
{
	WindowVisibility = InVisibility;
	if (SlateWindow)
	{
		SlateWindow->SetVisibility(WindowVisibility == EWindowVisibility::Visible ? EVisibility::Visible : EVisibility::SelfHitTestInvisible);
	}
}

// Drawing -------------------------------------------------------------------------------------------

void UWidgetComponent::DrawWidgetToRenderTarget(float DeltaTime)
{
	// Picks up content changed since the last call, and may set bRedrawRequested, which is why
	// that flag is cleared only afterwards.
	UpdateWidget();
	if (!SlateWindow)
	{
		return;
	}
	bRedrawRequested = false;
	TimeSinceRedraw = 0.f;
	const UWorld* World = GetWorld();
	const double Now = World ? World->GetRealTimeSeconds() : 0.0;
	UpdateCurrentDrawSize();
	// The size must be settled before painting, since the layout and the hit-test positions come
	// from it.
	SlateWindow->Resize(CurrentDrawSize);
	SlateWindow->PaintWindow(Now, FMath::IsFinite(DeltaTime) ? FMath::Max(0.f, DeltaTime) : 0.f);
	++PaintCount;
	bRenderTargetOutOfDate = true;
}

// Returns the target, first refreshing its pixels if a paint has happened since the last refresh.
// The result may be null when nothing has been drawn yet.
UTextureRenderTarget2D* UWidgetComponent::GetRenderTarget()
{
	FSlateRenderer& Renderer = FSlateRenderer::Get();
	const FIntPoint Size(int32(CurrentDrawSize.X), int32(CurrentDrawSize.Y));
	// Returning here leaves the out-of-date flag set, so a renderer that cannot draw yet gets the
	// same page on a later call.
	if (!bRenderTargetOutOfDate || !SlateWindow || !Renderer.CanDraw() || Size.X <= 0 || Size.Y <= 0)
	{
		return RenderTarget;
	}
	bRenderTargetOutOfDate = false;
	UpdateRenderTarget(Size);
	TArray<FLinearColor> Pixels;
	// The target's own size is used because it can be smaller than the draw size: a 10000 x 500
	// page has an 8192 x 500 target.
	if (RenderTarget && Renderer.DrawElementsToPixels(SlateWindow->GetElementList(), FIntPoint(RenderTarget->SizeX, RenderTarget->SizeY), BackgroundColor, Pixels))
	{
		RenderTarget->WritePixels(Pixels);
	}
	return RenderTarget;
}

void UWidgetComponent::UpdateRenderTarget(FIntPoint DesiredRenderTargetSize)
{
	const int32 X = FMath::Clamp(DesiredRenderTargetSize.X, 0, MaxRenderTargetSide);
	const int32 Y = FMath::Clamp(DesiredRenderTargetSize.Y, 0, MaxRenderTargetSide);
	if (X <= 0 || Y <= 0)
	{
		return;
	}
	if (!RenderTarget)
	{
		// The component is the outer, and the same target object is kept and resized afterwards.
		RenderTarget = NewObject<UTextureRenderTarget2D>(this);
		RenderTarget->ClearColor = BackgroundColor;
		RenderTarget->InitCustomFormat(uint32(X), uint32(Y), PF_B8G8R8A8, false);
	}
	else if (RenderTarget->SizeX != X || RenderTarget->SizeY != Y)
	{
		RenderTarget->ResizeTarget(uint32(X), uint32(Y));
	}
}

// Drawing in the world --------------------------------------------------------------------------

namespace
{
	// The unlit widget materials, one per blend mode and sides, made on first use.
	UMaterialInterface* DefaultWidgetMaterial(EWidgetBlendMode Mode, bool bTwoSided)
	{
		static TMap<int32, UMaterial*> Masters;
		// Mode and sidedness share one number: a mode of value 1 gives key 2 one-sided and 3
		// two-sided, so no two combinations collide.
		const int32 Key = int32(Mode) * 2 + (bTwoSided ? 1 : 0);
		if (UMaterial** Found = Masters.Find(Key))
		{
			return *Found;
		}
		UMaterial* Master = NewObject<UMaterial>(GetTransientPackage());
		// The garbage collector does not see a function's static map, so rooting is what keeps
		// these materials alive.
		Master->AddToRoot();
		Master->ShadingModel = MSM_Unlit;
		Master->BlendMode = Mode == EWidgetBlendMode::Opaque ? BLEND_Opaque : (Mode == EWidgetBlendMode::Masked ? BLEND_Masked : BLEND_Translucent);
		Master->TwoSided = bTwoSided;
		Master->OpacityMaskClipValue = 0.33333334f;
		// Only the defaults are set here; the scene proxy fills in the page and tint on each
		// component's own instance.
		Master->SetTextureParameterDefault(UWidgetComponent::PageTextureParameter(), nullptr);
		Master->SetVectorParameterDefault(UWidgetComponent::TintParameter(), FLinearColor::White);
		Masters.Add(Key, Master);
		return Master;
	}
}

FName UWidgetComponent::PageTextureParameter()
{
	return FName(TEXT("SlateUI"));
}

FName UWidgetComponent::TintParameter()
{
	return FName(TEXT("TintColorAndOpacity"));
}

UMaterialInstanceDynamic* UWidgetComponent::GetMaterialInstance()
{
	UMaterialInterface* Parent = OverrideMaterial ? OverrideMaterial : DefaultWidgetMaterial(BlendMode, bIsTwoSided);
	// The instance is reused while its parent stays the same. A new override, blend mode or
	// sidedness selects another parent and so a new instance, whose parameters have to be set
	// again.
	if (MaterialInstance == nullptr || MaterialInstance->GetParent() != Parent)
	{
		MaterialInstance = UMaterialInstanceDynamic::Create(Parent, this);
	}
	return MaterialInstance;
}

FPrimitiveSceneProxy* UWidgetComponent::CreateSceneProxy()
{
	if (Space != EWidgetSpace::World || CurrentDrawSize.X <= 0.0 || CurrentDrawSize.Y <= 0.0)
	{
		return nullptr;
	}
	return new FWidgetComponentSceneProxy(this);
}

bool UWidgetComponent::IsSceneProxyOutOfDate(const FPrimitiveSceneProxy& Proxy) const
{
	// The quad is made again when its size or shape changed (or the widget left world space).
	const FWidgetComponentSceneProxy& Widget = static_cast<const FWidgetComponentSceneProxy&>(Proxy);
	// The cast relies on CreateSceneProxy making no other proxy type.
	return Space != EWidgetSpace::World || !(Widget.GetShape() == FWidgetQuadShape::Of(*this));
}

// Hit-testing ---------------------------------------------------------------------------------------

void UWidgetComponent::GetLocalHitLocation(FVector WorldHitLocation, FVector2D& OutLocalHitLocation) const
{
	const FVector Local = GetComponentTransform().InverseTransformPosition(WorldHitLocation);
	OutLocalHitLocation = FVector2D(-Local.Y + Pivot.X * CurrentDrawSize.X, -Local.Z + Pivot.Y * CurrentDrawSize.Y);
}

FVector UWidgetComponent::GetWorldLocationOfLocalPoint(const FVector2D& LocalPoint) const
{
	// The inverse of GetLocalHitLocation on the flat plane; the cylinder's curve is not applied.
	const FVector Local(0.0, -(LocalPoint.X - Pivot.X * CurrentDrawSize.X), -(LocalPoint.Y - Pivot.Y * CurrentDrawSize.Y));
	return GetComponentTransform().TransformPosition(Local);
}

// Follows a ray from its hit on the widget plane to the curved page, and returns the world point
// with its page position. A miss returns the given location with (-1, -1). A flat widget, or an
// arc too small to curve, uses the plane mapping.
TTuple<FVector, FVector2D> UWidgetComponent::GetCylinderHitLocation(FVector WorldHitLocation, FVector WorldHitDirection) const
{
	const FWidgetQuadShape Shape = FWidgetQuadShape::Of(*this);
	const WidgetGeometry::FCylinder Cylinder = Shape.bCylinder ? WidgetGeometry::CylinderOf(Shape) : WidgetGeometry::FCylinder();
	FVector2D Local;
	if (Cylinder.Radius <= 0.0)
	{
		GetLocalHitLocation(WorldHitLocation, Local);
		return MakeTuple(WorldHitLocation, Local);
	}
	const FTransform& ToWorld = GetComponentTransform();
	const FVector Origin = ToWorld.InverseTransformPosition(WorldHitLocation);
	const FVector Direction = ToWorld.InverseTransformVector(WorldHitDirection);
	// Where the ray leaves the arc's circle (it enters at the widget plane, inside the circle).
	const FVector2D O(Origin.X - Cylinder.Centre.X, Origin.Y - Cylinder.Centre.Y);
	const FVector2D D(Direction.X, Direction.Y);
	// Height does not matter for the circle, so the quadratic A T² + B T + C = 0 is solved in X
	// and Y only. A near zero means the ray runs along the cylinder's axis. The direction need not
	// be of unit length, as T scales with it.
	const double A = D.SizeSquared();
	const double B = 2.0 * (O | D);
	const double C = O.SizeSquared() - Cylinder.Radius * Cylinder.Radius;
	const double Discriminant = B * B - 4.0 * A * C;
	if (A <= 1e-12 || Discriminant < 0.0)
	{
		return MakeTuple(WorldHitLocation, FVector2D(-1.0, -1.0));
	}
	// From inside the circle C is negative, so the roots have opposite signs and the larger one
	// lies ahead. For radius 100, starting at the centre with direction (-1, 0), A = 1, B = 0 and
	// C = -10000 give T = 100, Theta 0 and the middle of the page.
	const double T = (-B + std::sqrt(Discriminant)) / (2.0 * A);
	const FVector OnArc = Origin + Direction * T;
	const FVector2D FromCentre(OnArc.X - Cylinder.Centre.X, OnArc.Y - Cylinder.Centre.Y);
	// The arc's points are centre + R (-cos t, -sin t) for t from -arc/2 (the page's left) to arc/2.
	const double Theta = std::atan2(-FromCentre.Y, -FromCentre.X);
	// The small tolerance keeps hits exactly on the page's side edges from being lost to rounding.
	if (T < 0.0 || FMath::Abs(Theta) > Cylinder.Arc * 0.5 + 1e-9)
	{
		return MakeTuple(WorldHitLocation, FVector2D(-1.0, -1.0));
	}
	Local.X = (Theta + Cylinder.Arc * 0.5) / Cylinder.Arc * Shape.Size.X;
	Local.Y = Shape.Pivot.Y * Shape.Size.Y - OnArc.Z;
	return MakeTuple(ToWorld.TransformPosition(OnArc), Local);
}

TArray<FWidgetAndPointer> UWidgetComponent::GetHitWidgetPath(FVector2D LocalHitLocation, bool bIgnoreEnabledStatus, float CursorRadius)
{
	// A component without a window, or a location that is not finite, gives an empty path.
	if (!SlateWindow || LocalHitLocation.ContainsNaN() || !FMath::IsFinite(LocalHitLocation.X) || !FMath::IsFinite(LocalHitLocation.Y))
	{
		return TArray<FWidgetAndPointer>();
	}
	// Hit-testing reads the last paint; a window never painted is painted first.
	if (PaintCount == 0)
	{
		DrawWidgetToRenderTarget(0.f);
	}
	const float Radius = FMath::IsFinite(CursorRadius) ? FMath::Max(0.f, CursorRadius) : 0.f;
	return SlateWindow->GetHittestGrid().GetBubblePath(LocalHitLocation, Radius, bIgnoreEnabledStatus);
}

TArray<FWidgetAndPointer> UWidgetComponent::GetHitWidgetPath(FVector WorldHitLocation, bool bIgnoreEnabledStatus, float CursorRadius)
{
	FVector2D Local;
	// This uses the flat mapping; page positions from GetCylinderHitLocation go to the FVector2D
	// overload.
	GetLocalHitLocation(WorldHitLocation, Local);
	return GetHitWidgetPath(Local, bIgnoreEnabledStatus, CursorRadius);
}

namespace
{
	// The box around the quad in the component's space: the plane with a little thickness, or the
	// chord of a cylinder's arc and the depth the arc reaches behind it.
	FBox QuadLocalBox(const FWidgetQuadShape& Shape)
	{
		const double Top = Shape.Pivot.Y * Shape.Size.Y;
		const WidgetGeometry::FCylinder Cylinder = Shape.bCylinder ? WidgetGeometry::CylinderOf(Shape) : WidgetGeometry::FCylinder();
		if (Cylinder.Radius > 0.0)
		{
			const double Chord = 2.0 * Cylinder.Radius * std::sin(Cylinder.Arc * 0.5);
			// Left is the larger Y, because the page's right is towards -Y; the box's minimum
			// corner therefore takes Left - Chord.
			const double Left = Shape.Pivot.X * Chord;
			const double Depth = Cylinder.Radius - Cylinder.Centre.X;
			return FBox(FVector(-Depth - QuadHalfThickness, Left - Chord, Top - Shape.Size.Y), FVector(QuadHalfThickness, Left, Top));
		}
		const double Left = Shape.Pivot.X * Shape.Size.X;
		return FBox(FVector(-QuadHalfThickness, Left - Shape.Size.X, Top - Shape.Size.Y), FVector(QuadHalfThickness, Left, Top));
	}
}

// Gives the same box for simple and complex traces, thin for a flat page and deep enough for the
// arc on a cylinder. An empty page has no collision.
bool UWidgetComponent::GetCollisionGeometry(bool bTraceComplex, FPrimitiveCollisionGeometry& OutGeometry) const
{
	(void)bTraceComplex;
	if (CurrentDrawSize.X <= 0.0 || CurrentDrawSize.Y <= 0.0)
	{
		return false;
	}
	const FTransform& ToWorld = GetComponentTransform();
	const FBox Box = QuadLocalBox(FWidgetQuadShape::Of(*this));
	// Mirrored components have negative scale, and the extents must stay positive.
	const FVector Scale = ToWorld.GetScale3D().GetAbs();
	OutGeometry = FPrimitiveCollisionGeometry();
	OutGeometry.Kind = FPrimitiveCollisionGeometry::EKind::Box;
	OutGeometry.Center = ToWorld.TransformPosition(Box.GetCenter());
	OutGeometry.Rotation = ToWorld.GetRotation();
	OutGeometry.BoxExtent = Box.GetExtent() * Scale;
	return true;
}

FBoxSphereBounds UWidgetComponent::CalcBounds(const FTransform& LocalToWorld) const
{
	// Uses the same local box as collision, so the two change together with size, pivot and arc.
	return FBoxSphereBounds(QuadLocalBox(FWidgetQuadShape::Of(*this))).TransformBy(LocalToWorld);
}
