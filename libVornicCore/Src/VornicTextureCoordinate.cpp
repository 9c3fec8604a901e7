/*
 * Archives a coordinate as U followed by V; a failure on U stops before V, and both directions
 * must keep this order.
 */
#include "VornicTextureCoordinate.h"

#include "VornicArchiveBase.h"

namespace Vornic
{

CVornicTextureCoordinate::~CVornicTextureCoordinate() = default;

bool CVornicTextureCoordinate::ReadFromArchive(CVornicArchiveBase* archive)
{
	return archive->ReadDouble(&m_u) && archive->ReadDouble(&m_v);
}

bool CVornicTextureCoordinate::WriteIntoArchive(CVornicArchiveBase* archive)
{
	return archive->WriteDouble(m_u) && archive->WriteDouble(m_v);
}

} // namespace Vornic
