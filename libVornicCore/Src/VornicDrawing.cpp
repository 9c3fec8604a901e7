/*
 * Collects lines, arcs and arrow heads in three separate lists, so insertion order is kept within
 * a kind but not between kinds; the List methods hand out copies that a caller may change without
 * touching the drawing.
 */
#include "VornicDrawing.h"

namespace Vornic
{

CVornicDrawing::CVornicDrawing() = default;

void CVornicDrawing::AddLine(CVornic3DVertex first, CVornic3DVertex second)
{
	m_lines.push_back(CVornicLine{first, second});
}

void CVornicDrawing::AddArc(CVornic3DVertex center, CVornic3DVertex start, CVornicPlane plane, double angle)
{
	m_arcs.push_back(CVornicArc{center, start, plane, angle});
}

void CVornicDrawing::AddArrow(CVornic3DVertex tip, CVornicPlane frame)
{
	m_arrows.push_back(CVornicArrow{tip, frame});
}

void CVornicDrawing::ListLines(std::vector<CVornicLine>& out) const
{
	// An empty drawing leaves out empty too.
	if (&out != &m_lines)
		out = m_lines;
}

void CVornicDrawing::ListArcs(std::vector<CVornicArc>& out) const
{
	if (&out != &m_arcs)
		out = m_arcs;
}

void CVornicDrawing::ListArrows(std::vector<CVornicArrow>& out) const
{
	if (&out != &m_arrows)
		out = m_arrows;
}

} // namespace Vornic
