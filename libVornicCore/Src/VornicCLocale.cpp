/*
 * Parses and prints numbers through one shared "C" locale object, so a user's decimal comma never
 * matters.
 */
#include "VornicCLocale.h"

#include <cstdio>
#include <cstdlib>

namespace Vornic
{

locale_t VornicCLocale()
{
	// Built once, at the first call, and kept until the process ends.
	static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
	return c;
}

double ParseDoubleC(const char* text, char** end)
{
	return strtod_l(text, end, VornicCLocale());
}

std::string FormatFixedC(double value, int precision)
{
	// printf has no locale argument: the calling thread takes the "C" locale for the call.
	const locale_t previous = uselocale(VornicCLocale());
	char small[128];
	const int length = std::snprintf(small, sizeof(small), "%.*f", precision, value);
	std::string text;
	if (length >= 0 && static_cast<size_t>(length) < sizeof(small))
		text.assign(small, static_cast<size_t>(length));
	else if (length >= 0)
	{
		// One extra character holds the terminating zero, trimmed afterwards; 1e200 with two
		// decimals needs 204 characters.
		text.resize(static_cast<size_t>(length) + 1);
		std::snprintf(text.data(), text.size(), "%.*f", precision, value);
		text.resize(static_cast<size_t>(length));
	}
	uselocale(previous);
	return text;
}

} // namespace Vornic
