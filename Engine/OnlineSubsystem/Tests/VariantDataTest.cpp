// FVariantData keeps its type: getters of another type refuse, text forms are locale-independent
// and read back.
#include "OnlineKeyValuePair.h"

#include <gtest/gtest.h>

#include <clocale>

TEST(VariantData, KeepsTypeAndReadsBackItsText)
{
	// A locale with a decimal comma must not change the numbers' text.
	const char* Previous = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
	struct FCase
	{
		FVariantData Value;
		const TCHAR* Text;
		EOnlineKeyValuePairDataType::Type Type;
	};
	// The uint64 case is the largest value, 2^64 - 1. It fits neither an int64 nor exactly a
	// double, so a detour through either would change its text.
	const FCase Cases[] = {
		{FVariantData(int32(-7)), TEXT("-7"), EOnlineKeyValuePairDataType::Int32},
		{FVariantData(uint64(18446744073709551615ull)), TEXT("18446744073709551615"), EOnlineKeyValuePairDataType::UInt64},
		{FVariantData(2.5), TEXT("2.5"), EOnlineKeyValuePairDataType::Double},
		{FVariantData(true), TEXT("true"), EOnlineKeyValuePairDataType::Bool},
		{FVariantData(TEXT("Lobby")), TEXT("Lobby"), EOnlineKeyValuePairDataType::String},
		{FVariantData(), TEXT(""), EOnlineKeyValuePairDataType::Empty},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(Case.Value.GetType(), Case.Type);
		EXPECT_EQ(Case.Value.ToString(), FString(Case.Text));
		// The copy already has the right type, and FromString reads the text as that type.
		FVariantData Copy = Case.Value;
		// An empty value has no type to read a text as, so only its type and empty text are
		// checked.
		if (Case.Type != EOnlineKeyValuePairDataType::Empty)
		{
			EXPECT_TRUE(Copy.FromString(Case.Text)) << TCHAR_TO_UTF8(Case.Text);
			EXPECT_EQ(Copy, Case.Value);
		}
	}
	std::setlocale(LC_NUMERIC, Previous ? Previous : "C");

	FVariantData Number(int32(5));
	FString Text = TEXT("untouched");
	// A refused getter must also leave the caller's variable as it was.
	EXPECT_FALSE(Number.GetValue(Text));
	EXPECT_EQ(Text, TEXT("untouched"));
	// The whole text must be a number; a valid start such as the 5 is not enough.
	EXPECT_FALSE(Number.FromString(TEXT("5x")));
	// Strings compare by case here, unlike FString's own ==.
	EXPECT_NE(FVariantData(TEXT("a")), FVariantData(TEXT("A")));
	// Equal numbers of different types are still different values.
	EXPECT_NE(FVariantData(int32(1)), FVariantData(int64(1)));
}
