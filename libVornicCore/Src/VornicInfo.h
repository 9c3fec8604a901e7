#pragma once

namespace Vornic
{

class CVornicInfo
{
public:
	virtual ~CVornicInfo();
};

} // namespace Vornic
