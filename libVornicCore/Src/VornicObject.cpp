/*
 * Defines the constructor and destructor out of line, with default behaviour.
 */
#include "VornicObject.h"

namespace Vornic
{

CVornicObject::CVornicObject() = default;

CVornicObject::~CVornicObject() = default;

} // namespace Vornic
