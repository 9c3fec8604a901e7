#include "Containers/Array.h"
#include "Containers/ArrayView.h"
#include "Templates/UniquePtr.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
	// Counts live objects so that leaks and double destruction show up as a wrong count.
	struct FTracked
	{
		static inline int32 Live = 0;
		int32 Value = 0;
		std::string Text; // not bitwise relocatable: catches moves done with memcpy

		FTracked() { ++Live; }
		FTracked(int32 InValue) : Value(InValue), Text(std::to_string(InValue)) { ++Live; }
		FTracked(const FTracked& Other) : Value(Other.Value), Text(Other.Text) { ++Live; }
		FTracked(FTracked&& Other) noexcept : Value(Other.Value), Text(std::move(Other.Text)) { ++Live; }
		FTracked& operator=(const FTracked&) = default;
		FTracked& operator=(FTracked&&) = default;
		~FTracked() { --Live; }
		bool operator==(const FTracked& Other) const { return Value == Other.Value; }
	};

	class ArrayTest : public ::testing::Test
	{
	protected:
		void SetUp() override { FTracked::Live = 0; }
		void TearDown() override { EXPECT_EQ(FTracked::Live, 0); }

		static TArray<int32> Values(const TArray<FTracked>& Array)
		{
			TArray<int32> Out;
			for (const FTracked& T : Array)
			{
				EXPECT_EQ(T.Text, std::to_string(T.Value));
				Out.Add(T.Value);
			}
			return Out;
		}
	};
}

TEST_F(ArrayTest, AddInsertRemoveKeepObjectsIntact)
{
	{
		TArray<FTracked> A;
		for (int32 I = 0; I < 100; ++I)
		{
			A.Emplace(I);
		}
		A.Insert(FTracked(-1), 0);
		A.Insert(FTracked(-2), 50);
		A.RemoveAt(10, 5);
		EXPECT_EQ(A.Num(), 97);
		EXPECT_EQ(A[0].Value, -1);
		EXPECT_EQ(A[9].Value, 8);
		EXPECT_EQ(A[10].Value, 14);
		EXPECT_EQ(FTracked::Live, 97);
		A.RemoveAtSwap(0);
		EXPECT_EQ(A[0].Value, 99);
		A.SetNum(3);
		EXPECT_EQ(Values(A), (TArray<int32>{99, 0, 1}));
		A.SetNum(5);
		EXPECT_EQ(A[4].Value, 0);
		EXPECT_EQ(FTracked::Live, 5);
	}
}

TEST_F(ArrayTest, AddingAnElementOfTheArrayItselfSurvivesGrowth)
{
	TArray<FTracked> A;
	A.Emplace(7);
	for (int32 I = 0; I < 40; ++I)
	{
		A.Shrink(); // full, so the next Add must reallocate while reading A[0]
		A.Add(A[0]);
		A.Insert(A[A.Num() - 1], 0);
	}
	EXPECT_EQ(A.Num(), 81);
	for (const FTracked& T : A)
	{
		EXPECT_EQ(T.Value, 7);
		EXPECT_EQ(T.Text, "7");
	}
	A.Append(A);
	EXPECT_EQ(A.Num(), 162);
	A.Insert(A, 1);
	EXPECT_EQ(A.Num(), 324);
}

TEST_F(ArrayTest, RemoveFamily)
{
	TArray<FTracked> A = {1, 2, 3, 2, 4, 2};
	EXPECT_EQ(A.Remove(2), 3);
	EXPECT_EQ(Values(A), (TArray<int32>{1, 3, 4}));

	A = {1, 2, 3, 2};
	EXPECT_EQ(A.RemoveSingle(2), 1);
	EXPECT_EQ(Values(A), (TArray<int32>{1, 3, 2}));
	EXPECT_EQ(A.RemoveSingle(9), 0);

	A = {5, 1, 5, 2, 3};
	EXPECT_EQ(A.RemoveSwap(5), 2);
	EXPECT_EQ(A.Num(), 3);
	EXPECT_FALSE(A.Contains(FTracked(5)));

	A = {1, 2, 3, 4, 5, 6};
	EXPECT_EQ(A.RemoveAll([](const FTracked& T) { return T.Value % 2 == 0; }), 3);
	EXPECT_EQ(Values(A), (TArray<int32>{1, 3, 5}));

	// Removing with a reference into the array itself.
	A = {1, 2, 1, 1};
	EXPECT_EQ(A.Remove(A[0]), 3);
	EXPECT_EQ(Values(A), (TArray<int32>{2}));
}

