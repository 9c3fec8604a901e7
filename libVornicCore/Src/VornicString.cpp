/*
 * Holds wide text and offers conversion, comparison, search and editing on it, plus a check on
 * relative file names. 8-bit input is decoded into the wide string on construction, while GetAscii
 * and ToUtf8 encode it into a second buffer owned by the object. The pointers they return last
 * only until the next such conversion or the end of the object, and later edits of the text do not
 * reach them. Positions are int, with -1 for not found.
 */
#include "VornicString.h"

#include "VornicCLocale.h"
#include "VornicTextEncoding.h"
#include "VornicUtf8Evaluater.h"

#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <cwctype>

namespace Vornic
{

namespace
{

// A null pointer counts as empty text here, so the const char* comparisons test for null
// themselves before calling.
std::wstring DecodeOrEmpty(const char* utf8)
{
	std::wstring out;
	if (utf8 != nullptr)
		StringToWString(out, std::string(utf8));
	return out;
}

// Lowers code by code under the current C locale, so the length never changes and a letter that
// folds to two characters stays unequal to that pair.
std::wstring Lowered(std::wstring text)
{
	for (wchar_t& c : text)
		c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
	return text;
}

int ToPosition(size_t pos)
{
	return pos == std::wstring::npos ? -1 : static_cast<int>(pos);
}

} // namespace

CVornicString::CVornicString() = default;

CVornicString::CVornicString(const wchar_t* text)
{
	if (text != nullptr)
		m_text = text;
}

CVornicString::CVornicString(const char* utf8)
	: m_text(DecodeOrEmpty(utf8))
{
}

CVornicString::CVornicString(std::wstring text)
	: m_text(std::move(text))
{
}

CVornicString::CVornicString(std::string utf8)
{
	StringToWString(m_text, utf8);
}

CVornicString::CVornicString(int value)
{
	wchar_t buffer[32];
	std::swprintf(buffer, 32, L"%d", value);
	m_text = buffer;
}

// The non-const reference accepts only a modifiable unsigned variable; an unsigned temporary goes
// to the int constructor and is written as signed.
CVornicString::CVornicString(unsigned int& value)
{
	wchar_t buffer[32];
	std::swprintf(buffer, 32, L"%u", value);
	m_text = buffer;
}

// A copy takes the text only; its 8-bit buffer starts empty.
CVornicString::CVornicString(const CVornicString& other)
	: m_text(other.m_text)
{
}

CVornicString::~CVornicString() = default;

CVornicString& CVornicString::operator=(const CVornicString& other)
{
	if (this != &other)
		m_text = other.m_text;
	return *this;
}

CVornicString& CVornicString::operator=(const wchar_t* text)
{
	if (text != nullptr)
		m_text = text;
	return *this;
}

CVornicString& CVornicString::operator+=(const wchar_t* text)
{
	if (text != nullptr)
		m_text += text;
	return *this;
}

CVornicString& CVornicString::operator+=(wchar_t c)
{
	m_text.push_back(c);
	return *this;
}

CVornicString CVornicString::operator+(CVornicString other) const
{
	CVornicString result(*this);
	result.m_text.append(other.m_text.c_str());
	return result;
}

CVornicString CVornicString::operator+(wchar_t c) const
{
	CVornicString result(*this);
	result.m_text.push_back(c);
	return result;
}

void CVornicString::ReserveArray(unsigned long n)
{
	m_text.reserve(n);
}

CVornicString::operator wchar_t const*() const
{
	return m_text.c_str();
}

CVornicString::operator wchar_t*()
{
	return m_text.data();
}

CVornicString::operator char const*()
{
	return GetAscii();
}

const char* CVornicString::GetAscii()
{
	// ConvertToUTF8 hands over an array that is freed here with delete[], so the bytes are copied
	// into m_utf8 first; a null result falls back to WStringToString.
	char* copy = ConvertToUTF8(m_text.c_str());
	if (copy != nullptr)
	{
		m_utf8 = copy;
		delete[] copy;
	}
	else
	{
		WStringToString(m_utf8, m_text);
	}
	return m_utf8.c_str();
}

const char* CVornicString::ToUtf8()
{
	CVornicUtf8Evaluater* evaluator = CVornicUtf8Evaluater::getInstance();
	if (evaluator == nullptr)
		return nullptr;
	const char* bytes = evaluator->EvaluateUtf8(this);
	m_utf8 = bytes != nullptr ? bytes : "";
	return m_utf8.c_str();
}

std::string CVornicString::toStdString() const
{
	std::string out;
	WStringToString(out, m_text);
	return out;
}

std::wstring CVornicString::toStdWString() const
{
	return m_text;
}

unsigned int CVornicString::Length() const
{
	return static_cast<unsigned int>(m_text.size());
}

bool CVornicString::IsEmpty() const
{
	return m_text.empty();
}

wchar_t CVornicString::FirstCh() const
{
	return m_text.empty() ? 0 : m_text.front();
}

wchar_t CVornicString::LastCh() const
{
	return m_text.empty() ? 0 : m_text.back();
}

wchar_t CVornicString::operator[](int index) const
{
	// An index equal to the size is let through and reads the terminator, 0, which c_str()
	// guarantees.
	if (index < 0 || static_cast<size_t>(index) > m_text.size())
		return 0;
	return m_text.c_str()[index];
}

bool CVornicString::operator==(const CVornicString& other) const
{
	return m_text == other.m_text;
}

bool CVornicString::operator!=(const CVornicString& other) const
{
	return m_text != other.m_text;
}

// Code order with the codes taken as signed 32-bit values (wchar_t is signed here).
bool CVornicString::operator<(const CVornicString& other) const
{
	return m_text < other.m_text;
}

bool CVornicString::operator<=(const CVornicString& other) const
{
	return m_text <= other.m_text;
}

bool CVornicString::operator>(const CVornicString& other) const
{
	return m_text > other.m_text;
}

bool CVornicString::operator>=(const CVornicString& other) const
{
	return m_text >= other.m_text;
}

bool CVornicString::operator==(const wchar_t* other) const
{
	return other != nullptr && m_text == other;
}

// For a null pointer both == and != answer false, so neither is the negation of the other in that
// case.
bool CVornicString::operator!=(const wchar_t* other) const
{
	return other != nullptr && m_text != other;
}

bool CVornicString::operator==(const char* other) const
{
	return other != nullptr && m_text == DecodeOrEmpty(other);
}

bool CVornicString::operator!=(const char* other) const
{
	return other != nullptr && m_text != DecodeOrEmpty(other);
}

bool CVornicString::IsEqualTo(CVornicString other, bool ignoreCase)
{
	if (ignoreCase)
		return Lowered(m_text) == Lowered(other.m_text);
	return m_text == other.m_text;
}

int CVornicString::Find(wchar_t c)
{
	return ToPosition(m_text.find(c));
}

int CVornicString::Find(CVornicString s)
{
	return ToPosition(m_text.find(s.m_text));
}

int CVornicString::FindLast(wchar_t c)
{
	return ToPosition(m_text.rfind(c));
}

// Looks for the last character that belongs to the set, not for the set as a substring: in
// "dir/sub/x.txt" the set "/." gives 9, the place of the dot.
int CVornicString::FindLast(CVornicString set)
{
	if (set.m_text.empty())
		return -1;
	return ToPosition(m_text.find_last_of(set.m_text));
}

int CVornicString::Count(CVornicString s)
{
	// Empty text matches before each character and at the end, hence size + 1.
	if (s.m_text.empty())
		return static_cast<int>(m_text.size()) + 1;
	int count = 0;
	size_t pos = m_text.find(s.m_text);
	while (pos != std::wstring::npos)
	{
		++count;
		// Advancing by one counts overlapping matches: "aa" is found twice in "aaa".
		pos = m_text.find(s.m_text, pos + 1);
	}
	return count;
}

bool CVornicString::Contains(CVornicString s, bool ignoreCase)
{
	if (ignoreCase)
		return Lowered(m_text).find(Lowered(s.m_text)) != std::wstring::npos;
	return m_text.find(s.m_text) != std::wstring::npos;
}

bool CVornicString::StartsWith(CVornicString s, bool ignoreCase) const
{
	if (ignoreCase)
		return Lowered(m_text).find(Lowered(s.m_text)) == 0;
	return m_text.find(s.m_text) == 0;
}

bool CVornicString::EndsWith(CVornicString s, bool ignoreCase) const
{
	if (s.m_text.size() > m_text.size())
		return false;
	std::wstring tail = m_text.substr(m_text.size() - s.m_text.size());
	if (ignoreCase)
		return Lowered(tail) == Lowered(s.m_text);
	return tail == s.m_text;
}

void CVornicString::ReplaceCh(wchar_t from, wchar_t to)
{
	for (wchar_t& c : m_text)
		if (c == from)
			c = to;
}

void CVornicString::Replace(CVornicString from, CVornicString to)
{
	// An empty pattern would match at every position and the loop would never end.
	if (from.m_text.empty())
		return;
	size_t pos = m_text.find(from.m_text);
	while (pos != std::wstring::npos)
	{
		m_text.replace(pos, from.m_text.size(), to.m_text);
		// The search resumes behind the inserted text, so a replacement that contains the pattern
		// is not expanded again: "a" to "aa" turns "aba" into "aabaa".
		pos = m_text.find(from.m_text, pos + to.m_text.size());
	}
}

// Keeps the first n characters, while TruncateBefore drops them: with n = 2, "hello" becomes "he"
// here and "llo" there. An n outside 0 to the length changes nothing.
void CVornicString::TruncateAfter(int n)
{
	if (m_text.empty() || n < 0 || static_cast<size_t>(n) > m_text.size())
		return;
	m_text.resize(static_cast<size_t>(n));
}

void CVornicString::TruncateBefore(int n)
{
	if (m_text.empty() || n < 0 || static_cast<size_t>(n) > m_text.size())
		return;
	m_text.erase(0, static_cast<size_t>(n));
}

CVornicString CVornicString::SubString(int first, int count)
{
	if (first < 0 || static_cast<size_t>(first) >= m_text.size())
		return CVornicString();
	if (count == -1)
		return CVornicString(m_text.substr(static_cast<size_t>(first)));
	if (count < 0)
		return CVornicString();
	return CVornicString(m_text.substr(static_cast<size_t>(first), static_cast<size_t>(count)));
}

void CVornicString::Trim()
{
	// Spaces are stripped first and tabs second: space, tab, x, tab, space ends as x. Other white
	// space, such as line breaks, is kept.
	while (!m_text.empty() && (m_text.front() == L' ' || m_text.back() == L' '))
	{
		if (m_text.front() == L' ')
			m_text.erase(0, 1);
		if (!m_text.empty() && m_text.back() == L' ')
			m_text.pop_back();
	}
	if (!m_text.empty() && (m_text.front() == L'\t' || m_text.back() == L'\t'))
	{
		const size_t first = m_text.find_first_not_of(L'\t');
		if (first == std::wstring::npos)
		{
			m_text.clear();
			return;
		}
		const size_t last = m_text.find_last_not_of(L'\t');
		m_text = m_text.substr(first, last - first + 1);
	}
}

void CVornicString::ToLower()
{
	for (wchar_t& c : m_text)
		c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
}

void CVornicString::ToUpper()
{
	for (wchar_t& c : m_text)
		c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
}

// Appends to pieces without clearing it. The rest after the last separator is added even when
// empty, so "a,b," gives "a", "b" and ""; with separators kept the first two are "a," and "b,".
void CVornicString::Tokenize(wchar_t separator, std::vector<CVornicString>& pieces, bool dropSeparators)
{
	std::wstring rest = m_text;
	size_t p = rest.find(separator);
	while (p != std::wstring::npos)
	{
		pieces.emplace_back(rest.substr(0, dropSeparators ? p : p + 1));
		rest.erase(0, p + 1);
		p = rest.find(separator);
	}
	pieces.emplace_back(rest);
}

// Works on the caller's buffer, not on this text. The first element is written even for n = 0, so
// the buffer must hold at least one.
void CVornicString::ClearWString(wchar_t* buffer, unsigned int n)
{
	if (buffer == nullptr)
		return;
	for (unsigned int i = 0; i < n; ++i)
		buffer[i] = 0;
	buffer[0] = 0;
}

double CVornicString::ToDouble() const
{
	return wcstod_l(m_text.c_str(), nullptr, VornicCLocale());
}

long CVornicString::ToLong() const
{
	return wcstol_l(m_text.c_str(), nullptr, 10, VornicCLocale());
}

CVornicString CVornicString::FromInt(int value)
{
	return CVornicString(value);
}

CVornicString CVornicString::FromBool(bool value)
{
	return CVornicString(value ? L"true" : L"false");
}

CVornicString CVornicString::FromFloat(double value, int precision)
{
	return CVornicString(FormatFixedC(value, precision).c_str());
}

bool CVornicString::HasUnicode()
{
	for (wchar_t c : m_text)
		if (static_cast<uint32_t>(c) > 127)
			return true;
	return false;
}

// Pure ASCII text comes back unchanged; otherwise each character, ASCII ones included, becomes one
// of 25 letters: 0xE9 is 233, 233 % 25 is 8, giving 73, 'I'. Different texts can share a result,
// since codes 25 apart map to the same letter.
CVornicString CVornicString::GenerateHashString()
{
	if (!HasUnicode())
		return *this;
	std::wstring hashed(m_text.size(), L'A');
	for (size_t i = 0; i < m_text.size(); ++i)
	{
		// Taken of the code as an unsigned value: a signed remainder of a code of 0x80000000 or more
		// is negative and would map below 'A'.
		const uint32_t c = static_cast<uint32_t>(m_text[i]);
		hashed[i] = static_cast<wchar_t>(65 + (c % 25));
	}
	return CVornicString(hashed);
}

CVornicString CVornicString::ToNonUnicodeString()
{
	return GenerateHashString();
}

bool IsConfinedRelativeFileName(const CVornicString& name)
{
	const std::wstring text = name.toStdWString();
	if (text.empty())
		return true;
	// Refuses a leading slash of either kind and a colon in second place, so the drive-relative
	// "C:x" fails too.
	if (text[0] == L'/' || text[0] == L'\\' || (text.size() > 1 && text[1] == L':'))
		return false;
	size_t start = 0;
	// The test runs on whole elements, so "a/../b" is refused and "a..b" passes. With no slash
	// left, end becomes the size and start goes one past it, which ends the loop.
	while (start <= text.size())
	{
		size_t end = text.find_first_of(L"/\\", start);
		if (end == std::wstring::npos)
			end = text.size();
		if (text.compare(start, end - start, L"..") == 0)
			return false;
		start = end + 1;
	}
	return true;
}

bool AcceptsConfinedFileName(const CVornicString& name, const char* what)
{
	if (IsConfinedRelativeFileName(name))
		return true;
	std::fprintf(stderr, "Vornic: %s refused: %s\n", what, name.toStdString().c_str());
	return false;
}

} // namespace Vornic
