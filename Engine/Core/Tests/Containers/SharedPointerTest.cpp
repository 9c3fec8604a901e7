#include "Templates/RefCounting.h"
#include "Templates/SharedPointer.h"
#include "Templates/UniquePtr.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
	struct FBase
	{
		static inline std::atomic<int32> Destroyed{0};
		int32 Value = 0;
		explicit FBase(int32 InValue = 0) : Value(InValue) {}
		virtual ~FBase() { ++Destroyed; }
	};

	struct FDerived : FBase
	{
		int32 Extra = 5;
		explicit FDerived(int32 InValue) : FBase(InValue) {}
	};

	struct FSelf : TSharedFromThis<FSelf>
	{
		int32 Value = 1;
		TSharedRef<FSelf> Me() { return SharedThis(this); }
	};

	struct FSelfDerived : FSelf
	{
		int32 More = 2;
	};

	class SharedPointerTest : public ::testing::Test
	{
	protected:
		void SetUp() override { FBase::Destroyed = 0; }
	};
}

TEST_F(SharedPointerTest, LifetimeFollowsTheLastSharedReference)
{
	TWeakPtr<FBase> Weak;
	{
		TSharedPtr<FBase> A = MakeShared<FBase>(3);
		EXPECT_TRUE(A.IsValid());
		EXPECT_TRUE(A.IsUnique());
		TSharedPtr<FBase> B = A;
		EXPECT_EQ(A.GetSharedReferenceCount(), 2);
		EXPECT_FALSE(A.IsUnique());
		Weak = A;
		EXPECT_EQ(A.GetSharedReferenceCount(), 2); // weak pointers do not count
		A.Reset();
		EXPECT_FALSE(A.IsValid());
		EXPECT_EQ(FBase::Destroyed, 0);
		EXPECT_EQ(Weak.Pin()->Value, 3);
	}
	EXPECT_EQ(FBase::Destroyed, 1);
	EXPECT_FALSE(Weak.IsValid());
	EXPECT_FALSE(Weak.Pin().IsValid());
	EXPECT_TRUE(Weak == nullptr);
}

TEST_F(SharedPointerTest, ConstructionFormsAndCasts)
{
	{
		TSharedPtr<FBase> Raw(new FDerived(1));
		TSharedPtr<FBase> Shareable = MakeShareable(new FDerived(2));
		TSharedRef<FBase> Ref = MakeShareable(new FDerived(3));
		TSharedRef<FBase> FromNew(new FBase(4));
		TSharedPtr<FBase> Null;
		EXPECT_EQ(Null.Get(), nullptr);
		EXPECT_TRUE(Null == nullptr);

		TSharedPtr<FDerived> Down = StaticCastSharedPtr<FDerived>(Raw);
		EXPECT_EQ(Down->Extra, 5);
		EXPECT_EQ(Raw.GetSharedReferenceCount(), 2);
		TSharedRef<FDerived> DownRef = StaticCastSharedRef<FDerived>(Ref);
		EXPECT_EQ(DownRef->Value, 3);
		TSharedPtr<const FBase> ConstPtr = Raw;
		TSharedPtr<FBase> NonConst = ConstCastSharedPtr<FBase>(ConstPtr);
		EXPECT_EQ(NonConst, Raw);

		TSharedRef<FBase> AsRef = Shareable.ToSharedRef();
		EXPECT_EQ(AsRef.GetSharedReferenceCount(), 2);
		TSharedPtr<FBase> BackToPtr = AsRef;
		EXPECT_TRUE(BackToPtr == AsRef);

		// Moving a reference leaves the source valid.
		TSharedRef<FBase> MovedRef = MoveTemp(AsRef);
		EXPECT_EQ(&AsRef.Get(), &MovedRef.Get());

		// Custom deleter.
		bool bDeleted = false;
		{
			TSharedPtr<int32> Custom(new int32(7), [&bDeleted](int32* P) { bDeleted = true; delete P; });
			TSharedRef<int32> Custom2 = MakeShareable(new int32(8), [](int32* P) { delete P; });
		}
		EXPECT_TRUE(bDeleted);
		(void)FromNew;
	}
	EXPECT_EQ(FBase::Destroyed, 4);
}

TEST_F(SharedPointerTest, SharedFromThis)
{
	TSharedRef<FSelf> Owner = MakeShared<FSelf>();
	TSharedRef<FSelf> Again = Owner->AsShared();
	EXPECT_EQ(&Again.Get(), &Owner.Get());
	EXPECT_EQ(Owner.GetSharedReferenceCount(), 2);
	TWeakPtr<FSelf> Weak = Owner->AsWeak();
	EXPECT_TRUE(Weak.IsValid());
	EXPECT_EQ(&Owner->Me().Get(), &Owner.Get());

	TSharedPtr<FSelfDerived> Derived(new FSelfDerived());
	TSharedRef<FSelf> Base = Derived->AsShared();
	EXPECT_EQ(Derived.GetSharedReferenceCount(), 2);

	FSelf Unowned;
	EXPECT_FALSE(Unowned.DoesSharedInstanceExist());
	EXPECT_TRUE(Owner->DoesSharedInstanceExist());

	const FSelf& ConstSelf = Owner.Get();
	TSharedRef<const FSelf> ConstRef = ConstSelf.AsShared();
	EXPECT_EQ(&ConstRef.Get(), &Owner.Get());
}

