/*
 * Reads JSON text step by step: each call of ReadNext consumes one notation and leaves its name
 * and value in the reader's fields. Stack holds one level per open container and decides whether
 * an end, a comma, a member name or a value may come next, so nesting costs no recursion.
 * ReadValue picks the reading of strings, numbers and literals by the first unit. Position,
 * LineNumber and CharacterNumber have to advance together, because Fail puts them into its
 * message, and the first failure ends the reading for good. A separate check for scalar texts runs
 * on the one-pass scanner instead.
 */
#include "Serialization/JsonReader.h"

#include "JsonNumbers.h"
#include "JsonScanner.h"
#include "Misc/LimitSetting.h"
#include "Policies/JsonPrintPolicy.h"

#include <string>

namespace
{
	// The writer and the comparisons of values recurse once per level and stop at the constant:
	// the setting may only lower it.
	const TLimitSetting<int32> MaxReadNesting(TEXT("Json"), TEXT("MaxNestingDepth"), UE::Json::MaxNestingDepth, 1, UE::Json::MaxNestingDepth);
}

// The constructor copies this into MaxDepth, so a reader keeps the depth it was made with.
int32 UE::Json::GetMaxReadNesting()
{
	return MaxReadNesting.Get();
}

// True for a number, true, false or null that fills the whole text: "12" passes, while " 12",
// "1e999" and a quoted string do not.
bool UE::Json::IsScalarText(const FString& Text)
{
	// Read by the readers' own scanner, so that a number out of range is none either.
	struct FScalarSink
	{
		bool bScalar = false;
		bool bContainer = false;
		void BeginObject() { bContainer = true; }
		void BeginArray() { bContainer = true; }
		void EndObject() {}
		void EndArray() {}
		bool Key(const TCHAR*, int32) { return false; }
		// A string is no scalar here, so it raises the same flag that rules out containers.
		void String(const TCHAR*, int32) { bContainer = true; }
		void Number(double, const TCHAR*, const TCHAR*) { bScalar = true; }
		void Boolean(bool) { bScalar = true; }
		void Null() { bScalar = true; }
	};
	const auto IsSpace = [](TCHAR C) { return C == u' ' || C == u'\t' || C == u'\n' || C == u'\r'; };
	// Scan skips white space around the document, so both ends are checked here; the empty test
	// comes first because Text[0] needs a unit.
	if (Text.IsEmpty() || IsSpace(Text[0]) || IsSpace(Text[Text.Len() - 1]))
	{
		return false;
	}
	FScalarSink Sink;
	// Depth 1 still lets one container open: "[1]" scans and sets both flags, which is why the
	// result tests bContainer as well as bScalar.
	UE::Json::Private::TJsonScanner<FScalarSink> Scanner(*Text, *Text + Text.Len(), Sink, 1);
	return Scanner.Scan() && Sink.bScalar && !Sink.bContainer;
}

template <class CharType>
TJsonReader<CharType>::TJsonReader(FString InText)
	: Text(MoveTemp(InText)), MaxDepth(UE::Json::GetMaxReadNesting())
{
}

// Reading a whole document in one pass moves Position without counting lines and sets
// bLinesUncounted; the count is made here at the first need, then kept.
template <class CharType>
void TJsonReader<CharType>::CountLines() const
{
	if (!bLinesUncounted)
	{
		return;
	}
	bLinesUncounted = false;
	UE::Json::Private::LineAndCharacterAt(*Text, *Text + Position, LineNumber, CharacterNumber);
}

// Keeps only the first message, placed where the reader stands now, and returns false so that
// callers can return it directly.
template <class CharType>
bool TJsonReader<CharType>::Fail(const TCHAR* Message)
{
	if (ErrorMessage.IsEmpty())
	{
		ErrorMessage = FString::Printf(TEXT("%s. Line: %u Ch: %u"), Message, LineNumber, CharacterNumber);
	}
	return false;
}

// Takes one unit and keeps the place in step: after "a\nb" the line is 2 and the character 1. At
// the end it returns zero and moves nothing.
template <class CharType>
TCHAR TJsonReader<CharType>::Next()
{
	if (AtEnd())
	{
		return TCHAR(0);
	}
	const TCHAR C = Text[Position++];
	if (C == TCHAR('\n'))
	{
		++LineNumber;
		CharacterNumber = 0;
	}
	else
	{
		++CharacterNumber;
	}
	return C;
}

