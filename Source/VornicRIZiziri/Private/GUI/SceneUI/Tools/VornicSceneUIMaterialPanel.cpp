/*
 * Builds the material editor's widgets and keeps their look in step with a small set of state
 * fields: active tab, sub-tabs, colour slot, selection, captured swatches and armed tool. Setters
 * called from outside store a value and restyle without broadcasting, while clicks raise events
 * for a listener to act on. BuildPanelContent creates the widgets and fills the plate arrays and
 * key maps that the setters search, then reapplies the stored state. Plates and labels share one
 * index, which is also the number sent in tab events, so the order of creation matters.
 */
#include "GUI/SceneUI/Tools/VornicSceneUIMaterialPanel.h"

#include "Blueprint/WidgetTree.h"
#include "Components/Border.h"
#include "Components/Button.h"
#include "Components/HorizontalBox.h"
#include "Components/Image.h"
#include "Components/Overlay.h"
#include "Components/SizeBox.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"
#include "Components/WrapBox.h"
#include "Engine/Texture2D.h"
#include "GUI/SceneUI/Tools/VornicSceneUIColorWheel.h"
#include "GUI/SceneUI/Tools/VornicSceneUISlider.h"
#include "GUI/Tour/VornicTourAnchors.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalClickProxy.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalIconButton.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"
#include "System/VornicRIZiziriGlobals.h"
#include "UObject/UObjectGlobals.h"

namespace VornicSceneUIMaterialPanelTables
{
	struct FTab
	{
		const TCHAR* Key;
		const TCHAR* English;
	};
	// The position in this table is the tab's number: it is broadcast on a click and compared with
	// ActiveTab. Metal must stay at 1 and Water at 4, because the sub-tab rows test for those
	// numbers.
	const FTab Tabs[] = {
		{TEXT("MaterialPlastic"), TEXT("Plastic")},
		{TEXT("MaterialMetal"), TEXT("Metal")},
		{TEXT("MaterialGlass"), TEXT("Glass")},
		{TEXT("MaterialEmitter"), TEXT("Emitter")},
		{TEXT("MaterialWater"), TEXT("Water")},
	};

	// Key identifies the parameter in events and in the slider maps, while LabelKey and English
	// only choose the caption. The two can differ: Material.FlakesScale is captioned Size. Start
	// is a percentage and is clamped to 0 to 100 when the slider is configured.
	struct FSliderDef
	{
		const TCHAR* Key;
		const TCHAR* LabelKey;
		const TCHAR* English;
		float Start;
	};
	const FSliderDef Sliders[] = {
		{TEXT("Material.Reflection"), TEXT("Reflection"), TEXT("Reflection"), 60.f},
		{TEXT("Material.Roughness"), TEXT("Roughness"), TEXT("Roughness"), 27.f},
		{TEXT("Material.IOR"), TEXT("IOR"), TEXT("IOR"), 50.f},
		{TEXT("Material.Alpha"), TEXT("Alpha"), TEXT("Alpha"), 100.f},
		{TEXT("Material.Emission"), TEXT("Emission"), TEXT("Emission"), 0.f},
		{TEXT("Material.Strength"), TEXT("Strength"), TEXT("Strength"), 0.f},
		{TEXT("Material.FlakesScale"), TEXT("Size"), TEXT("Size"), 0.f},
		{TEXT("Material.FlakesCoverage"), TEXT("Coverage"), TEXT("Coverage"), 0.f},
		{TEXT("Material.WaveSpeed"), TEXT("Speed"), TEXT("Speed"), 0.f},
		{TEXT("Material.WaterDepth"), TEXT("Depth"), TEXT("Depth"), 0.f},
		{TEXT("Material.WaveSize"), TEXT("WaveSize"), TEXT("Wave Size"), 0.f},
		{TEXT("Material.Turbidity"), TEXT("Turbidity"), TEXT("Turbidity"), 0.f},
	};

