// Text forms of the math types ("X=1.000 Y=2.000 Z=3.000", "P= Y= R=", ...) and their parsing.

#include "Math/Vector.h"
#include "Math/Vector2D.h"
#include "Math/Vector4.h"
#include "Math/IntPoint.h"
#include "Math/IntVector.h"
#include "Math/IntRect.h"
#include "Math/Rotator.h"
#include "Math/Quat.h"
#include "Math/Matrix.h"
#include "Math/Transform.h"
#include "Math/Box.h"
#include "Math/Box2D.h"
#include "Math/BoxSphereBounds.h"
#include "Math/RandomStream.h"
#include "Containers/Array.h"
#include "Containers/UnrealString.h"
#include "MathParse.h"

#include <charconv>
#include <string>

namespace UE::Math::Private
{
	namespace
	{
		bool IsBlank(TCHAR C) { return C == u' ' || C == u'\t' || C == u'\r' || C == u'\n' || C == u'\f' || C == u'\v'; }
		bool IsAlnum(TCHAR C) { return (C >= u'0' && C <= u'9') || (C >= u'a' && C <= u'z') || (C >= u'A' && C <= u'Z'); }
		TCHAR ToLowerAscii(TCHAR C) { return (C >= u'A' && C <= u'Z') ? (TCHAR)(C - u'A' + u'a') : C; }

		// Index just past Key in Text, or -1.
		int32 FindValueStart(const FString& Text, const char* Key)
		{
			// An empty text or one shorter than Key never enters the loop below and gives -1. The
			// first match wins, so a key that occurs twice is read at its first place.
			const int32 TextLen = Text.Len();
			const int32 KeyLen = (int32)std::char_traits<char>::length(Key);
			const TCHAR* Chars = *Text;
			for (int32 Start = 0; Start + KeyLen <= TextLen; ++Start)
			{
				// The check on the character before keeps a key from matching the tail of a longer
				// word: "Z=" is passed over in "SizeZ=4" because of the 'e', but found in "(Z=4"
				// and " Z=4".
				if (Start > 0 && IsAlnum(Chars[Start - 1]))
				{
					continue;
				}
				bool bMatch = true;
				for (int32 i = 0; i < KeyLen; ++i)
				{
					// Key bytes go through unsigned char so that a byte above 127 widens to a
					// positive TCHAR instead of being sign-extended.
					if (ToLowerAscii(Chars[Start + i]) != ToLowerAscii((TCHAR)(unsigned char)Key[i]))
					{
						bMatch = false;
						break;
					}
				}
				if (bMatch)
				{
					return Start + KeyLen;
				}
			}
			return -1;
		}

		// The ASCII run of number characters starting at Index (after blanks), for from_chars.
		std::string NumberText(const FString& Text, int32 Index, int32* OutEnd = nullptr)
		{
			const int32 TextLen = Text.Len();
			const TCHAR* Chars = *Text;
			while (Index < TextLen && IsBlank(Chars[Index]))
			{
				++Index;
			}
			std::string Out;
			// The run is cut at 64 characters. ParseValue then reads what was collected, while
			// ParseThreeNumbers fails, because the next character is neither a comma nor the end
			// of the text.
			while (Index < TextLen && Out.size() < 64)
			{
				const TCHAR C = Chars[Index];
				// The letters let "inf", "infinity" and "nan" through besides the exponent. The
				// set is deliberately loose: "1.5f" is collected whole, and from_chars decides
				// afterwards how much of it is a number.
				const bool bNumberChar = (C >= u'0' && C <= u'9') || C == u'.' || C == u'-' || C == u'+' || C == u'e' || C == u'E'
					|| C == u'i' || C == u'n' || C == u'f' || C == u'a' || C == u'I' || C == u'N' || C == u'F' || C == u'A' || C == u't' || C == u'y';
				if (!bNumberChar)
				{
					break;
				}
				Out.push_back((char)C);
				++Index;
			}
			// The end index is that of the whole run, not of the number that is later found in it.
			if (OutEnd)
			{
				*OutEnd = Index;
			}
			return Out;
		}

