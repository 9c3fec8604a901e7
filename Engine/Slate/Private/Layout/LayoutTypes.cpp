// Rectangles, transforms, geometry, visibility, flow direction and slot alignment.
#include "Layout/FlowDirection.h"

#include "Internationalization/Culture.h"
#include "Internationalization/Internationalization.h"
#include "Layout/Geometry.h"
#include "Layout/LayoutUtils.h"
#include "Layout/SlateRect.h"
#include "Layout/SlateTransform.h"
#include "Layout/Visibility.h"

#include <cmath>

// ---- FSlateRect ----

bool FSlateRect::IsValid() const
{
	return FMath::IsFinite(Left) && FMath::IsFinite(Top) && FMath::IsFinite(Right) && FMath::IsFinite(Bottom) && Right >= Left && Bottom >= Top;
}

FSlateRect FSlateRect::IntersectionWith(const FSlateRect& Other) const
{
	bool bOverlapping = false;
	return IntersectionWith(Other, bOverlapping);
}

FSlateRect FSlateRect::IntersectionWith(const FSlateRect& Other, bool& OutOverlapping) const
{
	FSlateRect Result(FMath::Max(Left, Other.Left), FMath::Max(Top, Other.Top), FMath::Min(Right, Other.Right), FMath::Min(Bottom, Other.Bottom));
	OutOverlapping = Result.Left < Result.Right && Result.Top < Result.Bottom;
	if (!OutOverlapping)
	{
		return FSlateRect(Result.Left, Result.Top, Result.Left, Result.Top);
	}
	return Result;
}

FSlateRect FSlateRect::Round() const
{
	return FSlateRect(FMath::RoundToFloat(Left), FMath::RoundToFloat(Top), FMath::RoundToFloat(Right), FMath::RoundToFloat(Bottom));
}

FString FSlateRect::ToString() const
{
	return FString::Printf(TEXT("(%g, %g) - (%g, %g)"), Left, Top, Right, Bottom);
}

// ---- transforms ----

FSlateLayoutTransform FSlateLayoutTransform::Inverse() const
{
	const float InvScale = Scale != 0.f ? 1.f / Scale : 1.f;
	return FSlateLayoutTransform(InvScale, -Translation * double(InvScale));
}

FSlateRenderTransform FSlateRenderTransform::Make(const FVector2D& InTranslation, const FVector2D& InScale, const FVector2D& InShear, float InAngleDegrees)
{
	// Scale, then shear (tangents of the shear angles), then rotation, then translation.
	const float ShearX = std::tan(FMath::DegreesToRadians(float(InShear.X)));
	const float ShearY = std::tan(FMath::DegreesToRadians(float(InShear.Y)));
	const FSlateRenderTransform ScaleT(float(InScale.X), 0.f, 0.f, float(InScale.Y), FVector2D(0.0, 0.0));
	const FSlateRenderTransform ShearT(1.f, ShearY, ShearX, 1.f, FVector2D(0.0, 0.0));
	const float Radians = FMath::DegreesToRadians(InAngleDegrees);
	const float C = std::cos(Radians);
	const float S = std::sin(Radians);
	const FSlateRenderTransform RotationT(C, S, -S, C, FVector2D(0.0, 0.0));
	FSlateRenderTransform Result = ScaleT.Concatenate(ShearT).Concatenate(RotationT);
	Result.Translation = InTranslation;
	return Result;
}

FSlateRenderTransform FSlateRenderTransform::Concatenate(const FSlateRenderTransform& B) const
{
	// (P * A + Ta) * B + Tb.
	FSlateRenderTransform R;
	R.M00 = M00 * B.M00 + M01 * B.M10;
	R.M01 = M00 * B.M01 + M01 * B.M11;
	R.M10 = M10 * B.M00 + M11 * B.M10;
	R.M11 = M10 * B.M01 + M11 * B.M11;
	R.Translation = B.TransformPoint(Translation);
	return R;
}

bool FSlateRenderTransform::Inverse(FSlateRenderTransform& OutInverse) const
{
	const float Det = Determinant();
	if (!FMath::IsFinite(Det) || FMath::Abs(Det) < 1e-12f)
	{
		OutInverse = FSlateRenderTransform();
		return false;
	}
	const float InvDet = 1.f / Det;
	FSlateRenderTransform R;
	R.M00 = M11 * InvDet;
	R.M01 = -M01 * InvDet;
	R.M10 = -M10 * InvDet;
	R.M11 = M00 * InvDet;
	R.Translation = -R.TransformVector(Translation);
	OutInverse = R;
	return true;
}

// ---- FGeometry ----

FGeometry FGeometry::MakeRoot(const FVector2D& LocalSize, const FSlateLayoutTransform& LayoutTransform)
{
	FGeometry G;
	G.Size = LocalSize;
	G.Scale = LayoutTransform.GetScale();
	G.AbsolutePosition = LayoutTransform.GetTranslation();
	G.AccumulatedRenderTransform = FSlateRenderTransform(LayoutTransform);
	return G;
}

