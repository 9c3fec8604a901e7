// A bool read and written atomically.
#pragma once

#include "CoreTypes.h"

#include <atomic>

class FThreadSafeBool
{
public:
	FThreadSafeBool(bool bValue = false) : Value(bValue) {}
	FThreadSafeBool(const FThreadSafeBool& Other) : Value(static_cast<bool>(Other)) {}

	operator bool() const { return Value.load(); }
	FThreadSafeBool& operator=(bool bNewValue)
	{
		Value.store(bNewValue);
		return *this;
	}
	FThreadSafeBool& operator=(const FThreadSafeBool& Other)
	{
		Value.store(static_cast<bool>(Other));
		return *this;
	}
	bool operator==(bool bOther) const { return Value.load() == bOther; }
	bool operator!=(bool bOther) const { return Value.load() != bOther; }

	// Sets the value and returns the one it replaced.
	bool AtomicSet(bool bNewValue) { return Value.exchange(bNewValue); }

private:
	std::atomic<bool> Value;
};
