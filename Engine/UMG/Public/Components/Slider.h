// USlider: a handle dragged along a bar between a minimum and a maximum value, moved by steps
// with the keyboard or a gamepad (and the mouse when it uses steps). OnValueChanged tells each new
// value; OnMouseCaptureBegin and OnMouseCaptureEnd bracket a drag.
#pragma once

#include "CoreMinimal.h"
#include "Components/Widget.h"
#include "Styling/SlateTypes.h"
#include "Types/SlateEnums.h"
#include "UObject/ScriptDelegates.h"
#include "Slider.generated.h"

class SSlider;

DECLARE_DYNAMIC_MULTICAST_DELEGATE_OneParam(FOnFloatValueChangedEvent, float, Value);
DECLARE_DYNAMIC_MULTICAST_DELEGATE(FOnMouseCaptureBeginEvent);
DECLARE_DYNAMIC_MULTICAST_DELEGATE(FOnMouseCaptureEndEvent);

UCLASS()
class UMG_API USlider : public UWidget
{
	GENERATED_BODY()
public:
	USlider();
	UFUNCTION(BlueprintCallable)
	float GetValue() const;
	// Kept between the minimum and maximum; a value that is not finite is refused.
	UFUNCTION(BlueprintCallable)
	void SetValue(float InValue);
	// The value as a fraction of the range (0 .. 1).
	float GetNormalizedValue() const;
	// A range whose ends are not finite is refused; swapped ends are put in order.
	void SetMinValue(float InValue);
	void SetMaxValue(float InValue);
	void SetStepSize(float InValue);
	void SetLocked(bool InValue);
	void SetIndentHandle(bool InValue);
	void SetSliderBarColor(FLinearColor InValue);
	void SetSliderHandleColor(FLinearColor InValue);
	void SynchronizeProperties() override;
	void ReleaseSlateResources(bool bReleaseChildren) override;

	UPROPERTY(EditAnywhere)
	float Value = 0.f;
	UPROPERTY(EditAnywhere)
	float MinValue = 0.f;
	UPROPERTY(EditAnywhere)
	float MaxValue = 1.f;
	UPROPERTY(EditAnywhere)
	FSliderStyle WidgetStyle;
	UPROPERTY(EditAnywhere)
	TEnumAsByte<EOrientation> Orientation = Orient_Horizontal;
	UPROPERTY(EditAnywhere)
	FLinearColor SliderBarColor = FLinearColor::White;
	UPROPERTY(EditAnywhere)
	FLinearColor SliderHandleColor = FLinearColor::White;
	UPROPERTY(EditAnywhere)
	bool IndentHandle = true;
	UPROPERTY(EditAnywhere)
	bool Locked = false;
	UPROPERTY(EditAnywhere)
	bool MouseUsesStep = false;
	UPROPERTY(EditAnywhere)
	float StepSize = 0.01f;
	UPROPERTY(EditAnywhere)
	bool IsFocusable = true;
	UPROPERTY(BlueprintAssignable)
	FOnFloatValueChangedEvent OnValueChanged;
	UPROPERTY(BlueprintAssignable)
	FOnMouseCaptureBeginEvent OnMouseCaptureBegin;
	UPROPERTY(BlueprintAssignable)
	FOnMouseCaptureEndEvent OnMouseCaptureEnd;

protected:
	TSharedRef<SWidget> RebuildWidget() override;

	TSharedPtr<SSlider> MySlider;
};
