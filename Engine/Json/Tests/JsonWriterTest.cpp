/*
 * Pins down the exact text the JSON writers produce and the calls they refuse. Some tests drive a
 * writer call by call and end with Close, which reports whether the document came out whole;
 * others build a model and send it through FJsonSerializer or the helpers of JsonTestUtil.h.
 * Output is compared as UTF-8 text, so a change in spacing, escapes, digits or member order fails
 * a test. Two tests also parse the text again to check that it reads back to what was written.
 */
#include "JsonTestUtil.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

TEST(JsonWriter, NumbersPrintAsTheEngineDoes)
{
	// Whole numbers print without a fraction and -0.0 loses its sign. Fractions take up to 17
	// significant digits, enough to get the same double back, so 0.1 shows as 0.10000000000000001
	// while 1.5 stays short. Infinity and NaN have no JSON form and become null.
	struct FCase
	{
		double Value;
		const char* Expected;
	};
	const FCase Cases[] = {
		{-1.0, "-1"},
		{0.0, "0"},
		{-0.0, "0"},
		{3.0, "3"},
		{123456789.0, "123456789"},
		{9007199254740992.0, "9007199254740992"},      // 2^53, the last exact integer
		{9007199254740994.0, "9007199254740994"},      // past it: 17 digits still show it exactly
		{1e20, "1e+20"},
		{0.1, "0.10000000000000001"},
		{1.5, "1.5"},
		{-2.25, "-2.25"},
		{1e300, "1.0000000000000001e+300"},
		{5e-324, "4.9406564584124654e-324"},
		{std::numeric_limits<double>::infinity(), "null"},
		{std::nan(""), "null"},
	};
	for (const FCase& Case : Cases)
	{
		FString Out;
		const auto Writer = TJsonWriterFactory<TCHAR, TCondensedJsonPrintPolicy<TCHAR>>::Create(&Out);
		// The array gives the number a place to stand, so 1.5 is expected as [1.5].
		Writer->WriteArrayStart();
		Writer->WriteValue(Case.Value);
		Writer->WriteArrayEnd();
		EXPECT_TRUE(Writer->Close());
		EXPECT_EQ(U8(Out), std::string("[") + Case.Expected + "]") << Case.Expected;
	}
}

TEST(JsonWriter, NumbersIgnoreTheProcessLocale)
{
	// A locale with a decimal comma must not leak into the text (skipped when none is installed).
	const char* Previous = std::setlocale(LC_NUMERIC, nullptr);
	// Copied because the string setlocale returns may be overwritten by the next call to it.
	const std::string Saved = Previous ? Previous : "C";
	// A setlocale that fails changes nothing, so skipping here leaves no locale to restore.
	if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "fr_FR.UTF-8"))
	{
		GTEST_SKIP() << "no locale with a decimal comma";
	}
	FJsonObject Object;
	Object.SetNumberField(TEXT("x"), 0.5);
	const FString Text = WriteCondensed(MakeShared<FJsonObject>(Object));
	const TSharedPtr<FJsonObject> Back = ParseObject(Text);
	// Writing and reading have both run under the comma locale by now. It is put back before the
	// checks because a failing ASSERT_TRUE leaves the test at once and would carry the locale into
	// later tests.
	std::setlocale(LC_NUMERIC, Saved.c_str());
	EXPECT_EQ(U8(Text), R"({"x":0.5})");
	ASSERT_TRUE(Back.IsValid());
	EXPECT_EQ(Back->GetNumberField(TEXT("x")), 0.5);
}

TEST(JsonWriter, TypedValues)
{
	FString Out;
	const auto Writer = TJsonWriterFactory<TCHAR, TCondensedJsonPrintPolicy<TCHAR>>::Create(&Out);
	Writer->WriteObjectStart();
	Writer->WriteValue(TEXT("i"), -7);
	// The largest uint64 is far past 2^53, so its digits come out right only if it is never turned
	// into a double.
	Writer->WriteValue(TEXT("u64"), uint64(18446744073709551615ull));
	// A float prints by its own precision: widened to double first, it would show as
	// 0.10000000149011612.
	Writer->WriteValue(TEXT("f"), 0.1f);
	Writer->WriteValue(TEXT("b"), true);
	Writer->WriteValue(TEXT("s"), TEXT("text"));
	Writer->WriteValue(TEXT("fs"), FString(TEXT("more")));
	Writer->WriteValue(TEXT("list"), TArray<FString>{TEXT("a"), TEXT("b")});
	Writer->WriteNull(TEXT("n"));
	// The raw text is placed as it stands, already JSON, and not quoted as a string.
	Writer->WriteRawJSONValue(TEXT("raw"), TEXT("{\"k\":[1]}"));
	// Writes the name alone; the array started next becomes its value.
	Writer->WriteIdentifierPrefix(TEXT("pre"));
	Writer->WriteArrayStart();
	Writer->WriteArrayEnd();
	Writer->WriteObjectEnd();
	EXPECT_TRUE(Writer->Close());
	EXPECT_EQ(U8(Out), R"({"i":-7,"u64":18446744073709551615,"f":0.1,"b":true,"s":"text","fs":"more","list":["a","b"],"n":null,"raw":{"k":[1]},"pre":[]})");
}