template <class CharType>
void TJsonReader<CharType>::SkipWhitespace()
{
	while (!AtEnd())
	{
		const TCHAR C = Peek();
		if (C != TCHAR(' ') && C != TCHAR('\t') && C != TCHAR('\n') && C != TCHAR('\r'))
		{
			break;
		}
		Next();
	}
}

// False means either a clean end (bFinished, no message) or a failure (ErrorMessage set). For
// {"a":1} the calls give ObjectStart, Number named a, ObjectEnd, then false.
template <class CharType>
bool TJsonReader<CharType>::ReadNext(EJsonNotation& Notation)
{
	Notation = EJsonNotation::Error;
	if (!ErrorMessage.IsEmpty() || bFinished)
	{
		return false;
	}
	// Ends, array elements and the top-level value thus have an empty name; only a member read
	// whole sets one.
	Identifier.Reset();

	SkipWhitespace();
	if (Stack.Num() == 0)
	{
		if (bRootRead)
		{
			if (!AtEnd())
			{
				return Fail(TEXT("Unexpected content after the end of the document"));
			}
			bFinished = true;
			return false;
		}
		if (AtEnd())
		{
			return Fail(TEXT("Unexpected end of the document"));
		}
		// After a scalar root the stack stays empty, so this flag is what sends the next call to
		// the check for trailing content.
		bRootRead = true;
		return ReadValue(Notation);
	}

	// This reference points into Stack, and ReadValue may add a level and move the storage: don't
	// use Level after that call.
	FLevel& Level = Stack.Last();
	const TCHAR Close = Level.bObject ? TCHAR('}') : TCHAR(']');
	if (Peek() == Close)
	{
		Next();
		Notation = Level.bObject ? EJsonNotation::ObjectEnd : EJsonNotation::ArrayEnd;
		Stack.Pop();
		return true;
	}
	if (Level.bHasMember)
	{
		if (AtEnd())
		{
			return Fail(TEXT("Unexpected end of the document"));
		}
		if (Peek() != TCHAR(','))
		{
			return Fail(Level.bObject ? TEXT("Expected ',' or '}'") : TEXT("Expected ',' or ']'"));
		}
		Next();
		SkipWhitespace();
		// An end was already accepted above, so one found here can only follow a comma.
		if (Peek() == Close)
		{
			return Fail(TEXT("Trailing comma"));
		}
	}
	// Set before the value is read: in [[1],2] the outer level must already want a comma when the
	// inner array closes.
	Level.bHasMember = true;
	if (Level.bObject)
	{
		if (AtEnd())
		{
			return Fail(TEXT("Unexpected end of the document"));
		}
		if (Peek() != TCHAR('"'))
		{
			return Fail(TEXT("Expected a member name"));
		}
		// Kept apart from StringValue, so a name never replaces the last string or number value.
		FString Name;
		if (!ReadString(Name))
		{
			return false;
		}
		SkipWhitespace();
		if (Peek() != TCHAR(':'))
		{
			return Fail(TEXT("Expected ':' after a member name"));
		}
		Next();
		SkipWhitespace();
		if (!ReadValue(Notation))
		{
			return false;
		}
		Identifier = MoveTemp(Name);
		return true;
	}
	return ReadValue(Notation);
}

