// For tests: one setting of an ini file (GEngineIni, GGameIni, ...) for the test's time, removed again
// at the end.
#pragma once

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
			if (!GConfig)
			{
				FConfigCacheIni::InitializeConfigSystem();
			}
			File = InFile ? *InFile : GEngineIni;
			GConfig->SetString(*Section, *Key, Value, File);
		}
		~FScopedSetting() { GConfig->RemoveKey(*Section, *Key, File); }
		FScopedSetting(const FScopedSetting&) = delete;
		FScopedSetting& operator=(const FScopedSetting&) = delete;

	private:
		FString Section;
		FString Key;
		FString File;
	};
}
