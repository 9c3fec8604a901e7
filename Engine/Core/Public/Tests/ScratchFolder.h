// For tests that make files with outside tools (sox, ffmpeg): a fresh folder removed at the end and
// a way to run a tool in it.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

namespace VornicTests
{
	class FScratchFolder
	{
	public:
		explicit FScratchFolder(const std::string& Prefix)
		{
			std::string Pattern = (std::filesystem::temp_directory_path() / (Prefix + "-XXXXXX")).string();
			std::vector<char> Buffer(Pattern.begin(), Pattern.end());
			Buffer.push_back('\0');
			if (::mkdtemp(Buffer.data()) != nullptr)
			{
				Root = Buffer.data();
			}
		}
		~FScratchFolder()
		{
			// A helper process that is still ending may write into the folder while it is removed
			// (the removal then stops at a folder that is not empty): a few more tries.
			for (int Try = 0; Try < 5 && !Root.empty() && std::filesystem::exists(Root); ++Try)
			{
				std::error_code Ignored;
				std::filesystem::remove_all(Root, Ignored);
			}
		}
		FScratchFolder(const FScratchFolder&) = delete;
		FScratchFolder& operator=(const FScratchFolder&) = delete;

		bool IsValid() const { return !Root.empty(); }
		std::string Path(const std::string& Name) const { return (Root / Name).string(); }

		// Runs a shell command line in the folder with its output discarded; true on exit code 0.
		bool Run(const std::string& CommandLine) const
		{
			const std::string Full = "cd '" + Root.string() + "' && " + CommandLine + " >/dev/null 2>&1";
			return std::system(Full.c_str()) == 0;
		}

		bool Write(const std::string& Name, const std::string& Bytes) const
		{
			std::ofstream Out(Path(Name), std::ios::binary);
			Out << Bytes;
			return static_cast<bool>(Out);
		}

		std::string Read(const std::string& Name) const
		{
			std::ifstream In(Path(Name), std::ios::binary);
			return std::string(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
		}

	private:
		std::filesystem::path Root;
	};
}
