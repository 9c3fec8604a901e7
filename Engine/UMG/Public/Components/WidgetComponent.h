// UWidgetComponent: a widget hung in the world. It shows a user widget (made from its widget class
// when it registers) or a Slate widget in its own virtual window of the draw size, paints that window
// as it ticks (or when a redraw is asked for, when it redraws manually), and maps points on its quad
// to the widgets under them. The quad faces the component's +X axis: widget x runs along -Y and
// widget y along -Z, with the pivot (a fraction of the draw size) at the component's origin.
// When a GPU renderer is installed, asking for its render target draws the last paint into it. In
// screen space it shows the widget over the player's view instead.
#pragma once

#include "CoreMinimal.h"
#include "Components/MeshComponent.h"
#include "Layout/WidgetPath.h"
#include "Templates/SharedPointer.h"
#include "Templates/SubclassOf.h"
#include "UObject/WeakObjectPtr.h"
#include "WidgetComponent.generated.h"

class SWidget;
class SWindow;
class UMaterialInstanceDynamic;
class UMaterialInterface;
class UTextureRenderTarget2D;
class UUserWidget;

UENUM(BlueprintType)
enum class EWidgetSpace : uint8
{
	// On a quad in the world.
	World,
	// Over the player's screen at the component's projected place.
	Screen,
};

UENUM(BlueprintType)
enum class EWidgetBlendMode : uint8
{
	Opaque,
	Masked,
	Transparent,
};

UENUM(BlueprintType)
enum class EWidgetGeometryMode : uint8
{
	Plane,
	Cylinder,
};

UENUM(BlueprintType)
enum class EWindowVisibility : uint8
{
	Visible,
	SelfHitTestInvisible,
};

UCLASS(ClassGroup = UserInterface)
class UMG_API UWidgetComponent : public UMeshComponent
{
	GENERATED_BODY()
public:
	UWidgetComponent();

