#include "VornicBasicPathArc.h"

#include "VornicArchiveBase.h"
#include "VornicEvaluator.h"
#include "VornicPlane.h"

#include <cmath>

namespace Vornic
{

namespace
{

constexpr double kTwoPi = 6.283185307179586;

bool ArchiveMatrix(CVornicArchiveBase& archive, CVornicMatrix& matrix)
{
	if (archive.Version() < 10000)
		return true;
	if (!archive.OnBegin())
		return true;
	double values[16];
	for (int k = 0; k < 16; ++k)
		values[k] = matrix.M(k / 4, k % 4);
	for (double& value : values)
		if (!archive.ReadWrite(value))
			return false;
	if (archive.IsReaderArchive())
		matrix = CVornicMatrix(values[0], values[1], values[2], values[3], values[4], values[5], values[6], values[7],
			values[8], values[9], values[10], values[11], values[12], values[13], values[14], values[15]);
	return true;
}

} // namespace

CVornicBasicPathArc::CVornicBasicPathArc() = default;

CVornicBasicPathArc::CVornicBasicPathArc(const CVornicMatrix& origin, double radius, double angle1, double angle2)
	: m_origin(origin)
	, m_radius(radius)
	, m_angle1(angle1)
	, m_angle2(angle2)
{
}

CVornicBasicPathArc::CVornicBasicPathArc(const CVornicBasicPathArc& other)
	: CVornicBasicPath(other)
	, m_origin(other.m_origin)
	, m_radius(other.m_radius)
	, m_angle1(other.m_angle1)
	, m_angle2(other.m_angle2)
	, m_apparentNormal(other.m_apparentNormal)
{
}

CVornicBasicPathArc::~CVornicBasicPathArc() = default;

void CVornicBasicPathArc::Changed()
{
	InvalidateBoundingBox();
	m_evaluated = false;
}

void CVornicBasicPathArc::SetAngle1(double angle)
{
	m_angle1 = angle;
	Changed();
}

void CVornicBasicPathArc::SetAngle2(double angle)
{
	m_angle2 = angle;
	Changed();
}

void CVornicBasicPathArc::SetRadius(double radius)
{
	m_radius = radius;
	Changed();
}

void CVornicBasicPathArc::SetOrigin(const CVornicMatrix& origin)
{
	m_origin = origin;
	Changed();
}

void CVornicBasicPathArc::SetCenter(const CVornic3DVertex& center)
{
	ON_Xform xform = m_origin.Xform();
	xform.m_xform[0][3] = center.X();
	xform.m_xform[1][3] = center.Y();
	xform.m_xform[2][3] = center.Z();
	m_origin = CVornicMatrix(xform);
	Changed();
}

void CVornicBasicPathArc::SetApparentNormal(const CVornic3DVertex& normal)
{
	m_apparentNormal = normal;
	m_evaluated = false;
}

CVornic3DVertex CVornicBasicPathArc::Center() const
{
	return CVornic3DVertex(m_origin.M(0, 3), m_origin.M(1, 3), m_origin.M(2, 3));
}

CVornic3DVertex CVornicBasicPathArc::GetPlaneNormal() const
{
	// The frame's rotation alone, rebuilt from its decomposed angles, turns the local Z axis.
	ON_Xform xform = m_origin.Xform();
	xform.m_xform[0][3] = 0.0;
	xform.m_xform[1][3] = 0.0;
	xform.m_xform[2][3] = 0.0;
	const CVornicMatrix frame(xform);
	CVornic3DVertex scale;
	CVornic3DVertex shear;
	CVornic3DVertex rotation;
	CVornic3DVertex translation;
	double perspective = 0.0;
	if (!frame.DecomposeMatrix(&scale, &shear, &rotation, &translation, &perspective))
		return CVornic3DVertex();
	const CVornicMatrix turn = CVornicMatrix::CreateRotaionAroundX(rotation.X())
		* CVornicMatrix::CreateRotaionAroundY(rotation.Y()) * CVornicMatrix::CreateRotaionAroundZ(rotation.Z());
	CVornic3DVertex normal(0.0, 0.0, 1.0);
	normal.ModifyByTransformAsVector(turn);
	normal.FilterNearZero();
	return normal;
}

double CVornicBasicPathArc::Length()
{
	return std::fabs((m_angle1 - m_angle2) * m_radius);
}

bool CVornicBasicPathArc::IsClosed() const
{
	return std::fabs(m_angle1 - m_angle2) - kTwoPi > 1e-9;
}

bool CVornicBasicPathArc::Valid() const
{
	return true;
}

int CVornicBasicPathArc::Type() const
{
	return eBasicPathType_ARC;
}

void CVornicBasicPathArc::SampleForTessellation(std::vector<double>& parameters)
{
	const double span = std::fabs(m_angle1 - m_angle2) * 36.0 / 3.141592653589793;
	// Bounded like the tessellation itself.
	const unsigned int count = !(span > 0.0)					  ? 0
		: span >= static_cast<double>(kMaxSamples) ? kMaxSamples
													  : static_cast<unsigned int>(span);
	const double step = count == 0 ? 0.0 : 1.0 / static_cast<double>(count);
	double value = 0.0;
	for (unsigned int k = 0; k < count; ++k)
	{
		parameters.push_back(value);
		value += step;
	}
	if (!parameters.empty())
		parameters.back() = 1.0;
}

CVornicBasicPath* CVornicBasicPathArc::CreateCopy()
{
	return new CVornicBasicPathArc(*this);
}

void CVornicBasicPathArc::PerformEvaluate(unsigned int count, bool computeNormals)
{
	CVornicEvaluator::getInstance()->EvaluateArcOfCircle(m_points, m_derivatives, m_curvatureCenters, count, *this);
	if (computeNormals)
		m_normals.assign(count, m_apparentNormal);
}

bool CVornicBasicPathArc::ArchiveReadWrite(CVornicArchiveBase& archive)
{
	if (archive.Version() < 11000)
		return true;
	if (!archive.OnBegin())
		return true;
	if (!CVornicBasicPath::ArchiveReadWrite(archive) || !ArchiveMatrix(archive, m_origin))
		return false;
	if (!archive.ReadWrite(m_radius) || !archive.ReadWrite(m_angle1) || !archive.ReadWrite(m_angle2))
		return false;
	if (!archive.ReadWrite(m_apparentNormal) || !archive.ReadWrite(m_closed))
		return false;
	if (archive.IsReaderArchive())
		Changed();
	return true;
}

CVornicCircularPath::CVornicCircularPath() = default;

CVornicCircularPath::CVornicCircularPath(const CVornicCircularPath& other)
	: CVornicBsplinePath(other)
{
}

CVornicCircularPath::~CVornicCircularPath() = default;

// A copy stays a circular path: the line path recognises circles by their class when it turns
// them into arcs, and a copy made as a plain B-spline path would no longer be one.
CVornicBasicPath* CVornicCircularPath::CreateCopy()
{
	return new CVornicCircularPath(*this);
}

CVornic3DVertex CVornicCircularPath::EvaluateNormal(double, bool)
{
	return CVornic3DVertex();
}

void CVornicCircularPath::PerformEvaluate(bool)
{
}

CVornic3DVertex CVornicCircularPath::Center() const
{
	const CVornicNormal* center = ControlPointAt(0);
	return center != nullptr ? center->Point() : CVornic3DVertex();
}

double CVornicCircularPath::Raduis() const
{
	const CVornicNormal* center = ControlPointAt(0);
	const CVornicNormal* onCircle = ControlPointAt(1);
	if (center == nullptr || onCircle == nullptr)
		return 0.0;
	return center->Point().Distance(onCircle->Point());
}

CVornicPlane CVornicCircularPath::Plane() const
{
	const CVornicNormal* center = ControlPointAt(0);
	if (center == nullptr)
		return CVornicPlane();
	return CVornicPlane(center->Point(), center->Direction());
}

} // namespace Vornic
