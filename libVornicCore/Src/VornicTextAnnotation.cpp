/*
 * Draws, places, copies and archives a text note. The points come from the base class: the first
 * places the text and the others form the leader.
 */
#include "VornicTextAnnotation.h"

#include "VornicArchiveBase.h"
#include "VornicDrawing.h"

namespace Vornic
{

CVornicTextAnnotation::CVornicTextAnnotation()
{
	m_type = eAnnotationType_TEXT;
	m_typeName = CVornicString(L"Text");
}

CVornicTextAnnotation::CVornicTextAnnotation(const CVornicTextAnnotation& other) = default;
CVornicTextAnnotation::~CVornicTextAnnotation() = default;

CVornicBasicAnnotation* CVornicTextAnnotation::CreateCopy()
{
	return new CVornicTextAnnotation(*this);
}

void CVornicTextAnnotation::AsDrawing(CVornicDrawing& drawing)
{
	const size_t n = m_points.size();
	// The arrow needs both p1 and p2, so fewer than three points draw nothing.
	if (n < 3)
		return;
	// Five points give the segments p1-p2, p2-p3 and p3-p4; p0 is not joined to the leader.
	for (size_t k = 1; k + 1 < n; ++k)
		drawing.AddLine(m_points[k], m_points[k + 1]);
	CVornic3DVertex u = m_points[2] - m_points[1];
	u.Normalize();
	drawing.AddArrow(m_points[1], ArrowFrame(m_points[1], u));
}

void CVornicTextAnnotation::ComputeTextCoordinate(CVornic3DVertex& position, CVornic3DVertex& direction,
	CVornic3DVertex& normal)
{
	const size_t n = m_points.size();
	// Without points the three outputs keep the values the caller gave them.
	if (n == 0)
		return;
	position = m_points[0];
	normal = m_plane.Normal();
	// With four points the text runs along p3 - p2, the last leader segment; with three, or with
	// the flag off, it follows the X axis of the plane.
	if (m_leaderDisplayed && n >= 4)
	{
		direction = m_points[n - 1] - m_points[n - 2];
		direction.Normalize();
	}
	else
		direction = m_plane.XAxis();
}

bool CVornicTextAnnotation::ArchiveReadWrite(CVornicArchiveBase& archive)
{
	// Below version 10203 nothing is read or written, yet the call succeeds.
	if (archive.Version() < 10203)
		return true;
	if (!archive.OnBegin())
		return true;
	return ArchiveBasicPart(archive) && archive.ReadWrite(m_fixedSize) && archive.ReadWrite(m_leaderDisplayed);
}

} // namespace Vornic