	struct FToolDef
	{
		const TCHAR* Glyph;
		const TCHAR* TooltipKey;
		const TCHAR* English;
		const TCHAR* Tool;
	};
	// These tools are toggles sharing CapturedTool, so at most one is lit. Undo is built
	// separately because it fires once and is never armed.
	const FToolDef Tools[] = {
		{TEXT("trash-2"), TEXT("Delete"), TEXT("Delete"), TEXT("Delete")},
		{TEXT("paintbrush"), TEXT("Apply"), TEXT("Apply"), TEXT("Apply")},
		{TEXT("pipette"), TEXT("Pick"), TEXT("Pick"), TEXT("Pick")},
	};

	constexpr float SwatchSize = 62.f;
	constexpr float SwatchRadius = 14.f;

	// Paints the plate at Active in the accent colour and the others in Rest. An Active that
	// matches no index leaves the whole group at rest. Labels are checked separately, so a missing
	// label does not stop its plate from being painted.
	void StylePlates(const TArray<UBorder*>& Plates, const TArray<UTextBlock*>& Labels, int32 Active, const FLinearColor& Rest, float Radius)
	{
		for (int32 Index = 0; Index < Plates.Num(); ++Index)
		{
			const bool bActive = Index == Active;
			if (Plates[Index])
			{
				Plates[Index]->SetBrush(FVornicNewPortalStyle::RoundedBox(bActive ? FVornicNewPortalStyle::Accent() : Rest, Radius));
			}
			if (Labels.IsValidIndex(Index) && Labels[Index])
			{
				Labels[Index]->SetColorAndOpacity(FSlateColor(bActive ? FVornicNewPortalStyle::OnAccent() : FVornicNewPortalStyle::Text5()));
			}
		}
	}
}

// A button's hover events are dynamic delegates, which can only call a reflected method of an
// object and cannot hold a lambda. This object stands between them: it stores the lambda and turns
// the two events into one call with true or false. Without a button nothing is created and null is
// returned.
UVornicSceneUIHoverProxy* UVornicSceneUIHoverProxy::Bind(UObject* Owner, UButton* Button, TFunction<void(bool)> Action)
{
	if (!Button)
	{
		return nullptr;
	}
	UVornicSceneUIHoverProxy* Proxy = NewObject<UVornicSceneUIHoverProxy>(Owner ? Owner : Button);
	Proxy->Action = MoveTemp(Action);
	Button->OnHovered.AddDynamic(Proxy, &UVornicSceneUIHoverProxy::HandleHovered);
	Button->OnUnhovered.AddDynamic(Proxy, &UVornicSceneUIHoverProxy::HandleUnhovered);
	return Proxy;
}

void UVornicSceneUIHoverProxy::HandleHovered()
{
	if (Action)
	{
		Action(true);
	}
}

void UVornicSceneUIHoverProxy::HandleUnhovered()
{
	if (Action)
	{
		Action(false);
	}
}

FString UVornicSceneUIMaterialPanel::PanelTitle() const
{
	return VornicNewPortalLoc(TEXT("MaterialEditor"), TEXT("Material Editor"));
}

// Stacks a button, a coloured plate and a label in one overlay and appends plate and label to the
// caller's arrays, so both land on the same index. OnClick runs on a press; IsActive is asked at
// hover time whether the plate is the chosen one.
UWidget* UVornicSceneUIMaterialPanel::NewPlateItem(TArray<UBorder*>& Plates, TArray<UTextBlock*>& Labels, const FString& Label,
	const FLinearColor& RestFill, float Radius, float LabelSize, const FName& Face, const FMargin& LabelPadding, TFunction<void()> OnClick,
	TFunction<bool()> IsActive)
{
	UOverlay* Item = NewWidget<UOverlay>();
	UButton* Surface = NewWidget<UButton>();
	StyleButton(Surface, FLinearColor::Transparent, Radius);
	AddTo(Item, Surface);
	UBorder* Plate = NewRoundedBorder(RestFill, Radius, FLinearColor::Transparent, 0.f);
	// The plate and the text lie above the button, so they must be invisible to hit testing or
	// they would swallow its clicks and hovers.
	Plate->SetVisibility(ESlateVisibility::HitTestInvisible);
	AddTo(Item, Plate);
	UTextBlock* Text = NewText(Label, LabelSize, FVornicNewPortalStyle::Text5(), Face);
	Text->SetVisibility(ESlateVisibility::HitTestInvisible);
	AddTo(Item, Text, HAlign_Center, VAlign_Center, LabelPadding);
	Plates.Add(Plate);
	Labels.Add(Text);

	// The hover lambda may outlive the plate, so it holds a weak pointer and does nothing once the
	// plate is gone.
	TWeakObjectPtr<UBorder> WeakPlate(Plate);
	UVornicNewPortalClickProxy::Bind(this, Surface, MoveTemp(OnClick));
	TSharedRef<TFunction<bool()>> Active = MakeShared<TFunction<bool()>>(MoveTemp(IsActive));
	auto Light = [WeakPlate, Active, RestFill, Radius](bool bHover) {
		// An active plate is skipped, so hovering never replaces its accent colour, and leaving it
		// does not paint it back to the rest colour.
		if (UBorder* P = WeakPlate.Get(); P && !(*Active)())
		{
			P->SetBrush(FVornicNewPortalStyle::RoundedBox(bHover ? FVornicNewPortalStyle::SurfaceHover() : RestFill, Radius));
		}
	};
	UVornicSceneUIHoverProxy::Bind(this, Surface, Light);
	return Item;
}

