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
	_ComputeFrameFromNormal();
}

CVornicPlane::CVornicPlane(const CVornic3DVertex& origin, const CVornic3DVertex& xAxis, const CVornic3DVertex& yAxis)
	: m_origin(origin)
	, m_normal(0.0, 0.0, 0.0)
	, m_xAxis(xAxis)
	, m_yAxis(yAxis)
{
	const CVornic3DVertex n = xAxis ^ yAxis;
	if (n.IsNormalized())
		m_normal = n;
}

CVornicPlane::CVornicPlane(const CVornicPlane& other) = default;
CVornicPlane& CVornicPlane::operator=(const CVornicPlane& other) = default;
CVornicPlane::~CVornicPlane() = default;

void CVornicPlane::SetFromNormal(const CVornic3DVertex& origin, const CVornic3DVertex& normal)
{
	m_origin = origin;
	m_normal = normal;
	_ComputeFrameFromNormal();
}

void CVornicPlane::_ComputeFrameFromNormal()
{
	const double x = std::fabs(m_normal.X());
	const double y = std::fabs(m_normal.Y());
	const double z = std::fabs(m_normal.Z());
	CVornic3DVertex axis(1, 0, 0);
	if (x >= y && z >= y)
		axis = CVornic3DVertex(0, 1, 0);
	else if (x >= z && y >= z)
		axis = CVornic3DVertex(0, 0, 1);
	m_yAxis = m_normal ^ axis;
	m_xAxis = m_yAxis ^ m_normal;
}

void CVornicPlane::ModifyByTransform(const CVornicMatrix& matrix)
{
	m_origin.ModifyByTransform(matrix);
	m_normal.ModifyByTransformAsVector(matrix);
	_ComputeFrameFromNormal();
}

bool CVornicPlane::IntersectLine(CVornic3DVertex p0, CVornic3DVertex p1, CVornic3DVertex* hit) const
{
	const double d0 = m_normal * (m_origin - p0);
	const double d = m_normal * (p1 - p0);
	if (std::fabs(d) < 1e-9)
		return false;
	if (hit != nullptr)
		*hit = p0 + (p1 - p0) * (d0 / d);
	return true;
}

// One routine for both directions: the origin, the normal, the Y axis, then the X axis, each an
// embedded vertex record. The plane's own ReadFromArchive and WriteIntoArchive stay the no-ops.
bool CVornicPlane::ArchiveReadWrite(CVornicArchiveBase& archive)
{
	if (archive.Version() < 10200)
		return true;
	if (!archive.OnBegin())
		return true;
	return archive.ReadWrite(m_origin) && archive.ReadWrite(m_normal) && archive.ReadWrite(m_yAxis) && archive.ReadWrite(m_xAxis);
}

} // namespace Vornic
