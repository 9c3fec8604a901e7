#include "Misc/Parse.h"

namespace
{
	// The text of the value after Match, or false when Match is absent.
	bool FindValue(const TCHAR* Stream, const TCHAR* Match, bool bShouldStopOnSeparator, FString& Out)
	{
		if (!Stream || !Match || !*Match)
		{
			return false;
		}
		const TCHAR* Found = FCString::Strifind(Stream, Match, true);
		if (!Found)
		{
			return false;
		}
		const TCHAR* Start = Found + FCString::Strlen(Match);
		const TCHAR* End = nullptr;
		if (*Start == TCHAR('"'))
		{
			++Start;
			End = FCString::Strchr(Start, TCHAR('"'));
			if (!End)
			{
				End = Start + FCString::Strlen(Start);
			}
		}
		else
		{
			Start += FCString::Strspn(Start, TEXT(" \r\n\t"));
			End = Start + FCString::Strcspn(Start, bShouldStopOnSeparator ? TEXT(",) \r\n\t") : TEXT(" \r\n\t"));
		}
		Out = FString(static_cast<int32>(End - Start), Start);
		return true;
	}

	// Where the number after Match starts, or null.
	const TCHAR* FindNumber(const TCHAR* Stream, const TCHAR* Match)
	{
		if (!Stream || !Match || !*Match)
		{
			return nullptr;
		}
		const TCHAR* Found = FCString::Strifind(Stream, Match, true);
		return Found ? Found + FCString::Strlen(Match) : nullptr;
	}

	template <typename T>
	bool ParseSmallInt(const TCHAR* Stream, const TCHAR* Match, T& Value)
	{
		const TCHAR* Number = FindNumber(Stream, Match);
		if (!Number)
		{
			return false;
		}
		const int32 Parsed = FCString::Atoi(Number);
		Value = static_cast<T>(Parsed);
		return Parsed != 0 || FChar::IsDigit(*Number);
	}
}

bool FParse::Value(const TCHAR* Stream, const TCHAR* Match, FString& Value, bool bShouldStopOnSeparator)
{
	FString Found;
	if (!FindValue(Stream, Match, bShouldStopOnSeparator, Found))
	{
		return false;
	}
	Value = static_cast<FString&&>(Found);
	return true;
}

bool FParse::Value(const TCHAR* Stream, const TCHAR* Match, TCHAR* Value, int32 MaxLen, bool bShouldStopOnSeparator)
{
	if (!Value || MaxLen <= 0)
	{
		return false;
	}
	FString Found;
	if (!FindValue(Stream, Match, bShouldStopOnSeparator, Found))
	{
		Value[0] = 0;
		return false;
	}
	FCString::Strncpy(Value, *Found, MaxLen);
	return true;
}

bool FParse::Value(const TCHAR* Stream, const TCHAR* Match, FName& Name)
{
	FString Found;
	if (!FindValue(Stream, Match, true, Found))
	{
		return false;
	}
	Name = FName(*Found);
	return true;
}

bool FParse::Value(const TCHAR* Stream, const TCHAR* Match, int32& Value)
{
	return ParseSmallInt(Stream, Match, Value);
}

bool FParse::Value(const TCHAR* Stream, const TCHAR* Match, int8& Value) { return ParseSmallInt(Stream, Match, Value); }
bool FParse::Value(const TCHAR* Stream, const TCHAR* Match, uint8& Value) { return ParseSmallInt(Stream, Match, Value); }
bool FParse::Value(const TCHAR* Stream, const TCHAR* Match, int16& Value) { return ParseSmallInt(Stream, Match, Value); }
bool FParse::Value(const TCHAR* Stream, const TCHAR* Match, uint16& Value) { return ParseSmallInt(Stream, Match, Value); }

bool FParse::Value(const TCHAR* Stream, const TCHAR* Match, uint32& Value)
{
	const TCHAR* Number = FindNumber(Stream, Match);
	if (!Number)
	{
		return false;
	}
	Value = static_cast<uint32>(FCString::Strtoui64(Number, nullptr, 10));
	return true;
}

