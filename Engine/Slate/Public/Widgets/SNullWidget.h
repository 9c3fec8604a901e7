// The widget of empty slots: collapsed, draws nothing, takes no space.
#pragma once

#include "CoreMinimal.h"
#include "Templates/SharedPointer.h"

class SWidget;

class SLATE_API SNullWidget
{
public:
	static TSharedRef<SWidget> NullWidget;
	static bool IsNullWidget(const SWidget* Widget) { return Widget == &NullWidget.Get(); }
};
