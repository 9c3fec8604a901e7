#pragma once

#include "CoreMinimal.h"

DECLARE_LOG_CATEGORY_EXTERN(LogXR, Log, All);

// The radius of a built-in hand shape's joint (centimetres, before the hand's scale).
float XRHandJointRadius(int32 Joint);
