// Bone index types shared by skeletons, poses and skin weights.
#pragma once

#include "CoreTypes.h"

// An index into a reference skeleton or a section's bone map.
typedef uint16 FBoneIndexType;
