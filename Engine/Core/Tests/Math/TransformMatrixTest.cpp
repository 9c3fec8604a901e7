/*
 * Checks that transforms and matrices describe the same mappings and compose in the same order,
 * with the left operand applied first. Expected values come from small hand-worked cases, from
 * applying the operands one after another, and from the matrix route, which serves as a second
 * opinion on transform results. Scale is the delicate part: the shared samples use uniform scale,
 * while mirrored, uneven and zero scales get tests of their own. The last tests cover matrix
 * inverses, axis builders, and the view and projection matrices.
 */
#include "Math/Transform.h"
#include "Math/Matrix.h"
#include "Math/RotationMatrix.h"
#include "Math/RotationTranslationMatrix.h"
#include "Math/ScaleMatrix.h"
#include "Math/TranslationMatrix.h"
#include "Math/ScaleRotationTranslationMatrix.h"
#include "Math/PerspectiveMatrix.h"
#include "Containers/UnrealString.h"
#include "MathTestHelpers.h"

#include <gtest/gtest.h>

namespace
{
	::testing::AssertionResult TransformNear(const FTransform& A, const FTransform& B, double Tolerance = 1e-6)
	{
		// Returning an AssertionResult lets EXPECT_TRUE print both values on failure, where a
		// plain bool would only say false. The converted text is streamed within the same
		// statement because it lasts no longer than that.
		if (A.Equals(B, Tolerance))
		{
			return ::testing::AssertionSuccess();
		}
		return ::testing::AssertionFailure() << TCHAR_TO_UTF8(*A.ToString()) << " != " << TCHAR_TO_UTF8(*B.ToString());
	}

	::testing::AssertionResult MatrixNear(const FMatrix& A, const FMatrix& B, double Tolerance = 1e-6)
	{
		if (A.Equals(B, Tolerance))
		{
			return ::testing::AssertionSuccess();
		}
		return ::testing::AssertionFailure() << TCHAR_TO_UTF8(*A.ToString()) << " != " << TCHAR_TO_UTF8(*B.ToString());
	}

	// The scales here are uniform on purpose. Uneven scale combined with rotation can produce
	// shear, which a separate translation, rotation and scale cannot hold, so the inverse and
	// relative identities below would not hold in general.
	const FTransform SampleTransforms[] = {
		FTransform::Identity,
		FTransform(FRotator(0, 90, 0), FVector(100, 0, 0)),
		FTransform(FRotator(30, -45, 10), FVector(1, -2, 3), FVector(2, 2, 2)),
		FTransform(FRotator(-80, 170, -120), FVector(-50, 20, 7), FVector(0.5, 0.5, 0.5)),
		FTransform(FRotator(89, 0, 0), FVector(0, 0, 1000), FVector(3, 3, 3)),
	};
}

TEST(FTransformTest, CompositionAppliesLeftFirst)
{
	const FTransform Move(FVector(100, 0, 0));
	const FTransform Turn(FRotator(0, 90, 0));
	// Move, then turn about the origin: (100,0,0) swings to (0,100,0).
	EXPECT_TRUE(VectorNear((Move * Turn).TransformPosition(FVector(0, 0, 0)), FVector(0, 100, 0)));
	// Turn, then move.
	EXPECT_TRUE(VectorNear((Turn * Move).TransformPosition(FVector(0, 0, 0)), FVector(100, 0, 0)));
	// The point separates the two steps: turning sends (1,0,0) to (0,1,0), and moving then adds
	// 100 on X.
	EXPECT_TRUE(VectorNear((Turn * Move).TransformPosition(FVector(1, 0, 0)), FVector(100, 1, 0)));

	const FTransform A(FRotator(10, 20, 30), FVector(1, 2, 3), FVector(2, 2, 2));
	const FTransform B(FRotator(-40, 5, 60), FVector(-7, 8, 9), FVector(0.5, 0.5, 0.5));
	const FVector P(3, -4, 5);
	// Defines the product by nesting: A * B acts as A first and B on its result. The uniform
	// scales let the composed transform hold this mapping without shear.
	EXPECT_TRUE(VectorNear((A * B).TransformPosition(P), B.TransformPosition(A.TransformPosition(P)), 1e-9));
	// Matrices compose in the same order.
	EXPECT_TRUE(MatrixNear((A * B).ToMatrixWithScale(), A.ToMatrixWithScale() * B.ToMatrixWithScale(), 1e-9));
}

