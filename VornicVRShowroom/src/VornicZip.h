/*
 * Declares static functions only, so callers need no instance of the class: a call names its
 * archive and returns its whole outcome, while the two functions with a progress parameter also
 * report through an int callback.
 */
#pragma once

// One-call archive tasks built on CVornicZDecoder.

#include <functional>
#include <vector>

#include "VornicString.h"

namespace Vornic
{

class CVornicZip
{
public:
	static bool Extract(CVornicString archive, CVornicString destination, std::function<void(int)> progress);
	static bool ExtractFileFromZip(CVornicString archive, CVornicString entry, CVornicString output);
	static std::vector<CVornicString> GetFileList(CVornicString archive);
	static bool ReplaceFileInZip(CVornicString archive, CVornicString entry, CVornicString newFile, bool keepEntryName);
	static CVornicString ExtractSimArcive(CVornicString archive, CVornicString destination, std::function<void(int)> progress);
};

} // namespace Vornic
