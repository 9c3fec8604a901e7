/*
 * Defines the virtual destructor through which the manager deletes holders.
 */
#include "VornicMessageHandlerHolder.h"

namespace Vornic
{

CVornicMessageHandlerHolder::~CVornicMessageHandlerHolder() = default;

} // namespace Vornic
