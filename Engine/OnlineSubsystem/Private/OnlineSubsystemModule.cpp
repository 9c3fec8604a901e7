#include "OnlineSubsystemModule.h"

#include "Misc/ConfigCacheIni.h"
#include "Misc/ScopeLock.h"
#include "Modules/ModuleManager.h"

DEFINE_LOG_CATEGORY_STATIC(LogOnline, Log, All);

IMPLEMENT_MODULE(FOnlineSubsystemModule, OnlineSubsystem)

FOnlineSubsystemModule& FOnlineSubsystemModule::Get()
{
	return FModuleManager::LoadModuleChecked<FOnlineSubsystemModule>(TEXT("OnlineSubsystem"));
}

FName FOnlineSubsystemModule::DefaultInstanceName()
{
	return FName(TEXT("DefaultInstance"));
}

void FOnlineSubsystemModule::StartupModule()
{
	ReloadDefaultSubsystem();
}

void FOnlineSubsystemModule::ShutdownModule()
{
	ShutdownOnlineSubsystem();
	FScopeLock Guard(&Lock);
	Factories.Reset();
}

FName FOnlineSubsystemModule::GetDefaultPlatformServiceName() const
{
	FString Name;
	if (GConfig != nullptr)
	{
		GConfig->GetString(TEXT("OnlineSubsystem"), TEXT("DefaultPlatformService"), Name, GEngineIni);
	}
	Name.TrimStartAndEndInline();
	return Name.IsEmpty() ? FName() : FName(*Name);
}

void FOnlineSubsystemModule::ReloadDefaultSubsystem()
{
	const FName Name = GetDefaultPlatformServiceName();
	FScopeLock Guard(&Lock);
	DefaultPlatformService = Name;
}

void FOnlineSubsystemModule::ParseOnlineSubsystemName(const FName& FullName, FName& OutSubsystemName, FName& OutInstanceName)
{
	const FString Text = FullName.ToString();
	FString Service;
	FString Instance;
	if (Text.Split(TEXT(":"), &Service, &Instance) && !Instance.IsEmpty())
	{
		OutSubsystemName = FName(*Service);
		OutInstanceName = FName(*Instance);
		return;
	}
	OutSubsystemName = FName(*(Service.IsEmpty() ? Text : Service));
	OutInstanceName = DefaultInstanceName();
}

void FOnlineSubsystemModule::RegisterPlatformService(const FName FactoryName, IOnlineFactory* Factory)
{
	if (FactoryName.IsNone() || Factory == nullptr)
	{
		return;
	}
	FScopeLock Guard(&Lock);
	Factories.Add(FactoryName, Factory);
	ReportedUnavailable.Remove(FactoryName);
}

void FOnlineSubsystemModule::UnregisterPlatformService(const FName FactoryName)
{
	TArray<IOnlineSubsystemPtr> ToShutDown;
	{
		FScopeLock Guard(&Lock);
		for (auto It = Subsystems.CreateIterator(); It; ++It)
		{
			FName Service;
			FName Instance;
			ParseOnlineSubsystemName(It.Key(), Service, Instance);
			if (Service == FactoryName)
			{
				ToShutDown.Add(It.Value());
				It.RemoveCurrent();
			}
		}
		Factories.Remove(FactoryName);
	}
	for (const IOnlineSubsystemPtr& Subsystem : ToShutDown)
	{
		Subsystem->Shutdown();
	}
}

IOnlineSubsystem* FOnlineSubsystemModule::GetOnlineSubsystem(const FName InSubsystemName)
{
	FName Requested = InSubsystemName;
	if (Requested.IsNone())
	{
		FScopeLock Guard(&Lock);
		Requested = DefaultPlatformService;
	}
	if (Requested.IsNone())
	{
		Requested = GetDefaultPlatformServiceName();
	}
	if (Requested.IsNone())
	{
		return nullptr;
	}
	FName Service;
	FName Instance;
	ParseOnlineSubsystemName(Requested, Service, Instance);
	const FName Key(*FString::Printf(TEXT("%s:%s"), *Service.ToString(), *Instance.ToString()));

	IOnlineFactory* Factory = nullptr;
	{
		FScopeLock Guard(&Lock);
		if (const IOnlineSubsystemPtr* Existing = Subsystems.Find(Key))
		{
			return Existing->Get();
		}
		if (IOnlineFactory* const* Found = Factories.Find(Service))
		{
			Factory = *Found;
		}
	}
	if (Factory == nullptr)
	{
		FScopeLock Guard(&Lock);
		if (!ReportedUnavailable.Contains(Service))
		{
			ReportedUnavailable.Add(Service);
			UE_LOG(LogOnline, Log, TEXT("No online subsystem named %s is registered"), *Service.ToString());
		}
		return nullptr;
	}
	// Made outside the lock: a service's start-up may ask the module for services itself.
	IOnlineSubsystemPtr Made = Factory->CreateSubsystem(Instance);
	if (!Made.IsValid())
	{
		FScopeLock Guard(&Lock);
		if (!ReportedUnavailable.Contains(Service))
		{
			ReportedUnavailable.Add(Service);
			UE_LOG(LogOnline, Log, TEXT("The online subsystem %s is not available (disabled or failed to start)"), *Service.ToString());
		}
		return nullptr;
	}
	FScopeLock Guard(&Lock);
	if (const IOnlineSubsystemPtr* Raced = Subsystems.Find(Key))
	{
		// Another thread made the same service meanwhile; the first one stays.
		IOnlineSubsystem* Kept = Raced->Get();
		Made->Shutdown();
		return Kept;
	}
	Subsystems.Add(Key, Made);
	return Made.Get();
}

bool FOnlineSubsystemModule::DoesInstanceExist(const FName InSubsystemName) const
{
	FName Service;
	FName Instance;
	ParseOnlineSubsystemName(InSubsystemName, Service, Instance);
	const FName Key(*FString::Printf(TEXT("%s:%s"), *Service.ToString(), *Instance.ToString()));
	FScopeLock Guard(&Lock);
	return Subsystems.Contains(Key);
}

void FOnlineSubsystemModule::ShutdownOnlineSubsystem()
{
	TArray<IOnlineSubsystemPtr> ToShutDown;
	{
		FScopeLock Guard(&Lock);
		for (auto& Pair : Subsystems)
		{
			ToShutDown.Add(Pair.Value);
		}
		Subsystems.Reset();
	}
	for (const IOnlineSubsystemPtr& Subsystem : ToShutDown)
	{
		Subsystem->Shutdown();
	}
}

IOnlineSubsystem* IOnlineSubsystem::Get(const FName& SubsystemName)
{
	return FOnlineSubsystemModule::Get().GetOnlineSubsystem(SubsystemName);
}

bool IOnlineSubsystem::DoesInstanceExist(const FName& SubsystemName)
{
	return FOnlineSubsystemModule::Get().DoesInstanceExist(SubsystemName);
}

bool IOnlineSubsystem::IsEnabled(const FName& SubsystemName, const FString& InstanceName)
{
	if (GConfig == nullptr)
	{
		return false;
	}
	bool bEnabled = false;
	const FString Section = TEXT("OnlineSubsystem") + SubsystemName.ToString();
	if (!InstanceName.IsEmpty() && GConfig->GetBool(*(Section + TEXT(" ") + InstanceName), TEXT("bEnabled"), bEnabled, GEngineIni))
	{
		return bEnabled;
	}
	return GConfig->GetBool(*Section, TEXT("bEnabled"), bEnabled, GEngineIni) && bEnabled;
}
