/*
 * Builds the environment tool's panel, with four tabs over switched pages of toggles, sliders,
 * colour wheels and background chips. The controls feed the panel's own events, which outside
 * listeners turn into scene changes. In the other direction, setters write a value both to a kept
 * map and to the live widget, if there is one. The kept maps outlive the widgets, so values set
 * before the first build or between two builds are shown once BuildPanelContent has made the
 * controls.
 */
#include "GUI/SceneUI/Tools/VornicSceneUIEnvironmentPanel.h"

#include "Blueprint/WidgetTree.h"
#include "Components/Border.h"
#include "Components/Button.h"
#include "Components/HorizontalBox.h"
#include "Components/Overlay.h"
#include "Components/OverlaySlot.h"
#include "Components/SizeBox.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"
#include "Components/WidgetSwitcher.h"
#include "Engine/Texture2D.h"
#include "GUI/SceneUI/Tools/VornicSceneUIColorWheel.h"
#include "GUI/SceneUI/Tools/VornicSceneUISlider.h"
#include "GUI/SceneUI/Tools/VornicSceneUIToolTypes.h"
#include "GUI/SceneUI/VornicSceneUIStyle.h"
#include "GUI/Tour/VornicTourAnchors.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalClickProxy.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalGlyphIcon.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalToggle.h"
#include "System/VornicRIZiziriGlobals.h"

namespace VornicSceneUIEnvironmentPanelTables
{
	struct FEnvTab
	{
		const TCHAR* Glyph;
		const TCHAR* Key;
		const TCHAR* English;
	};
	// The position here is the tab index and must match the order in which BuildPanelContent adds
	// the pages to the switcher.
	const FEnvTab EnvTabs[] = {
		{TEXT("sun"), TEXT("SunAndSky"), TEXT("Sun And Sky")},
		{TEXT("image"), TEXT("HDR"), TEXT("HDR")},
		{TEXT("align-justify"), TEXT("Fog"), TEXT("Fog")},
		{TEXT("settings"), TEXT("Advanced"), TEXT("Advanced")},
	};

	struct FEnvChip
	{
		const TCHAR* Key;
		const TCHAR* English;
	};
	// The position is the chip number sent with OnEnvBackgroundType and expected by
	// SetBackgroundType. Chip 1 is the one that shows the colour wheel.
	const FEnvChip EnvChips[] = {
		{TEXT("Environment"), TEXT("Environment")},
		{TEXT("BackgroundColor"), TEXT("Color")},
		{TEXT("BackgroundImage"), TEXT("Image")},
	};

	constexpr float EnvChipRadius = 10.f;
	const FName EnvTemperatureKey(TEXT("Env.Temperature"));
	const FName EnvTintKey(TEXT("Env.Tint"));

	// Rounds halves up, also below zero, like the controller's helper, so the text shown during a
	// drag agrees with the one set on refresh.
	int32 EnvRoundHalfUp(double Value)
	{
		return int32(FMath::FloorToDouble(Value + 0.5));
	}
}

FString UVornicSceneUIEnvironmentPanel::PanelTitle() const
{
	return VornicNewPortalLoc(TEXT("Environment"), TEXT("Environment"));
}

// Limits for the kept value. They have to agree with the maximum each slider is given in
// BuildPanelContent; unknown keys get 0 to 100.
void UVornicSceneUIEnvironmentPanel::SliderRange(const FName& Key, float& OutMin, float& OutMax)
{
	OutMin = 0.f;
	OutMax = Key == FName(TEXT("Env.Contrast")) || Key == FName(TEXT("Env.Saturation")) ? 200.f : 100.f;
}

