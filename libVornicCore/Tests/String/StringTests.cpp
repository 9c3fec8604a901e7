/*
 * Pins down the exact results of the string class and its encoding, path and markup helpers, edge
 * cases included, so that a change in any of them shows up as a failed check. Many tests run a
 * table of inputs with expected outputs through one loop; the others call the methods directly.
 * Methods that edit in place get a fresh string, and list outputs start with a marker value where
 * appending matters. Three things outlive a single test: the numeric locale, the installed UTF-8
 * evaluator and the converter's memory of generated names. The tests that touch them reset or
 * restore them.
 */
#include "../VornicTestPrinting.h"
#include "VornicCLocale.h"
#include "VornicString.h"
#include "VornicTextEncoding.h"
#include "VornicUnicodeToAnsiConverter.h"
#include "VornicUtf8Evaluater.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <unistd.h>

using Vornic::CVornicString;

TEST(VornicString, ConstructionFromNullAndInvalidInputIsEmpty)
{
	EXPECT_TRUE(CVornicString().IsEmpty());
	EXPECT_TRUE(CVornicString(static_cast<const wchar_t*>(nullptr)).IsEmpty());
	EXPECT_TRUE(CVornicString(static_cast<const char*>(nullptr)).IsEmpty());
	EXPECT_TRUE(CVornicString("\xff").IsEmpty());
	EXPECT_TRUE(CVornicString("\xff") == "");
	CVornicString s(L"abc");
	// Unlike construction from null, assigning or appending null does not empty the string: it
	// keeps "abc".
	s = static_cast<const wchar_t*>(nullptr);
	s += static_cast<const wchar_t*>(nullptr);
	EXPECT_EQ(s, CVornicString(L"abc"));
	// A null pointer compares neither equal nor unequal, so != is not the negation of == here.
	EXPECT_FALSE(s == static_cast<const wchar_t*>(nullptr));
	EXPECT_FALSE(s != static_cast<const wchar_t*>(nullptr));
	EXPECT_FALSE(s == static_cast<const char*>(nullptr));
}

TEST(VornicString, NumbersAndFormatting)
{
	// The value is 2^32 - 1, which would print as -1 if it went through a signed 32-bit int.
	unsigned int big = 4294967295u;
	EXPECT_EQ(CVornicString(0), CVornicString(L"0"));
	EXPECT_EQ(CVornicString(-5), CVornicString(L"-5"));
	EXPECT_EQ(CVornicString(big), CVornicString(L"4294967295"));
	EXPECT_EQ(CVornicString::FromBool(false), CVornicString(L"false"));
	EXPECT_EQ(CVornicString::FromFloat(2.5, 2), CVornicString(L"2.50"));
	// Reading stops at the first character that cannot belong to the number. Text without a
	// leading number gives 0, so the result alone does not tell "0" from "kg".
	EXPECT_DOUBLE_EQ(CVornicString(L"  3.5kg").ToDouble(), 3.5);
	EXPECT_DOUBLE_EQ(CVornicString(L"kg").ToDouble(), 0.0);
	EXPECT_EQ(CVornicString(L"42abc").ToLong(), 42);
}

TEST(VornicString, NumbersIgnoreTheUserLocale)
{
	// A null locale only queries. The name is copied at once because a later setlocale call may
	// overwrite the storage it points to.
	const char* previous = std::setlocale(LC_NUMERIC, nullptr);
	const std::string saved = previous != nullptr ? previous : "C";
	if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr && std::setlocale(LC_NUMERIC, "fr_FR.UTF-8") == nullptr)
		GTEST_SKIP() << "no locale with a decimal comma installed";
	EXPECT_EQ(CVornicString::FromFloat(2.5, 2), CVornicString(L"2.50"));
	EXPECT_DOUBLE_EQ(CVornicString(L"3.5").ToDouble(), 3.5);
	EXPECT_EQ(Vornic::FormatFixedC(-1.25, 6), "-1.250000");
	// 1e300 has 301 digits before the decimal point, so this fails if the formatter cuts its
	// output to a short buffer.
	EXPECT_EQ(Vornic::FormatFixedC(1e300, 0).size(), 301u);
	char* end = nullptr;
	const char* text = "2.5e-1+1";
	// The exponent belongs to the number and the second sign does not: "2.5e-1" is six characters,
	// so end points at "+1".
	EXPECT_DOUBLE_EQ(Vornic::ParseDoubleC(text, &end), 0.25);
	EXPECT_EQ(end, text + 6);
	EXPECT_DOUBLE_EQ(Vornic::ParseDoubleC(" 0x10", nullptr), 16.0);
	// The locale is process-wide; left changed, it would affect the tests that run after this one.
	std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(VornicString, EightBitBufferBelongsToOneObject)
{
	CVornicString s(L"h\u00e9");
	const char* bytes = s.GetAscii();
	EXPECT_STREQ(bytes, "h\xc3\xa9");
	CVornicString copy(s);
	// The pointer from GetAscii is held across this assignment on purpose: changing the text must
	// not touch the bytes already converted.
	s = L"changed";
	EXPECT_STREQ(bytes, "h\xc3\xa9"); // still the old conversion
	EXPECT_STREQ(static_cast<const char*>(copy), "h\xc3\xa9");
	EXPECT_EQ(copy.ToUtf8(), nullptr); // no evaluator installed
}

