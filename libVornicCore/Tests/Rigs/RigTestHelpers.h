#pragma once

// Comparisons shared by the rig tests.

#include "VornicMatrix.h"

#include <cmath>

namespace VornicRigTest
{

inline bool SameMatrix(const Vornic::CVornicMatrix& a, const Vornic::CVornicMatrix& b, double tolerance = 1e-9)
{
	for (int r = 0; r < 4; ++r)
		for (int c = 0; c < 4; ++c)
			if (!(std::fabs(a.M(r, c) - b.M(r, c)) <= tolerance))
				return false;
	return true;
}

} // namespace VornicRigTest
