#include "VornicRect.h"

#include "VornicArchiveBase.h"

#include <cmath>

namespace Vornic
{

namespace
{
constexpr double kTolerance = 1e-9;
}

CVornicRect::CVornicRect(double top, double left, double bottom, double right)
	: m_left(left)
	, m_right(right)
	, m_top(top)
	, m_bottom(bottom)
{
}

double CVornicRect::Width() const
{
	return std::fabs(m_right - m_left);
}

double CVornicRect::Height() const
{
	return std::fabs(m_bottom - m_top);
}

double CVornicRect::AspectRatio() const
{
	const double h = m_top - m_bottom;
	return h > kTolerance ? (m_right - m_left) / h : 1.0;
}

void CVornicRect::SetAspectRatio(double ratio, bool keepHeight)
{
	const double h = m_top - m_bottom;
	const double w = m_right - m_left;
	if (h < kTolerance || w < kTolerance)
		return;
	if (keepHeight)
	{
		m_left = (m_left + w / 2.0) - h * ratio / 2.0;
		m_right = m_left + h * ratio;
		return;
	}
	if (ratio < kTolerance)
		return;
	m_bottom = (m_bottom + h / 2.0) - (w / ratio) / 2.0;
	m_top = m_bottom + w / ratio;
}

CVornicRect CVornicRect::operator+(const CVornicRect& o) const
{
	return CVornicRect(m_top + o.m_top, m_left + o.m_left, m_bottom + o.m_bottom, m_right + o.m_right);
}

CVornicRect CVornicRect::operator-(const CVornicRect& o) const
{
	return CVornicRect(m_top - o.m_top, m_left - o.m_left, m_bottom - o.m_bottom, m_right - o.m_right);
}

bool CVornicRect::operator==(const CVornicRect& o) const
{
	return std::fabs(m_top - o.m_top) < kTolerance && std::fabs(m_right - o.m_right) < kTolerance &&
		std::fabs(m_bottom - o.m_bottom) < kTolerance && std::fabs(m_left - o.m_left) < kTolerance;
}

bool CVornicRect::WriteIntoArchive(CVornicArchiveBase* archive)
{
	return archive != nullptr && archive->WriteDouble(m_left) && archive->WriteDouble(m_right) && archive->WriteDouble(m_top) &&
		archive->WriteDouble(m_bottom);
}

bool CVornicRect::ReadFromArchive(CVornicArchiveBase* archive)
{
	return archive != nullptr && archive->ReadDouble(&m_left) && archive->ReadDouble(&m_right) && archive->ReadDouble(&m_top) &&
		archive->ReadDouble(&m_bottom);
}

} // namespace Vornic
