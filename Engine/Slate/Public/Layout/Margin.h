// FMargin: space around a widget's content (left, top, right, bottom) in slate units.
#pragma once

#include "CoreMinimal.h"
#include "Math/Vector2D.h"
#include "Math/Vector4.h"
#include "Types/SlateEnums.h"
#include "Margin.generated.h"

USTRUCT(BlueprintType)
struct SLATE_API FMargin
{
	GENERATED_BODY()

	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	float Left = 0.f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	float Top = 0.f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	float Right = 0.f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	float Bottom = 0.f;

	FMargin() = default;
	FMargin(float UniformMargin) : Left(UniformMargin), Top(UniformMargin), Right(UniformMargin), Bottom(UniformMargin) {}
	FMargin(float Horizontal, float Vertical) : Left(Horizontal), Top(Vertical), Right(Horizontal), Bottom(Vertical) {}
	FMargin(float InLeft, float InTop, float InRight, float InBottom) : Left(InLeft), Top(InTop), Right(InRight), Bottom(InBottom) {}
	FMargin(const FVector2D& InVector) : Left(float(InVector.X)), Top(float(InVector.Y)), Right(float(InVector.X)), Bottom(float(InVector.Y)) {}
	FMargin(const FVector4& InVector) : Left(float(InVector.X)), Top(float(InVector.Y)), Right(float(InVector.Z)), Bottom(float(InVector.W)) {}

	FMargin operator*(float Scale) const { return FMargin(Left * Scale, Top * Scale, Right * Scale, Bottom * Scale); }
	FMargin operator*(const FMargin& Other) const { return FMargin(Left * Other.Left, Top * Other.Top, Right * Other.Right, Bottom * Other.Bottom); }
	FMargin operator+(const FMargin& Other) const { return FMargin(Left + Other.Left, Top + Other.Top, Right + Other.Right, Bottom + Other.Bottom); }
	FMargin operator-(const FMargin& Other) const { return FMargin(Left - Other.Left, Top - Other.Top, Right - Other.Right, Bottom - Other.Bottom); }
	bool operator==(const FMargin& Other) const { return Left == Other.Left && Top == Other.Top && Right == Other.Right && Bottom == Other.Bottom; }
	bool operator!=(const FMargin& Other) const { return !(*this == Other); }

	FVector2D GetTopLeft() const { return FVector2D(Left, Top); }
	FVector2D GetDesiredSize() const { return FVector2D(Left + Right, Top + Bottom); }
	float GetTotalSpaceAlong(EOrientation Orientation) const { return Orientation == Orient_Horizontal ? Left + Right : Top + Bottom; }
	// Left and right swapped (right-to-left layouts).
	FMargin Flip(EFlowDirection Direction) const { return Direction == EFlowDirection::RightToLeft ? FMargin(Right, Top, Left, Bottom) : *this; }
};