void UVornicSceneUIEnvironmentPanel::BuildPanelContent(UVerticalBox* Box)
{
	using namespace VornicSceneUIEnvironmentPanelTables;
	if (!Box)
	{
		return;
	}
	// These point at widgets of the previous build. The lists for tabs and chips are looked up by
	// index, so leftovers would shift the new entries. The kept values are left alone, because
	// ApplyKeptState needs them.
	SlidersByKey.Empty();
	TogglesByKey.Empty();
	WheelsByKey.Empty();
	TabUnderlines.Empty();
	TabTexts.Empty();
	TabIcons.Empty();
	ChipPlates.Empty();
	ChipLabels.Empty();

	// Tab bar above a rule.
	UHorizontalBox* TabBar = NewWidget<UHorizontalBox>();
	for (int32 Index = 0; Index < int32(UE_ARRAY_COUNT(EnvTabs)); ++Index)
	{
		AddTo(TabBar, BuildTab(EnvTabs[Index].Glyph, VornicNewPortalLoc(EnvTabs[Index].Key, EnvTabs[Index].English), Index), HAlign_Fill,
			VAlign_Fill, FMargin(0.f), 1.f);
	}
	UVerticalBox* TabColumn = NewWidget<UVerticalBox>();
	AddTo(TabColumn, TabBar);
	AddTo(TabColumn, NewHorizontalRule(0.08f));
	AddTo(Box, TabColumn, HAlign_Fill, VAlign_Fill, FMargin(8.f, 0.f, 8.f, 0.f));
	FVornicTourAnchors::Register(VornicTourAnchor::EnvTabs, TabBar);

	UVerticalBox* Body = NewPanelScrollBody(Box);
	Pages = NewWidget<UWidgetSwitcher>();
	// Leaves early without replaying the kept state, since there are no pages to hold controls.
	if (!Body || !Pages)
	{
		return;
	}
	AddTo(Body, Pages);
	FVornicTourAnchors::Register(VornicTourAnchor::EnvPage, Pages);

	// The initial states and values passed to these helpers show only where nothing has been kept
	// for the key; ApplyKeptState overrides them at the end of the build.
	auto Toggle = [this](UVerticalBox* Page, const TCHAR* LabelKey, const TCHAR* English, const TCHAR* Key, bool bInitial, float Gap) {
		UVornicNewPortalToggle* Made = nullptr;
		AddRow(Page, NewToggleRow(VornicNewPortalLoc(LabelKey, English), FName(Key), bInitial, OnEnvToggle, &Made), Gap);
		if (Made)
		{
			TogglesByKey.Add(FName(Key), Made);
		}
	};
	auto Rule = [this](UVerticalBox* Page, float Gap) {
		USizeBox* Made = NewHorizontalRule(0.08f);
		AddRow(Page, Made, Gap);
		return Made;
	};
	auto Wheel = [this](UVerticalBox* Page, const TCHAR* Key, float Gap) {
		UVornicSceneUIColorWheel* Made = NewEnvWheel(FName(Key));
		AddRow(Page, Made, Gap);
		return Made;
	};
	auto Slider = [this](UVerticalBox* Page, const TCHAR* Key, const TCHAR* LabelKey, const TCHAR* English, float Max, float Value, float Gap) {
		return AddValueSlider(Page, FName(Key), VornicNewPortalLoc(LabelKey, English), Max, Value, Gap);
	};

	// Sun and sky.
	UVerticalBox* Sun = NewWidget<UVerticalBox>();
	Toggle(Sun, TEXT("Enable"), TEXT("Enable"), TEXT("Env.SunSky"), true, 0.f);
	Toggle(Sun, TEXT("NightMode"), TEXT("Night Mode"), TEXT("Env.NightMode"), false, 13.f);
	Rule(Sun, 13.f);
	ColorGradingRows.Empty();
	TemperatureGradient = FVornicSceneUIStyle::MakeHorizontalGradientTexture(FLinearColor(0.23f, 0.48f, 0.84f, 1.f), FLinearColor::White,
		FLinearColor(1.f, 0.67f, 0.18f, 1.f));
	// Shared by both gradient rows and overwritten by the second. Each slider stays reachable
	// through SlidersByKey.
	UVornicSceneUISlider* Made = nullptr;
	UWidget* TemperatureRow = BuildGradientRow(VornicNewPortalLoc(TEXT("Temperature"), TEXT("Temperature")), EnvTemperatureKey, 50.f,
		TemperatureGradient, Made, TemperatureValue);
	AddRow(Sun, TemperatureRow, 13.f);
	ColorGradingRows.Add(TemperatureRow);
	TintGradient = FVornicSceneUIStyle::MakeHorizontalGradientTexture(FLinearColor(0.25f, 0.68f, 0.31f, 1.f), FLinearColor::White,
		FLinearColor(0.70f, 0.25f, 0.84f, 1.f));
	UWidget* TintRow = BuildGradientRow(VornicNewPortalLoc(TEXT("Tint"), TEXT("Tint")), EnvTintKey, 50.f, TintGradient, Made, TintValue);
	AddRow(Sun, TintRow, 13.f);
	ColorGradingRows.Add(TintRow);
	if (TemperatureValue)
	{
		// The text for the starting slider value 50: 50 * 135 + 1500 = 8250. The tint text below
		// follows the same way, 50 * 2 - 100 = 0.
		TemperatureValue->SetText(FText::FromString(TEXT("8250K")));
	}
	if (TintValue)
	{
		TintValue->SetText(FText::FromString(TEXT("0%")));
	}
	// The event outlives a rebuild, so the earlier binding is removed first or each rebuild would
	// add another call. RemoveAll affects just this panel's bindings; those of other listeners
	// stay.
	OnEnvValue.RemoveAll(this);
	OnEnvValue.AddUObject(this, &UVornicSceneUIEnvironmentPanel::TrackGradientValue);
	ColorGradingRows.Add(Rule(Sun, 13.f));
	Slider(Sun, TEXT("Env.Elevation"), TEXT("Elevation"), TEXT("Elevation"), 100.f, 29.f, 13.f);
	Slider(Sun, TEXT("Env.Horizontal"), TEXT("Horizontal"), TEXT("Horizontal"), 100.f, 24.f, 10.f);
	Slider(Sun, TEXT("Env.SunStrength"), TEXT("SunStrength"), TEXT("Sun Strength"), 100.f, 10.f, 10.f);
	Slider(Sun, TEXT("Env.SkyStrength"), TEXT("SkyStrength"), TEXT("Sky Strength"), 100.f, 7.f, 10.f);
	AddTo(Pages, Sun);

	// HDR.
	UVerticalBox* Hdr = NewWidget<UVerticalBox>();
	Toggle(Hdr, TEXT("Enable"), TEXT("Enable"), TEXT("Env.HDR"), true, 0.f);
	Rule(Hdr, 13.f);
	Wheel(Hdr, TEXT("Env.HDRColor"), 13.f);
	Slider(Hdr, TEXT("Env.HDRBrightness"), TEXT("Brightness"), TEXT("Brightness"), 100.f, 7.f, 13.f);
	AddTo(Pages, Hdr);

	// Fog.
	UVerticalBox* Fog = NewWidget<UVerticalBox>();
	Toggle(Fog, TEXT("Enable"), TEXT("Enable"), TEXT("Env.Fog"), false, 0.f);
	Rule(Fog, 13.f);
	Wheel(Fog, TEXT("Env.FogColor"), 13.f);
	Slider(Fog, TEXT("Env.FogDensity"), TEXT("Density"), TEXT("Density"), 100.f, 9.f, 13.f);
	Slider(Fog, TEXT("Env.FogStart"), TEXT("StartDistance"), TEXT("Start Distance"), 100.f, 0.f, 10.f);
	AddTo(Pages, Fog);

	// Advanced.
	UVerticalBox* Advanced = NewWidget<UVerticalBox>();
	Slider(Advanced, TEXT("Env.LightsPower"), TEXT("LightsPower"), TEXT("Lights Power"), 100.f, 50.f, 0.f);
	ColorGradingRows.Add(Slider(Advanced, TEXT("Env.Exposure"), TEXT("Exposure"), TEXT("Exposure"), 100.f, 50.f, 10.f));
	// The 200 here and on the next row is repeated in SliderRange; with 100 there, kept values
	// such as 139 would be cut down.
	ColorGradingRows.Add(Slider(Advanced, TEXT("Env.Contrast"), TEXT("Contrast"), TEXT("Contrast"), 200.f, 139.f, 10.f));
	ColorGradingRows.Add(Slider(Advanced, TEXT("Env.Saturation"), TEXT("Saturation"), TEXT("Saturation"), 200.f, 139.f, 10.f));
	// AddValueSlider returns null when a slider can't be created, and the loop below uses each row
	// unchecked.
	ColorGradingRows.Remove(nullptr);
	for (UWidget* Row : ColorGradingRows)
	{
		Row->SetVisibility(ESlateVisibility::Visible);
	}
	Rule(Advanced, 13.f);
	AddRow(Advanced, NewSubHeader(VornicNewPortalLoc(TEXT("BackgroundType"), TEXT("Background Type"))), 13.f);
	UHorizontalBox* ChipRow = NewWidget<UHorizontalBox>();
	for (int32 Index = 0; Index < int32(UE_ARRAY_COUNT(EnvChips)); ++Index)
	{
		// A gap follows the first two of the three chips, not the last.
		AddTo(ChipRow, BuildChip(VornicNewPortalLoc(EnvChips[Index].Key, EnvChips[Index].English), Index), HAlign_Fill, VAlign_Center,
			FMargin(0.f, 0.f, Index < 2 ? 6.f : 0.f, 0.f));
	}
	AddRow(Advanced, ChipRow, 10.f);
	BackgroundColorWheel = Wheel(Advanced, TEXT("Env.BackgroundColor"), 13.f);
	AddTo(Pages, Advanced);

	// A rebuild returns to the tab that was open. The clamp is only meaningful once the pages have
	// been added.
	Pages->SetActiveWidgetIndex(FMath::Clamp(ActiveTab, 0, Pages->GetChildrenCount() - 1));
	// Comes after the rows are built, because it finds the controls through the key maps they
	// fill.
	ApplyKeptState();
	ApplyTabStyles();
	ApplyChipStyles();
	ApplyBackgroundWheelVisibility();
}