		// Longest valid prefix as a double, 0 when there is none.
		double ParseDoublePrefix(const std::string& S, size_t* OutUsed = nullptr)
		{
			const char* Begin = S.data();
			const char* End = S.data() + S.size();
			// from_chars does not accept a leading plus sign, though atof does, so it is stepped
			// over here.
			if (Begin != End && *Begin == '+')
			{
				++Begin;
			}
			double Value = 0.0;
			const std::from_chars_result Result = std::from_chars(Begin, End, Value, std::chars_format::general);
			// This covers a value out of range as well as text without a number: "1e999" gives 0
			// with 0 characters used.
			if (Result.ec != std::errc())
			{
				if (OutUsed)
				{
					*OutUsed = 0;
				}
				return 0.0;
			}
			// Counted from the start of S and not from Begin, so a skipped plus is included.
			// "+2.5" reports 4 used, which equals S.size() and lets ParseThreeNumbers accept it.
			if (OutUsed)
			{
				*OutUsed = (size_t)(Result.ptr - S.data());
			}
			return Value;
		}
	}

	bool ParseValue(const FString& Text, const char* Key, double& OutValue)
	{
		const int32 Start = FindValueStart(Text, Key);
		if (Start < 0)
		{
			return false;
		}
		// Once the key is found the call succeeds whatever follows. "X= Y=2" stores 0 for X, since
		// the blank is skipped and 'Y' ends the run at once.
		OutValue = ParseDoublePrefix(NumberText(Text, Start));
		return true;
	}

	bool ParseValue(const FString& Text, const char* Key, float& OutValue)
	{
		// Parsing into a local double first leaves OutValue untouched when the key is absent.
		double Value = 0.0;
		if (!ParseValue(Text, Key, Value))
		{
			return false;
		}
		OutValue = (float)Value;
		return true;
	}

	bool ParseValue(const FString& Text, const char* Key, int64& OutValue)
	{
		const int32 Start = FindValueStart(Text, Key);
		if (Start < 0)
		{
			return false;
		}
		// Integers are parsed directly and not by way of double, which would lose exactness above
		// 2^53. Parsing stops at the first character that is not a digit, so "3.7" gives 3 and
		// "1e3" gives 1; a value too large for int64 gives 0.
		const std::string S = NumberText(Text, Start);
		const char* Begin = S.data();
		const char* End = S.data() + S.size();
		if (Begin != End && *Begin == '+')
		{
			++Begin;
		}
		int64 Value = 0;
		const std::from_chars_result Result = std::from_chars(Begin, End, Value);
		OutValue = (Result.ec == std::errc()) ? Value : 0;
		return true;
	}

	bool ParseThreeNumbers(const FString& Text, double& A, double& B, double& C)
	{
		// Results are written as each number is accepted, so a failure can leave some outputs
		// changed: "1,2" sets A and B and then returns false. Callers must ignore all three on
		// false.
		double* Outs[3] = {&A, &B, &C};
		const int32 TextLen = Text.Len();
		const TCHAR* Chars = *Text;
		int32 Index = 0;
		for (int32 Part = 0; Part < 3; ++Part)
		{
			int32 End = Index;
			const std::string S = NumberText(Text, Index, &End);
			size_t Used = 0;
			const double Value = ParseDoublePrefix(S, &Used);
			// Stricter than ParseValue: the number must use up the whole run. "1.5f" uses 3 of 4
			// characters and is refused, and an empty field is refused because nothing was used.
			if (Used == 0 || Used != S.size())
			{
				return false;
			}
			*Outs[Part] = Value;
			Index = End;
			while (Index < TextLen && IsBlank(Chars[Index]))
			{
				++Index;
			}
			if (Part < 2)
			{
				if (Index >= TextLen || Chars[Index] != u',')
				{
					return false;
				}
				++Index;
			}
		}
		// Text left after the third number is an error. "1,2,3,4" stops with Index on the last
		// comma and returns false.
		return Index == TextLen;
	}
}

namespace UE::Math
{
	using Private::ParseComponents;
	using Private::ParseValue;

