// The portal's icon-only button: a square button of a given size drawing one glyph, in one of the
// portal's looks, with an active (accent) look the host switches on and off.
#pragma once

#include "CoreMinimal.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalWidget.h"
#include "VornicNewPortalIconButton.generated.h"

class UButton;
class USizeBox;
class UVornicNewPortalGlyphIcon;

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
	// Stores the look and restyles; may be called again at any time.
	void Configure(const FName& InGlyph, EVornicNewPortalIconButtonVariant InVariant, float InButtonSize, float InGlyphSize, const FString& InTooltip);
	void SetActive(bool bInActive);
	bool IsActive() const { return bActive; }
	void SetGlyphTint(const FLinearColor& Tint, bool bUse);
	const FName& GetGlyph() const { return Glyph; }
	const FString& GetTooltip() const { return Tooltip; }
	// The glyph's colour for the current look.
	FLinearColor GlyphColor() const;
	UButton* GetButton() const { return Button; }

	FSimpleMulticastDelegate OnClicked;

protected:
	void BuildLayout() override;

private:
	UFUNCTION()
	void HandleClicked();
	void Restyle();

	UPROPERTY(Transient)
	UButton* Button = nullptr;
	UPROPERTY(Transient)
	USizeBox* Box = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalGlyphIcon* Icon = nullptr;
	FName Glyph;
	EVornicNewPortalIconButtonVariant Variant = EVornicNewPortalIconButtonVariant::Ghost;
	float ButtonSize = 36.f;
	float GlyphSize = 18.f;
	FString Tooltip;
	FLinearColor TintOverride = FLinearColor::White;
	bool bUseTint = false;
	bool bActive = false;
};
