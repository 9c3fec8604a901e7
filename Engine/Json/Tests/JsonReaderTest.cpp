/*
 * Checks which texts the JSON readers accept, what they report on refusal, and the values they
 * produce. Most tests go through FJsonSerializer::Deserialize, directly or by way of ParseObject,
 * and then look at the value or at the error message left in the reader. The nesting, control
 * character and long number tests put the same texts through FJsonCompactDocument too, so that
 * both agree. One test drives a TJsonReader by hand, one notation at a time.
 */
#include "JsonTestUtil.h"

#include "Dom/JsonCompactDocument.h"
#include "ScopedSetting.h"

#include <gtest/gtest.h>

TEST(JsonReader, InvalidTextIsRefusedWithAnError)
{
	// Most of these break the grammar. 1e400 is well formed but too large for a double, and it
	// must be refused as well.
	const char* Cases[] = {
		"",
		"   ",
		"{",
		"{\"a\":1,}",
		"[1,2,]",
		"[,1]",
		"{\"a\" 1}",
		"{\"a\":}",
		"{a:1}",
		"{'a':1}",
		"{\"a\":tru}",
		"{\"a\":nulll}",
		"{\"a\":True}",
		"{\"a\":\"unterminated}",
		"{\"a\":\"bad \\x escape\"}",
		"{\"a\":\"\\u12\"}",
		"{\"a\":01}",
		"{\"a\":1.}",
		"{\"a\":.5}",
		"{\"a\":+1}",
		"{\"a\":1e}",
		"{\"a\":1e400}",
		"{\"a\":NaN}",
		"{\"a\":1} extra",
		"{\"a\":1}}",
		"{\"a\":[1,2}",
		"{\"a\":1 \"b\":2}",
	};
	for (const char* Case : Cases)
	{
		FString Error;
		EXPECT_FALSE(ParseObject(FromU8(Case), &Error).IsValid()) << Case;
		// Each refusal has to carry a position, even for an empty text. Only "Line:" is looked
		// for, so the wording of the messages stays free here.
		EXPECT_NE(U8(Error).find("Line:"), std::string::npos) << Case << " -> " << U8(Error);
	}
}

TEST(JsonReader, ErrorNamesLineAndCharacter)
{
	FString Error;
	EXPECT_FALSE(ParseObject(TEXT("{\n  \"a\": 1,\n  \"b\": tru\n}"), &Error).IsValid());
	// The third line is two spaces, then "b": tru. Counted from one, the u is character 10, the
	// last one before the token breaks off.
	EXPECT_EQ(U8(Error), "Invalid Json Token. Line: 3 Ch: 10");

	const auto Reader = TJsonReaderFactory<>::Create(TEXT("[1,]"));
	TArray<TSharedPtr<FJsonValue>> Array;
	EXPECT_FALSE(FJsonSerializer::Deserialize(Reader, Array));
	// The position is that of the comma, the third character, not of the bracket after it.
	EXPECT_EQ(U8(Reader->GetErrorMessage()), "Trailing comma. Line: 1 Ch: 3");
	EXPECT_EQ(Reader->GetLineNumber(), 1u);
}

TEST(JsonReader, NestingIsLimited)
{
	// Gives Depth opening and Depth closing brackets with nothing inside, so a depth of 2 is [[]]
	// and the length is twice the depth.
	auto Nested = [](int32 Depth)
	{
		return FString::ChrN(Depth, TCHAR('[')) + FString::ChrN(Depth, TCHAR(']'));
	};
	TSharedPtr<FJsonValue> Value;
	EXPECT_TRUE(FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(Nested(UE::Json::MaxNestingDepth)), Value));
	// The deepest accepted document writes back out.
	FString Out;
	EXPECT_TRUE(FJsonSerializer::Serialize(Value, FString(), TJsonWriterFactory<TCHAR, TCondensedJsonPrintPolicy<TCHAR>>::Create(&Out)));
	// The condensed policy adds no spaces or line breaks, so the output is two characters per
	// level, as long as the input.
	EXPECT_EQ(Out.Len(), 2 * UE::Json::MaxNestingDepth);

	// A depth this great has to end in an error message, not in a call stack that runs out.
	const auto Reader = TJsonReaderFactory<>::Create(Nested(100000));
	EXPECT_FALSE(FJsonSerializer::Deserialize(Reader, Value));
	EXPECT_NE(U8(Reader->GetErrorMessage()).find("Nesting too deep"), std::string::npos);
	// Value still held the document accepted above, so this also shows that a failed read clears
	// the output.
	EXPECT_FALSE(Value.IsValid());

	// The setting lowers the depth for every reader of a text: the serializer's one pass, the
	// streaming reader it falls back to, and the compact document.
	const VornicTest::ScopedSetting Depth(TEXT("Json"), TEXT("MaxNestingDepth"), TEXT("8"));
	// The limit is inclusive: eight levels pass and nine fail. The setting object is a named local
	// because a temporary would be gone before these reads. It comes last so that the checks above
	// run against MaxNestingDepth.
	EXPECT_TRUE(FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(Nested(8)), Value));
	EXPECT_TRUE(FJsonCompactDocument::Read(Nested(8)).IsValid());
	const auto Deeper = TJsonReaderFactory<>::Create(Nested(9));
	EXPECT_FALSE(FJsonSerializer::Deserialize(Deeper, Value));
	EXPECT_NE(U8(Deeper->GetErrorMessage()).find("Nesting too deep"), std::string::npos);
	EXPECT_FALSE(FJsonCompactDocument::Read(Nested(9)).IsValid());
}

