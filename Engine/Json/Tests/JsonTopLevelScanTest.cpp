// The top-level scan: the members of a document's top-level object handed out in order with their
// kinds and values (nothing below the top level, names unescaped), and exactly the texts the
// serializer reads as an object accepted, whatever a member's value holds.
#include "Dom/JsonCompactDocument.h"
#include "JsonGlobals.h"
#include "JsonTestUtil.h"
#include "Serialization/JsonTopLevelScan.h"

#include <gtest/gtest.h>

namespace
{
	// A member as the scan handed it out, written as "name=kind:value".
	FString Seen(const FJsonTopLevelMember& Member)
	{
		const FString Name(Member.NameLen, Member.Name);
		switch (Member.Type)
		{
		case EJson::Number: return FString::Printf(TEXT("%s=number:%g"), *Name, Member.Number);
		case EJson::String: return Name + TEXT("=string:") + FString(Member.StringLen, Member.String);
		case EJson::Boolean: return Name + (Member.bBoolean ? TEXT("=true") : TEXT("=false"));
		case EJson::Null: return Name + TEXT("=null");
		case EJson::Array: return Name + TEXT("=array");
		case EJson::Object: return Name + TEXT("=object");
		default: return Name + TEXT("=none");
		}
	}
}

TEST(JsonTopLevelScan, HandsOutEachTopLevelMemberInOrderAndStopsWhenTold)
{
	const FString Text = FromU8(R"({"n":-1.5e1,"s\u0041":"a\"b","B":true,"f":false,"z":null,"a":[1,{"n":2}],"o":{"s":"x"},"s":"\u00e9"})");
	TArray<FString> Members;
	bool bNameIs = false;
	bool bStringIs = false;
	ASSERT_TRUE(FJsonTopLevelScan::Scan(Text, [&](const FJsonTopLevelMember& Member) {
		Members.Add(Seen(Member));
		bNameIs = bNameIs || (Member.NameIs(TEXT("b")) && Member.bBoolean);
		bStringIs = bStringIs || Member.StringIs(TEXT("a\"b"));
		return true;
	}));
	EXPECT_EQ(FString::Join(Members, TEXT(" ")), FromU8("n=number:-15 sA=string:a\"b B=true f=false z=null a=array o=object s=string:\u00e9"));
	EXPECT_TRUE(bNameIs) << "names compare ignoring case";
	EXPECT_TRUE(bStringIs);

	// A member refused stops the scan: the text is refused and nothing after it is handed out.
	Members.Reset();
	EXPECT_FALSE(FJsonTopLevelScan::Scan(Text, [&](const FJsonTopLevelMember& Member) {
		Members.Add(Seen(Member));
		return !Member.NameIs(TEXT("b"));
	}));
	EXPECT_EQ(Members.Num(), 3);

	// Names given twice are the caller's to judge: both are handed out.
	Members.Reset();
	EXPECT_TRUE(FJsonTopLevelScan::Scan(FromU8(R"({"a":1,"A":2})"), [&](const FJsonTopLevelMember& Member) {
		Members.Add(Seen(Member));
		return true;
	}));
	EXPECT_EQ(Members.Num(), 2);
}

// Told to, the scan refuses a name given twice in any object, as the compact document does: in
// objects of a few names and of many, and never for the same name in two objects.
TEST(JsonTopLevelScan, ToldToItRefusesANameGivenTwiceInAnyObject)
{
	const auto Many = [](const TCHAR* Last) {
		FString Object = TEXT("{");
		for (int32 Index = 0; Index < 20; ++Index)
		{
			Object += FString::Printf(TEXT("\"n%d\":%d,"), Index, Index);
		}
		return Object + Last + TEXT("}");
	};
	const struct
	{
		FString Text;
		bool bTwice;
	} Cases[] = {
		{TEXT(R"({"a":1,"A":2})"), true},
		{TEXT(R"({"a":1,"\u0061":2})"), true},
		{TEXT(R"({"t":"x","o":{"x":1,"y":[{"z":1,"z":2}]}})"), true},
		{TEXT("{\"o\":") + Many(TEXT("\"N7\":0")) + TEXT("}"), true},
		{TEXT(R"({"o":{"x":1},"p":{"x":2},"x":[{"x":1},{"x":1}]})"), false},
		{TEXT("{\"o\":") + Many(TEXT("\"m\":0")) + TEXT(",\"p\":") + Many(TEXT("\"m\":0")) + TEXT("}"), false},
	};
	for (const auto& Case : Cases)
	{
		bool bTwice = !Case.bTwice;
		EXPECT_EQ(FJsonTopLevelScan::Scan(Case.Text, [](const FJsonTopLevelMember&) { return true; }, FJsonTopLevelScan::EFlags::RefuseNamesGivenTwice, &bTwice), !Case.bTwice)
			<< U8(Case.Text.Left(80));
		EXPECT_EQ(bTwice, Case.bTwice) << U8(Case.Text.Left(80));
		// The compact document refuses the same texts.
		EXPECT_EQ(FJsonCompactDocument::Read(Case.Text, FJsonCompactDocument::EReadFlags::RefuseNamesGivenTwice).IsValid(), !Case.bTwice) << U8(Case.Text.Left(80));
	}
}

TEST(JsonTopLevelScan, AcceptsExactlyTheTextsTheSerializerReadsAsAnObject)
{
	const auto Nested = [](int32 Depth) { return FString::ChrN(Depth, TCHAR('[')) + TEXT("1") + FString::ChrN(Depth, TCHAR(']')); };
	TArray<FString> Values;
	for (const char* Value : {"1", "-0.5e-3", "1e400", "01", "+1", "NaN", "0x10", "1.", ".5", "1_", "true", "tru", "nulll", "\"a\\u00e9\"", "\"\\x\"",
			 "\"\\u12G4\"", "\"open", "[1,2]", "[1,2,]", "[1}", "{\"a\":1]", "{\"a\":[1,{\"b\":2}]}", "{\"a\" 1}", "[[1],2", "{}", "[]"})
	{
		Values.Add(FromU8(Value));
	}
	// Nesting at the limit and past it, counting the top-level object.
	Values.Add(Nested(UE::Json::GetMaxReadNesting() - 1));
	Values.Add(Nested(UE::Json::GetMaxReadNesting()));
	TArray<FString> Texts = {TEXT(""), TEXT("{"), TEXT("{} x"), TEXT("[{}]"), TEXT("\"s\""), TEXT(" { } ")};
	for (const FString& Value : Values)
	{
		Texts.Append({Value, TEXT("{\"k\":") + Value + TEXT("}"), TEXT("{\"a\":1, \"k\" : ") + Value + TEXT(" ,\"z\":[]}"), TEXT("{\"k\":[") + Value + TEXT("]}")});
	}
	int32 Accepted = 0;
	for (const FString& Text : Texts)
	{
		TSharedPtr<FJsonObject> Object;
		const bool bRead = FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(Text), Object);
		EXPECT_EQ(FJsonTopLevelScan::Scan(Text, [](const FJsonTopLevelMember&) { return true; }), bRead) << U8(Text.Left(80));
		Accepted += bRead ? 1 : 0;
	}
	EXPECT_GT(Accepted, 20);
}
