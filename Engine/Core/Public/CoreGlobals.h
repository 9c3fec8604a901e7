// Process-wide globals of Core: the log (GLog), the frame counter and Core's log categories.
#pragma once

#include "CoreTypes.h"
#include "Logging/LogMacros.h"
#include "Misc/OutputDeviceRedirector.h"

#include <atomic>

// The log every UE_LOG line goes to; always valid (created on first use).
#define GLog (::FOutputDeviceRedirector::Get())

// Frames completed by the engine loop (advanced on the game thread, read anywhere); shown in log lines.
extern CORE_API std::atomic<uint64> GFrameCounter;

// What this process is: a game is client and server (it may host a listen server); "-server" on the
// command line makes it a dedicated server, which is no client: no local player, no viewport.
extern CORE_API bool GIsClient;
extern CORE_API bool GIsServer;

inline bool IsRunningDedicatedServer() { return GIsServer && !GIsClient; }

CORE_API DECLARE_LOG_CATEGORY_EXTERN(LogTemp, Log, All);
CORE_API DECLARE_LOG_CATEGORY_EXTERN(LogCore, Log, All);
CORE_API DECLARE_LOG_CATEGORY_EXTERN(LogInit, Log, All);
CORE_API DECLARE_LOG_CATEGORY_EXTERN(LogExit, Log, All);
CORE_API DECLARE_LOG_CATEGORY_EXTERN(LogStats, Log, All);
CORE_API DECLARE_LOG_CATEGORY_EXTERN(LogOutputDevice, Log, All);
