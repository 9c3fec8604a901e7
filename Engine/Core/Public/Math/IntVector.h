// A 3D vector of integers. FIntVector uses int32.
#pragma once

#include "CoreTypes.h"
#include "Math/MathFwd.h"
#include "Math/UnrealMathUtility.h"
#include "Templates/TypeHash.h"

namespace UE::Math
{
	// Provides three integers with component-wise arithmetic, for uses such as grid cells or
	// volume sizes. The design follows TIntPoint: arithmetic stays in IntType, Size goes through
	// double, and conversions from another integer width or from a floating-point TVector must be
	// explicit because they can lose information. The constants are declared inside the class and
	// defined after it, once the type is complete.
	template <typename InIntType>
	struct TIntVector3
	{
		using IntType = InIntType;
		static_assert(std::is_integral_v<IntType>, "TIntVector3 holds integers");

		// X, Y and Z must stay adjacent and in this order, since operator[] steps through them
		// from the address of X.
		IntType X;
		IntType Y;
		IntType Z;

		static const TIntVector3 ZeroValue;
		// Marks an absent value with INDEX_NONE in each component. It is an ordinary vector, so
		// callers have to compare against it themselves.
		static const TIntVector3 NoneValue;

		constexpr TIntVector3() : X(0), Y(0), Z(0) {}
		constexpr TIntVector3(IntType InX, IntType InY, IntType InZ) : X(InX), Y(InY), Z(InZ) {}
		explicit constexpr TIntVector3(IntType InValue) : X(InValue), Y(InValue), Z(InValue) {}
		explicit constexpr TIntVector3(EForceInit) : X(0), Y(0), Z(0) {}
		// Zeroes the components in spite of the ENoInit tag, just like the default constructor.
		explicit constexpr TIntVector3(ENoInit) : X(0), Y(0), Z(0) {}
		// Truncates each component.
		template <typename FloatType> requires std::is_floating_point_v<FloatType>
		explicit TIntVector3(const TVector<FloatType>& InVector)
			: X((IntType)FMath::TruncToInt(InVector.X)), Y((IntType)FMath::TruncToInt(InVector.Y)), Z((IntType)FMath::TruncToInt(InVector.Z))
		{
		}
		// The constraint excludes the same type, which the implicit copy constructor handles.
		// Narrowing, as from int64 to int32, keeps the low bits.
		template <typename OtherIntType> requires (!std::is_same_v<IntType, OtherIntType>)
		explicit constexpr TIntVector3(TIntVector3<OtherIntType> Other) : X((IntType)Other.X), Y((IntType)Other.Y), Z((IntType)Other.Z) {}

		// ComponentIndex must be 0, 1 or 2. Nothing checks it, and another value reads outside the
		// members.
		IntType& operator[](int32 ComponentIndex) { return (&X)[ComponentIndex]; }
		IntType operator[](int32 ComponentIndex) const { return (&X)[ComponentIndex]; }
		constexpr bool operator==(const TIntVector3& Other) const { return X == Other.X && Y == Other.Y && Z == Other.Z; }
		constexpr bool operator!=(const TIntVector3& Other) const { return !(*this == Other); }
		constexpr TIntVector3& operator*=(IntType Scale) { X *= Scale; Y *= Scale; Z *= Scale; return *this; }
		// Truncates toward zero, so (-3, 3, 4) / 2 gives (-1, 1, 2). Divisor must not be zero.
		constexpr TIntVector3& operator/=(IntType Divisor) { X /= Divisor; Y /= Divisor; Z /= Divisor; return *this; }
		constexpr TIntVector3& operator+=(const TIntVector3& Other) { X += Other.X; Y += Other.Y; Z += Other.Z; return *this; }
		constexpr TIntVector3& operator-=(const TIntVector3& Other) { X -= Other.X; Y -= Other.Y; Z -= Other.Z; return *this; }
		constexpr TIntVector3 operator*(IntType Scale) const { return TIntVector3(X * Scale, Y * Scale, Z * Scale); }
		constexpr TIntVector3 operator/(IntType Divisor) const { return TIntVector3(X / Divisor, Y / Divisor, Z / Divisor); }
		constexpr TIntVector3 operator+(const TIntVector3& Other) const { return TIntVector3(X + Other.X, Y + Other.Y, Z + Other.Z); }
		constexpr TIntVector3 operator-(const TIntVector3& Other) const { return TIntVector3(X - Other.X, Y - Other.Y, Z - Other.Z); }
		constexpr TIntVector3 operator*(const TIntVector3& Other) const { return TIntVector3(X * Other.X, Y * Other.Y, Z * Other.Z); }
		constexpr TIntVector3 operator-() const { return TIntVector3(-X, -Y, -Z); }
		constexpr bool IsZero() const { return X == 0 && Y == 0 && Z == 0; }
		IntType GetMax() const { return FMath::Max(FMath::Max(X, Y), Z); }
		IntType GetMin() const { return FMath::Min(FMath::Min(X, Y), Z); }
		// The largest magnitude, returned without its sign: (-7, 3, 5) gives 7. The lowest value
		// of a signed type has no positive counterpart and must not be passed in.
		IntType GetAbsMax() const { return FMath::Max(FMath::Max(FMath::Abs(X), FMath::Abs(Y)), FMath::Abs(Z)); }
		// Doubles keep the squares from overflowing IntType; the root is then truncated. (2, 3, 6)
		// gives 7, and (1, 1, 1) gives 1.
		IntType Size() const { return (IntType)FMath::Sqrt((double)X * (double)X + (double)Y * (double)Y + (double)Z * (double)Z); }
		// Counts the blocks needed to cover a volume on each axis: (9, 8, 1) over 8 gives (2, 1,
		// 1).
		static TIntVector3 DivideAndRoundUp(TIntVector3 Lhs, IntType Divisor)
		{
			return TIntVector3(FMath::DivideAndRoundUp(Lhs.X, Divisor), FMath::DivideAndRoundUp(Lhs.Y, Divisor), FMath::DivideAndRoundUp(Lhs.Z, Divisor));
		}

		// "X=1 Y=2 Z=3"
		FString ToString() const;
		bool InitFromString(const FString& InSourceString);
	};

	template <typename IntType> constexpr TIntVector3<IntType> TIntVector3<IntType>::ZeroValue(0, 0, 0);
	template <typename IntType> constexpr TIntVector3<IntType> TIntVector3<IntType>::NoneValue((IntType)INDEX_NONE, (IntType)INDEX_NONE, (IntType)INDEX_NONE);

	// Hashes the three components that operator== compares. A component added to one must be added
	// to the other, or equal vectors could hash differently.
	template <typename IntType>
	inline uint32 GetTypeHash(const TIntVector3<IntType>& V)
	{
		return UE::Core::KeyedHashOfParts(V.X, V.Y, V.Z);
	}
}
