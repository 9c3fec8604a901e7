// Bindings to engine objects: weak holding through the object hook, GetUObject, and calls by
// function name through the installed handler. A minimal UObject stands in for the object module.
#include "Delegates/Delegate.h"

#include <gtest/gtest.h>

#include <string>
#include <unordered_set>

// Liveness here is membership of the address in one shared set, so a pointer can be tested without
// being dereferenced.
class UObject
{
public:
	virtual ~UObject() { Live().erase(this); }
	UObject() { Live().insert(this); }
	// Ends the object's life for delegates only. The C++ object stays in place, so a test can
	// still read its members afterwards, and the destructor's second erase finds nothing to do.
	void MarkAsGarbage() { Live().erase(this); }
	static std::unordered_set<const UObject*>& Live()
	{
		static std::unordered_set<const UObject*> Set;
		return Set;
	}
};

// The hook the object module provides for its objects.
bool IsObjectAliveForDelegate(const UObject* Object)
{
	// Null is not in the set, as only constructors insert, so it counts as not alive.
	return UObject::Live().contains(Object);
}

namespace
{
	class UTestObject : public UObject
	{
	public:
		int32 Pings = 0;
		void Ping() { ++Pings; }
	};

	// Knows one function, "Scale": returns Arguments[0] * Arguments[1] (call argument, then payload).
	class FTestHandler final : public IDelegateUFunctionHandler
	{
	public:
		bool HasFunction(const UObject*, const FName& FunctionName) const override { return FunctionName == FName(TEXT("Scale")); }
		void Invoke(UObject* Object, const FName&, void* const* Arguments, int32 NumArguments, void* ReturnValue) const override
		{
			LastObject = Object;
			LastNumArguments = NumArguments;
			// With a single argument the factor is 1. Execute(7) on a binding with payload 3
			// arrives as {7, 3} and gives 21.
			const int32 Value = *static_cast<int32*>(Arguments[0]) * (NumArguments > 1 ? *static_cast<int32*>(Arguments[1]) : 1);
			if (ReturnValue)
			{
				*static_cast<int32*>(ReturnValue) = Value;
			}
			LastValue = Value;
		}
		// Mutable because Invoke is const but has to record what it was called with.
		mutable UObject* LastObject = nullptr;
		mutable int32 LastNumArguments = 0;
		mutable int32 LastValue = 0;
	};

	// Leaving the scope installs null, not the handler that was set before, so these scopes are
	// not meant to be nested.
	struct FHandlerScope
	{
		explicit FHandlerScope(IDelegateUFunctionHandler* Handler) { SetDelegateUFunctionHandler(Handler); }
		~FHandlerScope() { SetDelegateUFunctionHandler(nullptr); }
	};
}

DECLARE_DELEGATE_RetVal_OneParam(int32, FScaleDelegate, int32);
DECLARE_MULTICAST_DELEGATE_OneParam(FOnScale, int32);

TEST(UFunctionBindingTest, ObjectBindingsAreWeakAndExposeTheObject)
{
	UTestObject Object;
	FSimpleDelegate Delegate = FSimpleDelegate::CreateUObject(&Object, &UTestObject::Ping);
	EXPECT_EQ(Delegate.GetUObject(), &Object);
	EXPECT_EQ(FSimpleDelegate::CreateRaw(&Object, &UTestObject::Ping).GetUObject(), nullptr);

	FSimpleMulticastDelegate OnEvent;
	OnEvent.AddUObject(&Object, &UTestObject::Ping);
	// Adds 10 where Ping adds 1, so a total of 11 proves that both bindings ran exactly once.
	OnEvent.AddWeakLambda(&Object, [&Object] { Object.Pings += 10; });
	OnEvent.Broadcast();
	EXPECT_EQ(Object.Pings, 11);

	Object.MarkAsGarbage();
	EXPECT_EQ(Delegate.GetUObject(), nullptr);
	EXPECT_FALSE(Delegate.ExecuteIfBound());
	OnEvent.Broadcast();
	EXPECT_EQ(Object.Pings, 11);
	EXPECT_FALSE(OnEvent.IsBound());
}

TEST(UFunctionBindingTest, UnboundUntilAHandlerKnowsTheFunction)
{
	UTestObject Object;
	FScaleDelegate Delegate;
	Delegate.BindUFunction(&Object, FName(TEXT("Scale")), 3);
	// The name can be read although the delegate does not count as bound yet.
	EXPECT_TRUE(Delegate.GetDelegateInstanceProtected()->TryGetBoundFunctionName() == FName(TEXT("Scale")));
	EXPECT_FALSE(Delegate.IsBound()) << "no handler installed yet";

	FOnScale OnScale;
	const FDelegateHandle Handle = OnScale.AddUFunction(&Object, FName(TEXT("Scale")), 5);
	// A broadcast without a handler calls nothing, yet must not drop the binding: the broadcast
	// after installation still reaches it.
	OnScale.Broadcast(1);
	OnScale.AddLambda([](int32) {});  // compaction must keep the waiting binding

	FTestHandler Handler;
	// Declared after Handler, so it is destroyed first and no delegate can reach a dead handler.
	FHandlerScope Scope(&Handler);
	ASSERT_TRUE(Delegate.IsBound());
	EXPECT_EQ(Delegate.Execute(7), 21);
	EXPECT_EQ(Handler.LastObject, &Object);
	EXPECT_EQ(Handler.LastNumArguments, 2);

	OnScale.Broadcast(2);
	// Call argument 2 times payload 5; a broadcast has no result, so the value is read from the
	// handler.
	EXPECT_EQ(Handler.LastValue, 10);
	EXPECT_TRUE(OnScale.Remove(Handle));

	FScaleDelegate Unknown = FScaleDelegate::CreateUFunction(&Object, FName(TEXT("NoSuchFunction")));
	EXPECT_FALSE(Unknown.IsBound());

	Object.MarkAsGarbage();
	// The handler is still installed here, so only the object's end can unbind the delegate.
	EXPECT_FALSE(Delegate.IsBound());
}