TEST(JsonReader, StringEscapesAndUnicode)
{
	const TSharedPtr<FJsonObject> Object = ParseObject(FromU8(
		R"({"esc":"q\" b\\ s\/ \b\f\n\r\t","u":"\u00e9\u20AC","pair":"\ud83d\ude00","raw":"é€😀","key\u0041":1})"));
	ASSERT_TRUE(Object.IsValid());
	EXPECT_EQ(U8(Object->GetStringField(TEXT("esc"))), "q\" b\\ s/ \b\f\n\r\t");
	EXPECT_EQ(U8(Object->GetStringField(TEXT("u"))), "é€");
	EXPECT_EQ(U8(Object->GetStringField(TEXT("pair"))), "😀");
	// The surrogate pair forms one character but is kept as two UTF-16 units, and Len counts
	// units.
	EXPECT_EQ(Object->GetStringField(TEXT("pair")).Len(), 2);
	EXPECT_EQ(U8(Object->GetStringField(TEXT("raw"))), "é€😀");
	EXPECT_TRUE(Object->HasField(TEXT("keyA")));

	// Written and read again, every string comes back unchanged.
	const TSharedPtr<FJsonObject> Back = ParseObject(WriteCondensed(Object));
	ASSERT_TRUE(Back.IsValid());
	// The comparison is deep and case-sensitive for string values, so an escape lost or altered in
	// writing would show.
	EXPECT_TRUE(FJsonValueObject(Object) == FJsonValueObject(Back));
}

TEST(JsonReader, NumbersAndTopLevelKinds)
{
	const TSharedPtr<FJsonObject> Object = ParseObject(TEXT(R"( {"a":-0.5e2,"b":1E-400,"c":0,"d":-12} )"));
	ASSERT_TRUE(Object.IsValid());
	EXPECT_EQ(Object->GetNumberField(TEXT("a")), -50.0);
	// A number too small for a double is accepted and becomes zero, while one too large, such as
	// 1e400, is an error.
	EXPECT_EQ(Object->GetNumberField(TEXT("b")), 0.0);
	EXPECT_EQ(Object->GetIntegerField(TEXT("d")), -12);

	// The top-level value must be of the asked kind.
	TSharedPtr<FJsonObject> NotObject;
	// The text is valid JSON; it fails only because an object was asked for and an array was
	// found.
	EXPECT_FALSE(FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(TEXT("[1]")), NotObject));
	EXPECT_FALSE(NotObject.IsValid());
	TArray<TSharedPtr<FJsonValue>> Array;
	EXPECT_FALSE(FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(TEXT("{}")), Array));
	EXPECT_TRUE(FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(TEXT("[true, null, \"s\"]")), Array));
	EXPECT_EQ(Array.Num(), 3);
	TSharedPtr<FJsonValue> Value;
	EXPECT_TRUE(FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(TEXT(" \"just text\" ")), Value));
	// Reading into an FJsonValue accepts any kind at the top level, a bare string included, with
	// spaces around it.
	EXPECT_EQ(U8(Value->AsString()), "just text");
}

