// 2D transforms of the UI: the layout transform (uniform scale, then translation) that arranging
// gives every child, and the render transform (any 2D affine map) that painting and hit-testing
// apply on top of it. Points are row vectors: P' = P * M + T.
#pragma once

#include "CoreMinimal.h"
#include "Math/Vector2D.h"

class SLATE_API FSlateLayoutTransform
{
public:
	FSlateLayoutTransform() = default;
	explicit FSlateLayoutTransform(float InScale) : Scale(InScale) {}
	explicit FSlateLayoutTransform(const FVector2D& InTranslation) : Translation(InTranslation) {}
	FSlateLayoutTransform(float InScale, const FVector2D& InTranslation) : Scale(InScale), Translation(InTranslation) {}

	float GetScale() const { return Scale; }
	const FVector2D& GetTranslation() const { return Translation; }
	FVector2D TransformPoint(const FVector2D& Point) const { return Point * double(Scale) + Translation; }
	FVector2D TransformVector(const FVector2D& Vector) const { return Vector * double(Scale); }
	FSlateLayoutTransform Inverse() const;
	// This transform followed by Other.
	FSlateLayoutTransform Concatenate(const FSlateLayoutTransform& Other) const
	{
		return FSlateLayoutTransform(Scale * Other.Scale, Other.TransformPoint(Translation));
	}
	bool operator==(const FSlateLayoutTransform& Other) const { return Scale == Other.Scale && Translation == Other.Translation; }

private:
	float Scale = 1.f;
	FVector2D Translation = FVector2D(0.0, 0.0);
};

class SLATE_API FSlateRenderTransform
{
public:
	FSlateRenderTransform() = default;
	explicit FSlateRenderTransform(float UniformScale) : M00(UniformScale), M11(UniformScale) {}
	explicit FSlateRenderTransform(const FVector2D& InTranslation) : Translation(InTranslation) {}
	FSlateRenderTransform(float UniformScale, const FVector2D& InTranslation) : M00(UniformScale), M11(UniformScale), Translation(InTranslation) {}
	FSlateRenderTransform(float InM00, float InM01, float InM10, float InM11, const FVector2D& InTranslation)
		: M00(InM00), M01(InM01), M10(InM10), M11(InM11), Translation(InTranslation)
	{
	}
	FSlateRenderTransform(const FSlateLayoutTransform& Layout) : M00(Layout.GetScale()), M11(Layout.GetScale()), Translation(Layout.GetTranslation()) {}

	// Scale (per axis), then shear (in degrees, as the UMG transform gives it), then rotation
	// (degrees, clockwise on screen), then translation.
	static FSlateRenderTransform Make(const FVector2D& InTranslation, const FVector2D& InScale, const FVector2D& InShear, float InAngleDegrees);

	FVector2D TransformPoint(const FVector2D& P) const
	{
		return FVector2D(P.X * M00 + P.Y * M10, P.X * M01 + P.Y * M11) + Translation;
	}
	FVector2D TransformVector(const FVector2D& V) const { return FVector2D(V.X * M00 + V.Y * M10, V.X * M01 + V.Y * M11); }
	// This transform followed by Other.
	FSlateRenderTransform Concatenate(const FSlateRenderTransform& Other) const;
	// False for a singular matrix (zero scale); OutInverse is then the identity.
	bool Inverse(FSlateRenderTransform& OutInverse) const;
	FSlateRenderTransform Inverse() const
	{
		FSlateRenderTransform Result;
		Inverse(Result);
		return Result;
	}
	bool IsIdentity() const { return M00 == 1.f && M01 == 0.f && M10 == 0.f && M11 == 1.f && Translation.IsZero(); }
	// True when the matrix has no rotation or shear (an axis-aligned map).
	bool IsAxisAligned() const { return M01 == 0.f && M10 == 0.f; }
	float Determinant() const { return M00 * M11 - M01 * M10; }
	const FVector2D& GetTranslation() const { return Translation; }
	void SetTranslation(const FVector2D& In) { Translation = In; }
	float GetM00() const { return M00; }
	float GetM01() const { return M01; }
	float GetM10() const { return M10; }
	float GetM11() const { return M11; }
	bool operator==(const FSlateRenderTransform& O) const
	{
		return M00 == O.M00 && M01 == O.M01 && M10 == O.M10 && M11 == O.M11 && Translation == O.Translation;
	}

private:
	float M00 = 1.f;
	float M01 = 0.f;
	float M10 = 0.f;
	float M11 = 1.f;
	FVector2D Translation = FVector2D(0.0, 0.0);
};

template <typename A, typename B>
auto Concatenate(const A& First, const B& Second)
{
	return First.Concatenate(Second);
}
