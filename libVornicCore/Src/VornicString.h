#pragma once

// The one text type of the core library: wide characters (32-bit wchar_t, one code point each)
// with an 8-bit scratch buffer that holds the latest UTF-8 conversion requested from the object.

#include <string>
#include <vector>

namespace Vornic
{

class CVornicString
{
public:
	CVornicString();
	CVornicString(const wchar_t* text);
	CVornicString(const char* utf8);
	CVornicString(std::wstring text);
	CVornicString(std::string utf8);
	CVornicString(int value);
	CVornicString(unsigned int& value);
	CVornicString(const CVornicString& other);
	~CVornicString();

	CVornicString& operator=(const CVornicString& other);
	CVornicString& operator=(const wchar_t* text);
	CVornicString& operator+=(const wchar_t* text);
	CVornicString& operator+=(wchar_t c);
	CVornicString operator+(CVornicString other) const;
	CVornicString operator+(wchar_t c) const;
	void ReserveArray(unsigned long n);

	// Conversions
	operator wchar_t const*() const;
	operator wchar_t*();
	operator char const*();
	const char* GetAscii();
	const char* ToUtf8();
	std::string toStdString() const;
	std::wstring toStdWString() const;

	// Queries
	unsigned int Length() const;
	bool IsEmpty() const;
	wchar_t FirstCh() const;
	wchar_t LastCh() const;
	wchar_t operator[](int index) const;

	// Comparison
	bool operator==(const CVornicString& other) const;
	bool operator!=(const CVornicString& other) const;
	bool operator<(const CVornicString& other) const;
	bool operator<=(const CVornicString& other) const;
	bool operator>(const CVornicString& other) const;
	bool operator>=(const CVornicString& other) const;
	bool operator==(const wchar_t* other) const;
	bool operator!=(const wchar_t* other) const;
	bool operator==(const char* other) const;
	bool operator!=(const char* other) const;
	bool IsEqualTo(CVornicString other, bool ignoreCase);

	// Search
	int Find(wchar_t c);
	int Find(CVornicString s);
	int FindLast(wchar_t c);
	int FindLast(CVornicString set);
	int Count(CVornicString s);
	bool Contains(CVornicString s, bool ignoreCase);
	bool StartsWith(CVornicString s, bool ignoreCase) const;
	bool EndsWith(CVornicString s, bool ignoreCase) const;

	// Editing
	void ReplaceCh(wchar_t from, wchar_t to);
	void Replace(CVornicString from, CVornicString to);
	void TruncateAfter(int n);
	void TruncateBefore(int n);
	CVornicString SubString(int first, int count);
	void Trim();
	void ToLower();
	void ToUpper();
	void Tokenize(wchar_t separator, std::vector<CVornicString>& pieces, bool dropSeparators);
	void ClearWString(wchar_t* buffer, unsigned int n);

	// Numbers (always read and written with "." as the decimal separator)
	double ToDouble() const;
	long ToLong() const;
	static CVornicString FromInt(int value);
	static CVornicString FromBool(bool value);
	static CVornicString FromFloat(double value, int precision);

	// Paths and file names
	CVornicString Path(wchar_t separator) const;
	void SetPath(CVornicString directory, wchar_t separator);
	void RemovePath();
	CVornicString Extension() const;
	void RemoveExt();
	void ReplaceExtension(wchar_t* extension);
	static void ChangeFileExtension(const CVornicString& in, const CVornicString& extension, CVornicString& out);
	static void AppendToFileName(const CVornicString& in, const CVornicString& suffix, CVornicString& out);
	void ReplaceSlashWithSystemSlash();
	void ReplaceInvalidChars(wchar_t replacement);
	static CVornicString TruncateLastSubDirectory(CVornicString& path);
	void CD(CVornicString relative);
	CVornicString FilenameSearch(CVornicString& baseDirectory);
	static bool FileExist(CVornicString path);
	CVornicString GetAnsiFileName();

	// Markup, escaping and value lists
	static std::wstring TextToHtml(const std::wstring& text);
	static std::wstring HtmlToText(const std::wstring& html);
	static std::wstring removeTags(const std::wstring& html);
	void ConvertPlainTextToHtml();
	void ConvertHtmlToPlainText();
	CVornicString ToJavaScriptUnicode() const;
	CVornicString ToHTMLUnicode() const;
	void ParseValues(std::vector<double>& values, const std::vector<wchar_t>& separators);
	void ParseValues(std::vector<double>& values);

	// Non-ASCII helpers
	bool HasUnicode();
	CVornicString GenerateHashString();
	CVornicString ToNonUnicodeString();

private:
	std::wstring m_text;
	std::string m_utf8;
};

// True when the tag text[start, end) (end -1: to the end) is a line-break tag.
bool isBRTag(int start, int end, const std::wstring& text);

// True for an empty name or a relative file name with no ".." element (either slash counts): a name read
// from a scene that may only be looked up beside the scene.
bool IsConfinedRelativeFileName(const CVornicString& name);
// IsConfinedRelativeFileName, with one line on standard error naming what was refused (what: the
// kind of name, "IES file name" say) when it answers false.
bool AcceptsConfinedFileName(const CVornicString& name, const char* what);

} // namespace Vornic
