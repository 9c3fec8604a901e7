// Where the project and saved folders are; shared by FPaths and the config system.
#pragma once

#include <string>

namespace UE::Files::Private
{
	// Both return absolute UTF-8 paths with a trailing '/'.
	std::string ResolveProjectDir();
	std::string ResolveSavedDir();
	std::string LaunchDirectory();
	void SetProjectDirOverride(const std::string& Dir);
	void SetSavedDirOverride(const std::string& Dir);
	// Makes Dir absolute (against the current directory), normalised, with a trailing '/'.
	std::string MakeDirectoryPath(const std::string& Dir);
}
