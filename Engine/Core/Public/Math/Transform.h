// Rotation, translation and non-uniform scale. A point is scaled, then rotated, then translated;
// A * B applies A first, then B.
#pragma once

#include "CoreTypes.h"
#include "Math/MathFwd.h"
#include "Math/UnrealMathUtility.h"
#include "Math/Vector.h"
#include "Math/Rotator.h"
#include "Math/Quat.h"
#include "Math/Matrix.h"

namespace UE::Math
{
	// Holds a rotation quaternion, a translation and a scale per axis, and carries points, vectors
	// and rotations into and out of the space they describe. Composition with a transform or a
	// quaternion goes through Multiply into a separate output object. The inverse mappings undo
	// the parts in reverse order and treat a scale near zero as 0 instead of dividing by it. The
	// parts are stored as given by the setters, so a caller that supplies or sums quaternions must
	// keep the rotation normalised itself.
	template <typename T>
	struct alignas(16) TTransform
	{
		static_assert(std::is_floating_point_v<T>, "TTransform holds float or double");
		using FReal = T;

	protected:
		// Expected to have unit length; IsValid rejects it otherwise.
		TQuat<T> Rotation;
		TVector<T> Translation;
		// Applied along the local axes, before the rotation. Negative factors mirror.
		TVector<T> Scale3D;

	public:
		static const TTransform<T> Identity;

		constexpr TTransform() : Rotation(0, 0, 0, 1), Translation(0, 0, 0), Scale3D(1, 1, 1) {}
		// Still writes the identity, so the object can be read at once.
		explicit constexpr TTransform(ENoInit) : Rotation(0, 0, 0, 1), Translation(0, 0, 0), Scale3D(1, 1, 1) {}
		explicit constexpr TTransform(const TVector<T>& InTranslation) : Rotation(0, 0, 0, 1), Translation(InTranslation), Scale3D(1, 1, 1) {}
		explicit constexpr TTransform(const TQuat<T>& InRotation) : Rotation(InRotation), Translation(0, 0, 0), Scale3D(1, 1, 1) {}
		explicit TTransform(const TRotator<T>& InRotation) : Rotation(InRotation), Translation(0, 0, 0), Scale3D(1, 1, 1) {}
		// The quaternion is stored as passed and is not normalised here.
		constexpr TTransform(const TQuat<T>& InRotation, const TVector<T>& InTranslation, const TVector<T>& InScale3D = TVector<T>(1, 1, 1))
			: Rotation(InRotation), Translation(InTranslation), Scale3D(InScale3D)
		{
		}
		TTransform(const TRotator<T>& InRotation, const TVector<T>& InTranslation, const TVector<T>& InScale3D = TVector<T>(1, 1, 1))
			: Rotation(InRotation), Translation(InTranslation), Scale3D(InScale3D)
		{
		}
		// From a matrix with scale; a mirroring matrix (negative determinant) gives a negative X scale.
		explicit TTransform(const TMatrix<T>& InMatrix) { SetFromMatrix(InMatrix); }
		// The axes become the matrix's first three rows, so their lengths are read as scale in the
		// same way as for any other matrix.
		TTransform(const TVector<T>& InX, const TVector<T>& InY, const TVector<T>& InZ, const TVector<T>& InTranslation)
		{
			SetFromMatrix(TMatrix<T>(InX, InY, InZ, InTranslation));
		}
		// Goes through the getters because the other precision is a different class, whose
		// protected fields are out of reach here.
		template <typename FArg> requires (!std::is_same_v<T, FArg>)
		explicit TTransform(const TTransform<FArg>& From)
			: Rotation(TQuat<T>(From.GetRotation())), Translation(TVector<T>(From.GetTranslation())), Scale3D(TVector<T>(From.GetScale3D()))
		{
		}

		void SetFromMatrix(const TMatrix<T>& InMatrix);
		TMatrix<T> ToMatrixWithScale() const;
		TMatrix<T> ToMatrixNoScale() const;
		// Inverts the matrix instead of the parts. Undoing a rotation followed by uneven scale can
		// need shear, which a matrix can hold but one rotation and one scale cannot.
		TMatrix<T> ToInverseMatrixWithScale() const { return ToMatrixWithScale().Inverse(); }

