#include "Engine/WindowMode.h"

#include <algorithm>
#include <atomic>

namespace
{
	// Written by console commands on the game thread, read by the renderer when it presents.
	std::atomic<int32> GWindowMode{EWindowMode::Windowed};
}

EWindowMode::Type FWindowMode::Get()
{
	return static_cast<EWindowMode::Type>(GWindowMode.load());
}

void FWindowMode::Set(EWindowMode::Type Mode)
{
	GWindowMode.store(std::clamp(static_cast<int32>(Mode), static_cast<int32>(EWindowMode::Fullscreen), static_cast<int32>(EWindowMode::Windowed)));
}

EWindowMode::Type FWindowMode::Toggle()
{
	const EWindowMode::Type Next = IsFullscreen(Get()) ? EWindowMode::Windowed : EWindowMode::WindowedFullscreen;
	Set(Next);
	return Next;
}
