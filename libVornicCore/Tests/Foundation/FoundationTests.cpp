/*
 * Checks the basic types that the rest of the library builds on: reference counting, UUIDs,
 * colours, fonts, units, metadata, logs, replaceable hooks, dictionaries and number parsing.
 * Archive tests share one pattern: a writing MemoryArchive collects bytes, and a reading one is
 * built from them, sometimes with an older version set or with bytes cut off. Many tests run a
 * table of inputs and expected results through one loop. Some state is shared by the whole
 * process, such as the deletion counter, the scene-reading flag and the hook instances, so tests
 * that touch it set it first or put it back.
 */
#include "../VornicTestPrinting.h"
#include "MemoryArchive.h"

#include "VornicColor.h"
#include "VornicCommonBasicMaterial.h"
#include "VornicCompoundLog.h"
#include "VornicDictionary.h"
#include "VornicDocumentsContainer.h"
#include "VornicEventWatcher.h"
#include "VornicFileLog.h"
#include "VornicFont.h"
#include "VornicID.h"
#include "VornicMetaData.h"
#include "VornicObject.h"
#include "VornicPtr.h"
#include "VornicSystemHandler.h"
#include "VornicUUID.h"
#include "VornicUnit.h"
#include "VornicValueParsing.h"
#include "VornicVariantDictionary.h"
#include "VornicVisualStudioLog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <unistd.h>

using namespace Vornic;
using VornicTest::MemoryArchive;

namespace
{

// Counts destructor runs of Counted. It is shared between tests, so a test that reads it sets it
// to 0 at its start.
int g_deleted = 0;

class Counted : public CVornicObject
{
public:
	~Counted() override { ++g_deleted; }
};

} // namespace

TEST(VornicReferenceCounting, HoldersShareAndDelete)
{
	g_deleted = 0;
	Counted* a = new Counted();
	// A new object starts at 0: the raw pointer is not a counted holder.
	EXPECT_EQ(a->ReferenceCount(), 0);
	{
		CVornicPtr<Counted> first(a);
		EXPECT_EQ(a->ReferenceCount(), 1);
		{
			CVornicPtr<Counted> second(first);
			EXPECT_EQ(a->ReferenceCount(), 2);
		}
		EXPECT_EQ(g_deleted, 0);
		EXPECT_EQ(a->ReferenceCount(), 1);
		// The holder has the one count here, so releasing before taking would delete a.
		first = a; // same pointer: nothing changes
		EXPECT_EQ(a->ReferenceCount(), 1);

		Counted* b = new Counted();
		first = b; // deletes a after b is taken
		EXPECT_EQ(g_deleted, 1);
		EXPECT_EQ(b->ReferenceCount(), 1);
		// Assigning null lets go of b's last count, which deletes it and brings the total to 2.
		first = static_cast<Counted*>(nullptr);
		EXPECT_EQ(g_deleted, 2);
		EXPECT_EQ(first.get(), nullptr);
	}

	// This object lives on the stack, so a DecrementReferenceCount that deleted at zero would free
	// memory that was not allocated with new.
	Counted manual;
	manual.IncrementReferenceCount();
	manual.DecrementReferenceCount();
	EXPECT_EQ(manual.ReferenceCount(), 0); // never deletes by itself

	manual.IncrementReferenceCount();
	// The count belongs to the object and not to its value: copying from an object with count 1
	// gives a copy with count 0, and assignment leaves the target's count alone.
	Counted copy(manual);
	EXPECT_EQ(copy.ReferenceCount(), 0);
	copy = manual;
	EXPECT_EQ(copy.ReferenceCount(), 0);
	manual.DecrementReferenceCount();

	Counted x, y;
	// The extra count protects the stack objects. When the set is cleared their counts drop back
	// to 1 instead of 0, so the holders do not delete them.
	x.IncrementReferenceCount();
	y.IncrementReferenceCount();
	// x is given twice, but the set keeps two holders, since holders of the same object compare as
	// equal.
	std::set<CVornicPtr<Counted>> holders{CVornicPtr<Counted>(&x), CVornicPtr<Counted>(&y), CVornicPtr<Counted>(&x)};
	EXPECT_EQ(holders.size(), 2u);
	holders.clear();
	x.DecrementReferenceCount();
	y.DecrementReferenceCount();
}

TEST(VornicUUID, FormattingAndParsingTable)
{
	EXPECT_EQ(static_cast<CVornicString>(CVornicUUID()), CVornicString(L"00000000-0000-0000-0000-000000000000"));
	EXPECT_FALSE(CVornicUUID().IsValid());

	// The printed form is lower case with dashes and without braces, whatever form was parsed.
	const CVornicString canonical(L"0123abcd-4567-89ef-0a1b-2c3d4e5f6789");
	// With same set, the text must parse to the canonical value. Otherwise the result must be
	// invalid, so a text that breaks off at digit 31 leaves no half-read value.
	struct
	{
		const wchar_t* text;
		bool same;
	} cases[] = {
		{L"0123abcd-4567-89ef-0a1b-2c3d4e5f6789", true},
		{L"{0123ABCD-4567-89EF-0A1B-2C3D4E5F6789}", true},
		{L"  \t{0123abcd-4567-89ef-0a1b-2c3d4e5f6789} trailing", true},
		{L"0123abcd456789ef0a1b2c3d4e5f6789", true},
		{L"0123abcd-4567-89ef-0a1b-2c3d4e5f67891234", true},  // digits after the 32nd are ignored
		{L"01-23abcd-4567-89ef-0a1b-2c3d4e5f6789", true},     // "-" is passed over anywhere
		{L"0123abcd-4567-89ef-0a1b-2c3d4e5f678", false},      // 31 digits
		{L"0123abcd-4567-89gf-0a1b-2c3d4e5f6789", false},     // non-hexadecimal letter
		{L"", false},
		{L"{{0123abcd-4567-89ef-0a1b-2c3d4e5f6789}", false},  // only one brace is skipped
	};
	for (const auto& c : cases)
	{
		const CVornicUUID parsed{CVornicString(c.text)};
		if (c.same)
		{
			EXPECT_EQ(static_cast<CVornicString>(parsed), canonical) << CVornicString(c.text).toStdString();
		}
		else
		{
			EXPECT_FALSE(parsed.IsValid()) << CVornicString(c.text).toStdString();
		}
	}
}

