// The labelled value slider of the scene UI's panels: an optional header with the label and the value
// as a whole number and unit, a rounded track with an accent fill (or a gradient texture) and a round
// thumb. Each slider carries a key and reports (key, value) for user moves; values set from outside
// report only when asked to.
#pragma once

#include "CoreMinimal.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalWidget.h"
#include "VornicSceneUISlider.generated.h"

class UImage;
class USizeBox;
class USlider;
class UTextBlock;
class UTexture2D;

DECLARE_MULTICAST_DELEGATE_TwoParams(FVornicSceneUISliderChanged, FName, float);

UCLASS()
class VORNICRIZIZIRI_API UVornicSceneUISlider : public UVornicNewPortalWidget
{
	GENERATED_BODY()

public:
	// Stores the slider's settings before its layout is built; the range is at least 0.0001 wide.
	void Configure(const FName& InKey, const FString& InLabel, float InMinValue, float InMaxValue, float InValue, const FString& InUnit);
	void SetValue(float InValue, bool bBroadcast);
	void SetGradientTrack(UTexture2D* Texture);
	void ApplyValueToWidgets();
	// The whole number nearest the value (halves up) and the unit.
	FString FormatValue() const;

	// A thumb movement reported by the engine slider.
	UFUNCTION()
	void HandleSliderChanged(float NewValue);

	FVornicSceneUISliderChanged OnValueChanged;
	FName Key;
	FString Label;
	bool bApplyingValue = false;
	FString Unit = TEXT("%");
	float MinValue = 0.f;
	float MaxValue = 100.f;
	float Value = 0.f;
	UPROPERTY()
	UTextBlock* ValueText = nullptr;
	UPROPERTY()
	USlider* Slider = nullptr;
	UPROPERTY()
	USizeBox* FillClip = nullptr;
	UPROPERTY()
	UImage* TrackImage = nullptr;
	UPROPERTY()
	UTexture2D* GradientTexture = nullptr;
	bool bHasGradient = false;
	// The culture reads right to left: the maximum is at the left end.
	bool bMirrored = false;

protected:
	void BuildLayout() override;

private:
	float Clamp(float InValue) const { return FMath::Max(FMath::Min(InValue, MaxValue), MinValue); }
};