// Builds a two-way switch for either the metal or the water row. The pointer to member names the
// field to compare, so the test reads the current value at each hover rather than the value at
// build time. A click only broadcasts the index; the highlight moves when SetMetalSubTab or
// SetWaterSubTab is called.
UWidget* UVornicSceneUIMaterialPanel::NewSubTabRow(TArray<UBorder*>& Plates, TArray<UTextBlock*>& Labels, const FString& First,
	const FString& Second, FVornicSceneUIMaterialIndexEvent& Event, int32 UVornicSceneUIMaterialPanel::*Active)
{
	UHorizontalBox* Row = NewWidget<UHorizontalBox>();
	const FString Texts[] = {First, Second};
	FVornicSceneUIMaterialIndexEvent* Raise = &Event;
	for (int32 Index = 0; Index < 2; ++Index)
	{
		UWidget* Item = NewPlateItem(Plates, Labels, Texts[Index], FVornicNewPortalStyle::Surface(), 8.f, 10.f, TEXT("Regular"),
			FMargin(2.f, 6.f, 2.f, 6.f), [this, Raise, Index]() { Raise->Broadcast(Index); }, [this, Active, Index]() { return this->*Active == Index; });
		AddTo(Row, Item, HAlign_Fill, VAlign_Fill, FMargin(0.f, 0.f, Index == 0 ? 4.f : 0.f, 0.f), 1.f);
	}
	return Row;
}

