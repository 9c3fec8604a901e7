// FSlateRect: an axis-aligned rectangle in slate units (left, top, right, bottom).
#pragma once

#include "CoreMinimal.h"
#include "Math/Vector2D.h"

class SLATE_API FSlateRect
{
public:
	float Left = -1.f;
	float Top = -1.f;
	float Right = -1.f;
	float Bottom = -1.f;

	FSlateRect() = default;
	FSlateRect(float InLeft, float InTop, float InRight, float InBottom) : Left(InLeft), Top(InTop), Right(InRight), Bottom(InBottom) {}
	FSlateRect(const FVector2D& InStartPos, const FVector2D& InEndPos)
		: Left(float(InStartPos.X)), Top(float(InStartPos.Y)), Right(float(InEndPos.X)), Bottom(float(InEndPos.Y))
	{
	}
	static FSlateRect FromPointAndExtent(const FVector2D& TopLeft, const FVector2D& Size) { return FSlateRect(TopLeft, TopLeft + Size); }

	// True when it has a finite, non-negative area.
	bool IsValid() const;
	bool IsEmpty() const { return GetArea() <= 0.f; }
	FVector2D GetSize() const { return FVector2D(Right - Left, Bottom - Top); }
	float GetArea() const { return FMath::Max(0.f, Right - Left) * FMath::Max(0.f, Bottom - Top); }
	FVector2D GetCenter() const { return FVector2D((Left + Right) * 0.5, (Top + Bottom) * 0.5); }
	FVector2D GetTopLeft() const { return FVector2D(Left, Top); }
	FVector2D GetBottomRight() const { return FVector2D(Right, Bottom); }
	bool ContainsPoint(const FVector2D& Point) const { return Point.X >= Left && Point.X <= Right && Point.Y >= Top && Point.Y <= Bottom; }
	bool Contains(const FSlateRect& Other) const { return Other.Left >= Left && Other.Right <= Right && Other.Top >= Top && Other.Bottom <= Bottom; }
	// The overlap; an empty rectangle (zero size at the first one's corner) when they do not meet.
	FSlateRect IntersectionWith(const FSlateRect& Other) const;
	FSlateRect IntersectionWith(const FSlateRect& Other, bool& OutOverlapping) const;
	FSlateRect Expand(const FSlateRect& Other) const
	{
		return FSlateRect(FMath::Min(Left, Other.Left), FMath::Min(Top, Other.Top), FMath::Max(Right, Other.Right), FMath::Max(Bottom, Other.Bottom));
	}
	FSlateRect OffsetBy(const FVector2D& Offset) const
	{
		return FSlateRect(Left + float(Offset.X), Top + float(Offset.Y), Right + float(Offset.X), Bottom + float(Offset.Y));
	}
	FSlateRect ExtendBy(float Amount) const { return FSlateRect(Left - Amount, Top - Amount, Right + Amount, Bottom + Amount); }
	FSlateRect Round() const;

	bool operator==(const FSlateRect& Other) const { return Left == Other.Left && Top == Other.Top && Right == Other.Right && Bottom == Other.Bottom; }
	bool operator!=(const FSlateRect& Other) const { return !(*this == Other); }
	FString ToString() const;

	static bool DoRectanglesIntersect(const FSlateRect& A, const FSlateRect& B)
	{
		return !(A.Right < B.Left || B.Right < A.Left || A.Bottom < B.Top || B.Bottom < A.Top);
	}
};