TEST(FTransformTest, InverseTimesTransformIsIdentity)
{
	for (const FTransform& T : SampleTransforms)
	{
		SCOPED_TRACE(TCHAR_TO_UTF8(*T.ToString()));
		// Both orders are checked, since composition does not commute and an inverse that is right
		// on one side only would pass a single check.
		EXPECT_TRUE(TransformNear(T.Inverse() * T, FTransform::Identity));
		EXPECT_TRUE(TransformNear(T * T.Inverse(), FTransform::Identity));
		// Inverting the transform and inverting its matrix are two routes to one answer, so an
		// error in either shows up as a mismatch.
		EXPECT_TRUE(MatrixNear(T.Inverse().ToMatrixWithScale(), T.ToMatrixWithScale().Inverse(), 1e-9));
	}
	// Non-uniform scale: the inverse functions still undo the forward ones.
	const FTransform T(FRotator(20, 30, 40), FVector(5, 6, 7), FVector(1, 2, 4));
	const FVector P(9, -8, 7);
	// The forward path scales, rotates and then translates; the inverse undoes those steps in
	// reverse. Working point by point like this stays exact for uneven scale, because no combined
	// inverse transform has to be stored.
	EXPECT_TRUE(VectorNear(T.InverseTransformPosition(T.TransformPosition(P)), P, 1e-9));
	EXPECT_TRUE(VectorNear(T.InverseTransformVector(T.TransformVector(P)), P, 1e-9));
	EXPECT_TRUE(VectorNear(T.InverseTransformPositionNoScale(T.TransformPositionNoScale(P)), P, 1e-9));
	EXPECT_TRUE(VectorNear(T.TransformVectorNoScale(P), T.GetRotation().RotateVector(P), 1e-12));
	// Translation is added last and is not scaled, so a position is the transformed vector plus
	// the location.
	EXPECT_TRUE(VectorNear(T.TransformVector(P) + T.GetLocation(), T.TransformPosition(P), 1e-9));
	// A zero scale axis inverts to zero instead of dividing by zero.
	const FTransform Flat(FQuat::Identity, FVector(0, 0, 0), FVector(1, 0, 2));
	// The comparison is exact and per axis: 1 stays 1, 0 stays 0 and 2 becomes 0.5. One flat axis
	// must not spoil the others.
	EXPECT_EQ(Flat.Inverse().GetScale3D(), FVector(1, 0, 0.5));
}

TEST(FTransformTest, GetRelativeTransformUndoesComposition)
{
	for (const FTransform& Parent : SampleTransforms)
	{
		for (const FTransform& Relative : SampleTransforms)
		{
			// World is built with the relative part on the left. GetRelativeTransform(Parent)
			// removes the right-hand factor, and the reverse form finds what must follow Parent to
			// reach World. The loops cover 25 pairs, including identity with itself.
			const FTransform World = Relative * Parent;
			EXPECT_TRUE(TransformNear(World.GetRelativeTransform(Parent), Relative, 1e-6));
			// The reverse form: Parent * Reverse == World.
			EXPECT_TRUE(TransformNear(Parent * Parent.GetRelativeTransformReverse(World), World, 1e-6));
		}
	}
	const FTransform Parent(FRotator(0, 90, 0), FVector(10, 0, 0));
	const FTransform Child(FRotator(0, 90, 0), FVector(10, 5, 0));
	const FTransform Rel = Child.GetRelativeTransform(Parent);
	// The child sits at (0,5,0) from the parent in world space. Undoing the parent's 90 degree yaw
	// turns world Y into local X, giving (5,0,0). Both have the same yaw, so no relative rotation
	// remains.
	EXPECT_TRUE(VectorNear(Rel.GetLocation(), FVector(5, 0, 0)));
	EXPECT_TRUE(QuatSameRotation(Rel.GetRotation(), FQuat::Identity));
}

