// The printf-style formatter behind FString::Printf and FCString::Sprintf. Every conversion is
// handed to snprintf one at a time with a value of the right C type, in the "C" locale; string
// conversions are done here so that %s takes TCHAR text.
#include "Misc/PrintfFormat.h"

#include "Containers/StringConv.h"
#include "Strings/CLocale.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace UE::Core::Private
{
	locale_t GetCLocale()
	{
		static locale_t CLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
		return CLocale;
	}
}

namespace
{
	using UE::Core::Private::FFormatArg;

	// Widths and precisions beyond this are clamped: format strings may come from data.
	constexpr int32 MaxWidth = 4096;

	enum class ELength : uint8
	{
		None,
		Char,  // hh
		Short, // h
		Long,  // l
		LongLong,
		LongDouble,
		Size
	};

	struct FConversion
	{
		bool bLeft = false;
		bool bPlus = false;
		bool bSpace = false;
		bool bZero = false;
		bool bAlt = false;
		int32 Width = -1;
		int32 Precision = -1;
		ELength Length = ELength::None;
		char16_t Conversion = 0;
	};

	void AppendAscii(std::u16string& Out, const char* Text, size_t Len)
	{
		for (size_t i = 0; i < Len; ++i)
		{
			Out.push_back(static_cast<unsigned char>(Text[i]));
		}
	}

	// Builds "%<flags><width>.<precision><Suffix>" for snprintf.
	std::string NarrowConversion(const FConversion& Conv, const char* Suffix, bool bAllowZero = true)
	{
		std::string Fmt = "%";
		if (Conv.bLeft) Fmt += '-';
		if (Conv.bPlus) Fmt += '+';
		if (Conv.bSpace) Fmt += ' ';
		if (Conv.bZero && bAllowZero) Fmt += '0';
		if (Conv.bAlt) Fmt += '#';
		if (Conv.Width >= 0) Fmt += std::to_string(Conv.Width);
		if (Conv.Precision >= 0)
		{
			Fmt += '.';
			Fmt += std::to_string(Conv.Precision);
		}
		Fmt += Suffix;
		return Fmt;
	}

	template <typename ValueType>
	void AppendSnprintf(std::u16string& Out, const std::string& Fmt, ValueType Value)
	{
		char Buffer[512];
		int Written;
		{
			UE::Core::Private::FScopedCLocale CLocale;
			Written = std::snprintf(Buffer, sizeof(Buffer), Fmt.c_str(), Value);
		}
		if (Written < 0)
		{
			return;
		}
		if (static_cast<size_t>(Written) < sizeof(Buffer))
		{
			AppendAscii(Out, Buffer, static_cast<size_t>(Written));
			return;
		}
		std::string Big(static_cast<size_t>(Written) + 1, '\0');
		{
			UE::Core::Private::FScopedCLocale CLocale;
			Written = std::snprintf(Big.data(), Big.size(), Fmt.c_str(), Value);
		}
		if (Written > 0)
		{
			AppendAscii(Out, Big.data(), std::min(static_cast<size_t>(Written), Big.size() - 1));
		}
	}

	void AppendPadded(std::u16string& Out, const char16_t* Text, size_t Len, const FConversion& Conv)
	{
		const size_t Width = Conv.Width > 0 ? static_cast<size_t>(Conv.Width) : 0;
		const size_t Pad = Width > Len ? Width - Len : 0;
		if (!Conv.bLeft)
		{
			Out.append(Pad, u' ');
		}
		Out.append(Text, Len);
		if (Conv.bLeft)
		{
			Out.append(Pad, u' ');
		}
	}

