// The one world-space tooltip of the headset shell: a portal tooltip card on a widget component that
// the VR tooltip subsystem places over the hovered widget of a panel. It never ticks, takes no hits
// and is not replicated; it is drawn over true-colour pages and above the panels.
#pragma once

#include "CoreMinimal.h"
#include "GameFramework/Actor.h"
#include "VornicVRTooltipActor.generated.h"

class UMaterialInterface;
class UVornicNewPortalTooltip;
class UWidgetComponent;

UCLASS(NotPlaceable)
class VORNICRIZIZIRI_API AVornicVRTooltipActor : public AActor
{
	GENERATED_BODY()

public:
	// Drawn after the panels (which sort at 100).
	static constexpr int32 TipSortPriority = 102;

	AVornicVRTooltipActor();

	// Shows the text on the card, sized to it, with the material (none: the component's default).
	// An unchanged text (ignoring case) is neither set nor laid out again.
	void ShowTip(const FString& Text, UMaterialInterface* Material);

	UPROPERTY(VisibleAnywhere)
	UWidgetComponent* WidgetComponent = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalTooltip* Tip = nullptr;
	UPROPERTY(Transient)
	UMaterialInterface* AppliedMaterial = nullptr;
};
