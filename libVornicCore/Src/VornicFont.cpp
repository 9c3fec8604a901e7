/*
 * Holds a font description, compares and copies it, and exposes it in two further ways: as
 * numbered data members for generic access, and as a fixed sequence of archive fields. The style
 * setters keep bold, italic and bold italic exclusive. The archive reader accepts older layouts by
 * version, while the writer produces just the newest one, so the two must change together. The
 * names of web-safe fonts sit in one static set shared by the fonts.
 */
#include "VornicFont.h"

#include "VornicArchiveBase.h"

namespace Vornic
{

namespace
{

const wchar_t* const safeFontsName[] = {L"Arial", L"Helvetica", L"sans-serif", L"Arial Black", L"Gadget",
	L"Bookman Old Style", L"Comic Sans MS", L"cursive", L"Courier", L"monospace", L"Courier New", L"Garamond",
	L"serif", L"Georgia", L"Charcoal", L"Impact", L"Lucida Console", L"Monaco", L"Lucida Sans Unicode",
	L"Lucida Grande", L"MS Sans Serif", L"Geneva", L"New York", L"MS Serif", L"Palatino Linotype",
	L"Book Antiqua", L"Palatino", L"Symbol", L"Tahoma", L"Times New Roman", L"Times", L"Trebuchet MS",
	L"Verdana", L"Webdings", L"Wingdings", L"Zapf Dingbats", L""};

std::set<CVornicString> WebSafeNames()
{
	std::set<CVornicString> names;
	// No count is kept: the walk ends at the first entry whose first character is zero, so the
	// table must keep such an entry last.
	for (const wchar_t* const* name = safeFontsName; **name != 0; ++name)
		names.insert(CVornicString(*name));
	return names;
}

} // namespace

// Filled while the library loads, so that the first lookups cannot race.
std::set<CVornicString> CVornicFont::m_webSafeFonts = WebSafeNames();

CVornicFont::CVornicFont()
	: CVornicDataMembersManager(false)
{
}

// A copy carries the font's own members only: its data-member base starts fresh, and an
// assignment leaves the target's base as it was.
CVornicFont::CVornicFont(const CVornicFont& other)
	: CVornicDataMembersManager(false)
{
	CopyMembers(other);
}

CVornicFont& CVornicFont::operator=(const CVornicFont& other)
{
	if (this != &other)
		CopyMembers(other);
	return *this;
}

CVornicFont::~CVornicFont() = default;

// Shared by the copy constructor and the assignment, so a new member of the font must be added
// here or copies will lose it.
void CVornicFont::CopyMembers(const CVornicFont& other)
{
	m_fontName = other.m_fontName;
	m_fontSize = other.m_fontSize;
	m_fontFileNormal = other.m_fontFileNormal;
	m_fontFileBold = other.m_fontFileBold;
	m_fontFileBoldItalic = other.m_fontFileBoldItalic;
	m_fontFileItalic = other.m_fontFileItalic;
	m_ascent = other.m_ascent;
	m_descent = other.m_descent;
	m_leading = other.m_leading;
	m_lineSpacing = other.m_lineSpacing;
	m_bold = other.m_bold;
	m_italic = other.m_italic;
	m_boldItalic = other.m_boldItalic;
	m_underline = other.m_underline;
	m_points = other.m_points;
}

void CVornicFont::SetFontName(CVornicString name) { m_fontName = name; }
CVornicString CVornicFont::FontName() const { return m_fontName; }
void CVornicFont::SetFontSize(double size) { m_fontSize = size; }
double CVornicFont::FontSize() const { return m_fontSize; }

void CVornicFont::SetFontFileNormal(CVornicString file) { m_fontFileNormal = file; }
CVornicString CVornicFont::FontFileNormal() const { return m_fontFileNormal; }
void CVornicFont::SetFontFileBold(CVornicString file) { m_fontFileBold = file; }
CVornicString CVornicFont::FontFileBold() const { return m_fontFileBold; }
void CVornicFont::SetFontFileBoldItalic(CVornicString file) { m_fontFileBoldItalic = file; }
CVornicString CVornicFont::FontFileBoldItalic() const { return m_fontFileBoldItalic; }
void CVornicFont::SetFontFileItalic(CVornicString file) { m_fontFileItalic = file; }
CVornicString CVornicFont::FontFileItalic() const { return m_fontFileItalic; }

// A face counts as present when a file name is set for it; the file itself is not looked for.
bool CVornicFont::HasNormal() const { return !m_fontFileNormal.IsEmpty(); }
bool CVornicFont::HasBold() const { return !m_fontFileBold.IsEmpty(); }
bool CVornicFont::HasItalic() const { return !m_fontFileItalic.IsEmpty(); }
bool CVornicFont::HasBoldItalic() const { return !m_fontFileBoldItalic.IsEmpty(); }

// Turning a style on clears the other two, but turning it off leaves them alone. After
// SetItalic(true), SetBold(false) keeps italic on, while SetBold(true) ends with just bold.
void CVornicFont::SetBold(bool b)
{
	m_bold = b;
	if (b)
		m_italic = m_boldItalic = false;
}

void CVornicFont::SetItalic(bool b)
{
	m_italic = b;
	if (b)
		m_bold = m_boldItalic = false;
}

void CVornicFont::SetBoldItalic(bool b)
{
	m_boldItalic = b;
	if (b)
		m_bold = m_italic = false;
}

bool CVornicFont::IsBold() const { return m_bold; }
bool CVornicFont::IsItalic() const { return m_italic; }
bool CVornicFont::IsBoldItalic() const { return m_boldItalic; }

void CVornicFont::SetUnderline(bool underline) { m_underline = underline; }
bool CVornicFont::IsUnderline() const { return m_underline; }
void CVornicFont::SetFontInPoints(bool points) { m_points = points; }
bool CVornicFont::IsFontInPoints() const { return m_points; }

void CVornicFont::SetAscent(int value) { m_ascent = value; }
int CVornicFont::GetAscent() const { return m_ascent; }
void CVornicFont::SetDescent(int value) { m_descent = value; }
int CVornicFont::GetDescent() const { return m_descent; }
void CVornicFont::SetLeading(int value) { m_leading = value; }
int CVornicFont::GetLeading() const { return m_leading; }
void CVornicFont::SetLineSpacing(int value) { m_lineSpacing = value; }
int CVornicFont::GetLineSpacing() const { return m_lineSpacing; }

// Sizes are compared exactly, with no tolerance, so 1.5 and 1.5000001 make two fonts different.
bool CVornicFont::operator==(const CVornicFont& other) const
{
	return m_fontName == other.m_fontName && m_fontSize == other.m_fontSize &&
		m_fontFileNormal == other.m_fontFileNormal && m_fontFileBold == other.m_fontFileBold &&
		m_fontFileBoldItalic == other.m_fontFileBoldItalic && m_fontFileItalic == other.m_fontFileItalic &&
		m_bold == other.m_bold && m_italic == other.m_italic && m_boldItalic == other.m_boldItalic;
}

bool CVornicFont::operator!=(const CVornicFont& other) const
{
	return !(*this == other);
}

// Looks for the whole font name as one entry of the set, so a list of several family names in one
// string is not split up. An empty set is filled again first.
bool CVornicFont::IsWebSafefont() const
{
	if (m_webSafeFonts.empty())
		m_webSafeFonts = WebSafeNames();
	return m_webSafeFonts.count(m_fontName) != 0;
}

// Numbers the font's members after those of the base class. If the base has 3, the count query
// leaves 12 in the count field, index 3 is the font name, index 11 is the bold italic flag and
// index 12 gives null. The returned address points into this font, so it must not be used after
// the font is gone.
void* CVornicFont::DataMemberSearch(int index, enumDataMemberType& type, CVornicString& name, bool update)
{
	// The base is queried with local copies, so that the caller's type and name stay untouched.
	// The query is repeated on each call because an earlier count query left the field at base +
	// 9, which would shift the font's own indices.
	enumDataMemberType baseType = type;
	CVornicString baseName;
	CVornicDataMembersManager::DataMemberSearch(kCountQuery, baseType, baseName, false);
	const int base = MemberCountField();
	if (index == kCountQuery)
	{
		SetMemberCountField(base + 9);
		return nullptr;
	}
	if (index < base)
		return CVornicDataMembersManager::DataMemberSearch(index, type, name, update);
	struct Member
	{
		const wchar_t* name;
		enumDataMemberType type;
		void* address;
	};
	// The position in this table is the member's public index, and the type tells the caller how
	// to treat the untyped address, so both must match the field. A new row also needs the three
	// 9s in this method raised.
	const Member members[9] = {{L"Font Name", eDataMemberType_String, &m_fontName},
		{L"Font File Normal", eDataMemberType_String, &m_fontFileNormal},
		{L"Font File Bold", eDataMemberType_String, &m_fontFileBold},
		{L"Font File Bold Italic", eDataMemberType_String, &m_fontFileBoldItalic},
		{L"Font File Italic", eDataMemberType_String, &m_fontFileItalic},
		{L"Font Size", eDataMemberType_Double, &m_fontSize}, {L"IsBold", eDataMemberType_Bool, &m_bold},
		{L"IsItalic", eDataMemberType_Bool, &m_italic}, {L"IsBoldItalic", eDataMemberType_Bool, &m_boldItalic}};
	const int own = index - base;
	// Type and name are left as they were when the index is past the end.
	if (own < 0 || own >= 9)
		return nullptr;
	type = members[own].type;
	name = members[own].name;
	return members[own].address;
}

// Stops at the first write that fails. The order is the one ReadFromArchive expects for version
// 10010 and up, with the size as a double. Underline, the points flag and the metrics are not
// stored, so they do not survive a round trip.
bool CVornicFont::WriteIntoArchive(CVornicArchiveBase* archive)
{
	return archive->WriteString(m_fontName) && archive->WriteDouble(m_fontSize) &&
		archive->WriteString(m_fontFileNormal) && archive->WriteString(m_fontFileBold) &&
		archive->WriteString(m_fontFileBoldItalic) && archive->WriteString(m_fontFileItalic) &&
		archive->WriteBool(m_bold) && archive->WriteBool(m_italic) && archive->WriteBool(m_boldItalic);
}

// Older files store the size as an integer in twelfths and end after it; the gates follow the
// version of the archive being read.
bool CVornicFont::ReadFromArchive(CVornicArchiveBase* archive)
{
	const unsigned int version = archive->Version();
	if (!archive->ReadString(&m_fontName))
		return false;
	// Between 10008 and 10009 the size is still an integer although the files and flags already
	// follow it, which is why the two version tests are separate.
	if (version < 10010)
	{
		unsigned int size = 0;
		if (!archive->ReadInt(&size))
			return false;
		// The cast to int comes before the division so that a negative size keeps its sign; 18
		// gives 1.5. Dividing by 12.0 rather than 12 keeps the fraction.
		m_fontSize = static_cast<int>(size) / 12.0;
	}
	else if (!archive->ReadDouble(&m_fontSize))
	{
		return false;
	}
	// The face files and style flags keep the values they had before the read, so read into a new
	// font if defaults are wanted.
	if (version < 10008)
		return true;
	return archive->ReadString(&m_fontFileNormal) && archive->ReadString(&m_fontFileBold) &&
		archive->ReadString(&m_fontFileBoldItalic) && archive->ReadString(&m_fontFileItalic) &&
		archive->ReadBool(&m_bold) && archive->ReadBool(&m_italic) && archive->ReadBool(&m_boldItalic);
}

} // namespace Vornic
