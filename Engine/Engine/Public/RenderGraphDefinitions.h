// The render graph (Rendering/RenderGraph.h), under the name engine code includes.
#pragma once

#include "Rendering/RenderGraph.h"