template <class CharType>
bool TJsonReader<CharType>::ReadValue(EJsonNotation& Notation)
{
	Notation = EJsonNotation::Error;
	const TCHAR C = Peek();
	switch (C)
	{
	case TCHAR('{'):
	case TCHAR('['):
		// Checked before the bracket is taken, so the message points at it: with MaxDepth 1, [[1]]
		// fails at character 1.
		if (Stack.Num() >= MaxDepth)
		{
			return Fail(TEXT("Nesting too deep"));
		}
		Next();
		Stack.Add(FLevel{C == TCHAR('{'), false});
		Notation = C == TCHAR('{') ? EJsonNotation::ObjectStart : EJsonNotation::ArrayStart;
		return true;
	case TCHAR('"'):
		if (!ReadString(StringValue))
		{
			return false;
		}
		Notation = EJsonNotation::String;
		return true;
	case TCHAR('t'):
		if (!ReadLiteral(TEXT("true")))
		{
			return false;
		}
		bBoolValue = true;
		Notation = EJsonNotation::Boolean;
		return true;
	case TCHAR('f'):
		if (!ReadLiteral(TEXT("false")))
		{
			return false;
		}
		bBoolValue = false;
		Notation = EJsonNotation::Boolean;
		return true;
	case TCHAR('n'):
		if (!ReadLiteral(TEXT("null")))
		{
			return false;
		}
		Notation = EJsonNotation::Null;
		return true;
	default:
		break;
	}
	if (C == TCHAR('-') || (C >= TCHAR('0') && C <= TCHAR('9')))
	{
		if (!ReadNumber())
		{
			return false;
		}
		Notation = EJsonNotation::Number;
		return true;
	}
	// Tells a text that ran out from a unit that can begin no value.
	if (AtEnd())
	{
		return Fail(TEXT("Unexpected end of the document"));
	}
	return Fail(TEXT("Invalid Json Token"));
}

// Takes units as they match, so a failure is placed at the first wrong one: "trux" fails at
// character 3.
template <class CharType>
bool TJsonReader<CharType>::ReadLiteral(const TCHAR* Literal)
{
	for (const TCHAR* P = Literal; *P; ++P)
	{
		if (Peek() != *P)
		{
			return Fail(TEXT("Invalid Json Token"));
		}
		Next();
	}
	const TCHAR After = Peek();
	if ((After >= TCHAR('a') && After <= TCHAR('z')) || (After >= TCHAR('A') && After <= TCHAR('Z')) || (After >= TCHAR('0') && After <= TCHAR('9')) || After == TCHAR('_'))
	{
		return Fail(TEXT("Invalid Json Token"));
	}
	return true;
}

namespace
{
	// Returns -1 for a unit that is no hex digit, since 0 is a valid result.
	int32 HexValue(TCHAR C)
	{
		if (C >= TCHAR('0') && C <= TCHAR('9'))
		{
			return C - TCHAR('0');
		}
		if (C >= TCHAR('a') && C <= TCHAR('f'))
		{
			return C - TCHAR('a') + 10;
		}
		if (C >= TCHAR('A') && C <= TCHAR('F'))
		{
			return C - TCHAR('A') + 10;
		}
		return -1;
	}
}

// The caller must have seen the opening quote, which is dropped unchecked. On failure Out keeps
// what was read so far.
template <class CharType>
bool TJsonReader<CharType>::ReadString(FString& Out)
{
	Out.Reset();
	Next(); // opening quote
	while (true)
	{
		if (AtEnd())
		{
			return Fail(TEXT("Unterminated string"));
		}
		// Copy a run of plain characters at once (a run holds no line break: control characters
		// end it).
		const int32 RunStart = Position;
		// Position jumps without Next, so CharacterNumber has to be advanced by the same length.
		Position = int32(UE::Json::Private::FindStringStop(*Text + Position, *Text + Text.Len()) - *Text);
		CharacterNumber += static_cast<uint32>(Position - RunStart);
		UE::Json::Private::ReserveMore(&Out, Position - RunStart + 1);
		Out.Append(*Text + RunStart, Position - RunStart);
		if (AtEnd())
		{
			return Fail(TEXT("Unterminated string"));
		}
		if (UE::Json::Private::IsControlUnit(Peek()))
		{
			return Fail(TEXT("Unescaped control character in string"));
		}
		// Past the checks above, the unit is a quote or a backslash; whatever isn't the quote
		// starts an escape.
		const TCHAR C = Next();
		if (C == TCHAR('"'))
		{
			return true;
		}
		// Escape sequence.
		if (AtEnd())
		{
			return Fail(TEXT("Unterminated string"));
		}
		const TCHAR E = Next();
		switch (E)
		{
		case TCHAR('"'): Out.AppendChar(TCHAR('"')); break;
		case TCHAR('\\'): Out.AppendChar(TCHAR('\\')); break;
		case TCHAR('/'): Out.AppendChar(TCHAR('/')); break;
		case TCHAR('b'): Out.AppendChar(TCHAR('\b')); break;
		case TCHAR('f'): Out.AppendChar(TCHAR('\f')); break;
		case TCHAR('n'): Out.AppendChar(TCHAR('\n')); break;
		case TCHAR('r'): Out.AppendChar(TCHAR('\r')); break;
		case TCHAR('t'): Out.AppendChar(TCHAR('\t')); break;
		case TCHAR('u'):
		{
			// UTF-16 code units are kept as they are, so a surrogate pair written as two escapes
			// becomes the one character it encodes.
			int32 Unit = 0;
			for (int32 i = 0; i < 4; ++i)
			{
				const int32 Digit = HexValue(Peek());
				if (Digit < 0)
				{
					return Fail(TEXT("Invalid \\u escape in string"));
				}
				Next();
				Unit = Unit * 16 + Digit;
			}
			Out.AppendChar(static_cast<TCHAR>(Unit));
			break;
		}
		default:
			return Fail(TEXT("Invalid escape sequence in string"));
		}
	}
}

