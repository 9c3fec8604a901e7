#include "VornicBasicPathComposite.h"

#include "VornicArchiveBase.h"

#include <cmath>

namespace Vornic
{

CVornicBasicPathComposite::CVornicBasicPathComposite() = default;

CVornicBasicPathComposite::CVornicBasicPathComposite(const CVornicBasicPathComposite& other)
	: CVornicBasicPath()
	, m_durations(other.m_durations)
	, m_endTimes(other.m_endTimes)
{
	m_closed = other.m_closed;
	for (const CVornicPtr<CVornicBasicPath>& path : other.m_subPaths)
		m_subPaths.emplace_back(path ? path->CreateCopy() : nullptr);
}

CVornicBasicPathComposite& CVornicBasicPathComposite::operator=(const CVornicBasicPathComposite& other)
{
	if (this == &other)
		return *this;
	std::vector<CVornicPtr<CVornicBasicPath>> copies;
	for (const CVornicPtr<CVornicBasicPath>& path : other.m_subPaths)
		copies.emplace_back(path ? path->CreateCopy() : nullptr);
	m_subPaths = std::move(copies);
	m_durations = other.m_durations;
	m_endTimes = other.m_endTimes;
	m_closed = other.m_closed;
	InvalidateBoundingBox();
	m_evaluated = false;
	return *this;
}

CVornicBasicPathComposite::~CVornicBasicPathComposite() = default;

void CVornicBasicPathComposite::Changed()
{
	InvalidateBoundingBox();
	NormalizePathDurations();
	m_evaluated = false;
}

void CVornicBasicPathComposite::PushSubPath(CVornicBasicPath* path)
{
	if (path == nullptr || path == this)
		return;
	m_subPaths.emplace_back(path);
	m_durations.push_back(0.0);
	m_endTimes.push_back(0.0);
	Changed();
}

void CVornicBasicPathComposite::InsertSubPath(CVornicBasicPath* path, int index)
{
	if (path == nullptr || path == this || index < 0 || static_cast<size_t>(index) > m_subPaths.size())
		return;
	m_subPaths.insert(m_subPaths.begin() + index, CVornicPtr<CVornicBasicPath>(path));
	m_durations.insert(m_durations.begin() + index, 0.0);
	m_endTimes.insert(m_endTimes.begin() + index, 0.0);
	Changed();
}

int CVornicBasicPathComposite::RemoveSubPath(CVornicBasicPath* path)
{
	const int index = GetSubPathIndex(path);
	if (index < 0)
		return -1;
	// The removed path may be released here; nothing refers to it afterwards.
	m_subPaths.erase(m_subPaths.begin() + index);
	m_durations.erase(m_durations.begin() + index);
	m_endTimes.erase(m_endTimes.begin() + index);
	Changed();
	return index;
}

void CVornicBasicPathComposite::InvalidatePathEvaluation()
{
	Changed();
}

void CVornicBasicPathComposite::NormalizePathDurations()
{
	if (m_subPaths.empty())
		return;
	const double total = Length();
	// A composite without length shares its parameter evenly instead of dividing by zero.
	const bool even = !(total > 0.0) || !std::isfinite(total);
	const double r = even ? 0.0 : 1.0 / total;
	const double share = 1.0 / static_cast<double>(m_subPaths.size());
	double running = 0.0;
	for (size_t k = 0; k < m_subPaths.size(); ++k)
	{
		m_durations[k] = even ? share : m_subPaths[k]->Length() * r;
		running += m_durations[k];
		m_endTimes[k] = running;
	}
}

CVornicBasicPath* CVornicBasicPathComposite::GetSubPathAt(size_t index) const
{
	return index < m_subPaths.size() ? m_subPaths[index].get() : nullptr;
}

int CVornicBasicPathComposite::GetSubPathIndex(const CVornicBasicPath* path) const
{
	for (size_t k = 0; k < m_subPaths.size(); ++k)
		if (m_subPaths[k].get() == path)
			return static_cast<int>(k);
	return -1;
}

CVornicBasicPath* CVornicBasicPathComposite::GetLatestPath() const
{
	return m_subPaths.empty() ? nullptr : m_subPaths.back().get();
}

void CVornicBasicPathComposite::ListSubPaths(std::vector<CVornicBasicPath*>& out) const
{
	for (const CVornicPtr<CVornicBasicPath>& path : m_subPaths)
		out.push_back(path.get());
}

void CVornicBasicPathComposite::ListPathsEndTimes(std::vector<double>& out) const
{
	out.insert(out.end(), m_endTimes.begin(), m_endTimes.end());
}

std::pair<int, double> CVornicBasicPathComposite::MapFromCompositeToSubPath(double u) const
{
	if (m_subPaths.empty())
		return {-1, 0.0};
	const double c = m_closed ? std::fmod(u, 1.0) : u;
	size_t k = m_endTimes.size() - 1;
	for (size_t i = 0; i < m_endTimes.size(); ++i)
		if (m_endTimes[i] >= c)
		{
			k = i;
			break;
		}
	const double start = m_endTimes[k] - m_durations[k];
	if (!(m_durations[k] > 0.0))
		return {static_cast<int>(k), 0.0};
	return {static_cast<int>(k), (c - start) / m_durations[k]};
}

double CVornicBasicPathComposite::MapFromSubPathToComposite(int index, double s) const
{
	if (index < 0 || static_cast<size_t>(index) >= m_subPaths.size())
		return 0.0;
	const size_t k = static_cast<size_t>(index);
	return m_endTimes[k] - m_durations[k] + s * m_durations[k];
}

bool CVornicBasicPathComposite::Valid() const
{
	if (m_subPaths.empty())
		return false;
	for (const CVornicPtr<CVornicBasicPath>& path : m_subPaths)
		if (!path->Valid())
			return false;
	return true;
}

double CVornicBasicPathComposite::Length()
{
	double total = 0.0;
	for (const CVornicPtr<CVornicBasicPath>& path : m_subPaths)
		total += path->Length();
	return total;
}

unsigned int CVornicBasicPathComposite::OverallPointsCount() const
{
	unsigned long long total = 0;
	for (const CVornicPtr<CVornicBasicPath>& path : m_subPaths)
		total += path->OverallPointsCount();
	return total > kMaxSamples ? kMaxSamples : static_cast<unsigned int>(total);
}

int CVornicBasicPathComposite::Type() const
{
	return eBasicPathType_COMPOSITE;
}

CVornicBasicPath* CVornicBasicPathComposite::CreateCopy()
{
	return new CVornicBasicPathComposite(*this);
}

void CVornicBasicPathComposite::PerformEvaluate(unsigned int count, bool computeNormals)
{
	if (count == 0 || m_subPaths.empty())
		return;
	for (unsigned int i = 0; i < count; ++i)
	{
		const double u = count == 1 ? 0.0 : static_cast<double>(i) / static_cast<double>(count - 1);
		const std::pair<int, double> mapped = MapFromCompositeToSubPath(u);
		CVornicBasicPath* path = m_subPaths[static_cast<size_t>(mapped.first)].get();
		const double s = mapped.second;
		m_points.push_back(path->Evaluate(s, true));
		m_derivatives.push_back(path->EvaluateDerivative(s, true));
		m_curvatureCenters.push_back(path->EvaluateCenterOfCurvatureVector(s, true));
		if (computeNormals)
			m_normals.push_back(path->EvaluateNormal(s, true));
	}
}

void CVornicBasicPathComposite::SampleForTessellation(std::vector<double>& parameters)
{
	for (size_t k = 0; k < m_subPaths.size(); ++k)
	{
		std::vector<double> own;
		m_subPaths[k]->SampleForTessellation(own);
		const double end = m_endTimes[k];
		const double start = end - m_durations[k];
		for (size_t i = (k == 0 ? 0 : 1); i < own.size(); ++i)
			parameters.push_back(start + own[i] * (end - start));
	}
	if (!parameters.empty())
		parameters.back() = 1.0;
}

bool CVornicBasicPathComposite::ArchiveReadWrite(CVornicArchiveBase& archive)
{
	if (archive.Version() < 11000)
		return true;
	if (!archive.OnBegin())
		return true;
	if (!CVornicBasicPath::ArchiveReadWrite(archive))
		return false;
	if (archive.IsReaderArchive())
	{
		// Composites nest through their records; a file cannot make the reader recurse without bound.
		static thread_local int depth = 0;
		if (depth >= kMaxNesting)
			return false;
		++depth;
		std::vector<CVornicPtr<CVornicBasicPath>> read;
		const bool ok = archive.PerformReadWrite(read);
		--depth;
		if (!ok)
			return false;
		m_subPaths.clear();
		m_durations.clear();
		m_endTimes.clear();
		for (CVornicPtr<CVornicBasicPath>& path : read)
			PushSubPath(path.get());
		Changed();
	}
	else if (!archive.PerformReadWrite(m_subPaths))
		return false;
	return archive.ReadWrite(m_closed);
}

} // namespace Vornic
