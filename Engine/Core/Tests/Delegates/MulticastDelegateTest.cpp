// Multicast delegates: order, removal and addition during a broadcast, dead bindings, events and
// the thread-safe variant.
#include "Delegates/Delegate.h"
#include "Templates/SharedPointer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

DECLARE_MULTICAST_DELEGATE_OneParam(FOnValue, int32);
DECLARE_TS_MULTICAST_DELEGATE_OneParam(FOnValueTS, int32);

namespace
{
	struct FListener
	{
		std::vector<int32> Seen;
		void OnValue(int32 V) { Seen.push_back(V); }
		void OnValuePayload(int32 V, int32 Offset) { Seen.push_back(V + Offset); }
	};

	// Records which listener ran, in order.
	struct FRecorder
	{
		std::string Calls;
		FDelegateHandle Handles[4];
	};

	class FOwner
	{
	public:
		DECLARE_EVENT_OneParam(FOwner, FOnChanged, int32);
		FOnChanged& OnChanged() { return ChangedEvent; }
		void Change(int32 V) { ChangedEvent.Broadcast(V); }

	private:
		FOnChanged ChangedEvent;
	};
}

// Only the owner may broadcast an event.
template <typename T>
concept CCanBroadcastFromOutside = requires(T& Delegate) { Delegate.Broadcast(1); };
static_assert(!CCanBroadcastFromOutside<FOwner::FOnChanged>);
static_assert(CCanBroadcastFromOutside<FOnValue>);

TEST(MulticastDelegateTest, BroadcastsInAddOrderAndRemovesByHandle)
{
	FOnValue OnValue;
	EXPECT_FALSE(OnValue.IsBound());
	OnValue.Broadcast(0);  // nothing bound: no effect

	std::string Calls;
	const FDelegateHandle A = OnValue.AddLambda([&Calls](int32) { Calls += 'a'; });
	const FDelegateHandle B = OnValue.AddLambda([&Calls](int32) { Calls += 'b'; });
	const FDelegateHandle C = OnValue.Add(FOnValue::FDelegate::CreateLambda([&Calls](int32) { Calls += 'c'; }));
	EXPECT_TRUE(A.IsValid() && B.IsValid() && C.IsValid());
	EXPECT_NE(A, B);
	EXPECT_TRUE(OnValue.IsBound());

	OnValue.Broadcast(1);
	EXPECT_EQ(Calls, "abc");

	EXPECT_TRUE(OnValue.Remove(B));
	EXPECT_FALSE(OnValue.Remove(B));
	EXPECT_FALSE(OnValue.Remove(FDelegateHandle()));
	Calls.clear();
	OnValue.Broadcast(2);
	EXPECT_EQ(Calls, "ac");

	EXPECT_FALSE(OnValue.Add(FOnValue::FDelegate()).IsValid()) << "an unbound delegate adds nothing";
	OnValue.Clear();
	EXPECT_FALSE(OnValue.IsBound());
}

TEST(MulticastDelegateTest, RemovalDuringBroadcast)
{
	// Listener 'a'..'d'; listener 'b' removes the entry named in each case while it runs.
	struct FCase { const char* Name; int32 Victim; const char* First; const char* Second; };
	const FCase Cases[] = {
		{"removes itself", 1, "abcd", "acd"},
		{"removes a later one", 2, "abd", "abd"},
		{"removes an earlier one", 0, "abcd", "bcd"},
		{"removes the last one", 3, "abc", "abc"},
		{"clears all", -1, "ab", ""},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		FOnValue OnValue;
		FRecorder Rec;
		for (int32 Index = 0; Index < 4; ++Index)
		{
			Rec.Handles[Index] = OnValue.AddLambda([&Rec, &OnValue, Index, Victim = Case.Victim](int32)
			{
				Rec.Calls += char('a' + Index);
				if (Index == 1)
				{
					if (Victim < 0) { OnValue.Clear(); } else { OnValue.Remove(Rec.Handles[Victim]); }
				}
			});
		}
		OnValue.Broadcast(0);
		EXPECT_EQ(Rec.Calls, Case.First);
		Rec.Calls.clear();
		OnValue.Broadcast(0);
		// The second broadcast's 'b' may remove again; only entries that survived the first are called.
		EXPECT_EQ(Rec.Calls, Case.Second);
	}
}

