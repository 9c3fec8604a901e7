#pragma once

// The classic "C" locale as a locale object, for number parsing and printing that must not follow
// the user's locale.

#include <locale.h>

namespace Vornic
{

locale_t VornicCLocale();

} // namespace Vornic
