#pragma once

#include "VornicString.h"

#include <map>

namespace Vornic
{

// Turns names and paths that hold non-ASCII characters into ASCII names, stable within a run.
class CVornicUnicodeToAnsiConverter
{
public:
	static void Reset();
	static CVornicString GenerateAnsiName(CVornicString name, CVornicString suffix, bool numbered);
	static CVornicString GenerateAnsiFileName(CVornicString path, CVornicString suffix);
	static CVornicString GetAnsiPathName(CVornicString path);

private:
	static std::map<CVornicString, CVornicString> stringStore;
	static int counter;
};

} // namespace Vornic
