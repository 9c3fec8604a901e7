// What a link may name as the scene it opens: the one rule for package links and for the scene
// options of a launch link, so that no link reaches a file of the device the user did not choose.
#pragma once

#include "CoreMinimal.h"

struct VORNICRIZIZIRI_API FVornicLinkScene
{
	// Null when a link may open Scene; otherwise why not, as the end of one log line ("names a
	// network share"). A link may name a web address (http, https); a name relative to the scene it
	// comes from (or a web address without its scheme, whose port follows a host name: a name of
	// two labels or more, or "localhost") with no ".." step and no hidden folder or file; or, by an
	// absolute path with no ".." step, "?" or "#", hidden folder or system folder (/dev, /proc,
	// /sys), a package or scene file of this device that is a regular file where anything stands
	// there, judged by the same rule where its symbolic links lead. Never a quote or a control
	// character, another scheme (file:, data:, javascript:, smb:, ...), a home folder ("~/...") or
	// a network share ("\\host\share\..."). An empty scene names nothing and passes: its loading
	// says that nothing opened.
	static const TCHAR* WhyRefused(const FString& Scene);

	static bool IsOpenable(const FString& Scene) { return WhyRefused(Scene) == nullptr; }

	// A double quote or a control character (C0 or DEL) in Text: what no link value may hold.
	static bool HasQuoteOrControl(const FString& Text);
};