TEST(FTransformTest, NegativeScaleGoesThroughMatrices)
{
	const FTransform Mirror(FRotator(0, 0, 0), FVector(0, 0, 0), FVector(-1, 1, 1));
	const FTransform Turn(FRotator(0, 90, 0), FVector(5, 0, 0));
	const FVector P(1, 2, 3);
	// The two orders give different points, so a swapped composition is caught. Mirroring (1,2,3)
	// and then turning gives (3,-1,3); turning and then mirroring gives (-3,1,3).
	EXPECT_TRUE(VectorNear((Mirror * Turn).TransformPosition(P), Turn.TransformPosition(Mirror.TransformPosition(P)), 1e-9));
	EXPECT_TRUE(VectorNear((Turn * Mirror).TransformPosition(P), Mirror.TransformPosition(Turn.TransformPosition(P)), 1e-9));
	EXPECT_EQ((Mirror * Turn).GetScale3D(), FVector(-1, 1, 1));
	const FTransform World = Mirror * Turn;
	// Taking Turn out again must leave the mirror. The check compares where a point lands, because
	// a mirror can be split into scale and rotation in more than one way.
	EXPECT_TRUE(VectorNear(World.GetRelativeTransform(Turn).TransformPosition(P), Mirror.TransformPosition(P), 1e-9));
}

TEST(FTransformTest, FromMatrixHandlesNegativeDeterminant)
{
	// Each row has either no negative scale or an odd number of them, so the sign of the scale
	// product tells whether the matrix mirrors. The products run 1, 24, -6, -6, -5 and -1.
	struct FCase { FVector Scale; FRotator Rot; FVector Origin; };
	const FCase Cases[] = {
		{FVector(1, 1, 1), FRotator(10, 20, 30), FVector(1, 2, 3)},
		{FVector(2, 3, 4), FRotator(-60, 170, 5), FVector(-10, 0, 4)},
		{FVector(-1, 2, 3), FRotator(10, 20, 30), FVector(1, 2, 3)},
		{FVector(1, -2, 3), FRotator(45, 0, -45), FVector(0, 0, 0)},
		{FVector(1, 1, -5), FRotator(0, 90, 0), FVector(7, 7, 7)},
		{FVector(-1, -1, -1), FRotator(5, 5, 5), FVector(1, 1, 1)},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(TCHAR_TO_UTF8(*C.Scale.ToString()));
		// Scale comes first, then rotation and translation, matching the order in which a
		// transform applies its parts. A different order could introduce shear that a transform
		// cannot represent.
		const FMatrix M = FScaleMatrix(C.Scale) * FRotationTranslationMatrix(C.Rot, C.Origin);
		const FTransform T(M);
		EXPECT_TRUE(T.GetRotation().IsNormalized());
		EXPECT_TRUE(VectorNear(T.GetLocation(), C.Origin));
		// Back to the same matrix, whichever axis was mirrored.
		EXPECT_TRUE(MatrixNear(T.ToMatrixWithScale(), M, 1e-9));
		const FVector P(3, -1, 2);
		// The matrix returns four components; converting to FVector drops W so that the two points
		// can be compared.
		EXPECT_TRUE(VectorNear(T.TransformPosition(P), FVector(M.TransformPosition(P)), 1e-9));
		const double Det = M.Determinant();
		EXPECT_EQ(Det < 0, T.GetDeterminant() < 0);
		// A matrix does not record which axis was mirrored. A mirror on Y equals a mirror on X
		// combined with a half turn about Z, so a negative determinant fits one fixed form, with
		// the difference absorbed by the rotation.
		if (Det < 0)
		{
			// A mirror is carried as a negative X scale.
			EXPECT_LT(T.GetScale3D().X, 0.0);
			EXPECT_GT(T.GetScale3D().Y, 0.0);
			EXPECT_GT(T.GetScale3D().Z, 0.0);
		}
		else
		{
			EXPECT_TRUE(VectorNear(T.GetScale3D().GetAbs(), C.Scale.GetAbs()));
		}
	}
	FTransform FromSet;
	FromSet.SetFromMatrix(FScaleMatrix(FVector(-1, 2, 3)) * FRotationTranslationMatrix(FRotator(10, 20, 30), FVector(1, 2, 3)));
	// Here the mirror already sits on X, the axis used for the fixed form, so scale and angles
	// come back as they went in with no extra half turn.
	EXPECT_TRUE(VectorNear(FromSet.GetScale3D(), FVector(-1, 2, 3)));
	EXPECT_TRUE(FromSet.Rotator().Equals(FRotator(10, 20, 30), 1e-6));
}