	namespace
	{
		// "V(X=1.00, Z=2.00)": only the components that are not nearly zero.
		template <typename T>
		FString CompactComponents(const TCHAR* Prefix, const TCHAR* const* Names, const T* Values, int32 Count)
		{
			// Names and Values run in parallel and must both hold Count entries. With every value
			// nearly zero the result would be empty brackets, so both callers handle that case
			// before calling.
			FString Result(Prefix);
			Result += TEXT("(");
			bool bFirst = true;
			for (int32 i = 0; i < Count; ++i)
			{
				if (!FMath::IsNearlyZero(Values[i]))
				{
					// The separator goes before every printed component but the first printed one,
					// which need not be component 0.
					if (!bFirst)
					{
						Result += TEXT(", ");
					}
					Result += FString::Printf(TEXT("%s=%.2f"), Names[i], (double)Values[i]);
					bFirst = false;
				}
			}
			Result += TEXT(")");
			return Result;
		}
	}

	template <typename T>
	FString TVector<T>::ToString() const
	{
		// Three decimals are kept, so text read back by InitFromString is rounded: 1.23456 prints
		// as 1.235. The minimum width of 3 has no effect on finite numbers, which take at least
		// five characters here.
		return FString::Printf(TEXT("X=%3.3f Y=%3.3f Z=%3.3f"), (double)X, (double)Y, (double)Z);
	}

	template <typename T>
	FString TVector<T>::ToCompactString() const
	{
		if (IsNearlyZero())
		{
			return FString(TEXT("V(0)"));
		}
		static const TCHAR* const Names[3] = {TEXT("X"), TEXT("Y"), TEXT("Z")};
		const T Values[3] = {X, Y, Z};
		return CompactComponents(TEXT("V"), Names, Values, 3);
	}

	template <typename T>
	bool TVector<T>::InitFromString(const FString& InSourceString)
	{
		// ParseComponents stores nothing unless every key is found, so clearing first means that a
		// failed parse leaves the zero vector and not the old value.
		X = Y = Z = 0;
		return ParseComponents<double>(InSourceString, {"X=", "Y=", "Z="}, {&X, &Y, &Z});
	}

	template <typename T>
	FString TVector2<T>::ToString() const
	{
		return FString::Printf(TEXT("X=%3.3f Y=%3.3f"), (double)X, (double)Y);
	}

	template <typename T>
	bool TVector2<T>::InitFromString(const FString& InSourceString)
	{
		X = Y = 0;
		return ParseComponents<double>(InSourceString, {"X=", "Y="}, {&X, &Y});
	}

	template <typename T>
	FString TVector4<T>::ToString() const
	{
		return FString::Printf(TEXT("X=%3.3f Y=%3.3f Z=%3.3f W=%3.3f"), (double)X, (double)Y, (double)Z, (double)W);
	}

	template <typename T>
	bool TVector4<T>::InitFromString(const FString& InSourceString)
	{
		// A failed parse leaves (0, 0, 0, 1). The values go through locals so that X, Y and Z
		// change together, and InW keeps its 1 when the text has no "W=".
		X = Y = Z = 0;
		W = 1;
		double InX = 0, InY = 0, InZ = 0, InW = 1;
		const bool bSuccessful = ParseValue(InSourceString, "X=", InX) && ParseValue(InSourceString, "Y=", InY) && ParseValue(InSourceString, "Z=", InZ);
		// W is optional.
		ParseValue(InSourceString, "W=", InW);
		if (bSuccessful)
		{
			X = (T)InX;
			Y = (T)InY;
			Z = (T)InZ;
			W = (T)InW;
		}
		return bSuccessful;
	}

	template <typename T>
	FString TRotator<T>::ToString() const
	{
		return FString::Printf(TEXT("P=%f Y=%f R=%f"), (double)Pitch, (double)Yaw, (double)Roll);
	}

	template <typename T>
	FString TRotator<T>::ToCompactString() const
	{
		if (IsNearlyZero())
		{
			return FString(TEXT("R(0)"));
		}
		static const TCHAR* const Names[3] = {TEXT("P"), TEXT("Y"), TEXT("R")};
		const T Values[3] = {Pitch, Yaw, Roll};
		return CompactComponents(TEXT("R"), Names, Values, 3);
	}

	template <typename T>
	bool TRotator<T>::InitFromString(const FString& InSourceString)
	{
		// A missing key leaves the zero rotation. Keys are searched from the start of the text
		// each time, so their order in it does not matter.
		Pitch = Yaw = Roll = 0;
		return ParseComponents<double>(InSourceString, {"P=", "Y=", "R="}, {&Pitch, &Yaw, &Roll});
	}

