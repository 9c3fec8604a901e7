// The System tests run with a private home, saved folder and temporary folder, so that the data
// directory, the settings database and the game user settings are the test's own. The folder is
// removed when the test program ends.
#pragma once

#include "CoreMinimal.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace VornicSystemTests
{
	struct FPrivateRoot
	{
		FPrivateRoot()
		{
			std::string Pattern = (std::filesystem::temp_directory_path() / "vornic-system-XXXXXX").string();
			const char* Made = mkdtemp(Pattern.data());
			Dir = Made ? std::string(Made) : std::string();
			if (Dir.empty())
			{
				return;
			}
			std::filesystem::create_directories(Dir + "/home");
			std::filesystem::create_directories(Dir + "/saved");
			std::filesystem::create_directories(Dir + "/tmp");
			setenv("HOME", (Dir + "/home").c_str(), 1);
			setenv("VORNIC_SAVED_DIR", (Dir + "/saved").c_str(), 1);
			setenv("TMPDIR", (Dir + "/tmp").c_str(), 1);
		}
		~FPrivateRoot()
		{
			std::error_code Error;
			if (!Dir.empty())
			{
				std::filesystem::remove_all(Dir, Error);
			}
		}
		std::string Dir;
	};

	inline const std::string& PrivateRoot()
	{
		static const FPrivateRoot Root;
		return Root.Dir;
	}
}