	int64 AsSigned(const FFormatArg& Arg, ELength Length)
	{
		int64 Value = 0;
		switch (Arg.Kind)
		{
		case FFormatArg::EKind::Signed:
			Value = Arg.I;
			break;
		case FFormatArg::EKind::Unsigned:
			Value = static_cast<int64>(Arg.U);
			break;
		case FFormatArg::EKind::Double:
			if (Arg.D != Arg.D)
			{
				Value = 0;
			}
			else if (Arg.D >= 9.2233720368547758e18)
			{
				Value = std::numeric_limits<int64>::max();
			}
			else if (Arg.D <= -9.2233720368547758e18)
			{
				Value = std::numeric_limits<int64>::min();
			}
			else
			{
				Value = static_cast<int64>(Arg.D);
			}
			break;
		case FFormatArg::EKind::Pointer:
			Value = static_cast<int64>(reinterpret_cast<UPTRINT>(Arg.Ptr));
			break;
		default:
			break;
		}
		if (Length == ELength::Char)
		{
			return static_cast<signed char>(Value);
		}
		if (Length == ELength::Short)
		{
			return static_cast<int16>(Value);
		}
		return Value;
	}

	uint64 AsUnsigned(const FFormatArg& Arg, ELength Length)
	{
		uint64 Value = 0;
		switch (Arg.Kind)
		{
		case FFormatArg::EKind::Signed:
			// Reinterpret in the argument's own width, as a C vararg of that type would be.
			switch (Arg.Size)
			{
			case 1: Value = static_cast<uint8>(Arg.I); break;
			case 2: Value = static_cast<uint16>(Arg.I); break;
			case 4: Value = static_cast<uint32>(Arg.I); break;
			default: Value = static_cast<uint64>(Arg.I); break;
			}
			break;
		case FFormatArg::EKind::Unsigned:
			Value = Arg.U;
			break;
		case FFormatArg::EKind::Double:
			Value = static_cast<uint64>(AsSigned(Arg, ELength::None));
			break;
		case FFormatArg::EKind::Pointer:
			Value = static_cast<uint64>(reinterpret_cast<UPTRINT>(Arg.Ptr));
			break;
		default:
			break;
		}
		if (Length == ELength::Char)
		{
			return static_cast<uint8>(Value);
		}
		if (Length == ELength::Short)
		{
			return static_cast<uint16>(Value);
		}
		return Value;
	}

	double AsDouble(const FFormatArg& Arg)
	{
		switch (Arg.Kind)
		{
		case FFormatArg::EKind::Double:
			return Arg.D;
		case FFormatArg::EKind::Signed:
			return static_cast<double>(Arg.I);
		case FFormatArg::EKind::Unsigned:
			return static_cast<double>(Arg.U);
		default:
			return 0.0;
		}
	}

	void AppendString(std::u16string& Out, const FFormatArg& Arg, const FConversion& Conv)
	{
		std::u16string Converted;
		const char16_t* Text = nullptr;
		size_t Len = 0;
		switch (Arg.Kind)
		{
		case FFormatArg::EKind::WideString:
			Text = Arg.WStr ? Arg.WStr : u"(null)";
			Len = static_cast<size_t>(UE::Core::Private::TerminatedLength(Text));
			break;
		case FFormatArg::EKind::NarrowString:
			UE::Core::Private::ConvertUtf8ToUtf16(Arg.NStr ? Arg.NStr : "(null)", -1, Converted);
			Text = Converted.c_str();
			Len = Converted.size();
			break;
		case FFormatArg::EKind::Double:
			AppendSnprintf(Converted, "%g", Arg.D);
			Text = Converted.c_str();
			Len = Converted.size();
			break;
		case FFormatArg::EKind::Signed:
			AppendSnprintf(Converted, "%lld", static_cast<long long>(Arg.I));
			Text = Converted.c_str();
			Len = Converted.size();
			break;
		case FFormatArg::EKind::Unsigned:
			AppendSnprintf(Converted, "%llu", static_cast<unsigned long long>(Arg.U));
			Text = Converted.c_str();
			Len = Converted.size();
			break;
		case FFormatArg::EKind::Pointer:
			AppendSnprintf(Converted, "%p", Arg.Ptr);
			Text = Converted.c_str();
			Len = Converted.size();
			break;
		}
		if (Conv.Precision >= 0 && static_cast<size_t>(Conv.Precision) < Len)
		{
			Len = static_cast<size_t>(Conv.Precision);
		}
		AppendPadded(Out, Text, Len, Conv);
	}