TEST(VornicString, ComparisonIsCodeOrder)
{
	EXPECT_LT(CVornicString(L"abc"), CVornicString(L"abd"));
	EXPECT_LT(CVornicString(L"ab"), CVornicString(L"abc"));
	// Capitals sort before small letters because the codes decide (B is 66, a is 97), not the
	// alphabet.
	EXPECT_LT(CVornicString(L"B"), CVornicString(L"a"));
	EXPECT_TRUE(CVornicString(L"ABC").IsEqualTo(L"abc", true));
	EXPECT_FALSE(CVornicString(L"ABC").IsEqualTo(L"abc", false));
	// The narrow operand is decoded as UTF-8 first, so two bytes match one character.
	EXPECT_TRUE(CVornicString(L"\u00e9") == "\xc3\xa9");
}

TEST(VornicString, Search)
{
	EXPECT_EQ(CVornicString(L"abc").Find(CVornicString()), 0);
	// FindLast takes its argument as a set of characters: "xy" does not occur as a substring, but
	// y, the last character that is x or y, stands at index 3.
	EXPECT_EQ(CVornicString(L"axbyc").FindLast(CVornicString(L"xy")), 3);
	EXPECT_EQ(CVornicString(L"axbyc").FindLast(CVornicString()), -1);
	// Overlapping matches count: "aa" starts at 0, 1 and 2. An empty pattern matches at each
	// position and at the end, hence 3 + 1 = 4 below.
	EXPECT_EQ(CVornicString(L"aaaa").Count(L"aa"), 3);
	EXPECT_EQ(CVornicString(L"abc").Count(CVornicString()), 4);
	EXPECT_EQ(CVornicString(L"abc").Find(L'z'), -1);
	EXPECT_TRUE(CVornicString(L"xabc").EndsWith(L"ABC", true));
	EXPECT_FALSE(CVornicString(L"xabc").EndsWith(L"ABC", false));
	EXPECT_FALSE(CVornicString(L"bc").EndsWith(L"abc", false));
	EXPECT_TRUE(CVornicString(L"abc").StartsWith(CVornicString(), false));
	EXPECT_TRUE(CVornicString(L"Hello").Contains(L"ELL", true));
}

TEST(VornicString, Editing)
{
	CVornicString s(L"aa");
	// Inserted text is not searched again. The replacement contains the pattern, so a rescan would
	// never end.
	s.Replace(L"a", L"aa");
	EXPECT_EQ(s, CVornicString(L"aaaa"));
	s.Replace(CVornicString(), L"x");
	EXPECT_EQ(s, CVornicString(L"aaaa"));

	CVornicString abc(L"abc");
	// A length of -1 means up to the end, and a length past the end is cut to what is there. Other
	// negative lengths, and a negative start, give an empty string.
	EXPECT_EQ(abc.SubString(1, -1), CVornicString(L"bc"));
	EXPECT_EQ(abc.SubString(1, 10), CVornicString(L"bc"));
	EXPECT_TRUE(abc.SubString(3, 1).IsEmpty());
	EXPECT_TRUE(abc.SubString(-1, 2).IsEmpty());
	EXPECT_TRUE(abc.SubString(0, -2).IsEmpty());

	abc.TruncateAfter(3);
	EXPECT_EQ(abc, CVornicString(L"abc"));
	abc.TruncateAfter(4);
	EXPECT_EQ(abc, CVornicString(L"abc"));
	abc.TruncateBefore(3);
	EXPECT_TRUE(abc.IsEmpty());

	// Spaces are stripped from both ends first, then tabs, with no second round: " \t x \t "
	// becomes "\t x \t" and then " x ". Newlines are left alone.
	struct
	{
		const wchar_t* in;
		const wchar_t* out;
	} trims[] = {{L"  x  ", L"x"}, {L"\t\t", L""}, {L" \t x \t ", L" x "}, {L"\nx\n", L"\nx\n"}};
	for (const auto& t : trims)
	{
		CVornicString text(t.in);
		text.Trim();
		EXPECT_EQ(text, CVornicString(t.out)) << "trimming: " << CVornicString(t.in).toStdString();
	}
}

