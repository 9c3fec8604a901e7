// The one-pass readers of whole documents (the serializer's, and the compact document) against the
// streaming reader read notation by notation, on the texts where they could part: numbers either
// side of the exact fast conversion and longer than any double needs, escapes and lone surrogates,
// control units (refused in a string, passed by outside one), nesting at the limit, and texts
// refused at each step (the one pass says why from the step it refused, the reader placed as the
// notations place it).
#include "Dom/JsonCompactDocument.h"
#include "JsonSameModel.h"
#include "JsonStreamedDocument.h"
#include "JsonTestUtil.h"

#include <gtest/gtest.h>

namespace
{
	using FFlags = FJsonSerializer::EFlags;

	FString Nested(int32 Depth, const TCHAR* Inside)
	{
		return FString::ChrN(Depth, TCHAR('[')) + Inside + FString::ChrN(Depth, TCHAR(']'));
	}

	FString WideObject(int32 Members, const TCHAR* Last)
	{
		FString Text = TEXT("{");
		for (int32 Index = 0; Index < Members; ++Index)
		{
			Text += FString::Printf(TEXT("\"k%d\":%d,"), Index, Index);
		}
		return Text + Last + TEXT("}");
	}

	TArray<FString> Texts()
	{
		TArray<FString> Out;
		for (const char* Text : {
				 R"({"a":1,"b":[true,false,null],"c":{"d":"e"},"":""})", R"( [ ] )", R"({})", R"("just text")", "12", "-0", "-0.0e5", "true ", "null",
				 "0.1", "1.5", "123.456", "1e22", "1e23", "-1e-22", "9007199254740992", "9007199254740993", "12345678901234567890123",
				 "0.00000000000000000000000000001", "2.2250738585072014e-308", "4.9e-324", "1e-400", "1.7976931348623157e308", "1e308",
				 "0e99999999", "1E+2", "1e-2", R"({"a":1,"A":2,"a":3})", R"(["q\" b\\ s\/ \b\f\n\r\t","\u00e9\u20AC","\ud83d\ude00","\ud800","\udc00x"])",
				 "{\n  \"a\": 1,\n  \"b\": [2,\n 3]\n}\n",
				 // refused
				 "", "   ", "{", "[", "]", "{\"a\":1,}", "[1,2,]", "[,1]", "{\"a\" 1}", "{\"a\":}", "{a:1}", "{'a':1}", "{\"a\":tru}", "{\"a\":nulll}", "truex", "nul",
				 "{\"a\":True}", "{\"a\":\"unterminated}", "\"\\x\"", "\"\\u12\"", "\"\\u12G4\"", "01", "1.", ".5", "+1", "1e", "1e+", "1e400", "-1e400", "NaN",
				 "-", "--1", "1_", "0x1", "1.5.", "{\"a\":1} extra", "{\"a\":1}}", "{\"a\":[1,2}", "{\"a\":1 \"b\":2}", "[1 2]", "{\"a\":1,,\"b\":2}", "\"\\",
				 "[\"a\"", "{\"a\"", "{\"a\":", "[true,",
				 // refused on a later line, after values of every kind, in a nested member
				 "[\"line\nbreak\",\"tab\tx\"]", "{\n \"s\": \"x\\ty\",\n \"n\": -1.5e3,\n \"b\": [true,\n  null,]\n}", "{\"a\":[1,{\"b\":{\"c\":[\"d\"]}}],\"e\":\"f\"}\n\n x",
				 "{\"a\":\"\u00e9\\\"q\",\"b\":false,\"c\":12,\n\"d\" \"e\"}", "[[[[1]]],[[2]]]]", "{\"k\":{\"k\":{}},\"k\"}"})
		{
			Out.Add(FromU8(Text));
		}
		// Control units: a zero unit inside a string (refused) and outside one; each unit below
		// U+0020 raw in a string, after a long run and after an escape.
		Out.Add(FString(9, u"[\"a\0b\",1]"));
		Out.Add(FString(3, u"[\0]"));
		Out.Add(FString(4, u"1 \0 "));
		Out.Add(FString(TEXT("[\"")) + FString::ChrN(1, TCHAR(0xD800)) + TEXT("\"]"));
		for (TCHAR Unit = 1; Unit <= 0x20; ++Unit)
		{
			Out.Add(TEXT("{\"k\":\"") + FString::ChrN(Unit, TCHAR('x')) + FString::ChrN(1, Unit) + TEXT("\\n") + FString::ChrN(1, Unit) + TEXT("\"}"));
		}
		// Number texts longer than any double needs, and past the largest double.
		Out.Add(TEXT("1.") + FString::ChrN(1099, TCHAR('5')));
		Out.Add(TEXT("[0.") + FString::ChrN(3000, TCHAR('0')) + TEXT("1e3001,") + TEXT("2") + FString::ChrN(400, TCHAR('0')) + TEXT("]"));
		// Many lines of every length, read whole and refused on the last (the lines counted in blocks).
		FString Lines = TEXT("[");
		for (int32 Line = 0; Line < 40; ++Line)
		{
			Lines += FString::ChrN(Line, TCHAR(' ')) + TEXT("1,\n");
		}
		Out.Add(Lines + TEXT("2]"));
		Out.Add(Lines + TEXT("]"));
		Out.Add(Nested(UE::Json::MaxNestingDepth, TEXT("1")));
		Out.Add(Nested(UE::Json::MaxNestingDepth + 1, TEXT("1")));
		Out.Add(WideObject(40, TEXT("\"K3\":0")));
		return Out;
	}

	struct FRead
	{
		bool bRead = false;
		TSharedPtr<FJsonValue> Value;
		TSharedRef<TJsonReader<TCHAR>> Reader;
	};

	FRead ReadWith(const FString& Text, FFlags Flags, bool bStreamed)
	{
		FRead Read{false, nullptr, TJsonReaderFactory<>::Create(Text)};
		Read.bRead = bStreamed ? UE::Json::Private::ReadDocumentStreamed(*Read.Reader, Read.Value, Flags) : FJsonSerializer::Deserialize(Read.Reader, Read.Value, Flags);
		return Read;
	}
}