FGeometry FGeometry::MakeRoot(const FVector2D& LocalSize, const FSlateLayoutTransform& LayoutTransform, const FSlateRenderTransform& RenderTransform)
{
	FGeometry G = MakeRoot(LocalSize, LayoutTransform);
	G.AccumulatedRenderTransform = RenderTransform;
	G.bHasRenderTransform = !(RenderTransform == FSlateRenderTransform(LayoutTransform));
	return G;
}

FGeometry FGeometry::MakeChild(const FVector2D& ChildSize, const FSlateLayoutTransform& LayoutTransform) const
{
	FGeometry Child;
	Child.Size = ChildSize;
	Child.Position = LayoutTransform.GetTranslation();
	Child.Scale = Scale * LayoutTransform.GetScale();
	Child.AbsolutePosition = AbsolutePosition + LayoutTransform.GetTranslation() * double(Scale);
	Child.AccumulatedRenderTransform = FSlateRenderTransform(LayoutTransform).Concatenate(AccumulatedRenderTransform);
	Child.bHasRenderTransform = bHasRenderTransform;
	return Child;
}

FGeometry FGeometry::MakeChild(const FVector2D& ChildSize, const FSlateLayoutTransform& LayoutTransform, const FSlateRenderTransform& RenderTransform,
	const FVector2D& RenderTransformPivot) const
{
	return MakeChild(ChildSize, LayoutTransform).MakeWithRenderTransform(RenderTransform, RenderTransformPivot);
}

FGeometry FGeometry::MakeWithRenderTransform(const FSlateRenderTransform& RenderTransform, const FVector2D& RenderTransformPivot) const
{
	if (RenderTransform.IsIdentity())
	{
		return *this;
	}
	FGeometry Result = *this;
	const FVector2D Pivot = RenderTransformPivot * Size;
	// Move the pivot to the origin, apply the transform, move back, then the accumulated map.
	const FSlateRenderTransform Local = FSlateRenderTransform(-Pivot).Concatenate(RenderTransform).Concatenate(FSlateRenderTransform(Pivot));
	Result.AccumulatedRenderTransform = Local.Concatenate(AccumulatedRenderTransform);
	Result.bHasRenderTransform = true;
	return Result;
}

FVector2D FGeometry::AbsoluteToLocal(const FVector2D& AbsoluteCoordinate) const
{
	FSlateRenderTransform Inverse;
	if (!AccumulatedRenderTransform.Inverse(Inverse))
	{
		return FVector2D(0.0, 0.0);
	}
	return Inverse.TransformPoint(AbsoluteCoordinate);
}

FVector2D FGeometry::LocalToRoundedLocal(const FVector2D& LocalCoordinate) const
{
	const FVector2D Absolute = LocalToAbsolute(LocalCoordinate);
	return AbsoluteToLocal(FVector2D(FMath::RoundToDouble(Absolute.X), FMath::RoundToDouble(Absolute.Y)));
}

bool FGeometry::IsUnderLocation(const FVector2D& AbsoluteCoordinate) const
{
	if (AbsoluteCoordinate.ContainsNaN())
	{
		return false;
	}
	FSlateRenderTransform Inverse;
	if (!AccumulatedRenderTransform.Inverse(Inverse))
	{
		return false;
	}
	const FVector2D Local = Inverse.TransformPoint(AbsoluteCoordinate);
	return Local.X >= 0.0 && Local.Y >= 0.0 && Local.X < Size.X && Local.Y < Size.Y;
}

FSlateRect FGeometry::GetLayoutBoundingRect(const FSlateRect& LocalSpaceRect) const
{
	return FSlateRect(AbsolutePosition + LocalSpaceRect.GetTopLeft() * double(Scale), AbsolutePosition + LocalSpaceRect.GetBottomRight() * double(Scale));
}

FSlateRect FGeometry::GetRenderBoundingRect() const
{
	return GetRenderBoundingRect(FSlateRect(0.f, 0.f, float(Size.X), float(Size.Y)));
}

FSlateRect FGeometry::GetRenderBoundingRect(const FSlateRect& LocalSpaceRect) const
{
	const FVector2D Corners[4] = {
		AccumulatedRenderTransform.TransformPoint(LocalSpaceRect.GetTopLeft()),
		AccumulatedRenderTransform.TransformPoint(FVector2D(LocalSpaceRect.Right, LocalSpaceRect.Top)),
		AccumulatedRenderTransform.TransformPoint(FVector2D(LocalSpaceRect.Left, LocalSpaceRect.Bottom)),
		AccumulatedRenderTransform.TransformPoint(LocalSpaceRect.GetBottomRight()),
	};
	FSlateRect Result(float(Corners[0].X), float(Corners[0].Y), float(Corners[0].X), float(Corners[0].Y));
	for (const FVector2D& C : Corners)
	{
		Result.Left = FMath::Min(Result.Left, float(C.X));
		Result.Top = FMath::Min(Result.Top, float(C.Y));
		Result.Right = FMath::Max(Result.Right, float(C.X));
		Result.Bottom = FMath::Max(Result.Bottom, float(C.Y));
	}
	return Result;
}

