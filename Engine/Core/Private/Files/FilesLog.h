// One-line diagnostics of the file, config and console code.
#pragma once

#include <string>

namespace UE::Files::Private
{
	enum class ELogLevel { Display, Warning, Error };
	// Category is one of the engine's category names ("LogFileManager", "LogConfig", "LogConsoleManager").
	void LogLine(const char* Category, ELogLevel Level, const std::string& Utf8Message);
}
