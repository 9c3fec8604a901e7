/*
 * Checks the JSON converter in both directions, using one fully filled record as the common
 * source. Writing is compared as member names and as exact text, and reading is checked by turning
 * that record into text and back. Further tests start from hand-written JSON to cover loose
 * matching, strict mode, refused values and property flags. Each test builds its own records, so
 * they share no state and can run in any order.
 */
#include "JsonConverterTestTypes.h"
#include "JsonObjectConverter.h"
#include "Serialization/JsonReader.h"
#include "Serialization/JsonSerializer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
	// Test strings pass through UTF-8 std::string so that gtest can compare them with plain
	// literals and print them on failure.
	std::string U8(const FString& S)
	{
		std::string Out;
		UE::Core::Private::ConvertUtf16ToUtf8(*S, S.Len(), Out);
		return Out;
	}

	// Keeps the order in which the object stores its members, so comparing the result checks order
	// as well as presence.
	std::vector<std::string> Names(const FJsonObject& Object)
	{
		std::vector<std::string> Out;
		for (const auto& Pair : Object.Values)
		{
			Out.push_back(U8(Pair.Key));
		}
		return Out;
	}

	// Every field gets a value other than its default; a property the converter drops therefore
	// shows up as a difference after a round trip.
	FJsonTestRecord MakeRecord()
	{
		FJsonTestRecord R;
		R.Name = TEXT("Ünïcode \"quoted\"");
		R.Count = -1;
		// Passing through a double would turn this into 9007199254740992.
		R.BigNumber = 9007199254740993; // 2^53 + 1: not a double
		R.Small = 200;
		R.Ratio = 0.25f;
		// Unlike 0.25, 0.1 has no exact binary form, so it needs 17 significant digits to be read
		// back as the same double.
		R.Precise = 0.1;
		R.bEnabled = true;
		R.Tag = FName(TEXT("SomeTag"));
		R.Title = FText::FromString(TEXT("A title"));
		R.Mood = EJsonTestMood::Grumpy;
		R.Inner.Count = 3;
		R.Inner.Label = TEXT("inner");
		R.Items.Add(FJsonTestInner{1, TEXT("one")});
		R.Items.Add(FJsonTestInner{2, TEXT("two")});
		R.Numbers = {5, -6, 7};
		R.Keywords.Add(TEXT("alpha"));
		R.Keywords.Add(TEXT("beta"));
		// Added out of alphabetical order, so sorted output would fail the exact text comparison.
		R.Scores.Add(TEXT("zed"), 10);
		R.Scores.Add(TEXT("amy"), 20);
		R.ByNumber.Add(42, TEXT("answer"));
		R.When = FDateTime(2024, 2, 29, 13, 45, 30, 250);
		R.Id = FGuid(0x01234567, 0x89ABCDEF, 0x0badf00d, 0xdeadbeef);
		R.UserID = TEXT("u-1");
		R.Scratch = 5;
		R.Editable = 6;
		return R;
	}
}

TEST(JsonObjectConverter, StandardizeCase)
{
	EXPECT_EQ(U8(FJsonObjectConverter::StandardizeCase(TEXT("Count"))), "count");
	// Already starts in lower case, so it comes back unchanged.
	EXPECT_EQ(U8(FJsonObjectConverter::StandardizeCase(TEXT("bEnabled"))), "bEnabled");
	EXPECT_EQ(U8(FJsonObjectConverter::StandardizeCase(TEXT("UserID"))), "userId");
	EXPECT_EQ(U8(FJsonObjectConverter::StandardizeCase(TEXT(""))), "");
}

