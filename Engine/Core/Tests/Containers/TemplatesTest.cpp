#include "Algo/Accumulate.h"
#include "Algo/BinarySearch.h"
#include "Algo/Sort.h"
#include "Algo/Transform.h"
#include "Algo/Unique.h"
#include "Containers/Array.h"
#include "Misc/EnumClassFlags.h"
#include "Misc/Optional.h"
#include "Misc/TVariant.h"
#include "Templates/Function.h"
#include "Templates/Tuple.h"
#include "Templates/TypeHash.h"
#include "Templates/UniquePtr.h"
#include "Templates/UnrealTemplate.h"

#include <gtest/gtest.h>

#include <string>

TEST(Templates, OptionalBasics)
{
	TOptional<std::string> Opt;
	EXPECT_FALSE(Opt.IsSet());
	EXPECT_FALSE((bool)Opt);
	EXPECT_EQ(Opt.Get("fallback"), "fallback");
	EXPECT_EQ(Opt.GetPtrOrNull(), nullptr);
	Opt = std::string("value");
	EXPECT_TRUE(Opt.IsSet());
	EXPECT_EQ(*Opt, "value");
	EXPECT_EQ(Opt->size(), 5u);
	EXPECT_EQ(Opt.Get("fallback"), "value");
	TOptional<std::string> Copy = Opt;
	EXPECT_TRUE(Copy == Opt);
	Opt.Emplace(3, 'x');
	EXPECT_EQ(Opt.GetValue(), "xxx");
	EXPECT_TRUE(Copy != Opt);
	Opt.Reset();
	EXPECT_FALSE(Opt.IsSet());
	EXPECT_TRUE(Opt == TOptional<std::string>());
	TOptional<int32> FromNull(NullOpt);
	EXPECT_FALSE(FromNull.IsSet());
	EXPECT_EQ(MakeOptional(4).GetValue(), 4);
}

TEST(Templates, VariantBasics)
{
	using FVar = TVariant<int32, std::string, double>;
	FVar V;
	EXPECT_TRUE(V.IsType<int32>());
	EXPECT_EQ(V.Get<int32>(), 0);
	EXPECT_EQ(V.GetIndex(), 0u);
	V.Set<std::string>("text");
	EXPECT_TRUE(V.IsType<std::string>());
	EXPECT_EQ(V.GetIndex(), 1u);
	EXPECT_EQ(V.TryGet<int32>(), nullptr);
	ASSERT_NE(V.TryGet<std::string>(), nullptr);
	EXPECT_EQ(*V.TryGet<std::string>(), "text");
	V.Emplace<double>(2.5);
	EXPECT_EQ(V.Get<double>(), 2.5);
	EXPECT_EQ(FVar::IndexOfType<double>(), 2u);

	FVar InPlace(TInPlaceType<std::string>(), 2, 'a');
	EXPECT_EQ(InPlace.Get<std::string>(), "aa");
	const std::string Described = Visit([](const auto& Value) -> std::string {
		if constexpr (std::is_same_v<std::decay_t<decltype(Value)>, std::string>)
		{
			return "s:" + Value;
		}
		else
		{
			return "n";
		}
	}, InPlace);
	EXPECT_EQ(Described, "s:aa");
	EXPECT_DEATH((void)InPlace.Get<int32>(), "");
}

TEST(Templates, TupleAndPair)
{
	auto T = MakeTuple(1, std::string("two"), 3.0);
	EXPECT_EQ(Get<0>(T), 1);
	EXPECT_EQ(T.Get<1>(), "two");
	auto& [A, B, C] = T;
	A = 10;
	EXPECT_EQ(Get<0>(T), 10);
	EXPECT_EQ(B, "two");
	EXPECT_EQ(C, 3.0);
	EXPECT_EQ(T.ApplyAfter([](int32 Prefix, int32 X, const std::string& S, double D) { return Prefix + X + (int32)S.size() + (int32)D; }, 100), 116);
	EXPECT_TRUE(MakeTuple(1, 2) < MakeTuple(1, 3));
	EXPECT_TRUE(MakeTuple(1, 2) == MakeTuple(1, 2));

	TPair<std::string, int32> Pair("key", 4);
	EXPECT_EQ(Pair.Key, "key");
	EXPECT_EQ(Pair.Value, 4);
	EXPECT_EQ(Get<1>(Pair), 4);

	int32 X = 0;
	int32 Y = 0;
	Tie(X, Y) = MakeTuple(5, 6);
	EXPECT_EQ(X + Y, 11);
}