// Stacks a transparent button, the icon and label, and an underline. What lies over the button
// ignores hit tests so that clicks and hovers reach it. The icon, text and underline are appended
// to parallel lists, so tabs have to be built in index order.
UWidget* UVornicSceneUIEnvironmentPanel::BuildTab(const FName& Glyph, const FString& Label, int32 Index)
{
	UOverlay* Tab = NewWidget<UOverlay>();
	UButton* Surface = NewWidget<UButton>(*FString::Printf(TEXT("EnvironmentTab%d"), Index));
	StyleButton(Surface, FLinearColor::Transparent, 0.f);
	AddTo(Tab, Surface);

	UVerticalBox* Face = NewWidget<UVerticalBox>();
	Face->SetVisibility(ESlateVisibility::HitTestInvisible);
	UVornicNewPortalGlyphIcon* Icon = NewIcon(Glyph, 20.f, FVornicNewPortalStyle::Text5());
	AddTo(Face, Icon, HAlign_Center, VAlign_Fill, FMargin(0.f, 10.f, 0.f, 5.f));
	UTextBlock* Text = NewText(Label, 11.f, FVornicNewPortalStyle::Text5(), TEXT("Bold"));
	AddTo(Face, Text, HAlign_Center, VAlign_Fill, FMargin(2.f, 0.f, 2.f, 10.f));
	AddTo(Tab, Face);
	TabIcons.Add(Icon);
	TabTexts.Add(Text);

	USizeBox* UnderlineBox = NewWidget<USizeBox>();
	UnderlineBox->SetHeightOverride(2.f);
	UnderlineBox->SetVisibility(ESlateVisibility::HitTestInvisible);
	UBorder* Underline = NewRoundedBorder(FVornicNewPortalStyle::Accent(), 1.f, FLinearColor::Transparent, 0.f);
	Underline->SetVisibility(ESlateVisibility::HitTestInvisible);
	UnderlineBox->AddChild(Underline);
	AddTo(Tab, UnderlineBox, HAlign_Fill, VAlign_Bottom);
	TabUnderlines.Add(Underline);

	// The click and hover callbacks may outlive the panel, so they hold it weakly and do nothing
	// once it is gone.
	TWeakObjectPtr<UVornicSceneUIEnvironmentPanel> WeakThis(this);
	UVornicNewPortalClickProxy::Bind(this, Surface, [WeakThis, Index]() {
		if (UVornicSceneUIEnvironmentPanel* Panel = WeakThis.Get())
		{
			Panel->SelectTab(Index);
		}
	});
	UVornicSceneUIHoverProxy::Bind(this, Surface, [WeakThis, Index](bool bHovered) {
		UVornicSceneUIEnvironmentPanel* Panel = WeakThis.Get();
		// The active tab keeps its accent colour; without this check, leaving it with the pointer
		// would grey it out.
		if (!Panel || Index == Panel->ActiveTab)
		{
			return;
		}
		const FLinearColor Tint = bHovered ? FVornicNewPortalStyle::Text2() : FVornicNewPortalStyle::Text5();
		if (Panel->TabTexts.IsValidIndex(Index) && Panel->TabTexts[Index])
		{
			Panel->TabTexts[Index]->SetColorAndOpacity(FSlateColor(Tint));
		}
		if (Panel->TabIcons.IsValidIndex(Index) && Panel->TabIcons[Index])
		{
			Panel->TabIcons[Index]->SetTint(Tint);
		}
	});
	return Tab;
}