		// The transform that undoes this one (for transforms without negative or zero scale).
		TTransform<T> Inverse() const;
		// This * Other: applies this first, then Other.
		TTransform<T> operator*(const TTransform<T>& Other) const
		{
			TTransform<T> Output;
			// The product is built in a fresh object, so both operands stay intact.
			Multiply(&Output, this, &Other);
			return Output;
		}
		TTransform<T>& operator*=(const TTransform<T>& Other)
		{
			TTransform<T> Output;
			// Writing straight into this object could overwrite parts that the multiplication
			// still has to read.
			Multiply(&Output, this, &Other);
			*this = Output;
			return *this;
		}
		// Rotation applied after this transform (Other * this rotation).
		TTransform<T> operator*(const TQuat<T>& Other) const
		{
			TTransform<T> Output;
			// Wraps the quaternion with zero translation and unit scale. The new rotation also
			// turns the existing translation, since it acts after this transform.
			const TTransform<T> OtherTransform(Other, TVector<T>(0, 0, 0), TVector<T>(1, 1, 1));
			Multiply(&Output, this, &OtherTransform);
			return Output;
		}
		TTransform<T>& operator*=(const TQuat<T>& Other)
		{
			*this = *this * Other;
			return *this;
		}
		// Scales the raw parts for use in weighted sums. A factor of 0.5 leaves a quaternion of
		// half length, so the result is not a usable transform by itself.
		TTransform<T> operator*(T Mult) const { return TTransform<T>(Rotation * Mult, Translation * Mult, Scale3D * Mult); }
		// Adds component by component, without composing. Normalise the rotation once the weighted
		// sum is finished; q and -q mean the same rotation but cancel when added, so signs must
		// agree first.
		TTransform<T> operator+(const TTransform<T>& Atom) const
		{
			return TTransform<T>(Rotation + Atom.Rotation, Translation + Atom.Translation, Scale3D + Atom.Scale3D);
		}
		static void Multiply(TTransform<T>* OutTransform, const TTransform<T>* A, const TTransform<T>* B);

		// This transform expressed relative to Other: this = Result * Other.
		TTransform<T> GetRelativeTransform(const TTransform<T>& Other) const;
		// Inverse of this, then Other (this^-1 * Other).
		TTransform<T> GetRelativeTransformReverse(const TTransform<T>& Other) const;
		// The result is complete before it is assigned, so the parent is read in full before this
		// object changes.
		void SetToRelativeTransform(const TTransform<T>& ParentTransform) { *this = GetRelativeTransform(ParentTransform); }

		TVector4<T> TransformFVector4(const TVector4<T>& V) const;
		TVector4<T> TransformFVector4NoScale(const TVector4<T>& V) const;
		// With scale 2, yaw 90 and translation (10, 0, 0), the point (1, 0, 0) becomes (2, 0, 0),
		// then (0, 2, 0), then (10, 2, 0).
		TVector<T> TransformPosition(const TVector<T>& V) const { return Rotation.RotateVector(Scale3D * V) + Translation; }
		TVector<T> TransformPositionNoScale(const TVector<T>& V) const { return Rotation.RotateVector(V) + Translation; }
		// Directions and offsets leave out the translation: the same (1, 0, 0) ends at (0, 2, 0).
		TVector<T> TransformVector(const TVector<T>& V) const { return Rotation.RotateVector(Scale3D * V); }
		TVector<T> TransformVectorNoScale(const TVector<T>& V) const { return Rotation.RotateVector(V); }
		TVector<T> InverseTransformPosition(const TVector<T>& V) const
		{
			// Reverses TransformPosition: (10, 2, 0) loses the translation to give (0, 2, 0),
			// turns back to (2, 0, 0), and is multiplied by 0.5 to give (1, 0, 0). An axis with
			// zero scale gives 0, as its original coordinate cannot be recovered.
			return Rotation.UnrotateVector(V - Translation) * GetSafeScaleReciprocal(Scale3D);
		}
		TVector<T> InverseTransformPositionNoScale(const TVector<T>& V) const { return Rotation.UnrotateVector(V - Translation); }
		TVector<T> InverseTransformVector(const TVector<T>& V) const { return Rotation.UnrotateVector(V) * GetSafeScaleReciprocal(Scale3D); }
		TVector<T> InverseTransformVectorNoScale(const TVector<T>& V) const { return Rotation.UnrotateVector(V); }
		// The argument goes on the right, and InverseTransformRotation cancels the left factor
		// again. Scale plays no part, so a mirroring transform is not reflected in the result.
		TQuat<T> TransformRotation(const TQuat<T>& Q) const { return Rotation * Q; }
		TQuat<T> InverseTransformRotation(const TQuat<T>& Q) const { return Rotation.Inverse() * Q; }

