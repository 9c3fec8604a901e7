// UProgressBar: a bar filled to a fraction (0 .. 1), from the side its fill type says.
#pragma once

#include "CoreMinimal.h"
#include "Components/Widget.h"
#include "Styling/SlateTypes.h"
#include "Types/SlateEnums.h"
#include "ProgressBar.generated.h"

class SProgressBar;

UCLASS()
class UMG_API UProgressBar : public UWidget
{
	GENERATED_BODY()
public:
	UProgressBar();
	// Fractions are kept in 0 .. 1; one that is not finite is refused.
	UFUNCTION(BlueprintCallable)
	void SetPercent(float InPercent);
	float GetPercent() const { return Percent; }
	// A marquee shows work of unknown length: a block moving across instead of a fill.
	void SetIsMarquee(bool bInIsMarquee);
	void SetFillColorAndOpacity(FLinearColor InColor);
	void SetBarFillType(EProgressBarFillType::Type InBarFillType);
	void SetWidgetStyle(const FProgressBarStyle& InStyle);
	void SynchronizeProperties() override;
	void ReleaseSlateResources(bool bReleaseChildren) override;

	UPROPERTY(EditAnywhere)
	FProgressBarStyle WidgetStyle;
	UPROPERTY(EditAnywhere)
	float Percent = 0.f;
	UPROPERTY(EditAnywhere)
	bool bIsMarquee = false;
	UPROPERTY(EditAnywhere)
	TEnumAsByte<EProgressBarFillType::Type> BarFillType = EProgressBarFillType::LeftToRight;
	UPROPERTY(EditAnywhere)
	FLinearColor FillColorAndOpacity = FLinearColor::White;
	UPROPERTY(EditAnywhere)
	FVector2D BorderPadding = FVector2D(0.0, 0.0);

protected:
	TSharedRef<SWidget> RebuildWidget() override;

	TSharedPtr<SProgressBar> MyProgressBar;
};
