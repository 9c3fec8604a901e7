// The plug-in module "OnlineSubsystemVornic": registers the factory of the online subsystem
// "Vornic" with the framework at start-up and unregisters it at shutdown.
#pragma once

#include "CoreMinimal.h"
#include "Modules/ModuleInterface.h"
#include "OnlineSubsystem.h"

class ONLINESUBSYSTEMVORNIC_API FOnlineFactoryVornic : public IOnlineFactory
{
public:
	// A started subsystem, or null when "bEnabled" of [OnlineSubsystemVornic] is not set or Init
	// fails (Shutdown is called on it then).
	IOnlineSubsystemPtr CreateSubsystem(FName InstanceName) override;
};

class ONLINESUBSYSTEMVORNIC_API FOnlineSubsystemVornicModule : public IModuleInterface
{
public:
	void StartupModule() override;
	void ShutdownModule() override;
	bool SupportsDynamicReloading() override { return false; }
	bool SupportsAutomaticShutdown() override { return false; }

private:
	FOnlineFactoryVornic* Factory = nullptr;
};
