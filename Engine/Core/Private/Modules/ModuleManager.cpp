#include "Modules/ModuleManager.h"

#include "Misc/App.h"

#include <algorithm>
#include <mutex>
#include <vector>

struct FModuleManager::FImpl
{
	struct FModuleInfo
	{
		FName Name;
		FInitializeStaticallyLinkedModule Initializer;
		TArray<FName> Dependencies;
		std::unique_ptr<IModuleInterface> Module;
		int32 LoadOrder = -1;
		bool bLoading = false;
	};

	// Recursive: a module's start-up may load further modules.
	mutable std::recursive_mutex Mutex;
	std::vector<std::unique_ptr<FModuleInfo>> Modules;
	int32 NextLoadOrder = 0;
	FString PrimaryGameName;

	FModuleInfo* Find(const FName& Name) const
	{
		for (const std::unique_ptr<FModuleInfo>& Info : Modules)
		{
			if (Info->Name == Name)
			{
				return Info.get();
			}
		}
		return nullptr;
	}

	FModuleInfo& FindOrAdd(const FName& Name)
	{
		if (FModuleInfo* Info = Find(Name))
		{
			return *Info;
		}
		Modules.push_back(std::make_unique<FModuleInfo>());
		Modules.back()->Name = Name;
		return *Modules.back();
	}
};

FModuleManager& FModuleManager::Get()
{
	// Never destroyed: registrants in other libraries may run during static destruction.
	static FModuleManager* Instance = new FModuleManager();
	return *Instance;
}

FModuleManager::FModuleManager() : Impl(std::make_unique<FImpl>()) {}

FModuleManager::~FModuleManager() = default;

void FModuleManager::RegisterStaticallyLinkedModule(const FName InModuleName, const FInitializeStaticallyLinkedModule& InInitializerDelegate)
{
	std::lock_guard<std::recursive_mutex> Lock(Impl->Mutex);
	Impl->FindOrAdd(InModuleName).Initializer = InInitializerDelegate;
}

void FModuleManager::RegisterModuleDependencies(const FName InModuleName, std::initializer_list<FName> InDependencies)
{
	TArray<FName> Dependencies;
	for (const FName& Dependency : InDependencies)
	{
		Dependencies.Add(Dependency);
	}
	RegisterModuleDependencies(InModuleName, Dependencies);
}

void FModuleManager::RegisterModuleDependencies(const FName InModuleName, const TArray<FName>& InDependencies)
{
	std::lock_guard<std::recursive_mutex> Lock(Impl->Mutex);
	FImpl::FModuleInfo& Info = Impl->FindOrAdd(InModuleName);
	for (const FName& Dependency : InDependencies)
	{
		if (!(Dependency == InModuleName) && !Info.Dependencies.Contains(Dependency))
		{
			Info.Dependencies.Add(Dependency);
		}
	}
}

void FModuleManager::AddModule(const FName InModuleName)
{
	std::lock_guard<std::recursive_mutex> Lock(Impl->Mutex);
	Impl->FindOrAdd(InModuleName);
}

int32 FModuleManager::LoadAllRegisteredModules()
{
	std::lock_guard<std::recursive_mutex> Lock(Impl->Mutex);
	TArray<FString> Names;
	for (const std::unique_ptr<FImpl::FModuleInfo>& Info : Impl->Modules)
	{
		if (Info->Initializer.IsBound())
		{
			Names.Add(Info->Name.ToString());
		}
	}
	// Name order, so that start-up does not depend on the order libraries were loaded in.
	Names.Sort();
	int32 Failed = 0;
	for (const FString& Name : Names)
	{
		if (!LoadModule(FName(*Name)))
		{
			++Failed;
		}
	}
	return Failed;
}

IModuleInterface* FModuleManager::LoadModule(const FName InModuleName)
{
	EModuleLoadResult Ignored;
	return LoadModuleWithFailureReason(InModuleName, Ignored);
}

IModuleInterface* FModuleManager::LoadModuleWithFailureReason(const FName InModuleName, EModuleLoadResult& OutFailureReason)
{
	std::lock_guard<std::recursive_mutex> Lock(Impl->Mutex);
	FImpl::FModuleInfo* Info = Impl->Find(InModuleName);
	if (!Info || !Info->Initializer.IsBound())
	{
		OutFailureReason = EModuleLoadResult::FileNotFound;
		return nullptr;
	}
	if (Info->Module)
	{
		OutFailureReason = EModuleLoadResult::Success;
		return Info->Module.get();
	}
	if (Info->bLoading)
	{
		// A dependency cycle leads back to a module that is being loaded.
		OutFailureReason = EModuleLoadResult::FailedToInitialize;
		return nullptr;
	}

	Info->bLoading = true;
	const TArray<FName> Dependencies = Info->Dependencies;
	for (const FName& Dependency : Dependencies)
	{
		EModuleLoadResult DependencyResult;
		if (!LoadModuleWithFailureReason(Dependency, DependencyResult))
		{
			Info->bLoading = false;
			OutFailureReason = EModuleLoadResult::FailedToInitialize;
			return nullptr;
		}
	}

	IModuleInterface* Module = Info->Initializer.Execute();
	if (!Module)
	{
		Info->bLoading = false;
		OutFailureReason = EModuleLoadResult::FailedToInitialize;
		return nullptr;
	}
	Info->Module.reset(Module);
	Module->StartupModule();
	// Ordered by the end of start-up, so that modules loaded from inside another module's start-up
	// shut down after it.
	Info->LoadOrder = Impl->NextLoadOrder++;
	Info->bLoading = false;
	OutFailureReason = EModuleLoadResult::Success;
	return Module;
}