// Can run again on the same panel: the lists are emptied first, the widgets made anew, and the
// stored state reapplied last. Slider positions are not part of that state and return to their
// table values.
void UVornicSceneUIMaterialPanel::BuildPanelContent(UVerticalBox* Body)
{
	using namespace VornicSceneUIMaterialPanelTables;
	// New plates are appended, so anything left from an earlier build would hold index 0 and the
	// styling code would paint the old widgets instead of the new ones.
	TabPlates.Empty();
	TabLabels.Empty();
	MetalSubTabPlates.Empty();
	MetalSubTabLabels.Empty();
	WaterSubTabPlates.Empty();
	WaterSubTabLabels.Empty();
	ColorSlotPlates.Empty();
	ColorSlotLabels.Empty();
	SlidersByKey.Empty();
	SliderRowsByKey.Empty();
	CapturedToolButtons.Empty();
	CapturedRings.Empty();

	UVerticalBox* Scroll = NewPanelScrollBody(Body);
	if (!Scroll)
	{
		return;
	}
	HintText = NewText(VornicNewPortalLoc(TEXT("SelectMaterialHint"), TEXT("Click an object in the scene to edit its material.")), 13.f,
		FVornicNewPortalStyle::Text5(), TEXT("Regular"));
	HintText->SetAutoWrapText(true);
	HintText->SetJustification(ETextJustify::Center);
	AddTo(Scroll, HintText);
	// The hint and this box take turns on screen: SetHasSelection shows one and collapses the
	// other. The captured materials further down go straight into Scroll, so they remain usable
	// with nothing selected.
	ContentBox = NewWidget<UVerticalBox>();
	AddTo(Scroll, ContentBox);

	// Type tabs.
	UHorizontalBox* TabRow = NewWidget<UHorizontalBox>();
	for (int32 Index = 0; Index < int32(UE_ARRAY_COUNT(Tabs)); ++Index)
	{
		// A click does not change ActiveTab here. The listener has to answer with SetActiveTab,
		// otherwise the old tab stays lit.
		UWidget* Item = NewPlateItem(TabPlates, TabLabels, VornicNewPortalLoc(Tabs[Index].Key, Tabs[Index].English), FVornicNewPortalStyle::Surface2(),
			9.f, 11.f, TEXT("Bold"), FMargin(2.f, 8.f, 2.f, 8.f), [this, Index]() { OnMaterialTab.Broadcast(Index); },
			[this, Index]() { return ActiveTab == Index; });
		// The gap sits on the right of each tab but the last: with five tabs, indices 0 to 3 get 4
		// and index 4 gets 0, so the row ends flush.
		AddTo(TabRow, Item, HAlign_Fill, VAlign_Fill, FMargin(0.f, 0.f, Index + 1 < int32(UE_ARRAY_COUNT(Tabs)) ? 4.f : 0.f, 0.f), 1.f);
	}
	AddRow(ContentBox, TabRow, 0.f);
	FVornicTourAnchors::Register(VornicTourAnchor::MaterialTypes, TabRow);

	MetalSubTabRow = NewSubTabRow(MetalSubTabPlates, MetalSubTabLabels, VornicNewPortalLoc(TEXT("MaterialMetallic"), TEXT("Metallic")),
		VornicNewPortalLoc(TEXT("MaterialMetallicPaint"), TEXT("Metallic Paint")), OnMaterialMetalSubTab, &UVornicSceneUIMaterialPanel::MetalSubTab);
	AddRow(ContentBox, MetalSubTabRow, 6.f);
	WaterSubTabRow = NewSubTabRow(WaterSubTabPlates, WaterSubTabLabels, VornicNewPortalLoc(TEXT("MaterialWater"), TEXT("Water")),
		VornicNewPortalLoc(TEXT("MaterialOpenWater"), TEXT("Open Water")), OnMaterialWaterSubTab, &UVornicSceneUIMaterialPanel::WaterSubTab);
	AddRow(ContentBox, WaterSubTabRow, 6.f);

	// Colour slots and the wheel.
	UHorizontalBox* ColorRow = NewWidget<UHorizontalBox>();
	UVerticalBox* Slots = NewWidget<UVerticalBox>();
	for (int32 Index = 0; Index < 2; ++Index)
	{
		USizeBox* Box = NewWidget<USizeBox>();
		Box->SetWidthOverride(28.f);
		Box->SetHeightOverride(28.f);
		// Slots are captioned from 1 but numbered from 0, so the button marked 2 reports slot 1.
		Box->AddChild(NewPlateItem(ColorSlotPlates, ColorSlotLabels, FString::FromInt(Index + 1), FVornicNewPortalStyle::Surface(), 8.f, 11.f,
			TEXT("Bold"), FMargin(0.f), [this, Index]() { ClickColorSlot(Index); }, [this, Index]() { return ActiveColorSlot == Index; }));
		AddTo(Slots, Box, HAlign_Center, VAlign_Fill, FMargin(0.f, 0.f, 0.f, Index == 0 ? 6.f : 0.f));
	}
	ColorSlotRow = Slots;
	AddTo(ColorRow, Slots, HAlign_Fill, VAlign_Center, FMargin(0.f, 0.f, 10.f, 0.f));
	ColorWheel = CreateWidget<UVornicSceneUIColorWheel>(this);
	if (ColorWheel)
	{
		ColorWheel->Key = TEXT("Material.Color");
		ColorWheel->Hue = 180.f;
		ColorWheel->Saturation = 0.f;
		ColorWheel->ApplyIndicators();
		// The weak lambda is tied to the panel and is not called once the panel has been
		// destroyed.
		ColorWheel->OnColorChanged.AddWeakLambda(this, [this](FName Key, FLinearColor Color) { OnMaterialColor.Broadcast(Key, Color); });
		AddTo(ColorRow, ColorWheel, HAlign_Fill, VAlign_Center, FMargin(0.f), 1.f);
	}
	AddRow(ContentBox, ColorRow, 13.f);
	FVornicTourAnchors::Register(VornicTourAnchor::MaterialColor, ColorRow);

	// Parameter sliders.
	for (const FSliderDef& Def : Sliders)
	{
		UVornicSceneUISlider* Slider = CreateWidget<UVornicSceneUISlider>(this);
		if (!Slider)
		{
			continue;
		}
		Slider->Configure(Def.Key, VornicNewPortalLoc(Def.LabelKey, Def.English), 0.f, 100.f, FMath::Clamp(Def.Start, 0.f, 100.f), TEXT("%"));
		Slider->OnValueChanged.AddWeakLambda(this, [this](FName Key, float Value) { OnMaterialValue.Broadcast(Key, Value); });
		SlidersByKey.Add(Def.Key, Slider);
		// The slider is its own row here, so both maps hold the same widget. They stay separate
		// because one serves value changes and the other visibility.
		SliderRowsByKey.Add(Def.Key, Slider);
		AddRow(ContentBox, Slider, 10.f);
	}

	// Captured materials.
	AddRow(Scroll, NewHorizontalRule(0.08f), 13.f);

	UHorizontalBox* Header = NewWidget<UHorizontalBox>();
	AddTo(Header, NewSubHeader(VornicNewPortalLoc(TEXT("CapturedMaterials"), TEXT("Captured Materials"))), HAlign_Fill, VAlign_Center, FMargin(0.f), 1.f);
	auto NewToolButton = [this, Header](const TCHAR* Glyph, const FString& Tooltip) {
		UVornicNewPortalIconButton* Button = CreateWidget<UVornicNewPortalIconButton>(this);
		if (Button)
		{
			Button->Configure(Glyph, EVornicNewPortalIconButtonVariant::Outlined, 28.f, 15.f, Tooltip);
			AddTo(Header, Button, HAlign_Fill, VAlign_Center, FMargin(4.f, 0.f, 0.f, 0.f));
		}
		return Button;
	};
	// The lambda returns null when the widget could not be created, which is why its callers test
	// the result before subscribing.
	if (UVornicNewPortalIconButton* Undo = NewToolButton(TEXT("corner-up-left"), VornicNewPortalLoc(TEXT("Undo"), TEXT("Undo"))))
	{
		Undo->OnClicked.AddWeakLambda(this, [this]() { OnRestoreClicked.Broadcast(); });
	}
	for (const FToolDef& Def : Tools)
	{
		// The name is copied into the click lambda, so the handler does not depend on the loop
		// variable.
		const FName Tool(Def.Tool);
		if (UVornicNewPortalIconButton* Button = NewToolButton(Def.Glyph, VornicNewPortalLoc(Def.TooltipKey, Def.English)))
		{
			Button->OnClicked.AddWeakLambda(this, [this, Tool]() { ToggleCapturedTool(Tool); });
			CapturedToolButtons.Add(Tool, Button);
			if (Tool == FName(TEXT("Pick")))
			{
				FVornicTourAnchors::Register(VornicTourAnchor::MaterialPick, Button);
			}
		}
	}
	AddRow(Scroll, Header, 13.f);
	FVornicTourAnchors::Register(VornicTourAnchor::MaterialCaptured, Header);

	CapturedGrid = NewWidget<UWrapBox>();
	CapturedGrid->SetInnerSlotPadding(FVector2D(10.0, 10.0));
	AddRow(Scroll, CapturedGrid, 10.f);
	CapturedEmptyText = NewText(VornicNewPortalLoc(TEXT("CapturedMaterialsHint"),
									TEXT("No captured materials yet \u2014 arm the pick tool and click an object to capture its material.")),
		12.f, FVornicNewPortalStyle::Text5(), TEXT("Regular"));
	CapturedEmptyText->SetJustification(ETextJustify::Center);
	CapturedEmptyText->SetAutoWrapText(true);
	// Hidden until RebuildCapturedGrid below has looked at the swatch list.
	CapturedEmptyText->SetVisibility(ESlateVisibility::Collapsed);
	AddTo(Scroll, CapturedEmptyText, HAlign_Fill, VAlign_Fill, FMargin(0.f, 12.f, 0.f, 12.f));

	// State set before this build is kept in fields and shown only now, since the styling methods
	// need the finished plates, rows and buttons.
	ApplyTabStyles();
	ApplyColorSlotStyles();
	RebuildCapturedGrid();
	ApplyCapturedToolStyles();
	SetHasSelection(bHasSelection);
}

