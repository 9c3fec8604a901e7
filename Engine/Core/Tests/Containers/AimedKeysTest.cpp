/*
 * Checks that maps and sets hold up against keys chosen to collide, and that keys which compare
 * equal also hash alike. The first test hands each kind of aimed key, beside random keys of that
 * kind, to one shared comparison of how they spread. The others fill containers directly and check
 * lookup, removal, copying, moving and order, then the special cases of equality: NaNs, signed
 * zeros, letter case and array length.
 */
#include "AimedKeys.h"
#include "AimedSpread.h"
#include "Containers/CaseSensitiveKeyFuncs.h"
#include "Containers/Map.h"
#include "Containers/Set.h"

#include "Math/Vector.h"
#include "Math/Vector2D.h"
#include "Math/Vector4.h"
#include "Misc/Timespan.h"

#include <gtest/gtest.h>

#include <bit>
#include <limits>

namespace
{
	// The most that two of the generators can give without repeats: AimedNumbers shifts the index
	// left by 16, so index 65,536 would wrap to 0, and a name of 16 letters has 2 to the 16 =
	// 65,536 case variants.
	constexpr int32 Count = 65536;
	using AimedKeys::ExpectAimedSpreadAsRandom;
}

TEST(MapSetAimedKeys, KeysAimedAtTheFormerHashesSpreadOverTheBucketsAsRandomOnesDo)
{
	ExpectAimedSpreadAsRandom("GUIDs", AimedKeys::AimedGuids(Count), AimedKeys::RandomGuids(Count));
	// Half as many, because the numbers are 65,536 apart: index 32,768 gives 2,147,483,647, the
	// last that fits an int32.
	ExpectAimedSpreadAsRandom("numbered names", AimedKeys::AimedNames(Count / 2), AimedKeys::RandomNames(Count / 2));
	ExpectAimedSpreadAsRandom("multiples of 65,536", AimedKeys::AimedNumbers(Count), AimedKeys::RandomNumbers(Count));
	ExpectAimedSpreadAsRandom("64-bit numbers", AimedKeys::AimedWideNumbers(Count), [] {
		TArray<uint64> Wide;
		for (uint32 Number : AimedKeys::RandomNumbers(Count))
		{
			// Multiplying by an odd constant fills both halves of the 64 bits and keeps different
			// numbers different.
			Wide.Add(uint64(Number) * 0x9E3779B97F4A7C15ull);
		}
		return Wide;
	}());
	ExpectAimedSpreadAsRandom("pairs", AimedKeys::AimedPairs(Count), AimedKeys::RandomPairs(Count));
	ExpectAimedSpreadAsRandom("arrays", AimedKeys::AimedArrays(Count), AimedKeys::RandomArrays(Count));
	ExpectAimedSpreadAsRandom("digests", AimedKeys::Digests(Count, true), AimedKeys::Digests(Count, false));
	ExpectAimedSpreadAsRandom("dates", AimedKeys::AimedTicks<FDateTime>(Count), AimedKeys::RandomTicks<FDateTime>(Count));
	ExpectAimedSpreadAsRandom("spans", AimedKeys::AimedTicks<FTimespan>(Count), AimedKeys::RandomTicks<FTimespan>(Count));
	// Needs the exact comparison: under one that ignores case all these variants would be a single
	// key. Index 5, binary 101, gives "AbCdefghijklmnop".
	ExpectAimedSpreadAsRandom<FString, FCaseSensitiveSetKeyFuncs>(
		"texts compared exactly", AimedKeys::CaseVariants(TEXT("abcdefghijklmnop"), Count), AimedKeys::RandomLetters(Count, 16));
}

TEST(MapSetAimedKeys, ASetWhoseBucketsWereKeyedKeepsFindingRemovingAndCopyingItsKeys)
{
	const TArray<uint32> Aimed = AimedKeys::AimedNumbers(4096);
	TMap<uint32, int32> Map;
	for (int32 Index = 0; Index < Aimed.Num(); ++Index)
	{
		Map.Add(Aimed[Index], Index);
	}
	// If all 4,096 keys shared a bucket the chain would be 4,096 long, so a limit of 32 shows they
	// were spread.
	ASSERT_LE(Map.GetLongestBucketChain(), 32);
	// Removes the even indices, which leaves 2,048 keys, each with an odd value.
	for (int32 Index = 0; Index < Aimed.Num(); Index += 2)
	{
		Map.Remove(Aimed[Index]);
	}
	// The copy must be taken before the move empties Map of its keys; both results then go through
	// the same checks.
	const TMap<uint32, int32> Copy = Map;
	TMap<uint32, int32> Moved = MoveTemp(Map);
	// The cast gives both pointers one type, without which the braced list has no element type to
	// deduce.
	for (const TMap<uint32, int32>* Each : {&Copy, static_cast<const TMap<uint32, int32>*>(&Moved)})
	{
		ASSERT_EQ(Each->Num(), Aimed.Num() / 2);
		for (int32 Index = 0; Index < Aimed.Num(); ++Index)
		{
			const int32* Found = Each->Find(Aimed[Index]);
			if (Index % 2 == 0)
			{
				EXPECT_EQ(Found, nullptr);
			}
			else
			{
				ASSERT_NE(Found, nullptr);
				EXPECT_EQ(*Found, Index);
			}
		}
	}
	// Iteration keeps the order the keys came in.
	int32 Expected = 1;
	// The first key left has the value 1 and each later one 2 more, so removals and copying must
	// not disturb the order.
	for (const TPair<uint32, int32>& Pair : Copy)
	{
		EXPECT_EQ(Pair.Value, Expected);
		Expected += 2;
	}
}

