#pragma once

namespace Vornic
{

class CVornicArchiveBase;

// An axis-aligned rectangle; the vertical axis points up, so top is normally the larger value.
class CVornicRect
{
public:
	CVornicRect() = default;
	CVornicRect(double top, double left, double bottom, double right);

	double Left() const { return m_left; }
	double Right() const { return m_right; }
	double Top() const { return m_top; }
	double Bottom() const { return m_bottom; }
	void setLeft(double value) { m_left = value; }
	void setRight(double value) { m_right = value; }
	void setTop(double value) { m_top = value; }
	void setBottom(double value) { m_bottom = value; }

	double Width() const;
	double Height() const;
	// Width over height; 1 for a rectangle without height.
	double AspectRatio() const;
	// Keeps the height (or the width) and the centre, and changes the other side to match the
	// ratio; nothing for a degenerate rectangle or, keeping the width, a ratio near zero.
	void SetAspectRatio(double ratio, bool keepHeight);

	CVornicRect operator+(const CVornicRect& other) const;
	CVornicRect operator-(const CVornicRect& other) const;
	bool operator==(const CVornicRect& other) const;
	bool operator!=(const CVornicRect& other) const { return !(*this == other); }

	// Doubles left, right, top, bottom.
	bool WriteIntoArchive(CVornicArchiveBase* archive);
	bool ReadFromArchive(CVornicArchiveBase* archive);

private:
	double m_left = -1.0;
	double m_right = 1.0;
	double m_top = 1.0;
	double m_bottom = -1.0;
};

} // namespace Vornic