TEST(VornicString, Tokenize)
{
	// The list starts with an entry to show that Tokenize appends and does not clear it.
	std::vector<CVornicString> pieces{L"keep"};
	CVornicString(L"a,b,").Tokenize(L',', pieces, true);
	ASSERT_EQ(pieces.size(), 4u);
	EXPECT_EQ(pieces[0], CVornicString(L"keep"));
	EXPECT_EQ(pieces[1], CVornicString(L"a"));
	EXPECT_EQ(pieces[2], CVornicString(L"b"));
	EXPECT_TRUE(pieces[3].IsEmpty());

	pieces.clear();
	// With false each piece keeps its separator. The text after the last comma still counts as a
	// piece, hence three and not two.
	CVornicString(L"a,b,").Tokenize(L',', pieces, false);
	ASSERT_EQ(pieces.size(), 3u);
	EXPECT_EQ(pieces[0], CVornicString(L"a,"));
	EXPECT_EQ(pieces[1], CVornicString(L"b,"));

	pieces.clear();
	CVornicString().Tokenize(L',', pieces, true);
	ASSERT_EQ(pieces.size(), 1u);
	EXPECT_TRUE(pieces[0].IsEmpty());
}

TEST(VornicTextEncoding, Utf8DecodingRejectsInvalidInputAsAWhole)
{
	struct
	{
		std::string bytes;
		std::wstring expected;
	} cases[] = {
		{"\xc3\xa9", L"\u00e9"},
		{"\xff", L""},
		{std::string("a\0b", 3), L"a"},
		{"\xf0\x9f\x98\x80", L"\U0001F600"},
		{"ok\xc0\xafno", L""},         // overlong "/"
		{"\xed\xa0\x80", L""},         // encoded surrogate U+D800
		{"\xf4\x90\x80\x80", L""},     // above U+10FFFF
		{"abc\xe2\x82", L""},          // truncated sequence
		{"\x80", L""},                 // lone continuation byte
	};
	for (const auto& c : cases)
	{
		// Starting from a non-empty value proves that a failed decode clears the output; otherwise
		// old text could pass for the result.
		std::wstring out = L"previous";
		StringToWString(out, c.bytes);
		EXPECT_EQ(out, c.expected);
	}
}

TEST(VornicTextEncoding, Utf8EncodingOfSurrogatesAndLargeValuesFails)
{
	std::string out;
	WStringToString(out, L"\U0001F600");
	EXPECT_EQ(out, "\xf0\x9f\x98\x80");

	// Surrogates and values above U+10FFFF cannot be written as character escapes in a literal, so
	// they are cast.
	const std::wstring surrogate(1, static_cast<wchar_t>(0xD800));
	const std::wstring tooLarge(1, static_cast<wchar_t>(0x110000));
	for (const std::wstring& bad : {surrogate, tooLarge})
	{
		out = "kept";
		// A failed encode throws and leaves the output as it was, where a failed decode empties
		// it. ConvertToUTF8 reports the same failure with a null pointer.
		EXPECT_THROW(WStringToString(out, bad), std::range_error);
		EXPECT_EQ(out, "kept");
		EXPECT_EQ(ConvertToUTF8(bad.c_str()), nullptr);
	}

	// The 8-bit conversion of a string falls back to the encoder, which raises; the buffer stays.
	CVornicString text(L"ok");
	EXPECT_STREQ(text.GetAscii(), "ok");
	text = surrogate.c_str();
	EXPECT_THROW(text.GetAscii(), std::range_error);
	EXPECT_THROW(text.toStdString(), std::range_error);

	// Null is kept for failure, so empty text still yields an allocated buffer, which the caller
	// frees with delete[].
	char* empty = ConvertToUTF8(L"");
	ASSERT_NE(empty, nullptr);
	EXPECT_STREQ(empty, "");
	delete[] empty;

	// Encoding goes by the string's length and carries an embedded NUL through, while decoding
	// ends at the first one.
	std::wstring withNul(L"a");
	withNul.push_back(0);
	withNul.push_back(L'b');
	WStringToString(out, withNul);
	EXPECT_EQ(out, std::string("a\0b", 3));
}