namespace
{
	// Every NaN of a kind is one key (whatever its bits, however often given), found again by any
	// NaN, and -0 is the key +0 is. Make(First, Second) makes a key of the kind: a key of one part
	// takes First only; one of more parts takes Second in another part, which keeps keys apart.
	template <typename KeyType, typename MakeType>
	void ExpectNaNsAreOneKey(const char* Kind, bool bOfParts, MakeType&& Make)
	{
		SCOPED_TRACE(Kind);
		// Quiet NaNs of both signs, a signaling one, the smallest payload and all bits set:
		// different bits that must all act as one key.
		const double NaNs[] = {std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::quiet_NaN(),
			std::numeric_limits<double>::signaling_NaN(), std::bit_cast<double>(0x7FF0000000000001ull), std::bit_cast<double>(0xFFFFFFFFFFFFFFFFull)};
		TMap<KeyType, int32> Map;
		for (int32 Round = 0; Round < 4096; ++Round)
		{
			// Adding a key that is there replaces its value, so after 4,096 rounds one entry is
			// left, holding 4095.
			Map.Add(Make(NaNs[Round % 5], 1.0), Round);
		}
		Map.Add(Make(-0.0, 1.0), -1);
		Map.Add(Make(0.0, 1.0), -2);
		// Skipped for keys of one part: they ignore Second, so this would overwrite the NaN entry
		// instead of adding another.
		if (bOfParts)
		{
			Map.Add(Make(NaNs[2], 2.0), -3);
			EXPECT_EQ(Map.FindRef(Make(NaNs[1], 2.0)), -3);
		}
		// One entry for NaN and one for zero, plus the NaN beside 2.0 where the kind has parts.
		EXPECT_EQ(Map.Num(), bOfParts ? 3 : 2);
		// A payload that was never added, so finding it can't rest on equal bits.
		const int32* NaN = Map.Find(Make(std::bit_cast<double>(0x7FF8DEADBEEF0000ull), 1.0));
		ASSERT_NE(NaN, nullptr);
		EXPECT_EQ(*NaN, 4095);
		EXPECT_EQ(Map.FindRef(Make(-0.0, 1.0)), -2);
		// Equal keys must hash alike too, or a lookup could search the wrong bucket.
		EXPECT_EQ(GetTypeHash(Make(-0.0, 1.0)), GetTypeHash(Make(0.0, 1.0)));
	}
}

TEST(MapSetAimedKeys, EveryNaNIsOneKeyAndMinusZeroIsZero)
{
	ExpectNaNsAreOneKey<float>("floats", false, [](double A, double) { return float(A); });
	ExpectNaNsAreOneKey<double>("doubles", false, [](double A, double) { return A; });
	// The kinds put the NaN in different parts, here the second, so that more than the first part
	// is tested.
	ExpectNaNsAreOneKey<FVector>("vectors", true, [](double A, double B) { return FVector(B, A, 3.0); });
	ExpectNaNsAreOneKey<FVector3f>("float vectors", true, [](double A, double B) { return FVector3f(float(A), float(B), 3.0f); });
	ExpectNaNsAreOneKey<FVector2D>("plane vectors", true, [](double A, double B) { return FVector2D(A, B); });
	ExpectNaNsAreOneKey<FVector4>("four-part vectors", true, [](double A, double B) { return FVector4(1.0, 2.0, B, A); });
	ExpectNaNsAreOneKey<TPair<double, int32>>("pairs", true, [](double A, double B) { return TPair<double, int32>(A, int32(B)); });
	ExpectNaNsAreOneKey<TArray<double>>("arrays", true, [](double A, double B) { return TArray<double>({B, A}); });
	ExpectNaNsAreOneKey<TArray<FVector>>("arrays of vectors", true, [](double A, double B) { return TArray<FVector>({FVector(B, A, 3.0)}); });
}

// The keyed hash of arrays follows their equality: texts that differ in letter case and zeros of
// either sign are one key, and arrays of other lengths or orders are others.
TEST(MapSetAimedKeys, ArraysEqualAsKeysAreOneKeyAndOthersAreNot)
{
	TSet<TArray<FString>> Texts;
	Texts.Add({TEXT("Door"), TEXT("Lamp")});
	Texts.Add({TEXT("door"), TEXT("LAMP")});
	Texts.Add({TEXT("Lamp"), TEXT("Door")});
	// The first two differ only in case and merge; the third has the same texts in another order
	// and stays apart.
	EXPECT_EQ(Texts.Num(), 2);
	TSet<TArray<float>> Zeros;
	Zeros.Add({0.0f, 1.0f});
	Zeros.Add({-0.0f, 1.0f});
	EXPECT_EQ(Zeros.Num(), 1);
	TSet<TArray<int32>> Numbers;
	for (const TArray<int32>& Key : {TArray<int32>(), TArray<int32>({0}), TArray<int32>({0, 0}), TArray<int32>({1, 2}), TArray<int32>({2, 1}), TArray<int32>({1, 2})})
	{
		Numbers.Add(Key);
	}
	// Six are added but {1, 2} comes twice. The empty array, {0} and {0, 0} stay apart by length
	// alone.
	EXPECT_EQ(Numbers.Num(), 5);
	EXPECT_TRUE(Numbers.Contains(TArray<int32>({2, 1})));
}
