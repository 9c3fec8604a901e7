#include "GUI/SceneUI/Tools/VornicSceneUIEnvironmentPanel.h"

#include "System/VornicRIZiziriGlobals.h"

FString UVornicSceneUIEnvironmentPanel::PanelTitle() const
{
	return VornicNewPortalLoc(TEXT("Environment"), TEXT("Environment"));
}

void UVornicSceneUIEnvironmentPanel::SliderRange(const FName& Key, float& OutMin, float& OutMax)
{
	OutMin = 0.f;
	OutMax = Key == FName(TEXT("Env.Contrast")) || Key == FName(TEXT("Env.Saturation")) ? 200.f : 100.f;
}

void UVornicSceneUIEnvironmentPanel::SetSliderValue(const FName& Key, float Value)
{
	float Min = 0.f;
	float Max = 0.f;
	SliderRange(Key, Min, Max);
	SliderValues.Add(Key, FMath::Clamp(Value, Min, Max));
	ValueTexts.Remove(Key);
}

FString UVornicSceneUIEnvironmentPanel::GetSliderValueText(const FName& Key) const
{
	if (const FString* Text = ValueTexts.Find(Key))
	{
		return *Text;
	}
	return FString::Printf(TEXT("%d%%"), FMath::FloorToInt(GetSliderValue(Key) + 0.5f));
}

bool UVornicSceneUIEnvironmentPanel::IsSliderEnabled(const FName& Key) const
{
	const bool* Enabled = SliderEnabled.Find(Key);
	return !Enabled || *Enabled;
}

void UVornicSceneUIEnvironmentPanel::UserToggle(const FName& Key, bool bOn)
{
	Toggles.Add(Key, bOn);
	OnEnvToggle.Broadcast(Key, bOn);
}

void UVornicSceneUIEnvironmentPanel::UserSlide(const FName& Key, float Value)
{
	SetSliderValue(Key, Value);
	OnEnvValue.Broadcast(Key, SliderValues.FindRef(Key));
}

void UVornicSceneUIEnvironmentPanel::UserPickBackground(int32 Chip)
{
	BackgroundChip = Chip;
	OnEnvBackgroundType.Broadcast(Chip);
}

void UVornicSceneUIEnvironmentPanel::UserPickColor(const FName& Key, const FLinearColor& Color)
{
	WheelColors.Add(Key, Color);
	OnEnvColor.Broadcast(Key, Color);
}