		// Blends Atom1 to Atom2 by Alpha (rotation by normalised lerp, the rest linearly).
		void Blend(const TTransform<T>& Atom1, const TTransform<T>& Atom2, T Alpha);
		void BlendWith(const TTransform<T>& OtherAtom, T Alpha)
		{
			TTransform<T> Result;
			// Blends into a temporary because this object is itself one of the inputs.
			Result.Blend(*this, OtherAtom, Alpha);
			*this = Result;
		}
		// Leaves Rotation untouched, so the caller has to set it separately. Alpha is not clamped.
		void LerpTranslationScale3D(const TTransform<T>& SourceAtom1, const TTransform<T>& SourceAtom2, T Alpha)
		{
			Translation = FMath::Lerp(SourceAtom1.Translation, SourceAtom2.Translation, Alpha);
			Scale3D = FMath::Lerp(SourceAtom1.Scale3D, SourceAtom2.Scale3D, Alpha);
		}

		// Translation, rotation and scale share one tolerance although their units differ.
		bool Equals(const TTransform<T>& Other, T Tolerance = UE_KINDA_SMALL_NUMBER) const
		{
			return Rotation.Equals(Other.Rotation, Tolerance) && Translation.Equals(Other.Translation, Tolerance) && Scale3D.Equals(Other.Scale3D, Tolerance);
		}
		bool EqualsNoScale(const TTransform<T>& Other, T Tolerance = UE_KINDA_SMALL_NUMBER) const
		{
			return Rotation.Equals(Other.Rotation, Tolerance) && Translation.Equals(Other.Translation, Tolerance);
		}
		bool RotationEquals(const TTransform<T>& Other, T Tolerance = UE_KINDA_SMALL_NUMBER) const { return Rotation.Equals(Other.Rotation, Tolerance); }
		bool TranslationEquals(const TTransform<T>& Other, T Tolerance = UE_KINDA_SMALL_NUMBER) const { return Translation.Equals(Other.Translation, Tolerance); }
		bool Scale3DEquals(const TTransform<T>& Other, T Tolerance = UE_KINDA_SMALL_NUMBER) const { return Scale3D.Equals(Other.Scale3D, Tolerance); }
		static bool AreRotationsEqual(const TTransform<T>& A, const TTransform<T>& B, T Tolerance = UE_KINDA_SMALL_NUMBER) { return A.Rotation.Equals(B.Rotation, Tolerance); }
		static bool AreTranslationsEqual(const TTransform<T>& A, const TTransform<T>& B, T Tolerance = UE_KINDA_SMALL_NUMBER) { return A.Translation.Equals(B.Translation, Tolerance); }
		static bool AreScale3DsEqual(const TTransform<T>& A, const TTransform<T>& B, T Tolerance = UE_KINDA_SMALL_NUMBER) { return A.Scale3D.Equals(B.Scale3D, Tolerance); }
		// Compares exactly, without tolerance. Other is dereferenced unchecked and must not be
		// null; the flags are ignored.
		bool Identical(const TTransform<T>* Other, uint32 /*PortFlags*/ = 0) const
		{
			return Rotation == Other->Rotation && Translation == Other->Translation && Scale3D == Other->Scale3D;
		}
		bool ContainsNaN() const { return Rotation.ContainsNaN() || Translation.ContainsNaN() || Scale3D.ContainsNaN(); }
		// Zero scale still passes, although such a transform cannot be undone.
		bool IsValid() const { return !ContainsNaN() && Rotation.IsNormalized(); }
		bool IsRotationNormalized() const { return Rotation.IsNormalized(); }
		void NormalizeRotation() { Rotation.Normalize(); }

