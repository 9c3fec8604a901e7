// How important a log line is; lower values are more severe.
#pragma once

#include "CoreTypes.h"

class FString;

namespace ELogVerbosity
{
	enum Type : uint8
	{
		// Not used for lines: a category set to this logs nothing (except fatal errors).
		NoLogging = 0,
		// Logged, then the process stops.
		Fatal,
		Error,
		Warning,
		// Shown to the user; like Log otherwise.
		Display,
		Log,
		Verbose,
		VeryVerbose,

		All = VeryVerbose,
		NumVerbosity,
		VerbosityMask = 0xf,
		SetColor = 0x40,
		BreakOnLog = 0x80,
	};
}

static_assert(ELogVerbosity::NumVerbosity - 1 < ELogVerbosity::VerbosityMask, "verbosities must fit the mask");

// "NoLogging", "Fatal", "Error", "Warning", "Display", "Log", "Verbose", "VeryVerbose"; "Unknown" otherwise.
CORE_API const TCHAR* ToString(ELogVerbosity::Type Verbosity);

// The verbosity with this name (case-insensitive; "All" is VeryVerbose); NoLogging for anything else.
CORE_API ELogVerbosity::Type ParseLogVerbosityFromString(const FString& VerbosityString);
