// Simple (one to one) case mapping and classification of BMP characters outside ASCII.
// Covers the Latin, Greek, Cyrillic, Armenian, Glagolitic and full-width alphabets with small
// range tables; the result never depends on the process locale.
#include "Misc/Char.h"

namespace
{
	// A run of case pairs. Kind Offset: Lower = Upper + Delta for every Upper in [First, Last].
	// Kind EvenOdd/OddEven: alternating pairs where the upper case letter sits on the even (odd) code point.
	enum class ERunKind : uint8
	{
		Offset,
		EvenUpper,
		OddUpper
	};

	struct FCaseRun
	{
		char16_t First; // first upper-case code point (or first of the pair run)
		char16_t Last;  // last upper-case code point (or last code point of the pair run)
		int32 Delta;
		ERunKind Kind;
	};

	constexpr FCaseRun GCaseRuns[] = {
		{0x00C0, 0x00D6, 0x20, ERunKind::Offset},
		{0x00D8, 0x00DE, 0x20, ERunKind::Offset},
		{0x0100, 0x012F, 1, ERunKind::EvenUpper},
		{0x0132, 0x0137, 1, ERunKind::EvenUpper},
		{0x0139, 0x0148, 1, ERunKind::OddUpper},
		{0x014A, 0x0177, 1, ERunKind::EvenUpper},
		{0x0179, 0x017E, 1, ERunKind::OddUpper},
		{0x01CD, 0x01DC, 1, ERunKind::OddUpper},
		{0x01DE, 0x01EF, 1, ERunKind::EvenUpper},
		{0x01F8, 0x021F, 1, ERunKind::EvenUpper},
		{0x0222, 0x0233, 1, ERunKind::EvenUpper},
		{0x0246, 0x024F, 1, ERunKind::EvenUpper},
		{0x0388, 0x038A, 37, ERunKind::Offset},
		{0x038E, 0x038F, 63, ERunKind::Offset},
		{0x0391, 0x03A1, 0x20, ERunKind::Offset},
		{0x03A3, 0x03AB, 0x20, ERunKind::Offset},
		{0x03D8, 0x03EF, 1, ERunKind::EvenUpper},
		{0x0400, 0x040F, 0x50, ERunKind::Offset},
		{0x0410, 0x042F, 0x20, ERunKind::Offset},
		{0x0460, 0x0481, 1, ERunKind::EvenUpper},
		{0x048A, 0x04BF, 1, ERunKind::EvenUpper},
		{0x04C1, 0x04CE, 1, ERunKind::OddUpper},
		{0x04D0, 0x052F, 1, ERunKind::EvenUpper},
		{0x0531, 0x0556, 0x30, ERunKind::Offset},
		{0x1E00, 0x1E95, 1, ERunKind::EvenUpper},
		{0x1EA0, 0x1EFF, 1, ERunKind::EvenUpper},
		{0x2160, 0x216F, 0x10, ERunKind::Offset},
		{0x24B6, 0x24CF, 26, ERunKind::Offset},
		{0x2C00, 0x2C2E, 0x30, ERunKind::Offset},
		{0xA640, 0xA66D, 1, ERunKind::EvenUpper},
		{0xA680, 0xA69B, 1, ERunKind::EvenUpper},
		{0xFF21, 0xFF3A, 0x20, ERunKind::Offset},
	};

	// Single pairs that do not fit a run.
	struct FCasePair
	{
		char16_t Upper;
		char16_t Lower;
	};

	constexpr FCasePair GCasePairs[] = {
		{0x0178, 0x00FF},
		{0x0386, 0x03AC},
		{0x038C, 0x03CC},
		{0x04C0, 0x04CF},
	};

	bool IsUpperInRun(const FCaseRun& Run, uint32 C)
	{
		if (C < Run.First || C > Run.Last)
		{
			return false;
		}
		switch (Run.Kind)
		{
		case ERunKind::Offset:
			return true;
		case ERunKind::EvenUpper:
			return (C & 1u) == 0u;
		case ERunKind::OddUpper:
			return (C & 1u) == 1u;
		}
		return false;
	}

	bool IsLowerInRun(const FCaseRun& Run, uint32 C)
	{
		if (Run.Kind == ERunKind::Offset)
		{
			return C >= Run.First + static_cast<uint32>(Run.Delta) && C <= Run.Last + static_cast<uint32>(Run.Delta);
		}
		if (C < Run.First || C > Run.Last)
		{
			return false;
		}
		return Run.Kind == ERunKind::EvenUpper ? (C & 1u) == 1u : (C & 1u) == 0u;
	}
}

