/*
 * Puts path descriptions into the scene as nodes: a line path holds any kind of basic path, while
 * the older B-spline node holds one free-form curve. CreateFromBSpline turns the second into the
 * first, wrapping the curve in a composite and handing over the node's place in the tree. Each
 * archive routine serves both reading and writing, and reports success without touching the node
 * when the archive's version is too old to contain it.
 */
#include "VornicLinePath.h"

#include "VornicArchivableFactory.h"
#include "VornicArchiveBase.h"
#include "VornicBasicPathArc.h"
#include "VornicBasicPathComposite.h"
#include "VornicBoundingBox.h"
#include "VornicPlane.h"
#include "VornicTransform.h"

#include <cmath>

namespace Vornic
{

CVornicLinePath* CVornicLinePath::Create(CVornicDocument* document)
{
	CVornicLinePath* path = new CVornicLinePath();
	path->Store(document);
	return path;
}

CVornicLinePath* CVornicLinePath::CreateCircularPath(CVornicDocument* document)
{
	CVornicLinePath* path = Create(document);
	path->m_circular = true;
	return path;
}

CVornicLinePath* CVornicLinePath::CreateFromBSpline(CVornicBSpline* bspline, CVornicDocument* document)
{
	if (bspline == nullptr)
		return nullptr;
	CVornicBasicPathComposite* composite = new CVornicBasicPathComposite();
	CVornicLinePath* line = Create(document);
	CVornicBsplinePath* curve = bspline->BasicPath();
	// A circle is rebuilt as a full arc; another curve goes into the composite as the same object,
	// without a copy being made here. A B-spline without a curve yields an empty composite.
	if (auto* circle = dynamic_cast<CVornicCircularPath*>(curve))
	{
		line->m_circular = true;
		const CVornicPlane plane = circle->Plane();
		const CVornic3DVertex centre = circle->Center();
		// A circle read with fewer than two control points has no point on it (its radius is 0), and
		// one whose second point is its centre no direction to it: the arc then starts along the
		// plane's own x axis.
		const CVornicNormal* onCircle = circle->ControlPointAt(1);
		CVornic3DVertex x = onCircle != nullptr ? onCircle->Point() - centre : CVornic3DVertex();
		// The negated test also catches a length that is NaN, which a plain comparison with 0
		// would let through.
		if (!(x.Length() > 0.0))
			x = plane.XAxis();
		x.Normalize();
		// Ties the circle's frame (centre, direction x, normal) to the standard one (origin, x
		// axis, z axis), so that the arc can be given as a radius and the angles 0 to 2π, with
		// angle 0 along x.
		const CVornicMatrix origin = CVornicMatrix::CreateCoordinatesTransform(
			centre, x, plane.Normal(), CVornic3DVertex(0, 0, 0), CVornic3DVertex(1, 0, 0), CVornic3DVertex(0, 0, 1), true);
		CVornicBasicPathArc* arc = new CVornicBasicPathArc(origin, circle->Raduis(), 0.0, 6.283185307179586);
		arc->SetApparentNormal(plane.Normal());
		composite->PushSubPath(arc);
	}
	else if (curve != nullptr)
	{
		composite->PushSubPath(curve);
		composite->SetClosed(curve->IsClosed(), true);
	}
	// The line path takes over the B-spline's place in the tree; the B-spline is marked deleted.
	line->ReplaceSceneNode(bspline);
	// The transform is now shared with the deleted B-spline, whose deletion marked it as well.
	if (CVornicTransform* transform = line->LocalTransform(); transform != nullptr && transform->IsDeleted())
		transform->MarkAsDeleted(false);
	line->SetBasicPath(composite);
	return line;
}

CVornicLinePath::CVornicLinePath()
	: CVornicSceneNode(true)
{
}

CVornicLinePath::~CVornicLinePath() = default;

void CVornicLinePath::SetBasicPath(CVornicBasicPath* path)
{
	// Since null is ignored, a path can be replaced through this method but not removed.
	if (path == nullptr || path == m_path.get())
		return;
	m_path = path;
}

void CVornicLinePath::MarkAsDeleted(bool deleted)
{
	if (IsDeleted() == deleted)
		return;
	CVornicSceneNode::MarkAsDeleted(deleted);
}

void CVornicLinePath::ListBoundingBoxes(std::vector<CVornicBoundingBox>& out, int mask)
{
	CVornicSceneNode::ListBoundingBoxes(out, mask);
	// A set bit in the mask leaves this path's box out; the base class has added its boxes by
	// then.
	if ((mask & eEntityType_LINE_PATH) != 0 || IsNonRenderableGeometryHidden() || !m_path)
		return;
	const CVornicBoundingBox box = m_path->BoundingBox();
	if (box.Min() < box.Max())
		out.push_back(box);
}

CVornicLinePath* CVornicLinePath::CreateDirectCopy(CVornicDocument* document, bool) const
{
	CVornicLinePath* copy = Create(document);
	if (m_path)
	{
		// The factory copies the path by its actual kind, which is not known here. A result that
		// is not a basic path has no other holder and is deleted.
		CVornicArchivable* made = CVornicArchivableFactory::GetInstance()->CreateArchivableCopy(*m_path);
		auto* path = dynamic_cast<CVornicBasicPath*>(made);
		if (path != nullptr)
			copy->SetBasicPath(path);
		else
			delete made;
	}
	copy->SetName(Name());
	return copy;
}

void CVornicLinePath::CreateDirectResourcesCopy(CVornicDocument*, unsigned int)
{
}

bool CVornicLinePath::IsPlanar()
{
	if (!m_path)
		return true;
	// Three probes give the plane. On a unit circle from (1,0,0) they are (1,0,0), (-1,0,0) and
	// (0,-1,0), with edges (-2,0,0) and (1,-1,0), whose cross product (0,0,2) normalizes to
	// (0,0,1). A third probe at the end of a closed path would fall on the first and make the
	// edges parallel.
	const CVornic3DVertex p0 = m_path->Evaluate(0.0, false);
	const CVornic3DVertex p1 = m_path->Evaluate(0.5, false);
	const CVornic3DVertex p2 = m_path->Evaluate(0.75, false);
	CVornic3DVertex n = (p1 - p0) ^ (p2 - p1);
	n.Normalize();
	const CVornicMatrix world = LocalToWorldMatrix(true);
	// The plane is moved into world coordinates; the samples stay local and are handed over
	// together with the same matrix. The first one farther away than 1e-5 settles the answer.
	CVornic3DVertex origin = p0;
	origin.ModifyByTransform(world);
	n.ModifyByTransformAsVector(world);
	std::vector<double> parameters;
	m_path->SampleForTessellation(parameters);
	for (double t : parameters)
		if (std::fabs(m_path->Evaluate(t, false).ComputeDistanceToPlane(origin, n, world)) > 1e-5)
			return false;
	return true;
}

bool CVornicLinePath::ArchiveReadWrite(CVornicArchiveBase& archive)
{
	if (archive.Version() < 11000 || !archive.OnBegin())
		return true;
	return CVornicArchivable::ArchiveReadWrite(archive) && archive.ReadWrite(m_path) && archive.ReadWrite(m_circular);
}

CVornicBSpline* CVornicBSpline::Create(CVornicDocument* document)
{
	CVornicBSpline* spline = new CVornicBSpline();
	spline->Store(document);
	return spline;
}

// A new node starts with an empty curve, so BasicPath can be used at once.
CVornicBSpline::CVornicBSpline()
	: CVornicSceneNode(true)
	, m_path(new CVornicBsplinePath())
{
}

CVornicBSpline::~CVornicBSpline() = default;

uint64_t CVornicBSpline::ControlPointsCount() const
{
	return m_path ? m_path->ControlPointsCount() : 0;
}

void CVornicBSpline::ListControlPoints(std::vector<CVornicNormal>& out) const
{
	if (m_path)
		m_path->ListControlPoints(out);
}

const CVornicNormal* CVornicBSpline::ControlPointAt(uint64_t index) const
{
	return m_path ? m_path->ControlPointAt(index) : nullptr;
}

bool CVornicBSpline::IsClosed() const
{
	return m_path && m_path->IsClosed();
}

void CVornicBSpline::MarkAsDeleted(bool deleted)
{
	if (IsDeleted() == deleted)
		return;
	CVornicSceneNode::MarkAsDeleted(deleted);
}

// Overrides the base class to list no box at all.
void CVornicBSpline::ListBoundingBoxes(std::vector<CVornicBoundingBox>&, int)
{
}

void* CVornicBSpline::DataMemberSearch(int index, enumDataMemberType&, CVornicString&, bool)
{
	if (index == kCountQuery)
		SetMemberCountField(0);
	return nullptr;
}

// This node does not support copying, so a caller has to expect null.
CVornicSceneNode* CVornicBSpline::CreateDirectCopy(CVornicDocument*, bool) const
{
	return nullptr;
}

void CVornicBSpline::CreateDirectResourcesCopy(CVornicDocument*, unsigned int)
{
}

bool CVornicBSpline::ArchiveReadWrite(CVornicArchiveBase& archive)
{
	if (archive.Version() < 10000 || !archive.OnBegin())
		return true;
	if (!CVornicArchivable::ArchiveReadWrite(archive))
		return false;
	// From 10221 on the curve is stored as an object. Versions 10000 to 10220 hold a count, the
	// control points and a closed flag, which the rest of this method writes or reads.
	if (archive.Version() >= 10221)
		return archive.ReadWrite(m_path);
	if (!archive.IsReaderArchive())
	{
		unsigned int count = static_cast<unsigned int>(ControlPointsCount());
		if (!archive.ReadWrite(count))
			return false;
		for (uint64_t i = 0; i < ControlPointsCount(); ++i)
		{
			// ArchiveReadWrite works in both directions and needs an object it may change, so a
			// copy of the point is written.
			CVornicNormal point = *ControlPointAt(i);
			if (!point.ArchiveReadWrite(archive))
				return false;
		}
		bool closed = IsClosed();
		return archive.ReadWrite(closed);
	}
	// The count is held to the bytes its control points take (48 each), as every stored list is.
	unsigned int count = 0;
	// Dividing the bytes left avoids the overflow that multiplying the count could cause. With 480
	// bytes left and 48 per point, 10 points pass and 11 are refused before the vector is
	// allocated.
	if (!archive.ReadWrite(count) || count > archive.RemainingBytes() / ArchiveDetail::MinimumStoredBytes<CVornicNormal>(archive.Version()))
		return false;
	std::vector<CVornicNormal> points(count);
	for (CVornicNormal& point : points)
		if (!point.ArchiveReadWrite(archive))
			return false;
	bool closed = false;
	if (!archive.ReadWrite(closed))
		return false;
	// The points and the flag have all been read before the curve is touched, so a failed read
	// leaves it as it was.
	if (!m_path)
		m_path = new CVornicBsplinePath();
	m_path->SetControlPoints(points, true);
	m_path->SetClosed(closed, true);
	return true;
}

} // namespace Vornic
