/*
 * Checks FGuid as text, as a value and as archived bytes. Nearly all tests compare against one
 * fixed Sample, written out in each text form and read back both by Parse, which finds the form
 * itself, and by ParseExact, which is told the form. A failed parse returns false and also zeroes
 * the output, which is the state IsValid() reports as invalid. The last test writes a guid, a date
 * and a span to one archive and reads them back in the same order.
 */
#include "Misc/DateTime.h"
#include "Misc/Guid.h"
#include "Serialization/MemoryReader.h"
#include "Serialization/MemoryWriter.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace
{
	// Keeps one char per character unit, which is enough because guid text is plain ASCII.
	std::string Narrow(const FString& S)
	{
		std::string Out;
		for (int32 I = 0; I < S.Len(); ++I)
		{
			Out.push_back(char((*S)[I]));
		}
		return Out;
	}

	// The digits climb from 0 to F and then fall again, so swapped words, bytes or digits show up
	// in the text.
	const FGuid Sample(0x01234567u, 0x89ABCDEFu, 0xFEDCBA98u, 0x76543210u);
}

TEST(GuidTest, FormatsAndParsesEveryForm)
{
	struct FCase { EGuidFormats Format; const char* Text; };
	// The forms differ in grouping as well as in marks: UniqueObjectGuid keeps the four 32-bit
	// words whole. Short packs 16 bytes into 22 base64 characters without padding, and the base 36
	// form always has 25 digits here, with a leading zero where needed.
	const FCase Cases[] = {
		{EGuidFormats::Digits, "0123456789ABCDEFFEDCBA9876543210"},
		{EGuidFormats::DigitsLower, "0123456789abcdeffedcba9876543210"},
		{EGuidFormats::DigitsWithHyphens, "01234567-89AB-CDEF-FEDC-BA9876543210"},
		{EGuidFormats::DigitsWithHyphensLower, "01234567-89ab-cdef-fedc-ba9876543210"},
		{EGuidFormats::DigitsWithHyphensInBraces, "{01234567-89AB-CDEF-FEDC-BA9876543210}"},
		{EGuidFormats::DigitsWithHyphensInParentheses, "(01234567-89AB-CDEF-FEDC-BA9876543210)"},
		{EGuidFormats::HexValuesInBraces, "{0x01234567,0x89AB,0xCDEF,{0xFE,0xDC,0xBA,0x98,0x76,0x54,0x32,0x10}}"},
		{EGuidFormats::UniqueObjectGuid, "01234567-89ABCDEF-FEDCBA98-76543210"},
		// Bytes 67 45 23 01 EF CD AB 89 98 BA DC FE 10 32 54 76 in URL-safe base64.
		{EGuidFormats::Short, "Z0UjAe_Nq4mYutz-EDJUdg"},
		{EGuidFormats::Base36Encoded, "02FAPL4N1AZS9FHGHWZ46ARYO"},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(Narrow(Sample.ToString(Case.Format)), Case.Text);
		FGuid Parsed;
		EXPECT_TRUE(FGuid::Parse(FString(Case.Text), Parsed)) << Case.Text;
		EXPECT_EQ(Parsed, Sample) << Case.Text;
		FGuid Exact;
		EXPECT_TRUE(FGuid::ParseExact(FString(Case.Text), Case.Format, Exact)) << Case.Text;
		EXPECT_EQ(Exact, Sample) << Case.Text;
	}
	EXPECT_EQ(Narrow(Sample.ToString()), "0123456789ABCDEFFEDCBA9876543210");
	EXPECT_EQ(Narrow(LexToString(Sample)), "0123456789ABCDEFFEDCBA9876543210");
	// Either case of hex digits is read.
	FGuid Mixed;
	EXPECT_TRUE(FGuid::Parse(FString("01234567-89aB-CdEf-fEdC-Ba9876543210"), Mixed));
	EXPECT_EQ(Mixed, Sample);
}