	template <typename T>
	FString TQuat<T>::ToString() const
	{
		return FString::Printf(TEXT("X=%.9f Y=%.9f Z=%.9f W=%.9f"), (double)X, (double)Y, (double)Z, (double)W);
	}

	template <typename T>
	bool TQuat<T>::InitFromString(const FString& InSourceString)
	{
		// Resets to the identity rotation, which is what remains if a key is missing. Unlike in
		// TVector4, W is required here.
		X = Y = Z = 0;
		W = 1;
		return ParseComponents<double>(InSourceString, {"X=", "Y=", "Z=", "W="}, {&X, &Y, &Z, &W});
	}

	template <typename T>
	FString TMatrix<T>::ToString() const
	{
		FString Output;
		for (int32 Row = 0; Row < 4; ++Row)
		{
			// %g keeps six significant digits, so 1234567 prints as 1.23457e+06. Each row ends in
			// a blank, the last one included.
			Output += FString::Printf(TEXT("[%g %g %g %g] "), (double)M[Row][0], (double)M[Row][1], (double)M[Row][2], (double)M[Row][3]);
		}
		return Output;
	}

	template <typename T>
	FString TTransform<T>::ToHumanReadableString() const
	{
		const TRotator<T> R(Rotator());
		FString Output = FString::Printf(TEXT("Rotation: Pitch %f Yaw %f Roll %f\r\n"), (double)R.Pitch, (double)R.Yaw, (double)R.Roll);
		Output += FString::Printf(TEXT("Translation: %f %f %f\r\n"), (double)Translation.X, (double)Translation.Y, (double)Translation.Z);
		Output += FString::Printf(TEXT("Scale3D: %f %f %f\r\n"), (double)Scale3D.X, (double)Scale3D.Y, (double)Scale3D.Z);
		return Output;
	}

	template <typename T>
	FString TTransform<T>::ToString() const
	{
		const TRotator<T> R(Rotator());
		// The order is translation, then pitch, yaw and roll in degrees, then scale.
		// InitFromString reads the groups by position, so the two must change together.
		return FString::Printf(TEXT("%f,%f,%f|%f,%f,%f|%f,%f,%f"),
			(double)Translation.X, (double)Translation.Y, (double)Translation.Z,
			(double)R.Pitch, (double)R.Yaw, (double)R.Roll,
			(double)Scale3D.X, (double)Scale3D.Y, (double)Scale3D.Z);
	}

	template <typename T>
	bool TTransform<T>::InitFromString(const FString& Source)
	{
		TArray<FString> ComponentStrings;
		Source.ParseIntoArray(ComponentStrings, TEXT("|"), true);
		if (ComponentStrings.Num() != 3)
		{
			return false;
		}
		// All nine numbers are parsed into locals before the transform is touched, so on failure
		// it keeps its old value, unlike the vector and rotator parsers, which reset first.
		double TX, TY, TZ, RP, RY, RR, SX, SY, SZ;
		if (!Private::ParseThreeNumbers(ComponentStrings[0], TX, TY, TZ)
			|| !Private::ParseThreeNumbers(ComponentStrings[1], RP, RY, RR)
			|| !Private::ParseThreeNumbers(ComponentStrings[2], SX, SY, SZ))
		{
			return false;
		}
		// The argument order differs from the text: rotation first, turned from degrees back into
		// a quaternion, then translation and scale.
		SetComponents(TQuat<T>(TRotator<T>((T)RP, (T)RY, (T)RR)), TVector<T>((T)TX, (T)TY, (T)TZ), TVector<T>((T)SX, (T)SY, (T)SZ));
		return true;
	}

	template <typename T>
	FString TBox<T>::ToString() const
	{
		return FString::Printf(TEXT("IsValid=%s, Min=(%s), Max=(%s)"), IsValid ? TEXT("true") : TEXT("false"), *Min.ToString(), *Max.ToString());
	}

	template <typename T>
	FString TBox2<T>::ToString() const
	{
		return FString::Printf(TEXT("bIsValid=%s, Min=(%s), Max=(%s)"), bIsValid ? TEXT("true") : TEXT("false"), *Min.ToString(), *Max.ToString());
	}

