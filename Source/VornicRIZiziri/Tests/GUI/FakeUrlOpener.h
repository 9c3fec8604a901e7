// An address opener for tests: a program named xdg-open in a folder of its own, put first on PATH
// for the life of the object, that writes each address it is asked to open on a line of a file.
#pragma once

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace VornicTests
{
	class FFakeUrlOpener
	{
	public:
		FFakeUrlOpener()
		{
			char Dir[] = "/tmp/vornic-opener-XXXXXX";
			if (mkdtemp(Dir) == nullptr)
			{
				return;
			}
			Folder = Dir;
			const std::string Opener = Folder + "/xdg-open";
			std::ofstream(Opener) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"" << Folder << "/opened\"\n";
			chmod(Opener.c_str(), 0700);
			const char* Path = getenv("PATH");
			OldPath = Path ? Path : "";
			setenv("PATH", (Folder + ":" + OldPath).c_str(), 1);
		}
		~FFakeUrlOpener()
		{
			if (Folder.empty())
			{
				return;
			}
			setenv("PATH", OldPath.c_str(), 1);
			unlink((Folder + "/xdg-open").c_str());
			unlink((Folder + "/opened").c_str());
			rmdir(Folder.c_str());
		}
		FFakeUrlOpener(const FFakeUrlOpener&) = delete;
		FFakeUrlOpener& operator=(const FFakeUrlOpener&) = delete;

		bool IsValid() const { return !Folder.empty(); }
		// Every address opened so far, one a line.
		std::string Opened() const
		{
			std::ifstream In(Folder + "/opened");
			std::stringstream Text;
			Text << In.rdbuf();
			return Text.str();
		}
		int NumOpened() const
		{
			const std::string Text = Opened();
			int Lines = 0;
			for (const char C : Text)
			{
				Lines += C == '\n' ? 1 : 0;
			}
			return Lines;
		}

	private:
		std::string Folder;
		std::string OldPath;
	};
}
