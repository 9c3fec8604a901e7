// Algo::Accumulate and related algorithms.
#pragma once

#include "Algo/AlgoBase.h"
