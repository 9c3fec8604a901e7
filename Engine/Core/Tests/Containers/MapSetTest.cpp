#include "StdStringHash.h"
#include "Containers/Map.h"
#include "Containers/Set.h"
#include "Templates/UniquePtr.h"

#include <gtest/gtest.h>

#include <cctype>
#include <random>
#include <string>
#include <unordered_map>

namespace CaseTest
{
	// A key whose equality and hash ignore ASCII case, found by argument-dependent lookup.
	struct FCaseKey
	{
		std::string Text;
		FCaseKey(const char* In) : Text(In) {}
		friend bool operator==(const FCaseKey& A, const FCaseKey& B)
		{
			if (A.Text.size() != B.Text.size())
			{
				return false;
			}
			for (size_t I = 0; I < A.Text.size(); ++I)
			{
				if (std::tolower((unsigned char)A.Text[I]) != std::tolower((unsigned char)B.Text[I]))
				{
					return false;
				}
			}
			return true;
		}
	};

	uint32 GetTypeHash(const FCaseKey& Key)
	{
		uint32 Hash = 0;
		for (char C : Key.Text)
		{
			Hash = HashCombineFast(Hash, (uint32)std::tolower((unsigned char)C));
		}
		return Hash;
	}
}

namespace
{
	template <typename MapType>
	std::string KeysOf(const MapType& Map)
	{
		std::string Out;
		for (const auto& Pair : Map)
		{
			Out += Pair.Key;
		}
		return Out;
	}

	std::string SetOrder(const TSet<std::string>& Set)
	{
		std::string Out;
		for (const std::string& S : Set)
		{
			Out += S;
		}
		return Out;
	}
}

// Iteration follows insertion order; a new element takes the slot of the most recently removed one.
TEST(MapSet, IterationOrderReusesRemovedSlots)
{
	struct FCase
	{
		const char* Ops; // "+x" adds x, "-x" removes x
		const char* Expected;
	};
	const FCase Cases[] = {
		{"+a+b+c", "abc"},
		{"+a+b+c-b+d", "adc"},
		{"+a+b+c-a-c+e+f", "fbe"},          // c was removed last, so e takes c's slot, then f takes a's
		{"+a+b+c-c+d+e", "abde"},          // the freed last slot is reused, then the slots grow
		{"+a+b-a-b+c+d+e", "dce"},
		{"+a+b+a", "ab"},                  // adding an existing key keeps its position
		{"+a+b+c-b-b+d", "adc"},           // removing a missing key changes nothing
	};
	for (const FCase& Case : Cases)
	{
		TMap<std::string, int32> Map;
		TSet<std::string> Set;
		for (const char* P = Case.Ops; *P; P += 2)
		{
			const std::string Key(1, P[1]);
			if (P[0] == '+')
			{
				Map.Add(Key, 1);
				Set.Add(Key);
			}
			else
			{
				Map.Remove(Key);
				Set.Remove(Key);
			}
		}
		EXPECT_EQ(KeysOf(Map), Case.Expected) << Case.Ops;
		EXPECT_EQ(SetOrder(Set), Case.Expected) << Case.Ops;
	}
}

TEST(MapSet, CopiesKeepTheFreeSlots)
{
	TMap<std::string, int32> Map;
	Map.Add("a", 1);
	Map.Add("b", 2);
	Map.Add("c", 3);
	Map.Remove("b");
	TMap<std::string, int32> Copy(Map);
	Copy.Add("d", 4);
	EXPECT_EQ(KeysOf(Copy), "adc");
	TMap<std::string, int32> Assigned;
	Assigned.Add("z", 0);
	Assigned = Map;
	Assigned.Add("e", 5);
	EXPECT_EQ(KeysOf(Assigned), "aec");
	EXPECT_EQ(Assigned.FindRef("c"), 3);
	EXPECT_FALSE(Assigned.Contains("z"));
	EXPECT_EQ(KeysOf(Map), "ac");
}

