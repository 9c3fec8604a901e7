// The state nodes of the dynamic event graph: boolean conditions kept up to date from the scene
// (overlaps, grabs, expressions, assembly).
#pragma once

#include "CoreMinimal.h"
#include "EventsSystems/Dynamic/VornicDynamicState.h"
#include "EventsSystems/Dynamic/VornicDynamicStateBooleanExpression.h"
#include "EventsSystems/Dynamic/VornicDynamicStateBooleanExpressionLegacy.h"
#include "EventsSystems/Dynamic/VornicDynamicStateGrab.h"
#include "EventsSystems/Dynamic/VornicDynamicStateGrabLegacy.h"
#include "EventsSystems/Dynamic/VornicDynamicStateLegacy.h"
#include "EventsSystems/Dynamic/VornicDynamicStateNodeAssembledLegacy.h"
#include "EventsSystems/Dynamic/VornicDynamicStateNodeCanAssembleLegacy.h"
#include "EventsSystems/Dynamic/VornicDynamicStateNodeCanDisassembleLegacy.h"
#include "EventsSystems/Dynamic/VornicDynamicStateNodeDisassembledLegacy.h"
#include "EventsSystems/Dynamic/VornicDynamicStateOverlap.h"
#include "EventsSystems/Dynamic/VornicDynamicStateOverlapLegacy.h"
#include "EventsSystems/Dynamic/VornicDynamicStateUserOverlapLegacy.h"
