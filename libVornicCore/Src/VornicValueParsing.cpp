/*
 * Parses trimmed text with the wide C library functions, in a fixed locale so that the user's
 * decimal separator has no effect.
 */
#include "VornicValueParsing.h"

#include "VornicCLocale.h"

#include <cwchar>

namespace Vornic
{

double ToDouble(CVornicString text, bool* ok)
{
	text.Trim();
	if (text.IsEmpty())
	{
		if (ok != nullptr)
			*ok = false;
		return 0.0;
	}
	const wchar_t* begin = text;
	wchar_t* end = nullptr;
	const double value = wcstod_l(begin, &end, VornicCLocale());
	// Needs at least one character consumed and the terminator reached: "12 mm" returns 12 with ok
	// false.
	if (ok != nullptr)
		*ok = end != begin && *end == 0;
	return value;
}

long ToLong(CVornicString text, bool* ok)
{
	text.Trim();
	if (text.IsEmpty())
	{
		if (ok != nullptr)
			*ok = false;
		return 0;
	}
	const wchar_t* begin = text;
	wchar_t* end = nullptr;
	const long value = wcstol_l(begin, &end, 10, VornicCLocale());
	if (ok != nullptr)
		*ok = end != begin && *end == 0;
	return value;
}

} // namespace Vornic
