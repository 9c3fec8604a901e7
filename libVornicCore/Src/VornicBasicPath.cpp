/*
 * Samples a curve into points, derivatives, curvature centres and normals, and answers evaluation,
 * length and box queries from those samples. A query that finds m_evaluated false tessellates
 * first; later ones reuse the stored arrays. UpdateTesselatedData refills them through
 * PerformEvaluate and then derives the cumulative lengths, which turn a travelled fraction into a
 * raw curve parameter. Queries can therefore change the object, so threads sharing a path need
 * their own locking.
 */
#include "VornicBasicPath.h"

#include "VornicArchiveBase.h"

#include <algorithm>

namespace Vornic
{

CVornicBasicPath::CVornicBasicPath() = default;

CVornicBasicPath::CVornicBasicPath(const CVornicBasicPath& other)
	: CVornicReferenced(other)
	, m_points(other.m_points)
	, m_derivatives(other.m_derivatives)
	, m_curvatureCenters(other.m_curvatureCenters)
	, m_normals(other.m_normals)
	, m_evaluated(other.m_evaluated)
	, m_closed(other.m_closed)
	, m_cumulativeLengths(other.m_cumulativeLengths)
	, m_boundingBox(other.m_boundingBox)
	, m_length(other.m_length)
{
}

CVornicBasicPath::~CVornicBasicPath() = default;

bool CVornicBasicPath::ArchiveReadWrite(CVornicArchiveBase& archive)
{
	// The base part holds no field; newer files only announce it.
	if (archive.Version() >= 10221)
		archive.OnBegin();
	return true;
}

// Tessellation comes first because the lookup reads the cumulative lengths. With raw set, u
// already is the curve parameter; otherwise it is a fraction of the total length.
double CVornicBasicPath::ToRawParameter(double u, bool raw)
{
	if (!m_evaluated)
		UpdateTesselatedData(true);
	return raw ? u : EstimateUParameterAtTravelledDistance(u);
}

CVornic3DVertex CVornicBasicPath::Evaluate(double u, bool raw)
{
	const double t = ToRawParameter(u, raw);
	return retrieve_evaluation_from(m_points, t);
}

CVornic3DVertex CVornicBasicPath::EvaluateDerivative(double u, bool raw)
{
	const double t = ToRawParameter(u, raw);
	return retrieve_evaluation_from(m_derivatives, t);
}

CVornic3DVertex CVornicBasicPath::EvaluateCenterOfCurvatureVector(double u, bool raw)
{
	const double t = ToRawParameter(u, raw);
	return retrieve_evaluation_from(m_curvatureCenters, t);
}

CVornic3DVertex CVornicBasicPath::EvaluateNormal(double u, bool raw)
{
	const double t = ToRawParameter(u, raw);
	return retrieve_evaluation_from(m_normals, t);
}

double CVornicBasicPath::EvaluateArcLength(double u, bool raw)
{
	const double t = ToRawParameter(u, raw);
	if (m_cumulativeLengths.empty())
		return 0.0;
	return retrieve_evaluation_from(m_cumulativeLengths, t);
}

// Inverts the length table. For lengths {0, 0.25, 1} and u = 0.5, lower_bound finds index 2, t0 is
// 0.5 and span 0.75, so the result is 0.5 + 0.5 * 0.25 / 0.75, about 0.667. A u above 1 counts as
// 1, a u of 0 or less gives 0, and so do fewer than two samples.
double CVornicBasicPath::EstimateUParameterAtTravelledDistance(double u)
{
	if (m_cumulativeLengths.empty())
		EvaluateCurveLengths();
	const std::vector<double>& lengths = m_cumulativeLengths;
	const size_t n = lengths.size();
	if (n < 2)
		return 0.0;
	const double a = std::min(1.0, u);
	const auto found = std::lower_bound(lengths.begin(), lengths.end(), a);
	if (found == lengths.end())
		return 1.0;
	const size_t i = static_cast<size_t>(found - lengths.begin());
	if (i == 0)
		return 0.0;
	const double last = static_cast<double>(n - 1);
	const double t0 = static_cast<double>(i - 1) / last;
	const double span = lengths[i] - lengths[i - 1];
	// Nearly coincident samples would mean dividing by almost zero, so the parameter of the
	// earlier one is returned.
	if (span < 1e-18)
		return t0;
	return t0 + (static_cast<double>(i) / last - t0) * (a - lengths[i - 1]) / span;
}

void CVornicBasicPath::UpdateTesselatedData(bool computeNormals)
{
	// Set before the sample count is requested: OverallPointsCount calls Length, which would
	// tessellate again and recurse without end if the flag were still false.
	m_evaluated = true;
	m_points.clear();
	m_derivatives.clear();
	m_curvatureCenters.clear();
	m_normals.clear();
	PerformEvaluate(OverallPointsCount(), computeNormals);
	m_cumulativeLengths.clear();
	EvaluateCurveLengths();

	CVornic3DVertex low = m_boundingBox.Min();
	CVornic3DVertex high = m_boundingBox.Max();
	for (const CVornic3DVertex& p : m_points)
	{
		low.SetXYZ(std::min(low.X(), p.X()), std::min(low.Y(), p.Y()), std::min(low.Z(), p.Z()));
		high.SetXYZ(std::max(high.X(), p.X()), std::max(high.Y(), p.Y()), std::max(high.Z(), p.Z()));
	}
	m_boundingBox.SetMin(low);
	m_boundingBox.SetMax(high);
}

// Sums the distances between neighbouring samples, then scales the sums to the range 0 to 1, while
// m_length keeps the unscaled total. Gaps of 1 and 3 give {0, 1, 4}, a length of 4 and the table
// {0, 0.25, 1}.
void CVornicBasicPath::EvaluateCurveLengths()
{
	m_cumulativeLengths.clear();
	if (m_points.empty())
		return;
	m_cumulativeLengths.reserve(m_points.size());
	m_cumulativeLengths.push_back(0.0);
	for (size_t k = 1; k < m_points.size(); ++k)
		m_cumulativeLengths.push_back(m_cumulativeLengths[k - 1] + m_points[k].Distance(m_points[k - 1]));
	m_length = m_cumulativeLengths.back();
	// A curve collapsed to a point keeps its unscaled sums, which avoids a division by zero.
	if (m_length < 1e-18)
		return;
	if (m_cumulativeLengths.size() >= 2)
	{
		for (size_t k = 1; k < m_cumulativeLengths.size(); ++k)
			m_cumulativeLengths[k] /= m_length;
		m_cumulativeLengths.back() = 1.0;
	}
}

double CVornicBasicPath::Length()
{
	if (!m_evaluated)
	{
		UpdateTesselatedData(true);
		EvaluateCurveLengths();
	}
	return m_length;
}

// The negated test also catches NaN, and the cap comes before the cast because converting a double
// beyond the unsigned range is undefined. A length of 0.05 gives 12.5 and is raised to 25.
unsigned int CVornicBasicPath::SamplesForLength(double length)
{
	const double samples = 250.0 * length;
	if (!(samples > 25.0))
		return 25;
	if (samples >= static_cast<double>(kMaxSamples))
		return kMaxSamples;
	return static_cast<unsigned int>(samples);
}

unsigned int CVornicBasicPath::OverallPointsCount() const
{
	// Length is not const, since it tessellates a path that has not been evaluated yet, hence the
	// cast.
	return SamplesForLength(const_cast<CVornicBasicPath*>(this)->Length());
}

CVornic3DVertex CVornicBasicPath::Min()
{
	if (!m_evaluated)
		UpdateTesselatedData(true);
	return m_boundingBox.Min();
}

CVornic3DVertex CVornicBasicPath::Max()
{
	if (!m_evaluated)
		UpdateTesselatedData(true);
	return m_boundingBox.Max();
}

CVornicBoundingBox CVornicBasicPath::BoundingBox()
{
	if (!m_boundingBox.IsValid())
	{
		// Min and Max may tessellate and so write to the box themselves. Their results are stored
		// first, then the corners are rebuilt from them, and only then is the box marked valid.
		const CVornic3DVertex low = Min();
		const CVornic3DVertex high = Max();
		m_boundingBox.SetMin(low);
		m_boundingBox.SetMax(high);
		m_boundingBox.RecomputeCorners();
		m_boundingBox.MarkAsValid(true);
	}
	return m_boundingBox;
}

void CVornicBasicPath::InvalidateBoundingBox()
{
	m_boundingBox.MarkAsValid(false);
}

bool CVornicBasicPath::IsClosed() const
{
	return m_closed;
}

// With update false only the flag changes and samples already taken stay in use; with true the
// curve is tessellated again at once.
void CVornicBasicPath::SetClosed(bool closed, bool update)
{
	m_closed = closed;
	if (update)
	{
		m_evaluated = false;
		UpdateTesselatedData(true);
	}
}

bool CVornicBasicPath::Valid() const
{
	return false;
}

} // namespace Vornic