namespace
{

// Ignores its argument and answers a fixed text, so a test can tell that ToUtf8 went through the
// installed evaluator.
class UpperEvaluator : public Vornic::CVornicUtf8Evaluater
{
public:
	const char* EvaluateUtf8(CVornicString*) override { return "EVALUATED"; }
};

} // namespace

TEST(VornicTextEncoding, InstalledEvaluatorServesToUtf8)
{
	UpperEvaluator evaluator;
	Vornic::CVornicUtf8Evaluater::SetInstance(&evaluator);
	CVornicString s(L"x");
	EXPECT_STREQ(s.ToUtf8(), "EVALUATED");
	// The evaluator lives on this test's stack, so it must be uninstalled before the test returns
	// or the shared pointer would dangle.
	Vornic::CVornicUtf8Evaluater::SetInstance(nullptr);
	EXPECT_EQ(s.ToUtf8(), nullptr);
}

TEST(VornicTextEncoding, NonAsciiHelpers)
{
	EXPECT_FALSE(CVornicString().HasUnicode());
	EXPECT_TRUE(CVornicString(L"\u00e9").HasUnicode());
	EXPECT_EQ(CVornicString(L"a").GenerateHashString(), CVornicString(L"a"));
	// A character maps to the capital at its code modulo 25: 233 mod 25 = 8, which is I. Different
	// characters can share a letter, so the result is not unique.
	EXPECT_EQ(CVornicString(L"\u00e9").GenerateHashString(), CVornicString(L"I"));
	// One non-ASCII character is enough for the whole string to be mapped, the plain "a" included.
	EXPECT_EQ(CVornicString(L"a\u00e9").ToNonUnicodeString(), CVornicString(L"WI")); // 97 mod 25 = 22
	// Codes of 0x80000000 and more are taken unsigned, so they map to capitals too: 2147483648 mod 25
	// = 23, 4294967295 mod 25 = 20.
	const std::wstring high = {static_cast<wchar_t>(0x80000000u), static_cast<wchar_t>(0xFFFFFFFFu)};
	EXPECT_EQ(CVornicString(high).GenerateHashString(), CVornicString(L"XU"));
}