TEST(JsonOnePass, ReadsEveryTextAsTheStreamingReaderDoes)
{
	for (const FString& Text : Texts())
	{
		for (const FFlags Flags : {FFlags::None, FFlags::StoreNumbersAsStrings})
		{
			const FRead Streamed = ReadWith(Text, Flags, true);
			const FRead OnePass = ReadWith(Text, Flags, false);
			const std::string Shown = U8(Text.Left(80));
			ASSERT_EQ(OnePass.bRead, Streamed.bRead) << Shown;
			std::string Where;
			EXPECT_TRUE(JsonTest::SameModel(OnePass.Value, Streamed.Value, &Where)) << Shown << " " << Where;
			// The reader is left as the notations leave it, an error said alike.
			EXPECT_EQ(U8(OnePass.Reader->GetErrorMessage()), U8(Streamed.Reader->GetErrorMessage())) << Shown;
			EXPECT_EQ(OnePass.Reader->GetLineNumber(), Streamed.Reader->GetLineNumber()) << Shown;
			EXPECT_EQ(OnePass.Reader->GetCharacterNumber(), Streamed.Reader->GetCharacterNumber()) << Shown;
			EXPECT_EQ(OnePass.Reader->IsAtEnd(), Streamed.Reader->IsAtEnd()) << Shown;
			EXPECT_EQ(U8(OnePass.Reader->GetValueAsString()), U8(Streamed.Reader->GetValueAsString())) << Shown;
			EXPECT_EQ(OnePass.Reader->GetValueAsNumber(), Streamed.Reader->GetValueAsNumber()) << Shown;
			EXPECT_EQ(OnePass.Reader->GetValueAsBoolean(), Streamed.Reader->GetValueAsBoolean()) << Shown;

			if (Flags == FFlags::None)
			{
				// The compact document reads what the streaming reader reads, and makes the same model.
				const TSharedPtr<const FJsonCompactDocument> Compact = FJsonCompactDocument::Read(Text);
				ASSERT_EQ(Compact.IsValid(), Streamed.bRead) << Shown;
				if (Compact.IsValid())
				{
					EXPECT_TRUE(JsonTest::SameModel(Compact->MakeValue(Compact->Root()), Streamed.Value, &Where)) << Shown << " " << Where;
				}
			}
		}
	}
}

