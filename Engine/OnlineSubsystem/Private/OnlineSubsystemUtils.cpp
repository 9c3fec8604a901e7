#include "OnlineSubsystemUtils.h"

#include "Engine/Engine.h"
#include "Engine/EngineBaseTypes.h"
#include "Engine/NetDriver.h"
#include "Engine/World.h"
#include "Misc/ConfigCacheIni.h"

int32 GetPortFromNetDriver(FName /*InstanceName*/)
{
	// One game world per process here: the first world that serves (listen or dedicated server).
	if (GEngine != nullptr)
	{
		for (const FWorldContext* Context : GEngine->GetWorldContexts())
		{
			UWorld* World = Context ? Context->World() : nullptr;
			UNetDriver* Driver = World ? World->GetNetDriver() : nullptr;
			if (Driver == nullptr || World->GetNetMode() >= NM_Client)
			{
				continue;
			}
			const FString Address = Driver->LowLevelGetNetworkNumber();
			int32 Colon = INDEX_NONE;
			if (Address.FindLastChar(TEXT(':'), Colon))
			{
				const int32 Port = FCString::Atoi(*Address.Mid(Colon + 1));
				if (Port > 0 && Port < 65536)
				{
					return Port;
				}
			}
		}
	}
	int32 DefaultPort = 7777;
	if (GConfig != nullptr)
	{
		GConfig->GetInt(TEXT("URL"), TEXT("Port"), DefaultPort, GEngineIni);
	}
	return DefaultPort > 0 && DefaultPort < 65536 ? DefaultPort : 7777;
}

int32 GetBuildUniqueId()
{
	int32 Override = 0;
	if (GConfig != nullptr && GConfig->GetInt(TEXT("OnlineSubsystem"), TEXT("BuildIdOverride"), Override, GEngineIni) && Override != 0)
	{
		return Override;
	}
	return static_cast<int32>(FNetworkVersion::GetLocalNetworkVersion() & 0x7fffffffu);
}