TEST(VornicUnicodeToAnsiConverter, NamesAndFileNames)
{
	using Vornic::CVornicUnicodeToAnsiConverter;
	CVornicUnicodeToAnsiConverter::Reset();
	EXPECT_EQ(CVornicUnicodeToAnsiConverter::GenerateAnsiName(L"abc", L"_x", true), CVornicString(L"abc"));
	EXPECT_EQ(CVornicUnicodeToAnsiConverter::GenerateAnsiName(L"\u00e91", L"_s", true), CVornicString(L"Vornic_Auto__1_s0"));
	// A name seen before gets its earlier answer and uses up no number, so the next new name is
	// numbered 1. Reset starts again at 0.
	EXPECT_EQ(CVornicUnicodeToAnsiConverter::GenerateAnsiName(L"\u00e91", L"_s", true), CVornicString(L"Vornic_Auto__1_s0"));
	EXPECT_EQ(CVornicUnicodeToAnsiConverter::GenerateAnsiName(L"\u00fc\u00fc", L"_s", true), CVornicString(L"Vornic_Auto__s1"));

	CVornicUnicodeToAnsiConverter::Reset();
	EXPECT_EQ(CVornicUnicodeToAnsiConverter::GenerateAnsiName(L"\u00e91", L"_s", true), CVornicString(L"Vornic_Auto__1_s0"));

	CVornicUnicodeToAnsiConverter::Reset();
	EXPECT_EQ(CVornicUnicodeToAnsiConverter::GenerateAnsiFileName(L"/a/b/\u00e9.png", CVornicString()), CVornicString(L"/a/b/Vornic_Auto_.png"));
	EXPECT_EQ(CVornicUnicodeToAnsiConverter::GenerateAnsiFileName(L"/a/b/name.png", CVornicString()), CVornicString(L"/a/b/name.png"));
	EXPECT_EQ(CVornicUnicodeToAnsiConverter::GenerateAnsiFileName(L"/a/b/\u00e9", CVornicString()), CVornicString(L"/a/b/Vornic_Auto_."));
	EXPECT_EQ(CVornicUnicodeToAnsiConverter::GenerateAnsiFileName(L"\u00e9.png", CVornicString()), CVornicString(L"Vornic_Auto_.png"));
	// A second name that maps to the same file gets a number instead of overwriting the first.
	const CVornicString other = CVornicUnicodeToAnsiConverter::GenerateAnsiFileName(L"/a/b/\u00fc.png", CVornicString());
	EXPECT_NE(other, CVornicString(L"/a/b/Vornic_Auto_.png"));
	EXPECT_EQ(other, CVornicString(L"/a/b/Vornic_Auto_0.png"));
	// The first name still gets its unnumbered answer after the clash, so results stay stable
	// across calls.
	EXPECT_EQ(CVornicUnicodeToAnsiConverter::GenerateAnsiFileName(L"/a/b/\u00e9.png", CVornicString()), CVornicString(L"/a/b/Vornic_Auto_.png"));
}

TEST(VornicStringPaths, DirectoryNameAndExtension)
{
	EXPECT_EQ(CVornicString(L"a/b/c.txt").Path(L'/'), CVornicString(L"a/b/"));
	EXPECT_EQ(CVornicString(L"a\\b/c.txt").Path(L'/'), CVornicString(L"a/b/"));
	EXPECT_TRUE(CVornicString(L"c.txt").Path(L'/').IsEmpty());
	EXPECT_EQ(CVornicString(L"/c.txt").Path(L'/'), CVornicString(L"/"));

	// The last dot decides, so "a.tar.gz" has the extension "gz". In "dir.v2/file" that dot lies
	// in the folder name: Extension answers all that follows it, while RemoveExt leaves the text
	// unchanged.
	struct
	{
		const wchar_t* in;
		const wchar_t* removedPath;
		const wchar_t* extension;
		const wchar_t* removedExt;
	} cases[] = {
		{L"a/b/c.txt", L"c.txt", L"txt", L"a/b/c"},
		{L"a\\b\\c.txt", L"c.txt", L"txt", L"a\\b\\c"},
		{L"a.tar.gz", L"a.tar.gz", L"gz", L"a.tar"},
		{L"a", L"a", L"", L"a"},
		{L"dir.v2/file", L"file", L"v2/file", L"dir.v2/file"},
		{L".hidden", L".hidden", L"hidden", L""},
	};
	for (const auto& c : cases)
	{
		CVornicString path(c.in);
		EXPECT_EQ(path.Extension(), CVornicString(c.extension)) << path.toStdString();
		CVornicString noPath(path);
		noPath.RemovePath();
		EXPECT_EQ(noPath, CVornicString(c.removedPath));
		CVornicString noExt(path);
		noExt.RemoveExt();
		EXPECT_EQ(noExt, CVornicString(c.removedExt));
	}
}

