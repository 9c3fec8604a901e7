// The collaboration's space conversions: the web peers measure in metres with x ↔ engine -X,
// y ↔ engine Z and z ↔ engine -Y, and give view angles in radians; scene-node transforms travel in
// document space (local: engine units with X mirrored; world: the web peers' space).
#pragma once

#include "CoreMinimal.h"
#include "Dom/JsonObject.h"
#include "Dom/JsonValue.h"
#include "Misc/Optional.h"

#include <initializer_list>

namespace VornicRelaySpace
{
	VORNICRIZIZIRI_API FVector ToUE(const FVector& P);
	VORNICRIZIZIRI_API FVector ToBabylon(const FVector& P);
	// Rotations: always a unit quaternion of the rearranged rotation (its sign may differ).
	VORNICRIZIZIRI_API FQuat ToUE(const FQuat& Q);
	VORNICRIZIZIRI_API FQuat ToBabylon(const FQuat& Q);
	// The web peers' Euler angles (radians: X pitch, Y yaw, Z roll) as their quaternion.
	VORNICRIZIZIRI_API FQuat BabylonEulerToQuat(double X, double Y, double Z);
	// View angles in radians to an engine rotator and back (yaw and pitch in (-180, 180]).
	VORNICRIZIZIRI_API FRotator ViewToUE(double Yaw, double Pitch);
	VORNICRIZIZIRI_API void ViewToBabylon(const FRotator& R, double& Yaw, double& Pitch);
	// A hand grip differs by a quarter turn about the engine's up axis.
	VORNICRIZIZIRI_API FQuat GripToUE(const FQuat& Q);
	VORNICRIZIZIRI_API FQuat GripToBabylon(const FQuat& Q);
	// Angular velocities (no change of units).
	VORNICRIZIZIRI_API FVector SpinToUE(const FVector& V);
	VORNICRIZIZIRI_API FVector SpinToBabylon(const FVector& V);
	VORNICRIZIZIRI_API FTransform DocumentLocalToUE(const FVector& Position, const FQuat& Rotation, const FVector& Scale);
	VORNICRIZIZIRI_API void UELocalToDocument(const FTransform& T, FVector& Position, FQuat& Rotation, FVector& Scale);
	VORNICRIZIZIRI_API FTransform DocumentWorldToUE(const FVector& Position, const FQuat& Rotation, const FVector& Scale);

	inline FVector ToUE(double X, double Y, double Z) { return ToUE(FVector(X, Y, Z)); }
	inline FQuat ToUE(double X, double Y, double Z, double W) { return ToUE(FQuat(X, Y, Z, W)); }

	// A number rounded to four decimals, halves up.
	inline double R4(double Value)
	{
		return FMath::FloorToDouble(Value * 10000.0 + 0.5) / 10000.0;
	}

	inline TArray<TSharedPtr<FJsonValue>> Numbers(std::initializer_list<double> Values)
	{
		TArray<TSharedPtr<FJsonValue>> Out;
		for (const double Value : Values)
		{
			Out.Add(MakeShared<FJsonValueNumber>(R4(Value)));
		}
		return Out;
	}

	// The first Count numbers of an array field; unset when the field has fewer, or one is not a
	// finite number of a sane size.
	inline TOptional<TArray<double>> ReadNumbers(const FJsonObject& Object, const TCHAR* Field, int32 Count)
	{
		const TArray<TSharedPtr<FJsonValue>>* Array = nullptr;
		if (!Object.TryGetArrayField(Field, Array) || !Array || Array->Num() < Count)
		{
			return TOptional<TArray<double>>();
		}
		TArray<double> Out;
		for (int32 I = 0; I < Count; ++I)
		{
			double V = 0.0;
			if (!(*Array)[I].IsValid() || !(*Array)[I]->TryGetNumber(V) || !FMath::IsFinite(V) || FMath::Abs(V) > 1.0e7)
			{
				return TOptional<TArray<double>>();
			}
			Out.Add(V);
		}
		return Out;
	}
}
