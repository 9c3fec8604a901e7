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

	// An e-mail address for a question, shown so that a person can tell it from every other one:
	// blanks at either end left out, and shown as a mark that names it ("[U+200B]") each character
	// inside it that Quotable would drop or change (a hidden character, a blank, a quotation mark or
	// a character drawn like one, a combining mark on nothing or stacked past two), each "[" (so no
	// text of the address reads as a mark), each character drawn like an ASCII one (a full-width or
	// small at sign or full stop, a one dot leader, a Latin or common letter whose confusable
	// skeleton is ASCII, such as a dotless i), each right-to-left character (which would move the
	// characters around it), and every character outside ASCII when the address as a whole is not
	// checkable as written (after the Unicode security mechanisms, UTS #39, as browsers show domain
	// names): not in NFC, of mixed scripts beyond the highly restrictive level, with invisible
	// characters or mixed digits, or as a whole confusable with an all-ASCII address. A longer address
	// is cut in its local part (before its last "@"), keeping the local part's start and end around
	// an ellipsis, never in a mark or its domain. Empty when nothing of it can be shown: no character
	// of its own is drawn, or its domain alone passes MaxChars.
	static FString Address(const FString& Text, int32 MaxChars);
	// The same, with the number of the address's characters the cut left out (0 when shown whole).
	static FString Address(const FString& Text, int32 MaxChars, int32& OutHiddenChars);
};
