// The tree of boxes among boxes far away, scaled past where a surface is a double, or of every reach
// at once: a query visits about as many nodes as among the same number of random boxes, and finds
// exactly the boxes it meets as they come, move from one reach to another and go.

#include "Collision/BoundsTree.h"
#include "Math/RandomStream.h"
#include "Templates/Function.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
	constexpr int32 NumBoxes = 20000;
	constexpr int32 NumQueries = 500;
	// Half size 5 in a cube where a query of the same size meets about 0.35 boxes.
	constexpr double Half = 5.0;
	constexpr double Side = 707.0;

	struct FLayout
	{
		const char* Name;
		// Which boxes are far (centres up to 1e300 from the origin): every Nth, none when 0.
		int32 FarEvery;
		// Whether the queries are aimed at the far boxes.
		bool bQueriedFar;
		// What every coordinate is multiplied by.
		double Scale;
	};

	FBox BoxAround(const FVector& Centre, double H) { return FBox(Centre - FVector(H), Centre + FVector(H)); }

	// The mean number of nodes a query visits; every query's answer checked against a test of every box.
	double MeanVisited(const FLayout& Layout)
	{
		FRandomStream Random(3);
		const auto Near = [&Random] { return FVector(Random.FRandRange(0.0, Side), Random.FRandRange(0.0, Side), Random.FRandRange(0.0, Side)); };
		const auto Far = [&Random] { return FVector(Random.FRandRange(-1.0, 1.0), Random.FRandRange(-1.0, 1.0), Random.FRandRange(-1.0, 1.0)) * 1e300; };
		FBoundsTree Tree;
		TArray<FBox> Boxes;
		TArray<FVector> FarCentres;
		for (int32 Index = 0; Index < NumBoxes; ++Index)
		{
			const bool bFar = Layout.FarEvery > 0 && Index % Layout.FarEvery == 0;
			const FVector Centre = bFar ? Far() : Near();
			if (bFar)
			{
				FarCentres.Add(Centre);
			}
			Boxes.Add(BoxAround(Centre * Layout.Scale, Half * Layout.Scale));
			Tree.Add(Boxes.Last(), Index);
		}
		int64 Visited = 0;
		int64 Met = 0;
		for (int32 Query = 0; Query < NumQueries; ++Query)
		{
			const FVector Centre = Layout.bQueriedFar ? FarCentres[Random.RandRange(0, FarCentres.Num() - 1)] : Near();
			const FBox Box = BoxAround(Centre * Layout.Scale, Half * Layout.Scale);
			TArray<int32> Found;
			Visited += Tree.Query(Box, Found);
			TArray<int32> Expected;
			for (int32 Index = 0; Index < Boxes.Num(); ++Index)
			{
				if (Boxes[Index].Intersect(Box))
				{
					Expected.Add(Index);
				}
			}
			Found.Sort();
			EXPECT_EQ(Found, Expected) << Layout.Name << ", query " << Query;
			Met += Found.Num();
		}
		EXPECT_GT(Met, Layout.bQueriedFar ? NumQueries - 1 : 0) << Layout.Name;
		return double(Visited) / NumQueries;
	}
}

TEST(BoundsTree, AQueryAmongFarOrScaledBoxesVisitsAboutAsManyNodesAsAmongRandomOnes)
{
	const double Random = MeanVisited({"random", 0, false, 1.0});
	// A query of the random layout visits a few dozen of the tree's 40,000 nodes.
	EXPECT_LT(Random, 100.0);
	const FLayout Layouts[] = {
		{"a tenth of the boxes at up to 1e300", 10, false, 1.0},
		{"the same, queried where the far boxes are", 10, true, 1.0},
		{"near and far boxes in turn", 2, false, 1.0},
		// Surfaces of 1e303 squared are no doubles.
		{"the random layout scaled by 2^996", 0, false, std::ldexp(1.0, 996)},
	};
	for (const FLayout& Layout : Layouts)
	{
		EXPECT_LE(MeanVisited(Layout), 2.0 * Random) << Layout.Name << " (random: " << Random << ")";
	}
}

