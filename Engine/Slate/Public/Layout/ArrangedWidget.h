// A widget with the geometry it was arranged (or painted) in.
#pragma once

#include "CoreMinimal.h"
#include "Layout/Geometry.h"
#include "Templates/SharedPointer.h"

class SWidget;

class SLATE_API FArrangedWidget
{
public:
	FArrangedWidget(TSharedRef<SWidget> InWidget, const FGeometry& InGeometry) : Geometry(InGeometry), Widget(InWidget) {}
	static const FArrangedWidget& GetNullWidget();

	SWidget* GetWidgetPtr() const { return &Widget.Get(); }
	const TSharedRef<SWidget>& GetWidget() const { return Widget; }
	const FGeometry& GetGeometry() const { return Geometry; }
	bool operator==(const FArrangedWidget& Other) const { return &Widget.Get() == &Other.Widget.Get(); }
	FString ToString() const;

	FGeometry Geometry;
	TSharedRef<SWidget> Widget;
};
