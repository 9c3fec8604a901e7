#pragma once

#include "VornicString.h"

namespace Vornic
{

// Reads the whole trimmed text as a number (C locale); ok tells whether nothing followed the
// number. An empty text gives 0 with ok false. ok may be null.
double ToDouble(CVornicString text, bool* ok);
long ToLong(CVornicString text, bool* ok);

} // namespace Vornic
