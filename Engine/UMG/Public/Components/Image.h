// UImage: a brush (a texture, a material or a plain colour) drawn at the brush's size or stretched
// by its slot, tinted by a colour.
#pragma once

#include "CoreMinimal.h"
#include "Components/Widget.h"
#include "Styling/SlateBrush.h"
#include "Image.generated.h"

class SImage;
class UMaterialInterface;
class UTexture2D;

UCLASS()
class UMG_API UImage : public UWidget
{
	GENERATED_BODY()
public:
	void SetBrush(const FSlateBrush& InBrush);
	const FSlateBrush& GetBrush() const { return Brush; }
	// The texture becomes the brush's resource (at its size when bMatchSize).
	void SetBrushFromTexture(UTexture2D* Texture, bool bMatchSize = false);
	void SetBrushFromMaterial(UMaterialInterface* Material);
	void SetBrushResourceObject(UObject* ResourceObject);
	void SetBrushTintColor(FSlateColor TintColor);
	void SetDesiredSizeOverride(FVector2D DesiredSize);
	void SetColorAndOpacity(FLinearColor InColorAndOpacity);
	void SetOpacity(float InOpacity);
	void SynchronizeProperties() override;
	void ReleaseSlateResources(bool bReleaseChildren) override;

	UPROPERTY(EditAnywhere)
	FSlateBrush Brush;
	UPROPERTY(EditAnywhere)
	FLinearColor ColorAndOpacity = FLinearColor::White;

protected:
	TSharedRef<SWidget> RebuildWidget() override;

	TSharedPtr<SImage> MyImage;
	TOptional<FVector2D> DesiredSizeOverride;
};
