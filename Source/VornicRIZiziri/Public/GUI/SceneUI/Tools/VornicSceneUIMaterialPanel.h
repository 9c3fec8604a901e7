// The material tool's panel: the editor of the selected material (type tabs, metal and water sub-tabs,
// colour slots with a colour wheel, parameter sliders), shown only with a selection, and below it the
// captured materials (Undo, the Delete / Apply / Pick tools and a grid of swatches). It holds no
// material logic: the material and colour picker controllers push state in and act on its events.
#pragma once

#include "CoreMinimal.h"
// Reflected arrays and maps of widgets need the complete widget types.
#include "Components/Border.h"
#include "Components/TextBlock.h"
#include "GUI/SceneUI/Tools/VornicSceneUISlider.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalIconButton.h"
#include "GUI/SceneUI/Tools/VornicSceneUIToolTypes.h"
#include "GUI/SceneUI/VornicSceneUIPanelBase.h"
#include "Templates/Function.h"
#include "VornicSceneUIMaterialPanel.generated.h"

class UVerticalBox;
class UWidget;
class UWrapBox;
class UVornicSceneUIColorWheel;

DECLARE_MULTICAST_DELEGATE_OneParam(FVornicSceneUIMaterialIndexEvent, int32);
DECLARE_MULTICAST_DELEGATE_TwoParams(FVornicSceneUIMaterialColorEvent, FName, FLinearColor);
DECLARE_MULTICAST_DELEGATE_TwoParams(FVornicSceneUIMaterialValueEvent, FName, float);
DECLARE_MULTICAST_DELEGATE_OneParam(FVornicSceneUIMaterialToolEvent, FName);

UCLASS()
class VORNICRIZIZIRI_API UVornicSceneUIMaterialPanel : public UVornicSceneUIPanelBase
{
	GENERATED_BODY()

public:
	FString PanelTitle() const override;

	FVornicSceneUIMaterialIndexEvent OnMaterialTab;
	FVornicSceneUIMaterialIndexEvent OnMaterialMetalSubTab;
	FVornicSceneUIMaterialIndexEvent OnMaterialWaterSubTab;
	FVornicSceneUIMaterialIndexEvent OnMaterialColorSlot;
	FVornicSceneUIMaterialColorEvent OnMaterialColor;
	FVornicSceneUIMaterialValueEvent OnMaterialValue;
	// The armed capture tool, none when disarmed.
	FVornicSceneUIMaterialToolEvent OnCapturedToolChanged;
	FSimpleMulticastDelegate OnRestoreClicked;
	FVornicSceneUIMaterialIndexEvent OnCapturedSelected;

	// 0 Plastic, 1 Metal, 2 Glass, 3 Emitter, 4 Water.
	int32 ActiveTab = 0;
	// 0 Metallic, 1 Metallic Paint.
	int32 MetalSubTab = 0;
	bool bMetalSubTabAllowed = true;
	// 0 Water, 1 Open Water.
	int32 WaterSubTab = 0;
	int32 ColorSlotCount = 1;
	// 0 the base colour, 1 the flakes colour of a metallic paint.
	int32 ActiveColorSlot = 0;
	int32 SelectedCapturedIndex = 0;
	UPROPERTY(Transient)
	TArray<FVornicSceneUICapturedSwatch> CapturedSwatches;
	UPROPERTY(Transient)
	TArray<UBorder*> CapturedRings;
	bool bHasSelection = false;
	FName CapturedTool;

	UPROPERTY(Transient)
	UTextBlock* HintText = nullptr;
	UPROPERTY(Transient)
	UVerticalBox* ContentBox = nullptr;
	UPROPERTY(Transient)
	TMap<FName, UVornicNewPortalIconButton*> CapturedToolButtons;
	UPROPERTY(Transient)
	TArray<UBorder*> TabPlates;
	UPROPERTY(Transient)
	TArray<UTextBlock*> TabLabels;
	UPROPERTY(Transient)
	UWidget* MetalSubTabRow = nullptr;
	UPROPERTY(Transient)
	TArray<UBorder*> MetalSubTabPlates;
	UPROPERTY(Transient)
	TArray<UTextBlock*> MetalSubTabLabels;
	UPROPERTY(Transient)
	UWidget* WaterSubTabRow = nullptr;
	UPROPERTY(Transient)
	TArray<UBorder*> WaterSubTabPlates;
	UPROPERTY(Transient)
	TArray<UTextBlock*> WaterSubTabLabels;
	UPROPERTY(Transient)
	UVornicSceneUIColorWheel* ColorWheel = nullptr;
	UPROPERTY(Transient)
	UWidget* ColorSlotRow = nullptr;
	UPROPERTY(Transient)
	TArray<UBorder*> ColorSlotPlates;
	UPROPERTY(Transient)
	TArray<UTextBlock*> ColorSlotLabels;
	UPROPERTY(Transient)
	UWrapBox* CapturedGrid = nullptr;
	UPROPERTY(Transient)
	UTextBlock* CapturedEmptyText = nullptr;
	UPROPERTY(Transient)
	TMap<FName, UVornicSceneUISlider*> SlidersByKey;
	UPROPERTY(Transient)
	TMap<FName, UWidget*> SliderRowsByKey;

	void SetActiveTab(int32 Tab);
	void SetMetalSubTab(int32 SubTab);
	void SetWaterSubTab(int32 SubTab);
	void SetMetalSubTabAllowed(bool bAllowed);
	void SetColorSlotCount(int32 Count);
	void SetActiveColorSlot(int32 Slot);
	// Without raising the slider's change event.
	void SetSliderValue(const FName& Key, float Value);
	void SetSliderVisible(const FName& Key, bool bVisible);
	// Moves the wheel; nothing while the user drags it.
	void SetMaterialColor(const FLinearColor& Color);
	void SetEditorEnabled(bool bEnabled);
	void SetHasSelection(bool bInHasSelection);
	// The selected index is taken unchecked: one outside the list highlights no tile.
	void SetCapturedMaterials(const TArray<FVornicSceneUICapturedSwatch>& Swatches, int32 Selected);
	void SetCapturedTool(const FName& Tool);

	void ApplyTabStyles();
	void ApplyMetalSubTabStyles();
	void ApplyWaterSubTabStyles();
	void ApplyColorSlotStyles();
	void ApplyCapturedToolStyles();
	void RebuildCapturedGrid();

	// A user's click on a colour slot and on a capture tool (as their buttons do).
	void ClickColorSlot(int32 Slot);
	void ToggleCapturedTool(const FName& Tool);
	void ClickCapturedTile(int32 Index);

protected:
	void BuildPanelContent(UVerticalBox* Body) override;

private:
	// One tab-like item: a transparent button over a plate and a label; hovering an inactive item
	// lights its plate.
	UWidget* NewPlateItem(TArray<UBorder*>& Plates, TArray<UTextBlock*>& Labels, const FString& Label, const FLinearColor& RestFill,
		float Radius, float LabelSize, const FName& Face, const FMargin& LabelPadding, TFunction<void()> OnClick, TFunction<bool()> IsActive);
	UWidget* NewSubTabRow(TArray<UBorder*>& Plates, TArray<UTextBlock*>& Labels, const FString& First, const FString& Second,
		FVornicSceneUIMaterialIndexEvent& Event, int32 UVornicSceneUIMaterialPanel::*Active);
	void ApplyRowVisibility(UWidget* Row, bool bShown);
	void SetRingHighlight(int32 Index, bool bHovered);
};
