/*
 * Defines the variant base's defaulted constructor and destructor out of line.
 */
#include "VornicVariant.h"

namespace Vornic
{

CVornicVariant::CVornicVariant() = default;

CVornicVariant::~CVornicVariant() = default;

} // namespace Vornic
