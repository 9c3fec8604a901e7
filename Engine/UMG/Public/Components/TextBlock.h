// UTextBlock: a text in a font and colour, optionally wrapped (at a width, or at the width it is
// given). It does not take pointer input itself (self-hit-test-invisible), so a click on a button's
// label reaches the button.
#pragma once

#include "CoreMinimal.h"
#include "Components/Widget.h"
#include "Fonts/SlateFontInfo.h"
#include "Styling/SlateColor.h"
#include "Types/SlateEnums.h"
#include "TextBlock.generated.h"

class STextBlock;

UCLASS()
class UMG_API UTextBlock : public UWidget
{
	GENERATED_BODY()
public:
	UTextBlock();
	UFUNCTION(BlueprintCallable)
	virtual void SetText(FText InText);
	UFUNCTION(BlueprintCallable)
	FText GetText() const { return Text; }
	void SetFont(FSlateFontInfo InFontInfo);
	const FSlateFontInfo& GetFont() const { return Font; }
	void SetColorAndOpacity(FSlateColor InColorAndOpacity);
	void SetOpacity(float InOpacity);
	void SetShadowOffset(FVector2D InShadowOffset);
	void SetShadowColorAndOpacity(FLinearColor InShadowColorAndOpacity);
	void SetJustification(ETextJustify::Type InJustification);
	void SetAutoWrapText(bool InAutoTextWrap);
	void SetWrapTextAt(float InWrapTextAt);
	void SetMinDesiredWidth(float InMinDesiredWidth);
	void SetLineHeightPercentage(float InLineHeightPercentage);
	// Whether a word wider than the line breaks between its characters.
	void SetWrappingPolicy(ETextWrappingPolicy InWrappingPolicy);
	// How text wider than its space ends; until set, the block's own rule stays.
	void SetTextOverflowPolicy(ETextOverflowPolicy InOverflowPolicy);
	// The number of lines of its last layout.
	int32 GetNumLines() const;
	void SynchronizeProperties() override;
	void ReleaseSlateResources(bool bReleaseChildren) override;

	UPROPERTY(EditAnywhere)
	FText Text;
	UPROPERTY(EditAnywhere)
	FSlateColor ColorAndOpacity = FSlateColor(FLinearColor::White);
	UPROPERTY(EditAnywhere)
	FSlateFontInfo Font;
	UPROPERTY(EditAnywhere)
	FVector2D ShadowOffset = FVector2D(1.0, 1.0);
	UPROPERTY(EditAnywhere)
	FLinearColor ShadowColorAndOpacity = FLinearColor::Transparent;
	UPROPERTY(EditAnywhere)
	TEnumAsByte<ETextJustify::Type> Justification = ETextJustify::Left;
	UPROPERTY(EditAnywhere)
	bool AutoWrapText = false;
	UPROPERTY(EditAnywhere)
	float WrapTextAt = 0.f;
	UPROPERTY(EditAnywhere)
	float MinDesiredWidth = 0.f;
	UPROPERTY(EditAnywhere)
	float LineHeightPercentage = 1.f;
	UPROPERTY(EditAnywhere)
	ETextWrappingPolicy WrappingPolicy = ETextWrappingPolicy::DefaultWrapping;
	TOptional<ETextOverflowPolicy> TextOverflowPolicy;

protected:
	TSharedRef<SWidget> RebuildWidget() override;

	TSharedPtr<STextBlock> MyTextBlock;
};
