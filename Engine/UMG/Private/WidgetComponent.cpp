#include "Components/WidgetComponent.h"

#include "Blueprint/UserWidget.h"
#include "Engine/GameInstance.h"
#include "Engine/TextureRenderTarget2D.h"
#include "Engine/World.h"
#include "Framework/Application/SlateApplication.h"
#include "GameFramework/PlayerController.h"
#include "Input/HittestGrid.h"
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
}

void UWidgetComponent::OnRegister()
{
	Super::OnRegister();
	InitWidget();
	UpdateWidget();
}

void UWidgetComponent::OnUnregister()
{
	RemoveScreenLayer();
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
	const float Step = FMath::IsFinite(DeltaTime) ? FMath::Max(0.f, DeltaTime) : 0.f;
	TimeSinceRedraw += Step;
	const bool bTimeToDraw = TimeSinceRedraw >= RedrawTime;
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
	if (IsRegistered())
	{
		SetWidget(nullptr);
		InitWidget();
	}
}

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

void UWidgetComponent::UpdateWidget()
{
	if (Space == EWidgetSpace::Screen)
	{
		UpdateScreenLayer();
		return;
	}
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
		UpdateCurrentDrawSize();
		SlateWindow = SNew(SVirtualWindow).Size(CurrentDrawSize).IsFocusable(bWindowFocusable);
		SlateWindow->SetVisibility(WindowVisibility == EWindowVisibility::Visible ? EVisibility::Visible : EVisibility::SelfHitTestInvisible);
		if (FSlateApplication::IsInitialized())
		{
			FSlateApplication::Get().RegisterVirtualWindow(SlateWindow.ToSharedRef());
		}
	}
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
	if (!FMath::IsFinite(Size.X) || !FMath::IsFinite(Size.Y))
	{
		UE_LOG(LogWidgetComponent, Warning, TEXT("%s: draw size %s refused"), *GetName(), *Size.ToString());
		return;
	}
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
		SlateWindow->SlatePrepass();
		const FVector2D Desired = SlateWindow->GetContent()->GetDesiredSize();
		CurrentDrawSize = FVector2D(FMath::Clamp(std::ceil(Desired.X), 0.0, MaxDrawSide), FMath::Clamp(std::ceil(Desired.Y), 0.0, MaxDrawSide));
		return;
	}
	CurrentDrawSize = FVector2D(DrawSize.X, DrawSize.Y);
}

void UWidgetComponent::SetDrawAtDesiredSize(bool bInDrawAtDesiredSize)
{
	bDrawAtDesiredSize = bInDrawAtDesiredSize;
	bRedrawRequested = true;
}

void UWidgetComponent::SetPivot(const FVector2D& InPivot)
{
	if (InPivot.ContainsNaN())
	{
		return;
	}
	Pivot = InPivot;
	UpdateBounds();
}

UMaterialInterface* UWidgetComponent::GetMaterial(int32 ElementIndex) const
{
	return ElementIndex == 0 ? OverrideMaterial : nullptr;
}

void UWidgetComponent::SetMaterial(int32 ElementIndex, UMaterialInterface* InMaterial)
{
	if (ElementIndex == 0)
	{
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
	SlateWindow->Resize(CurrentDrawSize);
	SlateWindow->PaintWindow(Now, FMath::IsFinite(DeltaTime) ? FMath::Max(0.f, DeltaTime) : 0.f);
	++PaintCount;
	bRenderTargetOutOfDate = true;
}

UTextureRenderTarget2D* UWidgetComponent::GetRenderTarget()
{
	FSlateRenderer& Renderer = FSlateRenderer::Get();
	const FIntPoint Size(int32(CurrentDrawSize.X), int32(CurrentDrawSize.Y));
	if (!bRenderTargetOutOfDate || !SlateWindow || !Renderer.CanDraw() || Size.X <= 0 || Size.Y <= 0)
	{
		return RenderTarget;
	}
	bRenderTargetOutOfDate = false;
	UpdateRenderTarget(Size);
	TArray<FLinearColor> Pixels;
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
		RenderTarget = NewObject<UTextureRenderTarget2D>(this);
		RenderTarget->ClearColor = BackgroundColor;
		RenderTarget->InitAutoFormat(uint32(X), uint32(Y));
	}
	else if (RenderTarget->SizeX != X || RenderTarget->SizeY != Y)
	{
		RenderTarget->ResizeTarget(uint32(X), uint32(Y));
	}
}

// Hit-testing ---------------------------------------------------------------------------------------

void UWidgetComponent::GetLocalHitLocation(FVector WorldHitLocation, FVector2D& OutLocalHitLocation) const
{
	const FVector Local = GetComponentTransform().InverseTransformPosition(WorldHitLocation);
	OutLocalHitLocation = FVector2D(-Local.Y + Pivot.X * CurrentDrawSize.X, -Local.Z + Pivot.Y * CurrentDrawSize.Y);
}

FVector UWidgetComponent::GetWorldLocationOfLocalPoint(const FVector2D& LocalPoint) const
{
	const FVector Local(0.0, -(LocalPoint.X - Pivot.X * CurrentDrawSize.X), -(LocalPoint.Y - Pivot.Y * CurrentDrawSize.Y));
	return GetComponentTransform().TransformPosition(Local);
}

TArray<FWidgetAndPointer> UWidgetComponent::GetHitWidgetPath(FVector2D LocalHitLocation, bool bIgnoreEnabledStatus, float CursorRadius)
{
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
	GetLocalHitLocation(WorldHitLocation, Local);
	return GetHitWidgetPath(Local, bIgnoreEnabledStatus, CursorRadius);
}

bool UWidgetComponent::GetCollisionGeometry(bool bTraceComplex, FPrimitiveCollisionGeometry& OutGeometry) const
{
	(void)bTraceComplex;
	if (CurrentDrawSize.X <= 0.0 || CurrentDrawSize.Y <= 0.0)
	{
		return false;
	}
	const FTransform& ToWorld = GetComponentTransform();
	const FVector Centre(0.0, (Pivot.X - 0.5) * CurrentDrawSize.X, (Pivot.Y - 0.5) * CurrentDrawSize.Y);
	const FVector Scale = ToWorld.GetScale3D().GetAbs();
	OutGeometry = FPrimitiveCollisionGeometry();
	OutGeometry.Kind = FPrimitiveCollisionGeometry::EKind::Box;
	OutGeometry.Center = ToWorld.TransformPosition(Centre);
	OutGeometry.Rotation = ToWorld.GetRotation();
	OutGeometry.BoxExtent = FVector(QuadHalfThickness, 0.5 * CurrentDrawSize.X * Scale.Y, 0.5 * CurrentDrawSize.Y * Scale.Z);
	return true;
}

FBoxSphereBounds UWidgetComponent::CalcBounds(const FTransform& LocalToWorld) const
{
	const FVector Centre(0.0, (Pivot.X - 0.5) * CurrentDrawSize.X, (Pivot.Y - 0.5) * CurrentDrawSize.Y);
	const FVector Extent(QuadHalfThickness, 0.5 * CurrentDrawSize.X, 0.5 * CurrentDrawSize.Y);
	return FBoxSphereBounds(FBox(Centre - Extent, Centre + Extent)).TransformBy(LocalToWorld);
}
