#include "Vornic3DVertex.h"

#include "VornicArchiveBase.h"
#include "VornicMatrix.h"
#include "VornicTransform.h"

#include <OpenNurbsLite/ON_Geometry.h>

#include <cmath>

namespace Vornic
{

CVornic3DVertex::CVornic3DVertex() = default;

CVornic3DVertex::CVornic3DVertex(double x, double y, double z)
	: m_x(x)
	, m_y(y)
	, m_z(z)
{
}

CVornic3DVertex::CVornic3DVertex(const CVornic3DVertex& other)
	: CVornicReferenced()
	, m_x(other.m_x)
	, m_y(other.m_y)
	, m_z(other.m_z)
{
}

CVornic3DVertex& CVornic3DVertex::operator=(const CVornic3DVertex& other)
{
	m_x = other.m_x;
	m_y = other.m_y;
	m_z = other.m_z;
	return *this;
}

CVornic3DVertex::~CVornic3DVertex() = default;

bool CVornic3DVertex::WriteIntoArchive(CVornicArchiveBase* archive)
{
	return archive->WriteDouble(m_x) && archive->WriteDouble(m_y) && archive->WriteDouble(m_z);
}

bool CVornic3DVertex::ReadFromArchive(CVornicArchiveBase* archive)
{
	return archive->ReadDouble(&m_x) && archive->ReadDouble(&m_y) && archive->ReadDouble(&m_z);
}

void CVornic3DVertex::SetXYZ(double x, double y, double z)
{
	m_x = x;
	m_y = y;
	m_z = z;
}

CVornic3DVertex CVornic3DVertex::operator+(const CVornic3DVertex& o) const { return {m_x + o.m_x, m_y + o.m_y, m_z + o.m_z}; }
CVornic3DVertex CVornic3DVertex::operator-(const CVornic3DVertex& o) const { return {m_x - o.m_x, m_y - o.m_y, m_z - o.m_z}; }
CVornic3DVertex CVornic3DVertex::operator*(double f) const { return {m_x * f, m_y * f, m_z * f}; }

CVornic3DVertex CVornic3DVertex::operator/(double divisor) const
{
	const double r = 1.0 / divisor;
	return {m_x * r, m_y * r, m_z * r};
}

CVornic3DVertex& CVornic3DVertex::operator+=(const CVornic3DVertex& o)
{
	SetXYZ(m_x + o.m_x, m_y + o.m_y, m_z + o.m_z);
	return *this;
}

CVornic3DVertex& CVornic3DVertex::operator-=(const CVornic3DVertex& o)
{
	SetXYZ(m_x - o.m_x, m_y - o.m_y, m_z - o.m_z);
	return *this;
}

CVornic3DVertex& CVornic3DVertex::operator*=(double f)
{
	SetXYZ(m_x * f, m_y * f, m_z * f);
	return *this;
}

CVornic3DVertex& CVornic3DVertex::operator/=(double divisor)
{
	const double r = 1.0 / divisor;
	SetXYZ(m_x * r, m_y * r, m_z * r);
	return *this;
}

double CVornic3DVertex::operator*(const CVornic3DVertex& o) const
{
	return m_x * o.m_x + m_y * o.m_y + m_z * o.m_z;
}

CVornic3DVertex CVornic3DVertex::operator^(const CVornic3DVertex& o) const
{
	return {m_y * o.m_z - m_z * o.m_y, m_z * o.m_x - m_x * o.m_z, m_x * o.m_y - m_y * o.m_x};
}

CVornic3DVertex CVornic3DVertex::operator*(const CVornicMatrix& matrix) const
{
	CVornic3DVertex copy(*this);
	copy.ModifyByTransform(matrix);
	return copy;
}

double CVornic3DVertex::Length() const
{
	return ON_3dVector(m_x, m_y, m_z).Length();
}

double CVornic3DVertex::Length2() const
{
	return m_x * m_x + m_y * m_y + m_z * m_z;
}

double CVornic3DVertex::Distance(const CVornic3DVertex& o) const
{
	const double dx = m_x - o.m_x;
	const double dy = m_y - o.m_y;
	const double dz = m_z - o.m_z;
	return std::sqrt(dx * dx + dy * dy + dz * dz);
}

bool CVornic3DVertex::IsNormalized() const
{
	const double l2 = Length2();
	return l2 > 0.999999999 && l2 < 1.000000001;
}

void CVornic3DVertex::Normalize()
{
	for (int rescale = 0;; ++rescale)
	{
		const double length = Length();
		if (!(length < 1e-9))
		{
			const double r = 1.0 / length;
			SetXYZ(m_x * r, m_y * r, m_z * r);
			return;
		}
		if (rescale == 10)
		{
			SetXYZ(0.0, 0.85, 0.0);
			return;
		}
		SetXYZ(m_x * 999999999.9999999, m_y * 999999999.9999999, m_z * 999999999.9999999);
	}
}

void CVornic3DVertex::FilterNearZero()
{
	if (std::fabs(m_x) < 1e-9)
		m_x = 0.0;
	if (std::fabs(m_y) < 1e-9)
		m_y = 0.0;
	if (std::fabs(m_z) < 1e-9)
		m_z = 0.0;
}

void CVornic3DVertex::ModifyByTransform(const CVornicMatrix& m)
{
	if (m.IsIdentity())
		return;
	double w = (m.M(3, 0) * m_x + m.M(3, 1) * m_y) + m.M(3, 2) * m_z + m.M(3, 3);
	if (w > -1e-9 && w < 1e-9)
		w = 1.0;
	const double f = 1.0 / std::fabs(w);
	const double x = f * ((m.M(0, 0) * m_x + m.M(0, 1) * m_y) + m.M(0, 2) * m_z + m.M(0, 3));
	const double y = f * ((m.M(1, 0) * m_x + m.M(1, 1) * m_y) + m.M(1, 2) * m_z + m.M(1, 3));
	const double z = f * ((m.M(2, 0) * m_x + m.M(2, 1) * m_y) + m.M(2, 2) * m_z + m.M(2, 3));
	SetXYZ(x, y, z);
}

void CVornic3DVertex::ModifyByTransform(CVornicTransform* transform)
{
	if (transform != nullptr)
		ModifyByTransform(transform->Matrix());
}

void CVornic3DVertex::ModifyByTransformAsVector(const CVornicMatrix& matrix)
{
	CVornic3DVertex origin;
	ModifyByTransform(matrix);
	origin.ModifyByTransform(matrix);
	*this -= origin;
	Normalize();
}

void CVornic3DVertex::ModifyByLinearPart(const CVornicMatrix& m)
{
	const double x = (m.M(0, 0) * m_x + m.M(0, 1) * m_y) + m.M(0, 2) * m_z;
	const double y = (m.M(1, 0) * m_x + m.M(1, 1) * m_y) + m.M(1, 2) * m_z;
	const double z = (m.M(2, 0) * m_x + m.M(2, 1) * m_y) + m.M(2, 2) * m_z;
	SetXYZ(x, y, z);
}

CVornic3DVertex CVornic3DVertex::ProjectPointToPlane(const CVornic3DVertex& origin, const CVornic3DVertex& normal) const
{
	const ON_Plane plane(ON_3dPoint(origin.m_x, origin.m_y, origin.m_z), ON_3dVector(normal.m_x, normal.m_y, normal.m_z));
	const ON_3dPoint p = plane.ClosestPointTo(ON_3dPoint(m_x, m_y, m_z));
	return {p.x, p.y, p.z};
}

double CVornic3DVertex::ComputeDistanceToPlane(const CVornic3DVertex& origin, const CVornic3DVertex& normal, const CVornicMatrix& matrix) const
{
	CVornic3DVertex copy(*this);
	copy.ModifyByTransform(matrix);
	const ON_Plane plane(ON_3dPoint(origin.m_x, origin.m_y, origin.m_z), ON_3dVector(normal.m_x, normal.m_y, normal.m_z));
	return plane.DistanceTo(ON_3dPoint(copy.m_x, copy.m_y, copy.m_z));
}

bool CVornic3DVertex::operator==(const CVornic3DVertex& o) const { return m_x == o.m_x && m_y == o.m_y && m_z == o.m_z; }
bool CVornic3DVertex::operator!=(const CVornic3DVertex& o) const { return !(*this == o); }

bool CVornic3DVertex::operator<(const CVornic3DVertex& o) const
{
	return m_x < o.m_x || (m_x == o.m_x && (m_y < o.m_y || (m_y == o.m_y && m_z < o.m_z)));
}

bool CVornic3DVertex::operator<=(const CVornic3DVertex& o) const
{
	return m_x < o.m_x || (m_x == o.m_x && (m_y < o.m_y || (m_y == o.m_y && m_z <= o.m_z)));
}

bool CVornic3DVertex::operator>(const CVornic3DVertex& o) const
{
	return m_x > o.m_x || (m_x == o.m_x && (m_y > o.m_y || (m_y == o.m_y && m_z > o.m_z)));
}

bool CVornic3DVertex::operator>=(const CVornic3DVertex& o) const
{
	return m_x > o.m_x || (m_x == o.m_x && (m_y > o.m_y || (m_y == o.m_y && m_z >= o.m_z)));
}

CVornicNormal::CVornicNormal()
	: m_direction(0.0, 0.0, 1.0)
{
}

CVornicNormal::CVornicNormal(const CVornic3DVertex& point, const CVornic3DVertex& direction)
	: m_point(point)
	, m_direction(direction)
{
}

CVornicNormal::CVornicNormal(const CVornicNormal& other)
	: CVornicArchivable()
	, m_point(other.m_point)
	, m_direction(other.m_direction)
{
}

CVornicNormal& CVornicNormal::operator=(const CVornicNormal& other)
{
	m_point = other.m_point;
	m_direction = other.m_direction;
	return *this;
}

CVornicNormal::~CVornicNormal() = default;

bool CVornicNormal::ArchiveReadWrite(CVornicArchiveBase& archive)
{
	if (archive.Version() < 10000 || !archive.OnBegin())
		return true;
	const bool reader = archive.IsReaderArchive();
	return reader ? (m_point.ReadFromArchive(&archive) && m_direction.ReadFromArchive(&archive))
				  : (m_point.WriteIntoArchive(&archive) && m_direction.WriteIntoArchive(&archive));
}

// The direction moves as a point less the moved origin (translation drops out, no inverse
// transpose) and is normalised.
void CVornicNormal::ModifyByTransform(const CVornicMatrix& matrix)
{
	m_point.ModifyByTransform(matrix);
	CVornic3DVertex origin(0, 0, 0);
	origin.ModifyByTransform(matrix);
	m_direction.ModifyByTransform(matrix);
	m_direction -= origin;
	m_direction.Normalize();
}

bool CVornicNormal::operator==(const CVornicNormal& other) const
{
	return m_point == other.m_point && m_direction == other.m_direction;
}

} // namespace Vornic