TEST(Array, SearchFunctions)
{
	const TArray<int32> A = {4, 8, 15, 16, 23, 42, 8};
	int32 Index = -5;
	EXPECT_EQ(A.Find(8), 1);
	EXPECT_TRUE(A.Find(15, Index));
	EXPECT_EQ(Index, 2);
	EXPECT_FALSE(A.Find(99, Index));
	EXPECT_EQ(Index, INDEX_NONE);
	EXPECT_EQ(A.FindLast(8), 6);
	EXPECT_EQ(A.FindLast(99), INDEX_NONE);
	EXPECT_EQ(A.IndexOfByKey(23), 4);
	EXPECT_EQ(A.IndexOfByPredicate([](int32 V) { return V > 20; }), 4);
	EXPECT_EQ(*A.FindByPredicate([](int32 V) { return V > 20; }), 23);
	EXPECT_EQ(A.FindByPredicate([](int32 V) { return V > 100; }), nullptr);
	EXPECT_EQ(A.FindLastByPredicate([](int32 V) { return V < 10; }), 6);
	EXPECT_TRUE(A.ContainsByPredicate([](int32 V) { return V == 42; }));
	EXPECT_EQ(A.FilterByPredicate([](int32 V) { return V % 2 == 0; }), (TArray<int32>{4, 8, 16, 42, 8}));

	TArray<int32> U = {1, 2};
	EXPECT_EQ(U.AddUnique(2), 1);
	EXPECT_EQ(U.AddUnique(3), 2);
	EXPECT_EQ(U.Num(), 3);
}

TEST(Array, StableSortKeepsOrderOfEqualKeysAndSortDereferencesPointers)
{
	struct FItem
	{
		int32 Key;
		int32 Seq;
	};
	TArray<FItem> Items;
	for (int32 I = 0; I < 200; ++I)
	{
		Items.Add({(I * 7) % 5, I});
	}
	TArray<FItem> Stable = Items;
	Stable.StableSort([](const FItem& A, const FItem& B) { return A.Key < B.Key; });
	for (int32 I = 1; I < Stable.Num(); ++I)
	{
		ASSERT_LE(Stable[I - 1].Key, Stable[I].Key);
		if (Stable[I - 1].Key == Stable[I].Key)
		{
			ASSERT_LT(Stable[I - 1].Seq, Stable[I].Seq);
		}
	}
	TArray<FItem> Unstable = Items;
	Unstable.Sort([](const FItem& A, const FItem& B) { return A.Key < B.Key; });
	for (int32 I = 1; I < Unstable.Num(); ++I)
	{
		ASSERT_LE(Unstable[I - 1].Key, Unstable[I].Key);
	}

	// Arrays of pointers sort by the pointed-to values, as with the engine's containers.
	int32 Storage[] = {30, 10, 20};
	TArray<int32*> Ptrs = {&Storage[0], &Storage[1], &Storage[2]};
	Ptrs.Sort();
	EXPECT_EQ(*Ptrs[0], 10);
	EXPECT_EQ(*Ptrs[2], 30);
	Ptrs.StableSort([](const int32& A, const int32& B) { return A > B; });
	EXPECT_EQ(*Ptrs[0], 30);
	// A predicate taking pointers gets the pointers.
	Ptrs.Sort([](const int32* A, const int32* B) { return A < B; });
	EXPECT_EQ(Ptrs[0], &Storage[0]);
}

