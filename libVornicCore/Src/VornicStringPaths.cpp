// Path and file-name members of CVornicString.

#include "VornicString.h"

#include <cstdio>
#include <stdexcept>

namespace Vornic
{

namespace
{

bool IsSeparator(wchar_t c)
{
	return c == L'/' || c == L'\\';
}

// Position of the last slash or backslash, or -1.
int LastSeparator(const std::wstring& text)
{
	const size_t pos = text.find_last_of(L"/\\");
	return pos == std::wstring::npos ? -1 : static_cast<int>(pos);
}

std::wstring Replaced(std::wstring text, wchar_t from, wchar_t to)
{
	for (wchar_t& c : text)
		if (c == from)
			c = to;
	return text;
}

// Whether the file named by the UTF-8 form of text opens for reading. A text that cannot be
// converted (a surrogate code) names no file.
bool CanOpen(CVornicString& text)
{
	const char* utf8 = nullptr;
	try
	{
		utf8 = text.GetAscii();
	}
	catch (const std::range_error&)
	{
		return false;
	}
	// Opening is the whole test, so a file that exists but may not be read counts as absent.
	FILE* file = std::fopen(utf8, "rb");
	if (file == nullptr)
		return false;
	std::fclose(file);
	return true;
}

} // namespace

// Both kinds of slash are turned into separator first, in a copy, and the result keeps its
// trailing separator: "a\b/c.txt" with a forward slash gives "a/b/". Without any separator the
// result is empty.
CVornicString CVornicString::Path(wchar_t separator) const
{
	std::wstring text = Replaced(Replaced(m_text, L'/', separator), L'\\', separator);
	const size_t pos = text.rfind(separator);
	if (pos == std::wstring::npos)
		return CVornicString();
	return CVornicString(text.substr(0, pos + 1));
}

void CVornicString::SetPath(CVornicString directory, wchar_t separator)
{
	if (directory.m_text.empty())
		return;
	// Everything through the first colon, such as a drive letter, is dropped so that the new
	// directory can stand in front. Folders after it are kept: "a/y.txt" placed under "base"
	// becomes "base/a/y.txt".
	const size_t colon = m_text.find(L':');
	if (colon != std::wstring::npos)
		m_text.erase(0, colon + 1);
	std::wstring dir = Replaced(directory.m_text, L'/', separator);
	if (separator != 0 && dir.back() != separator)
		dir.push_back(separator);
	m_text = dir + m_text;
}

void CVornicString::RemovePath()
{
	const int pos = LastSeparator(m_text);
	if (pos >= 0)
		m_text.erase(0, static_cast<size_t>(pos) + 1);
}

CVornicString CVornicString::Extension() const
{
	const size_t dot = m_text.rfind(L'.');
	if (dot == std::wstring::npos)
		return CVornicString();
	return CVornicString(m_text.substr(dot + 1));
}

void CVornicString::RemoveExt()
{
	const size_t dot = m_text.rfind(L'.');
	if (dot == std::wstring::npos)
		return;
	// A slash after the last dot means that the dot belongs to a folder name, so "a.b/c" is left
	// alone.
	if (m_text.find_first_of(L"/\\", dot) != std::wstring::npos)
		return;
	m_text.resize(dot);
}

// The extension is given without its dot. "a.b/c" with "txt" becomes "a.b/c.txt", because the dot
// before the separator does not count. A null extension leaves the text ending in a dot.
void CVornicString::ReplaceExtension(wchar_t* extension)
{
	const size_t dot = m_text.rfind(L'.');
	const int separator = LastSeparator(m_text);
	if (dot != std::wstring::npos && static_cast<int>(dot) > separator)
		m_text.resize(dot + 1);
	else
		m_text.push_back(L'.');
	if (extension != nullptr)
		m_text += extension;
}

// The result is built in a copy and assigned last, so out may be the same object as in or
// extension.
void CVornicString::ChangeFileExtension(const CVornicString& in, const CVornicString& extension, CVornicString& out)
{
	CVornicString result(in);
	result.RemoveExt();
	result.m_text.push_back(L'.');
	result.m_text += extension.m_text;
	out = result;
}

// "dir/a.txt" with "_2" gives "dir/a_2.txt". The directory part comes back with forward slashes,
// whatever it had before.
void CVornicString::AppendToFileName(const CVornicString& in, const CVornicString& suffix, CVornicString& out)
{
	const CVornicString ext = in.Extension();
	CVornicString name(in);
	name.RemovePath();
	name.RemoveExt();
	CVornicString result = in.Path(L'/');
	result.m_text += name.m_text + suffix.m_text + L"." + ext.m_text;
	out = result;
}

void CVornicString::ReplaceSlashWithSystemSlash()
{
	ReplaceCh(L'\\', L'/');
}

// The list includes both slashes and the colon, so this suits a bare file name; a full path would
// lose its structure.
void CVornicString::ReplaceInvalidChars(wchar_t replacement)
{
	static const wchar_t invalid[] = {L'*', L'\\', L'/', L':', L'<', L'>', L'?', L'"', L'|', L',', L'='};
	for (wchar_t c : invalid)
		ReplaceCh(c, replacement);
}

// Cuts the last component off path and returns it with a leading slash: "a/b/" leaves "a" and
// returns "/b". A sole component is returned without the slash and leaves path empty. An empty
// result tells the caller that nothing is left to cut.
CVornicString CVornicString::TruncateLastSubDirectory(CVornicString& path)
{
	path.ReplaceCh(L'\\', L'/');
	std::wstring& text = path.m_text;
	for (;;)
	{
		if (text.empty())
			return CVornicString();
		const wchar_t last = text.back();
		if (last == L'/' || last == L'.')
		{
			text.pop_back();
			continue;
		}
		// A drive such as "C:" is never cut off; reaching it counts as the end of the path.
		if (last == L':')
			return CVornicString();
		break;
	}
	const size_t p = text.rfind(L'/');
	if (p == std::wstring::npos)
	{
		CVornicString whole(text);
		text.clear();
		return whole;
	}
	CVornicString last(L"/" + text.substr(p + 1));
	text.resize(p);
	return last;
}

// Applies relative one component at a time: "/a/b" with "../x/./y" becomes "/a", then "/a/x", then
// "/a/x/y". Leading slashes are skipped, so an absolute argument is also applied below the current
// directory.
void CVornicString::CD(CVornicString relative)
{
	std::wstring rest = Replaced(relative.m_text, L'\\', L'/');
	for (;;)
	{
		const size_t first = rest.find_first_not_of(L'/');
		rest.erase(0, first == std::wstring::npos ? rest.size() : first);
		if (rest.empty())
			return;
		const size_t slash = rest.find(L'/');
		const std::wstring component = rest.substr(0, slash);
		rest = slash == std::wstring::npos ? std::wstring() : rest.substr(slash + 1);

		if (component.empty() || component == L".")
		{
		}
		else if (component == L"..")
		{
			TruncateLastSubDirectory(*this);
		}
		else
		{
			if (m_text.empty() || !IsSeparator(m_text.back()))
				m_text.push_back(L'/');
			m_text += component;
		}
	}
}

// Tries the name as given, then the bare file name in baseDirectory, then below it with more and
// more of the original folders. For "C:/x/y/f.txt" the folders tried are "/y" and then "/x/y". An
// empty result means not found. The caller's baseDirectory is changed: its slashes are unified and
// one trailing slash is removed.
CVornicString CVornicString::FilenameSearch(CVornicString& baseDirectory)
{
	if (CanOpen(*this))
		return CVornicString(m_text);

	CVornicString name(*this);
	name.RemovePath();
	CVornicString dirPart = Path(L'/');
	baseDirectory.ReplaceCh(L'\\', L'/');
	if (!baseDirectory.m_text.empty() && baseDirectory.m_text.back() == L'/')
		baseDirectory.m_text.pop_back();

	CVornicString tail;
	CVornicString tried;
	for (int attempt = 0; attempt < 999; ++attempt)
	{
		if (tail.m_text.empty() || !IsSeparator(tail.m_text.front()))
			tail.m_text.insert(tail.m_text.begin(), L'/');
		CVornicString candidate(baseDirectory.m_text + tail.m_text + L"/" + name.m_text);
		if (CanOpen(candidate))
			return candidate;
		tail = TruncateLastSubDirectory(dirPart);
		if (tail.m_text.empty())
			return CVornicString();
		// The newly cut folder goes in front of those already tried, so the tail grows from the
		// file name towards the root.
		tail.m_text += tried.m_text;
		tried = tail;
	}
	return CVornicString(m_text);
}

// Taken by value because CanOpen needs an object it may modify.
bool CVornicString::FileExist(CVornicString path)
{
	return CanOpen(path);
}

// Returns the text as it stands; no conversion takes place here.
CVornicString CVornicString::GetAnsiFileName()
{
	return CVornicString(m_text);
}

} // namespace Vornic
