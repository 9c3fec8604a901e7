#pragma once

#include "Vornic3DVertex.h"
#include "VornicPlane.h"

#include <vector>

namespace Vornic
{

struct CVornicLine
{
	CVornic3DVertex m_first;
	CVornic3DVertex m_second;
};

// An arc from its start point about the centre by the angle, counter-clockwise about the plane normal.
struct CVornicArc
{
	CVornic3DVertex m_center;
	CVornic3DVertex m_start;
	CVornicPlane m_plane;
	double m_angle = 0.0;
};

// An arrow head at the tip; the frame's x axis points back along the shaft.
struct CVornicArrow
{
	CVornic3DVertex m_tip;
	CVornicPlane m_frame;
};

// The renderer-neutral picture of an annotation: lines, arcs and arrow heads in insertion order.
class CVornicDrawing
{
public:
	CVornicDrawing();

	void AddLine(CVornic3DVertex first, CVornic3DVertex second);
	void AddArc(CVornic3DVertex center, CVornic3DVertex start, CVornicPlane plane, double angle);
	void AddArrow(CVornic3DVertex tip, CVornicPlane frame);

	// Each replaces the content of out.
	void ListLines(std::vector<CVornicLine>& out) const;
	void ListArcs(std::vector<CVornicArc>& out) const;
	void ListArrows(std::vector<CVornicArrow>& out) const;

private:
	std::vector<CVornicLine> m_lines;
	std::vector<CVornicArc> m_arcs;
	std::vector<CVornicArrow> m_arrows;
};

} // namespace Vornic
