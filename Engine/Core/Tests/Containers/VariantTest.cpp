#include "CoreMinimal.h"
#include "Misc/Variant.h"

#include <gtest/gtest.h>

TEST(VariantTest, HoldsEachKindAndReadsItBack)
{
	const FTransform T(FRotator(10, 20, 30), FVector(1, 2, 3), FVector(2, 2, 2));
	EXPECT_TRUE(FVariant().IsEmpty());
	EXPECT_EQ(FVariant(true).GetValue<bool>(), true);
	EXPECT_EQ(FVariant(uint8(7)).GetType(), EVariantTypes::UInt8);
	EXPECT_EQ(FVariant(uint8(7)).GetValue<uint8>(), 7);
	EXPECT_EQ(FVariant(2.5f).GetValue<float>(), 2.5f);
	EXPECT_EQ(FVariant(-2.25).GetValue<double>(), -2.25);
	EXPECT_EQ(FVariant(int64(1) << 40).GetValue<int64>(), int64(1) << 40);
	EXPECT_EQ(FVariant(FLinearColor(0.1f, 0.2f, 0.3f, 0.4f)).GetValue<FLinearColor>(), FLinearColor(0.1f, 0.2f, 0.3f, 0.4f));
	EXPECT_TRUE(FVariant(T).GetValue<FTransform>().Equals(T, 0.0));
	EXPECT_EQ(FVariant(TEXT("Grüße")).GetValue<FString>(), FString(TEXT("Grüße")));
	EXPECT_EQ(FVariant(FString()).GetValue<FString>(), FString());
	EXPECT_EQ(FVariant(FName(TEXT("Verb"))).GetValue<FName>(), FName(TEXT("Verb")));
	const TArray<uint8> Bytes = {1, 2, 3};
	EXPECT_EQ(FVariant(Bytes).GetValue<TArray<uint8>>(), Bytes);
	const FVector V = FVariant(FVector(1, 2, 3));
	EXPECT_EQ(V, FVector(1, 2, 3));
}

TEST(VariantTest, EqualityNeedsTypeAndBytes)
{
	EXPECT_EQ(FVariant(1.0f), FVariant(1.0f));
	EXPECT_NE(FVariant(1.0f), FVariant(1.0));
	EXPECT_NE(FVariant(int32(1)), FVariant(uint8(1)));
	EXPECT_NE(FVariant(TEXT("a")), FVariant(FName(TEXT("a"))));

	// Assigning replaces type and bytes; raw bytes come back as they went.
	FVariant Value(2.0f);
	Value = FString(TEXT("two"));
	EXPECT_EQ(Value.GetType(), EVariantTypes::String);
	FVariant Copy;
	Copy.SetRaw(Value.GetType(), Value.GetBytes());
	EXPECT_EQ(Copy, Value);
	Value.Empty();
	EXPECT_TRUE(Value.IsEmpty());
	EXPECT_EQ(Value.GetSize(), 0);
}
