// A 64-bit counter updated atomically.
#pragma once

#include "CoreTypes.h"

#include <atomic>

class FThreadSafeCounter64
{
public:
	typedef int64 IntegerType;

	FThreadSafeCounter64() = default;
	FThreadSafeCounter64(const FThreadSafeCounter64& Other) : Counter(Other.GetValue()) {}
	FThreadSafeCounter64(int64 Value) : Counter(Value) {}
	void operator=(const FThreadSafeCounter64& Other) = delete;

	// Increment and Decrement return the new value.
	int64 Increment() { return Counter.fetch_add(1) + 1; }
	int64 Decrement() { return Counter.fetch_sub(1) - 1; }
	// Add, Subtract, Set and Reset return the old value.
	int64 Add(int64 Amount) { return Counter.fetch_add(Amount); }
	int64 Subtract(int64 Amount) { return Counter.fetch_sub(Amount); }
	int64 Set(int64 Value) { return Counter.exchange(Value); }
	int64 Reset() { return Counter.exchange(0); }
	int64 GetValue() const { return Counter.load(); }

private:
	std::atomic<int64> Counter{0};
};
