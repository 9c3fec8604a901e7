// The JSON that the streaming reader (TJsonReader) accepts, read in one pass straight from the text,
// with no notations in between: the readers of whole documents (the serializer's document reader
// and the compact document) are built on it. It accepts exactly the texts TJsonReader accepts, with
// the same values (RFC 8259's grammar: control units only escaped in a string, number texts of any
// length read as the nearest double); on anything else it stops and says only which step of the
// reading it refused, from which the streaming reader says why. The differential fuzz of EngineJson
// and the reader tests hold the two readers together.
#pragma once

#include "CoreMinimal.h"
#include "JsonGlobals.h"
#include "JsonNumbers.h"

#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace UE::Json::Private
{
	// Whether a unit may stand in a string as it is: RFC 8259 wants U+0000 to U+001F escaped.
	inline bool IsControlUnit(TCHAR C) { return uint16(C) < 0x20u; }

	// The first unit at or after P that ends a run of a string's plain units (a quote, a backslash
	// or a control unit), or End when there is none.
	inline const TCHAR* FindStringStop(const TCHAR* P, const TCHAR* End)
	{
#if defined(__SSE2__)
		const __m128i Quote = _mm_set1_epi16(short(u'"'));
		const __m128i Backslash = _mm_set1_epi16(short(u'\\'));
		const __m128i LastControl = _mm_set1_epi16(short(0x1F));
		const __m128i Zero = _mm_setzero_si128();
		// The units of the eight at At that end a run, as one bit pair each.
		const auto Stops = [&](const TCHAR* At) {
			const __m128i Units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(At));
			// A unit of at most 0x1F is one that 0x1F, taken off with saturation, leaves at zero.
			const __m128i Control = _mm_cmpeq_epi16(_mm_subs_epu16(Units, LastControl), Zero);
			return _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(Units, Quote), _mm_cmpeq_epi16(Units, Backslash)), Control);
		};
		// Long runs (a long string's text) are passed over 32 units at a time.
		while (End - P >= 32 && _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(Stops(P), Stops(P + 8)), _mm_or_si128(Stops(P + 16), Stops(P + 24)))) == 0)
		{
			P += 32;
		}
		while (End - P >= 8)
		{
			if (const int Mask = _mm_movemask_epi8(Stops(P)); Mask != 0)
			{
				return P + (__builtin_ctz(unsigned(Mask)) >> 1);
			}
			P += 8;
		}
#endif
		while (P < End && *P != u'"' && *P != u'\\' && !IsControlUnit(*P))
		{
			++P;
		}
		return P;
	}

	// The line (from 1) and the character within it (from 0) of At in the text from Begin, as the
	// streaming reader counts them: a line break starts a line, every other unit is a character.
	inline void LineAndCharacterAt(const TCHAR* Begin, const TCHAR* At, uint32& OutLine, uint32& OutCharacter)
	{
		uint32 Breaks = 0;
		const TCHAR* LineStart = Begin;
		const TCHAR* P = Begin;
#if defined(__SSE2__)
		const __m128i Break = _mm_set1_epi16(short(u'\n'));
		for (; At - P >= 8; P += 8)
		{
			if (const unsigned Mask = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(P)), Break))); Mask != 0)
			{
				Breaks += unsigned(__builtin_popcount(Mask)) / 2;
				LineStart = P + ((31 - __builtin_clz(Mask)) >> 1) + 1;
			}
		}
