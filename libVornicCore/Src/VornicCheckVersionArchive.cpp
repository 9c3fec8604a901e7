/*
 * Finds out whether an object is stored at a version by letting it start archiving and refusing at
 * once. The object itself may still report success, so the answer comes from IsVersionSupported.
 * Nothing resets the flag; each question needs a new instance.
 */
#include "VornicCheckVersionArchive.h"

namespace Vornic
{

CVornicCheckVersionArchive::CVornicCheckVersionArchive()
	: CVornicArchiveBase(false)
{
}

CVornicCheckVersionArchive::~CVornicCheckVersionArchive() = default;

bool CVornicCheckVersionArchive::OnBegin()
{
	m_supported = true;
	return false;
}

bool CVornicCheckVersionArchive::PerformReadWriteInt(unsigned int&) { return false; }
bool CVornicCheckVersionArchive::PerformReadWriteBool(bool&) { return false; }
bool CVornicCheckVersionArchive::PerformReadWriteDouble(double&) { return false; }
bool CVornicCheckVersionArchive::PerformReadWriteChar(unsigned char&) { return false; }
bool CVornicCheckVersionArchive::PerformReadWriteString(CVornicString&) { return false; }

bool CVornicCheckVersionArchive::IsVersionSupported() const
{
	return m_supported;
}

} // namespace Vornic