TEST(MulticastDelegateTest, AddDuringBroadcastWaitsForTheNextBroadcast)
{
	FOnValue OnValue;
	std::vector<int32> Seen;
	bool bAdded = false;
	OnValue.AddLambda([&](int32 V)
	{
		Seen.push_back(V);
		if (!bAdded)
		{
			bAdded = true;
			// Enough additions to move the entry array while it is being walked.
			for (int32 Extra = 0; Extra < 64; ++Extra)
			{
				OnValue.AddLambda([&Seen, Extra](int32 V2) { if (Extra == 0) { Seen.push_back(V2 * 10); } });
			}
		}
	});
	OnValue.Broadcast(1);
	EXPECT_EQ(Seen, std::vector<int32>({1}));
	OnValue.Broadcast(2);
	EXPECT_EQ(Seen, std::vector<int32>({1, 2, 20}));
}

TEST(MulticastDelegateTest, NestedBroadcastWithRemoval)
{
	FOnValue OnValue;
	std::string Calls;
	FDelegateHandle Second;
	OnValue.AddLambda([&](int32 Depth)
	{
		Calls += 'a';
		if (Depth == 0)
		{
			OnValue.Broadcast(1);  // inner broadcast removes 'b' before the outer one reaches it
		}
	});
	Second = OnValue.AddLambda([&](int32) { Calls += 'b'; });
	OnValue.AddLambda([&](int32 Depth)
	{
		Calls += 'c';
		if (Depth == 1)
		{
			OnValue.Remove(Second);
		}
	});
	OnValue.Broadcast(0);
	EXPECT_EQ(Calls, "aabcc");
}

TEST(MulticastDelegateTest, DeadSharedPointerBindingsAreSkippedAndDropped)
{
	FOnValue OnValue;
	TSharedPtr<FListener> Dying = MakeShared<FListener>();
	TSharedPtr<FListener> Living = MakeShared<FListener>();
	const FDelegateHandle DyingHandle = OnValue.AddSP(Dying, &FListener::OnValue);
	OnValue.AddThreadSafeSP(Living.ToSharedRef(), &FListener::OnValuePayload, 100);
	OnValue.Broadcast(1);
	EXPECT_EQ(Dying->Seen, std::vector<int32>({1}));

	TWeakPtr<FListener> Watch = Dying.ToSharedRef();
	Dying.Reset();
	EXPECT_FALSE(Watch.IsValid()) << "the multicast delegate must not keep the listener alive";
	EXPECT_TRUE(OnValue.IsBound());
	OnValue.Broadcast(2);
	EXPECT_EQ(Living->Seen, std::vector<int32>({101, 102}));
	EXPECT_FALSE(OnValue.Remove(DyingHandle)) << "the dead entry was dropped by the broadcast";

	Living.Reset();
	EXPECT_FALSE(OnValue.IsBound());
}

TEST(MulticastDelegateTest, RemoveAllRemovesEveryBindingOfAnObject)
{
	FOnValue OnValue;
	FListener First;
	FListener Second;
	OnValue.AddRaw(&First, &FListener::OnValue);
	OnValue.AddRaw(&Second, &FListener::OnValue);
	OnValue.AddRaw(&First, &FListener::OnValuePayload, 5);
	OnValue.AddWeakLambda(&First, [](int32) {});
	OnValue.AddStatic(+[](int32) {});

	EXPECT_TRUE(OnValue.IsBoundToObject(&First));
	EXPECT_EQ(OnValue.RemoveAll(&First), 3);
	EXPECT_EQ(OnValue.RemoveAll(&First), 0);
	EXPECT_EQ(OnValue.RemoveAll(nullptr), 0);
	EXPECT_FALSE(OnValue.IsBoundToObject(&First));
	EXPECT_TRUE(OnValue.IsBoundToObject(&Second));

	OnValue.Broadcast(7);
	EXPECT_TRUE(First.Seen.empty());
	EXPECT_EQ(Second.Seen, std::vector<int32>({7}));
}