void UVornicSceneUIMaterialPanel::ApplyRowVisibility(UWidget* Row, bool bShown)
{
	if (Row)
	{
		// A shown row ignores the mouse itself but lets its children receive it. Collapsed, unlike
		// hidden, also gives up the row's space in the layout.
		Row->SetVisibility(bShown ? ESlateVisibility::SelfHitTestInvisible : ESlateVisibility::Collapsed);
	}
}

// The sub-tab rows depend on ActiveTab as well, so they are restyled together with the main tabs.
void UVornicSceneUIMaterialPanel::ApplyTabStyles()
{
	ApplyMetalSubTabStyles();
	ApplyWaterSubTabStyles();
	VornicSceneUIMaterialPanelTables::StylePlates(TabPlates, TabLabels, ActiveTab, FVornicNewPortalStyle::Surface2(), 9.f);
}

void UVornicSceneUIMaterialPanel::ApplyMetalSubTabStyles()
{
	// The metal row needs both the Metal tab and the permission from SetMetalSubTabAllowed; the
	// water row needs only its tab.
	ApplyRowVisibility(MetalSubTabRow, bMetalSubTabAllowed && ActiveTab == 1);
	VornicSceneUIMaterialPanelTables::StylePlates(MetalSubTabPlates, MetalSubTabLabels, MetalSubTab, FVornicNewPortalStyle::Surface(), 8.f);
}

