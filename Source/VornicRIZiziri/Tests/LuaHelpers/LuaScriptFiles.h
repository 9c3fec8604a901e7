// The script files of the Lua tests, read from the source tree, and the stock Lua compiler's verdict
// on them (every script is checked by luac5.4 -p before it runs).
#pragma once

#include "CoreMinimal.h"
#include "Misc/FileHelper.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <string>

namespace VornicLuaTests
{
	inline const std::string ScriptDir = VORNIC_LUA_TEST_SCRIPTS;

	inline FString ReadScript(const char* Name)
	{
		FString Text;
		EXPECT_TRUE(FFileHelper::LoadFileToString(Text, *FString((ScriptDir + Name).c_str()))) << Name;
		return Text;
	}

	inline bool StockLuaAccepts(const char* Name)
	{
		const std::string Command = "luac5.4 -p '" + ScriptDir + Name + "' 2>&1";
		FILE* Pipe = popen(Command.c_str(), "r");
		if (Pipe == nullptr)
		{
			return false;
		}
		char Buffer[256];
		while (fgets(Buffer, sizeof(Buffer), Pipe) != nullptr)
		{
			ADD_FAILURE() << Buffer;
		}
		return pclose(Pipe) == 0;
	}
}
