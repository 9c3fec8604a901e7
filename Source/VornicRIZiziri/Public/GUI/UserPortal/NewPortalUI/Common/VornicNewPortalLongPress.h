// Wraps a widget and raises OnLongPress when it is held for half a second without moving more than
// 8 units (nor its list scrolling it away). It never takes the pointer events: the wrapped widget
// still gets its clicks, presses and scrolls.
#pragma once

#include "CoreMinimal.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalWidget.h"
#include "VornicNewPortalLongPress.generated.h"

UCLASS()
class VORNICRIZIZIRI_API UVornicNewPortalLongPress : public UVornicNewPortalWidget
{
	GENERATED_BODY()

public:
	static constexpr double HoldSeconds = 0.5;
	static constexpr double MoveTolerance = 8.0;

	FSimpleMulticastDelegate OnLongPress;
	// Set by the creator before the widget is built.
	UPROPERTY()
	UWidget* Content = nullptr;

	bool IsPressing() const { return bPressing; }

protected:
	void BuildLayout() override;
	void NativeTick(const FGeometry& MyGeometry, float InDeltaTime) override;
	FReply NativeOnMouseButtonDown(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent) override;
	FReply NativeOnMouseButtonUp(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent) override;
	FReply NativeOnMouseMove(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent) override;
	void NativeOnMouseLeave(const FPointerEvent& InMouseEvent) override;
	FReply NativeOnTouchStarted(const FGeometry& InGeometry, const FPointerEvent& InGestureEvent) override;
	FReply NativeOnTouchMoved(const FGeometry& InGeometry, const FPointerEvent& InGestureEvent) override;
	FReply NativeOnTouchEnded(const FGeometry& InGeometry, const FPointerEvent& InGestureEvent) override;

private:
	void Begin(const FGeometry& Geometry, const FPointerEvent& Event);
	void CancelWhenMoved(const FPointerEvent& Event);

	bool bPressing = false;
	double PressStartTime = 0.0;
	FVector2D PressStartPosition = FVector2D::ZeroVector;
	FVector2D PressStartOrigin = FVector2D::ZeroVector;
};
