// Parsing of command lines and command text: "Key=Value" lookups (quoted values may hold spaces),
// "-Switch" parameters, tokens, lines and command words. Matches ignore case and must start a word.
#pragma once

#include "CoreTypes.h"
#include "Containers/UnrealString.h"
#include "UObject/NameTypes.h"

struct CORE_API FParse
{
	// Finds Match (e.g. TEXT("Name=")) and reads the value after it: up to the closing quote when
	// it starts with '"', else up to white space (and ',' or ')' when bShouldStopOnSeparator).
	static bool Value(const TCHAR* Stream, const TCHAR* Match, FString& Value, bool bShouldStopOnSeparator = true);
	static bool Value(const TCHAR* Stream, const TCHAR* Match, TCHAR* Value, int32 MaxLen, bool bShouldStopOnSeparator = true);
	static bool Value(const TCHAR* Stream, const TCHAR* Match, FName& Name);
	static bool Value(const TCHAR* Stream, const TCHAR* Match, int32& Value);
	static bool Value(const TCHAR* Stream, const TCHAR* Match, uint32& Value);
	static bool Value(const TCHAR* Stream, const TCHAR* Match, int64& Value);
	static bool Value(const TCHAR* Stream, const TCHAR* Match, uint64& Value);
	static bool Value(const TCHAR* Stream, const TCHAR* Match, int8& Value);
	static bool Value(const TCHAR* Stream, const TCHAR* Match, uint8& Value);
	static bool Value(const TCHAR* Stream, const TCHAR* Match, int16& Value);
	static bool Value(const TCHAR* Stream, const TCHAR* Match, uint16& Value);
	static bool Value(const TCHAR* Stream, const TCHAR* Match, float& Value);
	static bool Value(const TCHAR* Stream, const TCHAR* Match, double& Value);

	// True when Match is present; OnOff is its value read with FCString::ToBool.
	static bool Bool(const TCHAR* Stream, const TCHAR* Match, bool& OnOff);

	// True when Stream holds "-Param" or "/Param" as a whole word.
	static bool Param(const TCHAR* Stream, const TCHAR* Param);

	// Reads the next white-space separated token (a quoted token may hold spaces; with UseEscape a
	// backslash escapes the next character inside quotes). False when no token is left.
	static bool Token(const TCHAR*& Str, FString& Arg, bool UseEscape);
	static bool Token(const TCHAR*& Str, TCHAR* Result, int32 MaxLen, bool UseEscape);
	static FString Token(const TCHAR*& Str, bool UseEscape);
	// Reads a quoted string at Buffer (with \" \\ \n \t escapes); false when Buffer has none.
	static bool QuotedString(const TCHAR* Buffer, FString& Value, int32* OutNumCharsRead = nullptr);

	// Reads one line. Unless bExact, "//" starts a comment to the end of the line and '|' ends
	// the line (command chaining). False when nothing was left.
	static bool Line(const TCHAR** Stream, FString& Result, bool bExact = false);
	static bool Line(const TCHAR** Stream, TCHAR* Result, int32 MaxLen, bool bExact = false);

	// When the next word of *Stream is Match, skips it and the white space after it.
	static bool Command(const TCHAR** Stream, const TCHAR* Match, bool bParseMightTriggerExecution = true);

	static uint32 HexNumber(const TCHAR* HexString);
	static uint64 HexNumber64(const TCHAR* HexString);
	static int32 HexDigit(TCHAR c);
};
