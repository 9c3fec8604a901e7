// How a widget clips what it and its children draw (see EWidgetClipping).
#pragma once

#include "Types/SlateEnums.h"
