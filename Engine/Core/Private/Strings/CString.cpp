// Locale-independent number parsing used by FCString.
#include "Misc/CString.h"

#include "Strings/CLocale.h"

#include <stdlib.h>

namespace UE::Core::Private
{
	double ParseDoubleC(const char* Str, char** End)
	{
		return strtod_l(Str, End, GetCLocale());
	}

	float ParseFloatC(const char* Str, char** End)
	{
		return strtof_l(Str, End, GetCLocale());
	}
}
