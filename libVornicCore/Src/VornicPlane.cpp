#include "VornicPlane.h"

#include "VornicArchiveBase.h"

#include <cmath>

namespace Vornic
{

CVornicPlane::CVornicPlane() = default;

CVornicPlane::CVornicPlane(const CVornic3DVertex& origin, const CVornic3DVertex& normal)
	: m_origin(origin)
	, m_normal(normal)
{
	m_normal.Normalize();
	// An in-plane axis from the world axis least aligned with the normal.
	const CVornic3DVertex seed = std::fabs(m_normal.Z()) > 0.9 ? CVornic3DVertex(1, 0, 0) : CVornic3DVertex(0, 0, 1);
	m_yAxis = m_normal ^ seed;
	m_yAxis.Normalize();
	m_xAxis = m_yAxis ^ m_normal;
	m_xAxis.Normalize();
}

CVornicPlane::CVornicPlane(const CVornic3DVertex& origin, const CVornic3DVertex& xAxis, const CVornic3DVertex& yAxis)
	: m_origin(origin)
	, m_normal(0.0, 0.0, 0.0)
	, m_xAxis(xAxis)
	, m_yAxis(yAxis)
{
	const CVornic3DVertex n = xAxis ^ yAxis;
	if (std::fabs(n.Length() - 1.0) <= 1e-9)
		m_normal = n;
}

CVornicPlane::CVornicPlane(const CVornicPlane& other) = default;
CVornicPlane& CVornicPlane::operator=(const CVornicPlane& other) = default;
CVornicPlane::~CVornicPlane() = default;

bool CVornicPlane::ArchiveReadWrite(CVornicArchiveBase& archive)
{
	if (archive.Version() < 10200)
		return true;
	if (!archive.OnBegin())
		return true;
	return archive.IsReaderArchive() ? ReadFromArchive(&archive) : WriteIntoArchive(&archive);
}

bool CVornicPlane::ReadFromArchive(CVornicArchiveBase* archive)
{
	return m_origin.ReadFromArchive(archive) && m_normal.ReadFromArchive(archive) && m_yAxis.ReadFromArchive(archive) &&
		m_xAxis.ReadFromArchive(archive);
}

bool CVornicPlane::WriteIntoArchive(CVornicArchiveBase* archive)
{
	return m_origin.WriteIntoArchive(archive) && m_normal.WriteIntoArchive(archive) &&
		m_yAxis.WriteIntoArchive(archive) && m_xAxis.WriteIntoArchive(archive);
}

} // namespace Vornic
