#include "VornicLightBakeData.h"

#include "VornicArchiveBase.h"

namespace Vornic
{

CVornicLightBakeData::CVornicLightBakeData() = default;

CVornicLightBakeData::CVornicLightBakeData(const CVornicLightBakeData& other)
	: CVornicReferenced()
	, m_lightMapPath(other.m_lightMapPath)
	, m_intensity(other.m_intensity)
{
}

CVornicLightBakeData::~CVornicLightBakeData() = default;

bool CVornicLightBakeData::WriteIntoArchive(CVornicArchiveBase* archive)
{
	return archive->WriteString(m_lightMapPath) && archive->WriteDouble(m_intensity);
}

bool CVornicLightBakeData::ReadFromArchive(CVornicArchiveBase* archive)
{
	return archive->ReadString(&m_lightMapPath) && archive->ReadDouble(&m_intensity);
}

} // namespace Vornic