TEST(VornicStringPaths, BuildingPaths)
{
	wchar_t png[] = L"png";
	struct
	{
		const wchar_t* in;
		const wchar_t* out;
	} replaced[] = {{L"a/b.jpg", L"a/b.png"}, {L"a.d/b", L"a.d/b.png"}, {L"b.", L"b.png"}};
	for (const auto& r : replaced)
	{
		CVornicString s(r.in);
		s.ReplaceExtension(png);
		EXPECT_EQ(s, CVornicString(r.out));
	}

	CVornicString out;
	CVornicString::ChangeFileExtension(L"a/b.jpg", L"png", out);
	EXPECT_EQ(out, CVornicString(L"a/b.png"));
	CVornicString::ChangeFileExtension(L"a/b", L"png", out);
	EXPECT_EQ(out, CVornicString(L"a/b.png"));
	CVornicString::AppendToFileName(L"C:\\x\\pic.jpg", L"_copy", out);
	EXPECT_EQ(out, CVornicString(L"C:/x/pic_copy.jpg"));
	// Without an extension the result still ends in a dot.
	CVornicString::AppendToFileName(L"dir/file", L"_1", out);
	EXPECT_EQ(out, CVornicString(L"dir/file_1."));

	CVornicString file(L"C:file.txt");
	file.SetPath(L"/data", L'/');
	EXPECT_EQ(file, CVornicString(L"/data/file.txt"));
	file.SetPath(CVornicString(), L'/');
	EXPECT_EQ(file, CVornicString(L"/data/file.txt"));

	// The slash is replaced as well, so this suits a single file name; a whole path would lose its
	// folders.
	CVornicString invalid(L"a:b/c?.txt");
	invalid.ReplaceInvalidChars(L'_');
	EXPECT_EQ(invalid, CVornicString(L"a_b_c_.txt"));
}

TEST(VornicStringPaths, TruncateLastSubDirectoryAndCD)
{
	// The argument is shortened in place and the part cut off is returned with its leading slash.
	// A trailing separator is dropped first: "C:/work/scene/" splits into "C:/work" and "/scene".
	struct
	{
		const wchar_t* path;
		const wchar_t* returned;
		const wchar_t* left;
	} cases[] = {
		{L"C:/work/scene/", L"/scene", L"C:/work"},
		{L"C:\\work\\scene\\", L"/scene", L"C:/work"},
		{L"file", L"file", L""},
		{L"C:/", L"", L"C:"},
		{L"/top", L"/top", L""},
	};
	for (const auto& c : cases)
	{
		CVornicString path(c.path);
		EXPECT_EQ(CVornicString::TruncateLastSubDirectory(path), CVornicString(c.returned));
		EXPECT_EQ(path, CVornicString(c.left));
	}

	struct
	{
		const wchar_t* dir;
		const wchar_t* relative;
		const wchar_t* result;
	} cds[] = {
		{L"/a/b", L"../c/./d", L"/a/c/d"},
		{L"/a/b/", L"x", L"/a/b/x"},
		{L"", L"x", L"/x"},
		{L"/a", L"..", L""},
		{L"/a", L"", L"/a"},
		{L"/a", L"\\b\\c", L"/a/b/c"},
	};
	for (const auto& c : cds)
	{
		// For the first row, ".." takes "/a/b" to "/a", "c" gives "/a/c", "." changes nothing and
		// "d" gives "/a/c/d".
		CVornicString dir(c.dir);
		dir.CD(c.relative);
		EXPECT_EQ(dir, CVornicString(c.result));
	}
}

TEST(VornicStringPaths, FilenameSearchFindsAMovedFile)
{
	const std::filesystem::path root = std::filesystem::temp_directory_path() / ("vornic-search-" + std::to_string(getpid()));
	std::filesystem::create_directories(root / "new" / "tex");
	std::ofstream(root / "new" / "tex" / "wood.png") << "x";

	const std::string base = (root / "new").string() + "/";
	CVornicString baseDirectory(base);
	CVornicString moved(std::string("/old/proj/tex/wood.png"));
	EXPECT_EQ(moved.FilenameSearch(baseDirectory), CVornicString((root / "new" / "tex" / "wood.png").string()));
	// The search strips the trailing slash from the caller's own string, which is why the next
	// search gets a fresh copy.
	EXPECT_EQ(baseDirectory, CVornicString((root / "new").string()));

	CVornicString missing(std::string("/old/proj/tex/none.png"));
	CVornicString base2(base);
	EXPECT_TRUE(missing.FilenameSearch(base2).IsEmpty());

	EXPECT_TRUE(CVornicString::FileExist(CVornicString((root / "new" / "tex" / "wood.png").string())));
	EXPECT_FALSE(CVornicString::FileExist(CVornicString((root / "nothing").string())));
	std::filesystem::remove_all(root);
}

