// ICursor: the platform's mouse cursor (headless: a position on the desktop and the cursor kind
// the widget under it asks for).
#pragma once

#include "CoreMinimal.h"
#include "Math/Vector2D.h"
#include "ICursor.generated.h"

UENUM(BlueprintType)
namespace EMouseCursor
{
	enum Type : int
	{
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

class SLATE_API ICursor
{
public:
	virtual ~ICursor() = default;
	virtual FVector2D GetPosition() const = 0;
	virtual void SetPosition(const int32 X, const int32 Y) = 0;
	virtual EMouseCursor::Type GetType() const { return EMouseCursor::Default; }
	virtual void SetType(const EMouseCursor::Type InNewCursor) { (void)InNewCursor; }
};
