// Markup, escaping and value-list members of CVornicString.

#include "VornicString.h"

#include "VornicCLocale.h"

#include <cstdint>
#include <cwchar>
#include <cwctype>

namespace Vornic
{

namespace
{

// 5 markup characters, 32 from 0xA0 to 0xBF, 2 signs and 62 letters. HtmlToText indexes both
// tables up to this count, so neither may be shorter.
constexpr int kEntryCount = 101;

// The characters with a reference of their own, in table order.
const std::vector<wchar_t>& punctation()
{
	static const std::vector<wchar_t> table = [] {
		std::vector<wchar_t> t = {L'"', L'\'', L'&', L'<', L'>'};
		for (wchar_t c = 0xA0; c <= 0xBF; ++c)
			t.push_back(c);
		// These two signs come before the letters, as they do among the names in htmlToTextTable.
		// Characters and references are paired by index, so the order must stay the same in all
		// tables.
		t.push_back(0xD7);
		t.push_back(0xF7);
		for (wchar_t c = 0xC0; c <= 0xFF; ++c)
			if (c != 0xD7 && c != 0xF7)
				t.push_back(c);
		return t;
	}();
	return table;
}

const wchar_t* const kMarkupReferences[5] = {L"&quot;", L"&apos;", L"&amp;", L"&lt;", L"&gt;"};

const std::vector<std::wstring>& textToHtmlTable()
{
	static const std::vector<std::wstring> table = [] {
		std::vector<std::wstring> t(kMarkupReferences, kMarkupReferences + 5);
		const std::vector<wchar_t>& chars = punctation();
		// The first five characters already have named references; from index 5 on, the reference
		// is built from the code in hexadecimal.
		for (size_t i = 5; i < chars.size(); ++i)
		{
			wchar_t buffer[16];
			std::swprintf(buffer, 16, L"&#x%02X;", static_cast<unsigned>(chars[i]));
			t.emplace_back(buffer);
		}
		return t;
	}();
	return table;
}

const std::vector<std::wstring>& htmlToTextTable()
{
	static const std::vector<std::wstring> table = [] {
		std::vector<std::wstring> t(kMarkupReferences, kMarkupReferences + 5);
		// The first name here lands at index 5 and so pairs with 0xA0. Adding or moving a name
		// without doing the same in punctation would shift the later pairs.
		static const wchar_t* const named[] = {
			L"&nbsp;", L"&iexcl;", L"&cent;", L"&pound;", L"&curren;", L"&yen;", L"&brvbar;", L"&sect;",
			L"&uml;", L"&copy;", L"&ordf;", L"&laquo;", L"&not;", L"&shy;", L"&reg;", L"&macr;",
			L"&deg;", L"&plusmn;", L"&sup2;", L"&sup3;", L"&acute;", L"&micro;", L"&para;", L"&middot;",
			L"&cedil;", L"&sup1;", L"&ordm;", L"&raquo;", L"&frac14;", L"&frac12;", L"&frac34;", L"&iquest;",
			L"&times;", L"&divide;",
			L"&Agrave;", L"&Aacute;", L"&Acirc;", L"&Atilde;", L"&Auml;", L"&Aring;", L"&AElig;", L"&Ccedil;",
			L"&Egrave;", L"&Eacute;", L"&Ecirc;", L"&Euml;", L"&Igrave;", L"&Iacute;", L"&Icirc;", L"&Iuml;",
			L"&ETH;", L"&Ntilde;", L"&Ograve;", L"&Oacute;", L"&Ocirc;", L"&Otilde;", L"&Ouml;", L"&Oslash;",
			L"&Ugrave;", L"&Uacute;", L"&Ucirc;", L"&Uuml;", L"&Yacute;", L"&THORN;", L"&szlig;",
			L"&agrave;", L"&aacute;", L"&acirc;", L"&atilde;", L"&auml;", L"&aring;", L"&aelig;", L"&ccedil;",
			L"&egrave;", L"&eacute;", L"&ecirc;", L"&euml;", L"&igrave;", L"&iacute;", L"&icirc;", L"&iuml;",
			L"&eth;", L"&ntilde;", L"&ograve;", L"&oacute;", L"&ocirc;", L"&otilde;", L"&ouml;", L"&oslash;",
			L"&ugrave;", L"&uacute;", L"&ucirc;", L"&uuml;", L"&yacute;", L"&thorn;", L"&yuml;"};
		for (const wchar_t* name : named)
			t.emplace_back(name);
		return t;
	}();
	return table;
}

// The C locale keeps the point as decimal sign whatever the user's settings are. Parsing stops at
// the first character that does not fit, so "12px" gives 12, and a token with no number gives 0.
double ParseLeadingDouble(const std::wstring& token)
{
	return wcstod_l(token.c_str(), nullptr, VornicCLocale());
}

void AppendHex(std::wstring& out, const wchar_t* format, unsigned value)
{
	// Eight hex digits, the longest prefix and suffix in use and the terminator take 13
	// characters, so the text fits.
	wchar_t buffer[24];
	std::swprintf(buffer, 24, format, value);
	out += buffer;
}

} // namespace

// Looks at the text from start up to but not including end; an end of -1, or one before start,
// means the rest of the text. Case is ignored.
bool isBRTag(int start, int end, const std::wstring& text)
{
	if (start < 0 || static_cast<size_t>(start) > text.size())
		return false;
	const size_t count = end == -1 || end < start ? std::wstring::npos : static_cast<size_t>(end - start);
	std::wstring tag = text.substr(static_cast<size_t>(start), count);
	for (wchar_t& c : tag)
		c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
	// Each pass drops one space of a pair until single spaces remain, so any number of spaces
	// before the name is reduced to the one that the second search below expects.
	for (size_t pair = tag.find(L"  "); pair != std::wstring::npos; pair = tag.find(L"  "))
		tag.erase(pair, 1);
	return tag.find(L"<br") != std::wstring::npos || tag.find(L"< br") != std::wstring::npos;
}

// Goes through the input once and never looks at its own output, so the ampersands of the
// references it inserts are not escaped again.
std::wstring CVornicString::TextToHtml(const std::wstring& text)
{
	const std::vector<wchar_t>& chars = punctation();
	const std::vector<std::wstring>& refs = textToHtmlTable();
	std::wstring out;
	out.reserve(text.size());
	for (wchar_t c : text)
	{
		size_t i = 0;
		while (i < chars.size() && chars[i] != c)
			++i;
		if (i < chars.size())
			out += refs[i];
		else
			out.push_back(c);
	}
	return out;
}

// Each pass replaces one tag with a line feed or with nothing. Neither contains an opening
// bracket, so the loop ends. A bracket that is never closed takes the rest of the text with it.
std::wstring CVornicString::removeTags(const std::wstring& html)
{
	std::wstring result = html;
	for (size_t open = result.find(L'<'); open != std::wstring::npos; open = result.find(L'<'))
	{
		const size_t close = result.find(L'>', open);
		const size_t length = close == std::wstring::npos ? std::wstring::npos : close - open + 1;
		const bool lineBreak = isBRTag(static_cast<int>(open), close == std::wstring::npos ? -1 : static_cast<int>(close), result);
		result.replace(open, length, lineBreak ? L"\n" : L"");
	}
	return result;
}

// Tags go first, while escaped brackets are still references. Decoded earlier, they would look
// like tags and be removed with the text between them.
std::wstring CVornicString::HtmlToText(const std::wstring& html)
{
	std::wstring result = removeTags(html);
	const std::vector<wchar_t>& chars = punctation();
	const std::vector<std::wstring>& refs = htmlToTextTable();
	for (int i = 0; i < kEntryCount; ++i)
	{
		// The search restarts at the beginning after each replacement; it ends because one
		// character takes the place of a longer reference.
		for (size_t pos = result.find(refs[i]); pos != std::wstring::npos; pos = result.find(refs[i]))
			result.replace(pos, refs[i].size(), 1, chars[i]);
	}
	return result;
}

void CVornicString::ConvertPlainTextToHtml()
{
	m_text = TextToHtml(std::wstring(m_text.c_str()));
}

void CVornicString::ConvertHtmlToPlainText()
{
	m_text = HtmlToText(std::wstring(m_text.c_str()));
}

// Escapes for a JavaScript (and JSON) string literal: quotes, backslashes, control characters,
// the two line separators and "<" (so that the text cannot close a script element); characters
// beyond the ASCII range as \u escapes, those beyond U+FFFF as surrogate pairs.
CVornicString CVornicString::ToJavaScriptUnicode() const
{
	std::wstring out;
	out.reserve(m_text.size());
	for (wchar_t wc : m_text)
	{
		uint32_t c = static_cast<uint32_t>(wc);
		// Each continue moves on to the next character of the text, so the code after the switch
		// sees only characters without a short escape.
		switch (c)
		{
		case L'\\': out += L"\\\\"; continue;
		case L'"': out += L"\\\""; continue;
		case L'\b': out += L"\\b"; continue;
		case L'\f': out += L"\\f"; continue;
		case L'\n': out += L"\\n"; continue;
		case L'\r': out += L"\\r"; continue;
		case L'\t': out += L"\\t"; continue;
		default: break;
		}
		if (c < 0x20 || c == L'<' || c == 0x2028 || c == 0x2029)
		{
			AppendHex(out, L"\\u%04x", c);
		}
		else if (c > 0x7F && c <= 0xFFFF)
		{
			AppendHex(out, L"\\u%04x", c);
		}
		else if (c > 0xFFFF)
		{
			// Values above 0x10FFFF cannot be expressed as a surrogate pair and become U+FFFD,
			// which the else branch writes as a single escape.
			if (c > 0x10FFFF)
				c = 0xFFFD;
			if (c > 0xFFFF)
			{
				// For U+1F600 the remainder is 0xF600: its upper bits, 0x3D, give d83d and its
				// lower ten bits, 0x200, give de00.
				c -= 0x10000;
				AppendHex(out, L"\\u%04x", 0xD800 + (c >> 10));
				AppendHex(out, L"\\u%04x", 0xDC00 + (c & 0x3FF));
			}
			else
			{
				AppendHex(out, L"\\u%04x", c);
			}
		}
		else
		{
			out.push_back(wc);
		}
	}
	return CVornicString(out);
}

// ASCII is copied as it is, brackets and ampersands included, so markup in the text stays markup.
// TextToHtml is the member that escapes it.
CVornicString CVornicString::ToHTMLUnicode() const
{
	std::wstring out;
	out.reserve(m_text.size());
	for (wchar_t wc : m_text)
	{
		const uint32_t c = static_cast<uint32_t>(wc);
		if (c > 0x7F)
			AppendHex(out, L"&#x%04x;", c);
		else
			out.push_back(wc);
	}
	return CVornicString(out);
}

// Appends to values without clearing it. Separators at both ends are trimmed and runs of them
// count as one, so "1, 2,,3 " adds 1, 2 and 3. An empty text, or one of separators alone, still
// adds one value, 0.
void CVornicString::ParseValues(std::vector<double>& values, const std::vector<wchar_t>& separators)
{
	auto isSeparator = [&](wchar_t c) {
		for (wchar_t s : separators)
			if (s == c)
				return true;
		return false;
	};
	size_t end = m_text.size();
	while (end > 0 && isSeparator(m_text[end - 1]))
		--end;
	size_t start = 0;
	while (start < end && isSeparator(m_text[start]))
		++start;

	constexpr size_t kTokenCapacity = 50;
	std::wstring token;
	token.reserve(kTokenCapacity);
	for (size_t i = start; i < end; ++i)
	{
		const wchar_t c = m_text[i];
		if (isSeparator(c))
		{
			if (!token.empty())
			{
				values.push_back(ParseLeadingDouble(token));
				token.clear();
			}
			continue;
		}
		token.push_back(c);
		// A token that reaches 50 characters ends the parse: it and what follows are dropped,
		// while the values already added stay.
		if (token.size() == kTokenCapacity)
			return;
	}
	values.push_back(ParseLeadingDouble(token));
}

// The comma separates values here and is never a decimal sign: "1,5" gives 1 and 5.
void CVornicString::ParseValues(std::vector<double>& values)
{
	ParseValues(values, {L' ', L',', L'\t', L'\n'});
}

} // namespace Vornic
