// The plug-ins of the project: each is a folder holding a descriptor "<Name>.uplugin", found under
// the project's Plugins folder (and any search path added), with its base folder (where its
// "Shaders" and "Content" folders are).
#pragma once

#include "CoreMinimal.h"
#include "Templates/SharedPointer.h"

class CORE_API IPlugin
{
public:
	virtual ~IPlugin() = default;
	virtual const FString& GetName() const = 0;
	// The folder of the descriptor.
	virtual const FString& GetBaseDir() const = 0;
	virtual FString GetContentDir() const = 0;
	virtual const FString& GetDescriptorFileName() const = 0;
	// Plug-ins are enabled unless their descriptor says "EnabledByDefault": false.
	virtual bool IsEnabled() const = 0;
	// Where its content mounts: "/<Name>/".
	virtual FString GetMountedAssetPath() const = 0;
};

class CORE_API IPluginManager
{
public:
	virtual ~IPluginManager() = default;
	static IPluginManager& Get();

	// The plug-in of that name (found on first use and after RefreshPluginsList); null when there is none.
	virtual TSharedPtr<IPlugin> FindPlugin(const FString& Name) = 0;
	virtual TArray<TSharedRef<IPlugin>> GetDiscoveredPlugins() = 0;
	virtual TArray<TSharedRef<IPlugin>> GetEnabledPlugins() = 0;
	// Another folder to look for plug-ins in (found again at once when bRefresh).
	virtual void AddPluginSearchPath(const FString& ExtraDiscoveryPath, bool bRefresh = true) = 0;
	virtual void RefreshPluginsList() = 0;
};