	template <typename T, typename TExtent>
	FString TBoxSphereBounds<T, TExtent>::ToString() const
	{
		return FString::Printf(TEXT("Origin=%s, BoxExtent=(%s), SphereRadius=(%f)"), *Origin.ToString(), *BoxExtent.ToString(), (double)SphereRadius);
	}

	template <typename IntType>
	FString TIntPoint<IntType>::ToString() const
	{
		// The casts make the arguments match %lld for every IntType instantiated below, whether it
		// has 32 or 64 bits.
		return FString::Printf(TEXT("X=%lld Y=%lld"), (long long)X, (long long)Y);
	}

	template <typename IntType>
	bool TIntPoint<IntType>::InitFromString(const FString& InSourceString)
	{
		X = Y = 0;
		// Reading as int64 covers the full range of int32, int64 and uint32; 4294967295 would not
		// fit an int32 parse. ParseComponents then casts to IntType.
		return ParseComponents<int64>(InSourceString, {"X=", "Y="}, {&X, &Y});
	}

	template <typename IntType>
	FString TIntVector3<IntType>::ToString() const
	{
		return FString::Printf(TEXT("X=%lld Y=%lld Z=%lld"), (long long)X, (long long)Y, (long long)Z);
	}

	template <typename IntType>
	bool TIntVector3<IntType>::InitFromString(const FString& InSourceString)
	{
		X = Y = Z = 0;
		return ParseComponents<int64>(InSourceString, {"X=", "Y=", "Z="}, {&X, &Y, &Z});
	}

	template <typename IntType>
	FString TIntRect<IntType>::ToString() const
	{
		return FString::Printf(TEXT("Min=(%s) Max=(%s)"), *Min.ToString(), *Max.ToString());
	}

	// The one site that instantiates these members. UnrealMath.cpp instantiates the whole classes;
	// this file is compiled on its own (out of unity batches), so that those class instantiations
	// never see the definitions above and instantiate the members a second time.
#define VORNIC_MATH_STRING_MEMBERS(T) \
	template FString TVector<T>::ToString() const; \
	template FString TVector<T>::ToCompactString() const; \
	template bool TVector<T>::InitFromString(const FString&); \
	template FString TVector2<T>::ToString() const; \
	template bool TVector2<T>::InitFromString(const FString&); \
	template FString TVector4<T>::ToString() const; \
	template bool TVector4<T>::InitFromString(const FString&); \
	template FString TRotator<T>::ToString() const; \
	template FString TRotator<T>::ToCompactString() const; \
	template bool TRotator<T>::InitFromString(const FString&); \
	template FString TQuat<T>::ToString() const; \
	template bool TQuat<T>::InitFromString(const FString&); \
	template FString TMatrix<T>::ToString() const; \
	template FString TTransform<T>::ToHumanReadableString() const; \
	template FString TTransform<T>::ToString() const; \
	template bool TTransform<T>::InitFromString(const FString&); \
	template FString TBox<T>::ToString() const; \
	template FString TBox2<T>::ToString() const; \
	template FString TBoxSphereBounds<T, T>::ToString() const;

	VORNIC_MATH_STRING_MEMBERS(float)
	VORNIC_MATH_STRING_MEMBERS(double)
#undef VORNIC_MATH_STRING_MEMBERS

#define VORNIC_INT_STRING_MEMBERS(I) \
	template FString TIntPoint<I>::ToString() const; \
	template bool TIntPoint<I>::InitFromString(const FString&); \
	template FString TIntVector3<I>::ToString() const; \
	template bool TIntVector3<I>::InitFromString(const FString&); \
	template FString TIntRect<I>::ToString() const;

	VORNIC_INT_STRING_MEMBERS(int32)
	VORNIC_INT_STRING_MEMBERS(int64)
	VORNIC_INT_STRING_MEMBERS(uint32)
#undef VORNIC_INT_STRING_MEMBERS
}

FString FRandomStream::ToString() const
{
	return FString::Printf(TEXT("FRandomStream(InitialSeed=%i, Seed=%u)"), InitialSeed, Seed);
}