		TVector<T> GetLocation() const { return Translation; }
		void SetLocation(const TVector<T>& Origin) { Translation = Origin; }
		TVector<T> GetTranslation() const { return Translation; }
		void SetTranslation(const TVector<T>& NewTranslation) { Translation = NewTranslation; }
		void AddToTranslation(const TVector<T>& DeltaTranslation) { Translation += DeltaTranslation; }
		TQuat<T> GetRotation() const { return Rotation; }
		void SetRotation(const TQuat<T>& NewRotation) { Rotation = NewRotation; }
		// Puts the delta on the right, the side where TransformRotation takes its argument. Unlike
		// operator* with a quaternion, it leaves the translation where it is.
		void ConcatenateRotation(const TQuat<T>& DeltaRotation) { Rotation = Rotation * DeltaRotation; }
		TRotator<T> Rotator() const { return Rotation.Rotator(); }
		TVector<T> GetScale3D() const { return Scale3D; }
		void SetScale3D(const TVector<T>& NewScale3D) { Scale3D = NewScale3D; }
		// Multiplies axis by axis: (1, 2, 3) by (2, 2, 0) gives (2, 4, 0).
		void MultiplyScale3D(const TVector<T>& Scale3DMultiplier) { Scale3D *= Scale3DMultiplier; }
		void SetTranslationAndScale3D(const TVector<T>& NewTranslation, const TVector<T>& NewScale3D)
		{
			Translation = NewTranslation;
			Scale3D = NewScale3D;
		}
		void SetComponents(const TQuat<T>& InRotation, const TVector<T>& InTranslation, const TVector<T>& InScale3D)
		{
			Rotation = InRotation;
			Translation = InTranslation;
			Scale3D = InScale3D;
		}
		void SetIdentity()
		{
			Rotation = TQuat<T>(0, 0, 0, 1);
			Translation = TVector<T>(0, 0, 0);
			Scale3D = TVector<T>(1, 1, 1);
		}
		void RemoveScaling(T Tolerance = UE_SMALL_NUMBER)
		{
			// Resets the scale to 1 instead of dividing by it, so the translation keeps its
			// length.
			Scale3D = TVector<T>(1, 1, 1);
			Rotation.Normalize(Tolerance);
		}
		// Uses absolute values, so scale (1, -3, 2) gives 3.
		T GetMaximumAxisScale() const { return Scale3D.GetAbsMax(); }
		T GetMinimumAxisScale() const { return Scale3D.GetAbsMin(); }
		// A unit rotation contributes a factor of 1, which leaves the scale product. A negative
		// result means mirroring: (2, 3, -1) gives -6.
		T GetDeterminant() const { return Scale3D.X * Scale3D.Y * Scale3D.Z; }
		// Unit axis i of the rotation, scaled by the scale on that axis.
		TVector<T> GetScaledAxis(EAxis::Type InAxis) const
		{
			if (InAxis == EAxis::X) { return TransformVector(TVector<T>(1, 0, 0)); }
			if (InAxis == EAxis::Y) { return TransformVector(TVector<T>(0, 1, 0)); }
			// Any axis value other than X or Y ends up here and gives Z.
			return TransformVector(TVector<T>(0, 0, 1));
		}
		// Ignores the scale, so a negative factor does not flip the axis as it does in
		// GetScaledAxis.
		TVector<T> GetUnitAxis(EAxis::Type InAxis) const
		{
			if (InAxis == EAxis::X) { return TransformVectorNoScale(TVector<T>(1, 0, 0)); }
			if (InAxis == EAxis::Y) { return TransformVectorNoScale(TVector<T>(0, 1, 0)); }
			return TransformVectorNoScale(TVector<T>(0, 0, 1));
		}

		// 1 / Scale per component; 0 where the scale is within Tolerance of zero.
		static TVector<T> GetSafeScaleReciprocal(const TVector<T>& InScale, T Tolerance = UE_SMALL_NUMBER)
		{
			TVector<T> SafeReciprocalScale;
			// The test uses the absolute value, so negative scales keep their sign. Scale (2, 0,
			// -4) gives (0.5, 0, -0.25).
			SafeReciprocalScale.X = FMath::Abs(InScale.X) <= Tolerance ? T(0) : T(1) / InScale.X;
			SafeReciprocalScale.Y = FMath::Abs(InScale.Y) <= Tolerance ? T(0) : T(1) / InScale.Y;
			SafeReciprocalScale.Z = FMath::Abs(InScale.Z) <= Tolerance ? T(0) : T(1) / InScale.Z;
			return SafeReciprocalScale;
		}
		// One negative component in either scale is enough; zero does not count as negative.
		static bool AnyHasNegativeScale(const TVector<T>& InScale3D, const TVector<T>& InOtherScale3D)
		{
			return InScale3D.X < 0 || InScale3D.Y < 0 || InScale3D.Z < 0 || InOtherScale3D.X < 0 || InOtherScale3D.Y < 0 || InOtherScale3D.Z < 0;
		}

		// "X,Y,Z|Pitch,Yaw,Roll|SX,SY,SZ"
		FString ToHumanReadableString() const;
		FString ToString() const;
		bool InitFromString(const FString& InSourceString);

	private:
		static void MultiplyUsingMatrixWithScale(TTransform<T>* OutTransform, const TTransform<T>* A, const TTransform<T>* B);
		static void ConstructTransformFromMatrixWithDesiredScale(const TMatrix<T>& AMatrix, const TMatrix<T>& BMatrix, const TVector<T>& DesiredScale, TTransform<T>& OutTransform);
		static void GetRelativeTransformUsingMatrixWithScale(TTransform<T>* OutTransform, const TTransform<T>* Base, const TTransform<T>* Relative);
	};

	// Defined after the class, where the type is complete. The default constructor supplies the
	// identity values.
	template <typename T> constexpr TTransform<T> TTransform<T>::Identity{};
}