TEST(MulticastDelegateTest, CopyHoldsItsOwnEntries)
{
	FOnValue Original;
	int32 Count = 0;
	const FDelegateHandle Handle = Original.AddLambda([&Count](int32 V) { Count += V; });
	FOnValue Copy = Original;
	Original.Remove(Handle);
	Copy.Broadcast(3);
	Original.Broadcast(100);
	EXPECT_EQ(Count, 3);
	EXPECT_TRUE(Copy.Remove(Handle)) << "copied entries keep their handles";
}

TEST(MulticastDelegateTest, EventIsBroadcastByItsOwner)
{
	FOwner Owner;
	int32 Last = 0;
	Owner.OnChanged().AddLambda([&Last](int32 V) { Last = V; });
	Owner.Change(42);
	EXPECT_EQ(Last, 42);
}

TEST(MulticastDelegateTest, ThreadSafeVariantSurvivesConcurrentUse)
{
	FOnValueTS OnValue;
	std::atomic<int64> Sum{0};
	std::atomic<bool> bStop{false};
	const FDelegateHandle Permanent = OnValue.AddLambda([&Sum](int32 V) { Sum += V; });

	std::vector<std::thread> Threads;
	for (int32 T = 0; T < 2; ++T)
	{
		Threads.emplace_back([&]
		{
			while (!bStop.load())
			{
				const FDelegateHandle Temp = OnValue.AddLambda([](int32) {});
				OnValue.Remove(Temp);
			}
		});
	}
	for (int32 I = 0; I < 20000; ++I)
	{
		OnValue.Broadcast(1);
	}
	bStop = true;
	for (std::thread& Thread : Threads)
	{
		Thread.join();
	}
	EXPECT_EQ(Sum.load(), 20000);
	EXPECT_TRUE(OnValue.Remove(Permanent));
	EXPECT_FALSE(OnValue.IsBound());

	// Removal from inside a broadcast works for this variant too.
	std::string Calls;
	FDelegateHandle Later;
	OnValue.AddLambda([&](int32) { Calls += 'a'; OnValue.Remove(Later); });
	Later = OnValue.AddLambda([&](int32) { Calls += 'b'; });
	OnValue.Broadcast(0);
	EXPECT_EQ(Calls, "a");
}

