// UTextRenderComponent: text placed in the world, with size, colour and alignment as data.
#pragma once

#include "CoreMinimal.h"
#include "Components/PrimitiveComponent.h"
#include "Internationalization/Text.h"
#include "Materials/MaterialInterface.h"
#include "UObject/ObjectPtr.h"
#include "Templates/SharedPointer.h"
#include "TextRenderComponent.generated.h"

struct FRenderMeshData;

UENUM(BlueprintType)
enum EHorizTextAligment : int
{
	EHTA_Left UMETA(DisplayName = "Left"),
	EHTA_Center UMETA(DisplayName = "Center"),
	EHTA_Right UMETA(DisplayName = "Right"),
};

UENUM(BlueprintType)
enum EVerticalTextAligment : int
{
	EVRTA_TextTop UMETA(DisplayName = "Text Top"),
	EVRTA_TextCenter UMETA(DisplayName = "Text Center"),
	EVRTA_TextBottom UMETA(DisplayName = "Text Bottom"),
	EVRTA_QuadTop UMETA(DisplayName = "Quad Top"),
};

UCLASS(BlueprintType)
class ENGINE_API UTextRenderComponent : public UPrimitiveComponent
{
	GENERATED_BODY()
public:
	UTextRenderComponent();

	UPROPERTY(EditAnywhere)
	FText Text;
	UPROPERTY(EditAnywhere)
	TObjectPtr<UMaterialInterface> TextMaterial;
	// The font object, when one is set (fonts are kept as plain objects here).
	UPROPERTY(EditAnywhere)
	TObjectPtr<UObject> Font;
	UPROPERTY(EditAnywhere)
	TEnumAsByte<EHorizTextAligment> HorizontalAlignment = EHTA_Left;
	UPROPERTY(EditAnywhere)
	TEnumAsByte<EVerticalTextAligment> VerticalAlignment = EVRTA_TextBottom;
	UPROPERTY(EditAnywhere)
	FColor TextRenderColor = FColor::White;
	UPROPERTY(EditAnywhere)
	float XScale = 1.f;
	UPROPERTY(EditAnywhere)
	float YScale = 1.f;
	// Height of a line in world units.
	UPROPERTY(EditAnywhere)
	float WorldSize = 26.f;
	UPROPERTY(EditAnywhere)
	float HorizSpacingAdjust = 0.f;
	UPROPERTY(EditAnywhere)
	float VertSpacingAdjust = 0.f;
	UPROPERTY(EditAnywhere)
	uint8 bAlwaysRenderAsText : 1;

	void SetText(const FText& Value);
	UFUNCTION(BlueprintCallable)
	void K2_SetText(const FText& Value) { SetText(Value); }
	void SetTextMaterial(UMaterialInterface* Material);
	void SetFont(UObject* Value);
	void SetHorizontalAlignment(EHorizTextAligment Value);
	void SetVerticalAlignment(EVerticalTextAligment Value);
	void SetTextRenderColor(FColor Value);
	void SetXScale(float Value);
	void SetYScale(float Value);
	void SetHorizSpacingAdjust(float Value);
	void SetVertSpacingAdjust(float Value);
	void SetWorldSize(float Value);

	// Size of the text in local units (Y across, Z up) from a fixed glyph advance of half the world
	// size per character; the widest line counts.
	FVector GetTextLocalSize() const;
	FVector GetTextWorldSize() const;

	int32 GetNumMaterials() const override { return 1; }
	UMaterialInterface* GetMaterial(int32 ElementIndex) const override { return ElementIndex == 0 ? TextMaterial.Get() : nullptr; }
	void SetMaterial(int32 ElementIndex, UMaterialInterface* Material) override
	{
		if (ElementIndex == 0)
		{
			SetTextMaterial(Material);
		}
	}
	FBoxSphereBounds CalcBounds(const FTransform& LocalToWorld) const override;

	// Drawn as flat glyph geometry in the component's X = 0 plane, facing +X (the component's forward
	// axis; seen from there the text reads left to right along -Y), coloured TextRenderColor.
	FPrimitiveSceneProxy* CreateSceneProxy() override;
	// The glyph geometry (null for empty text).
	TSharedPtr<const FRenderMeshData> BuildTextMesh() const;
};
