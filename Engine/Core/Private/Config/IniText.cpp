/*
 * Turns ini text into a flat list of section and key lines, and encodes single values for writing.
 * ParseIniText cuts the text at line breaks, trims each piece, sorts it by its first character and
 * resolves quoted values through UnquoteValue. EncodeIniValue adds quotes only where the reader
 * would otherwise trim, split or unquote the value.
 */
#include "Config/IniText.h"

namespace UE::Config::Private
{
	namespace
	{
		bool IsSpace(char16_t C)
		{
			// The byte order mark counts as space, so one at the start of the text does not hide a
			// '[' or a key behind it.
			return C == u' ' || C == u'\t' || C == u'\r' || C == u'\n' || C == u'\v' || C == u'\f' || C == u'\uFEFF';
		}

		std::u16string_view Trim(std::u16string_view S)
		{
			while (!S.empty() && IsSpace(S.front()))
			{
				S.remove_prefix(1);
			}
			while (!S.empty() && IsSpace(S.back()))
			{
				S.remove_suffix(1);
			}
			return S;
		}

		// Resolves a quoted value; false when the text holds an unescaped quote inside, in which
		// case it is kept as written.
		bool UnquoteValue(std::u16string_view In, std::u16string& Out)
		{
			if (In.size() < 2 || In.front() != u'"' || In.back() != u'"')
			{
				return false;
			}
			std::u16string_view Inner = In.substr(1, In.size() - 2);
			std::u16string Result;
			Result.reserve(Inner.size());
			for (size_t I = 0; I < Inner.size(); ++I)
			{
				const char16_t C = Inner[I];
				if (C == u'\\' && I + 1 < Inner.size())
				{
					const char16_t Next = Inner[I + 1];
					if (Next == u'"' || Next == u'\\')
					{
						Result.push_back(Next);
						++I;
						continue;
					}
					if (Next == u'n')
					{
						Result.push_back(u'\n');
						++I;
						continue;
					}
				}
				if (C == u'"')
				{
					return false;
				}
				Result.push_back(C);
			}
			Out = std::move(Result);
			return true;
		}
	}

	std::vector<FIniLine> ParseIniText(std::u16string_view Text)
	{
		std::vector<FIniLine> Lines;
		bool bInSection = false;
		size_t Start = 0;
		while (Start < Text.size())
		{
			size_t End = Text.find_first_of(u"\r\n", Start);
			if (End == std::u16string_view::npos)
			{
				End = Text.size();
			}
			const std::u16string_view Line = Trim(Text.substr(Start, End - Start));
			// With "\r\n" the next piece starts at '\n' and is empty, so it is skipped below.
			Start = End + 1;
			if (Line.empty() || Line[0] == u';' || Line[0] == u'#')
			{
				continue;
			}
			if (Line[0] == u'[' && Line.back() == u']')
			{
				FIniLine Out;
				Out.Kind = EIniLineKind::Section;
				Out.Name.assign(Trim(Line.substr(1, Line.size() - 2)));
				Lines.push_back(std::move(Out));
				bInSection = true;
				continue;
			}
			// Keys before the first section header have no section to belong to and are dropped.
			if (!bInSection)
			{
				continue;
			}
			const size_t Eq = Line.find(u'=');
			if (Eq == std::u16string_view::npos)
			{
				continue;
			}
			std::u16string_view Key = Trim(Line.substr(0, Eq));
			FIniLine Out;
			if (!Key.empty())
			{
				switch (Key[0])
				{
				case u'+': Out.Kind = EIniLineKind::AddUnique; break;
				case u'.': Out.Kind = EIniLineKind::AddAlways; break;
				case u'-': Out.Kind = EIniLineKind::Remove; break;
				case u'!': Out.Kind = EIniLineKind::Clear; break;
				default: break;
				}
				// The operator is cut off and the rest trimmed again: "+ Paths=x" becomes
				// AddUnique with the name "Paths". A lone "+=x" leaves an empty key and is
				// dropped.
				if (Out.Kind != EIniLineKind::Set)
				{
					Key = Trim(Key.substr(1));
				}
			}
			if (Key.empty())
			{
				continue;
			}
			Out.Name.assign(Key);
			const std::u16string_view Value = Trim(Line.substr(Eq + 1));
			if (!UnquoteValue(Value, Out.Value))
			{
				Out.Value.assign(Value);
			}
			Lines.push_back(std::move(Out));
		}
		return Lines;
	}

	std::u16string EncodeIniValue(std::u16string_view Value)
	{
		bool bNeedsQuotes = Value.empty() ? false : (IsSpace(Value.front()) || IsSpace(Value.back()));
		// A value that already has outer quotes would lose them on reading, so it is wrapped once
		// more: "x" is written as "\"x\"".
		if (Value.size() >= 2 && Value.front() == u'"' && Value.back() == u'"')
		{
			bNeedsQuotes = true;
		}
		for (char16_t C : Value)
		{
			if (C == u'\n' || C == u'\r')
			{
				bNeedsQuotes = true;
			}
		}
		if (!bNeedsQuotes)
		{
			return std::u16string(Value);
		}
		std::u16string Out(u"\"");
		for (char16_t C : Value)
		{
			if (C == u'"' || C == u'\\')
			{
				Out.push_back(u'\\');
				Out.push_back(C);
			}
			else if (C == u'\n')
			{
				Out.append(u"\\n");
			}
			else if (C != u'\r')
			{
				Out.push_back(C);
			}
		}
		Out.push_back(u'"');
		return Out;
	}
}
