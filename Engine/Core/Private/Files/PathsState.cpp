#include "Files/PathsState.h"

#include "Files/PathAlgebra.h"
#include "Files/PosixFileSystem.h"
#include "Files/TextEncoding.h"

#include <cstdlib>
#include <mutex>

namespace UE::Files::Private
{
	namespace
	{
		struct FPathsState
		{
			std::mutex Mutex;
			std::string ProjectOverride;
			std::string SavedOverride;
			std::string FoundFromExecutable;
			bool bSearchedExecutable = false;
		};

		FPathsState& State()
		{
			static FPathsState Instance;
			return Instance;
		}

		// Captured while the library loads, before anything can change the current directory.
		const std::string GLaunchDirAtLoad = GetCurrentDirectory();

		bool IsProjectDir(const std::string& Dir)
		{
			return FileExists(Dir + "Config/DefaultEngine.ini");
		}

		// The project folder a build tree names in its ProjectDir.txt (one absolute path), when that
		// folder is a project; lets executables of a build tree outside the checkout find it.
		std::string ProjectNamedByBuildTree(const std::string& Dir)
		{
			std::string Text;
			if (!ReadWholeFile(Dir + "ProjectDir.txt", Text, 4096))
			{
				return std::string();
			}
			while (!Text.empty() && (Text.back() == '\n' || Text.back() == '\r' || Text.back() == ' '))
			{
				Text.pop_back();
			}
			if (Text.empty() || Text.front() != '/')
			{
				return std::string();
			}
			const std::string Named = MakeDirectoryPath(Text);
			return IsProjectDir(Named) ? Named : std::string();
		}

		// The nearest folder above the executable that is a project or the root of a build tree
		// that names one.
		std::string FindProjectAboveExecutable()
		{
			std::string Dir = GetExecutablePath();
			for (int Depth = 0; Depth < 64; ++Depth)
			{
				const size_t Slash = Dir.find_last_of('/');
				if (Slash == std::string::npos)
				{
					break;
				}
				Dir.resize(Slash);
				const std::string Candidate = (Dir.empty() ? std::string("/") : Dir + "/");
				if (IsProjectDir(Candidate))
				{
					return Candidate;
				}
				if (std::string Named = ProjectNamedByBuildTree(Candidate); !Named.empty())
				{
					return Named;
				}
				if (Dir.empty())
				{
					break;
				}
			}
			return std::string();
		}
	}

	std::string MakeDirectoryPath(const std::string& Dir)
	{
		std::u16string Base = Utf8ToUtf16(GetCurrentDirectory());
		std::u16string Full = ConvertRelativePathToFull(Base, Utf8ToUtf16(Dir));
		if (Full.empty() || Full.back() != u'/')
		{
			Full.push_back(u'/');
		}
		return Utf16ToUtf8(Full);
	}

	std::string ResolveProjectDir()
	{
		FPathsState& S = State();
		std::lock_guard<std::mutex> Lock(S.Mutex);
		if (!S.ProjectOverride.empty())
		{
			return S.ProjectOverride;
		}
		if (const char* Env = std::getenv("VORNIC_PROJECT_DIR"); Env && *Env)
		{
			return MakeDirectoryPath(Env);
		}
		if (!S.bSearchedExecutable)
		{
			S.FoundFromExecutable = FindProjectAboveExecutable();
			S.bSearchedExecutable = true;
		}
		if (!S.FoundFromExecutable.empty())
		{
			return S.FoundFromExecutable;
		}
		return MakeDirectoryPath(GetCurrentDirectory());
	}

	std::string ResolveSavedDir()
	{
		{
			FPathsState& S = State();
			std::lock_guard<std::mutex> Lock(S.Mutex);
			if (!S.SavedOverride.empty())
			{
				return S.SavedOverride;
			}
		}
		if (const char* Env = std::getenv("VORNIC_SAVED_DIR"); Env && *Env)
		{
			return MakeDirectoryPath(Env);
		}
		return ResolveProjectDir() + "Saved/";
	}

	std::string LaunchDirectory()
	{
		return MakeDirectoryPath(GLaunchDirAtLoad.empty() ? std::string("/") : GLaunchDirAtLoad);
	}

	void SetProjectDirOverride(const std::string& Dir)
	{
		const std::string Value = Dir.empty() ? std::string() : MakeDirectoryPath(Dir);
		FPathsState& S = State();
		std::lock_guard<std::mutex> Lock(S.Mutex);
		S.ProjectOverride = Value;
	}

	void SetSavedDirOverride(const std::string& Dir)
	{
		const std::string Value = Dir.empty() ? std::string() : MakeDirectoryPath(Dir);
		FPathsState& S = State();
		std::lock_guard<std::mutex> Lock(S.Mutex);
		S.SavedOverride = Value;
	}
}