TEST(MapSet, EmptyAndResetForgetFreeSlots)
{
	TMap<std::string, int32> Map;
	Map.Add("a", 1);
	Map.Add("b", 2);
	Map.Remove("a");
	Map.Empty();
	Map.Add("c", 3);
	Map.Add("d", 4);
	EXPECT_EQ(KeysOf(Map), "cd");
	Map.Remove("c");
	Map.Reset();
	Map.Add("e", 5);
	EXPECT_EQ(KeysOf(Map), "e");
	EXPECT_EQ(Map.FindRef("e"), 5);
}

TEST(MapSet, CaseInsensitiveKeysUseTheKeyTypesHashAndEquality)
{
	using CaseTest::FCaseKey;
	TMap<FCaseKey, int32> Map;
	Map.Add("Hello", 1);
	EXPECT_TRUE(Map.Contains("HELLO"));
	EXPECT_EQ(*Map.Find("hello"), 1);
	Map.Add("HELLO", 2); // same key: replaces the value, no new pair
	EXPECT_EQ(Map.Num(), 1);
	EXPECT_EQ(Map.FindRef("hElLo"), 2);
	EXPECT_EQ(Map.Remove("hello"), 1);
	EXPECT_TRUE(Map.IsEmpty());

	TSet<FCaseKey> Set;
	Set.Add("Abc");
	bool bAlready = false;
	Set.Add("aBC", &bAlready);
	EXPECT_TRUE(bAlready);
	EXPECT_EQ(Set.Num(), 1);
	EXPECT_TRUE(Set.Contains("ABC"));
}

TEST(MapSet, MapLookupsAndUpdates)
{
	TMap<int32, std::string> Map;
	Map.Add(1, "one");
	Map.Add(2, "two");
	Map.Emplace(3, "three");
	EXPECT_EQ(Map.Add(2, "deux"), "deux");
	EXPECT_EQ(Map.Num(), 3);
	EXPECT_EQ(Map.Find(4), nullptr);
	EXPECT_EQ(Map.FindRef(4), "");
	EXPECT_EQ(Map.FindRef(4, "none"), "none");
	EXPECT_EQ(Map.FindChecked(1), "one");
	EXPECT_EQ(Map[3], "three");
	EXPECT_EQ(*Map.FindKey("deux"), 2);
	EXPECT_EQ(Map.FindKey("zwei"), nullptr);

	std::string& Added = Map.FindOrAdd(5);
	EXPECT_EQ(Added, "");
	Added = "five";
	EXPECT_EQ(Map.FindOrAdd(5), "five");
	EXPECT_EQ(Map.FindOrAdd(6, "six"), "six");
	EXPECT_EQ(Map.FindOrAdd(6, "other"), "six");

	std::string Removed;
	EXPECT_TRUE(Map.RemoveAndCopyValue(1, Removed));
	EXPECT_EQ(Removed, "one");
	EXPECT_FALSE(Map.RemoveAndCopyValue(1, Removed));
	EXPECT_EQ(Map.FindAndRemoveChecked(6), "six");
	EXPECT_EQ(Map.Remove(99), 0);

	TArray<int32> Keys;
	Map.GenerateKeyArray(Keys);
	EXPECT_EQ(Keys, (TArray<int32>{2, 3, 5}));
	TArray<std::string> Values;
	Map.GenerateValueArray(Values);
	EXPECT_EQ(Values.Num(), 3);
	EXPECT_EQ(Map.GetKeys(Keys), 3);
	TSet<int32> KeySet;
	Map.GetKeys(KeySet);
	EXPECT_TRUE(KeySet.Contains(3));

	TMap<int32, std::string> Copy = Map;
	EXPECT_TRUE(Copy.OrderIndependentCompareEqual(Map));
	Copy.Add(2, "x");
	EXPECT_FALSE(Copy == Map);
	TMap<int32, std::string> Moved = MoveTemp(Copy);
	EXPECT_EQ(Copy.Num(), 0);
	EXPECT_EQ(Moved.FindRef(2), "x");

	TMap<int32, int32> Init = {{1, 10}, {2, 20}};
	EXPECT_EQ(Init.FindRef(2), 20);
	int32 Sum = 0;
	for (auto& [K, V] : Init)
	{
		Sum += K * V;
	}
	EXPECT_EQ(Sum, 50);
}

