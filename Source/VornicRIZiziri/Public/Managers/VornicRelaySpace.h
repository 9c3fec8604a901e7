// The room's wire space: the web peers measure in metres with x right, y up and z forward; the
// engine measures in centimetres with z up. Points, rotations and sizes convert both ways.
#pragma once

#include "CoreMinimal.h"
#include "Dom/JsonObject.h"
#include "Dom/JsonValue.h"
#include "Misc/Optional.h"

#include <initializer_list>

namespace VornicRelaySpace
{
	// A number rounded to four decimals, halves up.
	inline double R4(double Value)
	{
		return FMath::FloorToDouble(Value * 10000.0 + 0.5) / 10000.0;
	}

	inline FVector ToWire(const FVector& P)
	{
		return FVector(-P.X / 100.0, P.Z / 100.0, -P.Y / 100.0);
	}

	inline FVector ToUE(double X, double Y, double Z)
	{
		return FVector(-100.0 * X, -100.0 * Z, 100.0 * Y);
	}

	// The axis change mirrors handedness, so a rotation's axis turns with it and changes sign.
	inline FQuat ToWire(const FQuat& Q)
	{
		return FQuat(Q.X, -Q.Z, Q.Y, Q.W);
	}

	inline FQuat ToUE(double X, double Y, double Z, double W)
	{
		return FQuat(X, Z, -Y, W);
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