TEST(FTransformTest, BlendAccessorsAndText)
{
	const FTransform A(FRotator(0, 0, 0), FVector(0, 0, 0), FVector(1, 1, 1));
	const FTransform B(FRotator(0, 90, 0), FVector(10, 20, 30), FVector(3, 3, 3));
	FTransform Mid;
	Mid.Blend(A, B, 0.5);
	// At 0.5 location and scale are plain averages, for instance (1 + 3) / 2 = 2, while rotation
	// goes halfway along the turn, to 45 degrees.
	EXPECT_TRUE(VectorNear(Mid.GetLocation(), FVector(5, 10, 15)));
	EXPECT_TRUE(VectorNear(Mid.GetScale3D(), FVector(2, 2, 2)));
	EXPECT_TRUE(Mid.Rotator().Equals(FRotator(0, 45, 0), 1e-6));
	FTransform End;
	End.Blend(A, B, 1.0);
	EXPECT_TRUE(End.Equals(B));

	FTransform T;
	EXPECT_TRUE(T.Equals(FTransform::Identity));
	T.SetLocation(FVector(1, 2, 3));
	T.SetRotation(FRotator(0, 90, 0).Quaternion());
	T.SetScale3D(FVector(2, 2, 2));
	EXPECT_EQ(T.GetLocation(), FVector(1, 2, 3));
	EXPECT_TRUE(T.Rotator().Equals(FRotator(0, 90, 0)));
	// The scaled axis includes the scale, so X turned onto Y has length 2. The unit axis below
	// leaves the scale out and keeps length 1.
	EXPECT_TRUE(VectorNear(T.GetScaledAxis(EAxis::X), FVector(0, 2, 0)));
	EXPECT_TRUE(VectorNear(T.GetUnitAxis(EAxis::X), FVector(0, 1, 0)));
	// Equals accepts the quaternion with flipped sign.
	const FQuat Q = T.GetRotation();
	EXPECT_TRUE(T.Equals(FTransform(FQuat(-Q.X, -Q.Y, -Q.Z, -Q.W), FVector(1, 2, 3), FVector(2, 2, 2))));

	// The groups are location, rotation as pitch, yaw, roll in degrees, and scale. The angles pass
	// through a quaternion, and printing six decimals hides the rounding this brings, which is
	// what makes an exact text match possible.
	EXPECT_EQ(FTransform(FRotator(10, 20, 30), FVector(1, 2, 3), FVector(1, 1, 2)).ToString(),
		FString(TEXT("1.000000,2.000000,3.000000|10.000000,20.000000,30.000000|1.000000,1.000000,2.000000")));
	FTransform Parsed;
	EXPECT_TRUE(Parsed.InitFromString(TEXT("1,2,3|10,20,30|1,1,2")));
	EXPECT_TRUE(Parsed.Equals(FTransform(FRotator(10, 20, 30), FVector(1, 2, 3), FVector(1, 1, 2))));
	// Parsing must reject incomplete input in these forms: a missing scale group here, then a
	// group with two numbers, then a letter in place of a number.
	EXPECT_FALSE(Parsed.InitFromString(TEXT("1,2,3|10,20,30")));
	EXPECT_FALSE(Parsed.InitFromString(TEXT("1,2|10,20,30|1,1,1")));
	EXPECT_FALSE(Parsed.InitFromString(TEXT("1,2,x|10,20,30|1,1,1")));
}