bool FParse::Value(const TCHAR* Stream, const TCHAR* Match, int64& Value)
{
	const TCHAR* Number = FindNumber(Stream, Match);
	if (!Number)
	{
		return false;
	}
	TCHAR* End = nullptr;
	Value = FCString::Strtoi64(Number, &End, 10);
	return End != Number;
}

bool FParse::Value(const TCHAR* Stream, const TCHAR* Match, uint64& Value)
{
	const TCHAR* Number = FindNumber(Stream, Match);
	if (!Number)
	{
		return false;
	}
	TCHAR* End = nullptr;
	Value = FCString::Strtoui64(Number, &End, 10);
	return End != Number;
}

bool FParse::Value(const TCHAR* Stream, const TCHAR* Match, float& Value)
{
	const TCHAR* Number = FindNumber(Stream, Match);
	if (!Number)
	{
		return false;
	}
	Value = FCString::Atof(Number);
	return true;
}

bool FParse::Value(const TCHAR* Stream, const TCHAR* Match, double& Value)
{
	const TCHAR* Number = FindNumber(Stream, Match);
	if (!Number)
	{
		return false;
	}
	Value = FCString::Atod(Number);
	return true;
}

bool FParse::Bool(const TCHAR* Stream, const TCHAR* Match, bool& OnOff)
{
	FString Found;
	if (!FindValue(Stream, Match, true, Found))
	{
		return false;
	}
	OnOff = FCString::ToBool(*Found);
	return true;
}

bool FParse::Param(const TCHAR* Stream, const TCHAR* Param)
{
	if (!Stream || !Param || !*Param || !*Stream)
	{
		return false;
	}
	const int32 ParamLen = FCString::Strlen(Param);
	const TCHAR* Start = Stream;
	while ((Start = FCString::Strifind(Start + 1, Param, true)) != nullptr)
	{
		// Needs a '-' or '/' right before it, itself at the start or after white space.
		if (Start > Stream && (Start[-1] == TCHAR('-') || Start[-1] == TCHAR('/')) &&
			(Start - 1 == Stream || FChar::IsWhitespace(Start[-2])))
		{
			const TCHAR* End = Start + ParamLen;
			if (*End == 0 || FChar::IsWhitespace(*End))
			{
				return true;
			}
		}
	}
	return false;
}

bool FParse::Token(const TCHAR*& Str, FString& Arg, bool UseEscape)
{
	Arg.Reset();
	if (!Str)
	{
		return false;
	}
	while (FChar::IsWhitespace(*Str))
	{
		++Str;
	}
	if (*Str == TCHAR('"'))
	{
		++Str;
		while (*Str && *Str != TCHAR('"'))
		{
			TCHAR C = *Str++;
			if (C == TCHAR('\\') && UseEscape)
			{
				C = *Str;
				if (!C)
				{
					break;
				}
				++Str;
			}
			Arg.AppendChar(C);
		}
		if (*Str == TCHAR('"'))
		{
			++Str;
		}
	}
	else
	{
		const TCHAR* Begin = Str;
		while (*Str && !FChar::IsWhitespace(*Str))
		{
			++Str;
		}
		Arg.Append(Begin, static_cast<int32>(Str - Begin));
	}
	return !Arg.IsEmpty();
}

bool FParse::Token(const TCHAR*& Str, TCHAR* Result, int32 MaxLen, bool UseEscape)
{
	if (!Result || MaxLen <= 0)
	{
		return false;
	}
	FString Arg;
	const bool bFound = Token(Str, Arg, UseEscape);
	FCString::Strncpy(Result, *Arg, MaxLen);
	return bFound;
}

FString FParse::Token(const TCHAR*& Str, bool UseEscape)
{
	FString Arg;
	Token(Str, Arg, UseEscape);
	return Arg;
}

