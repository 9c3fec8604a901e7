#include "JsonTestUtil.h"

#include "Dom/JsonCompactDocument.h"
#include "ScopedSetting.h"

#include <gtest/gtest.h>

TEST(JsonReader, InvalidTextIsRefusedWithAnError)
{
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
		EXPECT_NE(U8(Error).find("Line:"), std::string::npos) << Case << " -> " << U8(Error);
	}
}

TEST(JsonReader, ErrorNamesLineAndCharacter)
{
	FString Error;
	EXPECT_FALSE(ParseObject(TEXT("{\n  \"a\": 1,\n  \"b\": tru\n}"), &Error).IsValid());
	EXPECT_EQ(U8(Error), "Invalid Json Token. Line: 3 Ch: 10");

	const auto Reader = TJsonReaderFactory<>::Create(TEXT("[1,]"));
	TArray<TSharedPtr<FJsonValue>> Array;
	EXPECT_FALSE(FJsonSerializer::Deserialize(Reader, Array));
	EXPECT_EQ(U8(Reader->GetErrorMessage()), "Trailing comma. Line: 1 Ch: 3");
	EXPECT_EQ(Reader->GetLineNumber(), 1u);
}

TEST(JsonReader, NestingIsLimited)
{
	auto Nested = [](int32 Depth)
	{
		return FString::ChrN(Depth, TCHAR('[')) + FString::ChrN(Depth, TCHAR(']'));
	};
	TSharedPtr<FJsonValue> Value;
	EXPECT_TRUE(FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(Nested(UE::Json::MaxNestingDepth)), Value));
	// The deepest accepted document writes back out.
	FString Out;
	EXPECT_TRUE(FJsonSerializer::Serialize(Value, FString(), TJsonWriterFactory<TCHAR, TCondensedJsonPrintPolicy<TCHAR>>::Create(&Out)));
	EXPECT_EQ(Out.Len(), 2 * UE::Json::MaxNestingDepth);

	const auto Reader = TJsonReaderFactory<>::Create(Nested(100000));
	EXPECT_FALSE(FJsonSerializer::Deserialize(Reader, Value));
	EXPECT_NE(U8(Reader->GetErrorMessage()).find("Nesting too deep"), std::string::npos);
	EXPECT_FALSE(Value.IsValid());

	// The setting lowers the depth for every reader of a text: the serializer's one pass, the
	// streaming reader it falls back to, and the compact document.
	const VornicTest::ScopedSetting Depth(TEXT("Json"), TEXT("MaxNestingDepth"), TEXT("8"));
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
	EXPECT_EQ(Object->GetStringField(TEXT("pair")).Len(), 2);
	EXPECT_EQ(U8(Object->GetStringField(TEXT("raw"))), "é€😀");
	EXPECT_TRUE(Object->HasField(TEXT("keyA")));

	// Written and read again, every string comes back unchanged.
	const TSharedPtr<FJsonObject> Back = ParseObject(WriteCondensed(Object));
	ASSERT_TRUE(Back.IsValid());
	EXPECT_TRUE(FJsonValueObject(Object) == FJsonValueObject(Back));
}

TEST(JsonReader, NumbersAndTopLevelKinds)
{
	const TSharedPtr<FJsonObject> Object = ParseObject(TEXT(R"( {"a":-0.5e2,"b":1E-400,"c":0,"d":-12} )"));
	ASSERT_TRUE(Object.IsValid());
	EXPECT_EQ(Object->GetNumberField(TEXT("a")), -50.0);
	EXPECT_EQ(Object->GetNumberField(TEXT("b")), 0.0);
	EXPECT_EQ(Object->GetIntegerField(TEXT("d")), -12);

	// The top-level value must be of the asked kind.
	TSharedPtr<FJsonObject> NotObject;
	EXPECT_FALSE(FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(TEXT("[1]")), NotObject));
	EXPECT_FALSE(NotObject.IsValid());
	TArray<TSharedPtr<FJsonValue>> Array;
	EXPECT_FALSE(FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(TEXT("{}")), Array));
	EXPECT_TRUE(FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(TEXT("[true, null, \"s\"]")), Array));
	EXPECT_EQ(Array.Num(), 3);
	TSharedPtr<FJsonValue> Value;
	EXPECT_TRUE(FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(TEXT(" \"just text\" ")), Value));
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
	EXPECT_FALSE(Reader->ReadNext(Notation));
	EXPECT_TRUE(Reader->IsAtEnd());
	EXPECT_EQ(U8(Reader->GetErrorMessage()), "");

	const auto Skipping = TJsonReaderFactory<>::Create(TEXT(R"({"skip":{"x":[1,{"y":2}]},"keep":5})"));
	ASSERT_TRUE(Skipping->ReadNext(Notation));
	ASSERT_TRUE(Skipping->ReadNext(Notation));
	EXPECT_EQ(Notation, EJsonNotation::ObjectStart);
	EXPECT_TRUE(Skipping->SkipObject());
	ASSERT_TRUE(Skipping->ReadNext(Notation));
	EXPECT_EQ(Notation, EJsonNotation::Number);
	EXPECT_EQ(U8(Skipping->GetIdentifier()), "keep");
	EXPECT_EQ(Skipping->GetValueAsNumber(), 5.0);
}
