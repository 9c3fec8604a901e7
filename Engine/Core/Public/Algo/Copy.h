// Algo::Copy and related algorithms.
#pragma once

#include "Algo/AlgoBase.h"
