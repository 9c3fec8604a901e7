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

	// Text without the characters that show nothing of their own or change how the text around
	// them shows: controls (C0 and C1, DEL), line and paragraph separators, format characters
	// (bidirectional marks, embeddings, overrides and isolates, zero-width characters, tags), other
	// default-ignorable characters (fillers, variation selectors), and combining marks (nonspacing
	// and enclosing) stacked past two on one letter or standing on none (on a blank, a punctuation
	// mark or nothing; a mark that composes with its letter becomes the composed letter); then cut
	// as Capped cuts. Only as much of a long text is read as the cut keeps.
	static FString Plain(const FString& Text, int32 MaxChars);

	// Plain, for a text shown between quotation marks (a name in a question): each run of quotation
	// marks of the text itself and of characters drawn like one (primes, accents, the gershayim, the
	// ditto mark, modifier letters, ornaments) becomes one modifier apostrophe (U+02BC), which takes
	// no combining mark, so that nothing in it is drawn as a double mark that closes the marks
	// around it and writes the rest of the question.
	static FString Quotable(const FString& Text, int32 MaxChars);

	// Quotable, for a name or an address in a question: each run of blanks (white space, and the
	// characters drawn as nothing, such as the Braille blank U+2800 and the Hangul fillers) becomes
	// one space and none is kept at either end, before the cut, so that padding cannot push what
	// follows it out of the text shown.
	static FString QuotableName(const FString& Text, int32 MaxChars);

	// An e-mail address for a question, shown as it is: blanks at either end left out, and each
	// character inside it that Quotable would drop or change (a hidden character, a blank, a
	// quotation mark or a character drawn like one, a combining mark on nothing or stacked past two)
	// shown as a mark that names it ("[U+200B]"), so that no address reads as another. A longer
	// address is cut with an ellipsis in its local part (before its last "@"), never in a mark or its
	// domain. Empty when nothing of it can be shown: no character of its own is drawn, or its domain
	// alone passes MaxChars.
	static FString Address(const FString& Text, int32 MaxChars);
};