TEST(FMatrixTest, RowVectorConventionAndProducts)
{
	const FMatrix T = FTranslationMatrix(FVector(10, 0, 0));
	const FMatrix R = FRotationMatrix(FRotator(0, 90, 0));
	// v * (T * R): translate first, then rotate.
	EXPECT_TRUE(VectorNear(FVector((T * R).TransformPosition(FVector(0, 0, 0))), FVector(0, 10, 0)));
	// Rotating the origin first leaves it in place, so only the translation shows. In the other
	// order the translation itself is rotated onto Y.
	EXPECT_TRUE(VectorNear(FVector((R * T).TransformPosition(FVector(0, 0, 0))), FVector(10, 0, 0)));
	// Directions ignore the translation row.
	EXPECT_TRUE(VectorNear(FVector(T.TransformVector(FVector(1, 2, 3))), FVector(1, 2, 3)));
	// With row vectors the image of each basis vector is a row of the matrix, so the X axis read
	// here is where the rotation sends (1,0,0).
	EXPECT_TRUE(VectorNear(R.GetScaledAxis(EAxis::X), FVector(0, 1, 0)));
	EXPECT_TRUE(VectorNear((T * R).GetOrigin(), FVector(0, 10, 0)));
	// A pure rotation has perpendicular unit rows, which makes its transpose its inverse. This
	// would not hold once scale or translation is included.
	EXPECT_TRUE(MatrixNear(R.GetTransposed(), R.Inverse(), 1e-12));
	EXPECT_TRUE(MatrixNear(FRotationMatrix(FRotator(0, 90, 0)).GetTransposed(), FRotationMatrix(FRotator(0, -90, 0)), 1e-12));
	EXPECT_TRUE(R.Rotator().Equals(FRotator(0, 90, 0)));
	EXPECT_TRUE(MatrixNear(FScaleRotationTranslationMatrix(FVector(2, 3, 4), FRotator(10, 20, 30), FVector(1, 2, 3)),
		FScaleMatrix(FVector(2, 3, 4)) * FRotationTranslationMatrix(FRotator(10, 20, 30), FVector(1, 2, 3)), 1e-12));
}

TEST(FMatrixTest, DeterminantInverseAndScale)
{
	const FMatrix S = FScaleMatrix(FVector(2, 3, 4));
	// The determinant is the volume factor, 2 * 3 * 4 = 24. Rotation leaves it alone and a mirror
	// on one axis flips its sign, as the next two lines show.
	EXPECT_DOUBLE_EQ(S.Determinant(), 24.0);
	EXPECT_NEAR((S * FRotationMatrix(FRotator(10, 20, 30))).Determinant(), 24.0, 1e-9);
	EXPECT_NEAR(FScaleMatrix(FVector(-1, 1, 1)).Determinant(), -1.0, 1e-12);

	const FMatrix M = FScaleMatrix(FVector(2, 3, 4)) * FRotationTranslationMatrix(FRotator(10, 20, 30), FVector(5, -6, 7));
	EXPECT_TRUE(MatrixNear(M * M.Inverse(), FMatrix::Identity, 1e-12));
	EXPECT_TRUE(MatrixNear(M.Inverse() * M, FMatrix::Identity, 1e-12));
	EXPECT_TRUE(VectorNear(M.InverseTransformPosition(FVector(M.TransformPosition(FVector(1, 2, 3)))), FVector(1, 2, 3), 1e-9));
	EXPECT_TRUE(VectorNear(M.GetScaleVector(), FVector(2, 3, 4), 1e-12));
	// ExtractScaling both returns the scale and strips it from the matrix it is called on, so it
	// works on a copy. What remains must be the rotation and translation alone.
	FMatrix Copy = M;
	EXPECT_TRUE(VectorNear(Copy.ExtractScaling(), FVector(2, 3, 4), 1e-12));
	EXPECT_TRUE(MatrixNear(Copy, FRotationTranslationMatrix(FRotator(10, 20, 30), FVector(5, -6, 7)), 1e-12));
	// A singular matrix inverts to the identity rather than to infinities.
	EXPECT_EQ(FMatrix(ForceInit).Inverse(), FMatrix::Identity);
	// One flat axis makes the determinant zero, and the whole result falls back to identity. This
	// differs from the transform inverse, which handles each scale axis by itself.
	EXPECT_EQ(FScaleMatrix(FVector(1, 0, 1)).Inverse(), FMatrix::Identity);
}

