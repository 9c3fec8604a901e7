/*
 * Checks the in-memory JSON object model: field order and case-blind lookup, typed reads and their
 * fallbacks, narrowing to integer types, numbers kept as text, and deep equality. A test fills an
 * FJsonObject by hand or parses one from text, reads it through the getters, and in places writes
 * it back with WriteCondensed to compare the exact output. Pointers are checked with ASSERT before
 * they are followed, so a failed parse ends the test there. The tests share no state.
 */
#include "JsonTestUtil.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
	// Takes the keys in iteration order and in their stored spelling. The vectors are compared
	// case-sensitively, so a change of spelling shows here although lookups ignore it.
	std::vector<std::string> FieldNames(const FJsonObject& Object)
	{
		std::vector<std::string> Names;
		for (const auto& Pair : Object.Values)
		{
			Names.push_back(U8(Pair.Key));
		}
		return Names;
	}
}

TEST(JsonObject, FieldsKeepInsertionOrderAndAreFoundIgnoringCase)
{
	FJsonObject Object;
	Object.SetStringField(TEXT("zeta"), TEXT("z"));
	Object.SetNumberField(TEXT("Alpha"), 1);
	Object.SetBoolField(TEXT("mid"), true);
	EXPECT_EQ(FieldNames(Object), (std::vector<std::string>{"zeta", "Alpha", "mid"}));

	EXPECT_TRUE(Object.HasField(TEXT("ALPHA")));
	EXPECT_EQ(Object.GetNumberField(TEXT("alpha")), 1.0);
	EXPECT_EQ(U8(Object.GetStringField(TEXT("ZETA"))), "z");

	// Setting an existing name (in any case) replaces the value where it stands.
	Object.SetNumberField(TEXT("ZETA"), 7);
	// The new spelling replaces the old one along with the value: the first slot goes from "zeta"
	// holding text to "ZETA" holding 7.
	EXPECT_EQ(FieldNames(Object), (std::vector<std::string>{"ZETA", "Alpha", "mid"}));
	EXPECT_EQ(Object.GetIntegerField(TEXT("zeta")), 7);

	Object.RemoveField(TEXT("alpha"));
	EXPECT_FALSE(Object.HasField(TEXT("Alpha")));
	Object.SetStringField(TEXT("last"), TEXT("x"));
	// Removal closes the gap without reordering the rest, and the new field goes to the end, not
	// into the freed place.
	EXPECT_EQ(FieldNames(Object), (std::vector<std::string>{"ZETA", "mid", "last"}));
	EXPECT_EQ(U8(WriteCondensed(MakeShared<FJsonObject>(Object))), R"({"ZETA":7,"mid":true,"last":"x"})");
}

TEST(JsonObject, ReadDocumentKeepsOrderAndLastDuplicateWins)
{
	const TSharedPtr<FJsonObject> Object = ParseObject(TEXT(R"({"b":1,"a":2,"B":3,"c":{"x":[1,"two",null]}})"));
	ASSERT_TRUE(Object.IsValid());
	// "B":3 lands in the slot "b":1 opened, so it comes before "a" and carries the later spelling.
	EXPECT_EQ(FieldNames(*Object), (std::vector<std::string>{"B", "a", "c"}));
	EXPECT_EQ(Object->GetNumberField(TEXT("b")), 3.0);
	const TSharedPtr<FJsonObject>& Inner = Object->GetObjectField(TEXT("C"));
	ASSERT_TRUE(Inner.IsValid());
	const TArray<TSharedPtr<FJsonValue>>& Array = Inner->GetArrayField(TEXT("x"));
	ASSERT_EQ(Array.Num(), 3);
	EXPECT_EQ(Array[0]->AsNumber(), 1.0);
	EXPECT_EQ(U8(Array[1]->AsString()), "two");
	// A null element is a real value object of kind Null, so the element pointer can be followed.
	EXPECT_TRUE(Array[2]->IsNull());
	EXPECT_EQ(Array[2]->Type, EJson::Null);
}

