// A setting of the engine or game ini that a test changes for its own scope, put back when the scope
// ends: the engine's test helper, taking its value as text and the game ini by a flag.
#pragma once

#include "Tests/ScopedSetting.h"

namespace VornicTest
{

class ScopedSetting : public VornicTests::FScopedSetting
{
public:
	ScopedSetting(const TCHAR* InSection, const TCHAR* InKey, const FString& Value, bool bGameIni = false)
		: FScopedSetting(InSection, InKey, *Value, bGameIni ? &GGameIni : nullptr)
	{
	}
};

} // namespace VornicTest
