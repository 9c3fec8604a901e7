// The generic voice interface of a service: talkers registered by id. It starts only where voice is
// switched on ([OnlineSubsystem] bHasVoiceEnabled in the engine ini; off by default), since the
// voice of this program goes through its own voice chat instead.
#pragma once

#include "CoreMinimal.h"
#include "Interfaces/VoiceInterface.h"

class IOnlineSubsystem;

class ONLINESUBSYSTEM_API FOnlineVoiceImpl : public IOnlineVoice
{
public:
	explicit FOnlineVoiceImpl(IOnlineSubsystem* InOnlineSubsystem) : OnlineSubsystem(InOnlineSubsystem) {}

	bool Init() override;
	void Shutdown() override;
	void Tick(float DeltaTime) override;
	bool RegisterLocalTalker(uint32 LocalUserNum) override;
	bool UnregisterLocalTalker(uint32 LocalUserNum) override;
	bool RegisterRemoteTalker(const FUniqueNetId& UniqueId) override;
	bool UnregisterRemoteTalker(const FUniqueNetId& UniqueId) override;
	void ProcessMuteChangeNotification() override;
	bool IsRemotePlayerTalking(const FUniqueNetId& UniqueId) override;

	int32 NumRemoteTalkers() const { return RemoteTalkers.Num(); }
	int32 NumMuteChangesProcessed() const { return MuteChangesProcessed; }

private:
	IOnlineSubsystem* OnlineSubsystem;
	bool bInitialized = false;
	TArray<FString> RemoteTalkers;
	TArray<uint32> LocalTalkers;
	int32 MuteChangesProcessed = 0;
};
