// FAnchors: where a canvas child is attached, as fractions of the canvas (minimum and maximum
// corners; equal corners pin a point, different corners stretch the child between them).
#pragma once

#include "CoreMinimal.h"
#include "Math/Vector2D.h"
#include "Anchors.generated.h"

USTRUCT(BlueprintType)
struct SLATE_API FAnchors
{
	GENERATED_BODY()

	FAnchors() = default;
	FAnchors(float UnifiedAnchor) : Minimum(UnifiedAnchor, UnifiedAnchor), Maximum(UnifiedAnchor, UnifiedAnchor) {}
	FAnchors(float Horizontal, float Vertical) : Minimum(Horizontal, Vertical), Maximum(Horizontal, Vertical) {}
	FAnchors(float MinX, float MinY, float MaxX, float MaxY) : Minimum(MinX, MinY), Maximum(MaxX, MaxY) {}

	bool IsStretchedVertical() const { return Minimum.Y != Maximum.Y; }
	bool IsStretchedHorizontal() const { return Minimum.X != Maximum.X; }
	bool operator==(const FAnchors& Other) const { return Minimum == Other.Minimum && Maximum == Other.Maximum; }
	bool operator!=(const FAnchors& Other) const { return !(*this == Other); }

	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FVector2D Minimum = FVector2D(0.0, 0.0);
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FVector2D Maximum = FVector2D(0.0, 0.0);
};
