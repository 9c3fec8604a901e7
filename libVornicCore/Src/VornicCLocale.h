#pragma once

// Numbers read and printed alike in every user locale: the classic "C" locale as a locale object,
// and the parse and print that the library's code uses in place of strtod and printf.

#include <locale.h>

#include <string>

namespace Vornic
{

locale_t VornicCLocale();

// strtod in the "C" locale: the same forms (blanks, sign, exponent, hexadecimal, inf, nan), the
// decimal point always ".".
double ParseDoubleC(const char* text, char** end);

// The number as printf's "%.*f" prints it in the "C" locale.
std::string FormatFixedC(double value, int precision);

} // namespace Vornic