// Same stacking as a tab, but the state shows in the coloured plate between button and label.
// ApplyChipStyles finds plates and labels by index, so the order of the calls matters here too.
UWidget* UVornicSceneUIEnvironmentPanel::BuildChip(const FString& Label, int32 Index)
{
	using namespace VornicSceneUIEnvironmentPanelTables;
	UOverlay* Chip = NewWidget<UOverlay>();
	UButton* Surface = NewWidget<UButton>(*FString::Printf(TEXT("EnvironmentChip%d"), Index));
	StyleButton(Surface, FLinearColor::Transparent, EnvChipRadius);
	AddTo(Chip, Surface);
	UBorder* Plate = NewRoundedBorder(FLinearColor::Transparent, EnvChipRadius, FLinearColor::Transparent, 0.f);
	Plate->SetVisibility(ESlateVisibility::HitTestInvisible);
	AddTo(Chip, Plate);
	UTextBlock* Text = NewText(Label, 13.f, FVornicNewPortalStyle::Text5(), TEXT("Bold"));
	Text->SetVisibility(ESlateVisibility::HitTestInvisible);
	AddTo(Chip, Text, HAlign_Center, VAlign_Center, FMargin(15.f, 9.f, 15.f, 9.f));
	ChipPlates.Add(Plate);
	ChipLabels.Add(Text);

	TWeakObjectPtr<UVornicSceneUIEnvironmentPanel> WeakThis(this);
	UVornicNewPortalClickProxy::Bind(this, Surface, [WeakThis, Index]() {
		if (UVornicSceneUIEnvironmentPanel* Panel = WeakThis.Get())
		{
			Panel->ClickChip(Index);
		}
	});
	UVornicSceneUIHoverProxy::Bind(this, Surface, [WeakThis, Index](bool bHovered) {
		UVornicSceneUIEnvironmentPanel* Panel = WeakThis.Get();
		// The chosen chip's plate carries the accent fill, which a hover must not replace.
		if (!Panel || Index == Panel->ActiveBackgroundChip || !Panel->ChipPlates.IsValidIndex(Index) || !Panel->ChipPlates[Index])
		{
			return;
		}
		Panel->ChipPlates[Index]->SetBrush(
			FVornicNewPortalStyle::RoundedBox(bHovered ? FVornicNewPortalStyle::Border(0.08f) : FLinearColor::Transparent, EnvChipRadius));
	});
	return Chip;
}

