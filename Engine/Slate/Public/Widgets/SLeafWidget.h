// SLeafWidget: a widget without children (text, images, spacers).
#pragma once

#include "CoreMinimal.h"
#include "Widgets/SWidget.h"

class SLATE_API SLeafWidget : public SWidget
{
public:
	FChildren* GetChildren() override;
};