bool FParse::QuotedString(const TCHAR* Buffer, FString& Value, int32* OutNumCharsRead)
{
	if (OutNumCharsRead)
	{
		*OutNumCharsRead = 0;
	}
	if (!Buffer || *Buffer != TCHAR('"'))
	{
		return false;
	}
	const TCHAR* P = Buffer + 1;
	FString Out;
	while (*P && *P != TCHAR('"'))
	{
		if (*P == TCHAR('\\'))
		{
			++P;
			switch (*P)
			{
			case TCHAR('n'): Out.AppendChar(TCHAR('\n')); break;
			case TCHAR('t'): Out.AppendChar(TCHAR('\t')); break;
			case TCHAR('r'): Out.AppendChar(TCHAR('\r')); break;
			case TCHAR('\\'): Out.AppendChar(TCHAR('\\')); break;
			case TCHAR('"'): Out.AppendChar(TCHAR('"')); break;
			case TCHAR('\''): Out.AppendChar(TCHAR('\'')); break;
			case 0: return false;
			default: Out.AppendChar(*P); break;
			}
			++P;
			continue;
		}
		Out.AppendChar(*P++);
	}
	if (*P != TCHAR('"'))
	{
		return false;
	}
	++P;
	Value = static_cast<FString&&>(Out);
	if (OutNumCharsRead)
	{
		*OutNumCharsRead = static_cast<int32>(P - Buffer);
	}
	return true;
}

bool FParse::Line(const TCHAR** Stream, FString& Result, bool bExact)
{
	Result.Reset();
	if (!Stream || !*Stream)
	{
		return false;
	}
	bool bGotStream = false;
	bool bIsQuoted = false;
	bool bIgnore = false;
	const TCHAR*& P = *Stream;
	while (*P && *P != TCHAR('\n') && *P != TCHAR('\r'))
	{
		if (!bIsQuoted && !bExact && P[0] == TCHAR('/') && P[1] == TCHAR('/'))
		{
			bIgnore = true;
		}
		if (!bIsQuoted && !bExact && *P == TCHAR('|'))
		{
			++P;
			bGotStream = true;
			break;
		}
		bIsQuoted = bIsQuoted ^ (*P == TCHAR('"'));
		bGotStream = true;
		if (!bIgnore)
		{
			Result.AppendChar(*P);
		}
		++P;
	}
	if (*P == TCHAR('\r'))
	{
		++P;
	}
	if (*P == TCHAR('\n'))
	{
		++P;
	}
	return *P != 0 || bGotStream;
}

bool FParse::Line(const TCHAR** Stream, TCHAR* Result, int32 MaxLen, bool bExact)
{
	if (!Result || MaxLen <= 0)
	{
		return false;
	}
	FString Line;
	const bool bGot = FParse::Line(Stream, Line, bExact);
	FCString::Strncpy(Result, *Line, MaxLen);
	return bGot;
}

bool FParse::Command(const TCHAR** Stream, const TCHAR* Match, bool bParseMightTriggerExecution)
{
	(void)bParseMightTriggerExecution;
	if (!Stream || !*Stream || !Match)
	{
		return false;
	}
	while (**Stream == TCHAR(' ') || **Stream == TCHAR('\t'))
	{
		++(*Stream);
	}
	const int32 MatchLen = FCString::Strlen(Match);
	if (MatchLen > 0 && FCString::Strnicmp(*Stream, Match, static_cast<SIZE_T>(MatchLen)) == 0)
	{
		const TCHAR After = (*Stream)[MatchLen];
		if (!FChar::IsAlnum(After) && After != TCHAR('_'))
		{
			*Stream += MatchLen;
			while (**Stream == TCHAR(' ') || **Stream == TCHAR('\t'))
			{
				++(*Stream);
			}
			return true;
		}
	}
	return false;
}

int32 FParse::HexDigit(TCHAR c)
{
	if (c >= '0' && c <= '9') return c - '0';
	if (c >= 'a' && c <= 'f') return c + 10 - 'a';
	if (c >= 'A' && c <= 'F') return c + 10 - 'A';
	return 0;
}

uint64 FParse::HexNumber64(const TCHAR* HexString)
{
	uint64 Ret = 0;
	if (!HexString)
	{
		return 0;
	}
	if (HexString[0] == TCHAR('0') && (HexString[1] == TCHAR('x') || HexString[1] == TCHAR('X')))
	{
		HexString += 2;
	}
	while (*HexString)
	{
		Ret = (Ret << 4) | static_cast<uint64>(HexDigit(*HexString++));
	}
	return Ret;
}

uint32 FParse::HexNumber(const TCHAR* HexString)
{
	return static_cast<uint32>(HexNumber64(HexString));
}
