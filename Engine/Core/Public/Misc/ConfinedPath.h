// Names that come from packages, documents, peers, links and scripts, kept inside the folder they
// are meant for: the one check every caller makes before such a name meets a folder.
#pragma once

#include "CoreTypes.h"
#include "Containers/UnrealString.h"

struct CORE_API FConfinedPath
{
	// A name usable as one file or folder name: not empty, not ".", no "..", no separator ('/' or
	// '\\'), no quote, colon or control character.
	static bool IsPlainName(const FString& Name);

	// GUID text: 32 hexadecimal digits, or 8-4-4-4-12 with hyphens, optionally in braces.
	static bool IsGuidText(const FString& Text);

	// The path holds a ".." step (between separators, '/' or '\\', or at either end).
	static bool HasParentStep(const FString& Path);

	// The relative path normalised (backslashes become slashes, empty and "." steps go) into
	// OutRelative; false for an empty or absolute path (a leading '/' or a drive letter), a ".."
	// step or a control character, with one log line for a refused one.
	static bool Normalise(const FString& Relative, FString& OutRelative);

	// Relative resolved inside Base as Normalise makes it (Base and the normalised path joined by
	// one '/', backslashes made slashes); false, and OutPath empty, when it is refused.
	static bool ResolveInside(const FString& Base, const FString& Relative, FString& OutPath);
};
