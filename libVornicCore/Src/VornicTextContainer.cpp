/*
 * Implements copying and construction for formatted text runs and for the container that holds
 * them. Both classes list their fields by hand, so a field added to either one must also be added
 * to its copy constructor and its assignment.
 */
#include "VornicTextContainer.h"

#include <cstring>

namespace Vornic
{

CVornicTextWithFormat::CVornicTextWithFormat() = default;

CVornicTextWithFormat::CVornicTextWithFormat(CVornicString text, CVornicColor color, CVornicFont font, bool option)
	: m_text(text)
	, m_color(color)
	, m_font(font)
	, m_option(option)
{
}

CVornicTextWithFormat::CVornicTextWithFormat(const CVornicTextWithFormat& other)
	: m_text(other.m_text)
	, m_color(other.m_color)
	, m_font(other.m_font)
	, m_option(other.m_option)
{
	// An array member cannot be copied with a plain initializer from another array, hence memcpy;
	// sizeof gives all 16 bytes because m_reserved is an array and not a pointer.
	std::memcpy(m_reserved, other.m_reserved, sizeof m_reserved);
}

CVornicTextWithFormat& CVornicTextWithFormat::operator=(const CVornicTextWithFormat& other)
{
	if (this == &other)
		return *this;
	m_text = other.m_text;
	m_color = other.m_color;
	m_font = other.m_font;
	std::memcpy(m_reserved, other.m_reserved, sizeof m_reserved);
	m_option = other.m_option;
	return *this;
}

CVornicTextWithFormat::~CVornicTextWithFormat() = default;

CVornicTextContainer::CVornicTextContainer() = default;

// The first argument is ignored; the container starts without runs or integers.
CVornicTextContainer::CVornicTextContainer(int, TextAlignment alignment)
	: m_alignment(alignment)
{
}

CVornicTextContainer::CVornicTextContainer(const CVornicTextContainer& other)
	: m_alignment(other.m_alignment)
	, m_reservedInteger(other.m_reservedInteger)
	, m_runs(other.m_runs)
	, m_integers(other.m_integers)
{
	std::memcpy(m_reserved, other.m_reserved, sizeof m_reserved);
}

CVornicTextContainer& CVornicTextContainer::operator=(const CVornicTextContainer& other)
{
	if (this == &other)
		return *this;
	m_alignment = other.m_alignment;
	m_reservedInteger = other.m_reservedInteger;
	// Copies the runs by value, so adding or removing runs in one container later leaves the other
	// one's list alone.
	m_runs = other.m_runs;
	m_integers = other.m_integers;
	std::memcpy(m_reserved, other.m_reserved, sizeof m_reserved);
	return *this;
}

CVornicTextContainer::~CVornicTextContainer() = default;

} // namespace Vornic
