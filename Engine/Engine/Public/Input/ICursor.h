// ICursor: the platform's mouse cursor (headless: a position on the desktop and a shape).
#pragma once

#include "CoreMinimal.h"
#include "Math/Vector2D.h"

// The shapes of the mouse cursor.
namespace EMouseCursor
{
	enum Type
	{
		// Hidden.
		None,
		Default,
		TextEditBeam,
		ResizeLeftRight,
		ResizeUpDown,
		ResizeSouthEast,
		ResizeSouthWest,
		CardinalCross,
		Crosshairs,
		Hand,
		GrabHand,
		GrabHandClosed,
		SlashedCircle,
		EyeDropper,
		Custom,
		TotalCursorCount,
	};
}

class ENGINE_API ICursor
{
public:
	virtual ~ICursor() = default;
	virtual FVector2D GetPosition() const = 0;
	virtual void SetPosition(const int32 X, const int32 Y) = 0;
	virtual void SetType(const EMouseCursor::Type InNewCursor) { (void)InNewCursor; }
	virtual EMouseCursor::Type GetType() const { return EMouseCursor::Default; }
};
