// Limits of skinned vertices.
#pragma once

#include "CoreTypes.h"

// Bone influences one vertex may have.
#define MAX_TOTAL_INFLUENCES 12
// Influences of the first (and usually only) group.
#define MAX_INFLUENCES_PER_STREAM 4
// Bones one skeleton may hold (16-bit bone indices).
#define MAX_BONES_PER_SKELETON 65535
