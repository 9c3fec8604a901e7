// The environment tool panel of the scene UI shell: its toggles, sliders, colour wheels and background
// chips are named by "Env." keys. User changes raise the panel's events; the controller pushes the
// scene's state back through the per-key setters, which raise nothing.
#pragma once

#include "CoreMinimal.h"
#include "GUI/SceneUI/VornicSceneUIPanelBase.h"
#include "VornicSceneUIEnvironmentPanel.generated.h"

DECLARE_MULTICAST_DELEGATE_TwoParams(FVornicEnvToggleEvent, FName, bool);
DECLARE_MULTICAST_DELEGATE_TwoParams(FVornicEnvValueEvent, FName, float);
DECLARE_MULTICAST_DELEGATE_TwoParams(FVornicEnvColorEvent, FName, const FLinearColor&);
DECLARE_MULTICAST_DELEGATE_OneParam(FVornicEnvBackgroundEvent, int32);

UCLASS()
class VORNICRIZIZIRI_API UVornicSceneUIEnvironmentPanel : public UVornicSceneUIPanelBase
{
	GENERATED_BODY()

public:
	FString PanelTitle() const;

	// The slider's range (0..100, contrast and saturation 0..200).
	static void SliderRange(const FName& Key, float& OutMin, float& OutMax);

	void SetToggleState(const FName& Key, bool bOn) { Toggles.Add(Key, bOn); }
	// Clamped to the slider's range.
	void SetSliderValue(const FName& Key, float Value);
	void SetSliderValueText(const FName& Key, const FString& Text) { ValueTexts.Add(Key, Text); }
	void SetSliderEnabled(const FName& Key, bool bEnabled) { SliderEnabled.Add(Key, bEnabled); }
	void SetWheelColor(const FName& Key, const FLinearColor& Color) { WheelColors.Add(Key, Color); }
	void SetBackgroundType(int32 Chip) { BackgroundChip = Chip; }

	bool GetToggle(const FName& Key) const { return Toggles.FindRef(Key); }
	float GetSliderValue(const FName& Key) const { return SliderValues.FindRef(Key); }
	FString GetSliderValueText(const FName& Key) const;
	bool IsSliderEnabled(const FName& Key) const;

	// The user's own changes: stored and raised.
	void UserToggle(const FName& Key, bool bOn);
	void UserSlide(const FName& Key, float Value);
	void UserPickBackground(int32 Chip);
	void UserPickColor(const FName& Key, const FLinearColor& Color);

	// The page shown: sun and sky, HDR, fog, advanced (clamped to those four).
	void SelectTab(int32 Index) { SelectedTab = FMath::Clamp(Index, 0, NumTabs - 1); }
	int32 GetSelectedTab() const { return SelectedTab; }
	static constexpr int32 NumTabs = 4;
	int32 SelectedTab = 0;

	FVornicEnvToggleEvent OnEnvToggle;
	FVornicEnvValueEvent OnEnvValue;
	FVornicEnvColorEvent OnEnvColor;
	FVornicEnvBackgroundEvent OnEnvBackgroundType;

	TMap<FName, bool> Toggles;
	TMap<FName, float> SliderValues;
	TMap<FName, FString> ValueTexts;
	TMap<FName, bool> SliderEnabled;
	TMap<FName, FLinearColor> WheelColors;
	int32 BackgroundChip = 0;
};
