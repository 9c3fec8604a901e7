// Single-cast delegates: every binding kind, payloads, return values and weak bindings.
#include "Delegates/Delegate.h"
#include "Templates/SharedPointer.h"

#include <gtest/gtest.h>

#include <string>
#include <unordered_set>

DECLARE_DELEGATE(FTestVoid);
DECLARE_DELEGATE_OneParam(FTestOneParam, int32);
DECLARE_DELEGATE_TwoParams(FTestTwoParams, int32&, int32);
DECLARE_DELEGATE_RetVal(int32, FTestRetVal);
DECLARE_DELEGATE_RetVal_TwoParams(int32, FTestAdd, int32, int32);
DECLARE_DELEGATE_NineParams(FTestNine, int32, int32, int32, int32, int32, int32, int32, int32, int32);

static_assert(std::is_same_v<FTestAdd, TDelegate<int32(int32, int32)>>);
static_assert(std::is_same_v<FTestRetVal::RetValType, int32>);

namespace
{
	int32 StaticAdd(int32 A, int32 B) { return A + B; }
	int32 StaticAddThree(int32 A, int32 B, int32 Payload) { return A + B + Payload; }

	struct FCalculator
	{
		int32 Bias = 0;
		int32 Calls = 0;
		int32 Add(int32 A, int32 B) { ++Calls; return A + B + Bias; }
		int32 AddConst(int32 A, int32 B) const { return A + B + Bias; }
		int32 AddPayload(int32 A, int32 B, int32 P1, std::string P2) { ++Calls; return A + B + P1 + int32(P2.size()); }
		void Touch() { ++Calls; }
	};

	struct FSharedCalculator : public TSharedFromThis<FSharedCalculator>
	{
		int32 Calls = 0;
		void Touch() { ++Calls; }
		FTestVoid MakeSelfDelegate() { return FTestVoid::CreateSP(this, &FSharedCalculator::Touch); }
	};

	// An object with tracked lifetime, standing in for engine objects: it is "alive" while in the set.
	struct FTrackedObject
	{
		static std::unordered_set<const FTrackedObject*>& Alive()
		{
			static std::unordered_set<const FTrackedObject*> Set;
			return Set;
		}
		FTrackedObject() { Alive().insert(this); }
		~FTrackedObject() { Alive().erase(this); }
		void MarkDead() { Alive().erase(this); }

		int32 Calls = 0;
		void Touch() { ++Calls; }
		int32 AddScaled(int32 V, int32 Scale) { Calls += V * Scale; return Calls; }
	};

	// The customisation point (found by argument-dependent lookup); answers from the test's registry.
	bool IsObjectAliveForDelegate(const FTrackedObject* Object)
	{
		return FTrackedObject::Alive().contains(Object);
	}
}

TEST(DelegateTest, UnboundDelegateDoesNothing)
{
	FTestVoid Delegate;
	EXPECT_FALSE(Delegate.IsBound());
	EXPECT_FALSE(Delegate.ExecuteIfBound());
	EXPECT_FALSE(Delegate.GetHandle().IsValid());
	EXPECT_FALSE(Delegate.IsBoundToObject(&Delegate));
	EXPECT_EQ(Delegate.GetUObject(), nullptr);
}

TEST(DelegateTest, ReturnValuesFromEveryBindingKind)
{
	FCalculator Calc;
	Calc.Bias = 100;
	TSharedRef<FCalculator> Shared = MakeShared<FCalculator>();
	Shared->Bias = 1000;
	FTrackedObject Tracked;

	struct FCase { const char* Name; FTestAdd Delegate; int32 Expected; };
	const FCase Cases[] = {
		{"static", FTestAdd::CreateStatic(&StaticAdd), 5},
		{"static payload", FTestAdd::CreateStatic(&StaticAddThree, 10), 15},
		{"lambda", FTestAdd::CreateLambda([](int32 A, int32 B) { return A * B; }), 6},
		{"raw", FTestAdd::CreateRaw(&Calc, &FCalculator::Add), 105},
		{"raw const method", FTestAdd::CreateRaw(&std::as_const(Calc), &FCalculator::AddConst), 105},
		{"sp", FTestAdd::CreateSP(Shared, &FCalculator::Add), 1005},
		{"weak lambda", FTestAdd::CreateWeakLambda(&Tracked, [](int32 A, int32 B) { return A - B; }), -1},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		ASSERT_TRUE(Case.Delegate.IsBound());
		EXPECT_EQ(Case.Delegate.Execute(2, 3), Case.Expected);
	}
}

TEST(DelegateTest, PayloadIsAppendedAfterCallArgumentsAndStoredByValue)
{
	FCalculator Calc;
	std::string Text = "abc";
	FTestAdd Delegate = FTestAdd::CreateRaw(&Calc, &FCalculator::AddPayload, 10, Text);
	Text = "changed after binding";
	EXPECT_EQ(Delegate.Execute(1, 2), 1 + 2 + 10 + 3);

	// Lambda payloads come after the call arguments too, in order.
	std::string Order;
	TDelegate<void(char)> Lambda = TDelegate<void(char)>::CreateLambda(
		[&Order](char Call, char P1, char P2) { Order = {Call, P1, P2}; }, 'x', 'y');
	Lambda.Execute('c');
	EXPECT_EQ(Order, "cxy");
}