TEST(Templates, FunctionWrappers)
{
	TFunction<int32(int32)> Empty;
	EXPECT_FALSE(Empty.IsSet());
	EXPECT_TRUE(Empty == nullptr);

	int32 Calls = 0;
	TFunction<int32(int32)> Add = [&Calls](int32 V) { ++Calls; return V + 1; };
	TFunction<int32(int32)> Copy = Add;
	EXPECT_EQ(Add(1) + Copy(2), 5);
	EXPECT_EQ(Calls, 2);
	TFunction<int32(int32)> Moved = MoveTemp(Copy);
	EXPECT_FALSE(Copy.IsSet());
	EXPECT_EQ(Moved(3), 4);
	Moved = nullptr;
	EXPECT_FALSE((bool)Moved);

	// A capture too large for the inline buffer goes to the heap and still copies correctly.
	std::string Big(100, 'b');
	int32 Padding[16] = {};
	Padding[15] = 7;
	TFunction<std::string()> Large = [Big, Padding]() { return Big + std::to_string(Padding[15]); };
	TFunction<std::string()> LargeCopy = Large;
	Large.Reset();
	EXPECT_EQ(LargeCopy().size(), 101u);

	// Move-only capture.
	TUniquePtr<int32> Owned = MakeUnique<int32>(41);
	TUniqueFunction<int32()> Unique = [P = MoveTemp(Owned)]() { return *P + 1; };
	EXPECT_FALSE(Owned.IsValid());
	EXPECT_EQ(Unique(), 42);
	TUniqueFunction<int32()> Taken = MoveTemp(Unique);
	EXPECT_FALSE(Unique.IsSet());
	EXPECT_EQ(Taken(), 42);

	TUniqueFunction<void(TUniquePtr<int32>)> Sink = [](TUniquePtr<int32> P) { EXPECT_EQ(*P, 3); };
	Sink(MakeUnique<int32>(3));

	auto Apply = [](TFunctionRef<int32(int32)> Fn) { return Fn(10); };
	EXPECT_EQ(Apply([](int32 V) { return V * 2; }), 20);
	EXPECT_EQ(Apply(Add), 11);

	TFunction<void()> Unset;
	EXPECT_DEATH(Unset(), "");
}

TEST(Templates, HashesAgreeWithEquality)
{
	EXPECT_EQ(GetTypeHash(0.0), GetTypeHash(-0.0));
	EXPECT_EQ(GetTypeHash(0.0f), GetTypeHash(-0.0f));
	EXPECT_EQ(GetTypeHash(int32(5)), 5u);
	EXPECT_NE(GetTypeHash(uint64(1) << 32), GetTypeHash(uint64(0)));
	EXPECT_NE(HashCombine(1, 2), HashCombine(2, 1));
	enum class EColor : uint8 { Red = 1, Green = 2 };
	EXPECT_EQ(GetTypeHash(EColor::Green), GetTypeHash(uint8(2)));
	int32 A = 0;
	int32 B = 0;
	EXPECT_EQ(GetTypeHash(&A), GetTypeHash(&A));
	EXPECT_NE(GetTypeHash(&A), GetTypeHash(&B));
	EXPECT_EQ(GetTypeHash(MakeTuple(1, 2)), GetTypeHash(MakeTuple(1, 2)));
}

namespace
{
	enum class EFlags : uint8
	{
		None = 0,
		A = 1,
		B = 2,
		C = 4
	};
	ENUM_CLASS_FLAGS(EFlags)
}

TEST(Templates, SmallUtilities)
{
	int32 Value = 1;
	{
		TGuardValue<int32> Guard(Value, 5);
		EXPECT_EQ(Value, 5);
	}
	EXPECT_EQ(Value, 1);

	std::string S1 = "a";
	std::string S2 = "b";
	Swap(S1, S2);
	EXPECT_EQ(S1, "b");

	EFlags Flags = EFlags::A | EFlags::C;
	EXPECT_TRUE(EnumHasAllFlags(Flags, EFlags::A | EFlags::C));
	EXPECT_FALSE(EnumHasAnyFlags(Flags, EFlags::B));
	EnumRemoveFlags(Flags, EFlags::A);
	EXPECT_EQ(Flags, EFlags::C);

	TArray<int32> Numbers = {5, 3, 3, 1, 5};
	Algo::Sort(Numbers);
	Numbers.SetNum(Algo::Unique(Numbers));
	EXPECT_EQ(Numbers, (TArray<int32>{1, 3, 5}));
	EXPECT_EQ(Algo::BinarySearch(Numbers, 3), 1);
	EXPECT_EQ(Algo::BinarySearch(Numbers, 4), INDEX_NONE);
	EXPECT_EQ(Algo::LowerBound(Numbers, 4), 2);
	EXPECT_EQ(Algo::Accumulate(Numbers, 0), 9);
	TArray<std::string> Texts;
	Algo::Transform(Numbers, Texts, [](int32 N) { return std::to_string(N); });
	EXPECT_EQ(Texts[2], "5");
}