TEST(JsonObjectConverter, StructToJson)
{
	const FJsonTestRecord Record = MakeRecord();
	const TSharedPtr<FJsonObject> Json = FJsonObjectConverter::UStructToJsonObject(Record);
	ASSERT_TRUE(Json.IsValid());
	EXPECT_EQ(Names(*Json), (std::vector<std::string>{"name", "count", "bigNumber", "small", "ratio", "precise", "bEnabled", "tag", "title",
		"mood", "inner", "items", "numbers", "keywords", "scores", "byNumber", "when", "id", "userId", "scratch", "editable"}));

	FString Text;
	const auto Writer = TJsonWriterFactory<TCHAR, TCondensedJsonPrintPolicy<TCHAR>>::Create(&Text);
	ASSERT_TRUE(FJsonSerializer::Serialize(Json.ToSharedRef(), Writer));
	// The whole text is pinned, so a change in member order, number format or escaping fails here.
	// The integer key 42 becomes the string "42", and 250 milliseconds become ".250Z".
	EXPECT_EQ(U8(Text),
		"{\"name\":\"Ünïcode \\\"quoted\\\"\",\"count\":-1,\"bigNumber\":9007199254740993,\"small\":200,\"ratio\":0.25,"
		"\"precise\":0.10000000000000001,\"bEnabled\":true,\"tag\":\"SomeTag\",\"title\":\"A title\",\"mood\":\"Grumpy\","
		"\"inner\":{\"count\":3,\"label\":\"inner\"},\"items\":[{\"count\":1,\"label\":\"one\"},{\"count\":2,\"label\":\"two\"}],"
		"\"numbers\":[5,-6,7],\"keywords\":[\"alpha\",\"beta\"],\"scores\":{\"zed\":10,\"amy\":20},\"byNumber\":{\"42\":\"answer\"},"
		"\"when\":\"2024-02-29T13:45:30.250Z\",\"id\":\"" + U8(Record.Id.ToString()) + "\",\"userId\":\"u-1\",\"scratch\":5,\"editable\":6}");
	// The expected text above was built with the same ToString, so the length of the GUID's text
	// needs its own check.
	EXPECT_EQ(Record.Id.ToString().Len(), 32);
}

TEST(JsonObjectConverter, RoundTripThroughText)
{
	const FJsonTestRecord Record = MakeRecord();
	for (const bool bPretty : {true, false})
	{
		FString Text;
		ASSERT_TRUE(FJsonObjectConverter::UStructToJsonObjectString(Record, Text, 0, 0, 0, nullptr, bPretty));
		// One check serves both passes: the line break, tab and space after the colon must be
		// present when pretty, and absent when condensed.
		EXPECT_EQ(Text.Contains(TEXT("\n\t\"count\": -1,")), bPretty);

		FJsonTestRecord Back;
		ASSERT_TRUE(FJsonObjectConverter::JsonObjectStringToUStruct(Text, &Back));
		EXPECT_EQ(U8(Back.Name), U8(Record.Name));
		EXPECT_EQ(Back.Count, -1);
		EXPECT_EQ(Back.BigNumber, Record.BigNumber);
		EXPECT_EQ(Back.Small, 200);
		// Exact comparison is intended here and for Precise: the text must carry enough digits to
		// restore the same bits.
		EXPECT_EQ(Back.Ratio, 0.25f);
		EXPECT_EQ(Back.Precise, 0.1);
		EXPECT_TRUE(Back.bEnabled);
		EXPECT_EQ(U8(Back.Tag.ToString()), "SomeTag");
		EXPECT_EQ(U8(Back.Title.ToString()), "A title");
		EXPECT_EQ(Back.Mood, EJsonTestMood::Grumpy);
		EXPECT_EQ(Back.Inner.Count, 3);
		EXPECT_EQ(U8(Back.Inner.Label), "inner");
		ASSERT_EQ(Back.Items.Num(), 2);
		EXPECT_EQ(U8(Back.Items[1].Label), "two");
		EXPECT_EQ(Back.Numbers, Record.Numbers);
		EXPECT_EQ(Back.Keywords.Num(), 2);
		EXPECT_TRUE(Back.Keywords.Contains(TEXT("beta")));
		ASSERT_EQ(Back.Scores.Num(), 2);
		EXPECT_EQ(Back.Scores.FindRef(TEXT("amy")), 20);
		EXPECT_EQ(U8(Back.ByNumber.FindRef(42)), "answer");
		EXPECT_EQ(Back.When, Record.When);
		EXPECT_EQ(Back.Id, Record.Id);
		EXPECT_EQ(U8(Back.UserID), "u-1");
	}
}

TEST(JsonObjectConverter, ReadingIgnoresCaseAndUnknownMembers)
{
	FJsonTestRecord Record;
	Record.Name = TEXT("kept");
	Record.Count = 77;
	// Also shows what loose reading accepts: a number given as the string "12", an enum name in
	// another case, and null for a name, none of which makes the read fail.
	const FString Text = TEXT(R"({"COUNT":"12","mood":"happy","unknown":{"x":1},"inner":{"LABEL":"L"},"numbers":[1,2],"tag":null})");
	ASSERT_TRUE(FJsonObjectConverter::JsonObjectStringToUStruct(Text, &Record));
	EXPECT_EQ(Record.Count, 12);
	EXPECT_EQ(Record.Mood, EJsonTestMood::Happy);
	EXPECT_EQ(U8(Record.Inner.Label), "L");
	EXPECT_EQ(U8(Record.Name), "kept"); // not mentioned: left as it was
	EXPECT_EQ(Record.Numbers.Num(), 2);

	// Strict mode wants every member.
	FJsonTestRecord Strict;
	FText Reason;
	// The same text now fails, since it leaves out members such as "bigNumber".
	EXPECT_FALSE(FJsonObjectConverter::JsonObjectStringToUStruct(Text, &Strict, 0, 0, true, &Reason));
	EXPECT_FALSE(Reason.ToString().IsEmpty());
}

