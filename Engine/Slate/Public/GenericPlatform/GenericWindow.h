// FGenericWindow: the platform's window that an SWindow stands for on the desktop (the renderer's
// window, for the game viewport's SWindow). Places and sizes are in desktop pixels. The SWindow's own
// widgets and pointer events keep its client area as their space wherever this window sits, so a
// move changes nothing inside it.
#pragma once

#include "CoreMinimal.h"
#include "Math/IntPoint.h"

class SLATE_API FGenericWindow
{
public:
	virtual ~FGenericWindow() = default;

	// The client area's top-left corner on the desktop, and its size.
	virtual FIntPoint GetPosition() const = 0;
	virtual FIntPoint GetSize() const = 0;
	// The size the window takes when it is restored: its size now unless it is maximised.
	virtual FIntPoint GetRestoredSize() const = 0;
	// Puts the client area's top-left corner there (the window follows by the next frame).
	virtual void MoveWindowTo(int32 X, int32 Y) = 0;
	// Whether the desktop frames the window with its border and title bar (through which the user
	// moves and closes it): false for a window made without decorations or shown full screen.
	virtual bool HasOSWindowBorder() const = 0;
	// Where the cursor is on the desktop, wherever it is.
	virtual FIntPoint GetCursorPosition() const = 0;
};