	void OnRegister() override;
	void OnUnregister() override;
	void BeginDestroy() override;
	void TickComponent(float DeltaTime, enum ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;

	// What it shows --------------------------------------------------------------------------------
	// Shows a user widget (null: nothing, or the Slate widget when one is set).
	void SetWidget(UUserWidget* InWidget);
	UUserWidget* GetWidget() const { return Widget; }
	UUserWidget* GetUserWidgetObject() const { return Widget; }
	void SetWidgetClass(TSubclassOf<UUserWidget> InWidgetClass);
	TSubclassOf<UUserWidget> GetWidgetClass() const { return WidgetClass; }
	// Makes the user widget from the widget class when there is none (owned by the world's first
	// local player).
	void InitWidget();
	// Shows a Slate widget instead of a user widget (null: back to the user widget, if any).
	void SetSlateWidget(const TSharedPtr<SWidget>& InSlateWidget);
	TSharedPtr<SWidget> GetSlateWidget() const { return SlateWidget; }
	// The component's virtual window; empty until something is shown.
	TSharedPtr<SWindow> GetSlateWindow() const { return SlateWindow; }

	// Size and shape -------------------------------------------------------------------------------
	// The size in pixels the widget is laid out and drawn at (whole, non-negative, finite).
	void SetDrawSize(FVector2D Size);
	FVector2D GetDrawSize() const { return FVector2D(DrawSize.X, DrawSize.Y); }
	// The draw size in use: the widget's desired size when drawing at desired size.
	FVector2D GetCurrentDrawSize() const { return CurrentDrawSize; }
	void SetDrawAtDesiredSize(bool bInDrawAtDesiredSize);
	bool GetDrawAtDesiredSize() const { return bDrawAtDesiredSize; }
	void SetPivot(const FVector2D& InPivot);
	FVector2D GetPivot() const { return Pivot; }
	void SetGeometryMode(EWidgetGeometryMode InGeometryMode) { GeometryMode = InGeometryMode; }
	EWidgetGeometryMode GetGeometryMode() const { return GeometryMode; }
	void SetCylinderArcAngle(float InArcAngle) { CylinderArcAngle = FMath::IsFinite(InArcAngle) ? FMath::Clamp(InArcAngle, 1.f, 180.f) : 180.f; }
	float GetCylinderArcAngle() const { return CylinderArcAngle; }
	// In screen space the widget is shown over its player's view (the game viewport's widgets) at the
	// component's projected place, the pivot there, at the draw size (or its desired size); it is
	// hidden while that place is behind the view or the component is hidden.
	void SetWidgetSpace(EWidgetSpace NewSpace);
	EWidgetSpace GetWidgetSpace() const { return Space; }

	// Look -------------------------------------------------------------------------------------------
	void SetBlendMode(const EWidgetBlendMode NewBlendMode) { BlendMode = NewBlendMode; }
	EWidgetBlendMode GetBlendMode() const { return BlendMode; }
	void SetTwoSided(const bool bWantTwoSided) { bIsTwoSided = bWantTwoSided; }
	bool GetTwoSided() const { return bIsTwoSided; }
	void SetTintColorAndOpacity(const FLinearColor NewTintColorAndOpacity) { TintColorAndOpacity = NewTintColorAndOpacity; }
	FLinearColor GetTintColorAndOpacity() const { return TintColorAndOpacity; }
	void SetBackgroundColor(const FLinearColor NewBackgroundColor) { BackgroundColor = NewBackgroundColor; }
	FLinearColor GetBackgroundColor() const { return BackgroundColor; }
	int32 GetNumMaterials() const override { return 1; }
	UMaterialInterface* GetMaterial(int32 ElementIndex) const override;
	void SetMaterial(int32 ElementIndex, UMaterialInterface* InMaterial) override;

	// Input ------------------------------------------------------------------------------------------
	void SetWindowFocusable(bool bInWindowFocusable);
	bool GetWindowFocusable() const { return bWindowFocusable; }
	void SetWindowVisibility(EWindowVisibility InVisibility);
	EWindowVisibility GetWindowVisiblility() const { return WindowVisibility; }

	// Drawing --------------------------------------------------------------------------------------
	// Only paint when RequestRedraw asks (instead of every tick).
	void SetManuallyRedraw(bool bUseManualRedraw) { bManuallyRedraw = bUseManualRedraw; }
	bool GetManuallyRedraw() const { return bManuallyRedraw; }
	void RequestRedraw() { bRedrawRequested = true; }
	void SetRedrawTime(float InRedrawTime) { RedrawTime = FMath::IsFinite(InRedrawTime) ? FMath::Max(0.f, InRedrawTime) : 0.f; }
	// Keep painting while the quad is not seen (headless, every page is painted as if seen).
	void SetTickWhenOffscreen(bool bWantTickWhenOffscreen) { bTickWhenOffscreen = bWantTickWhenOffscreen; }
	bool GetTickWhenOffscreen() const { return bTickWhenOffscreen; }
	// Lays the window out and paints it; the render target is drawn when it is next asked for.
	virtual void DrawWidgetToRenderTarget(float DeltaTime);
	// The picture of the last paint, drawn now when it is out of date (null without a GPU renderer,
	// or before anything was painted).
	UTextureRenderTarget2D* GetRenderTarget();
	// Makes or resizes the render target for a size (8-bit sRGB colour with alpha).
	virtual void UpdateRenderTarget(FIntPoint DesiredRenderTargetSize);
	// The material a world-space widget is drawn with: an instance of the override material, or of
	// the unlit widget material of the blend mode and sides, with the page ("SlateUI") and the tint
	// ("TintColorAndOpacity") as parameters.
	UMaterialInstanceDynamic* GetMaterialInstance();
	static FName PageTextureParameter();
	static FName TintParameter();
	// In world space the component is drawn as its quad (nothing in screen space).
	FPrimitiveSceneProxy* CreateSceneProxy() override;
	bool IsSceneProxyOutOfDate(const FPrimitiveSceneProxy& Proxy) const override;
	// The number of times the window was painted.
	int32 GetPaintCount() const { return PaintCount; }

	// Hit-testing ----------------------------------------------------------------------------------
	// The widget-space point (pixels of the draw size) of a world point on the quad.
	void GetLocalHitLocation(FVector WorldHitLocation, FVector2D& OutLocalHitLocation) const;
	// Where a ray that reached the quad's box at WorldHitLocation meets a cylinder widget's arc: the
	// world point and the widget-space point (the plane point for a flat widget; (-1, -1) when the
	// ray misses the arc).
	TTuple<FVector, FVector2D> GetCylinderHitLocation(FVector WorldHitLocation, FVector WorldHitDirection) const;
	// The world point of a widget-space point on the quad.
	FVector GetWorldLocationOfLocalPoint(const FVector2D& LocalPoint) const;
	// The widgets under a widget-space point, from the window down (empty off the widget).
	TArray<FWidgetAndPointer> GetHitWidgetPath(FVector2D LocalHitLocation, bool bIgnoreEnabledStatus, float CursorRadius = 0.f);
	TArray<FWidgetAndPointer> GetHitWidgetPath(FVector WorldHitLocation, bool bIgnoreEnabledStatus, float CursorRadius = 0.f);

	// The quad as a thin box (traces and overlaps find it there).
	bool GetCollisionGeometry(bool bTraceComplex, FPrimitiveCollisionGeometry& OutGeometry) const override;
	FBoxSphereBounds CalcBounds(const FTransform& LocalToWorld) const override;

	UPROPERTY(EditAnywhere)
	FIntPoint DrawSize = FIntPoint(500, 500);
	UPROPERTY(EditAnywhere)
	TSubclassOf<UUserWidget> WidgetClass;

protected:
	// Puts what is shown into the window (made on first use) and keeps its size.
	void UpdateWidget();
	void UpdateCurrentDrawSize();

	UPROPERTY()
	UUserWidget* Widget = nullptr;
	UPROPERTY()
	UTextureRenderTarget2D* RenderTarget = nullptr;
	UPROPERTY()
	UMaterialInterface* OverrideMaterial = nullptr;
	UPROPERTY()
	UMaterialInstanceDynamic* MaterialInstance = nullptr;
	UPROPERTY(EditAnywhere)
	EWidgetSpace Space = EWidgetSpace::World;
	UPROPERTY(EditAnywhere)
	FVector2D Pivot = FVector2D(0.5, 0.5);
	UPROPERTY(EditAnywhere)
	bool bDrawAtDesiredSize = false;
	UPROPERTY(EditAnywhere)
	EWidgetGeometryMode GeometryMode = EWidgetGeometryMode::Plane;
	UPROPERTY(EditAnywhere)
	float CylinderArcAngle = 180.f;
	UPROPERTY(EditAnywhere)
	EWidgetBlendMode BlendMode = EWidgetBlendMode::Masked;
	UPROPERTY(EditAnywhere)
	bool bIsTwoSided = false;
	UPROPERTY(EditAnywhere)
	FLinearColor TintColorAndOpacity = FLinearColor::White;
	UPROPERTY(EditAnywhere)
	FLinearColor BackgroundColor = FLinearColor::Transparent;
	UPROPERTY(EditAnywhere)
	bool bWindowFocusable = true;
	UPROPERTY(EditAnywhere)
	EWindowVisibility WindowVisibility = EWindowVisibility::SelfHitTestInvisible;
	UPROPERTY(EditAnywhere)
	bool bManuallyRedraw = false;
	UPROPERTY(EditAnywhere)
	float RedrawTime = 0.f;
	UPROPERTY(EditAnywhere)
	bool bTickWhenOffscreen = false;

private:
	// Screen space: the widget in the game viewport, placed where the component projects.
	void UpdateScreenLayer();
	void RemoveScreenLayer();

	TSharedPtr<SWindow> SlateWindow;
	TSharedPtr<SWidget> ScreenLayer;
	TWeakObjectPtr<class UGameViewportClient> ScreenViewport;
	// The projected place in the viewport's layout units, and whether it is on screen.
	FVector2D ScreenPosition = FVector2D(0.0, 0.0);
	bool bOnScreen = false;
	TSharedPtr<SWidget> SlateWidget;
	FVector2D CurrentDrawSize = FVector2D(500.0, 500.0);
	bool bRedrawRequested = true;
	bool bRenderTargetOutOfDate = false;
	float TimeSinceRedraw = 0.f;
	int32 PaintCount = 0;
};