TEST_F(SharedPointerTest, AliasingKeepsTheOwnerAlive)
{
	TSharedPtr<int32> Member;
	{
		TSharedPtr<FDerived> Owner = MakeShared<FDerived>(9);
		Member = TSharedPtr<int32>(Owner, &Owner->Extra);
	}
	EXPECT_EQ(FBase::Destroyed, 0);
	EXPECT_EQ(*Member, 5);
	Member.Reset();
	EXPECT_EQ(FBase::Destroyed, 1);
}

TEST_F(SharedPointerTest, CountsStayExactUnderContention)
{
	for (ESPMode Mode : {ESPMode::ThreadSafe, ESPMode::NotThreadSafe})
	{
		(void)Mode;
		TSharedPtr<FBase> Shared = MakeShared<FBase>(1);
		TWeakPtr<FBase> Weak = Shared;
		std::vector<std::thread> Threads;
		std::atomic<bool> bGo{false};
		for (int32 T = 0; T < 8; ++T)
		{
			Threads.emplace_back([&]() {
				while (!bGo.load())
				{
					std::this_thread::yield();
				}
				for (int32 I = 0; I < 20000; ++I)
				{
					TSharedPtr<FBase> Copy = Shared;
					TSharedPtr<FBase> Pinned = Weak.Pin();
					TWeakPtr<FBase> WeakCopy = Copy;
					ASSERT_TRUE(Pinned.IsValid());
				}
			});
		}
		bGo = true;
		for (std::thread& T : Threads)
		{
			T.join();
		}
		EXPECT_EQ(Shared.GetSharedReferenceCount(), 1);
	}
	EXPECT_EQ(FBase::Destroyed, 2);
}

TEST_F(SharedPointerTest, PinRacingWithTheLastReleaseNeverResurrects)
{
	for (int32 Round = 0; Round < 200; ++Round)
	{
		TSharedPtr<FBase, ESPMode::ThreadSafe> Shared = MakeShared<FBase, ESPMode::ThreadSafe>(Round);
		TWeakPtr<FBase, ESPMode::ThreadSafe> Weak = Shared;
		std::thread Pinner([&Weak, Round]() {
			for (int32 I = 0; I < 200; ++I)
			{
				if (TSharedPtr<FBase, ESPMode::ThreadSafe> P = Weak.Pin())
				{
					ASSERT_EQ(P->Value, Round);
				}
			}
		});
		Shared.Reset();
		Pinner.join();
		EXPECT_FALSE(Weak.Pin().IsValid());
	}
	EXPECT_EQ(FBase::Destroyed, 200);
}

TEST_F(SharedPointerTest, UniquePtr)
{
	{
		TUniquePtr<FBase> A = MakeUnique<FDerived>(4);
		EXPECT_TRUE(A.IsValid());
		TUniquePtr<FBase> B = MoveTemp(A);
		EXPECT_FALSE(A.IsValid());
		EXPECT_EQ(B->Value, 4);
		FBase* Released = B.Release();
		EXPECT_EQ(FBase::Destroyed, 0);
		B.Reset(Released);
		B = nullptr;
		EXPECT_EQ(FBase::Destroyed, 1);
		TUniquePtr<int32[]> Arr = MakeUnique<int32[]>(4);
		EXPECT_EQ(Arr[3], 0);
		TUniquePtr<FBase> C = MakeUnique<FBase>(1);
	}
	EXPECT_EQ(FBase::Destroyed, 2);
}

TEST_F(SharedPointerTest, RefCountPtr)
{
	struct FCounted : FRefCountBase
	{
		bool* bGone;
		explicit FCounted(bool* InGone) : bGone(InGone) {}
		~FCounted() override { *bGone = true; }
	};
	bool bGone = false;
	{
		TRefCountPtr<FCounted> A = new FCounted(&bGone);
		EXPECT_EQ(A.GetRefCount(), 1u);
		TRefCountPtr<FCounted> B = A;
		EXPECT_EQ(A.GetRefCount(), 2u);
		TRefCountPtr<FCounted> C = MoveTemp(B);
		EXPECT_FALSE(B.IsValid());
		EXPECT_EQ(C.GetRefCount(), 2u);
		A.SafeRelease();
		EXPECT_FALSE(bGone);
	}
	EXPECT_TRUE(bGone);
}
