#include "VornicBoundingBox.h"

#include "VornicArchiveBase.h"
#include "VornicBasicAnnotation.h"
#include "VornicBasicPath.h"
#include "VornicCamera.h"
#include "VornicGeometry.h"
#include "VornicLoops.h"
#include "VornicMatrix.h"
#include "VornicPolyLinesTable.h"
#include "VornicPolygonsTable.h"
#include "VornicTextureCoordinatesTable.h"
#include "VornicTransform.h"
#include "VornicVerticiesTable.h"

#include <OpenNurbsLite/ON_Geometry.h>

#include <cmath>

namespace Vornic
{

CVornicBoundingBox::CVornicBoundingBox()
	: m_min(kEmpty, kEmpty, kEmpty)
	, m_max(-kEmpty, -kEmpty, -kEmpty)
{
}

CVornicBoundingBox::CVornicBoundingBox(CVornic3DVertex min, CVornic3DVertex max)
	: m_min(min)
	, m_max(max)
{
	RecomputeCorners();
}

CVornicBoundingBox::CVornicBoundingBox(const CVornicBoundingBox& other)
	: CVornicArchivable()
{
	*this = other;
}

CVornicBoundingBox& CVornicBoundingBox::operator=(const CVornicBoundingBox& other)
{
	m_valid = other.m_valid;
	m_min = other.m_min;
	m_max = other.m_max;
	for (int k = 0; k < 8; ++k)
		m_corners[k] = other.m_corners[k];
	return *this;
}

CVornicBoundingBox::~CVornicBoundingBox() = default;

void CVornicBoundingBox::MarkAsValid(bool valid)
{
	m_valid = valid;
	if (!valid)
	{
		m_min.SetXYZ(kEmpty, kEmpty, kEmpty);
		m_max.SetXYZ(-kEmpty, -kEmpty, -kEmpty);
	}
}

void CVornicBoundingBox::RecomputeCorners()
{
	for (int k = 0; k < 8; ++k)
		m_corners[k].SetXYZ((k & 1) ? m_max.X() : m_min.X(), (k & 2) ? m_max.Y() : m_min.Y(), (k & 4) ? m_max.Z() : m_min.Z());
}

void CVornicBoundingBox::RecomputeMinAndMax()
{
	m_min = m_corners[0];
	m_max = m_corners[0];
	for (int k = 1; k < 8; ++k)
	{
		const CVornic3DVertex& c = m_corners[k];
		if (c.X() < m_min.X())
			m_min.SetX(c.X());
		else if (c.X() > m_max.X())
			m_max.SetX(c.X());
		if (c.Y() < m_min.Y())
			m_min.SetY(c.Y());
		else if (c.Y() > m_max.Y())
			m_max.SetY(c.Y());
		if (c.Z() < m_min.Z())
			m_min.SetZ(c.Z());
		else if (c.Z() > m_max.Z())
			m_max.SetZ(c.Z());
	}
}

void CVornicBoundingBox::ListCorners(std::vector<CVornic3DVertex>& out) const
{
	for (const CVornic3DVertex& c : m_corners)
		out.push_back(c);
}

bool CVornicBoundingBox::operator==(const CVornicBoundingBox& o) const
{
	return std::fabs(m_min.X() - o.m_min.X()) < 0.001 && std::fabs(m_min.Y() - o.m_min.Y()) < 0.001 &&
		std::fabs(m_min.Z() - o.m_min.Z()) < 0.001 && std::fabs(m_max.X() - o.m_max.X()) < 0.001 &&
		std::fabs(m_max.Y() - o.m_max.Y()) < 0.001 && std::fabs(m_max.Z() - o.m_max.Z()) < 0.001;
}

void CVornicBoundingBox::Grow(double x, double y, double z)
{
	if (x < m_min.X())
		m_min.SetX(x);
	if (x > m_max.X())
		m_max.SetX(x);
	if (y < m_min.Y())
		m_min.SetY(y);
	if (y > m_max.Y())
		m_max.SetY(y);
	if (z < m_min.Z())
		m_min.SetZ(z);
	if (z > m_max.Z())
		m_max.SetZ(z);
}

void CVornicBoundingBox::Include(const CVornicBoundingBox& box)
{
	if (!box.m_valid)
		return;
	// Minimum against minimum and maximum against maximum, so that an empty box stays empty.
	m_min.SetXYZ(std::fmin(m_min.X(), box.m_min.X()), std::fmin(m_min.Y(), box.m_min.Y()), std::fmin(m_min.Z(), box.m_min.Z()));
	m_max.SetXYZ(std::fmax(m_max.X(), box.m_max.X()), std::fmax(m_max.Y(), box.m_max.Y()), std::fmax(m_max.Z(), box.m_max.Z()));
	RecomputeCorners();
}

void CVornicBoundingBox::Include(const CVornic3DVertex& point)
{
	Grow(point.X(), point.Y(), point.Z());
	RecomputeCorners();
}

void CVornicBoundingBox::Include(CVornicGeometry* geometry)
{
	if (geometry == nullptr)
		return;
	CVornicPolygonsTable* polygons = geometry->PolygonsTable();
	CVornicPolyLinesTable* lines = geometry->PolyLinesTable();
	CVornicVerticiesTable* vertices = geometry->VerticiesTable();
	if ((polygons == nullptr && lines == nullptr) || vertices == nullptr)
		return;
	std::vector<unsigned long> used;
	if (polygons != nullptr)
	{
		polygons->UsedIndexes(used);
		for (unsigned long i : used)
		{
			const CVornic3DVertex* v = vertices->At(i);
			Grow(v->X(), v->Y(), v->Z());
		}
	}
	if (lines != nullptr)
	{
		used.clear();
		lines->UsedIndexes(used);
		for (unsigned long i : used)
		{
			const CVornic3DVertex* v = vertices->At(i);
			Grow(v->X(), v->Y(), v->Z());
		}
	}
	RecomputeCorners();
}

void CVornicBoundingBox::Include(CVornicLoops* loops)
{
	if (loops == nullptr || loops->VerticiesTable() == nullptr)
		return;
	std::vector<CVornicLoop*> list;
	loops->LoopsTable(list);
	std::vector<unsigned long> used;
	for (CVornicLoop* loop : list)
	{
		used.clear();
		loop->UsedIndexes(used);
		for (unsigned long i : used)
		{
			const CVornic3DVertex* v = loops->VerticiesTable()->At(i);
			Grow(v->X(), v->Y(), v->Z());
		}
	}
	RecomputeCorners();
}

void CVornicBoundingBox::Include(CVornicTextureCoordinatesTable* table, std::vector<unsigned long>* indices)
{
	if (table == nullptr)
		return;
	m_min.SetZ(1.0);
	m_max.SetZ(1.0);
	auto add = [&](unsigned long i) {
		const CVornicTextureCoordinate* t = table->At(i);
		Grow(t->U(), t->V(), 1.0);
	};
	if (indices != nullptr)
		for (unsigned long i : *indices)
			add(i);
	else
		for (unsigned long i = 0; i < table->Size(); ++i)
			add(i);
	RecomputeCorners();
}

void CVornicBoundingBox::Include(CVornicCamera* camera)
{
	if (camera == nullptr)
		return;
	Include(camera->Position());
}

void CVornicBoundingBox::Include(CVornicBasicAnnotation* annotation)
{
	if (annotation == nullptr)
		return;
	std::vector<CVornic3DVertex> points;
	annotation->GetDefintionPoints(points);
	for (const CVornic3DVertex& p : points)
		Grow(p.X(), p.Y(), p.Z());
	RecomputeCorners();
}

void CVornicBoundingBox::Include(CVornicBasicPath* path)
{
	if (path == nullptr)
		return;
	m_min = path->Min();
	m_max = path->Max();
	RecomputeCorners();
}

CVornic3DVertex CVornicBoundingBox::Center() const
{
	return m_min + (m_max - m_min) * 0.5;
}

double CVornicBoundingBox::Radius() const
{
	return (m_max - m_min).Length() * 0.5;
}

double CVornicBoundingBox::LongestDimensionLength() const
{
	const CVornic3DVertex d = m_max - m_min;
	if (d.X() < -1e-9 || d.Y() < -1e-9 || d.Z() < -1e-9)
		return 0.0;
	double longest = d.X();
	if (d.Y() > longest)
		longest = d.Y();
	if (d.Z() > longest)
		longest = d.Z();
	return longest;
}

bool CVornicBoundingBox::Contains(CVornic3DVertex p) const
{
	return m_min.X() <= p.X() && p.X() <= m_max.X() && m_min.Y() <= p.Y() && p.Y() <= m_max.Y() && m_min.Z() <= p.Z() &&
		p.Z() <= m_max.Z();
}

bool CVornicBoundingBox::IntersectLine(CVornic3DVertex a, CVornic3DVertex b, CVornic3DVertex* first, CVornic3DVertex* second) const
{
	const ON_BoundingBox box(ON_3dPoint(m_min.X(), m_min.Y(), m_min.Z()), ON_3dPoint(m_max.X(), m_max.Y(), m_max.Z()));
	const ON_Line line(ON_3dPoint(a.X(), a.Y(), a.Z()), ON_3dPoint(b.X(), b.Y(), b.Z()));
	double t0 = 0.0;
	double t1 = 0.0;
	if (!box.Intersection(line, &t0, &t1) || t1 < t0)
		return false;
	auto at = [&line](double t) {
		if (t < 0.0)
			return CVornic3DVertex(-kEmpty, -kEmpty, -kEmpty);
		if (t > 1.0)
			return CVornic3DVertex(kEmpty, kEmpty, kEmpty);
		const ON_3dPoint p = line.PointAt(t);
		return CVornic3DVertex(p.x, p.y, p.z);
	};
	if (first != nullptr)
		*first = at(t0);
	if (second != nullptr)
		*second = at(t1);
	return true;
}

void CVornicBoundingBox::PlaneNormal(CVornic3DVertex* normal, CVornic3DVertex* longest) const
{
	const CVornic3DVertex ex = m_corners[1] - m_corners[0];
	const CVornic3DVertex ey = m_corners[2] - m_corners[0];
	const CVornic3DVertex ez = m_corners[4] - m_corners[0];
	CVornic3DVertex s;
	CVornic3DVertex m;
	CVornic3DVertex l;
	if (ex.Length2() < ez.Length2() - 1e-9)
	{
		s = ex;
		l = ez;
	}
	else
	{
		s = ez;
		l = ex;
	}
	if (ey.Length2() < s.Length2() - 1e-9)
	{
		m = s;
		s = ey;
	}
	else
		m = ey;
	if (m.Length2() - 1e-9 > l.Length2())
	{
		const CVornic3DVertex t = m;
		m = l;
		l = t;
	}
	const double s2 = s.Length2();
	const double l2 = l.Length2();
	// The flat side's normal replaces the short edge also when no normal is asked for, so that the
	// longest direction of a tiny box does not depend on whether the normal was asked too.
	if (s2 < 1e-9)
		s = l ^ m;
	if (normal != nullptr)
	{
		CVornic3DVertex n = s;
		n.Normalize();
		*normal = n;
	}
	if (longest != nullptr)
	{
		if (l2 < 1e-9)
			l = m ^ s;
		l.Normalize();
		*longest = l;
	}
}

namespace
{
CVornicMatrix FrameMatrix(const CVornic3DVertex& u, const CVornic3DVertex& v)
{
	const CVornic3DVertex n = u ^ v;
	return CVornicMatrix(v.X(), v.Y(), v.Z(), 0, n.X(), n.Y(), n.Z(), 0, u.X(), u.Y(), u.Z(), 0, 0, 0, 0, 1);
}
} // namespace

double CVornicBoundingBox::AspectRatio(CVornic3DVertex u, CVornic3DVertex v) const
{
	CVornicBoundingBox copy(*this);
	copy.ModifyByTransform(FrameMatrix(u, v));
	return (copy.m_max.X() - copy.m_min.X()) / (copy.m_max.Y() - copy.m_min.Y());
}

void CVornicBoundingBox::ModifyByTransform(const CVornicMatrix& matrix)
{
	for (CVornic3DVertex& c : m_corners)
		c.ModifyByTransform(matrix);
	RecomputeMinAndMax();
}

void CVornicBoundingBox::ModifyByTransform(CVornicTransform* transform)
{
	if (transform == nullptr || transform->IsIdentity())
		return;
	ModifyByTransform(transform->Matrix());
}

void CVornicBoundingBox::ModifyByTransform(std::vector<CVornicBoundingBox>& boxes, CVornicTransform* transform, unsigned long first)
{
	if (transform == nullptr || transform->IsIdentity() || first >= boxes.size())
		return;
	for (size_t i = first; i < boxes.size(); ++i)
		boxes[i].ModifyByTransform(transform->Matrix());
}

void CVornicBoundingBox::ModifyToHaveAspectRatio(double ratio, CVornic3DVertex u, CVornic3DVertex v)
{
	const double current = AspectRatio(u, v);
	const CVornicMatrix scale = ratio < current ? CVornicMatrix::CreateScalling(ratio / current, 1, 1)
												: CVornicMatrix::CreateScalling(1, current / ratio, 1);
	const CVornicMatrix frame = FrameMatrix(u, v);
	ModifyByTransform(frame.Inverse() * scale * frame);
}

void CVornicBoundingBox::FixZeroWidth()
{
	const CVornic3DVertex d = m_max - m_min;
	const double widths[3] = {d.X(), d.Y(), d.Z()};
	for (int axis = 0; axis < 3; ++axis)
	{
		if (!(widths[axis] < 1e-9))
			continue;
		CVornic3DVertex lo = m_min;
		CVornic3DVertex hi = m_max;
		if (axis == 0)
		{
			lo.SetX(lo.X() - 1e-9);
			hi.SetX(hi.X() + 1e-9);
		}
		else if (axis == 1)
		{
			lo.SetY(lo.Y() - 1e-9);
			hi.SetY(hi.Y() + 1e-9);
		}
		else
		{
			lo.SetZ(lo.Z() - 1e-9);
			hi.SetZ(hi.Z() + 1e-9);
		}
		CVornicBoundingBox thick(lo, hi);
		thick.MarkAsValid(true);
		Include(thick);
	}
}

bool CVornicBoundingBox::WriteIntoArchive(CVornicArchiveBase* archive)
{
	if (!archive->WriteBool(m_valid) || !m_min.WriteIntoArchive(archive) || !m_max.WriteIntoArchive(archive))
		return false;
	for (CVornic3DVertex& c : m_corners)
		if (!c.WriteIntoArchive(archive))
			return false;
	return true;
}

bool CVornicBoundingBox::ReadFromArchive(CVornicArchiveBase* archive)
{
	if (!archive->ReadBool(&m_valid) || !m_min.ReadFromArchive(archive) || !m_max.ReadFromArchive(archive))
		return false;
	for (CVornic3DVertex& c : m_corners)
		if (!c.ReadFromArchive(archive))
			return false;
	return true;
}

} // namespace Vornic
