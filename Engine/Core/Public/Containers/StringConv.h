// Conversions between the engine's UTF-16 strings and UTF-8, ANSI and UTF-32 text.
// Invalid UTF-8 sequences and unpaired surrogates become U+FFFD; narrowing to ANSI turns every
// unit above 127 into '?'. The conversion objects own their buffer, so the macros below give
// pointers that stay valid until the end of the full expression, as in the engine.
#pragma once

#include "CoreTypes.h"

#include <string>
#include <type_traits>

namespace UE::Core::Private
{
	// Len < 0 means "up to the terminating zero". A null Src converts to an empty string.
	CORE_API void ConvertUtf16ToUtf8(const char16_t* Src, int32 Len, std::string& Out);
	CORE_API void ConvertUtf8ToUtf16(const char* Src, int32 Len, std::u16string& Out);
	CORE_API void ConvertUtf16ToAnsi(const char16_t* Src, int32 Len, std::string& Out);
	CORE_API void ConvertUtf16ToUtf32(const char16_t* Src, int32 Len, std::u32string& Out);
	CORE_API void ConvertUtf32ToUtf16(const char32_t* Src, int32 Len, std::u16string& Out);
	CORE_API void ConvertUtf8ToUtf32(const char* Src, int32 Len, std::u32string& Out);
	CORE_API void ConvertUtf32ToUtf8(const char32_t* Src, int32 Len, std::string& Out);

	template <typename CharType>
	int32 TerminatedLength(const CharType* Str)
	{
		if (!Str)
		{
			return 0;
		}
		const CharType* End = Str;
		while (*End)
		{
			++End;
		}
		return static_cast<int32>(End - Str);
	}

	template <typename T>
	constexpr bool IsNarrowChar = std::is_same_v<T, char> || std::is_same_v<T, char8_t>;
}

// Result of a conversion: owns the converted, zero-terminated text.
template <typename ToType>
class TStringConversion
{
public:
	using BufferType = std::basic_string<ToType>;

	TStringConversion() = default;
	explicit TStringConversion(BufferType&& InBuffer) : Buffer(std::move(InBuffer)) {}

	const ToType* Get() const { return Buffer.c_str(); }
	// Number of code units, without the terminating zero.
	int32 Length() const { return static_cast<int32>(Buffer.size()); }

protected:
	BufferType Buffer;
};

namespace UE::Core::Private
{
	// Converts FromType text to ToType text. ANSICHAR targets narrow (units > 127 become '?');
	// UTF8CHAR targets get UTF-8; narrow sources are read as UTF-8 (a superset of ASCII).
	template <typename ToType, typename FromType>
	std::basic_string<ToType> ConvertString(const FromType* Src, int32 Len)
	{
		if (Len < 0)
		{
			Len = TerminatedLength(Src);
		}
		std::basic_string<ToType> Result;
		if (!Src || Len == 0)
		{
			return Result;
		}
		if constexpr (sizeof(ToType) == sizeof(FromType) && (std::is_same_v<ToType, FromType> || (IsNarrowChar<ToType> && IsNarrowChar<FromType>) || sizeof(ToType) > 1))
		{
			Result.assign(reinterpret_cast<const ToType*>(Src), static_cast<size_t>(Len));
		}
		else if constexpr (sizeof(FromType) == 2 && std::is_same_v<ToType, char>)
		{
			std::string Out;
			ConvertUtf16ToAnsi(reinterpret_cast<const char16_t*>(Src), Len, Out);
			Result = std::move(Out);
		}
		else if constexpr (sizeof(FromType) == 2 && std::is_same_v<ToType, char8_t>)
		{
			std::string Out;
			ConvertUtf16ToUtf8(reinterpret_cast<const char16_t*>(Src), Len, Out);
			Result.assign(reinterpret_cast<const char8_t*>(Out.data()), Out.size());
		}
		else if constexpr (IsNarrowChar<FromType> && sizeof(ToType) == 2)
		{
			std::u16string Out;
			ConvertUtf8ToUtf16(reinterpret_cast<const char*>(Src), Len, Out);
			Result.assign(reinterpret_cast<const ToType*>(Out.data()), Out.size());
		}
		else if constexpr (sizeof(FromType) == 2 && sizeof(ToType) == 4)
		{
			std::u32string Out;
			ConvertUtf16ToUtf32(reinterpret_cast<const char16_t*>(Src), Len, Out);
			Result.assign(reinterpret_cast<const ToType*>(Out.data()), Out.size());
		}
		else if constexpr (sizeof(FromType) == 4 && sizeof(ToType) == 2)
		{
			std::u16string Out;
			ConvertUtf32ToUtf16(reinterpret_cast<const char32_t*>(Src), Len, Out);
			Result.assign(reinterpret_cast<const ToType*>(Out.data()), Out.size());
		}
		else if constexpr (IsNarrowChar<FromType> && sizeof(ToType) == 4)
		{
			std::u32string Out;
			ConvertUtf8ToUtf32(reinterpret_cast<const char*>(Src), Len, Out);
			Result.assign(reinterpret_cast<const ToType*>(Out.data()), Out.size());
		}
		else if constexpr (sizeof(FromType) == 4 && IsNarrowChar<ToType>)
		{
			std::u16string Wide;
			ConvertUtf32ToUtf16(reinterpret_cast<const char32_t*>(Src), Len, Wide);
			Result = ConvertString<ToType>(Wide.data(), static_cast<int32>(Wide.size()));
		}
		else
		{
			static_assert(sizeof(ToType) == 0, "unsupported string conversion");
		}
		return Result;
	}
}