	void AppendChar(std::u16string& Out, const FFormatArg& Arg, const FConversion& Conv)
	{
		char32_t Code = 0;
		if (Arg.Kind == FFormatArg::EKind::WideString)
		{
			Code = Arg.WStr ? Arg.WStr[0] : 0;
		}
		else if (Arg.Kind == FFormatArg::EKind::NarrowString)
		{
			Code = Arg.NStr ? static_cast<unsigned char>(Arg.NStr[0]) : 0;
		}
		else
		{
			Code = static_cast<char32_t>(AsUnsigned(Arg, ELength::None) & 0x1FFFFFu);
		}
		char16_t Units[2];
		size_t Len = 1;
		if (Code > 0x10FFFF || (Code >= 0xD800 && Code <= 0xDFFF && Code > 0xFFFF))
		{
			Units[0] = 0xFFFD;
		}
		else if (Code > 0xFFFF)
		{
			Code -= 0x10000;
			Units[0] = static_cast<char16_t>(0xD800 + (Code >> 10));
			Units[1] = static_cast<char16_t>(0xDC00 + (Code & 0x3FF));
			Len = 2;
		}
		else
		{
			Units[0] = static_cast<char16_t>(Code);
		}
		AppendPadded(Out, Units, Len, Conv);
	}

	int32 ReadNumber(const TCHAR*& P)
	{
		int64 Value = 0;
		while (*P >= u'0' && *P <= u'9')
		{
			Value = std::min<int64>(Value * 10 + (*P - u'0'), MaxWidth);
			++P;
		}
		return static_cast<int32>(Value);
	}
}