TEST(VornicStringMarkup, HtmlConversions)
{
	EXPECT_EQ(CVornicString::TextToHtml(L"a<b & 'c'"), L"a&lt;b &amp; &apos;c&apos;");
	EXPECT_EQ(CVornicString::TextToHtml(L"\u00e9"), L"&#xE9;");
	EXPECT_EQ(CVornicString::TextToHtml(L"\u20ac"), L"\u20ac");
	EXPECT_EQ(CVornicString::HtmlToText(L"<p>Hello<br>World</p>"), L"Hello\nWorld");
	EXPECT_EQ(CVornicString::HtmlToText(L"x &nbsp; y"), L"x \u00a0 y");
	// Numeric entities are not decoded, so text with an accented letter does not survive
	// TextToHtml followed by HtmlToText.
	EXPECT_EQ(CVornicString::HtmlToText(L"&#xE9;"), L"&#xE9;");
	// An unclosed "<" starts a tag that swallows the rest of the text, while a lone ">" is
	// ordinary text.
	EXPECT_EQ(CVornicString::HtmlToText(L"a < b"), L"a ");
	EXPECT_EQ(CVornicString::HtmlToText(L"a > b"), L"a > b");
	// A decoded ampersand can form a new entity with what follows it: "&amp;lt;" becomes "&lt;"
	// and then "<".
	EXPECT_EQ(CVornicString::HtmlToText(L"&amp;lt;"), L"<");
	EXPECT_EQ(CVornicString::HtmlToText(L"&lt;amp;"), L"<amp;");
	EXPECT_EQ(CVornicString::HtmlToText(L"&amp;amp;"), L"&");
	EXPECT_EQ(CVornicString::removeTags(L"x><y"), L"x>");
	// The match looks at the start of the tag name in either case, so "<brown>" gives a line break
	// too.
	EXPECT_EQ(CVornicString::removeTags(L"a<BR >b<brown>c<br/>d"), L"a\nb\nc\nd");
	EXPECT_TRUE(Vornic::isBRTag(0, -1, L"<  BR"));

	CVornicString text(L"<x>");
	text.ConvertPlainTextToHtml();
	EXPECT_EQ(text, CVornicString(L"&lt;x&gt;"));
	text.ConvertHtmlToPlainText();
	EXPECT_EQ(text, CVornicString(L"<x>"));
}

TEST(VornicStringMarkup, EscapingForScriptsAndHtml)
{
	EXPECT_EQ(CVornicString(L"\"\\\u00e9").ToJavaScriptUnicode(), CVornicString(L"\\\"\\\\\\u00e9"));
	// Beyond U+FFFF as a surrogate pair; controls, line separators and "<" escaped as JSON does.
	EXPECT_EQ(CVornicString(L"\U0001F600").ToJavaScriptUnicode(), CVornicString(L"\\ud83d\\ude00"));
	EXPECT_EQ(CVornicString(L"a\nb\x01</script>\u2028").ToJavaScriptUnicode(),
		CVornicString(L"a\\nb\\u0001\\u003c/script>\\u2028"));
	// Only the non-ASCII letter is escaped and the angle brackets stay, so this does not replace
	// TextToHtml for plain text.
	EXPECT_EQ(CVornicString(L"<\u00e9>").ToHTMLUnicode(), CVornicString(L"<&#x00e9;>"));
}

TEST(VornicStringMarkup, ParseValues)
{
	// Only commas separate values and empty pieces between them are skipped, but text without any
	// number yields a single 0. In "1;2" the piece is read up to the semicolon.
	struct
	{
		const wchar_t* text;
		std::vector<double> values;
	} cases[] = {
		{L" 1.5, -2 , 3 ", {1.5, -2, 3}},
		{L"", {0.0}},
		{L"1,,,2,", {1, 2}},
		{L"abc", {0.0}},
		{L"1, 2,,3", {1, 2, 3}},
		{L"1;2", {1}},
	};
	for (const auto& c : cases)
	{
		std::vector<double> values{99.0};
		CVornicString(c.text).ParseValues(values);
		std::vector<double> expected{99.0};
		expected.insert(expected.end(), c.values.begin(), c.values.end());
		EXPECT_EQ(values, expected) << CVornicString(c.text).toStdString();
	}

	std::vector<double> values;
	CVornicString(std::wstring(49, L'1')).ParseValues(values);
	EXPECT_EQ(values.size(), 1u);
	values.clear();
	// Length is limited: 49 digits give a value, 50 add nothing at all, not even the 0 that
	// unreadable text gives.
	CVornicString(std::wstring(50, L'1')).ParseValues(values, {});
	EXPECT_TRUE(values.empty());
}