TEST(MapSet, SortingReordersIterationAndKeepsLookupsWorking)
{
	TMap<std::string, int32> Map;
	Map.Add("c", 1);
	Map.Add("a", 3);
	Map.Add("d", 0);
	Map.Add("b", 2);
	Map.Remove("d");
	Map.KeySort([](const std::string& A, const std::string& B) { return A < B; });
	EXPECT_EQ(KeysOf(Map), "abc");
	Map.ValueSort([](int32 A, int32 B) { return A < B; });
	EXPECT_EQ(KeysOf(Map), "cba");
	EXPECT_EQ(Map.FindRef("a"), 3);
	Map.Add("e", 4);
	EXPECT_EQ(KeysOf(Map), "cbae");

	TMap<int32, int32> Stable;
	for (int32 I = 0; I < 20; ++I)
	{
		Stable.Add(I, I % 3);
	}
	Stable.ValueStableSort([](int32 A, int32 B) { return A < B; });
	int32 LastKey = -1;
	int32 LastValue = -1;
	for (const auto& Pair : Stable)
	{
		if (Pair.Value == LastValue)
		{
			EXPECT_GT(Pair.Key, LastKey);
		}
		LastKey = Pair.Key;
		LastValue = Pair.Value;
	}
}

TEST(MapSet, RemoveCurrentDuringIteration)
{
	TMap<int32, int32> Map;
	for (int32 I = 0; I < 10; ++I)
	{
		Map.Add(I, I * I);
	}
	int32 Visited = 0;
	for (auto It = Map.CreateIterator(); It; ++It)
	{
		++Visited;
		if (It.Key() % 3 == 0)
		{
			It.RemoveCurrent();
		}
		else
		{
			It.Value() = -It.Value();
		}
	}
	EXPECT_EQ(Visited, 10);
	EXPECT_EQ(Map.Num(), 6);
	EXPECT_FALSE(Map.Contains(3));
	EXPECT_EQ(Map.FindRef(4), -16);
	int32 ConstCount = 0;
	for (auto It = Map.CreateConstIterator(); It; ++It)
	{
		EXPECT_LT(It.Value(), 0);
		++ConstCount;
	}
	EXPECT_EQ(ConstCount, 6);

	TSet<int32> Set = {1, 2, 3, 4, 5};
	for (auto It = Set.CreateIterator(); It; ++It)
	{
		if (*It % 2)
		{
			It.RemoveCurrent();
		}
	}
	EXPECT_EQ(Set.Array(), (TArray<int32>{2, 4}));
}

TEST(MapSet, SetAlgebra)
{
	const TSet<int32> A = {1, 2, 3, 4};
	const TSet<int32> B = {3, 4, 5};
	EXPECT_EQ(A.Union(B).Array(), (TArray<int32>{1, 2, 3, 4, 5}));
	EXPECT_EQ(A.Intersect(B).Array(), (TArray<int32>{3, 4}));
	EXPECT_EQ(A.Difference(B).Array(), (TArray<int32>{1, 2}));
	EXPECT_TRUE(A.Includes(TSet<int32>{2, 3}));
	EXPECT_FALSE(A.Includes(B));
	EXPECT_EQ(*A.Find(3), 3);
	EXPECT_EQ(A.Find(9), nullptr);
	const FSetElementId Id = A.FindId(2);
	ASSERT_TRUE(Id.IsValidId());
	EXPECT_EQ(A[Id], 2);
	EXPECT_FALSE(A.FindId(9).IsValidId());
}

