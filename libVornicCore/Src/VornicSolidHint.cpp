/*
 * Archives solid attributes and hints, reading or writing later additions only when the archive's
 * version includes them.
 */
#include "VornicSolidHint.h"

#include "VornicArchiveBase.h"

namespace Vornic
{

CVornicSolidAttributes::~CVornicSolidAttributes() = default;

bool CVornicSolidAttributes::ArchiveReadWrite(CVornicArchiveBase& archive)
{
	if (archive.Version() < 10260 || !archive.OnBegin())
		return true;
	if (!archive.ReadWrite(m_matrix) || !archive.ReadWrite(m_point) || !archive.ReadWrite(m_value1))
		return false;
	// Versions 10260 to 10301 end before this value, which then keeps what it had.
	return archive.Version() < 10302 || archive.ReadWrite(m_value2);
}

CVornicSolidHint::~CVornicSolidHint() = default;

bool CVornicSolidHint::ArchiveReadWrite(CVornicArchiveBase& archive)
{
	if (archive.Version() < 10260 || !archive.OnBegin())
		return true;
	if (!archive.ReadWrite(m_attributes))
		return false;
	// Before 10312 the ID list is left untouched.
	return archive.Version() < 10312 || archive.ReadWrite(m_ids);
}

} // namespace Vornic
