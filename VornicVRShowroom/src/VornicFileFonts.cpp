/*
 * Builds two font lists from the font files on disk, a general one and one for PDF, and turns a
 * font description back into a file path. Each list is a pair of tables: one maps a file's base
 * name to its path, the other maps a family to a font whose faces hold such base names.
 * FillSystemFonts scans the folders and passes each accepted name to addFontToFontsList, which
 * works out family and style. FontFullFileName goes the other way, from face to base name to path.
 * The tables are static and last as long as the process.
 */
#include "VornicFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>

#include "Vornic3DTextGeometryGenerator.h"
#include "VornicConvert.h"

namespace Vornic
{

namespace
{

// The general list holds the files that the core library's 3D-text geometry generator accepts.
// Its default generator accepts none, so the general list stays empty until a host installs one.
bool IsSupportedBy3DText(const QString& path)
{
	return Vornic::CVornic3DTextGeometryGenerator::getInstance()->IsSupportedFont(V(path));
}

// Fontconfig keeps font families in nested folders; the listing is bounded so that a link loop
// or a huge tree cannot stall the showroom.
constexpr int kMaxFontFiles = 20000;

} // namespace

std::map<CVornicString, CVornicString>& CVornicFile::FontFiles()
{
	// The key is the file name without folder and extension, the value the absolute path.
	static std::map<CVornicString, CVornicString> table;
	return table;
}

std::map<CVornicString, CVornicString>& CVornicFile::PdfFontFiles()
{
	static std::map<CVornicString, CVornicString> table;
	return table;
}

std::map<CVornicString, CVornicFont>& CVornicFile::FontNames()
{
	// Keyed by family. The face entries of each font hold base names, which are the keys of
	// FontFiles, not paths.
	static std::map<CVornicString, CVornicFont> table;
	return table;
}

std::map<CVornicString, CVornicFont>& CVornicFile::PdfFontNames()
{
	static std::map<CVornicString, CVornicFont> table;
	return table;
}

std::vector<CVornicString> CVornicFile::SystemFontFolders()
{
	// The order counts twice: a later folder's file replaces an earlier one with the same base
	// name, so the user's own fonts win over the system's, and the file limit is used up from the
	// front.
	std::vector<CVornicString> folders {V("/usr/share/fonts"), V("/usr/local/share/fonts")};
	const QString home = QDir::homePath();
	folders.push_back(V(home + "/.local/share/fonts"));
	folders.push_back(V(home + "/.fonts"));
	return folders;
}

void CVornicFile::FillSystemFonts(bool pdf)
{
	std::map<CVornicString, CVornicString>& files = pdf ? PdfFontFiles() : FontFiles();
	// A filled table is never scanned again, so fonts installed while the program runs do not
	// appear. A scan that found nothing leaves the table empty and is repeated at the next call.
	if (!files.empty())
		return;
	// One counter runs across all the folders, so the limit bounds the whole scan rather than each
	// folder.
	int seen = 0;
	for (const CVornicString& folder : SystemFontFolders())
	{
		QStringList paths;
		QDirIterator it(Q(folder), QDir::Files, QDirIterator::Subdirectories);
		while (it.hasNext() && seen < kMaxFontFiles)
		{
			paths.append(it.next());
			++seen;
		}
		// The iterator promises no order. Sorting makes the outcome repeatable when two files
		// share a base name, since the last one assigned stays.
		paths.sort(Qt::CaseInsensitive);
		for (const QString& path : paths)
		{
			const QString absolute = QFileInfo(path).absoluteFilePath();
			if (!pdf && !IsSupportedBy3DText(absolute))
				continue;
			CVornicString base = V(absolute);
			base.RemovePath();
			base.RemoveExt();
			files[base] = V(absolute);
			addFontToFontsList(base, pdf);
		}
	}
}

void CVornicFile::addFontToFontsList(CVornicString name, bool pdf)
{
	const QString text = Q(name);
	bool boldItalic = false;
	bool bold = false;
	bool italic = false;
	QString family;
	// An ampersand marks a file that holds several faces, so the flags are read from anywhere in
	// the name instead of from the end of a family name.
	if (text.contains('&'))
	{
		bold = text.contains("bold", Qt::CaseInsensitive);
		italic = text.contains("italic", Qt::CaseInsensitive) || text.contains("oblique", Qt::CaseInsensitive);
		boldItalic = bold && italic;
	}
	else
	{
		static const QRegularExpression p1(
			"^(.*)([ -]+)([Bb][Oo][Ll][Dd]) *(([Ii][[Tt]([Aa][Ll][Ii][Cc])?)|[Oo][Bb][Ll][Ii][Qq][Uu][Ee])(.*)$");
		static const QRegularExpression p2("^(.*)([ -]+)([Bb][Oo][Ll][Dd])(.*)$");
		static const QRegularExpression p3("^(.*)([ -]+)(([Ii][Tt][Aa][Ll][Ii][Cc])|([Oo][Bb][Ll][Ii][Qq][Uu][Ee]))(.*)$");
		const QRegularExpressionMatch m1 = p1.match(text);
		// The combined pattern has to be tried first: "Arial Bold Italic" also fits the bold
		// pattern and would be filed as plain bold. Here it gives family "Arial" and the
		// bold-italic face, as "DejaVuSans-BoldOblique" gives "DejaVuSans".
		if (m1.hasMatch())
		{
			family = m1.captured(1);
			boldItalic = true;
		}
		else
		{
			const QRegularExpressionMatch m2 = p2.match(text);
			if (m2.hasMatch())
			{
				family = m2.captured(1);
				bold = true;
			}
			const QRegularExpressionMatch m3 = p3.match(text);
			if (m3.hasMatch())
			{
				family = m3.captured(1);
				italic = true;
			}
		}
	}
	const bool anyFlag = boldItalic || bold || italic;
	if (text.contains('&') || !anyFlag)
	{
		const qsizetype at = text.lastIndexOf(" (");
		// Drops a trailing remark in brackets: "Foo (TrueType)" becomes "Foo". Requiring a
		// position above 0 keeps a name that starts with the bracket from ending up empty.
		family = at > 0 ? text.left(at) : text;
	}
	if (!anyFlag)
	{
		// The forms with a separator go first, or "DejaVuSans-Regular" would leave "DejaVuSans-"
		// and miss the family that "DejaVuSans-Bold" belongs to.
		family.remove("-Regular", Qt::CaseInsensitive);
		family.remove(" Regular", Qt::CaseInsensitive);
		family.remove("Regular", Qt::CaseInsensitive);
	}
	std::map<CVornicString, CVornicFont>& names = pdf ? PdfFontNames() : FontNames();
	// The first file of a family creates the entry and later ones add their faces to it, so the
	// files may arrive in any order.
	CVornicFont& font = names[V(family)];
	if (boldItalic)
		font.SetFontFileBoldItalic(name);
	if (bold)
		font.SetFontFileBold(name);
	if (italic)
		font.SetFontFileItalic(name);
	bool regular = !anyFlag;
	if (family.contains('&'))
	{
		regular = false;
		// One part without a style word is enough to make the file the normal face too: "Cambria &
		// Cambria Bold" serves as both bold and normal.
		for (const QString& part : family.split('&'))
			if (!part.contains("bold", Qt::CaseInsensitive) && !part.contains("italic", Qt::CaseInsensitive) &&
				!part.contains("oblique", Qt::CaseInsensitive))
				regular = true;
	}
	if (regular)
		font.SetFontFileNormal(name);
	font.SetFontName(V(family));
}

// Tries the face the font asks for, then substitutes, then the fallbacks of the platform, so the
// result is never empty. For a bold font whose family has only a normal file "Foo", the bold face
// is missing, the normal one becomes the candidate, and the path of "Foo" is returned.
CVornicString CVornicFile::FontFullFileName(CVornicFont font, bool pdf, bool anyFace)
{
	if ((pdf ? PdfFontFiles() : FontFiles()).empty())
		FillSystemFonts(pdf);
	auto lookup = [](const CVornicString& candidate, CVornicString& out) {
		// Both tables are searched whatever list was asked for, the general one first; only the
		// requested list was filled above.
		for (auto* table : {&FontFiles(), &PdfFontFiles()})
		{
			const auto it = table->find(candidate);
			if (it != table->end())
			{
				out = it->second;
				return true;
			}
		}
		return false;
	};
	CVornicString own = font.IsBoldItalic() ? font.FontFileBoldItalic()
		: font.IsBold()						? font.FontFileBold()
		: font.IsItalic()					? font.FontFileItalic()
											: font.FontFileNormal();
	const bool ownMissing = own.IsEmpty();
	CVornicString candidate;
	CVornicString found;
	struct Face
	{
		bool isOwn;
		CVornicString file;
	};
	const Face faces[] = {{font.IsBoldItalic(), font.FontFileBoldItalic()}, {font.IsBold() && !font.IsBoldItalic(), font.FontFileBold()},
		{font.IsItalic() && !font.IsBoldItalic(), font.FontFileItalic()}};
	for (const Face& face : faces)
	{
		// With anyFace the first face whose file is known is returned at once. Without it nothing
		// returns inside the loop, and a later face replaces an earlier candidate.
		if ((ownMissing || anyFace || face.isOwn) && !face.file.IsEmpty())
			candidate = face.file;
		if (anyFace && !candidate.IsEmpty() && lookup(candidate, found))
			return found;
	}
	const bool noStyle = !font.IsBold() && !font.IsItalic() && !font.IsBoldItalic();
	// The normal face comes last, so it takes precedence over a styled substitute when the font's
	// own face is missing.
	if ((ownMissing || anyFace || noStyle) && !font.FontFileNormal().IsEmpty())
		candidate = font.FontFileNormal();
	if (!candidate.IsEmpty() && lookup(candidate, found))
		return found;

	// The fallbacks of this platform: DejaVu Sans where the distribution puts it (in place of the
	// macOS Arial Unicode), else the first TrueType file of the system's TrueType folder, which keeps
	// its fonts in subfolders, else the DejaVu Sans path whether or not it exists.
	for (const char* fallback : {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "/usr/share/fonts/TTF/DejaVuSans.ttf"})
		if (QFileInfo(fallback).isFile())
			return V(fallback);
	const CVornicString first = FirstTrueTypeFontIn(V("/usr/share/fonts/truetype"));
	if (!first.IsEmpty())
		return first;
	return V("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
}

CVornicString CVornicFile::FirstTrueTypeFontIn(CVornicString folder)
{
	const QString base = Q(folder);
	const QDir root(base);
	QStringList relative;
	// Name filters of the iterator ignore case by default, so "FONT.TTF" is found as well.
	QDirIterator it(base, {"*.ttf"}, QDir::Files, QDirIterator::Subdirectories);
	while (it.hasNext() && relative.size() < kMaxFontFiles)
		relative.append(root.relativeFilePath(it.next()));
	if (relative.isEmpty())
		return CVornicString();
	relative.sort(Qt::CaseInsensitive);
	return V(base + "/" + relative.first());
}

void CVornicFile::ListFonts(std::vector<CVornicFont>& out)
{
	FillSystemFonts(false);
	for (const auto& entry : FontNames())
		out.push_back(entry.second);
}

void CVornicFile::ListPDFFonts(std::vector<CVornicFont>& out)
{
	FillSystemFonts(true);
	for (const auto& entry : PdfFontNames())
		out.push_back(entry.second);
}

CVornicFont CVornicFile::GetFontByName(CVornicString family, bool pdf)
{
	// Only reads: until the list has been filled, every family gives a default font. Using find
	// avoids adding an empty entry for an unknown name.
	const std::map<CVornicString, CVornicFont>& names = pdf ? PdfFontNames() : FontNames();
	const auto it = names.find(family);
	return it == names.end() ? CVornicFont() : it->second;
}

} // namespace Vornic