TEST(Array, SizeAndCapacityOperations)
{
	TArray<int32> A;
	EXPECT_TRUE(A.IsEmpty());
	EXPECT_EQ(A.GetData(), nullptr);
	A.Reserve(100);
	EXPECT_EQ(A.Max(), 100);
	EXPECT_EQ(A.AddZeroed(3), 0);
	EXPECT_EQ(A.AddDefaulted(2), 3);
	EXPECT_EQ(A.AddUninitialized(2), 5);
	EXPECT_EQ(A.Num(), 7);
	for (int32 I = 0; I < 5; ++I)
	{
		EXPECT_EQ(A[I], 0);
	}
	A.SetNum(20);
	EXPECT_EQ(A[19], 0);
	A.Reset();
	EXPECT_EQ(A.Num(), 0);
	EXPECT_EQ(A.Max(), 100);
	A.Add(1);
	A.Shrink();
	EXPECT_EQ(A.Max(), 1);
	A.Empty(10);
	EXPECT_EQ(A.Max(), 10);
	EXPECT_TRUE(A.IsValidIndex(0) == false);

	A = {1, 2, 3};
	EXPECT_EQ(A.Last(), 3);
	EXPECT_EQ(A.Last(1), 2);
	EXPECT_EQ(A.Top(), 3);
	A.Push(4);
	EXPECT_EQ(A.Pop(), 4);
	EXPECT_EQ(A.Num(), 3);
	A.Swap(0, 2);
	EXPECT_EQ(A, (TArray<int32>{3, 2, 1}));
	A += {7, 8};
	A.Append({9});
	const int32 Raw[] = {10, 11};
	A.Append(Raw, 2);
	EXPECT_EQ(A, (TArray<int32>{3, 2, 1, 7, 8, 9, 10, 11}));
	EXPECT_NE(A, (TArray<int32>{3, 2, 1}));
	EXPECT_EQ(TArray<int32>(Raw, 2), (TArray<int32>{10, 11}));

	TArray<int32> Moved = MoveTemp(A);
	EXPECT_EQ(A.Num(), 0);
	EXPECT_EQ(Moved.Num(), 8);
	A.Append(MoveTemp(Moved));
	EXPECT_EQ(A.Num(), 8);
}

TEST_F(ArrayTest, IteratorRemoveCurrentVisitsEveryElement)
{
	TArray<FTracked> A = {1, 2, 3, 4, 5, 6};
	TArray<int32> Seen;
	for (auto It = A.CreateIterator(); It; ++It)
	{
		Seen.Add(It->Value);
		if (It->Value % 2 == 0)
		{
			It.RemoveCurrent();
		}
	}
	EXPECT_EQ(Seen, (TArray<int32>{1, 2, 3, 4, 5, 6}));
	EXPECT_EQ(Values(A), (TArray<int32>{1, 3, 5}));
}

TEST(Array, HeapPopsInAscendingOrder)
{
	TArray<int32> H;
	for (int32 V : {5, 3, 9, 1, 7})
	{
		H.HeapPush(V);
	}
	TArray<int32> Out;
	while (H.Num() > 0)
	{
		int32 V = 0;
		H.HeapPop(V);
		Out.Add(V);
	}
	EXPECT_EQ(Out, (TArray<int32>{1, 3, 5, 7, 9}));
}

TEST(Array, NestedArraysAndViews)
{
	TArray<TArray<std::string>> Outer;
	for (int32 I = 0; I < 50; ++I)
	{
		Outer.AddDefaulted_GetRef().Add(std::to_string(I));
	}
	Outer.RemoveAt(0, 10);
	EXPECT_EQ(Outer[0][0], "10");

	TArray<int32> A = {1, 2, 3, 4};
	TConstArrayView<int32> View(A);
	EXPECT_EQ(View.Num(), 4);
	EXPECT_EQ(View.Slice(1, 2)[1], 3);
	EXPECT_TRUE(View.Contains(4));
	TArrayView<int32> Mutable = MakeArrayView(A);
	Mutable[0] = 9;
	EXPECT_EQ(A[0], 9);
}

TEST(ArrayDeathTest, OutOfRangeIndexStopsTheProcess)
{
	TArray<int32> A = {1};
	EXPECT_DEATH((void)A[1], "");
	EXPECT_DEATH((void)A[-1], "");
	TArray<int32> Empty;
	EXPECT_DEATH((void)Empty.Pop(), "");
}

TEST(Array, MoveOnlyElements)
{
	TArray<TUniquePtr<int32>> A;
	for (int32 I = 0; I < 20; ++I)
	{
		A.Add(MakeUnique<int32>(20 - I));
	}
	A.Insert(MakeUnique<int32>(100), 5);
	A.Sort([](const TUniquePtr<int32>& L, const TUniquePtr<int32>& R) { return *L < *R; });
	EXPECT_EQ(*A[0], 1);
	EXPECT_EQ(*A.Last(), 100);
	EXPECT_EQ(A.Remove(nullptr), 0);
	A.RemoveAt(0);
	TUniquePtr<int32> Last = A.Pop();
	EXPECT_EQ(*Last, 100);
	EXPECT_EQ(A.Num(), 19);
	TArray<TUniquePtr<int32>> Moved = MoveTemp(A);
	EXPECT_EQ(*Moved[0], 2);
}
