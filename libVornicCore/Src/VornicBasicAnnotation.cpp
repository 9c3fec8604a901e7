/*
 * Implements the style, the common state and the kind factory of annotations, plus the geometrical
 * kind. One archive method serves both loading and saving, so values pass through by reference and
 * the order of the calls is the stored layout. The definition points feed both the text position
 * and a cached bounding box, which BoundingBox fills on demand. Editing the points leaves that box
 * alone, so a caller that changes them calls InvalidateBoundingBox to have it computed again.
 */
#include "VornicBasicAnnotation.h"

#include "VornicArchiveBase.h"
#include "VornicDimensions.h"
#include "VornicTextAnnotation.h"

#include <algorithm>

namespace Vornic
{

CVornicAnnotationStyle::CVornicAnnotationStyle() = default;
CVornicAnnotationStyle::CVornicAnnotationStyle(const CVornicAnnotationStyle& other) = default;
CVornicAnnotationStyle& CVornicAnnotationStyle::operator=(const CVornicAnnotationStyle& other) = default;
CVornicAnnotationStyle::~CVornicAnnotationStyle() = default;

// An archive older than 10200 counts as success with nothing exchanged, so the style keeps the
// values it had.
bool CVornicAnnotationStyle::ArchiveReadWrite(CVornicArchiveBase& archive)
{
	if (archive.Version() < 10200)
		return true;
	if (!archive.OnBegin())
		return true;
	// The enum and the precision travel through local integers and are assigned back after the
	// call: a load takes the new value, a save gets its own value back.
	int arrowType = m_arrowType;
	unsigned int precision = static_cast<unsigned int>(m_precision);
	if (!archive.ReadWrite(m_font) || !archive.ReadWrite(m_color) || !archive.ReadWrite(m_arrowSize) ||
		!archive.ReadWrite(arrowType))
		return false;
	m_arrowType = static_cast<enumArrowType>(arrowType);
	if (!archive.ReadWrite(precision))
		return false;
	m_precision = static_cast<int>(precision);
	// The two text size fields exist from version 11004 on; with an older archive they stay as
	// they are.
	if (archive.Version() < 11004)
		return true;
	return archive.ReadWrite(m_textBaseSize) && archive.ReadWrite(m_textSizeFixed);
}

CVornicBasicAnnotation* CVornicBasicAnnotation::Create(CVornicString& kindName)
{
	if (kindName == CVornicString(L"LinearDimension"))
		return new CVornicLinearDimension();
	if (kindName == CVornicString(L"RadialDimension"))
		return new CVornicRadialDimension();
	if (kindName == CVornicString(L"OrdinateDimension"))
		return new CVornicOrdinateDimension();
	if (kindName == CVornicString(L"AngularDimension"))
		return new CVornicAngularDimension();
	if (kindName == CVornicString(L"Text"))
		return new CVornicTextAnnotation();
	return nullptr;
}

CVornicBasicAnnotation::CVornicBasicAnnotation() = default;

// The member list is written out by hand, so a new field must be added here or copies silently get
// its default. The kinds' CreateCopy methods depend on it.
CVornicBasicAnnotation::CVornicBasicAnnotation(const CVornicBasicAnnotation& other)
	: CVornicReferenced(other)
	, m_points(other.m_points)
	, m_text(other.m_text)
	, m_justification(other.m_justification)
	, m_alignment(other.m_alignment)
	, m_style(other.m_style)
	, m_plane(other.m_plane)
	, m_type(other.m_type)
	, m_typeName(other.m_typeName)
	, m_boundingBox(other.m_boundingBox)
{
}

CVornicBasicAnnotation::~CVornicBasicAnnotation() = default;

void CVornicBasicAnnotation::AsDrawing(CVornicDrawing&)
{
}

// Position is written only if a point exists, so the caller must initialise it; direction and
// normal are set in every case.
void CVornicBasicAnnotation::ComputeTextCoordinate(CVornic3DVertex& position, CVornic3DVertex& direction,
	CVornic3DVertex& normal)
{
	if (!m_points.empty())
		position = m_points[0];
	direction = m_plane.XAxis();
	normal = m_plane.Normal();
}

// Appends to out without clearing it.
void CVornicBasicAnnotation::GetDefintionPoints(std::vector<CVornic3DVertex>& out) const
{
	out.insert(out.end(), m_points.begin(), m_points.end());
}

// Adds to the points already held: with 2 stored and 3 passed the annotation has 5. Call
// ClearDefintionPoints first to replace them.
void CVornicBasicAnnotation::SetDefintionPoints(std::vector<CVornic3DVertex> points)
{
	m_points.insert(m_points.end(), points.begin(), points.end());
}

void CVornicBasicAnnotation::ClearDefintionPoints()
{
	m_points.clear();
}

// Only point 0 changes. On an empty list the position becomes point 0, and points added later
// follow it.
void CVornicBasicAnnotation::SetTextPosition(CVornic3DVertex position)
{
	if (m_points.empty())
		m_points.push_back(position);
	else
		m_points[0] = position;
}

CVornicBoundingBox& CVornicBasicAnnotation::BoundingBox()
{
	if (m_boundingBox.IsValid())
		return m_boundingBox;
	CVornic3DVertex low = m_boundingBox.Min();
	CVornic3DVertex high = m_boundingBox.Max();
	for (const CVornic3DVertex& p : m_points)
	{
		low.SetXYZ(std::min(low.X(), p.X()), std::min(low.Y(), p.Y()), std::min(low.Z(), p.Z()));
		high.SetXYZ(std::max(high.X(), p.X()), std::max(high.Y(), p.Y()), std::max(high.Z(), p.Z()));
	}
	m_boundingBox.SetMin(low);
	m_boundingBox.SetMax(high);
	m_boundingBox.RecomputeCorners();
	m_boundingBox.MarkAsValid(true);
	return m_boundingBox;
}

void CVornicBasicAnnotation::InvalidateBoundingBox()
{
	m_boundingBox.MarkAsValid(false);
}

// The second axis is normal ^ x, which lies in the plane at right angles to x: normal (0,0,1) and
// x (1,0,0) give (0,1,0).
CVornicPlane CVornicBasicAnnotation::ArrowFrame(const CVornic3DVertex& tip, const CVornic3DVertex& x) const
{
	return CVornicPlane(tip, x, m_plane.Normal() ^ x);
}

bool CVornicBasicAnnotation::ArchiveBasicPart(CVornicArchiveBase& archive)
{
	if (archive.Version() < 10200)
		return true;
	if (!archive.OnBegin())
		return true;
	int type = m_type;
	int justification = m_justification;
	int alignment = m_alignment;
	if (!archive.ReadWrite(type) || !archive.ReadWrite(m_typeName) || !archive.ReadWrite(m_text))
		return false;
	m_type = static_cast<enumAnnotationType>(type);
	if (!archive.ReadWrite(justification) || !archive.ReadWrite(alignment))
		return false;
	m_justification = static_cast<enumTextJustification>(justification);
	m_alignment = static_cast<enumTextAlignment>(alignment);
	if (!archive.ReadWrite(m_boundingBox) || !archive.ReadWrite(m_plane))
		return false;
	// A load goes into a local list that replaces m_points only on success, so old and new points
	// never mix.
	if (archive.IsReaderArchive())
	{
		std::vector<CVornic3DVertex> points;
		if (!archive.PerformReadWrite(points))
			return false;
		m_points = std::move(points);
	}
	else if (!archive.PerformReadWrite(m_points))
		return false;
	return archive.ReadWrite(m_style);
}

bool CVornicBasicAnnotation::ArchiveReadWrite(CVornicArchiveBase& archive)
{
	return ArchiveBasicPart(archive);
}

CVornicGeometricalAnnotation::CVornicGeometricalAnnotation()
{
	m_type = eAnnotationType_GEOMETRICAL;
	m_typeName = CVornicString(L"Geometrical");
}

CVornicGeometricalAnnotation::CVornicGeometricalAnnotation(const CVornicGeometricalAnnotation& other) = default;
CVornicGeometricalAnnotation::~CVornicGeometricalAnnotation() = default;

// Raises the lowest version from 10200 to 10215: an archive at 10205 reports success and nothing
// is exchanged.
bool CVornicGeometricalAnnotation::ArchiveReadWrite(CVornicArchiveBase& archive)
{
	if (archive.Version() < 10215)
		return true;
	if (!archive.OnBegin())
		return true;
	return ArchiveBasicPart(archive);
}

CVornicBasicAnnotation* CVornicGeometricalAnnotation::CreateCopy()
{
	return new CVornicGeometricalAnnotation(*this);
}

} // namespace Vornic
