// IOnlineVoice: a service's voice chat between players: local and remote talkers and muting.
#pragma once

#include "CoreMinimal.h"
#include "OnlineSubsystemTypes.h"

class ONLINESUBSYSTEM_API IOnlineVoice
{
public:
	virtual ~IOnlineVoice() = default;

	// Starts voice; false when it cannot run (the caller then releases the interface).
	virtual bool Init() = 0;
	virtual void Shutdown() = 0;
	virtual void Tick(float DeltaTime) = 0;
	virtual bool RegisterLocalTalker(uint32 LocalUserNum) = 0;
	virtual bool UnregisterLocalTalker(uint32 LocalUserNum) = 0;
	virtual bool RegisterRemoteTalker(const FUniqueNetId& UniqueId) = 0;
	virtual bool UnregisterRemoteTalker(const FUniqueNetId& UniqueId) = 0;
	virtual void ProcessMuteChangeNotification() = 0;
	virtual bool IsRemotePlayerTalking(const FUniqueNetId& UniqueId) = 0;
};
