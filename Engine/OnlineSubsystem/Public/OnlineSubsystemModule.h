// The framework's module ("OnlineSubsystem"): the factories by service name, the services made from
// them (each once per instance name) and the default service named by the engine ini. Services are
// made on first request and shut down when the module shuts down at exit.
#pragma once

#include "Containers/Map.h"
#include "CoreMinimal.h"
#include "HAL/CriticalSection.h"
#include "Modules/ModuleInterface.h"
#include "OnlineSubsystem.h"

class ONLINESUBSYSTEM_API FOnlineSubsystemModule : public IModuleInterface
{
public:
	// The loaded module (loading it when needed).
	static FOnlineSubsystemModule& Get();

	void StartupModule() override;
	void ShutdownModule() override;
	bool SupportsDynamicReloading() override { return false; }
	bool SupportsAutomaticShutdown() override { return false; }

	// Factories by service name; registering a second one under a name replaces the first.
	void RegisterPlatformService(const FName FactoryName, IOnlineFactory* Factory);
	// Shuts down the services made by that factory and forgets it (the caller deletes it).
	void UnregisterPlatformService(const FName FactoryName);

	// The service of that name (empty: the default), made when first asked for.
	IOnlineSubsystem* GetOnlineSubsystem(const FName InSubsystemName = NAME_None);
	bool DoesInstanceExist(const FName InSubsystemName) const;
	// Shuts every service down and releases it (module shutdown does this at exit).
	void ShutdownOnlineSubsystem();
	// [OnlineSubsystem] DefaultPlatformService of the engine ini, read at start-up and again when
	// asked (tests change the ini).
	FName GetDefaultPlatformServiceName() const;
	void ReloadDefaultSubsystem();

	// "Vornic:Instance" is service "Vornic", instance "Instance"; without a colon the instance is
	// the default instance.
	static void ParseOnlineSubsystemName(const FName& FullName, FName& OutSubsystemName, FName& OutInstanceName);
	static FName DefaultInstanceName();

private:
	mutable FCriticalSection Lock;
	FName DefaultPlatformService;
	TMap<FName, IOnlineFactory*> Factories;
	// Key: "Service:Instance".
	TMap<FName, IOnlineSubsystemPtr> Subsystems;
	TArray<FName> ReportedUnavailable;
};
