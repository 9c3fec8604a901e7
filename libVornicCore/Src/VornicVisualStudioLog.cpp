/*
 * Gives the text overload an empty body that ignores its argument.
 */
#include "VornicVisualStudioLog.h"

namespace Vornic
{

void CVornicVisualStudioLog::PerformLog(CVornicString&)
{
}

} // namespace Vornic
