// The environment tool panel of the scene UI shell: four tabs (sun and sky, HDR, fog, advanced) whose
// toggles, sliders, colour wheels and background chips are named by "Env." keys. User changes raise the
// panel's events; the controller pushes the scene's state back through the per-key setters, which raise
// nothing. State pushed before the layout exists is kept and shown once it is built.
#pragma once

#include "CoreMinimal.h"
#include "GUI/SceneUI/VornicSceneUIPanelBase.h"
#include "VornicSceneUIEnvironmentPanel.generated.h"

class UBorder;
class UTextBlock;
class UTexture2D;
class UVornicNewPortalGlyphIcon;
class UVornicNewPortalToggle;
class UVornicSceneUIColorWheel;
class UVornicSceneUISlider;
class UWidgetSwitcher;

DECLARE_MULTICAST_DELEGATE_TwoParams(FVornicEnvToggleEvent, FName, bool);
DECLARE_MULTICAST_DELEGATE_TwoParams(FVornicEnvValueEvent, FName, float);
DECLARE_MULTICAST_DELEGATE_TwoParams(FVornicEnvColorEvent, FName, const FLinearColor&);
DECLARE_MULTICAST_DELEGATE_OneParam(FVornicEnvBackgroundEvent, int32);

UCLASS()
class VORNICRIZIZIRI_API UVornicSceneUIEnvironmentPanel : public UVornicSceneUIPanelBase
{
	GENERATED_BODY()

public:
	FString PanelTitle() const override;

	// The slider's range (0..100, contrast and saturation 0..200).
	static void SliderRange(const FName& Key, float& OutMin, float& OutMax);

	// Shows page Index (also used by the guided tours).
	void SelectTab(int32 Index);

	void SetToggleState(const FName& Key, bool bOn);
	// Clamped to the slider's range.
	void SetSliderValue(const FName& Key, float Value);
	// Only the temperature and tint rows carry a value text of their own.
	void SetSliderValueText(const FName& Key, const FString& Text);
	// Disabled sliders are drawn at 40 % opacity.
	void SetSliderEnabled(const FName& Key, bool bEnabled);
	void SetWheelColor(const FName& Key, const FLinearColor& Color);
	void SetBackgroundType(int32 Chip);

	bool GetToggle(const FName& Key) const;
	float GetSliderValue(const FName& Key) const;
	FString GetSliderValueText(const FName& Key) const;
	bool IsSliderEnabled(const FName& Key) const;

	// The user's own changes: stored and raised (the widgets' handlers and scripted drivers use them).
	void UserToggle(const FName& Key, bool bOn);
	void UserSlide(const FName& Key, float Value);
	void UserPickBackground(int32 Chip);
	void UserPickColor(const FName& Key, const FLinearColor& Color);

	// The page shown: sun and sky, HDR, fog, advanced.
	int32 GetSelectedTab() const { return ActiveTab; }
	void ApplyTabStyles();
	void ApplyChipStyles();

	FVornicEnvToggleEvent OnEnvToggle;
	FVornicEnvValueEvent OnEnvValue;
	FVornicEnvColorEvent OnEnvColor;
	FVornicEnvBackgroundEvent OnEnvBackgroundType;

	int32 ActiveTab = 0;
	int32 ActiveBackgroundChip = 0;

	UPROPERTY(Transient)
	TArray<UWidget*> ColorGradingRows;
	UPROPERTY(Transient)
	TMap<FName, UVornicSceneUISlider*> SlidersByKey;
	UPROPERTY(Transient)
	TMap<FName, UVornicNewPortalToggle*> TogglesByKey;
	UPROPERTY(Transient)
	TMap<FName, UVornicSceneUIColorWheel*> WheelsByKey;
	UPROPERTY(Transient)
	UWidgetSwitcher* Pages = nullptr;
	UPROPERTY(Transient)
	TArray<UBorder*> TabUnderlines;
	UPROPERTY(Transient)
	TArray<UTextBlock*> TabTexts;
	UPROPERTY(Transient)
	TArray<UVornicNewPortalGlyphIcon*> TabIcons;
	UPROPERTY(Transient)
	TArray<UBorder*> ChipPlates;
	UPROPERTY(Transient)
	TArray<UTextBlock*> ChipLabels;
	UPROPERTY(Transient)
	UTextBlock* TemperatureValue = nullptr;
	UPROPERTY(Transient)
	UTextBlock* TintValue = nullptr;
	UPROPERTY(Transient)
	UTexture2D* TemperatureGradient = nullptr;
	UPROPERTY(Transient)
	UTexture2D* TintGradient = nullptr;
	UPROPERTY(Transient)
	UVornicSceneUIColorWheel* BackgroundColorWheel = nullptr;

	// The state pushed or picked, also before the layout exists.
	TMap<FName, bool> Toggles;
	TMap<FName, float> SliderValues;
	TMap<FName, FString> ValueTexts;
	TMap<FName, bool> SliderEnabled;
	TMap<FName, FLinearColor> WheelColors;
	int32 BackgroundChip = 0;

protected:
	void BuildPanelContent(UVerticalBox* Box) override;

	UWidget* BuildTab(const FName& Glyph, const FString& Label, int32 Index);
	UWidget* BuildGradientRow(const FString& Label, const FName& Key, float Value, UTexture2D* Texture, UVornicSceneUISlider*& OutSlider,
		UTextBlock*& OutValueText);
	UVornicSceneUISlider* AddValueSlider(UVerticalBox* Page, const FName& Key, const FString& Label, float MaxValue, float Value, float TopSpacing);

private:
	UVornicSceneUIColorWheel* NewEnvWheel(const FName& Key);
	UWidget* BuildChip(const FString& Label, int32 Index);
	void ClickChip(int32 Index);
	void ApplyBackgroundWheelVisibility();
	// Pushes the kept state into the widgets just built.
	void ApplyKeptState();
	// The live value texts of the temperature and tint rows while the user drags.
	void TrackGradientValue(FName Key, float Value);
};