TEST(GuidTest, ExtremeValuesRoundTrip)
{
	const FGuid Max(0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu);
	// The default guid is all zero and counts as invalid, yet its text parses with success. The
	// return value, not IsValid(), tells whether the parse worked.
	const FGuid Zero;
	for (const FGuid& G : {Max, Zero, FGuid(1, 0, 0, 0), FGuid(0, 0, 0, 1)})
	{
		for (EGuidFormats Format : {EGuidFormats::Short, EGuidFormats::Base36Encoded, EGuidFormats::HexValuesInBraces})
		{
			// The nines make sure that a parse which wrote nothing would fail the comparison,
			// above all for the zero guid.
			FGuid Back(9, 9, 9, 9);
			ASSERT_TRUE(FGuid::Parse(G.ToString(Format), Back)) << Narrow(G.ToString(Format));
			EXPECT_EQ(Back, G);
		}
	}
	// This is the largest 128-bit value in base 36. Text of 25 digits can go higher, so length
	// alone does not make it valid.
	EXPECT_EQ(Narrow(Max.ToString(EGuidFormats::Base36Encoded)), "F5LXX1ZZ5PNORYNQGLHZMSP33");
	EXPECT_EQ(Narrow(Zero.ToString(EGuidFormats::Short)), "AAAAAAAAAAAAAAAAAAAAAA");
}

TEST(GuidTest, BadTextGivesFalseAndZero)
{
	// The 22 characters of the short form carry 132 bits, so the last 4 must be zero: a final g is
	// 100000 in binary and passes, while h is 100001 and is refused. The last two texts put a sign
	// or a space where a digit belongs, which a lenient number reader would let through.
	const char* Bad[] = {
		"",
		"not a guid",
		"0123456789ABCDEFFEDCBA987654321G",         // non-hex digit
		"0123456789ABCDEFFEDCBA987654321",          // 31 digits
		"01234567-89AB-CDEF-FEDC_BA9876543210",     // wrong separator
		"0123456-789AB-CDEF-FEDC-BA9876543210",     // hyphen in the wrong place
		"[01234567-89AB-CDEF-FEDC-BA9876543210]",   // wrong brackets
		"{01234567-89AB-CDEF-FEDC-BA9876543210)",   // mismatched brackets
		"{0x01234567,0x89AB,0xCDEF,{0xFE,0xDC,0xBA,0x98,0x76,0x54,0x32;0x10}}",
		"01234567-89ABCDEF-FEDCBA98_76543210",
		"Z0UjAe_Nq4mYutz+EDJUdg",                   // '+' is not URL-safe base64
		"Z0UjAe_Nq4mYutz-EDJUdh",                   // non-zero trailing bits
		"ZZZZZZZZZZZZZZZZZZZZZZZZZ",                // beyond 128 bits in base 36
		"02FAPL4N1AZS9FHGHWZ46ARY!",
		"-1234567-89AB-CDEF-FEDC-BA9876543210",
		" 1234567-89AB-CDEF-FEDC-BA9876543210",
	};
	for (const char* Text : Bad)
	{
		// Starting from a valid guid proves that failure clears the output. FDateTime::Parse, in
		// contrast, leaves its output alone.
		FGuid Out = Sample;
		EXPECT_FALSE(FGuid::Parse(FString(Text), Out)) << Text;
		EXPECT_FALSE(Out.IsValid()) << Text;
	}
	FGuid Out = Sample;
	// This text is good for Parse, but ParseExact accepts no form other than the one asked for.
	EXPECT_FALSE(FGuid::ParseExact(FString("01234567-89AB-CDEF-FEDC-BA9876543210"), EGuidFormats::Digits, Out));
	EXPECT_FALSE(Out.IsValid());
	// The constructor has no return value, so an invalid guid is its one sign of bad text.
	EXPECT_FALSE(FGuid(FString("nonsense")).IsValid());
	EXPECT_EQ(FGuid(FString("01234567-89AB-CDEF-FEDC-BA9876543210")), Sample);
}