TEST(JsonReader, StreamsNotations)
{
	const auto Reader = TJsonReaderFactory<>::Create(TEXT(R"({"a":[1,true],"b":{"c":null},"d":"s"})"));
	struct FStep
	{
		EJsonNotation Notation;
		const char* Identifier;
	};
	// Identifier is the member name belonging to the notation just read. Array elements have none,
	// and neither do the ends: the object opened as "b" closes with an empty name, so a caller
	// must remember which one it is in.
	const FStep Steps[] = {
		{EJsonNotation::ObjectStart, ""}, {EJsonNotation::ArrayStart, "a"}, {EJsonNotation::Number, ""},
		{EJsonNotation::Boolean, ""}, {EJsonNotation::ArrayEnd, ""}, {EJsonNotation::ObjectStart, "b"},
		{EJsonNotation::Null, "c"}, {EJsonNotation::ObjectEnd, ""}, {EJsonNotation::String, "d"},
		{EJsonNotation::ObjectEnd, ""},
	};
	for (const FStep& Step : Steps)
	{
		EJsonNotation Notation;
		ASSERT_TRUE(Reader->ReadNext(Notation));
		EXPECT_EQ(Notation, Step.Notation);
		EXPECT_EQ(U8(Reader->GetIdentifier()), Step.Identifier);
	}
	EJsonNotation Notation;
	// At the end of the text ReadNext returns false just as it does on an error. IsAtEnd and the
	// empty message tell the two apart.
	EXPECT_FALSE(Reader->ReadNext(Notation));
	EXPECT_TRUE(Reader->IsAtEnd());
	EXPECT_EQ(U8(Reader->GetErrorMessage()), "");

	const auto Skipping = TJsonReaderFactory<>::Create(TEXT(R"({"skip":{"x":[1,{"y":2}]},"keep":5})"));
	ASSERT_TRUE(Skipping->ReadNext(Notation));
	ASSERT_TRUE(Skipping->ReadNext(Notation));
	EXPECT_EQ(Notation, EJsonNotation::ObjectStart);
	// The start of "skip" has already been read. SkipObject goes on to the matching end, past the
	// object nested in the array, so the next notation is the number "keep".
	EXPECT_TRUE(Skipping->SkipObject());
	ASSERT_TRUE(Skipping->ReadNext(Notation));
	EXPECT_EQ(Notation, EJsonNotation::Number);
	EXPECT_EQ(U8(Skipping->GetIdentifier()), "keep");
	EXPECT_EQ(Skipping->GetValueAsNumber(), 5.0);
}

TEST(JsonReader, ControlCharactersInStringsMustBeEscaped)
{
	struct FCase
	{
		// An FString carries its length, so a text may contain a zero unit, which would end a
		// plain C string.
		FString Text;
		const char* Error; // of the serializer's reader; empty for a text that reads
	};
	const auto With = [](const TCHAR* Before, TCHAR Unit, const TCHAR* After) { return FString(Before) + FString::ChrN(1, Unit) + After; };
	// Ch counts the units on the line up to the refused one: ["new is five units, so the break
	// after it gives Ch: 5, and [" with 37 x gives 39. The first text is built with an explicit
	// length of 7 so that its zero unit does not cut it short.
	const FCase Cases[] = {
		// The three kinds of unescaped units RFC 8259 refuses in a string: zero, a line break, a tab.
		{FString(7, u"[\"a\0a\"]"), "Unescaped control character in string. Line: 1 Ch: 3"},
		{TEXT("[\"new\nline\"]"), "Unescaped control character in string. Line: 1 Ch: 5"},
		{TEXT("[\"\t\"]"), "Unescaped control character in string. Line: 1 Ch: 2"},
		{With(TEXT("{\"k\":\"x"), TCHAR(0x1F), TEXT("\"}")), "Unescaped control character in string. Line: 1 Ch: 7"},
		// In a name, after an escape, past the first blocks of a long string, on a later line.
		{TEXT("{\"a\rb\":1}"), "Unescaped control character in string. Line: 1 Ch: 3"},
		{TEXT("[\"\\n\n\"]"), "Unescaped control character in string. Line: 1 Ch: 4"},
		{TEXT("[\"") + FString::ChrN(37, TCHAR('x')) + TEXT("\f\"]"), "Unescaped control character in string. Line: 1 Ch: 39"},
		{TEXT("{\n\"a\": \"ok\",\n\"b\": \"no\bpe\"\n}"), "Unescaped control character in string. Line: 3 Ch: 8"},
		// Escaped, and every unit from U+0020 on, a string holds.
		{TEXT("[\"\\u0000\\u001f\\n\\t \x7f\x80\u2028\"]"), ""},
	};
	for (const FCase& Case : Cases)
	{
		const std::string Shown = U8(Case.Text);
		const TSharedRef<TJsonReader<TCHAR>> Reader = TJsonReaderFactory<>::Create(Case.Text);
		TSharedPtr<FJsonValue> Value;
		// An empty expected message marks a text that must read, and the reader must then report
		// no error.
		const bool bReads = *Case.Error == 0;
		EXPECT_EQ(FJsonSerializer::Deserialize(Reader, Value), bReads) << Shown;
		EXPECT_EQ(U8(Reader->GetErrorMessage()), Case.Error) << Shown;
		EXPECT_EQ(FJsonCompactDocument::Read(Case.Text).IsValid(), bReads) << Shown;
		if (bReads)
		{
			const FString Units = Value->AsArray()[0]->AsString();
			// Four escapes, a space and three raw units make eight. The zero unit comes first and
			// does not end the string.
			ASSERT_EQ(Units.Len(), 8);
			EXPECT_EQ(Units[0], TCHAR(0));
			EXPECT_EQ(Units[1], TCHAR(0x1F));
			EXPECT_EQ(Units[5], TCHAR(0x7F));
		}
	}
}

