#include "CoreGlobals.h"

std::atomic<uint64> GFrameCounter{0};
bool GIsClient = true;
bool GIsServer = true;

DEFINE_LOG_CATEGORY(LogTemp);
DEFINE_LOG_CATEGORY(LogCore);
DEFINE_LOG_CATEGORY(LogInit);
DEFINE_LOG_CATEGORY(LogExit);
DEFINE_LOG_CATEGORY(LogStats);
DEFINE_LOG_CATEGORY(LogOutputDevice);
