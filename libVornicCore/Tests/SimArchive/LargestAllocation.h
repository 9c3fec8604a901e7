// The largest single request this test program made to operator new since the last reset, so that
// a test can show that reading a damaged file never asks for the memory its sizes claim.
#pragma once

#include <cstddef>

namespace VornicTest
{

void ResetLargestAllocation();
size_t LargestAllocation();

} // namespace VornicTest
