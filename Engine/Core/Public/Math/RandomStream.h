// A small deterministic generator: the same seed gives the same sequence on every machine.
#pragma once

#include "CoreTypes.h"
#include "Math/MathFwd.h"
#include "Math/UnrealMathUtility.h"
#include "Math/Vector.h"

#include <cstring>

struct FRandomStream
{
	FRandomStream() : InitialSeed(0), Seed(0) {}
	FRandomStream(int32 InSeed) { Initialize(InSeed); }

	void Initialize(int32 InSeed)
	{
		InitialSeed = InSeed;
		Seed = (uint32)InSeed;
	}
	// Back to the initial seed, so the sequence starts again.
	void Reset() const { Seed = (uint32)InitialSeed; }
	int32 GetInitialSeed() const { return InitialSeed; }
	int32 GetCurrentSeed() const { return (int32)Seed; }
	// Seeds from the C library generator.
	void GenerateNewSeed() { Initialize(FMath::Rand()); }

	// Uniform in [0, 1), from the top 23 bits of the next state.
	float GetFraction() const
	{
		MutateSeed();
		const uint32 Bits = 0x3F800000U | (Seed >> 9);
		float Result;
		std::memcpy(&Result, &Bits, sizeof(Result));
		return Result - 1.0f;
	}
	float FRand() const { return GetFraction(); }
	uint32 GetUnsignedInt() const
	{
		MutateSeed();
		return Seed;
	}
	// Random unit vector, uniform over the sphere.
	FVector GetUnitVector() const
	{
		FVector Result;
		double L;
		do
		{
			Result.X = GetFraction() * 2.f - 1.f;
			Result.Y = GetFraction() * 2.f - 1.f;
			Result.Z = GetFraction() * 2.f - 1.f;
			L = Result.SizeSquared();
		} while (L > 1.0 || L < UE_KINDA_SMALL_NUMBER);
		return Result.GetUnsafeNormal();
	}
	FVector VRand() const { return GetUnitVector(); }
	// Random unit vector within ConeHalfAngleRad of Dir.
	CORE_API FVector VRandCone(const FVector& Dir, float ConeHalfAngleRad) const;
	CORE_API FVector VRandCone(const FVector& Dir, float HorizontalConeHalfAngleRad, float VerticalConeHalfAngleRad) const;

	// Integer in [0, A), 0 when A <= 0.
	int32 RandHelper(int32 A) const
	{
		return (A > 0) ? FMath::Min(FMath::TruncToInt(GetFraction() * (float)A), A - 1) : 0;
	}
	// Integer in [Min, Max].
	int32 RandRange(int32 Min, int32 Max) const
	{
		const int32 Range = (Max - Min) + 1;
		return Min + RandHelper(Range);
	}
	float FRandRange(float InMin, float InMax) const { return InMin + (InMax - InMin) * FRand(); }
	double FRandRange(double InMin, double InMax) const { return InMin + (InMax - InMin) * (double)FRand(); }
	float RandRange(float InMin, float InMax) const { return FRandRange(InMin, InMax); }
	double RandRange(double InMin, double InMax) const { return FRandRange(InMin, InMax); }

	// "FRandomStream(InitialSeed=1, Seed=2)"
	CORE_API FString ToString() const;

protected:
	void MutateSeed() const { Seed = (Seed * 196314165U) + 907633515U; }

	int32 InitialSeed;
	mutable uint32 Seed;
};
