// Where a press falls relative to a widget's last laid-out rectangle (dialogs close on a press
// outside their card).
#pragma once

#include "CoreMinimal.h"
#include "Components/Widget.h"
#include "Input/Events.h"

namespace VornicNewPortalPress
{
	// True when the press lies outside the widget's rectangle (edges count as inside).
	inline bool IsOutside(const UWidget& Frame, const FPointerEvent& Press)
	{
		const FGeometry& Geometry = Frame.GetCachedGeometry();
		const FVector2D Local = Geometry.AbsoluteToLocal(Press.GetScreenSpacePosition());
		const FVector2D Size = Geometry.GetLocalSize();
		return !(Local.X >= 0.0 && Local.Y >= 0.0 && Local.X <= Size.X && Local.Y <= Size.Y);
	}
}