TEST(MapSet, MultiMapKeepsDuplicates)
{
	TMultiMap<std::string, int32> Multi;
	Multi.Add("a", 1);
	Multi.Add("b", 2);
	Multi.Add("a", 3);
	Multi.Add("a", 1);
	EXPECT_EQ(Multi.Num(), 4);
	EXPECT_EQ(Multi.Num("a"), 3);
	EXPECT_EQ(Multi.Num("z"), 0);
	TArray<int32> Found;
	Multi.MultiFind("a", Found, true);
	EXPECT_EQ(Found, (TArray<int32>{1, 3, 1}));
	EXPECT_EQ(*Multi.Find("b"), 2);
	EXPECT_EQ(Multi.RemoveSingle("a", 1), 1);
	EXPECT_EQ(Multi.Num("a"), 2);
	Multi.Add("a", 3);
	EXPECT_EQ(Multi.Remove("a", 3), 2);
	EXPECT_EQ(Multi.Num("a"), 1);
	EXPECT_EQ(Multi.Remove("a"), 1);
	EXPECT_EQ(Multi.Num(), 1);
	Multi.AddUnique("b", 2);
	EXPECT_EQ(Multi.Num(), 1);
	// The same once the map holds enough keys to be hashed.
	for (int32 Index = 0; Index < 20; ++Index)
	{
		Multi.Add(std::to_string(Index), Index);
	}
	Multi.Add("a", 7);
	Multi.Add("a", 8);
	EXPECT_EQ(Multi.Num("a"), 2);
	EXPECT_EQ(Multi.Remove("a"), 2);
	EXPECT_EQ(Multi.Num("a"), 0);
	EXPECT_EQ(*Multi.Find("19"), 19);
	EXPECT_EQ(Multi.Num(), 21);
}

// Random operations checked against a model: catches hash-chain and free-list corruption.
TEST(MapSet, RandomOperationsMatchAModel)
{
	// Few keys keep the map small (no buckets), some cross the hashed size back and forth, many stay hashed.
	for (const int32 KeyRange : {6, 12, 500})
	{
	SCOPED_TRACE(KeyRange);
	std::mt19937 Rng(1234);
	TMap<int32, std::string> Map;
	std::unordered_map<int32, std::string> Model;
	for (int32 Step = 0; Step < 20000; ++Step)
	{
		const int32 Key = (int32)(Rng() % KeyRange);
		switch (Rng() % 4)
		{
		case 0:
		case 1:
			Map.Add(Key, std::to_string(Step));
			Model[Key] = std::to_string(Step);
			break;
		case 2:
			ASSERT_EQ(Map.Remove(Key), (int32)Model.erase(Key));
			break;
		default:
		{
			const std::string* Found = Map.Find(Key);
			auto It = Model.find(Key);
			ASSERT_EQ(Found != nullptr, It != Model.end());
			if (Found)
			{
				ASSERT_EQ(*Found, It->second);
			}
		}
		}
		if (Step % 5000 == 4999)
		{
			Map.CompactStable();
		}
		ASSERT_EQ(Map.Num(), (int32)Model.size());
	}
	int32 Count = 0;
	for (const auto& Pair : Map)
	{
		ASSERT_EQ(Model.at(Pair.Key), Pair.Value);
		++Count;
	}
	EXPECT_EQ(Count, (int32)Model.size());
	}
}

namespace
{
	// Containers of a type that is still incomplete where the member is declared.
	struct FTreeNode
	{
		int32 Id = 0;
		TArray<FTreeNode> Children;
		TMap<int32, FTreeNode> ById;
	};
}

TEST(MapSet, MoveOnlyValuesAndRecursiveTypes)
{
	TMap<int32, TUniquePtr<std::string>> Owned;
	Owned.Add(1, MakeUnique<std::string>("one"));
	Owned.Emplace(2, MakeUnique<std::string>("two"));
	for (int32 I = 3; I < 100; ++I)
	{
		Owned.Add(I, MakeUnique<std::string>(std::to_string(I)));
	}
	Owned.Remove(1);
	Owned.Add(1, MakeUnique<std::string>("again"));
	EXPECT_EQ(**Owned.Find(1), "again");
	EXPECT_EQ(**Owned.Find(50), "50");
	TMap<int32, TUniquePtr<std::string>> Moved = MoveTemp(Owned);
	EXPECT_EQ(Moved.Num(), 99);

	FTreeNode Root;
	Root.Children.AddDefaulted(3);
	Root.Children[1].Children.AddDefaulted_GetRef().Id = 7;
	Root.ById.Add(5, Root.Children[1]);
	EXPECT_EQ(Root.ById[5].Children[0].Id, 7);
}
