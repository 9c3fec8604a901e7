#include "VornicBasicPathLineSegment.h"

#include "VornicArchiveBase.h"
#include "VornicBsplinePath.h"

#include <cmath>

namespace Vornic
{

CVornicBasicPathLineSegment::CVornicBasicPathLineSegment() = default;

CVornicBasicPathLineSegment::CVornicBasicPathLineSegment(const CVornicNormal& a, const CVornicNormal& b)
	: m_a(std::make_unique<CVornicNormal>(a))
	, m_b(std::make_unique<CVornicNormal>(b))
{
}

CVornicBasicPathLineSegment::CVornicBasicPathLineSegment(const CVornicBasicPathLineSegment& other)
	: CVornicBasicPath()
{
	if (other.m_a)
		m_a = std::make_unique<CVornicNormal>(*other.m_a);
	if (other.m_b)
		m_b = std::make_unique<CVornicNormal>(*other.m_b);
}

CVornicBasicPathLineSegment& CVornicBasicPathLineSegment::operator=(const CVornicBasicPathLineSegment& other)
{
	if (this == &other)
		return *this;
	// Ends that one side lacks are taken over as the source has them.
	if (other.m_a)
		m_a = std::make_unique<CVornicNormal>(*other.m_a);
	else
		m_a.reset();
	if (other.m_b)
		m_b = std::make_unique<CVornicNormal>(*other.m_b);
	else
		m_b.reset();
	m_closed = false;
	Changed();
	return *this;
}

CVornicBasicPathLineSegment::~CVornicBasicPathLineSegment() = default;

void CVornicBasicPathLineSegment::Changed()
{
	m_evaluated = false;
	InvalidateBoundingBox();
}

void CVornicBasicPathLineSegment::SetPointA(const CVornicNormal& point)
{
	m_a = std::make_unique<CVornicNormal>(point);
	Changed();
}

void CVornicBasicPathLineSegment::SetPointB(const CVornicNormal& point)
{
	m_b = std::make_unique<CVornicNormal>(point);
	Changed();
}

void CVornicBasicPathLineSegment::SetNormals(const CVornic3DVertex& direction)
{
	if (m_a)
		m_a->Direction() = direction;
	if (m_b)
		m_b->Direction() = direction;
	Changed();
}

void CVornicBasicPathLineSegment::SwapEnds()
{
	std::swap(m_a, m_b);
	Changed();
}

bool CVornicBasicPathLineSegment::Valid() const
{
	return m_a && m_b;
}

double CVornicBasicPathLineSegment::Length()
{
	if (!Valid())
		return 0.0;
	return m_a->Point().Distance(m_b->Point());
}

bool CVornicBasicPathLineSegment::IsClosed() const
{
	return false;
}

int CVornicBasicPathLineSegment::Type() const
{
	return eBasicPathType_LINE_SEGMENT;
}

void CVornicBasicPathLineSegment::SampleForTessellation(std::vector<double>& parameters)
{
	parameters.push_back(0.0);
	parameters.push_back(1.0);
}

CVornicBasicPath* CVornicBasicPathLineSegment::CreateCopy()
{
	return new CVornicBasicPathLineSegment(*this);
}

void CVornicBasicPathLineSegment::PerformEvaluate(unsigned int count, bool computeNormals)
{
	if (!Valid() || count == 0)
		return;
	const CVornic3DVertex& a = m_a->Point();
	const CVornic3DVertex& b = m_b->Point();
	const double step = 1.0 / static_cast<double>(count);
	m_points.reserve(count);
	double x = 0.0;
	for (unsigned int k = 0; k < count; ++k)
	{
		m_points.push_back(a * (1.0 - x) + b * x);
		x += step;
	}
	m_points.back() = b;

	CVornic3DVertex direction = b - a;
	const double length = direction.Length();
	// Coinciding ends have no direction; the normalisation then picks its fallback.
	if (length > 0.0)
		direction = direction / length;
	direction.Normalize();
	m_derivatives.assign(count, direction);

	if (!computeNormals)
		return;
	const CVornic3DVertex& na = m_a->Direction();
	const CVornic3DVertex& nb = m_b->Direction();
	double blend = 0.0;
	// Bounded by the count so that accumulated rounding cannot run on.
	for (unsigned int k = 0; k < count && std::fabs(blend - 1.0) > 1e-9; ++k)
	{
		CVornic3DVertex n = na * (1.0 - blend) + nb * blend;
		n.Normalize();
		m_normals.push_back(n);
		blend += step;
	}
	if (!m_normals.empty() && !m_derivatives.empty())
		m_curvatureCenters.assign(count, m_derivatives.back() ^ m_normals.back());
}

std::pair<CVornic3DVertex, bool> CVornicBasicPathLineSegment::IsPointOnLineSegment(const CVornic3DVertex& point)
{
	return CVornicBSplineEvaluater::getInstance()->IsPointOnLineSegment(this, point);
}

CVornic3DVertex CVornicBasicPathLineSegment::GetNormalBasedOnLineSegmentDistance(const CVornic3DVertex& point,
	const CVornicNormal& a, const CVornicNormal& b)
{
	const double length = a.Point().Distance(b.Point());
	const double da = point.Distance(a.Point());
	const double db = point.Distance(b.Point());
	return (a.Direction() * db / length + b.Direction() * da / length) / 2.0;
}

bool CVornicBasicPathLineSegment::ArchiveReadWrite(CVornicArchiveBase& archive)
{
	if (archive.Version() < 11000)
		return true;
	if (!archive.OnBegin())
		return true;
	if (!CVornicBasicPath::ArchiveReadWrite(archive))
		return false;
	for (std::unique_ptr<CVornicNormal>* end : {&m_a, &m_b})
	{
		CVornicNormal* pointer = end->get();
		if (!archive.ReadWrite(pointer))
			return false;
		if (archive.IsReaderArchive())
		{
			if (pointer != end->get())
				end->reset(pointer);
			Changed();
		}
	}
	return archive.ReadWrite(m_closed);
}

CVornicBasicPathPolyLine::CVornicBasicPathPolyLine(size_t count)
	: m_vertices(count)
{
}

CVornicBasicPathPolyLine::CVornicBasicPathPolyLine(const std::vector<CVornic3DVertex>& points)
	: m_vertices(points)
{
}

CVornicBasicPathPolyLine::CVornicBasicPathPolyLine(const CVornicBasicPathPolyLine& other)
	: CVornicBasicPath()
	, m_vertices(other.m_vertices)
	, m_polylineClosed(other.m_polylineClosed)
{
}

CVornicBasicPathPolyLine& CVornicBasicPathPolyLine::operator=(const CVornicBasicPathPolyLine& other)
{
	m_vertices = other.m_vertices;
	m_polylineClosed = other.m_polylineClosed;
	return *this;
}

CVornicBasicPathPolyLine::~CVornicBasicPathPolyLine() = default;

bool CVornicBasicPathPolyLine::ArchiveReadWrite(CVornicArchiveBase&)
{
	return true;
}

CVornic3DVertex CVornicBasicPathPolyLine::Evaluate(double u, bool)
{
	const size_t n = m_vertices.size();
	if (n == 0)
		return CVornic3DVertex();
	if (!(u > 0.0))
		u = 0.0;
	if (u > 1.0)
		u = 1.0;
	const double segments = static_cast<double>(m_polylineClosed ? n : n - 1);
	const double x = segments * u;
	size_t lo = static_cast<size_t>(std::floor(x));
	if (lo > n - 1)
		lo = n - 1;
	size_t hi = static_cast<size_t>(std::ceil(x));
	if (hi >= n)
		hi = m_polylineClosed ? 0 : n - 1;
	const double f = x - static_cast<double>(lo);
	return m_vertices[lo] * (1.0 - f) + m_vertices[hi] * f;
}

double CVornicBasicPathPolyLine::Length()
{
	return CVornicBasicPath::Length();
}

void CVornicBasicPathPolyLine::SetClosed(bool closed, bool)
{
	m_polylineClosed = closed;
}

bool CVornicBasicPathPolyLine::IsClosed() const
{
	return m_polylineClosed;
}

size_t CVornicBasicPathPolyLine::GetComplexity() const
{
	return m_vertices.size();
}

void CVornicBasicPathPolyLine::SetPointAt(long long index, const CVornic3DVertex& point)
{
	if (index < 0 || static_cast<unsigned long long>(index) >= m_vertices.size())
		return;
	m_vertices[static_cast<size_t>(index)] = point;
}

} // namespace Vornic