FString FGeometry::ToString() const
{
	return FString::Printf(TEXT("[Abs=(%g, %g) Scale=%g Size=(%g, %g)]"), AbsolutePosition.X, AbsolutePosition.Y, Scale, Size.X, Size.Y);
}

// ---- visibility ----

const EVisibility EVisibility::Visible(EVisibility::VIS_Visible);
const EVisibility EVisibility::Collapsed(EVisibility::VIS_Collapsed);
const EVisibility EVisibility::Hidden(EVisibility::VIS_Hidden);
const EVisibility EVisibility::HitTestInvisible(EVisibility::VIS_HitTestInvisible);
const EVisibility EVisibility::SelfHitTestInvisible(EVisibility::VIS_SelfHitTestInvisible);
const EVisibility EVisibility::All(EVisibility::VIS_All);

FString EVisibility::ToString() const
{
	if (*this == Visible)
	{
		return TEXT("Visible");
	}
	if (*this == Collapsed)
	{
		return TEXT("Collapsed");
	}
	if (*this == Hidden)
	{
		return TEXT("Hidden");
	}
	if (*this == HitTestInvisible)
	{
		return TEXT("HitTestInvisible");
	}
	if (*this == SelfHitTestInvisible)
	{
		return TEXT("SelfHitTestInvisible");
	}
	return TEXT("All");
}

// ---- flow direction ----

namespace
{
	EFlowDirection GCultureFlowDirection = EFlowDirection::LeftToRight;

	EFlowDirection CurrentCultureDirection()
	{
		return FInternationalization::Get().GetCurrentLanguageUnchecked().IsRightToLeft() ? EFlowDirection::RightToLeft : EFlowDirection::LeftToRight;
	}

	// The direction follows the current culture from the first use on: set now, and again at
	// every change of culture (a direction set in between lasts until then).
	void FollowCulture()
	{
		static const bool bFollowing = [] {
			GCultureFlowDirection = CurrentCultureDirection();
			FInternationalization::Get().OnCultureChanged().AddLambda([] { GCultureFlowDirection = CurrentCultureDirection(); });
			return true;
		}();
		(void)bFollowing;
	}
}

EFlowDirection GSlateFlowDirection = EFlowDirection::LeftToRight;

EFlowDirection FLayoutLocalization::GetLocalizedLayoutDirection()
{
	FollowCulture();
	return GCultureFlowDirection;
}

void FLayoutLocalization::SetLocalizedLayoutDirection(EFlowDirection InDirection)
{
	FollowCulture();
	GCultureFlowDirection = InDirection;
}

// ---- alignment ----

AlignmentArrangeResult ArrangeUtils::Align(float AllottedSize, float ChildDesiredSize, float PaddingStart, float PaddingEnd, int32 Alignment, bool bClampToParent)
{
	const float TotalMargin = PaddingStart + PaddingEnd;
	const float Available = FMath::Max(0.f, AllottedSize - TotalMargin);
	const float ChildSize = bClampToParent ? FMath::Min(ChildDesiredSize, Available) : ChildDesiredSize;
	switch (Alignment)
	{
	case 1:
		return AlignmentArrangeResult(PaddingStart, ChildSize);
	case 2:
		return AlignmentArrangeResult(PaddingStart + (Available - ChildSize) * 0.5f, ChildSize);
	case 3:
		return AlignmentArrangeResult(AllottedSize - PaddingEnd - ChildSize, ChildSize);
	default:
		// Fill: everything inside the padding (a padding larger than the space leaves none).
		if (AllottedSize < TotalMargin && TotalMargin > 0.f)
		{
			const float Offset = AllottedSize * (PaddingStart / TotalMargin);
			return AlignmentArrangeResult(Offset, 0.f);
		}
		return AlignmentArrangeResult(PaddingStart, Available);
	}
}

AlignmentArrangeResult AlignChildHorizontally(float AllottedWidth, float ChildDesiredWidth, const FMargin& Padding, EHorizontalAlignment HAlign, bool bClampToParent,
	EFlowDirection FlowDirection)
{
	int32 Alignment = 0;
	switch (HAlign)
	{
	case HAlign_Left:
		Alignment = FlowDirection == EFlowDirection::RightToLeft ? 3 : 1;
		break;
	case HAlign_Center:
		Alignment = 2;
		break;
	case HAlign_Right:
		Alignment = FlowDirection == EFlowDirection::RightToLeft ? 1 : 3;
		break;
	default:
		Alignment = 0;
		break;
	}
	const FMargin Flipped = Padding.Flip(FlowDirection);
	return ArrangeUtils::Align(AllottedWidth, ChildDesiredWidth, Flipped.Left, Flipped.Right, Alignment, bClampToParent);
}

AlignmentArrangeResult AlignChildVertically(float AllottedHeight, float ChildDesiredHeight, const FMargin& Padding, EVerticalAlignment VAlign, bool bClampToParent)
{
	const int32 Alignment = VAlign == VAlign_Top ? 1 : VAlign == VAlign_Center ? 2 : VAlign == VAlign_Bottom ? 3 : 0;
	return ArrangeUtils::Align(AllottedHeight, ChildDesiredHeight, Padding.Top, Padding.Bottom, Alignment, bClampToParent);
}