TEST(JsonObject, TypedAccessAndMissingFields)
{
	const TSharedPtr<FJsonObject> Object = ParseObject(TEXT(R"({"s":"12.5","n":-3,"b":false,"a":["x","y"],"mixed":["x",{}],"o":{},"nul":null})"));
	ASSERT_TRUE(Object.IsValid());

	EXPECT_TRUE(Object->HasTypedField<EJson::String>(TEXT("S")));
	// HasTypedField asks for the stored kind and converts nothing: "s" is no number here, yet
	// TryGetNumberField reads it as 12.5 below.
	EXPECT_FALSE(Object->HasTypedField<EJson::Number>(TEXT("s")));
	EXPECT_TRUE(Object->HasTypedField<EJson::Null>(TEXT("nul")));
	EXPECT_TRUE(Object->HasTypedField<EJson::Object>(TEXT("o")));
	EXPECT_FALSE(Object->HasTypedField<EJson::Object>(TEXT("absent")));

	EXPECT_EQ(Object->GetField<EJson::Number>(TEXT("n"))->AsNumber(), -3.0);
	// Wrong kind or missing: a null value, never an invalid pointer.
	EXPECT_TRUE(Object->GetField<EJson::String>(TEXT("n"))->IsNull());
	EXPECT_TRUE(Object->GetField<EJson::None>(TEXT("absent"))->IsNull());
	// Unlike GetField, TryGetField tells a missing field apart by an invalid pointer.
	EXPECT_FALSE(Object->TryGetField(TEXT("absent")).IsValid());

	EXPECT_EQ(U8(Object->GetStringField(TEXT("absent"))), "");
	EXPECT_EQ(Object->GetNumberField(TEXT("absent")), 0.0);
	EXPECT_EQ(Object->GetIntegerField(TEXT("b")), 0);
	EXPECT_FALSE(Object->GetBoolField(TEXT("absent")));
	EXPECT_EQ(Object->GetArrayField(TEXT("s")).Num(), 0);
	EXPECT_FALSE(Object->GetObjectField(TEXT("a")).IsValid());

	// Obvious conversions.
	double D = 0;
	EXPECT_TRUE(Object->TryGetNumberField(TEXT("s"), D));
	EXPECT_EQ(D, 12.5);
	FString S;
	EXPECT_TRUE(Object->TryGetStringField(TEXT("n"), S));
	EXPECT_EQ(U8(S), "-3");
	EXPECT_TRUE(Object->TryGetStringField(TEXT("b"), S));
	EXPECT_EQ(U8(S), "false");
	EXPECT_FALSE(Object->TryGetStringField(TEXT("o"), S));
	bool B = true;
	EXPECT_TRUE(Object->TryGetBoolField(TEXT("n"), B));
	EXPECT_TRUE(B);
	EXPECT_FALSE(Object->TryGetBoolField(TEXT("o"), B));

	TArray<FString> Strings;
	EXPECT_TRUE(Object->TryGetStringArrayField(TEXT("a"), Strings));
	ASSERT_EQ(Strings.Num(), 2);
	EXPECT_EQ(U8(Strings[1]), "y");
	EXPECT_FALSE(Object->TryGetStringArrayField(TEXT("mixed"), Strings));
	// "mixed" fails on its second element. The two strings read from "a" are still there, so a
	// failed read does not leave a partial result of one.
	EXPECT_EQ(Strings.Num(), 2);

	const TArray<TSharedPtr<FJsonValue>>* Array = nullptr;
	EXPECT_TRUE(Object->TryGetArrayField(TEXT("A"), Array));
	ASSERT_NE(Array, nullptr);
	EXPECT_EQ(Array->Num(), 2);
	const TSharedPtr<FJsonObject>* Inner = nullptr;
	EXPECT_FALSE(Object->TryGetObjectField(TEXT("nul"), Inner));
	EXPECT_TRUE(Object->TryGetObjectField(TEXT("o"), Inner));
}

