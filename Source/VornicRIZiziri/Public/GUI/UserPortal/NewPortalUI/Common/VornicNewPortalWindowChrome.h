// The portal's window chrome: whether the window has the operating system's title bar (the portal's
// own bar, window buttons and drag strip are only for windows without one), the base of bars that
// act as the window's title bar, an invisible drag strip and the window buttons. With the system's
// title bar (always, on this platform) the bars are ordinary widgets and no drag ever starts.
#pragma once

#include "CoreMinimal.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalWidget.h"
#include "VornicNewPortalWindowChrome.generated.h"

class UVornicNewPortalIconButton;

struct VORNICRIZIZIRI_API FVornicNewPortalWindowChrome
{
	// On this platform the operating system's title bar is always used.
	static bool UsesOSTitleBar() { return true; }
	// Whether the game window is maximised; false without an engine, game viewport or window.
	static bool IsMaximized();
};

// A bar across the top of the window that would move the window when dragged.
UCLASS()
class VORNICRIZIZIRI_API UVornicNewPortalWindowChromeBar : public UVornicNewPortalWidget
{
	GENERATED_BODY()

public:
	UVornicNewPortalWindowChromeBar();

	bool ShowsWindowControls() const { return !FVornicNewPortalWindowChrome::UsesOSTitleBar(); }
	// The part of the bar that drags the window (all of it here).
	virtual bool IsInDragRegion(const FPointerEvent& Event) const { (void)Event; return true; }
	bool IsDragging() const { return bDragging; }

protected:
	FReply NativeOnMouseButtonDown(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent) override;
	FReply NativeOnMouseButtonUp(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent) override;
	FReply NativeOnMouseMove(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent) override;
	FReply NativeOnMouseButtonDoubleClick(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent) override;

	bool bDragging = false;
	FVector2D DragOffset = FVector2D::ZeroVector;

private:
	void EndDrag();
};

// An invisible strip that catches the mouse like its base.
UCLASS()
class VORNICRIZIZIRI_API UVornicNewPortalWindowDragStrip : public UVornicNewPortalWindowChromeBar
{
	GENERATED_BODY()

protected:
	void BuildLayout() override;
};

// The window buttons; with the system's title bar they collapse and show nothing.
UCLASS()
class VORNICRIZIZIRI_API UVornicNewPortalWindowControls : public UVornicNewPortalWidget
{
	GENERATED_BODY()

public:
	// Brings the maximise button's glyph and tooltip in line with the window state.
	void RefreshMaximizeIcon(bool bForce);

	UPROPERTY(Transient)
	UVornicNewPortalIconButton* MaximizeButton = nullptr;

protected:
	void BuildLayout() override;
	void NativeTick(const FGeometry& MyGeometry, float InDeltaTime) override;

private:
	bool bLastMaximized = false;
};