// Puts the label and value text in a header of its own, with an unlabelled slider below. The text
// starts empty and is filled by the caller or by SetSliderValueText. If the slider can't be
// created, the row comes back with just the header and OutSlider is null.
UWidget* UVornicSceneUIEnvironmentPanel::BuildGradientRow(const FString& Label, const FName& Key, float Value, UTexture2D* Texture,
	UVornicSceneUISlider*& OutSlider, UTextBlock*& OutValueText)
{
	UVerticalBox* Row = NewWidget<UVerticalBox>();
	UHorizontalBox* Header = NewWidget<UHorizontalBox>();
	AddTo(Header, NewText(Label, 13.f, FVornicNewPortalStyle::Text1(), TEXT("Bold")), HAlign_Fill, VAlign_Center, FMargin(0.f), 1.f);
	OutValueText = NewText(FString(), 12.f, FVornicNewPortalStyle::Text5(), TEXT("Regular"));
	AddTo(Header, OutValueText, HAlign_Fill, VAlign_Center);
	AddTo(Row, Header, HAlign_Fill, VAlign_Fill, FMargin(0.f, 0.f, 0.f, 6.f));

	OutSlider = CreateWidget<UVornicSceneUISlider>(this);
	if (OutSlider)
	{
		OutSlider->Configure(Key, FString(), 0.f, 100.f, FMath::Clamp(Value, 0.f, 100.f), TEXT("%"));
		OutSlider->SetGradientTrack(Texture);
		// Passes the slider's change on as the panel's own event. The weak binding keeps it from
		// running after the panel is gone.
		OutSlider->OnValueChanged.AddWeakLambda(this, [this](FName SliderKey, float SliderValue) { OnEnvValue.Broadcast(SliderKey, SliderValue); });
		SlidersByKey.Add(Key, OutSlider);
		AddTo(Row, OutSlider);
	}
	return Row;
}