void UVornicSceneUIMaterialPanel::ApplyWaterSubTabStyles()
{
	ApplyRowVisibility(WaterSubTabRow, ActiveTab == 4);
	VornicSceneUIMaterialPanelTables::StylePlates(WaterSubTabPlates, WaterSubTabLabels, WaterSubTab, FVornicNewPortalStyle::Surface(), 8.f);
}

void UVornicSceneUIMaterialPanel::ApplyColorSlotStyles()
{
	ApplyRowVisibility(ColorSlotRow, ColorSlotCount >= 2);
	VornicSceneUIMaterialPanelTables::StylePlates(ColorSlotPlates, ColorSlotLabels, ActiveColorSlot, FVornicNewPortalStyle::Surface(), 8.f);
}

void UVornicSceneUIMaterialPanel::ApplyCapturedToolStyles()
{
	for (const TPair<FName, UVornicNewPortalIconButton*>& Pair : CapturedToolButtons)
	{
		if (Pair.Value)
		{
			Pair.Value->SetActive(Pair.Key == CapturedTool);
		}
	}
}

// Clamps to the tabs that exist: with five plates, 7 becomes 4 and -1 becomes 0. Before the panel
// is built there are no plates, so the stored tab becomes 0 whatever was asked for.
void UVornicSceneUIMaterialPanel::SetActiveTab(int32 Tab)
{
	const int32 Count = TabPlates.Num();
	ActiveTab = Count > 0 ? FMath::Clamp(Tab, 0, Count - 1) : 0;
	ApplyTabStyles();
}

void UVornicSceneUIMaterialPanel::SetMetalSubTab(int32 SubTab)
{
	// Anything above 0 means the second sub-tab, so the field holds 0 or 1 and always matches a
	// plate index.
	MetalSubTab = SubTab > 0 ? 1 : 0;
	ApplyMetalSubTabStyles();
}

void UVornicSceneUIMaterialPanel::SetWaterSubTab(int32 SubTab)
{
	WaterSubTab = SubTab > 0 ? 1 : 0;
	ApplyWaterSubTabStyles();
}

void UVornicSceneUIMaterialPanel::SetMetalSubTabAllowed(bool bAllowed)
{
	bMetalSubTabAllowed = bAllowed;
	ApplyMetalSubTabStyles();
}

