// The module manager: creates module objects from their registrations, starts them with their
// dependencies first and shuts them down in the reverse order of start-up.
#pragma once

#include "CoreTypes.h"
#include "Containers/Array.h"
#include "Containers/UnrealString.h"
#include "Delegates/Delegate.h"
#include "Modules/ModuleInterface.h"
#include "UObject/NameTypes.h"

#include <initializer_list>
#include <memory>

DECLARE_DELEGATE_RetVal(IModuleInterface*, FInitializeStaticallyLinkedModule);

enum class EModuleLoadResult
{
	Success,
	FileNotFound,
	FileIncompatible,
	CouldNotBeLoadedByOS,
	FailedToInitialize
};

class CORE_API FModuleManager
{
public:
	static FModuleManager& Get();

	// Registers how to create a module (done by IMPLEMENT_MODULE when its library loads).
	void RegisterStaticallyLinkedModule(const FName InModuleName, const FInitializeStaticallyLinkedModule& InInitializerDelegate);
	// Modules that InModuleName's start-up needs: loading it loads them first.
	void RegisterModuleDependencies(const FName InModuleName, std::initializer_list<FName> InDependencies);
	void RegisterModuleDependencies(const FName InModuleName, const TArray<FName>& InDependencies);

	// Makes a module known without loading it.
	void AddModule(const FName InModuleName);
	// Loads (creates and starts) a module and, before it, its dependencies; the loaded module or
	// null when it is not registered, a dependency cannot load, or dependencies form a cycle.
	IModuleInterface* LoadModule(const FName InModuleName);
	IModuleInterface* LoadModuleWithFailureReason(const FName InModuleName, EModuleLoadResult& OutFailureReason);
	IModuleInterface& LoadModuleChecked(const FName InModuleName);
	// Loads every module whose library registered it, in name order (dependencies first); the
	// number that could not load.
	int32 LoadAllRegisteredModules();
	// The loaded module, or null.
	IModuleInterface* GetModule(const FName InModuleName);
	bool IsModuleLoaded(const FName InModuleName) const;
	// Known: registered or added, loaded or not.
	bool ModuleExists(const TCHAR* ModuleName) const;
	// Shuts a module down and deletes it; false when it was not loaded.
	bool UnloadModule(const FName InModuleName, bool bIsShutdown = false);
	// Shuts every loaded module down in the reverse order of start-up (PreUnloadCallback on all first).
	void UnloadModulesAtShutdown();
	int32 GetModuleCount() const;
	// Names of the loaded modules in start-up order.
	TArray<FName> GetLoadedModuleNames() const;

	template <typename TModuleInterface>
	static TModuleInterface& LoadModuleChecked(const FName InModuleName)
	{
		return static_cast<TModuleInterface&>(Get().LoadModuleChecked(InModuleName));
	}

	template <typename TModuleInterface>
	static TModuleInterface* LoadModulePtr(const FName InModuleName)
	{
		return static_cast<TModuleInterface*>(Get().LoadModule(InModuleName));
	}

	// The loaded module, or null; does not load it.
	template <typename TModuleInterface>
	static TModuleInterface* GetModulePtr(const FName InModuleName)
	{
		return static_cast<TModuleInterface*>(Get().GetModule(InModuleName));
	}

	// The loaded module; it must be loaded.
	template <typename TModuleInterface>
	static TModuleInterface& GetModuleChecked(const FName InModuleName)
	{
		IModuleInterface* Module = Get().GetModule(InModuleName);
		check(Module);
		return static_cast<TModuleInterface&>(*Module);
	}

	// The name given by IMPLEMENT_PRIMARY_GAME_MODULE, empty when none.
	const FString& GetPrimaryGameName() const;
	// Also sets the project name (FApp::SetProjectName).
	void SetPrimaryGameName(const TCHAR* InGameName);

	FModuleManager(const FModuleManager&) = delete;
	FModuleManager& operator=(const FModuleManager&) = delete;

private:
	FModuleManager();
	~FModuleManager();

	struct FImpl;
	std::unique_ptr<FImpl> Impl;
};

// Registers ModuleClass under a name when the library that holds it loads.
template <typename ModuleClass>
class FStaticallyLinkedModuleRegistrant
{
public:
	explicit FStaticallyLinkedModuleRegistrant(const TCHAR* InModuleName)
	{
		FModuleManager::Get().RegisterStaticallyLinkedModule(FName(InModuleName),
			FInitializeStaticallyLinkedModule::CreateRaw(this, &FStaticallyLinkedModuleRegistrant::InitializeModule));
	}

	FStaticallyLinkedModuleRegistrant(const TCHAR* InModuleName, std::initializer_list<const TCHAR*> InDependencies)
		: FStaticallyLinkedModuleRegistrant(InModuleName)
	{
		TArray<FName> Dependencies;
		for (const TCHAR* Dependency : InDependencies)
		{
			Dependencies.Add(FName(Dependency));
		}
		FModuleManager::Get().RegisterModuleDependencies(FName(InModuleName), Dependencies);
	}

	IModuleInterface* InitializeModule() { return new ModuleClass(); }
};

class FDefaultModuleImpl : public IModuleInterface
{
};

class FDefaultGameModuleImpl : public FDefaultModuleImpl
{
public:
	virtual bool IsGameModule() const override { return true; }
};

#define VORNIC_MODULE_TEXT_PASTE(x) u##x
#define VORNIC_MODULE_NAME_TEXT(x) VORNIC_MODULE_TEXT_PASTE(#x)

// Registers ModuleImplClass as the module ModuleName (a plain identifier).
#define IMPLEMENT_MODULE(ModuleImplClass, ModuleName) \
	static FStaticallyLinkedModuleRegistrant<ModuleImplClass> ModuleRegistrant##ModuleName(VORNIC_MODULE_NAME_TEXT(ModuleName)); \
	extern "C" void IMPLEMENT_MODULE_##ModuleName() {}

// Like IMPLEMENT_MODULE; the modules named after it (text literals) start before this one.
#define IMPLEMENT_MODULE_WITH_DEPENDENCIES(ModuleImplClass, ModuleName, ...) \
	static FStaticallyLinkedModuleRegistrant<ModuleImplClass> ModuleRegistrant##ModuleName(VORNIC_MODULE_NAME_TEXT(ModuleName), {__VA_ARGS__}); \
	extern "C" void IMPLEMENT_MODULE_##ModuleName() {}

#define IMPLEMENT_GAME_MODULE(ModuleImplClass, ModuleName) IMPLEMENT_MODULE(ModuleImplClass, ModuleName)

// The game's main module; GameName (a text literal) is the project's name.
#define IMPLEMENT_PRIMARY_GAME_MODULE(ModuleImplClass, ModuleName, GameName) \
	IMPLEMENT_MODULE(ModuleImplClass, ModuleName) \
	[[maybe_unused]] static const bool GPrimaryGameModuleName##ModuleName = (FModuleManager::Get().SetPrimaryGameName(TEXT(GameName)), true);
