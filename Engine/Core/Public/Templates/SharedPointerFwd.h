// Forward declarations of the reference-counted smart pointers.
#pragma once

#include "CoreTypes.h"

// Both modes count with atomics here; the mode is kept for source compatibility and type identity.
enum class ESPMode : uint8
{
	NotThreadSafe = 0,
	ThreadSafe = 1
};

template <typename ObjectType, ESPMode InMode = ESPMode::ThreadSafe> class TSharedRef;
template <typename ObjectType, ESPMode InMode = ESPMode::ThreadSafe> class TSharedPtr;
template <typename ObjectType, ESPMode InMode = ESPMode::ThreadSafe> class TWeakPtr;
template <typename ObjectType, ESPMode InMode = ESPMode::ThreadSafe> class TSharedFromThis;
