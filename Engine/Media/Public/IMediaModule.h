// The "Media" module: media players, textures and capture devices, and the clock that ticks them.
#pragma once

#include "CoreMinimal.h"
#include "IMediaClock.h"
#include "Modules/ModuleInterface.h"

class IMediaModule : public IModuleInterface
{
public:
	virtual IMediaClock& GetClock() = 0;
};

// Keeps a reference to the module's library in every program that includes this header, so the
// module is registered even when it is reached only through FModuleManager.
extern "C" void IMPLEMENT_MODULE_Media();
[[maybe_unused, gnu::used]] static void (*const GMediaModuleLink)() = &IMPLEMENT_MODULE_Media;
