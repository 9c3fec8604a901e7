// UCanvasPanelSlot: a child's place on a canvas: anchors (fractions of the canvas), offsets from them
// (position and size, or margins when the anchors stretch), alignment of the child on its position,
// auto size and z-order.
#pragma once

#include "CoreMinimal.h"
#include "Components/PanelSlot.h"
#include "Layout/Margin.h"
#include "Widgets/Layout/Anchors.h"
#include "CanvasPanelSlot.generated.h"

USTRUCT(BlueprintType)
struct UMG_API FAnchorData
{
	GENERATED_BODY()

	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FMargin Offsets = FMargin(0.f, 0.f, 100.f, 30.f);
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FAnchors Anchors;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FVector2D Alignment = FVector2D(0.0, 0.0);
};

UCLASS()
class UMG_API UCanvasPanelSlot : public UPanelSlot
{
	GENERATED_BODY()
public:
	void SetLayout(const FAnchorData& InLayoutData);
	const FAnchorData& GetLayout() const { return LayoutData; }
	void SetPosition(FVector2D InPosition);
	FVector2D GetPosition() const { return FVector2D(LayoutData.Offsets.Left, LayoutData.Offsets.Top); }
	void SetSize(FVector2D InSize);
	FVector2D GetSize() const { return FVector2D(LayoutData.Offsets.Right, LayoutData.Offsets.Bottom); }
	void SetOffsets(FMargin InOffset);
	FMargin GetOffsets() const { return LayoutData.Offsets; }
	void SetAnchors(FAnchors InAnchors);
	FAnchors GetAnchors() const { return LayoutData.Anchors; }
	void SetAlignment(FVector2D InAlignment);
	FVector2D GetAlignment() const { return LayoutData.Alignment; }
	void SetAutoSize(bool InbAutoSize);
	bool GetAutoSize() const { return bAutoSize; }
	void SetZOrder(int32 InZOrder);
	int32 GetZOrder() const { return ZOrder; }

	UPROPERTY(EditAnywhere)
	FAnchorData LayoutData;
	UPROPERTY(EditAnywhere)
	bool bAutoSize = false;
	UPROPERTY(EditAnywhere)
	int32 ZOrder = 0;
};
