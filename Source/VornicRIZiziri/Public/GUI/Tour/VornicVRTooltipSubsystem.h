// Tooltips for the panels of the headset shell. Panels there are drawn into widget components in the
// world and hovered by laser pointers (widget interaction components), where the window tooltips of
// the desktop never appear. Each frame in VR this subsystem looks at what the pawn's pointers hover,
// reads the tooltip of the hovered widget, and after a short dwell shows it on one world-space
// tooltip actor just above (or below) the widget on the panel's surface, facing the viewer.
#pragma once

#include "CoreMinimal.h"
#include "Layout/Geometry.h"
#include "Subsystems/WorldSubsystem.h"
#include "Templates/SharedPointer.h"
#include "UObject/WeakObjectPtr.h"
#include "VornicVRTooltipSubsystem.generated.h"

class APawn;
class APlayerController;
class AVornicVRTooltipActor;
class SWidget;
class UWidgetComponent;
class UWidgetInteractionComponent;

UCLASS()
class VORNICRIZIZIRI_API UVornicVRTooltipSubsystem : public UTickableWorldSubsystem
{
	GENERATED_BODY()

public:
	// A tooltip under a pointer: the panel's component, the widget that carries the tooltip, the
	// widget's geometry in the panel's window (render-target pixels) and the tooltip's text.
	struct FHoveredTip
	{
		TWeakObjectPtr<UWidgetComponent> Component;
		TWeakPtr<SWidget> Widget;
		FGeometry Geometry;
		FString Text;
	};

	// Seconds a tip is hovered before it shows.
	static constexpr float DwellSeconds = 0.3f;
	// Gap between the widget and its tip, and the tip height assumed before it has a size (pixels).
	static constexpr float TipMargin = 6.f;
	static constexpr float FallbackTipHeight = 32.f;

	void Deinitialize() override;
	void Tick(float DeltaTime) override;
	TStatId GetStatId() const override;

	// The tip under the pawn's pointers (its own, then those of the actors it owns): the tip already
	// hovered keeps priority, else the first found.
	bool FindHoveredTip(APawn* Pawn, FHoveredTip& Out) const;
	// The deepest widget under one pointer whose tooltip has a text.
	static bool FindTipUnder(UWidgetInteractionComponent* Pointer, FHoveredTip& Out);
	// The plain text of a widget's tooltip. A tooltip is either a widget or a text: a user widget's
	// tooltip gives a portal tooltip's text, or else the first non-empty text block of its tree; any
	// other tooltip widget gives nothing; without a tooltip widget, the tooltip text.
	static FString ReadTipText(const SWidget& Owner);
	// The tooltip actor shows the hovered tip and is placed over its widget.
	void ShowCurrent(APlayerController* Controller);
	// Hides the tooltip actor's component when it is visible.
	void HideTip();

	const FHoveredTip& GetHovered() const { return Hovered; }
	float GetHoverTime() const { return HoverTime; }
	AVornicVRTooltipActor* GetTooltipActor() const;

protected:
	bool DoesSupportWorldType(const EWorldType::Type WorldType) const override;

private:
	// A headset runs: an XR system reports a flag, the device is a standalone headset, or the
	// viewer's controller is in a VR mode.
	static bool IsHeadsetView(APlayerController* Controller);

	FHoveredTip Hovered;
	float HoverTime = 0.f;
	TWeakObjectPtr<AVornicVRTooltipActor> TooltipActor;
};