TEST(FMatrixTest, MakeFromAxesAndLookAt)
{
	// The input has length 5, so the builder has to normalize it. With one axis given, Z is
	// expected to stay up.
	const FMatrix X = FRotationMatrix::MakeFromX(FVector(0, 5, 0));
	EXPECT_TRUE(VectorNear(X.GetScaledAxis(EAxis::X), FVector(0, 1, 0)));
	EXPECT_TRUE(VectorNear(X.GetScaledAxis(EAxis::Z), FVector(0, 0, 1)));
	EXPECT_NEAR(X.Determinant(), 1.0, 1e-12);
	EXPECT_TRUE(X.Rotator().Equals(FRotator(0, 90, 0)));
	// X now points straight up, so up can no longer serve as the helper direction for the other
	// axes. A determinant of 1 rules out a collapsed or mirrored basis.
	const FMatrix Up = FRotationMatrix::MakeFromX(FVector(0, 0, 2));
	EXPECT_NEAR(Up.Determinant(), 1.0, 1e-12);
	EXPECT_TRUE(VectorNear(Up.GetScaledAxis(EAxis::X), FVector(0, 0, 1)));
	// Several inputs are not unit length, and the pair given to MakeFromXY is not perpendicular
	// either, so the builders have to straighten the basis themselves. A slip in the cross product
	// order would give a determinant of -1.
	const FMatrix Builders[] = {
		FRotationMatrix::MakeFromY(FVector(1, 1, 0)), FRotationMatrix::MakeFromZ(FVector(0, 1, 1)),
		FRotationMatrix::MakeFromXZ(FVector(1, 0, 0), FVector(0, 0.2, 1)), FRotationMatrix::MakeFromXY(FVector(1, 1, 0), FVector(0, 1, 0)),
		FRotationMatrix::MakeFromYX(FVector(0, 1, 0), FVector(1, 0, 0.3)), FRotationMatrix::MakeFromYZ(FVector(0, 1, 0), FVector(0, 0, 1)),
		FRotationMatrix::MakeFromZX(FVector(0, 0, 1), FVector(1, 0.1, 0)), FRotationMatrix::MakeFromZY(FVector(0, 0, 1), FVector(0, 1, 0)),
	};
	for (const FMatrix& B : Builders)
	{
		EXPECT_NEAR(B.Determinant(), 1.0, 1e-9);
	}
	EXPECT_TRUE(MatrixNear(FRotationMatrix::MakeFromZY(FVector(0, 0, 1), FVector(0, 1, 0)), FMatrix::Identity, 1e-12));

	// Looking from (0,0,-10) at the origin puts the origin 10 units ahead on Z.
	const FLookAtMatrix View(FVector(0, 0, -10), FVector(0, 0, 0), FVector(0, 1, 0));
	EXPECT_TRUE(VectorNear(FVector(View.TransformPosition(FVector(0, 0, 0))), FVector(0, 0, 10)));
	const FPerspectiveMatrix Proj(UE_DOUBLE_PI / 4, 100.0, 100.0, 10.0, 1000.0);
	// The point lies on the near plane, at distance 10. After division by W its depth must be 0,
	// so depth starts at zero there and not at -1.
	const FVector4 Clip = Proj.TransformFVector4(FVector4(0, 0, 10, 1));
	EXPECT_NEAR(Clip.Z / Clip.W, 0.0, 1e-12);
}