namespace
{
	// Boxes from Make come, move and go at random, kept in a list beside the tree: every so often a
	// query (a box from Make, grown by up to Grow) finds exactly the listed boxes it meets.
	void PlayAgainstAList(FRandomStream& Random, TFunctionRef<FBox()> Make, int32 Steps, int32 QueryEvery, double Grow, FBoundsTree& Tree)
	{
		TMap<int32, FBox> Listed;
		TMap<int32, int32> LeafOf;
		int32 NextValue = 0;
		for (int32 Step = 0; Step < Steps; ++Step)
		{
			const float Roll = Random.FRand();
			if (Roll < 0.45f || Listed.Num() == 0)
			{
				const FBox Box = Make();
				LeafOf.Add(NextValue, Tree.Add(Box, NextValue));
				Listed.Add(NextValue++, Box);
			}
			else
			{
				TArray<int32> Values;
				Listed.GetKeys(Values);
				const int32 Value = Values[Random.RandRange(0, Values.Num() - 1)];
				if (Roll < 0.8f)
				{
					const FBox Box = Make();
					Tree.Move(LeafOf[Value], Box);
					Listed[Value] = Box;
				}
				else
				{
					Tree.Remove(LeafOf[Value]);
					LeafOf.Remove(Value);
					Listed.Remove(Value);
				}
			}
			if (Step % QueryEvery == 0)
			{
				const FBox Query = Make().ExpandBy(Random.FRandRange(0.0, Grow));
				TArray<int32> Found;
				Tree.Query(Query, Found);
				TArray<int32> Expected;
				for (const TPair<int32, FBox>& Pair : Listed)
				{
					if (Pair.Value.Intersect(Query))
					{
						Expected.Add(Pair.Key);
					}
				}
				Found.Sort();
				Expected.Sort();
				ASSERT_EQ(Found, Expected) << "step " << Step;
				ASSERT_EQ(Tree.Num(), Listed.Num());
			}
		}
	}
}

// The tree of boxes against a list of the same boxes: what a query finds, as boxes come, move and go,
// and a height that stays logarithmic when boxes come in order along a line.
TEST(BoundsTree, QueriesFindEveryBoxTheyMeetAsBoxesComeMoveAndGo)
{
	FRandomStream Random(5);
	FBoundsTree Tree;
	PlayAgainstAList(Random, [&Random]
	{
		const FVector Center(Random.FRandRange(-1000.0, 1000.0), Random.FRandRange(-1000.0, 1000.0), Random.FRandRange(-100.0, 100.0));
		const FVector Half(Random.FRandRange(0.0, 40.0), Random.FRandRange(0.0, 40.0), Random.FRandRange(0.0, 40.0));
		return FBox(Center - Half, Center + Half);
	}, 20000, 50, 200.0, Tree);
	// Boxes that touch meet.
	FBoundsTree Touching;
	Touching.Add(FBox(FVector(0), FVector(1)), 7);
	TArray<int32> Found;
	Touching.Query(FBox(FVector(1, 0, 0), FVector(2, 1, 1)), Found);
	EXPECT_EQ(Found, TArray<int32>({7}));

	FBoundsTree InOrder;
	for (int32 Index = 0; Index < 65536; ++Index)
	{
		InOrder.Add(FBox(FVector(Index * 10.0, 0, 0), FVector(Index * 10.0 + 5.0, 5, 5)), Index);
	}
	EXPECT_LE(InOrder.GetHeight(), 2 * 16 + 2);
}

// Boxes of every reach, from the origin to 1e300 and up to the largest double in size, come, move
// from one reach to another and go: a query finds exactly the boxes it meets.
TEST(BoundsTree, QueriesFindEveryBoxTheyMeetWhateverItsReachAsBoxesComeMoveAndGo)
{
	FRandomStream Random(9);
	FBoundsTree Tree;
	PlayAgainstAList(Random, [&Random]
	{
		const double Reach = std::pow(10.0, Random.FRandRange(0.0, 300.0));
		const FVector Centre = FVector(Random.FRandRange(-1.0, 1.0), Random.FRandRange(-1.0, 1.0), Random.FRandRange(-1.0, 1.0)) * Reach;
		const double Size = Random.FRand() < 0.02f ? 1e308 : Reach * Random.FRandRange(0.0, 0.5);
		return FBox(Centre - FVector(Size), Centre + FVector(Size));
	}, 6000, 25, 0.0, Tree);
	// Heights stay logarithmic in each reach's tree.
	EXPECT_LE(Tree.GetHeight(), 2 * 12 + 2);
}
