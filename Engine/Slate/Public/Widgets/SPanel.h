// SPanel: a widget that arranges any number of children in its own slots.
#pragma once

#include "CoreMinimal.h"
#include "Widgets/SWidget.h"

class SLATE_API SPanel : public SWidget
{
protected:
	int32 OnPaint(const FPaintArgs& Args, const FGeometry& AllottedGeometry, const FSlateRect& MyCullingRect, FSlateWindowElementList& OutDrawElements,
		int32 LayerId, const FWidgetStyle& InWidgetStyle, bool bParentEnabled) const override;
};