TEST(JsonReader, NumberTextsOfAnyLengthReadAsTheNearestDouble)
{
	struct FCase
	{
		FString Text;
		double Number;
	};
	// In the second case the 1 stands at decimal place 3001, so e3002 makes it 10.
	// 9007199254740993 lies midway between the doubles ending in 992 and 994: the final 1 after
	// 1,200 zeros tips it up to 994, while the exact tie in the next case goes to the even
	// neighbour, 992. A reader that cut off long digit strings would get the former wrong.
	const FCase Cases[] = {
		{TEXT("1.") + FString::ChrN(5000, TCHAR('5')), 1.5555555555555556},
		{TEXT("-0.") + FString::ChrN(3000, TCHAR('0')) + TEXT("1e3002"), -10.0},
		// Halfway between two doubles until the last of 1,200 digits says which is nearer.
		{TEXT("9007199254740993.") + FString::ChrN(1200, TCHAR('0')) + TEXT("1"), 9007199254740994.0},
		{TEXT("9007199254740993") + FString::ChrN(1200, TCHAR('0')) + TEXT("e-1200"), 9007199254740992.0},
		{TEXT("1") + FString::ChrN(2000, TCHAR('0')) + TEXT("e-2000"), 1.0},
		{TEXT("0.") + FString::ChrN(2000, TCHAR('0')) + TEXT("1"), 0.0},
	};
	for (const FCase& Case : Cases)
	{
		const FString Text = TEXT("{\"n\":") + Case.Text + TEXT("}");
		const TSharedPtr<FJsonObject> Object = ParseObject(Text);
		ASSERT_TRUE(Object.IsValid()) << U8(Case.Text.Left(40));
		// The comparison is exact on purpose: a result one step away from the nearest double is a
		// failure.
		EXPECT_EQ(Object->GetNumberField(TEXT("n")), Case.Number) << U8(Case.Text.Left(40));
		const TSharedPtr<const FJsonCompactDocument> Compact = FJsonCompactDocument::Read(Text);
		ASSERT_TRUE(Compact.IsValid());
		// The value of the only member is addressed as two past the root, so this line depends on
		// how the compact document lays out its entries.
		EXPECT_EQ(Compact->NumberOf(Compact->Root() + 2), Case.Number);
		// Kept as its text, it is written back as it was and reads as the same number.
		TSharedPtr<FJsonObject> AsText;
		ASSERT_TRUE(FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(Text), AsText, FJsonSerializer::EFlags::StoreNumbersAsStrings));
		EXPECT_EQ(AsText->GetNumberField(TEXT("n")), Case.Number);
		// Text was built without spaces, so the condensed output can match it unit for unit, every
		// digit and exponent included.
		EXPECT_TRUE(WriteCondensed(AsText).Equals(Text, ESearchCase::CaseSensitive));
	}
	// Past the largest double, however it is written, a number is refused.
	FString Error;
	// This is 10 to the power 1200 written out in digits, with no exponent to give its size away.
	// The largest double is about 1.8e308.
	EXPECT_FALSE(ParseObject(TEXT("{\"n\":1") + FString::ChrN(1200, TCHAR('0')) + TEXT("}"), &Error).IsValid());
	// Searching backwards from position 0 matches only at the start, so the message must begin
	// with these words and the position after them is left open.
	EXPECT_EQ(U8(Error).rfind("Number out of range", 0), 0u) << U8(Error);
}
