// Binding parameter structs to shaders (GlobalShader.h), under the name engine code includes.
#pragma once

#include "GlobalShader.h"