// The count is held to 1 or 2. Dropping to 1 while slot 1 is active would leave a slot that cannot
// be seen selected, so the selection falls back to slot 0, without an event.
void UVornicSceneUIMaterialPanel::SetColorSlotCount(int32 Count)
{
	ColorSlotCount = Count < 2 ? 1 : 2;
	if (ActiveColorSlot >= ColorSlotCount)
	{
		ActiveColorSlot = 0;
	}
	ApplyColorSlotStyles();
}

void UVornicSceneUIMaterialPanel::SetActiveColorSlot(int32 Slot)
{
	ActiveColorSlot = FMath::Clamp(Slot, 0, ColorSlotCount - 1);
	ApplyColorSlotStyles();
}

// Unlike the tabs, a slot click takes effect here at once. Clicking the active slot raises no
// event, and the field is updated before the broadcast so that a listener reading the panel sees
// the new slot.
void UVornicSceneUIMaterialPanel::ClickColorSlot(int32 Slot)
{
	if (Slot == ActiveColorSlot)
	{
		return;
	}
	ActiveColorSlot = Slot;
	ApplyColorSlotStyles();
	OnMaterialColorSlot.Broadcast(Slot);
}

// A key that has no slider is ignored, so callers may pass parameters this panel does not offer.
void UVornicSceneUIMaterialPanel::SetSliderValue(const FName& Key, float Value)
{
	if (UVornicSceneUISlider* const* Slider = SlidersByKey.Find(Key); Slider && *Slider)
	{
		(*Slider)->SetValue(Value, false);
	}
}

void UVornicSceneUIMaterialPanel::SetSliderVisible(const FName& Key, bool bVisible)
{
	if (UWidget* const* Row = SliderRowsByKey.Find(Key); Row && *Row)
	{
		(*Row)->SetVisibility(bVisible ? ESlateVisibility::SelfHitTestInvisible : ESlateVisibility::Collapsed);
	}
}

void UVornicSceneUIMaterialPanel::SetMaterialColor(const FLinearColor& Color)
{
	if (ColorWheel)
	{
		ColorWheel->SetColor(Color);
	}
}

// Affects only the editing box: the captured materials stay enabled, and the sliders keep their
// values while dimmed.
void UVornicSceneUIMaterialPanel::SetEditorEnabled(bool bEnabled)
{
	if (ContentBox)
	{
		ContentBox->SetIsEnabled(bEnabled);
		ContentBox->SetRenderOpacity(bEnabled ? 1.f : 0.45f);
	}
}

void UVornicSceneUIMaterialPanel::SetHasSelection(bool bInHasSelection)
{
	bHasSelection = bInHasSelection;
	ApplyRowVisibility(HintText, !bHasSelection);
	if (HintText && !bHasSelection)
	{
		// ApplyRowVisibility lets children take the mouse; the hint has nothing to click, so it is
		// made fully transparent to the mouse.
		HintText->SetVisibility(ESlateVisibility::HitTestInvisible);
	}
	ApplyRowVisibility(ContentBox, bHasSelection);
}

// Selected is not checked against the list. A value that fits no tile, such as -1, simply leaves
// every ring unselected.
void UVornicSceneUIMaterialPanel::SetCapturedMaterials(const TArray<FVornicSceneUICapturedSwatch>& Swatches, int32 Selected)
{
	CapturedSwatches = Swatches;
	SelectedCapturedIndex = Selected;
	RebuildCapturedGrid();
}

void UVornicSceneUIMaterialPanel::SetCapturedTool(const FName& Tool)
{
	CapturedTool = Tool;
	ApplyCapturedToolStyles();
}

// Pressing the armed tool again disarms it and broadcasts NAME_None; pressing another switches
// directly. SetCapturedTool changes the same field without an event.
void UVornicSceneUIMaterialPanel::ToggleCapturedTool(const FName& Tool)
{
	CapturedTool = CapturedTool == Tool ? NAME_None : Tool;
	ApplyCapturedToolStyles();
	OnCapturedToolChanged.Broadcast(CapturedTool);
}

