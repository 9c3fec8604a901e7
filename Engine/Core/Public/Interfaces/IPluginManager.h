// The program's plug-ins and their folders. A plug-in is a folder named after it under one of the
// plug-in folders: the project's Plugins/ folder, then each folder added with AddPluginSearchPath
// or listed in the engine ini ([Plugins] AdditionalPluginDirectories=, one entry per path). The
// first folder that holds the plug-in gives its base folder. Plug-ins are looked up by name when
// asked; nothing is read from their folders here.
#pragma once

#include "CoreTypes.h"
#include "Containers/Array.h"
#include "Containers/UnrealString.h"
#include "Templates/SharedPointer.h"

class CORE_API IPlugin
{
public:
	virtual ~IPlugin() = default;

	virtual const FString& GetName() const = 0;
	// The plug-in's folder (absolute, no trailing separator).
	virtual const FString& GetBaseDir() const = 0;
	// <BaseDir>/Content
	virtual FString GetContentDir() const = 0;
	// <BaseDir>/<Name>.uplugin (whether or not that file exists).
	virtual FString GetDescriptorFileName() const = 0;
	// Every plug-in of the program is built in and enabled.
	virtual bool IsEnabled() const = 0;
};

class CORE_API IPluginManager
{
public:
	static IPluginManager& Get();
	virtual ~IPluginManager() = default;

	// The plug-in of that name (letter case ignored), or null. Names are plain folder names: a name
	// with a separator, "..", a control character or nothing at all finds nothing.
	virtual TSharedPtr<IPlugin> FindPlugin(const FString& Name) = 0;
	// Every plug-in folder found, each name once, in the order of the plug-in folders.
	virtual TArray<TSharedRef<IPlugin>> GetDiscoveredPlugins() = 0;
	virtual TArray<TSharedRef<IPlugin>> GetEnabledPlugins() = 0;
	// Looks for plug-ins in this folder too, after the project's.
	virtual void AddPluginSearchPath(const FString& ExtraDiscoveryPath, bool bRefresh = true) = 0;
};
