#pragma once

#include "VornicString.h"

namespace Vornic
{

// The interface of an importer that fills the document model from a file. It is never deleted
// through this interface (its destructor is protected and not virtual).
class CVornicReader
{
public:
	CVornicReader() {}

	// Reads the file into the document model; false on failure.
	virtual bool Read(CVornicString fileName) = 0;

protected:
	~CVornicReader() = default;
	CVornicReader(const CVornicReader&) = default;
	CVornicReader& operator=(const CVornicReader&) = default;
};

} // namespace Vornic