void UVornicSceneUIMaterialPanel::ClickCapturedTile(int32 Index)
{
	SelectedCapturedIndex = Index;
	RebuildCapturedGrid();
	OnCapturedSelected.Broadcast(Index);
}

// Hover takes precedence over selection. When the pointer leaves, the selected tile gets its full
// accent back and the others their faint border. The index is checked because the rings are
// replaced whenever the grid is rebuilt.
void UVornicSceneUIMaterialPanel::SetRingHighlight(int32 Index, bool bHovered)
{
	if (!CapturedRings.IsValidIndex(Index) || !CapturedRings[Index])
	{
		return;
	}
	const FLinearColor Outline = bHovered ? FVornicNewPortalStyle::AccentA(0.7f)
		: Index == SelectedCapturedIndex  ? FVornicNewPortalStyle::Accent()
										  : FVornicNewPortalStyle::Border(0.08f);
	CapturedRings[Index]->SetBrush(FVornicNewPortalStyle::RoundedBox(FLinearColor::Transparent, VornicSceneUIMaterialPanelTables::SwatchRadius, Outline, 2.f));
}

// Throws away the tiles and makes them again from CapturedSwatches. Rings are added in swatch
// order, so a ring's index equals its swatch's index, which the click and hover lambdas rely on.
void UVornicSceneUIMaterialPanel::RebuildCapturedGrid()
{
	using namespace VornicSceneUIMaterialPanelTables;
	if (!CapturedGrid)
	{
		return;
	}
	CapturedGrid->ClearChildren();
	CapturedRings.Empty();
	for (int32 Index = 0; Index < CapturedSwatches.Num(); ++Index)
	{
		const FVornicSceneUICapturedSwatch& Swatch = CapturedSwatches[Index];
		USizeBox* Tile = NewWidget<USizeBox>();
		Tile->SetWidthOverride(SwatchSize);
		Tile->SetHeightOverride(SwatchSize);
		UOverlay* Layers = NewWidget<UOverlay>();
		Tile->AddChild(Layers);
		UButton* Surface = NewWidget<UButton>();
		StyleButton(Surface, FLinearColor::Transparent, SwatchRadius);
		AddTo(Layers, Surface);
		UWidget* Face = nullptr;
		// A swatch with a preview picture shows it with rounded corners; without one the tile is a
		// flat plate in the swatch's colour.
		if (Swatch.Preview)
		{
			UImage* Image = NewWidget<UImage>();
			Image->SetBrush(FVornicNewPortalStyle::RoundedImage(Swatch.Preview, FVector4(SwatchRadius, SwatchRadius, SwatchRadius, SwatchRadius)));
			Face = Image;
		}
		else
		{
			Face = NewRoundedBorder(Swatch.Color, SwatchRadius, FLinearColor::Transparent, 0.f);
		}
		Face->SetVisibility(ESlateVisibility::HitTestInvisible);
		AddTo(Layers, Face);
		UBorder* Ring = NewRoundedBorder(FLinearColor::Transparent, SwatchRadius,
			Index == SelectedCapturedIndex ? FVornicNewPortalStyle::Accent() : FVornicNewPortalStyle::Border(0.08f), 2.f);
		// Face and ring cover the button, so they must let the mouse through for the tile to be
		// clickable.
		Ring->SetVisibility(ESlateVisibility::HitTestInvisible);
		AddTo(Layers, Ring);
		CapturedRings.Add(Ring);
		TWeakObjectPtr<UVornicSceneUIMaterialPanel> WeakThis(this);
		UVornicNewPortalClickProxy::Bind(this, Surface, [WeakThis, Index]() {
			if (WeakThis.IsValid())
			{
				WeakThis->ClickCapturedTile(Index);
			}
		});
		UVornicSceneUIHoverProxy::Bind(this, Surface, [WeakThis, Index](bool bHovered) {
			if (WeakThis.IsValid())
			{
				WeakThis->SetRingHighlight(Index, bHovered);
			}
		});
		CapturedGrid->AddChild(Tile);
	}
	if (CapturedEmptyText)
	{
		CapturedEmptyText->SetVisibility(CapturedSwatches.IsEmpty() ? ESlateVisibility::HitTestInvisible : ESlateVisibility::Collapsed);
	}
}
