#include "VornicCLocale.h"

namespace Vornic
{

locale_t VornicCLocale()
{
	static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
	return c;
}

} // namespace Vornic