TEST(JsonOnePass, CompactDocumentRefusesANameGivenTwiceWhenAsked)
{
	struct FCase
	{
		FString Text;
		bool bTwice;
	};
	const FCase Cases[] = {
		{TEXT(R"({"a":1,"A":2})"), true},
		{TEXT(R"({"x":{"k":1,"y":[{"k":2}],"k":3}})"), true},
		{TEXT(R"({"\u00e9":1,"\u00c9":2})"), true},
		{TEXT(R"({"a\u0041":1,"aa":2})"), true},
		{WideObject(40, TEXT("\"K3\":0")), true},
		{WideObject(40, TEXT("\"K40\":0")), false},
		{TEXT("{\"a\":") + WideObject(20, TEXT("\"z\":0")) + TEXT(",\"b\":") + WideObject(20, TEXT("\"z\":0")) + TEXT("}"), false},
		{TEXT(R"([{"k":1},{"k":2}])"), false},
		{TEXT(R"({"a\u0000b":1,"a\u0000c":2})"), false},
		// A text that is no JSON is refused for that; a name given twice before anything else is
		// wrong is refused as named twice.
		{TEXT(R"({"a":1,"b":})"), false},
		{TEXT(R"({"a":1,"a":})"), true},
	};
	for (const FCase& Case : Cases)
	{
		bool bTwice = !Case.bTwice;
		const TSharedPtr<const FJsonCompactDocument> Strict = FJsonCompactDocument::Read(Case.Text, FJsonCompactDocument::EReadFlags::RefuseNamesGivenTwice, &bTwice);
		EXPECT_EQ(bTwice, Case.bTwice) << U8(Case.Text.Left(60));
		const bool bJson = ReadWith(Case.Text, FFlags::None, true).bRead;
		EXPECT_EQ(Strict.IsValid(), !Case.bTwice && bJson) << U8(Case.Text.Left(60));
		// Without the flag the last value is kept, as the serializer keeps it.
		EXPECT_EQ(FJsonCompactDocument::Read(Case.Text).IsValid(), bJson) << U8(Case.Text.Left(60));
	}
}

TEST(JsonOnePass, CompactDocumentHoldsFewBytesPerCharacter)
{
	// Arrays thirty deep, numbers and rows of small objects: the shapes whose models hold the most.
	FString Deep = TEXT("[");
	FString Numbers = TEXT("[");
	FString Rows = TEXT("[");
	for (int32 Index = 0; Index < 2000; ++Index)
	{
		const TCHAR* Comma = Index ? TEXT(",") : TEXT("");
		Deep += Comma + Nested(30, *FString::FromInt(Index));
		Numbers += FString::Printf(TEXT("%s%d.%d"), Comma, Index % 1000, Index % 997);
		Rows += FString::Printf(TEXT("%s{\"guid\":\"6f9619ff-8b86-d011-b42d-00c04fc9%04d\",\"name\":\"node %d\",\"p\":[%d.25,1.5,0.75],\"on\":true,\"n\":null}"), Comma, Index, Index, Index % 97);
	}
	for (const FString& Text : {Deep + TEXT("]"), Numbers + TEXT("]"), Rows + TEXT("]"), WideObject(2000, TEXT("\"end\":[]"))})
	{
		const TSharedPtr<const FJsonCompactDocument> Compact = FJsonCompactDocument::Read(Text);
		ASSERT_TRUE(Compact.IsValid());
		EXPECT_LE(double(Compact->GetAllocatedSize()) / double(Text.Len()), 4.5) << U8(Text.Left(40));
	}
}