TEST(JsonObjectConverter, BadValuesAreRefused)
{
	// Each case has one fault. 3000000000 is above the int32 maximum of 2147483647, and 256 and -1
	// lie just outside the uint8 range 0 to 255. Others give the wrong kind of value, an unknown
	// enum name, or a bad element or key inside a container.
	const char* Cases[] = {
		R"({"count":"twelve"})",
		R"({"count":3000000000})",
		R"({"small":256})",
		R"({"small":-1})",
		R"({"mood":"Sleepy"})",
		R"({"inner":5})",
		R"({"items":{"a":1}})",
		R"({"numbers":[1,"x"]})",
		R"({"byNumber":{"notanumber":"v"}})",
		R"({"when":"yesterday"})",
		R"({"bEnabled":"perhaps"})",
		R"({"name":[1]})",
	};
	for (const char* Case : Cases)
	{
		// A fresh record for each case, because a refused read may already have changed some
		// fields.
		FJsonTestRecord Record;
		EXPECT_FALSE(FJsonObjectConverter::JsonObjectStringToUStruct(FString(Case), &Record)) << Case;
	}
	FJsonTestRecord Record;
	// Broken syntax, then valid JSON whose root is an array where an object is required.
	EXPECT_FALSE(FJsonObjectConverter::JsonObjectStringToUStruct(TEXT("{not json"), &Record));
	EXPECT_FALSE(FJsonObjectConverter::JsonObjectStringToUStruct(TEXT("[1]"), &Record));
}

TEST(JsonObjectConverter, FlagsFilterProperties)
{
	const FJsonTestRecord Record = MakeRecord();
	const TSharedPtr<FJsonObject> Skipped = FJsonObjectConverter::UStructToJsonObject(Record, 0, CPF_Transient);
	ASSERT_TRUE(Skipped.IsValid());
	EXPECT_FALSE(Skipped->HasField(TEXT("scratch")));
	EXPECT_TRUE(Skipped->HasField(TEXT("editable")));

	const TSharedPtr<FJsonObject> Checked = FJsonObjectConverter::UStructToJsonObject(Record, CPF_Edit, 0);
	ASSERT_TRUE(Checked.IsValid());
	EXPECT_EQ(Names(*Checked), (std::vector<std::string>{"editable"}));

	// On reading, a filtered member is passed over rather than refused: "scratch" is in the text,
	// yet the call succeeds and the field keeps its 0.
	FJsonTestRecord Back;
	ASSERT_TRUE(FJsonObjectConverter::JsonObjectStringToUStruct(TEXT(R"({"scratch":9,"editable":8,"count":7})"), &Back, 0, CPF_Transient));
	EXPECT_EQ(Back.Scratch, 0);
	EXPECT_EQ(Back.Editable, 8);
	EXPECT_EQ(Back.Count, 7);
}

TEST(JsonObjectConverter, SinglePropertiesAndArrays)
{
	FProperty* CountProperty = FindFProperty(FJsonTestRecord::StaticStruct(), FName(TEXT("Count")));
	ASSERT_NE(CountProperty, nullptr);
	// A bare int32 is enough, with no record around it, because the converter works on the value's
	// own address.
	int32 Value = 41;
	const TSharedPtr<FJsonValue> Json = FJsonObjectConverter::UPropertyToJsonValue(CountProperty, &Value);
	ASSERT_TRUE(Json.IsValid());
	EXPECT_EQ(Json->AsNumber(), 41.0);
	EXPECT_TRUE(FJsonObjectConverter::JsonValueToUProperty(MakeShared<FJsonValueNumber>(-5), CountProperty, &Value));
	EXPECT_EQ(Value, -5);

	TArray<FJsonTestInner> Items;
	ASSERT_TRUE(FJsonObjectConverter::JsonArrayStringToUStruct(TEXT(R"([{"count":1},{"count":2,"label":"b"}])"), &Items));
	ASSERT_EQ(Items.Num(), 2);
	EXPECT_EQ(Items[1].Count, 2);
	EXPECT_EQ(U8(Items[1].Label), "b");
	// The element 3 is not an object, so the call fails. Results are moved into the caller's array
	// only after all elements are read, which is why the two earlier items remain.
	EXPECT_FALSE(FJsonObjectConverter::JsonArrayStringToUStruct(TEXT(R"([{"count":1},3])"), &Items));
	EXPECT_EQ(Items.Num(), 2);
}
