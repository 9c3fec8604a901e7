#include "VornicInfo.h"

namespace Vornic
{

CVornicInfo::~CVornicInfo() = default;

} // namespace Vornic
