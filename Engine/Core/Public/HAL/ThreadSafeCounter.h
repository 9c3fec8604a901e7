// A 32-bit counter updated atomically.
#pragma once

#include "CoreTypes.h"

#include <atomic>

class FThreadSafeCounter
{
public:
	typedef int32 IntegerType;

	FThreadSafeCounter() = default;
	FThreadSafeCounter(const FThreadSafeCounter& Other) : Counter(Other.GetValue()) {}
	FThreadSafeCounter(int32 Value) : Counter(Value) {}
	void operator=(const FThreadSafeCounter& Other) = delete;

	// Increment and Decrement return the new value.
	int32 Increment() { return Counter.fetch_add(1) + 1; }
	int32 Decrement() { return Counter.fetch_sub(1) - 1; }
	// Add, Subtract, Set and Reset return the old value.
	int32 Add(int32 Amount) { return Counter.fetch_add(Amount); }
	int32 Subtract(int32 Amount) { return Counter.fetch_sub(Amount); }
	int32 Set(int32 Value) { return Counter.exchange(Value); }
	int32 Reset() { return Counter.exchange(0); }
	int32 GetValue() const { return Counter.load(); }

private:
	std::atomic<int32> Counter{0};
};
