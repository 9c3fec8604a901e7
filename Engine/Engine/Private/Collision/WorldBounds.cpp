/*
 * Pulls positions, scales, transforms, matrices, boxes and lengths back inside two configurable
 * limits, one for distance from the origin and one for scale. Most values are clamped one by one
 * through HoldValue, while the axes of a matrix are shortened as a whole. The functions edit their
 * argument in place and return true when they had to change something.
 */
#include "Collision/WorldBounds.h"

#include "Misc/LimitSetting.h"

#include <cmath>

namespace
{
	const TLimitSetting<double> HalfWorldMaxSetting(TEXT("/Script/Engine.WorldSettings"), TEXT("HalfWorldMax"), 4398046511104.0, 1.0, 1e300);
	const TLimitSetting<double> MaxWorldScaleSetting(TEXT("/Script/Engine.WorldSettings"), TEXT("MaxWorldScale"), 1048576.0, 1.0, 1e300);

	// Value within [-Bound, Bound]; true when it was outside. NaN stays.
	bool HoldValue(double& Value, double Bound)
	{
		if (Value > Bound)
		{
			Value = Bound;
			return true;
		}
		if (Value < -Bound)
		{
			Value = -Bound;
			return true;
		}
		return false;
	}

	bool HoldVector(FVector& V, double Bound)
	{
		bool bHeld = HoldValue(V.X, Bound);
		// The |= evaluates its right side even when bHeld is already true, so Y and Z are clamped
		// too; || would skip them.
		bHeld |= HoldValue(V.Y, Bound);
		bHeld |= HoldValue(V.Z, Bound);
		return bHeld;
	}
}

double FWorldBounds::HalfWorldMax()
{
	return HalfWorldMaxSetting.Get();
}

double FWorldBounds::MaxScale()
{
	return MaxWorldScaleSetting.Get();
}

bool FWorldBounds::HoldPlace(FVector& Place)
{
	return HoldVector(Place, HalfWorldMax());
}

bool FWorldBounds::HoldScale(FVector& Scale)
{
	return HoldVector(Scale, MaxScale());
}

bool FWorldBounds::Hold(FTransform& Transform)
{
	FVector Place = Transform.GetTranslation();
	FVector Scale = Transform.GetScale3D();
	const bool bPlace = HoldPlace(Place);
	const bool bScale = HoldScale(Scale);
	if (bPlace)
	{
		Transform.SetTranslation(Place);
	}
	if (bScale)
	{
		Transform.SetScale3D(Scale);
	}
	return bPlace || bScale;
}

bool FWorldBounds::Hold(FMatrix& Matrix)
{
	const double Largest = MaxScale();
	bool bHeld = false;
	for (int32 Axis = 0; Axis < 3; ++Axis)
	{
		double* Row = Matrix.M[Axis];
		// An infinite entry is the largest scale along its own axis.
		for (int32 Column = 0; Column < 3; ++Column)
		{
			if (std::isinf(Row[Column]))
			{
				// A finite entry here keeps the division by Top below from becoming infinity over
				// infinity, which is NaN.
				Row[Column] = std::copysign(Largest, Row[Column]);
				bHeld = true;
			}
		}
		// Its length found without overflow: scaled by its largest entry first.
		const double Top = FMath::Max3(FMath::Abs(Row[0]), FMath::Abs(Row[1]), FMath::Abs(Row[2]));
		// A row is at most sqrt(3), about 1.73, times as long as its largest entry, so a Top up to
		// half the limit cannot exceed it. The negated test skips a NaN Top as well.
		if (!(Top > Largest / 2.0))
		{
			continue;
		}
		const double Length = Top * std::sqrt(FMath::Square(Row[0] / Top) + FMath::Square(Row[1] / Top) + FMath::Square(Row[2] / Top));
		if (Length > Largest)
		{
			// One factor for all three entries keeps the axis direction: with a limit of 10, (30,
			// 40, 0) has length 50 and becomes (6, 8, 0).
			const double Shrink = Largest / Length;
			for (int32 Column = 0; Column < 3; ++Column)
			{
				Row[Column] *= Shrink;
			}
			bHeld = true;
		}
	}
	const double Half = HalfWorldMax();
	for (int32 Column = 0; Column < 3; ++Column)
	{
		// Row 3 is the translation, clamped per component like a position.
		bHeld |= HoldValue(Matrix.M[3][Column], Half);
	}
	return bHeld;
}

bool FWorldBounds::Hold(FBox& Box)
{
	bool bHeld = false;
	for (FVector* Corner : {&Box.Min, &Box.Max})
	{
		for (int32 Axis = 0; Axis < 3; ++Axis)
		{
			double& Value = (*Corner)[Axis];
			// Only NaN differs from itself. It is replaced before HoldPlace, which would let it
			// through.
			if (Value != Value)
			{
				Value = 0.0;
				bHeld = true;
			}
		}
		bHeld |= HoldPlace(*Corner);
	}
	return bHeld;
}

bool FWorldBounds::HoldLength(double& Length)
{
	return HoldValue(Length, HalfWorldMax());
}
