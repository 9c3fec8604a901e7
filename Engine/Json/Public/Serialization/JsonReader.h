// Streaming JSON reader: ReadNext reports one notation at a time (with the member name in an
// object). Invalid text (RFC 8259's grammar: a control character in a string must be escaped; a
// number of any length reads as the nearest double) stops it with an error message that names the
// line and character.
// Nesting deeper than Engine ini [Json] MaxNestingDepth (at most, and by default,
// UE::Json::MaxNestingDepth), read as the reader is made, is refused. FJsonSerializer reads a whole
// document from a reader that has read nothing yet in one pass of its own, held to the same depth,
// and leaves the reader as if it had read the document notation by notation (a refused one too,
// from the step the pass refused).
#pragma once

#include "CoreMinimal.h"
#include "JsonGlobals.h"
#include "Serialization/JsonTypes.h"

namespace UE::Json::Private
{
	struct FReaderAccess;
}

template <class CharType = TCHAR>
class TJsonReader
{
	static_assert(std::is_same_v<CharType, TCHAR>, "JSON is read from TCHAR text");

public:
	explicit TJsonReader(FString InText);
	virtual ~TJsonReader() = default;

	static TSharedRef<TJsonReader<CharType>> Create(const FString& InText) { return MakeShared<TJsonReader<CharType>>(InText); }

	// The next notation; false at the end of the document or on an error (Notation is then Error).
	bool ReadNext(EJsonNotation& Notation);
	// Skips the rest of the object or array that was just started.
	bool SkipObject();
	bool SkipArray();

	// Member name of the last notation inside an object (empty in an array or at the top).
	const FString& GetIdentifier() const { return Identifier; }
	const FString& GetValueAsString() const { return StringValue; }
	double GetValueAsNumber() const { return NumberValue; }
	// The number exactly as written.
	const FString& GetValueAsNumberString() const { return StringValue; }
	bool GetValueAsBoolean() const { return bBoolValue; }

	const FString& GetErrorMessage() const { return ErrorMessage; }
	uint32 GetLineNumber() const
	{
		CountLines();
		return LineNumber;
	}
	uint32 GetCharacterNumber() const
	{
		CountLines();
		return CharacterNumber;
	}
	// True once the top-level value and any white space after it have been read.
	bool IsAtEnd() const { return bFinished && ErrorMessage.IsEmpty(); }

private:
	friend struct UE::Json::Private::FReaderAccess;

	struct FLevel
	{
		bool bObject = false;
		bool bHasMember = false;
	};

	bool Fail(const TCHAR* Message);
	bool AtEnd() const { return Position >= Text.Len(); }
	TCHAR Peek() const { return AtEnd() ? TCHAR(0) : Text[Position]; }
	TCHAR Next();
	void SkipWhitespace();
	bool ReadValue(EJsonNotation& Notation);
	bool ReadString(FString& Out);
	bool ReadNumber();
	bool ReadLiteral(const TCHAR* Literal);
	bool Skip(bool bObject);
	// After a whole document was read in one pass: the line and character of its end, counted on
	// first request.
	void CountLines() const;

	FString Text;
	int32 Position = 0;
	mutable uint32 LineNumber = 1;
	mutable uint32 CharacterNumber = 0;
	mutable bool bLinesUncounted = false;
	TArray<FLevel> Stack;
	int32 MaxDepth;
	bool bRootRead = false;
	bool bFinished = false;
	FString Identifier;
	FString StringValue;
	double NumberValue = 0.0;
	bool bBoolValue = false;
	FString ErrorMessage;
};

extern template class TJsonReader<TCHAR>;

template <class CharType = TCHAR>
class TJsonReaderFactory
{
public:
	static TSharedRef<TJsonReader<CharType>> Create(const FString& JsonString) { return MakeShared<TJsonReader<CharType>>(JsonString); }
};

using TJsonStringReader = TJsonReader<TCHAR>;
