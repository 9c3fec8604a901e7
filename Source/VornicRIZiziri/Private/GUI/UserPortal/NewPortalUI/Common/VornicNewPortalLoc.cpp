/*
 * Looks up interface texts by key in one string table, loaded on first use, and falls back to the
 * caller's text when the key is not found. The count variant puts a number into the text it gets
 * this way.
 */
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLoc.h"

#include "Internationalization/StringTable.h"
#include "Internationalization/Text.h"

const FName LOC_VornicNewStrings(TEXT("/Game/StringTables/NewStrings.NewStrings"));

namespace VornicNewPortalLocImpl
{
	// The table is loaded at most once per process; a failed load is not tried again.
	bool GNewStringsLoadAttempted = false;

	// The flag is set before the load, which is why a failure is not retried.
	void EnsureNewStringsTableLoaded()
	{
		if (!GNewStringsLoadAttempted)
		{
			GNewStringsLoadAttempted = true;
			FStringTableRegistry::Get().FindOrLoadStringTable(LOC_VornicNewStrings, EStringTableLoadingPolicy::FindOrLoad);
		}
	}
}

// OutText is written only on success; a null or empty key returns false without loading the table.
bool VornicNewPortalLocFind(const TCHAR* Key, FString& OutText)
{
	if (!Key || !*Key)
	{
		return false;
	}
	VornicNewPortalLocImpl::EnsureNewStringsTableLoaded();
	FString Found;
	// Find only: the table was loaded (or its load failed) above.
	if (!FStringTableRegistry::Get().FindDisplayString(LOC_VornicNewStrings, FString(Key), EStringTableLoadingPolicy::Find, Found))
	{
		return false;
	}
	OutText = MoveTemp(Found);
	return true;
}

FString VornicNewPortalLoc(const TCHAR* Key, const TCHAR* Fallback)
{
	FString Text;
	if (VornicNewPortalLocFind(Key, Text))
	{
		return Text;
	}
	return Fallback ? FString(Fallback) : FString();
}

// Count is argument 0: the pattern "{0} files" with 3 gives "3 files".
FString VornicNewPortalLocCount(const TCHAR* Key, const TCHAR* FallbackFormat, int32 Count)
{
	const FString Pattern = VornicNewPortalLoc(Key, FallbackFormat);
	FFormatOrderedArguments Arguments;
	Arguments.Add(FFormatArgumentValue(Count));
	return FText::Format(FTextFormat(FText::FromString(Pattern)), Arguments).ToString();
}
