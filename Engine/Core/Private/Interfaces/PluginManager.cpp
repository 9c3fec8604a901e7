/*
 * Finds plug-ins on disk by their .uplugin descriptors and answers queries from a cached list. The
 * first query, or a refresh, walks the project's plug-in folder and then the added search paths,
 * and turns each accepted descriptor into a plug-in object that does not change afterwards.
 * Queries hand out shared references, so a plug-in held by a caller outlives a refresh that
 * rebuilds the list. One lock guards the list, the extra paths and the discovered flag.
 */
#include "Interfaces/IPluginManager.h"

#include "HAL/CriticalSection.h"
#include "HAL/FileManager.h"
#include "Misc/CappedTextFile.h"
#include "Misc/Paths.h"
#include "Misc/ScopeLock.h"

DEFINE_LOG_CATEGORY_STATIC(LogPluginManager, Log, All);

namespace
{
	// Descriptors are small; a larger file is not a descriptor.
	constexpr int64 MaxDescriptorBytes = 256 * 1024;
	// Plug-ins sit at most this many folders below a search path.
	constexpr int32 MaxSearchDepth = 4;

	class FPlugin : public IPlugin
	{
	public:
		FPlugin(const FString& InName, const FString& InDescriptor, bool bInEnabled)
			: Name(InName), Descriptor(InDescriptor), BaseDir(FPaths::GetPath(InDescriptor)), bEnabled(bInEnabled)
		{
		}
		const FString& GetName() const override { return Name; }
		const FString& GetBaseDir() const override { return BaseDir; }
		FString GetContentDir() const override { return BaseDir / TEXT("Content"); }
		const FString& GetDescriptorFileName() const override { return Descriptor; }
		bool IsEnabled() const override { return bEnabled; }
		FString GetMountedAssetPath() const override { return TEXT("/") + Name + TEXT("/"); }

	private:
		FString Name;
		FString Descriptor;
		FString BaseDir;
		bool bEnabled;
	};

	// Whether a descriptor's text turns the plug-in off by default.
	bool IsDisabledByDefault(const FString& Text)
	{
		// Scans the text instead of parsing it: what follows the first colon after the first such
		// key decides. For "EnabledByDefault": false the rest is trimmed to start with false, so
		// the result is true; a missing key or another value leaves the plug-in on.
		const int32 Key = Text.Find(TEXT("\"EnabledByDefault\""));
		if (Key == INDEX_NONE)
		{
			return false;
		}
		const int32 Colon = Text.Find(TEXT(":"), ESearchCase::CaseSensitive, ESearchDir::FromStart, Key);
		return Colon != INDEX_NONE && Text.Mid(Colon + 1).TrimStart().StartsWith(TEXT("false"));
	}

	class FPluginManager : public IPluginManager
	{
	public:
		TSharedPtr<IPlugin> FindPlugin(const FString& Name) override
		{
			FScopeLock ScopeLock(&Lock);
			EnsureDiscovered();
			for (const TSharedRef<IPlugin>& Plugin : Plugins)
			{
				if (Plugin->GetName() == Name)
				{
					return Plugin;
				}
			}
			return nullptr;
		}

		TArray<TSharedRef<IPlugin>> GetDiscoveredPlugins() override
		{
			FScopeLock ScopeLock(&Lock);
			EnsureDiscovered();
			return Plugins;
		}

		TArray<TSharedRef<IPlugin>> GetEnabledPlugins() override
		{
			TArray<TSharedRef<IPlugin>> Enabled;
			// The loop runs over a copy of the list, so the lock is free again while the entries
			// are filtered.
			for (const TSharedRef<IPlugin>& Plugin : GetDiscoveredPlugins())
			{
				if (Plugin->IsEnabled())
				{
					Enabled.Add(Plugin);
				}
			}
			return Enabled;
		}

		void AddPluginSearchPath(const FString& ExtraDiscoveryPath, bool bRefresh) override
		{
			{
				FScopeLock ScopeLock(&Lock);
				ExtraPaths.AddUnique(FPaths::ConvertRelativePathToFull(ExtraDiscoveryPath));
			}
			// Without a refresh the path waits for the next discovery: the first query if none has
			// run yet, else a later RefreshPluginsList.
			if (bRefresh)
			{
				RefreshPluginsList();
			}
		}

		void RefreshPluginsList() override
		{
			FScopeLock ScopeLock(&Lock);
			bDiscovered = false;
			EnsureDiscovered();
		}

	private:
		// The caller must hold Lock, since this rebuilds the shared list.
		void EnsureDiscovered()
		{
			if (bDiscovered)
			{
				return;
			}
			bDiscovered = true;
			Plugins.Reset();
			// The project's folder comes first, so its plug-in wins over one of the same name in
			// an extra path.
			TArray<FString> Paths = {FPaths::ProjectPluginsDir()};
			Paths.Append(ExtraPaths);
			for (const FString& Path : Paths)
			{
				Search(Path, 0);
			}
		}

		void Search(const FString& Folder, int32 Depth)
		{
			// Depth 0 is the search path itself: a descriptor in Path/A/B/C/D is still found at
			// depth 4, one a folder deeper is not.
			if (Depth > MaxSearchDepth || !FPaths::DirectoryExists(Folder))
			{
				return;
			}
			TArray<FString> Children;
			IFileManager::Get().FindFiles(Children, *(Folder / TEXT("*")), false, true);
			TArray<FString> Descriptors;
			IFileManager::Get().FindFiles(Descriptors, *(Folder / TEXT("*.uplugin")), true, false);
			for (const FString& File : Descriptors)
			{
				const FString Name = FPaths::GetBaseFilename(File);
				const FString Path = Folder / File;
				FString Text;
				FString Error;
				if (!LoadCappedTextFile(Path, MaxDescriptorBytes, Text, Error))
				{
					UE_LOG(LogPluginManager, Warning, TEXT("Plug-in descriptor skipped: %s"), *Error);
					continue;
				}
				if (Plugins.ContainsByPredicate([&Name](const TSharedRef<IPlugin>& P) { return P->GetName() == Name; }))
				{
					UE_LOG(LogPluginManager, Warning, TEXT("Plug-in %s found twice; %s is ignored"), *Name, *Path);
					continue;
				}
				Plugins.Add(MakeShared<FPlugin>(Name, Path, !IsDisabledByDefault(Text)));
			}
			// A plug-in's own folders hold no further plug-ins.
			if (Descriptors.Num() > 0)
			{
				// This also applies when the descriptors found here were all skipped.
				return;
			}
			for (const FString& Child : Children)
			{
				if (!Child.StartsWith(TEXT(".")))
				{
					Search(Folder / Child, Depth + 1);
				}
			}
		}

		FCriticalSection Lock;
		TArray<TSharedRef<IPlugin>> Plugins;
		TArray<FString> ExtraPaths;
		bool bDiscovered = false;
	};
}

IPluginManager& IPluginManager::Get()
{
	static FPluginManager Manager;
	return Manager;
}
