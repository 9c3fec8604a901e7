// The portal's text lookup: every portal text is looked up by key in the portal string table
// (LOC_VornicNewStrings), with the English text written at the call site as the fallback; counted texts
// are format patterns with one argument (plural forms by the current culture's rules).
// VornicNewPortalLoc itself is declared with the viewer's globals.
#pragma once

#include "CoreMinimal.h"
#include "System/VornicRIZiziriGlobals.h"

// The portal string table's id: the path of the asset it is loaded from (the viewer's table, same asset).
extern VORNICRIZIZIRI_API const FName LOC_VornicNewStrings;

// True, with the table's text for the current culture in OutText, when the table has the key;
// false (OutText untouched) otherwise.
VORNICRIZIZIRI_API bool VornicNewPortalLocFind(const TCHAR* Key, FString& OutText);
// The looked-up (or fallback) pattern formatted with Count as its only argument.
VORNICRIZIZIRI_API FString VornicNewPortalLocCount(const TCHAR* Key, const TCHAR* FallbackFormat, int32 Count);
