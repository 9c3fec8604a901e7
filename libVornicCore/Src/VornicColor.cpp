/*
 * Holds a colour as four doubles, with the scaling, comparison and archiving that go with it. The
 * four-value constructor, SetRGBA256 and operator* pass through SetRGBA, which brings bright
 * colours back to 1. The single setters, MultiplyBy and ReadFromArchive store what they get, so a
 * colour can leave 0..1 that way.
 */
#include "VornicColor.h"

#include "VornicArchiveBase.h"

#include <algorithm>
#include <cmath>

namespace Vornic
{

namespace
{

constexpr double kTolerance = 1e-9;

} // namespace

CVornicColor::CVornicColor() = default;

CVornicColor::CVornicColor(double r, double g, double b, double a)
{
	SetRGBA(r, g, b, a);
}

CVornicColor::CVornicColor(const CVornicColor& other) = default;

CVornicColor& CVornicColor::operator=(const CVornicColor& other) = default;

CVornicColor::~CVornicColor() = default;

void CVornicColor::SetRGBA(double r, double g, double b, double a)
{
	// Dividing by the largest component keeps the proportions, and the 1.0 in the list leaves
	// colours already in range undivided: (2, 1, 0.5) becomes (1, 0.5, 0.25). Negative components
	// are not raised.
	const double m = std::max({r, g, b, 1.0});
	m_red = r / m;
	m_green = g / m;
	m_blue = b / m;
	m_alpha = a > 1.0 ? 1.0 : a;
}

void CVornicColor::SetRGBA256(int r, int g, int b, int a)
{
	SetRGBA(r / 255.0, g / 255.0, b / 255.0, a / 255.0);
}

void CVornicColor::SetR(double r) { m_red = r; }
void CVornicColor::SetG(double g) { m_green = g; }
void CVornicColor::SetB(double b) { m_blue = b; }
void CVornicColor::SetA(double a) { m_alpha = a; }

void CVornicColor::Clear()
{
	m_red = m_green = m_blue = 0.0;
	m_alpha = 1.0;
}

double CVornicColor::R() const { return m_red; }
double CVornicColor::G() const { return m_green; }
double CVornicColor::B() const { return m_blue; }
double CVornicColor::A() const { return m_alpha; }

void CVornicColor::EnforceColorLimits()
{
	for (double* c : {&m_red, &m_green, &m_blue, &m_alpha})
	{
		if (*c < 0.0)
			*c = 0.0;
		else if (*c > 1.0)
			*c = 0.9999;
	}
}

void CVornicColor::MultiplyBy(double f)
{
	// No limit applies here: (0.5, 0.25, 0) times 4 is stored as (2, 1, 0), where operator*
	// returns (1, 0.5, 0).
	m_red *= f;
	m_green *= f;
	m_blue *= f;
}

CVornicColor CVornicColor::operator*(double f)
{
	return CVornicColor(m_red * f, m_green * f, m_blue * f, m_alpha);
}

bool CVornicColor::operator==(const CVornicColor& other) const
{
	return std::fabs(m_red - other.m_red) <= kTolerance && std::fabs(m_green - other.m_green) <= kTolerance &&
		std::fabs(m_blue - other.m_blue) <= kTolerance;
}

bool CVornicColor::operator!=(const CVornicColor& other) const
{
	return !(*this == other);
}

bool CVornicColor::operator<(const CVornicColor& other) const
{
	if (m_red != other.m_red)
		return m_red < other.m_red;
	if (m_green != other.m_green)
		return m_green < other.m_green;
	if (m_blue != other.m_blue)
		return m_blue < other.m_blue;
	return m_alpha < other.m_alpha;
}

bool CVornicColor::IsGrayScale() const
{
	// All three pairs are tested because a tolerance does not carry over: with green 0.9e-9 above
	// red and blue 0.9e-9 below it, green and blue are 1.8e-9 apart.
	return std::fabs(m_red - m_green) <= kTolerance && std::fabs(m_red - m_blue) <= kTolerance &&
		std::fabs(m_green - m_blue) <= kTolerance;
}

bool CVornicColor::ReadFromArchive(CVornicArchiveBase* archive)
{
	return archive->ReadDouble(&m_red) && archive->ReadDouble(&m_green) && archive->ReadDouble(&m_blue) &&
		archive->ReadDouble(&m_alpha);
}

bool CVornicColor::WriteIntoArchive(CVornicArchiveBase* archive)
{
	return archive->WriteDouble(m_red) && archive->WriteDouble(m_green) && archive->WriteDouble(m_blue) &&
		archive->WriteDouble(m_alpha);
}

} // namespace Vornic