TEST(DelegateTest, ReferenceArgumentsReachTheCaller)
{
	FTestTwoParams Delegate;
	Delegate.BindLambda([](int32& Out, int32 In) { Out = In * 3; });
	int32 Result = 0;
	EXPECT_TRUE(Delegate.ExecuteIfBound(Result, 7));
	EXPECT_EQ(Result, 21);
}

TEST(DelegateTest, MutableLambdaKeepsItsState)
{
	FTestRetVal Counter = FTestRetVal::CreateLambda([Count = 0]() mutable { return ++Count; });
	Counter.Execute();
	Counter.Execute();
	EXPECT_EQ(Counter.Execute(), 3);
	FTestRetVal Copy = Counter;  // copies the state at this point
	EXPECT_EQ(Copy.Execute(), 4);
	EXPECT_EQ(Counter.Execute(), 4);
}

TEST(DelegateTest, SharedPointerBindingIsWeak)
{
	TSharedPtr<FCalculator> Shared = MakeShared<FCalculator>();
	TWeakPtr<FCalculator> Watch = Shared.ToSharedRef();
	FTestVoid Delegate;
	Delegate.BindSP(Shared.ToSharedRef(), &FCalculator::Touch);
	EXPECT_TRUE(Delegate.IsBoundToObject(Shared.Get()));
	EXPECT_TRUE(Delegate.ExecuteIfBound());
	EXPECT_EQ(Shared->Calls, 1);

	Shared.Reset();
	EXPECT_FALSE(Watch.IsValid()) << "the delegate must not keep the object alive";
	EXPECT_FALSE(Delegate.IsBound());
	EXPECT_FALSE(Delegate.ExecuteIfBound());
}

TEST(DelegateTest, BindSPFromThisUsesSharedFromThis)
{
	TSharedPtr<FSharedCalculator> Shared = MakeShared<FSharedCalculator>();
	FTestVoid Delegate = Shared->MakeSelfDelegate();
	Delegate.Execute();
	EXPECT_EQ(Shared->Calls, 1);

	FTestVoid SPLambda = FTestVoid::CreateSPLambda(Shared.ToSharedRef(), [&Shared]() { Shared->Calls += 10; });
	SPLambda.Execute();
	EXPECT_EQ(Shared->Calls, 11);

	Shared.Reset();
	EXPECT_FALSE(Delegate.ExecuteIfBound());
	EXPECT_FALSE(SPLambda.IsBound());
}

TEST(DelegateTest, ObjectBindingsSkipDeadObjects)
{
	FTrackedObject Object;
	FTestVoid Method = FTestVoid::CreateUObject(&Object, &FTrackedObject::Touch);
	int32 LambdaCalls = 0;
	FTestVoid Weak = FTestVoid::CreateWeakLambda(&Object, [&LambdaCalls]() { ++LambdaCalls; });
	FTestOneParam WithPayload;
	WithPayload.BindUObject(&Object, &FTrackedObject::AddScaled, 100);
	WithPayload.Execute(2);
	EXPECT_EQ(Object.Calls, 200);
	Object.Calls = 0;

	EXPECT_TRUE(Method.IsBoundToObject(&Object));
	EXPECT_TRUE(Method.ExecuteIfBound());
	EXPECT_TRUE(Weak.ExecuteIfBound());
	EXPECT_EQ(Object.Calls, 1);
	EXPECT_EQ(LambdaCalls, 1);

	Object.MarkDead();
	EXPECT_FALSE(Method.IsBound());
	EXPECT_FALSE(Method.ExecuteIfBound());
	EXPECT_FALSE(Weak.ExecuteIfBound());
	EXPECT_FALSE(WithPayload.ExecuteIfBound(1));
	EXPECT_EQ(Object.Calls, 1);
	EXPECT_EQ(LambdaCalls, 1);
	EXPECT_TRUE(Method.IsBoundToObject(&Object)) << "still names its object for removal";
}

TEST(DelegateTest, HandleFollowsCopiesAndRebinding)
{
	FTestVoid A = FTestVoid::CreateLambda([] {});
	const FDelegateHandle First = A.GetHandle();
	ASSERT_TRUE(First.IsValid());
	FTestVoid B = A;
	EXPECT_EQ(B.GetHandle(), First);

	A.BindLambda([] {});
	EXPECT_NE(A.GetHandle(), First);

	FTestVoid Moved = std::move(B);
	EXPECT_EQ(Moved.GetHandle(), First);
	Moved.Unbind();
	EXPECT_FALSE(Moved.IsBound());
	EXPECT_FALSE(Moved.GetHandle().IsValid());
}

TEST(DelegateTest, NineParameters)
{
	int32 Sum = 0;
	FTestNine Delegate = FTestNine::CreateLambda(
		[&Sum](int32 A, int32 B, int32 C, int32 D, int32 E, int32 F, int32 G, int32 H, int32 I) { Sum = A + B + C + D + E + F + G + H + I; });
	Delegate.Execute(1, 2, 3, 4, 5, 6, 7, 8, 9);
	EXPECT_EQ(Sum, 45);
}
