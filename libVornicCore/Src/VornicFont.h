#pragma once

#include "VornicDataMembersManager.h"
#include "VornicString.h"

#include <set>

namespace Vornic
{

// The font of a text in a scene: family name, size, style flags, the files of the four faces and
// the metrics measured for it.
class CVornicFont : public CVornicDataMembersManager
{
public:
	CVornicFont();
	CVornicFont(const CVornicFont& other);
	CVornicFont& operator=(const CVornicFont& other);
	~CVornicFont() override;

	void SetFontName(CVornicString name);
	CVornicString FontName() const;
	void SetFontSize(double size);
	double FontSize() const;

	void SetFontFileNormal(CVornicString file);
	CVornicString FontFileNormal() const;
	void SetFontFileBold(CVornicString file);
	CVornicString FontFileBold() const;
	void SetFontFileBoldItalic(CVornicString file);
	CVornicString FontFileBoldItalic() const;
	void SetFontFileItalic(CVornicString file);
	CVornicString FontFileItalic() const;

	bool HasNormal() const;
	bool HasBold() const;
	bool HasItalic() const;
	bool HasBoldItalic() const;

	// At most one of bold, italic and bold italic is set.
	void SetBold(bool b);
	void SetItalic(bool b);
	void SetBoldItalic(bool b);
	bool IsBold() const;
	bool IsItalic() const;
	bool IsBoldItalic() const;

	void SetUnderline(bool underline);
	bool IsUnderline() const;
	void SetFontInPoints(bool points);
	bool IsFontInPoints() const;

	void SetAscent(int value);
	int GetAscent() const;
	void SetDescent(int value);
	int GetDescent() const;
	void SetLeading(int value);
	int GetLeading() const;
	void SetLineSpacing(int value);
	int GetLineSpacing() const;

	// Name, size, the four files and the three style flags; not underline, points or metrics.
	bool operator==(const CVornicFont& other) const;
	bool operator!=(const CVornicFont& other) const;

	bool IsWebSafefont() const;

	bool WriteIntoArchive(CVornicArchiveBase* archive) override;
	bool ReadFromArchive(CVornicArchiveBase* archive) override;

	// Nine members after the base's: the name, the four files, the size and the three styles.
	void* DataMemberSearch(int index, enumDataMemberType& type, CVornicString& name, bool update) override;

private:
	void CopyMembers(const CVornicFont& other);

	static std::set<CVornicString> m_webSafeFonts;

	CVornicString m_fontName;
	double m_fontSize = 1.0;
	CVornicString m_fontFileNormal;
	CVornicString m_fontFileBold;
	CVornicString m_fontFileBoldItalic;
	CVornicString m_fontFileItalic;
	int m_ascent = 0;
	int m_descent = 0;
	int m_leading = 0;
	int m_lineSpacing = 0;
	bool m_bold = false;
	bool m_italic = false;
	bool m_boldItalic = false;
	bool m_underline = false;
	bool m_points = false;
};

} // namespace Vornic
