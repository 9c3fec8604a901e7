// Log categories and UE_LOG.
//
//   DECLARE_LOG_CATEGORY_EXTERN(LogMyArea, Log, All);      // in a header
//   DEFINE_LOG_CATEGORY(LogMyArea);                        // in one .cpp
//   DEFINE_LOG_CATEGORY_STATIC(LogLocal, Warning, All);    // private to one .cpp
//   UE_LOG(LogMyArea, Warning, TEXT("Could not open %s"), *Path);
//
// A line is formatted with FString::Printf and handed to GLog with its category and verbosity.
// Lines above the category's compile-time verbosity are compiled out; lines above its runtime
// verbosity are skipped without formatting. Fatal lines are always logged, then the process stops.
#pragma once

#include "Containers/UnrealString.h"
#include "CoreTypes.h"
#include "Logging/LogCategory.h"
#include "Logging/LogVerbosity.h"

#include <type_traits>

namespace UE::Logging::Private
{
	// Hands a formatted line to GLog.
	CORE_API void BasicLog(const FLogCategoryBase& Category, ELogVerbosity::Type Verbosity, const FString& Message);

	// Logs the line as Fatal, flushes every device and stops the process.
	[[noreturn]] CORE_API void BasicFatalLog(const FLogCategoryBase& Category, const ANSICHAR* File, int32 Line, const FString& Message);
}

// Logging with a verbosity known only at run time (category by name).
struct CORE_API FMsg
{
	template <typename... ArgTypes>
	static void Logf(const ANSICHAR* File, int32 Line, const FName& Category, ELogVerbosity::Type Verbosity, const TCHAR* Fmt, const ArgTypes&... Args)
	{
		LogString(File, Line, Category, Verbosity, FString::Printf(Fmt, Args...));
	}

	// Sends the line to GLog (stops the process after a Fatal line).
	static void LogString(const ANSICHAR* File, int32 Line, const FName& Category, ELogVerbosity::Type Verbosity, const FString& Message);
};

#define DECLARE_LOG_CATEGORY_EXTERN(CategoryName, DefaultVerbosity, CompileTimeVerbosity) \
	extern struct FLogCategory##CategoryName : public FLogCategory<ELogVerbosity::DefaultVerbosity, ELogVerbosity::CompileTimeVerbosity> \
	{ \
		FLogCategory##CategoryName() : FLogCategory(TEXT(#CategoryName)) {} \
	} CategoryName

#define DEFINE_LOG_CATEGORY(CategoryName) FLogCategory##CategoryName CategoryName

#define DEFINE_LOG_CATEGORY_STATIC(CategoryName, DefaultVerbosity, CompileTimeVerbosity) \
	static struct FLogCategory##CategoryName : public FLogCategory<ELogVerbosity::DefaultVerbosity, ELogVerbosity::CompileTimeVerbosity> \
	{ \
		FLogCategory##CategoryName() : FLogCategory(TEXT(#CategoryName)) {} \
	} CategoryName

// A category that is a static member of a class; define it with DEFINE_LOG_CATEGORY_CLASS(Class, Name).
#define DECLARE_LOG_CATEGORY_CLASS(CategoryName, DefaultVerbosity, CompileTimeVerbosity) \
	static struct FLogCategory##CategoryName : public FLogCategory<ELogVerbosity::DefaultVerbosity, ELogVerbosity::CompileTimeVerbosity> \
	{ \
		FLogCategory##CategoryName() : FLogCategory(TEXT(#CategoryName)) {} \
	} CategoryName

#define DEFINE_LOG_CATEGORY_CLASS(Class, CategoryName) Class::FLogCategory##CategoryName Class::CategoryName

#define UE_LOG(CategoryName, Verbosity, Format, ...) \
	do \
	{ \
		using FVornicLogCategoryType = std::remove_cvref_t<decltype(CategoryName)>; \
		constexpr ELogVerbosity::Type VornicLogVerbosity = ELogVerbosity::Verbosity; \
		if constexpr ((VornicLogVerbosity & ELogVerbosity::VerbosityMask) == ELogVerbosity::Fatal) \
		{ \
			::UE::Logging::Private::BasicFatalLog(CategoryName, __FILE__, __LINE__, FString::Printf(Format __VA_OPT__(,) __VA_ARGS__)); \
		} \
		else if constexpr ((VornicLogVerbosity & ELogVerbosity::VerbosityMask) <= FVornicLogCategoryType::CompileTimeVerbosity) \
		{ \
			if (!CategoryName.IsSuppressed(VornicLogVerbosity)) \
			{ \
				::UE::Logging::Private::BasicLog(CategoryName, VornicLogVerbosity, FString::Printf(Format __VA_OPT__(,) __VA_ARGS__)); \
			} \
		} \
	} while (0)

// UE_LOG when Condition holds (Condition is evaluated only when the line could be logged).
#define UE_CLOG(Condition, CategoryName, Verbosity, Format, ...) \
	do \
	{ \
		using FVornicLogCategoryType = std::remove_cvref_t<decltype(CategoryName)>; \
		constexpr ELogVerbosity::Type VornicLogVerbosity = ELogVerbosity::Verbosity; \
		if constexpr ((VornicLogVerbosity & ELogVerbosity::VerbosityMask) == ELogVerbosity::Fatal || \
			(VornicLogVerbosity & ELogVerbosity::VerbosityMask) <= FVornicLogCategoryType::CompileTimeVerbosity) \
		{ \
			if (Condition) \
			{ \
				UE_LOG(CategoryName, Verbosity, Format __VA_OPT__(,) __VA_ARGS__); \
			} \
		} \
	} while (0)

// True when a line of this verbosity in this category would be logged now.
#define UE_LOG_ACTIVE(CategoryName, Verbosity) \
	(((ELogVerbosity::Verbosity & ELogVerbosity::VerbosityMask) <= std::remove_cvref_t<decltype(CategoryName)>::CompileTimeVerbosity) && \
		!CategoryName.IsSuppressed(ELogVerbosity::Verbosity))

#define UE_GET_LOG_VERBOSITY(CategoryName) CategoryName.GetVerbosity()
#define UE_SET_LOG_VERBOSITY(CategoryName, Verbosity) CategoryName.SetVerbosity(ELogVerbosity::Verbosity)

// The Core categories (LogTemp, LogCore, ...) live in CoreGlobals.h.
#include "CoreGlobals.h"
