// Fast arrays replicate as deltas: new, changed and removed items reach every client once, with the
// items' callbacks, and unchanged items are not sent again.

#include "CoreMinimal.h"
#include "Engine/World.h"
#include "FastArrayTestTypes.h"
#include "NetTestMaps.h"
#include "Tests/NetTestSession.h"

#include <gtest/gtest.h>

namespace
{
	TArray<FString> TakeLog(ANetTestStroke* Copy)
	{
		TArray<FString> Log = MoveTemp(Copy->Segments.Log);
		Copy->Segments.Log.Reset();
		return Log;
	}
	TArray<int32> EndsOf(const ANetTestStroke* Stroke)
	{
		TArray<int32> Ends;
		for (const FNetTestSegment& S : Stroke->Segments.Items)
		{
			Ends.Add(int32(S.End.X));
		}
		return Ends;
	}
}

TEST(NetFastArray, ItemsArriveAsDeltasWithTheirCallbacks)
{
	FNetTestSession::FOptions Options;
	Options.Map = DescribeNetTestMap();
	Options.NumClients = 2;
	FNetTestSession Session(Options);
	ASSERT_TRUE(Session.ConnectAllClients());
	ANetTestStroke* Stroke = Session.GetServerWorld()->SpawnActor<ANetTestStroke>();
	Stroke->AddSegment(FVector(0, 0, 0), FVector(1, 0, 0));
	Stroke->AddSegment(FVector(1, 0, 0), FVector(2, 0, 0));
	ASSERT_TRUE(Session.TickUntil([&] { return Session.FindClientCopy(0, Stroke) && Session.FindClientCopy(1, Stroke); }, 30));
	Session.Tick();
	for (int32 C = 0; C < 2; ++C)
	{
		ANetTestStroke* Copy = Session.FindClientCopy(C, Stroke);
		EXPECT_EQ(EndsOf(Copy), TArray<int32>({1, 2}));
		EXPECT_EQ(TakeLog(Copy), TArray<FString>({TEXT("add 1"), TEXT("add 2")}));
		EXPECT_EQ(Copy->Segments.Items[1].Start, FVector(1, 0, 0));
	}

	// A new item and a changed one: only those two travel; a change is no add.
	Stroke->AddSegment(FVector(2, 0, 0), FVector(3, 0, 0));
	Stroke->Segments.Items[0].End = FVector(10, 0, 0);
	Stroke->Segments.MarkItemDirty(Stroke->Segments.Items[0]);
	Session.TickFrames(2);
	for (int32 C = 0; C < 2; ++C)
	{
		ANetTestStroke* Copy = Session.FindClientCopy(C, Stroke);
		EXPECT_EQ(EndsOf(Copy), TArray<int32>({10, 2, 3}));
		EXPECT_EQ(TakeLog(Copy), TArray<FString>({TEXT("add 3"), TEXT("change 10")}));
	}

	// An item changed without being marked is not sent; removing one tells it before it goes.
	Stroke->Segments.Items[1].End = FVector(99, 0, 0);
	Session.TickFrames(2);
	EXPECT_EQ(EndsOf(Session.FindClientCopy(0, Stroke)), TArray<int32>({10, 2, 3}));
	Stroke->Segments.Items.RemoveAt(0);
	Stroke->Segments.MarkArrayDirty();
	Session.TickFrames(2);
	for (int32 C = 0; C < 2; ++C)
	{
		ANetTestStroke* Copy = Session.FindClientCopy(C, Stroke);
		EXPECT_EQ(EndsOf(Copy), TArray<int32>({2, 3}));
		EXPECT_EQ(TakeLog(Copy), TArray<FString>({TEXT("remove 10")}));
	}
	// Nothing new: nothing is sent, nothing is called.
	Session.TickFrames(3);
	EXPECT_TRUE(TakeLog(Session.FindClientCopy(1, Stroke)).IsEmpty());
}

// The array hears once per delta, after its items, with the count it had before: a receiver can
// tell one appended item from any other change.
TEST(NetFastArray, TheArrayHearsOncePerDeltaWithItsFormerCount)
{
	FNetTestSession::FOptions Options;
	Options.Map = DescribeNetTestMap();
	FNetTestSession Session(Options);
	ASSERT_TRUE(Session.ConnectAllClients());
	ANetTestStroke* Stroke = Session.GetServerWorld()->SpawnActor<ANetTestStroke>();
	Stroke->AddSegment(FVector(0, 0, 0), FVector(1, 0, 0));
	Stroke->AddSegment(FVector(1, 0, 0), FVector(2, 0, 0));
	ANetTestStroke* Copy = nullptr;
	ASSERT_TRUE(Session.TickUntil([&] { return (Copy = Session.FindClientCopy(0, Stroke)) != nullptr && Copy->Segments.Items.Num() == 2; }, 30));
	Session.TickFrames(2);
	EXPECT_EQ(Copy->Segments.Received, TArray<FString>({TEXT("0 -> 2")}));
	Copy->Segments.Received.Reset();

	Stroke->AddSegment(FVector(2, 0, 0), FVector(3, 0, 0));
	Session.TickFrames(2);
	Stroke->Segments.Items.RemoveAt(0);
	Stroke->Segments.MarkArrayDirty();
	Stroke->AddSegment(FVector(3, 0, 0), FVector(4, 0, 0));
	Session.TickFrames(2);
	EXPECT_EQ(Copy->Segments.Received, TArray<FString>({TEXT("2 -> 3"), TEXT("3 -> 3")}));
	// Nothing sent: nothing heard.
	Session.TickFrames(3);
	EXPECT_EQ(Copy->Segments.Received.Num(), 2);
}
