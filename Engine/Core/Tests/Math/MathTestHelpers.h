// Shared matchers for the math tests.
#pragma once

#include "Math/Vector.h"
#include "Math/Rotator.h"
#include "Math/Quat.h"

#include <gtest/gtest.h>

// Returns an AssertionResult instead of a bool, so a failing EXPECT_TRUE prints both vectors.
// Tolerance goes to FVector::Equals, and the default absorbs rounding in the computed results.
inline ::testing::AssertionResult VectorNear(const FVector& Actual, const FVector& Expected, double Tolerance = 1e-6)
{
	if (Actual.Equals(Expected, Tolerance))
	{
		return ::testing::AssertionSuccess();
	}
	return ::testing::AssertionFailure() << "(" << Actual.X << ", " << Actual.Y << ", " << Actual.Z << ") != ("
		<< Expected.X << ", " << Expected.Y << ", " << Expected.Z << ")";
}

// Leaves the comparison to FQuat::Equals and prints all four components on failure, W last.
inline ::testing::AssertionResult QuatSameRotation(const FQuat& Actual, const FQuat& Expected, double Tolerance = 1e-6)
{
	if (Actual.Equals(Expected, Tolerance))
	{
		return ::testing::AssertionSuccess();
	}
	return ::testing::AssertionFailure() << "(" << Actual.X << ", " << Actual.Y << ", " << Actual.Z << ", " << Actual.W << ") != ("
		<< Expected.X << ", " << Expected.Y << ", " << Expected.Z << ", " << Expected.W << ")";
}
