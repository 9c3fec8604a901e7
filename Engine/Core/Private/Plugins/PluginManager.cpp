#include "Interfaces/IPluginManager.h"

#include "HAL/FileManager.h"
#include "Misc/ConfigCacheIni.h"
#include "Misc/ConfinedPath.h"
#include "Misc/Paths.h"

#include <mutex>

namespace
{
	class FPlugin final : public IPlugin
	{
	public:
		FPlugin(const FString& InName, const FString& InBaseDir) : Name(InName), BaseDir(InBaseDir) {}
		const FString& GetName() const override { return Name; }
		const FString& GetBaseDir() const override { return BaseDir; }
		FString GetContentDir() const override { return BaseDir / TEXT("Content"); }
		FString GetDescriptorFileName() const override { return BaseDir / (Name + TEXT(".uplugin")); }
		bool IsEnabled() const override { return true; }

	private:
		FString Name;
		FString BaseDir;
	};

	FString WithoutTrailingSlash(FString Path)
	{
		while (Path.Len() > 1 && (Path.EndsWith(TEXT("/")) || Path.EndsWith(TEXT("\\"))))
		{
			Path.LeftChopInline(1);
		}
		return Path;
	}

	class FPluginManager final : public IPluginManager
	{
	public:
		TSharedPtr<IPlugin> FindPlugin(const FString& Name) override
		{
			if (!FConfinedPath::IsPlainName(Name))
			{
				return nullptr;
			}
			for (const FString& Folder : SearchFolders())
			{
				TArray<FString> Found;
				IFileManager::Get().FindFiles(Found, *(Folder / TEXT("*")), false, true);
				for (const FString& Entry : Found)
				{
					if (Entry.Equals(Name, ESearchCase::IgnoreCase))
					{
						return Make(Entry, Folder);
					}
				}
			}
			return nullptr;
		}

		TArray<TSharedRef<IPlugin>> GetDiscoveredPlugins() override
		{
			TArray<TSharedRef<IPlugin>> Out;
			for (const FString& Folder : SearchFolders())
			{
				TArray<FString> Found;
				IFileManager::Get().FindFiles(Found, *(Folder / TEXT("*")), false, true);
				Found.Sort();
				for (const FString& Entry : Found)
				{
					const bool bKnown = Out.ContainsByPredicate([&Entry](const TSharedRef<IPlugin>& Plugin) { return Plugin->GetName().Equals(Entry, ESearchCase::IgnoreCase); });
					if (FConfinedPath::IsPlainName(Entry) && !bKnown)
					{
						Out.Add(Make(Entry, Folder).ToSharedRef());
					}
				}
			}
			return Out;
		}

		TArray<TSharedRef<IPlugin>> GetEnabledPlugins() override { return GetDiscoveredPlugins(); }

		void AddPluginSearchPath(const FString& ExtraDiscoveryPath, bool) override
		{
			std::lock_guard<std::mutex> Lock(Mutex);
			const FString Path = WithoutTrailingSlash(ExtraDiscoveryPath);
			if (!Path.IsEmpty() && !Extra.Contains(Path))
			{
				Extra.Add(Path);
			}
		}

	private:
		static TSharedPtr<IPlugin> Make(const FString& Name, const FString& Folder)
		{
			return MakeShared<FPlugin>(Name, FPaths::ConvertRelativePathToFull(Folder / Name));
		}

		TArray<FString> SearchFolders()
		{
			TArray<FString> Folders;
			Folders.Add(WithoutTrailingSlash(FPaths::ProjectPluginsDir()));
			if (GConfig != nullptr)
			{
				TArray<FString> FromIni;
				GConfig->GetArray(TEXT("Plugins"), TEXT("AdditionalPluginDirectories"), FromIni, GEngineIni);
				for (const FString& Path : FromIni)
				{
					Folders.AddUnique(WithoutTrailingSlash(Path));
				}
			}
			std::lock_guard<std::mutex> Lock(Mutex);
			for (const FString& Path : Extra)
			{
				Folders.AddUnique(Path);
			}
			return Folders;
		}

		std::mutex Mutex;
		TArray<FString> Extra;
	};
}

IPluginManager& IPluginManager::Get()
{
	static FPluginManager* Manager = new FPluginManager();
	return *Manager;
}
