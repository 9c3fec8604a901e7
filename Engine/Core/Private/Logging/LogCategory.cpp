/*
 * Keeps a registry of live log categories, converts verbosity levels to and from text, and passes
 * messages to GLog. Categories add themselves on construction and remove themselves on
 * destruction, and settings reach them by name. One mutex guards the registry's list, while the
 * level itself is atomic and changes without it. Fatal messages end the process.
 */
#include "Logging/LogCategory.h"

#include "Containers/UnrealString.h"
#include "CoreGlobals.h"
#include "Logging/LogMacros.h"
#include "Misc/OutputDeviceRedirector.h"

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <mutex>
#include <vector>

namespace
{
	// Every live category, so that settings can find them by name. Never destroyed: categories in
	// other libraries may unregister during the process's static destruction.
	struct FCategoryRegistry
	{
		std::mutex Mutex;
		std::vector<FLogCategoryBase*> Categories;

		static FCategoryRegistry& Get()
		{
			static FCategoryRegistry* Registry = new FCategoryRegistry();
			return *Registry;
		}
	};

	// Indexed by the numeric verbosity, so the order has to follow the ELogVerbosity values;
	// ToString and the parser both depend on it.
	constexpr const TCHAR* VerbosityNames[] = {
		TEXT("NoLogging"), TEXT("Fatal"), TEXT("Error"), TEXT("Warning"),
		TEXT("Display"), TEXT("Log"), TEXT("Verbose"), TEXT("VeryVerbose"),
	};
}

const TCHAR* ToString(ELogVerbosity::Type Verbosity)
{
	const uint32 Index = Verbosity & ELogVerbosity::VerbosityMask;
	return Index < UE_ARRAY_COUNT(VerbosityNames) ? VerbosityNames[Index] : TEXT("Unknown");
}

// Case is ignored. Unrecognised text gives NoLogging, the same result as the word "NoLogging", so
// a caller cannot tell a typing mistake from a request for silence.
ELogVerbosity::Type ParseLogVerbosityFromString(const FString& VerbosityString)
{
	for (uint32 Index = 0; Index < UE_ARRAY_COUNT(VerbosityNames); ++Index)
	{
		if (VerbosityString.Equals(VerbosityNames[Index], ESearchCase::IgnoreCase))
		{
			return static_cast<ELogVerbosity::Type>(Index);
		}
	}
	if (VerbosityString.Equals(TEXT("All"), ESearchCase::IgnoreCase))
	{
		return ELogVerbosity::All;
	}
	return ELogVerbosity::NoLogging;
}

FLogCategoryBase::FLogCategoryBase(const TCHAR* CategoryName, ELogVerbosity::Type InDefaultVerbosity, ELogVerbosity::Type InCompileTimeVerbosity)
	: Verbosity(ELogVerbosity::NoLogging)
	, DefaultVerbosity(static_cast<ELogVerbosity::Type>(InDefaultVerbosity & ELogVerbosity::VerbosityMask))
	, CompileTimeVerbosity(InCompileTimeVerbosity)
	, CategoryFName(CategoryName)
{
	ResetFromDefault();
	// Registration comes last, so a lookup from another thread finds the name and levels already
	// set.
	FCategoryRegistry& Registry = FCategoryRegistry::Get();
	std::lock_guard<std::mutex> Guard(Registry.Mutex);
	Registry.Categories.push_back(this);
}

FLogCategoryBase::~FLogCategoryBase()
{
	FCategoryRegistry& Registry = FCategoryRegistry::Get();
	std::lock_guard<std::mutex> Guard(Registry.Mutex);
	std::erase(Registry.Categories, this);
}

void FLogCategoryBase::SetVerbosity(ELogVerbosity::Type NewVerbosity)
{
	// Flag bits outside the level are dropped, then the compile-time level caps the result: asking
	// for VeryVerbose (7) on a category compiled at Log (5) stores 5.
	const ELogVerbosity::Type Masked = static_cast<ELogVerbosity::Type>(NewVerbosity & ELogVerbosity::VerbosityMask);
	Verbosity.store(std::min(Masked, CompileTimeVerbosity), std::memory_order_relaxed);
}

// Gives the earliest registered category of that name, or null. The pointer is not owned and is
// good only while the category lives, since the lock ends on return.
FLogCategoryBase* FLogCategoryBase::FindCategory(const FName& CategoryName)
{
	FCategoryRegistry& Registry = FCategoryRegistry::Get();
	std::lock_guard<std::mutex> Guard(Registry.Mutex);
	for (FLogCategoryBase* Category : Registry.Categories)
	{
		if (Category->GetCategoryName() == CategoryName)
		{
			return Category;
		}
	}
	return nullptr;
}

bool FLogCategoryBase::SetVerbosityByName(const FName& CategoryName, ELogVerbosity::Type NewVerbosity)
{
	FCategoryRegistry& Registry = FCategoryRegistry::Get();
	std::lock_guard<std::mutex> Guard(Registry.Mutex);
	bool bFound = false;
	// No early exit: static categories in different source files may share a name, and all of them
	// get the level. SetVerbosity takes no lock, so calling it under the registry's mutex cannot
	// deadlock.
	for (FLogCategoryBase* Category : Registry.Categories)
	{
		if (Category->GetCategoryName() == CategoryName)
		{
			Category->SetVerbosity(NewVerbosity);
			bFound = true;
		}
	}
	return bFound;
}

namespace UE::Logging::Private
{
	void BasicLog(const FLogCategoryBase& Category, ELogVerbosity::Type Verbosity, const FString& Message)
	{
		GLog->Serialize(*Message, Verbosity, Category.GetCategoryName());
	}

	void BasicFatalLog(const FLogCategoryBase& Category, const ANSICHAR* File, int32 Line, const FString& Message)
	{
		FMsg::LogString(File, Line, Category.GetCategoryName(), ELogVerbosity::Fatal, Message);
		std::abort();  // LogString does not return for Fatal; kept for the compiler
	}
}

void FMsg::LogString(const ANSICHAR* File, int32 Line, const FName& Category, ELogVerbosity::Type Verbosity, const FString& Message)
{
	if ((Verbosity & ELogVerbosity::VerbosityMask) != ELogVerbosity::Fatal)
	{
		GLog->Serialize(*Message, Verbosity, Category);
		return;
	}
	GLog->Serialize(*Message, ELogVerbosity::Fatal, Category);
	// Flushed before abort, which runs no destructors, so that the fatal message is not left in a
	// buffer.
	GLog->Flush();
	std::fprintf(stderr, "Fatal error at %s:%d\n", File ? File : "?", Line);
	std::fflush(stderr);
	std::abort();
}