// Makes a plain percentage slider, registers it under its key and adds it to the page. On failure
// it returns null and registers nothing.
UVornicSceneUISlider* UVornicSceneUIEnvironmentPanel::AddValueSlider(UVerticalBox* Page, const FName& Key, const FString& Label, float MaxValue,
	float Value, float TopSpacing)
{
	UVornicSceneUISlider* Slider = CreateWidget<UVornicSceneUISlider>(this);
	if (!Slider)
	{
		return nullptr;
	}
	Slider->Configure(Key, Label, 0.f, MaxValue, Value, TEXT("%"));
	Slider->OnValueChanged.AddWeakLambda(this, [this](FName SliderKey, float SliderValue) { OnEnvValue.Broadcast(SliderKey, SliderValue); });
	SlidersByKey.Add(Key, Slider);
	AddRow(Page, Slider, TopSpacing);
	return Slider;
}

UVornicSceneUIColorWheel* UVornicSceneUIEnvironmentPanel::NewEnvWheel(const FName& Key)
{
	UVornicSceneUIColorWheel* Wheel = CreateWidget<UVornicSceneUIColorWheel>(this);
	if (!Wheel)
	{
		return nullptr;
	}
	// Built now, so that its own layout does not undo the visibility this panel gives it.
	Wheel->EnsureLayoutBuilt();
	Wheel->Key = Key;
	// White with a hue already chosen. SetColor could not do this, since a colour without
	// saturation leaves the wheel's hue unchanged.
	Wheel->Hue = 180.f;
	Wheel->Saturation = 0.f;
	Wheel->Value = 1.f;
	Wheel->ApplyIndicators();
	Wheel->OnColorChanged.AddWeakLambda(this, [this](FName WheelKey, FLinearColor Color) {
		// Kept before it is broadcast, so a listener that causes a rebuild finds the new colour.
		WheelColors.Add(WheelKey, Color);
		OnEnvColor.Broadcast(WheelKey, Color);
	});
	WheelsByKey.Add(Key, Wheel);
	return Wheel;
}

// Puts the remembered values back into freshly built controls. Keys without a control are skipped
// but stay in the maps. Needs the key maps and the two value texts to be filled already.
void UVornicSceneUIEnvironmentPanel::ApplyKeptState()
{
	for (const TPair<FName, bool>& Pair : Toggles)
	{
		if (UVornicNewPortalToggle* Toggle = TogglesByKey.FindRef(Pair.Key))
		{
			Toggle->SetChecked(Pair.Value, false);
		}
	}
	for (const TPair<FName, float>& Pair : SliderValues)
	{
		if (UVornicSceneUISlider* Slider = SlidersByKey.FindRef(Pair.Key))
		{
			Slider->SetValue(Pair.Value, false);
		}
	}
	for (const TPair<FName, bool>& Pair : SliderEnabled)
	{
		SetSliderEnabled(Pair.Key, Pair.Value);
	}
	for (const TPair<FName, FLinearColor>& Pair : WheelColors)
	{
		if (UVornicSceneUIColorWheel* Wheel = WheelsByKey.FindRef(Pair.Key))
		{
			Wheel->SetColor(Pair.Value);
		}
	}
	for (const TPair<FName, FString>& Pair : ValueTexts)
	{
		SetSliderValueText(Pair.Key, Pair.Value);
	}
}

// Updates the number beside a gradient slider as it moves, ahead of any answer from the server.
// Temperature runs from 1500K to 15000K, and tint from -100% to 100%: slider 75 reads 50%. Other
// keys pass through untouched.
void UVornicSceneUIEnvironmentPanel::TrackGradientValue(FName Key, float Value)
{
	using namespace VornicSceneUIEnvironmentPanelTables;
	if (Key == EnvTemperatureKey)
	{
		SetSliderValueText(Key, FString::Printf(TEXT("%dK"), EnvRoundHalfUp(double(Value) * 135.0 + 1500.0)));
	}
	else if (Key == EnvTintKey)
	{
		SetSliderValueText(Key, FString::Printf(TEXT("%d%%"), EnvRoundHalfUp(double(Value) * 2.0 - 100.0)));
	}
}