TEST(VornicUUID, GenerationAndOrder)
{
	CVornicUUID a;
	a.Generate();
	const CVornicString text = a;
	// The loop below reads indexes 0 to 35, so a wrong length has to end the test here.
	ASSERT_EQ(text.Length(), 36u);
	for (int i = 0; i < 36; ++i)
	{
		const wchar_t c = text[i];
		// Dashes at these positions split the 32 digits into groups of 8, 4, 4, 4 and 12.
		if (i == 8 || i == 13 || i == 18 || i == 23)
			EXPECT_EQ(c, L'-');
		else
			EXPECT_TRUE((c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f'));
	}
	EXPECT_EQ(CVornicUUID(text), a);
	CVornicUUID b;
	b.Generate();
	EXPECT_NE(a, b);
	// The order of two UUIDs agrees with the order of their texts.
	EXPECT_EQ(a < b, static_cast<CVornicString>(a) < static_cast<CVornicString>(b));

	// low ends in ff, but high has 01 in an earlier group, and the earlier byte decides the order.
	const CVornicUUID low(CVornicString(L"00000001-0000-0000-0000-0000000000ff"));
	const CVornicUUID high(CVornicString(L"00000001-0000-0000-0100-000000000000"));
	EXPECT_TRUE(low < high && low <= high && high > low && high >= low && low != high);
	CVornicUUID self(low);
	self = self;
	EXPECT_EQ(self, low);
	self.Reset();
	EXPECT_FALSE(self.IsValid());
}

TEST(VornicUUID, ArchivedValuesAreRenewedOncePerLoad)
{
	const CVornicUUID stored(CVornicString(L"11111111-2222-3333-4444-555555555555"));
	MemoryArchive writer(false);
	CVornicUUID nil;
	// ReadWrite serves both directions and takes a non-const reference, hence the cast even though
	// the archive is writing.
	ASSERT_TRUE(writer.ReadWrite(const_cast<CVornicUUID&>(stored)));
	ASSERT_TRUE(writer.ReadWrite(const_cast<CVornicUUID&>(stored)));
	ASSERT_TRUE(writer.ReadWrite(nil));

	// Replacements are remembered in the container. Clearing them makes this load start anew, and
	// within it the stored value read twice gets the same new UUID both times.
	CVornicDocumentsContainer::DocumentsContainer()->ClearReplacedUUIDs();
	MemoryArchive reader(true, writer.Bytes());
	CVornicUUID first, second, third;
	// third starts with a valid value, so the nil read from the archive is seen to overwrite it.
	// Nil stays nil and is not renewed.
	third.Generate();
	// Values are renewed only while a scene file is read.
	CVornicID::SetReadingSimFile(true);
	// The result is kept and not asserted at once: a failing ASSERT leaves the test, and the
	// class-wide flag would stay set for later tests.
	const bool read = reader.ReadWrite(first) && reader.ReadWrite(second) && reader.ReadWrite(third);
	CVornicID::SetReadingSimFile(false);
	ASSERT_TRUE(read);
	EXPECT_TRUE(first.IsValid());
	EXPECT_NE(first, stored);
	EXPECT_EQ(first, second);
	EXPECT_FALSE(third.IsValid());

	CVornicUUID untouched;
	untouched.Generate();
	const CVornicUUID before(untouched);
	EXPECT_FALSE(reader.ReadWrite(untouched)); // stream exhausted
	EXPECT_EQ(untouched, before);
}

TEST(VornicArchiveBase, PrimitiveBytesAndProgress)
{
	MemoryArchive writer(false);
	CVornicString empty, letter(L"A");
	writer.ReadWrite(empty);
	writer.ReadWrite(letter);
	// An empty string is a zero count of four bytes, low byte first, and nothing more. The letter
	// A has the count 2 followed by four bytes, which are two 16-bit units: 0x41 and a closing
	// zero.
	EXPECT_EQ(writer.Bytes(), (std::vector<uint8_t>{0, 0, 0, 0, 2, 0, 0, 0, 0x41, 0, 0, 0}));

	std::vector<int> reports;
	writer.SetProgressCallback([&](int p) { reports.push_back(p); });
	writer.TickProgress(5); // no total yet
	writer.SetProgressTotal(10);
	writer.TickProgress(0);
	writer.TickProgress(0);
	writer.TickProgress(1);
	writer.TickProgress(20);
	// The 5 ticks made before the total was known still count, so the first report is 5 of 10, or
	// 50. The second tick of 0 changes nothing and is not reported, 6 of 10 gives 60, and 26 of 10
	// is capped at 100.
	EXPECT_EQ(reports, (std::vector<int>{50, 60, 100}));
}

TEST(VornicColor, NormalisingAndComparison)
{
	// If the largest of R, G and B is above 1, all three are divided by it, which keeps their
	// ratio: 2, 1, 0.5 becomes 1, 0.5, 0.25. Alpha is capped by itself, from 3 to 1. A negative
	// channel is kept. Multiplying by a number scales R, G and B, then applies the same division,
	// and leaves alpha alone.
	struct
	{
		CVornicColor color;
		double r, g, b, a;
	} cases[] = {
		{CVornicColor(2.0, 1.0, 0.5, 3.0), 1.0, 0.5, 0.25, 1.0},
		{CVornicColor(0.2, -0.5, 0.1, 0.5), 0.2, -0.5, 0.1, 0.5},
		{CVornicColor(0.4, 0.3, 0.2, 0.5) * 2.0, 0.8, 0.6, 0.4, 0.5},
		{CVornicColor(0.8, 0.4, 0.2, 0.5) * 2.0, 1.0, 0.5, 0.25, 0.5},
		{CVornicColor(), 0.0, 0.0, 0.0, 1.0},
	};
	for (const auto& c : cases)
	{
		EXPECT_DOUBLE_EQ(c.color.R(), c.r);
		EXPECT_DOUBLE_EQ(c.color.G(), c.g);
		EXPECT_DOUBLE_EQ(c.color.B(), c.b);
		EXPECT_DOUBLE_EQ(c.color.A(), c.a);
	}
	CVornicColor c;
	c.SetRGBA256(255, 128, 0, 255);
	EXPECT_DOUBLE_EQ(c.G(), 128 / 255.0);
	// 510 / 255 is 2, which is brought back to 1 like any other channel above 1.
	c.SetRGBA256(510, 0, 0, 0);
	EXPECT_DOUBLE_EQ(c.R(), 1.0);
	EXPECT_DOUBLE_EQ(c.A(), 0.0);

	CVornicColor limits;
	limits.SetR(1.5);
	limits.SetG(-0.2);
	limits.SetB(0.5);
	limits.SetA(2.0);
	// The upper limit is 0.9999 and not 1, so 1.5 and 2.0 both end there, while -0.2 is raised to
	// 0.
	limits.EnforceColorLimits();
	EXPECT_EQ(limits.R(), 0.9999);
	EXPECT_EQ(limits.G(), 0.0);
	EXPECT_EQ(limits.A(), 0.9999);

	const CVornicColor opaque(0.1, 0.2, 0.3, 1.0), clear(0.1, 0.2, 0.3, 0.0);
	// Equality ignores alpha but the order does not, so two colours can be equal and still one
	// less than the other. A sorted container keeps both as separate keys.
	EXPECT_TRUE(opaque == clear);
	EXPECT_TRUE(clear < opaque);
	// Channels are compared with a tolerance that lies between 1e-10 and 1e-8.
	EXPECT_TRUE(CVornicColor(0.5, 0.5, 0.5, 1) == CVornicColor(0.5 + 1e-10, 0.5, 0.5, 1));
	EXPECT_TRUE(CVornicColor(0.5, 0.5, 0.5, 1) != CVornicColor(0.5 + 1e-8, 0.5, 0.5, 1));
	EXPECT_TRUE(CVornicColor(0.5, 0.5, 0.5, 1).IsGrayScale());
}

TEST(VornicColor, ArchivesBitForBit)
{
	CVornicColor written(0.1, 1.0 / 3.0, 0.7, 0.25);
	MemoryArchive writer(false);
	ASSERT_TRUE(writer.ReadWrite(written));
	// Four doubles of 8 bytes each, with nothing around them.
	ASSERT_EQ(writer.Bytes().size(), 32u);
	CVornicColor read;
	MemoryArchive reader(true, writer.Bytes());
	ASSERT_TRUE(reader.ReadWrite(read));
	EXPECT_EQ(read.R(), written.R());
	EXPECT_EQ(read.G(), written.G());
	EXPECT_EQ(read.A(), written.A());

	// 20 bytes hold R, G and half of B. The read fails at B, and the channels already read stay
	// changed, so a failed read does not leave the colour as it was.
	std::vector<uint8_t> truncated(writer.Bytes().begin(), writer.Bytes().begin() + 20);
	MemoryArchive shortReader(true, truncated);
	CVornicColor partial;
	EXPECT_FALSE(shortReader.ReadWrite(partial));
	EXPECT_EQ(partial.R(), written.R()); // read before the failure
}

TEST(VornicFont, StylesEqualityAndWebSafeNames)
{
	CVornicFont font;
	EXPECT_EQ(font.FontSize(), 1.0);
	EXPECT_FALSE(font.HasNormal() || font.IsBold() || font.IsItalic() || font.IsBoldItalic());
	// The styles exclude each other. Setting bold takes italic away and setting italic takes bold
	// away, while clearing bold afterwards must not touch italic.
	font.SetItalic(true);
	font.SetBold(true);
	EXPECT_TRUE(font.IsBold());
	EXPECT_FALSE(font.IsItalic());
	font.SetItalic(true);
	font.SetBold(false);
	EXPECT_TRUE(font.IsItalic());

	// Underline, the points flag and the ascent do not take part in font equality; the font file
	// names do.
	CVornicFont other(font);
	other.SetUnderline(true);
	other.SetFontInPoints(true);
	other.SetAscent(7);
	EXPECT_TRUE(other == font);
	other.SetFontFileBold(L"/fonts/b.ttf");
	EXPECT_TRUE(other != font);

	// Copies carry the font's own members, not the data-member base's display name.
	font.SetDisplayName(L"Caption font");
	other.SetDisplayName(L"Title font");
	other = font;
	EXPECT_EQ(other.DisplayName(), CVornicString(L"Title font"));
	EXPECT_EQ(CVornicFont(font).DisplayName(), CVornicFont().DisplayName());

	for (const wchar_t* name : {L"Arial", L"Times New Roman"})
	{
		font.SetFontName(name);
		EXPECT_TRUE(font.IsWebSafefont());
	}
	// The name must match exactly: lower case or a trailing space is enough to miss.
	for (const wchar_t* name : {L"arial", L"Arial ", L""})
	{
		font.SetFontName(name);
		EXPECT_FALSE(font.IsWebSafefont());
	}
}

TEST(VornicFont, ArchiveAtCurrentAndOlderVersions)
{
	CVornicFont font;
	font.SetFontName(L"Georgia");
	font.SetFontSize(2.5);
	font.SetFontFileNormal(L"/f/n.ttf");
	font.SetFontFileBoldItalic(L"/f/bi.ttf");
	font.SetBoldItalic(true);
	font.SetUnderline(true);
	MemoryArchive writer(false);
	ASSERT_TRUE(writer.ReadWrite(font));
	CVornicFont read;
	MemoryArchive reader(true, writer.Bytes());
	ASSERT_TRUE(reader.ReadWrite(read));
	EXPECT_TRUE(read == font);
	// Underline is not archived. The equality check above still passes because it ignores
	// underline.
	EXPECT_FALSE(read.IsUnderline());

	// An older file: name, size as an integer in twelfths, then files and flags from 10008 on.
	auto older = [](unsigned int version) {
		MemoryArchive w(false);
		CVornicString name(L"Old");
		// In twelfths, 24 is read back as a size of 2.0.
		unsigned int size = 24;
		w.ReadWrite(name);
		w.ReadWrite(size);
		// Files and flags are written whatever the version. At 10007 the reader stops after the
		// size and leaves these bytes unread, so HasNormal is false there.
		for (int i = 0; i < 4; ++i)
		{
			CVornicString file(L"file");
			w.ReadWrite(file);
		}
		bool t = true, f = false;
		w.ReadWrite(t);
		w.ReadWrite(f);
		w.ReadWrite(f);
		MemoryArchive r(true, w.Bytes());
		// The version set on the reader selects the older layout; the bytes themselves do not
		// carry it.
		r.SetVersion(version);
		CVornicFont out;
		EXPECT_TRUE(r.ReadWrite(out));
		return out;
	};
	const CVornicFont v10009 = older(10009);
	EXPECT_EQ(v10009.FontSize(), 2.0);
	EXPECT_EQ(v10009.FontFileItalic(), CVornicString(L"file"));
	EXPECT_TRUE(v10009.IsBold());
	const CVornicFont v10007 = older(10007);
	EXPECT_EQ(v10007.FontName(), CVornicString(L"Old"));
	EXPECT_EQ(v10007.FontSize(), 2.0);
	EXPECT_FALSE(v10007.HasNormal());
}

TEST(VornicUnit, FactorsNamesAndArchive)
{
	CVornicUnit unit;
	EXPECT_EQ(unit.GetLengthUnit(), eLengthUnit_Meter);
	EXPECT_FALSE(unit.LengthUnitScaleApplied());
	EXPECT_NEAR(CVornicUnit::ConversionScale(eLengthUnit_Inch, eLengthUnit_Millimeter), 25.4, 1e-12);
	EXPECT_NEAR(CVornicUnit::ConversionScale(eLengthUnit_Millimeter, eLengthUnit_Inch), 1 / 25.4, 1e-15);
	EXPECT_EQ(CVornicUnit::ConversionScale(eLengthUnit_Meter, eLengthUnit_Meter), 1.0);
	EXPECT_EQ(CVornicUnit::ToDefaultLenght(eLengthUnit_Astronomical), 1495978706.0);
	// Numbers that name no unit get the factor 1.0, the same as a metre, and UnitName answers
	// Meter for 20 and 99 in the same way.
	for (int odd : {20, 31, -1})
		EXPECT_EQ(CVornicUnit::ToDefaultLenght(static_cast<enumLengthUnit>(odd)), 1.0);
	EXPECT_EQ(CVornicUnit::UnitName(static_cast<enumLengthUnit>(20)), CVornicString(L"Meter"));
	EXPECT_EQ(CVornicUnit::UnitName(static_cast<enumLengthUnit>(99)), CVornicString(L"Meter"));
	EXPECT_EQ(CVornicUnit::UnitName(eLengthUnit_Microinche), CVornicString(L"Microinche"));

	// Four rows expect the same 6, which is the answer for a name that is not matched. Names are
	// not trimmed, so " km" misses because of its leading space.
	struct
	{
		const wchar_t* name;
		int unit;
	} names[] = {{L"MM", 3}, {L"Feet", 15}, {L"inches", 6}, {L"", 6}, {L"Light Year", 26}, {L" km", 6}, {L"in", 6}};
	for (const auto& n : names)
		EXPECT_EQ(CVornicUnit::GetUnitByName(n.name), n.unit) << CVornicString(n.name).toStdString();

	unit.SetLengthUnit(eLengthUnit_Foot);
	unit.SetLengthUnitScaleApplied(true);
	MemoryArchive writer(false);
	ASSERT_TRUE(writer.ReadWrite(unit));
	// The scale flag takes one byte, then the unit follows as a four-byte integer, low byte first;
	// 15 is the foot.
	EXPECT_EQ(writer.Bytes(), (std::vector<uint8_t>{1, 15, 0, 0, 0}));
	CVornicUnit read;
	MemoryArchive reader(true, writer.Bytes());
	ASSERT_TRUE(reader.ReadWrite(read));
	EXPECT_EQ(read.GetLengthUnit(), eLengthUnit_Foot);
	EXPECT_TRUE(read.AllUnitsApplied());

	MemoryArchive old(true, writer.Bytes());
	// At version 10202 nothing is read for a unit. The read still succeeds, and the object keeps
	// its default metre although the bytes hold a foot.
	old.SetVersion(10202);
	CVornicUnit untouched;
	EXPECT_TRUE(old.ReadWrite(untouched));
	EXPECT_EQ(untouched.GetLengthUnit(), eLengthUnit_Meter);
}

TEST(VornicMetaData, ValuesAndPushedValues)
{
	CVornicMetaData meta;
	EXPECT_TRUE(meta.IsEmpty());
	// SetValue replaces what the name holds, so one value is left after two calls. PushValue, used
	// below, appends and keeps duplicates.
	meta.SetValue(L"1", L"A", L"Cat", L"t");
	meta.SetValue(L"2", L"A", L"Cat", L"t");
	std::vector<CVornicString> values;
	ASSERT_TRUE(meta.GetPushedValue(values, L"A", L"Cat"));
	EXPECT_EQ(values, (std::vector<CVornicString>{L"2"}));

	meta.PushValue(L"x", L"P", L"Cat", L"t");
	meta.PushValue(L"y", L"P", L"Cat", L"t");
	meta.PushValue(L"x", L"P", L"Cat", L"t");
	values.clear();
	meta.GetPushedValue(values, L"P", L"Cat");
	EXPECT_EQ(values, (std::vector<CVornicString>{L"x", L"y", L"x"}));
	// Removing takes out the first match alone: x, y, x becomes y, x.
	EXPECT_TRUE(meta.RemovePushedValue(L"x", L"P", L"Cat"));
	values.clear();
	meta.GetPushedValue(values, L"P", L"Cat");
	EXPECT_EQ(values, (std::vector<CVornicString>{L"y", L"x"}));

	meta.SetValue(L"b-first", L"N", L"B", L"");
	meta.SetValue(L"c-first", L"N", L"C", L"");
	CVornicString value(L"unchanged");
	// With an empty category the name is looked for across categories, and B answers before C.
	EXPECT_TRUE(meta.GetValue(value, L"N", CVornicString()));
	EXPECT_EQ(value, CVornicString(L"b-first"));
	value = L"unchanged";
	// A failed lookup leaves the output string as it was.
	EXPECT_FALSE(meta.GetValue(value, L"N", L"Missing"));
	EXPECT_EQ(value, CVornicString(L"unchanged"));

	meta.PushValue(L"v1", L"Old", L"Cat", L"t1");
	meta.PushValue(L"v2", L"Old", L"Cat", L"t2");
	meta.UpdateNameForAll(L"Old", L"New", CVornicString());
	values.clear();
	meta.GetPushedValue(values, L"New", L"Cat");
	EXPECT_EQ(values, (std::vector<CVornicString>{L"v1"}));
	EXPECT_FALSE(meta.IsName(L"Old", L"Cat"));
	// The result tells whether a value of that name was found to change.
	EXPECT_TRUE(meta.UpdateValueForAll(L"z", L"N", L""));
	EXPECT_FALSE(meta.UpdateValueForAll(L"z", L"Nobody", L""));
}

TEST(VornicMetaData, NumberedListingAndTypeText)
{
	CVornicMetaData meta;
	meta.SetValue(L"1", L"A", L"General", L"");
	meta.SetValue(L"2", L"B", L"General", L"");
	std::map<CVornicString, CVornicString> out;
	meta.ComputeNumberedValues(out);
	// The category heading takes a number of its own, so its entries begin at [02]. The prefix
	// makes the map, which sorts by text, keep the listing order.
	EXPECT_EQ(out, (std::map<CVornicString, CVornicString>{{L"[01] + General", L""}, {L"[02] A", L"1"}, {L"[03] B", L"2"}}));

	CVornicMetaData unnamed;
	// Eleven names, K10 to K20, without a category. There is no heading, so K10 gets [01], and the
	// leading zero keeps [09] sorted before [10].
	for (int i = 0; i < 11; ++i)
		unnamed.SetValue(L"v", CVornicString(L"K") + CVornicString(i + 10), CVornicString(), L"");
	out.clear();
	unnamed.ComputeNumberedValues(out);
	EXPECT_EQ(out.count(L"[01] K10"), 1u);
	EXPECT_EQ(out.count(L"[09] K18"), 1u);
	EXPECT_EQ(out.count(L"[10] K19"), 1u);

	MetaDataType type = eMetaDataType_Unknown;
	CVornicString category(L"unchanged");
	ASSERT_TRUE(GetMetaDataTypeAndCategory(L"3#ORIGINAL_CATEGORY:Mechanical", type, category));
	// The text is a number, the marker and the original category. Without the marker, or with
	// something other than a number in front, the call fails and leaves the category untouched.
	EXPECT_EQ(static_cast<int>(type), 3);
	EXPECT_EQ(category, CVornicString(L"Mechanical"));
	category = L"unchanged";
	EXPECT_FALSE(GetMetaDataTypeAndCategory(L"3 Mechanical", type, category));
	EXPECT_FALSE(GetMetaDataTypeAndCategory(L"x#ORIGINAL_CATEGORY:Mechanical", type, category));
	EXPECT_EQ(category, CVornicString(L"unchanged"));

	// Listed by original category, the entries of categories that share one are kept together.
	CVornicMetaData imported;
	imported.SetValue(L"steel", L"Material", L"3#ORIGINAL_CATEGORY:Mechanical", L"");
	imported.SetValue(L"12", L"Mass", L"4#ORIGINAL_CATEGORY:Mechanical", L"");
	std::map<CVornicString, std::vector<std::pair<CVornicString, CVornicString>>> listing;
	imported.ListNamedValues(listing, true);
	EXPECT_EQ(listing[L"Mechanical"].size(), 2u);
}

TEST(VornicMetaData, ArchiveCurrentAndOldForm)
{
	CVornicMetaData meta;
	meta.PushValue(L"1", L"A", L"Cat", L"t");
	meta.PushValue(L"2", L"A", L"Cat", L"t");
	meta.InsertCatagory(L"Empty");
	MemoryArchive writer(false);
	ASSERT_TRUE(writer.ReadWrite(meta));
	CVornicMetaData read;
	// An entry put in beforehand shows that reading replaces the old contents and does not merge
	// with them.
	read.SetValue(L"gone", L"gone", L"gone", L"");
	MemoryArchive reader(true, writer.Bytes());
	ASSERT_TRUE(reader.ReadWrite(read));
	std::vector<CVornicString> values;
	ASSERT_TRUE(read.GetPushedValue(values, L"A", L"Cat"));
	EXPECT_EQ(values, (std::vector<CVornicString>{L"1", L"2"}));
	EXPECT_FALSE(read.IsName(L"gone", L"gone"));
	EXPECT_TRUE(read.HasProperties());

	// Version 10215: a flat map of name to value.
	MemoryArchive oldWriter(false);
	std::map<CVornicString, CVornicString> flat{{L"Author", L"Me"}, {L"Part", L"7"}};
	oldWriter.ReadWrite(flat);
	MemoryArchive oldReader(true, oldWriter.Bytes());
	oldReader.SetVersion(10215);
	CVornicMetaData old;
	ASSERT_TRUE(oldReader.ReadWrite(old));
	CVornicString author;
	EXPECT_TRUE(old.GetValue(author, L"Author", CVornicString()));
	EXPECT_EQ(author, CVornicString(L"Me"));
	EXPECT_TRUE(old.IsName(L"Part", CVornicString()));

	// A damaged count ends at the first failed read.
	MemoryArchive damaged(true, std::vector<uint8_t>{0xff, 0xff, 0xff, 0x7f, 0, 0});
	CVornicMetaData broken;
	EXPECT_FALSE(damaged.ReadWrite(broken));
}

TEST(VornicLogs, FileCompoundAndDisabledLogs)
{
	// The process ID in the folder name keeps test runs at the same time out of each other's
	// files.
	const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("vornic-log-" + std::to_string(getpid()));
	std::filesystem::create_directories(dir);
	const std::string path = (dir / "out.txt").string();
	auto* file = new CVornicFileLog(CVornicString(path));
	auto* disabled = new CVornicFileLog(CVornicString((dir / "disabled.txt").string()));
	disabled->m_enabled = false;
	CVornicCompoundLog compound;
	EXPECT_TRUE(compound.AddLog(file));
	// Adding the same log again is refused, so a message is not written twice to it; null is
	// refused too.
	EXPECT_FALSE(compound.AddLog(file));
	EXPECT_FALSE(compound.AddLog(nullptr));
	EXPECT_TRUE(compound.AddLog(disabled));
	EXPECT_TRUE(compound.AddLog(new CVornicVisualStudioLog()));

	compound << CVornicString(L"one");
	compound.Log(std::vector<CVornicString>{L"two", L"thr\u00e9e"});
	// Log checks this flag and drops the text, but PerformLog passes it on regardless. Members
	// still obey their own flag, so the disabled file log stays silent even then.
	compound.m_enabled = false;
	compound.Log(CVornicString(L"dropped"));
	CVornicString direct(L"direct");
	compound.PerformLog(direct);

	// The log object still exists here, so its lines must have reached the file by the time each
	// call returned.
	std::ifstream in(path);
	std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
	// The wide é is written as UTF-8, bytes c3 a9. The literal is split because the e that follows
	// would otherwise be read as part of the hexadecimal escape.
	EXPECT_EQ(content, "one\ntwo\nthr\xc3\xa9" "e\ndirect\n");
	EXPECT_FALSE(std::filesystem::exists(dir / "disabled.txt"));

	CVornicFileLog nowhere(CVornicString((dir / "missing" / "x.txt").string()));
	// The folder does not exist. Logging there is silently lost, and neither the folder nor the
	// file is created.
	nowhere.Log(CVornicString(L"lost"));
	EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
	std::filesystem::remove_all(dir);
}

TEST(VornicLogs, AssertionWritesOneConsoleLine)
{
	testing::internal::CaptureStderr();
	// A failed assertion prints its line and returns, so the program goes on. One that holds
	// prints nothing.
	iphone_assert(false, "a == b", 12, "scene.cpp");
	iphone_assert(true, "fine", 13, "scene.cpp");
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "VornicAssert :(File = scene.cpp , Line = 12 ) : a == b\n");
}

TEST(VornicHooks, DefaultsAndReplacement)
{
	CVornicSystemHandler* handler = CVornicSystemHandler::getInstance();
	ASSERT_NE(handler, nullptr);
	handler->Wait(0);
	// Null is ignored and the current instance stays, so getInstance keeps giving a usable object.
	CVornicSystemHandler::SetInstance(nullptr);
	EXPECT_EQ(CVornicSystemHandler::getInstance(), handler);
	ASSERT_NE(CVornicEventWatcher::getInstance(), nullptr);
	CVornicEventWatcher mine;
	CVornicEventWatcher* previous = CVornicEventWatcher::getInstance();
	CVornicEventWatcher::SetInstance(&mine);
	EXPECT_EQ(CVornicEventWatcher::getInstance(), &mine);
	CVornicEventWatcher::SetInstance(nullptr);
	EXPECT_EQ(CVornicEventWatcher::getInstance(), &mine);
	// mine lives on the stack, so the former instance must be put back before the test ends.
	// Passing null would not detach it.
	CVornicEventWatcher::SetInstance(previous);

	// The class-wide reflection texture of the common material is there from load on, default made.
	const CVornicTexture& reflection = CVornicCommonBasicMaterial::m_emulationReflectionTexture;
	EXPECT_TRUE(reflection.IsEmpty());
	EXPECT_EQ(reflection.UScale(), 1.0);
	EXPECT_EQ(reflection.ImageWidth(), -1);
}

TEST(VornicDictionary, TypedReadings)
{
	bool ok = false;
	EXPECT_TRUE(CVornicDictionary(L"k", L"TRUE").ValueAsBoolean(&ok));
	EXPECT_TRUE(ok);
	EXPECT_TRUE(CVornicDictionary(L"k", L"1").ValueAsBoolean(nullptr));
	// Case does not matter for a boolean, but spaces do: it is not trimmed, unlike the numbers
	// below.
	EXPECT_FALSE(CVornicDictionary(L"k", L" true").ValueAsBoolean(&ok));
	EXPECT_FALSE(ok);
	// The leading number is still returned when the rest of the text is unreadable, so the verdict
	// must be checked and not the value alone.
	EXPECT_EQ(CVornicDictionary(L"k", L"12ab").ValueAsInteger(&ok), 12);
	EXPECT_FALSE(ok);
	EXPECT_EQ(CVornicDictionary(L"k", L" 2.5 ").ValueAsDouble(&ok), 2.5);
	EXPECT_TRUE(ok);

	const CVornicColor color = CVornicDictionary(L"c", L"0.5, 0.25,1").ValueAsColor(&ok);
	EXPECT_TRUE(ok);
	EXPECT_EQ(color.R(), 0.5);
	EXPECT_EQ(color.G(), 0.25);
	EXPECT_EQ(color.B(), 1.0);
	EXPECT_EQ(color.A(), 1.0);
	// With two parts just the first is used, so the 2 does not reach G. With four, the first three
	// are used and not scaled down. Both cases give the verdict false, and vertices follow the
	// same rule.
	const CVornicColor two = CVornicDictionary(L"c", L"1,2").ValueAsColor(&ok);
	EXPECT_FALSE(ok);
	EXPECT_EQ(two.R(), 1.0);
	EXPECT_EQ(two.G(), 0.0);
	const CVornicColor four = CVornicDictionary(L"c", L"1,2,3,4").ValueAsColor(&ok);
	EXPECT_FALSE(ok);
	EXPECT_EQ(four.B(), 3.0);
	EXPECT_EQ(CVornicDictionary(L"p", L"1, 2 ,3").ValueAsVertex(&ok), CVornic3DVertex(1, 2, 3));
	EXPECT_TRUE(ok);
	EXPECT_EQ(CVornicDictionary(L"p", L"1,2").ValueAsVertex(&ok), CVornic3DVertex(1, 0, 0));
	EXPECT_FALSE(ok);
	EXPECT_EQ(CVornicDictionary(L"p", L"1,2,3,4").ValueAsVertex(&ok), CVornic3DVertex(1, 2, 3));
	EXPECT_FALSE(ok);

	// Each line is split at its first colon, so a:b survives as a value. Spaces and quotes around
	// the parts are removed, and a line without a colon is skipped. A pair counts once its line
	// ends in a newline, so the last one, "tail: x", is left out and three remain.
	auto pairs = CVornicDictionary(L"camera", L"name: \"Front\"\n fov : 45 \nnocolon\nurl: a:b\ntail: x").ValueAsDictionaries();
	ASSERT_EQ(pairs.size(), 3u);
	EXPECT_EQ(pairs[0], CVornicDictionary(L"name", L"Front"));
	EXPECT_EQ(pairs[1], CVornicDictionary(L"fov", L"45"));
	EXPECT_EQ(pairs[2], CVornicDictionary(L"url", L"a:b"));
	EXPECT_TRUE(CVornicDictionary(L"c", L"name: \"Front\"").ValueAsDictionaries().empty());
	// The order goes by key first and then by value.
	EXPECT_TRUE(CVornicDictionary(L"a", L"z") < CVornicDictionary(L"b", L"a"));
	EXPECT_TRUE(CVornicDictionary(L"a", L"a") < CVornicDictionary(L"a", L"b"));

	EXPECT_EQ(ToDouble(CVornicString(), &ok), 0.0);
	EXPECT_FALSE(ok);
	EXPECT_EQ(ToLong(L" 42 ", &ok), 42);
	EXPECT_TRUE(ok);
}

namespace
{

// A plain struct unknown to the dictionary, used to show that it can hold a type it has no special
// handling for.
struct Record
{
	int code = 0;
	std::string text;
};

} // namespace

TEST(VornicVariantDictionary, EveryKindAndKindClashes)
{
	CVornicVariantDictionary dict;
	CVornicObject object;
	std::vector<CVornicSceneNode*> nodes{nullptr, nullptr};
	// Too large for 32 bits, so storing it as an int on the way would be noticed.
	long long bytes = 1LL << 40;
	CVornicColor colour(0.1, 0.2, 0.3, 0.4);
	Record record{7, "timeout"};
	CVornicObject* objectPointer = &object;

	EXPECT_TRUE(dict.SetNamedValue(L"bool", true));
	EXPECT_TRUE(dict.SetNamedValue(L"int", 1));
	EXPECT_TRUE(dict.SetNamedValue(L"double", 2.5));
	// Narrow text is taken as UTF-8. Narrow, wide and CVornicString values are all read back as
	// CVornicString.
	EXPECT_TRUE(dict.SetNamedValue(L"narrow", "h\xc3\xa9"));
	EXPECT_TRUE(dict.SetNamedValue(L"wide", L"w"));
	EXPECT_TRUE(dict.SetNamedValue(L"string", CVornicString(L"s")));
	EXPECT_TRUE(dict.PerformSetNamedValue(L"long", bytes));
	EXPECT_TRUE(dict.PerformSetNamedValue(L"colour", colour));
	EXPECT_TRUE(dict.PerformSetNamedValue(L"object", objectPointer));
	EXPECT_TRUE(dict.PerformSetNamedValue(L"nodes", nodes));
	EXPECT_TRUE(dict.PerformSetNamedValue(L"record", record));
	EXPECT_FALSE(dict.SetNamedValue(CVornicString(), true));
	// Six values were set with SetNamedValue and five with PerformSetNamedValue; the empty name
	// was refused and added nothing.
	EXPECT_EQ(dict.m_values.size(), 11u);

	bool b = false;
	int i = 0;
	double d = 0;
	CVornicString s;
	long long l = 0;
	CVornicColor c;
	CVornicObject* o = nullptr;
	std::vector<CVornicSceneNode*> n;
	Record r;
	EXPECT_TRUE(dict.GetNamedValue(L"bool", b) && b);
	EXPECT_TRUE(dict.GetNamedValue(L"int", i) && i == 1);
	EXPECT_TRUE(dict.GetNamedValue(L"double", d) && d == 2.5);
	EXPECT_TRUE(dict.GetNamedValue(L"narrow", s) && s == CVornicString(L"h\u00e9"));
	EXPECT_TRUE(dict.GetNamedValue(L"wide", s) && s == CVornicString(L"w"));
	EXPECT_TRUE(dict.GetNamedValue(L"string", s) && s == CVornicString(L"s"));
	EXPECT_TRUE(dict.GetNamedValue(L"long", l) && l == bytes);
	EXPECT_TRUE(dict.GetNamedValue(L"colour", c) && c.A() == 0.4);
	EXPECT_TRUE(dict.GetNamedValue(L"object", o) && o == &object);
	EXPECT_TRUE(dict.GetNamedValue(L"nodes", n) && n.size() == 2);
	EXPECT_TRUE(dict.GetNamedValue(L"record", r) && r.text == "timeout");

	// Kinds match exactly, and a kind never replaces another kind.
	d = -1;
	EXPECT_FALSE(dict.GetNamedValue(L"int", d));
	EXPECT_EQ(d, -1);
	EXPECT_FALSE(dict.GetNamedValue(L"int", l));
	EXPECT_FALSE(dict.GetNamedValue(L"missing", b));
	EXPECT_FALSE(dict.SetNamedValue(L"int", 2.5));
	CVornicVariantDictionary copy(dict);
	// A new value of the same kind replaces the entry in this dictionary alone, so the copy made
	// before still reads 1.
	EXPECT_TRUE(dict.SetNamedValue(L"int", 7));
	EXPECT_TRUE(copy.GetNamedValue(L"int", i) && i == 1);
	EXPECT_TRUE(dict.GetNamedValue(L"int", i) && i == 7);

	CVornicVariantValue value;
	EXPECT_FALSE(value.Get(b));
	value.SetNamedValue(L"theValue", true);
	EXPECT_TRUE(value.Get(b));
}

TEST(VornicVariantDictionary, CountedValuesAreReleased)
{
	g_deleted = 0;
	auto* action = new Counted();
	CVornicPtr<Counted> holder(action);
	{
		CVornicVariantDictionary dict;
		EXPECT_TRUE(dict.PerformSetNamedValue(L"action", holder));
		// One count is the local holder's and the other belongs to the holder stored in the
		// dictionary.
		EXPECT_EQ(action->ReferenceCount(), 2);
		CVornicVariantDictionary copy(dict);
		EXPECT_EQ(action->ReferenceCount(), 2); // the copy shares the variant, not the action
	}
	EXPECT_EQ(action->ReferenceCount(), 1);
	{
		CVornicVariantDictionary dict;
		CVornicPtr<Counted> only(new Counted());
		dict.PerformSetNamedValue(L"action", only);
		// The dictionary now has the last count, so the object lives on until the end of this
		// block and is deleted with the dictionary.
		only = static_cast<Counted*>(nullptr);
		EXPECT_EQ(g_deleted, 0);
	}
	EXPECT_EQ(g_deleted, 1);
}

TEST(VornicValueParsing, WholeTextDecidesTheVerdict)
{
	struct Case
	{
		const wchar_t* text;
		double number;
		bool numberOk;
		long whole;
		bool wholeOk;
	};
	// Parsing stops at the first character that does not fit and returns what was read so far; the
	// verdict is true when nothing but spaces is left. So 1e3 is 1000 as a double, but as a long
	// it stops at the e and gives 1 with a false verdict. 010 is decimal 10 and not octal 8.
	const Case cases[] = {
		{L" 42 ", 42.0, true, 42, true},
		{L"   ", 0.0, false, 0, false},
		{L"12abc", 12.0, false, 12, false},
		{L"abc", 0.0, false, 0, false},
		{L"-3.5", -3.5, true, -3, false},
		{L"1e3", 1000.0, true, 1, false},
		{L"010", 10.0, true, 10, true},
	};
	for (const Case& c : cases)
	{
		// Starting from the opposite of the expected verdict exposes a call that does not write
		// it.
		bool ok = !c.numberOk;
		EXPECT_EQ(ToDouble(CVornicString(c.text), &ok), c.number) << CVornicString(c.text).toStdString();
		EXPECT_EQ(ok, c.numberOk) << CVornicString(c.text).toStdString();
		ok = !c.wholeOk;
		EXPECT_EQ(ToLong(CVornicString(c.text), &ok), c.whole) << CVornicString(c.text).toStdString();
		EXPECT_EQ(ok, c.wholeOk) << CVornicString(c.text).toStdString();
		// Without a verdict the value is the same.
		EXPECT_EQ(ToLong(CVornicString(c.text), nullptr), c.whole);
	}
}
