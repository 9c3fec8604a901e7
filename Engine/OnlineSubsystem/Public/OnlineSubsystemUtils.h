// Helpers of the services that read the engine: the game port and the build id.
#pragma once

#include "CoreMinimal.h"
#include "UObject/NameTypes.h"

// The port the game's net driver listens on in the world of that service instance; without a
// listening driver the engine's default port ([URL] Port in the engine ini, 7777).
ONLINESUBSYSTEM_API int32 GetPortFromNetDriver(FName InstanceName);

// The number that tells builds that can play together apart: [OnlineSubsystem] BuildIdOverride of
// the engine ini when set, else derived from the network version.
ONLINESUBSYSTEM_API int32 GetBuildUniqueId();
