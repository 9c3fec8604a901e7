/*
 * Checks names and relative paths as text, so that a joined path stays under its base folder.
 * Normalise does the main work, and ResolveInside joins its result to the base. Nothing here looks
 * at the disk, so links are not followed or noticed.
 */
#include "Misc/ConfinedPath.h"

#include "CoreGlobals.h"
#include "Logging/LogMacros.h"
#include "Misc/Char.h"
#include "Misc/Paths.h"

namespace
{
	bool IsControl(TCHAR Char)
	{
		return Char < 0x20 || Char == 0x7f;
	}
}

bool FConfinedPath::IsPlainName(const FString& Name)
{
	// Two dots are refused anywhere in a name, so "a..b" fails here although HasParentStep and
	// Normalise let it pass.
	if (Name.IsEmpty() || Name == TEXT(".") || Name.Contains(TEXT("..")))
	{
		return false;
	}
	for (const TCHAR Char : Name)
	{
		if (Char == TCHAR('/') || Char == TCHAR('\\') || Char == TCHAR('"') || Char == TCHAR(':') || IsControl(Char))
		{
			return false;
		}
	}
	return true;
}

bool FConfinedPath::IsGuidText(const FString& Text)
{
	FString Digits = Text;
	// Braces are removed only as a pair; a single one fails the length or digit test below.
	if (Digits.StartsWith(TEXT("{")) && Digits.EndsWith(TEXT("}")))
	{
		Digits = Digits.Mid(1, Digits.Len() - 2);
	}
	const bool bDashed = Digits.Len() == 36;
	if (!bDashed && Digits.Len() != 32)
	{
		return false;
	}
	for (int32 Index = 0; Index < Digits.Len(); ++Index)
	{
		// These places split 36 characters into groups of 8, 4, 4, 4 and 12.
		const bool bDashPlace = bDashed && (Index == 8 || Index == 13 || Index == 18 || Index == 23);
		if (bDashPlace ? Digits[Index] != TCHAR('-') : !FChar::IsHexDigit(Digits[Index]))
		{
			return false;
		}
	}
	return true;
}

bool FConfinedPath::HasParentStep(const FString& Path)
{
	TArray<FString> Steps;
	Path.Replace(TEXT("\\"), TEXT("/")).ParseIntoArray(Steps, TEXT("/"), true);
	return Steps.Contains(TEXT(".."));
}

bool FConfinedPath::Normalise(const FString& Relative, FString& OutRelative)
{
	OutRelative.Reset();
	if (Relative.IsEmpty())
	{
		return false;
	}
	const FString Path = Relative.Replace(TEXT("\\"), TEXT("/"));
	// Refuses absolute paths and drive forms such as "C:x".
	bool bRefused = Path.StartsWith(TEXT("/")) || (Path.Len() >= 2 && Path[1] == TCHAR(':'));
	TArray<FString> Steps;
	// Empty steps are dropped, so "a//b" gives the same result as "a/b".
	Path.ParseIntoArray(Steps, TEXT("/"), true);
	for (const FString& Step : Steps)
	{
		bRefused = bRefused || Step == TEXT("..");
		for (const TCHAR Char : Step)
		{
			bRefused = bRefused || IsControl(Char);
		}
		// "a/./b\c" becomes "a/b/c".
		if (!bRefused && Step != TEXT("."))
		{
			OutRelative += OutRelative.IsEmpty() ? Step : TEXT("/") + Step;
		}
	}
	if (bRefused)
	{
		OutRelative.Reset();
		// The path may hold control characters, so it is escaped before it reaches the log.
		UE_LOG(LogCore, Warning, TEXT("A path that leaves its folder is refused: %s"), *Relative.ReplaceCharWithEscapedChar());
	}
	// A path such as "." is not refused with a warning, but nothing is left of it, so it still
	// returns false.
	return !bRefused && !OutRelative.IsEmpty();
}

bool FConfinedPath::ResolveInside(const FString& Base, const FString& Relative, FString& OutPath)
{
	FString Inside;
	if (!Normalise(Relative, Inside))
	{
		OutPath.Reset();
		return false;
	}
	// Only Relative has been checked; Base is used as the caller gave it.
	OutPath = Base.IsEmpty() ? Inside : (Base.EndsWith(TEXT("/")) ? Base + Inside : Base + TEXT("/") + Inside);
	FPaths::NormalizeFilename(OutPath);
	return true;
}
