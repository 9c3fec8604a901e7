#include "Misc/Timespan.h"

#include <cstdio>
#include <string>
#include <string_view>

namespace
{
	void AppendNumber(std::u16string& Out, const char* Format, long long Value)
	{
		char Buf[32];
		std::snprintf(Buf, sizeof(Buf), Format, Value);
		for (const char* P = Buf; *P; ++P)
		{
			Out.push_back(char16_t(*P));
		}
	}

	long long Abs64(long long V) { return V < 0 ? -V : V; }

	bool ReadNumber(std::u16string_view S, size_t& Pos, size_t MaxDigits, int64& Out)
	{
		const size_t Start = Pos;
		Out = 0;
		while (Pos < S.size() && S[Pos] >= u'0' && S[Pos] <= u'9' && Pos - Start < MaxDigits)
		{
			Out = Out * 10 + int64(S[Pos] - u'0');
			++Pos;
		}
		return Pos > Start && !(Pos < S.size() && S[Pos] >= u'0' && S[Pos] <= u'9');
	}
}

FString FTimespan::ToString() const
{
	return ToString(GetDays() == 0 ? TEXT("%h:%m:%s.%f") : TEXT("%d.%h:%m:%s.%f"));
}

FString FTimespan::ToString(const TCHAR* Format) const
{
	std::u16string Out;
	Out.push_back(Ticks < 0 ? u'-' : u'+');
	if (Format == nullptr)
	{
		return FString(Out.c_str());
	}
	while (*Format)
	{
		if (*Format != u'%' || Format[1] == 0)
		{
			Out.push_back(*Format++);
			continue;
		}
		++Format;
		switch (*Format)
		{
		case u'd': AppendNumber(Out, "%lld", Abs64(GetDays())); break;
		case u'D': AppendNumber(Out, "%08lld", Abs64(GetDays())); break;
		case u'h': AppendNumber(Out, "%02lld", Abs64(GetHours())); break;
		case u'm': AppendNumber(Out, "%02lld", Abs64(GetMinutes())); break;
		case u's': AppendNumber(Out, "%02lld", Abs64(GetSeconds())); break;
		case u'f': AppendNumber(Out, "%03lld", Abs64(GetFractionMilli())); break;
		case u'u': AppendNumber(Out, "%06lld", Abs64(GetFractionMicro())); break;
		case u'n': AppendNumber(Out, "%09lld", Abs64(GetFractionNano())); break;
		case u't': AppendNumber(Out, "%07lld", Abs64(GetFractionTicks())); break;
		default: Out.push_back(*Format); break;
		}
		++Format;
	}
	return FString(Out.c_str());
}

bool FTimespan::Parse(const FString& TimespanString, FTimespan& OutTimespan)
{
	const std::u16string_view S(*TimespanString, size_t(TimespanString.Len()));
	size_t Pos = 0;
	bool bNegative = false;
	if (Pos < S.size() && (S[Pos] == u'+' || S[Pos] == u'-'))
	{
		bNegative = S[Pos] == u'-';
		++Pos;
	}
	int64 Days = 0, Hours = 0, Minutes = 0, Seconds = 0, Fraction = 0;
	int64 First = 0;
	if (!ReadNumber(S, Pos, 8, First))
	{
		return false;
	}
	if (Pos < S.size() && S[Pos] == u'.')
	{
		++Pos;
		Days = First;
		// Keeps the total inside the 64-bit tick range.
		if (Days > 10675198 || !ReadNumber(S, Pos, 2, Hours))
		{
			return false;
		}
	}
	else
	{
		Hours = First;
	}
	if (Pos >= S.size() || S[Pos] != u':')
	{
		return false;
	}
	++Pos;
	if (!ReadNumber(S, Pos, 2, Minutes) || Pos >= S.size() || S[Pos] != u':')
	{
		return false;
	}
	++Pos;
	if (!ReadNumber(S, Pos, 2, Seconds))
	{
		return false;
	}
	if (Pos < S.size() && S[Pos] == u'.')
	{
		++Pos;
		const size_t Start = Pos;
		int64 Scale = ETimespan::TicksPerSecond;
		while (Pos < S.size() && S[Pos] >= u'0' && S[Pos] <= u'9')
		{
			if (Scale > 1)
			{
				Scale /= 10;
				Fraction += int64(S[Pos] - u'0') * Scale;
			}
			++Pos;
		}
		if (Pos == Start)
		{
			return false;
		}
	}
	if (Pos != S.size() || Hours > 23 || Minutes > 59 || Seconds > 59)
	{
		return false;
	}
	const int64 Total = Days * ETimespan::TicksPerDay + Hours * ETimespan::TicksPerHour + Minutes * ETimespan::TicksPerMinute +
		Seconds * ETimespan::TicksPerSecond + Fraction;
	OutTimespan = FTimespan(bNegative ? -Total : Total);
	return true;
}
