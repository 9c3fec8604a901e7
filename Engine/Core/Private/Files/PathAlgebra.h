// Path string algebra on UTF-16 standard strings; FPaths wraps these for FString.
// Paths use '/' as separator; '\\' is accepted as a separator on input.
#pragma once

#include <string>
#include <string_view>
#include <initializer_list>

namespace UE::Files::Private
{
	using FPathView = std::u16string_view;
	using FPathString = std::u16string;

	inline bool IsSlash(char16_t C) { return C == u'/' || C == u'\\'; }

	// Joins parts with exactly one '/' between them; an empty part after the first adds a trailing '/'.
	FPathString CombinePaths(std::initializer_list<FPathView> Parts);
	// Backslashes to '/'.
	void NormalizeFilename(FPathString& Path);
	// Backslashes to '/', and a trailing '/' removed unless the path is a root ("/" or "C:/").
	void NormalizeDirectoryName(FPathString& Path);
	// Removes "." components and "dir/.." pairs. Returns false (path unchanged) when ".." would
	// climb above the start of the path.
	bool CollapseRelativeDirectories(FPathString& Path);
	// Runs of '/' become one '/'.
	void RemoveDuplicateSlashes(FPathString& Path);

	bool IsRelative(FPathView Path);
	bool IsDrive(FPathView Path);
	// Base joined with a relative Path (an absolute Path is kept), normalised and collapsed.
	FPathString ConvertRelativePathToFull(FPathView Base, FPathView Path);
	// Rewrites Path relative to the folder of RelativeTo (a directory must end with '/').
	bool MakePathRelativeTo(FPathString& Path, FPathView RelativeTo);

	FPathString GetCleanFilename(FPathView Path);
	FPathString GetBaseFilename(FPathView Path, bool bRemovePath);
	FPathString GetExtension(FPathView Path, bool bIncludeDot);
	FPathString GetPath(FPathView Path);
	FPathString GetPathLeaf(FPathView Path);
	// Replaces an existing extension (NewExtension with or without its dot; empty removes it).
	FPathString ChangeExtension(FPathView Path, FPathView NewExtension);
	// Like ChangeExtension, but adds the extension when the path has none.
	FPathString SetExtension(FPathView Path, FPathView NewExtension);
	void Split(FPathView Path, FPathString& PathPart, FPathString& FilenamePart, FPathString& ExtensionPart);

	// Case-insensitive (ASCII) equality of two UTF-16 strings.
	bool EqualsIgnoreCase(FPathView A, FPathView B);
	// True when Path equals Directory or lies below it (both already full and normalised).
	bool IsUnderDirectory(FPathView Path, FPathView Directory);
	// Checks for characters that no path may hold; fills Reason when it fails.
	bool ValidatePath(FPathView Path, FPathString& Reason);
	// True when Name matches a wildcard pattern with '*' and '?', ignoring ASCII case.
	bool MatchesWildcard(FPathView Name, FPathView Pattern);
}
