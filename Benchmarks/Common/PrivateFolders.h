// Home, saved and temporary folders of a benchmark's own, made at the first call and removed when
// the program ends, so that what the viewer's code writes stays out of the user's folders.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace BenchFolders
{
	struct FPrivateFolders
	{
		FPrivateFolders()
		{
			char Template[] = "/tmp/vornic-bench-server-XXXXXX";
			if (const char* Made = mkdtemp(Template))
			{
				Root = Made;
				for (const char* Sub : {"home", "saved", "tmp"})
				{
					std::filesystem::create_directories(Root / Sub);
				}
				setenv("HOME", (Root / "home").c_str(), 1);
				setenv("VORNIC_SAVED_DIR", (Root / "saved").c_str(), 1);
				setenv("TMPDIR", (Root / "tmp").c_str(), 1);
			}
		}
		~FPrivateFolders()
		{
			std::error_code Ignored;
			std::filesystem::remove_all(Root, Ignored);
		}
		std::filesystem::path Root;
	};

	inline void UsePrivateFolders()
	{
		static FPrivateFolders Folders;
	}
}