void UVornicSceneUIEnvironmentPanel::SelectTab(int32 Index)
{
	if (Index == ActiveTab || Index < 0 || Index >= int32(UE_ARRAY_COUNT(VornicSceneUIEnvironmentPanelTables::EnvTabs)))
	{
		return;
	}
	// Stored even when no pages exist, so the next build opens on this tab.
	ActiveTab = Index;
	if (Pages && Index < Pages->GetChildrenCount())
	{
		Pages->SetActiveWidgetIndex(Index);
	}
	ApplyTabStyles();
}

void UVornicSceneUIEnvironmentPanel::ApplyTabStyles()
{
	for (int32 Index = 0; Index < TabUnderlines.Num(); ++Index)
	{
		const bool bActive = Index == ActiveTab;
		if (TabUnderlines[Index])
		{
			// Hidden rather than collapsed, so the underline keeps its space when it is not drawn.
			TabUnderlines[Index]->SetVisibility(bActive ? ESlateVisibility::HitTestInvisible : ESlateVisibility::Hidden);
		}
		// Overwrites any hover tint, so the tab just clicked turns to the accent colour and the
		// one left goes back to grey.
		const FLinearColor Tint = bActive ? FVornicNewPortalStyle::Accent() : FVornicNewPortalStyle::Text5();
		if (TabTexts.IsValidIndex(Index) && TabTexts[Index])
		{
			TabTexts[Index]->SetColorAndOpacity(FSlateColor(Tint));
		}
		if (TabIcons.IsValidIndex(Index) && TabIcons[Index])
		{
			TabIcons[Index]->SetTint(Tint);
		}
	}
}

void UVornicSceneUIEnvironmentPanel::ApplyChipStyles()
{
	using namespace VornicSceneUIEnvironmentPanelTables;
	for (int32 Index = 0; Index < ChipPlates.Num(); ++Index)
	{
		const bool bActive = Index == ActiveBackgroundChip;
		if (ChipPlates[Index])
		{
			ChipPlates[Index]->SetBrush(FVornicNewPortalStyle::RoundedBox(bActive ? FVornicNewPortalStyle::Accent() : FLinearColor::Transparent, EnvChipRadius));
		}
		if (ChipLabels.IsValidIndex(Index) && ChipLabels[Index])
		{
			ChipLabels[Index]->SetColorAndOpacity(FSlateColor(bActive ? FVornicNewPortalStyle::OnAccent() : FVornicNewPortalStyle::Text5()));
		}
	}
}

void UVornicSceneUIEnvironmentPanel::ApplyBackgroundWheelVisibility()
{
	if (BackgroundColorWheel)
	{
		// Collapsed frees the wheel's space on the page while another chip is active.
		BackgroundColorWheel->SetVisibility(ActiveBackgroundChip == 1 ? ESlateVisibility::Visible : ESlateVisibility::Collapsed);
	}
}

void UVornicSceneUIEnvironmentPanel::ClickChip(int32 Index)
{
	// A click on the chosen chip sends nothing. UserPickBackground has no such check and
	// broadcasts each time.
	if (Index == ActiveBackgroundChip)
	{
		return;
	}
	UserPickBackground(Index);
}

// Updates the kept value and the control without raising OnEnvToggle itself; UserToggle is the
// variant that also broadcasts.
void UVornicSceneUIEnvironmentPanel::SetToggleState(const FName& Key, bool bOn)
{
	Toggles.Add(Key, bOn);
	if (UVornicNewPortalToggle* Toggle = TogglesByKey.FindRef(Key))
	{
		Toggle->SetChecked(bOn, false);
	}
}

void UVornicSceneUIEnvironmentPanel::SetSliderValue(const FName& Key, float Value)
{
	float Min = 0.f;
	float Max = 0.f;
	SliderRange(Key, Min, Max);
	// Only the kept copy is clamped here, so 120 for elevation is remembered as 100; the slider is
	// handed the raw value.
	SliderValues.Add(Key, FMath::Clamp(Value, Min, Max));
	if (UVornicSceneUISlider* Slider = SlidersByKey.FindRef(Key))
	{
		Slider->SetValue(Value, false);
	}
}

