// Forward declarations of the math templates and their float/double aliases.
#pragma once

#include "CoreTypes.h"

namespace UE::Math
{
	// Declares the math templates by name and gives their common instantiations short aliases, so
	// that other headers can mention these types without including the full definitions. A
	// declared type is incomplete: pointers, references and function declarations work, but
	// members, by-value storage and base classes need the header that defines it. Floating-point
	// aliases without a suffix use double, and those ending in f use float. Several aliases name
	// one type, for example FVector and FVector3d, so overloading a function on both would define
	// it twice.
	template <typename T> struct TVector;
	template <typename T> struct TVector2;
	template <typename T> struct TVector4;
	template <typename T> struct TRotator;
	template <typename T> struct TQuat;
	template <typename T> struct TMatrix;
	template <typename T> struct TTransform;
	template <typename T> struct TPlane;
	template <typename T> struct TSphere;
	template <typename T> struct TBox;
	template <typename T> struct TBox2;
	// The default for TExtent belongs here alone. A default template argument may be given once
	// per scope, so the definition in BoxSphereBounds.h leaves it out, and code that includes both
	// headers still compiles.
	template <typename T, typename TExtent = T> struct TBoxSphereBounds;
	// The integer templates take the component type as their argument, so FIntPoint and
	// FInt32Point are one type, while FInt64Point is a distinct one that needs an explicit
	// conversion.
	template <typename T> struct TIntPoint;
	template <typename T> struct TIntVector3;
	template <typename T> struct TIntRect;
	template <typename T> struct TRotationMatrix;
	template <typename T> struct TRotationTranslationMatrix;
	template <typename T> struct TQuatRotationMatrix;
	template <typename T> struct TQuatRotationTranslationMatrix;
	template <typename T> struct TScaleMatrix;
	template <typename T> struct TTranslationMatrix;
	template <typename T> struct TScaleRotationTranslationMatrix;
	// This and its neighbours are derived from TMatrix, but that relation is unknown until their
	// own headers are included; with the declaration alone, a pointer to one does not convert to a
	// TMatrix pointer.
	template <typename T> struct TInverseRotationMatrix;
	template <typename T> struct TLookAtMatrix;
	template <typename T> struct TPerspectiveMatrix;
}

using FVector = UE::Math::TVector<double>;
using FVector3d = UE::Math::TVector<double>;
using FVector3f = UE::Math::TVector<float>;
using FVector2D = UE::Math::TVector2<double>;
using FVector2d = UE::Math::TVector2<double>;
using FVector2f = UE::Math::TVector2<float>;
using FVector4 = UE::Math::TVector4<double>;
using FVector4d = UE::Math::TVector4<double>;
using FVector4f = UE::Math::TVector4<float>;
using FRotator = UE::Math::TRotator<double>;
using FRotator3d = UE::Math::TRotator<double>;
using FRotator3f = UE::Math::TRotator<float>;
using FQuat = UE::Math::TQuat<double>;
using FQuat4d = UE::Math::TQuat<double>;
using FQuat4f = UE::Math::TQuat<float>;
using FMatrix = UE::Math::TMatrix<double>;
using FMatrix44d = UE::Math::TMatrix<double>;
using FMatrix44f = UE::Math::TMatrix<float>;
using FTransform = UE::Math::TTransform<double>;
using FTransform3d = UE::Math::TTransform<double>;
using FTransform3f = UE::Math::TTransform<float>;
using FPlane = UE::Math::TPlane<double>;
using FPlane4d = UE::Math::TPlane<double>;
using FPlane4f = UE::Math::TPlane<float>;
using FSphere = UE::Math::TSphere<double>;
using FSphere3d = UE::Math::TSphere<double>;
using FSphere3f = UE::Math::TSphere<float>;
using FBox = UE::Math::TBox<double>;
using FBox3d = UE::Math::TBox<double>;
using FBox3f = UE::Math::TBox<float>;
using FBox2D = UE::Math::TBox2<double>;
using FBox2d = UE::Math::TBox2<double>;
using FBox2f = UE::Math::TBox2<float>;
using FBoxSphereBounds = UE::Math::TBoxSphereBounds<double, double>;
using FBoxSphereBounds3d = UE::Math::TBoxSphereBounds<double, double>;
using FBoxSphereBounds3f = UE::Math::TBoxSphereBounds<float, float>;
using FIntPoint = UE::Math::TIntPoint<int32>;
using FInt32Point = UE::Math::TIntPoint<int32>;
using FInt64Point = UE::Math::TIntPoint<int64>;
using FUintPoint = UE::Math::TIntPoint<uint32>;
using FIntVector = UE::Math::TIntVector3<int32>;
using FInt32Vector = UE::Math::TIntVector3<int32>;
using FInt64Vector = UE::Math::TIntVector3<int64>;
using FIntRect = UE::Math::TIntRect<int32>;
using FInt64Rect = UE::Math::TIntRect<int64>;
using FRotationMatrix = UE::Math::TRotationMatrix<double>;
using FRotationMatrix44f = UE::Math::TRotationMatrix<float>;
using FRotationTranslationMatrix = UE::Math::TRotationTranslationMatrix<double>;
using FQuatRotationMatrix = UE::Math::TQuatRotationMatrix<double>;
using FQuatRotationTranslationMatrix = UE::Math::TQuatRotationTranslationMatrix<double>;
using FScaleMatrix = UE::Math::TScaleMatrix<double>;
using FTranslationMatrix = UE::Math::TTranslationMatrix<double>;
using FScaleRotationTranslationMatrix = UE::Math::TScaleRotationTranslationMatrix<double>;
using FInverseRotationMatrix = UE::Math::TInverseRotationMatrix<double>;
using FLookAtMatrix = UE::Math::TLookAtMatrix<double>;
using FPerspectiveMatrix = UE::Math::TPerspectiveMatrix<double>;

// These are not templates, so a plain declaration suffices.
class FString;
struct FColor;
struct FLinearColor;
struct FRandomStream;
struct FMath;

namespace EAxis
{
	// A plain enum inside a namespace: values are written EAxis::X and the type EAxis::Type, and
	// they still convert to int implicitly.
	enum Type
	{
		// None takes 0, so X, Y and Z are 1, 2 and 3. An axis is therefore one more than its row
		// in TMatrix, and must not be used directly as a row index.
		None,
		X,
		Y,
		Z,
	};
}
