// Log categories: a name, a runtime verbosity and a compile-time ceiling.
#pragma once

#include "CoreTypes.h"
#include "Logging/LogVerbosity.h"
#include "UObject/NameTypes.h"

#include <atomic>

class CORE_API FLogCategoryBase
{
public:
	FLogCategoryBase(const TCHAR* CategoryName, ELogVerbosity::Type InDefaultVerbosity, ELogVerbosity::Type InCompileTimeVerbosity);
	~FLogCategoryBase();

	FLogCategoryBase(const FLogCategoryBase&) = delete;
	FLogCategoryBase& operator=(const FLogCategoryBase&) = delete;

	// True when a line of this verbosity is not logged at the current setting.
	FORCEINLINE bool IsSuppressed(ELogVerbosity::Type VerbosityLevel) const
	{
		return !((VerbosityLevel & ELogVerbosity::VerbosityMask) <= Verbosity.load(std::memory_order_relaxed));
	}

	const FName& GetCategoryName() const { return CategoryFName; }
	ELogVerbosity::Type GetVerbosity() const { return Verbosity.load(std::memory_order_relaxed); }
	ELogVerbosity::Type GetDefaultVerbosity() const { return DefaultVerbosity; }
	ELogVerbosity::Type GetCompileTimeVerbosity() const { return CompileTimeVerbosity; }

	// Sets the runtime verbosity, capped by the compile-time verbosity.
	void SetVerbosity(ELogVerbosity::Type NewVerbosity);

	// Back to the verbosity the category was declared with.
	void ResetFromDefault() { SetVerbosity(DefaultVerbosity); }

	// The live category with this name, or nullptr. Categories register themselves while they exist.
	static FLogCategoryBase* FindCategory(const FName& CategoryName);

	// Sets the verbosity of a category by name; returns false when no such category exists.
	static bool SetVerbosityByName(const FName& CategoryName, ELogVerbosity::Type NewVerbosity);

private:
	std::atomic<ELogVerbosity::Type> Verbosity;
	const ELogVerbosity::Type DefaultVerbosity;
	const ELogVerbosity::Type CompileTimeVerbosity;
	const FName CategoryFName;
};

// A category whose verbosities are known at compile time; lines above CompileTimeVerbosity are
// removed by the compiler.
template <ELogVerbosity::Type InDefaultVerbosity, ELogVerbosity::Type InCompileTimeVerbosity>
class FLogCategory : public FLogCategoryBase
{
public:
	static_assert((InDefaultVerbosity & ELogVerbosity::VerbosityMask) < ELogVerbosity::NumVerbosity, "bad default verbosity");
	static_assert(InCompileTimeVerbosity < ELogVerbosity::NumVerbosity, "bad compile-time verbosity");

	static constexpr ELogVerbosity::Type CompileTimeVerbosity = InCompileTimeVerbosity;

	explicit FLogCategory(const TCHAR* CategoryName)
		: FLogCategoryBase(CategoryName, InDefaultVerbosity, InCompileTimeVerbosity)
	{
	}
};