namespace
{
	// A list of Count raw bindings (one per listener, plus a second one on listener 1 and the same
	// lambda added twice) taken apart by handle and by object: what is left is called, in order.
	template <typename FDelegateType>
	void RemoveFromListOf(int32 Count)
	{
		SCOPED_TRACE(testing::Message() << "list of " << Count);
		FDelegateType OnValue;
		std::vector<FListener> Listeners(static_cast<size_t>(Count));
		std::vector<FDelegateHandle> Handles;
		for (FListener& Listener : Listeners)
		{
			Handles.push_back(OnValue.AddRaw(&Listener, &FListener::OnValue));
		}
		OnValue.AddRaw(&Listeners[1], &FListener::OnValuePayload, 1000);
		std::string Twice;
		const typename FDelegateType::FDelegate Lambda = FDelegateType::FDelegate::CreateLambda([&Twice](int32) { Twice += 'x'; });
		const FDelegateHandle Shared = OnValue.Add(Lambda);
		EXPECT_EQ(OnValue.Add(Lambda), Shared) << "copies of one delegate share its handle";

		for (int32 Index = 0; Index < Count; Index += 2)
		{
			EXPECT_TRUE(OnValue.Remove(Handles[size_t(Index)]));
			EXPECT_FALSE(OnValue.Remove(Handles[size_t(Index)]));
		}
		EXPECT_EQ(OnValue.RemoveAll(&Listeners[1]), 2);
		EXPECT_EQ(OnValue.RemoveAll(&Listeners[1]), 0);
		EXPECT_FALSE(OnValue.IsBoundToObject(&Listeners[0]));
		EXPECT_FALSE(OnValue.IsBoundToObject(&Listeners[1]));
		EXPECT_TRUE(OnValue.IsBoundToObject(&Listeners[3]));
		EXPECT_TRUE(OnValue.Remove(Shared)) << "removes one of the two entries";

		OnValue.Broadcast(7);
		for (int32 Index = 0; Index < Count; ++Index)
		{
			const bool bKept = Index % 2 == 1 && Index != 1;
			EXPECT_EQ(Listeners[size_t(Index)].Seen, bKept ? std::vector<int32>({7}) : std::vector<int32>()) << "listener " << Index;
		}
		EXPECT_EQ(Twice, "x");
		EXPECT_TRUE(OnValue.Remove(Shared));
		EXPECT_FALSE(OnValue.Remove(Shared));

		// Entries added after removals are found too.
		FListener Late;
		const FDelegateHandle LateHandle = OnValue.AddRaw(&Late, &FListener::OnValue);
		EXPECT_TRUE(OnValue.IsBoundToObject(&Late));
		EXPECT_TRUE(OnValue.Remove(LateHandle));
		EXPECT_FALSE(OnValue.IsBoundToObject(&Late));
		OnValue.Clear();
		EXPECT_FALSE(OnValue.IsBound());
		EXPECT_FALSE(OnValue.IsBoundToObject(&Listeners[3]));
	}
}

// Short lists are searched entry by entry, long ones through their look-up tables: both answer alike.
TEST(MulticastDelegateTest, ShortAndLongListsRemoveByHandleAndByObject)
{
	for (const int32 Count : {5, 300})
	{
		RemoveFromListOf<FOnValue>(Count);
		RemoveFromListOf<FOnValueTS>(Count);
	}
}

// What a binding holds is let go when its entry is removed, and entries whose object died are
// dropped by later additions even when the list is never broadcast.
TEST(MulticastDelegateTest, RemovedAndDeadBindingsLetGoOfWhatTheyHold)
{
	for (const int32 Count : {5, 300})
	{
		SCOPED_TRACE(testing::Message() << "list of " << Count);
		FOnValue OnValue;
		for (int32 Index = 0; Index < Count; ++Index)
		{
			OnValue.AddLambda([](int32) {});
		}
		auto Held = std::make_shared<int32>(0);
		const FDelegateHandle Handle = OnValue.AddLambda([Held](int32) {});
		EXPECT_EQ(Held.use_count(), 2);
		EXPECT_TRUE(OnValue.Remove(Handle));
		EXPECT_EQ(Held.use_count(), 1) << "the removed binding still holds its capture";

		FListener Bound;
		const FDelegateHandle ByObject = OnValue.AddRaw(&Bound, &FListener::OnValue);
		OnValue.AddWeakLambda(&Bound, [Held](int32) {});
		EXPECT_EQ(OnValue.RemoveAll(&Bound), 2);
		EXPECT_FALSE(OnValue.Remove(ByObject));
		EXPECT_EQ(Held.use_count(), 1);

		TSharedPtr<FListener> Dying = MakeShared<FListener>();
		OnValue.AddSPLambda(Dying.ToSharedRef(), [Held](int32) {});
		EXPECT_EQ(Held.use_count(), 2);
		Dying.Reset();
		for (int32 Index = 0; Index < 2 * Count + 16; ++Index)
		{
			OnValue.AddLambda([](int32) {});
		}
		EXPECT_EQ(Held.use_count(), 1) << "the dead binding was never dropped";
	}
}
