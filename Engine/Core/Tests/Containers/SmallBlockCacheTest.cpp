#include "Containers/Array.h"
#include "Containers/Map.h"
#include "Containers/UnrealString.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace
{
	using UE::Core::Private::SmallBlockBytes;
	using UE::Core::Private::SmallBlockFree;
	using UE::Core::Private::SmallBlockMalloc;

	// A text of Length characters that tells its owner and number apart from every other one.
	FString SmallBlockText(int32 Owner, int32 Index, int32 Length)
	{
		FString Text = FString::Printf(TEXT("%d:%d:"), Owner, Index);
		while (Text.Len() < Length)
		{
			Text.AppendChar(TCHAR('a' + (Text.Len() + Index) % 26));
		}
		return Text;
	}
}

// Blocks of every size up to the cached limit (class edges included), made, filled, freed and made
// again: each is as large as asked for, no two live blocks overlap, and what was written stays.
TEST(SmallBlockCache, ReusedBlocksHoldTheirWholeSizeAndNeverOverlap)
{
	for (int Round = 0; Round < 3; ++Round)
	{
		std::vector<std::pair<unsigned char*, size_t>> Live;
		for (size_t Bytes : {size_t(0), size_t(1), size_t(15), size_t(16), size_t(17), size_t(31), size_t(32), size_t(33), size_t(100), size_t(255), SmallBlockBytes})
		{
			for (int Copy = 0; Copy < 80; ++Copy)
			{
				unsigned char* Block = static_cast<unsigned char*>(SmallBlockMalloc(Bytes));
				ASSERT_NE(Block, nullptr);
				EXPECT_GE(::malloc_usable_size(Block), Bytes);
				std::memset(Block, int((Bytes + Copy) & 0xff), Bytes);
				Live.emplace_back(Block, Bytes);
			}
		}
		std::set<unsigned char*> Starts;
		for (const auto& [Block, Bytes] : Live)
		{
			EXPECT_TRUE(Starts.insert(Block).second);
		}
		for (size_t i = 0; i < Live.size(); ++i)
		{
			const auto& [Block, Bytes] = Live[i];
			const unsigned char Fill = static_cast<unsigned char>((Bytes + i % 80) & 0xff);
			for (size_t b = 0; b < Bytes; ++b)
			{
				ASSERT_EQ(Block[b], Fill) << "block " << i << " of " << Bytes << " bytes changed at " << b;
			}
		}
		for (const auto& [Block, Bytes] : Live)
		{
			SmallBlockFree(Block, Bytes);
		}
	}
}

// A block given back with a larger byte count than it was made with is never handed out for the
// larger size.
TEST(SmallBlockCache, ABlockFreedWithTooLargeACountIsNotHandedOutForThatCount)
{
	std::vector<void*> Small;
	for (int i = 0; i < 100; ++i)
	{
		Small.push_back(SmallBlockMalloc(20));
	}
	for (void* Block : Small)
	{
		SmallBlockFree(Block, 200);
	}
	std::vector<void*> Large;
	for (int i = 0; i < 100; ++i)
	{
		void* Block = SmallBlockMalloc(200);
		EXPECT_GE(::malloc_usable_size(Block), size_t(200));
		std::memset(Block, 0x5a, 200);
		Large.push_back(Block);
	}
	for (void* Block : Large)
	{
		SmallBlockFree(Block, 200);
	}
}

// Strings, arrays and maps made on some threads and dropped on others (every block crossing over)
// keep their contents, and threads that end with full caches give them back without harm.
TEST(SmallBlockCache, ContainersMadeOnOneThreadAndDroppedOnAnotherKeepTheirContents)
{
	constexpr int32 Workers = 4;
	constexpr int32 PerWorker = 3000;
	std::mutex Lock;
	std::vector<TArray<FString>> Handed(Workers);
	std::atomic<int32> Bad{0};
	{
		std::vector<std::thread> Makers;
		for (int32 W = 0; W < Workers; ++W)
		{
			Makers.emplace_back([W, &Lock, &Handed, &Bad] {
				TArray<FString> Mine;
				TMap<FString, int32> Index;
				for (int32 i = 0; i < PerWorker; ++i)
				{
					FString Text = SmallBlockText(W, i, 1 + i % 140);
					Index.Add(Text, i);
					Mine.Add(MoveTemp(Text));
					if (i % 7 == 0)
					{
						// Some are dropped at once, on the thread that made them.
						Index.Remove(Mine.Last());
						Mine.Pop();
					}
				}
				for (const FString& Text : Mine)
				{
					const int32* Found = Index.Find(Text);
					if (Found == nullptr || *Found < 0 || *Found >= PerWorker || !Text.Equals(SmallBlockText(W, *Found, 1 + *Found % 140)))
					{
						++Bad;
					}
				}
				std::lock_guard<std::mutex> Guard(Lock);
				Handed[(W + 1) % Workers] = MoveTemp(Mine);
			});
		}
		for (std::thread& T : Makers)
		{
			T.join();
		}
	}
	ASSERT_EQ(Bad.load(), 0);
	{
		std::vector<std::thread> Droppers;
		for (int32 W = 0; W < Workers; ++W)
		{
			Droppers.emplace_back([W, &Handed, &Bad] {
				TArray<FString> Theirs = MoveTemp(Handed[W]);
				const int32 Maker = (W + Workers - 1) % Workers;
				if (Theirs.Num() != PerWorker - (PerWorker + 6) / 7)
				{
					++Bad;
				}
				// Made again on this thread from the other's blocks, then all dropped here.
				TArray<FString> Copies;
				for (const FString& Text : Theirs)
				{
					Copies.Add(Text + TEXT("!"));
				}
				Theirs.Empty();
				for (const FString& Text : Copies)
				{
					if (!Text.StartsWith(FString::Printf(TEXT("%d:"), Maker)) || !Text.EndsWith(TEXT("!")))
					{
						++Bad;
					}
				}
			});
		}
		for (std::thread& T : Droppers)
		{
			T.join();
		}
	}
	EXPECT_EQ(Bad.load(), 0);
}
