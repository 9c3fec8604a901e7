/*
 * Declares plain value types for formatted text: a container owns an ordered list of runs, and
 * each run carries its own text, colour and font, while the alignment belongs to the container as
 * a whole.
 */
#pragma once

#include "VornicColor.h"
#include "VornicFont.h"
#include "VornicString.h"

#include <cstdint>
#include <vector>

namespace Vornic
{

// One run of text with its colour and font.
class CVornicTextWithFormat
{
public:
	CVornicTextWithFormat();
	CVornicTextWithFormat(CVornicString text, CVornicColor color, CVornicFont font, bool option);
	CVornicTextWithFormat(const CVornicTextWithFormat& other);
	CVornicTextWithFormat& operator=(const CVornicTextWithFormat& other);
	~CVornicTextWithFormat();

	CVornicString m_text;
	CVornicColor m_color;
	CVornicFont m_font;
	// Zero-filled at construction and carried along by both kinds of copy.
	uint8_t m_reserved[16] = {};
	bool m_option = false;
};

// A block of runs.
class CVornicTextContainer
{
public:
	// The underlying type is fixed to int, so values without a name here can still be held.
	enum TextAlignment : int
	{
		eTextAlignment_DEFAULT = 0,
	};

	CVornicTextContainer();
	CVornicTextContainer(int unused, TextAlignment alignment);
	CVornicTextContainer(const CVornicTextContainer& other);
	CVornicTextContainer& operator=(const CVornicTextContainer& other);
	~CVornicTextContainer();

	TextAlignment m_alignment = eTextAlignment_DEFAULT;
	int m_reservedInteger = 0;
	std::vector<CVornicTextWithFormat> m_runs;
	std::vector<int> m_integers;
	uint8_t m_reserved[16] = {};
};

} // namespace Vornic
