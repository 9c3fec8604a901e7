#include "Containers/Array.h"
#include "Containers/Queue.h"
#include "Templates/SharedPointer.h"
#include "Templates/UniquePtr.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

TEST(Queue, FifoPeekPopAndEmpty)
{
	TQueue<int32> Queue;
	EXPECT_TRUE(Queue.IsEmpty());
	int32 Out = -1;
	EXPECT_FALSE(Queue.Dequeue(Out));
	EXPECT_FALSE(Queue.Peek(Out));
	EXPECT_EQ(Queue.Peek(), nullptr);
	EXPECT_FALSE(Queue.Pop());

	for (int32 I = 1; I <= 4; ++I)
	{
		EXPECT_TRUE(Queue.Enqueue(I));
	}
	EXPECT_FALSE(Queue.IsEmpty());
	EXPECT_TRUE(Queue.Peek(Out));
	EXPECT_EQ(Out, 1);
	EXPECT_EQ(*Queue.Peek(), 1);
	EXPECT_TRUE(Queue.Dequeue(Out));
	EXPECT_EQ(Out, 1);
	EXPECT_TRUE(Queue.Pop());
	EXPECT_TRUE(Queue.Dequeue(Out));
	EXPECT_EQ(Out, 3);
	Queue.Empty();
	EXPECT_TRUE(Queue.IsEmpty());
	Queue.Enqueue(9);
	EXPECT_TRUE(Queue.Dequeue(Out));
	EXPECT_EQ(Out, 9);
	Queue.Enqueue(10);
	EXPECT_EQ(Queue.Dequeue().Get(-1), 10);
	EXPECT_FALSE(Queue.Dequeue().IsSet());
}

TEST(Queue, ReleasesItemsWhenDequeuedAndWhenDestroyed)
{
	TSharedPtr<int32> Item = MakeShared<int32>(1);
	{
		TQueue<TSharedPtr<int32>> Queue;
		Queue.Enqueue(Item);
		Queue.Enqueue(Item);
		Queue.Enqueue(Item);
		EXPECT_EQ(Item.GetSharedReferenceCount(), 4);
		TSharedPtr<int32> Out;
		Queue.Dequeue(Out);
		Out.Reset();
		EXPECT_EQ(Item.GetSharedReferenceCount(), 3);
		Queue.Pop();
		EXPECT_EQ(Item.GetSharedReferenceCount(), 2);
	}
	EXPECT_TRUE(Item.IsUnique());

	// Move-only items.
	TQueue<TUniquePtr<int32>, EQueueMode::Mpsc> Owned;
	Owned.Enqueue(MakeUnique<int32>(5));
	TUniquePtr<int32> OutPtr;
	EXPECT_TRUE(Owned.Dequeue(OutPtr));
	EXPECT_EQ(*OutPtr, 5);
}

TEST(Queue, SpscKeepsOrderAcrossThreads)
{
	TQueue<int32, EQueueMode::Spsc> Queue;
	constexpr int32 Count = 100000;
	std::thread Producer([&Queue]() {
		for (int32 I = 0; I < Count; ++I)
		{
			Queue.Enqueue(I);
		}
	});
	int32 Expected = 0;
	while (Expected < Count)
	{
		int32 Value;
		if (Queue.Dequeue(Value))
		{
			ASSERT_EQ(Value, Expected);
			++Expected;
		}
		else
		{
			std::this_thread::yield();
		}
	}
	Producer.join();
	EXPECT_TRUE(Queue.IsEmpty());
}

// Every item from every producer arrives exactly once, and each producer's items arrive in order.
TEST(Queue, MpscWithSeveralProducers)
{
	struct FItem
	{
		int32 Producer;
		int32 Seq;
	};
	TQueue<FItem, EQueueMode::Mpsc> Queue;
	constexpr int32 NumProducers = 6;
	constexpr int32 PerProducer = 30000;
	std::vector<std::thread> Producers;
	for (int32 P = 0; P < NumProducers; ++P)
	{
		Producers.emplace_back([&Queue, P]() {
			for (int32 I = 0; I < PerProducer; ++I)
			{
				Queue.Enqueue(FItem{P, I});
			}
		});
	}
	TArray<int32> NextSeq;
	NextSeq.SetNumZeroed(NumProducers);
	int32 Received = 0;
	while (Received < NumProducers * PerProducer)
	{
		FItem Item;
		if (Queue.Dequeue(Item))
		{
			ASSERT_GE(Item.Producer, 0);
			ASSERT_LT(Item.Producer, NumProducers);
			ASSERT_EQ(Item.Seq, NextSeq[Item.Producer]);
			++NextSeq[Item.Producer];
			++Received;
		}
		else
		{
			std::this_thread::yield();
		}
	}
	for (std::thread& T : Producers)
	{
		T.join();
	}
	EXPECT_TRUE(Queue.IsEmpty());
	for (int32 P = 0; P < NumProducers; ++P)
	{
		EXPECT_EQ(NextSeq[P], PerProducer);
	}
}
