#pragma once

#include "Vornic3DVertex.h"

namespace Vornic
{

// A plane with its frame: origin, normal and two in-plane axes.
class CVornicPlane : public CVornicArchivable
{
public:
	CVornicPlane();
	// The in-plane axes are derived from the normal.
	CVornicPlane(const CVornic3DVertex& origin, const CVornic3DVertex& normal);
	// The normal is xAxis x yAxis when that has unit length, else zero.
	CVornicPlane(const CVornic3DVertex& origin, const CVornic3DVertex& xAxis, const CVornic3DVertex& yAxis);
	CVornicPlane(const CVornicPlane& other);
	CVornicPlane& operator=(const CVornicPlane& other);
	~CVornicPlane() override;

	bool ArchiveReadWrite(CVornicArchiveBase& archive) override;

	const CVornic3DVertex& Origin() const { return m_origin; }
	const CVornic3DVertex& Normal() const { return m_normal; }
	const CVornic3DVertex& XAxis() const { return m_xAxis; }
	const CVornic3DVertex& YAxis() const { return m_yAxis; }

	void SetFromNormal(const CVornic3DVertex& origin, const CVornic3DVertex& normal);
	// Axes from the normal and the world axis of its smallest component (ties go to Y, then
	// Z): Y = n x a, X = Y x n, not normalised.
	void _ComputeFrameFromNormal();
	// The origin moves as a point and the normal as a direction; the axes are rebuilt.
	void ModifyByTransform(const CVornicMatrix& matrix);
	// Where the unbounded line through p0 and p1 meets the plane; false (hit untouched) when
	// the line is parallel to it.
	bool IntersectLine(CVornic3DVertex p0, CVornic3DVertex p1, CVornic3DVertex* hit) const;

private:
	CVornic3DVertex m_origin;
	CVornic3DVertex m_normal{0.0, 0.0, 1.0};
	CVornic3DVertex m_xAxis{1.0, 0.0, 0.0};
	CVornic3DVertex m_yAxis{0.0, 1.0, 0.0};
};

} // namespace Vornic
