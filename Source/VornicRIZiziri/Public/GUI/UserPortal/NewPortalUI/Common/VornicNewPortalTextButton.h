// The portal's labelled button: a label with optional leading and trailing glyphs inside a plain
// button, in one of six looks. The creator sets the members and calls Configure before the first
// rebuild; the tree and the look are built once.
#pragma once

#include "CoreMinimal.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalWidget.h"
#include "Misc/Optional.h"
#include "VornicNewPortalTextButton.generated.h"

class UButton;
class USizeBox;
class UTextBlock;
class UVornicNewPortalGlyphIcon;

UENUM()
enum class EVornicNewPortalTextButtonVariant : uint8
{
	Primary = 0,
	Outlined = 1,
	VRBlue = 2,
	AccentOutline = 3,
	Danger = 4,
	Ghost = 5,
};

DECLARE_MULTICAST_DELEGATE_OneParam(FVornicNewPortalHoverChanged, bool);

UCLASS()
class VORNICRIZIZIRI_API UVornicNewPortalTextButton : public UVornicNewPortalWidget
{
	GENERATED_BODY()

public:
	void Configure(const FString& InLabel, EVornicNewPortalTextButtonVariant InVariant, const FName& InIcon, float InIconSize, int32 InFontSize,
		const FMargin& InPadding, float InHeight, EHorizontalAlignment InHAlign, const FName& InTrailingIcon);
	void SetLabel(const FString& Text);
	void SetLabelColor(const FLinearColor& Color);
	// The label keeps the width of the widest of these texts.
	void SetLabelMinWidthFor(const TArray<FString>& Labels);
	void ApplyLabelMinWidth();
	// The label box's minimum width from the last ApplyLabelMinWidth.
	float GetLabelMinWidth() const { return LabelMinWidth; }
	bool KeepsOwnClickMethod() const override { return bPressOnDown || bDownAndUpClick; }

	FSimpleMulticastDelegate OnClicked;
	FVornicNewPortalHoverChanged OnHoverChanged;
	FSimpleMulticastDelegate OnPressed;
	FSimpleMulticastDelegate OnReleased;

	bool bDownAndUpClick = false;
	bool bPressOnDown = false;
	FName Icon;
	FName TrailingIcon;
	TOptional<FLinearColor> IconColorOverride;
	TOptional<FLinearColor> OutlineColorOverride;
	TOptional<FLinearColor> AccentColorOverride;
	TOptional<FLinearColor> HoverFillOverride;
	TOptional<FLinearColor> LabelColorOverride;
	TOptional<float> CornerRadiusOverride;
	bool bGlow = true;
	bool bTransparent = false;
	bool bWrapLabel = false;
	bool bFocusable = true;
	TArray<FString> MinWidthLabels;
	EVornicNewPortalTextButtonVariant Variant = EVornicNewPortalTextButtonVariant::Outlined;
	FString LabelText;
	float IconSize = 17.f;
	int32 FontSize = 14;
	FMargin Padding = FMargin(20.f, 11.f, 20.f, 11.f);
	float Height = 0.f;
	TEnumAsByte<EHorizontalAlignment> HAlign = HAlign_Center;

	UPROPERTY(Transient)
	UButton* Button = nullptr;
	UPROPERTY(Transient)
	UTextBlock* Label = nullptr;
	UPROPERTY(Transient)
	USizeBox* LabelBox = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalGlyphIcon* IconWidget = nullptr;

protected:
	void BuildLayout() override;

private:
	UFUNCTION()
	void HandleClicked();
	UFUNCTION()
	void HandlePressed();
	UFUNCTION()
	void HandleReleased();
	UFUNCTION()
	void HandleHovered();
	UFUNCTION()
	void HandleUnhovered();

	float LabelMinWidth = 0.f;
};
