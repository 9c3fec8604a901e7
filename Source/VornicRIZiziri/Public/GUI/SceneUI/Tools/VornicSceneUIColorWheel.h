// The hue-saturation-value colour picker of the scene UI's panels: a saturation bar, a hue disc
// (hue around the rim, saturation along the radius) and a value bar. Left-button drags on any of the
// three report the wheel's key and the picked linear colour; colours pushed from outside never report.
#pragma once

#include "CoreMinimal.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalWidget.h"
#include "Input/Reply.h"
#include "VornicSceneUIColorWheel.generated.h"

class UBorder;
class UImage;
class UTexture2D;

DECLARE_MULTICAST_DELEGATE_TwoParams(FVornicSceneUIColorChanged, FName, FLinearColor);

UCLASS()
class VORNICRIZIZIRI_API UVornicSceneUIColorWheel : public UVornicNewPortalWidget
{
	GENERATED_BODY()

public:
	// The areas a drag can run on.
	static constexpr uint8 ZoneNone = 0;
	static constexpr uint8 ZoneDisc = 1;
	static constexpr uint8 ZoneSaturation = 2;
	static constexpr uint8 ZoneValue = 3;

	FVornicSceneUIColorChanged OnColorChanged;
	FName Key;
	float Hue = 0.f;
	float Saturation = 0.f;
	float Value = 1.f;
	uint8 DragZone = ZoneNone;
	UPROPERTY(Transient)
	UImage* WheelImage = nullptr;
	UPROPERTY(Transient)
	UImage* SaturationBarImage = nullptr;
	UPROPERTY(Transient)
	UImage* ValueBarImage = nullptr;
	UPROPERTY(Transient)
	UBorder* Dot = nullptr;
	UPROPERTY(Transient)
	UBorder* SaturationIndicator = nullptr;
	UPROPERTY(Transient)
	UBorder* ValueIndicator = nullptr;
	UPROPERTY(Transient)
	UTexture2D* WheelTexture = nullptr;
	UPROPERTY(Transient)
	UTexture2D* HueTexture = nullptr;
	UPROPERTY(Transient)
	UTexture2D* ShadeTexture = nullptr;

	// A colour from outside; ignored while the user drags, never reported.
	void SetColor(const FLinearColor& Color);
	void ApplyIndicators();
	void UpdateBarGradients();
	uint8 ZoneAt(const FVector2D& AbsolutePosition) const;
	// Updates the state from the pointer within the dragged area, redraws and reports.
	void PickFromPointer(const FPointerEvent& Event);
	bool BlocksPanelDrag() const override { return true; }

	// The pure colour of the current hue, quantised to 256 steps.
	FLinearColor HueColor() const;
	// The colour the wheel stands at (alpha 1).
	FLinearColor CurrentColor() const;

	FReply NativeOnMouseButtonDown(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent) override;
	FReply NativeOnMouseButtonUp(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent) override;
	FReply NativeOnMouseMove(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent) override;

protected:
	void BuildLayout() override;

private:
	UImage* ZoneImage(uint8 Zone) const;
	UImage* NewBar(class UHorizontalBox* Row, UTexture2D* Texture, UBorder*& OutIndicator, const FMargin& Padding);
};