void UVornicSceneUIEnvironmentPanel::SetSliderValueText(const FName& Key, const FString& Text)
{
	using namespace VornicSceneUIEnvironmentPanelTables;
	// Only the two gradient rows have a text of their own; for other keys the call is ignored and
	// nothing is kept.
	if (Key != EnvTemperatureKey && Key != EnvTintKey)
	{
		return;
	}
	UTextBlock* Target = Key == EnvTemperatureKey ? TemperatureValue : TintValue;
	ValueTexts.Add(Key, Text);
	if (Target)
	{
		Target->SetText(FText::FromString(Text));
	}
}

void UVornicSceneUIEnvironmentPanel::SetSliderEnabled(const FName& Key, bool bEnabled)
{
	SliderEnabled.Add(Key, bEnabled);
	if (UVornicSceneUISlider* Slider = SlidersByKey.FindRef(Key))
	{
		Slider->SetIsEnabled(bEnabled);
		// Fades the row to 40% so that it also looks disabled.
		Slider->SetRenderOpacity(bEnabled ? 1.f : 0.4f);
	}
}

void UVornicSceneUIEnvironmentPanel::SetWheelColor(const FName& Key, const FLinearColor& Color)
{
	UVornicSceneUIColorWheel* Wheel = WheelsByKey.FindRef(Key);
	// During a drag the incoming colour is not even kept; otherwise WheelColors would hold an
	// older colour than the one the user is picking.
	if (Wheel && Wheel->DragZone != UVornicSceneUIColorWheel::ZoneNone)
	{
		return;
	}
	WheelColors.Add(Key, Color);
	if (Wheel)
	{
		Wheel->SetColor(Color);
	}
}

void UVornicSceneUIEnvironmentPanel::SetBackgroundType(int32 Chip)
{
	// Chips outside the range land on the nearest one, so 5 selects chip 2. Only the look changes
	// here; nothing is broadcast.
	ActiveBackgroundChip = FMath::Clamp(Chip, 0, 2);
	ApplyChipStyles();
	ApplyBackgroundWheelVisibility();
}

// The live control wins over the kept value, as the user may have moved it since. A key known to
// neither reads as off.
bool UVornicSceneUIEnvironmentPanel::GetToggle(const FName& Key) const
{
	if (const UVornicNewPortalToggle* Toggle = TogglesByKey.FindRef(Key))
	{
		return Toggle->IsChecked();
	}
	return Toggles.FindRef(Key);
}

// Same order as GetToggle, with 0 for a key that is neither shown nor kept.
float UVornicSceneUIEnvironmentPanel::GetSliderValue(const FName& Key) const
{
	if (const UVornicSceneUISlider* Slider = SlidersByKey.FindRef(Key))
	{
		return Slider->Value;
	}
	return SliderValues.FindRef(Key);
}

FString UVornicSceneUIEnvironmentPanel::GetSliderValueText(const FName& Key) const
{
	if (const FString* Text = ValueTexts.Find(Key))
	{
		return *Text;
	}
	// Sliders without a kept text read as a rounded percentage, so a contrast of 139 gives "139%".
	return FString::Printf(TEXT("%d%%"), VornicSceneUIEnvironmentPanelTables::EnvRoundHalfUp(GetSliderValue(Key)));
}

bool UVornicSceneUIEnvironmentPanel::IsSliderEnabled(const FName& Key) const
{
	const bool* Enabled = SliderEnabled.Find(Key);
	// A key that was never set counts as enabled.
	return !Enabled || *Enabled;
}

// Acts like a user's change: the control is updated first and then the event goes out, so
// listeners already see the new state. The three methods that follow work in the same order.
void UVornicSceneUIEnvironmentPanel::UserToggle(const FName& Key, bool bOn)
{
	SetToggleState(Key, bOn);
	OnEnvToggle.Broadcast(Key, bOn);
}

void UVornicSceneUIEnvironmentPanel::UserSlide(const FName& Key, float Value)
{
	SetSliderValue(Key, Value);
	// Sends what the slider now holds rather than the value passed in, so listeners get the number
	// on display.
	OnEnvValue.Broadcast(Key, GetSliderValue(Key));
}

void UVornicSceneUIEnvironmentPanel::UserPickBackground(int32 Chip)
{
	SetBackgroundType(Chip);
	OnEnvBackgroundType.Broadcast(Chip);
}

void UVornicSceneUIEnvironmentPanel::UserPickColor(const FName& Key, const FLinearColor& Color)
{
	SetWheelColor(Key, Color);
	OnEnvColor.Broadcast(Key, Color);
}