#endif
		for (; P < At; ++P)
		{
			if (*P == u'\n')
			{
				++Breaks;
				LineStart = P + 1;
			}
		}
		OutLine = 1 + Breaks;
		OutCharacter = uint32(At - LineStart);
	}

	// The number of a token that follows the JSON number grammar, as the streaming reader reads it:
	// up to 19 digits and a power of ten up to 22 are one exact IEEE product or quotient (correctly
	// rounded, as from_chars is); anything else goes through ParseDouble. False when out of range.
	// FracDigits counts the digits after the point, Exponent is the written exponent (capped far
	// beyond any double's). bOutParsed (when given) says whether it went through ParseDouble.
	inline bool NumberOfToken(const TCHAR* Begin, const TCHAR* End, bool bNegative, uint64 Mantissa, int32 Digits, int32 FracDigits, int32 Exponent, double& OutNumber,
		bool* bOutParsed = nullptr)
	{
		static constexpr double PowersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
		constexpr uint64 MaxExactMantissa = uint64(1) << 53;
		if (Digits <= 19)
		{
			const int32 Power = Exponent - FracDigits;
			if (Mantissa == 0)
			{
				OutNumber = bNegative ? -0.0 : 0.0;
				return true;
			}
			if (Mantissa <= MaxExactMantissa && Power >= -22 && Power <= 22)
			{
				const double Value = Power >= 0 ? double(Mantissa) * PowersOfTen[Power] : double(Mantissa) / PowersOfTen[-Power];
				OutNumber = bNegative ? -Value : Value;
				return true;
			}
		}
		if (bOutParsed)
		{
			*bOutParsed = true;
		}
		std::string Ascii;
		Ascii.reserve(size_t(End - Begin));
		for (const TCHAR* P = Begin; P < End; ++P)
		{
			Ascii.push_back(char(*P));
		}
		return ParseDouble(Ascii, OutNumber);
	}

	// Reads one whole document from [Begin, End) into Sink, which takes:
	//   void BeginObject(); void BeginArray(); void EndObject(); void EndArray();
	//   bool Key(const TCHAR* Chars, int32 Len)      (false refuses the document)
	//   void String(const TCHAR* Chars, int32 Len);  void Number(double Value, const TCHAR* Begin, const TCHAR* End);
	//   void Boolean(bool bValue);  void Null();
	//   and, where it has it, bool ShouldStop()      (true refuses the document where it stands)
	// Keys and strings come unescaped (pointing into the text, or into the scanner's own buffer
	// until the next call).
	template <typename SinkType>
	class TJsonScanner
	{
	public:
		// Nesting deeper than InMaxDepth (at most MaxNestingDepth) is refused, as the streaming reader
		// made with that depth refuses it.
		TJsonScanner(const TCHAR* InBegin, const TCHAR* InEnd, SinkType& InSink, int32 InMaxDepth = MaxNestingDepth)
			: P(InBegin), End(InEnd), Sink(InSink), MaxDepth(InMaxDepth < MaxNestingDepth ? InMaxDepth : MaxNestingDepth)
		{
		}

		bool Scan()
		{
			Step = {P, false, false};
			SkipWhitespace();
			if (!Value())
			{
				return false;
			}
			while (Depth > 0)
			{
				// A sink that may stop the reading midway (its own count of what it did) is asked
				// before each member, element or end.
				if constexpr (requires(SinkType& Stopping) { Stopping.ShouldStop(); })
				{
					if (Sink.ShouldStop())
					{
						return false;
					}
				}
				Step = {P, true, HasMember[Depth - 1] != 0};
				SkipWhitespace();
				if (P == End)
				{
					return false;
				}
				const bool bObject = Open[Depth - 1] != 0;
				const TCHAR Close = bObject ? u'}' : u']';
				if (*P == Close)
				{
					++P;
					--Depth;
					bObject ? Sink.EndObject() : Sink.EndArray();
					continue;
				}
				if (HasMember[Depth - 1])
				{
					if (*P != u',')
					{
						return false;
					}
					++P;
					SkipWhitespace();
					if (P < End && *P == Close)
					{
						return false;
					}
				}
				HasMember[Depth - 1] = 1;
				if (bObject)
				{
					const TCHAR* Chars = nullptr;
					int32 Len = 0;
					if (P == End || *P != u'"' || !String(Chars, Len) || !Sink.Key(Chars, Len))
					{
						return false;
					}
					SkipWhitespace();
					if (P == End || *P != u':')
					{
						return false;
					}
					++P;
					SkipWhitespace();
				}
				if (!Value())
				{
					return false;
				}
			}
			Step = {P, true, false};
			SkipWhitespace();
			return P == End;
		}

		// After Scan refused the text: the step of the reading it refused, as the streaming reader
		// takes one notation a step (the whole top-level value, one member or element, an end, or
		// what follows the document). Where the step began, whether the top-level value had begun
		// by then, and the containers open then, outermost first (whether each is an object and has
		// a member already).
		const TCHAR* RefusedStepStart() const { return Step.At; }
		bool RefusedStepAfterRoot() const { return Step.bAfterRoot; }
		int32 RefusedStepDepth() const { return Depth; }
		bool IsObjectLevel(int32 Level) const { return Open[Level] != 0; }
		bool LevelHadMember(int32 Level) const { return Level == Depth - 1 ? Step.bHadMember : HasMember[Level] != 0; }

		// The last string or number value read whole (not a key): where it begins, and for a number
		// where it ends (null for a string); and the last number and boolean values.
		const TCHAR* LastTextValue() const { return LastText; }
		// The characters of the numbers read so far that no one exact product gives (NumberOfToken):
		// each was read digit by digit again through ParseDouble, several times the work of any other
		// character.
		int64 NumParsedNumberChars() const { return ParsedNumberChars; }
		// The escapes of two characters read so far (\n, \", ...): each is undone on its own, as
		// slowly as one of six (\u00e9), about three times the work of its characters.
		int64 NumShortEscapes() const { return ShortEscapes; }
		const TCHAR* LastNumberEnd() const { return LastNumberTextEnd; }
		double LastNumberValue() const { return LastNumber; }
		bool LastBooleanValue() const { return bLastBoolean; }

		// The string whose opening quote is at Quote, unescaped (for a document already scanned).
		static FString StringAt(const TCHAR* Quote, const TCHAR* InEnd)
		{
			struct FNoSink
			{
			} NoSink;
			TJsonScanner<FNoSink> Scanner(Quote, InEnd, NoSink);
			const TCHAR* Chars = nullptr;
			int32 Len = 0;
			return Scanner.String(Chars, Len) ? FString(Len, Chars) : FString();
		}

	private:
		template <typename>
		friend class TJsonScanner;

		static bool IsSpace(TCHAR C) { return C == u' ' || C == u'\t' || C == u'\n' || C == u'\r'; }
		static bool IsDigit(TCHAR C) { return C >= u'0' && C <= u'9'; }
		// What may not follow a literal or a number directly.
		static bool IsWordChar(TCHAR C) { return (C >= u'a' && C <= u'z') || (C >= u'A' && C <= u'Z') || IsDigit(C) || C == u'_'; }

		void SkipWhitespace()
		{
			while (P < End && IsSpace(*P))
			{
				++P;
			}
		}

		bool Value()
		{
			if (P == End)
			{
				return false;
			}
			switch (*P)
			{
			case u'{':
			case u'[':
				if (Depth >= MaxDepth)
				{
					return false;
				}
				Open[Depth] = *P == u'{';
				HasMember[Depth] = 0;
				++Depth;
				*P++ == u'{' ? Sink.BeginObject() : Sink.BeginArray();
				return true;
			case u'"':
			{
				const TCHAR* const Begin = P;
				const TCHAR* Chars = nullptr;
				int32 Len = 0;
				if (!String(Chars, Len))
				{
					return false;
				}
				LastText = Begin;
				LastNumberTextEnd = nullptr;
				Sink.String(Chars, Len);
				return true;
			}
			case u't':
				return Literal(u"true", 4) && Boolean(true);
			case u'f':
				return Literal(u"false", 5) && Boolean(false);
			case u'n':
				return Literal(u"null", 4) && (Sink.Null(), true);
			default:
				return (*P == u'-' || IsDigit(*P)) && Number();
			}
		}

		bool Boolean(bool bValue)
		{
			bLastBoolean = bValue;
			Sink.Boolean(bValue);
			return true;
		}

		bool Literal(const TCHAR* Word, int32 Len)
		{
			if (End - P < Len)
			{
				return false;
			}
			for (int32 Index = 0; Index < Len; ++Index)
			{
				if (P[Index] != Word[Index])
				{
					return false;
				}
			}
			P += Len;
			return P == End || !IsWordChar(*P);
		}

		bool String(const TCHAR*& OutChars, int32& OutLen)
		{
			++P; // the opening quote
			const TCHAR* Run = P;
			P = FindStringStop(P, End);
			if (P == End || IsControlUnit(*P))
			{
				return false;
			}
			if (*P == u'"')
			{
				OutChars = Run;
				OutLen = int32(P - Run);
				++P;
				return true;
			}
			Unescaped.Reset();
			while (true)
			{
				Unescaped.Append(Run, int32(P - Run));
				if (P == End || IsControlUnit(*P))
				{
					return false;
				}
				if (*P++ == u'"')
				{
					OutChars = Unescaped.GetData();
					OutLen = Unescaped.Num();
					return true;
				}
				if (P == End)
				{
					return false;
				}
				ShortEscapes += *P != u'u' ? 1 : 0;
				switch (*P++)
				{
				case u'"': Unescaped.Add(u'"'); break;
				case u'\\': Unescaped.Add(u'\\'); break;
				case u'/': Unescaped.Add(u'/'); break;
				case u'b': Unescaped.Add(u'\b'); break;
				case u'f': Unescaped.Add(u'\f'); break;
				case u'n': Unescaped.Add(u'\n'); break;
				case u'r': Unescaped.Add(u'\r'); break;
				case u't': Unescaped.Add(u'\t'); break;
				case u'u':
				{
					// A code unit as it is: a surrogate pair written as two escapes becomes the one
					// character it encodes, a lone surrogate stays a lone unit.
					if (End - P < 4)
					{
						return false;
					}
					uint32 Unit = 0;
					for (int32 Index = 0; Index < 4; ++Index)
					{
						const TCHAR C = *P++;
						const uint32 Digit = IsDigit(C) ? uint32(C - u'0') : (C >= u'a' && C <= u'f') ? uint32(C - u'a' + 10) : (C >= u'A' && C <= u'F') ? uint32(C - u'A' + 10) : 16u;
						if (Digit == 16u)
						{
							return false;
						}
						Unit = Unit * 16 + Digit;
					}
					Unescaped.Add(TCHAR(Unit));
					break;
				}
				default:
					return false;
				}
				Run = P;
				P = FindStringStop(P, End);
			}
		}

		// -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?, then no letter, point or underscore.
		bool Number()
		{
			const TCHAR* const Begin = P;
			const bool bNegative = *P == u'-';
			P += bNegative ? 1 : 0;
			if (P == End || !IsDigit(*P))
			{
				return false;
			}
			uint64 Mantissa = 0;
			int32 Digits = 0;
			int32 FracDigits = 0;
			if (*P == u'0')
			{
				++P;
				if (P < End && IsDigit(*P))
				{
					return false;
				}
			}
			else
			{
				for (; P < End && IsDigit(*P); ++P, ++Digits)
				{
					Mantissa = Digits < 19 ? Mantissa * 10 + uint64(*P - u'0') : Mantissa;
				}
			}
			if (P < End && *P == u'.')
			{
				++P;
				if (P == End || !IsDigit(*P))
				{
					return false;
				}
				for (; P < End && IsDigit(*P); ++P, ++Digits, ++FracDigits)
				{
					Mantissa = Digits < 19 ? Mantissa * 10 + uint64(*P - u'0') : Mantissa;
				}
			}
			int32 Exponent = 0;
			if (P < End && (*P == u'e' || *P == u'E'))
			{
				++P;
				const bool bNegativeExponent = P < End && *P == u'-';
				P += P < End && (*P == u'+' || *P == u'-') ? 1 : 0;
				if (P == End || !IsDigit(*P))
				{
					return false;
				}
				for (; P < End && IsDigit(*P); ++P)
				{
					Exponent = Exponent < 100000 ? Exponent * 10 + int32(*P - u'0') : Exponent;
				}
				Exponent = bNegativeExponent ? -Exponent : Exponent;
			}
			if (P < End && (IsWordChar(*P) || *P == u'.'))
			{
				return false;
			}
			double Number = 0.0;
			bool bParsed = false;
			if (!NumberOfToken(Begin, P, bNegative, Mantissa, Digits, FracDigits, Exponent, Number, &bParsed))
			{
				return false;
			}
			ParsedNumberChars += bParsed ? int64(P - Begin) : 0;
			LastText = Begin;
			LastNumberTextEnd = P;
			LastNumber = Number;
			Sink.Number(Number, Begin, P);
			return true;
		}

		struct FStep
		{
			const TCHAR* At = nullptr;
			bool bAfterRoot = false;
			bool bHadMember = false; // the innermost open container's, as the step began
		};

		const TCHAR* P;
		const TCHAR* const End;
		SinkType& Sink;
		const int32 MaxDepth;
		int32 Depth = 0;
		FStep Step;
		// Per open container: whether it is an object, and whether it has a member yet.
		uint8 Open[MaxNestingDepth];
		uint8 HasMember[MaxNestingDepth];
		TArray<TCHAR> Unescaped;
		const TCHAR* LastText = nullptr;
		const TCHAR* LastNumberTextEnd = nullptr;
		double LastNumber = 0.0;
		int64 ParsedNumberChars = 0;
		int64 ShortEscapes = 0;
		bool bLastBoolean = false;
	};
}