IModuleInterface& FModuleManager::LoadModuleChecked(const FName InModuleName)
{
	IModuleInterface* Module = LoadModule(InModuleName);
	check(Module);
	return *Module;
}

IModuleInterface* FModuleManager::GetModule(const FName InModuleName)
{
	std::lock_guard<std::recursive_mutex> Lock(Impl->Mutex);
	FImpl::FModuleInfo* Info = Impl->Find(InModuleName);
	return Info ? Info->Module.get() : nullptr;
}

bool FModuleManager::IsModuleLoaded(const FName InModuleName) const
{
	std::lock_guard<std::recursive_mutex> Lock(Impl->Mutex);
	FImpl::FModuleInfo* Info = Impl->Find(InModuleName);
	return Info && Info->Module && Info->LoadOrder >= 0;
}

bool FModuleManager::ModuleExists(const TCHAR* ModuleName) const
{
	std::lock_guard<std::recursive_mutex> Lock(Impl->Mutex);
	return Impl->Find(FName(ModuleName)) != nullptr;
}

bool FModuleManager::UnloadModule(const FName InModuleName, bool /*bIsShutdown*/)
{
	std::unique_ptr<IModuleInterface> Module;
	{
		std::lock_guard<std::recursive_mutex> Lock(Impl->Mutex);
		FImpl::FModuleInfo* Info = Impl->Find(InModuleName);
		if (!Info || !Info->Module || Info->bLoading)
		{
			return false;
		}
		Info->Module->ShutdownModule();
		Module = std::move(Info->Module);
		Info->LoadOrder = -1;
	}
	return true;
}

void FModuleManager::UnloadModulesAtShutdown()
{
	std::vector<FImpl::FModuleInfo*> Loaded;
	{
		std::lock_guard<std::recursive_mutex> Lock(Impl->Mutex);
		for (const std::unique_ptr<FImpl::FModuleInfo>& Info : Impl->Modules)
		{
			if (Info->Module && Info->LoadOrder >= 0)
			{
				Loaded.push_back(Info.get());
			}
		}
	}
	std::sort(Loaded.begin(), Loaded.end(),
		[](const FImpl::FModuleInfo* A, const FImpl::FModuleInfo* B) { return A->LoadOrder > B->LoadOrder; });
	for (FImpl::FModuleInfo* Info : Loaded)
	{
		Info->Module->PreUnloadCallback();
	}
	for (FImpl::FModuleInfo* Info : Loaded)
	{
		if (Info->Module && Info->Module->SupportsAutomaticShutdown())
		{
			UnloadModule(Info->Name, true);
		}
	}
}

int32 FModuleManager::GetModuleCount() const
{
	std::lock_guard<std::recursive_mutex> Lock(Impl->Mutex);
	return static_cast<int32>(Impl->Modules.size());
}

TArray<FName> FModuleManager::GetLoadedModuleNames() const
{
	std::vector<const FImpl::FModuleInfo*> Loaded;
	{
		std::lock_guard<std::recursive_mutex> Lock(Impl->Mutex);
		for (const std::unique_ptr<FImpl::FModuleInfo>& Info : Impl->Modules)
		{
			if (Info->Module && Info->LoadOrder >= 0)
			{
				Loaded.push_back(Info.get());
			}
		}
	}
	std::sort(Loaded.begin(), Loaded.end(),
		[](const FImpl::FModuleInfo* A, const FImpl::FModuleInfo* B) { return A->LoadOrder < B->LoadOrder; });
	TArray<FName> Names;
	for (const FImpl::FModuleInfo* Info : Loaded)
	{
		Names.Add(Info->Name);
	}
	return Names;
}

const FString& FModuleManager::GetPrimaryGameName() const
{
	return Impl->PrimaryGameName;
}

void FModuleManager::SetPrimaryGameName(const TCHAR* InGameName)
{
	{
		std::lock_guard<std::recursive_mutex> Lock(Impl->Mutex);
		Impl->PrimaryGameName = FString(InGameName ? InGameName : TEXT(""));
	}
	// The primary game module names the project, as long as nothing else names it later.
	FApp::SetProjectName(InGameName);
}
