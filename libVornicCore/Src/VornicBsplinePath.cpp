/*
 * Keeps a free-form curve as control points with optional tangents and hands its mathematics to
 * one evaluator that all paths share. The setters change the lists, clear m_evaluated and
 * invalidate the bounding box; the tessellation is rebuilt at once, or left for later where update
 * is false. Sampling then runs through PerformEvaluate, which has the evaluator fill the point,
 * derivative, curvature centre and normal lists. Queries for circles, centres and projections go
 * to the same evaluator, so they give results only once a host has installed a working one. At is
 * the exception and works from the control points alone.
 */
#include "VornicBsplinePath.h"

#include "VornicArchiveBase.h"
#include "VornicDefaultInstance.h"
#include "VornicMatrix.h"

#include <cmath>
#include <limits>

namespace Vornic
{

CVornicBSplineEvaluater* CVornicBSplineEvaluater::m_pInstance = nullptr;

CVornicBSplineEvaluater* CVornicBSplineEvaluater::getInstance()
{
	// The default is fetched only while nothing is installed, so SetInstance(nullptr) brings it
	// back at the next call.
	if (m_pInstance == nullptr)
		m_pInstance = DefaultInstance<CVornicBSplineEvaluater>();
	return m_pInstance;
}

void CVornicBSplineEvaluater::SetInstance(CVornicBSplineEvaluater* evaluator)
{
	m_pInstance = evaluator;
}

CVornicBSplineEvaluater::CVornicBSplineEvaluater() = default;
CVornicBSplineEvaluater::~CVornicBSplineEvaluater() = default;

// Leaves the output lists as they were, so without a host evaluator a path gains no samples and no
// normals.
void CVornicBSplineEvaluater::Evaluate(CVornicBsplinePath*, std::vector<CVornic3DVertex>&,
	std::vector<CVornic3DVertex>&, std::vector<CVornic3DVertex>&, std::vector<CVornic3DVertex>&, int, bool)
{
}

bool CVornicBSplineEvaluater::EvaluateCenterOfCurve(CVornicBsplinePath*, int, CVornic3DVertex, CVornic3DVertex&,
	CVornic3DVertex&, double)
{
	return false;
}

// Returning false here sends EvaluateCenter on to its averaging and EvaluateCenterOfCurve on to
// the evaluator's second query.
bool CVornicBSplineEvaluater::EvaluateBSplineAsCircle(CVornicBsplinePath*, int, double, CVornic3DVertex&,
	CVornic3DVertex&)
{
	return false;
}

bool CVornicBSplineEvaluater::EvaluateProjectedPointOnCurve(CVornicBsplinePath*, CVornic3DVertex, CVornic3DVertex&)
{
	return false;
}

std::pair<CVornic3DVertex, bool> CVornicBSplineEvaluater::IsPointOnLineSegment(CVornicBasicPathLineSegment*,
	const CVornic3DVertex&)
{
	return {CVornic3DVertex(), false};
}

std::pair<CVornic3DVertex, double> CVornicBSplineEvaluater::IsPointOnBspline(CVornicBsplinePath*, CVornic3DVertex)
{
	return {CVornic3DVertex(), -1.0};
}

CVornicBsplinePath::CVornicBsplinePath() = default;

// The lists are copied by name, so a member added to this class needs its own line here or
// CreateCopy loses it.
CVornicBsplinePath::CVornicBsplinePath(const CVornicBsplinePath& other)
	: CVornicBasicPath(other)
	, m_controlPoints(other.m_controlPoints)
	, m_tangents(other.m_tangents)
	, m_tangentApplied(other.m_tangentApplied)
{
}

CVornicBsplinePath::~CVornicBsplinePath() = default;

// Common tail of the single-point and tangent setters, which offer no way to postpone the rebuild.
void CVornicBsplinePath::Refresh()
{
	m_evaluated = false;
	UpdateTesselatedData(true);
	InvalidateBoundingBox();
}

int CVornicBsplinePath::QuerySampleCount() const
{
	// Needs at least one control point, since n - 1 is unsigned and would wrap at zero; the
	// callers check for two. Two points give 30 samples, four give 90.
	const uint64_t n = m_controlPoints.size();
	const uint64_t count = 30 * (n - 1);
	return count > static_cast<uint64_t>(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max()
																		  : static_cast<int>(count);
}

const CVornicNormal* CVornicBsplinePath::ControlPointAt(uint64_t index) const
{
	return index < m_controlPoints.size() ? &m_controlPoints[index] : nullptr;
}

void CVornicBsplinePath::ListControlPoints(std::vector<CVornicNormal>& out) const
{
	out = m_controlPoints;
}

void CVornicBsplinePath::SetControlPoints(const std::vector<CVornicNormal>& points, bool update)
{
	m_controlPoints = points;
	// Old tangents do not carry over to a new set of points: each one starts again as +Z and
	// switched off.
	m_tangents.assign(points.size(), CVornic3DVertex(0.0, 0.0, 1.0));
	m_tangentApplied.assign(points.size(), 0);
	// Stale in either case: a later query must not answer from the curve of the old points.
	m_evaluated = false;
	if (update)
		UpdateTesselatedData(true);
	InvalidateBoundingBox();
}

void CVornicBsplinePath::SetControlPointAt(uint64_t index, const CVornicNormal& point)
{
	if (index >= m_controlPoints.size())
		return;
	m_controlPoints[index] = point;
	Refresh();
}

uint64_t CVornicBsplinePath::PushControlPoint(const CVornicNormal& point, bool update)
{
	// The three lists grow together, so the new point has a tangent slot as soon as it exists.
	// Passing update as false lets a caller add many points and pay for one tessellation at the
	// end.
	m_controlPoints.push_back(point);
	m_tangents.emplace_back(0.0, 0.0, 1.0);
	m_tangentApplied.push_back(0);
	m_evaluated = false;
	if (update)
		UpdateTesselatedData(true);
	InvalidateBoundingBox();
	return m_controlPoints.size() - 1;
}

uint64_t CVornicBsplinePath::InsertControlPoint(const CVornicNormal& point, double t, bool update)
{
	m_controlPoints.push_back(point);
	m_tangents.emplace_back(0.0, 0.0, 1.0);
	m_tangentApplied.push_back(0);
	// The new point has to be last at this moment, because the reordering takes the last element
	// as the one to place.
	ReorderControlPointsBasedOnNewPoint(t);
	m_evaluated = false;
	if (update)
		UpdateTesselatedData(true);
	InvalidateBoundingBox();
	return m_controlPoints.size() - 1;
}

// Moves the last control point to the place that t gives it among the others, which are taken as
// evenly spaced from 0 to 1. With four older points n is 5 and they stand at 0, 1/3, 2/3 and 1; t
// = 0.5 first falls below 2/3, so the point goes to index 2. With t = 1 no position is greater and
// the point stays at the end.
void CVornicBsplinePath::ReorderControlPointsBasedOnNewPoint(double t)
{
	const size_t n = m_controlPoints.size();
	// The n <= 2 test also keeps the divisor n - 2 below from being zero.
	if (t < 0.0 || t > 1.0 || n <= 2)
		return;
	size_t position = n;
	for (size_t i = 0; i + 1 < n; ++i)
	{
		const double u = static_cast<double>(i) / static_cast<double>(n - 2);
		if (t < u)
		{
			position = i;
			break;
		}
	}
	if (position >= n - 1)
		return;
	CVornicNormal added = m_controlPoints.back();
	m_controlPoints.pop_back();
	m_controlPoints.insert(m_controlPoints.begin() + static_cast<std::ptrdiff_t>(position), added);
}

void CVornicBsplinePath::RemoveControlPointAt(uint64_t index)
{
	// Refuses to go below two points, the least that Valid accepts.
	if (index >= m_controlPoints.size() || m_controlPoints.size() < 3)
		return;
	m_controlPoints.erase(m_controlPoints.begin() + static_cast<std::ptrdiff_t>(index));
	Refresh();
}

void CVornicBsplinePath::SetTangentAt(uint64_t index, const CVornic3DVertex& tangent)
{
	if (index >= m_controlPoints.size() || index >= m_tangents.size())
		return;
	m_tangents[index] = tangent;
	// Setting a tangent also switches it on; ApplyTangentAt can switch it off later without losing
	// the stored vector.
	m_tangentApplied[index] = 1;
	Refresh();
}

void CVornicBsplinePath::ApplyTangentAt(uint64_t index, bool applied)
{
	if (index >= m_controlPoints.size() || index >= m_tangentApplied.size())
		return;
	m_tangentApplied[index] = applied ? 1 : 0;
	Refresh();
}

CVornic3DVertex CVornicBsplinePath::GetTangentAt(uint64_t index) const
{
	if (index >= m_controlPoints.size() || index >= m_tangents.size())
		return CVornic3DVertex();
	return m_tangents[index];
}

bool CVornicBsplinePath::IsTangentAppliedAt(uint64_t index) const
{
	if (index >= m_controlPoints.size() || index >= m_tangentApplied.size())
		return false;
	return m_tangentApplied[index] != 0;
}

bool CVornicBsplinePath::Valid() const
{
	return m_controlPoints.size() >= 2;
}

int CVornicBsplinePath::Type() const
{
	return eBasicPathType_BSPLINE;
}

unsigned int CVornicBsplinePath::OverallPointsCount() const
{
	const uint64_t n = m_controlPoints.size();
	// Without this test 60 * 0 - 1 would wrap to a huge unsigned value and come out as
	// kMaxSamples.
	if (n == 0)
		return 0;
	const uint64_t count = 60 * n - 1;
	return count > kMaxSamples ? kMaxSamples : static_cast<unsigned int>(count);
}

// Appends evenly spaced parameters without clearing the list first. Two control points give 119
// samples with a step of 1/118.
void CVornicBsplinePath::SampleForTessellation(std::vector<double>& parameters)
{
	const unsigned int n = OverallPointsCount();
	if (n == 0)
		return;
	if (n == 1)
	{
		parameters.push_back(1.0);
		return;
	}
	const double step = 1.0 / static_cast<double>(n - 1);
	double sum = 0.0;
	parameters.push_back(0.0);
	for (unsigned int k = 1; k + 1 < n; ++k)
	{
		sum += step;
		parameters.push_back(sum);
	}
	// The end is written as exactly 1.0 instead of being summed, so that rounding in the running
	// sum cannot make the curve stop short of its end.
	parameters.push_back(1.0);
}

CVornicBasicPath* CVornicBsplinePath::CreateCopy()
{
	return new CVornicBsplinePath(*this);
}

void CVornicBsplinePath::PerformEvaluate(unsigned int count, bool computeNormals)
{
	if (m_controlPoints.size() < 2)
	{
		m_evaluated = false;
		return;
	}
	// The evaluator takes a signed count, so larger values are clamped rather than turned negative
	// by the cast.
	const int samples = count > static_cast<unsigned int>(std::numeric_limits<int>::max())
		? std::numeric_limits<int>::max()
		: static_cast<int>(count);
	CVornicBSplineEvaluater::getInstance()->Evaluate(
		this, m_points, m_derivatives, m_curvatureCenters, m_normals, samples, computeNormals);
}

bool CVornicBsplinePath::EvaluateBSplineASCircle(CVornic3DVertex& center, CVornic3DVertex& normal, double tolerance)
{
	if (m_controlPoints.size() < 2)
		return false;
	return CVornicBSplineEvaluater::getInstance()->EvaluateBSplineAsCircle(
		this, QuerySampleCount(), tolerance, center, normal);
}

bool CVornicBsplinePath::EvaluateCenterOfCurve(const CVornic3DVertex& reference, CVornic3DVertex& center,
	CVornic3DVertex& normal, double tolerance)
{
	if (m_controlPoints.size() < 2)
		return false;
	// A curve that passes as a circle within the tolerance has one centre, so the reference point
	// matters only when this test fails.
	if (EvaluateBSplineASCircle(center, normal, tolerance))
		return true;
	return CVornicBSplineEvaluater::getInstance()->EvaluateCenterOfCurve(
		this, QuerySampleCount(), reference, center, normal, tolerance);
}

void CVornicBsplinePath::EvaluateCenter(CVornic3DVertex& center, CVornic3DVertex& normal, double tolerance)
{
	const size_t n = m_controlPoints.size();
	if (n < 2)
		return;
	if (EvaluateBSplineASCircle(center, normal, tolerance))
		return;
	CVornic3DVertex sum;
	for (size_t i = 0; i < n; ++i)
		sum += Evaluate(static_cast<double>(i) / static_cast<double>(n), false);
	center = sum / static_cast<double>(n);
}

bool CVornicBsplinePath::EvaluateProjectedPointOnCurve(const CVornic3DVertex& point, CVornic3DVertex& projected)
{
	if (m_controlPoints.size() < 2)
		return false;
	return CVornicBSplineEvaluater::getInstance()->EvaluateProjectedPointOnCurve(this, point, projected);
}

// Passes the path on without counting its control points, so the evaluator gets empty paths too.
std::pair<CVornic3DVertex, double> CVornicBsplinePath::IsPointOnBspline(const CVornic3DVertex& point)
{
	return CVornicBSplineEvaluater::getInstance()->IsPointOnBspline(this, point);
}

// Approximates the curve by the midpoint of the control polygon's segment that t falls in. With
// four points t = 0.5 gives 1.5, so k = 1 and the result lies halfway between points 1 and 2; t =
// 1 gives the last point itself. Everything but the position comes from point k, and the matrix is
// applied to the position alone.
CVornicNormal CVornicBsplinePath::At(double t, bool transform, const CVornicMatrix& matrix) const
{
	const size_t n = m_controlPoints.size();
	if (n == 0)
		return CVornicNormal();
	if (t > 1.0 || t < 0.0)
	{
		// Parameters outside the range keep only their fraction, without the sign: 1.25 and -0.25
		// both become 0.25, and 2.0 becomes 0.
		const double magnitude = std::fabs(t);
		t = magnitude - std::trunc(magnitude);
	}
	// Written as a negation so that NaN, which an infinite t turns into above, also ends up at 0
	// before the cast to an index.
	if (!(t >= 0.0))
		t = 0.0;
	size_t k = static_cast<size_t>(t * static_cast<double>(n - 1));
	if (k > n - 1)
		k = n - 1;
	CVornicNormal result = m_controlPoints[k];
	if (k < n - 1)
		result.Point() = (m_controlPoints[k].Point() + m_controlPoints[k + 1].Point()) / 2.0;
	if (transform)
		result.Point().ModifyByTransform(matrix);
	return result;
}

// Averages the two normals found about 0.01 before and after t. Two control points give n = 119,
// so t = 0.5 reads entries 59 and 61. At the ends the indices are pulled into range, and t = 1
// reads entry 118 twice.
CVornic3DVertex CVornicBsplinePath::GetNormalBasedOnBsplinePointParameter(double t)
{
	const unsigned int n = OverallPointsCount();
	if (n == 0 || m_normals.empty())
		return CVornic3DVertex();
	double first = std::ceil((t - 0.01) * static_cast<double>(n));
	double second = std::ceil((t + 0.01) * static_cast<double>(n));
	if (!(first > 0.0))
		first = 0.0;
	if (!(second < static_cast<double>(n)))
		second = static_cast<double>(n - 1);
	if (second < 0.0)
		second = 0.0;
	// Only normals that the evaluator produced are read.
	const size_t last = m_normals.size() - 1;
	size_t i0 = static_cast<size_t>(first);
	size_t i1 = static_cast<size_t>(second);
	if (i0 > last)
		i0 = last;
	if (i1 > last)
		i1 = last;
	return (m_normals[i0] + m_normals[i1]) / 2.0;
}

bool CVornicBsplinePath::ArchiveReadWrite(CVornicArchiveBase& archive)
{
	if (archive.Version() < 10221)
		return true;
	if (!archive.OnBegin())
		return true;
	if (!CVornicBasicPath::ArchiveReadWrite(archive))
		return false;
	if (archive.IsReaderArchive())
	{
		// Points are read into a local list, so a failed read leaves the present control points in
		// place.
		std::vector<CVornicNormal> points;
		if (!archive.PerformReadWrite(points))
			return false;
		m_controlPoints = std::move(points);
		m_evaluated = false;
		InvalidateBoundingBox();
	}
	else if (!archive.PerformReadWrite(m_controlPoints))
		return false;
	if (!archive.ReadWrite(m_closed))
		return false;
	if (archive.IsReaderArchive())
	{
		// Defaults are set before the version test, so an archive older than 11003, which holds no
		// tangents, still ends with one slot for each point.
		m_tangents.assign(m_controlPoints.size(), CVornic3DVertex(0.0, 0.0, 1.0));
		m_tangentApplied.assign(m_controlPoints.size(), 0);
	}
	if (archive.Version() < 11003)
		return true;
	if (archive.IsReaderArchive())
	{
		std::vector<CVornic3DVertex> tangents;
		std::vector<int> applied;
		// Both lists are read before either is measured, because the archive has to move past them
		// even when a short one is dropped in favour of the defaults.
		if (!archive.PerformReadWrite(tangents) || !archive.PerformReadWrite(applied))
			return false;
		// The lists never fall short of the control points.
		if (tangents.size() >= m_controlPoints.size())
			m_tangents = std::move(tangents);
		if (applied.size() >= m_controlPoints.size())
			m_tangentApplied = std::move(applied);
		return true;
	}
	return archive.PerformReadWrite(m_tangents) && archive.PerformReadWrite(m_tangentApplied);
}

} // namespace Vornic