TEST(JsonObject, IntegerReadsRoundAndCheckRange)
{
	const TSharedPtr<FJsonObject> Object = ParseObject(TEXT(R"({"half":2.5,"neg":-2.5,"big":3000000000,"minus":-1,"huge":1e300})"));
	ASSERT_TRUE(Object.IsValid());
	int32 I32 = 0;
	EXPECT_TRUE(Object->TryGetNumberField(TEXT("half"), I32));
	// Halves round away from zero: 2.5 gives 3 and -2.5 gives -3, where rounding to even would
	// give 2 and -2.
	EXPECT_EQ(I32, 3);
	EXPECT_TRUE(Object->TryGetNumberField(TEXT("neg"), I32));
	EXPECT_EQ(I32, -3);
	// 3000000000 is above the int32 maximum of 2147483647 but below the uint32 maximum of
	// 4294967295, so only the signed read fails.
	EXPECT_FALSE(Object->TryGetNumberField(TEXT("big"), I32));
	uint32 U32 = 0;
	EXPECT_TRUE(Object->TryGetNumberField(TEXT("big"), U32));
	EXPECT_EQ(U32, 3000000000u);
	// A negative number is refused, not wrapped to 4294967295.
	EXPECT_FALSE(Object->TryGetNumberField(TEXT("minus"), U32));
	int64 I64 = 0;
	EXPECT_TRUE(Object->TryGetNumberField(TEXT("big"), I64));
	EXPECT_EQ(I64, 3000000000);
	EXPECT_FALSE(Object->TryGetNumberField(TEXT("huge"), I64));
	uint8 U8v = 0;
	EXPECT_FALSE(Object->TryGetNumberField(TEXT("big"), U8v));
	float F = 0;
	EXPECT_TRUE(Object->TryGetNumberField(TEXT("half"), F));
	EXPECT_EQ(F, 2.5f);
}

TEST(JsonValue, NumbersKeptAsTextStayExact)
{
	TSharedPtr<FJsonObject> Object;
	const auto Reader = TJsonReaderFactory<>::Create(TEXT(R"({"id":12345678901234567890,"neg":-9223372036854775808,"f":0.5})"));
	ASSERT_TRUE(FJsonSerializer::Deserialize(Reader, Object, FJsonSerializer::EFlags::StoreNumbersAsStrings));
	uint64 U = 0;
	EXPECT_TRUE(Object->TryGetNumberField(TEXT("id"), U));
	// The value exceeds the int64 maximum, and the nearest double is 12345678901234567168, so only
	// a read straight from the text gives every digit.
	EXPECT_EQ(U, 12345678901234567890ull);
	int64 I = 0;
	EXPECT_TRUE(Object->TryGetNumberField(TEXT("neg"), I));
	EXPECT_EQ(I, INT64_MIN);
	EXPECT_EQ(Object->GetNumberField(TEXT("f")), 0.5);
	// Written back as the text it was read as.
	EXPECT_EQ(U8(WriteCondensed(Object)), R"({"id":12345678901234567890,"neg":-9223372036854775808,"f":0.5})");

	// Text that is no JSON number is never written raw.
	FJsonObject Bad;
	Bad.SetField(TEXT("x"), MakeShared<FJsonValueNumberString>(TEXT("1,5")));
	// Writing "1,5" as it stands would break the document, so null takes its place.
	EXPECT_EQ(U8(WriteCondensed(MakeShared<FJsonObject>(Bad))), R"({"x":null})");
}

TEST(JsonValue, CompareEqualIsDeepAndExact)
{
	const TSharedPtr<FJsonObject> A = ParseObject(TEXT(R"({"a":[1,{"b":"X"}],"c":true})"));
	const TSharedPtr<FJsonObject> B = ParseObject(TEXT(R"({"c":true,"a":[1,{"b":"X"}]})"));
	const TSharedPtr<FJsonObject> C = ParseObject(TEXT(R"({"c":true,"a":[1,{"b":"x"}]})"));
	// A and B list their members in different orders and are still equal.
	EXPECT_TRUE(FJsonValueObject(A) == FJsonValueObject(B));
	// Names are looked up ignoring case, but string values are not compared that way: "X" and "x"
	// differ, even nested in an array.
	EXPECT_FALSE(FJsonValueObject(A) == FJsonValueObject(C));
	// Equality does not convert between kinds, though the typed getters do.
	EXPECT_FALSE(FJsonValueNumber(1) == FJsonValueString(TEXT("1")));
}
