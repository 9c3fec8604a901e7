// The portal's window chrome: whether the window has the operating system's title bar, the base of
// bars that act as the window's title bar (a drag on them moves the window), an invisible drag strip
// and the window buttons. The portal's own chrome shows only while the window has no title bar of
// the system's: shown full screen, or started without the desktop's decorations (-borderless).
// With the system's title bar the bars are ordinary widgets and no drag ever starts.
#pragma once

#include "CoreMinimal.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalWidget.h"
#include "VornicNewPortalWindowChrome.generated.h"

class FGenericWindow;
class SWindow;
class UHorizontalBox;
class UVornicNewPortalIconButton;

struct VORNICRIZIZIRI_API FVornicNewPortalWindowChrome
{
	// The window has the system's title bar unless it is shown full screen (the mode the FULLSCREEN
	// command chose, kept also while nothing is on screen) or the desktop draws no border around it.
	// Windows here can lack one (a borderless start, full screen), and without it the user could not
	// move, maximise or close the viewer: the portal then draws its own.
	static bool UsesOSTitleBar();
	// Whether the game window is maximised; false without an engine, game viewport or window.
	static bool IsMaximized();
	// The game viewport's window, and the desktop window behind it (null off screen).
	static TSharedPtr<SWindow> GameWindow();
	static TSharedPtr<FGenericWindow> NativeWindow();
	// The window buttons' actions on the game window: minimise, and maximise or restore.
	static void Minimize();
	static void ToggleMaximized();

	// Widget shows at Shown visibility only while the window has no title bar of the system's and is
	// collapsed otherwise, from now on for as long as it lives: the title bar can come and go while a
	// screen stays (a switch to full screen).
	static void ShowWithoutOSTitleBar(UWidget* Widget, ESlateVisibility Shown);
	// Brings every such widget in line with the window now (the engine's ticker does it each frame).
	static void RefreshTitleBarWidgets();
};

// A bar across the top of the window that moves the window when dragged, where the window has no
// title bar of the system's: a left press inside the drag region starts the drag, a double-click there
// maximises or restores the window.
UCLASS()
class VORNICRIZIZIRI_API UVornicNewPortalWindowChromeBar : public UVornicNewPortalWidget
{
	GENERATED_BODY()

public:
	UVornicNewPortalWindowChromeBar();

	// The part of the bar that drags the window (all of it here).
	virtual bool IsInDragRegion(const FPointerEvent& Event) const { (void)Event; return true; }
	bool IsDragging() const { return bDragging; }
	const FVector2D& GetDragOffset() const { return DragOffset; }

protected:
	void NativeConstruct() override;
	FReply NativeOnMouseButtonDown(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent) override;
	FReply NativeOnMouseButtonUp(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent) override;
	FReply NativeOnMouseMove(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent) override;
	FReply NativeOnMouseButtonDoubleClick(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent) override;

	bool bDragging = false;
	// The cursor's offset from the window's top-left corner while a drag is under way.
	FVector2D DragOffset = FVector2D::ZeroVector;

private:
	// A window the bar can move: no title bar of the system's, not full screen, a desktop window.
	bool CanMoveWindow() const;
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

// The window buttons (minimise, maximise or restore, close), shown only while the window has no
// title bar of the system's; the close button only asks (OnCloseRequested), the host decides.
UCLASS()
class VORNICRIZIZIRI_API UVornicNewPortalWindowControls : public UVornicNewPortalWidget
{
	GENERATED_BODY()

public:
	// Brings the maximise button's glyph and tooltip in line with the window state.
	void RefreshMaximizeIcon(bool bForce);

	FSimpleMulticastDelegate OnCloseRequested;

	UPROPERTY(Transient)
	UVornicNewPortalIconButton* MinimizeButton = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalIconButton* MaximizeButton = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalIconButton* CloseButton = nullptr;

protected:
	void BuildLayout() override;
	void NativeTick(const FGeometry& MyGeometry, float InDeltaTime) override;

private:
	// The buttons are made the first time the controls show (never with the system's title bar).
	void EnsureButtons();

	UPROPERTY(Transient)
	UHorizontalBox* Row = nullptr;
	bool bLastMaximized = false;
};