TEST(GuidTest, NewGuidIsRandomVersion4)
{
	std::set<std::string> Seen;
	for (int32 I = 0; I < 200; ++I)
	{
		const FGuid G = FGuid::NewGuid();
		EXPECT_TRUE(G.IsValid());
		// The version nibble sits in the high word of B; the variant bits at the top of C.
		EXPECT_EQ((G.B >> 12) & 0xF, 4u);
		// The top two bits of C must be binary 10, the variant mark of a standard UUID.
		EXPECT_EQ(G.C >> 30, 2u);
		Seen.insert(Narrow(G.ToString()));
	}
	// The set drops duplicates, so a size of 200 means that no two guids were equal.
	EXPECT_EQ(Seen.size(), 200u);
}

TEST(GuidTest, ValueSemantics)
{
	FGuid G = Sample;
	EXPECT_TRUE(G.IsValid());
	EXPECT_EQ(G[0], 0x01234567u);
	EXPECT_EQ(G[3], 0x76543210u);
	G.Invalidate();
	EXPECT_FALSE(G.IsValid());
	EXPECT_EQ(G, FGuid());
	// Ordering goes by the first word that differs, starting from A, so (0,9,9,9) comes before
	// (1,0,0,0) whatever the later words hold.
	EXPECT_TRUE(FGuid(1, 0, 0, 0) < FGuid(1, 0, 0, 1));
	EXPECT_TRUE(FGuid(0, 9, 9, 9) < FGuid(1, 0, 0, 0));
	EXPECT_FALSE(Sample < Sample);
	EXPECT_EQ(GetTypeHash(Sample), GetTypeHash(FGuid(Sample)));
	// The same words in other places should hash differently; merely combining the four with XOR
	// would make these two collide.
	EXPECT_NE(GetTypeHash(FGuid(1, 0, 0, 0)), GetTypeHash(FGuid(0, 0, 0, 1)));

	// The result depends on both the path and the seed: repeating the two gives the same guid, and
	// changing either one gives another.
	const FGuid D1 = FGuid::NewDeterministicGuid(FString("/Game/Maps/BasicLevel"), 7);
	EXPECT_EQ(D1, FGuid::NewDeterministicGuid(FString("/Game/Maps/BasicLevel"), 7));
	EXPECT_NE(D1, FGuid::NewDeterministicGuid(FString("/Game/Maps/BasicLevel"), 8));
	EXPECT_NE(D1, FGuid::NewDeterministicGuid(FString("/Game/Maps/Other"), 7));
	FGuid Lexed;
	LexFromString(Lexed, TEXT("0123456789abcdeffedcba9876543210"));
	EXPECT_EQ(Lexed, Sample);
}

TEST(GuidTest, ArchiveRoundTripWithDateAndTimespan)
{
	TArray<uint8> Bytes;
	FGuid Guid = Sample;
	FDateTime Date(2025, 3, 5, 6, 7, 8, 9);
	// A negative span checks that the sign survives the trip through the archive.
	FTimespan Span = -FTimespan(1, 2, 3);
	FMemoryWriter Writer(Bytes);
	Writer << Guid << Date << Span;
	// A guid takes 16 bytes and the date and span 8 each, with nothing in between to tell them
	// apart. The reader must therefore ask for them in the order they were written.
	ASSERT_EQ(Bytes.Num(), 16 + 8 + 8);
	// A is written first, little-endian.
	EXPECT_EQ(Bytes.GetData()[0], 0x67);
	EXPECT_EQ(Bytes.GetData()[3], 0x01);

	FGuid GuidBack;
	FDateTime DateBack;
	FTimespan SpanBack;
	FMemoryReader Reader(Bytes);
	Reader << GuidBack << DateBack << SpanBack;
	EXPECT_FALSE(Reader.IsError());
	EXPECT_EQ(GuidBack, Sample);
	EXPECT_EQ(DateBack, Date);
	EXPECT_EQ(SpanBack, Span);
}
