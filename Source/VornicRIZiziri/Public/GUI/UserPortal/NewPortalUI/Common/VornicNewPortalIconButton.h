// The portal's icon-only button: a square button drawing one glyph in one of five looks, with an
// active (selected) look, a rotatable glyph and an optional tooltip.
#pragma once

#include "CoreMinimal.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalWidget.h"
#include "Misc/Optional.h"
#include "VornicNewPortalIconButton.generated.h"

class UButton;
class UVornicNewPortalGlyphIcon;
struct FButtonStyle;

UENUM()
enum class EVornicNewPortalIconButtonVariant : uint8
{
	Ghost = 0,
	Outlined = 1,
	Primary = 2,
	VRBlue = 3,
	Danger = 4,
};

UCLASS()
class VORNICRIZIZIRI_API UVornicNewPortalIconButton : public UVornicNewPortalWidget
{
	GENERATED_BODY()

public:
	// Stores the five values; a built button takes the new glyph, its rest colour and the tooltip,
	// not a new look or size.
	void Configure(const FName& InIcon, EVornicNewPortalIconButtonVariant InVariant, float InButtonSize, float InIconSize, const FString& InTooltip);
	void SetActive(bool bInActive);
	bool IsActive() const { return bActive; }
	void SetIconAngle(float Degrees);
	void ApplyButtonStyle();
	FButtonStyle MakeVariantStyle() const;
	// The glyph's colour at rest and under the pointer.
	FLinearColor RestColor() const;
	FLinearColor HoverColor() const;
	FLinearColor GlyphColor() const { return RestColor(); }
	// Sets (or clears) the glyph colour override and recolours the glyph.
	void SetGlyphTint(const FLinearColor& Tint, bool bUse);
	const FName& GetGlyph() const { return Icon; }
	const FString& GetTooltip() const { return TooltipText; }
	UButton* GetButton() const { return Button; }

	FSimpleMulticastDelegate OnClicked;

	FName Icon;
	TOptional<FLinearColor> IconColorOverride;
	TOptional<FLinearColor> OutlineColorOverride;
	TOptional<FLinearColor> HoverFillOverride;
	// The fill at rest (a ghost button over a field, for one).
	TOptional<FLinearColor> RestFillOverride;
	EVornicNewPortalIconButtonVariant Variant = EVornicNewPortalIconButtonVariant::Ghost;
	float ButtonSize = 38.f;
	float IconSize = 19.f;
	float IconAngle = 0.f;
	FString TooltipText;

	UPROPERTY(Transient)
	UButton* Button = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalGlyphIcon* IconWidget = nullptr;

protected:
	void BuildLayout() override;

private:
	UFUNCTION()
	void HandleClicked();
	UFUNCTION()
	void HandleHovered();
	UFUNCTION()
	void HandleUnhovered();

	bool bActive = false;
};