// Checks the grammar while collecting the token, then converts it once; only digits, signs, points
// and exponent letters are taken, so the cast to char loses nothing.
template <class CharType>
bool TJsonReader<CharType>::ReadNumber()
{
	// -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
	std::string Ascii;
	auto IsDigit = [this]() { return Peek() >= TCHAR('0') && Peek() <= TCHAR('9'); };
	auto Take = [this, &Ascii]() { Ascii.push_back(static_cast<char>(Next())); };
	if (Peek() == TCHAR('-'))
	{
		Take();
	}
	if (!IsDigit())
	{
		return Fail(TEXT("Invalid number"));
	}
	if (Peek() == TCHAR('0'))
	{
		Take();
		if (IsDigit())
		{
			return Fail(TEXT("Invalid number (leading zero)"));
		}
	}
	while (IsDigit())
	{
		Take();
	}
	if (Peek() == TCHAR('.'))
	{
		Take();
		if (!IsDigit())
		{
			return Fail(TEXT("Invalid number"));
		}
		while (IsDigit())
		{
			Take();
		}
	}
	if (Peek() == TCHAR('e') || Peek() == TCHAR('E'))
	{
		Take();
		if (Peek() == TCHAR('+') || Peek() == TCHAR('-'))
		{
			Take();
		}
		if (!IsDigit())
		{
			return Fail(TEXT("Invalid number"));
		}
		while (IsDigit())
		{
			Take();
		}
	}
	// Digits need no test, as the loops above took them all; "1.2.3" is refused here at its second
	// point.
	const TCHAR After = Peek();
	if ((After >= TCHAR('a') && After <= TCHAR('z')) || (After >= TCHAR('A') && After <= TCHAR('Z')) || After == TCHAR('.') || After == TCHAR('_'))
	{
		return Fail(TEXT("Invalid number"));
	}
	if (!UE::Json::Private::ParseDouble(Ascii, NumberValue))
	{
		return Fail(TEXT("Number out of range"));
	}
	// The text is kept as written, so 1.50 stays "1.50" beside its double.
	StringValue = FString(std::string_view(Ascii));
	return true;
}

// Reads on until the innermost container closes. From two open levels the target is 1; nested
// containers rise to 3 and fall back to 2 without ending the loop. A container of the other kind
// gives false with nothing read and no message.
template <class CharType>
bool TJsonReader<CharType>::Skip(bool bObject)
{
	const int32 TargetDepth = Stack.Num() - 1;
	if (TargetDepth < 0 || Stack.Last().bObject != bObject)
	{
		return false;
	}
	EJsonNotation Notation;
	while (ReadNext(Notation))
	{
		if (Stack.Num() == TargetDepth)
		{
			return true;
		}
	}
	return false;
}

template <class CharType>
bool TJsonReader<CharType>::SkipObject()
{
	return Skip(true);
}

template <class CharType>
bool TJsonReader<CharType>::SkipArray()
{
	return Skip(false);
}

// The member bodies live in this source file, so other files can link only against the
// instantiation made here.
template class TJsonReader<TCHAR>;
