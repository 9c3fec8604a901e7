// The plain engine button inside the portal's text buttons, and the look overrides the portal's
// buttons share.
#pragma once

#include "CoreMinimal.h"
#include "Components/Button.h"
#include "Misc/Optional.h"
#include "VornicNewPortalButton.generated.h"

struct FButtonStyle;

UCLASS()
class VORNICRIZIZIRI_API UVornicNewPortalButton : public UButton
{
	GENERATED_BODY()
};

struct VORNICRIZIZIRI_API FVornicNewPortalButtonLook
{
	// The outline colour of the normal, hovered and pressed brushes becomes Color.
	static void OverrideOutline(FButtonStyle& Style, const FLinearColor& Color);
	// Hovered: a rounded box of Fill; pressed: the same with alpha times 1.6 (at most 1).
	static void OverrideHoverFill(FButtonStyle& Style, const FLinearColor& Fill, float Radius);
	// Click and touch methods that drags through a scroll box do not click (compact shell).
	static void MakePrecise(UButton* Button);
};
