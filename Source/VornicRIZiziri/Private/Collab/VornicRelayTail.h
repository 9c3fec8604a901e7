// The relay's own fields after the peers of its welcome or join, found from the frame's end. The
// relay writes its frame around what the peers' hellos said, so what follows the closing bracket
// of the last peer is its own and can be found without reading a peer: read back from the end, the
// top level's closing brace, then fields of plain values (a string, or a number or word) back to
// the closing bracket of a container, which ends the peers. A string is told apart as the relay
// writes one: its opening quote is the nearest before it that no backslash escapes. Shared by the
// readers of a peer list (VornicRelayPeerList, FVornicLongWelcome) for a list whose peers cannot all
// be read.
#pragma once

#include "CoreTypes.h"

namespace VornicRelayTail
{
	template <typename CharT>
	bool IsTailSpace(CharT C)
	{
		return C == CharT(' ') || C == CharT('\t') || C == CharT('\n') || C == CharT('\r');
	}

	// Where the relay's fields after the peers begin in Text (just after the closing bracket that
	// ends the peers: at the comma of the first such field, or at the top level's closing brace);
	// -1 when Text does not end so.
	template <typename CharT>
	int64 StartOf(const CharT* Text, int64 Len)
	{
		int64 At = Len;
		const auto SkipSpace = [&] {
			while (At > 0 && IsTailSpace(Text[At - 1]))
			{
				--At;
			}
		};
		const auto Expect = [&](CharT C) {
			SkipSpace();
			if (At == 0 || Text[At - 1] != C)
			{
				return false;
			}
			--At;
			return true;
		};
		// Back past the string that ends at At: to the nearest quote before its closing one that an
		// even number of backslashes precedes.
		const auto BackPastString = [&] {
			if (!Expect(CharT('"')))
			{
				return false;
			}
			for (int64 Quote = At - 1; Quote >= 0; --Quote)
			{
				if (Text[Quote] != CharT('"'))
				{
					continue;
				}
				int64 Slashes = 0;
				while (Quote - Slashes > 0 && Text[Quote - Slashes - 1] == CharT('\\'))
				{
					++Slashes;
				}
				if (Slashes % 2 == 0)
				{
					At = Quote;
					return true;
				}
			}
			return false;
		};
		const auto IsPlain = [](CharT C) {
			return !IsTailSpace(C) && C != CharT(',') && C != CharT(':') && C != CharT('"') && C != CharT('{') && C != CharT('}') && C != CharT('[') && C != CharT(']');
		};
		if (!Expect(CharT('}')))
		{
			return -1;
		}
		while (true)
		{
			SkipSpace();
			if (At == 0)
			{
				return -1;
			}
			const CharT Last = Text[At - 1];
			if (Last == CharT(']') || Last == CharT('}'))
			{
				return At;
			}
			if (Last == CharT('"'))
			{
				if (!BackPastString())
				{
					return -1;
				}
			}
			else
			{
				const int64 End = At;
				while (At > 0 && IsPlain(Text[At - 1]))
				{
					--At;
				}
				if (At == End)
				{
					return -1;
				}
			}
			if (!Expect(CharT(':')) || !BackPastString() || !Expect(CharT(',')))
			{
				return -1;
			}
		}
	}
}
