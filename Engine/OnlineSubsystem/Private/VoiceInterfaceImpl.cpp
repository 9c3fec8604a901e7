#include "VoiceInterfaceImpl.h"

#include "Misc/ConfigCacheIni.h"
#include "OnlineSubsystem.h"

DEFINE_LOG_CATEGORY_STATIC(LogOnlineVoice, Log, All);

bool FOnlineVoiceImpl::Init()
{
	bool bHasVoiceEnabled = false;
	if (GConfig != nullptr)
	{
		GConfig->GetBool(TEXT("OnlineSubsystem"), TEXT("bHasVoiceEnabled"), bHasVoiceEnabled, GEngineIni);
	}
	if (!bHasVoiceEnabled)
	{
		UE_LOG(LogOnlineVoice, Log, TEXT("Voice of the online subsystem %s is off ([OnlineSubsystem] bHasVoiceEnabled)"),
			OnlineSubsystem ? *OnlineSubsystem->GetSubsystemName().ToString() : TEXT("?"));
		return false;
	}
	bInitialized = true;
	return true;
}

void FOnlineVoiceImpl::Shutdown()
{
	bInitialized = false;
	RemoteTalkers.Reset();
	LocalTalkers.Reset();
}

void FOnlineVoiceImpl::Tick(float /*DeltaTime*/)
{
}

bool FOnlineVoiceImpl::RegisterLocalTalker(uint32 LocalUserNum)
{
	if (!bInitialized)
	{
		return false;
	}
	LocalTalkers.AddUnique(LocalUserNum);
	return true;
}

bool FOnlineVoiceImpl::UnregisterLocalTalker(uint32 LocalUserNum)
{
	return LocalTalkers.Remove(LocalUserNum) > 0;
}

bool FOnlineVoiceImpl::RegisterRemoteTalker(const FUniqueNetId& UniqueId)
{
	if (!bInitialized)
	{
		return false;
	}
	RemoteTalkers.AddUnique(UniqueId.ToString());
	return true;
}

bool FOnlineVoiceImpl::UnregisterRemoteTalker(const FUniqueNetId& UniqueId)
{
	return RemoteTalkers.Remove(UniqueId.ToString()) > 0;
}

void FOnlineVoiceImpl::ProcessMuteChangeNotification()
{
	++MuteChangesProcessed;
}

bool FOnlineVoiceImpl::IsRemotePlayerTalking(const FUniqueNetId& /*UniqueId*/)
{
	return false;
}