namespace UE::Core::Private
{
	void FormatStringInto(std::u16string& Out, const TCHAR* Fmt, const FFormatArg* Args, int32 NumArgs)
	{
		if (!Fmt)
		{
			return;
		}
		int32 NextArg = 0;
		auto TakeArg = [&](const FFormatArg*& OutArg) {
			if (NextArg < NumArgs)
			{
				OutArg = &Args[NextArg++];
				return true;
			}
			return false;
		};

		const TCHAR* P = Fmt;
		while (*P)
		{
			if (*P != u'%')
			{
				Out.push_back(*P++);
				continue;
			}
			const TCHAR* ConvStart = P;
			++P;
			if (*P == u'%')
			{
				Out.push_back(u'%');
				++P;
				continue;
			}

			FConversion Conv;
			for (;; ++P)
			{
				if (*P == u'-') Conv.bLeft = true;
				else if (*P == u'+') Conv.bPlus = true;
				else if (*P == u' ') Conv.bSpace = true;
				else if (*P == u'0') Conv.bZero = true;
				else if (*P == u'#') Conv.bAlt = true;
				else break;
			}
			if (*P == u'*')
			{
				++P;
				const FFormatArg* WidthArg = nullptr;
				if (TakeArg(WidthArg))
				{
					int64 W = AsSigned(*WidthArg, ELength::None);
					if (W < 0)
					{
						Conv.bLeft = true;
						W = -W;
					}
					Conv.Width = static_cast<int32>(std::min<int64>(W, MaxWidth));
				}
			}
			else if (*P >= u'0' && *P <= u'9')
			{
				Conv.Width = ReadNumber(P);
			}
			if (*P == u'.')
			{
				++P;
				if (*P == u'*')
				{
					++P;
					const FFormatArg* PrecArg = nullptr;
					if (TakeArg(PrecArg))
					{
						const int64 Prec = AsSigned(*PrecArg, ELength::None);
						Conv.Precision = Prec < 0 ? -1 : static_cast<int32>(std::min<int64>(Prec, MaxWidth));
					}
				}
				else
				{
					Conv.Precision = ReadNumber(P);
				}
			}
			// Length modifiers.
			if (*P == u'h')
			{
				++P;
				Conv.Length = ELength::Short;
				if (*P == u'h')
				{
					++P;
					Conv.Length = ELength::Char;
				}
			}
			else if (*P == u'l')
			{
				++P;
				Conv.Length = ELength::Long;
				if (*P == u'l')
				{
					++P;
					Conv.Length = ELength::LongLong;
				}
			}
			else if (*P == u'L')
			{
				++P;
				Conv.Length = ELength::LongDouble;
			}
			else if (*P == u'q' || *P == u'j')
			{
				++P;
				Conv.Length = ELength::LongLong;
			}
			else if (*P == u'z' || *P == u't')
			{
				++P;
				Conv.Length = ELength::Size;
			}
			else if (P[0] == u'I' && P[1] == u'6' && P[2] == u'4')
			{
				P += 3;
				Conv.Length = ELength::LongLong;
			}

			Conv.Conversion = *P;
			if (Conv.Conversion == 0)
			{
				Out.append(ConvStart, static_cast<size_t>(P - ConvStart));
				break;
			}
			++P;

			const FFormatArg* Arg = nullptr;
			switch (Conv.Conversion)
			{
			case u'd':
			case u'i':
				if (TakeArg(Arg))
				{
					if (Arg->Kind == FFormatArg::EKind::WideString || Arg->Kind == FFormatArg::EKind::NarrowString)
					{
						AppendString(Out, *Arg, FConversion{});
					}
					else
					{
						AppendSnprintf(Out, NarrowConversion(Conv, "lld", Conv.Precision < 0), static_cast<long long>(AsSigned(*Arg, Conv.Length)));
					}
				}
				break;
			case u'u':
			case u'x':
			case u'X':
			case u'o':
				if (TakeArg(Arg))
				{
					if (Arg->Kind == FFormatArg::EKind::WideString || Arg->Kind == FFormatArg::EKind::NarrowString)
					{
						AppendString(Out, *Arg, FConversion{});
					}
					else
					{
						const char Suffix[] = {'l', 'l', static_cast<char>(Conv.Conversion), '\0'};
						AppendSnprintf(Out, NarrowConversion(Conv, Suffix, Conv.Precision < 0), static_cast<unsigned long long>(AsUnsigned(*Arg, Conv.Length)));
					}
				}
				break;
			case u'f':
			case u'F':
			case u'e':
			case u'E':
			case u'g':
			case u'G':
			case u'a':
			case u'A':
				if (TakeArg(Arg))
				{
					if (Arg->Kind == FFormatArg::EKind::WideString || Arg->Kind == FFormatArg::EKind::NarrowString)
					{
						AppendString(Out, *Arg, FConversion{});
					}
					else
					{
						const char Suffix[] = {static_cast<char>(Conv.Conversion), '\0'};
						AppendSnprintf(Out, NarrowConversion(Conv, Suffix), AsDouble(*Arg));
					}
				}
				break;
			case u'c':
				if (TakeArg(Arg))
				{
					AppendChar(Out, *Arg, Conv);
				}
				break;
			case u's':
			case u'S':
				if (TakeArg(Arg))
				{
					AppendString(Out, *Arg, Conv);
				}
				break;
			case u'p':
				if (TakeArg(Arg))
				{
					const void* Ptr = Arg->Kind == FFormatArg::EKind::Pointer ? Arg->Ptr
						: Arg->Kind == FFormatArg::EKind::WideString ? static_cast<const void*>(Arg->WStr)
						: Arg->Kind == FFormatArg::EKind::NarrowString ? static_cast<const void*>(Arg->NStr)
						: reinterpret_cast<const void*>(static_cast<UPTRINT>(AsUnsigned(*Arg, ELength::None)));
					FConversion PtrConv = Conv;
					PtrConv.Precision = -1;
					AppendSnprintf(Out, NarrowConversion(PtrConv, "p", false), Ptr);
				}
				break;
			case u'n':
				// Never writes through an argument; consumes it.
				TakeArg(Arg);
				break;
			default:
				// Unknown conversion: keep the text as written.
				Out.append(ConvStart, static_cast<size_t>(P - ConvStart));
				break;
			}
		}
	}

	void FormatStringIntoAnsi(std::string& Out, const char* Fmt, const FFormatArg* Args, int32 NumArgs)
	{
		std::u16string WideFmt;
		ConvertUtf8ToUtf16(Fmt, -1, WideFmt);
		std::u16string Wide;
		FormatStringInto(Wide, WideFmt.c_str(), Args, NumArgs);
		std::string Narrow;
		ConvertUtf16ToUtf8(Wide.data(), static_cast<int32>(Wide.size()), Narrow);
		Out += Narrow;
	}
}
