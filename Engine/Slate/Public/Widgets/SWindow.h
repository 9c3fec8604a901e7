// SWindow: the root of a widget tree: a client area of a size at a position on the desktop (or in
// its own space, for the virtual windows of widget components), with a DPI scale. Painting a window
// lays its tree out, ticks and paints it into its element list and refills its hit-test grid.
#pragma once

#include "CoreMinimal.h"
#include "GenericPlatform/GenericWindow.h"
#include "Input/HittestGrid.h"
#include "Rendering/DrawElements.h"
#include "Widgets/DeclarativeSyntaxSupport.h"
#include "Widgets/SCompoundWidget.h"

class SLATE_API SWindow : public SCompoundWidget
{
public:
	SLATE_BEGIN_ARGS(SWindow)
		: _Title()
		, _ScreenPosition(FVector2D(0.0, 0.0))
		, _ClientSize(FVector2D(0.0, 0.0))
		, _IsVirtual(false)
		, _FocusWhenFirstShown(true)
		, _IsFocusable(true)
	{
	}
		SLATE_DEFAULT_SLOT(FArguments, Content)
		SLATE_ATTRIBUTE(FText, Title)
		SLATE_ARGUMENT(FVector2D, ScreenPosition)
		SLATE_ARGUMENT(FVector2D, ClientSize)
		SLATE_ARGUMENT(bool, IsVirtual)
		SLATE_ARGUMENT(bool, FocusWhenFirstShown)
		SLATE_ARGUMENT(bool, IsFocusable)
	SLATE_END_ARGS()

	SWindow();
	~SWindow() override;
	void Construct(const FArguments& InArgs);

	void SetContent(TSharedRef<SWidget> InContent);
	TSharedRef<SWidget> GetContent() const { return ChildSlot.GetWidget(); }
	FText GetTitle() const { return Title.Get(); }
	void SetTitle(const FText& InTitle) { Title = InTitle; }

	// Size and place in desktop pixels.
	FVector2D GetSizeInScreen() const { return ClientSize; }
	FVector2D GetClientSizeInScreen() const { return ClientSize; }
	FVector2D GetPositionInScreen() const { return ScreenPosition; }
	// Sizes are kept finite and non-negative; a bad size leaves the window as it was.
	void Resize(FVector2D NewClientSize);
	void MoveWindowTo(FVector2D NewPosition);
	float GetDPIScaleFactor() const { return DPIScale; }
	// A factor that is not finite or not above zero is refused (told once).
	void SetDPIScaleFactor(float InDPIScale);
	// The layout scale of the window's content: its DPI factor, unless a scale of its own is bound
	// (the game viewport's window lays its widgets out at the viewport's UI scale); a bound scale
	// that is not finite or not above zero counts as the DPI factor.
	void SetContentLayoutScale(TAttribute<float> InScale) { ContentLayoutScale = InScale; }
	float GetContentLayoutScale() const;
	// The window's root geometry: its client area in desktop coordinates at its DPI scale.
	FGeometry GetWindowGeometryInScreen() const;
	FGeometry GetWindowGeometryInWindow() const;
	FSlateRect GetClientRectInScreen() const { return FSlateRect::FromPointAndExtent(ScreenPosition, ClientSize); }

	bool IsVirtualWindow() const { return bIsVirtual; }
	bool IsFocusable() const { return bIsFocusable; }
	void SetIsFocusable(bool bInFocusable) { bIsFocusable = bInFocusable; }
	bool IsVisible() const { return bIsVisible; }
	void ShowWindow() { bIsVisible = true; }
	void HideWindow() { bIsVisible = false; }
	// Minimised, a window keeps its tree, size and place; maximised, the platform's window fills
	// the desktop (its new size comes back as a resize). The platform's window follows where there is
	// one; restoring brings back the window as it was.
	void Minimize() { bIsMinimized = true; }
	void Maximize()
	{
		bIsMaximized = true;
		bIsMinimized = false;
	}
	void Restore()
	{
		bIsMinimized = false;
		bIsMaximized = false;
	}
	bool IsWindowMinimized() const { return bIsMinimized; }
	bool IsWindowMaximized() const { return bIsMaximized; }
	// The platform's window this one stands for on the desktop (set by the renderer for the game
	// viewport's window), null without one: off screen, or before the window is up.
	TSharedPtr<FGenericWindow> GetNativeWindow() const { return NativeWindow; }
	void SetNativeWindow(TSharedPtr<FGenericWindow> InNativeWindow) { NativeWindow = MoveTemp(InNativeWindow); }
	// Whether the desktop frames the platform's window with its border and title bar; true without one.
	bool HasOSWindowBorder() const { return !NativeWindow || NativeWindow->HasOSWindowBorder(); }
	bool SupportsKeyboardFocus() const override { return bIsFocusable; }

	// Lays out, ticks (when bTickWidgets) and paints the tree; the element list and the hit-test
	// grid hold the result. Repeats the layout (without ticking) while auto-wrapped texts settle.
	void PaintWindow(double CurrentTime, float DeltaTime, bool bTickWidgets = true);
	const FSlateWindowElementList& GetElementList() const { return ElementList; }
	FHittestGrid& GetHittestGrid() { return HittestGrid; }
	const FHittestGrid& GetHittestGrid() const { return HittestGrid; }
	// The application's paint counter at this window's last paint.
	uint64 GetLastPaintFrame() const { return LastPaintFrame; }

protected:
	// The application's tooltip for this window, over everything else.
	void PaintToolTip(const FPaintArgs& Args, const FGeometry& WindowGeometry, const FSlateRect& Culling, int32 LayerId);

	TAttribute<FText> Title;
	FVector2D ScreenPosition = FVector2D(0.0, 0.0);
	FVector2D ClientSize = FVector2D(0.0, 0.0);
	float DPIScale = 1.f;
	TAttribute<float> ContentLayoutScale;
	bool bIsVirtual = false;
	bool bIsFocusable = true;
	bool bIsVisible = true;
	bool bIsMinimized = false;
	bool bIsMaximized = false;
	TSharedPtr<FGenericWindow> NativeWindow;
	FSlateWindowElementList ElementList;
	FHittestGrid HittestGrid;
	uint64 LastPaintFrame = 0;
};

// A window that is not on the desktop: the surface of a widget component, painted into its texture.
class SLATE_API SVirtualWindow : public SWindow
{
public:
	SLATE_BEGIN_ARGS(SVirtualWindow) : _Size(FVector2D(100.0, 100.0)), _IsFocusable(false) {}
		SLATE_ARGUMENT(FVector2D, Size)
		SLATE_ARGUMENT(bool, IsFocusable)
	SLATE_END_ARGS()

	void Construct(const FArguments& InArgs);
};