template <typename ToType, typename FromType>
class TStringCast : public TStringConversion<ToType>
{
public:
	explicit TStringCast(const FromType* Src, int32 Len = -1)
		: TStringConversion<ToType>(UE::Core::Private::ConvertString<ToType>(Src, Len))
	{
	}
};

// UTF-16 to UTF-8.
class FTCHARToUTF8 : public TStringConversion<ANSICHAR>
{
public:
	explicit FTCHARToUTF8(const TCHAR* Src) { UE::Core::Private::ConvertUtf16ToUtf8(Src, -1, Buffer); }
	FTCHARToUTF8(const TCHAR* Src, int32 Len) { UE::Core::Private::ConvertUtf16ToUtf8(Src, Len < 0 ? 0 : Len, Buffer); }
};

// UTF-8 to UTF-16.
class FUTF8ToTCHAR : public TStringConversion<TCHAR>
{
public:
	explicit FUTF8ToTCHAR(const ANSICHAR* Src) { UE::Core::Private::ConvertUtf8ToUtf16(Src, -1, Buffer); }
	FUTF8ToTCHAR(const ANSICHAR* Src, int32 Len) { UE::Core::Private::ConvertUtf8ToUtf16(Src, Len < 0 ? 0 : Len, Buffer); }
	explicit FUTF8ToTCHAR(const UTF8CHAR* Src) : FUTF8ToTCHAR(reinterpret_cast<const ANSICHAR*>(Src)) {}
	FUTF8ToTCHAR(const UTF8CHAR* Src, int32 Len) : FUTF8ToTCHAR(reinterpret_cast<const ANSICHAR*>(Src), Len) {}
};

// UTF-16 to 7-bit ANSI: units above 127 become '?'.
class FTCHARToANSI : public TStringConversion<ANSICHAR>
{
public:
	explicit FTCHARToANSI(const TCHAR* Src) { UE::Core::Private::ConvertUtf16ToAnsi(Src, -1, Buffer); }
	FTCHARToANSI(const TCHAR* Src, int32 Len) { UE::Core::Private::ConvertUtf16ToAnsi(Src, Len < 0 ? 0 : Len, Buffer); }
};

// ANSI text to UTF-16 (read as UTF-8, which leaves ASCII unchanged).
class FANSIToTCHAR : public TStringConversion<TCHAR>
{
public:
	explicit FANSIToTCHAR(const ANSICHAR* Src) { UE::Core::Private::ConvertUtf8ToUtf16(Src, -1, Buffer); }
	FANSIToTCHAR(const ANSICHAR* Src, int32 Len) { UE::Core::Private::ConvertUtf8ToUtf16(Src, Len < 0 ? 0 : Len, Buffer); }
};

template <typename ToType, typename FromType>
TStringCast<ToType, FromType> StringCast(const FromType* Str)
{
	return TStringCast<ToType, FromType>(Str);
}

template <typename ToType, typename FromType>
TStringCast<ToType, FromType> StringCast(const FromType* Str, int32 Len)
{
	return TStringCast<ToType, FromType>(Str, Len < 0 ? 0 : Len);
}

#define TCHAR_TO_UTF8(str) ((ANSICHAR*)FTCHARToUTF8((const TCHAR*)(str)).Get())
#define UTF8_TO_TCHAR(str) ((TCHAR*)FUTF8ToTCHAR((const ANSICHAR*)(str)).Get())
#define TCHAR_TO_ANSI(str) ((ANSICHAR*)FTCHARToANSI((const TCHAR*)(str)).Get())
#define ANSI_TO_TCHAR(str) ((TCHAR*)FANSIToTCHAR((const ANSICHAR*)(str)).Get())