namespace UE::Core::Private
{
	char16_t ToLowerWide(char16_t C)
	{
		const uint32 U = C;
		if (U < 0x80u)
		{
			return (U >= 'A' && U <= 'Z') ? static_cast<char16_t>(U + 32u) : C;
		}
		for (const FCaseRun& Run : GCaseRuns)
		{
			if (IsUpperInRun(Run, U))
			{
				return static_cast<char16_t>(U + static_cast<uint32>(Run.Delta));
			}
		}
		for (const FCasePair& Pair : GCasePairs)
		{
			if (Pair.Upper == C)
			{
				return Pair.Lower;
			}
		}
		return C;
	}

	char16_t ToUpperWide(char16_t C)
	{
		const uint32 U = C;
		if (U < 0x80u)
		{
			return (U >= 'a' && U <= 'z') ? static_cast<char16_t>(U - 32u) : C;
		}
		if (U == 0x03C2u)
		{
			return 0x03A3; // final sigma
		}
		for (const FCaseRun& Run : GCaseRuns)
		{
			if (IsLowerInRun(Run, U))
			{
				return static_cast<char16_t>(U - static_cast<uint32>(Run.Delta));
			}
		}
		for (const FCasePair& Pair : GCasePairs)
		{
			if (Pair.Lower == C)
			{
				return Pair.Upper;
			}
		}
		return C;
	}

	bool IsAlphaWide(char16_t C)
	{
		const uint32 U = C;
		if (U < 0x80u)
		{
			return (U >= 'a' && U <= 'z') || (U >= 'A' && U <= 'Z');
		}
		if (U == 0xAAu || U == 0xB5u || U == 0xBAu)
		{
			return true;
		}
		if (U >= 0xC0u && U <= 0x2AFu)
		{
			return U != 0xD7u && U != 0xF7u;
		}
		struct FRange
		{
			uint32 First;
			uint32 Last;
		};
		static constexpr FRange Letters[] = {
			{0x0370, 0x03FF}, {0x0400, 0x052F}, {0x0531, 0x0587}, {0x05D0, 0x05EA}, {0x0620, 0x064A},
			{0x0671, 0x06D3}, {0x0904, 0x0939}, {0x0E01, 0x0E30}, {0x10A0, 0x10FF}, {0x1100, 0x11FF},
			{0x1E00, 0x1FFF}, {0x2C00, 0x2C5F}, {0x3041, 0x3096}, {0x30A1, 0x30FA}, {0x3105, 0x312F},
			{0x3400, 0x4DBF}, {0x4E00, 0x9FFF}, {0xA640, 0xA69F}, {0xAC00, 0xD7A3}, {0xF900, 0xFAFF},
			{0xFF21, 0xFF3A}, {0xFF41, 0xFF5A}, {0xFF66, 0xFFDC},
		};
		for (const FRange& Range : Letters)
		{
			if (U >= Range.First && U <= Range.Last)
			{
				return true;
			}
		}
		return ToLowerWide(C) != C || ToUpperWide(C) != C;
	}

	bool IsWhitespaceWide(char16_t C)
	{
		const uint32 U = C;
		if (U < 0x80u)
		{
			return U == ' ' || (U >= 0x09u && U <= 0x0Du);
		}
		return U == 0x85u || U == 0xA0u || U == 0x1680u || (U >= 0x2000u && U <= 0x200Au) || U == 0x2028u ||
			U == 0x2029u || U == 0x202Fu || U == 0x205Fu || U == 0x3000u;
	}

	bool IsPunctWide(char16_t C)
	{
		const uint32 U = C;
		if (U < 0x80u)
		{
			return (U >= 0x21u && U <= 0x2Fu) || (U >= 0x3Au && U <= 0x40u) || (U >= 0x5Bu && U <= 0x60u) ||
				(U >= 0x7Bu && U <= 0x7Eu);
		}
		return (U >= 0xA1u && U <= 0xBFu && U != 0xAAu && U != 0xB5u && U != 0xBAu) || U == 0xD7u || U == 0xF7u ||
			(U >= 0x2010u && U <= 0x2027u) || (U >= 0x2030u && U <= 0x205Eu) || (U >= 0x3001u && U <= 0x3003u) ||
			(U >= 0x3008u && U <= 0x3011u) || (U >= 0xFF01u && U <= 0xFF0Fu);
	}
}
