#include "OnlineSubsystemVornicModule.h"

#include "Modules/ModuleManager.h"
#include "OnlineSubsystemModule.h"
#include "OnlineSubsystemVornic.h"

IMPLEMENT_MODULE_WITH_DEPENDENCIES(FOnlineSubsystemVornicModule, OnlineSubsystemVornic, TEXT("OnlineSubsystem"))

IOnlineSubsystemPtr FOnlineFactoryVornic::CreateSubsystem(FName InstanceName)
{
	FOnlineSubsystemVornicPtr Subsystem = MakeShared<FOnlineSubsystemVornic, ESPMode::ThreadSafe>(FName(TEXT("Vornic")), InstanceName);
	if (!Subsystem->IsEnabled() || !Subsystem->Init())
	{
		Subsystem->Shutdown();
		return nullptr;
	}
	return Subsystem;
}

void FOnlineSubsystemVornicModule::StartupModule()
{
	Factory = new FOnlineFactoryVornic();
	FOnlineSubsystemModule::Get().RegisterPlatformService(TEXT("Vornic"), Factory);
}

void FOnlineSubsystemVornicModule::ShutdownModule()
{
	if (FOnlineSubsystemModule* Online = FModuleManager::GetModulePtr<FOnlineSubsystemModule>(TEXT("OnlineSubsystem")))
	{
		Online->UnregisterPlatformService(TEXT("Vornic"));
	}
	delete Factory;
	Factory = nullptr;
}
