// For tests: one setting of an ini file (GEngineIni, GGameIni, ...) for the test's time (a limit
// lowered to show it at work); at the end the setting is as it was before.
#pragma once

#include "CoreGlobals.h"
#include "Misc/ConfigCacheIni.h"

namespace VornicTests
{
	class FScopedSetting
	{
	public:
		// Without a file: GEngineIni (named once the settings system has started).
		FScopedSetting(const TCHAR* InSection, const TCHAR* InKey, const TCHAR* Value, const FString* InFile = nullptr)
			: Section(InSection), Key(InKey)
		{
			if (!GConfig || GEngineIni.IsEmpty() || GGameIni.IsEmpty())
			{
				FConfigCacheIni::InitializeConfigSystem();
			}
			File = InFile ? *InFile : GEngineIni;
			bHad = GConfig->GetString(*Section, *Key, Saved, File);
			GConfig->SetString(*Section, *Key, Value, File);
		}
		~FScopedSetting()
		{
			if (bHad)
			{
				GConfig->SetString(*Section, *Key, *Saved, File);
			}
			else
			{
				GConfig->RemoveKey(*Section, *Key, File);
			}
		}
		FScopedSetting(const FScopedSetting&) = delete;
		FScopedSetting& operator=(const FScopedSetting&) = delete;

	private:
		FString Section;
		FString Key;
		FString File;
		FString Saved;
		bool bHad = false;
	};
}
