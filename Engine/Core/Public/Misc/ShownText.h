// Texts from outside (scripts, links, peers) as they are shown to the user: cut to a length the
// screen can hold, and, where the user is asked to decide on them, with nothing that breaks the
// line or reorders what is shown around it.
#pragma once

#include "CoreTypes.h"
#include "Containers/UnrealString.h"

struct CORE_API FShownText
{
	// Text cut to at most MaxChars UTF-16 units, never between the halves of a surrogate pair; a
	// text that was cut ends with an ellipsis (counted in MaxChars). Empty for MaxChars below 1.
	static FString Capped(const FString& Text, int32 MaxChars);

	// Text without control characters (C0 and C1 controls, DEL, the line and paragraph separators)
	// and bidirectional formatting characters (marks, embeddings, overrides, isolates), then cut as
	// Capped cuts. Only as much of a long text is read as the cut keeps.
	static FString Plain(const FString& Text, int32 MaxChars);
};
