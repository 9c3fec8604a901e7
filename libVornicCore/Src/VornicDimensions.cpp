#include "VornicDimensions.h"

#include "VornicArchiveBase.h"
#include "VornicDrawing.h"

#include <algorithm>
#include <cmath>

namespace Vornic
{

namespace
{

CVornic3DVertex Unit(CVornic3DVertex v)
{
	v.Normalize();
	return v;
}

bool Gate(CVornicArchiveBase& archive, unsigned int version, bool& skip)
{
	skip = archive.Version() < version || !archive.OnBegin();
	return true;
}

} // namespace

CVornicMeasurement::CVornicMeasurement() = default;

CVornicMeasurement::CVornicMeasurement(const CVornicMeasurement& other)
	: CVornicBasicAnnotation(other)
	, m_initialLocalToWorld(other.m_initialLocalToWorld)
	, m_displayedText(other.m_displayedText)
	, m_displayedUnit(other.m_displayedUnit)
	, m_unit(other.m_unit)
{
}

CVornicMeasurement::~CVornicMeasurement() = default;

double CVornicMeasurement::Scale() const
{
	return CVornicUnit::ConversionScale(m_unit.GetLengthUnit(), m_displayedUnit.GetLengthUnit());
}

CVornic3DVertex CVornicMeasurement::World(const CVornic3DVertex& point) const
{
	CVornic3DVertex mapped(point);
	mapped.ModifyByTransform(m_initialLocalToWorld);
	return mapped;
}

bool CVornicMeasurement::ArchiveMeasurementPart(CVornicArchiveBase& archive)
{
	return ArchiveBasicPart(archive) && archive.ReadWrite(m_displayedText) && archive.ReadWrite(m_displayedUnit) &&
		archive.ReadWrite(m_unit);
}

bool CVornicMeasurement::ArchiveReadWrite(CVornicArchiveBase& archive)
{
	bool skip = false;
	Gate(archive, 10203, skip);
	return skip || ArchiveMeasurementPart(archive);
}

CVornicLinearDimension::CVornicLinearDimension()
{
	m_type = eAnnotationType_LINEAR_DIMENSION;
	m_typeName = CVornicString(L"LinearDimension");
}

CVornicLinearDimension::CVornicLinearDimension(const CVornicLinearDimension& other) = default;
CVornicLinearDimension::~CVornicLinearDimension() = default;

CVornicBasicAnnotation* CVornicLinearDimension::CreateCopy()
{
	return new CVornicLinearDimension(*this);
}

double CVornicLinearDimension::MeasuredValue()
{
	if (m_points.size() < 5)
		return 0.0;
	return World(m_points[2]).Distance(World(m_points[4])) * Scale();
}

void CVornicLinearDimension::AsDrawing(CVornicDrawing& drawing)
{
	if (m_points.size() < 5)
		return;
	const CVornic3DVertex& p1 = m_points[1];
	const CVornic3DVertex& p2 = m_points[2];
	const CVornic3DVertex& p3 = m_points[3];
	const CVornic3DVertex& p4 = m_points[4];
	drawing.AddLine(p1, p2);
	drawing.AddLine(p3, p4);
	drawing.AddLine(p2, p4);
	const CVornic3DVertex d = Unit(p4 - p2);
	drawing.AddArrow(p2, ArrowFrame(p2, d));
	drawing.AddArrow(p4, ArrowFrame(p4, d * -1.0));
}

void CVornicLinearDimension::ComputeTextCoordinate(CVornic3DVertex& position, CVornic3DVertex& direction,
	CVornic3DVertex& normal)
{
	if (m_points.size() < 5)
		return;
	position = m_points[0];
	normal = m_plane.Normal();
	direction = Unit(m_points[4] - m_points[2]);
}

CVornicRadialDimension::CVornicRadialDimension()
{
	m_type = eAnnotationType_RADIAL_DIMENSION;
	m_typeName = CVornicString(L"RadialDimension");
}

CVornicRadialDimension::CVornicRadialDimension(const CVornicRadialDimension& other) = default;
CVornicRadialDimension::~CVornicRadialDimension() = default;

CVornicBasicAnnotation* CVornicRadialDimension::CreateCopy()
{
	return new CVornicRadialDimension(*this);
}

double CVornicRadialDimension::MeasuredValue()
{
	if (m_points.size() < 4)
		return 0.0;
	const double radius = World(m_points[1]).Distance(World(m_points[2])) * Scale();
	return m_radialType == eRadialDimensionType_DIAMETER ? 2.0 * radius : radius;
}

void CVornicRadialDimension::AsDrawing(CVornicDrawing& drawing)
{
	const size_t n = m_points.size();
	if (n < 4)
		return;
	const CVornic3DVertex& p1 = m_points[1];
	const CVornic3DVertex& p2 = m_points[2];
	const CVornic3DVertex u = Unit(p1 - p2);
	const CVornic3DVertex opposite = p2 + u * (2.0 * p1.Distance(p2));
	if (m_drawFullDiameter)
		drawing.AddLine(p2, opposite);
	for (size_t k = 2; k + 1 < n; ++k)
		drawing.AddLine(m_points[k], m_points[k + 1]);
	if (m_drawFullDiameter)
	{
		drawing.AddArrow(p2, ArrowFrame(p2, u));
		drawing.AddArrow(opposite, ArrowFrame(opposite, u * -1.0));
	}
	else
	{
		const CVornic3DVertex along = Unit(m_points[3] - p2);
		drawing.AddArrow(p2, ArrowFrame(p2, along));
	}
}

void CVornicRadialDimension::ComputeTextCoordinate(CVornic3DVertex& position, CVornic3DVertex& direction,
	CVornic3DVertex& normal)
{
	const size_t n = m_points.size();
	if (n < 4)
		return;
	position = m_points[0];
	normal = m_plane.Normal();
	direction = Unit(m_points[n - 2] - m_points[n - 1]);
}

bool CVornicRadialDimension::ArchiveReadWrite(CVornicArchiveBase& archive)
{
	bool skip = false;
	Gate(archive, 10203, skip);
	if (skip)
		return true;
	int type = m_radialType;
	if (!CVornicMeasurement::ArchiveReadWrite(archive) || !archive.ReadWrite(type))
		return false;
	m_radialType = static_cast<enumRadialDimensionType>(type);
	return archive.ReadWrite(m_drawFullDiameter);
}

CVornicAngularDimension::CVornicAngularDimension()
{
	m_type = eAnnotationType_ANGULAR_DIMENSION;
	m_typeName = CVornicString(L"AngularDimension");
}

CVornicAngularDimension::CVornicAngularDimension(const CVornicAngularDimension& other) = default;
CVornicAngularDimension::~CVornicAngularDimension() = default;

CVornicBasicAnnotation* CVornicAngularDimension::CreateCopy()
{
	return new CVornicAngularDimension(*this);
}

double CVornicAngularDimension::MeasuredValue()
{
	return m_angle * 180.0 / 3.141592653589793;
}

void CVornicAngularDimension::AsDrawing(CVornicDrawing& drawing)
{
	if (m_points.size() < 5)
		return;
	const CVornic3DVertex& p1 = m_points[1];
	const CVornic3DVertex& p2 = m_points[2];
	const CVornic3DVertex& centre = m_points[4];
	const CVornic3DVertex n = m_plane.Normal();
	drawing.AddArc(centre, p1, m_plane, m_angle);
	const double theta = std::tan(m_style.GetArrowSize() / m_radius);
	const double c = m_radius * std::cos(theta);
	const double s = m_radius * std::sin(theta);
	const CVornic3DVertex d1 = Unit(p1 - centre);
	const CVornic3DVertex a = centre + d1 * c + (n ^ d1) * s;
	drawing.AddArrow(p1, ArrowFrame(p1, Unit(a - p1)));
	const CVornic3DVertex d2 = Unit(p2 - centre);
	const CVornic3DVertex b = centre + d2 * c - (n ^ d2) * s;
	drawing.AddArrow(p2, ArrowFrame(p2, Unit(b - p2)));
}

void CVornicAngularDimension::ComputeTextCoordinate(CVornic3DVertex& position, CVornic3DVertex& direction,
	CVornic3DVertex& normal)
{
	if (m_points.size() < 5)
		return;
	position = m_points[0];
	normal = m_plane.Normal();
	direction = Unit(m_points[1] - m_points[2]);
}

bool CVornicAngularDimension::ArchiveReadWrite(CVornicArchiveBase& archive)
{
	bool skip = false;
	Gate(archive, 10203, skip);
	if (skip)
		return true;
	return CVornicMeasurement::ArchiveReadWrite(archive) && archive.ReadWrite(m_radius) && archive.ReadWrite(m_angle);
}

CVornicOrdinateDimension::CVornicOrdinateDimension()
{
	m_type = eAnnotationType_ORDINATE_DIMENSION;
	m_typeName = CVornicString(L"OrdinateDimension");
}

CVornicOrdinateDimension::CVornicOrdinateDimension(const CVornicOrdinateDimension& other) = default;
CVornicOrdinateDimension::~CVornicOrdinateDimension() = default;

CVornicBasicAnnotation* CVornicOrdinateDimension::CreateCopy()
{
	return new CVornicOrdinateDimension(*this);
}

double CVornicOrdinateDimension::MeasuredValue()
{
	if (m_points.size() < 3)
		return 0.0;
	const CVornic3DVertex o = World(m_plane.Origin());
	const CVornic3DVertex p = World(m_points[1]);
	const CVornic3DVertex& x = m_plane.XAxis();
	const CVornic3DVertex& y = m_plane.YAxis();
	double h = std::fabs(o.X() - p.X());
	if (x == CVornic3DVertex(0, 1, 0))
		h = std::fabs(o.Y() - p.Y());
	else if (x == CVornic3DVertex(0, 0, 1))
		h = std::fabs(o.Z() - p.Z());
	double v = std::fabs(o.Y() - p.Y());
	if (y == CVornic3DVertex(1, 0, 0))
		v = std::fabs(o.X() - p.X());
	else if (y == CVornic3DVertex(0, 0, 1))
		v = std::fabs(o.Z() - p.Z());
	const double value = m_direction == eOrdinateDimensionDirection_HORIZONTAL ? h
		: m_direction == eOrdinateDimensionDirection_VERTICAL				   ? v
																			   : std::max(h, v);
	return value * Scale();
}

void CVornicOrdinateDimension::AsDrawing(CVornicDrawing& drawing)
{
	const size_t n = m_points.size();
	if (n < 3)
		return;
	for (size_t k = 1; k + 1 < n; ++k)
		drawing.AddLine(m_points[k], m_points[k + 1]);
}

void CVornicOrdinateDimension::ComputeTextCoordinate(CVornic3DVertex& position, CVornic3DVertex& direction,
	CVornic3DVertex& normal)
{
	const size_t n = m_points.size();
	if (n < 3)
		return;
	position = m_points[0];
	normal = m_plane.Normal();
	direction = Unit(m_points[n - 1] - m_points[n - 2]);
}

bool CVornicOrdinateDimension::ArchiveReadWrite(CVornicArchiveBase& archive)
{
	bool skip = false;
	Gate(archive, 10203, skip);
	if (skip)
		return true;
	int direction = m_direction;
	if (!CVornicMeasurement::ArchiveReadWrite(archive) || !archive.ReadWrite(direction))
		return false;
	m_direction = static_cast<enumOrdinateDimensionDirection>(direction);
	return true;
}

} // namespace Vornic
