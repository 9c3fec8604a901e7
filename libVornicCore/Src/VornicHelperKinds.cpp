/*
 * Implements the concrete shapes: how they are filled, archived and copied, and how some are made
 * from a class name. A shape made by name starts with its constructor defaults, and
 * ArchiveReadWrite then replaces the fields that the archive holds. That one method serves both
 * reading and writing, so the order of its calls is the stored layout. It handles the base part
 * first, and the arrow, rect and circle also test the archive version before touching some of
 * their fields. MakeCopy returns a new object, which CVornicHelper uses to keep a shape of its
 * own.
 */
#include "VornicHelperKinds.h"

#include "VornicArchiveBase.h"

namespace Vornic
{

namespace
{
// The head of a kind's own record: below version 10000, or when OnBegin declines, nothing is
// archived and the call succeeds.
bool Skips(CVornicArchiveBase& archive)
{
	// The version is tested first, so OnBegin is not called at all for an archive below 10000.
	return archive.Version() < 10000 || !archive.OnBegin();
}

bool Embedded(CVornicArchiveBase& archive, CVornicArchivable& object)
{
	// Taking the object as CVornicArchivable& sends vertices, colours and matrices through the
	// same ReadWrite overload, whatever their own type.
	return archive.ReadWrite(object);
}
} // namespace

// ---- XYZ axes ----

CVornicHelperXYZAxes::CVornicHelperXYZAxes(CVornic3DVertex position, CVornic3DVertex xAxis, CVornic3DVertex zAxis, double axisLength,
	bool useAutoTransform, CVornicColor xColor, CVornicColor yColor, CVornicColor zColor, double axisDiameter)
	: CVornicBasicHelper(false)
	, m_position(position)
	, m_xAxis(xAxis)
	, m_yAxis(zAxis ^ xAxis)
	, m_zAxis(zAxis)
	, m_xColor(xColor)
	, m_yColor(yColor)
	, m_zColor(zColor)
	, m_axisLength(axisLength)
	, m_axisDiameter(axisDiameter)
	, m_useAutoTransform(useAutoTransform)
{
}

void CVornicHelperXYZAxes::SetAttributes(CVornic3DVertex position, CVornic3DVertex xAxis, CVornic3DVertex zAxis)
{
	m_position = position;
	m_xAxis = xAxis;
	m_zAxis = zAxis;
	// Y must follow each change of X or Z made here. Z = (0,0,1) and X = (1,0,0) give (0,1,0);
	// swapping the operands would flip it to (0,-1,0). Nothing is normalised, and parallel X and Z
	// give a zero Y.
	m_yAxis = zAxis ^ xAxis;
}

bool CVornicHelperXYZAxes::ArchiveReadWrite(CVornicArchiveBase& archive)
{
	if (Skips(archive))
		return true;
	// The Y axis is archived as a value of its own and is not recomputed after a read, so it comes
	// back as it was stored. The chain stops at the first failure and leaves the later fields as
	// they were.
	return CVornicBasicHelper::ArchiveReadWrite(archive) && Embedded(archive, m_position) && Embedded(archive, m_xAxis) &&
		Embedded(archive, m_yAxis) && Embedded(archive, m_zAxis) && Embedded(archive, m_xColor) && Embedded(archive, m_yColor) &&
		Embedded(archive, m_zColor) && archive.ReadWrite(m_axisLength) && archive.ReadWrite(m_useAutoTransform);
}

CVornicDataMembersManager* CVornicHelperXYZAxes::MakeCopy()
{
	auto* copy = new CVornicHelperXYZAxes(m_position, m_xAxis, m_zAxis, m_axisLength, m_useAutoTransform, m_xColor, m_yColor, m_zColor, m_axisDiameter);
	// A stored Y axis may differ from the computed one after a read.
	copy->m_yAxis = m_yAxis;
	return copy;
}

// ---- light sphere ----

CVornicHelperLightSphere::CVornicHelperLightSphere(CVornic3DVertex position, double radius, CVornicMatrix transform, CVornicColor color,
	bool useAutoTransform)
	: CVornicBasicHelper(false)
	, m_position(position)
	, m_color(color)
	, m_radius(radius)
	, m_localTransform(transform)
	, m_useAutoTransform(useAutoTransform)
{
}

bool CVornicHelperLightSphere::ArchiveReadWrite(CVornicArchiveBase& archive)
{
	if (Skips(archive))
		return true;
	// Colour comes before radius here although the constructor takes the radius first. Stored
	// archives depend on this order, so it must not be rearranged to match the constructor.
	return CVornicBasicHelper::ArchiveReadWrite(archive) && Embedded(archive, m_position) && Embedded(archive, m_color) &&
		archive.ReadWrite(m_radius) && Embedded(archive, m_localTransform) && archive.ReadWrite(m_useAutoTransform);
}

CVornicDataMembersManager* CVornicHelperLightSphere::MakeCopy()
{
	return new CVornicHelperLightSphere(m_position, m_radius, m_localTransform, m_color, m_useAutoTransform);
}

// ---- direction ----

CVornicHelperDirection::CVornicHelperDirection(CVornic3DVertex position, double offset, CVornicMatrix transform, CVornicColor color,
	bool useAutoTransform)
	: CVornicBasicHelper(false)
	, m_position(position)
	, m_color(color)
	, m_offset(offset)
	, m_localTransform(transform)
	, m_useAutoTransform(useAutoTransform)
{
}

bool CVornicHelperDirection::ArchiveReadWrite(CVornicArchiveBase& archive)
{
	if (Skips(archive))
		return true;
	// The layout is that of the light sphere, with the offset in the place of the radius.
	return CVornicBasicHelper::ArchiveReadWrite(archive) && Embedded(archive, m_position) && Embedded(archive, m_color) &&
		archive.ReadWrite(m_offset) && Embedded(archive, m_localTransform) && archive.ReadWrite(m_useAutoTransform);
}

CVornicDataMembersManager* CVornicHelperDirection::MakeCopy()
{
	// The five fields this class declares are all constructor parameters. A field added later has
	// to be passed on here too, or copies would fall back to its default.
	return new CVornicHelperDirection(m_position, m_offset, m_localTransform, m_color, m_useAutoTransform);
}

// ---- arrow ----

CVornicHelperArrow::CVornicHelperArrow(CVornic3DVertex start, CVornic3DVertex end, double diameter, CVornicColor color, double alpha,
	bool useAutoTransform, bool depthTestDisabled, float pixelSize, bool withRing)
	: CVornicBasicHelper(true)
	, m_start(start)
	, m_end(end)
	, m_diameter(diameter)
	, m_pixelSize(pixelSize)
	, m_color(color)
	, m_alpha(alpha)
	, m_useAutoTransform(useAutoTransform)
	, m_depthTestDisabled(depthTestDisabled)
	, m_withRing(withRing)
{
}

// Turns a direction and a length into an end point and delegates. From (1,0,0) along (0,0,1) with
// length 5 the end is (1,0,5). The direction is not normalised: (0,0,2) with length 5 ends 10
// away, and Length() then reports 10.
CVornicHelperArrow::CVornicHelperArrow(CVornic3DVertex start, CVornic3DVertex direction, double length, double diameter, CVornicColor color,
	double alpha, bool useAutoTransform, bool depthTestDisabled, float pixelSize, bool withRing)
	: CVornicHelperArrow(start, start + direction * length, diameter, color, alpha, useAutoTransform, depthTestDisabled, pixelSize, withRing)
{
}

CVornic3DVertex CVornicHelperArrow::Direction() const
{
	// The direction is not stored but derived from the two points at each call: from (0,0,0) to
	// (0,0,5) it is (0,0,1). The subtraction makes a local vertex, so normalising it leaves the
	// arrow unchanged.
	CVornic3DVertex direction = m_end - m_start;
	direction.Normalize();
	return direction;
}

void CVornicHelperArrow::SetAttributes(CVornic3DVertex start, CVornic3DVertex direction, double length, double diameter, bool)
{
	m_start = start;
	// Same conversion as in the direction constructor, so the direction should have unit length if
	// Length() is to equal the given length. Colour, alpha, pixel size and the flags stay as they
	// were.
	m_end = start + direction * length;
	m_diameter = diameter;
}

bool CVornicHelperArrow::ArchiveReadWrite(CVornicArchiveBase& archive)
{
	if (Skips(archive))
		return true;
	// These fields are present in each archive that gets past Skips; the later groups depend on
	// the version and follow in rising order. At version 10100, for example, the points, diameter,
	// alpha and depth flag are archived, but neither pixel size nor ring.
	if (!CVornicBasicHelper::ArchiveReadWrite(archive) || !Embedded(archive, m_color) || !archive.ReadWrite(m_useAutoTransform))
		return false;
	if (archive.Version() >= 10034 &&
		(!Embedded(archive, m_start) || !Embedded(archive, m_end) || !archive.ReadWrite(m_diameter) || !archive.ReadWrite(m_alpha) ||
			!archive.ReadWrite(m_depthTestDisabled)))
		return false;
	// When an archive without this field is read into an arrow made by name, the pixel size stays
	// at the constructor default of 100.
	if (archive.Version() >= 10244 && !archive.ReadWrite(m_pixelSize))
		return false;
	// Below 10306 the first test already gives true, so the ring flag is neither read nor written
	// and the call succeeds.
	return archive.Version() < 10306 || archive.ReadWrite(m_withRing);
}

CVornicDataMembersManager* CVornicHelperArrow::MakeCopy()
{
	auto* copy = new CVornicHelperArrow(m_start, m_end, m_diameter, m_color, m_alpha, m_useAutoTransform, m_depthTestDisabled,
		static_cast<float>(m_pixelSize), m_withRing);
	// The constructor takes the pixel size as a float, which would round a double such as 0.1;
	// assigning the member again restores the full value.
	copy->m_pixelSize = m_pixelSize;
	copy->m_centerAtTip = m_centerAtTip;
	// The constructor makes each arrow selectable, so an arrow that was switched off needs this
	// call to keep its state in the copy.
	copy->SetIsSelectable(IsSelectable());
	return copy;
}

// ---- rect ----

CVornicHelperRect::CVornicHelperRect(CVornic3DVertex planeNormal, double width, CVornicColor color, double alpha, bool selectable,
	bool useAutoTransform, bool coveringWholeWorld)
	: CVornicBasicHelper(selectable)
	, m_planeNormal(planeNormal)
	, m_width(width)
	, m_color(color)
	, m_alpha(alpha)
	, m_useAutoTransform(useAutoTransform)
	, m_coveringWholeWorld(coveringWholeWorld)
{
}

bool CVornicHelperRect::ArchiveReadWrite(CVornicArchiveBase& archive)
{
	if (Skips(archive))
		return true;
	if (!CVornicBasicHelper::ArchiveReadWrite(archive))
		return false;
	// These fields lie between the base part and the colour, not at the end. At version 10055 the
	// colour follows the base part directly, and a rect made by name keeps normal (0,0,1), width
	// 50 and alpha 1.
	if (archive.Version() >= 10056 && (!Embedded(archive, m_planeNormal) || !archive.ReadWrite(m_width) || !archive.ReadWrite(m_alpha)))
		return false;
	return Embedded(archive, m_color) && archive.ReadWrite(m_useAutoTransform);
}

CVornicDataMembersManager* CVornicHelperRect::MakeCopy()
{
	return new CVornicHelperRect(m_planeNormal, m_width, m_color, m_alpha, IsSelectable(), m_useAutoTransform, false);
}

// ---- circle ----

CVornicHelperCircle::CVornicHelperCircle(CVornic3DVertex centre, CVornic3DVertex normal, double radius, CVornicColor color, bool selectable,
	bool useAutoTransform, bool depthDisabled)
	: CVornicBasicHelper(selectable)
	, m_centre(centre)
	, m_normal(normal)
	, m_radius(radius)
	, m_color(color)
	, m_useAutoTransform(useAutoTransform)
	, m_depthDisabled(depthDisabled)
{
}

void CVornicHelperCircle::SetAttributes(CVornic3DVertex centre, CVornic3DVertex normal, double radius)
{
	// The normal is stored as given, without normalising. Colour and flags are left alone.
	m_centre = centre;
	m_normal = normal;
	m_radius = radius;
}

bool CVornicHelperCircle::ArchiveReadWrite(CVornicArchiveBase& archive)
{
	if (Skips(archive))
		return true;
	if (!CVornicBasicHelper::ArchiveReadWrite(archive))
		return false;
	// As in the rect, the version-dependent fields come before the colour. At version 10082 they
	// are passed over, and a circle made by name keeps centre (0,0,1), normal (0,0,1) and radius
	// 1.
	if (archive.Version() >= 10083 && (!Embedded(archive, m_centre) || !Embedded(archive, m_normal) || !archive.ReadWrite(m_radius)))
		return false;
	return Embedded(archive, m_color) && archive.ReadWrite(m_useAutoTransform);
}

CVornicDataMembersManager* CVornicHelperCircle::MakeCopy()
{
	return new CVornicHelperCircle(m_centre, m_normal, m_radius, m_color, IsSelectable(), m_useAutoTransform, true);
}

// ---- grid ----

CVornicHelperGrid::CVornicHelperGrid(double cellWidth, uint64_t subDivisionCellCount)
	: CVornicBasicHelper(true)
	, m_cellWidth(cellWidth)
	, m_subDivisionCellCount(subDivisionCellCount)
{
}

CVornicDataMembersManager* CVornicHelperGrid::MakeCopy()
{
	// The two arguments do not survive: cell width and cell count are overwritten below, together
	// with fields that have no constructor parameter.
	auto* copy = new CVornicHelperGrid(1.0, 10);
	copy->m_cellWidth = m_cellWidth;
	copy->m_subGridCountX = m_subGridCountX;
	copy->m_subGridCountY = m_subGridCountY;
	copy->m_subDivisionCellCount = m_subDivisionCellCount;
	copy->m_majorLineColor = m_majorLineColor;
	copy->m_minorLineColor = m_minorLineColor;
	copy->m_xAxisColor = m_xAxisColor;
	copy->m_yAxisColor = m_yAxisColor;
	return copy;
}

// ---- cylinder, spring, link coupler ----

CVornicHelperCylinder::CVornicHelperCylinder(double first, double second, CVornicColor color, bool flag, float value)
	: CVornicBasicHelper(true)
	, m_first(first)
	, m_second(second)
	, m_color(color)
	, m_flag(flag)
	, m_value(value)
{
}

CVornicDataMembersManager* CVornicHelperCylinder::MakeCopy()
{
	// The constructor is the only way to set these five values, since the class has no setters.
	return new CVornicHelperCylinder(m_first, m_second, m_color, m_flag, m_value);
}

CVornicHelperSpring::CVornicHelperSpring(CVornic3DVertex point1, CVornic3DVertex point2, double first, double second, CVornicColor color,
	bool flag, float value)
	: CVornicBasicHelper(true)
	, m_first(first)
	, m_second(second)
	, m_point1(point1)
	, m_point2(point2)
	, m_color(color)
	, m_flag(flag)
	, m_value(value)
{
}

void CVornicHelperSpring::SetAttributes(CVornic3DVertex point1, CVornic3DVertex point2, double first, double second, CVornicColor color)
{
	// The flag and the value given to the constructor are not part of this set and keep their
	// state; GetAttributes returns the same five items in the same order.
	m_point1 = point1;
	m_point2 = point2;
	m_first = first;
	m_second = second;
	m_color = color;
}

void CVornicHelperSpring::GetAttributes(CVornic3DVertex& point1, CVornic3DVertex& point2, double& first, double& second, CVornicColor& color) const
{
	point1 = m_point1;
	point2 = m_point2;
	first = m_first;
	second = m_second;
	color = m_color;
}

CVornicDataMembersManager* CVornicHelperSpring::MakeCopy()
{
	return new CVornicHelperSpring(m_point1, m_point2, m_first, m_second, m_color, m_flag, m_value);
}

// The direction is no parameter here: it starts at zero and is not derived from the two points.
CVornicHelperLinkCoupler::CVornicHelperLinkCoupler(CVornic3DVertex point1, CVornic3DVertex point2, eLinkCouplerHelperSubType subType, double radius,
	CVornicColor color)
	: CVornicBasicHelper(true)
	, m_point1(point1)
	, m_point2(point2)
	, m_color(color)
	, m_subType(subType)
	, m_radius(radius)
{
}

CVornicDataMembersManager* CVornicHelperLinkCoupler::MakeCopy()
{
	return new CVornicHelperLinkCoupler(m_point1, m_point2, m_subType, m_radius, m_color);
}

// ---- creation by name ----

CVornicBasicHelper* CreateBuiltInBasicHelper(const CVornicString& className)
{
	// The match is exact and case-sensitive, and each literal below must equal the HelperType() of
	// its class, because that is the name found in archives. Only kinds whose constructor can be
	// called without arguments can be made this way.
	const std::wstring name = className.toStdWString();
	if (name == L"CVornicHelperXYZAxes")
		return new CVornicHelperXYZAxes();
	if (name == L"CVornicHelperLightSphere")
		return new CVornicHelperLightSphere();
	if (name == L"CVornicHelperDirection")
		return new CVornicHelperDirection();
	if (name == L"CVornicHelperArrow")
		return new CVornicHelperArrow();
	if (name == L"CVornicHelperRect")
		return new CVornicHelperRect();
	if (name == L"CVornicHelperCircle")
		return new CVornicHelperCircle();
	// Grid, cylinder, spring and link coupler names also end here, so CreateBasicHelper passes
	// them on to the registered functions.
	return nullptr;
}

} // namespace Vornic