TEST(JsonWriter, StringsAreEscaped)
{
	FJsonObject Object;
	const TCHAR Control[] = {TCHAR(1), TCHAR(0x1F), TCHAR(0x7F), 0};
	Object.SetStringField(TEXT("q\"k"), FString(TEXT("a\"b\\c/\n\t\r\b\f")) + Control + TEXT("é€😀"));
	EXPECT_EQ(U8(WriteCondensed(MakeShared<FJsonObject>(Object))),
		"{\"q\\\"k\":\"a\\\"b\\\\c/\\n\\t\\r\\b\\f\\u0001\\u001f\x7F" "é€😀\"}");
}

TEST(JsonWriter, CondensedAndPrettyLayouts)
{
	const TSharedPtr<FJsonObject> Object = ParseObject(TEXT(R"({"a":1,"list":[1,"x",{"k":true},[]],"obj":{"s":"v"},"empty":{}})"));
	ASSERT_TRUE(Object.IsValid());
	EXPECT_EQ(U8(WriteCondensed(Object)), R"({"a":1,"list":[1,"x",{"k":true},[]],"obj":{"s":"v"},"empty":{}})");
	// An array opens on the line of its name, an object on the line below it at the same indent.
	// Empty ones keep their brackets together, as [] and {}.
	EXPECT_EQ(U8(WritePretty(Object)),
		"{\n"
		"\t\"a\": 1,\n"
		"\t\"list\": [\n"
		"\t\t1,\n"
		"\t\t\"x\",\n"
		"\t\t{\n"
		"\t\t\t\"k\": true\n"
		"\t\t},\n"
		"\t\t[]\n"
		"\t],\n"
		"\t\"obj\":\n"
		"\t{\n"
		"\t\t\"s\": \"v\"\n"
		"\t},\n"
		"\t\"empty\":\n"
		"\t{}\n"
		"}");

	FJsonObject Single;
	Single.SetNumberField(TEXT("a"), 1);
	EXPECT_EQ(U8(WritePretty(MakeShared<FJsonObject>(Single))), "{\n\t\"a\": 1\n}");

	// The pretty form reads back to the same document.
	const TSharedPtr<FJsonObject> Back = ParseObject(WritePretty(Object));
	ASSERT_TRUE(Back.IsValid());
	EXPECT_TRUE(FJsonValueObject(Object) == FJsonValueObject(Back));
}

TEST(JsonWriter, ArraysAndValuesAtTheTop)
{
	TArray<TSharedPtr<FJsonValue>> Array;
	Array.Add(MakeShared<FJsonValueNumber>(2));
	Array.Add(MakeShared<FJsonValueString>(TEXT("s")));
	// A null pointer among the elements is written as null and does not fail the array.
	Array.Add(nullptr);
	FString Out;
	EXPECT_TRUE(FJsonSerializer::Serialize(Array, TJsonWriterFactory<TCHAR, TCondensedJsonPrintPolicy<TCHAR>>::Create(&Out)));
	EXPECT_EQ(U8(Out), R"([2,"s",null])");

	FString Pretty;
	EXPECT_TRUE(FJsonSerializer::Serialize(Array, TJsonStringWriter<TPrettyJsonPrintPolicy<TCHAR>>::Create(&Pretty)));
	EXPECT_EQ(U8(Pretty), "[\n\t2,\n\t\"s\",\n\tnull\n]");

	// A lone value can be the whole document, without an object or array around it.
	FString Scalar;
	EXPECT_TRUE(FJsonSerializer::Serialize(MakeShared<FJsonValueBoolean>(false), FString(), TJsonWriterFactory<>::Create(&Scalar)));
	EXPECT_EQ(U8(Scalar), "false");
}

// Misuse is not reported at the faulty call but by Close returning false, so each case runs to
// Close on a writer of its own.
TEST(JsonWriter, MisuseIsRefusedNotWritten)
{
	{
		FString Out;
		const auto Writer = TJsonWriterFactory<TCHAR, TCondensedJsonPrintPolicy<TCHAR>>::Create(&Out);
		Writer->WriteObjectStart();
		Writer->WriteValue(3); // no name inside an object
		Writer->WriteObjectEnd();
		EXPECT_FALSE(Writer->Close());
	}
	{
		FString Out;
		const auto Writer = TJsonWriterFactory<TCHAR, TCondensedJsonPrintPolicy<TCHAR>>::Create(&Out);
		Writer->WriteArrayStart();
		Writer->WriteObjectEnd(); // wrong end
		EXPECT_FALSE(Writer->Close());
	}
	{
		FString Out;
		const auto Writer = TJsonWriterFactory<TCHAR, TCondensedJsonPrintPolicy<TCHAR>>::Create(&Out);
		Writer->WriteObjectStart();
		EXPECT_FALSE(Writer->Close()); // unfinished
	}
	{
		// An object that contains itself is refused instead of recursing for ever.
		const TSharedPtr<FJsonObject> Loop = MakeShared<FJsonObject>();
		Loop->SetObjectField(TEXT("self"), Loop);
		FString Out;
		EXPECT_FALSE(FJsonSerializer::Serialize(Loop, TJsonWriterFactory<TCHAR, TCondensedJsonPrintPolicy<TCHAR>>::Create(&Out)));
		// The object holds a shared pointer to itself, so without this its count would never reach
		// zero and it would leak.
		Loop->RemoveField(TEXT("self"));
	}
}
