// A setting of the engine or game ini that a test changes for its own scope (a limit lowered to show
// it at work), put back when the scope ends.
#pragma once

#include "CoreGlobals.h"
#include "Misc/ConfigCacheIni.h"

namespace VornicTest
{

class ScopedSetting
{
public:
	ScopedSetting(const TCHAR* InSection, const TCHAR* InKey, const FString& Value, bool bGameIni = false) : Section(InSection), Key(InKey)
	{
		if (GConfig == nullptr || GEngineIni.IsEmpty() || GGameIni.IsEmpty())
		{
			FConfigCacheIni::InitializeConfigSystem();
		}
		Ini = bGameIni ? GGameIni : GEngineIni;
		bHad = GConfig->GetString(Section, Key, Saved, Ini);
		GConfig->SetString(Section, Key, *Value, Ini);
	}
	~ScopedSetting()
	{
		if (bHad)
		{
			GConfig->SetString(Section, Key, *Saved, Ini);
		}
		else
		{
			GConfig->RemoveKey(Section, Key, Ini);
		}
	}
	ScopedSetting(const ScopedSetting&) = delete;
	ScopedSetting& operator=(const ScopedSetting&) = delete;

private:
	const TCHAR* Section;
	const TCHAR* Key;
	FString Ini;
	FString Saved;
	bool bHad = false;
};

} // namespace VornicTest
